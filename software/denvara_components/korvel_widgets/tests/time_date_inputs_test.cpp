#include <gtest/gtest.h>

#include <string>

#include <QComboBox>
#include <QScopeGuard>
#include <QDateEdit>
#include <QApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTimeEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolTip>
#include <QVBoxLayout>
#include <QTest>

#include "core/calendar_texts.h"
#include "korvel_widgets/input/day_in_month_spin_box.h"
#include "korvel_widgets/input/month_combo_box.h"
#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "korvel_widgets/input/natural_time_validator.h"
#include "korvel_widgets/input/section_selecting_clicks.h"

namespace time_date_test {

constexpr millisecs Hour = 3600000;

TEST(NaturalTimeValidator, ParsesClockUnitAndPackedForms)
{
    struct Row
    {
        const char* text;
        millisecs time;
    };
    const Row rows[] = {
        {"", 0},
        {"1:30", 90000},
        {"1:02:03.5", Hour + 2 * 60000 + 3500},
        {"1h30m", Hour + 30 * 60000},
        {"1.5h", Hour + 30 * 60000},
        {"2m30", 150000},
        {"45s", 45000},
        {"1.25s", 1250},
        {"1.234", 1230},
        {"45", 45000},
        {"90", 90000},
        {"130", 90000},
        {"13000", Hour + 30 * 60000},
        {"1:", 60000},
        {"0.05", 50},
        {"0.5", 500},
        {"2.5m", 150000},
        {"1h", Hour},
        {"x", 0},
    };
    for (const Row& row : rows) {
        const std::optional<millisecs> time = NaturalTimeValidator::parse(QString::fromLatin1(row.text));
        ASSERT_TRUE(time.has_value()) << row.text;
        EXPECT_EQ(*time, row.time) << row.text;
    }
}

// Durations past the 32-bit limit (about 596 hours) keep their value.
TEST(NaturalTimeValidator, LongDurationsAreHeldIn64Bits)
{
    struct Row
    {
        const char* text;
        millisecs time;
    };
    const Row rows[] = {
        {"596:31:24", int64_t{596} * Hour + 31 * 60000 + 24000},
        {"700h", 700 * Hour},
        {"1000:00:00.5", 1000 * Hour + 500},
        {"100000000h", int64_t{100000000} * Hour},
    };
    for (const Row& row : rows) {
        const std::optional<millisecs> time = NaturalTimeValidator::parse(QString::fromLatin1(row.text));
        ASSERT_TRUE(time.has_value()) << row.text;
        EXPECT_EQ(*time, row.time) << row.text;
        EXPECT_GT(*time, 0) << row.text;
    }
    // Beyond 64 bits a text is refused rather than wrapped.
    for (const char* text : {"99999999999999999999", "2562047788016h", "9999999999999999:00:00", "99999999999999999m"})
        EXPECT_FALSE(NaturalTimeValidator::parse(QString::fromLatin1(text)).has_value()) << text;
}

TEST(NaturalTimeValidator, RefusesOtherLettersAndAThirdColonGroup)
{
    NaturalTimeValidator validator;
    struct Row
    {
        const char* text;
        QValidator::State state;
    };
    const Row rows[] = {
        {"1:30", QValidator::Acceptable},
        {"1h30m15s", QValidator::Acceptable},
        {"1:2:3:4", QValidator::Invalid},
        {"12x", QValidator::Invalid},
        {"1d", QValidator::Invalid},
        {"99999999999999999999", QValidator::Invalid},
    };
    for (const Row& row : rows) {
        QString text = QString::fromLatin1(row.text);
        int pos = text.size();
        EXPECT_EQ(validator.validate(text, pos), row.state) << row.text;
    }
}

TEST(NaturalTimeValidator, FixupShowsTheParsedTime)
{
    NaturalTimeValidator validator;
    QString text = QStringLiteral("1h30m");
    validator.fixup(text);
    EXPECT_EQ(text, QStringLiteral("1:30:00.00"));
}

TEST(NaturalTimeEditWidget, StartsAtZeroAndClearsToNoTimeSilently)
{
    NaturalTimeEditWidget edit;
    EXPECT_EQ(edit.text(), QStringLiteral("0.00"));
    EXPECT_EQ(edit.time(), 0);
    QSignalSpy changed(&edit, &NaturalTimeEditWidget::timeChanged);
    edit.clear();
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_EQ(edit.time(), NaturalTimeEditWidget::NoTime);
    edit.setTime(65000);
    EXPECT_EQ(edit.text(), QStringLiteral("1:05.00"));
    EXPECT_EQ(changed.count(), 0);
    edit.setText(QStringLiteral("nonsense"));
    EXPECT_EQ(edit.text(), QStringLiteral("1:05.00"));
}

TEST(NaturalTimeEditWidget, ShowsTimesInCompactClockFormWithItsPrecision)
{
    NaturalTimeEditWidget edit;
    struct Row
    {
        millisecs time;
        int precision;
        const char* shown;
    };
    const Row rows[] = {
        {0, 2, "0.00"},
        {5000, 2, "5.00"},
        {65000, 2, "1:05.00"},
        {Hour + 2 * 60000 + 5500, 2, "1:02:05.50"},
        {Hour, 2, "1:00:00.00"},
        {1239, 1, "1.2"},
        {1239, 3, "1.239"},
        {1239, 0, "1"},
        {700 * Hour + 1234, 2, "700:00:01.23"},
    };
    for (const Row& row : rows) {
        edit.setPrecision(row.precision);
        edit.setTime(row.time);
        EXPECT_EQ(edit.text(), QString::fromLatin1(row.shown)) << row.time;
    }
}

// The validator lets letters of the unit form and a lone point through while they could
// still become a time; as long as no digit came with them the field holds no time, and at
// the end of the edit the text stays as typed instead of turning into 0.
TEST(NaturalTimeEditWidget, TextWithoutDigitsIsNoTimeAndStaysAsTyped)
{
    NaturalTimeEditWidget edit;
    edit.setTime(5000);
    for (const char* typed : {"h", ".", "ms", "hms", ""}) {
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClicks(&edit, QString::fromLatin1(typed));
        EXPECT_EQ(edit.time(), NaturalTimeEditWidget::NoTime) << typed;
        QTest::keyClick(&edit, Qt::Key_Return);
        EXPECT_EQ(edit.time(), NaturalTimeEditWidget::NoTime) << typed;
        EXPECT_EQ(edit.text(), QString::fromLatin1(typed)) << typed;
        EXPECT_FALSE(edit.isEditing());
    }
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("2m"));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.time(), 120000);
    EXPECT_EQ(edit.text(), QStringLiteral("2:00.00"));
}

