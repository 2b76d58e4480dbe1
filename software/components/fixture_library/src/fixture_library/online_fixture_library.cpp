/*
 * Fetches library files over HTTP and puts them into the downloads folder. Requests go out through
 * get(), and their replies arrive in networkReplyFinished(), which decides from the requested path
 * whether and where the body may be written. The start-up requests are left to that slot alone.
 * downloadFixture() instead registers an outcome record in m_downloads, which the slot fills in
 * while a local event loop waits for it. The index is closed while its file is replaced and opened
 * again afterwards, which also refreshes the list of fixtures.
 */
#include "fixture_library/online_fixture_library.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include "core/progress_handler.h"
#include "fixture_library/fixture_library.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "net/entity_tag.h"
#include "output/fixture_model_key.h"

namespace {

// Each of these paths is used in three ways: appended to the downloads folder, appended to the
// versioned server path, and as the settings key of the file's entity tag. A changed path
// therefore starts without a stored tag.
const QString IndexFile = QStringLiteral("/fixtures/fixture_index.sqlite");
// Files listed here are both requested at start-up and accepted by writableRelativePath(), which
// compares the whole path.
const QString SideFiles[] = {QStringLiteral("/fixtures/functions.txt"), QStringLiteral("/fixtures/manufacturers.txt"),
                             QStringLiteral("/fixtures/colours.txt"), QStringLiteral("/fixtures/huecomponents.txt")};

// One plain name inside a folder: nothing that climbs out of it or names another place.
bool isPlainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // The backslash and the colon are refused as well, because on Windows they separate
        // folders and follow drive letters.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

} // namespace

OnlineFixtureLibrary::OnlineFixtureLibrary(const QString& baseUrl, const QString& systemFolder,
                                           const QString& userFolder, const QString& downloadsFolder,
                                           QNetworkProxy* proxy, int transferTimeoutMs)
    : m_baseUrl(baseUrl)
    , m_systemFolder(systemFolder)
    , m_userFolder(userFolder)
    , m_downloadsFolder(downloadsFolder)
    , m_versionedPath(QStringLiteral("/fixture_library/v%1").arg(ServerVersion))
    , m_transferTimeoutMs(transferTimeoutMs)
{
    qRegisterMetaType<OnlineFixtureLibraryErrors>("OnlineFixtureLibraryErrors");
    QDir downloads(m_downloadsFolder);
    downloads.mkpath(QStringLiteral("fixtures"));
    downloads.mkpath(QStringLiteral("gobos"));

    // The copy from an earlier run is opened before any request goes out, so its fixtures can be
    // listed while the server has not answered or cannot be reached.
    openIndex();

    m_manager = new QNetworkAccessManager(this);
    if (proxy)
        m_manager->setProxy(*proxy);
    connect(m_manager, &QNetworkAccessManager::finished, this, &OnlineFixtureLibrary::networkReplyFinished);
    m_watchdog = new QTimer(this);
    m_watchdog->setSingleShot(true);
    connect(m_watchdog, &QTimer::timeout, this, &OnlineFixtureLibrary::downloadTimedOut);

    // Without a service address the library works from what was downloaded before and
    // asks no server for updates.
    if (m_baseUrl.isEmpty())
        return;
    QStringList startUp{IndexFile};
    for (const QString& side : SideFiles)
        startUp << side;
    for (const QString& relativePath : startUp) {
        QString tag;
        // A stored tag counts only while its file exists. Sent without the file, it could bring
        // the answer "not modified", and the file would stay missing.
        if (QFileInfo::exists(m_downloadsFolder + relativePath))
            tag = VersionedSettings::instance().value(relativePath, QString(), true).toString();
        requestFile(relativePath, tag);
    }
}

OnlineFixtureLibrary::~OnlineFixtureLibrary()
{
    // Replies still open must not call back into a half-destroyed object.
    disconnect(m_manager, nullptr, this, nullptr);
    m_index.close();
}

QString OnlineFixtureLibrary::indexPath() const
{
    return m_downloadsFolder + IndexFile;
}

