#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>

#include <QtCore/QCoreApplication>

#include "appengine/helper_actions.h"
#include "models/gui_features_manager.h"

class QAction;
class ServiceBundles;

// How a launch action opens its helper: one row of the application's table of helpers
// (app/helper_launch_table.h).
struct HelperLaunch
{
    int action; // HelperLaunchActions::Index
    void (*open)(const ServiceBundles& bundles);
};

// The actions that open the project-configuration helpers from the main window's menus,
// the browser panes and the property panels. Made once by the engine; the tag, schedule
// and interaction actions follow the project's feature switches, and the project
// properties and integration actions are only offered while a project is open.
class HelperLaunchActions : public GuiFeatureListener, public HelperActions
{
    Q_DECLARE_TR_FUNCTIONS(HelperLaunchActions)

public:
    // The actions are made before the service bundles exist, so they are handed a way to
    // reach them when one is triggered, and the rows that say how each opens its helper.
    // Without the bundles (nullptr) the actions open nothing.
    HelperLaunchActions(GuiFeaturesManager* features, std::function<const ServiceBundles&()> bundles,
                        std::span<const HelperLaunch> launches);
    ~HelperLaunchActions() override;

    QAction* action(int index) const override;

    void showProjectActions();
    void hideProjectActions();
    void retranslate();
    void updateIcons();
    void featuresChanged(const GuiFeaturesManager::FeatureBits& changed) override;

private:
    // Connected queued, with the application object as context, so the helper starts after
    // the menu or button that triggered it.
    void connectLaunch(int index, std::function<void()> launch);
    void setVisible(int index, bool visible);

    std::function<const ServiceBundles&()> m_bundles;
    std::array<std::unique_ptr<QAction>, ACTION_COUNT> m_actions;
};
