#pragma once

#include <functional>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "app/zelvo_gui.h"
#include "appengine/services/workspace_services.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_state_machine.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "review_pictures.h"
#include "tests/app/running_app.h"
#include "tests/kit_test_support.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/zelvo_header_label.h"

// Opens a helper from the main window's main menu as a user does, and drives it from inside
// its own event loop, which runs until the helper closes.
namespace helper_gui_driver {

using running_app::app;
using running_app::deliverPosted;
using running_app::window;

// The project's undo history, where what a finished helper changed lands as one step.
inline QUndoStack& projectHistory()
{
    return *app().engine()->editingContext().undoManager()->baseStack();
}

// The words of a helper page's header.
inline QString titleOf(ZelvoHeaderLabel* header)
{
    return header->titleLabel()->text();
}

inline QString subtitleOf(ZelvoHeaderLabel* header)
{
    return header->subtitleLabel()->text();
}

// The main window as large as a screen of the size (in device pixels) at the scale of the run.
inline void resizeToScreen(int width, int height)
{
    bool ok = false;
    double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    if (!ok || scale <= 0)
        scale = 1;
    window().resize(int(width / scale), int(height / scale));
}

// The main window as large as a 1600 x 1000 screen at the scale of the run.
inline void showWindowForPictures()
{
    resizeToScreen(1600, 1000);
}

// The look runs with the main window as large as a 1024 x 768 screen, where a page must still
// fit; the window is then as large as the pictures' screen again.
inline void onSmallScreen(const std::function<void()>& look)
{
    resizeToScreen(1024, 768);
    QCoreApplication::processEvents();
    look();
    showWindowForPictures();
    QCoreApplication::processEvents();
}

// What a helper's window test starts from: the main window shown and active at the run's
// size, with a new project and everything its opening posted delivered.
inline void openNewProjectInShownWindow()
{
    app().setQuitOnLastWindowClosed(false);
    showWindowForPictures();
    ASSERT_TRUE(kit_test::showActive(&window()));
    ASSERT_TRUE(app().onNewProject());
    deliverPosted();
    QCoreApplication::processEvents();
    ZelvoStateMachine::flushQueuedCalls(app().engine()->editingContext().stateMachine());
    deliverPosted();
}

// The project closed without asking about its changes, for the next test.
inline void closeProjectUnasked()
{
    if (app().project()) {
        app().setProjectModified(false);
        app().canCloseProject();
    }
    deliverPosted();
}

inline void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    ASSERT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QCoreApplication::processEvents();
}

// The line's text typed over as a user does: a click into it, Ctrl+A, Backspace, then `text`
// (none leaves it empty), the keys sent to `keys` (the line, or the box that holds it).
inline void typeOver(QLineEdit* line, QWidget* keys, const QString& text)
{
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(6, line->height() / 2));
    QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(keys, Qt::Key_Backspace);
    QTest::keyClicks(keys, text);
}

// The field's text replaced: the focus put in it, all of it selected and deleted, then `text`
// typed. Nothing confirms it.
inline void replaceText(QLineEdit* edit, const QString& text)
{
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The number box typed over as a user does (typeOver). The focus stays in the box, for the
// key or click that confirms it.
inline void retypeBox(QAbstractSpinBox* box, const QString& text)
{
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible() && box->isEnabled()) << box->objectName().toStdString();
    auto* line = box->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    // The box holds the focus for its text and hands the keys on.
    typeOver(line, box, text);
    QCoreApplication::processEvents();
}

