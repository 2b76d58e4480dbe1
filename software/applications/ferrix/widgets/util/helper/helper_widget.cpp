/*
 * Runs a multi-page dialog that lies as a child over its host window, dims it and blocks the
 * widgets beneath. The last entry of m_history is the current page; a move asks leaveCurrentPage,
 * edits m_history and calls activateCurrentPage, while m_navigating turns nested moves away.
 * displayPage ties the buttons to the page's signals until that page is left. accept and reject
 * first settle half-typed input, then ask the page, then finish the pages' undo managers before
 * the helper's own, because the undo stacks are nested. Showing the dialog blocks the window and
 * hiding it releases the window again.
 */
#include "widgets/util/helper/helper_widget.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaProperty>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>

#include "widgets/util/page_scrolling.h"

#include "appengine/main_window_host.h"
#include "appengine/style/zelvo_style.h"
#include "appengine/zelvo_app_events.h"
#include "korvel_widgets/layout/center_layout.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "os/failed_check.h"
#include "widgets/future_variant.h"
#include "widgets/overlay/overlay_dialog_variant_promise.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_undo_manager.h"

namespace helper_widget_detail {

constexpr int CONTENT_RADIUS = 6;
constexpr double TITLE_POINT_SIZE = 12.0;
constexpr double LAYOUT_MARGIN = 50.0;

// The margins round the panel for a window of the size: the full margin from the default
// first-start size (1024 x 768) up; on a smaller window (a high scale on a small screen)
// they narrow along each axis, down to a fifth at 800 x 500, so the panel keeps the room.
void fitMargins(CenterLayout* layout, const QSize& window)
{
    // Interpolates one axis between a fifth of the margin at the small extent and the full margin
    // at the large one. With a scale of 1 and a width of 912, share is (912 - 800) / 224 = 0.5, so
    // the margin is 10 + 0.5 * 40 = 30. The clamp holds the result between 10 and 50 outside that
    // range; small and large must differ, as their difference is the divisor.
    const auto along = [](int extent, double small, double large) {
        const double full = Korvel::dpiScaled(LAYOUT_MARGIN);
        const double share = std::clamp((extent - Korvel::dpiScaled(small)) / Korvel::dpiScaled(large - small), 0.0, 1.0);
        return int(std::lround(full / 5 + share * (full - full / 5)));
    };
    const int horizontal = along(window.width(), 800, 1024);
    const int vertical = along(window.height(), 500, 768);
    layout->setContentsMargins(horizontal, vertical, horizontal, vertical);
}

// The share of the free width the panel takes on a window of the given width: the helper's
// own factor from the default first-start width (1024) up; below it the panel widens, to the
// whole free width at 640 and less, so that its inputs keep their room on a small window.
double widthFractionFor(double factor, int windowWidth)
{
    // With a scale of 1, a factor of 0.6 and a width of 832, share is (832 - 640) / 384 = 0.5 and
    // the result is 0.6 + 0.4 * 0.5 = 0.8. The factor has to lie in 0 to 1, which setSizeFactor
    // ensures, or the panel would shrink on small windows instead of widening.
    const double share =
        std::clamp((windowWidth - Korvel::dpiScaled(640.0)) / Korvel::dpiScaled(1024.0 - 640.0), 0.0, 1.0);
    return factor + (1.0 - factor) * (1.0 - share);
}

// Resolves any nested parent widget to its top-level window, so the helper covers the whole window
// and not just the widget that opened it; without a parent it takes the main window's host.
QWidget* hostWindowOf(QWidget* parent)
{
    if (parent)
        return parent->window();
    return MainWindowHost::hostWindow();
}

bool has(HelperNavigationMask mask, HelperNavigation button)
{
    return mask.testFlag(button);
}

QDialogButtonBox::ButtonRole roleOfKind(int kind)
{
    switch (kind) {
    case 2: return QDialogButtonBox::AcceptRole;
    case 3: return QDialogButtonBox::RejectRole;
    case 4: return QDialogButtonBox::DestructiveRole;
    default: return QDialogButtonBox::YesRole;
    }
}

// The helpers shown, in the order they were shown.
std::vector<HelperWidget*>& shownHelpers()
{
    // Built at the first call, so it does not depend on the order in which static objects are
    // initialised.
    static std::vector<HelperWidget*> shown;
    return shown;
}

void forget(HelperWidget* helper)
{
    std::vector<HelperWidget*>& shown = shownHelpers();
    // A helper that is not in the list leaves it unchanged, so show, hide and the destructor can
    // all call this without checking first.
    shown.erase(std::remove(shown.begin(), shown.end(), helper), shown.end());
}

} // namespace helper_widget_detail

// Hands out the live list, not a copy. Showing or hiding a helper edits it, so a loop that may
// close helpers has to walk a copy.
const std::vector<HelperWidget*>& HelperWidget::shownHelpers()
{
    return helper_widget_detail::shownHelpers();
}

// --- Content panel ------------------------------------------------------------------------------

HelperWidget::ContentWidget::ContentWidget(HelperWidget* helper) : QWidget(helper), m_helper(helper)
{
    setObjectName(QStringLiteral("helperWidgetContent"));
    // MinimumExpanding makes the size hint, which is the helper's preferredSize, a lower bound:
    // the panel may grow past it but the layout should not go below it.
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
}

QSize HelperWidget::ContentWidget::sizeHint() const
{
    return m_helper->preferredSize();
}

void HelperWidget::ContentWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    ZelvoStyle::drawFrame(&painter, rect(), QPen(pal.color(QPalette::AlternateBase)),
                          pal.brush(pal.currentColorGroup(), QPalette::Window), helper_widget_detail::CONTENT_RADIUS);
}

// --- Construction -------------------------------------------------------------------------------

HelperWidget::HelperWidget(QWidget* parent)
    : TranslatableWidget<QDialog, Ui::NoForm>(helper_widget_detail::hostWindowOf(parent), Qt::SubWindow)
{
    // The Qt::SubWindow flag keeps the dialog a child widget inside the host window instead of a
    // window of its own. No layout of the host sizes it, which is why the helper follows the
    // window's size itself.
    buildLayout(helper_widget_detail::hostWindowOf(parent));
}

// Takes ownership of the undo manager but does not start it; exec does that. A null manager is
// allowed, and the code that uses m_undoManager tests for it.
HelperWidget::HelperWidget(std::unique_ptr<HelperUndoManager> undoManager, QWidget* parent) : HelperWidget(parent)
{
    m_undoManager = std::move(undoManager);
    if (m_undoManager)
        m_undoManager->addUndoActions(this);
}

