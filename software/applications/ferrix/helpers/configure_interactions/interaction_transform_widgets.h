#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QtWidgets/QWidget>

#include "archive/archive_ids.h"
#include "interactions/interaction_transform_definition.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "models/ordered_subset_of_object_ids.h"

class DragEnabledSceneModel;
class DragEnabledTagModel;
class DraggableCardListView;
class FractionInputDialog;
class InteractionBindingEditor;
class NumberInputDialog;
class ObjectIdSubsetWidget;
class QAbstractItemDelegate;
class QAbstractItemModel;
class QAction;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListView;
class SceneFilterModel;
class SceneLookupListView;
class SceneLookupModel;
class SceneNumberProxyModel;
class SegmentedControl;
class SpinBoxRefusal;
class TagFractionProxyModel;
class TagLookupListView;
class TagLookupModel;
class TagSortFilterModel;
class ZelvoApplicationModels;
class ZelvoSegmentedControl;
class ZelvoSubtitleLabel;

// The editor of one transform kind's parameters on the transform properties page. It edits
// the editor's pending copy of the transform in place and pushes no undo command; the page
// applies or drops the copy as it is left.
class InteractionTransformPropertiesWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    using TranslatableWidget<QWidget, Ui::NoForm>::TranslatableWidget;

    // Takes the editor's pending definition (of the widget's kind) and shows it.
    virtual void loadTransform(InteractionBindingEditor& editor) = 0;
    virtual bool isValid() const { return true; }
    // Why the choice cannot be taken, for the disabled Finish button; empty when valid.
    virtual QString invalidReason() const { return QString(); }

signals:
    void validityChanged();
};

// Which input value flips the On/Off output.
class FlipBoolTransformWidget : public InteractionTransformPropertiesWidget
{
    Q_OBJECT

public:
    explicit FlipBoolTransformWidget(QWidget* parent = nullptr);
    void retranslateUi() override;
    void loadTransform(InteractionBindingEditor& editor) override;

    ZelvoSegmentedControl* triggerControl() const { return m_trigger; }

private:
    std::shared_ptr<FlipBoolTransformDefinition> m_definition;
    QLabel* m_label;
    ZelvoSegmentedControl* m_trigger;
};

// The levels set as the input turns off and on, each possibly "No change".
class FractionPairTransformWidget : public InteractionTransformPropertiesWidget
{
    Q_OBJECT

public:
    explicit FractionPairTransformWidget(QWidget* parent = nullptr);
    void retranslateUi() override;
    void loadTransform(InteractionBindingEditor& editor) override;
    bool isValid() const override;
    QString invalidReason() const override;

    // Row 0 edits the off level, row 1 the on level.
    ZelvoSegmentedControl* modeControl(int row) const { return m_rows[row].mode; }
    QDoubleSpinBox* levelSpinBox(int row) const { return m_rows[row].level; }
    // Under the row's level while it shows no level of the range.
    QLabel* levelRefusal(int row) const { return m_rows[row].refusal; }

private:
    struct Row
    {
        QLabel* label = nullptr;
        ZelvoSegmentedControl* mode = nullptr;
        QDoubleSpinBox* level = nullptr;
        QLabel* refusal = nullptr;
        SpinBoxRefusal* check = nullptr;
    };
    double& level(int row);
    void showRow(int row);
    void onModeChosen(int row, int segment);

    std::shared_ptr<FractionPairTransformDefinition> m_definition;
    Row m_rows[2];
};

// The step by which each input raises (or lowers) the level.
class FractionRaiseLowerTransformWidget : public InteractionTransformPropertiesWidget
{
    Q_OBJECT

public:
    explicit FractionRaiseLowerTransformWidget(QWidget* parent = nullptr);
    void retranslateUi() override;
    void loadTransform(InteractionBindingEditor& editor) override;
    bool isValid() const override;
    QString invalidReason() const override;

    QDoubleSpinBox* stepSpinBox() const { return m_step; }
    QLabel* stepRefusal() const { return m_stepRefusal; }

private:
    std::shared_ptr<FractionRaiseLowerTransformDefinition> m_definition;
    QLabel* m_label;
    QDoubleSpinBox* m_step;
    QLabel* m_stepRefusal;
    SpinBoxRefusal* m_stepCheck;
};

