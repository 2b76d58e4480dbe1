// What the window says back as a user works: the Home tab's ticks, the helpers' refusals and
// their notes, a value typed and not yet committed when a helper closes, the undo step of a
// helper and the modified mark, a save that cannot write its file. Driven in the real main
// window with mouse and key events.

#include <gtest/gtest.h>

#include <array>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtGui/QUndoStack>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "appengine/suggestion_library.h"
#include "archive/typed_access.h"
#include "commands/space_commands.h"
#include "fixture_library/fixture_library.h"
#include "commands/fixture_creation_commands.h"
#include "commands/fixture_library_commands.h"
#include "helper_gui_driver.h"
#include "helpers/configure_canvas/canvas_properties_page.h"
#include "helpers/configure_canvas/configure_canvas_helper.h"
#include "helpers/configure_integrations/configure_integrations_helper.h"
#include "helpers/configure_interactions/configure_interaction_bindings_helper.h"
#include "helpers/configure_interactions/interaction_binding_editor.h"
#include "helpers/configure_interactions/interaction_binding_summary_page.h"
#include "helpers/configure_interactions/interaction_bindings_list_page.h"
#include "helpers/configure_interactions/interaction_transform_card_button.h"
#include "helpers/configure_interactions/interaction_transform_pages.h"
#include "helpers/configure_interactions/interaction_transform_widgets.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_property_registry.h"
#include "output/controller.h"
#include "groups/space.h"
#include "helpers/configure_outputs/configure_output_properties_page.h"
#include "helpers/configure_outputs/configure_outputs_helper.h"
#include "helpers/configure_outputs/universe_helper_pages.h"
#include "helpers/configure_tags/configure_tag_set_page.h"
#include "helpers/configure_tags/configure_tags_helper.h"
#include "helpers/configure_tags/configure_tags_helper_pages.h"
#include "helpers/configure_tags/form_components.h"
#include "helpers/configure_tags/select_behaviour_page.h"
#include "helpers/location/location_helper_pages.h"
#include "helpers/schedule/calendar_page.h"
#include "helpers/schedule/edit_event_time_page.h"
#include "helpers/schedule/event_time_editors.h"
#include "helpers/schedule/schedule_helper.h"
#include "helpers/touch_station/configure_touch_station_helper.h"
#include "helpers/touch_station/project_pages_pages.h"
#include "helpers/location/location_property_widget.h"
#include "helpers/location/set_location_helper.h"
#include "helpers/configure_integrations/configure_mqtt_integration_page.h"
#include "helpers/configure_integrations/configure_simple_ethernet_api_page.h"
#include "helpers/project_properties/project_profile_properties_page.h"
#include "helpers/project_properties/project_properties_helper.h"
#include "helpers/project_properties/web_interface_properties_editor.h"
#include "integrations/simple_ethernet_api_settings.h"
#include "interface/interface_constants.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/file_dialogs.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/input/ip_address_edit.h"
#include "korvel_widgets/input/korvel_double_spin_box.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "media/media_reader.h"
#include "output/media_clip.h"
#include "output/layout.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_context_manager.h"
#include "archive/edit_context.h"
#include "canvas/zelvo_plan_items.h"
#include "canvas/zelvo_plan_scene.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "output/remote_device.h"
#include "property_models/engine_property_models.h"
#include "property_models/station_property_model.h"
#include "ru_dev/operations/space_operations.h"
#include "stations/touch_station.h"
#include "touch_station_gui_test_support.h"
#include "util/scheduling_event.h"
#include "tags/tag_set.h"
#include "widgets/geo_coord_edit_widget.h"
#include "widgets/object_view_widget.h"
#include "project/project_properties.h"
#include "property_models/project_property_models.h"
#include "widgets/context_widget.h"
#include "widgets/control/control_context_widget.h"
#include "widgets/patch/patch_widget.h"
#include "widgets/home_widget.h"
#include "appengine/style/zelvo_style.h"
#include "widgets/switch_control.h"
#include "widgets/util/helper/helper_launch_actions.h"
#include "test_certificates.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/zelvo_tab_widget.h"

namespace helper_feedback_gui_test {
namespace {

using namespace helper_gui_driver;

QAction* launchAction(HelperLaunchActions::Index action)
{
    return app().engine()->helpServices().helperLaunchActions()->action(action);
}

// Types into the field and leaves it as it is: no Enter, no move of the focus.
void typeWithoutCommitting(QWidget* field, const QString& text)
{
    // A time is typed section by section from its first one, which Tab into the field
    // selects; any other field is replaced whole.
    if (qobject_cast<QDateTimeEdit*>(field)) {
        field->clearFocus();
        field->setFocus(Qt::TabFocusReason);
    } else {
        field->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    }
    QTest::keyClicks(field, text);
    QCoreApplication::processEvents();
}

// Answers any question over a helper with "Discard" while it lives, and counts them.
class QuestionAnswerer
{
public:
    QuestionAnswerer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (auto* dialog : window().findChildren<ZelvoMessageOverlayDialog*>()) {
                if (!dialog->isVisible())
                    continue;
                for (QAbstractButton* button : dialog->buttonBox()->buttons()) {
                    if (button->text() == QStringLiteral("Discard")) {
                        ++asked;
                        QTest::mouseClick(button, Qt::LeftButton);
                        return;
                    }
                }
            }
        });
        m_timer.start(0);
    }
    int asked = 0;

private:
    QTimer m_timer;
};

class HelperFeedbackGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        helper_gui_driver::openNewProjectInShownWindow();
    }
    void TearDown() override
    {
        Korvel::setMessageBoxRunner({});
        Korvel::setFileDialogRunner({});
        helper_gui_driver::closeProjectUnasked();
    }
};

// --- Home tab ------------------------------------------------------------------------------