void HelperWidget::buildLayout(QWidget* window)
{
    m_window = window;
    m_titleLabel = new QLabel(this);
    QFont titleFont = m_titleLabel->font();
    titleFont.setPointSizeF(helper_widget_detail::TITLE_POINT_SIZE);
    m_titleLabel->setFont(titleFont);
    m_pageStack = new PageScrolling::CurrentPageStack(this);
    m_content = new ContentWidget(this);
    const auto makeButton = [this](const char* name) {
        auto* button = new QPushButton(m_content);
        button->setObjectName(QLatin1String(name));
        // Return belongs to the helper (it finishes, never goes on), not to the focused button.
        button->setAutoDefault(false);
        return button;
    };
    m_backButton = makeButton("backButton");
    m_cancelButton = makeButton("cancelButton");
    // A click on Cancel leaves the focus in the field being typed into: taking the focus
    // would commit the typed value first, only for Cancel to roll it back (and ask whether
    // to discard it).
    m_cancelButton->setFocusPolicy(Qt::TabFocus);
    m_finishButton = makeButton("finishButton");
    m_homeButton = makeButton("homeButton");
    m_nextButton = makeButton("nextButton");
    m_checkpointBar = new HelperCheckpointWidget(&m_checkpoints, m_content);
    m_checkpointBar->hide();

    // Cancel, Home and Back stand left of the stretch, Next and Finish right of it. displayPage
    // sets the tab order in the same sequence with the page in the middle, so a change here needs
    // one there.
    auto* bottomRow = new QHBoxLayout();
    bottomRow->addWidget(m_cancelButton);
    bottomRow->addWidget(m_homeButton);
    bottomRow->addWidget(m_backButton);
    bottomRow->addStretch(1);
    bottomRow->addWidget(m_nextButton);
    bottomRow->addWidget(m_finishButton);
    retainSizeWhenHidden(m_backButton);

    auto* pageColumn = new QVBoxLayout();
    pageColumn->setContentsMargins(0, 0, 0, 0);
    // A page that needs more room than the window leaves scrolls; the buttons below it stay.
    m_pageScroller = PageScrolling::scrollerFor(m_pageStack, "helperPageScroller", m_content);
    pageColumn->addWidget(m_pageScroller, 1);
    pageColumn->addLayout(bottomRow);

    auto* middleRow = new QHBoxLayout();
    middleRow->setContentsMargins(0, 0, 0, 0);
    // On a low window the checkpoints scroll on their own, so that the buttons below the
    // page stay in the window.
    m_checkpointScroller = new QScrollArea(m_content);
    m_checkpointScroller->setObjectName(QStringLiteral("helperCheckpointScroller"));
    m_checkpointScroller->setFrameShape(QFrame::NoFrame);
    m_checkpointScroller->setWidgetResizable(true);
    m_checkpointScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_checkpointScroller->viewport()->setAutoFillBackground(false);
    m_checkpointScroller->setWidget(m_checkpointBar);
    // The ignored vertical policy keeps a long list of checkpoints from forcing the panel taller
    // than the window; the fixed width is set in setCheckpoints, once the bar's content is known.
    m_checkpointScroller->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    m_checkpointScroller->hide();
    // Taking the bar showed it; it shows once there are checkpoints.
    m_checkpointBar->hide();
    middleRow->addWidget(m_checkpointScroller);
    middleRow->addLayout(pageColumn, 1);

    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->addWidget(m_titleLabel);
    contentLayout->addLayout(middleRow, 1);

    m_centerLayout = new CenterLayout(this);
    m_centerLayout->addWidget(m_content);
    // Needs m_centerLayout, so it has to follow the layout's creation. Without a host window the
    // helper's own size stands in.
    fitToWindow(m_window ? m_window->size() : size());

    connect(m_cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_homeButton, &QPushButton::clicked, this, [this] { home(); });
    connect(m_backButton, &QPushButton::clicked, this, [this] { back(); });
    connect(m_nextButton, &QPushButton::clicked, this, [this] { next(); });
    connect(m_finishButton, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_checkpointBar, &HelperCheckpointWidget::checkpointClicked, this, &HelperWidget::onCheckpointClicked);
    // The helper's own validityChanged re-evaluates the buttons for whichever page is current at
    // that moment; page signals are connected separately, for the time a page is displayed.
    connect(this, &HelperWidget::validityChanged, this, [this] {
        if (HelperPage* page = currentPage())
            applyEnabledStates(page);
    });

    updateButtonPalettes();
    if (m_window)
        m_window->installEventFilter(this);
    // The helper covers the whole client area of the window: its position stays at the origin, and
    // its size follows through eventFilter and showEvent.
    move(0, 0);
    if (m_window)
        resize(m_window->size());
}

// Tears down in a fixed order: callbacks are cut first, then the undo managers are settled while
// m_pages still lists the pages, then the tables are emptied. The page widgets themselves are
// deleted later, by the QWidget base, unless their owner has done so already.
HelperWidget::~HelperWidget()
{
    // The dialog hides after the helper's own members are gone, which moves the focus.
    disconnect(m_focusFollower);
    m_typedField = nullptr;
    helper_widget_detail::forget(this);
    // Pages still in the stack are deleted by the base class after these members are gone, so
    // their destroyed signals must no longer reach the lambda from addPage, which uses the maps
    // and the history.
    for (const QMetaObject::Connection& connection : m_pageLifetimes)
        disconnect(connection);
    m_pageLifetimes.clear();
    // When the base class hides the dialog during its own destruction, the virtual call no longer
    // reaches hideEvent of this class. Without this step the widgets beneath would stay disabled.
    if (isVisible())
        unblockWindowBeneath();
    for (const QMetaObject::Connection& connection : m_pageConnections)
        disconnect(connection);
    m_pageConnections.clear();
    // A page's own undo manager lies above the helper's: it goes back first.
    settlePageUndoManagers(HelperLeaveReason::Cancel);
    m_history.clear();
    m_checkpoints.setCheckpoints({});
    m_pages.clear();
    m_pageIds.clear();
    // Comes last because the manager's destructor rolls back only when its own stack is the
    // current one, and a page's stack left above it would prevent that.
    m_undoManager.reset();
}

