#pragma once

#include <limits>

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>

class QScrollArea;
class QWidget;

namespace PageScrolling {

// A stack whose height for a width is that of the page it shows. (QStackedWidget answers
// the tallest of all its pages, so a scroll area round it would make every page as tall as
// the tallest, with an empty stretch under the short ones.)
class CurrentPageStack : public QStackedWidget
{
    Q_OBJECT

public:
    using QStackedWidget::QStackedWidget;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
};

// A frameless area, drawn on its parent's background, that scrolls its pages up and down
// only: as wide as the page shown needs, with room for the scroll bar, so that nothing is cut
// at the side. Its natural height is the one the page is made for (its preferred height, at
// least its least), up to a limit; the user may make it lower, down to its least height, and
// the page scrolls in what is left. The bottom panel's pages take it, so that a low window
// leaves the plan its room. A page made current opens at its top.
class CappedScroller : public QScrollArea
{
public:
    // How low the area can be made.
    enum class Least
    {
        // Its natural height.
        Natural,
        // The page's own least height, up to the limit.
        PagesLeast,
        // Nothing of the page need show: the area is below parts that stay (tabs).
        Nothing,
    };

    CappedScroller(QStackedWidget* pages, const char* objectName, Least least);

    void setLeast(Least least);
    void setLeastHeightLimit(int height);
    // Asks, as its natural height, for the height of the tallest page rather than the shown
    // one's: a strip of tabs then keeps its height whichever tab shows, and what lies above it
    // stays where it was. Its least height still follows the shown page.
    void setNaturalOfTallestPage(bool tallest);
    // The page's preferred height (at least its least), up to the limit.
    int naturalHeight() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // The height the pages ask for: the shown one's, or the tallest's.
    int wantedHeight() const;

    Least m_least;
    int m_limit = std::numeric_limits<int>::max();
    bool m_tallest = false;
};

// A frameless scroll area that holds the pages, drawn on its parent's background: it fills
// its room and scrolls only where the pages need more than the screen leaves.
QScrollArea* scrollerFor(QStackedWidget* pages, const char* objectName, QWidget* parent);

// Shows the page and lets only its least size count for the stack, so that a large page
// elsewhere makes none of the others scroll.
void showOnly(QStackedWidget* pages, QWidget* page);

// From now on only the current page's least size counts for the stack, whichever page is
// made current: a stack of panels is then no taller or wider than the panel it shows.
void followCurrentPage(QStackedWidget* pages);

// The page's first input: of the widgets inside it that the user can tab to and that are
// shown, the one nearest its top (then its left). Null when it has none.
QWidget* firstInput(QWidget* page);

// Brings the page back to its top in the scroller and in every scroll area of its own, then
// scrolls as little as needed for its first input to be in view: a page always opens at its
// beginning, whatever the page before it left the scroll bars at.
void startAtTop(QScrollArea* scroller, QWidget* page);

// Lays out what is pending, then scrolls every scroll area round the widget (the ones that
// scroll along one orientation too) as little as needed for it to be in view: for a message
// just shown under the fields, which would otherwise appear below the visible part of a
// short page.
void bringIntoView(QWidget* widget);

// Lays out what asks for it now. A layout that changes a scroll area's size or range asks
// the area and its parents for a layout in turn, posted anew: one pass would leave the area
// with the scroll bar of the page's old height beside a page of the new width, which would
// be painted so (the page's right edge under the bar) until the event loop came to it.
void settlePendingLayouts();

// Shows the hidden page once, unseen, at the geometry it would have in place of the shown
// page (in a scroller round the pages, with or without the vertical bar the page would
// bring or take away), paints it off the screen and hides it again before anything paints on the screen: a
// widget's first showing polishes it, sends it its first resize, lays it out and fills the
// caches of its first paint, and its later showings cost far less. With `partsOf`,
// a second showing also shows the widgets inside it that are hidden now (a selection shows
// them), which are then hidden again. False, doing nothing, unless `current` shows and the
// page is hidden.
bool showOnceUnseen(QWidget* page, const QWidget* current, QWidget* partsOf = nullptr);

} // namespace PageScrolling
