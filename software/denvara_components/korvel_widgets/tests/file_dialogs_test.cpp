/*
 * Checks the save, open and overwrite dialogs without a user, and the way paths wrap in message
 * text. The test application queues file and message box answers beforehand, and the dialog
 * functions consume them while they run and leave their requests and boxes for inspection. The
 * last chosen path lives in the versioned settings under one key, which ties the tests together
 * unless it is cleared. The wrapping tests lay text out with QTextLayout and look at where each
 * line starts.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextLayout>

#include "korvel_widgets/dialogs/file_dialogs.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "test_app.h"

namespace widgets_test {
namespace {

const QString DialogKey = QStringLiteral("dialogs_test/Last");

class FileDialogsTest : public ::testing::Test
{
protected:
    // The fatal check keeps the test body from running without a temporary folder. The key is
    // removed here as well as in TearDown(), so a path left by an earlier run cannot set the start
    // location.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        testApp().reset(testApp().root);
        VersionedSettings::instance().remove(DialogKey, true);
    }
    void TearDown() override { VersionedSettings::instance().remove(DialogKey, true); }

    QString save(const QString& answer, unsigned flags = Korvel::AskBeforeOverwrite | Korvel::RemoveExistingFile,
                 int* result = nullptr)
    {
        // The answer has to be queued before the call, because getSaveFileName() runs the dialog
        // and returns only when it is done.
        testApp().fileAnswers.push_back(answer);
        return Korvel::getSaveFileName(nullptr, QStringLiteral("Caption"), QStringLiteral("Projects"),
                                       QStringLiteral("vnproj"), QString(), location(), flags, result);
    }

    // The Documents folder is the fallback; a path stored under the key takes precedence over it.
    Korvel::FileDialogLocation location() const
    {
        return {DialogKey, QStandardPaths::DocumentsLocation, QString()};
    }

    // Only builds the name; the file exists only if a test creates it.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(FileDialogsTest, SavePathGetsACleanNameAndTheExtension)
{
    struct Row
    {
        const char* answer;
        const char* expected;
    };
    // The extension is compared with case, so Hall.VNPROJ gets a second one. In Ha|ll? the
    // characters | and ? each become an underscore before the extension is added, giving
    // Ha_ll_.vnproj.
    const Row rows[] = {
        {"Hall", "Hall.vnproj"},
        {"Hall.vnproj", "Hall.vnproj"},
        {"Hall.VNPROJ", "Hall.VNPROJ.vnproj"},
        {"Ha|ll?", "Ha_ll_.vnproj"},
    };
    for (const Row& row : rows) {
        // Reset for each row so that a code written for the previous row cannot satisfy the check.
        int result = -1;
        const QString chosen = save(path(QString::fromLatin1(row.answer)), Korvel::AskBeforeOverwrite, &result);
        EXPECT_EQ(chosen, path(QString::fromLatin1(row.expected))) << row.answer;
        EXPECT_EQ(result, Korvel::SaveFileChosen) << row.answer;
    }
    EXPECT_EQ(testApp().fileRequests.back().filter, QStringLiteral("Projects (*.vnproj)"));
    // The settings keep the finished path of the last row, with the name cleaned and the extension
    // added, not the text the dialog returned.
    EXPECT_EQ(VersionedSettings::instance().value(DialogKey).toString(), path(QStringLiteral("Ha_ll_.vnproj")));
}

// An empty answer stands for a cancelled dialog. The caller gets an empty path, and the code tells
// this apart from a declined overwrite, which returns an empty path too.
TEST_F(FileDialogsTest, CancelledDialogGivesCodeTwo)
{
    int result = -1;
    EXPECT_TRUE(save(QString(), Korvel::AskBeforeOverwrite, &result).isEmpty());
    EXPECT_EQ(result, Korvel::SaveFileCancelled);
}

// Goes through the same file three times: declined, overwritten but kept, then overwritten and
// removed. The removal must come last because the earlier passes need the file to be there.
TEST_F(FileDialogsTest, ExistingFileAsksBeforeOverwriting)
{
    const QString existing = path(QStringLiteral("Hall.vnproj"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Closed before the dialogs run, since an open handle can block the later removal on Windows.
    file.close();

    int result = -1;
    testApp().boxAnswers.push_back({QMessageBox::Cancel, QString()});
    EXPECT_TRUE(save(existing, Korvel::AskBeforeOverwrite | Korvel::RemoveExistingFile, &result).isEmpty());
    EXPECT_EQ(result, Korvel::SaveFileOverwriteDeclined);
    EXPECT_EQ(VersionedSettings::instance().value(DialogKey).toString(), existing) << "remembered before the question";
    ASSERT_EQ(testApp().shownBoxes.size(), 1u);
    EXPECT_EQ(testApp().shownBoxes[0].title, QStringLiteral("Overwrite"));
    // The expected text is built with unbrokenPath() too, because the invisible characters it adds
    // make the plain path compare unequal.
    EXPECT_EQ(testApp().shownBoxes[0].text, Korvel::unbrokenPath(existing) + QStringLiteral(" already exists."));
    EXPECT_TRUE(QFileInfo::exists(existing));

    testApp().boxAnswers.push_back({QMessageBox::NoButton, QStringLiteral("Overwrite")});
    EXPECT_EQ(save(existing, Korvel::AskBeforeOverwrite, &result), existing);
    EXPECT_TRUE(QFileInfo::exists(existing)) << "without bit 1 the file stays";

    // With the removal flag the old file is already gone when the path is returned, so a caller
    // that then fails to write has no old content left.
    testApp().boxAnswers.push_back({QMessageBox::NoButton, QStringLiteral("Overwrite")});
    EXPECT_EQ(save(existing, Korvel::AskBeforeOverwrite | Korvel::RemoveExistingFile, &result), existing);
    EXPECT_EQ(result, Korvel::SaveFileChosen);
    EXPECT_FALSE(QFileInfo::exists(existing));
}

TEST_F(FileDialogsTest, AskOverwriteOffersSkipOnlyWhenAsked)
{
    std::vector<int> buttonCounts;
    // Replaces the shared runner with one that notes the number of buttons and clicks Skip if it
    // is offered. Without Skip nothing is clicked, and the first call below comes back as a
    // cancel: two buttons, then three.
    Korvel::setMessageBoxRunner([&](QMessageBox& box) {
        buttonCounts.push_back(int(box.buttons().size()));
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == QStringLiteral("Skip"))
                button->click();
        }
    });
    EXPECT_EQ(Korvel::askOverwrite(QStringLiteral("/p/x"), false, nullptr), Korvel::CancelOverwrite);
    EXPECT_EQ(Korvel::askOverwrite(QStringLiteral("/p/x"), true, nullptr), Korvel::Skip);
    EXPECT_EQ(buttonCounts, (std::vector<int>{2, 3}));
    // The lambda refers to the local buttonCounts, so the usual runners must be back before this
    // test returns; a later box would otherwise write to a vector that no longer exists.
    testApp().installDialogRunners();
}

TEST_F(FileDialogsTest, LastLocationFallsBackToTheStandardFolder)
{
    // An empty key means there is no stored path to look up, which forces the fallback: the
    // standard folder with the subfolder appended.
    Korvel::FileDialogLocation none{QString(), QStandardPaths::DocumentsLocation, QStringLiteral("korvel_test_sub")};
    const QString fallback = Korvel::lastFileDialogLocation(none, true);
    EXPECT_EQ(fallback, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                            QStringLiteral("/korvel_test_sub"));
    EXPECT_TRUE(QFileInfo(fallback).isDir()) << "the fallback folder is created";
    // The subfolder was created inside the Documents location, outside the temporary folder, so it
    // has to be removed by hand.
    QDir(fallback).removeRecursively();

    const QString existing = path(QStringLiteral("Hall.vnproj"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    VersionedSettings::instance().setValue(DialogKey, existing);
    EXPECT_EQ(Korvel::lastFileDialogLocation(location(), false), existing);
    // The flag asks for a folder, so the stored file is cut back to its directory; without the
    // flag the file itself is returned.
    EXPECT_EQ(Korvel::lastFileDialogLocation(location(), true), m_dir.path());
    // Neither the file nor its folder has been created. The missing file name is dropped and the
    // folder part is still returned, which is also where the open dialog starts below.
    VersionedSettings::instance().setValue(DialogKey, path(QStringLiteral("gone/Missing.vnproj")));
    EXPECT_EQ(Korvel::lastFileDialogLocation(location(), false), path(QStringLiteral("gone")));

    testApp().fileAnswers.push_back(existing);
    EXPECT_EQ(Korvel::getOpenFileName(nullptr, location(), QString(), QStringLiteral("Open"), QString()), existing);
    EXPECT_EQ(testApp().fileRequests.back().start, path(QStringLiteral("gone")));
    EXPECT_EQ(VersionedSettings::instance().value(DialogKey).toString(), existing);
}

} // namespace
} // namespace widgets_test

namespace {

// The lines `text` takes at `width` in the application's font, by where each starts.
QList<int> lineStarts(const QString& text, qreal width, QList<qreal>* widths = nullptr)
{
    QTextLayout layout(text, QApplication::font());
    QTextOption option;
    // WordWrap breaks only where the text allows it. A run without such a place overflows the
    // width instead of being split, and the width check further down relies on that.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<int> starts;
    // Setting the width decides how much text a line takes, so it must come before the start and
    // width are read and before the next line is created. An invalid line marks the end of the
    // text.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts << line.textStart();
        if (widths)
            *widths << line.naturalTextWidth();
    }
    layout.endLayout();
    return starts;
}

// What a held path reads as: the path itself.
QString readAs(QString held)
{
    // Undoes what holding a path adds: word joiners and zero-width spaces are dropped, and
    // no-break spaces become ordinary ones.
    held.remove(QChar(0x2060));
    held.remove(QChar(0x200b));
    held.replace(QChar(0x00a0), QLatin1Char(' '));
    return held;
}

} // namespace

// A path in a message's text wraps as one word: a line too narrow for the sentence breaks
// before the path (at the space that leads it), never after the path's first slash, at a
// hyphen or at a space inside it; the text reads the same.
TEST(UnbrokenPathTest, AWrappedLineBreaksBeforeThePathNeverInsideIt)
{
    const QString paths[] = {
        QStringLiteral("/tmp/site-plans/Hall.vnproj"),
        QStringLiteral("/home/user/My Plans/Lobby - copy.vnproj"),
    };
    const QFontMetricsF metrics(QApplication::font());
    for (const QString& path : paths) {
        const QString held = Korvel::unbrokenPath(path);
        EXPECT_EQ(readAs(held), QDir::toNativeSeparators(path)) << "the same text";

        const QString text = QStringLiteral("Failed to open the project: ") + held;
        // Room for the sentence and part of the path: a line that may break inside the path
        // does so there.
        const QList<int> starts =
            lineStarts(text, metrics.horizontalAdvance(QStringLiteral("Failed to open the project: /tmp/")));
        // The held path ends the text, so its start is the difference in length: 28, the length of
        // the sentence before it.
        const int pathStart = int(text.size() - held.size());
        // A line may start at 0, at 28 or beyond the path. A break within the sentence would fail
        // as well, which is why the width has to hold all of it.
        for (const int start : starts)
            EXPECT_TRUE(start <= 0 || start == pathStart || start > pathStart + held.size() - 1)
                << path.toStdString() << ": a line starts at " << start << " inside the path at " << pathStart;
        // Without this check a text that never wrapped would pass the loop above.
        EXPECT_TRUE(starts.contains(pathStart)) << path.toStdString() << ": the path starts a line";
    }
}

// A path longer than a message's line on a small screen, held whole, would run past the
// box's edge and be cut off: it breaks after a separator past its first, never at a hyphen
// or a space, and no line is wider than the box; the text reads the same.
TEST(UnbrokenPathTest, APathLongerThanALineBreaksAfterItsSeparators)
{
    const QString path = QStringLiteral("/tmp/ferrix_app_tests-LQzCzc/tmp/Vantix-CvIPrk/site plans/Hall.vnproj");
    const QString held = Korvel::unbrokenPath(path);
    EXPECT_EQ(readAs(held), QDir::toNativeSeparators(path));
    const QString text = QStringLiteral("The folder ") + held + QStringLiteral(" could not be written.");
    const QFontMetricsF metrics(QApplication::font());
    const qreal width = metrics.horizontalAdvance(QStringLiteral("The folder /tmp/ferrix_app_tests-LQzCzc/"));
    QList<qreal> widths;
    const QList<int> starts = lineStarts(text, width, &widths);
    const int pathStart = int(QStringLiteral("The folder ").size());
    // More than two lines means that at least one break falls inside the path, so the loop below
    // has something to examine.
    ASSERT_GT(starts.size(), 2) << "the path breaks";
    for (int i = 0; i < starts.size(); ++i) {
        // This fails if the path is held whole, because the unbreakable run would stick out past
        // the width.
        EXPECT_LE(widths[i], width) << "line " << i << " is cut off";
        const int start = starts[i];
        // Skips the line that opens the text, one that opens with the path and those in the words
        // after it. What remains starts after position 11, so reading the character before it
        // stays in range.
        if (start <= pathStart || start >= pathStart + held.size())
            continue;
        // The character ending the previous line has to be the zero-width space; a hyphen or a
        // space here would mean that the path broke somewhere else.
        const QChar before = text[start - 1];
        EXPECT_EQ(before, QChar(0x200b)) << "a line starts at " << start << " after '" << QString(before).toStdString()
                                         << "'";
        EXPECT_GT(start, pathStart + int(QStringLiteral("/tmp/").size())) << "not at the first slash";
    }
}
