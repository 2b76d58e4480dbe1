#include <gtest/gtest.h>

#include <functional>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtQuick/QQuickItem>

#include "appengine/theme_library.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_context_manager.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "canvas/zelvo_plan_items.h"
#include "canvas/zelvo_plan_scene.h"
#include "korvel_widgets/app/korvel_app.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "os/file_system/file_system.h"
#include "output/remote_device.h"
#include "property_models/engine_property_models.h"
#include "property_models/station_property_model.h"
#include "ru_dev/operations/space_operations.h"
#include "stations/touch_station.h"
#include "tags/tag_set_kinds.h"
#include "tests/app/running_app.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/archive_access.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "canvas/station_painter.h"
#include "helpers/touch_station/configure_touch_station_helper.h"
#include "helpers/touch_station/page_template_models.h"
#include "helpers/touch_station/project_pages_pages.h"
#include "helpers/touch_station/station_pages_preview.h"
#include "helpers/touch_station/theme_models.h"
#include "helpers/touch_station/theme_pages.h"
#include "helpers/touch_station/touch_item_delegates.h"
#include "helpers/touch_station/fixture_pages_page.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "widgets/properties/station_property_widget.h"
#include "korvel_widgets/input/file_path_widget.h"
#include <QtGui/QImage>
#include "helpers/touch_station/station_settings_page.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QTreeView>
#include "helpers/touch_station/welcome_options_page.h"
#include "widgets/password_edit_widget.h"
#include "widgets/switch_control.h"
#include "property_models/touch_station_property_model.h"
#include "appengine/style/zelvo_style.h"
#include "tags/tag_set.h"
#include "tests/app/date_time_edit_rows.h"
#include "widgets/zelvo_segmented_control.h"
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include "models/theme_library_model.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/touch_station_gui_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "touch/touch_panel_constants.h"
#include "widgets/stations/device_simulation_view.h"
#include "widgets/stations/offscreen_device_window_driver.h"
#include "widgets/stations/station_simulation_manager.h"
#include "widgets/stations/station_simulation_widget.h"
#include "appengine/app_engine.h"
#include <QtTest/QSignalSpy>

namespace touch_station_helper_gui_test {
namespace {

using namespace walkthrough_gui_driver;
using touch_station_gui_test::editInterface;
using touch_station_gui_test::placeByClickAndDriveHelper;
using touch_station_gui_test::selectPanelAndFindEditButton;
using touch_station_gui_test::whenTouchStationHelperShows;

const QUuid REZAR5 = QUuid::fromString(QStringLiteral("62CDCAC9-4AB5-4735-9FCE-38C456163194"));
const QUuid SHIPPED_THEME(QStringLiteral("{0c1a7e5d-3b9f-4e2a-8d64-5f2b9a71c3e8}"));

using TouchStationHelperGuiTest = WalkthroughWindowTest;

// A Rezar 5 placed on the plan opens the station helper, whose Theme page shows the theme
// that ships with the program and whose Skin page offers its two skins.
TEST_F(TouchStationHelperGuiTest, APlacedPanelIsOfferedTheShippedThemeAndItsSkins)
{
    ASSERT_TRUE(engine().libraryServices().touchThemeLibrary()->contains(
        SHIPPED_THEME)) << "installed beside the program";
    // The main window installs the hook when it is made; a window another test made and
    // closed over the same engine took it away with it.
    installConfigureTouchStationHelper(engine().serviceBundles(), &window());
    // A plain click places one device and opens the helper.
    bool checked = false;
    placeByClickAndDriveHelper(REZAR5, [&](ConfigureTouchStationHelper* shown) {
        QPointer<ConfigureTouchStationHelper> helper = shown;
        ASSERT_EQ(helper->currentPageId().value_or(-1), ConfigureTouchStationHelper::ThemePage);
        PreviewStationWidget* themes = helper->themePage()->carousel();
        EXPECT_EQ(themes->currentIndex().data(ThemeLibraryModel::NameRole).toString(), QStringLiteral("Clarity"));
        EXPECT_EQ(helper->themeCoordinator()->currentThemeId(), SHIPPED_THEME);
        EXPECT_FALSE(helper->themeCoordinator()->themesDiffer()) << "one new station";
        saveForReview(QStringLiteral("touch_helper_shipped_theme"));
        QTest::mouseClick(helper->nextButton(), Qt::LeftButton);
        ASSERT_EQ(helper->currentPageId().value_or(-1), ConfigureTouchStationHelper::SkinPage);
        PreviewStationWidget* skins = helper->skinPage()->defaultSkins()->carousel();
        const QModelIndex theme = engine().libraryServices().themeLibraryModel()->indexOfTheme(SHIPPED_THEME);
        EXPECT_EQ(engine().libraryServices().themeLibraryModel()->rowCount(theme), 2);
        EXPECT_EQ(skins->currentIndex().data(ThemeLibraryModel::NameRole).toString(), QStringLiteral("Light"));
        skins->nextAction()->trigger();
        EXPECT_EQ(skins->currentIndex().data(ThemeLibraryModel::NameRole).toString(), QStringLiteral("Dark"));
        saveForReview(QStringLiteral("touch_helper_shipped_skins"));
        checked = true;
    });
    EXPECT_TRUE(checked) << "the helper opened";
}

// The project's own copy of the shipped theme, under another UUID and name, in the
// "themes" folder of its working folder, where the project file carries it.
void writeProjectTheme(const QUuid& uuid, const QString& name, int revision)
{
    const ThemeInfo* shipped = engine().libraryServices().touchThemeLibrary()->findByUuid(SHIPPED_THEME);
    ASSERT_NE(shipped, nullptr);
    const QString folder = app().workingFolderPath() + QStringLiteral("/themes/") + name.toLower();
    ASSERT_TRUE(FileSystem::copyRecursively(shipped->path, folder, true));
    QFile file(folder + QStringLiteral("/theme.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    manifest.insert(QStringLiteral("uuid"), uuid.toString(QUuid::WithoutBraces));
    manifest.insert(QStringLiteral("name"), name);
    manifest.insert(QStringLiteral("revision"), revision);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(manifest).toJson());
}

// Two touch panels in one space, showing the themes given and holding the pages given (none:
// a new panel's), each with its link device.
std::pair<Archive::ObjectId, Archive::ObjectId> placePanels(const QUuid& first, const QUuid& second,
                                                            const std::vector<PageSet>& firstPages = {},
                                                            const std::vector<PageSet>& secondPages = {})
{
    Archive::EditContext context;
    const int32_t space = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 8000, 6000)), 0);
    const auto add = [space](const QUuid& theme, QPointF at, const std::vector<PageSet>& pages) {
        auto* station = new TouchStation();
        station->model.modelClass = StationModel::TouchScreen;
        station->location = SpaceLocation(Archive::ObjectId(space), at);
        station->theme = {theme, 9};
        station->pageSets = pages;
        return touch_station_gui_test::addStationWithLink(station, 20, QStringLiteral("LINK"));
    };
    const auto placed = std::make_pair(add(first, QPointF(2000, 2000), firstPages),
                                       add(second, QPointF(5000, 3000), secondPages));
    UsageTracker::commitWithUsage(context);
    return placed;
}

