/*
 * Fetches the fixture overrides stored on a controller and applies them to the open project as an
 * undoable step, led by a chain of helper pages. One RemoteArchiveOverrides is shared by the
 * start, progress, failure and apply pages: download() fills its storage file and leaves a result
 * code, from which nextPage() picks the following page and the failure page its text. apply()
 * needs a download that ended with code 0, and runs when the user finishes the last page.
 * Transfers report back through signals of the NodeController, so download() spins the event loop
 * until a result or a cancel arrives.
 */
#include "helpers/download_overrides/download_overrides_helper.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include "appengine/services/device_services.h"
#include "archive/typed_access.h"
#include "comms/node_controller.h"
#include "core/event_wait.h"
#include "core/progress_handler.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/download_project/download_project_helper.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "naming/object_names.h"
#include "output/fixture_overrides.h"
#include "ru_dev/commands/rdm_uid_commands.h"
#include "widgets/zelvo_header_label.h"

namespace download_overrides_helper_detail {

constexpr uint8_t CONTROLLER_MODEL = 7;

// Titles and subtitles carry names that come from outside the program; as plain text, markup in
// such a name is shown literally instead of being rendered.
void plainHeader(ZelvoHeaderLabel* header)
{
    header->titleLabel()->setTextFormat(Qt::PlainText);
    header->subtitleLabel()->setTextFormat(Qt::PlainText);
}

} // namespace download_overrides_helper_detail

// --- LombaOverrideDatabaseStorage -----------------------------------------------------------

LombaOverrideDatabaseStorage::LombaOverrideDatabaseStorage(UndoManager& undoManager) : m_undoManager(undoManager) {}

// A database without the object still counts as a success, so an apply with nothing to take over
// pushes no command and raises no failure message.
bool LombaOverrideDatabaseStorage::apply()
{
    const auto overrides = Archive::get<FixtureOverrides>(FixtureOverrides::OBJECT_ID, databaseId());
    if (overrides) {
        // A command that finds nothing to take over is not kept: no empty undo step.
        m_undoManager.push(new ApplyRdmUidOverridesCommand(*overrides));
    }
    return true;
}

// --- RemoteArchiveOverrides -----------------------------------------------------------------

RemoteArchiveOverrides::RemoteArchiveOverrides(UndoManager& undoManager, NodeController& controller,
                                               const QString& identifier, QObject* parent)
    : QObject(parent), m_controller(controller), m_watcher(&m_controller), m_storage(undoManager)
{
    // The key is fixed here for the life of the object. The identifier may be empty when the
    // project has no controller; the start page tests for that and reports it.
    m_watcher.setNodeKey(NodeKey::ownModel(download_overrides_helper_detail::CONTROLLER_MODEL, identifier));
}

RemoteArchiveOverrides::~RemoteArchiveOverrides() = default;

// The project download's mapping has no case for a cancelled transfer and would turn it into 7, so
// that one value is caught first and becomes 2; the rest are shared.
int RemoteArchiveOverrides::codeOf(int transferResult)
{
    return transferResult == NodeController::TransferCancelled ? 2 : DownloadProjectHelperModel::codeOf(transferResult);
}

