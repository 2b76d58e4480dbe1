/*
 * Checks the V1 tag and tag set lists, the wrapper objects they hand out by id and the filter
 * models set over them. A built project is loaded into a project manager; the tests then read rows
 * through role numbers, activate tags through wrappers and rebuild the manager's tags to see old
 * wrappers go and new rows come. Activation travels from a wrapper to the scripted comms, which
 * note the call as text.
 */
#include <gtest/gtest.h>

#include <QtQml/QQmlEngine>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "appengine/active_tag_lookup.h"
#include "scripted_comms.h"
#include "v1/qml_tag_filter_model.h"
#include "v1_lists_fixture.h"
#include "v1_test_types.h"

namespace touch_engine_test {

class V1TagsTest : public ::testing::Test
{
protected:
    // Tag sets by order: Season (1, listed), Day (5, listed), Mode (5, not listed); the
    // tags of Day in reverse order of their order numbers.
    static TouchProjectBuilder project()
    {
        TouchProjectBuilder builder;
        builder.tagSet(1, "Day", 5, true, {{10, "Evening", 2}, {11, "Morning", 1}})
            .tagSet(2, "Season", 1, true, {{20, "Summer", 1}, {21, "Winter", 2}})
            .tagSet(3, "Mode", 5, false, {{30, "Party", 1}});
        return builder;
    }

    // Gives the lookup its comms before a test runs, so that an activation ends up in the recorded
    // calls.
    void SetUp() override { m_lists.manager.activeTagLookup()->setComms(m_comms); }

    Touch::V1::QmlTag* tag(uint id) const { return m_lists.tags->getTagObject(id).value<Touch::V1::QmlTag*>(); }

