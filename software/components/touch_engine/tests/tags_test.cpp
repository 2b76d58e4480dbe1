/*
 * Exercises the tag set model, the tag model, the lookup of active tags and the active skin
 * together, with a scripted host and a clock moved by hand. An activation comes either from a
 * tag's activateRequested signal or from the host's tagActivated signal, passes through the shared
 * lookup and reaches the models and the skin. The fixture records the resulting signals as short
 * texts, and most tests compare that list, so the order of the notifications is checked along with
 * their content.
 */
#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtTest/QAbstractItemModelTester>

#include "appengine/active_skin.h"
#include "appengine/active_tag_lookup.h"
#include "manual_clock.h"
#include "models/tag_object_model.h"
#include "models/tag_set_object_model.h"
#include "qml_list_view.h"
#include "scripted_comms.h"

namespace touch_engine_test {

namespace {

Touch::ProjectData::TagSetEntry tagSetEntry(int32_t id, const QString& name, int32_t order,
                                            std::vector<Touch::ProjectData::TagEntry> tags = {})
{
    Touch::ProjectData::TagSetEntry entry;
    entry.objectId = id;
    entry.displayName = name;
    entry.userNumber = order;
    // The top byte is zero, yet the tests expect the opaque QColor(0xa0, 0xb0, 0xc0): the alpha of
    // the stored number does not reach the colour.
    entry.colour = static_cast<int32_t>(0x00a0b0c0);
    // Odd ids are listed and even ones are not, so Day (1) and Mode (3) differ from Season (2) in
    // this flag.
    entry.listed = id % 2 == 1;
    entry.tags = std::move(tags);
    return entry;
}

} // namespace

// Built in the order the project manager builds them: the lookup, the tag set model, the
// tag model, then the active skin; loaded as the loader loads them.
class TagsTest : public ::testing::Test
{
protected:
    // Connects the recorders after the project is loaded, so loading itself leaves no entries in
    // m_events. The tag recorders are attached to the tags that exist at this point; a tag loaded
    // later by a test writes no "tag" entry.
    void SetUp() override
    {
        m_activeTags->setComms(m_comms);
        load({tagSetEntry(1, "Day", 5, {{10, "Morning", 2}, {11, "Evening", 1}}),
              tagSetEntry(2, "Season", 1, {{20, "Summer", 1}, {21, "Winter", 2}}),
              tagSetEntry(3, "Mode", 5, {{30, "Party", 1}})});
        QObject::connect(m_tags.get(), &QAbstractItemModel::dataChanged, [](auto...) { FAIL() << "tag rows never change"; });
        // A change is expected to concern a single row. The text holds the row and the first role,
        // so "row 1 259" means that the active tag of the tag set in row 1 changed.
        QObject::connect(m_tagSets.get(), &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                             ASSERT_EQ(first, last);
                             m_events << QStringLiteral("row %1 %2").arg(first.row()).arg(roles.value(0));
                         });
        for (int row = 0; row < m_tags->rowCount(); ++row) {
            auto* tag = m_tags->index(row, 0).data(Touch::TagObjectModel::TagRole).value<Touch::Tag*>();
            QObject::connect(tag, &Touch::Tag::activeChanged, [this, tag] {
                m_events << QStringLiteral("tag %1 %2").arg(tag->id()).arg(tag->isActive() ? "on" : "off");
            });
        }
        QObject::connect(&m_skin, &Touch::ActiveSkin::activeSkinChanged,
                         [this](Touch::SkinId skin) { m_events << QStringLiteral("skin %1").arg(skin); });
    }

    // May be called again with more tag sets: the tag set model then holds just the new list,
    // while the lookups and the tag model keep what they had.
    void load(const std::vector<Touch::ProjectData::TagSetEntry>& tagSets)
    {
        m_tagSets->setTagSets(tagSets);
        for (const auto& tagSet : tagSets) {
            m_activeTags->addTagSet(tagSet.objectId);
            for (const auto& tag : tagSet.tags) {
                // A tag entry as built here has an id, a name and an order but does not name its
                // tag set, so the pairing is recorded in the shared parent lookup before the tag
                // is added.
                m_parents->set(tagSet.objectId, uint32_t(tag.objectId));
                m_tags->addTag(tag);
            }
        }
    }

    // Searches the rows of the tag model and returns null for an unknown id. The tests dereference
    // the result directly, so they have to pass an id that was loaded.
    Touch::Tag* tag(Touch::TagId id) const
    {
        for (int row = 0; row < m_tags->rowCount(); ++row) {
            auto* tag = m_tags->index(row, 0).data(Touch::TagObjectModel::TagRole).value<Touch::Tag*>();
            if (tag->id() == id)
                return tag;
        }
        return nullptr;
    }

