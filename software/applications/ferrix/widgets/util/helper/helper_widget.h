#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QVariant>
#include <QtWidgets/QDialog>

#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/future_variant.h"
#include "widgets/util/helper/helper_checkpoints.h"
#include "widgets/util/helper/helper_types.h"

class CenterLayout;
class HelperPage;
class HelperUndoManager;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class ZelvoMessageOverlayDialog;

// The application's wizard: a modal dialog that walks the user through one task in pages,
// with Back, Next, Finish, Cancel and Home buttons, an optional checkpoint column and an
// optional undo manager that makes the whole walk one step.
//
// It is no window of its own: it lies over the whole of its parent's window (the main
// window when it has no parent), dims it and shows its pages in a rounded panel in the
// middle. While it is shown, the widgets of that window beneath it are disabled and the
// window's own shortcuts do not fire, so the window takes no input until it is hidden.
class HelperWidget : public TranslatableWidget<QDialog, Ui::NoForm>
{
    Q_OBJECT

public:
    // The rounded panel with the title, the checkpoints, the pages and the buttons.
    class ContentWidget : public QWidget
    {
    public:
        explicit ContentWidget(HelperWidget* helper);
        QSize sizeHint() const override;

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        HelperWidget* m_helper;
    };

    explicit HelperWidget(QWidget* parent = nullptr);
    HelperWidget(std::unique_ptr<HelperUndoManager> undoManager, QWidget* parent = nullptr);
    ~HelperWidget() override;

    // --- Pages and navigation -------------------------------------------------------------
    // Replaces an earlier mapping of the id; the page is added to the page stack.
    void addPage(HelperPageId id, HelperPage* page);
    bool hasPage(HelperPageId id) const;
    // The registered pages by id, in ascending order.
    const std::map<HelperPageId, HelperPage*>& pages() const { return m_pages; }
    HelperPage* page(HelperPageId id) const;
    HelperPage* currentPage() const;
    std::optional<HelperPageId> currentPageId() const;
    const std::vector<HelperHistoryEntry>& history() const { return m_history; }
    // Each answers whether the page changed.
    bool showPage(HelperPageId id);
    bool backToPage(HelperPageId id);
    bool showPageSequence(const std::vector<HelperPageId>& ids);
    void next();
    void back();
    void home();
    void setCheckpoints(std::vector<HelperCheckpoint> checkpoints);
    // Goes to the checkpoint of the page as a click on the checkpoint column does.
    void goToCheckpoint(HelperPageId id);
    void setTitle(const QString& title);
    QString title() const;
    void setSizeFactor(double factor);
    // The id a helper module's next page takes; module pages count -1, -2, -3 ...
    HelperPageId takeModulePageId() { return m_nextModulePageId--; }

    HelperUndoManager* undoManager() const { return m_undoManager.get(); }
    // The helpers shown at the moment, whoever opened them, the one shown last at the end.
    static const std::vector<HelperWidget*>& shownHelpers();
    const HelperCheckpoints& checkpoints() const { return m_checkpoints; }

    // --- Message dialogs over a helper (the main window when null) ---------------------------
    static void showMessage(HelperWidget* helper, const QString& title, const QString& text, const QString& buttonText);
    static std::unique_ptr<FutureVariant> showMessageAsync(HelperWidget* helper, const QString& title,
                                                           const QString& text, const QString& buttonText);
    static ZelvoMessageOverlayDialog* createMessageDialog(HelperWidget* helper, const QString& title,
                                                          const QString& text,
                                                          const std::vector<HelperDialogButton>& buttons);
    static QVariant execDialog(HelperWidget* helper, const QString& title, const QString& text,
                               const std::vector<HelperDialogButton>& buttons);
    static bool confirmDiscardChanges(HelperWidget* helper);
    // Cancel on the helper's outermost page: true when the helper's own undo scope kept
    // nothing, or when the user chose to discard what it kept.
    bool confirmDiscardKeptChanges();

    // --- Dialog ------------------------------------------------------------------------------
    int exec() override;
    void accept() override;
    void reject() override;
    void retranslateUi() override;

    // --- For subclasses ---------------------------------------------------------------------
    virtual void nextPage(HelperPageId) {}
    virtual QSize preferredSize() const { return QSize(); }
    virtual QString finishButtonText() const;
    virtual QString cancelButtonText() const;
    virtual bool initialise() { return true; }
    virtual HelperNavigationMask enabledButtons() const
    {
        return HelperNavigationMask(HelperNavigation::Next) | HelperNavigation::Finish;
    }
    // Why enabledButtons() keeps the button (Next or Finish) off on the current page, in a
    // few words: its tool tip while it is shown disabled. A helper that turns off a button
    // its page shows says why here, as a page says why through its invalidReason().
    virtual QString disabledReason(HelperNavigation) const { return QString(); }
    virtual bool canAccept() { return true; }
    virtual bool canReject() { return true; }
    virtual bool overridesHelpShortcut() const { return false; }
    // A helper that shows no Cancel, only its Close: Escape closes it all the same, through
    // reject() as Cancel would, so a change to discard is asked about as there.
    virtual bool closesOnEscape() const { return false; }
    // A helper that edits nothing keeps every key from the window beneath, whose shortcuts
    // would act on a project the user cannot see while it is open (Ctrl+S saving it).
    virtual bool keepsKeysFromWindow() const { return false; }
    virtual void updateIcons() {}

