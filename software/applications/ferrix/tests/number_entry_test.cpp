/*
 * Checks three number-entry widgets: a box that offers device numbers free for the given types, a
 * box for user numbers that knows which one its own object holds, and a line edit that turns text
 * such as "1-4, 8" into universe addresses. Tests of the two boxes first mark numbers as taken
 * through the usage tracker in a committed edit context of a scratch project, then bind the widget
 * and read back its value, text, state and signals. The universe tests need no project and vary
 * the kind and the text. Tests that depend on focus put the widget into an active window beside a
 * second line edit.
 */
#include <gtest/gtest.h>

#include <QtWidgets/QToolTip>

#include <initializer_list>
#include <vector>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "kit_test_support.h"
#include "output/rd_key.h"
#include "scratch_project_database.h"
#include "widgets/device_number_spin_box.h"
#include "widgets/universe_range_edit.h"
#include "widgets/user_number_spin_box.h"

namespace number_entry_test {

using kit_test::forEachTheme;

// The remote-device type our test devices share ('r').
constexpr uint8_t DEVICE_TYPE = 114;
// The array whose user numbers the number box edits (timelines, numbered project-wide).
constexpr Archive::ArrayId NUMBERED_ARRAY = 14;

// A project whose usage records exist, with the remote devices and user numbers a test
// takes.
class NumberEntryTest : public ::testing::Test
{
protected:
    // The usage records have to exist and be committed before a helper marks a number. GoogleTest
    // calls this once per test; the table-driven user number test calls it again for each project
    // it opens.
    void SetUp() override
    {
        Archive::EditContext context;
        UsageTracker::getOrCreateAll();
        context.commit();
    }

    // Both ends of a range are included, so {6, 7} takes two numbers and {9, 9} takes one. Numbers
    // must fit into a byte, because the key is built from uint8_t(number).
    static void addDevices(uint8_t type, std::initializer_list<std::pair<uint32_t, uint32_t>> ranges)
    {
        Archive::EditContext context;
        int32_t id = 0;
        for (const auto& [first, last] : ranges) {
            // Ids start at type * 1000 + 1, so type 114 counts from 114001 and type 115 from
            // 115001. The ids of two types do not meet while a call adds fewer than 1000 devices.
            for (uint32_t number = first; number <= last; ++number)
                UsageTracker::setRemoteDeviceKey(RDKey(type, uint8_t(number)).value(), ++id + type * 1000);
        }
        context.commit();
    }

    // Claims the numbers without creating an object, so a number counts as taken although this
    // helper puts nothing into the array.
    static void takeNumbers(const std::vector<uint32_t>& numbers)
    {
        Archive::EditContext context;
        for (const uint32_t number : numbers)
            UsageTracker::claimNumber(NUMBERED_ARRAY, number, false, -1);
        context.commit();
    }

    ScratchProjectDatabase database;
};

// A shown, active window with the entry widget above a line edit that focus can move to,
// so that leaving the entry widget happens as it does for a user.
template <class Entry>
struct FocusWindow
{
    // Tests assert on shown before they move focus, because focus only changes as it does for a
    // user while the window is active.
    explicit FocusWindow(const QString& label)
    {
        auto* layout = new QFormLayout(&window);
        layout->addRow(label, entry);
        layout->addRow(QStringLiteral("Name"), other);
        shown = kit_test::showActive(&window);
    }

