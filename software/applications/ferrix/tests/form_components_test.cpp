// The tag forms' property editors as real widgets: each shows what the host gives it
// without an undo step, and turns the user's edits into commands with the stored units.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QtCore/QTime>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QVBoxLayout>

#include "appengine/orvane_flavour_definition.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "commands/operations/tag_set_builder.h"
#include "helpers/configure_tags/form_components.h"
#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "review_pictures.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "widgets/switch_control.h"
#include "widgets/user_number_spin_box.h"

namespace form_components_test {
namespace {

// The definition is built on the first call and shared by the tests after that. Handing out a
// reference is fine because the static outlives every fixture.
const FlavourDefinition& flavour()
{
    static const OrvaneFlavourDefinition definition;
    return definition;
}

// A host widget with a column layout, a custom, an occupancy and an emergency set.
class FormComponentsTest : public command_test::CommandTest
{
protected:
    // The base set-up runs first, then one set of each kind is created, so every test has a second
    // set at hand whose number is already in use. The layout is constructed with the host as
    // parent, so the host owns it and no test deletes it.
    void SetUp() override
    {
        CommandTest::SetUp();
        custom = makeSet(TagSet::Type::Custom);
        occupancy = makeSet(TagSet::Type::Occupancy);
        emergency = makeSet(TagSet::Type::Emergency);
        host.resize(420, 300);
        column = new QVBoxLayout(&host);
    }

    Archive::ObjectId makeSet(TagSet::Type kind)
    {
        // The new id leaves the lambda through the captured reference. It would stay at -1 if the
        // operation did not run, so a failed creation does not look like set 0.
        int32_t id = -1;
        inContext([&] { id = ZelvoOperations::createTagSet(uint8_t(kind), flavour()); });
        return Archive::ObjectId(id);
    }

    // Places the component in the host's column, bound to the object, as the pages do.
    template <class C>
    C* place(std::unique_ptr<C>& component, Archive::ObjectId objectId)
    {
        // The caller keeps the component in its own unique_ptr, so it is destroyed at the end of
        // the test, before the fixture's host. The type created is the pointer's static type C, so
        // a pointer to a base class would get a base object.
        component = std::make_unique<C>();
        component->addToColumn(column);
        component->undoManager = &undo;
        component->retranslate();
        // The object is bound before the caller sets a value. The raw pointer is returned so that
        // setValue can be chained, and place itself leaves the editor without a value.
        component->objectId = objectId;
        return component.get();
    }

    void showHost()
    {
        // The tests that type or move the focus need this first: Qt gives a widget the keyboard
        // focus only in an active window, and without it the focus-out paths would not run.
        // Processing events lets the show and activation take effect before the first key is sent.
        host.show();
        QApplication::setActiveWindow(&host);
        QApplication::processEvents();
    }

    // The object is looked up again on each call, so an expectation written after an edit reads
    // what is stored now and not an earlier state.
    static Archive::ConstObjectPtr<TagSet> set(Archive::ObjectId id) { return Archive::get<TagSet>(id); }
    int steps() { return stack().count(); }

