#include "korvel_widgets/settings/versioned_settings.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/util/widget_utils.h"

namespace {

const QString kPositionKey = QStringLiteral("Position");
const QString kSizeKey = QStringLiteral("Size");
const QString kMaximisedKey = QStringLiteral("Maximised");
// Where the program itself placed the window, on the window: what the user has not
// changed since is not his to keep.
const char* const kPlacedRectProperty = "korvelPlacedRect";
const char* const kPlacedMaximisedProperty = "korvelPlacedMaximised";

// The window's rectangle as it is kept: a maximised window's normal one.
QRect keptRect(const QWidget* widget)
{
    if (widget->isMaximized() && widget->normalGeometry().isValid())
        return widget->normalGeometry();
    return QRect(widget->pos(), widget->size());
}

void notePlaced(QWidget* widget)
{
    widget->setProperty(kPlacedRectProperty, keptRect(widget));
    widget->setProperty(kPlacedMaximisedProperty, widget->isMaximized());
}

// Whether the window is where the program placed it. A window that stayed maximised counts
// as placed: its normal rectangle is the one it opened with.
bool asPlaced(const QWidget* widget)
{
    const QVariant rect = widget->property(kPlacedRectProperty);
    if (!rect.isValid())
        return false;
    const bool maximised = widget->isMaximized();
    if (maximised != widget->property(kPlacedMaximisedProperty).toBool())
        return false;
    return maximised || rect.toRect() == keptRect(widget);
}

} // namespace

QString VersionedSettings::screenGeometryGroup(const QSize& screen)
{
    return QStringLiteral("Screens/%1x%2/").arg(screen.width()).arg(screen.height());
}

QString VersionedSettings::windowGeometryPrefix(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("Geometry/") : QStringLiteral("Geometry/") + name + QLatin1Char('/');
}

void VersionedSettings::restoreWindowGeometry(QWidget* widget, const QString& name, const QRect& defaultRect,
                                              QWidget* referenceWidget)
{
    const QString prefix = windowGeometryPrefix(name);
    QRect rect = defaultRect;
    if (rect.isEmpty()) {
        QSize size = widget->sizeHint();
        if (!size.isValid())
            size = QSize(qRound(Korvel::dpiScaled(1024)), qRound(Korvel::dpiScaled(768)));
        rect = QRect(QPoint(0, 0), size);
        fitRectToScreen(rect, referenceWidget ? referenceWidget : widget->parentWidget());
    }

    const QPoint position = value(prefix + kPositionKey, rect.topLeft()).toPoint();
    const QSize size = value(prefix + kSizeKey, rect.size()).toSize();
    bool maximised = value(prefix + kMaximisedKey, false).toBool();
    if (size.isValid())
        rect = QRect(position, size);
    else
        rect.moveTopLeft(position);
    ensureRectOnScreen(rect);

    // What the user set on a screen of the size the window opens on holds there, rather
    // than what he set last on another one.
    if (const QScreen* screen = screenMostUnder(rect)) {
        const QString group = prefix + screenGeometryGroup(screen->geometry().size());
        const QVariant screenPosition = value(group + kPositionKey);
        const QSize screenSize = value(group + kSizeKey).toSize();
        if (screenPosition.isValid() && screenSize.isValid() && !screenSize.isEmpty()) {
            rect = QRect(screenPosition.toPoint(), screenSize);
            maximised = value(group + kMaximisedKey, maximised).toBool();
            ensureRectOnScreen(rect);
        }
    }

    // Kept from a larger screen (or another arrangement of screens), the window is fitted to
    // the screen it now opens on, so that no part of it lies out of reach.
    fitRectIntoScreen(rect);
    widget->move(rect.topLeft());
    widget->resize(rect.size());

    if (QWidget* parent = widget->parentWidget()) {
        const QWidget* parentWindow = parent->window();
        const QScreen* screen = parentWindow->screen();
        if (screen && !widget->geometry().intersects(screen->availableGeometry())) {
            QRect centred = widget->frameGeometry();
            centred.moveCenter(parentWindow->frameGeometry().center());
            widget->move(centred.topLeft());
        }
    }

    if (maximised)
        widget->setWindowState(widget->windowState() | Qt::WindowMaximized);
    notePlaced(widget);
}

void VersionedSettings::adjustPlacedWindow(QWidget* widget, const std::function<void()>& adjust)
{
    const bool placed = asPlaced(widget);
    adjust();
    if (placed)
        notePlaced(widget);
}

void VersionedSettings::saveWindowGeometry(VersionedSettings& settings, QWidget* widget, const QString& name)
{
    // A window only fitted to this screen keeps what the user set, on this screen or another.
    if (asPlaced(widget))
        return;
    const QString prefix = windowGeometryPrefix(name);
    const bool maximised = widget->isMaximized();
    const QRect rect = keptRect(widget);
    QStringList groups{prefix};
    if (const QScreen* screen = widget->screen() ? widget->screen() : screenMostUnder(rect))
        groups << prefix + screenGeometryGroup(screen->geometry().size());
    for (const QString& group : groups) {
        settings.setValue(group + kPositionKey, rect.topLeft());
        settings.setValue(group + kSizeKey, rect.size());
        settings.setValue(group + kMaximisedKey, maximised);
    }
}
