/*
 * Works on rectangles and widgets handed in by the caller and keeps no state of its own. The
 * fitting functions change their argument in place and work with the available geometry of a
 * screen, which leaves out areas such as a task bar. When Qt reports no screen they return without
 * touching the rectangle.
 */
#include "korvel_widgets/util/widget_utils.h"

#include <QAction>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

void fitRectToScreen(QRect& rect, QWidget* widget)
{
    const QScreen* screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    if (rect.width() > available.width())
        rect.setWidth(available.width());
    if (rect.height() > available.height())
        rect.setHeight(available.height());
    rect.moveCenter(available.center());
}

void ensureRectOnScreen(QRect& rect)
{
    const auto screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        // One shared pixel is enough to count as on screen.
        if (screen->availableGeometry().intersects(rect))
            return;
    }
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        rect.moveCenter(primary->availableGeometry().center());
}

QScreen* screenMostUnder(const QRect& rect)
{
    QScreen* best = QGuiApplication::primaryScreen();
    qint64 bestOverlap = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->availableGeometry().intersected(rect);
        // Widened to 64 bits before multiplying, so the area can't overflow an int. A tie keeps
        // the earlier choice, since only a larger area replaces it.
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (!overlap.isEmpty() && area > bestOverlap) {
            best = screen;
            bestOverlap = area;
        }
    }
    return best;
}

void fitRectIntoScreen(QRect& rect)
{
    const QScreen* best = screenMostUnder(rect);
    if (!best)
        return;
    const QRect available = best->availableGeometry();
    // Once the size is bounded, right and bottom are pulled in first, and left and top are checked
    // last. With an area of x 0 to 1919, a rectangle at 1800 and 400 wide ends at 2199, so it
    // moves left to start at 1520.
    rect.setSize(rect.size().boundedTo(available.size()));
    if (rect.right() > available.right())
        rect.moveRight(available.right());
    if (rect.bottom() > available.bottom())
        rect.moveBottom(available.bottom());
    if (rect.left() < available.left())
        rect.moveLeft(available.left());
    if (rect.top() < available.top())
        rect.moveTop(available.top());
}

void loadApplicationFont(const QString& filePath)
{
    QFile file(filePath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    QFontDatabase::addApplicationFontFromData(file.readAll());
    file.close();
}

void setToolTipWithShortcut(QAction* action, const QKeySequence& fallback, const QString& text)
{
    QString shortcut;
    if (!action->shortcut().isEmpty())
        shortcut = action->shortcut().toString(QKeySequence::NativeText);
    else if (!fallback.isEmpty())
        shortcut = fallback.toString(QKeySequence::NativeText);

    if (shortcut.isEmpty()) {
        if (!text.isEmpty())
            action->setToolTip(text);
        return;
    }
    // Empty text keeps the action's present tool tip as the base.
    const QString base = text.isEmpty() ? action->toolTip() : text;
    action->setToolTip(base + QLatin1String("   ") + shortcut);
}

void showMixedValuesMark(QLineEdit* edit)
{
    edit->setPlaceholderText(QCoreApplication::translate("QObject", "\u2013", "Several differing values"));
}
