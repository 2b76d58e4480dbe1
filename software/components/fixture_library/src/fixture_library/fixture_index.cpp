/*
 * Reads the fixture index from an SQLite file over a Qt connection that belongs to one object.
 * open() registers the connection and tries it with a small query; the reading methods fetch it
 * again by name and answer empty when it is not open. No database handle is kept as a member, so
 * the connection name is what ties the methods together. A failed query leaves its message in
 * m_errorText, which open() clears.
 */
#include "fixture_library/fixture_index.h"

#include "fixture_library/fixture_library_files.h"

#include <atomic>

#include <QtCore/QFileInfo>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

namespace {

// Gives each object its own connection name, also when objects are created on different threads.
// Qt replaces an existing connection when the same name is added again.
std::atomic<int> nextConnection{0};

} // namespace

FixtureIndex::FixtureIndex()
    : m_connectionName(QStringLiteral("fixture_index_%1").arg(nextConnection.fetch_add(1)))
{
}

FixtureIndex::~FixtureIndex()
{
    close();
}

bool FixtureIndex::open(const QString& path)
{
    // Frees the name before it is used again. A failed open therefore leaves the index closed and
    // not on the previous file.
    close();
    m_errorText.clear();
    if (!QFileInfo(path).isFile()) {
        m_errorText = QStringLiteral("Failed to open the Fixture Database located at %1").arg(path);
        return false;
    }
    {
        // The handle and the query live in this inner block so that both are gone before close()
        // removes the connection; Qt warns when a connection is removed while still in use.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        database.setDatabaseName(path);
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (database.open()) {
            // A file that is no SQLite database only fails on its first query.
            QSqlQuery probe(database);
            if (probe.exec(QStringLiteral("SELECT count(*) FROM fixtures")))
                return true;
            m_errorText = QStringLiteral("SQL query failed: %1").arg(probe.lastError().text());
        } else {
            m_errorText = QStringLiteral("Failed to open the Fixture Database located at %1").arg(path);
        }
    }
    close();
    return false;
}

void FixtureIndex::close()
{
    // Makes a repeated call harmless, since open() and the destructor both call this without
    // asking.
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        // The false fetches the connection without opening it.
        QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool FixtureIndex::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && QSqlDatabase::database(m_connectionName, false).isOpen();
}

std::vector<FixtureIndexRow> FixtureIndex::fixtures()
{
    std::vector<FixtureIndexRow> rows;
    // An empty result can also mean a closed index or a failed query; only the failed query sets
    // the error text.
    if (!isOpen())
        return rows;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(QStringLiteral("SELECT manuId, modelId, modeId, name, filename, revision, generatorRev, class, "
                                   "modeName FROM fixtures"))) {
        m_errorText = QStringLiteral("SQL query failed: %1").arg(query.lastError().text());
        return rows;
    }
    while (query.next()) {
        FixtureIndexRow row;
        // The numbers follow the column order of the SELECT above, so both must change together.
        row.manufacturerId = query.value(0).toUInt();
        row.modelId = query.value(1).toUInt();
        row.modeId = query.value(2).toUInt();
        row.name = query.value(3).toString();
        row.fileName = query.value(4).toString();
        row.revision = query.value(5).toLongLong();
        row.generatorRevision = query.value(6).toLongLong();
        row.modelClass = query.value(7).toInt();
        row.modeName = query.value(8).toString();
        rows.push_back(std::move(row));
    }
    return rows;
}

QString FixtureIndex::fileName(const FixtureModelKey& key)
{
    if (!isOpen())
        return QString();
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QString::fromLatin1(FixtureLibraryFiles::fixtureFileQuery));
    // Values are bound by position, so these calls must keep the order of the placeholders in the
    // query.
    query.addBindValue(uint(key.manufacturerId()));
    query.addBindValue(uint(key.modelId()));
    query.addBindValue(uint(key.modeId()));
    if (!query.exec()) {
        m_errorText = QStringLiteral("SQL query failed: %1").arg(query.lastError().text());
        return QString();
    }
    return query.next() ? query.value(0).toString() : QString();
}

QString FixtureIndex::definitionFile(const QString& localRoot, const FixtureModelKey& key)
{
    const QString name = fileName(key);
    if (name.isEmpty())
        return QString();
    return FixtureLibraryFiles::definitionFilePath(localRoot, name).value_or(QString());
}
