// The location helper as a user meets it: the menu, the city list with its search field
// and keys, the form typed by hand with its daylight-saving rules, and Finish (one "Set
// Location" step) and Cancel (the project as it was, after asking).
#include <gtest/gtest.h>

#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QTimer>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>

#include "command_test_support.h"
#include "appengine/services/library_services.h"
#include "appengine_test_support.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "helper_context_test_support.h"
#include "helpers/location/location_helper_pages.h"
#include "helpers/location/location_property_widget.h"
#include "helpers/location/set_location_helper.h"
#include "kit_test_support.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/input/search_field.h"
#include "project/project_defaults.h"
#include "project/project_properties.h"
#include "property_models/project_property_models.h"
#include "ru_dev/models/geo_models.h"
#include "theme_test_support.h"
#include "widgets/geo_coord_edit_widget.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/util/helper/card_widgets.h"
#include "appengine/style/zelvo_app_theme.h"
#include "widgets/zelvo_header_label.h"

namespace set_location_helper_test {
namespace {

// Passes the callable on to commitEdit, so that a test can change the project without going
// through the helper it is testing.
template <class F>
void inContext(F&& f)
{
    command_test::commitEdit(std::forward<F>(f));
}

// A project with its defaults, whose location is unset, and the city and time-zone tables
// the helper lists, in the program's own look. Message boxes are answered at once.
class SetLocationHelperTest : public ::testing::Test
{
protected:
    // The message box runner is replaced by one that does nothing, so that no box waits for a user
    // who is not there. The window is shown because the helper gets it as its parent, and the
    // tests depend on real visibility and key focus.
    void SetUp() override
    {
        inContext([] { ProjectDefaults::ensureDefaults(Archive::CURRENT_DATABASE); });
        Korvel::setMessageBoxRunner([](QMessageBox&) {});
        context = std::make_unique<helper_context_test::EditingContextFixture>();
        window.resize(900, 700);
        window.show();
    }
    // The helper goes first: it was built from the editing context and has the window as its
    // parent. The empty runner takes the test's own one out again, so that it does not reach other
    // tests.
    void TearDown() override
    {
        helper.reset();
        context.reset();
        Korvel::setMessageBoxRunner({});
    }

