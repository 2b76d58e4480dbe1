// The tag page's kind widgets as real widgets over an open project: what each shows
// of a tag and the commands its own controls push.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QtCore/QLocale>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>

#include "configure_tags_test_support.h"
#include "helpers/configure_tags/astro_or_actual_time_component.h"
#include "helpers/configure_tags/configure_tag_widgets.h"
#include "helpers/configure_tags/form_components.h"
#include "korvel_widgets/input/day_in_month_spin_box.h"
#include "korvel_widgets/input/month_combo_box.h"
#include "kit_test_support.h"
#include "ru_dev/commands/tag_commands.h"
#include "tags/tag_set_kinds.h"
#include "widgets/user_number_spin_box.h"

namespace configure_tag_widgets_test {
namespace {

using configure_tags_test::ConfigureTagsModelsTest;

// The widget as it shows now, in the dark and in the light theme; then laid out again in
// the look it had, where the test goes on.
void saveInBothThemes(QWidget* widget, const QString& name)
{
    kit_test::forEachTheme([&](const QString& theme) {
        // A theme change leaves restyling and layout events pending; they have to run before the
        // picture is taken.
        QApplication::processEvents();
        kit_test::saveWidgetPicture(widget, name, theme);
    });
    QApplication::processEvents();
}

// Gives the tests a shown kind widget over a tag of the base class's project, plus helpers that
// enter dates through the real controls rather than through setters.
class ConfigureTagWidgetsTest : public ConfigureTagsModelsTest
{
protected:
    // Shows the widget and runs the pending events, because isVisible() is false for children of a
    // window that is not shown. The fixed width of 480 is what the width check in the season test
    // refers to. The caller owns the widget, and as a local of the test it is gone before the
    // project is torn down.
    template <class W>
    std::unique_ptr<W> make(Archive::ObjectId tagId)
    {
        auto widget = std::make_unique<W>(&context->undoManager);
        widget->retranslate();
        widget->setTag(tagId);
        widget->resize(480, 360);
        widget->show();
        QApplication::processEvents();
        return widget;
    }

