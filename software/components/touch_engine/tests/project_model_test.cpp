/*
 * Tests the project model and the QML object through which a theme reads it. Settings flow from
 * project data through load() into the model, and the wrapper exposes them as properties together
 * with the active skin. Host reports arrive as signals of a scripted comms object, and requests to
 * the host are recorded in its call list. A manual clock moves time forward, so the one-second
 * hold on schedule suppression is tested without waiting. The last test runs the same path from a
 * small QML object.
 */
#include <gtest/gtest.h>

#include <QtCore/QMetaProperty>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>

#include "appengine/active_skin.h"
#include "appengine/active_tag_lookup.h"
#include "appengine/theme_library.h"
#include "appengine/theme_manager.h"
#include "manual_clock.h"
#include "models/project_model.h"
#include "models/tag_object_model.h"
#include "scripted_comms.h"
#include "simulation/touch_project_data.h"
#include "v1/qml_project_model.h"

namespace touch_engine_test {

namespace {

// Builds data with one page set, of which the page list and the initial page vary per test. The
// station space 4 is read back as the root space id.
Touch::ProjectData projectData(std::vector<PageEntry> projectPages, PageIdentifier initialPage)
{
    Touch::ProjectData data;
    data.stationSpace = 4;
    PageSet pages;
    pages.projectPages = std::move(projectPages);
    pages.welcome.zoneA.mode = Touch::Image;
    pages.welcome.zoneA.data = QStringLiteral("image://projectImages/x");
    pages.welcome.zoneB.mode = Touch::TagsPanel;
    pages.welcome.zoneB.data = QVariant();
    pages.defaultPage = std::move(initialPage);
    data.pageSets.push_back(pages);
    // Digits only, and required is set on the next line, so a plain load already asks for the
    // code.
    data.accessCode = QStringLiteral("0123");
    data.accessCodeRequired = 1;
    data.settingsShortcutVisible = 1;
    // Both names are empty on purpose of the fallback checks: Tags then reads "Tags", while
    // Schedule stays empty. Spaces has no entry at all and still reads "Spaces".
    data.pageTemplates = {{Touch::Tags, QStringLiteral("")}, {Touch::Schedule, QStringLiteral("")}};
    data.tagSetDisplayMode = Touch::Paginated;
    return data;
}

// The target is needed only for pages that belong to a space or group. In its key the first number
// is 0 for a space and 1 for a group, and the second is the id, so {1, 8} means group 8.
PageIdentifier page(uint8_t pageTemplate, std::optional<Touch::FixturePageKey> target = std::nullopt)
{
    PageIdentifier identifier;
    identifier.pageTemplate = pageTemplate;
    identifier.target = target;
    return identifier;
}

} // namespace

class ProjectModelTest : public ::testing::Test
{
protected:
    // Each call makes a new wrapper around the fixture's objects. It holds their addresses, so it
    // must not outlive the fixture.
    std::unique_ptr<Touch::V1::QmlProjectModel> wrapper()
    {
        return std::make_unique<Touch::V1::QmlProjectModel>(&m_project, &m_skin, &m_themes);
    }

