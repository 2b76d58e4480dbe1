#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_widget.h"

// The message a helper page shows over its helper when what the user confirmed could not be
// done: the page stays, with what was typed, and says why. One page shows one message at a
// time; it goes when answered or when the page is hidden.
namespace helper_page_message {

// Shows the message with Ok in place of the one the page showed before.
inline void show(HelperPage* page, QPointer<ZelvoMessageOverlayDialog>& shown, const QString& title,
                 const QString& text)
{
    if (shown) {
        shown->hide();
        shown->deleteLater();
    }
    ZelvoMessageOverlayDialog* dialog = HelperWidget::createMessageDialog(
        page->helper(), title, text,
        {HelperDialogButton{QCoreApplication::translate("UserDatabasePage", "Ok"), 2, QVariant()}});
    QObject::connect(dialog, &ZelvoOverlayDialog::finished, dialog, &QObject::deleteLater);
    shown = dialog;
    dialog->show();
}

inline void close(QPointer<ZelvoMessageOverlayDialog>& shown)
{
    if (shown) {
        shown->hide();
        shown->deleteLater();
    }
    shown.clear();
}

// What a request the controller refused or did not answer tells the user: it changed
// nothing, and how to go on.
inline QString requestRefusedText(const QString& controller)
{
    return QCoreApplication::translate("UserDatabasePage",
                                       "%1 did not accept the request or did not answer it, so nothing was changed. "
                                       "Check that it is still connected, then try again.")
        .arg(controller);
}

} // namespace helper_page_message