// The threshold level and on which side of it the output is on.
class FractionThresholdTransformWidget : public InteractionTransformPropertiesWidget
{
    Q_OBJECT

public:
    explicit FractionThresholdTransformWidget(QWidget* parent = nullptr);
    void retranslateUi() override;
    void loadTransform(InteractionBindingEditor& editor) override;
    bool isValid() const override;
    QString invalidReason() const override;

    QDoubleSpinBox* thresholdSpinBox() const { return m_threshold; }
    QLabel* thresholdRefusal() const { return m_thresholdRefusal; }
    ZelvoSegmentedControl* sideControl() const { return m_side; }

private:
    std::shared_ptr<FractionThresholdTransformDefinition> m_definition;
    QLabel* m_thresholdLabel;
    QDoubleSpinBox* m_threshold;
    QLabel* m_thresholdRefusal;
    SpinBoxRefusal* m_thresholdCheck;
    QLabel* m_sideLabel;
    ZelvoSegmentedControl* m_side;
};

// The scene of the input's space that the input must equal.
class SceneEqualityTransformWidget : public InteractionTransformPropertiesWidget
{
    Q_OBJECT

public:
    SceneEqualityTransformWidget(ZelvoApplicationModels& models, QWidget* parent = nullptr);
    void retranslateUi() override;
    void loadTransform(InteractionBindingEditor& editor) override;

    QComboBox* sceneCombo() const { return m_combo; }

private:
    std::shared_ptr<SceneEqualityTransformDefinition> m_definition;
    SceneFilterModel* m_scenes;
    QLabel* m_label;
    QComboBox* m_combo;
};

// The tag of the input's tag set that the input must equal.
class TagEqualityTransformWidget : public InteractionTransformPropertiesWidget
{
    Q_OBJECT

public:
    TagEqualityTransformWidget(ZelvoApplicationModels& models, QWidget* parent = nullptr);
    void retranslateUi() override;
    void loadTransform(InteractionBindingEditor& editor) override;

    QComboBox* tagCombo() const { return m_combo; }

private:
    std::shared_ptr<TagEqualityTransformDefinition> m_definition;
    TagSortFilterModel* m_tags;
    QLabel* m_label;
    QComboBox* m_combo;
};

// The scenes (or tags) activated as the input turns off and on, each possibly "No change".
// Shared by the scene and the tag pair widgets, which differ in their list and texts.
class ObjectPairTransformWidget : public InteractionTransformPropertiesWidget
{
    Q_OBJECT

public:
    void loadTransform(InteractionBindingEditor& editor) override;
    // A pair of "no change" does nothing: at least one side must name an object.
    bool isValid() const override;
    QString invalidReason() const override;

    ZelvoSegmentedControl* modeControl(int row) const { return m_rows[row].mode; }
    QComboBox* objectCombo(int row) const { return m_rows[row].combo; }
    QLabel* emptyListNote() const { return m_emptyNote; }
    // Under the rows while both sides are "no change" and the list has something to choose:
    // why Finish waits.
    QLabel* nothingChosenNote() const { return m_nothingChosenNote; }

protected:
    ObjectPairTransformWidget(QAbstractItemModel* list, QWidget* parent);
    // The note says there is nothing to choose; the reason asks for a choice.
    void retranslateTexts(const QString& offQuestion, const QString& onQuestion, const QString& activate,
                          const QString& emptyNote, const QString& nothingChosen);

    // Restricts the list to the binding's output and answers the default choice; nullopt
    // when the output names no space or tag set.
    virtual std::optional<Archive::ObjectId> scope(const InteractionBindingEditor& editor) = 0;
    virtual QModelIndex indexOf(Archive::ObjectId id) const = 0;
    virtual int idRole() const = 0;

private:
    struct Row
    {
        QLabel* label = nullptr;
        ZelvoSegmentedControl* mode = nullptr;
        QComboBox* combo = nullptr;
    };
    uint32_t& field(int row);
    void showRow(int row);
    void onModeChosen(int row, int segment);
    void onActivated(int row, int comboRow);

    void showNotes();

