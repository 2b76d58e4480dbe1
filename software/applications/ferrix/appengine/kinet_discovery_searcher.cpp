#include "appengine/kinet_discovery_searcher.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "kinet_library/kinet_discovery.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"

KinetSearchSettings KinetSearchSettings::read(const QSettings& settings)
{
    KinetSearchSettings result;
    const QHostAddress address(settings.value(QStringLiteral("KiNET/ScanAddress")).toString());
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        result.scanAddress = address;
    bool ok = false;
    const uint port = settings.value(QStringLiteral("KiNET/Port")).toUInt(&ok);
    if (ok && port > 0 && port <= 65535)
        result.port = uint16_t(port);
    return result;
}

// What the searches share with the searcher. The scan thread reaches the searcher only
// through `context`, under the lock and while `closed` is clear; the destructor sets
// `closed` under the same lock, so no question is posted to a searcher that is going.
struct KinetDiscoverySearcher::Shared
{
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
    QObject* context = nullptr;
    // Questions posted to the GUI thread so far.
    int posted = 0;
};

namespace {

// One question put to the GUI thread; guarded by the shared lock.
struct Question
{
    bool answered = false;
    bool blank = false;
    // The waiting search gave up (aborted or closed): a late answer is dropped.
    bool abandoned = false;
};

// On the scan's thread: posts the question and waits for the answer, the search's abort
// or the searcher's end, whichever comes first. Only an answer of yes gives true.
template <class Shared>
bool askOnGuiThread(const std::shared_ptr<Shared>& shared)
{
    auto question = std::make_shared<Question>();
    std::unique_lock<std::mutex> lock(shared->mutex);
    if (shared->closed)
        return false;
    QMetaObject::invokeMethod(
        shared->context,
        [shared, question] {
            {
                std::lock_guard<std::mutex> guard(shared->mutex);
                if (question->abandoned || shared->closed)
                    return;
            }
            const bool blank = KinetDiscoverySearcher::askToBlank();
            {
                std::lock_guard<std::mutex> guard(shared->mutex);
                question->answered = true;
                question->blank = blank;
            }
            shared->changed.notify_all();
        },
        Qt::QueuedConnection);
    ++shared->posted;
    // The abort flag is set without the lock, so the wait looks at it every few ms.
    while (!question->answered && !shared->closed && !isKinetDiscoveryAborted())
        shared->changed.wait_for(lock, std::chrono::milliseconds(20));
    if (!question->answered)
        question->abandoned = true;
    return question->answered && question->blank;
}

} // namespace

KinetDiscoverySearcher::KinetDiscoverySearcher(const KinetSearchSettings& settings, NetworkAdapters* adapters)
    : m_settings(settings)
    , m_adapters(adapters)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->context = this;
    install();
}

KinetDiscoverySearcher::~KinetDiscoverySearcher()
{
    removeKinetDiscoverer(this);
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->closed = true;
        m_shared->context = nullptr;
    }
    m_shared->changed.notify_all();
}

int KinetDiscoverySearcher::questionsPosted() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->posted;
}

void KinetDiscoverySearcher::setSettings(const KinetSearchSettings& settings, NetworkAdapters* adapters)
{
    m_settings = settings;
    m_adapters = adapters;
    install();
}

KinetApi::Settings KinetDiscoverySearcher::scanSettings(const KinetSearchSettings& settings,
                                                        NetworkAdapters* adapters)
{
    KinetApi::Settings scan;
    scan.adapters = adapters;
    scan.scanAddress = settings.scanAddress.isNull() ? 0 : settings.scanAddress.toIPv4Address();
    scan.port = settings.port;
    return scan;
}

void KinetDiscoverySearcher::install()
{
    const KinetApi::Settings scan = scanSettings(m_settings, m_adapters);
    std::shared_ptr<Shared> shared = m_shared;
    setKinetDiscoverer(
        [scan, shared](int adapterId, const KinetReplyCallback& callback, const std::atomic<bool>& abort) {
            // One question per adapter's search, put when its first supply is found.
            struct Consent
            {
                bool asked = false;
                bool blank = false;
            };
            auto consent = std::make_shared<Consent>();
            KinetApi::Settings settings = scan;
            settings.blankConsent = [shared, consent](const KinetScanEvent&) {
                if (!consent->asked) {
                    consent->asked = true;
                    consent->blank = askOnGuiThread(shared);
                }
                return consent->blank;
            };
            makeKinetApiDiscoverer(settings)(adapterId, callback, abort);
        },
        this);
}

bool KinetDiscoverySearcher::askToBlank()
{
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QCoreApplication::translate("KinetDiscoverySearcher", "KiNET Scan"));
    box.setText(QCoreApplication::translate("KinetDiscoverySearcher",
                                            "Blank the outputs of the KiNET power supplies found?"));
    box.setInformativeText(QCoreApplication::translate(
        "KinetDiscoverySearcher",
        "Blanking turns off every light the power supplies drive, which interrupts a live installation. "
        "Without it the power supplies are still listed."));
    QPushButton* blank =
        box.addButton(QCoreApplication::translate("KinetDiscoverySearcher", "Blank Outputs"), QMessageBox::AcceptRole);
    QPushButton* keep = box.addButton(QCoreApplication::translate("KinetDiscoverySearcher", "Don't Blank"),
                                      QMessageBox::RejectRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    Korvel::execMessageBox(box);
    return box.clickedButton() == blank;
}
