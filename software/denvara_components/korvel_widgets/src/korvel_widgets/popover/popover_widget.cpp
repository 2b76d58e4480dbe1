#include "korvel_widgets/popover/popover_widget.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include "korvel_widgets/input/korvel_tool_button.h"

namespace Popover {

void WidgetDelegate::setArrowEdge(int)
{
}

QMargins WidgetDelegate::contentsMargins(bool)
{
    return {};
}

bool WidgetDelegate::closeButtonContains(const QRect&, const QPoint&)
{
    return false;
}

void WidgetDelegate::paint(QPainter* painter, const QRect& rect, int, int, bool, bool)
{
    const QPalette palette = QGuiApplication::palette();
    painter->fillRect(rect, palette.brush(QPalette::Window));
    // A window-coloured panel alone cannot be told from the window behind it.
    painter->save();
    painter->setPen(palette.color(QPalette::Mid));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

namespace {

WidgetDelegate& defaultDelegate()
{
    static WidgetDelegate instance;
    return instance;
}

WidgetDelegate* delegateInForce = nullptr;

} // namespace

void setWidgetDelegate(WidgetDelegate* delegate)
{
    delegateInForce = delegate;
}

WidgetDelegate* widgetDelegate()
{
    return delegateInForce != nullptr ? delegateInForce : &defaultDelegate();
}

} // namespace Popover

namespace {

// The open popovers, oldest first; the last is the current one.
QList<QPointer<PopoverWidget>>& popoverStack()
{
    static QList<QPointer<PopoverWidget>> stack;
    return stack;
}

constexpr int NoArrow = 0;

// The buttons of the press that closed a popup: the rest of that click (the moves while they
// are held, their release) reaches nothing either, as the press did not.
Qt::MouseButtons& buttonsOfClosingClick()
{
    static Qt::MouseButtons buttons;
    return buttons;
}

// Whether the event belongs to the click that closed a popup.
bool isRestOfClosingClick(QEvent* event)
{
    Qt::MouseButtons& held = buttonsOfClosingClick();
    if (!held)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!(held & mouse->button()))
            return false;
        if (event->type() == QEvent::MouseButtonRelease)
            held &= ~mouse->button();
        return true;
    }
    case QEvent::MouseMove:
        // A move with none of them held: their release went elsewhere (another window).
        if (static_cast<QMouseEvent*>(event)->buttons() & held)
            return true;
        held = {};
        return false;
    case QEvent::MouseButtonPress:
        // A new click is the user's own.
        held = {};
        return false;
    default:
        return false;
    }
}

// A press outside the application's active popup (a combo box's list, a list of our own
// that pops up) closes that popup and does nothing else: the window system hands the popup
// every press while it is open, and Qt would deliver the press to what lies under it once
// the popup closed. Menus keep their own handling (a press on the entry of a menu beneath a
// submenu chooses it). True when the press was taken so.
bool closePopupOnOutsidePress(QWidget* receiver, QMouseEvent* press)
{
    QWidget* popup = QApplication::activePopupWidget();
    if (popup == nullptr || receiver != popup || qobject_cast<QMenu*>(popup) != nullptr)
        return false;
    if (popup->rect().contains(popup->mapFromGlobal(press->globalPosition().toPoint())))
        return false;
    popup->setAttribute(Qt::WA_NoMouseReplay);
    // A combo box closes its own list, so that it knows the list is gone.
    if (auto* combo = qobject_cast<QComboBox*>(popup->parentWidget()))
        combo->hidePopup();
    else
        popup->close();
    buttonsOfClosingClick() = press->buttons() | press->button();
    return true;
}

} // namespace

PopoverPointer::PopoverPointer(PopoverWidget* popover) : m_pointer(std::make_unique<QPointer<PopoverWidget>>(popover))
{
}

PopoverPointer::PopoverPointer(const PopoverPointer& other)
{
    if (other.m_pointer)
        m_pointer = std::make_unique<QPointer<PopoverWidget>>(*other.m_pointer);
}

PopoverPointer& PopoverPointer::operator=(const PopoverPointer& other)
{
    if (this != &other && other.m_pointer)
        m_pointer = std::make_unique<QPointer<PopoverWidget>>(*other.m_pointer);
    return *this;
}

PopoverWidget* PopoverPointer::popover() const
{
    return m_pointer ? m_pointer->data() : nullptr;
}

QWidget* PopoverPointer::contentWidget() const
{
    const PopoverWidget* widget = popover();
    return widget != nullptr ? widget->content() : nullptr;
}

