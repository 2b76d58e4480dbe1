/*
 * Types keys into real widgets, or emits the line edit's own signals by hand, and checks which
 * text the field keeps, which value comes out and which signals are sent. typeInto() goes through
 * key events, so a validator judges the characters as they arrive, while setText() puts text in
 * unjudged; which of the two a test uses decides what it proves. A signal spy counts from the
 * moment it is made, so the place where it is created is part of the test.
 */
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtGui/QValidator>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "kit_test_support.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "widgets/cloud_two_factor_authentication_widget.h"
#include "widgets/geo_coord_edit_widget.h"
#include "widgets/information_popup_button.h"
#include "widgets/validated_input_dialog.h"
#include "widgets/zelvo_header_label.h"

using kit_test::forEachTheme;

namespace {

// Types the text into the line edit as a user would, the validator judging each key.
QString typeInto(QLineEdit* edit, const QString& text)
{
    // Selecting all and pressing Backspace empties the field through key events, because
    // QLineEdit::clear() would not emit textEdited. In an empty field both steps do nothing, so
    // the helper also works on a fresh widget.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    // The result is what the field kept, not what was typed. A refused key is dropped and the next
    // one is still tried, so 12a34b56 comes back as 123456 from a field that takes only digits.
    return edit->text();
}

// Gives the form in which the widget writes a coordinate back: degreeText(45, 30, 15, u'N') is 45°
// 30′ 15″ N. The minute and second signs are the prime characters, not the ASCII quotes that the
// parser also takes, and numbers get no leading zeros.
QString degreeText(int degrees, int minutes, int seconds, QChar hemisphere)
{
    return QStringLiteral("%1\u00b0 %2\u2032 %3\u2033 %4").arg(degrees).arg(minutes).arg(seconds).arg(hemisphere);
}

// Supplies the texts that the dialog test looks for. It sets no expression itself, so a test must
// call setValidator() before the rule named in errorText() applies.
class FourDigitDialog : public ValidatedInputDialog
{
public:
    using ValidatedInputDialog::ValidatedInputDialog;
    QString titleText() const override { return QStringLiteral("Device address"); }
    QString subtitleText() const override { return QStringLiteral("Enter the address printed on the device."); }
    QString inputLabelText() const override { return QStringLiteral("Address"); }
    QString errorText() const override { return QStringLiteral("Four digits"); }
    QString placeholderText() const override { return QStringLiteral("0000"); }
};

} // namespace