    // The parts, for tests and subclasses.
    QLabel* titleLabel() const { return m_titleLabel; }
    QStackedWidget* pageStack() const { return m_pageStack; }
    ContentWidget* contentWidget() const { return m_content; }
    QScrollArea* pageScroller() const { return m_pageScroller; }
    QPushButton* backButton() const { return m_backButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QPushButton* finishButton() const { return m_finishButton; }
    QPushButton* homeButton() const { return m_homeButton; }
    QPushButton* nextButton() const { return m_nextButton; }
    HelperCheckpointWidget* checkpointBar() const { return m_checkpointBar; }
    // The type of the event that asks the helper to cancel (closing its window posts it).
    static QEvent::Type closeRequestEventType();

signals:
    void pageChanged(HelperPageId id);
    void validityChanged();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildLayout(QWidget* parent);
    // The margins and the panel's share of the width for a window of the size.
    void fitToWindow(const QSize& window);
    void updateButtonPalettes();
    HelperPage* previousPage() const;
    bool leaveCurrentPage(HelperLeaveReason reason);
    void activateCurrentPage();
    void displayPage(HelperPage* page);
    void applyButtonVisibility(HelperNavigationMask mask);
    void applyBackEnabled(HelperPage* page);
    void applyButtonTexts(HelperPage* page);
    void applyEnabledStates(HelperPage* page);
    void focusPage(HelperPage* page);
    void onCheckpointClicked(HelperPageHandle page);
    HelperLeaveReason backReason() const;
    // Folds or rolls back the page undo managers still above the helper's own.
    void settlePageUndoManagers(HelperLeaveReason reason);
    // A value typed into a field of the helper and not yet committed (no Enter, no focus
    // change): Finish takes it in as leaving the field would, Cancel drops it, so that it
    // never reaches the project after the helper's undo scope has closed.
    QWidget* typingWidget() const;
    void takeTypedInput();
    void discardTypedInput();
    // A window that is not the active one (no window manager gave it the keyboard, yet the
    // keys reach it) moves its focus without telling the widgets: a field typed into and
    // then left by Tab, a click or Next never hears it was left, and never hands its text
    // on. The helper tells it then, as leaving it would have.
    void onFocusObjectChanged(QObject* focus);
    void leaveTypedField(QWidget* field);
    // Shown: the window beneath takes no input.
    void blockWindowBeneath();
    void unblockWindowBeneath();
    bool isShortcutOfWindowBeneath(QObject* receiver) const;
    static void returnFocus(HelperWidget* helper);

    QLabel* m_titleLabel = nullptr;
    QStackedWidget* m_pageStack = nullptr;
    QScrollArea* m_pageScroller = nullptr;
    QScrollArea* m_checkpointScroller = nullptr;
    ContentWidget* m_content = nullptr;
    QPushButton* m_backButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_finishButton = nullptr;
    QPushButton* m_homeButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    HelperCheckpointWidget* m_checkpointBar = nullptr;
    CenterLayout* m_centerLayout = nullptr;
    double m_sizeFactor = 0.5; // the share of the free width from 1024 pixels up
    std::unique_ptr<HelperUndoManager> m_undoManager;
    std::map<HelperPageId, HelperPage*> m_pages;
    std::map<const HelperPage*, HelperPageId> m_pageIds;
    // Tells the helper when one of its pages goes before it does, so it never reaches the
    // page again; ended before the helper's own members go.
    std::vector<QMetaObject::Connection> m_pageLifetimes;
    int m_nextModulePageId = -1;
    HelperCheckpoints m_checkpoints;
    std::vector<HelperHistoryEntry> m_history;
    std::vector<QMetaObject::Connection> m_pageConnections;
    HelperLeaveReason m_closeReason = HelperLeaveReason::Cancel;
    bool m_closing = false;
    bool m_navigating = false;
    QPointer<QWidget> m_window;
    // The widgets of the window that the helper disabled while it is shown.
    std::vector<QPointer<QWidget>> m_blockedWidgets;
    bool m_filteringShortcuts = false;
    // The field of the helper that took keys since it last heard it was left.
    QPointer<QWidget> m_typedField;
    QMetaObject::Connection m_focusFollower;
};