void RemoteArchiveOverrides::download(ProgressHandler& handler)
{
    // The wait below ends as soon as a result is present: the 0 or error of an earlier attempt
    // would end it at once.
    m_result.reset();
    const NodeKey key = m_watcher.nodeKey();
    // A transfer already under way with this controller is left alone. This return comes before
    // the stage begins, so there is no stage to end.
    if (m_controller.nodeInfo(key).flags & (NodeInfo::Uploading | NodeInfo::Downloading)) {
        m_result = 6;
        return;
    }
    handler.setText(tr("Downloading overrides"));
    handler.beginIndeterminateStage(0);
    ProgressHandler* progress = &handler;
    // The controller signals for whichever node is transferring, hence the comparison with the
    // key. A negative count is clamped to 0 before the cast; -1 would otherwise show as an
    // enormous unsigned size.
    const auto onProgress = connect(&m_controller, &NodeController::nodeDownloadProgress, this,
                                    [key, progress](const NodeKey& from, int done, int) {
                                        if (from != key)
                                            return;
                                        progress->setPosition(uint64_t(std::max(done, 0)));
                                        progress->setDetailText(tr("Received %1").arg(
                                            ObjectNames::byteSizeText(uint64_t(std::max(done, 0)))));
                                        // Lets the progress display repaint, for at most about 10
                                        // ms. Socket notifiers are held back so that no further
                                        // network data is handled from inside this handler.
                                        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers, 10);
                                    });
    // Setting the result is what releases the wait in download(). The stage is ended here for a
    // transfer that reports back; the cancelled and the not started paths end it themselves.
    const auto onResult = connect(&m_controller, &NodeController::nodeDownloadResult, this,
                                  [this, key, progress](const NodeKey& from, int result) {
                                      if (from != key)
                                          return;
                                      progress->endStage();
                                      m_result = codeOf(result);
                                  });
    // A retry writes into the same file: nothing of an earlier attempt may stay behind.
    const QSharedPointer<QFile> file = m_storage.downloadFile();
    // Truncating does not move the file position, so the seek is needed too: writing from the old
    // position would leave a gap at the start. A missing or closed file stops the chain early, and
    // the controller is then not asked at all.
    const bool emptied = file && file->isOpen() && file->resize(0) && file->seek(0);
    // The overrides are unpacked as a project file's archive is, which adds only its header.
    m_bound = DownloadBound::forFolder(file ? QFileInfo(file->fileName()).absolutePath() : QString());
    if (emptied && m_controller.downloadOverrideDatabase(key, file, m_bound.bytes)) {
        // Until the controller's result, or until the user cancels: the controller's
        // transfer is stopped then, or it would go on filling the file and keep the next
        // attempt from starting.
        processEventsUntil([&] { return m_result || handler.isCancelled(); });
        // A result that arrives together with a cancel wins. The 2 is assigned after
        // cancelDownload(), so a result signalled from within that call cannot replace it.
        if (!m_result) {
            m_controller.cancelDownload(key);
            handler.endStage();
            m_result = 2;
        }
    } else {
        handler.endStage();
        m_result = 1;
    }
    // The handlers hold a pointer to the caller's progress handler, which they must not use once
    // this method has returned. Left connected, they would also run twice for each signal of a
    // retry.
    disconnect(onProgress);
    disconnect(onResult);
}

bool RemoteArchiveOverrides::apply()
{
    // The success test comes first, so a partial file left by a failed or cancelled transfer is
    // not loaded. The controller is marked last: after a failed load it stays unmarked and the
    // user can try again.
    if (!succeeded() || !m_storage.load())
        return false;
    m_controller.markOverridesApplied(m_watcher.nodeKey());
    return true;
}

// --- Pages ------------------------------------------------------------------------------------

DownloadAndApplyOverridesStartPage::DownloadAndApplyOverridesStartPage(HelperWidget* helper, NodeWatcher& watcher)
    : HelperInfoPage(helper), m_watcher(watcher)
{
    setObjectName(QStringLiteral("downloadAndApplyOverridesStartPage"));
    setTextFormat(Qt::PlainText);
    // The controller can appear, vanish or move between local and remote while the page is open;
    // the texts and the Next button have to follow.
    connect(&m_watcher, &NodeWatcher::nodeChanged, this, [this] {
        updateTexts();
        emit validityChanged();
    });
}

// Being found is not enough, as a controller reached through the remote site is found too.
// problem() ends with the same test, so an invalid page has a reason to show.
bool DownloadAndApplyOverridesStartPage::isValid() const
{
    return m_watcher.isOnLocalNetwork();
}

QString DownloadAndApplyOverridesStartPage::invalidReason() const
{
    return isValid() ? QString() : problem();
}

