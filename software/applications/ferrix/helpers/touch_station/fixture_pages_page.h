#pragma once

#include <map>
#include <memory>

#include <QtWidgets/QWidget>

#include "helpers/touch_station/page_template_models.h"
#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/util/helper/helper_page.h"

class FixturePagePropertyModel;
class PageModelCoordinator;
class QAbstractItemModel;
class QCheckBox;
class QLabel;
class QTreeView;
class QUndoStack;
class SpaceGroupCache;
class SpaceItemDelegate;
class SpaceMetaData;
class UndoManager;
class ZelvoHeaderLabel;
class ZelvoSegmentedControl;

// The spaces and groups whose fixture pages are configured; collapsing a node deselects
// everything beneath it.
class SelectFixturePageWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    SelectFixturePageWidget(SpaceMetaData* spaceMetaData, SpaceGroupCache* groups, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model);
    QTreeView* view() const { return m_view; }
    // As wide as the widest row, indented as the tree shows it, with room for the scroll bar:
    // beside the details of a chosen row the list still names every space whole.
    QSize minimumSizeHint() const override;

signals:
    void selectionChanged(Touch::FixturePageKeys keys);

private:
    void deselectBelow(const QModelIndex& index);

    QTreeView* m_view;
    SpaceItemDelegate* m_delegate;
};

// The switch and the two options of each of the five fixture pages.
class FixturePagePropertyWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    struct Row
    {
        QLabel* title = nullptr;
        QLabel* description = nullptr;
        ZelvoSegmentedControl* switchControl = nullptr;
        QWidget* options = nullptr;
        std::map<uint32_t, QCheckBox*> optionBoxes;
    };

    explicit FixturePagePropertyWidget(FixturePagePropertyModel* model, QWidget* parent = nullptr);

    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) override;
    void retranslateUi() override;

    const Row& row(Touch::PageTemplateType type) const { return m_rows.at(type); }

private:
    // The tool tips of the row's switch and options say why they are off.
    void sayWhyOff(Row& row);

    std::map<Touch::PageTemplateType, Row> m_rows;
    QLabel* m_spaceHeading;
    QLabel* m_spaceDescription;
    QLabel* m_overrideHeading;
    QLabel* m_overrideDescription;
};

// The Pages checkpoint: spaces and groups on the left, their fixture pages on the right,
// with an undo history of its own while it is the current page.
class ConfigureFixturePagesPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureFixturePagesPage(HelperWidget* helper, PageModelCoordinator* coordinator, SpaceMetaData* spaceMetaData,
                              SpaceGroupCache* groups, UndoManager* undoManager);
    ~ConfigureFixturePagesPage() override;

    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    void retranslateUi() override;
    // Takes the page's stack off the undo manager when it is still on it.
    void releaseUndoStack();

    QUndoStack* undoStack() const { return m_undoStack.get(); }
    FixturePagePropertyModel* propertyModel() const { return m_propertyModel; }
    SelectFixturePageWidget* tree() const { return m_tree; }
    FixturePagePropertyWidget* properties() const { return m_properties; }

private:
    PageModelCoordinator* m_coordinator;
    std::unique_ptr<QUndoStack> m_undoStack;
    UndoManager* m_undoManager;
    FixturePagePropertyModel* m_propertyModel;
    ZelvoHeaderLabel* m_header;
    SelectFixturePageWidget* m_tree;
    FixturePagePropertyWidget* m_properties;
    bool m_stackPushed = false;
};
