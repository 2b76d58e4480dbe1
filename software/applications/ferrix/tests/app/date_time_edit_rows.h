#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTimeEdit>

#include "helper_gui_driver.h"
#include "widgets/zelvo_segmented_control.h"

// The date and time edits of a page as a table: each row clicked in one of its sections,
// digits typed, and what the sections then show read back, as a user sees them.
namespace date_time_edit_rows {

using Section = QDateTimeEdit::Section;

// One edit of a page: where it is, which section the click lands in, the digits typed and
// what the sections then show.
struct Row
{
    const char* what;
    std::function<QDateTimeEdit*()> edit;
    Section clicked;
    QString typed;
    std::vector<std::pair<Section, QString>> shown;
};

inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        helper_gui_driver::deliverPosted();
        QCoreApplication::processEvents();
    }
}

inline QLineEdit* lineOf(QDateTimeEdit* edit)
{
    return edit->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

// A click between the first and the second digit of the section, where the user sees it.
// The edit's cursor, put there for the measure, is moved away again: the click must bring
// it back.
inline void clickSection(QDateTimeEdit* edit, Section section)
{
    QLineEdit* line = lineOf(edit);
    ASSERT_NE(line, nullptr);
    edit->setCurrentSection(section);
    line->setCursorPosition(line->cursorPosition() + 1);
    const QRect cursor = line->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    line->setCursorPosition(0);
    line->deselect();
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(cursor.center().x(), line->height() / 2));
}

// The clicked section is selected, and the typed digits stand in the sections.
inline void typeIntoEdits(const char* page, const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        const std::string where = std::string(page) + ", " + row.what;
        QDateTimeEdit* edit = row.edit();
        ASSERT_NE(edit, nullptr) << where;
        ASSERT_TRUE(edit->isVisible()) << where;
        clickSection(edit, row.clicked);
        EXPECT_EQ(lineOf(edit)->selectedText(), edit->sectionText(row.clicked)) << where << ": the click selects";
        QTest::keyClicks(edit, row.typed);
        settle();
        for (const auto& [section, text] : row.shown)
            EXPECT_EQ(edit->sectionText(section), text)
                << where << ": " << edit->text().toStdString();
    }
}

// Every date or time edit the page shows is one the rows name.
inline void expectEveryShownEditListed(QWidget* page, const std::vector<Row>& rows, const char* name)
{
    std::set<QDateTimeEdit*> listed;
    for (const Row& row : rows)
        listed.insert(row.edit());
    for (QDateTimeEdit* edit : page->findChildren<QDateTimeEdit*>())
        EXPECT_TRUE(!edit->isVisible() || listed.count(edit)) << name << ": " << edit->objectName().toStdString()
                                                               << " " << edit->metaObject()->className();
}

// The one time edit the page shows (others wait, hidden, on pages of a stack).
inline QDateTimeEdit* shownTimeEdit(QWidget* page)
{
    QDateTimeEdit* shown = nullptr;
    for (QTimeEdit* edit : page->findChildren<QTimeEdit*>()) {
        if (edit->isVisible()) {
            EXPECT_EQ(shown, nullptr) << "one time edit shown";
            shown = edit;
        }
    }
    return shown;
}

inline void clickSegment(SegmentedControl* control, int index)
{
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isVisible());
    const auto& segment = control->segments().at(size_t(index));
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(int(segment.x + segment.width / 2), control->height() / 2));
    settle();
}

// A click into the hour of the edit, then the digits, as a time is typed from its start.
inline void typeFromHour(QDateTimeEdit* edit, const QString& digits)
{
    clickSection(edit, QDateTimeEdit::HourSection);
    QTest::keyClicks(edit, digits);
    settle();
}

// The year after the one shown: later than any lower bound the edit keeps.
inline QString nextYear(QDateTimeEdit* edit)
{
    return QString::number(edit->date().year() + 1);
}

} // namespace date_time_edit_rows