// Whether the card of the row shows a tick: ink in the icon's place at the card's top right,
// other than the card's own fill there.
bool showsTick(QListView* view, const QModelIndex& index)
{
    using Korvel::dpiScaled;
    // A done card sorts after the open ones, off the view's end on a narrow window.
    view->scrollTo(index);
    QCoreApplication::processEvents();
    const QPixmap shot = view->viewport()->grab();
    const QImage image = shot.toImage();
    const double ratio = shot.devicePixelRatio();
    const QRect card = view->visualRect(index);
    const double titleHeight = QFontMetricsF(ZelvoStyle::subtitleFont()).height();
    const QRectF place(card.right() - dpiScaled(24) - dpiScaled(16), card.top() + dpiScaled(10), dpiScaled(16),
                       2 * titleHeight);
    const QColor fill = image.pixelColor(int((card.right() - dpiScaled(12)) * ratio), int(place.center().y() * ratio));
    int ink = 0;
    for (int y = int(place.top() * ratio); y < int(place.bottom() * ratio); ++y) {
        for (int x = int(place.left() * ratio); x < int(place.right() * ratio); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - fill.red()) + std::abs(pixel.green() - fill.green())
                    + std::abs(pixel.blue() - fill.blue())
                > 90)
                ++ink;
        }
    }
    return ink > 4;
}

QModelIndex cardOf(QListView* view, const QUuid& id)
{
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        if (index.data(SuggestionLibrary::IdRole).toUuid() == id)
            return index;
    }
    return QModelIndex();
}

// In a new project only what it holds is ticked; the tick comes with the first fixture and
// goes with its Undo.
TEST_F(HelperFeedbackGuiTest, HomeCardsTickOnlyWhatTheProjectHolds)
{
    auto* tabs = window().findChild<ZelvoTabWidget*>(QStringLiteral("selectionContextTabWidget"));
    ASSERT_NE(tabs, nullptr);
    auto* home = window().findChild<HomeWidget*>(QStringLiteral("homeWidget"));
    ASSERT_NE(home, nullptr);
    QTabBar* bar = tabs->tabBar();
    // Adding a fixture shows the Patch tab: the user comes back to Home.
    const auto showHome = [&] {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->indexOf(home)).center());
        QCoreApplication::processEvents();
    };
    showHome();
    ASSERT_TRUE(home->isVisible());
    QListView* view = home->suggestionsWidget()->view();
    ASSERT_GT(view->model()->rowCount(), 0);
    picture(QStringLiteral("home_cards_new_project"));

    using namespace InterfaceConstants;
    for (const QUuid& id : {addFixtureSuggestionId, patchFixtureSuggestionId, addTagSuggestionId,
                            tagSceneSuggestionId, scheduleEventSuggestionId}) {
        const QModelIndex card = cardOf(view, id);
        ASSERT_TRUE(card.isValid());
        EXPECT_EQ(card.data(SuggestionLibrary::StateRole).toInt(), 0) << card.data().toString().toStdString();
        EXPECT_FALSE(showsTick(view, card)) << "no tick on " << card.data().toString().toStdString();
    }

    // The first fixture: "Add a fixture" is done and ticked; Undo takes both away.
    UndoManager* undo = app().engine()->editingContext().undoManager();
    const FixtureLibraryEntry* rgb = nullptr;
    for (const FixtureLibraryEntry* entry : app().engine()->libraryServices().fixtureLibrary()->entries()) {
        if (!rgb && entry->current().model.spec.name == QLatin1String("RGB"))
            rgb = entry;
    }
    ASSERT_NE(rgb, nullptr);
    ASSERT_TRUE(undo->push(new AddAndRemoveFixtureModelsCommand({rgb->key}, {}, app().engine()->editingContext(),
                                                                app().engine()->libraryServices().fixtureLibrary())));
    auto* space = new CreateSpaceCommand(0, QPointF(100, 100), QPolygonF(QRectF(0, 0, 600, 500)),
                                         app().engine()->editingContext(), app().engine()->nextSpaceColour(),
                                         app().engine()->workspaceServices().preferences());
    ASSERT_TRUE(undo->push(space));
    ASSERT_TRUE(undo->push(new CreateFixtureCommand(rgb->key, space->spaceId(), {QPoint(60, 60)},
                                                    app().engine()->editingContext())));
    deliverPosted();
    showHome();
    ASSERT_TRUE(home->isVisible());
    QModelIndex fixture = cardOf(view, addFixtureSuggestionId);
    EXPECT_EQ(fixture.data(SuggestionLibrary::StateRole).toInt(), 1);
    EXPECT_TRUE(showsTick(view, fixture)) << "a done card is ticked";
    picture(QStringLiteral("home_cards_one_fixture"));

    projectHistory().undo();
    deliverPosted();
    showHome();
    fixture = cardOf(view, addFixtureSuggestionId);
    EXPECT_EQ(fixture.data(SuggestionLibrary::StateRole).toInt(), 0);
    EXPECT_FALSE(showsTick(view, fixture)) << "the tick follows Undo";
}

// --- Integrations --------------------------------------------------------------------------

using Integrations_ = ConfigureIntegrationsHelper;

void clickCard(Integrations_& helper, Integrations::Protocol protocol)
{
    IntegrationProtocolButton* card = helper.protocolsPage()->card(protocol);
    ASSERT_NE(card, nullptr);
    click(card);
}