PopoverWidget::PopoverWidget(QWidget* window, QWidget* anchor, Popover::WidgetDelegate* delegate)
    : QWidget(window), m_anchor(anchor), m_delegate(delegate), m_layout(new QVBoxLayout(this))
{
    m_layout->setSpacing(0);
    m_arrowEdge = Qt::TopEdge;
    m_delegate->setArrowEdge(m_arrowEdge);
    refreshMargins();
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    anchor->installEventFilter(this);
}

PopoverWidget::~PopoverWidget()
{
    popoverStack().removeAll(QPointer<PopoverWidget>(this));
    popoverStack().removeAll(QPointer<PopoverWidget>());
    // Deleted while open (with its window, say): the content must not go with it.
    giveContentBack();
}

QList<PopoverWidget*> PopoverWidget::openPopovers()
{
    QList<PopoverWidget*> open;
    for (const QPointer<PopoverWidget>& popover : popoverStack()) {
        if (popover)
            open.append(popover.data());
    }
    return open;
}

PopoverWidget* PopoverWidget::currentPopover()
{
    const QList<PopoverWidget*> open = openPopovers();
    return open.isEmpty() ? nullptr : open.last();
}

PopoverPointer PopoverWidget::popup(QWidget* content, QWidget* anchor, const QRect& rect, Qt::Edge side, bool closable,
                                    Popover::WidgetDelegate* delegate)
{
    if (content == nullptr || anchor == nullptr || content->isVisible())
        return {};
    QWidget* window = anchor->window();
    auto* popover = new PopoverWidget(window, anchor, delegate != nullptr ? delegate : Popover::widgetDelegate());
    popover->setClosable(closable);

    popover->m_contentParent = content->parentWidget();
    popover->m_content = content;
    popover->m_layout->addWidget(content);
    // A content given back by an earlier popover was hidden by that re-parenting.
    content->setVisible(true);

    switch (side) {
    case Qt::TopEdge:
        popover->setArrowEdge(Qt::BottomEdge);
        break;
    case Qt::LeftEdge:
        popover->setArrowEdge(Qt::RightEdge);
        break;
    case Qt::RightEdge:
        popover->setArrowEdge(Qt::LeftEdge);
        break;
    default:
        popover->setArrowEdge(Qt::TopEdge);
        break;
    }

    popover->adjustSize();
    popover->m_anchorRect = QRect(anchor->mapTo(window, rect.topLeft()), anchor->mapTo(window, rect.bottomRight()));
    popover->place();
    popover->raise();
    popover->show();
    return PopoverPointer(popover);
}

void PopoverWidget::setArrowEdge(int edge)
{
    if (edge == m_arrowEdge)
        return;
    m_arrowEdge = edge;
    m_delegate->setArrowEdge(edge);
    refreshMargins();
}

void PopoverWidget::setClosable(bool closable)
{
    if (closable == m_closable)
        return;
    m_closable = closable;
    setAttribute(Qt::WA_MouseTracking, closable);
    refreshMargins();
    update();
}

void PopoverWidget::refreshMargins()
{
    m_layout->setContentsMargins(m_delegate->contentsMargins(m_closable));
}

