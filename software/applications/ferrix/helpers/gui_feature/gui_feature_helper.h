#pragma once

#include "appengine/services/editing_context.h"
#include "appengine/services/helper_context.h"
#include "widgets/gui_features_widget.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_widget.h"

class WorkspaceServices;

// The project-features helper's layout: DALI under Protocols, Stations under Devices,
// Tags under Tags, Scheduling and Interactions under Trigger, and the dynamic and
// timeline scenes under Editors.
class GuiFeaturesWidgetBuilder : public AbstractGuiFeaturesWidgetBuilder
{
public:
    using AbstractGuiFeaturesWidgetBuilder::AbstractGuiFeaturesWidgetBuilder;

    void build() override;
    QFont sectionFont() const override;
};

// The helper's options: its own layout, "Active" marks shown, every feature may be
// switched off (unless in use), the texts of brand 0.
class GuiFeaturesWidgetConfig : public AbstractGuiFeaturesWidgetConfig
{
public:
    std::unique_ptr<AbstractGuiFeaturesWidgetBuilder> createBuilder() override;
    void afterBuild() override {}
    bool showActiveLabels() const override { return true; }
    bool canDisable(GuiFeature) const override { return true; }
    uint8_t textBrand() const override { return 0; }
};

// The helper's only page: the features widget in a scroll area. Every choice is pushed at
// once as its own "Edit Features" command on the engine's undo manager, so there is
// nothing to fold or roll back when the helper closes.
class GuiFeaturesHelperPage : public HelperPage
{
    Q_OBJECT

public:
    GuiFeaturesHelperPage(const HelperContext<WorkspaceServices>& context, HelperWidget* helper);
    ~GuiFeaturesHelperPage() override;

    GuiFeaturesWidget* featuresWidget() const { return m_widget; }

private:
    void onFeatureStateChanged(GuiFeature feature, GuiFeatures::State state);

    EditingContext m_editing;
    GuiFeaturesWidget* m_widget = nullptr;
};

// "Configure Project Features": switches the project's optional features Disabled, Auto
// or Enabled. Finish only closes it; every change is already on the project's undo stack.
class GuiFeatureHelper : public HelperWidget
{
    Q_OBJECT

public:
    using Services = WorkspaceServices;

    static constexpr HelperPageId PAGE_ID = 0;

    GuiFeatureHelper(const HelperContext<WorkspaceServices>& context, QWidget* parent = nullptr);
    ~GuiFeatureHelper() override;

    GuiFeaturesHelperPage* featuresPage() const { return m_page; }

    void retranslateUi() override;

private:
    GuiFeaturesHelperPage* m_page;
};
