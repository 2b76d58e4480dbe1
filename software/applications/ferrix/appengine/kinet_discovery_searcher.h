#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QObject>
#include <QtNetwork/QHostAddress>

#include "kinet_library/kinet_api.h"

class NetworkAdapters;
class QSettings;

// Where the power-supply scan sends its PDUs. The defaults are the protocol's: the discover
// goes to the broadcast address of the interface scanned, every PDU to port 6038. A site
// (or a test) may point the scan at one responder instead.
struct KinetSearchSettings
{
    // Null: the scanned interface's broadcast address.
    QHostAddress scanAddress;
    uint16_t port = KinetApi::PORT;

    bool operator==(const KinetSearchSettings&) const = default;

    // Keys "KiNET/ScanAddress" and "KiNET/Port"; missing or unreadable values keep their
    // defaults.
    static KinetSearchSettings read(const QSettings& settings);
};

// Installs the KiNET scan as the search behind the discovered-supplies table for as long as
// it lives. A scan blanks the outputs of the supplies it finds, which blacks out a live
// installation, so it does so only when the user agrees: at the first supply the search of
// an adapter finds, the search waits while the question is put on the GUI thread through
// the application's message-box runner, and the answer holds for the rest of that search.
// A refusal, a search aborted meanwhile or the searcher's end leave every supply unblanked.
//
// GUI thread only, apart from the search itself, which runs on the scan's thread and holds
// nothing of this object but what outlives it.
class KinetDiscoverySearcher : public QObject
{
public:
    // Null adapters: the machine's own.
    explicit KinetDiscoverySearcher(const KinetSearchSettings& settings, NetworkAdapters* adapters = nullptr);
    // Withdraws the search (unless another was installed since) and answers a question still
    // waiting with a refusal.
    ~KinetDiscoverySearcher() override;

    KinetDiscoverySearcher(const KinetDiscoverySearcher&) = delete;
    KinetDiscoverySearcher& operator=(const KinetDiscoverySearcher&) = delete;

    // Installs the search anew; a search in progress keeps the settings it began with.
    void setSettings(const KinetSearchSettings& settings, NetworkAdapters* adapters = nullptr);
    const KinetSearchSettings& settings() const { return m_settings; }
    // Null: the machine's own.
    NetworkAdapters* adapters() const { return m_adapters; }

    // How many questions the searches have posted to the GUI thread, answered or not; any
    // thread.
    int questionsPosted() const;

    // The scan settings a search runs with, before the consent is added.
    static KinetApi::Settings scanSettings(const KinetSearchSettings& settings, NetworkAdapters* adapters);
    // Puts the question in a message box through Korvel::execMessageBox; true when the user
    // chose to blank. GUI thread only.
    static bool askToBlank();

private:
    struct Shared;
    void install();

    KinetSearchSettings m_settings;
    NetworkAdapters* m_adapters;
    std::shared_ptr<Shared> m_shared;
};
