#pragma once

#include <memory>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QVariant>

#include "appengine/services/helper_context.h"
#include "fixture_library/fixture_library_types.h"
#include "project/location_data.h"
#include "project/gui_features.h"
#include "widgets/util/helper/helper_widget.h"

class BackgroundElementPropertyModel;
class CloudConnection;
class CloudConnectionHelperModule;
class CloudDeviceDiscovery;
class DeviceServices;
class EditBackgroundElementScene;
class FixtureLibrary;
class FixtureModelHelperModule;
class LibraryServices;
class LocationPropertyModel;
class NewProjectBackgroundElementModel;
class NewProjectCanvasPropertyModel;
class NewProjectControllerPage;
class NodeKey;
class PrepareControllerHelperModule;
class ProjectProfilePropertiesPage;
class ProjectProfilePropertyModel;
class SetImageClipRectHelperPage;
class SetLocationHelperMenuPage;
class ZelvoPreferences;
class ZelvoProjectInitialiser;

// "Create a new project": the profile, the fixture types, the canvas with its background
// images, the location (with scheduling) and the controller, with an optional remote-site
// connection, of a project that does not exist yet. Nothing it edits touches a database:
// every page works on models the helper holds, and on accept projectInitialiser() hands
// them to the application's New Project flow, which makes the project. Run it on the
// stack with exec(); a rejected helper writes nothing, not even the settings it reads.
class NewProjectHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum Page : HelperPageId
    {
        ProfilePage = 0,
        CanvasPage = 1,
        BackgroundsPage = 2,
        BrowseImagePage = 3,
        ImageScalePage = 4,
        ImageClipPage = 5,
        LocationMenuPage = 7,
        ChooseCityPage = 8,
        LocationPropertiesPage = 9,
        ControllerPage = 10,
    };

    // The most fixture personalities, and functions, a project can hold.
    static constexpr int MAXIMUM_PERSONALITIES = 64;
    static constexpr int MAXIMUM_FUNCTIONS = 64;
    // Functions a project numbers before those its fixture types bring.
    static constexpr int FIRST_ADDED_FUNCTION = 32;
    // Where the fixture-type selection is kept between new projects.
    static constexpr const char* FIXTURES_SETTINGS_GROUP = "NewProject/Fixtures/";

    using Services = LibraryServices;

    // The fixture types, cities and remote-site providers come from the libraries; the
    // controllers from the devices; the canvas defaults from the preferences (may be null).
    NewProjectHelper(const HelperContext<LibraryServices>& context, const DeviceServices& devices,
                     ZelvoPreferences* preferences, QWidget* parent = nullptr);
    ~NewProjectHelper() override;

    // Once, after exec() accepted: the new project's choices; the caller owns it.
    ZelvoProjectInitialiser* projectInitialiser() const;

    // Which limits a project with the fixture types of the keys would exceed: bit 0
    // personalities, bit 1 functions; 0 when they fit. Functions count from
    // FIRST_ADDED_FUNCTION, one more for each name the types use that no project has.
    static int exceededLimits(const std::vector<GlobalFixtureModelKey>& keys, const FixtureLibrary* library);

    void retranslateUi() override;
    void nextPage(HelperPageId id) override;
    QString finishButtonText() const override;
    HelperNavigationMask enabledButtons() const override;
    QString disabledReason(HelperNavigation button) const override;
    bool canAccept() override;
    bool canReject() override;
    void updateIcons() override;

    ProjectProfilePropertyModel* profileModel() const { return m_profileModel; }
    ProjectProfilePropertiesPage* profilePage() const { return m_profilePage; }
    FixtureModelHelperModule* fixtureModule() const { return m_fixtureModule; }
    NewProjectCanvasPropertyModel* canvasModel() const { return m_canvasModel; }
    NewProjectBackgroundElementModel* backgroundModel() const { return m_backgroundModel; }
    BackgroundElementPropertyModel* backgroundPropertyModel() const { return m_backgroundPropertyModel; }
    LocationPropertyModel* locationModel() const { return m_locationModel; }
    NewProjectControllerPage* controllerPage() const { return m_controllerPage; }
    PrepareControllerHelperModule* prepareModule() const { return m_prepareModule.get(); }
    CloudConnectionHelperModule* cloudModule() const { return m_cloudModule; }
    const std::shared_ptr<CloudConnection>& cloudConnection() const { return m_cloudConnection; }
    CloudDeviceDiscovery* cloudDiscovery() const { return m_cloudDiscovery.get(); }
    const QString& controllerKeyText() const { return m_controllerKeyText; }
    int controllerInterfaceType() const { return m_controllerInterfaceType; }
    const GuiFeatures& features() const { return m_features; }

private:
    // What the user has chosen so far, to tell on Cancel whether there is anything to lose.
    // The controller is left out: the device page may tick one itself on entry.
    struct Choices
    {
        QVariantList profile;
        QVariantList canvas;
        LocationData location;
        int backgrounds = 0;
        std::vector<GlobalFixtureModelKey> fixtureTypes;
        const CloudConnection* cloud = nullptr;
        bool operator==(const Choices&) const = default;
    };
    Choices choices() const;

    void createFixtureModelModule();
    void createCloudConnectionModule();
    void createCanvasPages();
    void createLocationPages();
    void createControllerPages();
    void initialiseCheckpoints();
    void applyCanvasPreferences();
    void onEditStarted();
    void onControllerChanged(const NodeKey& key);
    void onCloudConnectionAccepted();
    void updateControllerButtons();
    // On the device page with a chosen controller that needs configuring: no project yet.
    bool controllerNeedsConfiguring() const;
    bool hasScheduling() const;
    bool checkFixtureCapacity();
    void finishTypedInput();

    HelperContext<LibraryServices> m_context;
    const DeviceServices& m_devices;
    ZelvoPreferences* m_preferences;
    ProjectProfilePropertiesPage* m_profilePage = nullptr;
    ProjectProfilePropertyModel* m_profileModel = nullptr;
    FixtureModelHelperModule* m_fixtureModule = nullptr;
    HelperPage* m_canvasPage = nullptr;
    NewProjectBackgroundElementModel* m_backgroundModel = nullptr;
    BackgroundElementPropertyModel* m_backgroundPropertyModel = nullptr;
    EditBackgroundElementScene* m_editScene = nullptr;
    NewProjectCanvasPropertyModel* m_canvasModel = nullptr;
    SetLocationHelperMenuPage* m_locationMenuPage = nullptr;
    LocationPropertyModel* m_locationModel = nullptr;
    SetImageClipRectHelperPage* m_clipPage = nullptr;
    CloudConnectionHelperModule* m_cloudModule = nullptr;
    NewProjectControllerPage* m_controllerPage = nullptr;
    std::unique_ptr<PrepareControllerHelperModule> m_prepareModule;
    std::shared_ptr<CloudConnection> m_cloudConnection;
    std::unique_ptr<CloudDeviceDiscovery> m_cloudDiscovery;
    QString m_controllerKeyText;
    int m_controllerInterfaceType = 0;
    GuiFeatures m_features;
    Choices m_initialChoices;
};