TEST(NaturalTimeEditWidget, AnnouncesEachCompleteValueWhileTyping)
{
    NaturalTimeEditWidget edit;
    QSignalSpy changed(&edit, &NaturalTimeEditWidget::timeChanged);
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("130"));
    EXPECT_TRUE(edit.isEditing());
    QTest::keyClick(&edit, Qt::Key_Return);
    QList<millisecs> announced;
    for (const QList<QVariant>& call : changed)
        announced.append(call.at(0).value<millisecs>());
    EXPECT_EQ(announced, (QList<millisecs>{1000, 13000, 90000}));
    EXPECT_EQ(edit.text(), QStringLiteral("1:30.00"));
    EXPECT_FALSE(edit.isEditing());

    changed.clear();
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("1:30"));
    announced.clear();
    for (const QList<QVariant>& call : changed)
        announced.append(call.at(0).value<millisecs>());
    // Each differs from the one before it, so each is announced.
    EXPECT_EQ(announced, (QList<millisecs>{1000, 60000, 63000, 90000}));
}

TEST(NaturalTimeEditWidget, TypedLongDurationIsAnnouncedWhole)
{
    NaturalTimeEditWidget edit;
    QSignalSpy changed(&edit, &NaturalTimeEditWidget::timeChanged);
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("700h"));
    QTest::keyClick(&edit, Qt::Key_Return);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().at(0).value<millisecs>(), 700 * Hour);
    EXPECT_EQ(edit.time(), 700 * Hour);
    EXPECT_EQ(edit.text(), QStringLiteral("700:00:00.00"));
}

TEST(NaturalTimeEditWidget, RefusedKeystrokesLeaveTheText)
{
    NaturalTimeEditWidget edit;
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("1:2:3:4q"));
    EXPECT_EQ(edit.text(), QStringLiteral("1:2:34"));
}

TEST(NaturalTimeEditWidget, SetTimeWhileTypingKeepsTheUsersText)
{
    NaturalTimeEditWidget edit;
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("12"));
    edit.setTime(5000);
    EXPECT_EQ(edit.time(), 5000);
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), QStringLiteral("5.00"));
}

TEST(NaturalTimeEditWidget, FirstClickSelectsAllAndTheSecondPlacesTheCursor)
{
    NaturalTimeEditWidget edit;
    edit.setTime(65000);
    edit.resize(edit.sizeHint());
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(&edit, &focusIn);
    QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(8, edit.height() / 2));
    EXPECT_EQ(edit.selectedText(), edit.text());
    QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(8, edit.height() / 2));
    EXPECT_FALSE(edit.hasSelectedText());
}

