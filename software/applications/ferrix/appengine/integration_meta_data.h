#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QtCore/QObject>
#include <QtCore/QString>

namespace Integrations {

// The integration protocol a project hands its controller; one is active at a time.
enum Protocol : int32_t
{
    None = 0,
    SimpleEthernetApi = 1,
    Dali = 2,
    Narv = 3,
    Mqtt = 4,
    EthernetOutput = 5,
};

} // namespace Integrations

// The one-line summaries of how each integration of the open project is set up, built from
// the project's settings objects on first request and kept until the settings change. The
// engine's change handlers drop a summary when its settings object (or, for MQTT, the
// project properties that may name its topic root) changes; summaryChanged tells the views.
// GUI thread only: the summaries read the project database.
class IntegrationMetaData : public QObject
{
    Q_OBJECT

public:
    IntegrationMetaData();

    // The active protocol as last taken from the project's usage record.
    Integrations::Protocol protocol() const { return Integrations::Protocol(m_protocol); }

    // Takes the project's active protocol again.
    void refreshProtocol();
    // Takes the active protocol again, drops the summary of the protocol (1 to 5) and
    // announces it. Other values only take the protocol again.
    void invalidate(Integrations::Protocol protocol);
    // Drops the MQTT summary and announces it, leaving the active protocol as it is.
    void dropMqttSummary();
    // Drops every summary without announcing it: the project is going.
    void clear();

    // The summary of the protocol, built when absent; empty for Narv, None and unknown
    // values.
    const QString& summary(Integrations::Protocol protocol);

signals:
    void summaryChanged(Integrations::Protocol protocol);

private:
    static constexpr size_t PROTOCOL_COUNT = 5;

    QString build(Integrations::Protocol protocol) const;
    QString simpleEthernetApiSummary() const;
    QString daliSummary() const;
    QString mqttSummary() const;
    QString ethernetOutputSummary() const;

    int32_t m_protocol = Integrations::None;
    // By protocol - 1.
    std::array<std::optional<QString>, PROTOCOL_COUNT> m_summaries;
};
