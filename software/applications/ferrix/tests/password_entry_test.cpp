/*
 * Tests the validators for passwords and user names first on their own and then through the
 * widgets that share them. Both validators stay quiet until validate() is called; from then on
 * each change updates the flags, and the widgets' error labels follow those flags. The widget
 * tests repeat their steps for each theme and type real key events, so their windows must be
 * active before focus and keys mean anything. One test also captures Qt's log output to show that
 * a typed password does not reach it.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "kit_test_support.h"
#include "widgets/password_edit_validator.h"
#include "widgets/password_edit_widget.h"

using kit_test::forEachTheme;

namespace {

using PV = PasswordEditValidator;
using UV = UsernameEditValidator;

// Collects every message Qt's logging sees while it lives.
class MessageCollector
{
public:
    // Installing a handler returns the one before it, which the destructor puts back. Two
    // collectors therefore have to be destroyed in reverse order of creation, as nested scopes do.
    // Messages collected meanwhile are not passed on to the earlier handler.
    MessageCollector() { m_previous = qInstallMessageHandler(&MessageCollector::collect); }
    ~MessageCollector() { qInstallMessageHandler(m_previous); }
    // Static because Qt takes a plain function as its handler, with no room for an object pointer.
    // The list is thus shared by all collectors and outlives them, so a test has to clear it
    // before use.
    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }

private:
    static void collect(QtMsgType, const QMessageLogContext&, const QString& text) { messages().append(text); }
    QtMessageHandler m_previous = nullptr;
};

} // namespace

TEST(PasswordEditValidator, QuietUntilValidatedThenLive)
{
    PV validator;
    // Counts the announcements: setting "a" gives the first, the first validate() gives the
    // second, and repeating validate() changes no flag and so must add none.
    QSignalSpy spy(&validator, &PV::flagsChanged);
    validator.setPassword(QStringLiteral("a"));
    EXPECT_EQ(validator.flags(), PV::Flags(PV::HasPassword));
    validator.validate();
    EXPECT_EQ(validator.flags(), PV::Flags(PV::HasPassword | PV::Validated));
    validator.validate();
    EXPECT_EQ(spy.size(), 2) << "a second validate announces nothing";
    // No further validate() is needed once the validator is live. Six characters meet the length
    // rule, but the confirmation is still empty, so the two do not match yet.
    validator.setPassword(QStringLiteral("abcdef"));
    EXPECT_TRUE(validator.flags().testFlag(PV::MeetsRequirements));
    EXPECT_FALSE(validator.flags().testFlag(PV::PasswordsMatch));
    validator.setConfirmation(QStringLiteral("abcdef"));
    EXPECT_TRUE(validator.isAcceptable());
    EXPECT_EQ(validator.password(), QStringLiteral("abcdef"));
    // Has to drop the password and the Validated flag as well, and to announce the empty flags so
    // that listeners can take their errors down.
    validator.reset();
    EXPECT_EQ(validator.flags(), PV::Flags());
    EXPECT_TRUE(validator.password().isEmpty());
    EXPECT_EQ(spy.last().at(0).value<PV::Flags>(), PV::Flags());
}

TEST(PasswordEditValidator, RequirementAndMatchRules)
{
    // Three characters outside the Basic Multilingual Plane. Each takes two UTF-16 units in a
    // QString, so the size is 6 and the length rule is met with only three visible characters.
    const QString astral = QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x98\x82");
    // The two rules are judged separately: two empty strings match each other and still fail on
    // length, while "abcdef" against "abcdeF" has the length and fails on the match.
    const struct
    {
        const char* what;
        QString password;
        QString confirmation;
        bool meets;
        bool match;
    } rows[] = {
        {"six characters", QStringLiteral("abcdef"), QStringLiteral("abcdef"), true, true},
        {"five characters", QStringLiteral("abcde"), QStringLiteral("abcde"), false, true},
        {"three astral characters count as six", astral, astral, true, true},
        {"case differs in one letter", QStringLiteral("abcdef"), QStringLiteral("abcdeF"), true, false},
        {"trailing blank", QStringLiteral("abcdef"), QStringLiteral("abcdef "), true, false},
        {"both empty", QString(), QString(), false, true},
    };
    for (const auto& row : rows) {
        // A new validator for each row, because the validated state would otherwise carry over
        // from the row before.
        PV validator;
        validator.setPassword(row.password);
        validator.setConfirmation(row.confirmation);
        validator.validate();
        EXPECT_EQ(validator.flags().testFlag(PV::MeetsRequirements), row.meets) << row.what;
        EXPECT_EQ(validator.flags().testFlag(PV::PasswordsMatch), row.match) << row.what;
        EXPECT_EQ(validator.isAcceptable(), row.meets && row.match) << row.what;
    }
    EXPECT_EQ(PV().requirementText(), QStringLiteral("The password must be at least 6 characters long."));
}

TEST(UsernameEditValidator, LengthEmptinessAndNamesInUse)
{
    // One character that takes two bytes in UTF-8. Repeated 14 times it makes 28 bytes and passes;
    // 15 times makes 30 bytes and fails, although 15 characters are far below 28. The limit is
    // therefore on bytes, not on characters.
    const QString twoByte = QString(QChar(0x00E9));
    const struct
    {
        QString name;
        // The result expected from checkUsername(): 0 for an accepted name, 1 for one that is too
        // long, 2 for an empty one.
        int check;
    } lengths[] = {
        {QString(28, QLatin1Char('a')), 0}, {QString(29, QLatin1Char('a')), 1}, {twoByte.repeated(14), 0},
        {twoByte.repeated(15), 1},          {QString(), 2},
    };
    for (const auto& row : lengths)
        EXPECT_EQ(checkUsername(row.name), row.check) << row.name.size() << " characters";

    const QStringList users{QStringLiteral("admin"), QStringLiteral("bdmin")};
    // The lambda refers to the list above, so the list has to outlive the validator.
    UV validator([&users](const QString& name) { return users.contains(name); });
    // Sets the name the user already has, which is kept apart from the entered one. "admin" is in
    // the list, yet it passes because it is the user's own; "bdmin" below is in the list too and
    // clashes.
    validator.setUsername(QStringLiteral("admin"));
    validator.validate();
    EXPECT_TRUE(validator.isAcceptable()) << "keeping one's own name is not a clash";
    validator.setEnteredUsername(QStringLiteral("bdmin"));
    EXPECT_FALSE(validator.flags().testFlag(UV::NotInUse));
    validator.setEnteredUsername(QStringLiteral("cdmin"));
    EXPECT_TRUE(validator.isAcceptable());
    validator.setUsername(QString());
    EXPECT_EQ(validator.flags(), UV::Flags()) << "a new name starts quiet";
}

TEST(PasswordEditWidget, ErrorsShowOnlyAfterValidationAndFollowEveryKeystroke)
{
    forEachTheme([](const QString& theme) {
        // Shared by the test and the widget, so the test can call validate() and read the flags
        // while the widget feeds in what is typed.
        auto validator = std::make_shared<PV>();
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* widget = new PasswordEditWidget(validator, &window);
        layout->addWidget(widget);
        validator->reset();
        window.resize(420, window.sizeHint().height());
        // Focus is checked further down, and a widget has focus only in an active window. A
        // failure here returns from the lambda, so it ends the run for this theme only.
        ASSERT_TRUE(kit_test::showActive(&window));
        QLineEdit* password = widget->passwordEntry()->lineEdit();
        QLineEdit* confirmation = widget->confirmationEntry()->lineEdit();

        // One character is too short and has no confirmation, so both rules are broken while both
        // error labels still have to stay hidden.
        QTest::keyClicks(password, QStringLiteral("a"));
        EXPECT_FALSE(widget->requirementErrorLabel()->isVisible());
        EXPECT_FALSE(widget->matchErrorLabel()->isVisible());
        EXPECT_TRUE(widget->requirementLabel()->isVisible());
        EXPECT_EQ(widget->requirementLabel()->text(), QStringLiteral("The password must be at least 6 characters long."));

        validator->validate();
        EXPECT_TRUE(widget->requirementErrorLabel()->isVisible());
        EXPECT_TRUE(widget->matchErrorLabel()->isVisible());
        EXPECT_EQ(widget->requirementErrorLabel()->text(),
                  QStringLiteral("The password doesn't meet the minimum requirements."));
        EXPECT_EQ(widget->matchErrorLabel()->text(), QStringLiteral("The passwords do not match."));
        EXPECT_EQ(widget->matchErrorLabel()->palette().color(QPalette::Inactive, QPalette::WindowText),
                  ZelvoStyle::colour(QPalette::Inactive, ZelvoStyle::Negative));
        kit_test::saveWidgetPicture(&window, QStringLiteral("password_edit_widget_errors"), theme);

        widget->focusEntry();
        EXPECT_TRUE(password->hasFocus()) << "the requirement is not met";
        // The first field is now long enough, but the confirmation is still empty, so one error
        // goes and the other stays.
        QTest::keyClicks(password, QStringLiteral("abcdef")); // replaces the selected "a"
        EXPECT_FALSE(widget->requirementErrorLabel()->isVisible());
        EXPECT_TRUE(widget->matchErrorLabel()->isVisible());
        widget->focusEntry();
        EXPECT_TRUE(confirmation->hasFocus()) << "only the confirmation is wrong";
        // The same six letters in another order, so length alone cannot pass for a match.
        // Backspace leaves "bcdef", and Home followed by A puts the missing letter in front,
        // giving "abcdef"; the error has to follow edits at either end.
        QTest::keyClicks(confirmation, QStringLiteral("bcdefa"));
        EXPECT_FALSE(validator->isAcceptable());
        QTest::keyClick(confirmation, Qt::Key_Backspace);
        QTest::keyClick(confirmation, Qt::Key_Home);
        QTest::keyClick(confirmation, Qt::Key_A);
        EXPECT_EQ(confirmation->text(), QStringLiteral("abcdef"));
        EXPECT_FALSE(widget->matchErrorLabel()->isVisible());
        EXPECT_TRUE(validator->isAcceptable());
        kit_test::saveWidgetPicture(&window, QStringLiteral("password_edit_widget_good"), theme);

        // Empties the entries only. Whoever wants the validator to forget the password as well has
        // to reset it separately.
        widget->clear();
        EXPECT_TRUE(password->text().isEmpty());
        EXPECT_EQ(validator->password(), QStringLiteral("abcdef")) << "clearing does not tell the validator";
    });
}

TEST(PasswordWidget, HidesWhatIsTypedAndNeverLogsIt)
{
    const QString secret = QStringLiteral("s3cr3t-pass");
    // Created before the widgets, so that messages logged while they are built are collected too.
    MessageCollector collector;
    MessageCollector::messages().clear();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* entry = new PasswordWidget(&window);
    // Gives the focus somewhere to go when the test leaves the password entry.
    auto* other = new QLineEdit(&window);
    layout->addWidget(entry);
    layout->addWidget(other);
    ASSERT_TRUE(kit_test::showActive(&window));
    QLineEdit* edit = entry->lineEdit();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(entry->showPasswordAction()->text(), QStringLiteral("Show password"));

    entry->setFocus();
    QTest::keyClicks(edit, secret);
    EXPECT_EQ(edit->text(), secret);
    // The text holds the real password, while the display text is what gets painted, so this one
    // must not contain it.
    EXPECT_FALSE(edit->displayText().contains(secret));

    QSignalSpy returns(entry, &PasswordWidget::returnPressed);
    QSignalSpy editReturns(edit, &QLineEdit::returnPressed);
    QTest::keyClick(edit, Qt::Key_Return);
    // The main Return key and the keypad's Enter are different keys in Qt, and the entry has to
    // handle both.
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(returns.size(), 2);
    // The entry takes the key before the line edit does, so code that waits for Return must
    // connect to the entry's signal.
    EXPECT_EQ(editReturns.size(), 0) << "the line edit never sees Return";

    entry->showPasswordAction()->trigger();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(entry->showPasswordAction()->text(), QStringLiteral("Hide password"));
    other->setFocus();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << "leaving the entry hides the password again";
    EXPECT_FALSE(entry->showPasswordAction()->isChecked());

    for (const QString& message : MessageCollector::messages())
        EXPECT_FALSE(message.contains(secret)) << message.toStdString();
}

TEST(UsernameEditWidget, ErrorTextFollowsTheFlags)
{
    forEachTheme([](const QString& theme) {
        auto validator = std::make_shared<UV>([](const QString& name) { return name == QLatin1String("taken"); });
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* widget = new UsernameEditWidget(validator, &window);
        layout->addWidget(widget);
        // Sets the validator's name first and then brings the widget's text in line with it. An
        // empty name that has not been validated shows no error yet.
        validator->setUsername(QString());
        widget->syncText();
        window.resize(360, window.sizeHint().height());
        ASSERT_TRUE(kit_test::showActive(&window));
        QLineEdit* edit = widget->lineEdit();

        EXPECT_FALSE(widget->errorLabel()->isVisible());
        validator->validate();
        EXPECT_TRUE(widget->errorLabel()->isVisible());
        EXPECT_EQ(widget->errorLabel()->text(), QStringLiteral("The username cannot be blank."));
        kit_test::saveWidgetPicture(&window, QStringLiteral("username_edit_widget_blank"), theme);

        // An empty error text means that the label has to be hidden. The 29 letters are one byte
        // over the limit of 28.
        const struct
        {
            QString typed;
            QString error;
        } rows[] = {
            {QStringLiteral("taken"), QStringLiteral("The username is already used.")},
            {QString(29, QLatin1Char('x')), QStringLiteral("The username is too long.")},
            {QStringLiteral("free"), QString()},
        };
        for (const auto& row : rows) {
            // Starts each row from an empty entry. The validator is already live, so the label
            // follows every key, but only the text after the last one is compared.
            edit->clear();
            QTest::keyClicks(edit, row.typed);
            EXPECT_EQ(widget->errorLabel()->text(), row.error) << row.typed.toStdString();
            EXPECT_EQ(widget->errorLabel()->isVisible(), !row.error.isEmpty()) << row.typed.toStdString();
        }
        // Relies on the last row of the table being the acceptable name; a row added after "free"
        // would change what is checked here.
        EXPECT_TRUE(validator->isAcceptable());
        EXPECT_EQ(validator->username(), QStringLiteral("free"));
    });
}
