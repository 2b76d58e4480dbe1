#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "commands/zelvo_undo_command.h"

struct NarvPairingInfo;

// Stores the result of pairing with a Brevan processor in the project's processor
// configuration (BrevanConfigData): the processor's identity, the client credentials as
// compact JSON and the text the integration wizard records. The controller needs the
// credentials to reach the processor, so the project keeps them as they are; they are
// never logged or shown, and the command's text names no part of them.
//
// A swap: apply and revert exchange the three values with the stored ones. Pairings made
// one after another form one undo step that returns to the configuration from before the
// first.
class SetBrevanProcessorPairingCommand : public ZelvoUndoCommand
{
public:
    SetBrevanProcessorPairingCommand(const NarvPairingInfo& info, const QString& text, const EditingContext& editing);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

    bool prepare() override;
    void apply() override { swap(); }
    void revert() override { swap(); }

private:
    void swap();

    QByteArray m_identity;
    QByteArray m_pairingData;
    QString m_text;
};