    std::shared_ptr<ScenePairTransformDefinition> m_definition;
    Row m_rows[2];
    QLabel* m_emptyNote = nullptr;
    QLabel* m_nothingChosenNote = nullptr;
    Archive::ObjectId m_default = Archive::INVALID_OBJECT;
    bool m_inScope = false;
};

class ScenePairTransformWidget : public ObjectPairTransformWidget
{
    Q_OBJECT

public:
    ScenePairTransformWidget(ZelvoApplicationModels& models, QWidget* parent = nullptr);
    void retranslateUi() override;

protected:
    std::optional<Archive::ObjectId> scope(const InteractionBindingEditor& editor) override;
    QModelIndex indexOf(Archive::ObjectId id) const override;
    int idRole() const override;

private:
    SceneFilterModel* m_scenes;
};

class TagPairTransformWidget : public ObjectPairTransformWidget
{
    Q_OBJECT

public:
    TagPairTransformWidget(ZelvoApplicationModels& models, QWidget* parent = nullptr);
    void retranslateUi() override;

protected:
    std::optional<Archive::ObjectId> scope(const InteractionBindingEditor& editor) override;
    QModelIndex indexOf(Archive::ObjectId id) const override;
    int idRole() const override;

private:
    TagSortFilterModel* m_tags;
};

// Scenes of the output's space dragged onto a numbered list: entry n is the scene that
// input number n selects.
class SceneLookupTransformWidget : public InteractionTransformPropertiesWidget
{
    Q_OBJECT

public:
    SceneLookupTransformWidget(ZelvoApplicationModels& models, QWidget* parent = nullptr);
    void retranslateUi() override;
    void loadTransform(InteractionBindingEditor& editor) override;

    DraggableCardListView* cardList() const { return m_cards; }
    SceneLookupListView* numberedList() const { return m_numbered; }
    SceneLookupModel* lookupModel() const { return m_lookup; }

private:
    std::shared_ptr<SceneLookupTransformDefinition> m_definition;
    SceneFilterModel* m_filter;
    DragEnabledSceneModel* m_dragModel;
    SceneLookupModel* m_lookup;
    ZelvoSubtitleLabel* m_subtitle;
    DraggableCardListView* m_cards;
    SceneLookupListView* m_numbered;
};

// The same with the tags of the output's tag set.
class TagLookupTransformWidget : public InteractionTransformPropertiesWidget
{
    Q_OBJECT

public:
    TagLookupTransformWidget(ZelvoApplicationModels& models, QWidget* parent = nullptr);
    void retranslateUi() override;
    void loadTransform(InteractionBindingEditor& editor) override;

    DraggableCardListView* cardList() const { return m_cards; }
    TagLookupListView* numberedList() const { return m_numbered; }
    TagLookupModel* lookupModel() const { return m_lookup; }

private:
    std::shared_ptr<TagLookupTransformDefinition> m_definition;
    TagSortFilterModel* m_sorted;
    DragEnabledTagModel* m_dragModel;
    TagLookupModel* m_lookup;
    ZelvoSubtitleLabel* m_subtitle;
    DraggableCardListView* m_cards;
    TagLookupListView* m_numbered;
};

// The order and the members of a step through the scenes of a space (or the tags of a tag
// set). Shared by the scene and tag advance widgets.
class AdvanceTransformWidget : public InteractionTransformPropertiesWidget
{
    Q_OBJECT

public:
    void retranslateUi() override;
    void loadTransform(InteractionBindingEditor& editor) override;

    ZelvoSegmentedControl* modeControl() const { return m_mode; }
    ZelvoSegmentedControl* contentControl() const { return m_content; }
    ObjectIdSubsetWidget* subsetWidget() const { return m_subsetWidget; }
    const OrderedSubsetOfObjectIds& subset() const { return m_subset; }

protected:
    AdvanceTransformWidget(bool tags, std::unique_ptr<CachingNameLookup> names, QWidget* parent);

private:
    // The content value that means "the listed ids".
    uint8_t customContent() const;
    QString scopeName() const;
    std::vector<Archive::ObjectId> universe() const;
    void retitleContent();
    void writeIds();
    void onContentChosen(int segment);

