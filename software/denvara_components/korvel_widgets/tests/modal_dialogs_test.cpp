#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QScreen>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "review_shots.h"
#include "test_app.h"

namespace widgets_test {
namespace {

// The box's own button that shows and hides its details.
QAbstractButton* detailsButtonOf(QMessageBox& box)
{
    for (QAbstractButton* button : box.buttons()) {
        if (box.buttonRole(button) == QMessageBox::ActionRole)
            return button;
    }
    return nullptr;
}

// Whether the box lies within its screen's available area by the deadline.
bool withinTheScreenSoon(QMessageBox& box)
{
    const QRect available = box.screen()->availableGeometry();
    const QDeadlineTimer deadline(5000);
    while (!available.contains(box.frameGeometry())) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A refusal whose details are as tall as a small screen at a large scale leaves them: shown,
// the box stays within the screen, the details' field still a few lines tall; hidden and
// shown again, the same.
TEST(ModalDialogsTest, ABoxShowingItsDetailsStaysWithinItsScreen)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setText(QStringLiteral("Failed to open the project: /a/long/path/to/the/project.vnproj"));
    box.setInformativeText(QStringLiteral("The project file is damaged: part of its content cannot be read. The file "
                                          "is left as it is.\n\nThe project that is open stays open as it was."));
    box.setDetailedText(QStringLiteral("The reason: a part of its project database is damaged.\n").repeated(40));
    Korvel::keepDetailsWithinScreen(box);
    auto* details = box.findChild<QTextEdit*>();
    ASSERT_NE(details, nullptr);
    const QRect available = box.screen()->availableGeometry();
    // Taller than what the screen leaves below the words and buttons.
    details->setFixedHeight(available.height());
    box.addButton(QMessageBox::Ok);
    box.show();
    ASSERT_TRUE(withinTheScreenSoon(box)) << "the box without its details fits";
    QAbstractButton* toggle = detailsButtonOf(box);
    ASSERT_NE(toggle, nullptr);
    const int least = details->fontMetrics().lineSpacing() * 3;
    for (int shown = 0; shown < 2; ++shown) {
        SCOPED_TRACE(shown);
        toggle->click();
        ASSERT_TRUE(details->isVisible());
        EXPECT_TRUE(withinTheScreenSoon(box));
        EXPECT_GE(details->height(), least);
        EXPECT_TRUE(box.frameGeometry().contains(details->mapTo(&box, details->rect().bottomLeft()) + box.pos()));
        toggle->click();
        ASSERT_FALSE(details->isVisible());
    }
    box.hide();
}

// Every box the program shows through its one runner keeps its details within its screen,
// a box with no details is left as it is, and a box that asked for it already is not
// watched twice.
TEST(ModalDialogsTest, EveryBoxWithDetailsShownThroughTheRunnerKeepsThemWithinItsScreen)
{
    std::vector<int> watchers;
    Korvel::setMessageBoxRunner([&](QMessageBox& box) {
        watchers.push_back(int(box.findChildren<QObject*>(QStringLiteral("detailsWithinScreen"),
                                                          Qt::FindDirectChildrenOnly)
                                   .size()));
    });
    const std::shared_ptr<void> restore(nullptr, [](void*) { testApp().installDialogRunners(); });
    QMessageBox plain;
    plain.setText(QStringLiteral("Saved."));
    Korvel::execMessageBox(plain);
    QMessageBox detailed;
    detailed.setText(QStringLiteral("The project could not be saved."));
    detailed.setDetailedText(QStringLiteral("The reason: the disk is full."));
    Korvel::execMessageBox(detailed);
    Korvel::keepDetailsWithinScreen(detailed);
    Korvel::execMessageBox(detailed);
    EXPECT_EQ(watchers, (std::vector<int>{0, 1, 1}));
}

// A refusal shown through the program's one runner, its details shown and hidden by the
// keyboard and the mouse: each Return presses the box's default button (OK, or the one the
// box chose), never the details' toggle, whichever button has the focus.
TEST(ModalDialogsTest, ReturnPressesTheDefaultButtonWhileTheDetailsShow)
{
    struct Row
    {
        const char* what;
        bool chosenDefault; // the box names its default button, else the runner finds it
        int toggles;        // how often the details are shown or hidden before Return
        bool byKeyboard;    // the toggle pressed with the space bar, else clicked
    };
    const Row rows[] = {
        {"details shown by a click", false, 1, false},
        {"details shown by the space bar", false, 1, true},
        {"details shown and hidden", false, 2, false},
        {"details shown, a default of its own", true, 1, false},
        {"details shown, hidden and shown again by the keyboard", true, 3, true},
    };
    // The box runs modally, as the program runs it.
    Korvel::setMessageBoxRunner([](QMessageBox& box) { box.exec(); });
    const std::shared_ptr<void> restore(nullptr, [](void*) { testApp().installDialogRunners(); });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QMessageBox box;
        box.setIcon(QMessageBox::Warning);
        box.setText(QStringLiteral("The project could not be saved."));
        box.setDetailedText(QStringLiteral("The reason: the disk is full."));
        QPushButton* ok = nullptr;
        QPushButton* saveAs = nullptr;
        if (row.chosenDefault) {
            saveAs = box.addButton(QStringLiteral("Save As..."), QMessageBox::AcceptRole);
            ok = box.addButton(QMessageBox::Close);
            box.setDefaultButton(ok);
        } else {
            box.setStandardButtons(QMessageBox::Ok);
            ok = qobject_cast<QPushButton*>(box.button(QMessageBox::Ok));
        }
        ASSERT_NE(ok, nullptr);
        auto* details = box.findChild<QTextEdit*>();
        ASSERT_NE(details, nullptr);
        int detailsShown = -1;
        bool answered = false;
        bool activeSoon = false;
        bool focusOnToggle = false;
        bool okStaysDefault = false;
        ::testing::AssertionResult picturesWritten = ::testing::AssertionSuccess();
        // Driven once the box runs, as the user meets it.
        QTimer::singleShot(0, &box, [&] {
            answered = true;
            QAbstractButton* toggle = detailsButtonOf(box);
            if (!toggle)
                return box.reject();
            box.activateWindow();
            activeSoon = QTest::qWaitForWindowActive(&box);
            for (int i = 0; i < row.toggles; ++i) {
                if (row.byKeyboard) {
                    toggle->setFocus(Qt::TabFocusReason);
                    QTest::keyClick(toggle, Qt::Key_Space);
                } else {
                    QTest::mouseClick(toggle, Qt::LeftButton);
                }
            }
            detailsShown = details->isVisible() ? 1 : 0;
            // For a person to look at: the default button marked while the details show.
            if (!review_shots::folder().isEmpty() && &row == &rows[0])
                picturesWritten = review_shots::saveLightAndDark(&box, QStringLiteral("refusal_box_details_shown"));
            focusOnToggle = QApplication::focusWidget() == toggle;
            okStaysDefault = ok->isDefault();
            QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : &box;
            QTest::keyClick(focused, Qt::Key_Return);
            // A box that did not close on Return is closed here, so that the test goes on.
            if (box.isVisible())
                box.reject();
        });
        Korvel::execMessageBox(box);
        ASSERT_TRUE(answered);
        ASSERT_TRUE(activeSoon) << "the box came to the front";
        EXPECT_EQ(detailsShown, row.toggles % 2);
        EXPECT_TRUE(focusOnToggle) << "Return reaches the toggle first, as after the user's press";
        EXPECT_TRUE(okStaysDefault);
        EXPECT_TRUE(picturesWritten);
        EXPECT_EQ(box.clickedButton(), ok) << "Return pressed "
                                           << (box.clickedButton() ? box.clickedButton()->text().toStdString()
                                                                   : std::string("nothing"));
        EXPECT_NE(box.clickedButton(), saveAs);
    }
}

} // namespace
} // namespace widgets_test
