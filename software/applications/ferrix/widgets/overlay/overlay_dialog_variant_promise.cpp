/*
 * Hands the result the dialog announces to the promise and deletes the dialog, if it still exists,
 * when the promise goes.
 */
#include "widgets/overlay/overlay_dialog_variant_promise.h"

#include "widgets/overlay/zelvo_overlay_dialog.h"

OverlayDialogVariantPromise::OverlayDialogVariantPromise(ZelvoOverlayDialog* dialog) : m_dialog(dialog)
{
    if (dialog)
        connect(dialog, &ZelvoOverlayDialog::finished, this, [this](const QVariant& result) { setResult(result); });
}

OverlayDialogVariantPromise::~OverlayDialogVariantPromise()
{
    delete m_dialog.data();
}
