/*
 * Puts the scene properties page and the transition field on top of a table-driven model and
 * checks both directions. Values and flags announced by the model must reach the fields, and edits
 * in the fields must arrive as setValue or offsetValue calls, which the model records. An accepted
 * edit isn't written to the table, so a field's new value reaches the model's tables only through
 * announce. The widgets hold a pointer to their model, so each test creates the model first.
 * Editing signals are emitted by hand, since setting a field from code doesn't count as finishing
 * an edit.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "appengine/zelvo_length_strategy.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "property_models/scene_property_model.h"
#include "scenes/scene.h"
#include "scratch_project_database.h"
#include "widgets/scene/scene_properties_widget.h"
#include "widgets/user_number_spin_box.h"

namespace scene_properties_widget_test {

using namespace std::chrono_literals;
using Model = ScenePropertyModel;
using Flags = AbstractPropertyModel::Flags;

// Values and flags from tables; records every edit and accepts it when told to.
class TableModel : public AbstractPropertyModel
{
public:
    // An id missing from the table gives an invalid QVariant, the same answer the widgets get for
    // a mixed selection.
    QVariant value(int id) const override
    {
        const auto found = values.find(id);
        return found == values.end() ? QVariant() : found->second;
    }
    // Records the edit even when it is refused, so tests can check what was sent apart from what
    // was accepted. The values table stays as it was.
    bool setValue(int id, const QVariant& value) override
    {
        edits.push_back({id, value});
        return accept;
    }
    // Doesn't look at accept: offsets succeed even while setValue refuses.
    bool offsetValue(int id, const QVariant& offset) override
    {
        offsets.push_back({id, offset});
        return true;
    }
    // Ids without an entry count as enabled and visible, so a test lists only the exceptions.
    Flags flags(int id) const override
    {
        const auto found = flagTable.find(id);
        return found == flagTable.end() ? Flags(Enabled | Visible) : found->second;
    }
    QList<int> propertyIds() const override { return {0, 1, 2, 3, 4, 5, 6, 8, 9, 10}; }

    void announce(int id, const QVariant& value)
    {
        // Stored before notifying, because a listener that answers the signal by calling value()
        // must get the new value.
        values[id] = value;
        notifyValueChanged(id);
    }
    void announceFlags(int id, Flags flags)
    {
        // The same order as in announce: a listener reads the flags back while it is being
        // notified.
        flagTable[id] = flags;
        notifyFlagsChanged(id);
    }

    std::map<int, QVariant> values;
    std::map<int, Flags> flagTable;
    std::vector<std::pair<int, QVariant>> edits;
    std::vector<std::pair<int, QVariant>> offsets;
    bool accept = true;
};

class ScenePropertiesWidgetTest : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order, so the database, declared first, outlives the model
    // and the length strategy.
    ScratchProjectDatabase m_database;
    TableModel m_model;
    std::shared_ptr<ZelvoLengthStrategy> m_lengths = std::make_shared<ZelvoLengthStrategy>();

    void SetUp() override
    {
        // New objects need an open edit context, and commit must come before it goes out of scope.
        Archive::EditContext context;
        auto* space = new Space();
        space->location.spaceId = Archive::ObjectId(-1);
        space->userId = UserObjectId(3, QStringLiteral("Foyer"));
        // Id 4 is the one Model::SpaceId gives below; the page finds the name Foyer through it.
        addNewObject<Space>(4, space);
        context.commit();
        // Types matter as much as values here: the fade is a chrono duration, not a plain number,
        // and the widgets unpack it as such.
        m_model.values = {{Model::Type, int(Scene::Static)},
                          {Model::Name, QStringLiteral("Evening")},
                          {Model::Number, 12u},
                          {Model::SpaceId, 4u},
                          {Model::X, 1500.0},
                          {Model::Y, 800.0},
                          {Model::FadeTime, QVariant::fromValue(2500ms)},
                          {Model::VisibleFlag, true},
                          {Model::Recordable, false},
                          {Model::CanvasSize, QSize(20000, 10000)}};
    }
};

TEST_F(ScenePropertiesWidgetTest, ShowsTheModelsValues)
{
    ScenePropertiesWidget page(&m_model, m_lengths);
    EXPECT_EQ(page.nameEdit()->text(), QStringLiteral("Evening"));
    EXPECT_EQ(page.numberBox()->value(), 12);
    // Looks only for the name, leaving the page free to add other text around it.
    EXPECT_TRUE(page.spaceEdit()->text().contains(QStringLiteral("Foyer")));
    // 3 is the space's user number, set in SetUp, as opposed to its id 4.
    EXPECT_FALSE(page.spaceEdit()->text().startsWith(QStringLiteral("3"))) << "no number prefix";
    EXPECT_DOUBLE_EQ(page.xBox()->value(), 1500.0);
    // The limit comes from the canvas size: its height of 10000 caps Y.
    EXPECT_DOUBLE_EQ(page.yBox()->maximum(), 10000.0);
    EXPECT_EQ(page.fadeEdit()->time(), 2500);
    EXPECT_EQ(page.visibleBox()->checkState(), Qt::Checked);
    EXPECT_EQ(page.recordableBox()->checkState(), Qt::Unchecked);
    EXPECT_FALSE(page.timingGroup()->isHidden());
    EXPECT_TRUE(m_model.edits.empty()) << "showing never edits";

    // Timelines have no timing; a mixed selection (no single type) shows it.
    struct Case
    {
        QVariant type;
        bool hidden;
    } cases[] = {{int(Scene::Timeline), true}, {QVariant(), false}, {int(Scene::Dynamic), false}};
    for (const Case& c : cases) {
        m_model.announce(Model::Type, c.type);
        // The invalid type prints as 0, which tells the mixed case apart in a failure message.
        EXPECT_EQ(page.timingGroup()->isHidden(), c.hidden) << c.type.toInt();
    }

    // Mixed names show as placeholder; mixed flags as the partial state.
    m_model.flagTable[Model::Name] = Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible |
                                           AbstractPropertyModel::Placeholder);
    // The flag was put into the table without a notification, so the page has to look the flags up
    // while it handles the new value.
    m_model.announce(Model::Name, QStringLiteral("Scene 4"));
    EXPECT_TRUE(page.nameEdit()->text().isEmpty());
    EXPECT_EQ(page.nameEdit()->placeholderText(), QStringLiteral("Scene 4"));
    m_model.announce(Model::VisibleFlag, QVariant());
    EXPECT_EQ(page.visibleBox()->checkState(), Qt::PartiallyChecked);
    // From the partial state a click leads to checked, so the model gets a definite true for every
    // selected scene.
    page.visibleBox()->click();
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was sent.
    ASSERT_FALSE(m_model.edits.empty());
    EXPECT_EQ(m_model.edits.back(), (std::pair<int, QVariant>{Model::VisibleFlag, true}));
}

TEST_F(ScenePropertiesWidgetTest, EditsGoToTheModel)
{
    ScenePropertiesWidget page(&m_model, m_lengths);
    page.show();
    page.nameEdit()->setText(QStringLiteral("Night"));
    // setText doesn't emit editingFinished; that signal is what makes the page send the name.
    emit page.nameEdit()->editingFinished();
    EXPECT_EQ(m_model.edits.back(), (std::pair<int, QVariant>{Model::Name, QStringLiteral("Night")}));

    page.fadeEdit()->setTime(4000);
    emit page.fadeEdit()->editingFinished();
    EXPECT_EQ(m_model.edits.back().first, Model::FadeTime);
    // Compared as a duration, so a fade sent in another unit would fail even if its digits
    // matched.
    EXPECT_EQ(m_model.edits.back().second.value<std::chrono::milliseconds>(), 4000ms);

    page.recordableBox()->click();
    EXPECT_EQ(m_model.edits.back(), (std::pair<int, QVariant>{Model::Recordable, true}));

    // X rounds to whole millimetres; a refusal shows the model's value again.
    m_model.accept = false;
    emit page.xBox()->valueChanged(1234.6);
    EXPECT_EQ(m_model.edits.back(), (std::pair<int, QVariant>{Model::X, 1235u}));
    // The refused position returns at once, without an announcement from the model, unlike the
    // number below.
    EXPECT_DOUBLE_EQ(page.xBox()->value(), 1500.0);

    // A refused number stays as typed until the model announces.
    page.numberBox()->setValue(99);
    // The model still refuses edits, and nothing is announced afterwards, so the box keeps 99
    // although the model holds 12.
    emit page.numberBox()->editingFinished();
    EXPECT_EQ(m_model.edits.back(), (std::pair<int, QVariant>{Model::Number, 99}));
    EXPECT_EQ(page.numberBox()->value(), 99);
}

TEST_F(ScenePropertiesWidgetTest, SteppingMixedPositionsOffsetsEveryScene)
{
    ScenePropertiesWidget page(&m_model, m_lengths);
    page.show();
    // An invalid X stands for scenes at different positions, and the box goes blank.
    m_model.announce(Model::X, QVariant());
    EXPECT_TRUE(page.xBox()->spinBox()->text().isEmpty());
    // With no common value to add to, a step can only be sent as a distance. A step from a blank
    // box treated as 0 would pull the scenes together.
    page.xBox()->spinBox()->stepBy(1);
    ASSERT_EQ(m_model.offsets.size(), 1u);
    EXPECT_EQ(m_model.offsets[0].first, Model::X);
    // Only the direction is checked; how far one step goes is left to the length box.
    EXPECT_GT(m_model.offsets[0].second.toDouble(), 0.0);
    for (const auto& [id, value] : m_model.edits)
        EXPECT_NE(id, Model::X) << "no absolute X was sent";
}

TEST_F(ScenePropertiesWidgetTest, FlagsShowAndEnable)
{
    ScenePropertiesWidget page(&m_model, m_lengths);
    // isVisible is false for children of a window that isn't shown, so without this the visibility
    // checks couldn't pass.
    page.show();
    // Default flags carry neither Enabled nor Visible.
    const Flags none;
    const Flags shownOnly(AbstractPropertyModel::Visible);
    m_model.announceFlags(Model::X, shownOnly);
    EXPECT_FALSE(page.xBox()->isEnabled());
    EXPECT_TRUE(page.xBox()->isVisible());
    m_model.announceFlags(Model::Y, none);
    EXPECT_FALSE(page.yBox()->isVisible());
    m_model.announceFlags(Model::FadeTime, shownOnly);
    EXPECT_TRUE(page.fadeEdit()->isVisible());
    // Contrast with X above, which the same flags disable.
    EXPECT_TRUE(page.fadeEdit()->isEnabled()) << "the enabled bit is not applied to the fade";
    m_model.announceFlags(Model::Recordable, none);
    EXPECT_FALSE(page.recordableBox()->isVisible());
    m_model.announceFlags(Model::Name, shownOnly);
    EXPECT_FALSE(page.nameEdit()->isEnabled());
}

TEST_F(ScenePropertiesWidgetTest, TransitionFieldEditsTheFade)
{
    TableModel model;
    // The transition widget reads its fade under id 0, not under Model::FadeTime.
    model.values = {{0, QVariant::fromValue(1500ms)}};
    SceneTransitionPropertyWidget widget(&model);
    EXPECT_EQ(widget.fadeEdit()->time(), 1500);
    model.accept = false;
    widget.fadeEdit()->setTime(300);
    emit widget.fadeEdit()->editingFinished();
    // Exactly one edit: setTime sends nothing by itself, only the finished edit does.
    ASSERT_EQ(model.edits.size(), 1u);
    EXPECT_EQ(model.edits[0].second.value<std::chrono::milliseconds>(), 300ms);
    EXPECT_EQ(widget.fadeEdit()->time(), 1500) << "refused: the model's fade again";
    model.announce(0, QVariant());
    EXPECT_TRUE(widget.fadeEdit()->text().isEmpty());
}

// An emptied fade field is no fade: nothing is sent, and the field shows the model's fade.
TEST_F(ScenePropertiesWidgetTest, AnEmptiedFadeFieldSendsNothing)
{
    ScenePropertiesWidget page(&m_model, m_lengths);
    TableModel transitionModel;
    transitionModel.values = {{0, QVariant::fromValue(1500ms)}};
    SceneTransitionPropertyWidget transition(&transitionModel);
    const struct
    {
        NaturalTimeEditWidget* field;
        TableModel* model;
        // The model's fade in milliseconds, expected back in the field after it was emptied.
        int shown;
    } rows[] = {{page.fadeEdit(), &m_model, 2500}, {transition.fadeEdit(), &transitionModel, 1500}};
    for (const auto& row : rows) {
        // Counted per model, because the two fields report to different ones.
        const size_t before = row.model->edits.size();
        row.field->clear();
        // Confirms that the field really is empty, so the unchanged count below comes from the
        // widget ignoring NoTime.
        ASSERT_EQ(row.field->time(), NaturalTimeEditWidget::NoTime);
        emit row.field->editingFinished();
        EXPECT_EQ(row.model->edits.size(), before) << row.shown;
        EXPECT_EQ(row.field->time(), row.shown);
    }
}

TEST_F(ScenePropertiesWidgetTest, RendersThePages)
{
    // The pictures are for looking at, so nothing is compared, and the test is skipped unless the
    // variable names a folder.
    const QString folder = qEnvironmentVariable("KORVEL_RENDER_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "KORVEL_RENDER_DIR names no folder for the pictures";
    ScenePropertiesWidget page(&m_model, m_lengths);
    page.resize(320, page.sizeHint().height());
    page.show();
    page.grab().save(folder + QStringLiteral("/scene_properties.png"));
    m_model.announce(Model::Type, int(Scene::Timeline));
    // The timeline type hides the timing group, so the height is asked for again; the first one
    // would leave a gap in the picture.
    page.resize(320, page.sizeHint().height());
    page.grab().save(folder + QStringLiteral("/scene_properties_timeline.png"));
    TableModel model;
    model.values = {{0, QVariant::fromValue(1500ms)}};
    SceneTransitionPropertyWidget transition(&model);
    transition.resize(260, transition.sizeHint().height());
    transition.show();
    transition.grab().save(folder + QStringLiteral("/scene_transition.png"));
}

} // namespace scene_properties_widget_test
