#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QtGui/QFont>

#include "korvel_widgets/widgets/translatable_widget.h"
#include "models/gui_features_manager.h"
#include "project/gui_features.h"
#include "widgets/zelvo_segmented_control.h"

class QGridLayout;
class QLabel;
class GuiFeaturesWidget;

// The display texts of a feature under a brand: its name (the model-named features take
// the brand's model names) and the explanation shown as the name's tool tip, empty for a
// feature without one.
QString guiFeatureName(GuiFeature feature, uint8_t brand);
QString guiFeatureDescription(GuiFeature feature, uint8_t brand);

// The three-way choice of one feature's state: "Disabled", "Auto" (only for a feature
// that may be Auto) and "Enabled", each segment carrying its state as data.
class FeatureControl : public ZelvoSegmentedControl
{
    Q_OBJECT

public:
    explicit FeatureControl(GuiFeature feature, QWidget* parent = nullptr);

    GuiFeature feature() const { return m_feature; }
    bool hasAuto() const { return m_hasAuto; }
    // The segment that shows a state; a control without Auto shows Auto as Disabled.
    int segmentOfState(GuiFeatures::State state) const;
    void retranslate();

signals:
    void stateChanged(GuiFeature feature, GuiFeatures::State state);

private:
    GuiFeature m_feature;
    bool m_hasAuto;
};

class AbstractGuiFeaturesWidgetBuilder;

// What a host of the features widget decides: which features appear in which sections
// (through the builder it makes) and a few display options. The widget owns its
// configuration and sets itself as its target.
class AbstractGuiFeaturesWidgetConfig
{
public:
    virtual ~AbstractGuiFeaturesWidgetConfig();

    // A builder for the target widget; none without a target.
    virtual std::unique_ptr<AbstractGuiFeaturesWidgetBuilder> createBuilder() = 0;
    // After the rows are made and connected, before the builder goes.
    virtual void afterBuild() = 0;
    virtual bool showActiveLabels() const = 0;
    // Whether the Disabled segment may be chosen; a feature in use never may.
    virtual bool canDisable(GuiFeature feature) const = 0;
    // The brand whose model names the feature texts use.
    virtual uint8_t textBrand() const = 0;

    GuiFeaturesWidget* target() const { return m_target; }
    void setTarget(GuiFeaturesWidget* target) { m_target = target; }

private:
    GuiFeaturesWidget* m_target = nullptr;
};

// Lays the rows out on a grid put on the target widget: full-width introduction and
// section labels, and per feature a right-aligned name, its control and a hidden "Active"
// mark. A host's builder says which sections and features, in which order (build).
class AbstractGuiFeaturesWidgetBuilder
{
public:
    // The section numbers the widget has titles for.
    enum Section
    {
        Protocols = 0,
        Trigger = 1,
        Devices = 2,
        Editors = 3,
        Tags = 4,
    };
    static constexpr int NAME_COLUMN = 0;
    static constexpr int CONTROL_COLUMN = 1;
    static constexpr int ACTIVE_COLUMN = 2;
    static constexpr int FULL_SPAN = 3;
    static constexpr int ROW_SPAN = 1;

    struct Row
    {
        QLabel* name = nullptr;
        FeatureControl* control = nullptr;
        QLabel* active = nullptr;
    };
    // What the widget takes over once the rows are made.
    struct LayoutData
    {
        QGridLayout* grid = nullptr;
        std::vector<QLabel*> introduction;
        std::map<int, QLabel*> sections;
        std::map<GuiFeature, Row> rows;
    };

    explicit AbstractGuiFeaturesWidgetBuilder(GuiFeaturesWidget& target);
    virtual ~AbstractGuiFeaturesWidgetBuilder();

    virtual void build() = 0;
    virtual QFont sectionFont() const = 0;

    void addIntroductionLabel();
    // A section that has a title already keeps it (and its place).
    void addSection(int section);
    // A feature that has a row already keeps it.
    void addFeature(GuiFeature feature);
    // The stretching row after the last, and the stretching "Active" column.
    void finish();

    LayoutData takeLayoutData() { return std::move(m_data); }
    const LayoutData& layoutData() const { return m_data; }

protected:
    GuiFeaturesWidget& target() const { return m_target; }

private:
    int nextRow() const;

    GuiFeaturesWidget& m_target;
    LayoutData m_data;
};

// The editor of the project's feature states: introduction texts, then sections, each a
// title over rows of a feature's name (its description as tool tip), its FeatureControl
// and an "Active" mark for a feature the interface offers now. It follows the feature
// manager: every change of the features refreshes the rows from the project, and a feature
// the project uses cannot be switched off. It never writes the project: a choice is only
// announced (featureStateChanged), for the host to turn into an edit.
class GuiFeaturesWidget : public TranslatableWidget<QWidget, Ui::NoForm>, public GuiFeatureListener
{
    Q_OBJECT

public:
    GuiFeaturesWidget(GuiFeaturesManager& manager, std::unique_ptr<AbstractGuiFeaturesWidgetConfig> config,
                      QWidget* parent = nullptr);
    ~GuiFeaturesWidget() override;

    // Every row from the features' states and the manager's sets.
    void refresh(const GuiFeatures& features);
    // The same from the current project's features, when it has them.
    void refreshFromProject();

    void featuresChanged(const GuiFeaturesManager::FeatureBits& changed) override;
    void retranslateUi() override;

    // The title of a section number; empty for a number without one.
    static QString sectionTitle(int section);

    AbstractGuiFeaturesWidgetConfig& config() const { return *m_config; }
    FeatureControl* control(GuiFeature feature) const;
    QLabel* nameLabel(GuiFeature feature) const;
    QLabel* activeLabel(GuiFeature feature) const;
    QLabel* sectionLabel(int section) const;
    const std::vector<QLabel*>& introductionLabels() const { return m_layout.introduction; }
    QGridLayout* gridLayout() const { return m_layout.grid; }

signals:
    void featureStateChanged(GuiFeature feature, GuiFeatures::State state);

private:
    std::unique_ptr<AbstractGuiFeaturesWidgetConfig> m_config;
    AbstractGuiFeaturesWidgetBuilder::LayoutData m_layout;
};