    const bool m_tags;
    OrderedSubsetOfObjectIds m_subset;
    std::unique_ptr<CachingNameLookup> m_names;
    std::shared_ptr<SceneAdvanceTransformDefinition> m_definition;
    int32_t m_scopeId = -1;
    QLabel* m_orderLabel;
    ZelvoSegmentedControl* m_mode;
    QLabel* m_contentLabel;
    ZelvoSegmentedControl* m_content;
    ObjectIdSubsetWidget* m_subsetWidget;
};

class SceneAdvanceTransformWidget : public AdvanceTransformWidget
{
    Q_OBJECT

public:
    explicit SceneAdvanceTransformWidget(QWidget* parent = nullptr);
};

class TagAdvanceTransformWidget : public AdvanceTransformWidget
{
    Q_OBJECT

public:
    explicit TagAdvanceTransformWidget(QWidget* parent = nullptr);
};

// A value for each member of a list, set or cleared for the selected members in one step
// through an overlay input dialog: Edit, a double click, a typed digit or Return open it,
// Delete and Clear remove the values. Shared by the scene number and tag level widgets.
class ValueAssignmentTransformWidget : public InteractionTransformPropertiesWidget
{
    Q_OBJECT

public:
    QAction* editAction() const { return m_edit; }
    QAction* clearAction() const { return m_clear; }
    QListView* list() const { return m_list; }

protected:
    ValueAssignmentTransformWidget(QWidget* parent);
    // Builds the controls round the value proxy; the dialog lies on the window of the
    // widget's parent.
    void build(QAbstractItemModel* proxy, QAbstractItemDelegate* delegate);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void updateActions();

    ZelvoSubtitleLabel* m_subtitle = nullptr;

private:
    // The common value of the selected rows, when every one has the same.
    QVariant commonValue() const;
    void openDialog(const QVariant& start, bool typed);
    void writeSelected(const QVariant& value);
    void loadIcons();

    // Start value shown by the dialog; an invalid one clears it.
    virtual void prepareDialog(const QVariant& start, bool typed, const QString& text) = 0;
    virtual bool dialogVisible() const = 0;
    virtual void showDialog() = 0;
    virtual QString singleText(const QModelIndex& row) const = 0;
    virtual QString pluralText() const = 0;
    // The dialog's start value for a typed digit.
    virtual QVariant typedValue(int digit) const = 0;
    virtual bool sameValue(const QVariant& a, const QVariant& b) const = 0;

protected:
    QAction* m_edit;
    QAction* m_clear;
    QListView* m_list = nullptr;
    // Finishing the dialog: a valid result is written into the selected rows.
    void onDialogFinished(const QVariant& result);
};

class SceneNumberTransformWidget : public ValueAssignmentTransformWidget
{
    Q_OBJECT

public:
    SceneNumberTransformWidget(ZelvoApplicationModels& models, QWidget* parent);
    void retranslateUi() override;
    void loadTransform(InteractionBindingEditor& editor) override;

    NumberInputDialog* dialog() const { return m_dialog; }

private:
    void prepareDialog(const QVariant& start, bool typed, const QString& text) override;
    bool dialogVisible() const override;
    void showDialog() override;
    QString singleText(const QModelIndex& row) const override;
    QString pluralText() const override;
    QVariant typedValue(int digit) const override;
    bool sameValue(const QVariant& a, const QVariant& b) const override;

    SceneFilterModel* m_scenes;
    SceneNumberProxyModel* m_proxy;
    NumberInputDialog* m_dialog;
};

class TagFractionTransformWidget : public ValueAssignmentTransformWidget
{
    Q_OBJECT

public:
    TagFractionTransformWidget(ZelvoApplicationModels& models, QWidget* parent);
    void retranslateUi() override;
    void loadTransform(InteractionBindingEditor& editor) override;

    FractionInputDialog* dialog() const { return m_dialog; }

private:
    void prepareDialog(const QVariant& start, bool typed, const QString& text) override;
    bool dialogVisible() const override;
    void showDialog() override;
    QString singleText(const QModelIndex& row) const override;
    QString pluralText() const override;
    QVariant typedValue(int digit) const override;
    bool sameValue(const QVariant& a, const QVariant& b) const override;

    TagSortFilterModel* m_tags;
    TagFractionProxyModel* m_proxy;
    FractionInputDialog* m_dialog;
};