    // Builds a new helper from the project as it stands now and destroys the one before it.
    // Pointers taken from the old helper, such as its pages, combo box or city list, must not be
    // used after a second call. The events are processed so that the first layout is done before a
    // test clicks.
    void open()
    {
        helper = std::make_unique<SetLocationHelper>(context->helperContext(libraries), &window);
        helper->show();
        QApplication::processEvents();
    }
    template <class Page>
    Page* page(HelperPageId id) const
    {
        // The cast gives null when the page has another type. The accessors below use the result
        // unchecked, so each id must be paired with its own page class.
        return qobject_cast<Page*>(helper->page(id));
    }
    SetLocationHelperMenuPage* menu() const { return page<SetLocationHelperMenuPage>(SetLocationHelper::MENU_PAGE_ID); }
    ChooseCityHelperPage* cities() const { return page<ChooseCityHelperPage>(SetLocationHelper::CITY_PAGE_ID); }
    LocationPropertyWidget* form() const
    {
        return page<LocationPropertiesHelperPage>(SetLocationHelper::PROPERTIES_PAGE_ID)->propertyWidget();
    }
    // The menu finds its cards by the option stored as a QVariant, so the card is looked up by
    // what it does and not by its position or its text, which changes during the tests.
    CardButton* card(SetLocationHelperMenuPage::Option option) const
    {
        return menu()->button(QVariant::fromValue(option));
    }
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    void key(QWidget* widget, Qt::Key key) { QTest::keyClick(widget, key); }
    // The city page, with the search text typed.
    void search(const QString& text)
    {
        // Goes through the menu card only when another page is showing, so a test can search
        // several times in a row. Any other page than the city list must therefore be the menu,
        // where the card can be clicked.
        if (helper->currentPageId() != SetLocationHelper::CITY_PAGE_ID)
            click(card(SetLocationHelperMenuPage::ChooseCity));
        // A failed ASSERT leaves only this function; the calling test goes on.
        ASSERT_EQ(helper->currentPageId(), SetLocationHelper::CITY_PAGE_ID);
        // keyClicks adds to what is already there, so the old text goes first. An empty search
        // text therefore just clears the field and lists the whole table again.
        cities()->searchField()->clear();
        QTest::keyClicks(cities()->searchField(), text);
        // The buttons' new texts are laid out by a posted request.
        QApplication::processEvents();
    }
    // Reads the model the view shows, so the rows are those left by the filter, in the order the
    // user sees them.
    QStringList listed() const
    {
        QStringList rows;
        const QAbstractItemModel* model = cities()->cityList()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString();
        return rows;
    }
    // Returned by value, so a test can hold it as a snapshot and compare it after an undo or a
    // cancel.
    static LocationData projectLocation() { return Archive::get<ProjectProperties>(0)->location; }
    QUndoStack& history() const { return *context->undoManager.baseStack(); }
    // Must be called before the click that opens the question. The tests check asked right after
    // that click, so the zero timer has to fire while the click is still being handled, when the
    // dialog already exists. If no dialog is found, asked stays false.
    void answerDiscard(bool discard)
    {
        QTimer::singleShot(0, &window, [this, discard] {
            auto* dialog = window.findChild<ZelvoMessageOverlayDialog*>();
            ASSERT_NE(dialog, nullptr);
            asked = true;
            for (QAbstractButton* button : dialog->buttonBox()->buttons())
                if (button->text() == (discard ? QStringLiteral("Discard") : QStringLiteral("Cancel")))
                    QTest::mouseClick(button, Qt::LeftButton);
        });
    }
    // Types into a coordinate edit and leaves it with Tab, which finishes the edit (Return
    // would be the helper's Finish).
    void type(GeoCoordEditWidget* edit, const QString& text)
    {
        // Key focus needs an active window. Selecting everything makes the typed text replace the
        // old value instead of being added to it.
        helper->activateWindow();
        edit->widget()->setFocus();
        edit->widget()->selectAll();
        QTest::keyClicks(edit->widget(), text);
        QTest::keyClick(edit->widget(), Qt::Key_Tab);
        EXPECT_TRUE(helper->isVisible());
    }

