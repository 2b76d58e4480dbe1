#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTranslator>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "output/built_in_tables.h"
#include "output/crossfade_path.h"
#include "output/fx_table.h"

namespace built_in_table_names_test {

// Answers every text of every context, so any translation at creation would show.
class EverythingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        return QStringLiteral("translated ") + QString::fromUtf8(sourceText);
    }
};

class BuiltInTableNames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Archive::DatabaseDescriptor descriptor;
        descriptor.name = QStringLiteral("BuiltInNames");
        m_databaseId = Archive::createDatabase(descriptor, {{32, Archive::ArrayDescriptor::Binary, QStringLiteral("crossfadepath"), 64},
                                                            {33, Archive::ArrayDescriptor::Binary, QStringLiteral("fxtable"), 64}});
    }
    void TearDown() override { Archive::destroyDatabase(m_databaseId); }

    Archive::DatabaseId m_databaseId = Archive::NO_DATABASE;
};

// The names are the program's own texts whatever language the interface is in: they are
// fixed at start-up, before a translator exists.
TEST_F(BuiltInTableNames, NewProjectsStoreTheUntranslatedNames)
{
    EverythingTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    {
        Archive::EditContext context(m_databaseId);
        CrossfadePath::createBuiltIns(m_databaseId);
        FxTable::createBuiltIns(m_databaseId);
        context.commit();
    }
    QCoreApplication::removeTranslator(&translator);

    const char* crossfadePaths[] = {"Default",      "Linear",     "Start",        "End",        "Braked",
                                    "Accelerated",  "Damped",     "Overshoot",    "Col At Start", "Col At End",
                                    "Int At Start", "Int At End", "Colour First", "Intensity First"};
    ASSERT_EQ(BuiltInTables::crossfadePathNames().size(), std::size(crossfadePaths));
    for (int id = 0; id < int(std::size(crossfadePaths)); ++id) {
        EXPECT_STREQ(BuiltInTables::crossfadePathNames()[std::size_t(id)], crossfadePaths[id]);
        EXPECT_EQ(Archive::get<CrossfadePath>(Archive::ObjectId(id), m_databaseId)->name,
                  QString::fromLatin1(crossfadePaths[id]));
    }
    const char* effectTables[] = {"None", "Square", "Triangle", "Sawtooth", "Sine", "Cosine"};
    for (int id = 0; id < BuiltInTables::FX_TABLE_COUNT; ++id) {
        const QString expected = id < 6 ? QString::fromLatin1(effectTables[id]) : QString();
        EXPECT_EQ(Archive::get<FxTable>(Archive::ObjectId(id), m_databaseId)->name, expected) << id;
    }
    EXPECT_STREQ(BuiltInTables::CROSSFADE_PATH_NAME_CONTEXT, "XFade Path");
    EXPECT_STREQ(BuiltInTables::FX_TABLE_NAME_CONTEXT, "Effect shape name");
}

} // namespace built_in_table_names_test