void HelperWidget::updateButtonPalettes()
{
    const ZelvoStyle* style = ZelvoStyle::current();
    m_cancelButton->setPalette(ZelvoStyle::negativeButtonPalette(style));
    m_finishButton->setPalette(ZelvoStyle::positiveButtonPalette(style));
    QPalette backPalette = palette();
    // Only the active colour group is replaced; inactive and disabled keep the helper's palette.
    // Since the base is a copy of that palette, changeEvent has to call this method again after a
    // palette change.
    backPalette.setBrush(QPalette::Active, QPalette::Button, ZelvoStyle::colour(QPalette::Active, ZelvoStyle::Back));
    backPalette.setBrush(QPalette::Active, QPalette::ButtonText,
                         ZelvoStyle::colour(QPalette::Active, ZelvoStyle::BackText));
    m_backButton->setPalette(backPalette);
}

// registerEventType hands out a new number on each call, so the number is kept in a static.
// Otherwise the type posted by eventFilter would not match the one compared in event.
QEvent::Type HelperWidget::closeRequestEventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// --- Pages ------------------------------------------------------------------------------------

void HelperWidget::addPage(HelperPageId id, HelperPage* page)
{
    if (!page)
        return;
    // The two maps mirror each other: ids lead to pages for navigation, pages lead back to ids for
    // the checkpoints. If an id is registered a second time, the newer page takes the m_pages
    // entry while the older one keeps its entry in m_pageIds.
    m_pages[id] = page;
    m_pageIds[page] = id;
    m_pageStack->addWidget(page);
    // A page its owner deletes before the helper leaves the helper's tables, history
    // included; the pointer is only compared here, never called.
    m_pageLifetimes.push_back(connect(page, &QObject::destroyed, this, [this, page] {
        const auto known = m_pageIds.find(page);
        if (known == m_pageIds.end())
            return;
        const HelperPageId id = known->second;
        m_pageIds.erase(known);
        // The id may belong to another page by now; the entry is removed only if it still points
        // at the page that is going away.
        const auto registered = m_pages.find(id);
        if (registered != m_pages.end() && registered->second == page)
            m_pages.erase(registered);
        std::erase_if(m_history, [id](const HelperHistoryEntry& entry) { return entry.id == id; });
    }));
}

bool HelperWidget::hasPage(HelperPageId id) const
{
    return m_pages.contains(id);
}

HelperPage* HelperWidget::page(HelperPageId id) const
{
    const auto it = m_pages.find(id);
    return it == m_pages.end() ? nullptr : it->second;
}

// Derived from the history, with no field of its own, so any edit to the end of m_history changes
// the current page. Null when the history is empty or its last id has no registered page.
HelperPage* HelperWidget::currentPage() const
{
    return m_history.empty() ? nullptr : page(m_history.back().id);
}

std::optional<HelperPageId> HelperWidget::currentPageId() const
{
    if (m_history.empty())
        return std::nullopt;
    return m_history.back().id;
}

// Finds the page Back leads to. Walks the history from the entry before the current one and passes
// over entries never shown, unregistered pages and pages flagged SkipOnBack. With the history 0
// (visited), 1 (not visited), 2 (visited, SkipOnBack), 3 (current), the result is page 0.
HelperPage* HelperWidget::previousPage() const
{
    // With fewer than two entries there is nothing to go back to, and with none rbegin() + 1 would
    // step past the end.
    if (m_history.size() < 2)
        return nullptr;
    for (auto it = m_history.rbegin() + 1; it != m_history.rend(); ++it) {
        HelperPage* candidate = page(it->id);
        if (it->visited && candidate && !(candidate->flags & HelperPage::SkipOnBack))
            return candidate;
    }
    return nullptr;
}

void HelperWidget::setTitle(const QString& title)
{
    m_titleLabel->setText(title);
}

QString HelperWidget::title() const
{
    return m_titleLabel->text();
}

void HelperWidget::fitToWindow(const QSize& window)
{
    helper_widget_detail::fitMargins(m_centerLayout, window);
    // The old fraction is kept for comparison so that the layout is invalidated only when the
    // fraction has changed, not at each resize of a window wide enough to use the plain factor.
    const double before = m_centerLayout->widthFraction();
    m_centerLayout->setWidthFraction(helper_widget_detail::widthFractionFor(m_sizeFactor, window.width()));
    if (m_centerLayout->widthFraction() != before)
        m_centerLayout->invalidate();
}

void HelperWidget::setSizeFactor(double factor)
{
    m_sizeFactor = std::clamp(factor, 0.0, 1.0);
    fitToWindow(m_window ? m_window->size() : size());
}

// --- Navigation -------------------------------------------------------------------------------

bool HelperWidget::leaveCurrentPage(HelperLeaveReason reason)
{
    // Without a current page leaving succeeds, which lets the first page be shown through the same
    // path as later ones.
    HelperPage* current = currentPage();
    if (!current)
        return true;
    // The page can refuse. Nothing has been changed by then: its connections stay and the callers
    // leave the history alone, so the page goes on working as before.
    if (!current->leave(reason))
        return false;
    // Cut only after the page has agreed, so signals it sends from its leave hook still update the
    // buttons. Left in place, they would let a page that is no longer shown drive the buttons, and
    // double up when it is displayed again.
    for (const QMetaObject::Connection& connection : m_pageConnections)
        disconnect(connection);
    m_pageConnections.clear();
    return true;
}

void HelperWidget::activateCurrentPage()
{
    // The checkpoints get the whole path, unvisited entries included, before the page's enter hook
    // runs. An entry whose page is no longer registered is passed as null.
    if (m_checkpoints.count() > 0) {
        std::vector<HelperPageHandle> pages;
        pages.reserve(m_history.size());
        for (const HelperHistoryEntry& entry : m_history)
            pages.push_back(page(entry.id));
        m_checkpoints.updateProgress(pages);
    }
    if (m_history.empty())
        return;
    HelperHistoryEntry& entry = m_history.back();
    HelperPage* current = page(entry.id);
    if (!current)
        return;
    entry.visited = true;
    // Copied because enter runs the page's code: should that change m_history, the entry reference
    // could be invalid, so it is not read again afterwards.
    const HelperPageId id = entry.id;
    current->enter();
    displayPage(current);
    // The callers still hold m_navigating at this point, so a slot that directly calls showPage,
    // backToPage or showPageSequence gets false, and home, accept and reject return without
    // effect. Such a move has to be deferred.
    emit pageChanged(id);
}