    // The order of the members matters: the theme takes a pointer to the preferences and the
    // libraries take pointers to the two models, so each is declared after what it points to and
    // destroyed before it. The window likewise outlives the helper.
    theme_test::ThemeStateGuard themeGuard;
    theme_test::MemoryPreferences preferences{QStringLiteral("dark")};
    ZelvoAppTheme theme{&preferences};
    ScratchProjectDatabase database;
    CityModel cityModel{QStringLiteral(":/geo")};
    TimeZoneModel timeZoneModel{QStringLiteral(":/geo")};
    const LibraryServices libraries{LibraryServices::Members{.cityModel = &cityModel, .timeZoneModel = &timeZoneModel}};
    std::unique_ptr<helper_context_test::EditingContextFixture> context;
    QWidget window;
    std::unique_ptr<SetLocationHelper> helper;
    // Set when the queued answer finds its question. Each test gets a new fixture and starts with
    // false.
    bool asked = false;
};

TEST_F(SetLocationHelperTest, PickingACityFromTheListFillsTheFormAndFinishCommitsItAsOneStep)
{
    open();
    EXPECT_EQ(helper->currentPageId(), SetLocationHelper::MENU_PAGE_ID);
    EXPECT_EQ(helper->titleLabel()->text(), QStringLiteral("Set the location of the project"));
    EXPECT_EQ(card(SetLocationHelperMenuPage::ChooseCity)->text(), QStringLiteral("Choose a city"));
    EXPECT_EQ(card(SetLocationHelperMenuPage::CustomLocation)->text(), QStringLiteral("Enter a custom location"));
    EXPECT_TRUE(card(SetLocationHelperMenuPage::CustomLocation)->cardStyle().subtitle.isEmpty());
    EXPECT_EQ(menu()->header()->titleLabel()->text(), QStringLiteral("Select a location"));
    kit_test::saveWidgetPicture(helper.get(), QStringLiteral("set_location_menu"), QStringLiteral("dark"));

    // Four letters in lower case are enough to leave a single row, so the first Down below can
    // only land on London.
    search(QStringLiteral("lond"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("London, Britain (UK)")});
    EXPECT_EQ(helper->nextButton()->text(), QStringLiteral("Custom..."));
    kit_test::saveWidgetPicture(helper.get(), QStringLiteral("set_location_cities"), QStringLiteral("dark"));
    key(cities()->searchField(), Qt::Key_Return);
    EXPECT_EQ(helper->currentPageId(), SetLocationHelper::CITY_PAGE_ID) << "no current row: nothing chosen";
    // Down in the search field makes the first row current, and only then does Return have a city
    // to choose.
    key(cities()->searchField(), Qt::Key_Down);
    key(cities()->searchField(), Qt::Key_Return);
    ASSERT_EQ(helper->currentPageId(), SetLocationHelper::PROPERTIES_PAGE_ID);

    // A copy of what the form holds before Finish; the project is later compared with it.
    const LocationData chosen = helper->model()->location();
    // The four values are the negative flag, degrees, minutes and seconds, so this is 51 degrees,
    // 30 minutes and 30 seconds north.
    EXPECT_EQ(chosen.latitude, (GeoCoord{0, 51, 30, 30}));
    EXPECT_EQ(chosen.longitude.negative, 1) << "west";
    EXPECT_EQ(chosen.utcOffset, 0);
    // placeName holds the name that goes with the zone, the one indexOfZone takes in the next but
    // one test, and not the city. The city's name appears as the subtitle of the menu card further
    // down.
    EXPECT_EQ(chosen.placeName, QStringLiteral("EU"));
    EXPECT_TRUE(chosen.dstEnabled);
    EXPECT_EQ(chosen.dstStart.month, 3);
    EXPECT_EQ(chosen.dstEnd.month, 10);
    EXPECT_FALSE(form()->latitudeEdit()->widget()->text().isEmpty());
    EXPECT_NE(form()->timeZoneCombo()->currentIndex(), -1);
    EXPECT_TRUE(form()->dstStartHeading()->isVisible());
    EXPECT_EQ(form()->dstStartText()->text(), DstRule::describe(chosen.dstStart));
    EXPECT_FALSE(form()->dstEndText()->text().isEmpty());
    EXPECT_EQ(helper->finishButton()->text(), QStringLiteral("Commit"));
    kit_test::saveWidgetPicture(helper.get(), QStringLiteral("set_location_form"), QStringLiteral("dark"));
    // The menu is no longer showing, but its card already follows the helper's model: with a
    // location set, it offers to edit it and names the city.
    EXPECT_EQ(card(SetLocationHelperMenuPage::CustomLocation)->text(), QStringLiteral("Edit location"));
    EXPECT_EQ(card(SetLocationHelperMenuPage::CustomLocation)->cardStyle().subtitle,
              QStringLiteral("London, Britain (UK)"));

    // Counted beforehand, so the checks do not depend on what the history held when the helper
    // opened.
    const int steps = history().count();
    click(helper->finishButton());
    EXPECT_FALSE(helper->isVisible());
    ASSERT_EQ(history().count(), steps + 1);
    EXPECT_EQ(history().text(steps), QStringLiteral("Set Location"));
    EXPECT_EQ(projectLocation(), chosen);
    history().undo();
    EXPECT_EQ(projectLocation(), LocationData()) << "unset again";

    // The same city again commits nothing.
    history().redo();
    // The redo matters for the count: from the undone state, committing London would replace the
    // undone step and give the same number. With London already in the project, an unchanged count
    // means that nothing was pushed.
    open();
    search(QStringLiteral("London"));
    key(cities()->searchField(), Qt::Key_Down);
    key(cities()->searchField(), Qt::Key_Return);
    click(helper->finishButton());
    EXPECT_EQ(history().count(), steps + 1);
}

TEST_F(SetLocationHelperTest, TheSearchFiltersInAnyCaseAndTheKeysMoveWithinTheList)
{
    open();
    struct Row
    {
        const char* typed;
        const char* contained;
    };
    // The comparison with the listed rows is case-sensitive, so "LONDON" finding "London" shows
    // that the filter ignores case. "britain" matches the country part of a row such as "London,
    // Britain (UK)", so the filter looks at more than the city name.
    for (const Row& row : {Row{"LONDON", "London"}, Row{"britain", "Britain"}, Row{"singa", "Singapore"}}) {
        SCOPED_TRACE(row.typed);
        search(QString::fromLatin1(row.typed));
        ASSERT_FALSE(listed().isEmpty());
        for (const QString& city : listed())
            EXPECT_TRUE(city.contains(QLatin1String(row.contained))) << city.toStdString();
    }
    search(QString());
    QListView* list = cities()->cityList();
    const int rows = list->model()->rowCount();
    ASSERT_GT(rows, 100) << "the whole table";
    // An invalid index clears the current row, so that Up has no starting point. The keys go to
    // the search field throughout, yet it is the list that moves.
    list->setCurrentIndex(QModelIndex());
    key(cities()->searchField(), Qt::Key_Up);
    EXPECT_EQ(list->currentIndex().row(), rows - 1) << "Up with no current row: the last city";
    key(cities()->searchField(), Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), rows - 1) << "Down at the last city stays";
    key(cities()->searchField(), Qt::Key_Up);
    EXPECT_EQ(list->currentIndex().row(), rows - 2);

