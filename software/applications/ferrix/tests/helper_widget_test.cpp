/*
 * Drives HelperWidget, a dialog-like overlay that walks through pages inside its host window, from
 * creation to closing. TestHelper and TestPage answer the widget's virtual calls from public
 * fields, so a test can change an answer midway and then read what was recorded. Tests either show
 * the helper and call it directly, or use runWith() to act inside its exec() loop. Where undo
 * matters, the helper or a page owns a HelperUndoManager on the fixture's engine, and group names
 * and stack counts show what was kept. The last tests cover checkpoints and modules, which build
 * on the same page ids and history.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

#include "appengine/zelvo_app_events.h"
#include "helper_test_support.h"
#include "kit_test_support.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/util/helper/helper_module.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_header_label.h"

namespace helper_widget_test {

using Nav = HelperNavigation;
using Reason = HelperLeaveReason;

// Lets tests write a mask as combined Nav values or as a plain number.
HelperNavigationMask buttons(int bits)
{
    return HelperNavigationMask(bits);
}

// A page that records how it was entered and left.
class TestPage : public HelperPage
{
public:
    using HelperPage::HelperPage;

    bool isValid() const override { return valid; }
    QString invalidReason() const override { return reason; }
    bool overridesHelpShortcut() const override { return helpOverride; }
    void pageEntered() override { ++entered; }
    void updateIcons() override
    {
        if (iconLog)
            iconLog->push_back(objectName());
    }
    // Notes the reason even when it refuses, so a refused Back followed by a successful one leaves
    // two entries. Returning false keeps the helper on this page.
    bool pageLeft(HelperLeaveReason reason) override
    {
        left.push_back(reason);
        return !refuseLeave;
    }

    // Changing one of these fields tells nobody. For the buttons to follow valid or reason, the
    // test also has to emit validityChanged() on the page or the helper.
    bool valid = true;
    QString reason;
    bool refuseLeave = false;
    bool helpOverride = false;
    int entered = 0;
    std::vector<HelperLeaveReason> left;
    // Shared between pages and owned by the test. While it is null, updateIcons() records nothing.
    std::vector<QString>* iconLog = nullptr;
};

// Pages 0 to 5; Next goes to the id in `next` (by default the following one).
class TestHelper : public HelperWidget
{
public:
    explicit TestHelper(QWidget* parent, std::unique_ptr<HelperUndoManager> undoManager = nullptr)
        : HelperWidget(std::move(undoManager), parent)
    {
        // Pages 0 to 5 get Back, Next and Cancel but no Finish, so a test that needs Finish on
        // screen sets its own mask. The last entry of following points to 6, which is not
        // registered here, so Next on page 5 stays put.
        for (int id = 0; id <= 5; ++id) {
            auto* page = new TestPage(this);
            page->setButtonMask(buttons(int(Nav::Back) | int(Nav::Next) | int(Nav::Cancel)));
            page->setObjectName(QStringLiteral("page%1").arg(id));
            addPage(id, page);
            pages.push_back(page);
            following[id] = id + 1;
        }
    }

    void nextPage(HelperPageId id) override
    {
        // Reading the map with brackets adds a missing id with the value 0, so Next from a page
        // registered outside the constructor, such as 10, would lead to page 0.
        if (hasPage(following[id]))
            showPage(following[id]);
    }
    HelperNavigationMask enabledButtons() const override { return enabled; }
    QString disabledReason(HelperNavigation button) const override
    {
        // Uses find() because this method is const and a missing entry is a normal answer: an
        // empty string means the helper has nothing to say about that button.
        const auto found = reasons.find(button);
        return found == reasons.end() ? QString() : found->second();
    }
    bool initialise() override { return initialiseResult; }
    bool canReject() override
    {
        // Counts refused requests too, which lets a test tell a cancel that was asked and denied
        // from one that was never asked.
        ++rejectAsked;
        return allowReject;
    }

    // Indexes the pages made by the constructor, not the helper's registry. After addPage()
    // replaces id 3, at(3) still returns the earlier page, and after a page is deleted its pointer
    // here must not be used again.
    TestPage* at(int id) const { return pages.at(size_t(id)); }
    // Flattens the history to its ids, oldest first, with the current page last.
    std::vector<HelperPageId> ids() const
    {
        std::vector<HelperPageId> result;
        for (const HelperHistoryEntry& entry : history())
            result.push_back(entry.id);
        return result;
    }

    std::vector<TestPage*> pages;
    std::map<int, int> following;
    HelperNavigationMask enabled = buttons(int(Nav::Next) | int(Nav::Finish));
    // Why the helper keeps a button off, read each time it is asked.
    std::map<HelperNavigation, std::function<QString()>> reasons;
    bool initialiseResult = true;
    bool allowReject = true;
    int rejectAsked = 0;
};

// A shown window with an entry, a button and a window shortcut, counting what reaches them.
class HostWindow : public QWidget
{
public:
    HostWindow()
    {
        auto* layout = new QVBoxLayout(this);
        auto* title = new QLabel(QStringLiteral("Lobby walls"), this);
        layout->addWidget(title);
        entry = new QLineEdit(this);
        layout->addWidget(entry);
        button = new QPushButton(QStringLiteral("Apply"), this);
        layout->addWidget(button);
        layout->addStretch();
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
        // Added to the window itself, the action answers Ctrl+S wherever the focus is in an active
        // window. That makes it a probe for whether the helper holds shortcuts back.
        shortcut = new QAction(this);
        shortcut->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
        connect(shortcut, &QAction::triggered, this, [this] { ++shortcuts; });
        addAction(shortcut);
        resize(760, 560);
    }

    QLineEdit* entry;
    QPushButton* button;
    QAction* shortcut;
    int clicks = 0;
    int shortcuts = 0;
};

class HelperWidgetTest : public helper_test::HelperProjectTest
{
protected:
    void SetUp() override
    {
        HelperProjectTest::SetUp();
        // Focus, key presses and shortcuts depend on an active window, so no test goes on without
        // one.
        ASSERT_TRUE(kit_test::showActive(&host));
    }

    // Runs the helper's dialog loop with the body run inside it; a body that leaves the
    // helper open has it cancelled, so the loop always ends.
    int runWith(HelperWidget& helper, const std::function<void()>& body)
    {
        // The body may delete the helper or close it. The guarded pointer turns null in the first
        // case and isVisible() is false in the second, so done() is only called on a helper that
        // is still open.
        QPointer<HelperWidget> guard(&helper);
        // A zero timer fires once the event loop runs, which is inside the exec() below. The body
        // is captured by value and runs there, while exec() is still waiting for a result.
        QTimer::singleShot(0, &host, [guard, body] {
            body();
            if (guard && guard->isVisible())
                guard->done(QDialog::Rejected);
        });
        return helper.exec();
    }

    // The manager works on the fixture's engine and is not active yet. Ownership passes to the
    // helper or page that receives it.
    std::unique_ptr<HelperUndoManager> undoManager(const QString& text)
    {
        auto manager = std::make_unique<HelperUndoManager>(undo);
        manager->text = text;
        return manager;
    }

    HostWindow host;
};


TEST_F(HelperWidgetTest, TheHelperLiesOverItsWholeWindowWhichTakesNoInputWhileItRuns)
{
    // Passing a label instead of the window shows that the helper looks up to the enclosing window
    // for its parent.
    QLabel child(QStringLiteral("inside"), &host);
    TestHelper helper(&child);
    EXPECT_EQ(helper.parentWidget(), &host) << "a child's helper lies over the child's window";
    EXPECT_FALSE(helper.isWindow());
    helper.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(helper.geometry(), host.rect());
    EXPECT_FALSE(host.entry->isEnabled());
    EXPECT_FALSE(host.button->isEnabled());
    EXPECT_TRUE(helper.isEnabled());

    const QPoint onButton = host.button->mapTo(&host, host.button->rect().center());
    // The click goes to the native window, not to the button, so Qt's own hit testing decides who
    // gets it. The button's position is covered by the helper, and the click count stays 0.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, onButton);
    EXPECT_EQ(host.clicks, 0);
    // Keys are sent to whichever widget has the focus, as real typing would be; neither the
    // shortcut nor the entry field of the window may react.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(host.shortcuts, 0) << "the window's shortcuts wait";
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
    EXPECT_TRUE(host.entry->text().isEmpty());

    // Differs from the 760 by 560 the window was built with, so a helper that kept its first
    // geometry would fail.
    host.resize(800, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(helper.size(), QSize(800, 600)) << "it follows the window's size";

    // Hiding gives input back at once, without events having to be processed. The same click and
    // the same shortcut then each count 1, which also shows that the earlier zeros came from the
    // helper.
    helper.hide();
    EXPECT_TRUE(host.entry->isEnabled());
    EXPECT_TRUE(host.button->isEnabled());
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, onButton);
    EXPECT_EQ(host.clicks, 1);
    host.button->setFocus();
    QTest::keyClick(host.button, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(host.shortcuts, 1);
}

TEST_F(HelperWidgetTest, ShowingAndHidingTellTheApplication)
{
    struct Recorder : QObject
    {
        std::vector<QEvent::Type> types;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // An application-wide filter sees the events of every object, so only those addressed
            // to the application itself count. Returning false lets each event travel on.
            if (watched == QCoreApplication::instance() &&
                (event->type() == ShowHelperEvent::eventType() || event->type() == HideHelperEvent::eventType()))
                types.push_back(event->type());
            return false;
        }
    } recorder;
    qApp->installEventFilter(&recorder);
    {
        // The helper dies before the filter is removed, so a second hide event sent by its
        // destructor would be recorded and break the expected pair.
        TestHelper helper(&host);
        helper.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(helper.ids(), std::vector<HelperPageId>{0}) << "showing shows the lowest page";
        helper.hide();
        QCoreApplication::processEvents();
    }
    qApp->removeEventFilter(&recorder);
    EXPECT_EQ(recorder.types, (std::vector<QEvent::Type>{ShowHelperEvent::eventType(), HideHelperEvent::eventType()}));
}

TEST_F(HelperWidgetTest, AHelperOverAHelperTakesTheInputOfBoth)
{
    TestHelper first(&host);
    first.show();
    {
        TestHelper second(&host);
        second.show();
        QCoreApplication::processEvents();
        EXPECT_FALSE(first.isEnabled());
        EXPECT_FALSE(host.entry->isEnabled());
        // Hiding the second helper gives back only what that one had taken: the first becomes
        // enabled, while the window's entry stays off until the first is hidden too.
        second.hide();
    }
    EXPECT_TRUE(first.isEnabled());
    EXPECT_FALSE(host.entry->isEnabled()) << "the first one still runs";
    first.hide();
    EXPECT_TRUE(host.entry->isEnabled());
}

TEST_F(HelperWidgetTest, ClosingTheWindowCancelsTheHelperAndKeepsTheWindowOpen)
{
    TestHelper helper(&host);
    helper.allowReject = false;
    const int result = runWith(helper, [&] {
        // close() returns false both times because the window turns the close into a cancel of the
        // helper. Events are processed before checking, so that the cancel has run by then.
        EXPECT_FALSE(host.close());
        QCoreApplication::processEvents();
        EXPECT_EQ(helper.rejectAsked, 1);
        EXPECT_TRUE(helper.isVisible()) << "canReject refused";
        helper.allowReject = true;
        host.close();
        QCoreApplication::processEvents();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(host.isVisible());
    EXPECT_EQ(helper.rejectAsked, 2);
    // canReject() was asked twice but the page has one entry, so the helper asks it before it
    // tells the page anything.
    EXPECT_EQ(helper.at(0)->left, std::vector<Reason>{Reason::Cancel}) << "a refused cancel never left the page";
}

TEST_F(HelperWidgetTest, NextBackAndHomeWalkTheHistory)
{
    TestHelper helper(&host);
    helper.show();
    // Created after show(), so the first page is not counted and the two next() calls give 2.
    QSignalSpy changed(&helper, &HelperWidget::pageChanged);
    helper.next();
    helper.next();
    EXPECT_EQ(helper.ids(), (std::vector<HelperPageId>{0, 1, 2}));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.last().at(0).toInt(), 2);
    EXPECT_EQ(helper.pageStack()->currentWidget(), helper.at(2));
    EXPECT_EQ(helper.at(1)->left, std::vector<Reason>{Reason::Forward});

    EXPECT_FALSE(helper.showPage(2)) << "the current page again";
    EXPECT_EQ(changed.count(), 2);

    helper.at(2)->refuseLeave = true;
    helper.back();
    EXPECT_EQ(helper.ids(), (std::vector<HelperPageId>{0, 1, 2})) << "a page that refuses keeps the helper";
    helper.at(2)->refuseLeave = false;

    // With the history 0, 1, 2, Back drops page 2 and then page 1 because of its flag, and lands
    // on 0. No page is left behind that one, so Back switches off.
    helper.at(1)->flags |= HelperPage::SkipOnBack;
    QTest::mouseClick(helper.backButton(), Qt::LeftButton);
    EXPECT_EQ(helper.ids(), std::vector<HelperPageId>{0}) << "Back passes over a page flagged to be skipped";
    EXPECT_EQ(helper.at(2)->left.back(), Reason::Back);
    EXPECT_FALSE(helper.backButton()->isEnabled());

    helper.showPage(3);
    helper.showPage(4);
    QTest::mouseClick(helper.homeButton(), Qt::LeftButton);
    EXPECT_EQ(helper.ids(), std::vector<HelperPageId>{0});
    EXPECT_EQ(helper.at(4)->left.back(), Reason::Home);
    // Page 0 was entered when the helper was shown, after the Back above and after Home.
    EXPECT_EQ(helper.at(0)->entered, 3);

    helper.showPage(3);
    helper.showPage(5);
    // From 0, 3, 5 this drops two pages in one call. It returns false when the target is already
    // current or was never in the history, as page 4 is after Home dropped it.
    EXPECT_TRUE(helper.backToPage(0));
    EXPECT_EQ(helper.ids(), std::vector<HelperPageId>{0});
    EXPECT_FALSE(helper.backToPage(0)) << "already there";
    EXPECT_FALSE(helper.backToPage(4)) << "not in the history";
}

TEST_F(HelperWidgetTest, APageSequenceOpensDeepWithBackDisabledAndHomeLeadingToTheStart)
{
    TestHelper helper(&host);
    // Called before show(), so the helper opens on page 5 instead of its lowest page. Page 0
    // enters the history as not visited and gives Home a place to go.
    EXPECT_TRUE(helper.showPageSequence({0, 5}));
    helper.show();
    EXPECT_EQ(helper.ids(), (std::vector<HelperPageId>{0, 5}));
    EXPECT_FALSE(helper.history().front().visited);
    EXPECT_EQ(helper.at(0)->entered, 0) << "only the last page is shown";
    EXPECT_FALSE(helper.backButton()->isEnabled()) << "page 0 was never shown";
    EXPECT_FALSE(helper.showPageSequence({5, 5})) << "nothing but the current page";
    // The leading 5 is the current page and the second 3 repeats the first, so only 3 and 4 are
    // appended.
    EXPECT_TRUE(helper.showPageSequence({5, 3, 3, 4}));
    EXPECT_EQ(helper.ids(), (std::vector<HelperPageId>{0, 5, 3, 4}));
    // Home does go to a page that was never shown, which Back refuses to do, so this is the first
    // time page 0 is entered.
    helper.home();
    EXPECT_EQ(helper.ids(), std::vector<HelperPageId>{0});
    EXPECT_EQ(helper.at(0)->entered, 1);
}

TEST_F(HelperWidgetTest, AReplacedPageKeepsItsPlaceInTheStackAndEveryPageHearsOfStyleChanges)
{
    TestHelper helper(&host);
    auto* replacement = new TestPage(&helper);
    replacement->setObjectName(QStringLiteral("replacement"));
    // Id 3 is already taken by a constructor page, so this call changes which page the id means.
    helper.addPage(3, replacement);
    EXPECT_EQ(helper.page(3), replacement);
    EXPECT_GE(helper.pageStack()->indexOf(helper.at(3)), 0) << "the earlier page stays in the stack";

    std::vector<QString> log;
    // The earlier page 3 gets the log as well. Its name missing from the result shows that only
    // registered pages are told, not everything in the stack.
    for (TestPage* page : helper.pages)
        page->iconLog = &log;
    replacement->iconLog = &log;
    QPalette palette = helper.palette();
    palette.setColor(QPalette::Window, Qt::darkCyan);
    // A change of palette is one of the style changes that make the helper call updateIcons() on
    // its pages.
    helper.setPalette(palette);
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("page0"), QStringLiteral("page1"), QStringLiteral("page2"),
                                         QStringLiteral("replacement"), QStringLiteral("page4"),
                                         QStringLiteral("page5")}))
        << "the registered pages, by id";
}

TEST_F(HelperWidgetTest, ButtonsFollowThePagesMaskTextsAndValidity)
{
    TestHelper helper(&host);
    // These settings are made before the helper is shown, so the first display of each page must
    // already pick them up.
    helper.at(1)->setButtonMask({});
    // As the checks below show, 13 brings up Back and Finish without Next, while 14 further down
    // brings Next.
    helper.at(2)->setButtonMask(buttons(13));
    helper.at(2)->setFinishButtonText(QStringLiteral("Commit"));
    helper.show();
    EXPECT_TRUE(helper.nextButton()->isVisible());
    EXPECT_EQ(helper.nextButton()->text(), QStringLiteral("Next"));
    EXPECT_EQ(helper.cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(helper.homeButton()->text(), QStringLiteral("Home"));

    helper.next();
    for (QPushButton* button : {helper.backButton(), helper.nextButton(), helper.finishButton(), helper.cancelButton(),
                                helper.homeButton()})
        EXPECT_FALSE(button->isVisible()) << "a page without a mask shows no button: " << button->objectName().toStdString();

    helper.showPage(2);
    EXPECT_TRUE(helper.backButton()->isVisible());
    EXPECT_FALSE(helper.nextButton()->isVisible());
    EXPECT_TRUE(helper.finishButton()->isVisible());
    EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Commit"));
    EXPECT_TRUE(helper.finishButton()->isEnabled());

    QSignalSpy masks(helper.at(2), &HelperPage::buttonMaskChanged);
    helper.at(2)->setButtonMask(buttons(13));
    EXPECT_EQ(masks.count(), 0) << "the same mask again";
    // Set while Next is hidden, so the text has to be remembered and used when the new mask shows
    // the button.
    helper.at(2)->setNextButtonText(QStringLiteral("Continue"));
    helper.at(2)->setButtonMask(buttons(14));
    EXPECT_TRUE(helper.nextButton()->isVisible());
    EXPECT_EQ(helper.nextButton()->text(), QStringLiteral("Continue"));

    helper.at(2)->valid = false;
    emit helper.at(2)->validityChanged();
    EXPECT_FALSE(helper.nextButton()->isEnabled());
    EXPECT_FALSE(helper.finishButton()->isEnabled());
    // Calls next() directly, past the disabled button, so the validity check has to be in the
    // method itself.
    helper.next();
    EXPECT_EQ(helper.ids().back(), 2) << "an invalid page goes nowhere";

    helper.at(2)->valid = true;
    // An empty set from enabledButtons() turns off Next and Finish though the page is valid.
    // Cancel is not in the set either and stays on, so that answer does not govern it.
    helper.enabled = {};
    emit helper.validityChanged();
    EXPECT_FALSE(helper.nextButton()->isEnabled()) << "the helper keeps Next and Finish off";
    EXPECT_FALSE(helper.finishButton()->isEnabled());
    EXPECT_TRUE(helper.cancelButton()->isEnabled());
}

// A disabled Next or Finish says why: in the helper's words where the helper keeps it off,
// in the page's where the page does, and the page's where the helper has nothing to say.
TEST_F(HelperWidgetTest, ADisabledButtonSaysWhyInTheWordsOfWhatKeepsItOff)
{
    TestHelper helper(&host);
    TestPage* page = helper.at(0);
    page->setButtonMask(buttons(int(Nav::Next) | int(Nav::Finish) | int(Nav::Cancel)));
    page->reason = QStringLiteral("Name the space first.");
    // Only Next gets a reason. Finish has none, which is how a row can have the helper hold Finish
    // back without a word.
    helper.reasons[Nav::Next] = [] { return QStringLiteral("Nothing to patch."); };
    helper.show();
    const QString pageWords = page->reason;
    const QString helperWords = QStringLiteral("Nothing to patch.");
    // The rows pair what the helper allows with the page's validity. With both against Next, the
    // helper's words win there, while Finish, held off by the page alone, shows the page's. In the
    // last row the page still has its reason text but is valid, so the tooltips are empty.
    const struct
    {
        const char* what;
        int enabled;
        bool valid;
        bool helperSpeaks;
        bool nextOn;
        bool finishOn;
        QString next;
        QString finish;
    } rows[] = {
        {"all on", int(Nav::Next) | int(Nav::Finish), true, true, true, true, QString(), QString()},
        {"the page is invalid", int(Nav::Next) | int(Nav::Finish), false, true, false, false, pageWords, pageWords},
        {"the helper keeps Next off", int(Nav::Finish), true, true, false, true, helperWords, QString()},
        {"both keep Next off", int(Nav::Finish), false, true, false, false, helperWords, pageWords},
        {"the helper keeps Finish off, silent on it", int(Nav::Next), false, true, false, false, pageWords, pageWords},
        {"the helper has nothing to say", 0, false, false, false, false, pageWords, pageWords},
        {"neither has anything to say", 0, true, false, false, false, QString(), QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        helper.enabled = buttons(row.enabled);
        page->valid = row.valid;
        // Clearing is not undone by later rows, so the rows in which the helper stays silent have
        // to come last in the table.
        if (!row.helperSpeaks)
            helper.reasons.clear();
        emit helper.validityChanged();
        EXPECT_EQ(helper.nextButton()->isEnabled(), row.nextOn);
        EXPECT_EQ(helper.finishButton()->isEnabled(), row.finishOn);
        EXPECT_EQ(helper.nextButton()->toolTip(), row.next);
        EXPECT_EQ(helper.finishButton()->toolTip(), row.finish);
    }
}

// A translator that marks every text it is asked for, so that a change of language shows.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char* = nullptr, int = -1) const override
    {
        // Puts the context in angle brackets before the source text, so a test sees both that a
        // text was translated anew and which class asked for it.
        return QStringLiteral("<%1>%2").arg(QString::fromLatin1(context), QString::fromUtf8(sourceText));
    }
    // No translation file is loaded, so the base class would report itself empty, and Qt announces
    // no change of language for an empty translator.
    bool isEmpty() const override { return false; }
};

// A page whose reason is a word of the language: read when asked, or the text of its
// label, which it sets when it hears of the language (after its helper does).
class TranslatedReasonPage : public TestPage
{
public:
    TranslatedReasonPage(HelperWidget* helper, bool fromLabel) : TestPage(helper), m_fromLabel(fromLabel)
    {
        // Invalid from the start, so the buttons are off and show a reason. The label is filled
        // here as well, because otherwise it would stay empty until the first change of language.
        valid = false;
        retranslateUi();
    }

    QString invalidReason() const override
    {
        return m_fromLabel ? m_label.text() : QCoreApplication::translate("TranslatedReasonPage", "Name it first.");
    }
    void retranslateUi() override
    {
        m_label.setText(QCoreApplication::translate("TranslatedReasonPage", "Choose a universe first."));
    }

private:
    bool m_fromLabel;
    QLabel m_label;
};

// A change of language gives the disabled buttons their reasons in the new language at
// once, not at the next change of validity: the page's own, the one its label holds and
// the helper's.
TEST_F(HelperWidgetTest, AChangeOfLanguageRetranslatesTheReasonsOfTheDisabledButtons)
{
    TestHelper helper(&host);
    auto* asked = new TranslatedReasonPage(&helper, false);
    auto* labelled = new TranslatedReasonPage(&helper, true);
    for (TestPage* page : std::initializer_list<TestPage*>{asked, labelled})
        page->setButtonMask(buttons(int(Nav::Next) | int(Nav::Finish) | int(Nav::Cancel)));
    helper.addPage(10, asked);
    helper.addPage(11, labelled);
    helper.reasons[Nav::Next] = [] { return QCoreApplication::translate("TestHelper", "Discover first."); };
    helper.show();
    // The rows cover a reason asked from the page, one read from its label and one from the
    // helper. The last goes back to page 10 with Next held off by the helper, so the two buttons
    // take their words from different classes.
    const struct
    {
        HelperPageId id;
        int enabled;
        QString next;
        QString finish;
    } rows[] = {
        {10, int(Nav::Next) | int(Nav::Finish), QStringLiteral("Name it first."), QStringLiteral("Name it first.")},
        {11, int(Nav::Next) | int(Nav::Finish), QStringLiteral("Choose a universe first."),
         QStringLiteral("Choose a universe first.")},
        {10, int(Nav::Finish), QStringLiteral("Discover first."), QStringLiteral("Name it first.")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        SCOPED_TRACE(row.enabled);
        helper.enabled = buttons(row.enabled);
        helper.showPage(row.id);
        ASSERT_EQ(helper.currentPageId(), std::optional<HelperPageId>(row.id));
        emit helper.validityChanged();
        EXPECT_EQ(helper.nextButton()->toolTip(), row.next);
        EXPECT_EQ(helper.finishButton()->toolTip(), row.finish);

        MarkingTranslator translator;
        QCoreApplication::installTranslator(&translator);
        // Delivers what the change of language has posted. No validityChanged() is emitted from
        // here on, so the new tooltips can only come from the language change itself.
        QCoreApplication::sendPostedEvents();
        // The expected prefix depends on who supplied the reason for Next: the helper in the third
        // row, the page in the other two. Finish is always the page's.
        const QString context = row.next == QLatin1String("Discover first.") ? QStringLiteral("<TestHelper>")
                                                                             : QStringLiteral("<TranslatedReasonPage>");
        EXPECT_EQ(helper.nextButton()->toolTip(), context + row.next);
        EXPECT_EQ(helper.finishButton()->toolTip(), QStringLiteral("<TranslatedReasonPage>") + row.finish);
        EXPECT_EQ(helper.cancelButton()->text(), QStringLiteral("<HelperWidget>Cancel")) << "the language reached it";

        // Removing the translator is another change of language, so the reasons must also find
        // their way back to the plain source texts.
        QCoreApplication::removeTranslator(&translator);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(helper.nextButton()->toolTip(), row.next) << "back in the program's own words";
        EXPECT_EQ(helper.finishButton()->toolTip(), row.finish);
    }
}

TEST_F(HelperWidgetTest, ReturnFinishesOnlyThroughAVisibleFinishAndEscapeCancelsOnlyThroughCancel)
{
    TestHelper helper(&host);
    // With Next as the only button, neither Return nor Escape has anything to act on, and both
    // must leave the helper open on page 0.
    helper.at(0)->setButtonMask(buttons(int(Nav::Next)));
    const int result = runWith(helper, [&] {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_TRUE(helper.isAncestorOf(focus)) << "the helper has the focus";
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_EQ(helper.ids(), std::vector<HelperPageId>{0}) << "Return never goes on";
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_TRUE(helper.isVisible()) << "no Cancel button, no cancelling";
        // The mask changes while the page is shown. Enter then goes through Finish, so the body
        // ends with a closed helper and runWith() has nothing to cancel.
        helper.at(0)->setButtonMask(buttons(int(Nav::Finish) | int(Nav::Cancel)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(helper.at(0)->left, std::vector<Reason>{Reason::Finish});
}

TEST_F(HelperWidgetTest, F1StaysWithAHelperThatTakesTheHelpShortcut)
{
    TestHelper helper(&host);
    helper.show();
    const auto helpOverride = [&helper] {
        QKeyEvent event(QEvent::ShortcutOverride, Qt::Key_F1, Qt::NoModifier);
        // A key event starts out accepted. Without ignore(), isAccepted() would be true even if
        // the helper never looked at it.
        event.ignore();
        QCoreApplication::sendEvent(&helper, &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(helpOverride());
    // The answer comes from the current page at the time of the event, so changing the field is
    // enough and nothing has to be signalled. Accepting the override keeps F1 from being treated
    // as a shortcut elsewhere.
    helper.at(0)->helpOverride = true;
    EXPECT_TRUE(helpOverride());
}

TEST_F(HelperWidgetTest, FinishFoldsTheWholeHelperIntoOneProjectStep)
{
    TestHelper helper(&host, undoManager(QStringLiteral("Configure Groups")));
    const int result = runWith(helper, [&] {
        // By the time the body runs, the helper has activated its manager, so the renames below
        // are recorded on the helper's stack.
        EXPECT_EQ(undo.activeStack(), helper.undoManager()->stack());
        rename(a, QStringLiteral("x"));
        helper.next();
        rename(b, QStringLiteral("y"));
        helper.accept();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(names(), "x,y,c");
    ASSERT_EQ(baseCount(), 1);
    EXPECT_EQ(undo.baseStack()->text(0), QStringLiteral("Configure Groups"));
    undo.baseStack()->undo();
    EXPECT_EQ(names(), "a,b,c");
}

TEST_F(HelperWidgetTest, CancelRollsBackAndAnAcceptActionThatHandlesFinishKeepsTheHelperOpen)
{
    TestHelper helper(&host, undoManager(QStringLiteral("Configure Groups")));
    int accepts = 0;
    // Returning false means the page dealt with Finish itself and the helper stays open; true
    // would let it finish. The first call gives 1 > 1, which is false, so accept() closes nothing
    // and the page is not told that it was left.
    helper.at(0)->setAcceptAction([&] { return ++accepts > 1; });
    const int result = runWith(helper, [&] {
        rename(a, QStringLiteral("x"));
        helper.accept();
        EXPECT_TRUE(helper.isVisible());
        EXPECT_TRUE(helper.undoManager()->isActive()) << "the page handled Finish";
        EXPECT_TRUE(helper.at(0)->left.empty());
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(names(), "a,b,c");
    EXPECT_EQ(baseCount(), 0);
    EXPECT_EQ(undo.stacks().size(), 1);
}

// Cancel on a helper's outermost page asks before dropping what the helper kept, and only then.
TEST_F(HelperWidgetTest, DiscardingKeptChangesIsAskedOnlyWhenTheHelperKeptSome)
{
    TestHelper helper(&host, undoManager(QStringLiteral("Configure Groups")));
    // Answers the next question with the button and keeps its title.
    QStringList asked;
    // Has to be called before the question is asked: confirmDiscardKeptChanges() blocks until it
    // is answered, and the zero timer fires inside that wait. The button text is copied because
    // the parameter is gone by then.
    auto answerWith = [&](const QString& buttonText) {
        QTimer::singleShot(0, &host, [&, buttonText] {
            ZelvoMessageOverlayDialog* dialog = nullptr;
            for (auto* shown : host.findChildren<ZelvoMessageOverlayDialog*>())
                if (shown->isVisible())
                    dialog = shown;
            ASSERT_NE(dialog, nullptr);
            asked << dialog->header()->titleLabel()->text();
            for (QAbstractButton* button : dialog->buttonBox()->buttons())
                if (button->text() == buttonText) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            ADD_FAILURE() << "no button " << buttonText.toStdString();
            // Without the wanted button nothing would end the question, so the dialog is rejected
            // to let the test finish with its failure.
            dialog->reject();
        });
    };
    runWith(helper, [&] {
        EXPECT_TRUE(helper.confirmDiscardKeptChanges()) << "nothing kept";
        QCoreApplication::processEvents();
        EXPECT_TRUE(asked.isEmpty()) << "nothing kept, nothing asked";

        rename(a, QStringLiteral("x"));
        struct Case {
            const char* button;
            bool discards;
        };
        // Cancel comes first and leaves the changes kept, so the second question is asked in the
        // same state. Discard only returns true; the rename is rolled back later, when runWith()
        // cancels the helper.
        for (const Case& c : {Case{"Cancel", false}, Case{"Discard", true}}) {
            asked.clear();
            answerWith(QString::fromLatin1(c.button));
            EXPECT_EQ(helper.confirmDiscardKeptChanges(), c.discards) << c.button;
            EXPECT_EQ(asked, QStringList{QStringLiteral("Discard all changes made?")}) << c.button;
            EXPECT_EQ(names(), "x,b,c") << "the question alone changes nothing";
        }
    });
}

TEST_F(HelperWidgetTest, APagesOwnUndoManagerMakesEachVisitOneStepOfTheHelper)
{
    TestHelper helper(&host, undoManager(QStringLiteral("Helper")));
    auto* editing = new TestPage(undoManager(QStringLiteral("Page")), &helper);
    // Replaces the constructor's page 1 with one that has a manager of its own. Entering it puts
    // its stack on top of the helper's, and each way of leaving has to take that stack off again.
    editing->setButtonMask(buttons(int(Nav::Back) | int(Nav::Next) | int(Nav::Finish) | int(Nav::Cancel) | int(Nav::Home)));
    helper.addPage(1, editing);
    const int result = runWith(helper, [&] {
        rename(a, QStringLiteral("x"));
        helper.next();
        EXPECT_EQ(undo.activeStack(), editing->undoManager()->stack());
        rename(b, QStringLiteral("y"));
        helper.back();
        EXPECT_EQ(names(), "x,b,c") << "Back rolls the page's visit back";
        EXPECT_EQ(undo.activeStack(), helper.undoManager()->stack());

        helper.next();
        rename(b, QStringLiteral("yy"));
        helper.home();
        EXPECT_EQ(names(), "x,b,c") << "Home rolls the page's visit back too";
        EXPECT_EQ(undo.activeStack(), helper.undoManager()->stack()) << "and takes its stack off";

        helper.next();
        rename(c, QStringLiteral("z"));
        helper.next();
        // The two steps are the rename of a, made on page 0, and the page's last visit with the
        // rename of c. The visits ended by Back and Home left none.
        EXPECT_EQ(helper.undoManager()->stack()->count(), 2) << "the visit became one step of the helper";
        helper.accept();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(names(), "x,b,z");
    ASSERT_EQ(baseCount(), 1);
    undo.baseStack()->undo();
    EXPECT_EQ(names(), "a,b,c");
}

TEST_F(HelperWidgetTest, APausedPageKeepsItsEditsWhileASubPageIsShown)
{
    TestHelper helper(&host, undoManager(QStringLiteral("Helper")));
    auto* editing = new TestPage(undoManager(QStringLiteral("Page")), &helper);
    editing->setButtonMask(buttons(int(Nav::Next) | int(Nav::Cancel)));
    helper.addPage(1, editing);
    runWith(helper, [&] {
        helper.next();
        rename(a, QStringLiteral("x"));
        // Set before leaving, because going forward to page 4 would otherwise fold the visit and
        // take the page's stack off.
        editing->setUndoPaused(true);
        helper.showPage(4);
        EXPECT_EQ(names(), "x,b,c");
        EXPECT_EQ(undo.activeStack(), editing->undoManager()->stack()) << "the sub-page works on the page's stack";
        rename(b, QStringLiteral("y"));
        helper.backToPage(1);
        // The pause is lifted only once the page is current again. Leaving it for page 2 then
        // folds the edit from the page and the one from the sub-page into a single step.
        editing->setUndoPaused(false);
        helper.showPage(2);
        ASSERT_EQ(helper.undoManager()->stack()->count(), 1);
        helper.undoManager()->stack()->undo();
        EXPECT_EQ(names(), "a,b,c") << "both edits are the page's one step";
        // Brings both edits back, since accepting with the step undone would leave the project
        // stack without one.
        helper.undoManager()->stack()->redo();
        helper.accept();
    });
    EXPECT_EQ(names(), "x,y,c");
    EXPECT_EQ(baseCount(), 1);
}

TEST_F(HelperWidgetTest, ClosingFromASubPageSettlesThePausedPagesEdits)
{
    for (bool finish : {false, true}) {
        SCOPED_TRACE(finish ? "finish" : "cancel");
        TestHelper helper(&host, undoManager(QStringLiteral("Helper")));
        auto* editing = new TestPage(undoManager(QStringLiteral("Page")), &helper);
        editing->setButtonMask(buttons(int(Nav::Next) | int(Nav::Cancel)));
        helper.addPage(1, editing);
        helper.at(4)->setButtonMask(buttons(int(Nav::Finish) | int(Nav::Cancel)));
        const int result = runWith(helper, [&] {
            // Closing from page 4 leaves two managers to settle, the paused one of page 1 and the
            // helper's. Finishing has to fold both so that one base step undoes x and y, and
            // cancelling has to roll both back.
            helper.next();
            rename(a, QStringLiteral("x"));
            editing->setUndoPaused(true);
            helper.showPage(4);
            rename(b, QStringLiteral("y"));
            if (finish)
                helper.accept();
            else
                helper.reject();
        });
        EXPECT_EQ(result, finish ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(undo.stacks().size(), 1);
        EXPECT_FALSE(editing->undoManager()->isActive());
        if (finish) {
            EXPECT_EQ(names(), "x,y,c");
            ASSERT_EQ(baseCount(), 1);
            undo.baseStack()->undo();
        }
        EXPECT_EQ(names(), "a,b,c");
        // Drops the step that was undone in the finish round, together with its redo.
        undo.baseStack()->clear();
    }
}

TEST_F(HelperWidgetTest, DestroyingARunningHelperRollsItsPageAndItselfBack)
{
    // Allocated with new because the timer deletes it in the middle of its own exec(). The loop
    // must then end with Rejected and touch nothing of the helper, and the pointer is not used
    // after that.
    auto* helper = new TestHelper(&host, undoManager(QStringLiteral("Helper")));
    auto* editing = new TestPage(undoManager(QStringLiteral("Page")), helper);
    editing->setButtonMask(buttons(int(Nav::Next) | int(Nav::Cancel)));
    helper->addPage(1, editing);
    QTimer::singleShot(0, &host, [&] {
        rename(a, QStringLiteral("x"));
        helper->next();
        rename(b, QStringLiteral("y"));
        delete helper;
    });
    EXPECT_EQ(helper->exec(), QDialog::Rejected);
    EXPECT_EQ(names(), "a,b,c");
    EXPECT_EQ(baseCount(), 0);
    EXPECT_EQ(undo.stacks().size(), 1);
    EXPECT_TRUE(host.entry->isEnabled()) << "the window takes input again";
}

TEST_F(HelperWidgetTest, APageDeletedBeforeItsHelperIsForgottenAndTheHelperGoesQuietly)
{
    auto helper = std::make_unique<TestHelper>(&host, undoManager(QStringLiteral("Helper")));
    auto* editing = new TestPage(helper.get());
    helper->addPage(6, editing);
    helper->show();
    helper->showPage(0);
    helper->showPage(6);
    ASSERT_EQ(helper->currentPage(), editing);
    // The deleted page is the current one, so the helper has to drop it from its registry and its
    // history and fall back to page 0.
    delete editing;
    EXPECT_FALSE(helper->hasPage(6));
    EXPECT_EQ(helper->page(6), nullptr);
    EXPECT_EQ(helper->currentPage(), helper->at(0)) << "the history no longer holds it";
    // Page 3 was never shown, so here only the registry has something to forget; its neighbour,
    // page 2, must stay.
    delete helper->at(3);
    EXPECT_FALSE(helper->hasPage(3));
    EXPECT_TRUE(helper->hasPage(2));
    helper.reset();
    EXPECT_EQ(undo.stacks().size(), 1);
}

TEST_F(HelperWidgetTest, AHelperWhoseInitialiseRefusesIsNeverShownAndGoesQuietly)
{
    auto helper = std::make_unique<TestHelper>(&host, undoManager(QStringLiteral("Helper")));
    helper->initialiseResult = false;
    EXPECT_EQ(helper->exec(), 0);
    EXPECT_FALSE(helper->isVisible());
    // The manager was activated although nothing was shown, so it is left to the destructor to
    // take its stack off, without leaving a step.
    EXPECT_TRUE(helper->undoManager()->isActive());
    helper.reset();
    EXPECT_EQ(undo.stacks().size(), 1);
    EXPECT_EQ(baseCount(), 0);
}

TEST_F(HelperWidgetTest, JumpingToALaterCheckpointPassesTheOnesBetween)
{
    TestHelper helper(&host);
    const auto checkpoint = [&helper](int id, const char* title) {
        return HelperCheckpoint{helper.at(id), [title] { return QString::fromLatin1(title); },
                                [] { return QStringLiteral("A step"); }};
    };
    EXPECT_TRUE(helper.checkpointBar()->isHidden());
    // Pages 0, 2 and 4 become the three rows of the bar, while 1, 3 and 5 are ordinary pages
    // between them.
    helper.setCheckpoints({checkpoint(0, "Device"), checkpoint(2, "Network"), checkpoint(4, "Finish")});
    helper.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(helper.checkpointBar()->isVisible());
    EXPECT_EQ(helper.ids(), std::vector<HelperPageId>{0});
    HelperCheckpointWidget* bar = helper.checkpointBar();
    const int row = bar->rowHeight();

    // Aims at the middle of the third row. With a row height of 40, for example, y is 2 * 40 + 20
    // = 100.
    QTest::mouseMove(bar, QPoint(bar->width() / 2, 2 * row + row / 2));
    EXPECT_EQ(bar->hovered(), helper.at(4));
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 2 * row + row / 2));
    EXPECT_EQ(helper.ids(), (std::vector<HelperPageId>{0, 2, 4}));
    // Page 2 is put into the history by the jump without being shown, which makes its checkpoint
    // count as passed and lets Back skip it.
    EXPECT_FALSE(helper.history()[1].visited);
    const HelperCheckpoints& model = helper.checkpoints();
    EXPECT_EQ(model.stateAt(0), HelperCheckpoints::Passed);
    EXPECT_EQ(model.stateAt(1), HelperCheckpoints::Passed);
    EXPECT_EQ(model.stateAt(2), HelperCheckpoints::Current);
    EXPECT_FALSE(helper.showPage(2)) << "a reached checkpoint is returned to, never re-entered";

    helper.back();
    EXPECT_EQ(helper.ids(), std::vector<HelperPageId>{0}) << "Back passes the unvisited checkpoint";

    // Next from page 0 leads to page 1, which is no checkpoint, so progress stays at the first
    // one.
    helper.next();
    EXPECT_EQ(model.lastReached(), helper.at(0)) << "between the first and the second checkpoint";
    int clicks = 0;
    QObject::connect(bar, &HelperCheckpointWidget::checkpointClicked, bar, [&clicks] { ++clicks; });
    // Three rows of 40 would end at 120 and this point would be at 140, still over the widget but
    // on no checkpoint.
    QTest::mouseMove(bar, QPoint(bar->width() / 2, 3 * row + row / 2));
    EXPECT_EQ(bar->hovered(), nullptr) << "below the last row";
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 3 * row + row / 2));
    EXPECT_EQ(clicks, 0);

    helper.at(1)->flags |= HelperPage::DisableCheckpoints;
    // Leaving page 1 and coming back enters it again, now with the flag set, and that switches the
    // bar off. The click on the first row would otherwise have led back to page 0.
    helper.showPage(5);
    helper.backToPage(1);
    EXPECT_FALSE(bar->isEnabled());
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, row / 2));
    EXPECT_EQ(helper.ids(), (std::vector<HelperPageId>{0, 1}));
}

TEST(HelperCheckpoints, ProgressCountsCheckpointsInTheirOwnOrder)
{
    HelperCheckpoints model;
    // The handles are made-up addresses with no page behind them. The model may compare them but
    // must never follow them.
    auto* p = reinterpret_cast<HelperPageHandle>(0x10);
    auto* q = reinterpret_cast<HelperPageHandle>(0x20);
    auto* r = reinterpret_cast<HelperPageHandle>(0x30);
    auto* other = reinterpret_cast<HelperPageHandle>(0x40);
    model.setCheckpoints({{p, {}, {}}, {q, {}, {}}, {r, {}, {}}});
    using S = HelperCheckpoints::State;
    struct Row
    {
        std::vector<HelperPageHandle> history;
        std::vector<S> states;
    };
    // A checkpoint counts only if it comes after the earlier ones in the history. In p, r, q the r
    // comes before q, so r is Unreached and q Current. In q, p the q came too early and does not
    // count. In p, q, p the user is back on p while q stays Passed.
    const Row rows[] = {
        {{}, {S::Unreached, S::Unreached, S::Unreached}},
        {{p}, {S::Current, S::Unreached, S::Unreached}},
        {{p, other}, {S::Passed, S::Unreached, S::Unreached}},
        {{q, p}, {S::Current, S::Unreached, S::Unreached}},
        {{p, q, p}, {S::Current, S::Passed, S::Unreached}},
        {{p, r, q}, {S::Passed, S::Current, S::Unreached}},
    };
    for (const Row& row : rows) {
        model.updateProgress(row.history);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(model.stateAt(i), row.states[size_t(i)]) << "history of " << row.history.size() << ", " << i;
    }
    // With only p reached, the jump to r has q left to pass. A page that is no checkpoint has
    // nothing before it and no state, and an index past the last row gives null.
    model.updateProgress({p});
    EXPECT_EQ(model.unreachedBefore(r), (std::vector<HelperPageHandle>{q}));
    EXPECT_TRUE(model.unreachedBefore(other).empty());
    EXPECT_EQ(model.stateOf(other), std::nullopt);
    EXPECT_EQ(model.pageAt(3), nullptr);
}

// A module whose pages are numbered by its own kinds.
class TestModule : public HelperModule
{
public:
    TestModule(HelperWidget* helper, int pageCount) : HelperModule(helper)
    {
        // Kinds run from 0 to pageCount - 1 and are the module's own numbers; the helper chooses
        // the ids behind them. The page is registered first, and its mask is set through the value
        // addPage() returns.
        for (int kind = 0; kind < pageCount; ++kind)
            addPage(unsigned(kind), new TestPage(helper))->setButtonMask(buttons(int(Nav::Back) | int(Nav::Cancel)));
    }
};

TEST_F(HelperWidgetTest, ModulesTakeDisjointNegativeIdsFromTheirHelper)
{
    TestHelper helper(&host);
    // Both modules draw ids from the one helper, counting down from -1, so the second goes on at
    // -3. Negative ids cannot meet the helper's own pages 0 to 5, and two modules may use the same
    // kinds.
    TestModule remote(&helper, 2);
    TestModule library(&helper, 3);
    EXPECT_EQ(remote.pageIds(), (std::map<unsigned, HelperPageId>{{0, -1}, {1, -2}}));
    EXPECT_EQ(library.pageIds(), (std::map<unsigned, HelperPageId>{{0, -3}, {1, -4}, {2, -5}}));
    EXPECT_TRUE(helper.hasPage(0));
    helper.show();
    // The lowest id belongs to the last page added, kind 2 of library, so modules change which
    // page the helper opens on.
    EXPECT_EQ(helper.ids(), std::vector<HelperPageId>{-5}) << "the lowest registered id is shown first";
    EXPECT_TRUE(helper.backToPage(-5) == false);
    // Kind 1 of remote stands for id -2. Kind 7 was registered by neither module, so both calls
    // below return false and leave the history alone.
    EXPECT_TRUE(remote.showPage(1));
    EXPECT_EQ(helper.ids().back(), -2);
    EXPECT_FALSE(remote.showPage(7));
    EXPECT_FALSE(library.backToPage(7));
    EXPECT_TRUE(library.backToPage(2));
    EXPECT_EQ(helper.ids(), std::vector<HelperPageId>{-5});
}

} // namespace helper_widget_test