void HelperWidget::applyButtonVisibility(HelperNavigationMask mask)
{
    using helper_widget_detail::has;
    m_backButton->setVisible(has(mask, HelperNavigation::Back));
    m_nextButton->setVisible(has(mask, HelperNavigation::Next));
    m_finishButton->setVisible(has(mask, HelperNavigation::Finish));
    m_cancelButton->setVisible(has(mask, HelperNavigation::Cancel));
    m_homeButton->setVisible(has(mask, HelperNavigation::Home));
}

void HelperWidget::applyBackEnabled(HelperPage* page)
{
    // Back also works on the first page while that page has inner steps to go back through; back
    // tries those before the history.
    m_backButton->setEnabled(previousPage() != nullptr || page->canGoBack());
}

void HelperWidget::applyButtonTexts(HelperPage* page)
{
    // An empty text from the page means it has no wish of its own, and the default is used. These
    // defaults are translated on each call, which is why retranslateUi calls this method.
    m_backButton->setText(page->backButtonText().isEmpty() ? tr("Back") : page->backButtonText());
    m_nextButton->setText(page->nextButtonText().isEmpty() ? tr("Next") : page->nextButtonText());
    m_finishButton->setText(page->finishButtonText().isEmpty() ? finishButtonText() : page->finishButtonText());
}

void HelperWidget::applyEnabledStates(HelperPage* page)
{
    using helper_widget_detail::has;
    const HelperNavigationMask enabled = enabledButtons();
    const bool valid = page->isValid();
    // Next stays available on an invalid page that can still go forward within itself, matching
    // next, which tries goForward before it looks at validity. Finish has no such exception.
    m_nextButton->setEnabled(has(enabled, HelperNavigation::Next) && (valid || page->canGoForward()));
    m_finishButton->setEnabled(has(enabled, HelperNavigation::Finish) && valid);
    // A disabled button says why: in the helper's words where the helper keeps it off, in
    // the page's where only the page does (or the helper has nothing to say).
    const QString pageReason = valid ? QString() : page->invalidReason();
    // Reads the enabled state that was just set, so it has to run after both setEnabled calls. An
    // enabled button gets an empty text, which clears the tool tip left from an earlier state.
    const auto reasonFor = [&](HelperNavigation button, const QPushButton* shown) {
        if (shown->isEnabled())
            return QString();
        if (!has(enabled, button)) {
            const QString reason = disabledReason(button);
            if (!reason.isEmpty())
                return reason;
        }
        return pageReason;
    };
    m_nextButton->setToolTip(reasonFor(HelperNavigation::Next, m_nextButton));
    m_finishButton->setToolTip(reasonFor(HelperNavigation::Finish, m_finishButton));
}

void HelperWidget::displayPage(HelperPage* page)
{
    PageScrolling::showOnly(m_pageStack, page);
    // The page starts at its top, with its first input in view: now, and once more when its
    // layout has settled in the room it gets, which it may not have yet.
    PageScrolling::startAtTop(m_pageScroller, page);
    // The page is the timer's context object, so the call is dropped if the page is deleted first;
    // the comparison covers the user having moved on to another page meanwhile.
    QTimer::singleShot(0, page, [this, page] {
        if (currentPage() == page)
            PageScrolling::startAtTop(m_pageScroller, page);
    });
    applyButtonVisibility(page->navigationButtons());
    applyBackEnabled(page);
    applyButtonTexts(page);
    applyEnabledStates(page);
    m_checkpointBar->setEnabled(!(page->flags & HelperPage::DisableCheckpoints));

    // The connections made from here on are collected in m_pageConnections, which leaveCurrentPage
    // empties. A connection made to the page without being added there would survive the page
    // change.
    m_pageConnections.push_back(connect(page, &HelperPage::buttonMaskChanged, this,
                                        [this](HelperNavigationMask mask) { applyButtonVisibility(mask); }));
    const auto texts = [this, page] { applyButtonTexts(page); };
    m_pageConnections.push_back(connect(page, &HelperPage::backButtonTextChanged, this, texts));
    m_pageConnections.push_back(connect(page, &HelperPage::nextButtonTextChanged, this, texts));
    m_pageConnections.push_back(connect(page, &HelperPage::finishButtonTextChanged, this, texts));
    m_pageConnections.push_back(
        connect(page, &HelperPage::validityChanged, this, [this, page] { applyEnabledStates(page); }));
    // This signal concerns the page's inner steps, which decide both whether Back and Next are
    // enabled and which buttons are shown, so all three are worked out again.
    m_pageConnections.push_back(connect(page, &HelperPage::historyChanged, this, [this] {
        if (HelperPage* current = currentPage()) {
            applyButtonVisibility(current->navigationButtons());
            applyBackEnabled(current);
            applyEnabledStates(current);
        }
    }));

    // Tab order: Cancel, Home, Back, the page, Next, Finish. The page takes part in it for
    // the moment even when it takes no focus itself.
    const Qt::FocusPolicy policy = page->focusPolicy();
    QWidget* proxy = page->focusProxy();
    // Qt passes a widget's tab order and focus policy on to its focus proxy, and setTabOrder
    // ignores a widget that takes no focus. So the proxy is removed and the tab policy lent until
    // the chain is built.
    page->setFocusProxy(nullptr);
    page->setFocusPolicy(Qt::FocusPolicy(policy | Qt::TabFocus));
    setTabOrder(m_cancelButton, m_homeButton);
    setTabOrder(m_homeButton, m_backButton);
    setTabOrder(m_backButton, page);
    setTabOrder(page, m_nextButton);
    setTabOrder(m_nextButton, m_finishButton);
    // The policy is restored before the proxy: the other way round, setFocusPolicy would write the
    // page's policy to the proxy as well.
    page->setFocusPolicy(policy);
    page->setFocusProxy(proxy);

    focusPage(page);
}

