/*
 * Checks that the list model over a preset library answers its roles from the entries, follows the
 * library's signals row by row, and works below a proxy that sorts by name and filters by checked
 * tags. A test fills a NamedLibrary, builds LibraryModel on it by reference and, where needed,
 * sets the proxy and the tag model on top; the library is declared first so that it outlives them.
 * Later changes to the library travel through its signals to the model and from there to the
 * proxy. A QAbstractItemModelTester in fatal mode watches along the way, so a broken sequence of
 * row signals ends the run even where no expectation looks.
 */
#include <gtest/gtest.h>

#include <QtCore/QStringListModel>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "preset_library/library_sort_filter_model.h"
#include "preset_library/preset_tag_model.h"
#include "ru_dev/presets/preset_library.h"
#include "ru_dev/presets/preset_library_model.h"

namespace preset_library_model_test {

using PresetTemplates::LibraryModel;
using PresetTemplates::LibrarySortFilterModel;
using PresetTemplates::TagModel;

// Describes a template by name, tags and kind; it makes no instances, so entries have no icon.
class NamedFactory : public PresetTemplates::FactoryInterface
{
public:
    NamedFactory(QString name, QStringList categories, int kind)
        : m_name(std::move(name)), m_categories(std::move(categories)), m_kind(kind)
    {
    }
    // Reads through the pointer and not from m_name, so the answer changes as soon as a test
    // redirects m_nameSource. No signal goes with that; the test has to announce it.
    QString name() const override { return *m_nameSource; }
    QStringList categories() const override { return m_categories; }
    int kind() const override { return m_kind; }
    std::unique_ptr<PresetTemplates::AbstractPresetTemplate> create(const PresetTemplates::Library&) const override
    {
        return nullptr;
    }
    // Renaming goes through the pointer so that a test can rename an entry in place.
    QString* m_nameSource = &m_name;

private:
    QString m_name;
    QStringList m_categories;
    int m_kind;
};

// Fills itself with NamedFactory entries and lets a test emit the change signals by hand,
// separately from the change itself.
class NamedLibrary : public PresetTemplates::Library
{
public:
    QUuid defaultPresetTemplate() const override { return {}; }

    // Returns the factory so that a test can alter it later, or null if the entry is refused. The
    // entry owns the factory, so the pointer is good only as long as the entry stays in the
    // library.
    NamedFactory* add(const QString& name, const QStringList& categories = {}, int kind = 7,
                      PresetTemplates::PresetTemplateId number = PresetTemplates::NO_TEMPLATE_ID)
    {
        auto factory = std::make_unique<NamedFactory>(name, categories, kind);
        NamedFactory* raw = factory.get();
        // The uuid is derived from the name and the current size, so it is the same in each run,
        // and equal names added in a row still differ: "Chase" hashes "Chase0" as the first entry
        // and "Chase1" as the second.
        const QUuid id = QUuid::createUuidV5(QUuid(), name + QString::number(size()));
        return insertEntry({number, {}, id, std::move(factory), {}}) ? raw : nullptr;
    }
    void remove(std::size_t index) { removeEntry(id(index)); }
    void announceRename() { emit presetDataChanged(); }
    void announceNumbers() { emit idsChanged(); }
};

QStringList displayed(const QAbstractItemModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, 0).data().toString();
    return names;
}

TEST(PresetLibraryModel, RolesAnswerFromTheEntryAndNothingElse)
{
    NamedLibrary library;
    library.add(QStringLiteral("Chase"), {QStringLiteral("Fire")}, 7, 5);
    library.add(QStringLiteral("Clip"), {}, 200, 9);
    LibraryModel model(library);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex chase = model.index(0, 0);
    EXPECT_EQ(chase.data(Qt::DisplayRole).toString(), QStringLiteral("Chase"));
    // Only the type is compared. NamedFactory makes no instance, so there is no picture to check,
    // but the role must carry a QIcon all the same.
    EXPECT_EQ(chase.data(Qt::DecorationRole).userType(), QMetaType::QIcon);
    // The model's own roles count on from Qt::UserRole, which is 256: 257 is the template number,
    // 258 the categories, 259 the kind. The literals pin these values, and 260 below is the first
    // role without an answer.
    EXPECT_EQ(chase.data(257).toInt(), 5);
    EXPECT_EQ(chase.data(258).toStringList(), QStringList{QStringLiteral("Fire")});
    EXPECT_EQ(chase.data(259).toInt(), 7);
    EXPECT_EQ(model.index(1, 0).data(259).toInt(), 200);
    EXPECT_FALSE(chase.data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(chase.data(260).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());
    EXPECT_EQ(model.flags(chase), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);

    EXPECT_EQ(model.indexOfPresetTemplate(9), model.index(1, 0));
    // No entry has the number 6, which lies between 5 and 9; the lookup must not settle for a
    // neighbour.
    EXPECT_FALSE(model.indexOfPresetTemplate(6).isValid());
}

TEST(PresetLibraryModel, FollowsInsertionsRemovalsAndDataChanges)
{
    NamedLibrary library;
    library.add(QStringLiteral("Chase"));
    library.add(QStringLiteral("Halo"));
    LibraryModel model(library);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&model, &LibraryModel::rowsInserted);
    QSignalSpy removed(&model, &LibraryModel::rowsRemoved);
    QSignalSpy changed(&model, &LibraryModel::dataChanged);

    // An imported clip comes at the end, one row.
    NamedFactory* clip = library.add(QStringLiteral("Sunset.mp4"), {}, 200);
    ASSERT_EQ(inserted.size(), 1);
    // The signal's arguments are parent, first row and last row. Two rows existed before, so the
    // new one is row 2 at both ends.
    EXPECT_EQ(inserted[0][1].toInt(), 2);
    EXPECT_EQ(inserted[0][2].toInt(), 2);
    EXPECT_EQ(model.index(2, 0).data().toString(), QStringLiteral("Sunset.mp4"));

    // A rename refreshes every row with all roles.
    QString renamed = QStringLiteral("Dawn.mp4");
    // The factory now points at this local string, so it must live until the last name is read
    // below.
    clip->m_nameSource = &renamed;
    library.announceRename();
    library.announceNumbers();
    // A change of numbers is reported just like a rename, one signal each. The empty role list
    // checked in the loop is Qt's way of saying that any role may have changed.
    ASSERT_EQ(changed.size(), 2);
    for (const QList<QVariant>& change : changed) {
        EXPECT_EQ(change[0].toModelIndex(), model.index(0, 0));
        EXPECT_EQ(change[1].toModelIndex(), model.index(2, 0));
        EXPECT_TRUE(change[2].value<QList<int>>().isEmpty());
    }
    EXPECT_EQ(model.index(2, 0).data().toString(), QStringLiteral("Dawn.mp4"));

    library.remove(0);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 0);
    EXPECT_EQ(displayed(model), (QStringList{QStringLiteral("Halo"), QStringLiteral("Dawn.mp4")}));
}

