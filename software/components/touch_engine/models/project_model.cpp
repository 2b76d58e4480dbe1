/*
 * Holds settings copied from the loaded project beside a few that are set at run time, and links
 * the schedule suppression to the host interface. load() and clear() touch only the project's part
 * and are silent, so whoever calls them must have dependants read the values again. The
 * suppression runs both ways through one RemoteValue: panel changes and host reports both end in
 * its valueChanged signal, where the constructor's handler decides whether to send.
 */
#include "models/project_model.h"

#include <QtCore/QRegularExpression>

#include "appengine/abstract_comms_interface.h"
#include "simulation/touch_project_data.h"

namespace Touch {

ProjectModel::ProjectModel(QObject* parent)
    : QObject(parent)
{
    // A report is stored as the remote value before it is shown, so the two are equal when this
    // runs for an adopted report and nothing is sent. The signal to listeners goes out in either
    // case.
    connect(&m_scheduleSuppressed, &ValueChangeEmitter::valueChanged, this, [this] {
        // Only a local change goes to the host; an adopted report is not echoed back.
        if (m_comms && m_scheduleSuppressed.isLocalChange())
            m_comms->setScheduleSuppressed(m_scheduleSuppressed.value());
        emit scheduleSuppressedChanged(m_scheduleSuppressed.value());
    });
}

ProjectModel::~ProjectModel() = default;

void ProjectModel::load(const ProjectData& data)
{
    m_rootSpaceId = static_cast<uint32_t>(data.stationSpace);
    // Without a page set the page and welcome zone fields keep what they held before, so values of
    // an earlier project remain unless clear() ran first.
    if (!data.pageSets.empty()) {
        const PageSet& pages = data.pageSets.front();
        m_projectPages = pages.projectPages;
        m_welcomeZoneAMode = pages.welcome.zoneA.mode;
        m_welcomeZoneAData = pages.welcome.zoneA.data;
        m_welcomeZoneBMode = pages.welcome.zoneB.mode;
        m_welcomeZoneBData = pages.welcome.zoneB.data;
        m_initialPage = pages.initialPage();
    }
    m_accessCode = data.accessCode;
    m_accessCodeEnabled = data.accessCodeRequired != 0;
    m_deviceSettingsEnabled = data.settingsShortcutVisible != 0;
    m_pageNames = data.pageTemplates;
    m_tagSetDisplayMode = data.tagSetDisplayMode;
}

void ProjectModel::clear()
{
    // The schedule suppression, graphics quality, access code check and host interface are not
    // part of the project and survive this.
    m_rootSpaceId = NO_ID;
    m_projectPages.clear();
    m_initialPage.reset();
    m_accessCode.clear();
    m_accessCodeEnabled = false;
    m_deviceSettingsEnabled = false;
    m_pageNames.clear();
    m_welcomeZoneAMode = Nothing;
    m_welcomeZoneAData = QVariant();
    m_welcomeZoneBMode = Nothing;
    m_welcomeZoneBData = QVariant();
    m_tagSetDisplayMode = Popover;
}

void ProjectModel::setComms(std::shared_ptr<AbstractCommsInterface> comms)
{
    // The old interface is shared and may outlive this pointer, so its reports are disconnected
    // before it is replaced.
    if (m_comms)
        disconnect(m_comms.get(), nullptr, this, nullptr);
    m_comms = std::move(comms);
    if (m_comms)
        connect(m_comms.get(), &AbstractCommsInterface::scheduleSuppressedChanged, this,
                &ProjectModel::onScheduleSuppressedReported);
}

void ProjectModel::setScheduleSuppressed(bool suppressed)
{
    m_scheduleSuppressed.setValue(suppressed);
}

void ProjectModel::onScheduleSuppressedReported(bool suppressed)
{
    m_scheduleSuppressed.setRemoteValue(suppressed);
}

void ProjectModel::setAccessCodeCheckEnabled(bool enabled)
{
    if (enabled == m_accessCodeCheckEnabled)
        return;
    m_accessCodeCheckEnabled = enabled;
    // Carries the combined answer, not the flag just set: with no usable code it is false even
    // when the check is switched on.
    emit accessCodeRequiredChanged(accessCodeRequired());
}

void ProjectModel::setGraphicsQuality(GraphicsQuality quality)
{
    if (quality == m_graphicsQuality)
        return;
    m_graphicsQuality = static_cast<uint8_t>(quality);
    emit graphicsQualityChanged();
}

bool ProjectModel::accessCodeRequired() const
{
    // The anchors make the whole code count: "1234" matches, while "12a4", an empty code and one
    // with a trailing line break do not. Static, so the pattern is built once.
    static const QRegularExpression digitsOnly(QStringLiteral("\\A\\d+\\z"));
    return m_accessCodeCheckEnabled && digitsOnly.match(m_accessCode).hasMatch() && m_accessCodeEnabled;
}

bool ProjectModel::showIntensitySlider() const
{
    return m_comms && m_comms->showIntensitySlider();
}

void ProjectModel::requestDeviceSettings()
{
    emit showDeviceSettings();
}

void ProjectModel::notifyWindowLoaded()
{
    emit windowLoaded();
}

bool ProjectModel::hasProjectPage(uint8_t pageTemplate) const
{
    for (const PageEntry& page : m_projectPages) {
        if (page.pageTemplate == pageTemplate)
            return true;
    }
    return false;
}

} // namespace Touch