TEST(CloudTwoFactorAuthenticationWidget, TakesSixDigitsAndNothingElse)
{
    // The window is built inside the lambda, so each call starts with an empty field and fresh
    // spies. A failing ASSERT leaves only the lambda, not the TEST body.
    forEachTheme([](const QString& theme) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* widget = new CloudTwoFactorAuthenticationWidget(&window);
        layout->addWidget(widget);
        window.resize(360, 200);
        // isVisible() is true only when all ancestors are shown too, so the window has to be up
        // before the error label is checked.
        ASSERT_TRUE(kit_test::showActive(&window));
        QLineEdit* edit = widget->lineEdit();

        EXPECT_EQ(edit->maxLength(), 6);
        EXPECT_EQ(edit->alignment(), Qt::AlignCenter);
        EXPECT_EQ(edit->font(), ZelvoStyle::titleFont());
        // Each row gives the keys typed, the text kept and whether that text is complete. A
        // refused sign takes up no place: -12345 leaves five digits and is incomplete, while
        // +123456 still reaches six. In 1234567 the seventh key is dropped by the length limit.
        const struct
        {
            QString keys;
            QString kept;
            bool complete;
        } rows[] = {
            {QStringLiteral("12345"), QStringLiteral("12345"), false},
            {QStringLiteral("123456"), QStringLiteral("123456"), true},
            {QStringLiteral("1234567"), QStringLiteral("123456"), true},
            {QStringLiteral("-12345"), QStringLiteral("12345"), false},
            {QStringLiteral("+123456"), QStringLiteral("123456"), true},
            {QStringLiteral("12a34b56"), QStringLiteral("123456"), true},
            {QStringLiteral("12 3"), QStringLiteral("123"), false},
        };
        for (const auto& row : rows) {
            EXPECT_EQ(typeInto(edit, row.keys), row.kept) << row.keys.toStdString();
            EXPECT_EQ(widget->isComplete(), row.complete) << row.keys.toStdString();
            EXPECT_EQ(widget->pin(), row.kept);
        }

        QSignalSpy activated(widget, &CloudTwoFactorAuthenticationWidget::activated);
        typeInto(edit, QStringLiteral("123"));
        // Three digits are not complete, yet Return still emits activated. Whoever handles the
        // signal has to ask isComplete() before using the pin.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(activated.size(), 1) << "completeness is the page's question";
        // The count stays at 1 here: Return is ignored for an empty field, though not for a partly
        // filled one.
        widget->clear();
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(activated.size(), 1) << "an empty field activates nothing";

        widget->setErrorText(QStringLiteral("The code is not valid."));
        EXPECT_TRUE(widget->errorLabel()->isVisible());
        EXPECT_EQ(widget->errorLabel()->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        kit_test::saveWidgetPicture(&window, QStringLiteral("cloud_two_factor_error"), theme);
        // Made after setErrorText(), so the one signal counted can only come from the digit typed
        // next.
        QSignalSpy changed(widget, &CloudTwoFactorAuthenticationWidget::pinChanged);
        QTest::keyClicks(edit, QStringLiteral("4"));
        EXPECT_EQ(changed.size(), 1);
        EXPECT_FALSE(widget->errorLabel()->isVisible()) << "typing clears the error";
        // Completes the code to 123456, so the second picture shows a full field without the
        // error.
        QTest::keyClicks(edit, QStringLiteral("23456"));
        kit_test::saveWidgetPicture(&window, QStringLiteral("cloud_two_factor"), theme);
    });
}

TEST(CloudTwoFactorAuthenticationWidget, TextsAndLayout)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* widget = new CloudTwoFactorAuthenticationWidget(&window);
    layout->addWidget(widget);
    ASSERT_TRUE(kit_test::showActive(&window));
    // Only direct children are searched, so labels nested inside a child widget do not count. The
    // information button's text is read through its own accessor below.
    const QList<QLabel*> labels = widget->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    QStringList texts;
    for (QLabel* label : labels)
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Enter a 6-digit code")));
    EXPECT_TRUE(texts.contains(QStringLiteral("I can't enter a code")));
    EXPECT_EQ(widget->informationButton()->label()->text(),
              QStringLiteral("If you have lost access to the device you use to generate one-time passwords, you "
                             "should contact the Portal administrator to recover your account."));
    EXPECT_FALSE(widget->errorLabel()->isVisible());
    // Tab goes from the code to the information button.
    QWidget* next = widget->lineEdit()->nextInFocusChain();
    // The focus chain also holds widgets that Tab passes over, so these are skipped by their focus
    // policy. Testing the TabFocus bit accepts StrongFocus as well, which includes it.
    while (next && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    // Either the compound widget or the button inside it may be the tab stop; both count as
    // reaching the information button.
    EXPECT_TRUE(next == widget->informationButton() || next == widget->informationButton()->button());
    // bottom() is the last pixel row inside the field. With a scaled distance of 10 and a bottom
    // of 49, the button must start at 59 or lower, since 49 + 10 has to be less than top + 1.
    EXPECT_LT(widget->lineEdit()->geometry().bottom() + int(Korvel::dpiScaled(10)),
              widget->informationButton()->geometry().top() + 1);
}