QString DownloadAndApplyOverridesStartPage::problem() const
{
    // The tests run from the most basic lack to the most specific, and the first that applies
    // gives the text. Without an identifier there is no particular controller to name, so the type
    // name is used.
    if (m_watcher.nodeKey().identifier().isEmpty())
        return tr("There is no %1 assigned to the project.").arg(m_watcher.typeName());
    if (!m_watcher.isFound())
        return tr("%1 is not online.").arg(m_watcher.displayName());
    // Found, but only through the remote site.
    if (!m_watcher.isOnLocalNetwork())
        return tr("Downloading the overrides is not supported via cloud.");
    return QString();
}

void DownloadAndApplyOverridesStartPage::updateTexts()
{
    setTitle(isValid() ? tr("The overrides are ready to be downloaded") : tr("The overrides cannot be downloaded"));
    const QString text = problem();
    setSubtitle(text.isEmpty() ? tr("Press Download to download the overrides from %1.").arg(m_watcher.displayName())
                               : text);
}

void DownloadAndApplyOverridesStartPage::retranslateUi()
{
    setNextButtonText(tr("Download"));
    updateTexts();
    // The reason given for an invalid page is translated text as well, so it has to be asked for
    // again.
    emit validityChanged();
}

DownloadOverridesFailedPage::DownloadOverridesFailedPage(HelperWidget* helper, RemoteArchiveOverrides& overrides)
    : HelperInfoPage(helper), m_overrides(overrides)
{
    setObjectName(QStringLiteral("downloadOverridesFailedPage"));
    setTextFormat(Qt::PlainText);
}

// An empty result equals none of the codes and ends as an empty subtitle. Code 4 is passed on as
// 7, since its own text speaks of writing the project to disk; the user then reads that an unknown
// error occurred.
QString DownloadOverridesFailedPage::subtitleFor(const std::optional<int>& result, const QString& name,
                                                const DownloadBound& bound)
{
    // What came short, long or too large was the overrides, not a project.
    if (result == DownloadProjectHelperModel::SHORTER_THAN_ANNOUNCED)
        return tr("%1 ended the transfer before it had sent all the overrides.").arg(name);
    if (result == DownloadProjectHelperModel::LONGER_THAN_ANNOUNCED)
        return tr("%1 sent more than the size of the overrides it announced.").arg(name);
    // A folder is set in the bound when free disk space was the limit, and the text then names
    // that folder. With no folder the fixed ceiling applied, and the next case gives its size.
    if (result == DownloadProjectHelperModel::TOO_LARGE && !bound.roomyFolder.isEmpty())
        return tr("What %1 offered is too large to download: %2.").arg(name, bound.roomText());
    if (result == DownloadProjectHelperModel::TOO_LARGE)
        return tr("What %1 offered is too large to download: the overrides cannot be larger than %2.")
            .arg(name, ObjectNames::byteSizeText(uint64_t(bound.bytes)));
    // Otherwise the same texts as a failed project download; no file of the user's is
    // written here.
    return DownloadProjectFailedPage::subtitleFor(result == 4 ? std::optional<int>(7) : result, name);
}

// The result and the bound change with each attempt, so the texts set earlier may describe another
// one.
void DownloadOverridesFailedPage::pageEntered()
{
    retranslateUi();
}

void DownloadOverridesFailedPage::retranslateUi()
{
    setTitle(tr("The download failed."));
    setSubtitle(subtitleFor(m_overrides.result(), m_overrides.watcher().displayName(), m_overrides.bound()));
    setNextButtonText(tr("Retry"));
}

ApplyOverridesPage::ApplyOverridesPage(HelperWidget* helper, RemoteArchiveOverrides& overrides)
    : HelperInfoPage(helper), m_overrides(overrides)
{
    setObjectName(QStringLiteral("applyOverridesPage"));
    setTextFormat(Qt::PlainText);
}