QString OnlineFixtureLibrary::manufacturerFolder(const QString& manufacturerName)
{
    // The result is part of both the server address and the local path, so it has to match the
    // server's folder names: "Big Light" becomes "big_light".
    return manufacturerName.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

void OnlineFixtureLibrary::openIndex()
{
    // Cleared first, so a missing or unreadable index leaves an empty list and not the rows of an
    // earlier one.
    m_fixtures.clear();
    const QString path = indexPath();
    if (!QFileInfo::exists(path)) {
        m_index.close();
        return;
    }
    if (!m_index.open(path)) {
        qDebug().noquote() << m_index.errorText();
        return;
    }
    m_fixtures = m_index.fixtures();
}

QNetworkReply* OnlineFixtureLibrary::get(const QString& relativePath, const QString& entityTag)
{
    QUrl url(m_baseUrl);
    // Decoded mode takes the path literally: a percent sign in a file name is encoded and not read
    // as the start of an escape. networkReplyFinished() decodes the path again before it is
    // checked.
    url.setPath(m_versionedPath + relativePath, QUrl::DecodedMode);
    QNetworkRequest request(url);
    request.setRawHeader("If-None-Match", entityTag.toLatin1());
    // Redirects are followed only when they are no less safe (never from https to http).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // A server that stops answering must not hold a download for ever.
    request.setTransferTimeout(m_transferTimeoutMs);
    return m_manager->get(request);
}

void OnlineFixtureLibrary::requestFile(const QString& relativePath, const QString& entityTag)
{
    get(relativePath, entityTag);
}

// Turns the server path back into the path below the downloads folder.
// "/fixture_library/v4/fixtures/some_maker/spot.txt" loses its versioned prefix but keeps the
// slash after it, giving "/fixtures/some_maker/spot.txt".
QString OnlineFixtureLibrary::writableRelativePath(const QString& decodedPath) const
{
    if (!decodedPath.startsWith(m_versionedPath + QLatin1Char('/')))
        return QString();
    const QString relativePath = decodedPath.mid(m_versionedPath.size());
    if (relativePath == IndexFile || std::find(std::begin(SideFiles), std::end(SideFiles), relativePath) != std::end(SideFiles))
        return relativePath;
    // The leading slash yields an empty first part, hence four parts for two names. A path with
    // one more level, such as "/fixtures/a/../b", splits into five and is refused.
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    // "", "fixtures", manufacturer folder, file name.
    if (parts.size() == 4 && parts[0].isEmpty() && parts[1] == QLatin1String("fixtures") && isPlainName(parts[2])
        && isPlainName(parts[3]))
        return relativePath;
    return QString();
}

// Runs for each reply of the manager, whether it was requested at start-up or by
// downloadFixture().
void OnlineFixtureLibrary::networkReplyFinished(QNetworkReply* reply)
{
    const auto pending = m_downloads.find(reply);
    // Null for requests nobody waits for. Otherwise it points to a local variable of the waiting
    // downloadFixture(), which removes the entry before that variable goes out of scope.
    DownloadOutcome* outcome = pending == m_downloads.end() ? nullptr : pending->second;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (outcome) {
        outcome->status = status;
        outcome->failed = reply->error() != QNetworkReply::NoError;
    }

    if (reply->error() != QNetworkReply::NoError) {
        const QString path = reply->request().url().path(QUrl::FullyDecoded);
        // An index the server does not have is only logged. Other failures of the index request
        // are reported as an unreachable server; failures of other files reach no signal.
        if (reply->error() != QNetworkReply::ContentNotFoundError && path.contains(IndexFile))
            emit onlineFixtureLibraryError(OnlineFixtureLibraryErrors::ServerUnreachable);
        qDebug().noquote() << "Error server responded with the following " + reply->errorString();
    } else if (QUrl(m_baseUrl).isParentOf(reply->url())) {
        // With status 304 nothing is written, and the local file and its stored tag both stay as
        // they are.
        if (status == 200) {
            // The path comes from the request and not from the final address, so a redirect cannot
            // choose which file is replaced.
            const QString relativePath = writableRelativePath(reply->request().url().path(QUrl::FullyDecoded));
            if (relativePath.isEmpty()) {
                qDebug().noquote() << "Refused to write a file outside the downloads folder: "
                                          + reply->request().url().toDisplayString();
            } else {
                const bool isIndex = relativePath == IndexFile;
                // Closed before the write, since on Windows a file that is still open generally
                // cannot be replaced.
                if (isIndex)
                    m_index.close();
                const QString localPath = m_downloadsFolder + relativePath;
                static const QRegularExpression parentPattern(QStringLiteral("([^\\/]+)\\/([^\\/]+)$"));
                // The last folder before the file name: "some_maker" for a definition, but
                // "fixtures" for the index and the side files.
                const QString parentFolder = parentPattern.match(localPath).captured(1);
                const bool written = writeDownloadedFile(localPath, parentFolder, reply);
                if (outcome)
                    outcome->written = written;
                const bool isSideFile = isIndex
                    || std::find(std::begin(SideFiles), std::end(SideFiles), relativePath) != std::end(SideFiles);
                if (written && !isSideFile) {
                    emit newFixtureDownloaded(localPath);
                } else if (written) {
                    // The tag is kept only after a successful write. Stored after a failed one, it
                    // would make the next start believe that the old copy is current.
                    VersionedSettings::instance().setValue(relativePath, entityTagToKeep(reply->rawHeader("ETag")));
                }
                // The index is open again after every attempt: the old copy when the new
                // one could not be written.
                if (isIndex)
                    openIndex();
            }
        }
    } else {
        emit onlineFixtureLibraryError(OnlineFixtureLibraryErrors::ServerUnreachable);
        qDebug().noquote() << "Fixture library request redirected to " + reply->url().toDisplayString();
    }

    // Set after the other fields, because downloadFixture() stops waiting on this flag and then
    // reads them.
    if (outcome)
        outcome->finished = true;
    advanceBatch();
    // The reply is still emitting its signal here, so it can be deleted only once control is back
    // in an event loop.
    reply->deleteLater();
}

bool OnlineFixtureLibrary::writeDownloadedFile(const QString& localPath, const QString& parentFolderName,
                                               QNetworkReply* reply)
{
    // "fixtures" and "gobos" were created by the constructor. Any other parent is a manufacturer's
    // folder, made below "fixtures" when first needed.
    if (!parentFolderName.isEmpty() && parentFolderName != QLatin1String("fixtures")
        && parentFolderName != QLatin1String("gobos")) {
        if (!isPlainName(parentFolderName)
            || !QDir(m_downloadsFolder).mkpath(QStringLiteral("fixtures/") + parentFolderName)) {
            qDebug().noquote() << "Error creating directory " + parentFolderName;
            return false;
        }
    }
    // An empty body counts as a failure, so it cannot replace a good file with an empty one.
    const QByteArray body = reply->readAll();
    if (body.isEmpty())
        return false;
    // Written under a temporary name and renamed over the old copy only when complete, so
    // a failed write leaves the previous file as it was.
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug().noquote() << "Error writing to the following file " + localPath;
        return false;
    }
    if (file.write(body) != body.size() || !file.commit()) {
        file.cancelWriting();
        qDebug().noquote() << "Error updating the following file " + localPath;
        return false;
    }
    return true;
}

