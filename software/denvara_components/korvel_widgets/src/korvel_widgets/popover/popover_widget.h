#pragma once

#include <functional>
#include <memory>

#include <QKeySequence>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <QWidgetAction>

class QPainter;
class QVBoxLayout;
class PopoverWidget;

namespace Popover {

// Decides how popovers look: their margins, arrow and close button.
class WidgetDelegate
{
public:
    virtual ~WidgetDelegate() = default;
    // Told the arrow edge before the margins are asked for.
    virtual void setArrowEdge(int edge);
    // Room between the popover's edge and its content, for the arrow and a close button.
    virtual QMargins contentsMargins(bool closable);
    // Whether pos (popover coordinates) lies on the close button of a popover covering rect.
    virtual bool closeButtonContains(const QRect& rect, const QPoint& pos);
    virtual void paint(QPainter* painter, const QRect& rect, int arrowEdge, int arrowOffset, bool closable, bool closeHovered);
};

// The delegate for popovers created from now on; null restores the framework's plain one.
void setWidgetDelegate(WidgetDelegate* delegate);
WidgetDelegate* widgetDelegate();

} // namespace Popover

// A guarded handle to a popover that outlives it (and then holds a null pointer).
class PopoverPointer
{
public:
    PopoverPointer() = default;
    explicit PopoverPointer(PopoverWidget* popover);
    PopoverPointer(const PopoverPointer& other);
    // A handle that holds nothing leaves the target as it is.
    PopoverPointer& operator=(const PopoverPointer& other);

    bool holdsPointer() const { return m_pointer != nullptr; }
    PopoverWidget* popover() const;
    // The content of a live popover, else null.
    QWidget* contentWidget() const;

private:
    std::unique_ptr<QPointer<PopoverWidget>> m_pointer;
};

// A small panel over the other children of a window that points at its anchor and shows
// one content widget. Open popovers form a stack and every closing path closes from its
// top. The content goes back to its former parent when the popover closes.
class PopoverWidget : public QWidget
{
public:
    ~PopoverWidget() override;

    static PopoverPointer popup(QWidget* content, QWidget* anchor, const QRect& rect, Qt::Edge side, bool closable = false,
                                Popover::WidgetDelegate* delegate = nullptr);
    // Closes from the top down to the first popover whose content is, or holds, widget;
    // every open popover when widget is null or none matches.
    static void closePopovers(QWidget* widget = nullptr);
    // Closes the handle's popover and every popover opened after it.
    static void closeForeign(const PopoverPointer& popover);
    // Run on every event before it is delivered; true means the event must be dropped. A
    // press outside the open popover, or outside a popup other than a menu, closes it and is
    // dropped with the rest of its click, so that it acts on nothing under it.
    static bool handleOutsideClick(QWidget* receiver, QEvent* event);

    // Open popovers, the oldest first.
    static QList<PopoverWidget*> openPopovers();
    static PopoverWidget* currentPopover();

    QWidget* content() const { return m_content.data(); }
    QWidget* anchor() const { return m_anchor.data(); }
    QRect anchorRect() const { return m_anchorRect; }
    int arrowEdge() const { return m_arrowEdge; }
    int arrowOffset() const { return m_arrowOffset; }
    bool isClosable() const { return m_closable; }
    bool isCloseHovered() const { return m_closeHovered; }

    // Where the popover goes: beside the anchor on the side with room, kept inside the window.
    void place();
    // Run as a press outside closes the popover, before it closes, so that its content can
    // take what was typed into it as its own commit would; the press still acts on nothing.
    void setOutsideClickHandler(std::function<void()> handler) { m_outsideClick = std::move(handler); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    PopoverWidget(QWidget* window, QWidget* anchor, Popover::WidgetDelegate* delegate);

    void setArrowEdge(int edge);
    void setClosable(bool closable);
    void refreshMargins();
    void giveContentBack();
    void closeAndDetach();
    bool handleCurrentEvent(QWidget* receiver, QEvent* event);
    static void closeDownTo(const std::function<bool(PopoverWidget*)>& isLast);

    bool m_closable = false;
    bool m_closeHovered = false;
    QPointer<QWidget> m_anchor;
    QRect m_anchorRect;
    int m_arrowEdge = 0;
    int m_arrowOffset = 0;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_contentParent;
    Popover::WidgetDelegate* m_delegate;
    QVBoxLayout* m_layout;
    std::function<void()> m_outsideClick;
};

// An action whose tool button opens a popover with a given content widget; enabled
// exactly while it has one.
class PopoverWidgetAction : public QWidgetAction
{
    Q_OBJECT

public:
    explicit PopoverWidgetAction(QObject* parent = nullptr);
    PopoverWidgetAction(QWidget* content, QObject* parent);
    PopoverWidgetAction(QWidget* content, const QKeySequence& shortcut, QObject* parent);

    void setPopoverWidget(QWidget* content);
    QWidget* popoverWidget() const { return m_content.data(); }
    // The side of the button on which the popover opens.
    Qt::Edge edge() const { return m_edge; }
    void setEdge(Qt::Edge edge) { m_edge = edge; }

public slots:
    virtual void showPopover();

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    // The action picked from a menu that holds it: the popover opens beside the menu's opener.
    void showPopoverFromMenu(QAction* action);

    Qt::Edge m_edge = Qt::BottomEdge;
    QKeySequence m_shortcut;
    QPointer<QWidget> m_content;
};
