#include <gtest/gtest.h>

#include <algorithm>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include "appengine/zelvo_length_strategy.h"

#include "archive/typed_access.h"
#include "groups/space.h"
#include "local_canvas_model.h"
#include "output/layout.h"
#include "project/project_properties.h"
#include "property_model_test_support.h"
#include "property_models/canvas_property_model.h"
#include "stations/station.h"

namespace canvas_property_model_test {
namespace {

using Model = CanvasPropertyModel;

using canvas_test::LocalCanvasModel;

QList<int> announcedIds(const QSignalSpy& spy)
{
    QList<int> ids;
    for (const QList<QVariant>& arguments : spy)
        ids.append(arguments[0].toInt());
    return ids;
}

TEST(CanvasPropertyModel, StartsWithTheCanvasDefaults)
{
    LocalCanvasModel model;
    EXPECT_EQ(model.value(Model::Units).value<Korvel::LengthUnit>(), Korvel::LengthUnit::None);
    EXPECT_EQ(model.value(Model::CanvasSize).toSize(), QSize(8000, 6000));
    EXPECT_EQ(model.value(Model::GridSpacing).toUInt(), 100u);
    EXPECT_EQ(model.value(Model::ShowGrid).toBool(), false);
    EXPECT_EQ(model.propertyIds(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(model.value(9).isValid());
    EXPECT_FALSE(model.setValue(9, 1));
    EXPECT_FALSE(model.action(Model::FitToBackground)->isVisible());
    EXPECT_EQ(model.action(Model::FitToBackground)->text(), QStringLiteral("Fit to background"));
    EXPECT_EQ(model.action(Model::ShowGridAction), nullptr) << "only the project model has it";
}

TEST(CanvasPropertyModel, ASetterAnnouncesItsPropertiesOnceAndNothingForTheSameValue)
{
    LocalCanvasModel model;
    QSignalSpy values(&model, &AbstractPropertyModel::valueChanged);
    EXPECT_TRUE(model.setValue(Model::CanvasWidth, 9000u));
    EXPECT_FALSE(model.setValue(Model::CanvasWidth, 9000u));
    EXPECT_EQ(announcedIds(values), (QList<int>{1, 3}));
    values.clear();
    EXPECT_TRUE(model.setCanvasSize(QSize(100, 200)));
    EXPECT_EQ(announcedIds(values), (QList<int>{1, 2, 3}));
}

TEST(CanvasPropertyModel, SwitchingTheUnitAnnouncesTheLengthsAgainAndNothingElse)
{
    LocalCanvasModel model;
    QSignalSpy values(&model, &AbstractPropertyModel::valueChanged);
    EXPECT_TRUE(model.setValue(Model::Units, QVariant::fromValue(Korvel::LengthUnit::Meters)));
    EXPECT_EQ(announcedIds(values), (QList<int>{0, 1, 2, 7}));
    EXPECT_EQ(model.lengthStrategy()->unit(), Korvel::LengthUnit::Meters);
    EXPECT_FALSE(model.setValue(Model::Units, int(Korvel::LengthUnit::Meters))) << "a number names it too";
}

TEST(CanvasPropertyModel, TheGridEditorsAreShownOnlyWithTheGrid)
{
    LocalCanvasModel model;
    for (const int id : {6, 7, 8})
        EXPECT_EQ(int(model.flags(id)), int(AbstractPropertyModel::Enabled)) << id;
    QSignalSpy flags(&model, &AbstractPropertyModel::flagsChanged);
    ASSERT_TRUE(model.setShowGrid(true));
    EXPECT_EQ(announcedIds(flags), (QList<int>{6, 7, 8}));
    for (const int id : {6, 7, 8})
        EXPECT_EQ(int(model.flags(id)), 3) << id;
    EXPECT_EQ(int(model.flags(Model::CanvasWidth)), 3);
}

class ProjectCanvasPropertyModelTest : public property_model_test::EngineModelTest
{
protected:
    ProjectCanvasPropertyModelTest()
    {
        inContext([] {
            Archive::create<ProjectProperties>();
            auto root = Archive::create<Space>();
            root->outline = {{0, 0}, {8000, 0}, {8000, 6000}, {0, 6000}, {0, 0}};
            auto layout = Archive::create<Layout>();
            layout->setExtraInt(int32_t(root.objectId()));
            layout->properties().gridVisible = true;
            layout->properties().gridSpacing = QPoint(240, 240);
        });
    }

    ProjectCanvasPropertyModel& model() { return *models().canvasPropertyModel(); }
    QAction* showGrid() { return model().action(Model::ShowGridAction); }
};

TEST_F(ProjectCanvasPropertyModelTest, LoadingAProjectShowsItsCanvasAndChecksShowGridWithoutAPush)
{
    EXPECT_EQ(engine.workspaceServices().canvasPropertyModel(), &model());
    engine.workspaceServices().propertyModels()->activateProject();
    EXPECT_TRUE(showGrid()->isChecked());
    EXPECT_EQ(stack().count(), 0);
    EXPECT_EQ(model().value(Model::Units).value<Korvel::LengthUnit>(), Korvel::LengthUnit::Centimeters);
    EXPECT_EQ(engine.workspaceServices().lengthStrategy()->unit(), Korvel::LengthUnit::Centimeters);
    EXPECT_EQ(model().value(Model::GridSpacing).toUInt(), 240u);
    EXPECT_EQ(model().value(Model::BackgroundColour).toUInt(), LayoutProperties::DEFAULT_BACKGROUND_COLOUR);
    EXPECT_FALSE(model().action(Model::FitToBackground)->isVisible()) << "no background element";
    EXPECT_EQ(showGrid()->text(), QStringLiteral("Show grid"));
}

TEST_F(ProjectCanvasPropertyModelTest, TogglingShowGridPushesOneCommandAndTheCacheFollowsTheCommit)
{
    engine.workspaceServices().propertyModels()->activateProject();
    showGrid()->toggle();
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().undoText(), QStringLiteral("Set Layout Grid Visibility"));
    EXPECT_FALSE(Archive::get<Layout>(0)->properties().gridVisible);
    EXPECT_FALSE(model().value(Model::ShowGrid).toBool());
    EXPECT_EQ(int(model().flags(Model::GridColour)), int(AbstractPropertyModel::Enabled));
    stack().undo();
    EXPECT_TRUE(showGrid()->isChecked());
    EXPECT_EQ(stack().count(), 1) << "undo put the state back without a new command";
}

TEST_F(ProjectCanvasPropertyModelTest, EachEditIsItsLayoutCommand)
{
    engine.workspaceServices().propertyModels()->activateProject();
    const struct
    {
        int id;
        QVariant value;
        const char* title;
    } rows[] = {
        {Model::Units, QVariant::fromValue(Korvel::LengthUnit::Feet), "Set Units"},
        {Model::CanvasHeight, 7000u, "Set Layout Height"},
        {Model::BackgroundColour, 0xFF102030u, "Set Layout Background Colour"},
        {Model::GridColour, 0xFF405060u, "Set Layout Grid Colour"},
        {Model::GridSpacing, 300u, "Set Layout Grid Spacing"},
        {Model::GridSubdivisions, 2u, "Set Layout Grid Subdivisions"},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(model().setValue(row.id, row.value)) << row.title;
        EXPECT_EQ(stack().undoText(), QString::fromUtf8(row.title));
        EXPECT_EQ(model().value(row.id), row.value) << row.title << ": the commit's notification refreshed it";
        EXPECT_FALSE(model().setValue(row.id, row.value)) << row.title << ": nothing to change";
    }
    EXPECT_EQ(Archive::get<ProjectProperties>(0)->lengthUnit, Korvel::LengthUnit::Feet);
    EXPECT_EQ(engine.workspaceServices().lengthStrategy()->unit(), Korvel::LengthUnit::Feet);
    EXPECT_EQ(Archive::get<Layout>(0)->properties().gridSpacing.x(), 300);
}

TEST_F(ProjectCanvasPropertyModelTest, ACanvasIsNeverMadeSmallerThanItsContent)
{
    inContext([] {
        auto station = Archive::create<Station>();
        station->location.spaceId = 0;
        station->location.position = QPointF(5000.25, 120.0);
        // What the station operations record of a placed station.
        UsageTracker::updateStation(*station);
    });
    engine.workspaceServices().propertyModels()->activateProject();
    ASSERT_TRUE(model().setCanvasWidth(1000));
    EXPECT_EQ(Archive::get<Layout>(0)->properties().size.width(), 5001);
    EXPECT_EQ(model().value(Model::CanvasWidth).toUInt(), 5001u);
    ASSERT_TRUE(model().setCanvasWidth(6000));
    EXPECT_EQ(model().value(Model::CanvasWidth).toUInt(), 6000u);
}

TEST_F(ProjectCanvasPropertyModelTest, FitToBackgroundIsShownOnceTheLayoutHasABackgroundElement)
{
    engine.workspaceServices().propertyModels()->activateProject();
    QAction* fit = model().action(Model::FitToBackground);
    EXPECT_FALSE(fit->isVisible());
    inContext([] { Archive::edit<Layout>(0)->properties().backgroundElements.push_back(0); });
    EXPECT_TRUE(fit->isVisible());
}

TEST_F(ProjectCanvasPropertyModelTest, AfterClosingTheModelKeepsItsValuesAndPushesNothing)
{
    engine.workspaceServices().propertyModels()->activateProject();
    engine.workspaceServices().propertyModels()->deactivateProject();
    EXPECT_EQ(model().value(Model::GridSpacing).toUInt(), 240u);
    EXPECT_FALSE(model().setValue(Model::CanvasWidth, 100u));
    EXPECT_FALSE(model().setShowGrid(false));
    EXPECT_EQ(stack().count(), 0);
}

} // namespace
} // namespace canvas_property_model_test