// Gives the focus to the page if it or its proxy takes any, and otherwise to the first usable
// button, with Next ahead of Finish and Cancel. A null page goes straight to the buttons.
void HelperWidget::focusPage(HelperPage* page)
{
    if (page && (page->focusProxy() || page->focusPolicy() != Qt::NoFocus)) {
        page->setFocus(Qt::TabFocusReason);
        return;
    }
    for (QPushButton* button : {m_nextButton, m_finishButton, m_cancelButton, m_homeButton, m_backButton}) {
        // isVisibleTo asks whether the button would be visible once the helper is, so the choice
        // is also right while the helper itself is still hidden.
        if (button->isVisibleTo(this) && button->isEnabled()) {
            button->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void HelperWidget::next()
{
    HelperPage* current = currentPage();
    if (!current)
        return;
    // An inner step comes first and needs no valid page. After that the page has to be valid, and
    // its own next action, if set, replaces nextPage altogether.
    if (current->canGoForward()) {
        current->goForward();
        return;
    }
    if (!current->isValid())
        return;
    if (current->nextAction())
        current->nextAction()();
    else
        nextPage(m_history.back().id);
}

HelperLeaveReason HelperWidget::backReason() const
{
    // Code that runs during accept or reject may itself go back. The page it leaves then hears
    // Finish or Cancel, the reason the helper is closing for, instead of Back.
    return m_closing ? m_closeReason : HelperLeaveReason::Back;
}

void HelperWidget::back()
{
    HelperPage* current = currentPage();
    if (current && current->canGoBack()) {
        // goBack may move only within the page. The size and page remembered here let the
        // assertions catch a goBack that navigates the helper itself.
        const std::vector<HelperHistoryEntry>& pageHistory = m_history;
        const size_t oldHistorySize = pageHistory.size();
        HelperPage* currentPage = current;
        const auto getCurrentPage = [this] { return this->currentPage(); };
        current->goBack();
        KORVEL_ASSERT(oldHistorySize == pageHistory.size());
        KORVEL_ASSERT(getCurrentPage() == currentPage);
        return;
    }
    if (m_navigating)
        return;
    HelperPage* target = previousPage();
    if (!target)
        return;
    m_navigating = true;
    // The back action runs after the page has agreed to leave but before the history is cut, so
    // currentPage still returns the page being left.
    if (leaveCurrentPage(backReason())) {
        if (current && current->backAction())
            current->backAction()();
        // Drops the current entry together with the entries previousPage passed over. With 0
        // (visited), 1 (not visited), 2 (current), going back removes both 2 and 1.
        while (!m_history.empty() && page(m_history.back().id) != target)
            m_history.pop_back();
        activateCurrentPage();
    }
    m_navigating = false;
}

void HelperWidget::home()
{
    if (m_navigating || m_history.empty())
        return;
    m_navigating = true;
    if (leaveCurrentPage(HelperLeaveReason::Home)) {
        // Keeps only the first entry; the check for an empty history above makes begin() + 1
        // valid. On the first page the history stays as it is, but the page is still left and
        // entered again.
        m_history.erase(m_history.begin() + 1, m_history.end());
        activateCurrentPage();
    }
    m_navigating = false;
}

// Moves forward to a page and returns whether the page changed. False means that a move was in
// progress, the page is already current, its checkpoint has been reached, or the current page
// refused to be left.
bool HelperWidget::showPage(HelperPageId id)
{
    if (m_navigating)
        return false;
    HelperPage* target = page(id);
    // A checkpoint that has been reached is gone back to with backToPage, not appended a second
    // time. A page that is no checkpoint has no state and passes this test.
    if (const auto state = m_checkpoints.stateOf(target); state && *state != HelperCheckpoints::Unreached)
        return false;
    if (!m_history.empty() && m_history.back().id == id)
        return false;
    m_navigating = true;
    bool changed = false;
    if (leaveCurrentPage(HelperLeaveReason::Forward)) {
        // The checkpoints jumped over join the history unvisited. Jumping from A over B to C gives
        // A, B, C, so the progress counts B, while Back from C leads to A because B was never
        // shown.
        for (HelperPageHandle passed : m_checkpoints.unreachedBefore(target)) {
            const auto it = m_pageIds.find(passed);
            if (it != m_pageIds.end())
                m_history.push_back({it->second, false});
        }
        m_history.push_back({id, false});
        activateCurrentPage();
        changed = true;
    }
    m_navigating = false;
    return changed;
}

bool HelperWidget::backToPage(HelperPageId id)
{
    if (m_navigating)
        return false;
    // Searches from the newest entry, so a page that occurs more than once is returned to at its
    // latest place. Unlike back, it also accepts unvisited entries and pages flagged SkipOnBack.
    auto found = std::find_if(m_history.rbegin(), m_history.rend(),
                              [id](const HelperHistoryEntry& entry) { return entry.id == id; });
    // Refuses an id that is not in the history and one that is already at its end, where there is
    // nothing to go back from.
    if (found == m_history.rend() || found == m_history.rbegin())
        return false;
    // The distance from a reverse iterator to rend is the entry's index plus one, the number of
    // entries to keep. For the history 0, 1, 2, 3 and the id 1 it is 2, which leaves 0, 1.
    const size_t keep = size_t(std::distance(found, m_history.rend()));
    m_navigating = true;
    bool changed = false;
    if (leaveCurrentPage(backReason())) {
        m_history.resize(keep);
        activateCurrentPage();
        changed = true;
    }
    m_navigating = false;
    return changed;
}

bool HelperWidget::showPageSequence(const std::vector<HelperPageId>& ids)
{
    if (m_navigating)
        return false;
    // Repeated neighbours are merged, and ids at the start that equal the current page are
    // dropped. On page 3 the sequence 3, 3, 5, 5, 3 becomes 5, 3: the last 3 stays because 5 comes
    // before it.
    std::vector<HelperPageId> kept;
    for (HelperPageId id : ids) {
        if (!kept.empty() && kept.back() == id)
            continue;
        if (kept.empty() && !m_history.empty() && m_history.back().id == id)
            continue;
        kept.push_back(id);
    }
    if (kept.empty())
        return false;
    m_navigating = true;
    bool changed = false;
    if (leaveCurrentPage(HelperLeaveReason::Forward)) {
        // All entries are appended unvisited and only the last is then activated, so Back from it
        // skips the pages in between.
        for (HelperPageId id : kept)
            m_history.push_back({id, false});
        activateCurrentPage();
        changed = true;
    }
    m_navigating = false;
    return changed;
}

void HelperWidget::onCheckpointClicked(HelperPageHandle target)
{
    HelperPage* current = currentPage();
    // The bar is disabled on such a page already, but goToCheckpoint comes through here without a
    // click on the bar.
    if (current && (current->flags & HelperPage::DisableCheckpoints))
        return;
    const auto state = m_checkpoints.stateOf(target);
    const auto id = m_pageIds.find(target);
    if (!state || id == m_pageIds.end())
        return;
    // A passed checkpoint is gone back to, which cuts the history, and an unreached one is gone
    // forward to. In any other state the click does nothing.
    if (*state == HelperCheckpoints::Passed)
        backToPage(id->second);
    else if (*state == HelperCheckpoints::Unreached)
        showPage(id->second);
}

void HelperWidget::goToCheckpoint(HelperPageId id)
{
    if (HelperPage* target = page(id))
        onCheckpointClicked(target);
}

void HelperWidget::setCheckpoints(std::vector<HelperCheckpoint> checkpoints)
{
    // Both values are read before the vector is moved into m_checkpoints, after which its content
    // can no longer be relied on.
    const bool any = !checkpoints.empty();
    const HelperPageHandle first = any ? checkpoints.front().page : nullptr;
    // Set before showPage, which asks the checkpoints for the page's state and for those passed
    // over on the way.
    m_checkpoints.setCheckpoints(std::move(checkpoints));
    if (any) {
        const auto id = m_pageIds.find(first);
        if (id != m_pageIds.end())
            showPage(id->second);
    }
    m_checkpointBar->setVisible(any);
    m_checkpointScroller->setVisible(any);
    // Room for the bar and, on a low window, for its scroll bar beside it.
    m_checkpointScroller->setFixedWidth(m_checkpointBar->sizeHint().width() +
                                        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
}

// --- Dialog -----------------------------------------------------------------------------------

void HelperWidget::settlePageUndoManagers(HelperLeaveReason reason)
{
    // A page paused for a sub-page still has its stack above the helper's when the helper
    // closes from the sub-page: its edits go with the helper's, folded or rolled back.
    for (size_t round = 0; round <= m_pages.size(); ++round) {
        // Each round looks for the page manager whose stack is on top; finishing it uncovers the
        // one below. The round count is capped at one more than the number of pages, so a manager
        // that stayed on top could not keep the loop running.
        HelperUndoManager* top = nullptr;
        for (const auto& [id, registered] : m_pages) {
            HelperUndoManager* manager = registered->undoManager();
            if (manager && (manager->isActive() || manager->isPaused()) && manager->isCurrentStack()) {
                top = manager;
                break;
            }
        }
        if (!top)
            return;
        // finish returns at once on a paused manager, so it has to be resumed first. On a manager
        // that is already active this changes nothing.
        top->resume();
        top->finish(reason);
    }
}

int HelperWidget::exec()
{
    // Started before initialise so that edits made there are recorded too, and so that the
    // managers of pages land above the helper's in the undo group.
    if (m_undoManager)
        m_undoManager->activate();
    // The 0 returned here equals QDialog::Rejected, so to the caller a helper that could not start
    // looks like a cancelled one.
    if (!initialise())
        return 0;
    return QDialog::exec();
}

QWidget* HelperWidget::typingWidget() const
{
    // While the window is not the active one the field keeps its place as the focus child.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        focus = focusWidget();
    // isAncestorOf keeps out widgets elsewhere in the window, for example when the focus has moved
    // outside the helper; null then means that there is no field to settle.
    return focus && focus != this && isAncestorOf(focus) ? focus : nullptr;
}

void HelperWidget::takeTypedInput()
{
    QWidget* field = typingWidget();
    if (!field)
        return;
    // Leaving the field is what commits its text, whatever kind of field it is: spin boxes
    // interpret it, line edits report editingFinished.
    if (field->hasFocus())
        field->clearFocus();
    else
        leaveTypedField(field);
}

void HelperWidget::leaveTypedField(QWidget* field)
{
    // Forgotten before the event is sent, so a focus change set off while the field commits its
    // value does not make onFocusObjectChanged send the event a second time.
    if (m_typedField == field)
        m_typedField = nullptr;
    QFocusEvent leaving(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(field, &leaving);
}

void HelperWidget::onFocusObjectChanged(QObject* focus)
{
    // An active window has told the field itself.
    QWidget* field = m_typedField;
    // In an inactive window a field can lose its place as focus child without getting a FocusOut,
    // and text typed into it would stay uncommitted. Only that case goes on to leaveTypedField.
    if (!field || focus == field || !m_window || m_window->isActiveWindow())
        return;
    leaveTypedField(field);
}

void HelperWidget::discardTypedInput()
{
    // What the field holds is dropped, so nothing hands it on once the focus has moved.
    m_typedField = nullptr;
    QWidget* field = typingWidget();
    if (!field)
        return;
    // A spin box shows its value again, so that nothing is left to interpret; any other
    // field leaves without a word. Writing the value it holds changes nothing and emits
    // nothing.
    if (qobject_cast<QAbstractSpinBox*>(field)) {
        // The user property is the one Qt marks as the widget's edited value. Writing back what
        // was read makes the box rebuild its text from the stored value, which drops the
        // half-typed digits.
        const QMetaProperty value = field->metaObject()->userProperty();
        if (value.isValid())
            value.write(field, value.read(field));
    }
    // Blocks the field's signals only while it loses the focus, so editingFinished is not reported
    // for text that is being thrown away.
    const QSignalBlocker blocker(field);
    field->clearFocus();
}

void HelperWidget::accept()
{
    if (m_navigating)
        return;
    // Commits the field before anything is asked, so the accept action, canAccept and the page's
    // leave hook see the value the user typed last.
    takeTypedInput();
    m_closeReason = HelperLeaveReason::Finish;
    m_closing = true;
    HelperPage* current = currentPage();
    // An accept action that returns false ends the attempt here, and a page without one goes
    // straight on. m_navigating stays unset meanwhile, so the action may itself move to another
    // page.
    if (!(current && current->acceptAction() && !current->acceptAction()())) {
        if (canAccept() && leaveCurrentPage(HelperLeaveReason::Finish)) {
            // The pages' managers fold first so that their steps land on the helper's private
            // stack; the helper's finish then asserts that its own stack is the current one.
            settlePageUndoManagers(HelperLeaveReason::Finish);
            if (m_undoManager) {
                // The step is named in the Undo tool tip and menu: a helper that gives it no
                // name of its own lends it its title.
                if (m_undoManager->text.isEmpty())
                    m_undoManager->text = title();
                m_undoManager->finish(HelperLeaveReason::Finish);
            }
            QDialog::accept();
        }
    }
    m_closing = false;
    // Finish refused, or handled on the page: the focus that went with the typed value
    // comes back to the page.
    if (isVisible() && !QApplication::focusWidget())
        focusPage(currentPage());
}

void HelperWidget::reject()
{
    if (m_navigating)
        return;
    // The counterpart to takeTypedInput in accept: committing the field here would create an edit
    // just before everything is rolled back.
    discardTypedInput();
    m_closeReason = HelperLeaveReason::Cancel;
    m_closing = true;
    HelperPage* current = currentPage();
    // Follows the same course as accept: the page's reject action, then canReject, then the leave
    // hook can each keep the helper open. The undo managers are touched only after all of them
    // agree.
    if (!(current && current->rejectAction() && !current->rejectAction()())) {
        if (canReject() && leaveCurrentPage(HelperLeaveReason::Cancel)) {
            settlePageUndoManagers(HelperLeaveReason::Cancel);
            if (m_undoManager)
                m_undoManager->finish(HelperLeaveReason::Cancel);
            QDialog::reject();
        }
    }
    m_closing = false;
}

QString HelperWidget::finishButtonText() const
{
    return tr("Finish");
}

QString HelperWidget::cancelButtonText() const
{
    return tr("Cancel");
}

void HelperWidget::retranslateUi()
{
    // Cancel and Home take no text from the pages, so they are set here directly; the other three
    // depend on the page and wait until there is one.
    m_cancelButton->setText(cancelButtonText());
    m_homeButton->setText(tr("Home"));
    // The disabled buttons' reasons are words of the language too.
    if (HelperPage* current = currentPage()) {
        applyButtonTexts(current);
        applyEnabledStates(current);
    }
}

// --- Events -----------------------------------------------------------------------------------

void HelperWidget::keyPressEvent(QKeyEvent* event)
{
    // Keys not handled below stay ignored and go on to the parent. QDialog's own handler is
    // deliberately not called, as it would reject on Escape and click a default button on Return.
    event->ignore();
    switch (event->key()) {
    case Qt::Key_Escape:
        // A visible Cancel button decides by its enabled state; only when the page hides it does
        // closesOnEscape count. Escape is consumed in either case.
        if (m_cancelButton->isVisibleTo(this) ? m_cancelButton->isEnabled() : closesOnEscape())
            reject();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_finishButton->isVisibleTo(this) && m_finishButton->isEnabled() && !m_navigating)
            accept();
        event->accept();
        return;
    default:
        return;
    }
}

bool HelperWidget::event(QEvent* event)
{
    // The deferred close request that eventFilter posts when the user closes the host window.
    if (event->type() == closeRequestEventType()) {
        reject();
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key as an ordinary key press instead of
        // triggering the Help shortcut; either the page or the helper can ask for that.
        if (key->matches(QKeySequence::HelpContents)) {
            HelperPage* current = currentPage();
            if ((current && current->overridesHelpShortcut()) || overridesHelpShortcut()) {
                event->accept();
                return true;
            }
        }
        // Taken as a key press here, it reaches no shortcut of the window.
        if (keepsKeysFromWindow()) {
            event->accept();
            return true;
        }
    }
    const bool handled = TranslatableWidget<QDialog, Ui::NoForm>::event(event);
    // The pages hear a language change after the helper, and may take their reasons from
    // texts they set then; their validityChanged is blocked meanwhile. Once all have it,
    // the disabled buttons take the reasons once more.
    if (event->type() == QEvent::LanguageChange) {
        if (HelperPage* current = currentPage())
            applyEnabledStates(current);
    }
    return handled;
}

bool HelperWidget::eventFilter(QObject* watched, QEvent* event)
{
    // While the filter is also on the application, the window's events can arrive here twice. A
    // second resize sets the same size again, and a close is stopped at the first pass, so only
    // one request is posted.
    if (watched == m_window) {
        if (event->type() == QEvent::Resize) {
            fitToWindow(static_cast<QResizeEvent*>(event)->size());
            resize(static_cast<QResizeEvent*>(event)->size());
        } else if (event->type() == QEvent::Close) {
            // Closing the window cancels the helper instead, and the window stays open. The
            // request is posted, so reject and any question it asks run after the close event has
            // been dealt with.
            event->ignore();
            QCoreApplication::postEvent(this, new QEvent(closeRequestEventType()));
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // Keys go to the window's focus widget first, then up its parents.
        auto* field = static_cast<QWidget*>(watched);
        // An ignored key press travels up through the parents; comparing with the window's focus
        // widget picks the field that was typed into and not one of its containers.
        if (m_window && field == m_window->focusWidget() && isAncestorOf(field))
            m_typedField = field;
    } else if (event->type() == QEvent::FocusOut && watched == m_typedField) {
        // The field has heard a FocusOut and committed its text by itself, so onFocusObjectChanged
        // has nothing left to send.
        m_typedField = nullptr;
    }
    if (event->type() == QEvent::Shortcut && isShortcutOfWindowBeneath(watched))
        return true;
    return TranslatableWidget<QDialog, Ui::NoForm>::eventFilter(watched, event);
}

bool HelperWidget::isShortcutOfWindowBeneath(QObject* receiver) const
{
    if (!m_window)
        return false;
    // Only a shortcut whose direct parent is the window counts, so those belonging to the helper
    // or its pages keep working.
    if (auto* shortcut = qobject_cast<QShortcut*>(receiver))
        return shortcut->parent() == m_window;
    auto* action = qobject_cast<QAction*>(receiver);
    if (!action)
        return false;
    bool onWindow = false;
    for (QObject* object : action->associatedObjects()) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget)
            continue;
        // An action that also sits on another widget stays usable. This keeps Undo and Redo alive
        // inside the helper, since addUndoActions puts them on the helper as well.
        if (widget != m_window)
            return false;
        onWindow = true;
    }
    // False for an action attached to no widget at all, which is then let through.
    return onWindow;
}

void HelperWidget::blockWindowBeneath()
{
    if (!m_window)
        return;
    for (QWidget* child : m_window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Widgets already disabled in their own right are skipped, because unblocking would
        // otherwise enable them. Disabling the direct children is enough, as Qt passes the state
        // down to their descendants.
        if (child == this || child->isWindow() || child->testAttribute(Qt::WA_ForceDisabled))
            continue;
        child->setEnabled(false);
        // Held through QPointer, since a blocked widget may be deleted while the helper is open.
        m_blockedWidgets.emplace_back(child);
    }
    // The window's own shortcuts are not reached through any disabled child.
    if (!m_filteringShortcuts) {
        qApp->installEventFilter(this);
        m_filteringShortcuts = true;
    }
}

// Enables just the widgets this helper disabled. Clearing the list and the flag makes a second
// call do nothing, so hideEvent and the destructor can both run it.
void HelperWidget::unblockWindowBeneath()
{
    for (const QPointer<QWidget>& widget : m_blockedWidgets) {
        if (widget)
            widget->setEnabled(true);
    }
    m_blockedWidgets.clear();
    if (m_filteringShortcuts) {
        qApp->removeEventFilter(this);
        m_filteringShortcuts = false;
    }
}

void HelperWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Black with an alpha of 64 out of 255 darkens the window beneath by about a quarter; the
    // content panel paints its own opaque-brush frame on top.
    painter.fillRect(rect(), QColor(0, 0, 0, 64));
}

void HelperWidget::showEvent(QShowEvent* event)
{
    if (m_window) {
        fitToWindow(m_window->size());
        resize(m_window->size());
    }
    raise();
    blockWindowBeneath();
    // Removed before it is appended, so a helper that is shown again moves to the end of the list
    // and is not listed twice.
    helper_widget_detail::forget(this);
    helper_widget_detail::shownHelpers().push_back(this);
    // Posted, so listeners hear of it after the show handling has run; the event queue owns the
    // event and deletes it.
    QCoreApplication::postEvent(QCoreApplication::instance(), new ShowHelperEvent());
    // Picks a starting page only when nothing has been navigated to yet, so a helper that is
    // hidden and shown again keeps its place.
    if (m_history.empty() && !m_pages.empty())
        showPage(m_pages.begin()->first);
    // Show events can repeat, and a second connection would call the slot twice. The connection is
    // made here because the host's window handle may not exist yet when the helper is constructed.
    disconnect(m_focusFollower);
    if (QWindow* handle = m_window ? m_window->windowHandle() : nullptr)
        m_focusFollower = connect(handle, &QWindow::focusObjectChanged, this, &HelperWidget::onFocusObjectChanged);
    TranslatableWidget<QDialog, Ui::NoForm>::showEvent(event);
}

void HelperWidget::hideEvent(QHideEvent* event)
{
    disconnect(m_focusFollower);
    m_typedField = nullptr;
    unblockWindowBeneath();
    helper_widget_detail::forget(this);
    QCoreApplication::postEvent(QCoreApplication::instance(), new HideHelperEvent());
    TranslatableWidget<QDialog, Ui::NoForm>::hideEvent(event);
}

void HelperWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        updateButtonPalettes();
        updateIcons();
        // Covers the registered pages that are not on display too, so they have the right icons
        // when they are next shown.
        for (const auto& [id, registered] : m_pages)
            registered->updateIcons();
    }
    TranslatableWidget<QDialog, Ui::NoForm>::changeEvent(event);
}