    search(QStringLiteral("zzzz"));
    EXPECT_TRUE(listed().isEmpty());
    // With an empty list there is no row to move to or choose, and all three keys must leave both
    // the page and the typed text alone.
    for (Qt::Key pressed : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Return})
        key(cities()->searchField(), pressed);
    EXPECT_EQ(helper->currentPageId(), SetLocationHelper::CITY_PAGE_ID) << "nothing to choose";
    EXPECT_EQ(cities()->searchField()->text(), QStringLiteral("zzzz")) << "the keys were the list's";
}

TEST_F(SetLocationHelperTest, ACustomLocationStartsBlankTakesTypedCoordinatesAndAZoneWithItsRules)
{
    // Gives the project a location of its own, so that the blank start of a custom location can be
    // told from the stored value, and so that Cancel has something to preserve.
    inContext([] {
        auto properties = Archive::edit<ProjectProperties>(0);
        properties->location.latitude = GeoCoord{0, 10, 0, 0};
        properties->location.longitude = GeoCoord{0, 20, 0, 0};
    });
    open();
    EXPECT_EQ(card(SetLocationHelperMenuPage::CustomLocation)->text(), QStringLiteral("Edit location"));
    search(QStringLiteral("x"));
    click(helper->nextButton());
    ASSERT_EQ(helper->currentPageId(), SetLocationHelper::PROPERTIES_PAGE_ID);
    // Only the helper's model is blank here. The project keeps its coordinates, as the comparison
    // after Cancel confirms.
    EXPECT_EQ(helper->model()->location(), LocationData()) << "Custom... starts blank";
    EXPECT_EQ(card(SetLocationHelperMenuPage::CustomLocation)->text(), QStringLiteral("Enter a custom location"));
    EXPECT_FALSE(form()->dstStartHeading()->isVisible()) << "no zone, no rules";
    EXPECT_FALSE(form()->dstEndText()->isVisible());

    struct Row
    {
        const char* typed;
        GeoCoord latitude;
    };
    // The rows run in order on the same field and build on each other: "95" expects the value left
    // by "-33.5". Half a degree is 30 minutes, so -33.5 becomes {1, 33, 30, 0}, and the letter S
    // sets the same negative flag as a minus sign.
    const Row rows[] = {
        {"51 30 26 N", {0, 51, 30, 26}},
        {"-33.5", {1, 33, 30, 0}},
        // Past the pole: refused, the last value stays.
        {"95", {1, 33, 30, 0}},
        {"12 30 15 S", {1, 12, 30, 15}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        type(form()->latitudeEdit(), QString::fromLatin1(row.typed));
        EXPECT_EQ(helper->model()->location().latitude, row.latitude);
    }
    // Bad input is refused as it is typed: the last good value stays.
    type(form()->latitudeEdit(), QStringLiteral("abc"));
    EXPECT_EQ(helper->model()->location().latitude, (GeoCoord{1, 12, 30, 15}));
    type(form()->longitudeEdit(), QStringLiteral("-0.075951"));
    // 0.075951 degrees is 4.557 minutes, and 0.557 of a minute is 33.4 seconds, which gives 0, 4
    // and 33. The sign has its own flag because zero degrees could not carry it.
    EXPECT_EQ(helper->model()->location().longitude, (GeoCoord{1, 0, 4, 33}));

    // A zone with rules shows them; one without hides them again.
    QComboBox* zones = form()->timeZoneCombo();
    const QModelIndex london = timeZoneModel.indexOfZone(0, QStringLiteral("EU"));
    const QModelIndex plain = timeZoneModel.indexOfZone(480, QString());
    // Both rows must exist before the stepping below, which ends only when the combo box reaches
    // the row it was given.
    ASSERT_TRUE(london.isValid());
    ASSERT_TRUE(plain.isValid());
    zones->setFocus();
    // Steps one row per key press, as a user would, from wherever the box stands; with no current
    // row the index is -1 and the first key is Down. Each row passed on the way may change the
    // model too, so the checks wait until the target is reached.
    const auto chooseZone = [&](int row) {
        while (zones->currentIndex() != row)
            key(zones, zones->currentIndex() < row ? Qt::Key_Down : Qt::Key_Up);
    };
    chooseZone(london.row());
    EXPECT_EQ(helper->model()->location().placeName, QStringLiteral("EU"));
    EXPECT_TRUE(form()->dstStartHeading()->isVisible());
    EXPECT_FALSE(form()->dstStartText()->text().isEmpty());
    kit_test::saveWidgetPicture(helper.get(), QStringLiteral("set_location_custom"), QStringLiteral("dark"));
    chooseZone(plain.row());
    EXPECT_EQ(helper->model()->location().utcOffset, 480);
    EXPECT_FALSE(helper->model()->location().dstEnabled);
    EXPECT_FALSE(form()->dstStartHeading()->isVisible());
    EXPECT_FALSE(form()->dstEndHeading()->isVisible());

    // Cancel asks; keeping the changes keeps the dialog; discarding leaves the project alone.
    const LocationData before = projectLocation();
    // The answer is queued before the click. False presses the question's own Cancel, which
    // returns to the helper with the typed values still there; true presses Discard and closes it.
    answerDiscard(false);
    click(helper->cancelButton());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(helper->isVisible());
    answerDiscard(true);
    click(helper->cancelButton());
    EXPECT_FALSE(helper->isVisible());
    // The project still has the coordinates set at the start of the test, so neither the blank
    // start nor the typed values reached it.
    EXPECT_EQ(projectLocation(), before);
}

TEST_F(SetLocationHelperTest, ChangingOnlyTheZoneIsOneStepWhoseUndoRestoresZoneAndRulesTogether)
{
    // Commits London first, so that the project has a zone with rules for the second helper to
    // take away.
    open();
    search(QStringLiteral("London"));
    key(cities()->searchField(), Qt::Key_Down);
    key(cities()->searchField(), Qt::Key_Return);
    click(helper->finishButton());
    const LocationData london = projectLocation();
    ASSERT_TRUE(london.dstEnabled);
    const int steps = history().count();

    open();
    asked = false;
    // With a location in the project, this card opens the form on the stored values instead of a
    // blank one. That is why the latitude can still be London's after Finish.
    click(card(SetLocationHelperMenuPage::CustomLocation));
    ASSERT_EQ(helper->currentPageId(), SetLocationHelper::PROPERTIES_PAGE_ID);
    QComboBox* zones = form()->timeZoneCombo();
    const int plain = timeZoneModel.indexOfZone(480, QString()).row();
    zones->setFocus();
    while (zones->currentIndex() != plain)
        key(zones, zones->currentIndex() < plain ? Qt::Key_Down : Qt::Key_Up);
    click(helper->finishButton());
    ASSERT_EQ(history().count(), steps + 1);
    // The offset, the coordinates and the rules are checked apart: the zone changes, the latitude
    // stays, and the start rule falls back to its default because the new zone has none.
    EXPECT_EQ(projectLocation().utcOffset, 480);
    EXPECT_EQ(projectLocation().latitude, london.latitude);
    EXPECT_EQ(projectLocation().dstStart, DstRule());
    history().undo();
    EXPECT_EQ(projectLocation(), london) << "the zone and its rules come back together";

    // Without a change Cancel closes at once.
    open();
    // The helper opened on the restored London location and nothing was edited, so there is no
    // change to ask about.
    click(helper->cancelButton());
    EXPECT_FALSE(asked);
    EXPECT_FALSE(helper->isVisible());
}

} // namespace
} // namespace set_location_helper_test