// A project that carries a touch theme of its own offers it again once it is opened: its
// panel keeps it and the helper that the panel's "Edit interface..." opens shows it, while
// a panel whose theme no library holds takes the library's default theme.
TEST_F(TouchStationHelperGuiTest, AProjectsOwnThemeIsOfferedAfterOpenAndAMissingThemeIsRepaired)
{
    const QUuid harbour = QUuid::fromString(QStringLiteral("{7e11a2b3-5c4d-4e6f-8a9b-0c1d2e3f4a5b}"));
    const QUuid gone = QUuid::fromString(QStringLiteral("{5a5a5a5a-0000-4000-8000-00000000dead}"));
    ASSERT_LT(SHIPPED_THEME, harbour) << "the default stays the shipped theme";
    writeProjectTheme(harbour, QStringLiteral("Harbour"), 4);
    if (HasFatalFailure())
        return;
    const auto [own, lost] = placePanels(harbour, gone);
    EXPECT_FALSE(engine().libraryServices().touchThemeLibrary()->contains(harbour)) << "read when the project opens";

    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString file = files.filePath(QStringLiteral("harbour.vnproj"));
    main_window_test::FileDialogsAnswered dialogs(file);
    // Saved, closed and opened again with File, Open..., the file.
    main_window_test::saveCloseAndOpenAgain();
    EXPECT_TRUE(dialogs.boxes.isEmpty()) << dialogs.boxes.join(QLatin1Char('\n')).toStdString();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(app().projectFilePath(), file);

    const ThemeInfo* theme = engine().libraryServices().touchThemeLibrary()->findByUuid(harbour);
    ASSERT_NE(theme, nullptr) << "the project's own theme is listed";
    EXPECT_EQ(theme->name, QStringLiteral("Harbour"));
    EXPECT_TRUE(engine().libraryServices().themeLibraryModel()->indexOfTheme(harbour).isValid());
    EXPECT_EQ(Archive::get<TouchStation>(own)->theme, std::make_pair(harbour, uint32_t(9)));
    const ThemeInfo* fallback = engine().libraryServices().touchThemeLibrary()->findByUuid(SHIPPED_THEME);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(engine().libraryServices().touchThemeLibrary()->defaultThemeId(), SHIPPED_THEME);
    EXPECT_EQ(Archive::get<TouchStation>(lost)->theme, std::make_pair(SHIPPED_THEME, uint32_t(fallback->revision)))
        << "the panel whose theme is gone shows the default one";

    // The panel on the plan, selected by a click, and its "Edit interface..." button.
    QToolButton* button = nullptr;
    selectPanelAndFindEditButton(own, button);
    if (HasFatalFailure())
        return;
    bool checked = false;
    whenTouchStationHelperShows([&](ConfigureTouchStationHelper* shown) {
        QPointer<ConfigureTouchStationHelper> helper = shown;
        const auto cancel = qScopeGuard([&] {
            if (helper)
                helper->reject();
        });
        helper->goToCheckpoint(ConfigureTouchStationHelper::ThemePage);
        ASSERT_EQ(helper->currentPageId().value_or(-1), ConfigureTouchStationHelper::ThemePage);
        EXPECT_EQ(helper->themeCoordinator()->currentThemeId(), harbour);
        PreviewStationWidget* themes = helper->themePage()->carousel();
        EXPECT_EQ(themes->currentIndex().data(ThemeLibraryModel::NameRole).toString(), QStringLiteral("Harbour"));
        saveForReview(QStringLiteral("touch_helper_project_theme"));
        checked = true;
    });
    QTest::mouseClick(button, Qt::LeftButton);
    deliverPosted();
    EXPECT_TRUE(checked) << "the helper opened";

    // Saved with the repair, it opens again untouched: no station needs one now.
    dialogs.answerOnceMore(file);
    main_window_test::saveCloseAndOpenAgain();
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(app().project()->isModified()) << "opening changed nothing";
    EXPECT_EQ(Archive::get<TouchStation>(own)->theme.first, harbour);
    EXPECT_EQ(Archive::get<TouchStation>(lost)->theme.first, SHIPPED_THEME);
    EXPECT_TRUE(dialogs.boxes.isEmpty()) << dialogs.boxes.join(QLatin1Char('\n')).toStdString();

    // Closed, the project's theme leaves the library with it.
    running_app::deselectAndCloseProject();
    deliverPosted();
    EXPECT_FALSE(engine().libraryServices().touchThemeLibrary()->contains(harbour));
    EXPECT_TRUE(engine().libraryServices().touchThemeLibrary()->contains(SHIPPED_THEME));
    ASSERT_TRUE(app().onNewProject());
    deliverPosted();
}

