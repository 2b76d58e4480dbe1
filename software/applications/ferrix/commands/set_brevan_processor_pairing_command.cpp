#include "commands/set_brevan_processor_pairing_command.h"

#include <utility>

#include <QtCore/QObject>

#include "archive/typed_access.h"
#include "integrations/brevan_config_data.h"
#include "processor/narv_objects.h"
#include "ru_dev/commands/merge_ids.h"

namespace set_brevan_processor_pairing_detail {

// Only complete credentials are worth storing: without the key or either certificate
// chain the controller could not use them.
bool isComplete(const NarvPairingInfo& info)
{
    return !info.processorSerial.isNull() && info.authentication.isComplete();
}

} // namespace set_brevan_processor_pairing_detail

SetBrevanProcessorPairingCommand::SetBrevanProcessorPairingCommand(const NarvPairingInfo& info, const QString& text,
                                                                   const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("Set Brevan Processor Pairing"), editing),
      m_identity(info.processorSerial),
      m_text(text)
{
    if (set_brevan_processor_pairing_detail::isComplete(info))
        NarvPairingCredentials::toJson(info.authentication, m_pairingData);
}

int SetBrevanProcessorPairingCommand::id() const
{
    return CommandIds::mergeIdOf<SetBrevanProcessorPairingCommand>();
}

bool SetBrevanProcessorPairingCommand::mergeWith(const QUndoCommand*)
{
    // This command holds the configuration from before the first pairing; the newer one
    // has stored its own already.
    return true;
}

bool SetBrevanProcessorPairingCommand::prepare()
{
    const auto config = Archive::get<BrevanConfigData>(BrevanConfigData::OBJECT_ID);
    return config && !(config->pairingData == m_identity && config->clientCredentials == m_pairingData &&
                       config->pairedIdentity == m_text);
}

void SetBrevanProcessorPairingCommand::swap()
{
    auto config = Archive::edit<BrevanConfigData>(BrevanConfigData::OBJECT_ID);
    if (!config)
        return;
    QByteArray identity = std::exchange(config->pairingData, m_identity);
    QByteArray pairingData = std::exchange(config->clientCredentials, m_pairingData);
    QString text = std::exchange(config->pairedIdentity, m_text);
    // The held values change only with the stored ones.
    whenCommitted([this, identity = std::move(identity), pairingData = std::move(pairingData),
                   text = std::move(text)]() mutable {
        m_identity = std::move(identity);
        m_pairingData = std::move(pairingData);
        m_text = std::move(text);
    });
}