    // The window must stay the first member: entry and other are created with it as their parent,
    // and members are initialised in declaration order. As the parent it also deletes both, so the
    // raw pointers are not freed here.
    QWidget window;
    Entry* entry = new Entry(&window);
    QLineEdit* other = new QLineEdit(&window);
    bool shown = false;
};

TEST_F(NumberEntryTest, DeviceNumberBoxPicksTheFirstFreeNumber)
{
    RemoteDeviceNumberSpinBox box;
    EXPECT_EQ(box.minimum(), 1);
    EXPECT_EQ(box.maximum(), 200);

    // With 1 to 199 taken, 200 is the one number left, so the search has to include the maximum
    // itself.
    addDevices(DEVICE_TYPE, {{1, 199}});
    EXPECT_TRUE(box.setModels({DEVICE_TYPE}));
    EXPECT_EQ(box.value(), 200);
    EXPECT_TRUE(box.isEnabled());
    EXPECT_EQ(box.text(), QStringLiteral("200"));

    addDevices(DEVICE_TYPE, {{200, 200}});
    // With nothing free, setModels returns false and value() falls back to the minimum 1. A caller
    // has to look at the result or the enabled state, since the value alone reads like a usable
    // number.
    EXPECT_FALSE(box.setModels({DEVICE_TYPE}));
    EXPECT_FALSE(box.isEnabled());
    EXPECT_TRUE(box.text().isEmpty()) << "no number is shown when none is free";
    EXPECT_EQ(box.value(), 1);

    // Type 115 has no devices, so its first free number is 1. The same call has to undo the blank,
    // disabled state left by the full type.
    EXPECT_TRUE(box.setNodeKey(NodeKey::ownModel(DEVICE_TYPE + 1, QString())));
    EXPECT_EQ(box.text(), QStringLiteral("1")) << "the number comes back once one is free";
    EXPECT_TRUE(box.isEnabled());

    EXPECT_FALSE(box.setNodeKey(NodeKey::ownModel(NodeKey::NO_MODEL, QString()))) << "a key without a model";
    EXPECT_TRUE(box.nodeKeys().isEmpty());
    EXPECT_FALSE(box.isEnabled());
    EXPECT_FALSE(box.setNodeKeys({}));
}

TEST_F(NumberEntryTest, DeviceNumberMustBeFreeForEveryType)
{
    // Type 114 holds 1 and 2, type 115 holds 3 and 5. The first number missing from both sets is
    // 4, although 3 is free for the one type and 1 for the other.
    addDevices(DEVICE_TYPE, {{1, 2}});
    addDevices(DEVICE_TYPE + 1, {{3, 3}, {5, 5}});
    RemoteDeviceNumberSpinBox box;
    EXPECT_TRUE(box.setModels({DEVICE_TYPE, uint8_t(DEVICE_TYPE + 1)}));
    EXPECT_EQ(box.value(), 4);

    // Every other maker's device is looked up as device type 255, whatever its id.
    addDevices(RDKey::NO_TYPE, {{1, 1}});
    EXPECT_TRUE(box.setNodeKey(NodeKey::externalDevice(42, QStringLiteral("serial"))));
    EXPECT_EQ(box.value(), 2);
    // A lookup under type 114 itself would find 1 and 2 taken and answer 3, so the expected 2
    // tells the two lookups apart.
    EXPECT_TRUE(box.setNodeKey(NodeKey::externalDevice(DEVICE_TYPE, QString())));
    EXPECT_EQ(box.value(), 2) << "an external id equal to one of our model bytes is still type 255";
}

TEST_F(NumberEntryTest, DeviceNumberArrowsSkipTakenNumbers)
{
    // The free numbers begin 2, 3, 4, 5, 8, 10, which is the path the arrows walk below.
    addDevices(DEVICE_TYPE, {{1, 1}, {6, 7}, {9, 9}, {200, 200}});
    RemoteDeviceNumberSpinBox box;
    ASSERT_TRUE(box.setModels({DEVICE_TYPE}));
    EXPECT_EQ(box.value(), 2);
    QSignalSpy finished(&box, &QSpinBox::editingFinished);

    box.setValue(5);
    // One key press goes to the next free number and counts as a finished edit. The new number is
    // left selected, so typing replaces it.
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.value(), 8) << "6 and 7 are taken";
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(box.findChild<QLineEdit*>()->selectedText(), QStringLiteral("8"));
    // Going down from 8 passes 7 and 6 and reaches 5 again. The two presses up then give 8 and,
    // past the taken 9, 10.
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.value(), 5);
    QTest::keyClick(&box, Qt::Key_Up);
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.value(), 10);

    box.setValue(199);
    // Each arrow press above has emitted editingFinished, so the count restarts before the steps
    // that must not move.
    finished.clear();
    box.stepBy(1);
    EXPECT_EQ(box.value(), 199) << "200 is taken and the range ends there";
    box.setValue(200);
    box.stepBy(5);
    EXPECT_EQ(box.value(), 200) << "nothing above the maximum";
    box.setValue(2);
    // Only 1 lies below 2, and it is taken. The value stays where it is, whereas a plain QSpinBox
    // would clamp a step of -3 to its minimum.
    box.stepBy(-3);
    EXPECT_EQ(box.value(), 2) << "1 is taken";
    EXPECT_EQ(finished.size(), 0) << "no step, no finished edit";
}