// The theme on offer is named under its picture; the helper's one step carries a name in
// the Undo action, and undoing it takes the placed panel away.
TEST_F(TouchStationHelperGuiTest, TheThemeIsNamedAndTheStepHasAName)
{
    installConfigureTouchStationHelper(engine().serviceBundles(), &window());
    const int stations = Archive::objectCount(50);
    bool finished = false;
    placeByClickAndDriveHelper(REZAR5, [&](ConfigureTouchStationHelper* shown) {
        // Closed by Finish it is rejected no more.
        QPointer<ConfigureTouchStationHelper> helper = shown;
        QLabel* caption = helper->themePage()->carousel()->caption();
        EXPECT_TRUE(caption->isVisible()) << "the theme is named";
        EXPECT_EQ(caption->text(), QStringLiteral("Clarity"));
        saveForReview(QStringLiteral("touch_helper_theme_named"));
        // On through the checkpoints to the last page, then Finish.
        for (int step = 0; step < 8 && helper && helper->isVisible(); ++step) {
            QPushButton* finish = helper->finishButton();
            if (finish->isVisible() && finish->isEnabled()) {
                QTest::mouseClick(finish, Qt::LeftButton);
                break;
            }
            ASSERT_TRUE(helper->nextButton()->isEnabled()) << step;
            QTest::mouseClick(helper->nextButton(), Qt::LeftButton);
        }
        finished = !helper || !helper->isVisible();
    });
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(finished) << "the helper finished";
    EXPECT_EQ(Archive::objectCount(50), stations + 1);
    QAction* undo = engine().editingContext().undoManager()->undoAction();
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Configure Device Interface"));
    undo->trigger();
    deliverPosted();
    EXPECT_EQ(Archive::objectCount(50), stations) << "the panel goes with the step";
}

// The texts the theme's window shows, from every item that has one.
QStringList shownTexts(QQuickItem* item)
{
    QStringList texts;
    if (!item || !item->isVisible())
        return texts;
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty())
        texts << text.toString();
    for (QQuickItem* child : item->childItems())
        texts << shownTexts(child);
    return texts;
}

// The picture the Theme page shows for the theme on offer, as the page draws it.
QImage offeredPicture(ConfigureTouchStationHelper& helper)
{
    return helper.themePage()->carousel()->currentIndex().data(ThemeLibraryModel::PictureRole).value<QPixmap>().toImage();
}

// A page set with the project pages given and, when the Welcome page is one, its first
// zone showing the text.
PageSet projectPages(std::initializer_list<Touch::PageTemplateType> types, const QString& welcome = QString())
{
    PageSet pages;
    pages.projectPages.clear();
    for (const Touch::PageTemplateType type : types)
        pages.projectPages.push_back(PageEntry{uint8_t(type), 0});
    pages.welcome.zoneA = WelcomePageZoneSettings();
    pages.welcome.zoneA.mode = welcome.isEmpty() ? Touch::Nothing : Touch::Text;
    pages.welcome.zoneA.data = welcome;
    pages.welcome.zoneB = WelcomePageZoneSettings();
    pages.welcome.zoneB.mode = Touch::Nothing;
    pages.defaultPage = PageIdentifier();
    return pages;
}

// The Theme page pictures the theme on offer with the panel's own pages, not with the
// sample its maker drew; the pages as they stand in the helper, so that a page switched off
// there leaves the picture when the user comes back to the theme.
TEST_F(TouchStationHelperGuiTest, TheThemeIsPicturedWithTheStationsOwnPages)
{
    helper_gui_driver::showWindowForPictures();
    const QString reception = QStringLiteral("Harbour reception");
    const auto [welcoming, plain] =
        placePanels(SHIPPED_THEME, SHIPPED_THEME, {projectPages({Touch::Welcome, Touch::Spaces}, reception)},
                    {projectPages({Touch::Spaces, Touch::Schedule})});
    const QModelIndex shipped = engine().libraryServices().themeLibraryModel()->indexOfTheme(SHIPPED_THEME);
    const QImage sample = shipped.data(ThemeLibraryModel::PictureRole).value<QPixmap>().toImage();
    ASSERT_FALSE(sample.isNull()) << "the theme's own picture, which the page must not show";
    const QString sampleText = QStringLiteral("Welcome to the Lobby");

    QImage welcomingPicture;
    QImage withoutWelcome;
    editInterface(welcoming, [&](ConfigureTouchStationHelper& helper) {
        helper.goToCheckpoint(ConfigureTouchStationHelper::ThemePage);
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::ThemePage);
        StationThemePreviewModel* preview = helper.themePage()->stationPreview();
        ASSERT_NE(preview, nullptr);
        PreviewStationWidget* themes = helper.themePage()->carousel();
        EXPECT_EQ(themes->caption()->text(), QStringLiteral("Clarity")) << "the theme is named";
        welcomingPicture = offeredPicture(helper);
        ASSERT_FALSE(welcomingPicture.isNull()) << "the pages were drawn";
        EXPECT_NE(welcomingPicture, sample.convertToFormat(welcomingPicture.format()));
        const QStringList texts = shownTexts(preview->lastThemeRoot());
        EXPECT_TRUE(texts.contains(reception)) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(texts.join(QLatin1Char('|')).contains(sampleText));
        saveForReview(QStringLiteral("touch_helper_theme_own_pages"));

        // The Welcome card switched off on the Project checkpoint, and back to the theme.
        helper.goToCheckpoint(ConfigureTouchStationHelper::ProjectPagesPage);
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::ProjectPagesPage);
        SelectProjectPagesPage* page = helper.projectPagesPage();
        ProjectPageTemplatesModel* cards = helper.pageCoordinator()->projectPagesModel();
        ASSERT_TRUE(cards->isPageEnabled(Touch::Welcome));
        const QModelIndex card = page->filterModel()->mapFromSource(cards->indexOfPageTemplate(Touch::Welcome));
        const QRect rect = page->view()->visualRect(card);
        ASSERT_TRUE(rect.isValid());
        const QPoint onCard(rect.left() + rect.width() / 4, rect.center().y());
        QTest::mouseClick(page->view()->viewport(), Qt::LeftButton, {}, onCard);
        ASSERT_FALSE(cards->isPageEnabled(Touch::Welcome)) << "the card switches the page off";
        helper.goToCheckpoint(ConfigureTouchStationHelper::ThemePage);
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::ThemePage);
        withoutWelcome = offeredPicture(helper);
        EXPECT_FALSE(withoutWelcome.isNull());
        EXPECT_NE(withoutWelcome, welcomingPicture) << "drawn again with the pages of now";
        EXPECT_FALSE(shownTexts(preview->lastThemeRoot()).contains(reception));
        saveForReview(QStringLiteral("touch_helper_theme_without_welcome"));
    });
    ASSERT_FALSE(welcomingPicture.isNull());
    EXPECT_TRUE(Archive::get<TouchStation>(welcoming)->pageSets.front().projectPages.size() == 2)
        << "Cancel keeps the stored pages";

    editInterface(plain, [&](ConfigureTouchStationHelper& helper) {
        helper.goToCheckpoint(ConfigureTouchStationHelper::ThemePage);
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::ThemePage);
        const QImage picture = offeredPicture(helper);
        ASSERT_FALSE(picture.isNull());
        EXPECT_NE(picture, welcomingPicture) << "another station's pages, another picture";
        EXPECT_NE(picture, sample.convertToFormat(picture.format()));
        const QStringList texts = shownTexts(helper.themePage()->stationPreview()->lastThemeRoot());
        EXPECT_FALSE(texts.join(QLatin1Char('|')).contains(sampleText));
        EXPECT_FALSE(texts.contains(reception));
        saveForReview(QStringLiteral("touch_helper_theme_plain_pages"));
    });
}