TEST(NaturalTimeEditWidget, SizeHintFitsTheLongestClockText)
{
    NaturalTimeEditWidget edit;
    const int advance = edit.fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.000"));
    EXPECT_GE(edit.sizeHint().width(), advance + 4);
    EXPECT_GE(edit.sizeHint().height(), std::max(edit.fontMetrics().height(), 14) + 2);
    // Narrower than a plain line edit's room for seventeen characters.
    EXPECT_LT(edit.sizeHint().width(), QLineEdit().sizeHint().width());
}

// The point of the edit's text just right of the character at index: inside that character.
QPoint sectionClickPoint(QDateTimeEdit& edit, int index)
{
    auto* line = edit.findChild<QLineEdit*>();
    const QFontMetrics metrics(line->font());
    const int x = metrics.horizontalAdvance(edit.text().left(index)) + metrics.horizontalAdvance(edit.text().mid(index, 1)) / 2;
    // The text starts after the frame and the line edit's margin.
    return QPoint(x + 3, line->height() / 2);
}

// The edit shown 200 pixels wide, room for the clicks into its sections; whether it reached
// the screen.
bool showForSectionClicks(QDateTimeEdit& edit)
{
    edit.resize(200, edit.sizeHint().height());
    edit.show();
    return QTest::qWaitForWindowExposed(&edit);
}

// A "HH:mm:ss" edit at noon shown for clicks.
bool showNoonForSectionClicks(QTimeEdit& edit)
{
    edit.setDisplayFormat(QStringLiteral("HH:mm:ss"));
    edit.setTime(QTime(12, 0));
    return showForSectionClicks(edit);
}

// A click into a section of any edit of the application selects it, so that the digits
// typed next replace it and move on to the next sections as after Tab; without the
// selection Qt refuses digits beside a full section.
TEST(SectionSelectingClicks, DigitsTypedAfterAClickReplaceTheSection)
{
    // The application object made the one watcher of every edit.
    QCoreApplication* application = QCoreApplication::instance();
    const auto watchers =
        application->findChildren<SectionSelectingClicks*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(watchers.size(), 1);
    struct Row
    {
        const char* what;
        int clickedIndex; // in "12:00:00"
        const char* typed;
        QTime expected;
    };
    const Row rows[] = {
        {"the hours, all three sections typed", 1, "183000", QTime(18, 30, 0)},
        {"the hours' first digit", 0, "07", QTime(7, 0, 0)},
        {"the minutes", 4, "45", QTime(12, 45, 0)},
        {"the seconds", 7, "59", QTime(12, 0, 59)},
    };
    for (const Row& row : rows) {
        QTimeEdit edit;
        ASSERT_TRUE(showNoonForSectionClicks(edit));
        auto* line = edit.findChild<QLineEdit*>();
        QTest::mouseClick(line, Qt::LeftButton, {}, sectionClickPoint(edit, row.clickedIndex));
        EXPECT_EQ(line->selectedText().size(), 2) << row.what;
        QTest::keyClicks(&edit, QString::fromLatin1(row.typed));
        edit.interpretText();
        EXPECT_EQ(edit.time(), row.expected) << row.what << ": " << edit.text().toStdString();
    }

    // Without it, Qt's own edit refuses digits beside the full section: the case the clicks
    // mend.
    application->removeEventFilter(watchers.front());
    const auto watchAgain = qScopeGuard([&] { application->installEventFilter(watchers.front()); });
    QTimeEdit plain;
    ASSERT_TRUE(showNoonForSectionClicks(plain));
    QTest::mouseClick(plain.findChild<QLineEdit*>(), Qt::LeftButton, {}, sectionClickPoint(plain, 1));
    QTest::keyClicks(&plain, QStringLiteral("183000"));
    EXPECT_NE(plain.time(), QTime(18, 30, 0));
}

// A drag keeps the text it selected, and a date edit selects its sections too.
TEST(SectionSelectingClicks, ADragKeepsItsSelectionAndDatesTakeSectionsToo)
{
    QTimeEdit edit;
    ASSERT_TRUE(showNoonForSectionClicks(edit));
    auto* line = edit.findChild<QLineEdit*>();
    const QPoint from = sectionClickPoint(edit, 0) - QPoint(3, 0);
    const QPoint to = sectionClickPoint(edit, 3) + QPoint(2, 0);
    QTest::mousePress(line, Qt::LeftButton, {}, from);
    QTest::mouseMove(line, to);
    QTest::mouseRelease(line, Qt::LeftButton, {}, to);
    EXPECT_GT(line->selectedText().size(), 2) << line->selectedText().toStdString();

    QDateEdit date;
    date.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    date.setDate(QDate(2026, 3, 14));
    ASSERT_TRUE(showForSectionClicks(date));
    QTest::mouseClick(date.findChild<QLineEdit*>(), Qt::LeftButton, {}, sectionClickPoint(date, 4));
    EXPECT_EQ(date.currentSection(), QDateTimeEdit::MonthSection);
    QTest::keyClicks(&date, QStringLiteral("07"));
    date.interpretText();
    EXPECT_EQ(date.date(), QDate(2026, 7, 14));
}