TEST_F(NumberEntryTest, UserNumberBoxStepsOverNumbersOthersHold)
{
    constexpr int32_t NONE = UserNumberSpinBox::NONE;
    constexpr int32_t TOP = UserNumberSpinBox::MAXIMUM_NUMBER;
    // The tracker counts the object's own number as taken, as it does in a project.
    const struct
    {
        const char* what;
        std::vector<uint32_t> taken;
        // Steps may land on this number although it is taken. NONE stands for an object that has
        // no number.
        int32_t own;
        // A start at either end checks the wrap: up from TOP leads to 1 if 1 is the own number,
        // and down from 1 leads to TOP if TOP is. An own number of 5 is not reached this way, so
        // the value stays at TOP.
        int start;
        int steps;
        // Equal to start when no step is possible. With {1, 2, 3, 4} taken and 3 as the own
        // number, up from 3 passes 4 and gives 5, down from 5 passes 4 and stops on 3, and down
        // from 3 finds 2 and 1 held and stays.
        int expected;
    } rows[] = {
        {"up over a held number", {1, 2, 3, 4}, 3, 3, 1, 5},
        {"down onto the own number", {1, 2, 3, 4}, 3, 5, -1, 3},
        {"down from the own number, nothing free below", {1, 2, 3, 4}, 3, 3, -1, 3},
        {"up onto the own number before the next free one", {3, 4, 5}, 4, 2, 1, 4},
        {"up to a free number before the own one", {7}, 7, 2, 1, 3},
        {"without an own number, down finds nothing below", {1, 2, 4}, NONE, 3, -1, 3},
        {"without an own number, up", {1, 2, 4}, NONE, 3, 1, 5},
        {"wraps onto an own number at the bottom", {1, 2}, 1, TOP, 1, 1},
        {"wraps onto an own number at the top", {1, TOP}, TOP, 1, -1, TOP},
        {"never wraps onto an own number in the middle", {1, 2, 5}, 5, TOP, 1, TOP},
        {"never wraps without an own number", {1, 2}, NONE, TOP, 1, TOP},
    };
    for (const auto& row : rows) {
        // Each row gets its own project, because numbers claimed for one row would still count as
        // taken in the next. SetUp has to follow, since the new project needs its own usage
        // records.
        ScratchProjectDatabase scratch;
        SetUp();
        takeNumbers(row.taken);
        UserNumberSpinBox box;
        box.setArray(NUMBERED_ARRAY);
        box.setOwnNumber(row.own);
        box.setValue(row.start);
        // Created after the start value is set, so it counts only what stepBy emits.
        QSignalSpy finished(&box, &QSpinBox::editingFinished);
        box.stepBy(row.steps);
        EXPECT_EQ(box.value(), row.expected) << row.what;
        EXPECT_EQ(finished.size(), row.expected == row.start ? 0 : 1) << row.what;
    }
}