void openSettings(Integrations_& helper, Integrations::Protocol protocol)
{
    IntegrationProtocolButton* card = helper.protocolsPage()->card(protocol);
    ASSERT_NE(card, nullptr);
    const CardStyle style = card->filledCardStyle();
    ASSERT_EQ(style.actions.size(), 1);
    QPoint at;
    for (int x = card->width() - 1; x > 0 && at.isNull(); --x) {
        if (ZelvoStyle::hitTestRowAction(style, QPoint(x, card->height() / 2)).first == 0)
            at = QPoint(x, card->height() / 2);
    }
    ASSERT_FALSE(at.isNull());
    QTest::mouseClick(card, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

// A slash typed into the topic root is refused, and the page says which characters a root
// cannot hold.
TEST_F(HelperFeedbackGuiTest, TheTopicRootSaysWhatItRefuses)
{
    const bool ran = runFromMainMenu<Integrations_>(launchAction(HelperLaunchActions::ConfigureIntegration),
                                                    [&](Integrations_& helper) {
        clickCard(helper, Integrations::Mqtt);
        openSettings(helper, Integrations::Mqtt);
        ASSERT_EQ(helper.currentPageId(), Integrations_::Mqtt);
        auto* page = static_cast<ConfigureMqttIntegrationPage*>(helper.currentPage());
        MqttIntegrationSettingsEditorWidget* widget = page->editorWidget();
        replaceText(widget->topicRootEdit(), QStringLiteral("site"));
        EXPECT_FALSE(widget->topicRootNote()->isVisible()) << "nothing refused yet";
        QTest::keyClicks(widget->topicRootEdit(), QStringLiteral("/lobby"));
        EXPECT_EQ(widget->topicRootEdit()->text(), QStringLiteral("sitelobby"));
        ASSERT_TRUE(widget->topicRootNote()->isVisible()) << "the refusal is not silent";
        const QString note = widget->topicRootNote()->text();
        for (const char* named : {"\"/\"", "\"+\"", "\"#\"", "spaces", "control characters"})
            EXPECT_TRUE(note.contains(QLatin1String(named))) << named;
        picture(QStringLiteral("integrations_mqtt_topic_root_refused"));
        QuestionAnswerer discard;
        click(helper.cancelButton());
        click(helper.cancelButton());
    });
    EXPECT_TRUE(ran);
}

// With feedback on, an address that no device has, or the broadcast address, keeps Commit
// disabled and says why; a device's address is taken.
TEST_F(HelperFeedbackGuiTest, FeedbackGoesOnlyToAnAddressThatCanReceive)
{
    const bool ran = runFromMainMenu<Integrations_>(launchAction(HelperLaunchActions::ConfigureIntegration),
                                                    [&](Integrations_& helper) {
        clickCard(helper, Integrations::SimpleEthernetApi);
        openSettings(helper, Integrations::SimpleEthernetApi);
        ASSERT_EQ(helper.currentPageId(), Integrations_::SimpleEthernetApi);
        auto* page = static_cast<ConfigureSimpleEthernetApiPage*>(helper.currentPage());
        EXPECT_TRUE(helper.finishButton()->isEnabled()) << "feedback off: nothing to refuse";
        click(page->feedbackSwitch());
        IPAddressEdit* address = page->feedbackAddressEdit();
        struct Row
        {
            const char* typed;
            quint32 address;
            bool taken;
        } rows[] = {
            {"0.0.0.0", 0, false},
            {"255.255.255.255", 0xFFFFFFFFu, false},
            {"10.0.0.5", 0x0A000005u, true},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.typed);
            // A click on the first octet selects it; typing replaces the selected octet.
            QTest::mouseClick(address, Qt::LeftButton, {}, QPoint(4, address->height() / 2));
            // Three digits move on to the next octet by themselves; a shorter one with ".".
            for (const QString& octet : QString::fromLatin1(row.typed).split(QLatin1Char('.'))) {
                QTest::keyClicks(address, octet);
                if (octet.size() < 3)
                    QTest::keyClick(address, Qt::Key_Period);
            }
            ASSERT_EQ(address->address(), row.address);
            EXPECT_EQ(helper.finishButton()->isEnabled(), row.taken);
            EXPECT_EQ(page->feedbackAddressRefusal()->isVisible(), !row.taken);
            if (!row.taken) {
                EXPECT_FALSE(page->feedbackAddressRefusal()->text().isEmpty());
                EXPECT_EQ(helper.finishButton()->toolTip(), page->feedbackAddressRefusal()->text());
                if (row.address == 0)
                    picture(QStringLiteral("integrations_simple_ethernet_feedback_refused"));
            }
        }
        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Integrations_::Protocols);
        EXPECT_EQ(Archive::get<SimpleEthernetApiSettings>(SimpleEthernetApiSettings::OBJECT_ID)->feedbackAddress,
                  0x0A000005u);
        click(helper.finishButton());
    });
    EXPECT_TRUE(ran);
}

// --- Values typed and not yet committed ----------------------------------------------------

using Canvas = ConfigureCanvasHelper;

QToolButton* canvasConfigureButton()
{
    QAction* configure = launchAction(HelperLaunchActions::ConfigureCanvas);
    for (auto* button : window().findChildren<QToolButton*>())
        if (button->defaultAction() == configure && qobject_cast<QToolBar*>(button->parentWidget()))
            return button;
    return nullptr;
}

// One helper of the table: how a user opens it and reaches a field, what is typed there, and
// what of the project the field sets. A helper whose way to the field already changes the
// project asks before Cancel throws that away.
//
// The helpers with no field to type into: About, Assign Controller, Assign Remote Device,
// Configure Controller, Download Overrides, Download Project, Firmware Reload, Live Output,
// RDM Discovery, Scene Tagging and Upload Project (lists, cards, switches and progress
// only). Preferences has no Cancel: each choice is stored at once and Close takes a typed
// fade time (its own test). The search fields of the Fixture Library and Controller Log
// filter a list and set nothing in the project. New Project's canvas and location fields
// are the widgets of Configure Canvas and Set Location below. Not in the table: Configure
// Interactions (its level, step and threshold boxes sit behind an input and a target the
// project must first hold), and the helpers whose fields go to a controller or a portal
// rather than the project (Commissioning, Configure Remote Device, DALI Discovery, GPIO
// Inputs, the processor integration's one-time password, the remote-site connection).
struct TypedField
{
    const char* name;
    std::function<bool(const std::function<void(HelperWidget&)>&)> run;
    std::function<QWidget*(HelperWidget&)> reach;
    QString typed;
    std::function<QString()> stored;
    QString expected;
    bool asksOnCancel = false;
    // After Finish took the value in on the field's own page: what closes the helper
    // from the page Finish led back to, when that page has no Finish of its own.
    std::function<void(HelperWidget&)> complete = {};
};

// A touch panel in a space of its own, with its link device (without which its interface
// cannot be edited) and the Spaces page under the name "Spaces".
Archive::ObjectId placeTouchPanel()
{
    Archive::EditContext context;
    const int32_t space = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 8000, 6000)), 0);
    auto* station = new TouchStation();
    station->model.modelClass = StationModel::TouchScreen;
    station->location = SpaceLocation(Archive::ObjectId(space), QPointF(3000, 3000));
    station->pageSets = {PageSet()};
    const Archive::ObjectId id = touch_station_gui_test::addStationWithLink(station, 40, QStringLiteral("TYPED"));
    UsageTracker::commitWithUsage(context);
    return id;
}

// The panel of this project the table types into, placed when first asked for.
Archive::ObjectId typedPanel()
{
    static Archive::ObjectId panel = Archive::INVALID_OBJECT;
    if (!Archive::get<TouchStation>(panel))
        panel = placeTouchPanel();
    return panel;
}

