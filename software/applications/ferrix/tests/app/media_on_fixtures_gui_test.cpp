// A picture as the user plays it on the fixtures of a space in the main window: imported from
// the Add panel's Media card, named on its page, chosen as the preset of a timeline row, its
// fade and reflection set on the preset's page, played in the scene editor, committed, saved
// and opened again. The engine lights each fixture with the part of the picture over it, the
// plan shows what the engine sends, and the reopened project plays the same.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QToolButton>

#include "appengine/scene_editor.h"
#include "appengine/simulation/simulation_controller.h"
#include "appengine/timeline_element_painter.h"
#include "appengine/timeline_element_time_model.h"
#include "appengine/zelvo_timeline_el_editor.h"
#include "appengine/zelvo_timeline_row_model.h"
#include "archive/typed_access.h"
#include "canvas/zelvo_plan_scene.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/dialogs/file_dialogs.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "naming/object_names.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/media_clip.h"
#include "playback/play_fix_element.h"
#include "playback/playback_api.h"
#include "presets/structured_parameter_records.h"
#include "programming/timeline.h"
#include "programming/timeline_fragment.h"
#include "ru_dev/plan/feedback_element.h"
#include "ru_dev/plan/plan_fixture.h"
#include "ru_dev/plan/plan_fixture_renderer.h"
#include "scenes/scene.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/scene_editor_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/properties/media_clip_properties_widget.h"
#include "widgets/properties_widget.h"
#include "widgets/scene/presets/preset_template_editor_widget.h"
#include "widgets/scene/presets/preset_template_library_widget.h"
#include "widgets/scene/timeline/timeline_element_time_widget.h"
#include "widgets/scene/timeline/timeline_widget.h"
#include "widgets/zelvo_segmented_control.h"

namespace media_on_fixtures_gui_test {
namespace {

using namespace walkthrough_gui_driver;
using main_window_test::describe;
using main_window_test::planColourOf;
using Popup = PresetTemplateLibraryWidget::Popup;



template <class T>
T* shown()
{
    T* found = nullptr;
    for (T* widget : window().findChildren<T*>())
        if (widget->isVisible())
            found = widget;
    return found;
}

std::vector<Archive::ObjectId> clips()
{
    std::vector<Archive::ObjectId> ids;
    for (auto it = Archive::iterate<MediaClip>(); it.advance();)
        ids.push_back(it.current().objectId());
    return ids;
}

// The fixtures' placed instances, by where they stand in the space (x, y).
std::map<std::pair<int, int>, Archive::ObjectId> instancesByPlace()
{
    std::map<std::pair<int, int>, Archive::ObjectId> found;
    for (auto it = Archive::iterate<FixtureInstance>(); it.advance();)
        found[{int(it->location.position.x()), int(it->location.position.y())}] = it.current().objectId();
    return found;
}

// What the engine plays on the fixture's one element: its colour levels (kept by the engine
// as the red, green and blue shares of the colour it is given) under its intensity.
QColor engineColourOf(Archive::ObjectId instanceId)
{
    const auto instance = Archive::get<FixtureInstance>(instanceId);
    const auto fixture = instance ? Archive::get<Fixture>(instance->fixtureId) : Archive::ConstObjectPtr<Fixture>();
    if (!fixture || fixture->elementIds.empty())
        return {};
    int levels[4] = {};
    const int32_t parameters[4] = {FixtureFunctionId::Intensity, FixtureFunctionId::Cyan, FixtureFunctionId::Magenta,
                                   FixtureFunctionId::Yellow};
    for (int i = 0; i < 4; ++i) {
        ElementOutput output;
        PlaybackAPI::elementOutput(int32_t(fixture->elementIds.front()), parameters[i], output);
        if (!output.valid)
            return {};
        levels[i] = std::min<int>(output.baseValue, 255);
    }
    return QColor(levels[1] * levels[0] / 255, levels[2] * levels[0] / 255, levels[3] * levels[0] / 255);
}

// The colour read as the pure colour it is nearest to: each of red, green and blue on when it
// holds more than half of the brightest's level. Scaling a picture of four flat parts down
// to one pixel each blends a little of the neighbours in at the edges.
QColor pure(const QColor& c)
{
    const int top = std::max({c.red(), c.green(), c.blue()});
    if (top < 64)
        return QColor(0, 0, 0);
    const auto on = [top](int v) { return v * 2 > top ? 255 : 0; };
    return QColor(on(c.red()), on(c.green()), on(c.blue()));
}

// The four fixtures, where they stand, and the part of the picture over each.
struct Corner
{
    QPoint place;
    QColor colour;
};
const std::array<Corner, 4> kCorners = {{{QPoint(60, 60), QColor(255, 0, 0)},
                                         {QPoint(360, 60), QColor(0, 255, 0)},
                                         {QPoint(60, 360), QColor(0, 0, 255)},
                                         {QPoint(360, 360), QColor(255, 255, 255)}}};

class MediaOnFixturesGuiTest : public scene_editor_test::SceneEditorWindowTest
{
protected:
    void SetUp() override
    {
        SceneEditorWindowTest::SetUp();
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { m_boxes << box.text() + QLatin1Char(' ') +
                                                                              box.informativeText(); });
    }
    void TearDown() override
    {
        if (engine().simulationServices().simulationController()->actions().action(SimulatorActions::Stop)->isEnabled())
            engine().simulationServices().simulationController()->actions().action(SimulatorActions::Stop)->trigger();
        SceneEditorWindowTest::TearDown();
        Korvel::setMessageBoxRunner({});
        Korvel::setFileDialogRunner({});
    }