// Commit on a project page's settings, back on the Project step, then Next to the
// Settings step and Finish.
void commitPageSettingsAndFinish(ConfigureTouchStationHelper& helper)
{
    QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
    deliverPosted();
    ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::ProjectPagesPage);
    QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
    ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::SettingsPage);
    QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
    deliverPosted();
}

// The gear of a project page's card on the Project step clicked, as a user opens the
// settings of the Welcome or the Tags page.
void clickPageSettings(ConfigureTouchStationHelper& helper, Touch::PageTemplateType type)
{
    QListView* view = helper.projectPagesPage()->view();
    QModelIndex card;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex candidate = view->model()->index(row, 0);
        if (candidate.data(ProjectPageTemplatesModel::TypeRole).value<Touch::PageTemplateType>() == type)
            card = candidate;
    }
    ASSERT_TRUE(card.isValid());
    ASSERT_EQ(card.data(Qt::CheckStateRole).toInt(), int(Qt::Checked)) << "the page is on, with its gear";
    auto* delegate = qobject_cast<ProjectPageCardDelegate*>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.rect = view->visualRect(card);
    const CardStyle style = delegate->rowOptions(option, card);
    for (int x = option.rect.right(); x > option.rect.left(); --x) {
        const auto [id, area] = ZelvoStyle::hitTestRowAction(style, QPoint(x, option.rect.center().y()));
        if (id == ProjectPageCardDelegate::SETTINGS_ACTION) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, area.center());
            deliverPosted();
            return;
        }
    }
    FAIL() << "the card shows no gear";
}

