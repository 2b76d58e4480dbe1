/*
 * Tests the IPv4 field as a user meets it: typing, pasting, Backspace, undo, selection and focus
 * changes. The fixture shows a real window with a second line edit, because the field behaves
 * differently with and without the focus and tests need somewhere else to put it. Keys go straight
 * to the field, and the tests then compare its text, its 32-bit address, its section, its undo
 * stack and its signals. A refused key or paste leaves a message in the field, and much of the
 * checking is about when that message appears, what it blocks and what ends it.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QSignalSpy>
#include <QHostAddress>
#include <QPainter>
#include <QTest>
#include <QToolTip>
#include <QUndoStack>

#include "input_test_support.h"
#include "korvel_widgets/input/ip_address_edit.h"
#include "review_pictures.h"

namespace ip_edit_test {

using input_test::sendKey;

// Packs the octets with the first in the highest byte, the order that toIPv4Address also uses:
// ip(10, 0, 0, 1) is 0x0A000001. Nothing is masked, so the arguments must stay within 0 to 255.
constexpr quint32 ip(quint32 a, quint32 b, quint32 c, quint32 d)
{
    return (a << 24) | (b << 16) | (c << 8) | d;
}

// The window with the tip that stands under its field, each where the user sees it: the tip
// is a window of its own.
QImage windowWithTip(QWidget* window)
{
    QRect area(window->mapToGlobal(QPoint()), window->size());
    QWidget* tip = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // QTipLabel is a private class of Qt, so the tip is recognised by its class name among the
        // top-level windows.
        if (top->inherits("QTipLabel") && top->isVisible()) {
            tip = top;
            area |= top->geometry();
        }
    }
    // The image is made in physical pixels and then told its ratio, so the painter below can work
    // in the same logical coordinates as the widgets.
    const qreal ratio = window->devicePixelRatioF();
    QImage image(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(window->palette().window().color());
    QPainter painter(&image);
    // Global positions become image positions by taking off the corner of the joint area. That
    // corner need not be the window's own, as the tip may reach further left.
    painter.drawImage(QPointF(window->mapToGlobal(QPoint()) - area.topLeft()), window->grab().toImage());
    if (tip)
        painter.drawImage(QPointF(tip->pos() - area.topLeft()), tip->grab().toImage());
    return image;
}

// Gives each test a shown, active window with the address field focused. Both edits are children
// of the window and are deleted with it, so the window has to be declared before them.
struct IpEditFixture : ::testing::Test
{
    QWidget window;
    IPAddressEdit* edit = new IPAddressEdit(&window);
    QLineEdit* other = new QLineEdit(&window);

    IpEditFixture()
    {
        other->move(0, 40);
        window.resize(200, 80);
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window, so the constructor waits for that before focusing
        // the field. A fatal assertion cannot be used in a constructor, hence EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        focusEdit();
    }
    void focusEdit()
    {
        edit->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    void focusOther()
    {
        other->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    // Takes digits and dots and nothing else, because any character but a dot is turned into a key
    // by its distance from 0.
    void type(const QString& digits)
    {
        for (const QChar c : digits)
            sendKey(edit, c == QLatin1Char('.') ? int(Qt::Key_Period) : Qt::Key_0 + (c.unicode() - '0'), QString(c));
    }
};

TEST_F(IpEditFixture, DigitsFillSectionsAndOverflowToTheNextOne)
{
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("0"));
    QSignalSpy edited(edit, &IPAddressEdit::addressEdited);
    // No dots are typed. 192 and 168 fill their sections and the field moves on by itself, so the
    // last 1 lands in section 2, counting from 0.
    type(QStringLiteral("1921681"));
    EXPECT_EQ(edit->text(), QStringLiteral("192.168.1.0"));
    EXPECT_EQ(edit->address(), ip(192, 168, 1, 0));
    EXPECT_EQ(edit->currentSection(), 2);
    // Every keystroke that changed an octet is one undo step.
    EXPECT_EQ(edit->undoStack()->count(), 7);
    EXPECT_EQ(edited.count(), 7);

    sendKey(edit, Qt::Key_Z, QString(), Qt::ControlModifier);
    EXPECT_EQ(edit->address(), ip(192, 168, 0, 0));
    EXPECT_EQ(edit->text(), QStringLiteral("192.168.0.0"));
    edit->redo();
    EXPECT_EQ(edit->text(), QStringLiteral("192.168.1.0"));

    // Letters, spaces and Delete do nothing; the text always forms an address.
    sendKey(edit, Qt::Key_A, QStringLiteral("a"));
    sendKey(edit, Qt::Key_Space, QStringLiteral(" "));
    sendKey(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("192.168.1.0"));
}

// An address is typed with or without its dots, with leading zeros or without; a key that
// the field cannot take is refused in words and holds back the keys after it, which would
// otherwise build some other address out of the rest (300.1.2.3 as 30.0.1.23).
TEST_F(IpEditFixture, TypedAddressesComeOutAsTypedOrAreRefusedInWords)
{
    // Typing "300" is stopped at its last digit: 30 stays, and the message names the number that
    // would have come out. Zeros in front are accepted and gone once the field is left, so "001"
    // becomes 1.
    const struct
    {
        const char* typed;
        const char* text; // once the field is left
        const char* refusal; // the start of it; empty when nothing is refused
    } cases[] = {
        {"10.0.0.1", "10.0.0.1", ""},
        {"1921681", "192.168.1.0", ""},
        {"192.168.001.010", "192.168.1.10", ""},
        {"05.5", "5.5.0.0", ""},
        {"0.5", "0.5.0.0", ""},
        {"255.255.255.0", "255.255.255.0", ""},
        {"300.1.2.3", "30.0.0.0", "300 is more than 255"},
        {"10.0.0.256", "10.0.0.25", "256 is more than 255"},
        {"192.168.1.2667", "192.168.1.26", "266 is more than 255"},
        {"1.2.3.4.5", "1.2.3.4", "An address has four numbers: 1.2.3.4 has all four."},
        {"1.2.3.1234", "1.2.3.123", "An address has four numbers: 1.2.3.123 has all four."},
        {"10.0.0.1.", "10.0.0.1", "An address has four numbers"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.typed);
        focusOther();
        edit->setAddress(0);
        focusEdit();
        QSignalSpy refusals(edit, &IPAddressEdit::refusalChanged);
        QSignalSpy returned(edit, &QLineEdit::returnPressed);
        type(QString::fromLatin1(row.typed));
        const QString refusal = edit->refusal();
        // Looks at the first character: an empty string in the table means that no refusal is
        // expected.
        if (*row.refusal)
            EXPECT_TRUE(refusal.startsWith(QString::fromLatin1(row.refusal))) << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        EXPECT_EQ(refusals.count(), *row.refusal == 0 ? 0 : 1);
        if (!refusal.isEmpty()) {
            // Said under the field; Return takes no address the user did not type.
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), refusal);
            sendKey(edit, Qt::Key_Return);
            EXPECT_EQ(returned.count(), 0);
        }
        focusOther();
        EXPECT_EQ(edit->text(), QString::fromLatin1(row.text));
        EXPECT_EQ(edit->address(), QHostAddress(QString::fromLatin1(row.text)).toIPv4Address());
        EXPECT_TRUE(edit->refusal().isEmpty()) << "left, the field stands for the address it shows";
    }
}

TEST_F(IpEditFixture, ARefusalStandsUntilTheUserCorrectsIt)
{
    QSignalSpy edited(edit, &IPAddressEdit::addressEdited);
    QSignalSpy returned(edit, &QLineEdit::returnPressed);
    type(QStringLiteral("300"));
    ASSERT_FALSE(edit->refusal().isEmpty());
    // The picture is taken at this point because the tip is on show while the refusal stands.
    if (!korvel::test::reviewPictureFolder().isEmpty())
        korvel::test::saveReviewPicture(windowWithTip(&window), QStringLiteral("ip_address_edit_refused"));
    const int editsBefore = int(edited.count());
    type(QStringLiteral(".1.2"));
    EXPECT_EQ(edit->text(), QStringLiteral("30.0.0.0")) << "the keys after the refused one are held back";
    EXPECT_EQ(edited.count(), editsBefore);
    EXPECT_FALSE(edit->refusal().isEmpty());

    // Backspace is a correction: the field takes keys again.
    sendKey(edit, Qt::Key_Backspace);
    EXPECT_TRUE(edit->refusal().isEmpty());
    // Backspace took 30 back to 3, so the 0 typed here makes 30 again and the rest follows. Had
    // the 30 stayed whole, this 0 would have been refused once more.
    type(QStringLiteral("0.1.2.3"));
    EXPECT_EQ(edit->text(), QStringLiteral("30.1.2.3"));
    sendKey(edit, Qt::Key_Return);
    EXPECT_EQ(returned.count(), 1);

    // A selected section is typed anew: a dot too many before the last number is said and
    // does no harm.
    edit->setAddress(0);
    // The third dot moves to the last section and selects it; the fourth has no section to go to
    // and is refused. Because the section is still selected, the 4 replaces it and ends the
    // refusal.
    type(QStringLiteral("1.2.3.."));
    EXPECT_FALSE(edit->refusal().isEmpty());
    type(QStringLiteral("4"));
    EXPECT_TRUE(edit->refusal().isEmpty());
    EXPECT_EQ(edit->address(), ip(1, 2, 3, 4));

    // An arrow, select all and a new address set each end it too; select all then typing
    // begins a new address.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        edit->setAddress(0x0A000001);
        // Leaving and returning selects the first section again, so the digits replace the 10. 26
        // fits, and the second 6 would make 266, which sets up the refusal that the three ways
        // then end.
        focusOther();
        focusEdit();
        type(QStringLiteral("26"));
        type(QStringLiteral("6"));
        ASSERT_FALSE(edit->refusal().isEmpty());
        if (way == 0) {
            sendKey(edit, Qt::Key_Right);
            EXPECT_EQ(edit->currentSection(), 1);
        } else if (way == 1) {
            sendKey(edit, Qt::Key_A, QString(), Qt::ControlModifier);
            type(QStringLiteral("9.8.7.6"));
            EXPECT_EQ(edit->address(), ip(9, 8, 7, 6));
        } else {
            edit->setAddress(ip(1, 1, 1, 1));
        }
        EXPECT_TRUE(edit->refusal().isEmpty());
    }
}

TEST_F(IpEditFixture, BackspaceClearsRestoresAndStepsBack)
{
    edit->setAddress(ip(10, 1, 2, 3));
    sendKey(edit, Qt::Key_Right);
    sendKey(edit, Qt::Key_A, QString(), Qt::ControlModifier);
    // With everything selected, Backspace clears all four octets as one undo step. The undo brings
    // back the section as well as the address, which is why section 1 is expected again.
    sendKey(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(edit->undoStack()->count(), 1);
    edit->undo();
    EXPECT_EQ(edit->address(), ip(10, 1, 2, 3));
    EXPECT_EQ(edit->currentSection(), 1);

    // Backspace over a selected section leaves 0 selected; a second backspace moves to the
    // previous section and makes it 0.
    sendKey(edit, Qt::Key_Right);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("2"));
    sendKey(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("10.1.0.3"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("0"));
    // The 0 left by the first Backspace is selected, so this one goes to the section before and
    // clears it whole: 1 becomes 0.
    sendKey(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("10.0.0.3"));
    EXPECT_EQ(edit->currentSection(), 1);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("0"));

    // Back across a dot, Backspace takes the last digit of the octet before, not all of it.
    edit->setAddress(0);
    // Typed digits leave a cursor instead of a selection. The first Backspace removes the 1, and
    // the second crosses the dot and takes only the 2 of 192. Typing 3 then completes 193.
    type(QStringLiteral("192.1"));
    sendKey(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("192.0.0.0"));
    sendKey(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("19.0.0.0"));
    EXPECT_EQ(edit->currentSection(), 0);
    type(QStringLiteral("3.4"));
    EXPECT_EQ(edit->address(), ip(193, 4, 0, 0));
}

TEST_F(IpEditFixture, PasteTakesAWholeAddressOrOneOctetAndIgnoresTheRest)
{
    edit->setAddress(ip(1, 2, 3, 4));
    sendKey(edit, Qt::Key_Right);
    // A lone number replaces the current section, here section 1, while a full address replaces
    // all four. Each paste is one undo step.
    QApplication::clipboard()->setText(QStringLiteral("42"));
    edit->paste();
    EXPECT_EQ(edit->address(), ip(1, 42, 3, 4));
    QApplication::clipboard()->setText(QStringLiteral("10.0.0.001"));
    edit->paste();
    EXPECT_EQ(edit->address(), ip(10, 0, 0, 1));
    EXPECT_EQ(edit->undoStack()->count(), 2);

    QSignalSpy edited(edit, &IPAddressEdit::addressEdited);
    // The pasted texts are ASCII and the messages contain curly quotes, so the first are read as
    // Latin-1 and the second as UTF-8.
    const struct
    {
        const char* pasted;
        const char* refusal;
    } bad[] = {
        {"abc", "\u201Cabc\u201D is not an IPv4 address"},
        {"256", "\u201C256\u201D is more than 255"},
        {"1.2.3", "\u201C1.2.3\u201D is not an IPv4 address"},
        {"1.2.3.4.5", "\u201C1.2.3.4.5\u201D is not an IPv4 address"},
        {"300.1.1.1", "\u201C300.1.1.1\u201D is not an IPv4 address"},
        {"10.0.0.9:6454", "\u201C10.0.0.9:6454\u201D has a port after the address: this field takes the address "
                          "alone, such as 10.0.0.9."},
        {"10.0.0 9", "\u201C10.0.0 9\u201D is not an IPv4 address"},
        {"", "There is no text to paste"},
    };
    for (const auto& row : bad) {
        SCOPED_TRACE(row.pasted);
        QApplication::clipboard()->setText(QString::fromLatin1(row.pasted));
        edit->paste();
        // A refused paste changes nothing: the address stays as it was, and after the loop the
        // undo count is still 2 and no edit has been signalled. The rows run without a reset
        // between them, so each message has to replace the one before.
        EXPECT_EQ(edit->address(), ip(10, 0, 0, 1));
        EXPECT_TRUE(edit->refusal().startsWith(QString::fromUtf8(row.refusal))) << edit->refusal().toStdString();
        EXPECT_EQ(QToolTip::text(), edit->refusal());
    }
    EXPECT_EQ(edit->undoStack()->count(), 2);
    EXPECT_EQ(edited.count(), 0);

    // The history from before the refused pastes is intact, and undoing also ends the last
    // refusal.
    edit->undo();
    EXPECT_EQ(edit->address(), ip(1, 42, 3, 4));
    EXPECT_TRUE(edit->refusal().isEmpty());
    edit->undo();
    EXPECT_EQ(edit->address(), ip(1, 2, 3, 4));

    // Spaces around the dots say the same address, as a table copied from a document has it.
    QApplication::clipboard()->setText(QStringLiteral(" 10. 0. 0. 9\n"));
    edit->paste();
    EXPECT_EQ(edit->address(), ip(10, 0, 0, 9));
    EXPECT_TRUE(edit->refusal().isEmpty());
}

TEST_F(IpEditFixture, EmptyWhenZeroReadsEmptyOnlyWithoutFocus)
{
    QSignalSpy edited(edit, &IPAddressEdit::addressEdited);
    edit->setOption(IPAddressEdit::EmptyWhenZero, true);
    EXPECT_EQ(edit->text(), QStringLiteral("0.0.0.0")); // it has the focus
    focusOther();
    EXPECT_EQ(edit->text(), QString());
    focusEdit();
    EXPECT_EQ(edit->text(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("0"));
    focusOther();
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(edited.count(), 0);
    edit->setOption(IPAddressEdit::EmptyWhenZero, false);
    EXPECT_EQ(edit->text(), QStringLiteral("0.0.0.0"));
}

TEST_F(IpEditFixture, SetAddressClearsTheHistoryAndEmitsNothing)
{
    type(QStringLiteral("7"));
    ASSERT_EQ(edit->undoStack()->count(), 1);
    QSignalSpy edited(edit, &IPAddressEdit::addressEdited);
    // An address set by the owner is a new starting point: the undo step from typing 7 is dropped,
    // so undo cannot lead back to a value from before it.
    edit->setAddress(ip(172, 16, 0, 254));
    EXPECT_EQ(edit->text(), QStringLiteral("172.16.0.254"));
    EXPECT_EQ(edit->undoStack()->count(), 0);
    EXPECT_EQ(edited.count(), 0);

    QSignalSpy returned(edit, &QLineEdit::returnPressed);
    QSignalSpy finished(edit, &QLineEdit::editingFinished);
    sendKey(edit, Qt::Key_Return);
    EXPECT_EQ(returned.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    korvel::test::saveReviewPicture(&window, QStringLiteral("ip_address_edit"));
}

// What a user does to replace an address: select it and type, paste over it, clear it and
// type, or click into the field and type. Each way gives the address typed (or keeps the
// old one where nothing took), never a third one made of the typed digits without their dots.
TEST_F(IpEditFixture, TypingOrPastingOverASelectionGivesTheAddressTyped)
{
    using input_test::click;
    // The ways in which a user gets ready to type. The two that begin with a click need a text
    // position, so they are handled apart from the keyboard and menu ones.
    enum Start { SelectAll, SelectAllFromMenu, AfterCopy, ClearWithBackspace, ClickIntoEmpty, ClickSection2 };
    const struct
    {
        const char* name;
        quint32 before;
        bool emptyWhenZero;
        Start start;
        const char* typed; // digits and dots; a leading "paste:" pastes the rest instead
        const char* text;
        quint32 after;
    } cases[] = {
        {"select all, type", ip(192, 168, 0, 1), false, SelectAll, "10.1.2.3", "10.1.2.3", ip(10, 1, 2, 3)},
        {"select all over 0.0.0.0", 0, false, SelectAll, "127.0.0.1", "127.0.0.1", ip(127, 0, 0, 1)},
        {"select all, three digits", ip(10, 1, 2, 3), false, SelectAll, "192.168.100.200", "192.168.100.200",
         ip(192, 168, 100, 200)},
        {"select all, part of an address", ip(10, 1, 2, 3), false, SelectAll, "172.16", "172.16.0.0", ip(172, 16, 0, 0)},
        {"select all, a zero first", ip(10, 1, 2, 3), false, SelectAll, "0.5", "0.5.0.0", ip(0, 5, 0, 0)},
        {"the menu's select all", ip(10, 1, 2, 3), false, SelectAllFromMenu, "8.8.4.4", "8.8.4.4", ip(8, 8, 4, 4)},
        {"copy leaves all selected", ip(10, 1, 2, 3), false, AfterCopy, "9.9.9.9", "9.9.9.9", ip(9, 9, 9, 9)},
        {"backspace, type", ip(10, 1, 2, 3), false, ClearWithBackspace, "127.0.0.1", "127.0.0.1", ip(127, 0, 0, 1)},
        {"click into an empty field", 0, true, ClickIntoEmpty, "127.0.0.1", "127.0.0.1", ip(127, 0, 0, 1)},
        {"click into a section", ip(10, 1, 2, 3), false, ClickSection2, "9", "10.1.9.3", ip(10, 1, 9, 3)},
        {"select all, paste", ip(10, 1, 2, 3), false, SelectAll, "paste:172.16.0.9", "172.16.0.9", ip(172, 16, 0, 9)},
        {"paste with a line break", ip(10, 1, 2, 3), false, SelectAll, "paste: 10.9.8.7\n", "10.9.8.7",
         ip(10, 9, 8, 7)},
        {"a lone number over all", ip(10, 1, 2, 3), false, SelectAll, "paste:42", "10.1.2.3", ip(10, 1, 2, 3)},
        {"a number over a clicked section", ip(10, 1, 2, 3), false, ClickSection2, "paste:42", "10.1.42.3",
         ip(10, 1, 42, 3)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        focusOther();
        // Set while the other edit has the focus, because the field shows empty text for zero only
        // then; the click into an empty field depends on it.
        edit->setOption(IPAddressEdit::EmptyWhenZero, row.emptyWhenZero);
        edit->setAddress(row.before);
        if (row.start == ClickIntoEmpty || row.start == ClickSection2) {
            ASSERT_EQ(edit->text().isEmpty(), row.start == ClickIntoEmpty);
            // The far right of an empty field, or on the "2" of 10.1.2.3.
            int x = edit->width() - 4;
            for (int at = 0; row.start == ClickSection2 && at < edit->width(); ++at) {
                if (edit->cursorPositionAt(QPoint(at, edit->height() / 2)) == 5) {
                    x = at + 1;
                    break;
                }
            }
            // The focus comes with a mouse reason followed by the click, as opposed to focusEdit,
            // which gives a different reason and sends no click.
            edit->setFocus(Qt::MouseFocusReason);
            click(edit, QPoint(x, edit->height() / 2));
        } else {
            focusEdit();
        }
        switch (row.start) {
        case SelectAll:
        case ClearWithBackspace:
            sendKey(edit, Qt::Key_A, QString(), Qt::ControlModifier);
            if (row.start == ClearWithBackspace)
                sendKey(edit, Qt::Key_Backspace);
            break;
        case SelectAllFromMenu:
            // Calls the function directly, so selecting everything must work without the Ctrl+A
            // key press that the first case goes through.
            edit->selectAll();
            break;
        case AfterCopy:
            // Nothing is selected by hand here. Copying is expected to leave the whole address
            // selected, so the next digit starts a new address instead of changing the first
            // section.
            sendKey(edit, Qt::Key_C, QString(), Qt::ControlModifier);
            break;
        default:
            break;
        }
        const QString typed = QString::fromLatin1(row.typed);
        if (typed.startsWith(QStringLiteral("paste:"))) {
            // Skips the six characters of "paste:", so the spaces and line breaks after it reach
            // the clipboard unchanged.
            QApplication::clipboard()->setText(typed.mid(6));
            sendKey(edit, Qt::Key_V, QString(), Qt::ControlModifier);
        } else {
            type(typed);
        }
        EXPECT_EQ(edit->text(), QString::fromLatin1(row.text));
        EXPECT_EQ(edit->address(), row.after);
    }
}

TEST_F(IpEditFixture, AnAddressTypedOverTheWholeTextIsUndoneToTheOldOne)
{
    edit->setAddress(ip(10, 1, 2, 3));
    sendKey(edit, Qt::Key_A, QString(), Qt::ControlModifier);
    type(QStringLiteral("5"));
    EXPECT_EQ(edit->text(), QStringLiteral("5.0.0.0"));
    EXPECT_EQ(edit->currentSection(), 0);
    EXPECT_EQ(edit->undoStack()->count(), 1) << "clearing and the first digit are one step";
    sendKey(edit, Qt::Key_Z, QString(), Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(edit->address(), ip(10, 1, 2, 3));
    edit->redo();
    EXPECT_EQ(edit->address(), ip(5, 0, 0, 0));
}

} // namespace ip_edit_test