    std::shared_ptr<ScriptedComms> m_comms = std::make_shared<ScriptedComms>();
    LoadedV1Lists m_lists{project()};
};

TEST_F(V1TagsTest, WrapperListsNameTheirRolesAndHandOutOneWrapperPerId)
{
    // In this mode a breach of Qt's model rules aborts the test run at once.
    QAbstractItemModelTester tagTester(m_lists.tags.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester setTester(m_lists.tagSets.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QHash<int, QByteArray> tagRoles = m_lists.tags->roleNames();
    EXPECT_EQ(tagRoles.value(256), "tagId");
    EXPECT_EQ(tagRoles.value(257), "tag");
    EXPECT_EQ(tagRoles.value(258), "tagSet");
    const QHash<int, QByteArray> setRoles = m_lists.tagSets->roleNames();
    // Tag set roles start one higher than those of the tags: 257 is the id here but the wrapper
    // there.
    EXPECT_EQ(setRoles.value(257), "tagSetId");
    EXPECT_EQ(setRoles.value(258), "tagSet");
    EXPECT_EQ(setRoles.value(259), "activeTagId");
    EXPECT_EQ(setRoles.value(260), "colour");
    EXPECT_EQ(m_lists.tagSets->objectIdRole(), 257);
    EXPECT_EQ(m_lists.tagSets->count(), 3);

    Touch::V1::QmlTag* evening = tag(10);
    ASSERT_TRUE(evening);
    EXPECT_EQ(evening->name(), "Evening");
    EXPECT_EQ(m_lists.tags->index(0, 0).data(257).value<Touch::V1::QmlTag*>(), evening);
    EXPECT_EQ(m_lists.tags->index(0, 0).data(258).toUInt(), 1u) << "the tag set id";
    // A parentless object returned to QML by a method is otherwise taken over by the QML engine,
    // which could then delete a wrapper the list still hands out.
    EXPECT_EQ(QQmlEngine::objectOwnership(evening), QQmlEngine::CppOwnership);
    EXPECT_FALSE(m_lists.tags->getTagObject(99).isValid());
    EXPECT_FALSE(m_lists.tagSets->getTagSetObject(99).isValid());

    // Row 0 is Season, though it was built second: rows follow the order number, 1 before 5.
    auto* season = m_lists.tagSets->index(0, 0).data(258).value<Touch::V1::QmlTagSet*>();
    ASSERT_TRUE(season);
    EXPECT_EQ(season->id(), 2u);
    EXPECT_EQ(season->name(), "Season");
    EXPECT_EQ(m_lists.tagSets->getTagSetObject(2).value<Touch::V1::QmlTagSet*>(), season);
    EXPECT_TRUE(m_lists.tagSets->index(0, 0).data(261).toBool()) << "source roles pass through";
}

TEST_F(V1TagsTest, AWrapperFollowsItsTagAndAsksForActivation)
{
    Touch::V1::QmlTag* morning = tag(11);
    QSignalSpy active(morning, &Touch::V1::QmlTag::activeChanged);
    morning->activate();
    EXPECT_EQ(m_comms->calls, (QStringList{"activateTag 11"}));
    EXPECT_TRUE(morning->active());
    EXPECT_EQ(active.count(), 1);
    EXPECT_EQ(m_lists.tagSets->index(1, 0).data(259).toUInt(), 11u);
}

TEST_F(V1TagsTest, WrappersAreMadeAnewWhenTheTagsChange)
{
    QSignalSpy counts(m_lists.tagSets.get(), &Touch::V1::QmlTagSetObjectModel::rowCountChanged);
    // Turns null when the wrapper is deleted, so the old object can be checked without being
    // touched.
    QPointer<Touch::V1::QmlTag> old = tag(10);
    m_lists.manager.rebuildTags(TouchProjectBuilder().tagSet(7, "Zone", 1, true, {{70, "North", 1}}).data().tagSets,
                                bitvector());
    EXPECT_TRUE(old.isNull()) << "the old wrappers are gone";
    EXPECT_FALSE(m_lists.tags->getTagObject(10).isValid());
    ASSERT_TRUE(tag(70));
    EXPECT_EQ(tag(70)->name(), "North");
    EXPECT_EQ(m_lists.tagSets->getTagSetObject(7).value<Touch::V1::QmlTagSet*>()->name(), "Zone");
    ASSERT_FALSE(counts.isEmpty());
    // Only the last announcement is checked, as a rebuild may pass through other counts before it
    // settles at one set.
    EXPECT_EQ(counts.last().at(0).toInt(), 1);
    EXPECT_EQ(m_lists.tagSets->count(), 1);
}

TEST_F(V1TagsTest, TheFirstOfTwoTagsWithOneIdKeepsTheWrapper)
{
    TouchProjectBuilder builder;
    builder.tagSet(1, "Day", 1, true, {{10, "First", 1}, {10, "Second", 2}});
    LoadedV1Lists lists(std::move(builder));
    // Both rows stay in the list; they share the wrapper made for id 10, which belongs to the
    // first of them.
    ASSERT_EQ(lists.tags->rowCount(), 2);
    auto* first = lists.tags->index(0, 0).data(257).value<Touch::V1::QmlTag*>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name(), "First");
    EXPECT_EQ(lists.tags->index(1, 0).data(257).value<Touch::V1::QmlTag*>(), first);
}

TEST_F(V1TagsTest, FilterModelsListTheTagsOfASetAndTheListedTagSets)
{
    Touch::V1::QmlTagFilterModel tags;
    QAbstractItemModelTester tagTester(&tags, QAbstractItemModelTester::FailureReportingMode::Fatal);
    tags.setSourceModel(m_lists.tags.get());
    // -1 stands for no choice and matches no tag, so the filter starts empty.
    EXPECT_EQ(tags.tagSetId(), -1);
    EXPECT_EQ(tags.count(), 0) << "no tag set chosen";
    QSignalSpy changed(&tags, &Touch::V1::QmlTagFilterModel::modelChanged);
    tags.setTagSetId(1);
    // Sorted by order number: Morning has 1 and Evening 2, although the source lists Evening
    // first.
    EXPECT_EQ(rowTexts(tags, {Qt::DisplayRole}), (QStringList{"Morning", "Evening"}));
    EXPECT_GE(changed.count(), 1);
    tags.setTagSetId(2);
    EXPECT_EQ(rowTexts(tags, {Qt::DisplayRole}), (QStringList{"Summer", "Winter"}));

    // hiddenBits is the length of the hidden set and hidden the bit to set, -1 for none. With 4
    // bits and bit 2 set, Season (id 2) goes; with 2 bits, only ids 0 and 1 are covered, so Season
    // stays.
    const struct
    {
        const char* what;
        int hiddenBits;
        int hidden;
        QStringList expected;
    } cases[] = {
        {"unlisted Mode is left out", 0, -1, {"Season", "Day"}},
        {"a hidden tag set is left out", 4, 2, {"Day"}},
        {"an id beyond the hidden set is not hidden", 2, -1, {"Season", "Day"}},
    };
    for (const auto& row : cases) {
        bitvector hidden(std::size_t(row.hiddenBits));
        if (row.hidden >= 0)
            hidden.set(std::size_t(row.hidden));
        m_lists.manager.rebuildTags(project().data().tagSets, hidden);
        Touch::V1::QmlTagSetFilterModel sets;
        QAbstractItemModelTester setTester(&sets, QAbstractItemModelTester::FailureReportingMode::Fatal);
        sets.setSourceModel(m_lists.tagSets.get());
        EXPECT_EQ(rowTexts(sets, {Qt::DisplayRole}), row.expected) << row.what;
        EXPECT_EQ(sets.count(), row.expected.size()) << row.what;
    }
}

TEST_F(V1TagsTest, TagsAndTagSetsMadeByQmlHaveNothingBehindThem)
{
    QQmlEngine engine;
    // Set before the object is made, so the binding of summer finds the list when it is first
    // evaluated.
    engine.rootContext()->setContextProperty(QStringLiteral("tagModel"), m_lists.tags.get());
    QString errors;
    auto object = createQmlObject(engine,
                                  "import QtQml\n"
                                  "import TouchEngineTest 1.0\n"
                                  "QtObject {\n"
                                  "  property Tag tag: Tag {}\n"
                                  "  property TagSet tagSet: TagSet {}\n"
                                  "  property string tagName: tag.name\n"
                                  "  property bool tagActive: tag.active\n"
                                  "  property double tagSetId: tagSet.id\n"
                                  "  property string tagSetName: tagSet.name\n"
                                  "  property string summer: tagModel.getTagObject(20).name\n"
                                  "  Component.onCompleted: tag.activate()\n"
                                  "}\n",
                                  &errors);
    ASSERT_TRUE(object) << errors.toStdString();
    EXPECT_EQ(object->property("tagName").toString(), "");
    EXPECT_FALSE(object->property("tagActive").toBool());
    // The id of a tag set with nothing behind it is the largest 32-bit unsigned value, 2^32 - 1; a
    // QML int is signed and could not hold it, hence the double.
    EXPECT_EQ(object->property("tagSetId").toDouble(), 4294967295.0);
    EXPECT_EQ(object->property("tagSetName").toString(), "");
    EXPECT_EQ(object->property("summer").toString(), "Summer");
    // activate() ran on completion, but a tag with nothing behind it asks for nothing.
    EXPECT_TRUE(m_comms->calls.isEmpty());
}

} // namespace touch_engine_test
