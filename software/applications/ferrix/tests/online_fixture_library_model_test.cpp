/*
 * Serves a small SQLite index from a loopback HTTP server, lets an OnlineFixtureLibrary download
 * it, and checks the tree model that compares the offered rows with a local library. Each test
 * picks its index rows and hands them to build(), which writes the index, starts the download,
 * waits for it to open and then creates the model. The request handler and build() share the index
 * bytes, so these must be filled before the online library starts. Expected trees are written as
 * one line of text by outline(), and tick states are read as plain numbers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "fixture_library/fixture_library.h"
#include "fixture_library/online_fixture_library.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "loopback_http_server.h"
#include "models/fixture_library_sort_filter_model.h"
#include "models/online_fixture_library_model.h"

namespace online_fixture_library_model_test {

using namespace FixtureLibraryRole;

// The request handler compares this with the whole request target, so a different path or an added
// query gets a 404 and the index never opens.
const QString IndexPath = QStringLiteral("/fixture_library/v4/fixtures/fixture_index.sqlite");
// Key in the versioned settings whose value is saved before each test and put back afterwards, so
// that a run leaves the stored settings as they were.
const QString IndexSetting = QStringLiteral("/fixtures/fixture_index.sqlite");

// manuId, modelId, modeId, name, filename, revision, generatorRev, class, modeName
using IndexRow = std::tuple<int, int, int, QString, QString, int, int, int, QString>;

// Returns the raw bytes of a real SQLite file holding the given rows. The file name is fixed, so a
// second call with the same folder would find the table already there and fail at CREATE TABLE.
QByteArray indexBytes(const QString& folder, const std::vector<IndexRow>& rows)
{
    const QString path = folder + QStringLiteral("/served_index.sqlite");
    // A named connection keeps this writer apart from the default connection and from others open
    // in the process.
    const QString connection = QStringLiteral("online_model_test_writer");
    {
        // The database and query objects live in an inner block because
        // QSqlDatabase::removeDatabase expects that nothing still uses the connection. Without the
        // block Qt would warn and leave the query unusable.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(QStringLiteral("CREATE TABLE fixtures (manuId INTEGER, modelId INTEGER, modeId INTEGER, "
                                              "name TEXT, filename TEXT, revision INTEGER, generatorRev INTEGER, "
                                              "class INTEGER, modeName TEXT)")));
        for (const auto& [manu, model, mode, name, file, revision, generator, modelClass, modeName] : rows) {
            query.prepare(QStringLiteral("INSERT INTO fixtures VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            // Values are bound by position, so this order has to match both the columns of CREATE
            // TABLE and the fields of IndexRow.
            for (const QVariant& value : {QVariant(manu), QVariant(model), QVariant(mode), QVariant(name), QVariant(file),
                                          QVariant(revision), QVariant(generator), QVariant(modelClass),
                                          QVariant(modeName)})
                query.addBindValue(value);
            EXPECT_TRUE(query.exec());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

class OnlineFixtureLibraryModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The invalid QVariant is the default, so an absent setting can be told from a stored one.
        // TearDown relies on that to choose between writing the old value and removing the key.
        m_formerTag = VersionedSettings::instance().value(IndexSetting, QVariant(), false);
        library.addManufacturer({3, FixtureLibraryTypes::Manufacturer::NO_ESTA_ID, QStringLiteral("Acme Lights")});
        library.addManufacturer({7, FixtureLibraryTypes::Manufacturer::NO_ESTA_ID, QStringLiteral("Brightline")});
        // Against Offer these three give one of each result: 3/1/0 is offered as 4/2 and is newer,
        // 3/1/1 as 4/1 and is not, and 3/2/0 has local revision 0xFFFF, which counts as older.
        // Mode 3/1/2 gets no local copy.
        addLocal(FixtureModelKey(3, 1, 0), 3, 2);
        addLocal(FixtureModelKey(3, 1, 1), 3, 2);
        addLocal(FixtureModelKey(3, 2, 0), 0xFFFF, 0);
        // The handler reads the index member when a request arrives, not when it is installed,
        // which is why build() can fill it later.
        server.setHandler([this](net_test::ReceivedRequest& request) {
            if (QString::fromLatin1(request.target) == IndexPath)
                request.respond(200, index);
            else if (request.target.endsWith("/acme_lights/spot16.txt"))
                request.respond(200, "fixture = Spot\n");
            else
                request.respond(404);
        });
    }
    void TearDown() override
    {
        online.reset();
        if (m_formerTag.isValid())
            VersionedSettings::instance().setValue(IndexSetting, m_formerTag);
        else
            VersionedSettings::instance().remove(IndexSetting, false);
    }

    // Stores a one-element model as a downloaded local copy. The revision goes into
    // spec.personality. The name starts with "Local", so a tree that took its text from the local
    // library instead of the index would fail the outline check.
    void addLocal(const FixtureModelKey& key, uint16_t revision, uint16_t generator)
    {
        FixtureModel model;
        model.spec.key = key;
        model.spec.name = QStringLiteral("Local %1").arg(key.value());
        model.spec.personality = revision;
        model.spec.generator = generator;
        model.elements.resize(1);
        model.elements[0].patchPoints = {{0, 4}};
        library.addFixtureModel(model, LibrarySource::Downloaded, QString());
    }

    // Starts the online library against the loopback server and builds the model once the
    // downloaded index is open.
    OnlineFixtureLibraryModel& build(const std::vector<IndexRow>& rows)
    {
        // Must come before the online library is created, since a request served earlier would be
        // answered with empty bytes.
        index = indexBytes(m_folder.path(), rows);
        online = std::make_unique<OnlineFixtureLibrary>(QStringLiteral("http://127.0.0.1:%1").arg(server.port()),
                                                        QString(), QString(), m_folder.filePath(QStringLiteral("dl")));
        QElapsedTimer timer;
        timer.start();
        // The download needs the event loop, so events are handled here until the index opens or
        // ten seconds have passed. On a timeout the expectation below fails, but the build still
        // goes on.
        while (!online->isIndexOpen() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(online->isIndexOpen());
        model = std::make_unique<OnlineFixtureLibraryModel>(&library, online.get());
        // The tester stays attached while the test runs, so broken signals or indexes during later
        // setData calls also end the run, not just those found at construction.
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        return *model;
    }

    // "name [file, update] {children}" for every row.
    static QString outline(const QAbstractItemModel& model, const QModelIndex& parent = {})
    {
        QStringList parts;
        for (int row = 0; row < model.rowCount(parent); ++row) {
            // Children hang on column 0, so this index serves both as the text and as the parent
            // for the recursion.
            const QModelIndex at = model.index(row, 0, parent);
            QString text = at.data().toString();
            const QString file = model.index(row, 1, parent).data().toString();
            const QString update = model.index(row, 2, parent).data().toString();
            // Brackets appear when either column has text. An offered mode without a local copy
            // therefore reads "[spot_basic.txt, ]", while manufacturers and models with several
            // modes show just their name.
            if (!file.isEmpty() || !update.isEmpty())
                text += QStringLiteral(" [%1, %2]").arg(file, update);
            if (model.rowCount(at) > 0)
                text += QStringLiteral(" {") + outline(model, at) + QLatin1Char('}');
            parts.append(text);
        }
        return parts.join(QStringLiteral("; "));
    }

    // Gives 0 for unticked, 1 for partly ticked and 2 for ticked. A missing value also reads as 0.
    static uint state(const QModelIndex& index) { return index.data(Qt::CheckStateRole).toUInt(); }

    QTemporaryDir m_folder;
    QVariant m_formerTag;
    FixtureLibrary library{QString(), QString(), QString()};
    net_test::LoopbackHttpServer server;
    QByteArray index;
    std::unique_ptr<OnlineFixtureLibrary> online;
    std::unique_ptr<OnlineFixtureLibraryModel> model;
    // Declared after the model, so it is destroyed before the model it watches.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// The last row belongs to model 3/1 but follows a row of another manufacturer, so gathering modes
// cannot rely on neighbouring rows. Wash and Bar have a single mode each.
const std::vector<IndexRow> Offer = {
    {3, 1, 0, "Spot 16bit", "spot16.txt", 4, 2, 4, "16bit"},
    {3, 1, 1, "Spot 8bit", "spot8.txt", 4, 1, 4, "8bit"},
    {3, 2, 0, "Wash", "wash.txt", 1, 0, 2, ""},
    {7, 1, 0, "Bar", "bar.txt", 1, 0, 3, "Standard"},
    {3, 1, 2, "Spot Basic", "spot_basic.txt", 1, 0, 5, "Basic"},
};

TEST_F(OnlineFixtureLibraryModelTest, ModesGatherUnderTheirModelAndLocalCopiesAreCompared)
{
    OnlineFixtureLibraryModel& tree = build(Offer);
    // The three Spot names shrink to their shared "Spot" with the mode names below it. A model
    // with one mode stays a single row, so Bar does not show its mode name "Standard".
    EXPECT_EQ(outline(tree), QStringLiteral("Acme Lights {Spot {16bit [spot16.txt, Local*]; 8bit [spot8.txt, Local]; "
                                            "Basic [spot_basic.txt, ]}; Wash [wash.txt, Local*]}; "
                                            "Brightline {Bar [bar.txt, ]}"));
    EXPECT_EQ(tree.columnCount(), 3);
    EXPECT_EQ(tree.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Fixtures"));
    // Asked with the vertical orientation on purpose: the titles do not depend on it.
    EXPECT_EQ(tree.headerData(1, Qt::Vertical).toString(), QStringLiteral("File Name"));
    EXPECT_EQ(tree.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Update Available"));

    const QModelIndex acme = tree.index(0, 0);
    const QModelIndex spot = tree.index(0, 0, acme);
    const QModelIndex sixteen = tree.index(0, 0, spot);
    // In this model ItemTypeRole tells whether an update is available and FavouriteRole gives the
    // mode name.
    EXPECT_EQ(sixteen.data(FixtureModelKeyRole).value<FixtureModelKey>(), FixtureModelKey(3, 1, 0));
    EXPECT_TRUE(sixteen.data(ItemTypeRole).toBool()) << "update available";
    EXPECT_EQ(sixteen.data(FavouriteRole).toString(), QStringLiteral("16bit"));
    EXPECT_EQ(sixteen.data(ModelClassRole).value<FixModelClass>(), FixModelClass(4));
    EXPECT_FALSE(sixteen.data(PatchGroupCountRole).isValid());
    EXPECT_EQ(sixteen.data(LibrarySourceRole).toInt(), 0);
    EXPECT_FALSE(spot.data(ItemTypeRole).toBool()) << "a model row has no update of its own";
    EXPECT_EQ(tree.index(1, 0, spot).data(ModelClassRole).value<FixModelClass>(), FixModelClass(4));
    EXPECT_EQ(tree.index(2, 0, spot).data(ModelClassRole).value<FixModelClass>(), FixModelClass(5));

    // Just column 0 can be ticked, which matches setData refusing the other columns.
    EXPECT_EQ(tree.flags(acme), Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled |
                                    Qt::ItemIsAutoTristate);
    EXPECT_EQ(tree.flags(tree.index(0, 1, spot)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(tree.flags(QModelIndex()), Qt::NoItemFlags);

    FixtureLibrarySortFilterModel proxy(&tree);
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(proxy.rowCount(), 2);
}

TEST_F(OnlineFixtureLibraryModelTest, RevisionRulesDecideWhetherTheOnlineCopyIsNewer)
{
    // The online copy counts as newer when neither number is lower and at least one is higher: 4/2
    // beats 3/2, but 4/1 does not, because its generator went back. A local 0xFFFF in either
    // number makes even 1/0 an update.
    struct Case
    {
        uint16_t localRevision, localGenerator;
        int revision, generator;
        const char* expected;
    } cases[] = {
        {3, 2, 4, 2, "Local*"}, {3, 2, 4, 1, "Local"},  {3, 2, 3, 3, "Local*"}, {3, 2, 3, 2, "Local"},
        {3, 2, 2, 9, "Local"},  {0xFFFF, 2, 1, 0, "Local*"}, {3, 0xFFFF, 1, 0, "Local*"},
    };
    std::vector<IndexRow> rows;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each case gets its own model number from 10 up with the single mode 0, so it becomes one
        // row directly under the manufacturer and row i belongs to case i.
        addLocal(FixtureModelKey(7, 10 + uint32_t(i), 0), cases[i].localRevision, cases[i].localGenerator);
        rows.emplace_back(7, 10 + int(i), 0, QStringLiteral("T%1").arg(i), QStringLiteral("t%1.txt").arg(i),
                          cases[i].revision, cases[i].generator, 1, QString());
    }
    // Offered without a local copy, so its update text must be empty. It comes last by model
    // number 30, although its name sorts before "T0".
    rows.emplace_back(7, 30, 0, QStringLiteral("Remote only"), QStringLiteral("r.txt"), 1, 0, 1, QString());
    OnlineFixtureLibraryModel& tree = build(rows);
    // Manufacturer 7 is the first row here: Acme has local models but nothing in this index, so it
    // gets no row.
    const QModelIndex maker = tree.index(0, 0);
    ASSERT_EQ(tree.rowCount(maker), int(std::size(cases)) + 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(tree.index(int(i), 2, maker).data().toString(), QString::fromLatin1(cases[i].expected)) << "case " << i;
    EXPECT_EQ(tree.index(int(std::size(cases)), 2, maker).data().toString(), QString());
}

TEST_F(OnlineFixtureLibraryModelTest, TickingPropagatesDownAndUpAndReportsTheWholeState)
{
    OnlineFixtureLibraryModel& tree = build(Offer);
    QSignalSpy all(&tree, &OnlineFixtureLibraryModel::allItemsCheckedStateChanged);
    const QModelIndex acme = tree.index(0, 0);
    const QModelIndex brightline = tree.index(1, 0);
    const QModelIndex spot = tree.index(0, 0, acme);

    EXPECT_FALSE(tree.setData(tree.index(0, 1, spot), 2, Qt::CheckStateRole)) << "only column 0";
    EXPECT_EQ(state(tree.index(0, 0, spot)), 0u);
    EXPECT_FALSE(tree.setData(spot, 2, Qt::EditRole));

    // Ticking one of three modes makes Spot, Acme and the whole tree partly ticked, and the whole
    // state is reported once, as 1.
    EXPECT_TRUE(tree.setData(tree.index(1, 0, spot), 2, Qt::CheckStateRole));
    EXPECT_EQ(state(spot), 1u);
    EXPECT_EQ(state(acme), 1u);
    ASSERT_EQ(all.count(), 1);
    EXPECT_EQ(all[0][0].toUInt(), 1u);

    // Ticks everything under Acme. The whole state stays 1, so no second signal is due until
    // Brightline is ticked too.
    EXPECT_TRUE(tree.setData(acme, 2, Qt::CheckStateRole));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(state(tree.index(row, 0, spot)), 2u) << row;
    EXPECT_EQ(state(spot), 2u);
    EXPECT_EQ(state(tree.index(1, 0, acme)), 2u);
    EXPECT_EQ(all.count(), 1) << "Brightline is still unticked";
    EXPECT_TRUE(tree.setData(brightline, 2, Qt::CheckStateRole));
    ASSERT_EQ(all.count(), 2);
    EXPECT_EQ(all[1][0].toUInt(), 2u);
    EXPECT_EQ(tree.allItemsCheckState(), 2u);

    tree.setAllItemsCheckState(0);
    EXPECT_EQ(state(acme), 0u);
    EXPECT_EQ(state(tree.index(2, 0, spot)), 0u);
    EXPECT_EQ(state(tree.index(0, 0, brightline)), 0u);
    EXPECT_EQ(tree.allItemsCheckState(), 0u);

    // From nothing ticked, one manufacturer makes the state "some", even the only one.
    all.clear();
    EXPECT_TRUE(tree.setData(brightline, 2, Qt::CheckStateRole));
    ASSERT_EQ(all.count(), 1);
    EXPECT_EQ(all[0][0].toUInt(), 1u);
}

TEST_F(OnlineFixtureLibraryModelTest, ATickedRowsKeyDownloadsItsDefinitionFromTheServer)
{
    OnlineFixtureLibraryModel& tree = build(Offer);
    const QModelIndex sixteen = tree.index(0, 0, tree.index(0, 0, tree.index(0, 0)));
    EXPECT_TRUE(tree.setData(sixteen, 2, Qt::CheckStateRole));
    // Kept in a named variable because downloadFixture takes the key by pointer.
    const auto key = sixteen.data(FixtureModelKeyRole).value<FixtureModelKey>();
    const QString path = online->downloadFixture(&library, &key, nullptr);
    // The folder is the manufacturer's name in lower case with an underscore, and the file name
    // comes from the index row. The handler answers that ending with a definition and other
    // targets with 404.
    EXPECT_TRUE(path.endsWith(QStringLiteral("/fixtures/acme_lights/spot16.txt"))) << path.toStdString();
}

} // namespace online_fixture_library_model_test
