#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QScreen>
#include <QTextEdit>

#include "korvel_widgets/dialogs/modal_dialogs.h"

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
    const std::shared_ptr<void> restore(nullptr, [](void*) { Korvel::setMessageBoxRunner({}); });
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

} // namespace
} // namespace widgets_test