QString OnlineFixtureLibrary::downloadFixture(FixtureLibrary* library, const FixtureModelKey* key,
                                             ProgressHandler* progress)
{
    if (progress)
        progress->beginStage(1, 0);
    // Ends the stage on each way out of the function, including the early returns below.
    struct StageEnd
    {
        ProgressHandler* progress;
        ~StageEnd()
        {
            if (progress)
                progress->endStage();
        }
    } stageEnd{progress};

    if (!library || !key)
        return QString();
    // The index may have been missing or unreadable at the last attempt, so it is tried once more
    // before giving up.
    if (!m_index.isOpen())
        openIndex();
    if (!m_index.isOpen()) {
        qDebug().noquote() << "Failed to open the Fixture Database located at " + indexPath();
        return QString();
    }
    const QString folder = manufacturerFolder(library->manufacturerName(uint16_t(key->manufacturerId())));
    if (folder.isEmpty())
        return QString();
    const QString fileName = m_index.fileName(*key);
    if (fileName.isEmpty())
        return QString();
    // Both names come from outside: neither may lead out of the downloads folder.
    if (!isPlainName(folder) || !isPlainName(fileName)) {
        qDebug().noquote() << "Refused to download a fixture outside the downloads folder: " + folder + "/" + fileName;
        return QString();
    }
    if (progress)
        progress->setText(tr("Downloading %1").arg(fileName));

    const QString relativePath = QStringLiteral("/fixtures/") + folder + QLatin1Char('/') + fileName;
    DownloadOutcome outcome;
    QNetworkReply* reply = get(relativePath, QString());
    // No events are processed between get() and this line, so the finished signal finds the entry
    // in place.
    m_downloads[reply] = &outcome;
    {
        QEventLoop loop;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            // Once finished is set the reply may already be deleted, so it is touched only before
            // that. An aborted reply also ends in networkReplyFinished(), with an error, so
            // cancelling leaves the loop through the same flag.
            if (!outcome.finished && progress && progress->isCancelled())
                reply->abort();
            if (outcome.finished)
                loop.quit();
        });
        poll.start(20);
        if (!outcome.finished)
            loop.exec();
    }
    // The outcome is a local variable, so its pointer must not stay in the map. The reply may be
    // gone by now and serves only as a key.
    m_downloads.erase(reply);

    if (outcome.failed || (progress && progress->isCancelled()))
        return QString();
    // A reply without a network error can still have stored nothing, for example when its body was
    // empty or its path was refused.
    if (outcome.status != 200 || !outcome.written)
        return QString();
    return m_downloadsFolder + relativePath;
}

void OnlineFixtureLibrary::advanceBatch()
{
    if (m_batchPending == 0 || !m_batchProgress)
        return;
    m_watchdog->start(BatchWatchdogMs);
    ++m_batchCompleted;
    if (!m_batchProgressShown && QDateTime::currentMSecsSinceEpoch() - m_batchStart >= 1500) {
        m_batchProgress->setText(tr("Downloading fixtures and relevant gobos"));
        m_batchProgress->setDetailText(QString());
        m_batchProgress->beginStage(m_batchPending, 0);
        m_batchProgressShown = true;
    }
    if (m_batchProgressShown)
        m_batchProgress->setPosition(m_batchCompleted);
    if (m_batchCompleted >= m_batchPending) {
        if (m_batchProgressShown)
            m_batchProgress->endStage();
        m_watchdog->stop();
        endBatch();
    }
}

void OnlineFixtureLibrary::downloadTimedOut()
{
    if (m_batchProgress && m_batchProgressShown) {
        m_batchProgress->setPosition(m_batchPending);
        m_batchProgress->endStage();
    }
    endBatch();
}

void OnlineFixtureLibrary::endBatch()
{
    m_batchPending = 0;
    m_batchCompleted = 0;
    m_batchStart = 0;
    m_batchProgressShown = false;
    m_batchProgress = nullptr;
}
