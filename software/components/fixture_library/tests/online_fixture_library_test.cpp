/*
 * Runs the online fixture library against a small HTTP server in the same thread, so both sides
 * advance only while the Qt event loop is processed. A test stores answers by path, starts the
 * library, and compares the recorded requests with the files in a temporary downloads folder, the
 * stored entity tags and the emitted signals. Answers must be set before the request arrives,
 * since an unknown path gets a 404. Downloads of single definitions also need an index, which is
 * built here as a real SQLite file.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtTest/QSignalSpy>

#include "core/progress_handler.h"
#include "fixture_library/fixture_library.h"
#include "fixture_library/online_fixture_library.h"
#include "fixture_library_test_support.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "output/fixture_model_key.h"

namespace online_fixture_library_test {

// A small HTTP server on 127.0.0.1: one answer per path, every request recorded.
class LoopbackServer : public QObject
{
public:
    // The tests fill this by position, as in {304, {}, {}, false}, so the order of the fields
    // matters.
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool silent = false; // accepts the request and never answers
    };
    // hadIfNoneMatch tells a missing header from one with an empty value, which ifNoneMatch alone
    // cannot do.
    struct Request
    {
        QString path;
        QByteArray ifNoneMatch;
        bool hadIfNoneMatch = false;
    };

    LoopbackServer()
    {
        // Port 0 lets the system pick a free port, so servers can run side by side. baseUrl()
        // reads the chosen port back.
        m_server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        // The loop takes all connections that are waiting. The sockets are children of m_server
        // and are deleted with it at the latest.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    // Looked up anew for each request, so a test can change an answer while the library is
    // running. The keys are paths with percent encoding already removed.
    std::map<QString, Answer> answers;
    std::vector<Request> requests;

private:
    void serve(QTcpSocket* socket)
    {
        // A request may arrive in several pieces, so the bytes are gathered per socket until the
        // blank line that ends the headers has come in.
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Splitting at the line feed leaves a carriage return at the end of each line; trimmed()
        // removes it from the header value below.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.clear();
        Request request;
        // The path is the second word of the request line, as in "GET /path HTTP/1.1". value(1)
        // gives an empty path where the line has no second word.
        request.path = QString::fromLatin1(lines.first().split(' ').value(1));
        for (const QByteArray& line : lines.mid(1)) {
            const int colon = line.indexOf(':');
            // Header names are compared in lower case, because HTTP does not distinguish case in
            // them.
            if (line.left(colon).trimmed().toLower() == "if-none-match") {
                request.hadIfNoneMatch = true;
                request.ifNoneMatch = line.mid(colon + 1).trimmed();
            }
        }
        // Recorded before the answer is chosen, so 404s and silent answers count too. A test that
        // sees a request here must still process events before the reply has reached the library.
        requests.push_back(request);
        const auto found = answers.find(QUrl::fromPercentEncoding(request.path.toLatin1()));
        Answer answer = found == answers.end() ? Answer{404, QByteArray(), {}, false} : found->second;
        // The socket stays open without a byte sent, so the client's wait has to end by its own
        // time-out or by an abort.
        if (answer.silent)
            return;
        QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n";
        for (const auto& header : answer.headers)
            response += header.first + ": " + header.second + "\r\n";
        response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
        response += answer.body;
        // disconnectFromHost() closes the connection only after the pending bytes have been
        // written, so the response is not cut short.
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    std::map<QTcpSocket*, QByteArray> m_buffers;
};

// Path prefix that the server sees in front of the library's own relative paths, such as
// /fixtures/functions.txt.
const QString V = QStringLiteral("/fixture_library/v4");

// An index file with the given (manufacturer, model, mode, file name) rows.
QByteArray indexBytes(const QString& folder, const std::vector<std::tuple<int, int, int, QString>>& rows)
{
    const QString path = folder + QStringLiteral("/built_index.sqlite");
    // CREATE TABLE would fail on a file left by an earlier call with the same folder.
    QFile::remove(path);
    {
        // A named connection leaves Qt's default connection alone. The inner block ends the life
        // of db and query before removeDatabase(), which requires that nothing uses the connection
        // any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("online_test_writer"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(QStringLiteral("CREATE TABLE fixtures (manuId INTEGER, modelId INTEGER, modeId INTEGER, "
                                              "name TEXT, filename TEXT, revision INTEGER, generatorRev INTEGER, "
                                              "class INTEGER, modeName TEXT)")));
        for (const auto& [manufacturer, model, mode, file] : rows) {
            // The tests vary just the three ids and the file name; the remaining columns get fixed
            // values that nothing here compares.
            query.prepare(QStringLiteral("INSERT INTO fixtures VALUES (?, ?, ?, 'Type', ?, 1, 0, 4, 'Mode')"));
            query.addBindValue(manufacturer);
            query.addBindValue(model);
            query.addBindValue(mode);
            query.addBindValue(file);
            EXPECT_TRUE(query.exec());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("online_test_writer"));
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Processes events until done() holds or the time is up. It does not report a time-out, so callers
// check the condition afterwards. With a condition that is always false it serves as a pause
// during which events still run.
void waitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class OnlineFixtureLibraryTest : public ::testing::Test
{
protected:
    // The entity tags go to settings of the tests' own name, in the run's own home.
    static void SetUpTestSuite()
    {
        // Kept so that TearDownTestSuite() can restore them for other suites in the same process.
        formerNames = {QCoreApplication::organizationName(), QCoreApplication::applicationName()};
        QCoreApplication::setOrganizationName(QStringLiteral("KorvelTest"));
        QCoreApplication::setApplicationName(QStringLiteral("fixture_library_tests"));
    }
    static void TearDownTestSuite()
    {
        QCoreApplication::setOrganizationName(formerNames.first);
        QCoreApplication::setApplicationName(formerNames.second);
    }
    static inline std::pair<QString, QString> formerNames;

    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        downloads = m_folder.filePath(QStringLiteral("downloads"));
        // A tag left by an earlier test would be sent along as If-None-Match and change the
        // requests that are compared.
        for (const QString& key : VersionedSettings::instance().allKeys(QString(), VersionedSettings::CurrentVersionOnly))
            VersionedSettings::instance().remove(key, true);
        manufacturers.open(QIODevice::ReadOnly);
        library.loadManufacturers(&manufacturers);
    }

    // Starts the library and waits until its five start-up requests are answered.
    std::unique_ptr<OnlineFixtureLibrary> start(int timeoutMs = OnlineFixtureLibrary::DefaultTransferTimeoutMs)
    {
        // The library starts asking on its own once built, so the answers and local files have to
        // be ready before start() is called.
        auto online = std::make_unique<OnlineFixtureLibrary>(server.baseUrl(), QString(), QString(), downloads,
                                                             nullptr, timeoutMs);
        // Counts from an empty request list. A test that has already used the server must clear
        // the list first, or this wait ends at once.
        waitFor([&] { return server.requests.size() >= 5; });
        // Let the last replies reach the library.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return online;
    }

    QByteArray readFile(const QString& relative) const
    {
        // The relative paths begin with a slash and are appended as they are. The marker text
        // keeps a missing file apart from an empty one.
        QFile file(downloads + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void writeFile(const QString& relative, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(downloads + relative).absolutePath());
        QFile file(downloads + relative);
        // A failed ASSERT leaves this helper but not the calling test, which goes on without the
        // file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_folder;
    QString downloads;
    LoopbackServer server;
    FixtureLibrary library{QString(), QString(), QString()};
    // QBuffer keeps a pointer to the byte array, so the array is static and outlives it. The
    // manufacturer named ".." is there to give a folder name that would climb out of the downloads
    // folder.
    QBuffer manufacturers{[] {
        static QByteArray text("Acme Lights = 3\n.. = 6\n");
        return &text;
    }()};
};

TEST_F(OnlineFixtureLibraryTest, StartUpSendsStoredTagsOnlyForExistingCopies)
{
    // functions.txt has both a local copy and a stored tag, manufacturers.txt just a tag. Only the
    // first may be asked for conditionally: a 304 for a file that is not there would leave the
    // library without it.
    writeFile(QStringLiteral("/fixtures/functions.txt"), "old functions");
    VersionedSettings::instance().setValue(QStringLiteral("/fixtures/functions.txt"), QStringLiteral("\"f1\""));
    VersionedSettings::instance().setValue(QStringLiteral("/fixtures/manufacturers.txt"), QStringLiteral("\"m1\""));
    server.answers[V + "/fixtures/functions.txt"] = {304, {}, {}, false};
    // The stored tag is expected without the "-gzip" suffix, so "m2-gzip" is kept as "m2".
    server.answers[V + "/fixtures/manufacturers.txt"] = {200, "Acme Lights = 3\n", {{"ETag", "\"m2-gzip\""}}, false};
    server.answers[V + "/fixtures/colours.txt"] = {500, "broken", {}, false};
    // The server writes this value unchanged, so the line break splits it into two header lines
    // and the tag arrives without its closing quote.
    server.answers[V + "/fixtures/huecomponents.txt"] = {200, "hue", {{"ETag", "\"h\r\nX-Injected: 1\""}}, false};

    auto online = start();
    QSignalSpy errors(online.get(), &OnlineFixtureLibrary::onlineFixtureLibraryError);
    waitFor([] { return false; }, 100);

    ASSERT_EQ(server.requests.size(), 5u);
    const QStringList expected{V + "/fixtures/fixture_index.sqlite", V + "/fixtures/functions.txt",
                               V + "/fixtures/manufacturers.txt", V + "/fixtures/colours.txt",
                               V + "/fixtures/huecomponents.txt"};
    // The index is asked for first, then the four side files in this order.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(server.requests[i].path, expected[int(i)]);
    EXPECT_EQ(server.requests[1].ifNoneMatch, QByteArray("\"f1\""));
    EXPECT_EQ(server.requests[2].ifNoneMatch, QByteArray()) << "no local copy, so no tag";

    EXPECT_EQ(readFile(QStringLiteral("/fixtures/functions.txt")), QByteArray("old functions")) << "304 keeps it";
    EXPECT_EQ(readFile(QStringLiteral("/fixtures/manufacturers.txt")), QByteArray("Acme Lights = 3\n"));
    EXPECT_EQ(VersionedSettings::instance().value(QStringLiteral("/fixtures/manufacturers.txt")).toString(),
              QStringLiteral("\"m2\""));
    EXPECT_EQ(readFile(QStringLiteral("/fixtures/colours.txt")), QByteArray("<missing>"));
    // The gobos folder is made by the library itself, as no answer here delivers anything into it.
    EXPECT_TRUE(QDir(downloads + QStringLiteral("/gobos")).exists());
    EXPECT_FALSE(online->isIndexOpen()) << "the index answered 404";
    EXPECT_EQ(errors.count(), 0) << "neither a 404 for the index nor a side-file error is signalled";
}

TEST_F(OnlineFixtureLibraryTest, IndexErrorsAreSignalledAndNewIndexIsOpened)
{
    server.answers[V + "/fixtures/fixture_index.sqlite"] = {500, "down", {}, false};
    {
        OnlineFixtureLibrary online(server.baseUrl(), QString(), QString(), downloads);
        // The library is built directly and not through start(), so the spy is connected before
        // this test processes any events. The side files answer 404 here and add nothing to the
        // count of one.
        QSignalSpy errors(&online, &OnlineFixtureLibrary::onlineFixtureLibraryError);
        waitFor([&] { return errors.count() > 0; });
        EXPECT_EQ(errors.count(), 1);
    }

    // start() waits for five requests, and those of the first library would satisfy it too early.
    server.requests.clear();
    const QByteArray index = indexBytes(m_folder.path(), {{3, 1, 2, QStringLiteral("spot.txt")}});
    server.answers[V + "/fixtures/fixture_index.sqlite"] = {200, index, {{"ETag", "\"i1\""}}, false};
    auto online = start();
    waitFor([&] { return online->isIndexOpen(); });
    ASSERT_TRUE(online->isIndexOpen());
    ASSERT_EQ(online->fixtures().size(), 1u);
    EXPECT_EQ(online->fixtures()[0].fileName, QStringLiteral("spot.txt"));

    // An index reply whose body cannot be written leaves the old index open.
    server.answers[V + "/fixtures/fixture_index.sqlite"] = {200, QByteArray(), {{"ETag", "\"i2\""}}, false};
    server.requests.clear();
    online->requestFile(QStringLiteral("/fixtures/fixture_index.sqlite"), QString());
    waitFor([&] { return !server.requests.empty(); });
    // The request is recorded before its reply is handled, so the pause gives the library time to
    // act on the reply.
    waitFor([] { return false; }, 200);
    EXPECT_TRUE(online->isIndexOpen());
    EXPECT_EQ(online->fixtures().size(), 1u);
    // The tag "i2" must not be stored. Otherwise the next start would name an index that never
    // reached the disk, and a 304 would keep the old one for good.
    EXPECT_EQ(VersionedSettings::instance().value(QStringLiteral("/fixtures/fixture_index.sqlite")).toString(),
              QStringLiteral("\"i1\""));
}

TEST_F(OnlineFixtureLibraryTest, RedirectOutsideTheBaseIsAnError)
{
    // A second server on another port offers the same path. If the redirect were followed,
    // "foreign" would end up in the downloads folder.
    LoopbackServer elsewhere;
    elsewhere.answers[V + "/fixtures/functions.txt"] = {200, "foreign", {}, false};
    server.answers[V + "/fixtures/functions.txt"] = {
        302, {}, {{"Location", (elsewhere.baseUrl() + V + "/fixtures/functions.txt").toLatin1()}}, false};
    OnlineFixtureLibrary online(server.baseUrl(), QString(), QString(), downloads);
    QSignalSpy errors(&online, &OnlineFixtureLibrary::onlineFixtureLibraryError);
    waitFor([&] { return errors.count() > 0; });
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(readFile(QStringLiteral("/fixtures/functions.txt")), QByteArray("<missing>"));
}

TEST_F(OnlineFixtureLibraryTest, DownloadsOneDefinition)
{
    const QByteArray index = indexBytes(m_folder.path(), {{3, 1, 2, QStringLiteral("spot.txt")},
                                                          {3, 1, 3, QStringLiteral("../../escape.txt")},
                                                          {6, 1, 1, QStringLiteral("thing.txt")},
                                                          {7, 1, 1, QStringLiteral("other.txt")}});
    // The index is already on disk and the server answers 304, so the library has to open the
    // local copy.
    writeFile(QStringLiteral("/fixtures/fixture_index.sqlite"), index);
    server.answers[V + "/fixtures/fixture_index.sqlite"] = {304, {}, {}, false};
    server.answers[V + "/fixtures/acme_lights/spot.txt"] = {200, "fixture = Spot\n", {}, false};
    auto online = start();
    ASSERT_TRUE(online->isIndexOpen());
    QSignalSpy downloaded(online.get(), &OnlineFixtureLibrary::newFixtureDownloaded);
    server.requests.clear();

    const FixtureModelKey key(3, 1, 2);
    // The call returns after the transfer has ended. The key leads to the row with spot.txt, and
    // manufacturer 3 is called "Acme Lights" in the library, which gives the folder acme_lights.
    const QString path = online->downloadFixture(&library, &key, nullptr);
    EXPECT_EQ(path, downloads + QStringLiteral("/fixtures/acme_lights/spot.txt"));
    EXPECT_EQ(readFile(QStringLiteral("/fixtures/acme_lights/spot.txt")), QByteArray("fixture = Spot\n"));
    // The signal comes once and carries the same local path that the call returned.
    ASSERT_EQ(downloaded.count(), 1);
    EXPECT_EQ(downloaded.at(0).at(0).toString(), path);

    // No row, a file name that climbs out, a manufacturer folder that climbs out: no request.
    ASSERT_EQ(library.manufacturerName(6), QStringLiteral(".."));
    server.requests.clear();
    for (const FixtureModelKey& other : {FixtureModelKey(3, 9, 9), FixtureModelKey(3, 1, 3), FixtureModelKey(6, 1, 1)})
        EXPECT_TRUE(online->downloadFixture(&library, &other, nullptr).isEmpty());
    EXPECT_FALSE(QFile::exists(m_folder.filePath(QStringLiteral("escape.txt"))));
    // The name is put in lower case and its space becomes an underscore.
    EXPECT_EQ(OnlineFixtureLibrary::manufacturerFolder(QStringLiteral("Acme Lights")), QStringLiteral("acme_lights"));
}

TEST_F(OnlineFixtureLibraryTest, RepliesForPathsOutsideTheDownloadsFolderAreNotWritten)
{
    auto online = start();
    // In the downloads folder, three steps up from fixtures/a lead to the temporary folder itself,
    // so the file would land beside downloads. In the address, three steps up from
    // /fixture_library/v4/fixtures/a lead to /fixture_library.
    const QString climbing = QStringLiteral("/fixtures/a/../../../escaped.txt");
    // The network layer sends the path with its dots resolved; the reply still names the
    // path the library asked for, which is what a careless writer would join to its folder.
    server.answers[QStringLiteral("/fixture_library/escaped.txt")] = {200, "outside", {}, false};
    QDir().mkpath(downloads + QStringLiteral("/fixtures/a")); // so that the climbing path resolves
    QSignalSpy downloaded(online.get(), &OnlineFixtureLibrary::newFixtureDownloaded);
    server.requests.clear();
    online->requestFile(climbing, QString());
    waitFor([&] { return !server.requests.empty(); });
    waitFor([] { return false; }, 200);
    // The request does go out and is answered with 200, so it is the handling of the reply that
    // has to refuse the file.
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0].path, QStringLiteral("/fixture_library/escaped.txt"));
    EXPECT_EQ(downloaded.count(), 0);
    EXPECT_FALSE(QFile::exists(m_folder.filePath(QStringLiteral("escaped.txt"))));
    EXPECT_FALSE(QFile::exists(downloads + QStringLiteral("/escaped.txt")));
}

TEST_F(OnlineFixtureLibraryTest, FailedWriteTimeOutAndCancelGiveNoPath)
{
    const QByteArray index = indexBytes(m_folder.path(), {{3, 1, 2, QStringLiteral("spot.txt")}});
    writeFile(QStringLiteral("/fixtures/fixture_index.sqlite"), index);
    server.answers[V + "/fixtures/fixture_index.sqlite"] = {304, {}, {}, false};
    // The short time-out of 300 ms keeps the case with the silent server quick.
    auto online = start(300);
    const FixtureModelKey key(3, 1, 2);

    // The manufacturer folder cannot be made: a file stands in its place.
    writeFile(QStringLiteral("/fixtures/acme_lights"), "in the way");
    server.answers[V + "/fixtures/acme_lights/spot.txt"] = {200, "fixture = Spot\n", {}, false};
    QSignalSpy downloaded(online.get(), &OnlineFixtureLibrary::newFixtureDownloaded);
    // The transfer itself succeeds, but the file cannot be stored. The caller gets an empty path
    // and no signal is sent.
    EXPECT_TRUE(online->downloadFixture(&library, &key, nullptr).isEmpty());
    EXPECT_EQ(downloaded.count(), 0);
    // Removed so that the next case fails because of the silent server and not because of this
    // file.
    QFile::remove(downloads + QStringLiteral("/fixtures/acme_lights"));

    // A server that never answers: the transfer time-out ends the wait.
    server.answers[V + "/fixtures/acme_lights/spot.txt"].silent = true;
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(online->downloadFixture(&library, &key, nullptr).isEmpty());
    // The limit is far above 300 ms, so a slow machine does not fail the test, while an endless
    // wait would never get here.
    EXPECT_LT(timer.elapsed(), 10000);

    // Cancelling the progress handler aborts the wait (no time-out this time).
    auto patient = std::make_unique<OnlineFixtureLibrary>(server.baseUrl(), QString(), QString(), downloads);
    ProgressHandler progress([](uint64_t, uint64_t, void*) {}, nullptr, nullptr);
    // Cancelled from within the wait, as soon as it runs.
    QTimer::singleShot(0, [&progress] { progress.cancel(); });
    timer.restart();
    // The path is still set to silent and this library uses the default time-out. The timer above
    // can fire because the wait inside the call runs the event loop.
    EXPECT_TRUE(patient->downloadFixture(&library, &key, &progress).isEmpty());
    EXPECT_LT(timer.elapsed(), 10000);
    // Checked once for the three attempts: none of them may leave a file, not even a partial one.
    EXPECT_FALSE(QFile::exists(downloads + QStringLiteral("/fixtures/acme_lights/spot.txt")));
}

TEST_F(OnlineFixtureLibraryTest, WithoutAnAddressItAsksNoServerAndReportsNothing)
{
    writeFile(QStringLiteral("/fixtures/functions.txt"), "old functions");
    OnlineFixtureLibrary online(QString(), QString(), QString(), downloads);
    QSignalSpy errors(&online, &OnlineFixtureLibrary::onlineFixtureLibraryError);
    // Gives anything the constructor may have queued a chance to run before the checks.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(errors.count(), 0);
    // With no address to ask, the copy from an earlier download must stay as it is.
    EXPECT_EQ(readFile(QStringLiteral("/fixtures/functions.txt")), "old functions");
}

} // namespace online_fixture_library_test
