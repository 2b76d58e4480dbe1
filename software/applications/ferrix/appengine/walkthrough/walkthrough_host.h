#pragma once

#include <functional>
#include <utility>

class ServiceBundles;
class ZelvoGui;
class ZelvoStateMachine;

// What the guidance walkthroughs and their steps reach. The walkthroughs are made early,
// with the editor's state machine that their availabilities follow from the start; their
// runs and steps are made only once a walkthrough starts, when the service bundles and the
// main window exist, so those two are asked for each time a run or step needs them. Either
// reads as none where its getter is missing (a library made for a test) or gives none (as
// the engine's do while it is torn down); a copy asks the same getters.
class WalkthroughHost
{
public:
    struct Members
    {
        ZelvoStateMachine* stateMachine = nullptr;
        std::function<const ServiceBundles*()> bundles;
        std::function<ZelvoGui*()> mainWindow;
    };

    WalkthroughHost() = default;
    explicit WalkthroughHost(Members members)
        : m(std::move(members))
    {
    }

    ZelvoStateMachine* stateMachine() const { return m.stateMachine; }
    const ServiceBundles* bundles() const { return m.bundles ? m.bundles() : nullptr; }
    // None until the window is made and again once it is gone.
    ZelvoGui* mainWindow() const { return m.mainWindow ? m.mainWindow() : nullptr; }

private:
    Members m;
};
