#pragma once

#include <QPointer>

#include "widgets/future_variant.h"

class ZelvoOverlayDialog;

// A promise of the result of an overlay dialog, for callers that must not block while the
// dialog is up. It owns the dialog: when the last future (or other owner) lets go of the
// promise, a dialog that still exists is deleted with it. Create it with std::make_shared.
class OverlayDialogVariantPromise : public FutureVariantPromise
{
    Q_OBJECT

public:
    explicit OverlayDialogVariantPromise(ZelvoOverlayDialog* dialog);
    ~OverlayDialogVariantPromise() override;

    ZelvoOverlayDialog* dialog() const { return m_dialog.data(); }

private:
    QPointer<ZelvoOverlayDialog> m_dialog;
};