    static void chooseMonth(DayMonthWidget& widget, Korvel::Month month)
    {
        auto* combo = widget.monthComboBox->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        // Items that carry the month as data are found by it; if none match, the month number
        // itself serves as the index.
        combo->setCurrentIndex(combo->findData(int(month)) >= 0 ? combo->findData(int(month)) : int(month));
    }
    // The old day is selected first, so that the digits replace it: typing 21 over 1 gives 21 and
    // not 121.
    static void typeDay(DayMonthWidget& widget, int day)
    {
        QSpinBox* box = widget.daySpinBox->spinBox();
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::number(day));
        // The box takes a day once it is confirmed.
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Day first, then the month counted from 0, so {22, 2} is 22 March.
    static std::pair<int, int> dateOf(Archive::ObjectId tagId)
    {
        const auto tag = Archive::get<AnnualEventTag>(tagId);
        return {tag->day, tag->month()};
    }
};

TEST_F(ConfigureTagWidgetsTest, ASeasonCannotStartOnAnotherSeasonsDay)
{
    const auto seasons = makeSet(TagSet::Type::Season);
    const Archive::ObjectId spring = tagOf(seasons, 0);
    const Archive::ObjectId summer = tagOf(seasons, 1);
    // The spring tag keeps its default month, March, so the taken date is 21 March.
    inContext([&] { Archive::edit<AnnualEventTag>(spring)->day = 21; });
    auto widget = make<AnnualEventTagWidget>(summer);
    // Created after the widget has its tag, so it counts only the changes made by the edits below.
    QSignalSpy validity(widget.get(), &ConfigureTagWidget::validityChanged);
    EXPECT_TRUE(widget->isValid());
    EXPECT_TRUE(widget->invalidReason().isEmpty());
    EXPECT_EQ(widget->dayMonth->month(), Korvel::June);

    // The month alone is stored straight away: the day is still 1, and 1 March is free.
    chooseMonth(*widget->dayMonth, Korvel::March);
    EXPECT_EQ(dateOf(summer), std::make_pair(1, 2));
    typeDay(*widget->dayMonth, 21);
    EXPECT_FALSE(widget->isValid());
    EXPECT_TRUE(widget->errorLabel->isVisible());
    EXPECT_EQ(widget->errorLabel->text(), QStringLiteral("A tag is already configured for the selected date."));
    EXPECT_EQ(widget->invalidReason(), widget->errorLabel->text());
    // One signal for two edits: the month change left the widget valid, and only the day 21 turned
    // it invalid.
    EXPECT_EQ(validity.count(), 1);
    EXPECT_NE(dateOf(summer), std::make_pair(21, 2)) << "an invalid date is never stored";
    // A long message must not raise the minimum width above the size the widget was given.
    EXPECT_LE(widget->minimumSizeHint().width(), 480) << "the message does not widen the page";
    {
        // The message ends where the name field's text ends, not on the widget's edge.
        QLineEdit* name = widget->nameComponent->lineEdit;
        QStyleOptionFrame frame;
        frame.initFrom(name);
        frame.rect = name->rect();
        // The distance from the field's right edge to the area where the style draws its text.
        // With the edge at 199 and the text area ending at 193 the inset is 6.
        const int inset = frame.rect.right() - name->style()->subElementRect(QStyle::SE_LineEditContents, &frame, name).right();
        ASSERT_GT(inset, 0);
        // The gap below is measured from the widget's edge and the inset from the field's edge, so
        // the two can be compared only if both edges coincide.
        EXPECT_EQ(name->mapTo(widget.get(), name->rect().topRight()).x(), widget->width() - 1) << "the field reaches the edge";
        const QImage picture = widget->grab().toImage();
        // The grabbed picture is in device pixels while geometry is in logical ones, so each
        // coordinate is multiplied by this ratio.
        const qreal ratio = picture.devicePixelRatio();
        const QRect message = widget->errorLabel->geometry();
        const QColor ink = widget->errorLabel->palette().color(QPalette::WindowText);
        // Stays at -1 if no pixel in the label's area has the text colour, which the assertion
        // after the loop catches.
        int rightmost = -1;
        // QRect::bottom() is the last row inside, hence the + 1. A label with rows 100 to 109
        // covers picture rows 200 to 219 at a ratio of 2.
        for (int y = int(message.top() * ratio); y < int((message.bottom() + 1) * ratio); ++y)
            for (int x = int(message.left() * ratio); x < int((message.right() + 1) * ratio); ++x) {
                const QColor c = picture.pixelColor(x, y);
                // Smoothed letter edges do not match the text colour exactly, so differences
                // adding up to less than 60 over the three channels still count: 10 + 20 + 20
                // does, 20 + 20 + 20 does not.
                if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue()) < 60)
                    rightmost = std::max(rightmost, x);
            }
        ASSERT_GE(rightmost, 0) << "the message is drawn";
        // Back to logical pixels: for a width of 480 at ratio 2 the last column is 959, so ink
        // ending at 945 leaves a gap of 7.
        const double gap = (widget->width() * ratio - 1 - rightmost) / ratio;
        // Half a pixel is allowed below the inset and three above, so an inset of 6 accepts gaps
        // from 5.5 to 9.
        EXPECT_GE(gap, inset - 0.5) << "as far in as the field's text";
        EXPECT_LE(gap, inset + 3) << "and no further";
    }
    saveInBothThemes(widget.get(), QStringLiteral("annual_event_tag_widget"));

    // 22 March is free, so the same controls now clear the error and store the date.
    typeDay(*widget->dayMonth, 22);
    EXPECT_TRUE(widget->isValid());
    EXPECT_FALSE(widget->errorLabel->isVisible());
    EXPECT_TRUE(widget->invalidReason().isEmpty());
    EXPECT_EQ(dateOf(summer), std::make_pair(22, 2));
    EXPECT_EQ(stack().text(stack().count() - 1), QStringLiteral("Set Annual Event"));

    chooseMonth(*widget->dayMonth, Korvel::February);
    typeDay(*widget->dayMonth, 29);
    EXPECT_EQ(dateOf(summer), std::make_pair(29, 1)) << "29 February can be chosen";
}

