#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QStandardItemModel>
#include <QtGui/QTextDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QTreeView>

#include "core/progress_handler.h"
#include "kit_test_support.h"
#include "widgets/lazily_loaded_document.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/password_edit_widget.h"
#include "widgets/style/checked_item_delegate.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/util/helper/helper_rich_text_view.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_header_label.h"

namespace helper_pages_test {

using Nav = HelperNavigation;

HelperNavigationMask navigation(int bits)
{
    return HelperNavigationMask(bits);
}

// A helper without pages of its own, over a plain shown window.
class PagesHelper : public HelperWidget
{
public:
    explicit PagesHelper(QWidget* parent) : HelperWidget(parent) {}
    QSize preferredSize() const override { return QSize(420, 300); }
};

class StaticDocument : public AbstractDocumentProvider
{
public:
    QString title() const override { return QStringLiteral("Licence"); }
    QString subtitle() const override { return QStringLiteral("Read before you go on"); }
    QTextDocument* document() override
    {
        ++loads;
        if (m_document.isEmpty())
            m_document.setHtml(QStringLiteral("<h3>Terms</h3><p>Use the software <b>kindly</b>. "
                                              "<a href=\"https://example.com\">More</a></p>"));
        return &m_document;
    }
    int loads = 0;

private:
    QTextDocument m_document;
};

class CountingPreview : public FilePreviewWidget
{
public:
    using FilePreviewWidget::FilePreviewWidget;
    void setFilePath(const QString& path) override { paths << path; }
    QStringList paths;
};

class HelperPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(760, 560);
        ASSERT_TRUE(kit_test::showActive(&window));
    }

    QWidget window;
};


TEST_F(HelperPagesTest, AnInfoPageStacksWhatItAddsUnderTheHeaderAtTheTopAndCanShowItsTextsPlain)
{
    PagesHelper helper(&window);
    helper.resize(window.size());
    auto* page = new HelperInfoPage(&helper);
    helper.addPage(0, page);
    auto* first = new QLabel(QStringLiteral("first"), page);
    auto* second = new QLabel(QStringLiteral("second"), page);
    page->addWidget(first);
    page->addWidget(second, 16);
    page->setTitle(QStringLiteral("<b>Lobby</b> controller"));
    page->setSubtitle(QStringLiteral("<i>offline</i>"));
    helper.show();
    helper.showPage(0);
    QCoreApplication::processEvents();

    // Header, first, 16 pixels, second, and the stretch that keeps them at the top.
    auto* box = static_cast<QVBoxLayout*>(page->layout());
    ASSERT_EQ(box->count(), 5);
    EXPECT_EQ(box->itemAt(0)->widget(), page->header());
    EXPECT_EQ(box->itemAt(1)->widget(), first);
    ASSERT_NE(box->itemAt(2)->spacerItem(), nullptr);
    EXPECT_EQ(box->itemAt(2)->sizeHint().height(), 16);
    EXPECT_EQ(box->itemAt(3)->widget(), second);
    EXPECT_NE(box->itemAt(4)->spacerItem(), nullptr);
    EXPECT_LT(second->geometry().bottom(), page->height() / 2) << "the stretch takes the rest";
    EXPECT_GE(second->geometry().top() - first->geometry().bottom() - 1, 16);

    const auto formats = [&] {
        return std::pair(page->header()->titleLabel()->textFormat(), page->header()->subtitleLabel()->textFormat());
    };
    EXPECT_EQ(formats(), std::pair(Qt::AutoText, Qt::AutoText));
    page->setTextFormat(Qt::PlainText);
    EXPECT_EQ(formats(), std::pair(Qt::PlainText, Qt::PlainText));
    EXPECT_EQ(page->header()->titleLabel()->text(), QStringLiteral("<b>Lobby</b> controller"));
}