// Finishing is what applies the overrides. Cancel leaves without touching the project, other ways
// of leaving are refused, and a failed apply keeps the page open behind its message.
bool ApplyOverridesPage::pageLeft(HelperLeaveReason reason)
{
    if (reason == HelperLeaveReason::Cancel)
        return true;
    if (reason != HelperLeaveReason::Finish)
        return false;
    if (m_overrides.apply())
        return true;
    showMessage(tr("The overrides failed to apply to the project."), QString(), tr("Ok"));
    return false;
}

void ApplyOverridesPage::retranslateUi()
{
    setTitle(tr("The download is complete"));
    setSubtitle(tr("Press Apply overrides to apply them to the project."));
    setFinishButtonText(tr("Apply overrides"));
}

// --- DownloadAndApplyOverridesHelper --------------------------------------------------------

DownloadAndApplyOverridesHelper::DownloadAndApplyOverridesHelper(const HelperContext<DeviceServices>& context,
                                                                 const QString& identifier, QWidget* parent)
    : HelperWidget(parent)
    , m_overrides(new RemoteArchiveOverrides(*context.undoManager(), *context.services().nodeController(), identifier,
                                             this))
{
    setObjectName(QStringLiteral("downloadAndApplyOverridesHelper"));
    m_start = new DownloadAndApplyOverridesStartPage(this, m_overrides->watcher());
    m_start->setButtonMask(HelperNavigation::Next | HelperNavigation::Cancel);
    addPage(START_PAGE, m_start);

    m_login = new NodeLoginPage(this, context.services().nodeController());
    // The controller is known from the start, so the login page gets its key once, here.
    m_login->watcher()->setNodeKey(m_overrides->watcher().nodeKey());
    m_login->setButtonMask(HelperNavigation::Back | HelperNavigation::Next | HelperNavigation::Cancel);
    addPage(LOGIN_PAGE, m_login);
    // Login moves on by this signal, not through nextPage(), which does nothing for the login
    // page.
    connect(m_login, &NodeLoginPage::authenticated, this, [this] { showPage(PROGRESS_PAGE); });

    m_progress = new HelperProgressPage(this);
    m_progress->setObjectName(QStringLiteral("downloadOverridesProgressPage"));
    download_overrides_helper_detail::plainHeader(m_progress->header());
    m_progress->setButtonMask(HelperNavigationMask(HelperNavigation::Cancel));
    // The task runs download() to its end, cancel included; complete then leads to nextPage(),
    // which reads the result.
    m_progress->task = [this](ProgressHandler& handler) { m_overrides->download(handler); };
    addPage(PROGRESS_PAGE, m_progress);
    connect(m_progress, &HelperProgressPage::complete, this, [this] { nextPage(PROGRESS_PAGE); });

    m_failed = new DownloadOverridesFailedPage(this, *m_overrides);
    m_failed->setButtonMask(HelperNavigation::Next | HelperNavigation::Cancel);
    addPage(FAILED_PAGE, m_failed);

    m_apply = new ApplyOverridesPage(this, *m_overrides);
    m_apply->setButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);
    addPage(APPLY_PAGE, m_apply);
}

DownloadAndApplyOverridesHelper::~DownloadAndApplyOverridesHelper() = default;

// Login is left out when the controller already accepts this user. Retry returns to the existing
// progress page, and shows it anew if going back is not possible.
void DownloadAndApplyOverridesHelper::nextPage(HelperPageId id)
{
    switch (id) {
    case START_PAGE: showPage(m_overrides->watcher().isAuthenticated() ? PROGRESS_PAGE : LOGIN_PAGE); break;
    case PROGRESS_PAGE: showPage(m_overrides->succeeded() ? APPLY_PAGE : FAILED_PAGE); break;
    case FAILED_PAGE: backToPage(PROGRESS_PAGE) || showPage(PROGRESS_PAGE); break;
    default: break;
    }
}

void DownloadAndApplyOverridesHelper::retranslateUi()
{
    setTitle(tr("Download And Apply Overrides"));
    m_login->setMessage(tr("You must log in to download the overrides."));
    HelperWidget::retranslateUi();
}