// The panel selected by a click on the plan, and the device page's "Edit interface...".
bool editTouchInterface(Archive::ObjectId stationId, const std::function<void(HelperWidget&)>& drive)
{
    installConfigureTouchStationHelper(app().engine()->serviceBundles(), &window());
    app().engine()->workspaceServices().contextManager()->setContext(ZelvoContext::Network);
    deliverPosted();
    auto* canvas = window().findChild<PlanView*>();
    ZelvoPlanStationItem* item = canvas ? app().engine()->canvasServices().planScene()->stationItem(int32_t(
        stationId)) : nullptr;
    if (!item)
        return false;
    canvas->fitInView(app().engine()->canvasServices().planScene()->itemsBoundingRect(), Qt::KeepAspectRatio);
    const QPoint at = canvas->mapFromScene(item->sceneBoundingRect().center());
    QTest::mouseMove(canvas->viewport(), at);
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, at);
    deliverPosted();
    QAction* edit =
        app().engine()->workspaceServices().propertyModels()->stationPropertyModel()->action(
            StationPropertyModel::EditInterfaceAction);
    QToolButton* button = nullptr;
    for (auto* candidate : window().findChildren<QToolButton*>())
        if (candidate->defaultAction() == edit && candidate->isVisible())
            button = candidate;
    if (!button)
        return false;
    return driveWhenShown<ConfigureTouchStationHelper>([button] { QTest::mouseClick(button, Qt::LeftButton); },
                                                       [&](ConfigureTouchStationHelper& helper) { drive(helper); });
}

// A click on the tab of the project's selection pane that holds the page.
SelectionContextWidget* showSelectionTab(QWidget* (SelectionContextWidget::*page)() const)
{
    SelectionContextWidget* selection = window().contextWidget()->selectionContext();
    window().contextWidget()->stack()->setCurrentWidget(selection);
    QTabBar* bar = selection->tabWidget()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(selection->tabWidget()->indexOf((selection->*page)())).center());
    deliverPosted();
    return selection;
}