void PopoverWidget::place()
{
    const QWidget* parent = parentWidget();
    const QSize size = this->size();
    const QSize hint = sizeHint();
    const QSize minimum = minimumSizeHint();
    if (parent == nullptr) {
        setArrowEdge(NoArrow);
        m_arrowOffset = 0;
        setGeometry(QRect(QPoint(0, 0), hint));
        return;
    }

    const QRect a = m_anchorRect;
    int edge = m_arrowEdge;
    int offset = 0;
    QRect geometry(QPoint(0, 0), size);
    // Moves a start coordinate back inside [0, room), noting by how much in offset.
    auto clampInto = [&offset](int start, int length, int room) {
        if (start < 0) {
            offset = start;
            return 0;
        }
        if (start + length >= room) {
            offset = start + length - room;
            return room - length;
        }
        return start;
    };

    if (edge == Qt::TopEdge || edge == Qt::BottomEdge) {
        const int above = a.top();
        const int below = parent->height() - (a.bottom() + 1);
        if (above < minimum.height() && below < minimum.height()) {
            edge = NoArrow;
        } else {
            const bool goAbove = edge == Qt::TopEdge
                                     ? below < minimum.height() || (below < hint.height() && above > below)
                                     : above >= minimum.height() && (above >= hint.height() || above >= below);
            const int width = std::max(minimum.width(), std::min(parent->width(), size.width()));
            int y = 0;
            int height = 0;
            if (!goAbove) {
                y = a.bottom() + 1;
                height = std::min(size.height(), parent->height() - y);
                edge = Qt::TopEdge;
            } else {
                y = a.top() - size.height();
                height = size.height();
                if (y < 0) {
                    y = 0;
                    height = a.top();
                }
                edge = Qt::BottomEdge;
            }
            const int x = clampInto(a.center().x() - width / 2, width, parent->width());
            geometry = QRect(x, y, width, height);
        }
    } else if (edge == Qt::LeftEdge || edge == Qt::RightEdge) {
        const int left = a.left();
        const int right = parent->width() - (a.right() + 1);
        if (left < minimum.width() && right < minimum.width()) {
            edge = NoArrow;
        } else {
            const bool goLeft = edge == Qt::LeftEdge
                                    ? right < minimum.width() || (right < hint.width() && left > right)
                                    : left >= minimum.width() && (left >= hint.width() || left >= right);
            const int height = std::max(minimum.height(), std::min(parent->height(), size.height()));
            int x = 0;
            int width = 0;
            if (!goLeft) {
                x = a.right() + 1;
                width = std::min(size.width(), parent->width() - x);
                edge = Qt::LeftEdge;
            } else {
                x = a.left() - size.width();
                width = size.width();
                if (x < 0) {
                    x = 0;
                    width = a.left();
                }
                edge = Qt::RightEdge;
            }
            const int y = clampInto(a.center().y() - height / 2, height, parent->height());
            geometry = QRect(x, y, width, height);
        }
    }
    // Once without an arrow, a popover stays in the window's corner.
    setArrowEdge(edge);
    m_arrowOffset = offset;
    setGeometry(geometry);
}

bool PopoverWidget::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        const QSize before = size();
        adjustSize();
        if (size() != before)
            place();
        return true;
    }
    return QWidget::event(event);
}

bool PopoverWidget::eventFilter(QObject* watched, QEvent* event)
{
    // A closed popover waiting for deletion still watches its anchor; it must not close
    // the popovers that are open now.
    if (watched == m_anchor && event->type() == QEvent::Hide && openPopovers().contains(this))
        closeDownTo([this](PopoverWidget* popover) { return popover == this; });
    return QWidget::eventFilter(watched, event);
}

void PopoverWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_delegate->paint(&painter, rect(), m_arrowEdge, m_arrowOffset, m_closable, m_closeHovered);
}

void PopoverWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    popoverStack().removeAll(QPointer<PopoverWidget>(this));
    popoverStack().append(this);
    if (m_content && m_content->focusPolicy() != Qt::NoFocus)
        m_content->setFocus(Qt::OtherFocusReason);
}

void PopoverWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    popoverStack().removeAll(QPointer<PopoverWidget>(this));
    giveContentBack();
}

void PopoverWidget::giveContentBack()
{
    if (m_content) {
        m_content->setParent(m_contentParent.data());
        m_content = nullptr;
    }
    m_contentParent = nullptr;
}

void PopoverWidget::closeAndDetach()
{
    // Deleted on close; detached so that its window no longer lays it out or paints it.
    close();
    setParent(nullptr);
}

void PopoverWidget::closeDownTo(const std::function<bool(PopoverWidget*)>& isLast)
{
    while (PopoverWidget* top = currentPopover()) {
        const bool last = isLast(top);
        top->closeAndDetach();
        if (last)
            return;
    }
}

void PopoverWidget::closePopovers(QWidget* widget)
{
    closeDownTo([widget](PopoverWidget* popover) {
        const QWidget* content = popover->content();
        return widget != nullptr && content != nullptr && content->isAncestorOf(widget);
    });
}

void PopoverWidget::closeForeign(const PopoverPointer& handle)
{
    const PopoverWidget* popover = handle.popover();
    if (popover == nullptr)
        return;
    const QPointer<QWidget> target = popover->content();
    if (!target) {
        closePopovers(nullptr);
        return;
    }
    closeDownTo([&target](PopoverWidget* open) {
        const QWidget* content = open->content();
        return content != nullptr && target && content->isAncestorOf(target);
    });
}

bool PopoverWidget::handleOutsideClick(QWidget* receiver, QEvent* event)
{
    if (isRestOfClosingClick(event))
        return true;
    // A popup opened above the popovers (from a popover's content, say) answers first.
    if (event->type() == QEvent::MouseButtonPress && QApplication::activePopupWidget() != nullptr)
        return closePopupOnOutsidePress(receiver, static_cast<QMouseEvent*>(event));
    PopoverWidget* current = currentPopover();
    if (current == nullptr)
        return false;
    return current->handleCurrentEvent(receiver, event);
}

