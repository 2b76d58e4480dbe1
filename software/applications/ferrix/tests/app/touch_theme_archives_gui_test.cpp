// Touch themes delivered as archives, in the project's "themes" folder and in the installed
// themes folder, as a user meets them in the main window: the readable ones are offered by
// the touch-station helper, the project's own files stay where they were, and the helper
// names every archive it could not read.
#include <functional>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>

#include "appengine/theme_library.h"
#include "appengine/zelvo_state_machine.h"
#include "canvas/station_painter.h"
#include "helpers/touch_station/configure_touch_station_helper.h"
#include "helpers/touch_station/theme_models.h"
#include "helpers/touch_station/theme_pages.h"
#include "io/file_archive.h"
#include "io/project_folder_names.h"
#include "korvel_widgets/app/korvel_app.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "models/theme_library_model.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/running_app.h"
#include "tests/app/touch_station_gui_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"

namespace touch_theme_archives_gui_test {
namespace {

using namespace walkthrough_gui_driver;
using touch_station_gui_test::placeByClickAndDriveHelper;

const QUuid REZAR5_MODEL = QUuid::fromString(QStringLiteral("62CDCAC9-4AB5-4735-9FCE-38C456163194"));
const QUuid SHIPPED = QUuid::fromString(QStringLiteral("{0c1a7e5d-3b9f-4e2a-8d64-5f2b9a71c3e8}"));
const QUuid LAGOON = QUuid::fromString(QStringLiteral("{1a6e0c2d-0000-4000-8000-00000000a001}"));
const QUuid COAST = QUuid::fromString(QStringLiteral("{1a6e0c2d-0000-4000-8000-00000000a002}"));

// A theme archive of the kind: the shipped theme's resources under a manifest of its own.
void writeThemeArchive(const QString& path, int kind, const QUuid& uuid, const QString& name, const QString& rcc)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    FileArchive archive;
    ASSERT_TRUE(archive.open(FileArchive::Write, &file, kind));
    const QJsonObject manifest{{"uuid", uuid.toString(QUuid::WithoutBraces)}, {"name", name}, {"revision", 1}};
    ASSERT_TRUE(archive.addData(QJsonDocument(manifest).toJson(), QStringLiteral("theme.json")));
    ASSERT_TRUE(archive.addPath(rcc, QStringLiteral("theme.rcc")));
    ASSERT_TRUE(archive.close());
}

// A file that starts as an archive of the kind says and breaks off: a download cut short.
void writeDamagedArchive(const QString& path, const QByteArray& start)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(start + QByteArray(300, '\x5a'));
}

using TouchThemeArchivesGuiTest = WalkthroughWindowTest;