std::vector<TypedField> typedFields()
{
    const auto fromMenu = [](HelperLaunchActions::Index action) {
        return [action](const std::function<void(HelperWidget&)>& drive) {
            return runFromMainMenu<HelperWidget>(launchAction(action), drive);
        };
    };
    // The card of the Control tab that opens the helper.
    const auto fromControlCard = [](ControlContextWidget::Card card) {
        return [card](const std::function<void(HelperWidget&)>& drive) {
            showSelectionTab(&SelectionContextWidget::controlPage);
            auto* control = window().findChild<ControlContextWidget*>();
            QWidget* button = control ? control->card(card) : nullptr;
            if (!button || !button->isVisible())
                return false;
            return driveWhenShown<HelperWidget>([button] { QTest::mouseClick(button, Qt::LeftButton); }, drive);
        };
    };
    // The button of the Patch tab's tool bar.
    const auto fromPatchTab = [](HelperLaunchActions::Index action) {
        return [action](const std::function<void(HelperWidget&)>& drive) {
            SelectionContextWidget* selection = showSelectionTab(&SelectionContextWidget::patchPage);
            QToolButton* button = nullptr;
            for (auto* candidate : selection->patchWidget()->findChildren<QToolButton*>())
                if (candidate->defaultAction() == launchAction(action) && candidate->isVisible())
                    button = candidate;
            if (!button)
                return false;
            return driveWhenShown<HelperWidget>([button] { QTest::mouseClick(button, Qt::LeftButton); }, drive);
        };
    };
    return {
        {"configure canvas: width",
         [](const std::function<void(HelperWidget&)>& drive) {
             QToolButton* button = canvasConfigureButton();
             if (!button)
                 return false;
             return driveWhenShown<HelperWidget>([button] { QTest::mouseClick(button, Qt::LeftButton); }, drive);
         },
         [](HelperWidget& helper) -> QWidget* {
             auto* canvas = qobject_cast<Canvas*>(&helper);
             return canvas ? canvas->propertiesPage()->propertyWidget()->widthBox()->spinBox() : nullptr;
         },
         QStringLiteral("5432"), [] { return QString::number(Archive::get<Layout>(0)->properties().size.width()); },
         QString(), false},
        {"integrations: listen port", fromMenu(HelperLaunchActions::ConfigureIntegration),
         [](HelperWidget& helper) -> QWidget* {
             auto* integrations = qobject_cast<Integrations_*>(&helper);
             if (!integrations)
                 return nullptr;
             // Choosing the protocol is a change of its own.
             clickCard(*integrations, Integrations::SimpleEthernetApi);
             openSettings(*integrations, Integrations::SimpleEthernetApi);
             auto* page = qobject_cast<ConfigureSimpleEthernetApiPage*>(helper.currentPage());
             return page ? page->listenPortBox() : nullptr;
         },
         QStringLiteral("4321"),
         [] {
             return QString::number(
                 Archive::get<SimpleEthernetApiSettings>(SimpleEthernetApiSettings::OBJECT_ID)->listenPort);
         },
         QStringLiteral("4321"), true},
        {"project properties: notes", fromMenu(HelperLaunchActions::ProjectProperties),
         [](HelperWidget& helper) -> QWidget* {
             auto* properties = qobject_cast<ProjectPropertiesHelper*>(&helper);
             if (!properties)
                 return nullptr;
             click(properties->menuPage()->button(QVariant::fromValue(ProjectPropertiesMenuPage::Profile)));
             return properties->profilePage()->profileWidget()->notesEdit();
         },
         QStringLiteral("Typed last"),
         [] { return Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID)->profile().notes; },
         QStringLiteral("Typed last"), false},
        {"set location: latitude", fromControlCard(ControlContextWidget::LocationCard),
         [](HelperWidget& helper) -> QWidget* {
             auto* menu = qobject_cast<SetLocationHelperMenuPage*>(helper.page(SetLocationHelper::MENU_PAGE_ID));
             if (!menu)
                 return nullptr;
             click(menu->button(QVariant::fromValue(SetLocationHelperMenuPage::CustomLocation)));
             auto* form = qobject_cast<LocationPropertiesHelperPage*>(helper.currentPage());
             return form ? form->propertyWidget()->latitudeEdit()->widget() : nullptr;
         },
         QStringLiteral("12 30 15 N"),
         [] {
             return formatCoordinate(Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID)->location.latitude,
                                     GeoCoord::LatitudeAxis);
         },
         QString::fromUtf8("12° 30′ 15″ N"), false},
        // A new event's start time: Add on the calendar, the new project's one scene
        // chooses itself (ahead of the rows that add spaces), Next leads to the time.
        {"schedule: start time of a new event", fromControlCard(ControlContextWidget::ScheduleCard),
         [](HelperWidget& helper) -> QWidget* {
             auto* schedule = qobject_cast<ScheduleHelper*>(&helper);
             if (!schedule)
                 return nullptr;
             QAction* add = schedule->calendarPage()->addAction();
             for (auto* tool : schedule->calendarPage()->findChildren<QToolButton*>()) {
                 if (tool->defaultAction() == add && tool->isVisible()) {
                     click(tool);
                     break;
                 }
             }
             if (schedule->currentPageId().value_or(-1) != ScheduleHelper::SelectObject)
                 return nullptr;
             click(schedule->nextButton());
             if (schedule->currentPageId().value_or(-1) != ScheduleHelper::EventTime)
                 return nullptr;
             return schedule->timePage()->startEditor()->startTimeField();
         },
         QStringLiteral("074500"),
         [] {
             QStringList starts;
             for (auto it = Archive::iterate<Zelvo::SchedulingEvent>(); it.advance();)
                 starts << it->baseExtent.getStartTime().toString(QStringLiteral("hh:mm"));
             starts.sort();
             return starts.join(QLatin1Char('|'));
         },
         QStringLiteral("07:45"), false},
        // The name of the panel's Spaces page, on the page Rename pages of the Project
        // checkpoint leads to.
        {"touch station: name of the Spaces page",
         [](const std::function<void(HelperWidget&)>& drive) { return editTouchInterface(typedPanel(), drive); },
         [](HelperWidget& helper) -> QWidget* {
             auto* touch = qobject_cast<ConfigureTouchStationHelper*>(&helper);
             if (!touch)
                 return nullptr;
             touch->goToCheckpoint(ConfigureTouchStationHelper::ProjectPagesPage);
             click(touch->projectPagesPage()->renameButton());
             if (touch->currentPageId().value_or(-1) != ConfigureTouchStationHelper::RenamePage)
                 return nullptr;
             return touch->renamePage()->nameEdit(Touch::Spaces);
         },
         QStringLiteral("Rooms"),
         [] {
             QStringList names;
             for (const auto& [type, name] : Archive::get<TouchStation>(typedPanel())->projectPageNames())
                 names << QString::number(type) + QLatin1Char('=') + name;
             return names.join(QLatin1Char('|'));
         },
         QString(), false,
         // Commit leads back to the Project checkpoint, which goes on with Next to the
         // settings, whose Finish closes the helper.
         [](HelperWidget& helper) {
             for (int step = 0; step < 4 && helper.isVisible(); ++step) {
                 QPushButton* finish = helper.finishButton();
                 click(finish->isVisible() && finish->isEnabled() ? finish : helper.nextButton());
             }
         }},
        // The sACN settings behind the sACN list's Settings button.
        {"configure outputs: sACN password", fromPatchTab(HelperLaunchActions::ConfigureOutputs),
         [](HelperWidget& helper) -> QWidget* {
             auto* outputs = qobject_cast<ConfigureOutputsHelper*>(&helper);
             if (!outputs)
                 return nullptr;
             click(outputs->protocolPage()->button(QVariant::fromValue(OutputDriverType::Sacn)));
             ObjectViewWidget* list = outputs->universePage(OutputDriverType::Sacn)->listView();
             QAction* settings = list->action(ObjectViewWidget::SettingsAction);
             for (auto* tool : list->findChildren<QToolButton*>()) {
                 if (tool->defaultAction() == settings && tool->isVisible()) {
                     click(tool);
                     break;
                 }
             }
             if (outputs->currentPageId().value_or(-1) != ConfigureOutputsHelper::OutputProperties)
                 return nullptr;
             return outputs->propertiesPage()->propertyWidget()->passwordEdit();
         },
         QStringLiteral("typed secret"),
         [] { return Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID)->sacnPassword(); },
         QStringLiteral("typed secret"), false},
        // A new interaction from a controller's push button to the project space's
        // intensity, by Raise/Lower: its step is typed on the transform's page. Commit leads
        // back to the summary and on to the list, whose Finish closes the helper.
        {"configure interactions: step of a new raise/lower",
         fromControlCard(ControlContextWidget::InteractionsCard),
         [](HelperWidget& helper) -> QWidget* {
             auto* interactions = qobject_cast<ConfigureInteractionBindingsHelper*>(&helper);
             if (!interactions)
                 return nullptr;
             ObjectViewWidget* list = interactions->listPage()->listView();
             for (auto* tool : list->findChildren<QToolButton*>()) {
                 if (tool->defaultAction() == list->action(ObjectViewWidget::AddAction) && tool->isVisible()) {
                     click(tool);
                     break;
                 }
             }
             if (interactions->currentPageId().value_or(-1) != ConfigureInteractionBindingsHelper::BindingSummaryPage)
                 return nullptr;
             // The ends are chosen on pages of their own, which the interactions tests drive.
             interactions->editor()->setSource(
                 InteractionPropertyKey(LombaIntegration::pushButtonPropertyId, Controller::ARRAY_ID, 0));
             interactions->editor()->setSink(
                 InteractionPropertyKey(LombaIntegration::intensityMasterPropertyId, Space::ARRAY_ID, 0));
             QCoreApplication::processEvents();
             click(interactions->summaryPage()->transformCard());
             if (interactions->currentPageId().value_or(-1) != ConfigureInteractionBindingsHelper::TransformPage)
                 return nullptr;
             QAbstractItemView* choices = interactions->transformPage()->view();
             for (int row = 0; row < choices->model()->rowCount(choices->rootIndex()); ++row) {
                 const QModelIndex index = choices->model()->index(row, 0, choices->rootIndex());
                 if (index.data().toString() == QLatin1String("Raise/Lower")) {
                     QTest::mouseClick(choices->viewport(), Qt::LeftButton, {}, choices->visualRect(index).center());
                     QCoreApplication::processEvents();
                     break;
                 }
             }
             auto* raise = interactions->currentPageId().value_or(-1) ==
                                   ConfigureInteractionBindingsHelper::TransformPropertiesPage
                               ? dynamic_cast<FractionRaiseLowerTransformWidget*>(
                                     interactions->transformPropertiesPage()->currentWidget())
                               : nullptr;
             return raise ? raise->stepSpinBox() : nullptr;
         },
         QStringLiteral("-25"),
         [] {
             QStringList steps;
             for (auto it = Archive::iterate<InteractionBinding>(); it.advance();) {
                 const auto raise =
                     std::dynamic_pointer_cast<const FractionRaiseLowerTransformDefinition>(it->transform());
                 steps << (raise ? QString::number(raise->step) : QStringLiteral("other"));
             }
             return steps.join(QLatin1Char('|'));
         },
         QStringLiteral("-0.25"), true,
         [](HelperWidget& helper) {
             for (int step = 0; step < 3 && helper.isVisible(); ++step) {
                 QPushButton* finish = helper.finishButton();
                 if (finish->isVisible() && finish->isEnabled())
                     click(finish);
             }
         }},
        // Adding the set is a change of its own; the name is typed on the set's page.
        {"configure tags: name of a new set", fromControlCard(ControlContextWidget::TagsCard),
         [](HelperWidget& helper) -> QWidget* {
             auto* tags = qobject_cast<ConfigureTagsHelper*>(&helper);
             auto* sets = tags ? qobject_cast<TagSetsPage*>(helper.page(ConfigureTagsHelper::TagSets)) : nullptr;
             if (!sets)
                 return nullptr;
             QAction* add = sets->listView()->action(ObjectViewWidget::AddAction);
             for (auto* button : sets->findChildren<QAbstractButton*>()) {
                 auto* tool = qobject_cast<QToolButton*>(button);
                 if (tool && tool->defaultAction() == add && tool->isVisible()) {
                     click(tool);
                     break;
                 }
             }
             auto* behaviour = qobject_cast<SelectBehaviourPage*>(helper.currentPage());
             if (!behaviour)
                 return nullptr;
             click(behaviour->button(QVariant::fromValue(TagSet::Type::Custom)));
             if (helper.currentPageId().value_or(-1) != ConfigureTagsHelper::ConfigureTagSet)
                 return nullptr;
             return tags->tagSetPage()->nameComponent()->lineEdit;
         },
         QStringLiteral("Typed set"),
         [] {
             QStringList names;
             for (auto it = Archive::iterate<TagSet>(); it.advance();)
                 names << it->userObjectId.name();
             names.sort();
             return names.join(QLatin1Char('|'));
         },
         QString(), true},
    };
}

