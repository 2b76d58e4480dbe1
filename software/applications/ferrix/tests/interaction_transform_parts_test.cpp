// The pieces the transform editors of the interactions helper are built from: the numbered
// lookup lists, the value proxies with their input dialogs, and the name lookups.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include <QtCore/QMimeData>
#include <QtGui/QHelpEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolTip>

#include "appengine/zelvo_mime_data.h"
#include "configure_interactions_test_support.h"
#include "helpers/configure_interactions/number_level_input.h"
#include "helpers/configure_interactions/transform_lookup_lists.h"
#include "interactions/interaction_transform_definition.h"
#include "models/ordered_subset_of_object_ids.h"
#include "models/scene_models.h"
#include "models/zelvo_application_models.h"
#include "ru_dev/models/tag_filter_models.h"
#include "scenes/scene.h"
#include "tags/tag.h"

namespace interaction_transform_parts_test {

using configure_interactions_test::ConfigureInteractionsTest;

// Adds two scenes and a tag to the project of the base fixture, so that the lists, proxies and
// name lookups have real names to resolve.
class InteractionTransformPartsTest : public ConfigureInteractionsTest
{
protected:
    // The archive ids differ from the user numbers given in SetUp: Night is id 5 but number 1.
    // Mixing up the two would therefore show in the results.
    static constexpr Archive::ObjectId NIGHT = 5;
    static constexpr Archive::ObjectId DAY = 8;
    static constexpr Archive::ObjectId WINTER = 20;

    void SetUp() override
    {
        // An override replaces the base version, so that one has to be called explicitly. It comes
        // first because the edits and the engine access below build on it.
        ConfigureInteractionsTest::SetUp();
        inContext([] {
            for (const auto& [id, number, name] : {std::tuple{NIGHT, 1, "Night"}, std::tuple{DAY, 2, "Day"}}) {
                auto* scene = new Scene();
                scene->userId = UserObjectId(number, QString::fromLatin1(name));
                scene->type = Scene::Static;
                scene->location = SpaceLocation(LOBBY_2, QPointF());
                addNewObject<Scene>(id, scene);
                UsageTracker::updateScene(*scene);
            }
            auto* tag = new Tag();
            tag->userObjectId = UserObjectId(1, QStringLiteral("Winter"));
            addNewObject<Tag>(WINTER, tag);
        });
        // The engine's lists were filled when the project opened.
        engine->workspaceServices().applicationModels()->scenes()->populate();
    }

    // Parent of the views and dialogs that the tests create on the stack. As a fixture member it
    // outlives them, so each child detaches itself before the parent goes; a parent destroyed
    // first would try to delete stack objects.
    QWidget host;

    // Packs the ids one after another as 32-bit values, with no count in front. QDataStream writes
    // big-endian by default, so WINTER, 20, becomes the bytes 00 00 00 14. The cast pins the width
    // to four bytes.
    static QByteArray payload(const std::vector<Archive::ObjectId>& ids)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        for (const Archive::ObjectId id : ids)
            out << quint32(id);
        return bytes;
    }
};