    // Returns and forgets what happened since the last call. Calls to the host are put first,
    // whenever they were made, so the list shows the order among the signals but not whether the
    // host was asked before or after them.
    QStringList takeEvents()
    {
        QStringList events = m_comms->calls + m_events;
        m_comms->calls.clear();
        m_events.clear();
        return events;
    }

    ManualClock m_clock;
    std::shared_ptr<ScriptedComms> m_comms = std::make_shared<ScriptedComms>();
    // Members are initialised in the order of their declaration, and each of the following ones
    // takes lookups or models declared above it. Moving one up would hand an empty pointer to a
    // constructor.
    std::shared_ptr<Touch::ParentTagSetLookup> m_parents = std::make_shared<Touch::ParentTagSetLookup>();
    std::shared_ptr<Touch::ActiveTagLookup> m_activeTags = std::make_shared<Touch::ActiveTagLookup>(m_parents);
    std::shared_ptr<Touch::TagSetObjectModel> m_tagSets = std::make_shared<Touch::TagSetObjectModel>(m_activeTags);
    std::shared_ptr<Touch::TagObjectModel> m_tags = std::make_shared<Touch::TagObjectModel>(m_parents, m_activeTags);
    // Built after the tag model, which has thus connected to the lookup first. The skin test
    // depends on this: the tags' active flags must be current by the time the skin reads them.
    Touch::ActiveSkin m_skin{m_tags, m_activeTags.get()};
    QStringList m_events;
};