bool PopoverWidget::handleCurrentEvent(QWidget* receiver, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (receiver == this) {
            if (m_closeHovered)
                closeAndDetach();
            return false;
        }
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (rect().contains(mapFromGlobal(global)))
            return false;
        // A click outside only closes, as a menu's does: it must neither open the popover
        // again from its anchor nor act on whatever else lies under it.
        if (const std::function<void()> outsideClick = std::move(m_outsideClick))
            outsideClick();
        if (currentPopover() == this)
            closeAndDetach();
        buttonsOfClosingClick() = static_cast<QMouseEvent*>(event)->buttons() | static_cast<QMouseEvent*>(event)->button();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_closable)
            return false;
        const bool hovered = receiver == this
                             && m_delegate->closeButtonContains(rect(), static_cast<QMouseEvent*>(event)->position().toPoint());
        if (hovered != m_closeHovered) {
            m_closeHovered = hovered;
            update();
        }
        return false;
    }
    case QEvent::KeyPress:
        // Escape closes the popover alone, as it closes a menu: passed on, it would reach the
        // dialog under it too and close that with it.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            closeAndDetach();
            return true;
        }
        return false;
    case QEvent::Resize:
    case QEvent::Close:
    case QEvent::NonClientAreaMouseButtonPress:
        if (receiver != nullptr && receiver == window())
            closePopovers(nullptr);
        return false;
    case QEvent::Wheel: {
        // Nothing behind an open popover scrolls.
        const QPoint global = static_cast<QWheelEvent*>(event)->globalPosition().toPoint();
        return !rect().contains(mapFromGlobal(global));
    }
    default:
        return false;
    }
}

PopoverWidgetAction::PopoverWidgetAction(QObject* parent) : PopoverWidgetAction(nullptr, QKeySequence(), parent)
{
}

PopoverWidgetAction::PopoverWidgetAction(QWidget* content, QObject* parent) : PopoverWidgetAction(content, QKeySequence(), parent)
{
}

PopoverWidgetAction::PopoverWidgetAction(QWidget* content, const QKeySequence& shortcut, QObject* parent)
    : QWidgetAction(parent), m_shortcut(shortcut), m_content(content)
{
    setEnabled(content != nullptr);
    connect(this, &QAction::changed, this, [this] {
        if (!isEnabled() && m_content && m_content->isVisible())
            PopoverWidget::closePopovers(m_content.data());
    });
}

void PopoverWidgetAction::setPopoverWidget(QWidget* content)
{
    m_content = content;
    setEnabled(content != nullptr);
}

QWidget* PopoverWidgetAction::createWidget(QWidget* parent)
{
    // In a menu (a tool bar's extension among them) the action stays a plain entry. A
    // tool bar refills its extension menu while it lays out, which a change of this
    // action starts: a button made there would join the action's widgets while Qt is
    // still handing the change to them.
    if (auto* menu = qobject_cast<QMenu*>(parent)) {
        connect(menu, &QMenu::triggered, this, &PopoverWidgetAction::showPopoverFromMenu, Qt::UniqueConnection);
        return nullptr;
    }
    auto* button = new KorvelToolButton(parent);
    button->setDefaultAction(this);
    if (const auto* bar = qobject_cast<QToolBar*>(parent)) {
        button->setToolButtonStyle(bar->toolButtonStyle());
        button->setIconSize(bar->iconSize());
    }
    if (!m_shortcut.isEmpty())
        button->setShortcut(m_shortcut);
    connect(button, &QToolButton::clicked, this, &PopoverWidgetAction::showPopover);
    return button;
}

void PopoverWidgetAction::showPopoverFromMenu(QAction* action)
{
    auto* menu = qobject_cast<QMenu*>(sender());
    // The menu holds the action only while the bar has no room for its button, so this
    // never opens a second popover beside the button's.
    if (action != this || !m_content || menu == nullptr)
        return;
    // Beside what opened the menu: the tool bar's extension button, or a widget of its own.
    QWidget* opener = menu->parentWidget();
    if (opener && opener->parentWidget())
        PopoverWidget::popup(m_content.data(), opener->parentWidget(), opener->geometry(), m_edge, true, nullptr);
    else if (opener)
        PopoverWidget::popup(m_content.data(), opener, opener->rect(), m_edge, true, nullptr);
}

void PopoverWidgetAction::showPopover()
{
    auto* button = qobject_cast<QToolButton*>(sender());
    if (!m_content || button == nullptr)
        return;
    PopoverWidget::popup(m_content.data(), button->parentWidget(), button->geometry(), m_edge, true, nullptr);
}