// A whole value typed over a selected value, or from the start after Home, is the value
// typed: Qt's edit refused the first digit (the text would not fit the format) and kept
// the old value, or took an hour typed after Home beside the one it held.
TEST(SectionSelectingClicks, AWholeValueTypedOverTheSelectionOrAfterHomeIsTheValueTyped)
{
    enum How { SelectAll, Home };
    const struct
    {
        const char* what;
        const char* format;
        How how;
        const char* typed;
        QDateTime expected;
    } rows[] = {
        {"a time over all of it", "HH:mm:ss", SelectAll, "16:02:45", QDateTime(QDate(2026, 3, 14), QTime(16, 2, 45))},
        {"digits alone over all of it", "HH:mm:ss", SelectAll, "160245", QDateTime(QDate(2026, 3, 14), QTime(16, 2, 45))},
        {"hours and minutes", "hh:mm", SelectAll, "04:00", QDateTime(QDate(2026, 3, 14), QTime(4, 0))},
        {"one digit before the colon", "H:mm", SelectAll, "4:30", QDateTime(QDate(2026, 3, 14), QTime(4, 30))},
        {"an hour after Home", "HH:mm:ss", Home, "16", QDateTime(QDate(2026, 3, 14), QTime(16, 0))},
        {"a date over all of it", "dd/MM/yyyy", SelectAll, "02/01/2027", QDateTime(QDate(2027, 1, 2), QTime(12, 0))},
        {"a date and time", "dd/MM/yyyy HH:mm", SelectAll, "02/01/2027 08:15",
         QDateTime(QDate(2027, 1, 2), QTime(8, 15))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QDateTimeEdit edit;
        edit.setDisplayFormat(QString::fromLatin1(row.format));
        edit.setDateTime(QDateTime(QDate(2026, 3, 14), QTime(12, 0)));
        ASSERT_TRUE(showForSectionClicks(edit));
        edit.setFocus(Qt::TabFocusReason);
        if (row.how == SelectAll)
            QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        else
            QTest::keyClick(&edit, Qt::Key_Home);
        QTest::keyClicks(&edit, QString::fromLatin1(row.typed));
        QTest::keyClick(&edit, Qt::Key_Return);
        EXPECT_EQ(edit.dateTime(), row.expected) << edit.text().toStdString();
    }
}

// The tip a refusal is said in, taken away between rows: a hidden tip's text would be read
// as the next row's.
void closeTips()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("qtooltip_label"))
            widget->hide();
}