// --- Message dialogs --------------------------------------------------------------------------

void HelperWidget::returnFocus(HelperWidget* helper)
{
    if (!helper)
        return;
    helper->focusPage(helper->currentPage());
}

ZelvoMessageOverlayDialog* HelperWidget::createMessageDialog(HelperWidget* helper, const QString& title,
                                                             const QString& text,
                                                             const std::vector<HelperDialogButton>& buttons)
{
    // The helper is a child widget and no window itself, so window() gives the host window. The
    // message dialog is therefore a sibling above the helper, not a part of it.
    QWidget* host = helper ? helper->window() : MainWindowHost::hostWindow();
    auto* dialog = new ZelvoMessageOverlayDialog(host);
    // Kept hidden while it is filled; the caller decides whether to run it in a nested loop or
    // simply show it.
    dialog->hide();
    dialog->setTitle(title);
    dialog->setText(text);
    for (const HelperDialogButton& button : buttons)
        dialog->addButton(button.text, helper_widget_detail::roleOfKind(button.kind), button.value);
    return dialog;
}

QVariant HelperWidget::execDialog(HelperWidget* helper, const QString& title, const QString& text,
                                  const std::vector<HelperDialogButton>& buttons)
{
    // The event loop that runs during execOverlayDialog may delete the helper or the dialog. The
    // guards turn null then: deleting null does nothing, and returnFocus accepts a null helper.
    QPointer<HelperWidget> guard(helper);
    ZelvoMessageOverlayDialog* dialog = createMessageDialog(helper, title, text, buttons);
    QPointer<ZelvoMessageOverlayDialog> dialogGuard(dialog);
    const QVariant result = execOverlayDialog(dialog);
    delete dialogGuard.data();
    returnFocus(guard.data());
    return result;
}