TEST(GeoCoordEditWidget, ParsesBothFormsIntoTheCanonicalText)
{
    // Kind 1 takes N and S, kind 2 takes E and W. The value holds 0 for north or east and 1 for
    // south or west, then degrees, minutes and seconds. Decimals are split up: -45.5 gives 45
    // degrees and 0.5 * 60 = 30 minutes south. The sign must survive zero degrees, so -0 30 0 is
    // south and -0.25 is 15 minutes west.
    const struct
    {
        int kind;
        QString text;
        QString shown;
        GeoCoord value;
    } rows[] = {
        {1, QStringLiteral("45 30 15 N"), degreeText(45, 30, 15, u'N'), {0, 45, 30, 15}},
        {1, QStringLiteral("90 0 0 S"), degreeText(90, 0, 0, u'S'), {1, 90, 0, 0}},
        {2, QStringLiteral("-180"), degreeText(180, 0, 0, u'W'), {1, 180, 0, 0}},
        {2, QStringLiteral("12 59 59 E"), degreeText(12, 59, 59, u'E'), {0, 12, 59, 59}},
        {1, QStringLiteral("-45.5"), degreeText(45, 30, 0, u'S'), {1, 45, 30, 0}},
        {2, QStringLiteral("12 30 0 W"), degreeText(12, 30, 0, u'W'), {1, 12, 30, 0}},
        {1, QStringLiteral("-0 30 0"), degreeText(0, 30, 0, u'S'), {1, 0, 30, 0}},
        {2, QStringLiteral("-0.25"), degreeText(0, 15, 0, u'W'), {1, 0, 15, 0}},
        {1, QString::fromUtf8("51\u00b0 30\u2032 26\u2033 N"), degreeText(51, 30, 26, u'N'), {0, 51, 30, 26}},
        {1, QStringLiteral("51 30' 26\" S"), degreeText(51, 30, 26, u'S'), {1, 51, 30, 26}},
    };
    for (const auto& row : rows) {
        // A new widget for each row keeps the signal count at one and lets no earlier value affect
        // the next row.
        GeoCoordEditWidget widget(row.kind);
        QSignalSpy spy(&widget, &GeoCoordEditWidget::coordinateChanged);
        QLineEdit* edit = widget.widget();
        // setText() does not consult the validator, so the validator is asked directly below. It
        // takes the text and the cursor position by reference and may change them, hence the local
        // copies.
        edit->setText(row.text);
        int position = 0;
        QString text = row.text;
        ASSERT_EQ(edit->validator()->validate(text, position), QValidator::Acceptable) << row.text.toStdString();
        // The widget is never shown or focused, so the signal that starts the parsing is emitted
        // by hand.
        emit edit->editingFinished();
        EXPECT_EQ(edit->text(), row.shown) << row.text.toStdString();
        // This has to be an ASSERT, because the next line reads the first recorded signal and
        // would index an empty list.
        ASSERT_EQ(spy.size(), 1) << row.text.toStdString();
        EXPECT_EQ(spy[0][0].value<GeoCoord>(), row.value) << row.text.toStdString();
    }
}