TEST_F(NumberEntryTest, UserNumberBoxPutsTheOwnNumberBackWhenLeftOnATakenOne)
{
    takeNumbers({1, 2, 3, 4});
    FocusWindow<UserNumberSpinBox> window(QStringLiteral("Number"));
    ASSERT_TRUE(window.shown);
    UserNumberSpinBox* box = window.entry;
    QLineEdit* other = window.other;

    box->setArray(NUMBERED_ARRAY);
    box->setOwnNumber(3);
    box->setValue(3);
    box->setFocus();
    // 4 is held, so one press moves from 3 to 5. The shown value now differs from the own number,
    // which lets the next check tell which of the two comes back.
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->value(), 5);
    EXPECT_TRUE(box->hasFocus());

    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("4"));
    EXPECT_EQ(box->value(), 5) << "taken once confirmed, not at each key";
    // Losing focus commits the typed 4 and checks it. The box returns to the own number 3, not to
    // the 5 it held before.
    other->setFocus();
    EXPECT_EQ(box->value(), 3) << "4 is another object's";
    EXPECT_EQ(box->lastRefusal(), QStringLiteral("Number 4 is in use: the number stays 3."));
    EXPECT_EQ(QToolTip::text(), box->lastRefusal()) << "said at the box";

    // Return on a taken number: said, and left for the page to refuse as it does.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("2"));
    // Return commits the number while focus stays, so 2 is kept and the message does not yet say
    // that a number stays. Leaving the box checks the same 2 again and puts 3 back.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->value(), 2);
    EXPECT_EQ(box->lastRefusal(), QStringLiteral("Number 2 is in use."));
    EXPECT_EQ(QToolTip::text(), box->lastRefusal());
    other->setFocus();
    EXPECT_EQ(box->value(), 3);
    EXPECT_EQ(box->lastRefusal(), QStringLiteral("Number 2 is in use: the number stays 3."));

    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("17"));
    other->setFocus();
    EXPECT_EQ(box->value(), 17) << "a free number stays";

    // With no own number to return to, the box falls back to 1. That number is held as well here,
    // so the fallback is the minimum and not a search for a free number.
    box->setOwnNumber(UserNumberSpinBox::NONE);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("2"));
    other->setFocus();
    EXPECT_EQ(box->value(), 1) << "without an own number the lowest number stands in";
    EXPECT_EQ(box->lastRefusal(), QStringLiteral("Number 2 is in use."));

    // With no array bound, the arrows have nothing to step through, and leaving the box does not
    // refuse 2 although the project still counts it as taken.
    box->clearArray();
    box->setValue(2);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->value(), 2) << "unbound, the arrows do nothing";
    other->setFocus();
    EXPECT_EQ(box->value(), 2) << "unbound, any number stays";
}

// Checks the kind and the port of each address on the way, so callers need to compare only the
// numbers, in list order.
std::vector<uint32_t> universeNumbers(const UniverseRangeEdit& edit)
{
    std::vector<uint32_t> numbers;
    for (const UniverseAddress& address : edit.addresses()) {
        EXPECT_EQ(address.kind(), uint16_t(edit.kind()));
        EXPECT_EQ(address.port(), 0);
        numbers.push_back(address.value());
    }
    return numbers;
}

TEST(UniverseRangeEdit, ListsOneAddressPerUniverse)
{
    using Numbers = std::vector<uint32_t>;
    const struct
    {
        const char* what;
        // The kind decides the offset: sACN and Velloc store the typed number minus 1, while
        // Art-Net stores it unchanged. A typed 1 becomes 0 or 1.
        int16_t kind;
        const char* text;
        // In the order typed, with repeats left out: in "5, 1-6, 3-2, 8, 5" the 5 comes first, 1-6
        // adds 1, 2, 3, 4 and 6, 3-2 adds nothing, 8 follows and the last 5 is dropped. Reversed
        // ranges are listed upwards.
        Numbers expected;
    } rows[] = {
        {"sACN counts from 1 on screen", UniverseAddress::Sacn, "1-4, 8, 10", {0, 1, 2, 3, 7, 9}},
        {"Art-Net as typed", UniverseAddress::ArtNet, "1-4, 8, 10", {1, 2, 3, 4, 8, 10}},
        {"Velloc counts from 1", UniverseAddress::Velloc, "64", {63}},
        {"a reversed range", UniverseAddress::Sacn, "4-1", {0, 1, 2, 3}},
        {"blanks around the hyphen", UniverseAddress::ArtNet, "4 - 6,7", {4, 5, 6, 7}},
        {"a universe named twice is listed once", UniverseAddress::ArtNet, "5, 1-6, 3-2, 8, 5", {5, 1, 2, 3, 4, 6, 8}},
        {"Art-Net port-address 0", UniverseAddress::ArtNet, "0-1", {0, 1}},
        {"the highest Art-Net port-address", UniverseAddress::ArtNet, "32767", {32767}},
        {"nothing typed", UniverseAddress::Sacn, "", {}},
        {"numbers past the last name no universe", UniverseAddress::Sacn, "63998-64005", {63997, 63998}},
    };
    for (const auto& row : rows) {
        UniverseRangeEdit edit;
        // The kind goes first, because changing it clears text that does not fit the new
        // numbering.
        edit.setKind(row.kind);
        edit.setText(QString::fromLatin1(row.text));
        EXPECT_EQ(universeNumbers(edit), row.expected) << row.what;
    }

    UniverseRangeEdit edit;
    edit.setKind(UniverseAddress::Sacn);
    edit.setText(QStringLiteral("2, x, 3"));
    // The x stops the reading, so the 3 behind it is lost and only 2 remains, stored as 1. The 0
    // in the next case is merely passed over, and the 2 behind it still counts.
    EXPECT_EQ(universeNumbers(edit), (Numbers{1})) << "the list ends at an item that is not a number";
    edit.setText(QStringLiteral("0, 2"));
    EXPECT_EQ(universeNumbers(edit), (Numbers{1})) << "0 is no sACN universe";
}