// Cancel drops a value still being typed, with no question about it and nothing left in the
// project; Finish takes it in, as one step.
TEST_F(HelperFeedbackGuiTest, CancelDropsAndFinishTakesATypedValueInEveryHelper)
{
    for (TypedField& row : typedFields()) {
        SCOPED_TRACE(row.name);
        const QString before = row.stored();
        const int steps = projectHistory().index();
        for (const bool byKey : {false, true}) {
            SCOPED_TRACE(byKey ? "Escape" : "Cancel");
            QuestionAnswerer answerer;
            ASSERT_TRUE(row.run([&](HelperWidget& helper) {
                QWidget* field = row.reach(helper);
                ASSERT_NE(field, nullptr);
                typeWithoutCommitting(field, row.typed);
                if (byKey)
                    QTest::keyClick(field, Qt::Key_Escape);
                else
                    QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
                QCoreApplication::processEvents();
                // A page of its own goes back to the helper's first page; Cancel there closes.
                for (int more = 0; more < 2 && helper.isVisible(); ++more) {
                    QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
                    QCoreApplication::processEvents();
                }
            }));
            deliverPosted();
            if (!row.asksOnCancel) {
                EXPECT_EQ(answerer.asked, 0) << "no question about a change that was never made";
            }
            EXPECT_EQ(row.stored(), before);
            EXPECT_EQ(projectHistory().index(), steps);
        }

        ASSERT_TRUE(row.run([&](HelperWidget& helper) {
            QWidget* field = row.reach(helper);
            ASSERT_NE(field, nullptr);
            typeWithoutCommitting(field, row.typed);
            // Finish as the keyboard gives it, the focus still in the field; a page of its
            // own goes back to the first page, where Finish closes.
            for (int step = 0; step < 3 && helper.isVisible(); ++step) {
                QTest::keyClick(&helper, Qt::Key_Return);
                QCoreApplication::processEvents();
            }
            if (helper.isVisible() && row.complete)
                row.complete(helper);
        }));
        deliverPosted();
        if (!row.expected.isEmpty()) {
            EXPECT_EQ(row.stored(), row.expected) << "Finish takes the typed value";
        } else {
            EXPECT_NE(row.stored(), before) << "Finish takes the typed value";
        }
        EXPECT_EQ(projectHistory().index(), steps + 1) << "one step";
        projectHistory().undo();
        deliverPosted();
        EXPECT_EQ(row.stored(), before);
    }
}

