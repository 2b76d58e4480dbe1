#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QString>

#include "output/fixture_model_key.h"

// One row of the library server's index: a fixture type that can be downloaded.
struct FixtureIndexRow
{
    uint32_t manufacturerId = 0;
    uint32_t modelId = 0;
    uint32_t modeId = 0;
    QString name;
    QString fileName;
    int64_t revision = 0;
    int64_t generatorRevision = 0;
    int modelClass = 0;
    QString modeName;
};

// The index "fixture_index.sqlite" of the library server (table "fixtures"). It is opened
// read-only on a connection of its own, so that no other user of Qt's default connection
// is disturbed, and every value reaches SQL as a bound parameter.
class FixtureIndex
{
public:
    FixtureIndex();
    ~FixtureIndex();

    FixtureIndex(const FixtureIndex&) = delete;
    FixtureIndex& operator=(const FixtureIndex&) = delete;

    // False with the error text set when the file is missing or is no readable index.
    bool open(const QString& path);
    void close();
    bool isOpen() const;
    const QString& errorText() const { return m_errorText; }
    const QString& connectionName() const { return m_connectionName; }

    // Every row, in the table's order; empty when the index is not open.
    std::vector<FixtureIndexRow> fixtures();
    // The definition file of a key as the index names it; empty when none.
    QString fileName(const FixtureModelKey& key);
    // The same placed in the definition folder under the library's local root; empty when
    // none, or when the index names a file outside that folder.
    QString definitionFile(const QString& localRoot, const FixtureModelKey& key);

private:
    QString m_connectionName;
    QString m_errorText;
};