TEST_F(ConfigureTagWidgetsTest, TheDayRowsStartOnTheLocalesFirstDay)
{
    // Holds the current default locale. setDefault() acts on the whole process, so it is put back
    // at the end to keep later tests unaffected.
    const QLocale before;
    const auto typeOfDay = makeSet(TagSet::Type::TypeOfDay);
    struct Row
    {
        QLocale locale;
        std::vector<int> days;
    };
    // Days are numbered from 0 for Sunday. Germany starts the week on Monday, so its Sunday, 0,
    // comes last; the United States start with it.
    const std::vector<Row> rows = {
        {QLocale(QLocale::German, QLocale::Germany), {1, 2, 3, 4, 5, 6, 0}},
        {QLocale(QLocale::English, QLocale::UnitedStates), {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const Row& row : rows) {
        // Set before the widget is made, because the rows take their order from the default
        // locale.
        QLocale::setDefault(row.locale);
        auto widget = make<DaysOfWeekTagWidget>(tagOf(typeOfDay, 0));
        std::vector<int> days;
        for (const DayCheckBoxWidget* dayRow : widget->dayRows)
            days.push_back(dayRow->day());
        EXPECT_EQ(days, row.days) << row.locale.name().toStdString();
    }
    QLocale::setDefault(before);
}

TEST_F(ConfigureTagWidgetsTest, AClearedDayGoesBackToTheTagThatHeldIt)
{
    const QLocale before;
    // With a week that starts on Sunday, the row index equals the day number, so dayRows[6] below
    // is Saturday.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto typeOfDay = makeSet(TagSet::Type::TypeOfDay);
    const Archive::ObjectId nonWorking = tagOf(typeOfDay, 0);
    const Archive::ObjectId working = tagOf(typeOfDay, 1);
    // Sunday belongs to no tag.
    ASSERT_TRUE(undo().push(new SetDayInDayOfWeekTagCommand(0, int32_t(nonWorking), false)));
    auto widget = make<DaysOfWeekTagWidget>(working);
    DayCheckBoxWidget* sunday = widget->dayRows[0];
    DayCheckBoxWidget* monday = widget->dayRows[1];
    DayCheckBoxWidget* saturday = widget->dayRows[6];
    // The three rows cover the three cases: Monday belongs to this tag and names no holder,
    // Saturday belongs to the other tag and names it, Sunday belongs to none and says "Not set".
    EXPECT_TRUE(monday->checkBox->isChecked());
    EXPECT_FALSE(monday->holderLabel->isVisible());
    EXPECT_FALSE(saturday->checkBox->isChecked());
    EXPECT_EQ(saturday->holderLabel->text(), QStringLiteral("Non-working"));
    EXPECT_TRUE(saturday->holderLabel->isVisible());
    EXPECT_TRUE(sunday->notSetLabel->isVisible());
    EXPECT_EQ(sunday->notSetLabel->text(), QStringLiteral("Not set"));
    // Each label's position is relative to its own row, so both are mapped to the widget before
    // they are compared.
    EXPECT_EQ(sunday->mapTo(widget.get(), sunday->notSetLabel->pos()).x(),
              saturday->mapTo(widget.get(), saturday->holderLabel->pos()).x())
        << "the rows' labels start in one column";
    saveInBothThemes(widget.get(), QStringLiteral("days_of_week_tag_widget"));

    // Checking a day held elsewhere moves it: the working tag gains Saturday and the other tag
    // loses it.
    QTest::mouseClick(saturday->checkBox, Qt::LeftButton);
    EXPECT_TRUE(Archive::get<DaysOfWeekTag>(working)->hasDay(6));
    EXPECT_FALSE(Archive::get<DaysOfWeekTag>(nonWorking)->hasDay(6));
    widget->refresh();
    EXPECT_FALSE(saturday->holderLabel->isVisible());

    // Clearing it again returns the day to its earlier holder instead of leaving it without a tag.
    QTest::mouseClick(saturday->checkBox, Qt::LeftButton);
    EXPECT_FALSE(Archive::get<DaysOfWeekTag>(working)->hasDay(6));
    EXPECT_TRUE(Archive::get<DaysOfWeekTag>(nonWorking)->hasDay(6));
    EXPECT_EQ(stack().text(stack().count() - 1), QStringLiteral("Set Day"));
    QLocale::setDefault(before);
}

TEST_F(ConfigureTagWidgetsTest, TheDefaultTagOfACustomSetSaysSo)
{
    const auto custom = makeSet(TagSet::Type::Custom);
    rename(tagOf(custom, 0), QStringLiteral("Calm"));
    auto widget = make<CustomTagWidget>(tagOf(custom, 0));
    // The button and the label exclude each other: the first tag is already the default, so there
    // is nothing to set.
    EXPECT_FALSE(widget->setAsDefaultButton->isVisible());
    EXPECT_TRUE(widget->defaultLabel->isVisible());
    EXPECT_EQ(widget->defaultLabel->text(), QStringLiteral("Calm is the default tag"));
    saveInBothThemes(widget.get(), QStringLiteral("custom_tag_widget_default"));

    // The same widget is given another tag, so what it showed for the default tag must be undone.
    widget->setTag(tagOf(custom, 1));
    EXPECT_TRUE(widget->setAsDefaultButton->isVisible());
    EXPECT_FALSE(widget->defaultLabel->isVisible());
    QSignalSpy setAsDefault(widget.get(), &CustomTagWidget::setAsDefault);
    // The widget reports the click by a signal, once per click.
    QTest::mouseClick(widget->setAsDefaultButton, Qt::LeftButton);
    EXPECT_EQ(setAsDefault.count(), 1);
}

TEST_F(ConfigureTagWidgetsTest, AnUnnamedTagShowsItsDefaultNameAsPlaceholder)
{
    const auto custom = makeSet(TagSet::Type::Custom);
    const Archive::ObjectId second = tagOf(custom, 1);
    // A number without a name, so the placeholder is made from the number: "Tag 4".
    ASSERT_TRUE(undo().push(new SetTagUserNumberCommand(int32_t(second), 4)));
    auto widget = make<CustomTagWidget>(second);
    EXPECT_EQ(widget->nameComponent->lineEdit->text(), QString());
    EXPECT_EQ(widget->nameComponent->lineEdit->placeholderText(), QStringLiteral("Tag 4"));
    EXPECT_EQ(widget->numberComponent->spinBox->value(), 4);

    // Renaming through the field.
    widget->nameComponent->lineEdit->setFocus();
    QTest::keyClicks(widget->nameComponent->lineEdit, QStringLiteral("Lively"));
    // Return confirms the typed name, and the stored tag is then read from the archive.
    QTest::keyClick(widget->nameComponent->lineEdit, Qt::Key_Return);
    EXPECT_EQ(Archive::get<Tag>(second)->userObjectId.name(), QStringLiteral("Lively"));
}

TEST_F(ConfigureTagWidgetsTest, AWidgetTakesOnlyTagsOfItsKind)
{
    const auto custom = makeSet(TagSet::Type::Custom);
    const auto rhythm = makeSet(TagSet::Type::TwentyFourHourRhythm);
    const auto dial = makeSet(TagSet::Type::RotaryDial);
    auto widget = make<AstroOrActualTagWidget>(tagOf(custom, 0));
    // A tag of another kind is not taken over, so the widget stays without a tag.
    EXPECT_EQ(widget->tagId, Archive::INVALID_OBJECT);
    widget->setTag(tagOf(rhythm, 1));
    EXPECT_EQ(widget->tagId, tagOf(rhythm, 1));
    // The two tags of this set use different pages of the time component, so changing from one to
    // the other shows that the page follows the tag.
    EXPECT_EQ(widget->timeComponent->pages->currentIndex(), 0);
    EXPECT_EQ(widget->nameComponent->lineEdit->text(), QStringLiteral("Afternoon"));
    widget->setTag(tagOf(rhythm, 0));
    EXPECT_EQ(widget->timeComponent->pages->currentIndex(), 1);
    saveInBothThemes(widget.get(), QStringLiteral("astro_or_actual_tag_widget"));

    auto dialWidget = make<RotaryDialTagWidget>(tagOf(dial, 1));
    EXPECT_EQ(dialWidget->tagId, tagOf(dial, 1));
    // Dial tags have no number field, so this pointer is null and must be checked before use in
    // code shared by the kinds.
    EXPECT_EQ(dialWidget->numberComponent, nullptr);
    // Focus given to the widget as a whole ends up in its name field.
    dialWidget->setFocus();
    EXPECT_TRUE(dialWidget->nameComponent->lineEdit->hasFocus());
}

} // namespace
} // namespace configure_tag_widgets_test