TEST_F(HelperPagesTest, MenuCardsCarryTheirTextsDescriptionsChevronsAndData)
{
    PagesHelper helper(&window);
    auto* menu = new HelperMenuPage(&helper);
    menu->setTitle(QStringLiteral("What would you like to do?"));
    menu->setItems({{QStringLiteral("Add a canvas image"), QStringLiteral("From a picture file"), 1, 7},
                    {QStringLiteral("Arrange images"), QString(), 0, 8},
                    {QStringLiteral("Another with the same data"), QString(), 0, 8}});
    helper.addPage(0, menu);
    helper.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(menu->count(), 3);
    CardButton* first = menu->button(7);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(menu->focusProxy(), first);
    EXPECT_TRUE(first->cardStyle().has(CardStyle::DetailedText));
    EXPECT_TRUE(first->cardStyle().has(CardStyle::Arrow));
    EXPECT_EQ(first->filledCardStyle().title, QStringLiteral("Add a canvas image"));
    EXPECT_EQ(menu->button(8)->text(), QStringLiteral("Arrange images")) << "equal data: the first entry";
    EXPECT_EQ(menu->button(9), nullptr);

    menu->setItemDescription(7, QString());
    EXPECT_FALSE(first->cardStyle().has(CardStyle::DetailedText)) << "the second line goes";
    menu->setItemText(7, QStringLiteral("Add an image"), QStringLiteral("PNG or JPEG"));
    EXPECT_TRUE(first->cardStyle().has(CardStyle::DetailedText));
    EXPECT_EQ(first->text(), QStringLiteral("Add an image"));
    menu->setItemEnabled(8, false);
    EXPECT_FALSE(menu->button(8)->isEnabled());
    menu->setItemText(42, QStringLiteral("nobody"));

    QSignalSpy activated(menu, &HelperMenuPage::activated);
    QTest::mouseClick(first, Qt::LeftButton);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated[0][0].toInt(), 7);

    menu->setItems({{QStringLiteral("Only"), QString(), 0, 1}});
    EXPECT_EQ(menu->count(), 1);
    EXPECT_EQ(menu->button(7), nullptr);
}

