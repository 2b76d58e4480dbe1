/*
 * Builds short texts that describe how each integration is set up and keeps them until they are
 * dropped. A request goes through summary, which fills an empty slot by calling build, and build
 * picks the function that reads the matching settings object. The slots are shared state:
 * invalidate, dropMqttSummary and clear empty them, and the next request fills them again. The
 * active protocol is kept apart from the texts and comes from UsageTracker.
 */
#include "appengine/integration_meta_data.h"

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "dali/dali_integration_settings.h"
#include "integrations/ethernet_output_integration_settings.h"
#include "integrations/mqtt_integration_settings.h"
#include "integrations/simple_ethernet_api_settings.h"
#include "io_modules/io_modules_api.h"
#include "os/net/socket_address.h"

namespace integration_meta_data_detail {

bool isCachedProtocol(Integrations::Protocol protocol)
{
    // The bounds follow the enum's numbers, 1 to 5, and guard the array index of protocol - 1.
    // Narv (3) lies inside the range, so it has a slot too, which build fills with an empty text.
    return protocol >= Integrations::SimpleEthernetApi && protocol <= Integrations::EthernetOutput;
}

QString dottedIpv4(uint32_t address)
{
    return QString::fromStdString(formatIpv4(address));
}

// The project's settings singleton; its defaults when the project lacks it, so that a
// summary always describes what the controller would be sent.
template <class T>
Archive::ConstObjectPtr<T> projectSettings()
{
    // The fallback object is made anew on each call that finds no settings, so its values are
    // those its default constructor gives.
    if (auto settings = Archive::get<T>(T::OBJECT_ID))
        return settings;
    return Archive::ObjectPtr<T>::fromNewObject(new T());
}

} // namespace integration_meta_data_detail

IntegrationMetaData::IntegrationMetaData() : QObject(nullptr) {}

void IntegrationMetaData::refreshProtocol()
{
    // Emits nothing, so a caller whose views must hear of a new protocol goes through invalidate
    // instead.
    m_protocol = UsageTracker::integrationValue();
}

void IntegrationMetaData::invalidate(Integrations::Protocol protocol)
{
    // Read before refreshProtocol overwrites it; the comparison below needs the old value.
    const int32_t before = m_protocol;
    refreshProtocol();
    if (!integration_meta_data_detail::isCachedProtocol(protocol)) {
        // No summary to drop, but a protocol that has just become the active one (or
        // stopped being it) changes what the views show.
        if (m_protocol != before)
            emit summaryChanged(protocol);
        return;
    }
    // Mqtt (4) empties slot 3, for example. The slot is emptied before the signal goes out, so a
    // view that asks for the summary from its slot gets a newly built text. The signal goes out
    // even when the active protocol stayed the same.
    m_summaries[size_t(protocol) - 1].reset();
    emit summaryChanged(protocol);
}

void IntegrationMetaData::dropMqttSummary()
{
    m_summaries[size_t(Integrations::Mqtt) - 1].reset();
    emit summaryChanged(Integrations::Mqtt);
}

void IntegrationMetaData::clear()
{
    // The active protocol keeps its last value until it is taken again.
    for (auto& summary : m_summaries)
        summary.reset();
}

// The reference points into the slot, so it holds only until that slot is emptied. A caller that
// keeps the text longer must copy it.
const QString& IntegrationMetaData::summary(Integrations::Protocol protocol)
{
    // Static, because the reference returned must outlive the call.
    static const QString empty;
    if (!integration_meta_data_detail::isCachedProtocol(protocol))
        return empty;
    std::optional<QString>& cached = m_summaries[size_t(protocol) - 1];
    // Tests whether a text was built, not whether it is empty, so Narv's empty text is built once
    // and then kept.
    if (!cached)
        cached = build(protocol);
    return *cached;
}

QString IntegrationMetaData::build(Integrations::Protocol protocol) const
{
    switch (protocol) {
    case Integrations::SimpleEthernetApi:
        return simpleEthernetApiSummary();
    case Integrations::Dali:
        return daliSummary();
    case Integrations::Mqtt:
        return mqttSummary();
    case Integrations::EthernetOutput:
        return ethernetOutputSummary();
    case Integrations::Narv:
    case Integrations::None:
        break;
    }
    // Reached for Narv and None, and for a number that matches no enumerator.
    return QString();
}

QString IntegrationMetaData::simpleEthernetApiSummary() const
{
    const auto settings = integration_meta_data_detail::projectSettings<SimpleEthernetApiSettings>();
    const QString listen = tr("Listen on port %1").arg(settings->listenPort);
    // The feedback address and port appear only while feedback is on; otherwise a fixed phrase
    // takes their place, as in "Listen on port 7000, Don't send feedback".
    const QString feedback = settings->sendFeedback
                                 ? tr("Send feedback to %1:%2")
                                       .arg(integration_meta_data_detail::dottedIpv4(settings->feedbackAddress),
                                            QString::number(settings->feedbackPort))
                                 : tr("Don't send feedback");
    return listen + QStringLiteral(", ") + feedback;
}

QString IntegrationMetaData::daliSummary() const
{
    const auto settings = integration_meta_data_detail::projectSettings<DaliIntegrationSettings>();
    // Qt fills %n with the count and lets a loaded translation choose the plural form for it.
    return tr("There are %n mapping(s).", nullptr, settings->mappingCount());
}

QString IntegrationMetaData::mqttSummary() const
{
    const auto settings = integration_meta_data_detail::projectSettings<MqttIntegrationSettings>();
    // Without a broker address the port and the topic root are left out as well.
    if (settings->brokerAddress.isEmpty())
        return tr("The broker is not specified.");
    // The root the IO-module runtime publishes under, made safe the same way.
    return tr("Broker: ") + settings->brokerAddress + u':' + QString::number(settings->brokerPort) +
           QStringLiteral(", ") + tr("Topic root: ") + IoModulesApi::topicRoot();
}

QString IntegrationMetaData::ethernetOutputSummary() const
{
    const auto settings = integration_meta_data_detail::projectSettings<EthernetOutputIntegrationSettings>();
    // Zero stands for an address that was not set, so the port and protocol are not shown either.
    if (settings->address == 0)
        return tr("The device is not configured.");
    const bool tcp = settings->transportProtocol == EthernetOutputIntegrationSettings::TransportProtocol::Tcp;
    return tr("Address") + QStringLiteral(": ") + integration_meta_data_detail::dottedIpv4(settings->address) +
           u':' + QString::number(settings->port) + u' ' + tr("Protocol") + QStringLiteral(": ") +
           (tcp ? QStringLiteral("TCP") : QStringLiteral("UDP"));
}
