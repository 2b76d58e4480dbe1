// A project whose timeline holds an outbreak preset with numbers no editor makes (a damaged
// or hostile file: the widest count, a life of 1 ms, the longest cycle a file holds), saved
// and opened again with File > Open, then its scene opened in the real main window's scene
// editor, whose timeline draws the preset's picture: the program neither ends nor takes
// gigabytes, and the picture is drawn. Each row runs in a child process of its own whose
// memory and processor time are bounded, so that a row past them fails alone.

#include <gtest/gtest.h>

#include <QtCore/QUuid>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

#include "appengine/zelvo_preset_library.h"
#include "bounded_child.h"
#include "child_process_outcome.h"
#include "presets/structured_parameter_records.h"
#include "tests/app/scene_editor_test_support.h"

namespace damaged_preset_picture_gui_test {
namespace {

using namespace walkthrough_gui_driver;

constexpr std::size_t WINDOW_BYTES = std::size_t(2) << 30;

// The outbreak template's identifier.
const QUuid OUTBREAK = QUuid(QStringLiteral("{AC7FAD51-130E-41D8-9656-671885BB4AF3}"));

class DamagedPresetPictureGuiTest : public scene_editor_test::SceneEditorWindowTest
{
protected:
    void SetUp() override
    {
        SceneEditorWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(placeFixturesAndATimeline());
    }
};

TEST_F(DamagedPresetPictureGuiTest, AnOutbreakOfHugeStoredNumbersOpensAndShowsItsPicture)
{
    // The preset's numbers. The widest are one below what an edit of a preset takes for
    // "left as it is", so that the edit that gives them to the placed preset keeps them.
    struct Row
    {
        const char* what;
        uint32_t cycle;
        uint16_t density;
        uint32_t lifetime;
    };
    const Row rows[] = {
        {"every number at its widest, a life of 1 ms", 0xFFFFFFFE, 0xFFFE, 1},
        {"a usual life over the longest cycle a file holds", 0xFFFFFFFE, 100, 4000},
        {"a life as long as the longest cycle a file holds", 0xFFFFFFFE, 60, 0xFFFFFFFE},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto openAndLook = [&] {
            ASSERT_NO_FATAL_FAILURE(placeAPreset());
            // Room for the window's own work (its threads' stacks among it), far below the
            // gigabytes a schedule of such numbers would take.
            ASSERT_TRUE(bounded_child::limit(WINDOW_BYTES, bounded_child::WORK_SECONDS));
            const auto number = engine().libraryServices().presetLibrary()->numberOf(OUTBREAK);
            ZelvoTimelineElEditor* elements = editor()->elementEditor();
            const uint32_t element = uint32_t(elements->selection().find_first());
            // The placed preset holds the numbers as the file will.
            elements->modifyElements(
                QStringLiteral("Outbreak"),
                [&](unsigned, TimelineEl& el) {
                    el.value.setKind(OutbreakParameters::KIND);
                    el.value.templateNumber = number;
                    auto* outbreak = el.value.record<OutbreakParameters>();
                    outbreak->timeFlag = true;
                    outbreak->cycleValue = row.cycle;
                    outbreak->density = row.density;
                    outbreak->u32 = row.lifetime;
                    outbreak->firstFloat = 1.0f;
                    outbreak->secondFloat = 2.2f;
                },
                -1);
            ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(editor()->commitAction())));
            settleEditor();
            ASSERT_FALSE(editor()->hasEditedScene());
            ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(QStringLiteral("Outbreak")));

            // The file kept the numbers as they were.
            const auto scene = Archive::get<Scene>(m_scene);
            ASSERT_TRUE(scene);
            const auto timeline = Archive::get<Timeline>(Archive::ObjectId(scene->contentId));
            ASSERT_TRUE(timeline && timeline->hasElement(element));
            const auto* kept = timeline->elementData(element).value.record<OutbreakParameters>();
            ASSERT_NE(kept, nullptr);
            EXPECT_EQ(kept->cycleValue, row.cycle);
            EXPECT_EQ(kept->density, row.density);
            EXPECT_EQ(kept->u32, row.lifetime);

            editor()->editScene(int32_t(m_scene));
            settleEditor();
            ASSERT_EQ(editor()->currentSceneId(), m_scene);
            ASSERT_NE(elementArea(), nullptr);
            // The timeline drawn as the screen shows it, with the preset's picture.
            (void)window().grab();
            const QIcon picture = editor()->rowModel()->elementIcon(element);
            ASSERT_FALSE(picture.isNull()) << "the outbreak's picture is drawn";
            EXPECT_FALSE(picture.pixmap(QSize(32, 32)).isNull());
        };
        EXPECT_EXIT(child_process_outcome::endWithTheOutcome(openAndLook), ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
} // namespace damaged_preset_picture_gui_test