// Cancel on the Welcome and Tags page settings, side pages of the Project step, kept what
// was typed or chosen there: the zones took each edit at once, the display mode and the
// shown tag sets each click, and Finish wrote them to the panel all the same. Cancel now
// leads back with the settings the page was entered with, and Commit keeps the new ones,
// which the panel holds after Finish and in the project saved and opened again.
TEST_F(TouchStationHelperGuiTest, CancelOnThePageSettingsDropsWhatWasChangedThere)
{
    const QString reception = QStringLiteral("Harbour reception");
    const auto [panel, other] = placePanels(SHIPPED_THEME, SHIPPED_THEME,
                                            {projectPages({Touch::Welcome, Touch::Tags}, reception)});
    (void)other;
    Archive::ObjectId moods = Archive::INVALID_OBJECT;
    {
        Archive::EditContext context;
        auto set = Archive::create<CustomTagSet>();
        set->userObjectId = UserObjectId(1, QStringLiteral("Moods"));
        set->allowManualOverride = true;
        UsageTracker::addTagSet(*set);
        moods = set->objectId();
        context.commit();
    }
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString file = files.filePath(QStringLiteral("Welcome.") + app().projectFileExtension());
    main_window_test::FileDialogsAnswered dialogs(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());

    const auto shownSet = [](ConfigureTouchStationHelper& helper) {
        QListView* list = helper.tagSettingsPage()->tagSets()->view();
        return list->model()->index(0, 0).data(Qt::CheckStateRole).toInt();
    };
    bool finished = false;
    editInterface(panel, [&](ConfigureTouchStationHelper& helper) {
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::FixturePagesPage);
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::ProjectPagesPage);
        const WelcomePageSettings entered = helper.pageCoordinator()->workingPageSet().welcome;
        ASSERT_EQ(entered.zoneA.data.toString(), reception);

        // The welcome text typed over and left, the second zone given a text too: Cancel.
        ASSERT_NO_FATAL_FAILURE(clickPageSettings(helper, Touch::Welcome));
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::WelcomePage);
        WelcomeZoneEditWidget* zoneA = helper.welcomePage()->zoneA();
        WelcomeZoneEditWidget* zoneB = helper.welcomePage()->zoneB();
        ASSERT_EQ(zoneA->textEdit()->text(), reception);
        helper_gui_driver::typeOver(zoneA->textEdit(), zoneA->textEdit(), QStringLiteral("Front desk"));
        QTest::keyClick(zoneA->textEdit(), Qt::Key_Tab);
        ASSERT_NO_FATAL_FAILURE(helper_gui_driver::chooseByKeyboard(
            zoneB->modeBox(), Touch::welcomePageZoneModeName(Touch::Text)));
        deliverPosted();
        ASSERT_EQ(helper.pageCoordinator()->workingPageSet().welcome.zoneA.data.toString(), QStringLiteral("Front desk"))
            << "taken as it was left";
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
        deliverPosted();
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::ProjectPagesPage);
        EXPECT_EQ(helper.pageCoordinator()->workingPageSet().welcome, entered) << "Cancel drops the zones' edits";
        ASSERT_NO_FATAL_FAILURE(clickPageSettings(helper, Touch::Welcome));
        EXPECT_EQ(zoneA->textEdit()->text(), reception) << "shown again as the panel has it";
        EXPECT_EQ(zoneB->zoneSettings(), entered.zoneB);
        helper_gui_driver::picture(QStringLiteral("touch_welcome_after_cancel"));

        // Typed again, and Return commits it.
        helper_gui_driver::typeOver(zoneA->textEdit(), zoneA->textEdit(), QStringLiteral("Front desk"));
        QTest::keyClick(zoneA->textEdit(), Qt::Key_Return);
        deliverPosted();
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::ProjectPagesPage);
        EXPECT_EQ(helper.pageCoordinator()->workingPageSet().welcome.zoneA.data.toString(), QStringLiteral("Front desk"));

        // The Tags page shown paginated and the set hidden: Cancel.
        ASSERT_NO_FATAL_FAILURE(clickPageSettings(helper, Touch::Tags));
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::TagSettingsPageId);
        ZelvoSegmentedControl* mode = helper.tagSettingsPage()->displayMode();
        QListView* sets = helper.tagSettingsPage()->tagSets()->view();
        ASSERT_EQ(sets->model()->rowCount(), 1);
        ASSERT_EQ(shownSet(helper), int(Qt::Checked));
        ASSERT_EQ(mode->currentIndex(), int(Touch::Popover));
        date_time_edit_rows::clickSegment(mode, int(Touch::Paginated));
        QTest::mouseClick(sets->viewport(), Qt::LeftButton, {}, sets->visualRect(sets->model()->index(0, 0)).center());
        deliverPosted();
        ASSERT_EQ(shownSet(helper), int(Qt::Unchecked)) << "the click hid the set";
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
        deliverPosted();
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::ProjectPagesPage);
        EXPECT_EQ(helper.propertyModel()->value(TouchStationPropertyModel::TagSetDisplayMode).toInt(),
                  int(Touch::Popover));
        ASSERT_NO_FATAL_FAILURE(clickPageSettings(helper, Touch::Tags));
        EXPECT_EQ(mode->currentIndex(), int(Touch::Popover)) << "shown again as the panel has it";
        EXPECT_EQ(shownSet(helper), int(Qt::Checked));
        helper_gui_driver::picture(QStringLiteral("touch_tag_settings_after_cancel"));

        // Chosen again and committed.
        date_time_edit_rows::clickSegment(mode, int(Touch::Paginated));
        QTest::mouseClick(sets->viewport(), Qt::LeftButton, {}, sets->visualRect(sets->model()->index(0, 0)).center());
        deliverPosted();
        ASSERT_NO_FATAL_FAILURE(commitPageSettingsAndFinish(helper));
        finished = !helper.isVisible();
    });
    ASSERT_TRUE(finished);
    const auto check = [&, panel = panel](const char* when) {
        SCOPED_TRACE(when);
        const auto station = Archive::get<TouchStation>(panel);
        ASSERT_TRUE(station);
        ASSERT_FALSE(station->pageSets.empty());
        EXPECT_EQ(station->pageSets.front().welcome.zoneA.data.toString(), QStringLiteral("Front desk"));
        EXPECT_EQ(station->pageSets.front().welcome.zoneB.mode, Touch::Nothing) << "the cancelled zone";
        EXPECT_EQ(station->tagSetDisplayMode, int32_t(Touch::Paginated));
        EXPECT_TRUE(size_t(moods) < station->visibleTagSets.size() && station->visibleTagSets.test(size_t(moods)))
            << "the set is hidden";
    };
    check("finished");
    dialogs.answerOnceMore(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    check("opened again");
}



