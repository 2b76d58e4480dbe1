/*
 * Runs the suggestion library of the running application against a freshly opened project and
 * checks which rows it lists and what state each is in. The fixture swaps in bare suggestions
 * through the library's factory, opens the project and switches two features on, so that the tests
 * start from the same seven rows. Edits are committed through the archive or made through the
 * library's own marks, and the tests then read the result back from the model by suggestion id.
 * The library is shared by the tests, so the teardown closes the project and takes the factory out
 * again.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QtGui/QUndoStack>
#include <QtGui/QPolygonF>
#include <QtTest/QSignalSpy>

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "appengine/suggestion_library.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "interface/interface_constants.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "project/gui_features.h"
#include "ru_dev/operations/space_operations.h"
#include "tests/app/running_app.h"

namespace suggestion_gui_test {
namespace {

using namespace InterfaceConstants;
using running_app::app;

// Never done by itself, so a Done state seen on one of these can only come from a mark set through
// the library.
class PlainSuggestion : public Suggestion
{
public:
    explicit PlainSuggestion(const QUuid& id) : m_id(id) {}
    QUuid id() const override { return m_id; }
    QString title() const override { return m_id.toString(); }
    QString helpText() const override { return QString(); }
    bool isDone() const override { return false; }
    QUuid walkthroughId() const override { return QUuid(); }

private:
    QUuid m_id;
};

// The suggestions of an opened project follow its commits through the application's own
// change routing: feature switches and the project's marks, with undo.
class SuggestionGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the project opens, so that the rows built for it already come from this
        // factory.
        library().setFactory([](const QUuid& id) { return std::make_unique<PlainSuggestion>(id); });
        ASSERT_TRUE(app().onNewProject());
        setFeature(GuiFeature::Tags, GuiFeatures::Enabled);
        setFeature(GuiFeature::Scheduling, GuiFeatures::Enabled);
    }
    void TearDown() override
    {
        if (app().project()) {
            // With the modified flag cleared there is nothing to save, so the close goes through
            // without a question. Despite its name, canCloseProject() does close the project.
            app().setProjectModified(false);
            app().canCloseProject();
        }
        // An empty factory gives the library its own suggestions back; left in place, this one
        // would carry over into later tests.
        library().setFactory({});
    }

    static SuggestionLibrary& library() { return *app().engine()->libraryServices().suggestionLibrary(); }
    static void setFeature(GuiFeature feature, GuiFeatures::State state)
    {
        Archive::EditContext context;
        Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID)->setState(int32_t(feature), state);
        context.commit();
    }
    static int rowOf(const QUuid& id)
    {
        for (int row = 0; row < library().rowCount(); ++row) {
            if (library().index(row).data(SuggestionLibrary::IdRole).value<QUuid>() == id)
                return row;
        }
        return -1;
    }
    // For ids that have a row: a missing one passes -1 on to index().
    static SuggestionState stateOf(const QUuid& id) { return library().state(library().index(rowOf(id))); }
};

TEST_F(SuggestionGuiTest, SwitchingSchedulingOffRemovesItsSuggestionAtOnce)
{
    ASSERT_EQ(library().rowCount(), 7);
    setFeature(GuiFeature::Scheduling, GuiFeatures::Disabled);
    EXPECT_EQ(library().rowCount(), 6);
    EXPECT_EQ(rowOf(scheduleEventSuggestionId), -1);
    setFeature(GuiFeature::Tags, GuiFeatures::Disabled);
    // Scheduling took one row (7 to 6), Tags takes two more (6 to 4).
    EXPECT_EQ(library().rowCount(), 4);

    app().setProjectModified(false);
    ASSERT_TRUE(app().canCloseProject());
    EXPECT_EQ(library().rowCount(), 0) << "emptied when the project closes";
}

TEST_F(SuggestionGuiTest, IgnoringInThisProjectIsUndoneByUndo)
{
    QUndoStack* stack = app().engine()->editingContext().undoManager()->activeStack();
    ASSERT_NE(stack, nullptr);
    library().setSuggestionIgnored(addSpaceSuggestionId, true);
    EXPECT_EQ(stateOf(addSpaceSuggestionId), SuggestionState::Ignored);
    library().markSuggestionAsDone(addFixtureSuggestionId, true);
    EXPECT_EQ(stateOf(addFixtureSuggestionId), SuggestionState::Done);

    // Undo runs backwards through the two marks: the first call takes back Done, the second
    // Ignored, and the one redo brings back only Ignored.
    stack->undo();
    EXPECT_EQ(stateOf(addFixtureSuggestionId), SuggestionState::Open);
    stack->undo();
    EXPECT_EQ(stateOf(addSpaceSuggestionId), SuggestionState::Open);
    stack->redo();
    EXPECT_EQ(stateOf(addSpaceSuggestionId), SuggestionState::Ignored);
}

// The library's own suggestions in a new project follow its commits: a second space makes
// "Add a space" done in the model, and closing the project with them watching is clean.
TEST_F(SuggestionGuiTest, TheLibrarysOwnSuggestionsFollowTheNewProject)
{
    // The rows from SetUp stay plain suggestions until something rebuilds them.
    library().setFactory({});
    // A feature change rebuilds the rows with the library's own suggestions.
    setFeature(GuiFeature::Scheduling, GuiFeatures::Disabled);
    setFeature(GuiFeature::Scheduling, GuiFeatures::Enabled);
    ASSERT_EQ(library().rowCount(), 7);
    EXPECT_EQ(library().index(rowOf(addSpaceSuggestionId)).data().toString(), QStringLiteral("Add a space"));
    EXPECT_EQ(stateOf(addSpaceSuggestionId), SuggestionState::Open) << "the new project's top space is not enough";
    EXPECT_EQ(stateOf(addFixtureSuggestionId), SuggestionState::Open);

    // Created after the rebuild, so that it records only what the new space causes.
    QSignalSpy changed(&library(), &QAbstractItemModel::dataChanged);
    {
        Archive::EditContext context;
        PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 10, 10)), 0);
        context.commit();
    }
    EXPECT_EQ(stateOf(addSpaceSuggestionId), SuggestionState::Done);
    ASSERT_GE(changed.count(), 1);
    // Argument 0 of dataChanged is the top left index, here the row that turned Done.
    EXPECT_EQ(changed.last().at(0).toModelIndex().row(), rowOf(addSpaceSuggestionId));

    app().setProjectModified(false);
    ASSERT_TRUE(app().canCloseProject());
    EXPECT_EQ(library().rowCount(), 0);
}

} // namespace
} // namespace suggestion_gui_test