// The field of `page` with the object name (a line edit, or a box that holds one) typed over
// as a user does (typeOver), confirmed with `confirm` (Return, Tab), then `settle` run: what
// the caller's window runs after a key. Its line edit, or null when it does not show.
inline QLineEdit* retypeAndConfirm(QWidget* page, const char* name, const char* typed, Qt::Key confirm,
                                   const std::function<void()>& settle)
{
    auto* field = page->findChild<QWidget*>(QLatin1String(name));
    EXPECT_TRUE(field && field->isVisible() && field->isEnabled()) << name;
    if (!field || !field->isVisible())
        return nullptr;
    auto* text = qobject_cast<QLineEdit*>(field);
    if (!text)
        text = field->findChild<QLineEdit*>();
    EXPECT_NE(text, nullptr) << name;
    if (!text)
        return nullptr;
    typeOver(text, text, QString::fromLatin1(typed));
    // The key goes where the typing left the focus, as the user's does.
    QTest::keyClick(QApplication::focusWidget(), confirm);
    settle();
    return text;
}

// Answers the next message a helper shows (from inside the message's own loop, which the
// click that shows it runs) with the button of the text; its title goes to title, which
// stays as it was when no message shows.
inline void answerNextHelperMessage(const QString& buttonText, QString* title = nullptr)
{
    QTimer::singleShot(0, &window(), [buttonText, title] {
        for (auto* dialog : window().findChildren<ZelvoMessageOverlayDialog*>()) {
            if (!dialog->isVisible())
                continue;
            if (title)
                *title = dialog->header()->titleLabel()->text();
            for (QAbstractButton* button : dialog->buttonBox()->buttons()) {
                if (button->text() == buttonText) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            }
            ADD_FAILURE() << "no button " << buttonText.toStdString();
            dialog->reject();
            return;
        }
    });
}

// Picks the combo box item with the text by keyboard, as a user does with a closed list.
inline void chooseByKeyboard(QComboBox* combo, const QString& text)
{
    ASSERT_NE(combo, nullptr);
    const int target = combo->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    combo->setFocus(Qt::TabFocusReason);
    if (combo->currentIndex() < 0)
        QTest::keyClick(combo, Qt::Key_Home);
    // Each key moves one item; a list the keys do not move fails below, not in a loop.
    for (int i = 0; i < combo->count() && combo->currentIndex() < target; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    for (int i = 0; i < combo->count() && combo->currentIndex() > target; ++i)
        QTest::keyClick(combo, Qt::Key_Up);
    ASSERT_EQ(combo->currentIndex(), target);
}

// Whether the widget shows whole: every ancestor up to the main window, a scroll area's
// viewport among them, holds all of it.
inline ::testing::AssertionResult shownWhole(const QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return ::testing::AssertionFailure() << "not shown";
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        const QRect where(widget->mapTo(up, QPoint(0, 0)), widget->size());
        if (!up->rect().contains(where))
            return ::testing::AssertionFailure()
                   << widget->metaObject()->className() << " " << widget->objectName().toStdString() << " at "
                   << where.x() << ", " << where.y() << " " << where.width() << " x " << where.height() << " cut by "
                   << up->metaObject()->className() << " " << up->objectName().toStdString() << " of " << up->width()
                   << " x " << up->height();
        if (up == &window())
            break;
    }
    return ::testing::AssertionSuccess();
}

// Whether a note under a box shows its words whole: they fit the note's height, lie below the
// box rather than over it, and every ancestor up to the main window (a scroll area's viewport
// among them, scrolled as it is) holds them. A page wider than its viewport may cut the note's
// empty end; the words must not be.
inline ::testing::AssertionResult noteShownUnder(const QWidget* box, const QLabel* note)
{
    if (!box || !note || !note->isVisible())
        return ::testing::AssertionFailure() << "not shown";
    const QRect words = note->fontMetrics().boundingRect(
        note->contentsRect(), int(note->alignment()) | Qt::TextWordWrap, note->text());
    if (words.height() > note->contentsRect().height())
        return ::testing::AssertionFailure() << "the words need " << words.height() << " of " << note->height();
    const QRect boxInWindow(box->mapTo(&window(), QPoint(0, 0)), box->size());
    const QRect wordsInWindow = words.translated(note->mapTo(&window(), QPoint(0, 0)));
    if (boxInWindow.intersects(wordsInWindow))
        return ::testing::AssertionFailure() << "the words lie over the box";
    for (const QWidget* up = note->parentWidget(); up; up = up->parentWidget()) {
        const QRect where = words.translated(note->mapTo(up, QPoint(0, 0)));
        if (!up->rect().contains(where))
            return ::testing::AssertionFailure() << "the words at " << where.x() << ", " << where.y() << " "
                                                 << where.width() << " x " << where.height() << " cut by "
                                                 << up->metaObject()->className() << " "
                                                 << up->objectName().toStdString() << " of " << up->width() << " x "
                                                 << up->height();
        if (up == &window())
            break;
    }
    return ::testing::AssertionSuccess();
}

