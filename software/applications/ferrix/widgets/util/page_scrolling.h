#pragma once

class QScrollArea;
class QStackedWidget;
class QWidget;

namespace PageScrolling {

// A frameless scroll area that holds the pages, drawn on its parent's background: it fills
// its room and scrolls only where the pages need more than the screen leaves.
QScrollArea* scrollerFor(QStackedWidget* pages, const char* objectName, QWidget* parent);

// Shows the page and lets only its least size count for the stack, so that a large page
// elsewhere makes none of the others scroll.
void showOnly(QStackedWidget* pages, QWidget* page);

// From now on only the current page's least size counts for the stack, whichever page is
// made current: a stack of panels is then no taller or wider than the panel it shows.
void followCurrentPage(QStackedWidget* pages);

} // namespace PageScrolling