    // The members below are built from top to bottom and refer to one another: the parent lookup
    // goes into the tag lookup, both go into the tag model, and that goes into the skin.
    // Reordering them would pass on objects not yet built.
    ManualClock m_clock;
    std::shared_ptr<ScriptedComms> m_comms = std::make_shared<ScriptedComms>();
    std::shared_ptr<Touch::ParentTagSetLookup> m_parents = std::make_shared<Touch::ParentTagSetLookup>();
    std::shared_ptr<Touch::ActiveTagLookup> m_activeTags = std::make_shared<Touch::ActiveTagLookup>(m_parents);
    std::shared_ptr<Touch::TagObjectModel> m_tags = std::make_shared<Touch::TagObjectModel>(m_parents, m_activeTags);
    Touch::ActiveSkin m_skin{m_tags, m_activeTags.get()};
    ThemeLibrary m_library{false};
    Touch::ThemeManager m_themes{&m_library};
    Touch::ProjectModel m_project;
};

TEST_F(ProjectModelTest, TheQmlModelHasItsTwentyNinePropertiesWithTheirNotifySignals)
{
    // The table is compared by position, so a property added to the class needs its row at the
    // same place and both counts of 29 changed. A null notify name means the property has to be
    // constant: 23 rows are, and the other six have a signal. Only scheduleSuppressed can be
    // written from a theme.
    const struct
    {
        const char* name;
        const char* type;
        const char* notify;
        bool writable;
    } expected[] = {
        {"themeRoot", "QString", nullptr, false},
        // Touch::SkinId, 8 bits.
        {"skinId", "uchar", "skinIdChanged", false},
        {"rootSpaceId", "uint", nullptr, false},
        {"tagsPageName", "QString", nullptr, false},
        {"spacesPageName", "QString", nullptr, false},
        {"schedulePageName", "QString", nullptr, false},
        {"tagsEventFilterName", "QString", nullptr, false},
        {"orientation", "Touch::V1::Orientation", "orientationChanged", false},
        {"graphicsQuality", "Touch::V1::GraphicsQuality", "graphicsQualityChanged", false},
        {"accessCodeRequired", "bool", "accessCodeRequiredChanged", false},
        {"accessCode", "QString", nullptr, false},
        {"tagsAvailable", "bool", nullptr, false},
        {"scheduleAvailable", "bool", nullptr, false},
        {"welcomeAvailable", "bool", nullptr, false},
        {"initialProjectPage", "Touch::V1::PageTemplateType", nullptr, false},
        {"initialSpaceId", "uint", nullptr, false},
        {"initialSpacePage", "Touch::V1::PageTemplateType", nullptr, false},
        {"initialGroupId", "uint", nullptr, false},
        {"initialGroupPage", "Touch::V1::PageTemplateType", nullptr, false},
        {"welcomePageZoneAMode", "Touch::V1::WelcomePageZoneMode", nullptr, false},
        {"welcomePageZoneBMode", "Touch::V1::WelcomePageZoneMode", nullptr, false},
        {"welcomePageZoneAData", "QVariant", nullptr, false},
        {"welcomePageZoneBData", "QVariant", nullptr, false},
        {"scheduleSuppressed", "bool", "scheduleSuppressedChanged", true},
        {"deviceSettingsAvailable", "bool", nullptr, false},
        {"developerMode", "bool", nullptr, false},
        {"controllerReconnecting", "bool", "controllerReconnectingChanged", false},
        {"tagPopupEnabled", "bool", nullptr, false},
        {"showIntensitySlider", "bool", nullptr, false},
    };
    // The offset skips properties inherited from QObject, such as objectName, so only the
    // wrapper's own are counted.
    const QMetaObject& meta = Touch::V1::QmlProjectModel::staticMetaObject;
    ASSERT_EQ(meta.propertyCount() - meta.propertyOffset(), 29);
    for (int n = 0; n < 29; ++n) {
        const QMetaProperty property = meta.property(meta.propertyOffset() + n);
        const auto& row = expected[n];
        EXPECT_STREQ(property.name(), row.name) << n;
        EXPECT_STREQ(property.typeName(), row.type) << row.name;
        EXPECT_EQ(property.isConstant(), row.notify == nullptr) << row.name;
        EXPECT_EQ(property.isWritable(), row.writable) << row.name;
        if (row.notify) {
            EXPECT_EQ(property.notifySignal().name(), QByteArray(row.notify)) << row.name;
        }
    }

    // Every notifying property follows its signal from the project model or the skin.
    m_project.setComms(m_comms);
    // The wrapper is made before the changes, since it has to forward signals that are sent while
    // it exists.
    const auto model = wrapper();
    QSignalSpy skin(model.get(), &Touch::V1::QmlProjectModel::skinIdChanged);
    QSignalSpy quality(model.get(), &Touch::V1::QmlProjectModel::graphicsQualityChanged);
    QSignalSpy required(model.get(), &Touch::V1::QmlProjectModel::accessCodeRequiredChanged);
    QSignalSpy suppressed(model.get(), &Touch::V1::QmlProjectModel::scheduleSuppressedChanged);
    QSignalSpy loaded(model.get(), &Touch::V1::QmlProjectModel::windowLoaded);
    QSignalSpy blackout(model.get(), &Touch::V1::QmlProjectModel::backlightBlackout);
    // Each step from here raises one signal at its source: the skin, the project model, or the
    // host by way of the model. The counts of exactly one below would also catch a signal that is
    // connected twice.
    m_skin.setConfiguration(3, {});
    m_project.setGraphicsQuality(Touch::Low);
    m_project.setAccessCodeCheckEnabled(false);
    emit m_comms->scheduleSuppressedChanged(true);
    m_project.notifyWindowLoaded();
    emit m_project.backlightBlackout();
    EXPECT_EQ(skin.count(), 1);
    EXPECT_EQ(model->skinId(), 3);
    EXPECT_EQ(quality.count(), 1);
    EXPECT_EQ(model->graphicsQuality(), Touch::V1::GraphicsQuality::Low);
    EXPECT_EQ(required.count(), 1);
    // Stops the test if the count is wrong, because the next line reads the first recorded signal.
    ASSERT_EQ(suppressed.count(), 1);
    EXPECT_TRUE(suppressed.at(0).at(0).toBool());
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(blackout.count(), 1);
    // Device settings go to the host, not to the theme.
    QSignalSpy settings(&m_project, &Touch::ProjectModel::showDeviceSettings);
    model->showSettings();
    EXPECT_EQ(settings.count(), 1);
}

TEST_F(ProjectModelTest, LoadFillsTheSettingsAndClearRestoresThem)
{
    // This spy listens to accessCodeRequiredChanged alone. Loading makes the code required without
    // sending it, so values have to be read after a load and not awaited.
    QSignalSpy anything(&m_project, &Touch::ProjectModel::accessCodeRequiredChanged);
    // Availability follows the list of project pages alone. Schedule is the initial page and has a
    // page template, but it is not in this list, so scheduleAvailable is false.
    m_project.load(projectData({{Touch::Tags, 0}, {Touch::Welcome, 0}}, page(Touch::Schedule)));
    const auto model = wrapper();
    EXPECT_EQ(model->rootSpaceId(), 4u);
    EXPECT_TRUE(model->accessCodeRequired());
    EXPECT_EQ(model->accessCode(), "0123");
    EXPECT_TRUE(model->tagsAvailable());
    EXPECT_FALSE(model->scheduleAvailable());
    EXPECT_TRUE(model->welcomeAvailable());
    // An empty name falls back for Tags and Spaces, not for Schedule.
    EXPECT_EQ(model->tagsPageName(), "Tags");
    EXPECT_EQ(model->spacesPageName(), "Spaces");
    EXPECT_EQ(model->schedulePageName(), "");
    EXPECT_EQ(model->tagsEventFilterName(), "Tags");
    EXPECT_EQ(model->welcomePageZoneAMode(), Touch::V1::WelcomePageZoneMode::Image);
    EXPECT_EQ(model->welcomePageZoneAData().toString(), "image://projectImages/x");
    EXPECT_EQ(model->welcomePageZoneBMode(), Touch::V1::WelcomePageZoneMode::TagsPanel);
    EXPECT_FALSE(model->tagPopupEnabled());
    EXPECT_FALSE(model->deviceSettingsAvailable()) << "the engine's mode is never 1 or 2";
    EXPECT_TRUE(m_project.deviceSettingsEnabled());
    EXPECT_FALSE(model->developerMode());
    EXPECT_EQ(model->orientation(), Touch::V1::Orientation::Landscape);
    EXPECT_FALSE(model->showIntensitySlider()) << "no host";
    // The slider depends on the host connection and not on loaded data: the same wrapper answers
    // false before this call and true after it.
    m_project.setComms(m_comms);
    EXPECT_TRUE(model->showIntensitySlider());
    EXPECT_EQ(anything.count(), 0) << "loading emits nothing";

    m_project.clear();
    // A new wrapper reads the cleared model, as a theme would when it starts over: most of its
    // properties are constant and announce no change.
    const auto cleared = wrapper();
    EXPECT_EQ(cleared->rootSpaceId(), Touch::NO_ID);
    EXPECT_FALSE(cleared->accessCodeRequired());
    EXPECT_FALSE(cleared->welcomeAvailable());
    // The name is back to its default, unlike the empty name that was loaded before.
    EXPECT_EQ(cleared->schedulePageName(), "Schedule");
    EXPECT_TRUE(cleared->tagPopupEnabled());
    EXPECT_EQ(cleared->initialProjectPage(), Touch::V1::PageTemplateType::Invalid);

    // Without a page set the page fields keep their (cleared) values.
    Touch::ProjectData noPages = projectData({{Touch::Tags, 0}}, page(Touch::Tags));
    // Tags was listed only in the page set, so without the set it is no longer available. The
    // access code lies outside page sets and is loaded all the same.
    noPages.pageSets.clear();
    m_project.load(noPages);
    EXPECT_FALSE(wrapper()->tagsAvailable());
    EXPECT_EQ(wrapper()->accessCode(), "0123");
}

TEST_F(ProjectModelTest, TheInitialPageIsSplitIntoProjectSpaceAndGroupPages)
{
    using V1 = Touch::V1::PageTemplateType;
    // One initial page is split over three levels. Intensity override on group 8 becomes the
    // project page Groups, group id 8 and the group page IntensityOverride, while the space fields
    // stay unset. Schedule belongs to no space or group, so it fills only the project page.
    const struct
    {
        const char* what;
        PageIdentifier initial;
        V1 project;
        uint spaceId;
        V1 spacePage;
        uint groupId;
        V1 groupPage;
    } cases[] = {
        {"group page", page(Touch::IntensityOverride, Touch::FixturePageKey{1, 8}), V1::Groups, Touch::NO_ID, V1::Invalid,
         8, V1::IntensityOverride},
        {"space page", page(Touch::SceneRecall, Touch::FixturePageKey{0, 5}), V1::Spaces, 5, V1::SceneRecall,
         Touch::NO_ID, V1::Invalid},
        {"schedule", page(Touch::Schedule), V1::Schedule, Touch::NO_ID, V1::Invalid, Touch::NO_ID, V1::Invalid},
        {"none", page(Touch::Invalid), V1::Invalid, Touch::NO_ID, V1::Invalid, Touch::NO_ID, V1::Invalid},
    };
    for (const auto& row : cases) {
        // There is no clear between the cases, so each load also has to reset what the last one
        // set: group id 8 from the first case must be gone in the second.
        m_project.load(projectData({}, row.initial));
        const auto model = wrapper();
        EXPECT_EQ(model->initialProjectPage(), row.project) << row.what;
        EXPECT_EQ(model->initialSpaceId(), row.spaceId) << row.what;
        EXPECT_EQ(model->initialSpacePage(), row.spacePage) << row.what;
        EXPECT_EQ(model->initialGroupId(), row.groupId) << row.what;
        EXPECT_EQ(model->initialGroupPage(), row.groupPage) << row.what;
    }
}

TEST_F(ProjectModelTest, TheAccessCodeIsRequiredOnlyWhenItIsDigitsEnabledAndAllowed)
{
    // An empty code, or one with any character besides 0 to 9, turns the requirement off, even
    // when the data asks for it. The trailing line break catches a pattern whose end anchor
    // accepts a final newline, and the Arabic digits catch a test like QChar::isDigit(), which
    // accepts them.
    const struct
    {
        const char* code;
        bool enabled;
        bool required;
    } cases[] = {
        {"0042", true, true}, {"7", true, true}, {"", true, false},     {"12a4", true, false},
        {"12 4", true, false}, {"1234\n", true, false}, {"1234", false, false}, {"١٢٣", true, false},
    };
    for (const auto& row : cases) {
        Touch::ProjectData data = projectData({}, page(Touch::Invalid));
        // Decoded as UTF-8, which the row with Arabic digits needs in order to arrive as three
        // characters.
        data.accessCode = QString::fromUtf8(row.code);
        data.accessCodeRequired = row.enabled ? 1 : 0;
        m_project.load(data);
        EXPECT_EQ(m_project.accessCodeRequired(), row.required) << row.code;
    }

    // The requirement is on after this load. Switching the check off sends one signal, switching
    // it off again sends none, and switching it on sends the second.
    m_project.load(projectData({}, page(Touch::Invalid)));
    QSignalSpy changes(&m_project, &Touch::ProjectModel::accessCodeRequiredChanged);
    m_project.setAccessCodeCheckEnabled(false);
    m_project.setAccessCodeCheckEnabled(false);
    m_project.setAccessCodeCheckEnabled(true);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_FALSE(changes.at(0).at(0).toBool());
    EXPECT_TRUE(changes.at(1).at(0).toBool());
}

TEST_F(ProjectModelTest, ScheduleSuppressionIsHeldAgainstTheHostForASecond)
{
    m_project.setComms(m_comms);
    const auto model = wrapper();
    QSignalSpy changes(model.get(), &Touch::V1::QmlProjectModel::scheduleSuppressedChanged);

    // The new value shows at once and is sent to the host. For the next 1000 ms a differing report
    // is remembered but not shown, so the switch does not jump back while the host still sends its
    // old state.
    model->setScheduleSuppressed(true);
    EXPECT_EQ(m_comms->calls, QStringList{"suppress 1"});
    emit m_comms->scheduleSuppressedChanged(false);
    // At 999 ms the hold still stands, and one more millisecond ends it. The remembered false then
    // shows, which makes the second change after the user's own.
    m_clock.advance(999);
    EXPECT_TRUE(model->scheduleSuppressed());
    m_clock.advance(1);
    EXPECT_FALSE(model->scheduleSuppressed()) << "the host's report wins when the hold ends";
    EXPECT_EQ(changes.count(), 2);

    // Confirmed by the host within the hold: it stays, and nothing is echoed.
    model->setScheduleSuppressed(true);
    emit m_comms->scheduleSuppressedChanged(true);
    m_clock.advance(1000);
    EXPECT_TRUE(model->scheduleSuppressed());
    // Still two entries, one per user request: neither the host's confirmation nor the end of the
    // hold sends anything back.
    EXPECT_EQ(m_comms->calls, (QStringList{"suppress 1", "suppress 1"}));

    // A report while free shows at once without a request.
    emit m_comms->scheduleSuppressedChanged(false);
    EXPECT_FALSE(model->scheduleSuppressed());
    EXPECT_EQ(m_comms->calls.size(), 2);

    // A replaced host is no longer heard.
    auto other = std::make_shared<ScriptedComms>();
    // Replacing the host has to drop the connection to the old one, which is still alive through
    // the fixture and can go on sending signals.
    m_project.setComms(other);
    emit m_comms->scheduleSuppressedChanged(true);
    EXPECT_FALSE(model->scheduleSuppressed());
}

TEST_F(ProjectModelTest, AThemeReadsAndWritesTheProjectThroughQml)
{
    m_project.setComms(m_comms);
    m_project.load(projectData({{Touch::Tags, 0}}, page(Touch::ColourOverride, Touch::FixturePageKey{1, 8})));
    const auto model = wrapper();
    QQmlEngine engine;
    // The engine does not own a context property. The wrapper is declared before the engine and so
    // is destroyed after it, as long as the bindings may still read it.
    engine.rootContext()->setContextProperty(QStringLiteral("project"), model.get());
    QQmlComponent component(&engine);
    // The QML text is given inline with an empty address, so no file is needed. Most of its
    // properties are bindings to the wrapper, and suppress() is there to write one back.
    component.setData("import QtQml\n"
                      "QtObject {\n"
                      "  property string texts: project.tagsPageName + '/' + project.accessCode + '/' + project.themeRoot\n"
                      "  property int skin: project.skinId\n"
                      "  property int firstPage: project.initialProjectPage\n"
                      "  property int groupPage: project.initialGroupPage\n"
                      "  property var groupId: project.initialGroupId\n"
                      "  property bool suppressed: project.scheduleSuppressed\n"
                      "  function suppress() { project.scheduleSuppressed = true }\n"
                      "}\n",
                      QUrl());
    std::unique_ptr<QObject> theme(component.create());
    // If the QML does not compile or create, the test stops here with the component's own message,
    // before a null object is read.
    ASSERT_TRUE(theme) << component.errorString().toStdString();
    // The text ends in a slash because themeRoot is empty in this fixture.
    EXPECT_EQ(theme->property("texts").toString(), "Tags/0123/");
    // No skin has been configured yet, and the id then reads 255, the highest value its 8 bits can
    // hold.
    EXPECT_EQ(theme->property("skin").toInt(), 255);
    EXPECT_EQ(theme->property("firstPage").toInt(), int(Touch::V1::PageTemplateType::Groups));
    EXPECT_EQ(theme->property("groupPage").toInt(), int(Touch::V1::PageTemplateType::ColourOverride));
    EXPECT_EQ(theme->property("groupId").toUInt(), 8u);

    // Nothing is read again by hand: the binding updates because the wrapper forwards the skin's
    // change with skinIdChanged.
    m_skin.setConfiguration(4, {});
    EXPECT_EQ(theme->property("skin").toInt(), 4);
    // Runs the QML function by name, so the write takes the path a theme's own button would:
    // through the property setter to the host request.
    QMetaObject::invokeMethod(theme.get(), "suppress");
    EXPECT_TRUE(theme->property("suppressed").toBool());
    EXPECT_EQ(m_comms->calls, QStringList{"suppress 1"});
    // Silence counts like a refusal: with no report during the hold, the value falls back to the
    // host's last known state, false.
    m_clock.advance(1000);
    EXPECT_FALSE(theme->property("suppressed").toBool()) << "the host never confirmed";
}

} // namespace touch_engine_test