// A date typed in digits into an edit made under the user's locale, which orders its
// sections: read whole, with its separators or without them, or refused aloud with the date
// before it standing. Qt's own edit took "25/12/2027" for 25 Jan 2027 where the month is shown
// by name, and "12/25/2027" for 2020 where the year is shown with two digits.
TEST(SectionSelectingClicks, ADateTypedInDigitsIsReadInTheUsersOrderOrRefusedAloud)
{
    enum Confirm { Return, LeaveByTab };
    const struct
    {
        const char* locale;
        // Empty: the locale's own short date format.
        const char* format;
        QDate before;
        const char* typed;
        Confirm confirm;
        // Invalid: refused, the date before stays.
        QDate expected;
        // What the refusal says, in part.
        const char* said;
    } rows[] = {
        {"en_GB", "", QDate(2026, 3, 14), "25/12/2027", Return, QDate(2027, 12, 25), ""},
        {"en_GB", "", QDate(2026, 3, 14), "25122027", Return, QDate(2027, 12, 25), ""},
        {"en_GB", "", QDate(2026, 3, 14), "25.12.2027", Return, QDate(2027, 12, 25), ""},
        {"en_GB", "", QDate(2026, 3, 14), "5/1/2027", Return, QDate(2027, 1, 5), ""},
        {"en_GB", "", QDate(2027, 12, 3), "25/12/2028", Return, QDate(2028, 12, 25), ""},
        {"en_GB", "", QDate(2026, 2, 10), "31/12/2027", Return, QDate(2027, 12, 31), ""},
        {"en_GB", "", QDate(2026, 3, 14), "29/02/2028", Return, QDate(2028, 2, 29), ""},
        {"en_GB", "", QDate(2026, 3, 14), "25/12/27", Return, QDate(2027, 12, 25), ""},
        {"en_GB", "", QDate(2026, 3, 14), "25/12/27", LeaveByTab, QDate(2027, 12, 25), ""},
        {"en_GB", "", QDate(2026, 3, 14), "7", Return, QDate(2026, 3, 7), ""},
        {"en_GB", "", QDate(2026, 3, 14), "31/02/2027", Return, QDate(), "February 2027 has 28 days."},
        {"en_GB", "", QDate(2026, 3, 14), "31/04", LeaveByTab, QDate(), "April 2026 has 30 days."},
        {"en_GB", "", QDate(2026, 3, 14), "25/13/2027", Return, QDate(), "There is no month 13"},
        {"en_GB", "", QDate(2026, 3, 14), "32", Return, QDate(), "There is no day 32"},
        {"en_GB", "", QDate(2026, 3, 14), "00", Return, QDate(), "There is no day 00"},
        {"en_GB", "", QDate(2026, 3, 14), "25/12/202", Return, QDate(), "A year has two or four digits."},
        {"en_US", "", QDate(2026, 3, 14), "12/25/2027", Return, QDate(2027, 12, 25), ""},
        {"en_US", "", QDate(2026, 3, 14), "12252027", Return, QDate(2027, 12, 25), ""},
        {"en_US", "", QDate(2026, 3, 14), "12/25/27", Return, QDate(2027, 12, 25), ""},
        {"en_US", "", QDate(2026, 3, 14), "1/5/2027", Return, QDate(2027, 1, 5), ""},
        {"en_US", "", QDate(2026, 3, 14), "25/12/2027", Return, QDate(), "There is no month 25"},
        // A month shown by name takes its number typed, and its name still.
        {"en_GB", "d MMM yyyy", QDate(2026, 3, 14), "25/12/2027", Return, QDate(2027, 12, 25), ""},
        {"en_GB", "d MMM yyyy", QDate(2027, 12, 3), "25/12/2028", Return, QDate(2028, 12, 25), ""},
        {"en_GB", "d MMM yyyy", QDate(2026, 3, 14), "25 12 2027", Return, QDate(2027, 12, 25), ""},
        {"en_GB", "d MMM yyyy", QDate(2026, 3, 14), "25122027", Return, QDate(2027, 12, 25), ""},
        {"en_GB", "d MMM yyyy", QDate(2026, 3, 14), "25Dec2027", Return, QDate(2027, 12, 25), ""},
    };
    const QLocale kept;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(kept); });
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.locale) + " " + row.format + ": " + row.typed);
        closeTips();
        QLocale::setDefault(QLocale(QString::fromLatin1(row.locale)));
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* edit = new QDateEdit(&window);
        auto* next = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(next);
        if (*row.format)
            edit->setDisplayFormat(QString::fromLatin1(row.format));
        edit->setDate(row.before);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        edit->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(edit->currentSectionIndex(), 0);
        QTest::keyClicks(edit, QString::fromLatin1(row.typed));
        QTest::keyClick(edit, row.confirm == Return ? Qt::Key_Return : Qt::Key_Tab);
        QCoreApplication::processEvents();
        const bool refused = !row.expected.isValid();
        EXPECT_EQ(edit->date(), refused ? row.before : row.expected) << edit->text().toStdString();
        EXPECT_EQ(QToolTip::isVisible(), refused);
        if (refused) {
            const QString said = QToolTip::text();
            EXPECT_TRUE(said.contains(QString::fromLatin1(row.said))) << said.toStdString();
            // With the order the field takes.
            const QString example = QString::fromLatin1(std::string_view(row.locale) == "en_US" ? "12252027" : "25122027");
            EXPECT_TRUE(said.contains(example)) << said.toStdString();
        }
    }
    closeTips();
}