    // The Add panel's Media card clicked, the file dialog answered with the file.
    static void importFromTheMediaCard(const QString& file)
    {
        Korvel::setFileDialogRunner([file](const Korvel::FileDialogRequest&) { return QStringList{file}; });
        clickCentre(window().findChild<QToolButton*>(QStringLiteral("painterToolButton")));
        QWidget* card = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                QWidget* found = top->findChild<QWidget*>(QStringLiteral("mediaPainterButton"));
                if (found && found->isVisible())
                    card = found;
            }
            return card != nullptr;
        }, 5000));
        clickCentre(card);
        settleEditor();
        Korvel::setFileDialogRunner({});
    }

    // The scene's one preset: its media settings, or null when it plays no media.
    MediaParameters storedMedia() const
    {
        const auto scene = Archive::get<Scene>(m_scene);
        const auto timeline = scene ? Archive::get<Timeline>(Archive::ObjectId(scene->contentId))
                                    : Archive::ConstObjectPtr<Timeline>();
        if (timeline) {
            for (uint32_t id = 0; id < 256; ++id) {
                if (const TimelineFragment* element = timeline->element(id)) {
                    if (const auto* media = element->getTimelineEl().value.record<MediaParameters>())
                        return *media;
                    break;
                }
            }
        }
        return MediaParameters();
    }

    // Play in the scene editor until every fixture shows the colour of the picture's part
    // over it (the corner's own, or its mirror's when reflected), and the plan agrees.
    void expectPlayed(const char* what, bool reflected)
    {
        SCOPED_TRACE(what);
        QAction* play = engine().simulationServices().simulationController()->actions().action(SimulatorActions::Play);
        if (play->isVisible()) {
            ASSERT_NO_FATAL_FAILURE(main_window_test::clickSimulatorButton(SimulatorActions::Play));
        }
        settleEditor();
        const auto placed = instancesByPlace();
        ASSERT_EQ(placed.size(), kCorners.size());
        const auto expected = [&](size_t i) { return kCorners[reflected ? i ^ 1 : i].colour; };
        const auto allShown = [&] {
            settleEditor();
            for (size_t i = 0; i < kCorners.size(); ++i) {
                const Archive::ObjectId instance = placed.at({kCorners[i].place.x(), kCorners[i].place.y()});
                if (pure(engineColourOf(instance)) != expected(i) || pure(planColourOf(instance)) != expected(i))
                    return false;
            }
            return true;
        };
        (void)QTest::qWaitFor(allShown, 10000);
        for (size_t i = 0; i < kCorners.size(); ++i) {
            const Archive::ObjectId instance = placed.at({kCorners[i].place.x(), kCorners[i].place.y()});
            EXPECT_EQ(describe(pure(engineColourOf(instance))).toStdString(), describe(expected(i)).toStdString())
                << "the engine at " << kCorners[i].place.x() << ", " << kCorners[i].place.y() << " sends "
                << describe(engineColourOf(instance)).toStdString();
            EXPECT_EQ(describe(pure(planColourOf(instance))).toStdString(), describe(pure(engineColourOf(instance))).toStdString())
                << "the plan at " << kCorners[i].place.x() << ", " << kCorners[i].place.y() << " shows "
                << describe(planColourOf(instance)).toStdString();
        }
    }

    QStringList m_boxes;
};

