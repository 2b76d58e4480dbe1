#pragma once

#include "comms/node_watcher.h"
#include "models/live_output_manager.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/util/helper/helper_widget.h"

class NodeController;
class NodeLoginPage;
class ZelvoHeaderLabel;

// Helpers run when "Live Output" or "Highlight" is switched on while the project's
// controller is not ready. They say why, keep watching the controller and move on by
// themselves once it is ready: to the login when one is still needed, then to a finish
// page whose Finish switches the function on. The twins differ only in their texts; each
// text is translated in the context of the class that shows it.

// Says why the controller cannot be used yet. Valid once it can.
class EnableOutputStartPage : public HelperInfoPage
{
    Q_OBJECT

public:
    EnableOutputStartPage(HelperWidget* helper, NodeWatcher* watcher);

    bool isValid() const override;
    // The subtitle's words, which say why the controller cannot be used yet.
    QString invalidReason() const override { return isValid() ? QString() : reasonText(); }
    bool isRunningThisProject() const;
    void updateStatus();
    void retranslateUi() override;

protected:
    // The context the texts are translated in.
    virtual const char* context() const = 0;
    // The two texts that name the function.
    virtual const char* unavailableText() const = 0;
    virtual const char* cloudText() const = 0;

private:
    QString translated(const char* text) const;
    // The first of the controller's states that keeps the function off; empty for none.
    QString reasonText() const;

    NodeWatcher* m_watcher;
};

class EnableOutputFinishPage : public HelperPage
{
    Q_OBJECT

public:
    explicit EnableOutputFinishPage(HelperWidget* helper);
    void retranslateUi() override;
    ZelvoHeaderLabel* header() const { return m_header; }

protected:
    virtual QString titleText() const = 0;
    virtual QString subtitleText() const = 0;

private:
    ZelvoHeaderLabel* m_header;
};

// The common walk of the two helpers: start page 0 (Cancel), login page 1 (Next and
// Cancel), finish page 2 (Finish and Cancel).
class EnableOutputHelper : public HelperWidget
{
    Q_OBJECT

public:
    static constexpr HelperPageId START_PAGE = 0;
    static constexpr HelperPageId LOGIN_PAGE = 1;
    static constexpr HelperPageId FINISH_PAGE = 2;

    bool initialise() override;
    void retranslateUi() override;

    NodeWatcher* watcher() { return &m_watcher; }
    EnableOutputStartPage* startPage() const { return m_startPage; }
    NodeLoginPage* loginPage() const { return m_loginPage; }
    HelperPage* finishPage() const { return m_finishPage; }

protected:
    EnableOutputHelper(NodeController* nodeController, LiveOutputManager* manager, const NodeKey& key,
                       QWidget* parent);
    // Registers the pages; the subclass's constructor calls it with its own start and
    // finish pages.
    void setUpPages(EnableOutputStartPage* startPage, HelperPage* finishPage);

    virtual QString helperTitle() const = 0;
    virtual QString loginMessage() const = 0;

private:
    void onNodeChanged();
    void showReadyPage();

    NodeController* m_nodeController;
    LiveOutputManager* m_manager;
    NodeWatcher m_watcher;
    EnableOutputStartPage* m_startPage = nullptr;
    NodeLoginPage* m_loginPage = nullptr;
    HelperPage* m_finishPage = nullptr;
};

class EnableLiveOutputStartPage : public EnableOutputStartPage
{
    Q_OBJECT

public:
    using EnableOutputStartPage::EnableOutputStartPage;

protected:
    const char* context() const override { return "EnableLiveOutputStartPage"; }
    const char* unavailableText() const override;
    const char* cloudText() const override;
};

class EnableLiveOutputFinishPage : public EnableOutputFinishPage
{
    Q_OBJECT

public:
    using EnableOutputFinishPage::EnableOutputFinishPage;

protected:
    QString titleText() const override { return tr("Live output is now available."); }
    QString subtitleText() const override { return tr("Press Finish to enable live output."); }
};

class EnableLiveOutputHelper : public EnableOutputHelper
{
    Q_OBJECT

public:
    EnableLiveOutputHelper(NodeController* nodeController, LiveOutputManager* manager, const NodeKey& key,
                           QWidget* parent = nullptr);

protected:
    QString helperTitle() const override { return tr("Live Output"); }
    QString loginMessage() const override { return tr("You must log in to enable the live output."); }
};

class EnablePatchHighlightStartPage : public EnableOutputStartPage
{
    Q_OBJECT

public:
    using EnableOutputStartPage::EnableOutputStartPage;

protected:
    const char* context() const override { return "EnablePatchHighlightStartPage"; }
    const char* unavailableText() const override;
    const char* cloudText() const override;
};

class EnablePatchHighlightFinishPage : public EnableOutputFinishPage
{
    Q_OBJECT

public:
    using EnableOutputFinishPage::EnableOutputFinishPage;

protected:
    QString titleText() const override { return tr("Highlight is now available."); }
    QString subtitleText() const override { return tr("Press Finish to enable highlight."); }
};

class EnablePatchHighlightHelper : public EnableOutputHelper
{
    Q_OBJECT

public:
    EnablePatchHighlightHelper(NodeController* nodeController, LiveOutputManager* manager, const NodeKey& key,
                               QWidget* parent = nullptr);

protected:
    QString helperTitle() const override { return tr("Highlight"); }
    QString loginMessage() const override { return tr("You must log in to enable the highlighting."); }
};

// What the live-output manager's toggles run when the controller is not ready (the engine
// hands it over): the enable helper of the kind over the manager, modally; true when it was
// finished.
LiveOutputManager::HelperRunner enableOutputHelperRunner(LiveOutputManager& manager);