// A date and time edit reads the date whole and goes on to the time; a date outside the
// edit's range is refused and said with the range.
TEST(SectionSelectingClicks, ADateAndTimeTakesTheDateWholeAndADateOutOfRangeIsRefused)
{
    const QLocale kept;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(kept); });
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    const struct
    {
        const char* typed;
        QDateTime expected;
    } rows[] = {
        {"25/12/2027 08:15", QDateTime(QDate(2027, 12, 25), QTime(8, 15))},
        {"251220270815", QDateTime(QDate(2027, 12, 25), QTime(8, 15))},
        {"1/2/2028 17:05", QDateTime(QDate(2028, 2, 1), QTime(17, 5))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        QDateTimeEdit edit;
        edit.setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
        edit.setDateTime(QDateTime(QDate(2026, 3, 14), QTime(12, 0)));
        ASSERT_TRUE(showForSectionClicks(edit));
        edit.setFocus(Qt::TabFocusReason);
        QTest::keyClicks(&edit, QString::fromLatin1(row.typed));
        QTest::keyClick(&edit, Qt::Key_Return);
        EXPECT_EQ(edit.dateTime(), row.expected) << edit.text().toStdString();
    }

    closeTips();
    QDateEdit bounded;
    bounded.setDateRange(QDate(2026, 1, 1), QDate(2030, 12, 31));
    bounded.setDate(QDate(2026, 3, 14));
    ASSERT_TRUE(showForSectionClicks(bounded));
    bounded.setFocus(Qt::TabFocusReason);
    QSignalSpy confirmed(&bounded, &QDateEdit::editingFinished);
    QTest::keyClicks(&bounded, QStringLiteral("25/12/2025"));
    QTest::keyClick(&bounded, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(bounded.date(), QDate(2026, 3, 14));
    EXPECT_EQ(confirmed.count(), 0) << "Return confirms nothing refused";
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("This field takes dates from 01/01/2026 to 31/12/2030.")))
        << QToolTip::text().toStdString();
    closeTips();
}

// A value is said by its edit once it is whole, never a part of it: every section typed,
// Tab out of the field, Return, the focus leaving or a click elsewhere. Qt's edit said every
// key's value (an hour "1", then "19"; a year "2", "20", "202"), and a page that keeps the
// two ends of a range in order moved the other end for each of them.
TEST(SectionSelectingClicks, AValueIsSaidWhenItIsWholeNeverAPartOfIt)
{
    const QLocale kept;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(kept); });
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    enum End { Nothing, Tab, Return, ClickOnAButton };
    const struct
    {
        const char* what;
        const char* format;
        const char* typed;
        End end;
        // Said after each key before the end: none.
        QDateTime said;
    } rows[] = {
        {"a time, every section typed", "HH:mm", "1930", Nothing, QDateTime(QDate(2027, 12, 25), QTime(19, 30))},
        {"its hours alone, then Tab out of the field", "HH:mm", "19", Tab, QDateTime(QDate(2027, 12, 25), QTime(19, 0))},
        {"its hours alone, then a click on a button", "HH:mm", "07", ClickOnAButton,
         QDateTime(QDate(2027, 12, 25), QTime(7, 0))},
        {"a time with seconds, two sections typed, then Return", "HH:mm:ss", "0815", Return,
         QDateTime(QDate(2027, 12, 25), QTime(8, 15))},
        {"a date typed in digits", "dd/MM/yyyy", "31/12/2028", Nothing, QDateTime(QDate(2028, 12, 31), QTime(12, 0))},
        {"a date's day and month, then a click on a button", "dd/MM/yyyy", "1/1", ClickOnAButton,
         QDateTime(QDate(2027, 1, 1), QTime(12, 0))},
        {"a date and time", "dd/MM/yyyy HH:mm", "1/2/2028 1705", Nothing, QDateTime(QDate(2028, 2, 1), QTime(17, 5))},
        // The day typed before a month's name is no date of its own.
        {"a date with its month by name", "d MMM yyyy", "1 Jan 2028", Nothing, QDateTime(QDate(2028, 1, 1), QTime(12, 0))},
        {"a date whose day alone would be the date", "d MMM yyyy", "1 Dec 2027", Nothing,
         QDateTime(QDate(2027, 12, 1), QTime(12, 0))},
        {"a day and a month by name, then Tab", "d MMM yyyy", "31 Jan", Tab, QDateTime(QDate(2027, 1, 31), QTime(12, 0))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* edit = new QDateTimeEdit(&window);
        auto* next = new QLineEdit(&window);
        auto* button = new QToolButton(&window);
        layout->addWidget(edit);
        layout->addWidget(next);
        layout->addWidget(button);
        edit->setDisplayFormat(QString::fromLatin1(row.format));
        edit->setDateTime(QDateTime(QDate(2027, 12, 25), QTime(12, 0)));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        edit->setFocus(Qt::TabFocusReason);
        QDateTime readByTheButton;
        QObject::connect(button, &QToolButton::clicked, [&] { readByTheButton = edit->dateTime(); });
        QSignalSpy said(edit, &QDateTimeEdit::dateTimeChanged);
        const QString typed = QString::fromLatin1(row.typed);
        for (int at = 0; at < typed.size(); ++at) {
            // A capital as a keyboard types it: Shift pressed on its own first.
            const bool capital = typed.at(at).isUpper();
            if (capital)
                QTest::keyPress(edit, Qt::Key_Shift);
            QTest::keyClick(edit, typed.at(at).toLatin1(), capital ? Qt::ShiftModifier : Qt::NoModifier);
            if (capital)
                QTest::keyRelease(edit, Qt::Key_Shift, Qt::ShiftModifier);
            if (at + 1 < typed.size() || row.end != Nothing) {
                EXPECT_EQ(said.count(), 0) << "after " << typed.left(at + 1).toStdString();
            }
        }
        switch (row.end) {
        case Tab: QTest::keyClick(edit, Qt::Key_Tab); break;
        case Return: QTest::keyClick(edit, Qt::Key_Return); break;
        case ClickOnAButton: QTest::mouseClick(button, Qt::LeftButton); break;
        case Nothing: break;
        }
        // Return says the value again, as Qt's edit always does: the same value.
        ASSERT_EQ(said.count(), row.end == Return ? 2 : 1) << edit->text().toStdString();
        for (const QList<QVariant>& each : said)
            EXPECT_EQ(each.at(0).toDateTime(), row.said);
        EXPECT_EQ(edit->dateTime(), row.said);
        if (row.end == ClickOnAButton) {
            EXPECT_EQ(readByTheButton, row.said) << "the click reads the value typed";
        }
        if (row.end == Tab) {
            EXPECT_EQ(QApplication::focusWidget(), next);
        }
    }
}

