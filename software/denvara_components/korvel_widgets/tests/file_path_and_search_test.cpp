/*
 * Tests a path field with a browse button and a search field through real key events, actions and
 * signals. The path field's dialog never opens: a subclass records how it was set up and answers
 * from a function the test supplies. Both fixtures show a window and wait until it is active,
 * because focus and key handling depend on that.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QShortcut>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include "input_test_support.h"
#include "korvel_widgets/input/file_path_widget.h"
#include "korvel_widgets/input/search_field.h"
#include "review_pictures.h"

namespace path_search_test {

using input_test::sendKey;

// A path field whose browse dialog is answered by the test instead of a user.
class ScriptedPathWidget : public FilePathWidget
{
public:
    using FilePathWidget::FilePathWidget;
    // Left unset, it makes the dialog count as cancelled. A function set here can select files on
    // the dialog before returning its result.
    std::function<int(QFileDialog*)> answer;
    QString seenDirectory;
    QStringList seenSelection;
    // Starts at a mode the browsing test never expects, so its checks cannot pass without a dialog
    // having run.
    QFileDialog::FileMode seenMode = QFileDialog::AnyFile;

protected:
    int runDialog(QFileDialog* dialog) override
    {
        // The state is recorded before the answer runs, because the answer may select a file
        // itself and hide what the field had preselected.
        seenDirectory = dialog->directory().absolutePath();
        seenSelection = dialog->selectedFiles();
        seenMode = dialog->fileMode();
        return answer ? answer(dialog) : QDialog::Rejected;
    }
};

// The window is declared before the field that it owns as a child, and the temporary folder with
// its file lasts as long as the test.
struct PathFixture : ::testing::Test
{
    QTemporaryDir dir;
    QWidget window;
    ScriptedPathWidget* field = new ScriptedPathWidget(&window);
    QString file;

    PathFixture()
    {
        file = dir.filePath(QStringLiteral("show.xml"));
        QFile out(file);
        // EXPECT is used because the fatal ASSERT macros return from the function, which a
        // constructor does not allow. The file stays empty; the tests need only its existence.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        field->resize(260, field->sizeHint().height());
        window.resize(280, 40);
        window.show();
        window.activateWindow();
        // hasFocus() is true only in the active window, so the focus check would fail without this
        // wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

TEST_F(PathFixture, SetFilePathEmitsOnceForANewTextAndFocusesTheField)
{
    QSignalSpy changed(field, &FilePathWidget::filePathChanged);
    // The field is already empty, so this is no change; the same rule keeps the repeated path
    // below silent.
    field->setFilePath(QString());
    EXPECT_EQ(changed.count(), 0);
    field->setFilePath(file);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), file);
    EXPECT_TRUE(field->lineEdit()->hasFocus());
    // The whole path is selected, so typing straight afterwards would replace it.
    EXPECT_EQ(field->lineEdit()->selectedText(), file);
    field->setFilePath(file);
    EXPECT_EQ(changed.count(), 1);

    // Typing is a change too.
    field->lineEdit()->setText(QStringLiteral("x"));
    EXPECT_EQ(changed.count(), 2);
    korvel::test::saveReviewPicture(&window, QStringLiteral("file_path_widget"));
}

// ExistingFile is the initial mode, so setting it again emits nothing. A real change of mode emits
// the unchanged path, because a path that was valid for a file may not be valid for a folder.
TEST_F(PathFixture, ModeChangesThePlaceholderAndAsksForARecheck)
{
    field->setFilePath(file);
    EXPECT_EQ(field->lineEdit()->placeholderText(), QStringLiteral("Select a file..."));
    QSignalSpy changed(field, &FilePathWidget::filePathChanged);
    field->setMode(FilePathWidget::ExistingFile);
    EXPECT_EQ(changed.count(), 0);
    field->setMode(FilePathWidget::Folder);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), file);
    EXPECT_EQ(field->lineEdit()->placeholderText(), QStringLiteral("Select a folder..."));
    EXPECT_EQ(field->browseAction()->toolTip(), QStringLiteral("Browse..."));
}

TEST_F(PathFixture, ValidatePathFollowsTheMode)
{
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/out.xml"));
    struct Case
    {
        FilePathWidget::Mode mode;
        QString path;
        bool valid;
    };
    // AnyFile accepts a path whose folders do not exist and turns down only the empty one. The
    // other two modes need something of the matching kind on disk: an existing file fails as a
    // folder, and a folder fails as a file.
    const Case cases[] = {
        {FilePathWidget::ExistingFile, file, true},     {FilePathWidget::ExistingFile, dir.path(), false},
        {FilePathWidget::ExistingFile, missing, false}, {FilePathWidget::Folder, dir.path(), true},
        {FilePathWidget::Folder, file, false},          {FilePathWidget::AnyFile, missing, true},
        {FilePathWidget::AnyFile, QString(), false},
    };
    for (const Case& c : cases) {
        field->setMode(c.mode);
        field->lineEdit()->setText(c.path);
        EXPECT_EQ(field->validatePath(), c.valid) << c.mode << " " << c.path.toStdString();
    }
}

TEST_F(PathFixture, BrowsingStartsAtTheDefaultOrTheFileAndCancelChangesNothing)
{
    field->setDefaultPath(dir.path());
    QSignalSpy changed(field, &FilePathWidget::filePathChanged);
    // No answer is set yet, so this run is cancelled; the directory and mode it recorded can be
    // checked all the same.
    field->browseAction()->trigger();
    EXPECT_EQ(field->seenDirectory, QDir(dir.path()).absolutePath());
    EXPECT_EQ(field->seenMode, QFileDialog::ExistingFile);
    EXPECT_EQ(changed.count(), 0);

    // Stands in for a user who picks the file and confirms. It stays in place for the next run,
    // which therefore chooses the same file again.
    field->answer = [this](QFileDialog* dialog) {
        dialog->selectFile(file);
        return int(QDialog::Accepted);
    };
    field->browseAction()->trigger();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(field->path(), file);

    // With the file in the field the dialog opens in its folder with the file selected;
    // choosing the same file again emits nothing.
    field->browseAction()->trigger();
    EXPECT_EQ(field->seenSelection, QStringList{file});
    EXPECT_EQ(changed.count(), 1);

    field->setMode(FilePathWidget::Folder);
    // Clearing the function makes the dialog cancel again, so the file path survives in folder
    // mode.
    field->answer = nullptr;
    field->browseAction()->trigger();
    EXPECT_EQ(field->seenMode, QFileDialog::Directory);
    EXPECT_EQ(field->path(), file);
}

struct SearchFixture : ::testing::Test
{
    QDialog dialog;
    SearchField* field = new SearchField(&dialog);
    QLineEdit* other = new QLineEdit(&dialog);
    int undoShortcuts = 0;

    SearchFixture()
    {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(field);
        layout->addWidget(other);
        // This shortcut covers the whole dialog. A line edit normally claims the undo keys for
        // itself, so the counter rises only if the search field lets them pass.
        auto* undo = new QShortcut(QKeySequence::Undo, &dialog);
        QObject::connect(undo, &QShortcut::activated, [this] { ++undoShortcuts; });
        dialog.resize(240, 80);
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        field->setFocus();
    }
};

// The first Escape is used up by clearing the text. The second finds the field empty and reaches
// the dialog, where QDialog treats it as a reject and hides.
TEST_F(SearchFixture, EscapeClearsTextAndOnlyAnEmptyFieldLetsTheDialogClose)
{
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Search"));
    QTest::keyClicks(field, QStringLiteral("lamp"));
    EXPECT_EQ(field->text(), QStringLiteral("lamp"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SearchFixture, UpAndDownGoToTheOwnerAndUndoToTheApplication)
{
    QSignalSpy up(field, &SearchField::upPressed);
    QSignalSpy down(field, &SearchField::downPressed);
    QTest::keyClicks(field, QStringLiteral("abc"));
    // Position 1 of 3 is neither end of the text, so a cursor jump to the start or the end would
    // show.
    field->setCursorPosition(1);
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(up.count(), 1);
    EXPECT_EQ(down.count(), 1);
    EXPECT_EQ(field->cursorPosition(), 1);

    QTest::keySequence(field, QKeySequence(QKeySequence::Undo));
    EXPECT_EQ(undoShortcuts, 1);
    // The typed text is still there, so the field did not perform an undo of its own alongside the
    // shortcut.
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
}

TEST_F(SearchFixture, IconSitsBeforeTheTextInsideTheFrame)
{
    ASSERT_FALSE(field->icon().isNull());
    const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
    // The left margin keeps typed text clear of the icon. An icon 16 wide in a frame of 2 would
    // need 16 + 2 + 3 = 21.
    EXPECT_EQ(field->textMargins().left(), field->icon().width() + frame + 3);
    EXPECT_GE(field->minimumSizeHint().height(), field->icon().height() + 2 * frame);
    // Moves the focus away before the grab, so the field's text cursor cannot darken a pixel and
    // pass for the icon.
    other->setFocus();
    const QImage image = field->grab().toImage();
    korvel::test::saveReviewPicture(field, QStringLiteral("search_field"));
    // The ring of the magnifier glass is grey where the empty field is otherwise white.
    const int top = (field->height() - field->icon().height()) / 2;
    bool grey = false;
    // Scans one row across the icon, 6/16 of the way down, which is 6 pixels for an icon 16 high.
    // White has a grey level of 255, so a single pixel below 200 shows that the icon was painted.
    for (int x = frame + 3; x < frame + 3 + field->icon().width(); ++x)
        if (qGray(image.pixel(x, top + 6 * field->icon().height() / 16)) < 200)
            grey = true;
    EXPECT_TRUE(grey);
}

} // namespace path_search_test
