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

} // namespace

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
    const bool maximised = value(prefix + kMaximisedKey, false).toBool();
    if (size.isValid())
        rect = QRect(position, size);
    else
        rect.moveTopLeft(position);

    ensureRectOnScreen(rect);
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
}

void VersionedSettings::saveWindowGeometry(VersionedSettings& settings, QWidget* widget, const QString& name)
{
    const QString prefix = windowGeometryPrefix(name);
    const bool maximised = widget->isMaximized();
    QRect rect(widget->pos(), widget->size());
    if (maximised && widget->normalGeometry().isValid())
        rect = widget->normalGeometry();
    settings.setValue(prefix + kPositionKey, rect.topLeft());
    settings.setValue(prefix + kSizeKey, rect.size());
    settings.setValue(prefix + kMaximisedKey, maximised);
}