// After a date refused, Tab leaves the field as after a date taken (Qt's Tab went through the
// day, the month and the year first), and the refusal's tip lies beside the field, over
// neither the field nor the label and field below it, which the user goes on to.
TEST(SectionSelectingClicks, TabLeavesARefusedDateWhoseTipHidesNothingBelowIt)
{
    const QLocale kept;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(kept); });
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    for (const char* typed : {"31/02/2029", "25/13", "31/04"}) {
        SCOPED_TRACE(typed);
        closeTips();
        QWidget window;
        window.resize(600, 260);
        auto* layout = new QVBoxLayout(&window);
        auto* edit = new QDateEdit(&window);
        auto* label = new QLabel(QStringLiteral("Set the start time"), &window);
        auto* next = new QTimeEdit(&window);
        // Room above the field, where a tip too tall for its side goes.
        layout->addSpacing(80);
        layout->addWidget(edit, 0, Qt::AlignLeft);
        layout->addWidget(label);
        layout->addWidget(next, 0, Qt::AlignLeft);
        layout->addStretch();
        edit->setDate(QDate(2027, 12, 25));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        edit->setFocus(Qt::TabFocusReason);
        QSignalSpy said(edit, &QDateEdit::dateChanged);
        QTest::keyClicks(edit, QString::fromLatin1(typed));
        QTest::keyClick(edit, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(said.count(), 0) << "nothing refused is said";
        EXPECT_EQ(edit->date(), QDate(2027, 12, 25));
        EXPECT_EQ(QApplication::focusWidget(), next) << "one Tab leaves the field";
        ASSERT_TRUE(QToolTip::isVisible());
        QWidget* tip = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("qtooltip_label") && top->isVisible())
                tip = top;
        ASSERT_NE(tip, nullptr);
        const QRect tipRect = tip->frameGeometry();
        for (QWidget* below : {static_cast<QWidget*>(edit), static_cast<QWidget*>(label), static_cast<QWidget*>(next)}) {
            const QRect rect(below->mapToGlobal(QPoint(0, 0)), below->size());
            EXPECT_FALSE(tipRect.intersects(rect)) << below->metaObject()->className() << " at "
                                                   << rect.x() << "," << rect.y() << " " << rect.width() << "x"
                                                   << rect.height() << "; the tip at " << tipRect.x() << ","
                                                   << tipRect.y() << " " << tipRect.width() << "x"
                                                   << tipRect.height();
        }
    }
    closeTips();
}

// An edit destroyed while a date is typed into it, the focus in it: its focus leaves from
// ~QWidget, when it is no date edit any more, and the typing goes with it untouched.
TEST(SectionSelectingClicks, AnEditDestroyedWhileADateIsTypedIsLeftAlone)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QDateEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(new QLineEdit(&window));
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setDate(QDate(2026, 3, 14));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, QStringLiteral("25/1"));
    ASSERT_EQ(QApplication::focusWidget(), edit);
    delete edit;
    // The next edit typed into starts a date of its own.
    QDateEdit other;
    other.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    other.setDate(QDate(2026, 3, 14));
    ASSERT_TRUE(showForSectionClicks(other));
    other.setFocus(Qt::TabFocusReason);
    QTest::keyClicks(&other, QStringLiteral("02012027"));
    EXPECT_EQ(other.date(), QDate(2027, 1, 2));
}

