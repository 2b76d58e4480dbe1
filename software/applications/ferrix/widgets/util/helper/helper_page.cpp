/*
 * Base behaviour of a helper's pages: text and button setters that signal real changes, entering
 * and leaving, and dialogs passed on to the helper. The helper calls enter and leave around each
 * visit; both run the page's virtual hook and drive its undo manager, if it has one. Dialog calls
 * go through helper(), so they still have an answer once the helper is gone.
 */
#include "widgets/util/helper/helper_page.h"

#include "widgets/future_variant.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/util/helper/helper_widget.h"

HelperWidget* HelperPage::helper() const
{
    return qobject_cast<HelperWidget*>(m_helper.data());
}

HelperPage::HelperPage(HelperWidget* helper) : TranslatableWidget<QWidget, Ui::NoForm>(helper), m_helper(helper) {}

HelperPage::HelperPage(std::unique_ptr<HelperUndoManager> undoManager, HelperWidget* helper) : HelperPage(helper)
{
    // The delegated constructor has already run, so the page can be handed to addUndoActions as a
    // HelperPage. Null gives a page without undo.
    m_undoManager = std::move(undoManager);
    if (m_undoManager)
        m_undoManager->addUndoActions(this);
}

HelperPage::~HelperPage() = default;

HelperNavigationMask HelperPage::navigationButtons() const
{
    // Other bits that internalButtons returns are dropped here, while the mask from setButtonMask
    // counts in full.
    const HelperNavigationMask own =
        internalButtons() & (HelperNavigationMask(HelperNavigation::Back) | HelperNavigation::Next);
    return own | m_buttonMask;
}

void HelperPage::enter()
{
    // Activated first, so that pageEntered already runs with the page's own undo manager active.
    if (m_undoManager)
        m_undoManager->activate();
    pageEntered();
}

bool HelperPage::leave(HelperLeaveReason reason)
{
    // A refusal returns before the undo manager is touched, so the page stays with its undo steps
    // intact.
    if (!pageLeft(reason))
        return false;
    if (m_undoManager) {
        // Home leaves the page for the first one: what was done on it goes, as with Back.
        // Starting over in place would leave the page's stack on top of the helper's after
        // the page is gone.
        m_undoManager->finish(reason == HelperLeaveReason::Home ? HelperLeaveReason::Back : reason);
    }
    return true;
}

void HelperPage::setButtonMask(HelperNavigationMask mask)
{
    // An unchanged mask emits nothing; the text setters below keep the same rule.
    if (mask == m_buttonMask)
        return;
    m_buttonMask = mask;
    emit buttonMaskChanged(mask);
}

void HelperPage::setBackButtonText(const QString& text)
{
    if (text == m_backText)
        return;
    m_backText = text;
    emit backButtonTextChanged(text);
}

void HelperPage::setNextButtonText(const QString& text)
{
    if (text == m_nextText)
        return;
    m_nextText = text;
    emit nextButtonTextChanged(text);
}

void HelperPage::setFinishButtonText(const QString& text)
{
    if (text == m_finishText)
        return;
    m_finishText = text;
    emit finishButtonTextChanged(text);
}

void HelperPage::setUndoPaused(bool paused)
{
    if (m_undoManager)
        m_undoManager->setPaused(paused);
}

bool HelperPage::isCurrentPage() const
{
    return helper() && helper()->currentPage() == this;
}

void HelperPage::showMessage(const QString& title, const QString& text, const QString& buttonText)
{
    if (helper())
        HelperWidget::showMessage(helper(), title, text, buttonText);
}

std::unique_ptr<FutureVariant> HelperPage::showMessageAsync(const QString& title, const QString& text,
                                                            const QString& buttonText)
{
    if (!helper())
        return nullptr;
    return HelperWidget::showMessageAsync(helper(), title, text, buttonText);
}

QVariant HelperPage::execDialog(const QString& title, const QString& text,
                                const std::vector<HelperDialogButton>& buttons)
{
    if (!helper())
        return QVariant();
    return HelperWidget::execDialog(helper(), title, text, buttons);
}

bool HelperPage::confirmDiscardChanges()
{
    // True lets the caller go on, as no helper is left to ask.
    if (!helper())
        return true;
    return HelperWidget::confirmDiscardChanges(helper());
}