// Every key stays as typed: a field that dropped the keys it cannot take joined the others
// into another list ("63999,64000" read as 63999 and 6400). Only text of the kind's
// numbering is acceptable; the rest is said to be outside it, and a list not yet finished
// is neither.
TEST(UniverseRangeEdit, KeysOutsideTheKindsNumberingStayAsTypedAndAreNotAcceptable)
{
    // The rows sit at the edges of the numberings: sACN runs from 1 to 63999, Art-Net from 0 to
    // 32767, and Velloc ends at 64. One number past an edge puts the whole list outside, even if
    // the rest fits.
    const struct
    {
        int16_t kind;
        const char* keys;
        // Together with outside this gives three states: text that fits, text outside the
        // numbering, and text such as "1-" that may still become either, for which both flags are
        // false.
        bool acceptable;
        bool outside;
    } rows[] = {
        {UniverseAddress::Sacn, "1-4, 8, 10", true, false},
        {UniverseAddress::Sacn, "1-4, 8x, 10", false, true},
        {UniverseAddress::Sacn, "63999,64000", false, true},
        {UniverseAddress::Sacn, "0", false, true},
        {UniverseAddress::Sacn, "0-3", false, true},
        {UniverseAddress::Sacn, "1-", false, false},
        {UniverseAddress::ArtNet, "0-32768", false, true},
        {UniverseAddress::ArtNet, "0-3", true, false},
        {UniverseAddress::Velloc, "64, 65", false, true},
        {UniverseAddress::KVessaQuibbet, "1-4", true, false},
    };
    for (const auto& row : rows) {
        UniverseRangeEdit edit;
        edit.setKind(row.kind);
        // Sent as keys because QLineEdit drops a typed key when its validator calls the result
        // invalid, which setText does not do. Equal text afterwards shows that no key was dropped.
        QTest::keyClicks(&edit, QString::fromLatin1(row.keys));
        EXPECT_EQ(edit.text(), QString::fromLatin1(row.keys)) << row.keys << " as kind " << row.kind;
        EXPECT_EQ(edit.hasAcceptableInput(), row.acceptable) << row.keys << " as kind " << row.kind;
        EXPECT_EQ(edit.isOutsideNumbering(), row.outside) << row.keys << " as kind " << row.kind;
    }
}

