#pragma once

#include <memory>
#include <optional>

#include "appengine/services/helper_context.h"
#include "output/space_location.h"
#include "simulation/touch_project_data.h"
#include "stations/station.h"
#include "stations/touch_types.h"
#include "stream/bitvector.h"
#include "widgets/util/helper/helper_widget.h"

class ConfigureFixturePagesPage;
class LibraryServices;
class PageModelCoordinator;
class RenameProjectPagesPage;
class SelectProjectPagesPage;
class SelectSkinForTagPage;
class SelectTagsetPage;
class ServiceBundles;
class SelectThemePage;
class SetDefaultSkinPage;
class SetSkinMainPage;
class SpaceGroupCache;
class StationSettingsPage;
class TagSettingsPage;
class ThemeModelCoordinator;
class TouchStationPropertyModel;
class WelcomeOptionsPage;
class WorkspaceServices;

// "Configure Device Interface": sets up the theme, skins, fixture pages, project pages and
// settings of touch stations, or creates a new touch station and sets it up. The choices
// live in the helper's models until Finish, which writes them as one undoable edit;
// Cancel takes back everything, a created station included. Run modally with exec and
// deleted by the caller. GUI thread only.
class ConfigureTouchStationHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum Page : HelperPageId
    {
        ThemePage = 0,
        SkinPage = 1,
        FixturePagesPage = 2,
        ProjectPagesPage = 3,
        WelcomePage = 4,
        TagSettingsPageId = 5,
        RenamePage = 6,
        SettingsPage = 7,
        TagSetPage = 8,
        DefaultSkinPage = 9,
        SkinForTagPage = 10,
    };

    // The station object ids lie below this.
    static constexpr size_t STATION_BITS = 100;

    // The themes come from the libraries; the station's pages from the workspace's models,
    // spaces and the space groups.
    static std::unique_ptr<ConfigureTouchStationHelper> forStations(const bitvector& stations,
                                                                    const HelperContext<LibraryServices>& context,
                                                                    const WorkspaceServices& workspace,
                                                                    SpaceGroupCache* spaceGroups,
                                                                    QWidget* parent = nullptr);
    static std::unique_ptr<ConfigureTouchStationHelper> forNewStation(const StationModel& model,
                                                                      const SpaceLocation& placement,
                                                                      const HelperContext<LibraryServices>& context,
                                                                      const WorkspaceServices& workspace,
                                                                      SpaceGroupCache* spaceGroups,
                                                                      QWidget* parent = nullptr);

    ConfigureTouchStationHelper(const bitvector& stations, const HelperContext<LibraryServices>& context,
                                const WorkspaceServices& workspace, SpaceGroupCache* spaceGroups,
                                QWidget* parent = nullptr);
    ~ConfigureTouchStationHelper() override;

    bool initialise() override;
    void nextPage(HelperPageId id) override;
    bool canAccept() override;
    bool canReject() override;
    void retranslateUi() override;

    bool isCreating() const { return m_stationModel.has_value() && m_hasPlacement; }
    const bitvector& stations() const { return m_stations; }
    TouchStationPropertyModel* propertyModel() const { return m_propertyModel; }
    ThemeModelCoordinator* themeCoordinator() const { return m_themeCoordinator; }
    PageModelCoordinator* pageCoordinator() const { return m_pageCoordinator; }

    SelectThemePage* themePage() const { return m_themePage; }
    SetSkinMainPage* skinPage() const { return m_skinPage; }
    ConfigureFixturePagesPage* fixturePagesPage() const { return m_fixturePagesPage; }
    SelectProjectPagesPage* projectPagesPage() const { return m_projectPagesPage; }
    WelcomeOptionsPage* welcomePage() const { return m_welcomePage; }
    TagSettingsPage* tagSettingsPage() const { return m_tagSettingsPage; }
    RenameProjectPagesPage* renamePage() const { return m_renamePage; }
    StationSettingsPage* settingsPage() const { return m_settingsPage; }
    SelectTagsetPage* tagSetPage() const { return m_tagSetPage; }
    SetDefaultSkinPage* defaultSkinPage() const { return m_defaultSkinPage; }
    SelectSkinForTagPage* skinForTagPage() const { return m_skinForTagPage; }

protected:
    bool event(QEvent* event) override;

private slots:
    void onPageSettingsRequested(Touch::PageTemplateType type);

private:
    // The new station's id; -1 when it could not be made (reported, nothing kept).
    int32_t createStation();
    // What the theme page draws each theme with: the first station's pages as configured here.
    std::unique_ptr<Touch::ProjectData> previewData() const;
    QSize previewScreen() const;
    void createPages();
    void initialiseCheckpoints();

    HelperContext<LibraryServices> m_context;
    const WorkspaceServices& m_workspace;
    SpaceGroupCache* m_spaceGroups;
    SpaceLocation m_placement;
    bool m_hasPlacement = false;
    std::optional<StationModel> m_stationModel;
    bitvector m_stations;
    TouchStationPropertyModel* m_propertyModel = nullptr;
    ThemeModelCoordinator* m_themeCoordinator = nullptr;
    PageModelCoordinator* m_pageCoordinator = nullptr;

    SelectThemePage* m_themePage = nullptr;
    SetSkinMainPage* m_skinPage = nullptr;
    ConfigureFixturePagesPage* m_fixturePagesPage = nullptr;
    SelectProjectPagesPage* m_projectPagesPage = nullptr;
    WelcomeOptionsPage* m_welcomePage = nullptr;
    TagSettingsPage* m_tagSettingsPage = nullptr;
    RenameProjectPagesPage* m_renamePage = nullptr;
    StationSettingsPage* m_settingsPage = nullptr;
    SelectTagsetPage* m_tagSetPage = nullptr;
    SetDefaultSkinPage* m_defaultSkinPage = nullptr;
    SelectSkinForTagPage* m_skinForTagPage = nullptr;
};

// Makes the bundles' station painter run the helper for a newly placed touch station and
// their station property model's "Edit interface..." open it for the selected stations;
// the helpers cover the window of the parent, and the hooks keep a copy of the bundles' view.
// Uninstalling for one parent hands the hooks back to the newest parent still installed;
// without a parent, to none.
void installConfigureTouchStationHelper(const ServiceBundles& bundles, QWidget* parent);
void uninstallConfigureTouchStationHelper(const ServiceBundles& bundles, QWidget* parent = nullptr);