// A new event's start time on Configure Schedule: a click on the hours and "183000" typed
// give 18:30:00, as Tab and the same digits do; no Backspace is needed first.
TEST_F(HelperFeedbackGuiTest, DigitsTypedAfterAClickOnTheStartHoursReplaceThem)
{
    showSelectionTab(&SelectionContextWidget::controlPage);
    auto* control = window().findChild<ControlContextWidget*>();
    ASSERT_NE(control, nullptr);
    QWidget* card = control->card(ControlContextWidget::ScheduleCard);
    ASSERT_TRUE(card && card->isVisible());
    QTime shown;
    const bool ran = driveWhenShown<ScheduleHelper>([card] { QTest::mouseClick(card, Qt::LeftButton); },
                                                    [&](ScheduleHelper& schedule) {
        QAction* add = schedule.calendarPage()->addAction();
        for (auto* tool : schedule.calendarPage()->findChildren<QToolButton*>()) {
            if (tool->defaultAction() == add && tool->isVisible()) {
                click(tool);
                break;
            }
        }
        ASSERT_EQ(schedule.currentPageId().value_or(-1), ScheduleHelper::SelectObject);
        click(schedule.nextButton());
        ASSERT_EQ(schedule.currentPageId().value_or(-1), ScheduleHelper::EventTime);
        QTimeEdit* start = schedule.timePage()->startEditor()->startTimeField();
        ASSERT_TRUE(start->isVisible());
        ASSERT_EQ(start->time(), QTime(12, 0));
        auto* line = start->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        // Inside the hours' second digit, where the user's click lands on "12".
        const QFontMetrics metrics(line->font());
        const QPoint onHours(metrics.horizontalAdvance(start->text().left(1)) + metrics.horizontalAdvance(QStringLiteral("2")) / 2 + 3,
                             line->height() / 2);
        QTest::mouseClick(line, Qt::LeftButton, {}, onHours);
        EXPECT_EQ(start->currentSection(), QDateTimeEdit::HourSection);
        EXPECT_EQ(line->selectedText(), QStringLiteral("12")) << "the click selects the hours";
        QTest::keyClicks(start, QStringLiteral("183000"));
        shown = start->time();
        picture(QStringLiteral("schedule_start_time_typed"));
        for (int step = 0; step < 3 && schedule.isVisible(); ++step) {
            QTest::keyClick(&schedule, Qt::Key_Return);
            QCoreApplication::processEvents();
        }
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(shown, QTime(18, 30, 0));
    QStringList starts;
    for (auto it = Archive::iterate<Zelvo::SchedulingEvent>(); it.advance();)
        starts << it->baseExtent.getStartTime().toString(QStringLiteral("hh:mm:ss"));
    EXPECT_EQ(starts, QStringList{QStringLiteral("18:30:00")});
}

// --- Undo of a helper and the modified mark ------------------------------------------------

TEST_F(HelperFeedbackGuiTest, UndoOfProjectPropertiesTakesTheCertificateAndTheMarkBack)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Lobby.") + app().projectFileExtension());
    Korvel::setFileDialogRunner([file](const Korvel::FileDialogRequest&) { return QStringList{file}; });
    ASSERT_TRUE(app().saveProject());
    ASSERT_FALSE(window().isWindowModified());
    const QString certificate = app().workingFolderPath() + QStringLiteral("/custom_certificate/certificate.pem");
    ASSERT_FALSE(QFile::exists(certificate));

    // The editor of the helper writes the file the page commits; the page's own flow is
    // driven by the certificate tests, here the commit comes through the editor the helper owns.
    const QString name = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID)->profile().name;
    const bool ran = runFromMainMenu<ProjectPropertiesHelper>(launchAction(HelperLaunchActions::ProjectProperties),
                                                              [&](ProjectPropertiesHelper& helper) {
        click(helper.menuPage()->button(QVariant::fromValue(ProjectPropertiesMenuPage::Profile)));
        QLineEdit* nameEdit = helper.profilePage()->profileWidget()->nameEdit();
        replaceText(nameEdit, QStringLiteral("Lobby renamed"));
        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), ProjectPropertiesHelper::MENU_PAGE_ID);
        auto* editor = helper.findChild<WebInterfacePropertiesEditor*>();
        ASSERT_NE(editor, nullptr);
        click(helper.menuPage()->button(QVariant::fromValue(ProjectPropertiesMenuPage::WebInterface)));
        const QString pem = folder.filePath(QStringLiteral("pair.pem"));
        QFile out(pem);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        const net_test::TestCertificates pair({QStringLiteral("localhost")});
        ASSERT_TRUE(pair.error().isEmpty()) << pair.error().toStdString();
        out.write(pair.certificate.toPem() + pair.key.toPem());
        out.close();
        editor->setValue(WebInterfacePropertiesEditor::PendingCertificatePath, pem);
        click(helper.finishButton());
        ASSERT_TRUE(QFile::exists(certificate)) << editor->errorText().toStdString();
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);
    deliverPosted();
    EXPECT_TRUE(window().isWindowModified());
    QAction* undo = app().engine()->editingContext().undoManager()->undoAction();
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Edit Project Properties"));

    undo->trigger();
    deliverPosted();
    EXPECT_EQ(Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID)->profile().name, name);
    EXPECT_FALSE(QFile::exists(certificate)) << "the certificate goes with the step";
    EXPECT_FALSE(window().isWindowModified()) << "back at the saved step";

    app().engine()->editingContext().undoManager()->redoAction()->trigger();
    deliverPosted();
    EXPECT_TRUE(QFile::exists(certificate));
    EXPECT_TRUE(window().isWindowModified());
}

// --- Saving --------------------------------------------------------------------------------

// What the last message box said and offered.
struct ShownBox
{
    QString title;
    QString text;
    QString informative;
    QStringList buttons;
};

// Every message box from now on noted in the record and answered with its button of the
// text, when it has one.
void answerBoxesWith(ShownBox& shown, const QString& choice)
{
    Korvel::setMessageBoxRunner([&shown, choice](QMessageBox& box) {
        shown.title = box.windowTitle();
        shown.text = box.text();
        shown.informative = box.informativeText();
        for (QAbstractButton* button : box.buttons())
            shown.buttons << button->text();
        for (QAbstractButton* button : box.buttons())
            if (button->text() == choice)
                return button->click();
    });
}