// A key the panel's access code cannot take, a letter or a ninth digit, was dropped without a
// word, the rule speaking of characters where only digits are taken. The rule is said under
// the code as the key is refused, until the code takes the next one, and Finish keeps the
// code shown, which the project holds when saved and opened again.
TEST_F(TouchStationHelperGuiTest, AKeyTheAccessCodeCannotTakeIsSaid)
{
    const auto [panel, other] = placePanels(SHIPPED_THEME, SHIPPED_THEME);
    (void)other;
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString file = files.filePath(QStringLiteral("Code.") + app().projectFileExtension());
    main_window_test::FileDialogsAnswered dialogs(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    bool finished = false;
    editInterface(panel, [&](ConfigureTouchStationHelper& helper) {
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::SettingsPage);
        TouchStationAccessCodeWidget* access = helper.settingsPage()->accessCode();
        clickCentre(access->requiredSwitch());
        ASSERT_TRUE(access->codeArea()->isVisible());
        QLineEdit* code = access->codeField()->lineEdit();
        QLabel* said = access->errorLabel();
        const QString rule = QStringLiteral("Access code must be between 4 and 8 characters.");
        const struct
        {
            const char* typed;
            const char* shown;
            bool refused;
        } keys[] = {{"12", "12", false}, {"a", "12", true}, {"34", "1234", false}, {"5678", "12345678", false},
                    {"9", "12345678", true}};
        for (const auto& key : keys) {
            SCOPED_TRACE(key.typed);
            QTest::keyClicks(code, QString::fromLatin1(key.typed));
            deliverPosted();
            EXPECT_EQ(code->text(), QString::fromLatin1(key.shown));
            EXPECT_EQ(said->isVisible(), key.refused || code->text().size() < 4);
            EXPECT_EQ(said->text(), rule);
            EXPECT_EQ(helper.finishButton()->isEnabled(), code->text().size() >= 4);
            if (key.refused && code->text().size() >= 4)
                helper_gui_driver::picture(QStringLiteral("touch_access_code_key_refused"));
        }
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        deliverPosted();
        finished = !helper.isVisible();
    });
    ASSERT_TRUE(finished);
    EXPECT_EQ(Archive::get<TouchStation>(panel)->accessCode(), QStringLiteral("12345678"));
    dialogs.answerOnceMore(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    const auto station = Archive::get<TouchStation>(panel);
    ASSERT_TRUE(station);
    EXPECT_TRUE(station->accessCodeRequired);
    EXPECT_EQ(station->accessCode(), QStringLiteral("12345678"));
}


// On the Pages step a space's page options that are off say why, the page being off, and
// the page switched on there is the panel's after Finish and in the project saved and opened
// again.
TEST_F(TouchStationHelperGuiTest, APagesOffOptionsSayWhyAndItsSwitchIsKept)
{
    const auto [panel, other] = placePanels(SHIPPED_THEME, SHIPPED_THEME);
    (void)other;
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString file = files.filePath(QStringLiteral("Pages.") + app().projectFileExtension());
    main_window_test::FileDialogsAnswered dialogs(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    const Archive::ObjectId space = Archive::get<TouchStation>(panel)->location.spaceId;
    bool finished = false;
    editInterface(panel, [&](ConfigureTouchStationHelper& helper) {
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::FixturePagesPage);
        QTreeView* tree = helper.fixturePagesPage()->tree()->findChild<QTreeView*>();
        ASSERT_NE(tree, nullptr);
        const QModelIndex node = tree->model()->index(0, 0);
        ASSERT_TRUE(node.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(node).center());
        deliverPosted();
        const FixturePagePropertyWidget::Row& scenes = helper.fixturePagesPage()->properties()->row(Touch::SceneRecall);
        ASSERT_TRUE(scenes.switchControl->isVisible());
        ASSERT_EQ(scenes.switchControl->currentIndex(), 0) << "off on a new panel";
        for (const auto& [option, box] : scenes.optionBoxes) {
            EXPECT_FALSE(box->isEnabled()) << option;
            EXPECT_EQ(box->toolTip(), QStringLiteral("Switch the page on to choose its options.")) << option;
        }
        helper_gui_driver::picture(QStringLiteral("touch_pages_options_off"));
        date_time_edit_rows::clickSegment(scenes.switchControl, 1);
        for (const auto& [option, box] : scenes.optionBoxes) {
            EXPECT_TRUE(box->isEnabled()) << option;
            EXPECT_EQ(box->toolTip(), QString()) << option;
        }
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::SettingsPage);
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        deliverPosted();
        finished = !helper.isVisible();
    });
    ASSERT_TRUE(finished);
    const auto holdsScenes = [&, panel = panel] {
        const auto station = Archive::get<TouchStation>(panel);
        if (!station || station->pageSets.empty())
            return false;
        const auto& pages = station->pageSets.front().fixturePages;
        const auto found = pages.find(Touch::FixturePageKey{Touch::FixturePageKey::SPACE, uint32_t(space)});
        return found != pages.end() && Touch::pageListHolds(found->second, Touch::SceneRecall);
    };
    EXPECT_TRUE(holdsScenes());
    dialogs.answerOnceMore(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    EXPECT_TRUE(holdsScenes()) << "opened again";
}


// A picture path typed for a welcome zone that names no file was taken without a word, and
// Finish left the zone without a picture; so did Image chosen with no file at all. The
// Welcome page keeps Commit off while a zone's picture is missing or its path names no file,
// saying so, Return included; a picture that is there is taken into the
// project and stays the panel's when the project is saved and opened again.
TEST_F(TouchStationHelperGuiTest, AWelcomePicturePathThatNamesNoFileIsRefusedAloud)
{
    // The first panel alone, held by name so that the closing guard below can capture it.
    const auto panels = placePanels(SHIPPED_THEME, SHIPPED_THEME, {projectPages({Touch::Welcome}, QStringLiteral("Hello"))});
    const auto panel = panels.first;
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString picture = files.filePath(QStringLiteral("lobby.png"));
    QImage lobby(64, 32, QImage::Format_RGB32);
    lobby.fill(Qt::darkCyan);
    ASSERT_TRUE(lobby.save(picture));
    const QString file = files.filePath(QStringLiteral("Picture.") + app().projectFileExtension());
    main_window_test::FileDialogsAnswered dialogs(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    bool finished = false;
    editInterface(panel, [&](ConfigureTouchStationHelper& helper) {
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        ASSERT_NO_FATAL_FAILURE(clickPageSettings(helper, Touch::Welcome));
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::WelcomePage);
        WelcomeZoneEditWidget* zoneA = helper.welcomePage()->zoneA();
        ASSERT_NO_FATAL_FAILURE(
            helper_gui_driver::chooseByKeyboard(zoneA->modeBox(), Touch::welcomePageZoneModeName(Touch::Image)));
        deliverPosted();
        auto* path = zoneA->imagePath()->findChild<QLineEdit*>();
        ASSERT_NE(path, nullptr);
        ASSERT_TRUE(path->isVisible());
        // Image chosen and no file yet: Commit was on, and would have left the zone empty.
        const QString none = QStringLiteral("Choose the picture file that Zone A shows.");
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        EXPECT_EQ(helper.finishButton()->toolTip(), none);
        EXPECT_TRUE(helper.welcomePage()->refusalLabel()->isVisible());
        EXPECT_EQ(helper.welcomePage()->refusalLabel()->text(), none);
        QTest::keyClick(path, Qt::Key_Return);
        deliverPosted();
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::WelcomePage) << "Return refused";
        helper_gui_driver::picture(QStringLiteral("touch_welcome_picture_missing"));
        helper_gui_driver::onSmallScreen([] { helper_gui_driver::picture(QStringLiteral("touch_welcome_picture_missing_small")); });
        // Another kind of content for the zone takes the refusal back.
        ASSERT_NO_FATAL_FAILURE(
            helper_gui_driver::chooseByKeyboard(zoneA->modeBox(), Touch::welcomePageZoneModeName(Touch::Text)));
        deliverPosted();
        EXPECT_TRUE(helper.finishButton()->isEnabled());
        EXPECT_FALSE(helper.welcomePage()->refusalLabel()->isVisible());
        ASSERT_NO_FATAL_FAILURE(
            helper_gui_driver::chooseByKeyboard(zoneA->modeBox(), Touch::welcomePageZoneModeName(Touch::Image)));
        deliverPosted();
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        const QString said = QStringLiteral("There is no picture file at the path given for Zone A.");
        helper_gui_driver::typeOver(path, path, files.filePath(QStringLiteral("nowhere/lobby.png")));
        QTest::keyClick(path, Qt::Key_Return);
        deliverPosted();
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::WelcomePage) << "Return refused";
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        EXPECT_EQ(helper.finishButton()->toolTip(), said);
        EXPECT_TRUE(helper.welcomePage()->refusalLabel()->isVisible());
        EXPECT_EQ(helper.welcomePage()->refusalLabel()->text(), said) << "said on the page";
        helper_gui_driver::picture(QStringLiteral("touch_welcome_picture_refused"));

        helper_gui_driver::typeOver(path, path, picture);
        deliverPosted();
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        EXPECT_FALSE(helper.welcomePage()->refusalLabel()->isVisible());
        ASSERT_NO_FATAL_FAILURE(commitPageSettingsAndFinish(helper));
        finished = !helper.isVisible();
    });
    ASSERT_TRUE(finished);
    const auto check = [&, panel = panel](const char* when) {
        SCOPED_TRACE(when);
        const auto station = Archive::get<TouchStation>(panel);
        ASSERT_TRUE(station);
        EXPECT_EQ(station->pageSets.front().welcome.zoneA.mode, Touch::Image);
        EXPECT_FALSE(station->welcomeImageResource(0).isNull()) << "the picture is in the project";
    };
    check("finished");
    dialogs.answerOnceMore(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    check("opened again");
}