// A picture of the whole window (the helper lies over it) under the theme's name.
inline void picture(const QString& name)
{
    // A new theme reaches the widgets through posted polish events.
    deliverPosted();
    QCoreApplication::processEvents();
    const QString theme = QApplication::palette().window().color().lightness() > 128 ? QStringLiteral("light")
                                                                                   : QStringLiteral("dark");
    korvel::test::saveReviewPicture(&window(), kit_test::pictureName(name, theme));
}

// The window's picture in the dark theme and in the light one, switched through the program's
// own preference and put back after; only when pictures are wanted.
inline void pictureInBothThemes(const QString& name)
{
    if (korvel::test::reviewPictureFolder().isEmpty())
        return;
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) {
            deliverPosted();
            QCoreApplication::processEvents();
        }
    };
    ZelvoPreferences& preferences = *running_app::engine().workspaceServices().preferences();
    const QVariant before = preferences.value(ZelvoPreferences::Theme);
    for (const QString& theme : {QStringLiteral("dark"), QStringLiteral("light")}) {
        preferences.setValue(ZelvoPreferences::Theme, theme);
        settle();
        picture(name);
    }
    preferences.setValue(ZelvoPreferences::Theme, before);
    settle();
}

// Runs open (a user's click that shows a helper of the type); drive runs once the helper is
// shown. A helper that drive leaves open is cancelled, so a failed step never hangs the run.
// True when the helper was driven and has closed.
template <class Helper>
bool driveWhenShown(const std::function<void()>& open, const std::function<void(Helper&)>& drive)
{
    const auto shown = [] () -> Helper* {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            for (Helper* helper : widget->findChildren<Helper*>()) {
                if (helper->isVisible())
                    return helper;
            }
        }
        return nullptr;
    };
    bool driven = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        Helper* helper = shown();
        if (!helper || driven)
            return;
        driven = true;
        poll.stop();
        drive(*helper);
        if (helper->isVisible())
            helper->reject();
        if (helper->isVisible())
            helper->QDialog::reject();
    });
    poll.start(0);
    open();
    const bool closed = QTest::qWaitFor([&] { return driven && !shown(); }, 20000);
    poll.stop();
    deliverPosted();
    return driven && closed;
}

// Clicks the action's entry in the main menu, then as driveWhenShown. On a screen too low
// for the menu Qt sets the last entries in a second column and keeps the menu on the
// screen, which may cut that column short: the click goes where the user sees the entry,
// the middle of the part of it the menu shows.
template <class Helper>
bool runFromMainMenu(QAction* entry, const std::function<void(Helper&)>& drive)
{
    QMenu* menu = window().mainMenu();
    if (!menu || !entry || !menu->actions().contains(entry) || !entry->isVisible() || !entry->isEnabled())
        return false;
    menu->popup(window().mapToGlobal(QPoint(20, 40)));
    if (!QTest::qWaitForWindowExposed(menu))
        return false;
    korvel::test::saveReviewPicture(menu, kit_test::pictureName(QStringLiteral("main_menu"), QStringLiteral("window")));
    const QRect shown = menu->actionGeometry(entry).intersected(menu->rect());
    if (shown.isEmpty() || menu->actionAt(shown.center()) != entry) {
        menu->close();
        return false;
    }
    return driveWhenShown<Helper>([&] { QTest::mouseClick(menu, Qt::LeftButton, {}, shown.center()); }, drive);
}

} // namespace helper_gui_driver
