#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include "stations/touch_types.h"
#include "v1/touch_v1_types.h"

namespace Touch {
class ActiveSkin;
class ProjectModel;
class ThemeManager;
}

namespace Touch::V1 {

// The loaded project as a theme sees it (context property "project"): the station's
// pages and their names, the page to open first, the access code, the welcome page, the
// skin in force and the theme's resource root. Made afresh with every theme context, so
// its constant properties are read once per loaded project.
class QmlProjectModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString themeRoot READ themeRoot CONSTANT)
    Q_PROPERTY(Touch::SkinId skinId READ skinId NOTIFY skinIdChanged)
    Q_PROPERTY(uint rootSpaceId READ rootSpaceId CONSTANT)
    Q_PROPERTY(QString tagsPageName READ tagsPageName CONSTANT)
    Q_PROPERTY(QString spacesPageName READ spacesPageName CONSTANT)
    Q_PROPERTY(QString schedulePageName READ schedulePageName CONSTANT)
    Q_PROPERTY(QString tagsEventFilterName READ tagsEventFilterName CONSTANT)
    Q_PROPERTY(Touch::V1::Orientation orientation READ orientation NOTIFY orientationChanged)
    Q_PROPERTY(Touch::V1::GraphicsQuality graphicsQuality READ graphicsQuality NOTIFY graphicsQualityChanged)
    Q_PROPERTY(bool accessCodeRequired READ accessCodeRequired NOTIFY accessCodeRequiredChanged)
    Q_PROPERTY(QString accessCode READ accessCode CONSTANT)
    Q_PROPERTY(bool tagsAvailable READ tagsAvailable CONSTANT)
    Q_PROPERTY(bool scheduleAvailable READ scheduleAvailable CONSTANT)
    Q_PROPERTY(bool welcomeAvailable READ welcomeAvailable CONSTANT)
    Q_PROPERTY(Touch::V1::PageTemplateType initialProjectPage READ initialProjectPage CONSTANT)
    Q_PROPERTY(uint initialSpaceId READ initialSpaceId CONSTANT)
    Q_PROPERTY(Touch::V1::PageTemplateType initialSpacePage READ initialSpacePage CONSTANT)
    Q_PROPERTY(uint initialGroupId READ initialGroupId CONSTANT)
    Q_PROPERTY(Touch::V1::PageTemplateType initialGroupPage READ initialGroupPage CONSTANT)
    Q_PROPERTY(Touch::V1::WelcomePageZoneMode welcomePageZoneAMode READ welcomePageZoneAMode CONSTANT)
    Q_PROPERTY(Touch::V1::WelcomePageZoneMode welcomePageZoneBMode READ welcomePageZoneBMode CONSTANT)
    Q_PROPERTY(QVariant welcomePageZoneAData READ welcomePageZoneAData CONSTANT)
    Q_PROPERTY(QVariant welcomePageZoneBData READ welcomePageZoneBData CONSTANT)
    Q_PROPERTY(bool scheduleSuppressed READ scheduleSuppressed WRITE setScheduleSuppressed NOTIFY
                   scheduleSuppressedChanged)
    Q_PROPERTY(bool deviceSettingsAvailable READ deviceSettingsAvailable CONSTANT)
    Q_PROPERTY(bool developerMode READ developerMode CONSTANT)
    Q_PROPERTY(bool controllerReconnecting READ controllerReconnecting NOTIFY controllerReconnectingChanged)
    Q_PROPERTY(bool tagPopupEnabled READ tagPopupEnabled CONSTANT)
    Q_PROPERTY(bool showIntensitySlider READ showIntensitySlider CONSTANT)

public:
    // None of the three is owned; all outlive the wrapper.
    QmlProjectModel(ProjectModel* projectModel, ActiveSkin* activeSkin, ThemeManager* themeManager,
                    QObject* parent = nullptr);

    QString themeRoot() const;
    Touch::SkinId skinId() const;
    uint rootSpaceId() const;
    QString tagsPageName() const;
    QString spacesPageName() const;
    QString schedulePageName() const;
    QString tagsEventFilterName() const;
    Orientation orientation() const;
    GraphicsQuality graphicsQuality() const;
    bool accessCodeRequired() const;
    QString accessCode() const;
    bool tagsAvailable() const;
    bool scheduleAvailable() const;
    bool welcomeAvailable() const;
    PageTemplateType initialProjectPage() const;
    uint initialSpaceId() const;
    PageTemplateType initialSpacePage() const;
    uint initialGroupId() const;
    PageTemplateType initialGroupPage() const;
    WelcomePageZoneMode welcomePageZoneAMode() const;
    WelcomePageZoneMode welcomePageZoneBMode() const;
    QVariant welcomePageZoneAData() const;
    QVariant welcomePageZoneBData() const;
    bool scheduleSuppressed() const;
    void setScheduleSuppressed(bool suppressed);
    bool deviceSettingsAvailable() const;
    bool developerMode() const { return false; }
    bool controllerReconnecting() const;
    bool tagPopupEnabled() const;
    bool showIntensitySlider() const;

    Q_INVOKABLE void showSettings();

signals:
    void skinIdChanged();
    void orientationChanged();
    void graphicsQualityChanged();
    void scheduleSuppressedChanged(bool suppressed);
    void accessCodeRequiredChanged(bool required);
    void backlightBlackout();
    void controllerReconnectingChanged(bool reconnecting);
    void windowLoaded();

private:
    // The page's name when the project names it; with a fallback, an empty name also
    // falls back.
    QString pageName(uint8_t pageTemplate, const QString& fallback, bool emptyFallsBack) const;
    // The initial page's object when it is of that kind, else none.
    uint initialObjectId(int32_t objectKind) const;
    // The initial page's template when it is a page of that kind of object, else Invalid.
    PageTemplateType initialObjectPage(bool isObjectsPage) const;

    ProjectModel* m_projectModel;
    ActiveSkin* m_activeSkin;
    ThemeManager* m_themeManager;
};

} // namespace Touch::V1