TEST_F(MediaOnFixturesGuiTest, APicturePlaysOnTheFixturesUnderItAndPlaysTheSameWhenOpenedAgain)
{
    std::vector<QPoint> places;
    for (const Corner& corner : kCorners)
        places.push_back(corner.place);
    ASSERT_TRUE(main_window_test::placeRgbFixtures(places));
    settleEditor();
    window().findChild<PlanView*>()->zoomToFit();

    // A picture of four parts, one over each fixture.
    const QString picture = m_folder.filePath(QStringLiteral("quarters.png"));
    {
        QImage image(32, 24, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(0, 0, 16, 12, kCorners[0].colour);
        painter.fillRect(16, 0, 16, 12, kCorners[1].colour);
        painter.fillRect(0, 12, 16, 12, kCorners[2].colour);
        painter.fillRect(16, 12, 16, 12, kCorners[3].colour);
        painter.end();
        ASSERT_TRUE(image.save(picture));
    }
    ASSERT_NO_FATAL_FAILURE(importFromTheMediaCard(picture));
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(clips().size(), 1u);
    const Archive::ObjectId clip = clips().front();

    // Named on its page, which the import shows.
    auto* page = qobject_cast<MediaClipPropertiesWidget*>(window().propertiesWidget()->mediaClipPage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());
    // The clip's metadata is read beside the window and shown when it comes.
    (void)QTest::qWaitFor([page] { return page->resolutionLabel()->text() == QStringLiteral("32x24"); }, 5000);
    EXPECT_EQ(page->resolutionLabel()->text(), QStringLiteral("32x24"));
    QLineEdit* name = page->nameEditor();
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, QStringLiteral("Quarters"));
    QTest::keyClick(name, Qt::Key_Return);
    settleEditor();
    EXPECT_EQ(ObjectNames::mediaClipName(clip), QStringLiteral("Quarters"));

    // A timeline whose first row is the fixtures' space.
    m_scene = makeScene(Scene::Timeline, QPointF(700, 300));
    ASSERT_NE(m_scene, Archive::INVALID_OBJECT);
    settleEditor();
    editor()->setAsker([](bool) { return SceneEditor::LeaveAnswer::Discard; });
    editor()->editScene(int32_t(m_scene));
    settleEditor();
    ASSERT_NO_FATAL_FAILURE(addTheFirstPresetAt(0, 2));

    // The picture chosen on the preset picker's Media page.
    auto* presets = shown<PresetTemplateEditorWidget>();
    ASSERT_NE(presets, nullptr);
    PresetTemplateLibraryWidget* picker = presets->libraryWidget();
    clickCentre(picker);
    settleEditor();
    Popup* popup = picker->popup();
    ASSERT_TRUE(popup->isVisible());
    ZelvoSegmentedControl* segments = popup->segments();
    for (int x = 2; x < segments->width() && popup->page() != Popup::MediaPage; x += 8)
        QTest::mouseClick(segments, Qt::LeftButton, {}, QPoint(x, segments->height() / 2));
    settleEditor();
    ASSERT_EQ(popup->page(), Popup::MediaPage);
    auto* list = popup->list(Popup::MediaPage);
    ASSERT_EQ(list->model()->rowCount(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    settleEditor();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(picker->currentText().contains(QStringLiteral("Quarters"))) << picker->currentText().toStdString();

    // No fade, so that the colours stand at once.
    auto* times = window().findChild<TimelineElementTimeWidget*>();
    ASSERT_NE(times, nullptr);
    NaturalTimeEditWidget* fade = times->timeEditor(TimelineElementTimeModel::FadeTime);
    QTest::mouseClick(fade, Qt::LeftButton, {}, QPoint(6, fade->height() / 2));
    QTest::keyClick(fade, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(fade, Qt::Key_Backspace);
    QTest::keyClicks(fade, QStringLiteral("0"));
    QTest::keyClick(fade, Qt::Key_Return);
    settleEditor();
    ASSERT_NO_FATAL_FAILURE(expectPlayed("played in the editor", false));
    saveForReview(QStringLiteral("media_on_fixtures_played"));

    // Reflected left to right on the preset's page: the fixtures swap colours with their
    // neighbours.
    // The box on the row of its caption.
    QCheckBox* reflect = nullptr;
    for (QLabel* caption : presets->findChildren<QLabel*>()) {
        if (caption->text() != QStringLiteral("Reflect horizontally") || !caption->isVisible())
            continue;
        const int row = caption->mapTo(presets, caption->rect().center()).y();
        for (QCheckBox* box : presets->findChildren<QCheckBox*>()) {
            const QRect boxRect(box->mapTo(presets, QPoint(0, 0)), box->size());
            if (box->isVisible() && boxRect.top() <= row && boxRect.bottom() >= row)
                reflect = box;
        }
    }
    ASSERT_NE(reflect, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickCheckBox(reflect));
    settleEditor();
    ASSERT_TRUE(reflect->isChecked());
    ASSERT_NO_FATAL_FAILURE(expectPlayed("reflected", true));

    // Stopped, committed, saved and opened again: the clip, its name and the preset as set.
    ASSERT_NO_FATAL_FAILURE(main_window_test::clickSimulatorButton(SimulatorActions::Stop));
    settleEditor();
    ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(editor()->commitAction())));
    settleEditor();
    ASSERT_FALSE(editor()->hasEditedScene());
    const MediaParameters committed = storedMedia();
    EXPECT_EQ(committed.mediaClipId, uint32_t(clip));
    EXPECT_EQ(committed.reflectHorizontally, 1);
    ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(QStringLiteral("Atrium")));
    EXPECT_TRUE(m_answered->boxes.isEmpty()) << m_answered->boxes.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(clips(), std::vector<Archive::ObjectId>{clip});
    EXPECT_EQ(ObjectNames::mediaClipName(clip), QStringLiteral("Quarters"));
    const MediaParameters reopened = storedMedia();
    EXPECT_EQ(reopened.mediaClipId, committed.mediaClipId);
    EXPECT_EQ(reopened.reflectHorizontally, 1);
    EXPECT_EQ(reopened.rangeStart, committed.rangeStart);
    EXPECT_EQ(reopened.rangeEnd, committed.rangeEnd);
    window().findChild<PlanView*>()->zoomToFit();
    editor()->setAsker([](bool) { return SceneEditor::LeaveAnswer::Discard; });
    editor()->editScene(int32_t(m_scene));
    settleEditor();
    ASSERT_NO_FATAL_FAILURE(expectPlayed("opened again", true));
    saveForReview(QStringLiteral("media_on_fixtures_reopened"));
}

} // namespace
} // namespace media_on_fixtures_gui_test
