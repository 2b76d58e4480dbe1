#pragma once

#include <functional>
#include <memory>

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/future_variant.h"
#include "widgets/util/helper/helper_types.h"

class HelperUndoManager;
class HelperWidget;

// One page of a helper: it tells the helper which navigation buttons it wants, how they
// read, whether its input is valid and what Next, Finish and Cancel do on it. A page may
// own an undo manager of its own, nested in the helper's, so that what is done on the page
// becomes one step of the helper (leaving forward) or is rolled back (leaving back).
class HelperPage : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    enum Flag
    {
        // Back and the helper's search for the previous page pass over the page.
        SkipOnBack = 2,
        // The checkpoint column is disabled and its clicks ignored while the page is current.
        DisableCheckpoints = 4,
    };

    explicit HelperPage(HelperWidget* helper);
    HelperPage(std::unique_ptr<HelperUndoManager> undoManager, HelperWidget* helper);
    ~HelperPage() override;

    // --- For the helper -------------------------------------------------------------------
    // The button mask with the Back and Next bits of the page's own navigation.
    HelperNavigationMask navigationButtons() const;
    HelperNavigationMask buttonMask() const { return m_buttonMask; }
    // Activates the page's undo manager, then runs pageEntered.
    void enter();
    // pageLeft decides; on consent the page's undo manager is finished for the reason.
    bool leave(HelperLeaveReason reason);

    const QString& backButtonText() const { return m_backText; }
    const QString& nextButtonText() const { return m_nextText; }
    const QString& finishButtonText() const { return m_finishText; }
    const std::function<void()>& nextAction() const { return m_nextAction; }
    const std::function<void()>& backAction() const { return m_backAction; }
    const std::function<bool()>& acceptAction() const { return m_acceptAction; }
    const std::function<bool()>& rejectAction() const { return m_rejectAction; }
    HelperUndoManager* undoManager() const { return m_undoManager.get(); }
    // Out of line: the pointer's cast needs the whole helper class, which this header only names.
    HelperWidget* helper() const;

    // --- For page authors ---------------------------------------------------------------------
    void setButtonMask(HelperNavigationMask mask);
    void setBackButtonText(const QString& text);
    void setNextButtonText(const QString& text);
    void setFinishButtonText(const QString& text);
    void setNextAction(std::function<void()> action) { m_nextAction = std::move(action); }
    void setBackAction(std::function<void()> action) { m_backAction = std::move(action); }
    void setAcceptAction(std::function<bool()> action) { m_acceptAction = std::move(action); }
    void setRejectAction(std::function<bool()> action) { m_rejectAction = std::move(action); }
    // Pauses (true) or resumes the page's undo manager, around a visit to a sub-page.
    void setUndoPaused(bool paused);
    bool isCurrentPage() const;

    // The helper's message dialogs; with the helper gone: nothing, no future, an invalid
    // result and true.
    void showMessage(const QString& title, const QString& text, const QString& buttonText);
    std::unique_ptr<FutureVariant> showMessageAsync(const QString& title, const QString& text,
                                                    const QString& buttonText);
    QVariant execDialog(const QString& title, const QString& text, const std::vector<HelperDialogButton>& buttons);
    bool confirmDiscardChanges();

    virtual bool isValid() const { return true; }
    // Why the page is not valid, in a few words: the tool tip of the disabled Next and
    // Finish buttons. Empty when the page has nothing to say.
    virtual QString invalidReason() const { return QString(); }
    // Next moves within the page (through a browsing history, or to run a login).
    virtual bool canGoForward() const { return false; }
    // Back moves within the page.
    virtual bool canGoBack() const { return false; }
    virtual void goForward() {}
    // Must leave the helper's history as it is.
    virtual void goBack() {}
    virtual bool overridesHelpShortcut() const { return false; }
    // The style or palette changed; every registered page hears it, current or not.
    virtual void updateIcons() {}
    // The page has just become current (each time).
    virtual void pageEntered() {}
    // The helper wants to leave the page; false keeps it.
    virtual bool pageLeft(HelperLeaveReason) { return true; }
    // The Back and Next bits the page's own navigation asks for.
    virtual HelperNavigationMask internalButtons() const { return {}; }

    int flags = 0;

signals:
    void buttonMaskChanged(HelperNavigationMask buttons);
    void backButtonTextChanged(QString text);
    void nextButtonTextChanged(QString text);
    void finishButtonTextChanged(QString text);
    void validityChanged();
    void historyChanged();

private:
    QString m_backText;
    QString m_nextText;
    QString m_finishText;
    std::function<void()> m_nextAction;
    std::function<void()> m_backAction;
    std::function<bool()> m_acceptAction;
    std::function<bool()> m_rejectAction;
    std::unique_ptr<HelperUndoManager> m_undoManager;
    HelperNavigationMask m_buttonMask;
    // Reached through helper(), which asks the object its type: a helper on its way out (its
    // own destructor done, its QDialog part still going) is no helper any more.
    QPointer<QObject> m_helper;
};
