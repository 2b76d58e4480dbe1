/*
 * Checks the property model that offers the edited sampler's rows, columns and angle as the
 * properties 0, 1 and 2. setSampler chooses the sampler, and -1 ends the editing and makes the
 * values invalid. An edit through setValue goes to the archive and the project's undo stack, and
 * the stored change comes back to the model, which announces only the values that differ. The
 * tests therefore compare three things: what setValue returns, what is stored, and which signals
 * were sent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>

#include "fixture_sampler_test_support.h"
#include "plan_tools/fixture_sampler_editor.h"
#include "plan_tools/fixture_sampler_property_model.h"

namespace fixture_sampler_property_model_test {
namespace {

using fixture_sampler_test::FixtureSamplerTest;

// Uses the engine's own model, so commits to the archive reach it without help from the test.
class FixtureSamplerPropertyModelTest : public FixtureSamplerTest
{
protected:
    void SetUp() override
    {
        FixtureSamplerTest::SetUp();
        model = engine->workspaceServices().fixtureSamplerPropertyModel();
        ASSERT_NE(model, nullptr);
    }

    // Borrowed from the engine in SetUp.
    FixtureSamplerPropertyModel* model = nullptr;
};

TEST_F(FixtureSamplerPropertyModelTest, TheEditedSamplersGridAndAngle)
{
    EXPECT_EQ(model->propertyIds(), (QList<int>{0, 1, 2}));
    for (int id : {0, 1, 2})
        EXPECT_FALSE(model->value(id).isValid()) << "nothing edited: " << id;
    QAction* bestFit = model->action(FixtureSamplerPropertyModel::BestFitAction);
    ASSERT_NE(bestFit, nullptr);
    EXPECT_FALSE(bestFit->isEnabled());
    EXPECT_EQ(bestFit->text(), QStringLiteral("Best fit"));
    // The model hands out the editor's own action objects, so their enabled state and texts are
    // shared with it. Best fit is the one action fetched here that is not compared with the
    // editor's.
    EXPECT_EQ(model->action(FixtureSamplerPropertyModel::CommitAction),
              engine->canvasServices().fixtureSamplerEditor()->commitAction());
    EXPECT_EQ(model->action(FixtureSamplerPropertyModel::CancelAction),
              engine->canvasServices().fixtureSamplerEditor()->cancelAction());
    EXPECT_EQ(model->action(3), nullptr);

    QSignalSpy values(model, &AbstractPropertyModel::valueChanged);
    QSignalSpy flags(model, &AbstractPropertyModel::flagsChanged);
    model->setSampler(SAMPLER);
    // One signal for each property, as all three go from invalid to a value.
    EXPECT_EQ(values.count(), 3);
    EXPECT_EQ(flags.count(), 3);
    // The sampler has no stored grid or angle yet. The values are those of the default: one row of
    // four columns, not turned.
    EXPECT_EQ(model->value(0), QVariant(1u));
    EXPECT_EQ(model->value(1), QVariant(4u));
    EXPECT_EQ(model->value(2), QVariant(0.0));
    EXPECT_TRUE(bestFit->isEnabled());

    model->setSampler(SAMPLER);
    EXPECT_EQ(values.count(), 3) << "nothing changed, nothing announced";

    model->setSampler(-1);
    for (int id : {0, 1, 2})
        EXPECT_FALSE(model->value(id).isValid()) << "editing ended: " << id;
    EXPECT_FALSE(bestFit->isEnabled());
}

// Angles are stored from 0 up to, but not including, 360. For example, -30 becomes 330, and 725
// loses two full turns of 360 and becomes 5.
TEST_F(FixtureSamplerPropertyModelTest, AnglesAreBroughtIntoOneTurn)
{
    model->setSampler(SAMPLER);
    struct Row
    {
        double given;
        double stored;
    };
    // The order matters: setValue returns false for an angle the sampler has already, so no two
    // neighbouring rows may end at the same stored angle. The two rows that give 0 are kept apart
    // by 45.5.
    const Row rows[] = {{-30, 330}, {725, 5},  {360, 0},
                        {45.5, 45.5}, {-720, 0}, {1e12 + 10, std::fmod(1e12 + 10, 360.0)}};
    for (const Row& row : rows) {
        const bool pushed = model->setValue(2, row.given);
        const auto geometry = storedGeometry();
        ASSERT_TRUE(geometry) << row.given;
        EXPECT_EQ(geometry->angle, row.stored) << row.given;
        EXPECT_EQ(model->value(2), QVariant(row.stored)) << "the model follows the change: " << row.given;
        EXPECT_TRUE(pushed) << row.given;
    }
    // The last row left 1e12 + 10, which is 290 within one turn. 1e12 + 370 is one turn more and
    // so also 290: the comparison is made after the reduction, not on the number given.
    EXPECT_FALSE(model->setValue(2, 1e12 + 370)) << "the angle it has already";
    const int entries = projectStack().count();
    // NaN and the infinities have no place in a turn. They have to be refused before they are
    // stored, and the entry count below shows that no undo step was made for them.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(model->setValue(2, bad)) << bad;
    EXPECT_FALSE(model->setValue(2, QStringLiteral("north")));
    EXPECT_EQ(projectStack().count(), entries) << "nothing pushed for values that are no angle";
}

TEST_F(FixtureSamplerPropertyModelTest, GridCountsNeedExactlyOneSampler)
{
    EXPECT_FALSE(model->setValue(0, 3u)) << "no sampler edited";
    EXPECT_EQ(projectStack().count(), 0);

    model->setSampler(SAMPLER);
    EXPECT_TRUE(model->setValue(0, 3u));
    EXPECT_EQ(model->value(0), QVariant(3u));
    EXPECT_TRUE(model->setValue(1, 6));
    // The stored grid is columns first, then rows, the reverse of the property ids: property 0 set
    // the 3 and property 1 the 6.
    EXPECT_EQ(*Archive::get<FixtureSampler>(SAMPLER)->grid, FixtureSampler::Grid(6, 3));
    // 65535 is the largest count that fits. A plain cast would wrap 70000 to 4464 and store a
    // wrong grid without notice.
    EXPECT_FALSE(model->setValue(1, 70000u)) << "beyond a 16-bit count";
    EXPECT_FALSE(model->setValue(7, 1));

    // Best fit forgets the stored grid.
    model->action(FixtureSamplerPropertyModel::BestFitAction)->trigger();
    EXPECT_FALSE(Archive::get<FixtureSampler>(SAMPLER)->grid);
    // With no stored grid the model falls back to the default of one row and four columns, so the
    // values stay valid.
    EXPECT_EQ(model->value(0), QVariant(1u));
    EXPECT_EQ(model->value(1), QVariant(4u));
}

TEST_F(FixtureSamplerPropertyModelTest, OnlyChangesOfTheEditedSamplerRefresh)
{
    model->setSampler(SAMPLER);
    QSignalSpy values(model, &AbstractPropertyModel::valueChanged);
    {
        Archive::EditContext context;
        // A real change, but to a sampler that is not being edited, so the model has to stay
        // silent.
        Archive::edit<FixtureSampler>(OTHER_SAMPLER)->grid = FixtureSampler::Grid(2, 2);
        context.commit();
    }
    EXPECT_EQ(values.count(), 0);
    {
        Archive::EditContext context;
        // Columns come first: four columns as before, and two rows instead of one. Only property 0
        // may be announced, with its new value 2.
        Archive::edit<FixtureSampler>(SAMPLER)->grid = FixtureSampler::Grid(4, 2);
        context.commit();
    }
    ASSERT_EQ(values.count(), 1) << "only the row count changed";
    EXPECT_EQ(values[0][0].toInt(), 0);
    EXPECT_EQ(values[0][1], QVariant(2u));
}

} // namespace
} // namespace fixture_sampler_property_model_test