TEST(UniverseRangeEdit, ChangingTheKindKeepsOnlyTextThatStillFits)
{
    FocusWindow<UniverseRangeEdit> window(QStringLiteral("Universes"));
    ASSERT_TRUE(window.shown);
    UniverseRangeEdit* edit = window.entry;
    QLineEdit* other = window.other;
    // Focus starts elsewhere, so finding it on the edit after setKind shows that setKind moved it
    // there.
    other->setFocus();

    edit->setText(QStringLiteral("0"));
    edit->setKind(UniverseAddress::ArtNet);
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("e.g. 1-4, 8, 10"));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("0"));
    edit->setKind(UniverseAddress::Sacn);
    EXPECT_TRUE(edit->text().isEmpty()) << "0 is no sACN universe";

    edit->setText(QStringLiteral("1-"));
    edit->setKind(UniverseAddress::Velloc);
    EXPECT_EQ(edit->text(), QStringLiteral("1-")) << "a list being typed stays";
    edit->setText(QStringLiteral("7, 100"));
    // The kind is Velloc already: setting the same kind again still checks the text.
    edit->setKind(UniverseAddress::Velloc);
    EXPECT_TRUE(edit->text().isEmpty()) << "100 is no Velloc universe";

    other->setFocus();
    edit->setText(QStringLiteral("3"));
    // The 3 is cleared although it would fit the previous kind. The placeholder stands for the one
    // universe, and focus stays in the other edit, unlike with ArtNet above.
    edit->setKind(UniverseAddress::Dmx);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("1"));
    EXPECT_FALSE(edit->hasFocus()) << "the one DMX universe is not typed";
    // The keys are sent to the widget directly, so it needs no focus. Velloc was the last kind
    // with a numbering, and 0 lies below its first number.
    QTest::keyClicks(edit, QStringLiteral("0"));
    EXPECT_EQ(edit->text(), QStringLiteral("0")) << "kept as typed";
    EXPECT_FALSE(edit->hasAcceptableInput()) << "the previous kind's numbering still holds";
}

TEST_F(NumberEntryTest, ReviewPictures)
{
    // With 1 to 3 taken, the box with the page maximum offers 4, whereas the box that ends at 3
    // has nothing left and shows its empty, disabled state.
    addDevices(DEVICE_TYPE, {{1, 3}});
    takeNumbers({1, 2, 3, 4});
    // The widgets are built inside the callback, so each theme gets new ones, and the window on
    // the stack deletes them when the pass ends.
    forEachTheme([](const QString& theme) {
        QWidget window;
        auto* layout = new QFormLayout(&window);
        auto* device = new RemoteDeviceNumberSpinBox(RemoteDeviceNumberSpinBox::PAGE_MAXIMUM, &window);
        device->setModels({DEVICE_TYPE});
        auto* full = new RemoteDeviceNumberSpinBox(3, &window);
        full->setModels({DEVICE_TYPE});
        auto* number = new UserNumberSpinBox(&window);
        number->setArray(NUMBERED_ARRAY);
        number->setOwnNumber(3);
        number->setValue(3);
        auto* sacn = new UniverseRangeEdit(&window);
        // The text may go in before the kind here, because it fits the sACN numbering and survives
        // the change. The Art-Net edit gets no text, so its placeholder shows.
        sacn->setText(QStringLiteral("1-4, 8, 10"));
        sacn->setKind(UniverseAddress::Sacn);
        auto* artNet = new UniverseRangeEdit(&window);
        artNet->setKind(UniverseAddress::ArtNet);
        layout->addRow(QStringLiteral("Device number"), device);
        layout->addRow(QStringLiteral("No number free"), full);
        layout->addRow(QStringLiteral("Number"), number);
        layout->addRow(QStringLiteral("sACN universes"), sacn);
        layout->addRow(QStringLiteral("Art-Net universes"), artNet);
        window.resize(320, window.sizeHint().height());
        // A failed ASSERT returns from the lambda only, before a picture is saved for this theme.
        ASSERT_TRUE(kit_test::showActive(&window));
        // setKind can leave focus and a selection behind, so both are set explicitly to give each
        // theme the same picture.
        number->setFocus();
        sacn->deselect();
        EXPECT_EQ(device->text(), QStringLiteral("4"));
        EXPECT_TRUE(full->text().isEmpty());
        EXPECT_FALSE(full->isEnabled());
        kit_test::saveWidgetPicture(&window, QStringLiteral("number_entry"), theme);
    });
}

} // namespace number_entry_test