// Text of the form but out of range is refused, not put to the nearest value: the field
// keeps the text and the last value, says so, and typing again takes the refusal back.
TEST(GeoCoordEditWidget, RefusesAValueOutOfRangeAloud)
{
    // The limit applies to the whole angle, not to the degrees alone: 90 0 1 N is one second too
    // far, and -90.01 is 36 seconds too far. Minutes and seconds end at 59. The row of twenty
    // nines does not fit a 64-bit integer and must be refused like any other large number.
    const struct
    {
        int kind;
        QString text;
    } rows[] = {
        {1, QStringLiteral("95")},
        {1, QStringLiteral("90 30 0 S")},
        {1, QStringLiteral("90 0 1 N")},
        {1, QStringLiteral("-90.01")},
        {1, QStringLiteral("99999999999999999999 0 0")},
        {2, QStringLiteral("12 75 0 E")},
        {2, QStringLiteral("12 0 60 E")},
        {2, QStringLiteral("-200")},
        {2, QStringLiteral("181 0 0 W")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        GeoCoordEditWidget widget(row.kind);
        QSignalSpy changed(&widget, &GeoCoordEditWidget::coordinateChanged);
        QSignalSpy refusal(&widget, &GeoCoordEditWidget::refusalChanged);
        QLineEdit* edit = widget.widget();
        edit->setText(row.text);
        emit edit->editingFinished();
        EXPECT_TRUE(widget.isRefused());
        // refusalChanged reports both directions: one signal when the refusal begins here, a
        // second when it ends below.
        EXPECT_EQ(refusal.size(), 1);
        EXPECT_EQ(changed.size(), 0);
        EXPECT_EQ(edit->text(), row.text);
        // 0xFF in the first field is what a widget holds before it has accepted a value, so this
        // shows that nothing was stored. The extra parentheses keep the macro from splitting the
        // braces at their commas.
        EXPECT_EQ(widget.coordinate(), (GeoCoord{0xFF, 0, 0, 0}));
        // Stands for a keystroke, as setText() does not emit textEdited. The text is the same as
        // before, so it is the act of editing that ends the refusal, not a better value.
        emit edit->textEdited(edit->text());
        EXPECT_FALSE(widget.isRefused());
        EXPECT_EQ(refusal.size(), 2);
    }
}

TEST(GeoCoordEditWidget, RefusesIncompleteTextAndAnnouncesOnlyRealChanges)
{
    // The second line edit gives the focus somewhere to go, so that leaving the coordinate field
    // can be tested as well as pressing Return.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* widget = new GeoCoordEditWidget(1, &window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(widget);
    layout->addWidget(other);
    ASSERT_TRUE(kit_test::showActive(&window));
    QLineEdit* edit = widget->widget();
    EXPECT_EQ(edit->text(), degreeText(0, 0, 0, u'N')) << "the first value is zero degrees north";
    // The text already reads zero degrees north while the value is still the unset one, so the
    // text alone does not tell whether a coordinate was given.
    EXPECT_EQ(widget->coordinate(), (GeoCoord{0xFF, 0, 0, 0}));

    QSignalSpy spy(widget, &GeoCoordEditWidget::coordinateChanged);
    widget->setFocus();
    // QLineEdit holds back editingFinished while its validator finds the text unacceptable, so
    // neither Return nor the loss of focus may lead to an announcement.
    typeInto(edit, QStringLiteral("45 30"));
    QTest::keyClick(edit, Qt::Key_Return);
    other->setFocus();
    EXPECT_EQ(spy.size(), 0) << "without its seconds separator the text is not a coordinate";
    EXPECT_EQ(typeInto(edit, QStringLiteral("45x")), QStringLiteral("45")) << "letters other than N and S are refused";
    // Only the last key is refused, so the space typed before it stays in the field.
    EXPECT_EQ(typeInto(edit, QStringLiteral("45 30 15 E")), QStringLiteral("45 30 15 ")) << "E is not a latitude";

    // setCoordinate() compares with the present value: the first call announces a change, the
    // second one with the same value is silent. Typed text behaves differently, as the end of this
    // test shows.
    widget->setCoordinate(GeoCoord{0, 51, 30, 26});
    EXPECT_EQ(spy.size(), 1);
    EXPECT_EQ(edit->text(), degreeText(51, 30, 26, u'N'));
    widget->setCoordinate(GeoCoord{0, 51, 30, 26});
    EXPECT_EQ(spy.size(), 1) << "the value shown is not announced again";

    typeInto(edit, QStringLiteral("51 30 26 N"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(spy.size(), 2) << "parsing announces the value even when it did not change";
}

TEST(GeoCoordEditWidget, ReviewPictures)
{
    forEachTheme([](const QString& theme) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* latitude = new GeoCoordEditWidget(GeoCoord::LatitudeAxis, &window);
        auto* longitude = new GeoCoordEditWidget(GeoCoord::LongitudeAxis, &window);
        layout->addWidget(latitude);
        layout->addWidget(longitude);
        latitude->setCoordinate(GeoCoord{0, 51, 30, 26});
        // Zero degrees with a 1 in front is west of the zero meridian, so the picture also covers
        // a hemisphere that the degrees alone could not show.
        longitude->setCoordinate(GeoCoord{1, 0, 7, 39});
        // The height comes from the layout's own hint, so the check below finds out whether a
        // field is squeezed at its natural size.
        window.resize(240, window.sizeHint().height());
        ASSERT_TRUE(kit_test::showActive(&window));
        EXPECT_GE(latitude->height(), latitude->widget()->sizeHint().height());
        kit_test::saveWidgetPicture(&window, QStringLiteral("geo_coord_edit"), theme);
    });
}

TEST(ValidatedInputDialog, RefusesTextThatDoesNotMatchAndFinishesWithTheText)
{
    forEachTheme([](const QString& theme) {
        QWidget window;
        window.resize(640, 420);
        ASSERT_TRUE(kit_test::showActive(&window));
        auto* dialog = new FourDigitDialog(&window);
        // The anchors make the expression cover the whole text; without them 12345 would match as
        // well and the fifth digit would raise no error.
        dialog->setValidator(QRegularExpression(QStringLiteral("^\\d{4}$")));
        QSignalSpy finished(dialog, &ZelvoOverlayDialog::finished);
        dialog->show();
        QApplication::processEvents();
        EXPECT_EQ(dialog->geometry(), window.rect()) << "the overlay covers its host";
        EXPECT_TRUE(dialog->lineEdit()->hasFocus());
        EXPECT_FALSE(dialog->errorLabel()->isVisible());
        EXPECT_EQ(dialog->header()->titleLabel()->text(), QStringLiteral("Device address"));
        EXPECT_EQ(dialog->lineEdit()->placeholderText(), QStringLiteral("0000"));
        kit_test::saveWidgetPicture(&window, QStringLiteral("validated_input_dialog"), theme);

        // The unfinished text can be typed, so the expression does not block keys. It is tested on
        // Ok, which then keeps the dialog open, shows the error and selects the text for retyping.
        QTest::keyClicks(dialog->lineEdit(), QStringLiteral("123"));
        dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(finished.size(), 0);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->errorLabel()->isVisible());
        EXPECT_EQ(dialog->errorLabel()->text(), QStringLiteral("Four digits"));
        EXPECT_EQ(dialog->lineEdit()->selectedText(), QStringLiteral("123"));
        kit_test::saveWidgetPicture(&window, QStringLiteral("validated_input_dialog_error"), theme);

        // End drops the selection left by the refusal. Without it the 4 would replace 123 instead
        // of completing it to 1234.
        QTest::keyClick(dialog->lineEdit(), Qt::Key_End);
        QTest::keyClicks(dialog->lineEdit(), QStringLiteral("4"));
        EXPECT_FALSE(dialog->errorLabel()->isVisible()) << "the error goes with the fourth digit";
        QTest::keyClicks(dialog->lineEdit(), QStringLiteral("5"));
        EXPECT_TRUE(dialog->errorLabel()->isVisible()) << "and comes back with a fifth";
        QTest::keyClick(dialog->lineEdit(), Qt::Key_Backspace);

        // Accepting hides the dialog and empties the field, so the text has to be taken from the
        // finished signal.
        QTest::keyClick(dialog->lineEdit(), Qt::Key_Return);
        ASSERT_EQ(finished.size(), 1);
        EXPECT_EQ(finished[0][0].value<QVariant>(), QVariant(QStringLiteral("1234")));
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(dialog->lineEdit()->text().isEmpty());

        // The same dialog is shown again. Escape finishes with an invalid QVariant, which a
        // receiver can tell apart from an accepted text.
        dialog->show();
        QTest::keyClicks(dialog->lineEdit(), QStringLiteral("99"));
        QTest::keyClick(dialog->lineEdit(), Qt::Key_Escape);
        ASSERT_EQ(finished.size(), 2);
        EXPECT_FALSE(finished[1][0].value<QVariant>().isValid());
        EXPECT_TRUE(dialog->lineEdit()->text().isEmpty());
        // Finishing does not delete the dialog, since it is read and shown again above. Deleting
        // it here also takes it off the window's list of children.
        delete dialog;
    });
}

TEST(ValidatedInputDialog, AnExpressionMatchesAnywhereUnlessItAnchorsItself)
{
    QWidget window;
    window.resize(400, 300);
    // Declared after its parent window, so it is destroyed first and the window does not try to
    // delete an object on the stack.
    ValidatedInputDialog dialog(&window);
    dialog.setValidator(QRegularExpression(QStringLiteral("\\d{4}")));
    QSignalSpy finished(&dialog, &ZelvoOverlayDialog::finished);
    // The four digits in the middle are enough for a match, and the signal carries the whole text,
    // not just the matching part.
    dialog.lineEdit()->setText(QStringLiteral("ab1234cd"));
    dialog.accept();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toString(), QStringLiteral("ab1234cd"));
}