    Archive::ObjectId custom = 0;
    Archive::ObjectId occupancy = 0;
    Archive::ObjectId emergency = 0;
    QWidget host;
    QVBoxLayout* column = nullptr;
};

TEST_F(FormComponentsTest, ShowingAStoredValueNeverMakesAnUndoStep)
{
    // Each row holds a factory instead of a component, so the table can mix component types and
    // every widget is created only when its turn comes.
    struct Row
    {
        const char* what;
        std::function<std::unique_ptr<FormComponent>()> make;
        QVariant value;
    };
    // The variants carry the unit and type each editor trades in: durations are qlonglong
    // milliseconds (30000 is 30 s), the occupancy timeout is an int in minutes, and the number is
    // unsigned.
    const std::vector<Row> rows = {
        {"name", [] { return std::make_unique<TagSetNameComponent>(); }, QStringLiteral("Lobby")},
        {"number", [] { return std::make_unique<TagSetNumberComponent>(); }, 17u},
        {"description", [] { return std::make_unique<DescriptionComponent>(); }, QStringLiteral("Text")},
        {"timeout", [] { return std::make_unique<TimeoutComponent>(); }, qlonglong(30000)},
        {"fade", [] { return std::make_unique<FadeTimeComponent>(); }, qlonglong(1500)},
        {"occupancy timeout", [] { return std::make_unique<OccupancyTimeoutComponent>(); }, 7},
        {"enable", [] { return std::make_unique<EnableComponent>(); }, false},
        {"manual override", [] { return std::make_unique<AllowManualOverridesComponent>(); }, false},
        {"time of day", [] { return std::make_unique<TimeOfDayComponent>(); }, QTime(4, 30)},
        {"colour", [] { return std::make_unique<TagSetColourComponent>(); }, 0xFF102030u},
    };
    for (const Row& row : rows) {
        auto component = row.make();
        component->addToColumn(column);
        component->undoManager = &undo;
        component->retranslate();
        // Binding comes before setValue on purpose: with an undo manager and a real object in
        // place, an editor that took the shown value for a user's edit would be able to push a
        // command. Every row uses the custom set, even the occupancy timeout, because nothing is
        // meant to be stored.
        component->objectId = custom;
        component->setValue(row.value);
        EXPECT_EQ(component->value(), row.value) << row.what;
        // The stack is not cleared between rows, so a step made by one row also fails the rows
        // after it. The first failing name is the one to look at.
        EXPECT_EQ(steps(), 0) << row.what;
    }
}

TEST_F(FormComponentsTest, AnUnboundComponentChangesNothing)
{
    std::unique_ptr<EnableComponent> enable;
    std::unique_ptr<AllowManualOverridesComponent> manual;
    std::unique_ptr<TimeOfDayComponent> timeOfDay;
    // The undo manager is set as usual and only the object is invalid, so the missing steps come
    // from the invalid id and not from a missing manager.
    place(enable, Archive::INVALID_OBJECT);
    place(manual, Archive::INVALID_OBJECT);
    place(timeOfDay, Archive::INVALID_OBJECT);
    showHost();
    QTest::mouseClick(enable->switchControl, Qt::LeftButton);
    QTest::mouseClick(manual->switchControl, Qt::LeftButton);
    timeOfDay->timeEdit->setTime(QTime(5, 0));
    EXPECT_EQ(steps(), 0);
}

TEST_F(FormComponentsTest, ANameIsStoredWhenEditingFinishesWithANewText)
{
    std::unique_ptr<TagSetNameComponent> name;
    // The field starts with the stored name, so the first Return finds text equal to it and must
    // not push a command.
    place(name, custom)->setValue(set(custom)->userObjectId.name());
    showHost();
    name->lineEdit->setFocus();
    QTest::keyClick(name->lineEdit, Qt::Key_Return);
    EXPECT_EQ(steps(), 0) << "the text was not changed";
    // Selecting everything makes the typed text replace the old name instead of being added to it.
    name->lineEdit->selectAll();
    QTest::keyClicks(name->lineEdit, QStringLiteral("Lobby"));
    QTest::keyClick(name->lineEdit, Qt::Key_Return);
    // This is an ASSERT because the next line reads the first command on the stack, which must
    // exist.
    ASSERT_EQ(steps(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Set Tag Set Name"));
    EXPECT_EQ(set(custom)->userObjectId.name(), QStringLiteral("Lobby"));
}

TEST_F(FormComponentsTest, ANumberInUseIsPutBackOnLeavingAndRefusedOnReturn)
{
    std::unique_ptr<TagSetNumberComponent> number;
    std::unique_ptr<TagSetNameComponent> name;
    place(number, custom);
    place(name, custom);
    // The occupancy set lives in the same array, so its number counts as taken for the custom set.
    number->setNumberArray(TagSet::ARRAY_ID);
    number->setNumberScope(-1);
    const int32_t own = set(custom)->userObjectId.number();
    const int32_t used = set(occupancy)->userObjectId.number();
    number->setValue(uint(own));
    showHost();

    number->spinBox->setFocus();
    number->spinBox->selectAll();
    QTest::keyClicks(number->spinBox, QString::number(used));
    // The name field is there only to take the focus, which makes the number field handle a focus
    // out with the used number still in it.
    name->lineEdit->setFocus();
    EXPECT_EQ(number->spinBox->value(), own) << "focus out puts the own number back";
    EXPECT_EQ(steps(), 0);

    number->spinBox->setFocus();
    number->spinBox->selectAll();
    QTest::keyClicks(number->spinBox, QString::number(used));
    QTest::keyClick(number->spinBox, Qt::Key_Return);
    EXPECT_EQ(steps(), 0) << "the used number is refused";
    // Return does not leave the field, so unlike the focus out above it keeps the refused text in
    // place for the user to correct.
    EXPECT_EQ(number->spinBox->value(), used) << "the refused number stays shown";

    number->spinBox->selectAll();
    QTest::keyClicks(number->spinBox, QStringLiteral("12"));
    QTest::keyClick(number->spinBox, Qt::Key_Return);
    // This is the first step of the whole test, so neither of the refused attempts left one
    // behind.
    ASSERT_EQ(steps(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Set Tag Set Number"));
    EXPECT_EQ(set(custom)->userObjectId.number(), 12);
}

TEST_F(FormComponentsTest, TypingADurationKeystrokeByKeystrokeIsOneUndoStep)
{
    std::unique_ptr<TimeoutComponent> timeout;
    place(timeout, custom)->setValue(qlonglong(0));
    showHost();
    timeout->timeEdit->setFocus();
    timeout->timeEdit->selectAll();
    // The value is stored while typing, with no Return and no change of focus. The three
    // keystrokes must merge into one command.
    QTest::keyClicks(timeout->timeEdit, QStringLiteral("45s"));
    ASSERT_EQ(steps(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Set Tag Timeout"));
    EXPECT_EQ(set(custom)->timeout, 45u);
    stack().undo();
    // One undo goes back to the value before the first keystroke, not to what a half-typed text
    // such as \"4\" meant.
    EXPECT_EQ(set(custom)->timeout, 0u);
}

TEST_F(FormComponentsTest, AnEmptiedDurationFieldStoresNothing)
{
    std::unique_ptr<TimeoutComponent> timeout;
    // Only the editor shows 30000. The set itself still has a timeout of 0, because setValue does
    // not store, and the last expectation relies on that.
    place(timeout, custom)->setValue(qlonglong(30000));
    showHost();
    timeout->timeEdit->setFocus();
    timeout->timeEdit->selectAll();
    QTest::keyClick(timeout->timeEdit, Qt::Key_Backspace);
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(set(custom)->timeout, 0u);
}

// An emptied duration, confirmed or left, stored nothing and the field stayed empty without a
// word, as if the set had no timeout or fade; one longer than the set keeps was stored wrapped
// round (the timeout) or cut to the longest (the fade) as silently. The emptied field shows
// the stored time again, the longer one is kept as the longest, and each says so beside the
// caption until the field is typed in again.
TEST_F(FormComponentsTest, AnEmptiedOrTooLongDurationIsRefusedAloud)
{
    // The stored units differ: the timeout is in seconds and the fade in hundredths of a second,
    // so 30 and 150 match the 30000 and 1500 milliseconds shown in the rows. Writing them directly
    // leaves the undo stack empty.
    inContext([&] {
        auto edited = Archive::edit<TagSet>(custom);
        edited->timeout = 30;
        edited->fadeTime = 150;
    });
    struct Row
    {
        const char* what;
        std::function<std::unique_ptr<EditTimeComponent>()> make;
        qlonglong shown;
        QString typed;
        // Key_Tab only marks the rows that leave the field. The loop then moves the focus itself
        // and does not send the key.
        Qt::Key confirm;
        // The getters widen to 64 bits, so one field can hold both limits, the unsigned one of the
        // timeout and the signed one of the fade.
        std::function<int64_t()> stored;
        int64_t expected;
        QString said;
    };
    host.resize(460, 640);
    const auto timeout = [this] { return int64_t(set(custom)->timeout); };
    const auto fade = [this] { return int64_t(set(custom)->fadeTime); };
    // 9999999h is 35999996400 s, above UINT32_MAX = 4294967295 s, which reads 1193046 h 28 min 15
    // s. 9999h is 3599640000 hundredths: that would fit 32 unsigned bits but is above the fade's
    // limit of 2147483646, which is 21474836.46 s or 5965 h 13 min 56.46 s.
    const std::vector<Row> rows = {
        {"timeout emptied, left", [] { return std::make_unique<TimeoutComponent>(); }, 30000, QString(), Qt::Key_Tab,
         timeout, 30, QStringLiteral("Type a length of time")},
        {"fade emptied, confirmed", [] { return std::make_unique<FadeTimeComponent>(); }, 1500, QString(),
         Qt::Key_Return, fade, 150, QStringLiteral("Type a length of time")},
        {"timeout past 32 bits of seconds", [] { return std::make_unique<TimeoutComponent>(); }, 30000,
         QStringLiteral("9999999h"), Qt::Key_Tab, timeout, int64_t(UINT32_MAX),
         QStringLiteral("The longest time kept is 1193046:28:15.")},
        {"fade past the engine's", [] { return std::make_unique<FadeTimeComponent>(); }, 1500, QStringLiteral("9999h"),
         Qt::Key_Return, fade, int64_t(INT32_MAX) - 1, QStringLiteral("The longest time kept is 5965:13:56.46.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The steps of place are written out here because the pointer has the base type, and place
        // would create an EditTimeComponent instead of the row's own class.
        std::unique_ptr<EditTimeComponent> component = row.make();
        component->addToColumn(column);
        component->undoManager = &undo;
        component->retranslate();
        component->objectId = custom;
        component->setValue(row.shown);
        // A plain field below the component, which takes the focus in the rows that leave the
        // editor.
        auto* after = new QLineEdit();
        column->addWidget(after);
        showHost();
        component->timeEdit->setFocus();
        component->timeEdit->selectAll();
        // Backspace deletes the selected text first. An empty typed string then sends no keys, so
        // the emptied and the too long rows go through the same lines.
        QTest::keyClick(component->timeEdit, Qt::Key_Backspace);
        QTest::keyClicks(component->timeEdit, row.typed);
        if (row.confirm == Qt::Key_Tab)
            after->setFocus();
        else
            QTest::keyClick(component->timeEdit, row.confirm);
        EXPECT_EQ(row.stored(), row.expected);
        EXPECT_TRUE(component->errorLabel->isVisible());
        // Only the start is compared, so the message may go on after the limit or the request.
        EXPECT_TRUE(component->errorLabel->text().startsWith(row.said)) << component->errorLabel->text().toStdString();
        if (row.typed.isEmpty()) {
            EXPECT_EQ(component->timeEdit->time(), row.shown) << "the stored time shows again";
        }
        // The loop variable refers to the vector's own element, so the pointer difference is the
        // row's index and gives each picture its own name.
        korvel::test::saveReviewPicture(&host, QStringLiteral("duration_refused_%1").arg(&row - rows.data()));

        component->timeEdit->setFocus();
        component->timeEdit->selectAll();
        QTest::keyClicks(component->timeEdit, QStringLiteral("3s"));
        EXPECT_FALSE(component->errorLabel->isVisible()) << "typing again takes the refusal back";
        // Leaving with a valid text must not bring the message back, so the label is checked a
        // second time after the focus out.
        after->setFocus();
        EXPECT_FALSE(component->errorLabel->isVisible());
        // Typing 3s changed the stored time and left a step. The stack is emptied and both times
        // are written back, so that the next row starts from 30 and 150 again.
        undo.baseStack()->clear();
        inContext([&] {
            auto edited = Archive::edit<TagSet>(custom);
            edited->timeout = 30;
            edited->fadeTime = 150;
        });
        // Deleting the widget also takes it out of the column, so the rows do not pile up in the
        // host.
        delete after;
    }
}

TEST_F(FormComponentsTest, TheEnteringEmergencyFadeIsEditedInWholeSeconds)
{
    // 250 hundredths are 2.5 s, so the stored fade has a fraction that this editor does not show:
    // it is given 2000 ms and reads just \"2\".
    inContext([&] { Archive::edit<EmergencyTagSet>(emergency)->fadeTime = 250; });
    std::unique_ptr<EnteringEmergencyFadeTimeComponent> entering;
    place(entering, emergency)->setValue(qlonglong(2000));
    showHost();
    EXPECT_EQ(entering->timeEdit->text(), QStringLiteral("2"));
    entering->timeEdit->setFocus();
    entering->timeEdit->selectAll();
    QTest::keyClicks(entering->timeEdit, QStringLiteral("3.7s"));
    // The fraction is cut off, not rounded: 3.7 s becomes 3 s, stored as 300, where rounding would
    // give 400. The intermediate texts still merge into one step.
    EXPECT_EQ(set(emergency)->fadeTime, 300u);
    EXPECT_EQ(steps(), 1);
}

TEST_F(FormComponentsTest, ASwitchToggledTwiceLeavesTwoUndoSteps)
{
    std::unique_ptr<AllowManualOverridesComponent> manual;
    std::unique_ptr<EnableComponent> enable;
    place(manual, custom)->setValue(set(custom)->allowManualOverride);
    place(enable, custom)->setValue(set(custom)->enabled);
    showHost();
    QTest::mouseClick(manual->switchControl, Qt::LeftButton);
    QTest::mouseClick(manual->switchControl, Qt::LeftButton);
    // The second click restores the first value, yet both clicks stay as steps of their own.
    // Switches do not merge the way typed durations do.
    EXPECT_EQ(steps(), 2);
    EXPECT_EQ(stack().text(0), QStringLiteral("Set Manual Override of Active Tag"));
    QTest::mouseClick(enable->switchControl, Qt::LeftButton);
    // A new set is enabled, so a single click has to turn it off. The step count goes on from the
    // two of the other switch.
    EXPECT_FALSE(set(custom)->enabled);
    EXPECT_EQ(steps(), 3);
}

TEST_F(FormComponentsTest, TheDescriptionIsStoredWhenTheFieldLosesTheFocus)
{
    std::unique_ptr<DescriptionComponent> description;
    std::unique_ptr<TagSetNameComponent> name;
    place(description, custom)->setValue(QString());
    place(name, custom);
    showHost();
    // Taking and losing the focus without typing shows that a focus out alone is not enough for a
    // command; the text has to differ.
    description->textEdit->setFocus();
    name->lineEdit->setFocus();
    EXPECT_EQ(steps(), 0) << "left unchanged";

    description->textEdit->setFocus();
    QTest::keyClicks(description->textEdit, QStringLiteral("Front"));
    name->lineEdit->setFocus();
    description->textEdit->setFocus();
    QTest::keyClicks(description->textEdit, QStringLiteral(" of house"));
    name->lineEdit->setFocus();
    // The text was stored at two separate focus outs, first \"Front\" and then \"Front of house\",
    // and the second is merged into the first command. One undo therefore empties the description.
    ASSERT_EQ(steps(), 1);
    EXPECT_EQ(Archive::get<CustomTagSet>(custom)->description, QStringLiteral("Front of house"));
    stack().undo();
    EXPECT_EQ(Archive::get<CustomTagSet>(custom)->description, QString());
}

TEST_F(FormComponentsTest, TheOccupancyTimeoutIsEditedInMinutes)
{
    std::unique_ptr<OccupancyTimeoutComponent> timeout;
    place(timeout, occupancy)->setValue(1);
    // The component brings its limits itself; the test has set only the value.
    EXPECT_EQ(timeout->spinBox->minimum(), 1);
    EXPECT_EQ(timeout->spinBox->maximum(), 60);
    showHost();
    timeout->spinBox->setFocus();
    timeout->spinBox->selectAll();
    QTest::keyClicks(timeout->spinBox, QStringLiteral("7"));
    // 7 minutes are stored as 7 * 60 = 420 seconds, again while typing and without a confirmation.
    EXPECT_EQ(set(occupancy)->timeout, 420u);
    EXPECT_EQ(stack().text(0), QStringLiteral("Set Occupancy Timeout"));
}

// A number of minutes out of range, or an emptied field, is put back to the last number as
// the field is confirmed or left, as a spin box does; the field says so under it, and
// typing in it again takes the refusal back. Nothing is stored for the refused text.
TEST_F(FormComponentsTest, AnOccupancyTimeoutOutOfRangeIsRefusedAloud)
{
    // The two rows cover both kinds of refused text and both ways out of the field: 0 is below the
    // minimum and is confirmed, the empty text is left.
    for (const auto& [typed, confirm] : std::vector<std::pair<QString, Qt::Key>>{
             {QStringLiteral("0"), Qt::Key_Return}, {QString(), Qt::Key_Tab}}) {
        SCOPED_TRACE(typed.toStdString());
        std::unique_ptr<OccupancyTimeoutComponent> timeout;
        place(timeout, occupancy)->setValue(1);
        auto* after = new QLineEdit();
        column->addWidget(after);
        showHost();
        timeout->spinBox->setFocus();
        timeout->spinBox->selectAll();
        QTest::keyClicks(timeout->spinBox, QStringLiteral("7"));
        // This makes 7 the last valid number. In the second pass the set still holds 540 from the
        // first one, so the check also shows that the new typing was stored.
        ASSERT_EQ(set(occupancy)->timeout, 420u);
        // The local count hides the fixture's steps() and serves as a baseline, since the stack
        // keeps the steps of the pass before.
        const int steps = stack().count();
        timeout->spinBox->selectAll();
        QTest::keyClick(timeout->spinBox, Qt::Key_Backspace);
        if (!typed.isEmpty())
            QTest::keyClicks(timeout->spinBox, typed);
        if (confirm == Qt::Key_Tab)
            after->setFocus();
        else
            QTest::keyClick(timeout->spinBox, confirm);
        // The field returns to 7, the last number typed, and not to the 1 that the host gave it.
        EXPECT_EQ(timeout->spinBox->value(), 7);
        EXPECT_TRUE(timeout->errorLabel->isVisible());
        EXPECT_TRUE(timeout->errorLabel->text().contains(QStringLiteral("1 to 60")))
            << timeout->errorLabel->text().toStdString();
        EXPECT_EQ(stack().count(), steps) << "nothing stored for the refused text";
        if (typed.isEmpty())
            korvel::test::saveReviewPicture(&host, QStringLiteral("occupancy_timeout_refused"));
        EXPECT_EQ(set(occupancy)->timeout, 420u);

        timeout->spinBox->setFocus();
        timeout->spinBox->selectAll();
        QTest::keyClicks(timeout->spinBox, QStringLiteral("9"));
        EXPECT_FALSE(timeout->errorLabel->isVisible()) << "typing again takes the refusal back";
        EXPECT_EQ(set(occupancy)->timeout, 540u);
        delete after;
    }
}

TEST_F(FormComponentsTest, VisibilityLeavesTheErrorLabelAloneAndARowPlacesNone)
{
    std::unique_ptr<TimeoutComponent> timeout;
    place(timeout, custom)->setErrorText(QStringLiteral("Too long"));
    timeout->setErrorVisible(true);
    auto* row = new QHBoxLayout();
    column->addLayout(row);
    // This component is neither bound nor given an undo manager. It is only laid out, and a row
    // creates no error label for it.
    TagSetNameComponent name;
    name.addToRow(row);
    name.retranslate();
    showHost();
    // Hiding covers the caption and the editor. Whoever hides a component that shows an error has
    // to hide the error separately.
    timeout->setVisible(false);
    EXPECT_FALSE(timeout->label->isVisible());
    EXPECT_FALSE(timeout->editor->isVisible());
    EXPECT_TRUE(timeout->errorLabel->isVisible());
    EXPECT_EQ(name.errorLabel, nullptr);
    // With no label to write to, both calls must do nothing. There is no expectation; getting
    // through them without a crash is the check.
    name.setErrorText(QStringLiteral("Unused"));
    name.setErrorVisible(true);
}

// Nothing is expected here; the test lays out seven editors with typical values, one of them with
// an error, and saves a picture to be looked at.
TEST_F(FormComponentsTest, ReviewPicture)
{
    std::unique_ptr<TagSetNameComponent> name;
    std::unique_ptr<DescriptionComponent> description;
    std::unique_ptr<FadeTimeComponent> fade;
    std::unique_ptr<OccupancyTimeoutComponent> minutes;
    std::unique_ptr<EnableComponent> enable;
    std::unique_ptr<TimeOfDayComponent> timeOfDay;
    std::unique_ptr<TagSetColourComponent> colour;
    place(name, custom)->setValue(QStringLiteral("Lobby"));
    place(description, custom)->setValue(QStringLiteral("Front of house moods"));
    place(fade, custom)->setValue(qlonglong(1500));
    fade->setErrorText(QStringLiteral("An error"));
    fade->setErrorVisible(true);
    place(minutes, occupancy)->setValue(7);
    place(enable, custom)->setValue(true);
    place(timeOfDay, custom)->setValue(QTime(4, 30));
    place(colour, custom)->setValue(0xFF03A45Eu);
    // The stretch takes the height left over, so the rows stay together at the top instead of
    // spreading over the host.
    column->addStretch(1);
    host.resize(460, 560);
    showHost();
    korvel::test::saveReviewPicture(&host, QStringLiteral("form_components"));
}

} // namespace
} // namespace form_components_test