// A save that cannot write its file names the file, says why, and offers Save As, which
// saves the project elsewhere.
TEST_F(HelperFeedbackGuiTest, AFailedSaveNamesTheFileAndOffersSaveAs)
{
    QTemporaryDir folder;
    const QString blocked = folder.filePath(QStringLiteral("site"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    const QString first = blocked + QStringLiteral("/Lobby.") + app().projectFileExtension();
    const QString second = folder.filePath(QStringLiteral("Lobby copy.") + app().projectFileExtension());
    QStringList answers{first};
    Korvel::setFileDialogRunner([&answers](const Korvel::FileDialogRequest&) {
        return answers.isEmpty() ? QStringList() : QStringList{answers.takeFirst()};
    });
    ASSERT_TRUE(app().saveProject());
    // Where the project's folder was, a file: nothing can be written there now.
    ASSERT_TRUE(QDir(blocked).removeRecursively());
    QFile stone(blocked);
    ASSERT_TRUE(stone.open(QIODevice::WriteOnly));
    stone.close();
    ASSERT_TRUE(app().engine()->editingContext().undoManager()->push(
        new CreateSpaceCommand(0, QPointF(10, 10), QPolygonF(QRectF(0, 0, 100, 100)), app().engine()->editingContext(),
                               app().engine()->nextSpaceColour(), app().engine()->workspaceServices().preferences())));

    ShownBox shown;
    answerBoxesWith(shown, QStringLiteral("Save As..."));
    answers = {second};
    KorvelApp::saveAction->trigger();
    deliverPosted();
    EXPECT_TRUE(shown.text.contains(Korvel::unbrokenPath(first))) << shown.text.toStdString();
    EXPECT_TRUE(shown.informative.startsWith(QStringLiteral("A part of the path is a file, not a folder.")))
        << shown.informative.toStdString();
    EXPECT_TRUE(shown.buttons.contains(QStringLiteral("Save As...")));
    EXPECT_EQ(app().projectFilePath(), second) << "saved where the user chose";
    EXPECT_TRUE(QFileInfo(second).isFile());
    EXPECT_FALSE(window().isWindowModified());
    EXPECT_TRUE(window().windowTitle().startsWith(QStringLiteral("Lobby copy.")));
}

// Save Project as New into a folder that cannot be written names the folder, says why and
// offers Save As, which saves the project in another place. (The test runs as any user,
// root too: where the folder was, a file, which nobody can write into.)
TEST_F(HelperFeedbackGuiTest, AFailedSaveAsNewNamesTheFolderAndOffersAnotherPlace)
{
    QTemporaryDir folder;
    const QString blocked = folder.filePath(QStringLiteral("site"));
    QFile stone(blocked);
    ASSERT_TRUE(stone.open(QIODevice::WriteOnly));
    stone.close();
    const QString refused = blocked + QStringLiteral("/Lobby.") + app().projectFileExtension();
    const QString second = folder.filePath(QStringLiteral("Lobby elsewhere.") + app().projectFileExtension());
    QStringList answers{refused, second};
    Korvel::setFileDialogRunner([&answers](const Korvel::FileDialogRequest&) {
        return answers.isEmpty() ? QStringList() : QStringList{answers.takeFirst()};
    });
    ShownBox shown;
    answerBoxesWith(shown, QStringLiteral("Save As..."));
    KorvelApp::saveAsNewAction->trigger();
    deliverPosted();
    EXPECT_EQ(shown.title, QStringLiteral("Failed to save project"));
    EXPECT_EQ(shown.text,
              QStringLiteral("There was an error when saving the project. The folder %1 could not be written.")
                  .arg(Korvel::unbrokenPath(blocked)));
    EXPECT_TRUE(shown.informative.startsWith(QStringLiteral("A part of the path is a file, not a folder.")))
        << shown.informative.toStdString();
    EXPECT_TRUE(shown.informative.contains(QStringLiteral("in another folder"))) << shown.informative.toStdString();
    EXPECT_TRUE(shown.buttons.contains(QStringLiteral("Save As...")));
    EXPECT_TRUE(answers.isEmpty()) << "Save As asked for another place";
    EXPECT_EQ(app().projectFilePath(), second) << "saved where the user chose next";
    EXPECT_TRUE(QFileInfo(second).isFile());
    EXPECT_FALSE(window().isWindowModified());
}

// --- Media -----------------------------------------------------------------------------------

// Where FFmpeg's libraries are missing (or of another major version), the media import
// from the painter's Media card says that media cannot be read here and why, and imports
// nothing; with the libraries the same file is imported.
TEST_F(HelperFeedbackGuiTest, TheMediaImportSaysWhyMediaCannotBeRead)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("still.png"));
    QImage still(32, 24, QImage::Format_RGB32);
    still.fill(Qt::red);
    ASSERT_TRUE(still.save(file));
    Korvel::setFileDialogRunner([file](const Korvel::FileDialogRequest&) { return QStringList{file}; });
    QString text;
    QString informative;
    Korvel::setMessageBoxRunner([&](QMessageBox& box) {
        text = box.text();
        informative = box.informativeText();
    });
    const auto importFromTheMediaCard = [] {
        auto* painterButton = window().canvasToolBar()->findChild<QToolButton*>(QStringLiteral("painterToolButton"));
        ASSERT_NE(painterButton, nullptr);
        click(painterButton);
        QWidget* card = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                QWidget* found = top->findChild<QWidget*>(QStringLiteral("mediaPainterButton"));
                if (found && found->isVisible()) {
                    card = found;
                    return true;
                }
            }
            return false;
        }, 5000));
        click(card);
        deliverPosted();
    };
    const auto clipCount = [] {
        int clips = 0;
        for (auto it = Archive::iterate<MediaClip>(); it.advance();)
            ++clips;
        return clips;
    };
    const int clipsBefore = clipCount();
    std::array<const char*, 4> sonames = MediaLibraries::builtSonames();
    sonames[2] = "libavcodec-not-installed.so.1";
    {
        MediaLibraries::ScopedLoadForTests missing(sonames);
        importFromTheMediaCard();
    }
    EXPECT_EQ(text, QStringLiteral("Media files cannot be read on this computer."));
    EXPECT_TRUE(informative.startsWith(QStringLiteral("The reason: FFmpeg's library libavcodec-not-installed.so.1 is "
                                                      "missing or of another major version than this program needs (")))
        << informative.toStdString();
    EXPECT_TRUE(informative.endsWith(QStringLiteral("The chosen file was not imported."))) << informative.toStdString();
    EXPECT_EQ(clipCount(), clipsBefore);

    if (!MediaLibraries::unavailableReason().isEmpty())
        GTEST_SKIP() << "FFmpeg's libraries are not installed here";
    text.clear();
    importFromTheMediaCard();
    EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    EXPECT_EQ(clipCount(), clipsBefore + 1);
}

// A project opened from a file marked read-only says so in the title at once.
TEST_F(HelperFeedbackGuiTest, AReadOnlyFileSaysSoWhenItOpens)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Hall.") + app().projectFileExtension());
    Korvel::setFileDialogRunner([file](const Korvel::FileDialogRequest&) { return QStringList{file}; });
    ASSERT_TRUE(app().saveProject());
    EXPECT_FALSE(window().windowTitle().contains(QStringLiteral("read-only")));
    app().setProjectModified(false);
    ASSERT_TRUE(app().canCloseProject());
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(app().onOpenRecentProject(file));
    deliverPosted();
    EXPECT_TRUE(window().windowTitle().startsWith(QStringLiteral("Hall.") + app().projectFileExtension()
                                                  + QStringLiteral(" (read-only)")))
        << window().windowTitle().toStdString();
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace
} // namespace helper_feedback_gui_test