TEST(PresetLibraryModel, ProxySortsByNaturalNameOrder)
{
    // Plain character order would put "Chase 10" before "Chase 9", since '1' sorts below '9';
    // digits have to be compared as whole numbers. In the last case a name that begins another one
    // comes before it.
    struct Case
    {
        QStringList names;
        QStringList sorted;
    } cases[] = {
        {{"Chase 10", "Chase 9", "Chase 1"}, {"Chase 1", "Chase 9", "Chase 10"}},
        {{"halo", "Aurora", "Brimstone"}, {"Aurora", "Brimstone", "halo"}},
        {{"Chase 9 Fast", "Chase", "Chase 9"}, {"Chase", "Chase 9", "Chase 9 Fast"}},
    };
    for (const Case& c : cases) {
        NamedLibrary library;
        for (const QString& name : c.names)
            library.add(name);
        LibraryModel model(library);
        LibrarySortFilterModel proxy;
        proxy.setSourceModel(&model);
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_EQ(displayed(proxy), c.sorted) << c.names.join(',').toStdString();

    }

    // A new entry is placed by name.
    NamedLibrary library;
    library.add(QStringLiteral("Chase 10"));
    library.add(QStringLiteral("Chase 9"));
    LibraryModel model(library);
    LibrarySortFilterModel proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Both entries are appended to the source, as rows 2 and 3, after the proxy was attached. The
    // proxy must move them to its last and first row without being asked to sort again.
    library.add(QStringLiteral("Chase 95"));
    library.add(QStringLiteral("Chase 0"));
    EXPECT_EQ(displayed(proxy), (QStringList{"Chase 0", "Chase 9", "Chase 10", "Chase 95"}));
}

TEST(PresetLibraryModel, CheckedTagsMustAllBeAmongTheCategories)
{
    NamedLibrary library;
    library.add(QStringLiteral("Blaze"), {"Fire", "Nature", "Organic"});
    library.add(QStringLiteral("Ember"), {"Fire"});
    library.add(QStringLiteral("Forest"), {"Nature"});
    library.add(QStringLiteral("Clip"), {}, 200);
    LibraryModel model(library);
    TagModel tags;
    tags.setTags(library.allCategories());
    LibrarySortFilterModel proxy;
    proxy.setSourceModel(&model);
    proxy.setTagModel(&tags);
    QAbstractItemModelTester tagTester(&tags, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Checked tags are joined by "and": Fire alone shows Blaze and Ember, Fire with Nature leaves
    // Blaze, which has both. With nothing checked Clip appears too, although it has no category.
    struct Case
    {
        QStringList checked;
        QStringList shown;
    } cases[] = {
        {{}, {"Blaze", "Clip", "Ember", "Forest"}},
        {{"Fire"}, {"Blaze", "Ember"}},
        {{"Fire", "Nature"}, {"Blaze"}},
        {{"Nature"}, {"Blaze", "Forest"}},
        {{"Organic", "Nature", "Fire"}, {"Blaze"}},
    };
    for (const Case& c : cases) {
        // Without this, checks would carry over between cases: Fire would still be checked in the
        // Nature case and hide Forest.
        tags.clearChecks();
        for (int row = 0; row < tags.rowCount(); ++row)
            if (c.checked.contains(tags.index(row, 0).data().toString()))
                tags.setData(tags.index(row, 0), Qt::Checked, Qt::CheckStateRole);
        EXPECT_EQ(displayed(proxy), c.shown) << c.checked.join(',').toStdString();
    }
}

} // namespace preset_library_model_test