// A project opened with two theme archives in its "themes" folder, one readable and one
// cut short, while the installed themes folder holds the same: both readable themes are
// offered, the project's files are still there after opening, and the helper's Theme page
// names the two that could not be read and where they lie.
TEST_F(TouchThemeArchivesGuiTest, ReadableArchivesAreOfferedAndTheHelperNamesTheDamagedOnes)
{
    const ThemeInfo* shipped = engine().libraryServices().touchThemeLibrary()->findByUuid(SHIPPED);
    ASSERT_NE(shipped, nullptr) << "installed beside the program";
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString rcc = scratch.filePath(QStringLiteral("theme.rcc"));
    ASSERT_TRUE(QFile::copy(shipped->path + QStringLiteral("/theme.rcc"), rcc));

    // The installed themes folder: the shipped theme's folder, a packed theme and a damaged one.
    const QString installed = scratch.filePath(QStringLiteral("installed"));
    ASSERT_TRUE(QDir().mkpath(installed + QStringLiteral("/clarity")));
    for (const QString& name : QDir(shipped->path).entryList(QDir::Files))
        ASSERT_TRUE(
            QFile::copy(shipped->path + QLatin1Char('/') + name, installed + QStringLiteral("/clarity/") + name));
    writeThemeArchive(installed + QStringLiteral("/coast.zip"), FileArchive::Zip, COAST, QStringLiteral("Coast"), rcc);
    writeDamagedArchive(installed + QStringLiteral("/broken.tar.gz"), QByteArray("\x1f\x8b\x08\x00", 4));
    engine().setInstalledThemesFolder(installed);
    const auto installedAgain = qScopeGuard([] { engine().setInstalledThemesFolder(QString()); });

    // The project's own: a packed theme and one cut short, where the project keeps its themes.
    const auto projectThemesFolder = [] {
        return app().workingFolderPath() + QLatin1Char('/') + QLatin1String(ProjectFolderNames::themesFolderName);
    };
    QString projectThemes = projectThemesFolder();
    writeThemeArchive(projectThemes + QStringLiteral("/lagoon.tar.gz"), FileArchive::TarGzip, LAGOON,
                      QStringLiteral("Lagoon"), rcc);
    writeDamagedArchive(projectThemes + QStringLiteral("/torn.zip"), QByteArray("PK\x03\x04", 4));
    if (HasFatalFailure())
        return;

    // Saved, closed and opened again with File, Open...
    const QString file = scratch.filePath(QStringLiteral("lagoon.vnproj"));
    main_window_test::FileDialogsAnswered dialogs(file);
    main_window_test::saveCloseAndOpenAgain();
    EXPECT_TRUE(dialogs.boxes.isEmpty()) << dialogs.boxes.join(QLatin1Char('\n')).toStdString();
    if (HasFatalFailure())
        return;

    // Saved under a name, the project lives in a working folder of that name.
    projectThemes = projectThemesFolder();
    const ThemeLibrary& library = *engine().libraryServices().touchThemeLibrary();
    const std::pair<QUuid, const char*> offered[] = {{LAGOON, "Lagoon"}, {COAST, "Coast"}, {SHIPPED, "Clarity"}};
    for (const auto& [uuid, name] : offered) {
        const ThemeInfo* theme = library.findByUuid(uuid);
        ASSERT_NE(theme, nullptr) << name;
        EXPECT_EQ(theme->name, QLatin1String(name));
        EXPECT_TRUE(engine().libraryServices().themeLibraryModel()->indexOfTheme(uuid).isValid()) << name;
    }
    const QString unpacked = app().workingFolderPath() + QLatin1Char('/')
                             + QLatin1String(ProjectFolderNames::unpackedThemesFolderName);
    EXPECT_TRUE(library.findByUuid(LAGOON)->path.startsWith(unpacked + QLatin1Char('/')))
        << library.findByUuid(LAGOON)->path.toStdString();
    EXPECT_TRUE(QFileInfo(projectThemes + QStringLiteral("/lagoon.tar.gz")).isFile())
        << "unpacking left the project's own themes alone";
    EXPECT_TRUE(QFileInfo(projectThemes + QStringLiteral("/torn.zip")).isFile());
    ASSERT_EQ(library.unreadableThemes().size(), 2u);

    // A panel placed on the plan opens the helper on its Theme page, in a window of either size.
    installConfigureTouchStationHelper(engine().serviceBundles(), &window());
    const QSize windowSize = window().size();
    const auto sizeAgain = qScopeGuard([windowSize] { window().resize(windowSize); });
    for (const QSize size : {QSize(1024, 768), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        window().resize(size);
        QCoreApplication::processEvents();
        bool checked = false;
        placeByClickAndDriveHelper(REZAR5_MODEL, [&](ConfigureTouchStationHelper* shown) {
            QPointer<ConfigureTouchStationHelper> helper = shown;
            ASSERT_EQ(helper->currentPageId().value_or(-1), ConfigureTouchStationHelper::ThemePage);
            QLabel* message = helper->themePage()->findChild<QLabel*>(QStringLiteral("unreadableThemesLabel"));
            ASSERT_NE(message, nullptr);
            EXPECT_TRUE(message->isVisible());
            const QStringList lines = message->text().split(QLatin1Char('\n'));
            ASSERT_EQ(lines.size(), 2) << message->text().toStdString();
            EXPECT_EQ(lines[0], QStringLiteral("The theme \"torn.zip\" in the project's themes folder could not be "
                                               "read and is not offered: the archive is damaged, too large or of an "
                                               "unknown kind."));
            EXPECT_EQ(lines[1], QStringLiteral("The theme \"broken.tar.gz\" in the installed themes folder could not "
                                               "be read and is not offered: the archive is damaged, too large or of "
                                               "an unknown kind."));
            EXPECT_EQ(engine().libraryServices().themeLibraryModel()->rowCount(), 3)
                << "the readable themes are offered";
            const QRect shownPart = message->visibleRegion().boundingRect();
            EXPECT_EQ(shownPart.size(), message->size()) << "the message is shown whole";
            korvel::test::saveReviewPicture(
                helper.data(), kit_test::pictureName(QStringLiteral("touch_helper_unreadable_themes_%1")
                                                         .arg(size.width()),
                                                     QStringLiteral("window")));
            checked = true;
        });
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(checked) << "the helper opened";
    }

    // Closed, the unpacked archives go with the project.
    running_app::deselectAndCloseProject();
    deliverPosted();
    EXPECT_FALSE(QFileInfo::exists(unpacked + QStringLiteral("/themes")));
    EXPECT_TRUE(library.unreadableThemes().empty());
    engine().setInstalledThemesFolder(QString());
    ASSERT_TRUE(app().onNewProject());
    deliverPosted();
}

} // namespace
} // namespace touch_theme_archives_gui_test