TEST_F(HelperPagesTest, ListAndTreeClicksAnnounceTheIndexAndItsData)
{
    PagesHelper helper(&window);
    QStandardItemModel model;
    auto* withData = new QStandardItem(QStringLiteral("Lobby"));
    withData->setData(QStringLiteral("lobby-id"), Qt::UserRole);
    model.appendRow(withData);
    model.appendRow(new QStandardItem(QStringLiteral("Hall")));
    auto* list = new HelperListPage(&helper);
    list->activatedRole = Qt::UserRole;
    list->setModel(&model);
    auto* tree = new HelperTreePage(&helper);
    tree->activatedRole = Qt::UserRole;
    tree->setModel(&model);
    helper.addPage(0, list);
    helper.addPage(1, tree);
    helper.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(list->header()->titleLabel()->isHidden()) << "an empty title takes no space";
    EXPECT_EQ(list->focusProxy(), list->view());

    QSignalSpy clicked(list, &HelperListPage::clicked);
    QSignalSpy activated(list, &HelperListPage::activated);
    for (int row : {0, 1}) {
        const QRect rect = list->view()->visualRect(model.index(row, 0));
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(clicked[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(activated[0][0].toString(), QStringLiteral("lobby-id"));
    EXPECT_FALSE(activated[1][0].isValid()) << "an entry without data for the role";

    auto* footer = new QLabel(QStringLiteral("footer"));
    auto* above = new QLabel(QStringLiteral("above"));
    list->addWidget(3, footer);
    list->addWidget(0, above);
    list->addWidget(9, new QLabel(QStringLiteral("nowhere"), list));
    auto* box = static_cast<QBoxLayout*>(list->layout());
    EXPECT_EQ(box->indexOf(above), 0);
    EXPECT_EQ(box->indexOf(footer), box->count() - 1);

    helper.showPage(1);
    QSignalSpy treeActivated(tree, &HelperTreePage::activated);
    const QRect rect = tree->view()->visualRect(model.index(0, 0));
    QTest::mouseClick(tree->view()->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(treeActivated.count(), 1);
    EXPECT_EQ(treeActivated[0][0].toString(), QStringLiteral("lobby-id"));
    EXPECT_TRUE(tree->view()->isHeaderHidden());
}

// The list and the tree from the keyboard, on a page that shows Finish: Space, Return and
// Enter on the current row do what a click does (a check mark toggles, the row is
// announced) and go no further, a held key chooses once, and Return with no current row is
// the helper's Finish as before.
TEST_F(HelperPagesTest, ListAndTreeRowsAreChosenFromTheKeyboard)
{
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Space, {}}, {Qt::Key_Return, {}}, {Qt::Key_Enter, Qt::KeypadModifier}};
    for (const bool useTree : {false, true}) {
        for (const auto& key : keys) {
            SCOPED_TRACE(testing::Message() << (useTree ? "tree " : "list ") << key.key);
            PagesHelper helper(&window);
            QStandardItemModel model;
            for (const char* name : {"Lobby", "Hall", "Stair"}) {
                auto* item = new QStandardItem(QString::fromLatin1(name));
                item->setData(QString::fromLatin1(name).toLower(), Qt::UserRole);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                item->setData(int(Qt::Unchecked), Qt::CheckStateRole);
                model.appendRow(item);
            }
            CheckedItemDelegate delegate;
            HelperPage* page = nullptr;
            QAbstractItemView* view = nullptr;
            QSignalSpy* activated = nullptr;
            std::unique_ptr<QSignalSpy> spy;
            if (useTree) {
                auto* tree = new HelperTreePage(&helper);
                tree->activatedRole = Qt::UserRole;
                tree->setModel(&model);
                tree->view()->setItemDelegate(&delegate);
                spy = std::make_unique<QSignalSpy>(tree, &HelperTreePage::activated);
                page = tree;
                view = tree->view();
            } else {
                auto* list = new HelperListPage(&helper);
                list->activatedRole = Qt::UserRole;
                list->setModel(&model);
                list->setItemDelegate(&delegate);
                spy = std::make_unique<QSignalSpy>(list, &HelperListPage::activated);
                page = list;
                view = list->view();
            }
            activated = spy.get();
            page->setButtonMask(navigation(int(Nav::Finish) | int(Nav::Cancel)));
            helper.addPage(0, page);
            helper.show();
            QCoreApplication::processEvents();
            ASSERT_TRUE(helper.finishButton()->isVisible());
            QSignalSpy finished(&helper, &QDialog::accepted);
            ASSERT_EQ(QApplication::focusWidget(), view) << "the list has the focus on entry";
            // From no current row, whichever row the focus's arrival made current.
            view->setCurrentIndex(QModelIndex());
            QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Down);
            ASSERT_EQ(view->currentIndex().row(), 1) << "the arrows move the current row";
            QTest::keyClick(view, key.key, key.modifiers);
            ASSERT_EQ(activated->count(), 1);
            EXPECT_EQ((*activated)[0][0].toString(), QStringLiteral("hall"));
            EXPECT_EQ(model.item(1)->checkState(), Qt::Checked) << "the row's check mark toggles, as by a click";
            EXPECT_EQ(model.item(0)->checkState(), Qt::Unchecked);
            EXPECT_EQ(finished.count(), 0) << "choosing a row is not Finish";
            EXPECT_TRUE(helper.isVisible());

            QTest::sendKeyEvent(QTest::KeyAction::Press, view, key.key, QString(), key.modifiers, -1);
            QKeyEvent held(QEvent::KeyPress, key.key, key.modifiers, QString(), true);
            QCoreApplication::sendEvent(view, &held);
            QTest::sendKeyEvent(QTest::KeyAction::Release, view, key.key, QString(), key.modifiers, -1);
            EXPECT_EQ(activated->count(), 2) << "a held key chooses once";
            EXPECT_EQ(model.item(1)->checkState(), Qt::Unchecked);
            EXPECT_EQ(finished.count(), 0);

            view->setCurrentIndex(QModelIndex());
            QTest::keyClick(view, Qt::Key_Return);
            EXPECT_EQ(activated->count(), 2);
            EXPECT_EQ(finished.count(), 1) << "no current row: Return is Finish";
        }
    }
}

// The row a list page opens on is current without the user's choosing it: Return there is
// the helper's Finish, as before the list took keys; Space chooses it.
TEST_F(HelperPagesTest, ReturnOnTheRowAListOpensOnIsFinish)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Space");
        PagesHelper helper(&window);
        QStandardItemModel model;
        for (const char* name : {"Lobby", "Hall"}) {
            auto* item = new QStandardItem(QString::fromLatin1(name));
            item->setData(QString::fromLatin1(name).toLower(), Qt::UserRole);
            model.appendRow(item);
        }
        auto* list = new HelperListPage(&helper);
        list->activatedRole = Qt::UserRole;
        list->setModel(&model);
        QSignalSpy activated(list, &HelperListPage::activated);
        list->setButtonMask(navigation(int(Nav::Finish) | int(Nav::Cancel)));
        helper.addPage(0, list);
        helper.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), list->view());
        list->view()->setCurrentIndex(model.index(0, 0));
        QSignalSpy finished(&helper, &QDialog::accepted);
        QTest::keyClick(list->view(), key);
        EXPECT_EQ(activated.count(), key == Qt::Key_Return ? 0 : 1);
        EXPECT_EQ(finished.count(), key == Qt::Key_Return ? 1 : 0);
    }
}

