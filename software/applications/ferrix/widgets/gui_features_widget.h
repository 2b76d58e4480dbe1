#pragma once

#include <map>

#include <QtGui/QFont>

#include "korvel_widgets/widgets/translatable_widget.h"
#include "models/gui_features_manager.h"
#include "project/gui_features.h"
#include "widgets/zelvo_segmented_control.h"

class QGridLayout;
class QLabel;
class UndoManager;

// The three-way choice of one feature's state: "Disabled", "Auto" (only for a feature
// that may be Auto) and "Enabled", each segment carrying its state as data.
class FeatureControl : public ZelvoSegmentedControl
{
    Q_OBJECT

public:
    explicit FeatureControl(GuiFeature feature, QWidget* parent = nullptr);

    GuiFeature feature() const { return m_feature; }
    bool hasAuto() const { return m_hasAuto; }
    // Shows the state without announcing it; a control without Auto shows Auto as Disabled.
    void showState(GuiFeatures::State state);
    void retranslate();

signals:
    void stateChanged(GuiFeature feature, GuiFeatures::State state);

private:
    GuiFeature m_feature;
    bool m_hasAuto;
};

class GuiFeaturesWidgetBuilder;

// The editor of the project's feature states: introduction texts, then sections, each a
// title over rows of a feature's name (its description as tool tip), its FeatureControl
// and an "Active" mark for a feature the interface offers now. It follows the feature
// manager: every change of the features refreshes the rows from the project, and a feature
// the project uses cannot be switched off. A choice is only announced (featureStateChanged);
// pushEditsTo turns each into an EditGuiFeaturesCommand.
class GuiFeaturesWidget : public TranslatableWidget<QWidget, Ui::NoForm>, public GuiFeatureListener
{
    Q_OBJECT

public:
    explicit GuiFeaturesWidget(GuiFeaturesManager& manager, QWidget* parent = nullptr);
    ~GuiFeaturesWidget() override;

    // Every row from the features' states and the manager's sets.
    void refresh(const GuiFeatures& features);
    // The same from the current project's features, when it has them.
    void refreshFromProject();
    // Every announced choice becomes an EditGuiFeaturesCommand pushed on the undo manager.
    void pushEditsTo(UndoManager* undoManager);

    void featuresChanged(const GuiFeaturesManager::FeatureBits& changed) override;
    void retranslateUi() override;

    FeatureControl* control(GuiFeature feature) const;
    QLabel* nameLabel(GuiFeature feature) const;
    QLabel* activeLabel(GuiFeature feature) const;
    QLabel* sectionLabel(int section) const;
    QGridLayout* gridLayout() const { return m_grid; }

signals:
    void featureStateChanged(GuiFeature feature, GuiFeatures::State state);

private:
    friend class GuiFeaturesWidgetBuilder;

    struct Row
    {
        QLabel* name = nullptr;
        FeatureControl* control = nullptr;
        QLabel* active = nullptr;
    };

    QGridLayout* m_grid = nullptr;
    std::vector<QLabel*> m_introduction;
    std::map<int, QLabel*> m_sections;
    std::map<GuiFeature, Row> m_rows;
};

// Lays out the project-features helper's content on a GuiFeaturesWidget: the section
// titles and feature rows below its introduction.
class GuiFeaturesWidgetBuilder
{
public:
    enum Section
    {
        Protocols = 0,
        Trigger = 1,
        Devices = 2,
        Editors = 3,
        Tags = 4,
    };
    // The grid's columns.
    static constexpr int NAME_COLUMN = 0;
    static constexpr int CONTROL_COLUMN = 1;
    static constexpr int ACTIVE_COLUMN = 2;
    static constexpr int COLUMN_COUNT = 3;

    explicit GuiFeaturesWidgetBuilder(GuiFeaturesWidget& target);

    // The sections and features of the helper, in their order.
    void build();
    QFont sectionFont() const;

    void addIntroductionLabel();
    void addSection(int section);
    void addFeature(GuiFeature feature);
    // The stretching row after the last, and the stretching "Active" column.
    void finish();

    static QString sectionTitle(int section);

private:
    int nextRow() const;

    GuiFeaturesWidget& m_target;
};
