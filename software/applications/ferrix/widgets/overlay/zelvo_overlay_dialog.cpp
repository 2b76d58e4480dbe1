/*
 * Ends an overlay with a result: keys and a close of the window lead through accept or reject to
 * done, which hides the dialog. Hiding it in whatever way emits hidden, and that ends the wait in
 * execOverlayDialog.
 */
#include "widgets/overlay/zelvo_overlay_dialog.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>

ZelvoOverlayDialog::ZelvoOverlayDialog(QWidget* host) : ZelvoOverlayWidget(host)
{
    setFrameSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
}

void ZelvoOverlayDialog::done(const QVariant& result)
{
    // Stored before the dialog hides, since hiding releases execOverlayDialog, which then reads
    // the result.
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
        // The ignored close keeps the window open: a close ends at most the dialog.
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

QVariant execOverlayDialog(ZelvoOverlayDialog* dialog)
{
    if (!dialog)
        return QVariant();
    // Drops the result of an earlier run, so that a plain hide does not return it again.
    dialog->setResult(QVariant());
    const QPointer<ZelvoOverlayDialog> guard(dialog);
    QEventLoop loop;
    QObject::connect(dialog, &ZelvoOverlayDialog::hidden, &loop, [&loop] { loop.exit(0); });
    // A dialog deleted while visible may emit no hidden, and the loop would run on.
    QObject::connect(dialog, &QObject::destroyed, &loop, [&loop] { loop.exit(0); });
    dialog->show();
    // A dialog that could not be shown (its host is hidden) or was ended while showing has
    // nothing to wait for.
    if (guard && guard->isVisible())
        loop.exec();
    return guard ? guard->result() : QVariant();
}