void HelperWidget::showMessage(HelperWidget* helper, const QString& title, const QString& text,
                               const QString& buttonText)
{
    execDialog(helper, title, text, {HelperDialogButton{buttonText, 2, QVariant()}});
}

// Returns at once with a future the caller owns, without waiting for an answer. Unlike execDialog
// it neither deletes the dialog nor gives the focus back to the helper.
std::unique_ptr<FutureVariant> HelperWidget::showMessageAsync(HelperWidget* helper, const QString& title,
                                                              const QString& text, const QString& buttonText)
{
    ZelvoMessageOverlayDialog* dialog = createMessageDialog(helper, title, text, {HelperDialogButton{buttonText, 2, QVariant()}});
    auto promise = std::make_shared<OverlayDialogVariantPromise>(dialog);
    std::unique_ptr<FutureVariant> future(promise->future());
    dialog->show();
    return future;
}

bool HelperWidget::confirmDiscardChanges(HelperWidget* helper)
{
    const QVariant result =
        execDialog(helper, tr("Discard all changes made?"), tr("This cannot be undone."),
                   {HelperDialogButton{tr("Cancel"), 3, false}, HelperDialogButton{tr("Discard"), 4, true}});
    // Only the value true from the Discard button counts as consent; an empty result, from a
    // dialog that ended without a button's value, means the changes are kept.
    return result.isValid() && result.toBool();
}

bool HelperWidget::confirmDiscardKeptChanges()
{
    // Asks only when the helper's own manager is active, on top and holds a command or a side
    // step. Otherwise the answer is yes without a dialog.
    if (m_undoManager && m_undoManager->canUndo())
        return confirmDiscardChanges(this);
    return true;
}
