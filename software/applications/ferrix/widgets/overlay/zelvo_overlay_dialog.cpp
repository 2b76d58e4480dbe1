#include "widgets/overlay/zelvo_overlay_dialog.h"

#include <QKeyEvent>

ZelvoOverlayDialog::ZelvoOverlayDialog(QWidget* host) : ZelvoOverlayWidget(host)
{
    setFrameSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
}

void ZelvoOverlayDialog::done(const QVariant& result)
{
    m_result = result;
    emit finished(result);
    hide();
}

void ZelvoOverlayDialog::accept()
{
    done(QVariant());
}

void ZelvoOverlayDialog::reject()
{
    done(QVariant());
}

bool ZelvoOverlayDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && watched != this && event->type() == QEvent::Close) {
        reject();
        event->ignore();
        return true;
    }
    return ZelvoOverlayWidget::eventFilter(watched, event);
}

void ZelvoOverlayDialog::keyPressEvent(QKeyEvent* event)
{
    // Keys the dialog does not use travel on to the host.
    event->ignore();
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        event->accept();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        event->accept();
        break;
    default:
        break;
    }
}

void ZelvoOverlayDialog::hideEvent(QHideEvent* event)
{
    ZelvoOverlayWidget::hideEvent(event);
    emit hidden();
}
