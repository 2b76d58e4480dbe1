#pragma once

#include <QVariant>

#include "widgets/overlay/zelvo_overlay_widget.h"

// An overlay that ends with a result. Escape and closing the window reject it, Return and
// Enter accept it; both end it with no result unless a subclass says otherwise. The
// result is announced by finished and the dialog then hides.
class ZelvoOverlayDialog : public ZelvoOverlayWidget
{
    Q_OBJECT

public:
    explicit ZelvoOverlayDialog(QWidget* host);

    // Stores the result, announces it and hides the dialog.
    void done(const QVariant& result);
    const QVariant& result() const { return m_result; }
    void setResult(const QVariant& result) { m_result = result; }

    virtual void accept();
    virtual void reject();

signals:
    void finished(QVariant result);
    void hidden();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariant m_result;
};

// Shows the dialog and waits in a local event loop until it hides or is deleted; returns
// the result given to done, or an invalid QVariant when the dialog hid any other way or
// no longer exists. Timers, posted events and the user's actions elsewhere run while it
// waits. The dialog is not deleted.
QVariant execOverlayDialog(ZelvoOverlayDialog* dialog);
