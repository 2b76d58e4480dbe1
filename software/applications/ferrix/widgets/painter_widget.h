#pragma once

#include <QtWidgets/QWidget>

#include "appengine/services/editing_context.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "models/gui_features_manager.h"

class CanvasServices;
class CardButton;
class EnginePropertyModels;
class FixtureLibraryWidget;
class FixturePainter;
class HelperLaunchActions;
class QAction;
class RemoteDeviceLibraryWidget;
class SceneLibraryWidget;
class ScenePainter;
class ShrinkWrappedStackedWidget;
class StateAction;
class StationLibrary;
class StationLibraryWidget;
class StationPainter;
class WorkspaceServices;
class ZelvoApplicationModels;
class ZelvoContextManager;

// The panel of the main window's painter button, from which the user adds things to the
// canvas and the project: a main menu of cards, and one page per library (fixtures,
// devices, scenes, groups) with a Back card. Media files are imported from the main menu,
// and its Space card switches the canvas into space painting.
class PainterWidget : public TranslatableWidget<QWidget, Ui::NoForm>, public GuiFeatureListener
{
    Q_OBJECT

public:
    // The pages in their stack order.
    enum Page
    {
        MainMenuPage = 0,
        FixtureLibraryPage = 1,
        DevicesPage = 2,
        SceneLibraryPage = 3,
        GroupsPage = 4,
    };

    // The workspace gives the features, the context, the object lists of the fixture
    // library and the group actions; the canvas the fixture, station and scene painters.
    // The launch actions may be null.
    PainterWidget(const EditingContext& editing, const WorkspaceServices& workspace, const CanvasServices& canvas,
                  StationLibrary* stationLibrary, HelperLaunchActions* launchActions, QWidget* parent = nullptr);
    ~PainterWidget() override;

    // Asks for media files and imports them as clips in one command.
    void importMedia();
    void updateIcons();
    // Scrolls the fixture and station libraries to their first rows.
    void scrollLibrariesToTop();
    // Back to the main menu.
    void showFirstPage();

    void retranslateUi() override;
    void featuresChanged(const GuiFeaturesManager::FeatureBits& changed) override;

    ShrinkWrappedStackedWidget* pages() const { return m_pages; }
    QWidget* page(Page which) const;
    QAction* fixturesAction() const { return m_fixtures; }
    QAction* groupsAction() const { return m_groups; }
    QAction* devicesAction() const { return m_devices; }
    QAction* scenesAction() const { return m_scenes; }
    StateAction* spaceAction() const { return m_space; }
    QAction* mediaAction() const { return m_media; }
    QAction* backAction() const { return m_back; }
    FixtureLibraryWidget* fixtureLibrary() const { return m_fixtureLibrary; }
    StationLibraryWidget* stationLibrary() const { return m_stationLibrary; }
    SceneLibraryWidget* sceneLibrary() const { return m_sceneLibrary; }
    RemoteDeviceLibraryWidget* remoteDeviceLibrary() const { return m_remoteDeviceLibrary; }

protected:
    bool event(QEvent* event) override;
    // Each opening of the panel starts at its main menu.
    void showEvent(QShowEvent* event) override;

private:
    void onContextChanged();
    QWidget* makePage();
    CardButton* makeCard(QWidget* parent, QAction* action, bool drillsDown, bool withIcon = true);
    CardButton* makeBackCard(QWidget* parent);
    void buildMainMenu();
    void buildFixtureLibraryPage(HelperLaunchActions* launchActions, FixturePainter* painter,
                                 ZelvoApplicationModels* models);
    void buildDevicesPage(StationLibrary* stations, StationPainter* painter);
    void buildSceneLibraryPage(GuiFeaturesManager* features, ScenePainter* painter);
    void buildGroupsPage(EnginePropertyModels* models);

    EditingContext m_editing;
    ZelvoContextManager* m_contextManager;
    QAction* m_fixtures = nullptr;
    QAction* m_groups = nullptr;
    QAction* m_devices = nullptr;
    QAction* m_scenes = nullptr;
    StateAction* m_space = nullptr;
    QAction* m_media = nullptr;
    QAction* m_back = nullptr;
    ShrinkWrappedStackedWidget* m_pages = nullptr;
    QWidget* m_mainMenu = nullptr;
    QWidget* m_fixturePage = nullptr;
    QWidget* m_groupsPage = nullptr;
    QWidget* m_devicesPage = nullptr;
    QWidget* m_scenePage = nullptr;
    FixtureLibraryWidget* m_fixtureLibrary = nullptr;
    StationLibraryWidget* m_stationLibrary = nullptr;
    SceneLibraryWidget* m_sceneLibrary = nullptr;
    RemoteDeviceLibraryWidget* m_remoteDeviceLibrary = nullptr;
};
