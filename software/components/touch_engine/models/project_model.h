#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include "models/remote_value.h"
#include "stations/touch_station.h"
#include "stations/touch_types.h"

namespace Touch {

class AbstractCommsInterface;
struct ProjectData;

// The station-level settings of the loaded touch project: its pages and their names, the
// page it opens with, the access code, the welcome page's zones, how tag sets are shown,
// the schedule suppression the host keeps and the display flags the host controls.
class ProjectModel : public QObject
{
    Q_OBJECT

public:
    explicit ProjectModel(QObject* parent = nullptr);
    ~ProjectModel() override;

    // Fills the project settings; the page fields from the first page set, when there is
    // one. Emits nothing.
    void load(const ProjectData& data);
    // The project settings back to their initial values. Emits nothing.
    void clear();
    void setComms(std::shared_ptr<AbstractCommsInterface> comms);

    // A change made on the panel: shown at once, sent to the host, held against its
    // reports for a while.
    void setScheduleSuppressed(bool suppressed);
    bool scheduleSuppressed() const { return m_scheduleSuppressed.value(); }
    void setAccessCodeCheckEnabled(bool enabled);
    void setGraphicsQuality(Touch::GraphicsQuality quality);

    // Enabled, allowed by the host, and a code of decimal digits only.
    bool accessCodeRequired() const;
    // The host's answer; false without a host.
    bool showIntensitySlider() const;
    void requestDeviceSettings();
    void notifyWindowLoaded();

    uint32_t rootSpaceId() const { return m_rootSpaceId; }
    const std::vector<PageEntry>& projectPages() const { return m_projectPages; }
    bool hasProjectPage(uint8_t pageTemplate) const;
    const PageKey& initialPage() const { return m_initialPage; }
    const QString& accessCode() const { return m_accessCode; }
    bool accessCodeEnabled() const { return m_accessCodeEnabled; }
    bool deviceSettingsEnabled() const { return m_deviceSettingsEnabled; }
    const std::map<uint8_t, QString>& pageNames() const { return m_pageNames; }
    uint8_t welcomeZoneAMode() const { return m_welcomeZoneAMode; }
    const QVariant& welcomeZoneAData() const { return m_welcomeZoneAData; }
    uint8_t welcomeZoneBMode() const { return m_welcomeZoneBMode; }
    const QVariant& welcomeZoneBData() const { return m_welcomeZoneBData; }
    int32_t tagSetDisplayMode() const { return m_tagSetDisplayMode; }
    uint8_t orientation() const { return m_orientation; }
    uint8_t graphicsQuality() const { return m_graphicsQuality; }
    // 0 never, 1 as deviceSettingsEnabled says, 2 always.
    int32_t deviceSettingsMode() const { return m_deviceSettingsMode; }
    bool accessCodeCheckEnabled() const { return m_accessCodeCheckEnabled; }
    bool controllerReconnecting() const { return m_controllerReconnecting; }

signals:
    void orientationChanged();
    void graphicsQualityChanged();
    void backlightBlackout();
    void showDeviceSettings();
    void scheduleSuppressedChanged(bool suppressed);
    void accessCodeRequiredChanged(bool required);
    void controllerReconnectingChanged(bool reconnecting);
    void windowLoaded();

private:
    void onScheduleSuppressedReported(bool suppressed);

    uint32_t m_rootSpaceId = NO_ID;
    std::vector<PageEntry> m_projectPages;
    PageKey m_initialPage;
    QString m_accessCode;
    bool m_accessCodeEnabled = false;
    bool m_deviceSettingsEnabled = false;
    std::map<uint8_t, QString> m_pageNames;
    uint8_t m_welcomeZoneAMode = Nothing;
    QVariant m_welcomeZoneAData;
    uint8_t m_welcomeZoneBMode = Nothing;
    QVariant m_welcomeZoneBData;
    int32_t m_tagSetDisplayMode = Popover;
    uint8_t m_orientation = Landscape;
    uint8_t m_graphicsQuality = High;
    int32_t m_deviceSettingsMode = 0;
    bool m_accessCodeCheckEnabled = true;
    bool m_controllerReconnecting = false;
    RemoteValue<bool> m_scheduleSuppressed{false};
    std::shared_ptr<AbstractCommsInterface> m_comms;
};

} // namespace Touch