// The pixels of a picture near the colour given, so that a zone's picture is found in a
// drawing of the pages whatever it was scaled to.
int pixelsNear(const QImage& picture, const QColor& colour)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    int found = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor at = image.pixelColor(x, y);
            if (std::abs(at.red() - colour.red()) < 24 && std::abs(at.green() - colour.green()) < 24
                && std::abs(at.blue() - colour.blue()) < 24)
                ++found;
        }
    return found;
}

// The image element a zone of the welcome page shows its picture in, in the theme's window.
QQuickItem* zonePicture(QQuickItem* themeRoot, const QString& zone)
{
    auto* item = themeRoot ? themeRoot->findChild<QQuickItem*>(zone) : nullptr;
    if (!item)
        return nullptr;
    for (QQuickItem* child : item->childItems())
        if (child->inherits("QQuickImage"))
            return child;
    return nullptr;
}

// Zone B set to a picture on the Welcome page, committed, then back to the theme: the zone
// stayed empty, the theme reading the picture's path as a file of its own resources. The
// picture shows in the theme's preview and, once the helper finishes, on the simulated
// station from the copy the project keeps. A file no picture can be read from (a script
// named .png, a text) is refused aloud, with Commit off.
TEST_F(TouchStationHelperGuiTest, AChosenWelcomePictureShowsInThePreviewAndOnTheSimulatedStation)
{
    helper_gui_driver::showWindowForPictures();
    // The first panel alone, held by name so that the closing guard below can capture it.
    const auto panels = placePanels(SHIPPED_THEME, SHIPPED_THEME, {projectPages({Touch::Welcome}, QStringLiteral("Hello"))});
    const auto panel = panels.first;
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QColor shade(236, 18, 170);
    const QString picture = files.filePath(QStringLiteral("real.png"));
    QImage lobby(96, 64, QImage::Format_RGB32);
    lobby.fill(shade);
    ASSERT_TRUE(lobby.save(picture));
    const QString script = files.filePath(QStringLiteral("install.png"));
    const QString text = files.filePath(QStringLiteral("notes.bmp"));
    for (const auto& [path, bytes] : {std::pair{script, QByteArray("#!/bin/sh\necho picture\n")},
                                      std::pair{text, QByteArray("A note, not a picture.\n")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QString project = files.filePath(QStringLiteral("Pictured.") + app().projectFileExtension());
    main_window_test::FileDialogsAnswered dialogs(project);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());

    bool finished = false;
    editInterface(panel, [&](ConfigureTouchStationHelper& helper) {
        helper.goToCheckpoint(ConfigureTouchStationHelper::ThemePage);
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::ThemePage);
        EXPECT_EQ(pixelsNear(offeredPicture(helper), shade), 0) << "no picture before one is chosen";
        helper.goToCheckpoint(ConfigureTouchStationHelper::ProjectPagesPage);
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::ProjectPagesPage);
        ASSERT_NO_FATAL_FAILURE(clickPageSettings(helper, Touch::Welcome));
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::WelcomePage);
        WelcomeOptionsPage& page = *helper.welcomePage();
        WelcomeZoneEditWidget* zoneB = page.zoneB();
        ASSERT_NO_FATAL_FAILURE(
            helper_gui_driver::chooseByKeyboard(zoneB->modeBox(), Touch::welcomePageZoneModeName(Touch::Image)));
        deliverPosted();
        auto* path = zoneB->imagePath()->findChild<QLineEdit*>();
        ASSERT_NE(path, nullptr);
        ASSERT_TRUE(path->isVisible());
        const QString said =
            QStringLiteral("The file given for Zone B is not a picture: choose a PNG, JPEG or BMP picture.");
        for (const QString& notAPicture : {script, text}) {
            SCOPED_TRACE(notAPicture.toStdString());
            helper_gui_driver::typeOver(path, path, notAPicture);
            QTest::keyClick(path, Qt::Key_Return);
            deliverPosted();
            ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::WelcomePage)
                << "Return refused";
            EXPECT_FALSE(helper.finishButton()->isEnabled());
            EXPECT_EQ(helper.finishButton()->toolTip(), said);
            EXPECT_TRUE(page.refusalLabel()->isVisible());
            EXPECT_EQ(page.refusalLabel()->text(), said) << "said on the page";
        }
        helper_gui_driver::pictureInBothThemes(QStringLiteral("touch_welcome_not_a_picture"));
        helper_gui_driver::onSmallScreen(
            [] { helper_gui_driver::picture(QStringLiteral("touch_welcome_not_a_picture_small")); });

        helper_gui_driver::typeOver(path, path, picture);
        deliverPosted();
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        EXPECT_FALSE(page.refusalLabel()->isVisible());
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        deliverPosted();
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::ProjectPagesPage);

        // Back to the theme: the picture the user chose, beside the text of Zone A.
        helper.goToCheckpoint(ConfigureTouchStationHelper::ThemePage);
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::ThemePage);
        const QImage offered = offeredPicture(helper);
        ASSERT_FALSE(offered.isNull());
        // The zone's half of the pages, the picture fitted into it: a good part of the drawing.
        EXPECT_GT(pixelsNear(offered, shade), offered.width() * offered.height() / 20);
        QQuickItem* image = zonePicture(helper.themePage()->stationPreview()->lastThemeRoot(),
                                        QStringLiteral("welcomeZoneB"));
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->property("source").toUrl().toString().startsWith(QStringLiteral("image://projectImages/"),
                                                                          Qt::CaseInsensitive))
            << image->property("source").toUrl().toString().toStdString();
        EXPECT_EQ(image->property("sourceSize").toSize(), lobby.size());
        EXPECT_TRUE(shownTexts(helper.themePage()->stationPreview()->lastThemeRoot()).contains(QStringLiteral("Hello")));
        helper_gui_driver::pictureInBothThemes(QStringLiteral("touch_welcome_picture_previewed"));
        helper_gui_driver::onSmallScreen(
            [] { helper_gui_driver::picture(QStringLiteral("touch_welcome_picture_previewed_small")); });

        helper.goToCheckpoint(ConfigureTouchStationHelper::SettingsPage);
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::SettingsPage);
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        deliverPosted();
        finished = !helper.isVisible();
    });
    ASSERT_TRUE(finished);
    ASSERT_FALSE(Archive::get<TouchStation>(panel)->welcomeImageResource(1).isNull()) << "the picture is in the project";

    // The simulated station of the project saved and opened again shows the picture the
    // project keeps, the file chosen gone.
    dialogs.answerOnceMore(project);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    ASSERT_TRUE(QFile::remove(picture));
    const auto station = Archive::get<TouchStation>(panel);
    ASSERT_TRUE(station);
    ASSERT_FALSE(station->welcomeImageResource(1).isNull());
    StationSimulationManager* previews = engine().simulationServices().stationSimulationManager();
    previews->openStation(int(panel));
    deliverPosted();
    StationSimulationWidget* shown = previews->window(int(panel));
    ASSERT_NE(shown, nullptr);
    const auto close = qScopeGuard([&] {
        if (StationSimulationWidget* open = previews->window(int(panel)))
            open->close();
        deliverPosted();
    });
    EXPECT_TRUE(QTest::qWaitForWindowExposed(shown));
    QSignalSpy loaded(shown, &StationSimulationWidget::projectLoaded);
    shown->loadProject();
    deliverPosted();
    ASSERT_GE(loaded.count(), 1);
    QQuickItem* simulated = zonePicture(shown->appEngine()->themeRoot(), QStringLiteral("welcomeZoneB"));
    ASSERT_NE(simulated, nullptr);
    EXPECT_EQ(simulated->property("source").toUrl(),
              QUrl(TouchPanelConstants::projectImageUrl(station->welcomeImageResource(1))));
    EXPECT_EQ(simulated->property("sourceSize").toSize(), lobby.size());
    EXPECT_TRUE(shown->view()->driver()->renderNow());
    deliverPosted();
    korvel::test::saveReviewPicture(shown, kit_test::pictureName(QStringLiteral("touch_welcome_picture_simulated"),
                                                                 QStringLiteral("window")));
}

