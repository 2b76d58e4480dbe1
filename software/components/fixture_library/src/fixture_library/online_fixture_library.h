#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QObject>
#include <QString>

#include "fixture_library/fixture_index.h"

class FixtureLibrary;
class FixtureModelKey;
class ProgressHandler;
class QNetworkAccessManager;
class QNetworkProxy;
class QNetworkReply;
class QTimer;

enum class OnlineFixtureLibraryErrors { ServerUnreachable = 0 };
Q_DECLARE_METATYPE(OnlineFixtureLibraryErrors)

// Keeps the downloaded part of the fixture library current from the library server: at
// start-up it asks for the index and the four side files, each with the entity tag of the
// copy it has; on request it downloads single definition files. Everything the server
// sends is outside input: only the known files and "/fixtures/<folder>/<file>" with plain
// names are written, inside the downloads folder, each file replaced atomically.
class OnlineFixtureLibrary : public QObject
{
    Q_OBJECT

public:
    static constexpr int ServerVersion = 4;
    static constexpr int DefaultTransferTimeoutMs = 30000;
    static constexpr int BatchWatchdogMs = 20000;

    OnlineFixtureLibrary(const QString& baseUrl, const QString& systemFolder, const QString& userFolder,
                         const QString& downloadsFolder, QNetworkProxy* proxy = nullptr,
                         int transferTimeoutMs = DefaultTransferTimeoutMs);
    ~OnlineFixtureLibrary() override;

    // (Re)opens the local index, read-only, and reads its fixtures.
    void openIndex();
    void requestFile(const QString& relativePath, const QString& entityTag);
    // The local path of the downloaded definition; empty when nothing was downloaded or it
    // could not be written. Processes events while it waits.
    QString downloadFixture(FixtureLibrary* library, const FixtureModelKey* key, ProgressHandler* progress);
    bool writeDownloadedFile(const QString& localPath, const QString& parentFolderName, QNetworkReply* reply);

    // The rows of the open index, for the list of downloadable fixture types.
    const std::vector<FixtureIndexRow>& fixtures() const { return m_fixtures; }
    bool isIndexOpen() const { return m_index.isOpen(); }
    const QString& downloadsFolder() const { return m_downloadsFolder; }
    const QString& versionedPath() const { return m_versionedPath; }

    // The folder name of a manufacturer: its name in lower case, blanks as "_".
    static QString manufacturerFolder(const QString& manufacturerName);

signals:
    void newFixtureDownloaded(QString localPath);
    void onlineFixtureLibraryError(OnlineFixtureLibraryErrors error);

public slots:
    void networkReplyFinished(QNetworkReply* reply);
    void downloadTimedOut();

private:
    struct DownloadOutcome
    {
        bool finished = false;
        bool failed = false;
        int status = 0;
        bool written = false;
    };

    QString indexPath() const;
    // The relative path of a reply's file when it is one the library may write; empty otherwise.
    QString writableRelativePath(const QString& decodedPath) const;
    QNetworkReply* get(const QString& relativePath, const QString& entityTag);
    void advanceBatch();
    void endBatch();

    QNetworkAccessManager* m_manager = nullptr;
    QString m_baseUrl;
    QString m_systemFolder;
    QString m_userFolder;
    QString m_downloadsFolder;
    QString m_versionedPath;
    FixtureIndex m_index;
    std::vector<FixtureIndexRow> m_fixtures;
    int m_transferTimeoutMs;

    uint32_t m_batchPending = 0;
    uint32_t m_batchCompleted = 0;
    int64_t m_batchStart = 0;
    bool m_batchProgressShown = false;
    ProgressHandler* m_batchProgress = nullptr;
    QTimer* m_watchdog = nullptr;

    std::map<QNetworkReply*, DownloadOutcome*> m_downloads;
};