TEST(DayInMonthSpinBox, RangeFollowsTheMonthAndFebruary)
{
    DayInMonthSpinBox box;
    EXPECT_EQ(box.spinBox()->maximum(), 31);
    EXPECT_TRUE(box.spinBox()->wrapping());
    EXPECT_EQ(box.day(), 1);
    box.setDay(31);
    QSignalSpy changed(&box, &DayInMonthSpinBox::dayChanged);
    box.setMonth(Korvel::April);
    EXPECT_EQ(box.day(), 30);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 30);

    box.setMonth(Korvel::February);
    EXPECT_EQ(box.day(), 28);
    box.setFebruaryHas29Days(true);
    EXPECT_EQ(box.spinBox()->maximum(), 29);
    box.setMonth(Korvel::March);
    box.setFebruaryHas29Days(false);
    EXPECT_EQ(box.spinBox()->maximum(), 31);
    changed.clear();
    box.setDay(12);
    EXPECT_EQ(changed.count(), 0);
}

// A key that would take the day past the month's last was refused unseen, and the first keys
// were taken on the way: "45" went out as the 4th. Text that is no day of the month is given
// up whole as it is confirmed, the day before the typing staying, and said.
TEST(DayInMonthSpinBox, ADayTheMonthDoesNotHaveIsGivenUpWholeAndSaid)
{
    const struct
    {
        Korvel::Month month;
        const char* typed;
        Qt::Key confirm;
        // The day after it; refused when it is the one before.
        int day;
    } rows[] = {
        {Korvel::January, "45", Qt::Key_Return, 12}, {Korvel::April, "31", Qt::Key_Return, 12},
        {Korvel::January, "0", Qt::Key_Return, 12},  {Korvel::January, "", Qt::Key_Return, 12},
        {Korvel::January, "21", Qt::Key_Return, 21}, {Korvel::February, "29", Qt::Key_Return, 12},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.typed) + " in month " + std::to_string(int(row.month)));
        DayInMonthSpinBox box;
        box.setMonth(row.month);
        box.setDay(12);
        box.show();
        QSpinBox* spin = box.spinBox();
        spin->setFocus();
        spin->selectAll();
        QSignalSpy changed(&box, &DayInMonthSpinBox::dayChanged);
        QSignalSpy refused(&box, &DayInMonthSpinBox::dayRefused);
        QTest::keyClick(spin, Qt::Key_Backspace);
        QTest::keyClicks(spin, QString::fromLatin1(row.typed));
        EXPECT_EQ(spin->text(), QString::fromLatin1(row.typed)) << "it stands as typed";
        EXPECT_EQ(changed.count(), 0) << "no day is taken before it is confirmed";
        QTest::keyClick(spin, row.confirm);
        EXPECT_EQ(box.day(), row.day);
        EXPECT_EQ(spin->text(), QString::number(row.day));
        EXPECT_EQ(refused.count(), row.day == 12 ? 1 : 0);
        EXPECT_EQ(changed.count(), row.day == 12 ? 0 : 1);
    }
}

TEST(MonthComboBox, ListsTheMonthsAndSelectsSilently)
{
    MonthComboBox box;
    ASSERT_EQ(box.comboBox()->count(), 12);
    EXPECT_EQ(box.month(), Korvel::January);
    EXPECT_EQ(box.comboBox()->itemText(11), monthNames(Korvel::December));
    QSignalSpy selected(&box, &MonthComboBox::monthSelected);
    box.setMonth(Korvel::March);
    EXPECT_EQ(box.month(), Korvel::March);
    EXPECT_EQ(selected.count(), 0);
    box.comboBox()->setCurrentIndex(5);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<Korvel::Month>(), Korvel::June);
    box.comboBox()->setCurrentIndex(-1);
    EXPECT_EQ(box.month(), Korvel::NoMonth);
    box.setMonth(Korvel::NoMonth);
    EXPECT_EQ(box.comboBox()->currentIndex(), -1);
}

TEST(MonthComboBox, LanguageChangeSetsEveryTextAgainWithoutASelection)
{
    MonthComboBox box;
    box.comboBox()->setItemText(0, QStringLiteral("stale"));
    box.comboBox()->setItemText(4, QStringLiteral("stale"));
    QSignalSpy selected(&box, &MonthComboBox::monthSelected);
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&box, &change);
    EXPECT_EQ(box.comboBox()->itemText(0), monthNames(Korvel::January));
    EXPECT_EQ(box.comboBox()->itemText(4), monthNames(Korvel::May));
    EXPECT_EQ(selected.count(), 0);
}

} // namespace time_date_test