TEST_F(InteractionTransformPartsTest, LookupSlotsTakeIdsThroughTheEditRoleAndReadAsNumberedCards)
{
    SceneLookupModel model;
    model.setObjectIds(std::vector<Archive::ObjectId>(4, Archive::INVALID_OBJECT));
    // Connected after the slots are set up, so that change is not counted.
    QSignalSpy changed(&model, &SceneLookupModel::sceneIdsChanged);
    const struct
    {
        const char* name;
        QVariant value;
        int role;
        bool accepted;
    } writes[] = {
        {"an id", QVariant(uint(NIGHT)), Qt::EditRole, true},
        {"another role", QVariant(uint(DAY)), Qt::DisplayRole, false},
        {"not a number", QVariant(QStringLiteral("Day")), Qt::EditRole, false},
        {"beyond 32 bits", QVariant(qlonglong(1) << 40), Qt::EditRole, false},
    };
    // Each write goes to slot 3. The value 1 << 40 has 32 zero bits at its low end, so cutting it
    // down to an id would turn it into 0; the model has to refuse it instead.
    for (const auto& write : writes)
        EXPECT_EQ(model.setData(model.index(3), write.value, write.role), write.accepted) << write.name;
    // Four writes, one accepted, one signal: refused writes must stay silent. ASSERT is needed
    // because the next check reads the first entry.
    ASSERT_EQ(changed.count(), 1);
    // The signal carries the whole list with its empty slots, not just the slot that changed.
    EXPECT_EQ(changed.front().front().value<std::vector<Archive::ObjectId>>(),
              (std::vector<Archive::ObjectId>{Archive::INVALID_OBJECT, Archive::INVALID_OBJECT, Archive::INVALID_OBJECT, NIGHT}));
    EXPECT_EQ(model.index(3).data().toString(), QStringLiteral("Night"));
    EXPECT_FALSE(model.index(0).data().isValid());
    EXPECT_EQ(model.flags(model.index(0)), Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);

    // The delegate numbers the slots; only an assigned slot under the pointer has the action.
    host.resize(400, 400);
    host.show();
    SceneLookupListView view(&host);
    view.setModel(&model);
    view.resize(300, 300);
    view.show();
    // Lets the pending show and layout events run, so that visualRect returns real positions.
    QApplication::processEvents();
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.widget = &view;
    // The hover state is set by hand, since no pointer is over the row yet and the action depends
    // on it.
    option.state |= QStyle::State_MouseOver | QStyle::State_Enabled;
    TransformLookupItemDelegate& delegate = *view.lookupDelegate();
    option.rect = view.visualRect(model.index(3));
    // Titles use the row index as it is, counted from zero, so row 3 reads "3: Night".
    const CardStyle assigned = delegate.rowOptions(option, model.index(3));
    EXPECT_EQ(assigned.title, QStringLiteral("3: Night"));
    ASSERT_EQ(assigned.actions.size(), 1);
    option.rect = view.visualRect(model.index(2));
    const CardStyle empty = delegate.rowOptions(option, model.index(2));
    EXPECT_EQ(empty.title, QStringLiteral("2: Empty"));
    EXPECT_TRUE(empty.actions.isEmpty());
    // The option passed in was enabled, so it is the delegate that turns this off for an empty
    // slot.
    EXPECT_FALSE(empty.state & QStyle::State_Enabled);

    // Over the action: the "Clear" tool tip; a press empties the slot.
    option.rect = view.visualRect(model.index(3));
    QPoint onAction;
    // Walks left from the right edge along the middle of the row and stops at the first point that
    // hits an action, so the test does not depend on the button's exact place. A first value of -1
    // means no hit.
    for (int x = option.rect.right(); x >= option.rect.left() && onAction.isNull(); --x)
        if (ZelvoStyle::hitTestRowAction(assigned, QPoint(x, option.rect.center().y())).first != -1)
            onAction = QPoint(x, option.rect.center().y());
    ASSERT_FALSE(onAction.isNull());
    QHelpEvent help(QEvent::ToolTip, onAction, view.viewport()->mapToGlobal(onAction));
    EXPECT_TRUE(delegate.helpEvent(&help, &view, option, model.index(3)));
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("Clear")));
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("Remove Vantix scene assignment from mapping")));
    QToolTip::hideText();
    // The pointer is moved there before the click, because the action exists only on the row under
    // the pointer.
    QTest::mouseMove(view.viewport(), onAction);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onAction);
    QApplication::processEvents();
    EXPECT_EQ(model.objectIds()[3], Archive::INVALID_OBJECT);
    // One signal from the accepted write and one from clearing the slot.
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(InteractionTransformPartsTest, DropsOnALookupListAreCopiesOfItsOwnFormatOntoASlot)
{
    TagLookupModel tags;
    tags.setObjectIds(std::vector<Archive::ObjectId>(3, Archive::INVALID_OBJECT));
    QMimeData tagData;
    tagData.setData(QLatin1String(ZelvoMimeTypes::TagIds), payload({WINTER}));
    QMimeData sceneData;
    sceneData.setData(QLatin1String(ZelvoMimeTypes::SceneIds), payload({NIGHT}));
    // Row and column -1 with a valid index is Qt's form for a drop onto an item, not between
    // items. Both payloads have the same byte layout, so the format name alone tells scenes from
    // tags.
    EXPECT_FALSE(tags.dropMimeData(&sceneData, Qt::CopyAction, -1, -1, tags.index(1))) << "a scene card";
    EXPECT_FALSE(tags.dropMimeData(&tagData, Qt::MoveAction, -1, -1, tags.index(1))) << "a move";
    EXPECT_TRUE(tags.dropMimeData(&tagData, Qt::CopyAction, -1, -1, tags.index(1)));
    // Slot 1 is the only one filled, so the drop neither spread to its neighbours nor moved the
    // list.
    EXPECT_EQ(tags.objectIds(), (std::vector<Archive::ObjectId>{Archive::INVALID_OBJECT, WINTER, Archive::INVALID_OBJECT}));
    EXPECT_EQ(tags.index(1).data().toString(), QStringLiteral("Winter"));
}