// Two panels in different spaces selected together: the station page's X and Y, which give a
// position within one space, were off without a word. They say why in their tool tips, and
// with one panel selected again they are on and say nothing.
TEST_F(TouchStationHelperGuiTest, ThePositionOfPanelsInDifferentSpacesSaysWhyItIsOff)
{
    Archive::ObjectId panels[2] = {Archive::INVALID_OBJECT, Archive::INVALID_OBJECT};
    {
        Archive::EditContext context;
        for (int i = 0; i < 2; ++i) {
            const int32_t space =
                PellixOperations::createSpace({}, QPolygonF(QRectF(i * 9000, 0, 8000, 6000)), 0);
            auto* station = new TouchStation();
            station->model.modelClass = StationModel::TouchScreen;
            station->location = SpaceLocation(Archive::ObjectId(space), QPointF(i * 9000 + 4000, 3000));
            panels[i] = touch_station_gui_test::addStationWithLink(station, 20, QStringLiteral("LINK"));
        }
        UsageTracker::commitWithUsage(context);
    }
    ASSERT_NO_FATAL_FAILURE(touch_station_gui_test::selectPanelOnNetworkPlan(panels[0]));
    // The second panel added to the selection, as the plan's Ctrl+click adds it.
    engine().editingContext().selectionManager()->selectStation(panels[1], SelectionManager::Select);
    deliverPosted();
    ASSERT_TRUE(engine().editingContext().selectionManager()->isSelected(Station::ARRAY_ID, panels[1]));
    ASSERT_TRUE(engine().editingContext().selectionManager()->isSelected(Station::ARRAY_ID, panels[0]));
    auto* page = window().findChild<StationPropertyWidget*>();
    ASSERT_NE(page, nullptr);
    const QString why =
        QStringLiteral("The selected stations are in different spaces: a position is given within one space.");
    for (auto* position : {page->findChild<LengthSpinBox*>(QStringLiteral("stationX")),
                           page->findChild<LengthSpinBox*>(QStringLiteral("stationY"))}) {
        ASSERT_NE(position, nullptr);
        EXPECT_TRUE(position->isVisible());
        EXPECT_FALSE(position->isEnabled()) << position->objectName().toStdString();
        EXPECT_EQ(position->toolTip(), why) << position->objectName().toStdString();
    }
    helper_gui_driver::picture(QStringLiteral("station_position_off"));

    engine().editingContext().selectionManager()->selectStation(panels[1], SelectionManager::SelectExclusive);
    deliverPosted();
    ASSERT_FALSE(engine().editingContext().selectionManager()->isSelected(Station::ARRAY_ID, panels[0]));
    for (auto* position : {page->findChild<LengthSpinBox*>(QStringLiteral("stationX")),
                           page->findChild<LengthSpinBox*>(QStringLiteral("stationY"))}) {
        EXPECT_TRUE(position->isEnabled()) << position->objectName().toStdString();
        EXPECT_EQ(position->toolTip(), QString()) << position->objectName().toStdString();
    }
}

} // namespace
} // namespace touch_station_helper_gui_test