TEST_F(TagsTest, TagSetsSortStablyByOrder)
{
    QAbstractItemModelTester tester(m_tagSets.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QStringList names;
    for (int row = 0; row < m_tagSets->rowCount(); ++row)
        names << m_tagSets->index(row, 0).data().toString();
    // Day and Mode share order 5 and keep the order they were given in.
    EXPECT_EQ(names, (QStringList{"Season", "Day", "Mode"}));

    std::vector<Touch::ProjectData::TagSetEntry> many;
    // Forty entries share three orders, which leaves an unstable sort ample room to mix equal
    // ones. The expected ids are 0, 3, ... 39, then 1, 4, ... 37, then 2, 5, ... 38.
    for (int32_t id = 0; id < 40; ++id)
        many.push_back(tagSetEntry(id, QString::number(id), id % 3));
    m_tagSets->setTagSets(many);
    QStringList expected;
    for (int order = 0; order < 3; ++order) {
        for (int32_t id = 0; id < 40; ++id) {
            if (id % 3 == order)
                expected << QString::number(id);
        }
    }
    names.clear();
    for (int row = 0; row < m_tagSets->rowCount(); ++row)
        names << m_tagSets->index(row, 0).data().toString();
    EXPECT_EQ(names, expected);
}

TEST_F(TagsTest, ItemDataAndLookups)
{
    QAbstractItemModelTester tester(m_tags.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The bit index is the tag set id, so four bits are needed to reach id 3.
    bitvector hidden(4);
    hidden.set(3);
    m_tagSets->setHiddenTagSets(hidden);
    m_activeTags->requestActivation(11);

    // Rows are sorted: Season is row 0, Day row 1 and Mode row 2.
    const QModelIndex day = m_tagSets->index(1, 0);
    EXPECT_EQ(day.data(Qt::DisplayRole).toString(), "Day");
    EXPECT_EQ(day.data(257).toUInt(), 1u);
    const auto value = day.data(258).value<Touch::TagSet>();
    EXPECT_EQ(value.id, 1);
    EXPECT_EQ(value.order, 5u);
    EXPECT_EQ(value.colour, QColor(0xa0, 0xb0, 0xc0));
    EXPECT_EQ(day.data(259).toUInt(), 11u);
    EXPECT_EQ(m_tagSets->index(0, 0).data(259).toUInt(), 0xFFFFFFFFu) << "none active";
    EXPECT_EQ(day.data(260).value<QColor>(), QColor(0xa0, 0xb0, 0xc0));
    EXPECT_TRUE(day.data(261).toBool());
    EXPECT_FALSE(m_tagSets->index(0, 0).data(261).toBool());
    EXPECT_TRUE(day.data(262).toBool());
    EXPECT_FALSE(m_tagSets->index(2, 0).data(262).toBool()) << "Mode (3) is hidden";
    // 263 is one past the last role of this model, and row 3 in the next check is one past its
    // last row; both give an invalid value.
    EXPECT_FALSE(day.data(263).isValid());
    EXPECT_FALSE(m_tagSets->index(3, 0).data(257).isValid());

    // An id beyond the hidden set's size is not hidden.
    m_tagSets->setHiddenTagSets(bitvector(2));
    EXPECT_TRUE(m_tagSets->index(2, 0).data(262).toBool());

    // The tag model keeps the order in which tags were added. Evening stays in row 1 although its
    // order 1 is lower than Morning's 2.
    const QModelIndex evening = m_tags->index(1, 0);
    EXPECT_EQ(evening.data(Qt::DisplayRole).toString(), "Evening");
    EXPECT_EQ(evening.data(256).toUInt(), 11u);
    EXPECT_EQ(evening.data(257).value<Touch::Tag*>()->name(), "Evening");
    EXPECT_EQ(evening.data(258).toUInt(), 1u);
    // Role numbers belong to one model: 259 is the tag's order here but the active tag in the tag
    // set model.
    EXPECT_EQ(evening.data(259).toUInt(), 1u);
    EXPECT_FALSE(evening.data(260).isValid());

    EXPECT_EQ(m_tags->tagSetIdOfTag(20), 2);
    EXPECT_EQ(m_tags->tagSetIdOfTag(99), -1);
    EXPECT_EQ(m_tags->tagName(30), "Party");
    EXPECT_TRUE(m_tags->tagName(99).isEmpty());
    EXPECT_EQ(m_tagSets->tagSetName(2), "Season");
    EXPECT_FALSE(m_tagSets->tagSetColour(9).isValid());
    EXPECT_EQ(m_tagSets->largestTagSetId(), 3);
    EXPECT_TRUE(m_tags->isTagActive(11));
    EXPECT_FALSE(m_tags->isTagActive(10));
    EXPECT_FALSE(m_tags->isTagActive(99));

    m_tagSets->clear();
    m_tags->clear();
    EXPECT_EQ(m_tagSets->largestTagSetId(), -1);
    // Clearing the tag set model also drops the hidden set, which still had two bits.
    EXPECT_EQ(m_tagSets->hiddenTagSets().size(), 0u);
}

TEST_F(TagsTest, ActivatingATagDeactivatesTheOtherFirstAndAsksTheHostOnce)
{
    emit tag(10)->activateRequested();
    EXPECT_EQ(takeEvents(), (QStringList{"activateTag 10", "row 1 259", "tag 10 on"}));

    emit tag(11)->activateRequested();
    // Both tags belong to tag set 1. The old one goes off, then the tag set's row reports its new
    // active tag, then the new one goes on, so no listener sees two active tags in one tag set.
    EXPECT_EQ(takeEvents(), (QStringList{"activateTag 11", "tag 10 off", "row 1 259", "tag 11 on"}));

    // Already active: nothing at all.
    emit tag(11)->activateRequested();
    EXPECT_TRUE(takeEvents().isEmpty());
}

TEST_F(TagsTest, AHostReportWithinTheHoldShowsOnlyWhenTheHoldEnds)
{
    emit tag(20)->activateRequested();
    takeEvents();
    // The local activation of tag 20 has started a hold. The host's report of tag 21 from the same
    // tag set is kept back until the clock has moved by 1000, here 999 and then 1.
    emit m_comms->tagActivated(21);
    m_clock.advance(999);
    EXPECT_TRUE(m_tags->isTagActive(20));
    EXPECT_TRUE(takeEvents().isEmpty());
    m_clock.advance(1);
    EXPECT_EQ(takeEvents(), (QStringList{"tag 20 off", "row 0 259", "tag 21 on"})) << "no request to the host";

    // The same project data again: reported tags are forgotten.
    m_activeTags->invalidate();
    // With nothing active any more there is no tag to switch on, so the list ends with the row.
    EXPECT_EQ(takeEvents(), (QStringList{"tag 21 off", "row 0 259"}));
}

TEST_F(TagsTest, TheSkinFollowsTheLowestActiveTagWithASkin)
{
    // Tags 30 (skin 2) and 20 (skin 5) in two tag sets; the default skin is 7.
    m_skin.setConfiguration(7, {{30, 2}, {20, 5}});
    EXPECT_EQ(takeEvents(), QStringList{"skin 7"});
    EXPECT_EQ(m_skin.activeSkin(), 7);
    // The same default again emits nothing.
    m_skin.setConfiguration(7, {{30, 2}, {20, 5}});
    EXPECT_TRUE(takeEvents().isEmpty());

    // No local activation came before, so there is no hold and the report takes effect at once.
    // The configuration names tag 30 first, but that order does not matter: 20 wins as soon as it
    // is active too.
    emit m_comms->tagActivated(30);
    EXPECT_EQ(m_skin.activeSkin(), 2);
    emit m_comms->tagActivated(20);
    EXPECT_EQ(m_skin.activeSkin(), 5) << "both active: the lower tag id wins";
    // The flags are current when the skin re-evaluates: the tag model was connected first.
    EXPECT_EQ(takeEvents(), (QStringList{"row 2 259", "tag 30 on", "skin 2", "row 0 259", "tag 20 on", "skin 5"}));

    // Tag 21 has no skin and replaces 20 in its tag set, so the skin falls back to that of tag 30,
    // which is still active. Tag 10 belongs to a tag set without skinned tags and causes no skin
    // event.
    emit m_comms->tagActivated(21);
    EXPECT_EQ(m_skin.activeSkin(), 2);
    emit m_comms->tagActivated(10);
    EXPECT_EQ(takeEvents(), (QStringList{"tag 20 off", "row 0 259", "tag 21 on", "skin 2", "row 1 259", "tag 10 on"}));

    m_skin.reset();
    EXPECT_EQ(takeEvents(), QStringList{"skin 255"});
    m_skin.reset();
    EXPECT_TRUE(takeEvents().isEmpty());
}

TEST_F(TagsTest, OnlyTheTagSetsOfSkinnedTagsAreWatched)
{
    // Configured while tag 40 is not yet known: its tag set is not watched.
    m_skin.setConfiguration(255, {{40, 3}});
    load({tagSetEntry(4, "Late", 9, {{40, "Late tag", 1}})});
    emit m_comms->tagActivated(40);
    EXPECT_TRUE(m_tags->isTagActive(40));
    EXPECT_EQ(m_skin.activeSkin(), 255) << "no re-evaluation for an unwatched tag set";
    // An explicit update reads the flags afresh, finds tag 40 active and picks its skin 3.
    m_skin.update();
    EXPECT_EQ(m_skin.activeSkin(), 3);
}

TEST_F(TagsTest, TagSetsInQmlShowTheirActiveTag)
{
    // QML reaches roles by name, so the proxy gives names to the numeric ones. A tag set without
    // an active tag delivers 0xFFFFFFFF, which the delegate compares as 4294967295 and shows as a
    // dash.
    RoleNamesProxy named(m_tagSets.get(), {{257, "tagSetId"}, {259, "activeTag"}, {262, "visible_"}, {0, "display"}});
    QmlListView list(&named, QStringLiteral("display + ':' + (activeTag === 4294967295 ? '-' : activeTag)"));
    ASSERT_TRUE(list.isValid()) << list.errors().toStdString();
    EXPECT_EQ(list.texts(), (QStringList{"Season:-", "Day:-", "Mode:-"}));
    emit tag(11)->activateRequested();
    EXPECT_EQ(list.texts(), (QStringList{"Season:-", "Day:11", "Mode:-"}));

    RoleNamesProxy namedTags(m_tags.get(), {{0, "display"}, {258, "tagSetId"}, {259, "order"}});
    QmlListView tags(&namedTags, QStringLiteral("display + ':' + tagSetId + ':' + order"));
    ASSERT_TRUE(tags.isValid()) << tags.errors().toStdString();
    EXPECT_EQ(tags.texts(), (QStringList{"Morning:1:2", "Evening:1:1", "Summer:2:1", "Winter:2:2", "Party:3:1"}));
}

TEST(TagModelsDeathTest, RequiredLookupsAreChecked)
{
    auto parents = std::make_shared<Touch::ParentTagSetLookup>();
    auto lookup = std::make_shared<Touch::ActiveTagLookup>(parents);
    // EXPECT_DEATH runs the statement in a child process and matches the text against its error
    // output, so the four constructors can be checked one after another in a single test.
    EXPECT_DEATH(Touch::TagObjectModel(parents, nullptr), "Assert: 'activeTagLookup' is FALSE");
    EXPECT_DEATH(Touch::TagObjectModel(nullptr, lookup), "Assert: 'tagSetLookup' is FALSE");
    EXPECT_DEATH(Touch::TagSetObjectModel(nullptr), "Assert: 'activeTagLookup' is FALSE");
    EXPECT_DEATH(Touch::ActiveSkin(nullptr, lookup.get()), "Assert: 'tagModel' is FALSE");
}

} // namespace touch_engine_test