TEST_F(InteractionTransformPartsTest, ValueProxiesStoreInRangeValuesAndAnnounceOnlyChanges)
{
    SceneFilterModel scenes;
    // The proxies are stacked: the engine's scene list, then the filter, then the number proxy,
    // which takes its values from the definition.
    scenes.setSourceModel(engine->workspaceServices().applicationModels()->scenes());
    SceneNumberProxyModel numbers;
    numbers.setSourceModel(&scenes);
    auto definition = std::make_shared<SceneNumberTransformDefinition>();
    definition->setRange(0, 15);
    numbers.setDefinition(definition);
    const QModelIndex night = SceneModel::indexForScene(&numbers, int32_t(NIGHT));
    ASSERT_TRUE(night.isValid());
    QSignalSpy changes(&numbers, &QAbstractItemModel::dataChanged);
    const struct
    {
        // The steps build on each other and must keep their order. After 4 is stored, 16 is
        // outside 0 to 15, so 4 stays, yet dataChanged is still sent once. An invalid QVariant
        // removes the number, and removing it again is silent.
        const char* name;
        QVariant value;
        QVariant shown;
        int announced;
    } steps[] = {
        {"in range", QVariant(uint(4)), QVariant(4), 1},
        {"the same again", QVariant(uint(4)), QVariant(4), 0},
        {"beyond the range", QVariant(uint(16)), QVariant(4), 1},
        {"removed", QVariant(), QVariant(), 1},
        {"removed again", QVariant(), QVariant(), 0},
    };
    for (const auto& step : steps) {
        changes.clear();
        numbers.setData(night, step.value, SceneNumberProxyModel::ValueRole);
        EXPECT_EQ(night.data(SceneNumberProxyModel::ValueRole), step.shown) << step.name;
        EXPECT_EQ(changes.count(), step.announced) << step.name;
    }
    EXPECT_FALSE(numbers.flags(night) & Qt::ItemIsEditable);

    // The delegates' second lines.
    SceneNumberItemDelegate sceneDelegate;
    CardStyle card;
    sceneDelegate.updateStyleOption(card, night);
    // The steps above ended with the number removed, hence this text.
    EXPECT_EQ(card.subtitle, QStringLiteral("Unassigned"));
    TagSortFilterModel tagSort;
    tagSort.setSourceModel(engine->workspaceServices().applicationModels()->tags());
    TagFractionProxyModel levels;
    levels.setSourceModel(&tagSort);
    auto fractions = std::make_shared<TagFractionTransformDefinition>();
    fractions->setFraction(WINTER, 0.5);
    levels.setDefinition(fractions);
    // An index belongs to one model, so the tag's index in the sorted list has to be mapped into
    // the proxy before its delegate can use it.
    const QModelIndex winter = levels.mapFromSource(tagSort.indexOfTag(int32_t(WINTER)));
    if (winter.isValid()) {
        TagFractionItemDelegate tagDelegate;
        tagDelegate.updateStyleOption(card, winter);
        EXPECT_EQ(card.subtitle, QStringLiteral("50.00%"));
    }
}

TEST_F(InteractionTransformPartsTest, InputDialogsNeedAValueAndGiveNumbersAndFractions)
{
    host.resize(400, 400);
    host.show();
    NumberInputDialog number(&host);
    number.setRange(0, 15);
    number.clear();
    number.show();
    QApplication::processEvents();
    QSignalSpy finished(&number, &ZelvoOverlayDialog::finished);
    // Accepting without a value must neither close the dialog nor send finished, so the same
    // dialog can be filled in and accepted below.
    number.accept();
    EXPECT_TRUE(number.isVisible()) << "an empty field keeps the dialog open";
    EXPECT_TRUE(finished.isEmpty());
    number.setValue(7, InputCursorMode::End);
    number.accept();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.front().front(), QVariant::fromValue(uint(7)));

    // Takes and returns a fraction, not a percentage: 37.5 percent is 0.375 both ways.
    FractionInputDialog level(&host);
    QSignalSpy levelFinished(&level, &ZelvoOverlayDialog::finished);
    const struct
    {
        const char* name;
        std::function<void()> act;
        // Cancelling also sends finished, with an invalid QVariant in place of the value, so a
        // receiver has to tell the two apart.
        QVariant result;
    } cases[] = {
        {"37.5 percent", [&] { level.setValue(0.375); level.accept(); }, QVariant(0.375)},
        {"cancelled", [&] { level.setValue(0.5); level.reject(); }, QVariant()},
    };
    for (const auto& c : cases) {
        levelFinished.clear();
        // One dialog serves both cases and closes at the end of each, so it is shown again every
        // time.
        level.show();
        QApplication::processEvents();
        c.act();
        ASSERT_EQ(levelFinished.count(), 1) << c.name;
        EXPECT_EQ(levelFinished.front().front(), c.result) << c.name;
        EXPECT_FALSE(level.isVisible()) << c.name;
    }
}

TEST_F(InteractionTransformPartsTest, NameLookupsKeepTheFirstNameTheyWereGiven)
{
    SceneNameLookup scenes;
    TagNameLookup tags;
    EXPECT_EQ(scenes.name(NIGHT), QStringLiteral("Night"));
    EXPECT_EQ(tags.name(WINTER), QStringLiteral("Winter"));
    // The first lookup above has already stored "Night". Renaming the scene does not reach the
    // stored name, and the new one appears only after clearCache.
    inContext([] {
        auto scene = Archive::edit<Scene>(NIGHT);
        scene->userId = UserObjectId(1, QStringLiteral("Evening"));
    });
    EXPECT_EQ(scenes.name(NIGHT), QStringLiteral("Night")) << "cached";
    scenes.clearCache();
    EXPECT_EQ(scenes.name(NIGHT), QStringLiteral("Evening"));
}

} // namespace interaction_transform_parts_test