TEST_F(HelperPagesTest, AFilePageIsValidForAnExistingFileAndFeedsItsPreview)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("plan.png"));
    QFile(file).open(QIODevice::WriteOnly);
    PagesHelper helper(&window);
    auto* page = new HelperFileBrowserPage(&helper);
    page->setButtonMask(navigation(int(Nav::Next) | int(Nav::Cancel)));
    helper.addPage(0, page);
    helper.show();
    EXPECT_FALSE(page->isValid());
    EXPECT_FALSE(helper.nextButton()->isEnabled());
    QSignalSpy validity(page, &HelperPage::validityChanged);
    page->setFilePath(file);
    EXPECT_GE(validity.count(), 1);
    EXPECT_TRUE(page->isValid());
    EXPECT_TRUE(helper.nextButton()->isEnabled()) << "the helper follows the page's validity";
    EXPECT_EQ(page->selectedPath(), file);

    auto* preview = new CountingPreview;
    page->setPreviewWidget(preview);
    EXPECT_EQ(preview->paths, QStringList{file});
    page->setFilePath(folder.path());
    EXPECT_EQ(preview->paths.size(), 2);
    EXPECT_EQ(static_cast<QBoxLayout*>(page->layout())->indexOf(preview), 2);
    page->setPreviewWidget(preview);
    EXPECT_EQ(page->previewWidget(), preview);
    QPointer<CountingPreview> old(preview);
    page->setPreviewWidget(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

// A file page's disabled Next says what its path lacks for the kind of path it asks for.
TEST_F(HelperPagesTest, AFilePagesNextSaysWhatThePathLacks)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("plan.png"));
    QFile(file).open(QIODevice::WriteOnly);
    const QString missing = folder.filePath(QStringLiteral("gone.png"));
    PagesHelper helper(&window);
    auto* page = new HelperFileBrowserPage(&helper);
    page->setButtonMask(navigation(int(Nav::Next) | int(Nav::Cancel)));
    helper.addPage(0, page);
    helper.show();
    const QString noFile = QStringLiteral("There is no file at this path: choose an existing file.");
    struct Row
    {
        FilePathWidget::Mode mode;
        QString path;
        QString reason;
    };
    const Row rows[] = {
        {FilePathWidget::ExistingFile, QString(), QStringLiteral("Choose a file first.")},
        {FilePathWidget::ExistingFile, missing, noFile},
        {FilePathWidget::ExistingFile, folder.path(), noFile},
        {FilePathWidget::ExistingFile, file, QString()},
        {FilePathWidget::Folder, QString(), QStringLiteral("Choose a folder first.")},
        {FilePathWidget::Folder, file, QStringLiteral("There is no folder at this path: choose an existing folder.")},
        {FilePathWidget::Folder, folder.path(), QString()},
        {FilePathWidget::AnyFile, QString(), QStringLiteral("Enter a file name first.")},
        {FilePathWidget::AnyFile, missing, QString()},
    };
    for (const Row& row : rows) {
        page->setMode(row.mode);
        page->setFilePath(row.path);
        const std::string shown = std::to_string(int(row.mode)) + " " + row.path.toStdString();
        EXPECT_EQ(page->invalidReason(), row.reason) << shown;
        EXPECT_EQ(helper.nextButton()->isEnabled(), row.reason.isEmpty()) << shown;
        EXPECT_EQ(helper.nextButton()->toolTip(), row.reason) << shown;
    }
}

