#include "v1/qml_project_model.h"

#include "appengine/active_skin.h"
#include "appengine/theme_manager.h"
#include "models/project_model.h"

namespace Touch::V1 {

QmlProjectModel::QmlProjectModel(ProjectModel* projectModel, ActiveSkin* activeSkin, ThemeManager* themeManager,
                                 QObject* parent)
    : QObject(parent)
    , m_projectModel(projectModel)
    , m_activeSkin(activeSkin)
    , m_themeManager(themeManager)
{
    connect(m_activeSkin, &ActiveSkin::activeSkinChanged, this, &QmlProjectModel::skinIdChanged);
    connect(m_projectModel, &ProjectModel::orientationChanged, this, &QmlProjectModel::orientationChanged);
    connect(m_projectModel, &ProjectModel::graphicsQualityChanged, this, &QmlProjectModel::graphicsQualityChanged);
    connect(m_projectModel, &ProjectModel::scheduleSuppressedChanged, this,
            &QmlProjectModel::scheduleSuppressedChanged);
    connect(m_projectModel, &ProjectModel::accessCodeRequiredChanged, this,
            &QmlProjectModel::accessCodeRequiredChanged);
    connect(m_projectModel, &ProjectModel::backlightBlackout, this, &QmlProjectModel::backlightBlackout);
    connect(m_projectModel, &ProjectModel::controllerReconnectingChanged, this,
            &QmlProjectModel::controllerReconnectingChanged);
    connect(m_projectModel, &ProjectModel::windowLoaded, this, &QmlProjectModel::windowLoaded);
}

QString QmlProjectModel::themeRoot() const
{
    return m_themeManager->resourceRoot();
}

Touch::SkinId QmlProjectModel::skinId() const
{
    return m_activeSkin->activeSkin();
}

uint QmlProjectModel::rootSpaceId() const
{
    return m_projectModel->rootSpaceId();
}

QString QmlProjectModel::pageName(uint8_t pageTemplate, const QString& fallback, bool emptyFallsBack) const
{
    const auto& names = m_projectModel->pageNames();
    const auto found = names.find(pageTemplate);
    if (found == names.end() || (emptyFallsBack && found->second.isEmpty()))
        return fallback;
    return found->second;
}

QString QmlProjectModel::tagsPageName() const
{
    return pageName(Touch::Tags, ProjectModel::tr("Tags"), true);
}

QString QmlProjectModel::spacesPageName() const
{
    return pageName(Touch::Spaces, ProjectModel::tr("Spaces"), true);
}

QString QmlProjectModel::schedulePageName() const
{
    return pageName(Touch::Schedule, ProjectModel::tr("Schedule"), false);
}

QString QmlProjectModel::tagsEventFilterName() const
{
    return ProjectModel::tr("Tags");
}

Orientation QmlProjectModel::orientation() const
{
    return toV1Orientation(m_projectModel->orientation());
}

GraphicsQuality QmlProjectModel::graphicsQuality() const
{
    return toV1GraphicsQuality(m_projectModel->graphicsQuality());
}

bool QmlProjectModel::accessCodeRequired() const
{
    return m_projectModel->accessCodeRequired();
}

QString QmlProjectModel::accessCode() const
{
    return m_projectModel->accessCode();
}

bool QmlProjectModel::tagsAvailable() const
{
    return m_projectModel->hasProjectPage(Touch::Tags);
}

bool QmlProjectModel::scheduleAvailable() const
{
    return m_projectModel->hasProjectPage(Touch::Schedule);
}

bool QmlProjectModel::welcomeAvailable() const
{
    return m_projectModel->hasProjectPage(Touch::Welcome);
}

PageTemplateType QmlProjectModel::initialProjectPage() const
{
    const PageKey& page = m_projectModel->initialPage();
    if (page.isSpacePage())
        return toV1PageTemplateType(Touch::Spaces);
    if (page.isGroupPage())
        return toV1PageTemplateType(Touch::Groups);
    return toV1PageTemplateType(page.pageTemplate);
}

uint QmlProjectModel::initialObjectId(int32_t objectKind) const
{
    const PageKey& page = m_projectModel->initialPage();
    return page.hasObject && page.objectKind == objectKind ? page.objectId : NO_ID;
}

PageTemplateType QmlProjectModel::initialObjectPage(bool isObjectsPage) const
{
    return isObjectsPage ? toV1PageTemplateType(m_projectModel->initialPage().pageTemplate) : PageTemplateType::Invalid;
}

uint QmlProjectModel::initialSpaceId() const
{
    return initialObjectId(PageKey::SPACE);
}

PageTemplateType QmlProjectModel::initialSpacePage() const
{
    return initialObjectPage(m_projectModel->initialPage().isSpacePage());
}

uint QmlProjectModel::initialGroupId() const
{
    return initialObjectId(PageKey::GROUP);
}

PageTemplateType QmlProjectModel::initialGroupPage() const
{
    return initialObjectPage(m_projectModel->initialPage().isGroupPage());
}

WelcomePageZoneMode QmlProjectModel::welcomePageZoneAMode() const
{
    return toV1WelcomePageZoneMode(m_projectModel->welcomeZoneAMode());
}

WelcomePageZoneMode QmlProjectModel::welcomePageZoneBMode() const
{
    return toV1WelcomePageZoneMode(m_projectModel->welcomeZoneBMode());
}

QVariant QmlProjectModel::welcomePageZoneAData() const
{
    return m_projectModel->welcomeZoneAData();
}

QVariant QmlProjectModel::welcomePageZoneBData() const
{
    return m_projectModel->welcomeZoneBData();
}

bool QmlProjectModel::scheduleSuppressed() const
{
    return m_projectModel->scheduleSuppressed();
}

void QmlProjectModel::setScheduleSuppressed(bool suppressed)
{
    m_projectModel->setScheduleSuppressed(suppressed);
}

bool QmlProjectModel::deviceSettingsAvailable() const
{
    switch (m_projectModel->deviceSettingsMode()) {
    case 1:
        return m_projectModel->deviceSettingsEnabled();
    case 2:
        return true;
    default:
        return false;
    }
}

bool QmlProjectModel::controllerReconnecting() const
{
    return m_projectModel->controllerReconnecting();
}

bool QmlProjectModel::tagPopupEnabled() const
{
    return m_projectModel->tagSetDisplayMode() == Touch::Popover;
}

bool QmlProjectModel::showIntensitySlider() const
{
    return m_projectModel->showIntensitySlider();
}

void QmlProjectModel::showSettings()
{
    m_projectModel->requestDeviceSettings();
}

} // namespace Touch::V1