TEST_F(HelperPagesTest, TheDocumentPageShowsItsProvidersDocumentOnceEntered)
{
    PagesHelper helper(&window);
    StaticDocument document;
    auto* page = new HelperDocumentPage(&helper, &document);
    helper.addPage(0, page);
    EXPECT_EQ(document.loads, 0) << "nothing is read before the page is shown";
    helper.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(document.loads, 1);
    EXPECT_EQ(page->header()->titleLabel()->text(), QStringLiteral("Licence"));
    QTextBrowser* browser = page->textView()->browser();
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("kindly")));
    EXPECT_EQ(browser->frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(browser->openExternalLinks()) << "links go through the https check";
    EXPECT_FALSE(browser->openLinks());
    EXPECT_EQ(browser->palette().color(QPalette::Inactive, QPalette::Base).alpha(), 0);
}

TEST_F(HelperPagesTest, AProgressPageRunsItsTaskAfterItIsShownAndStopsWhenLeft)
{
    PagesHelper helper(&window);
    auto* start = new HelperInfoPage(&helper);
    start->setButtonMask(navigation(int(Nav::Next) | int(Nav::Cancel)));
    auto* progress = new HelperProgressPage(&helper);
    progress->flags |= HelperPage::SkipOnBack;
    progress->setButtonMask(navigation(int(Nav::Back) | int(Nav::Cancel)));
    auto* after = new HelperInfoPage(&helper);
    after->setButtonMask(navigation(int(Nav::Back) | int(Nav::Cancel)));
    helper.addPage(0, start);
    helper.addPage(1, progress);
    helper.addPage(2, after);
    helper.show();

    QSignalSpy complete(progress, &AbstractHelperProgressPage::complete);
    helper.showPage(1);
    EXPECT_EQ(complete.count(), 0) << "the work waits until the page is on show";
    QCoreApplication::processEvents();
    EXPECT_EQ(complete.count(), 1) << "an empty task completes at once";

    bool sawShown = false;
    progress->task = [&](ProgressHandler& handler) {
        sawShown = progress->isVisible();
        handler.beginStage(4, 0);
        handler.setText(QStringLiteral("Loading the library"));
        handler.advance(1);
        // The user cancels while the task waits.
        helper.backToPage(0);
        EXPECT_TRUE(handler.isCancelled());
    };
    helper.backToPage(0);
    helper.showPage(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sawShown);
    EXPECT_EQ(complete.count(), 1) << "a cancelled task does not complete";
    EXPECT_EQ(progress->header()->titleLabel()->text(), QStringLiteral("Loading the library"));

    int runs = 0;
    progress->task = [&](ProgressHandler&) { ++runs; };
    helper.showPage(1);
    helper.backToPage(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "a page left before its start runs nothing";

    helper.showPage(1);
    QCoreApplication::processEvents();
    helper.showPage(2);
    helper.back();
    EXPECT_EQ(helper.currentPage(), start) << "Back passes over the progress page";
}

TEST_F(HelperPagesTest, ThePageForwardsToItsHelperWhileItLives)
{
    auto helper = std::make_unique<PagesHelper>(&window);
    auto* page = new HelperInfoPage(helper.get());
    page->setButtonMask(navigation(int(Nav::Cancel)));
    helper->addPage(0, page);
    helper->show();
    EXPECT_TRUE(page->isCurrentPage());
    QTimer::singleShot(0, &window, [&] {
        auto* dialog = window.findChild<ZelvoMessageOverlayDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        dialog->reject();
    });
    EXPECT_FALSE(page->confirmDiscardChanges()) << "closed without Discard";
    EXPECT_EQ(QApplication::focusWidget(), helper->cancelButton()) << "the focus comes back to the helper";
    std::unique_ptr<FutureVariant> future = page->showMessageAsync(QStringLiteral("Done"), QStringLiteral("All set"),
                                                                   QStringLiteral("OK"));
    ASSERT_NE(future, nullptr);
    QSignalSpy ready(future.get(), &FutureVariant::variantReady);
    auto* dialog = window.findChild<ZelvoMessageOverlayDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->accept();
    EXPECT_EQ(ready.count(), 1);
    future.reset();

    auto* orphan = new HelperInfoPage(helper.get());
    orphan->setParent(nullptr);
    std::unique_ptr<HelperInfoPage> keep(orphan);
    helper.reset();
    EXPECT_FALSE(orphan->isCurrentPage());
    EXPECT_TRUE(orphan->confirmDiscardChanges()) << "no helper, nothing to keep";
    EXPECT_FALSE(orphan->execDialog(QStringLiteral("t"), QStringLiteral("x"), {}).isValid());
    EXPECT_EQ(orphan->showMessageAsync(QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("OK")), nullptr);
}

TEST(HelperLoginWidget, EntriesSignalsAndTheErrorLine)
{
    HelperLoginWidget login;
    login.resize(320, 240);
    ASSERT_TRUE(kit_test::showActive(&login));
    QSignalSpy username(&login, &HelperLoginWidget::usernameChanged);
    QSignalSpy password(&login, &HelperLoginWidget::passwordChanged);
    QSignalSpy activated(&login, &HelperLoginWidget::activated);
    login.setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ana"));
    EXPECT_EQ(login.username(), QStringLiteral("ana"));
    EXPECT_EQ(username.count(), 3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("pw"));
    EXPECT_EQ(login.password(), QStringLiteral("pw"));
    EXPECT_EQ(password.count(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(activated.count(), 1);

    EXPECT_TRUE(login.errorLabel()->isHidden());
    login.setErrorText(QStringLiteral("The user name or password is wrong."));
    EXPECT_TRUE(login.errorLabel()->isVisible());
    login.setErrorText(QString());
    EXPECT_TRUE(login.errorLabel()->isHidden());

    login.focusUsername();
    EXPECT_EQ(QApplication::focusWidget(), login.usernameEdit());
    EXPECT_EQ(login.usernameEdit()->selectedText(), QStringLiteral("ana"));
    login.clear();
    EXPECT_TRUE(login.username().isEmpty());
    EXPECT_TRUE(login.password().isEmpty());
}

TEST(CardLabel, IsNeverDrawnHovered)
{
    CardLabel label;
    label.setText(QStringLiteral("Canvas"));
    label.resize(200, 40);
    ASSERT_TRUE(kit_test::showActive(&label));
    QTest::mouseMove(&label, QPoint(20, 20));
    EXPECT_FALSE(label.filledCardStyle().state & QStyle::State_MouseOver);
    EXPECT_EQ(label.filledCardStyle().title, QStringLiteral("Canvas"));
    EXPECT_EQ(label.filledCardStyle().backgroundColour, label.palette().color(QPalette::Window));
}

} // namespace helper_pages_test
