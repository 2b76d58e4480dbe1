#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

#include "archive/persistent_class.h"
#include "stations/station.h"
#include "stations/touch_types.h"
#include "stream/bitvector.h"

class InStream;
class OutStream;

namespace Touch {

// The target a fixture page is offered for: a target kind and the target's object id.
struct FixturePageKey
{
    // The target kinds: a space or a group.
    static constexpr uint8_t SPACE = 0;
    static constexpr uint8_t GROUP = 1;

    uint8_t kind = SPACE;
    uint32_t id = 0;

    bool operator==(const FixturePageKey&) const = default;
    auto operator<=>(const FixturePageKey&) const = default;
};

} // namespace Touch

// One page a station shows: its template and the template's option bits.
struct PageEntry
{
    uint8_t pageTemplate = Touch::Invalid;
    uint32_t options = 0;

    bool operator==(const PageEntry&) const = default;
};

// A page by template and, for fixture templates, target.
struct PageIdentifier : Archive::PersistentValue<550, "PageIdentifier">
{
    // Unframed. Streams before version 701 name the target by a bare object id (kind 0),
    // and only for fixture templates.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const PageIdentifier&) const = default;

    uint8_t pageTemplate = Touch::Invalid;
    std::optional<Touch::FixturePageKey> target;
};

// The page a station opens by default: a fixture template and the object it shows, or
// nothing.
struct DefaultPageChoice
{
    // The empty choice: target 0, not set, template 255.
    DefaultPageChoice() = default;
    // The empty choice unless the template is a fixture template (0-4) and the target
    // names an object (its id is not -1).
    DefaultPageChoice(uint8_t templateType, const Touch::FixturePageKey& target);

    bool operator==(const DefaultPageChoice&) const = default;

    Touch::FixturePageKey target;
    bool isSet = false;
    uint8_t templateType = Touch::Invalid;
};

// The options a page template offers: FirstOption and SecondOption for the fixture
// templates, none for the others.
std::vector<int32_t> pageTemplateOptions(uint8_t templateType);

// The orientation the simulated station's rotate control turns to: landscape and
// portrait swap, anything else is Unspecified.
uint8_t toggledOrientation(uint8_t orientation);

// What one zone of the welcome page shows: a text for the text modes, an image for Image.
// The value is held as it stands; an image is a project resource, never opened from here.
struct WelcomePageZoneSettings : Archive::PersistentValue<555, "WelcomePageZoneSettings">
{
    void read(InStream& in);
    void write(OutStream& out) const;

    // Equal when both the mode and the data are (QVariant equality).
    bool operator==(const WelcomePageZoneSettings&) const = default;

    uint8_t mode = Touch::Nothing;
    // The zone's text, image or other content.
    QVariant data;
};

// The two zones of the welcome page.
struct WelcomePageSettings : Archive::PersistentValue<554, "WelcomePageSettings">
{
    WelcomePageSettings();

    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const WelcomePageSettings&) const = default;

    WelcomePageZoneSettings zoneA;
    WelcomePageZoneSettings zoneB;
};

// The pages of a station and how they are laid out.
struct PageSet : Archive::PersistentValue<453, "PageSet">
{
    using PageList = std::vector<PageEntry>;

    // No fixture pages; the Welcome page as the one project page; the welcome page
    // showing the translated "Welcome" with the time in zone A and nothing in zone B.
    PageSet();

    void read(InStream& in);
    void write(OutStream& out) const;

    // Zone (0 = A, 1 = B) -> the zone's value as text, for the zones in Image mode.
    std::map<int, QString> welcomeImages() const;

    // The page the station opens with, as the touch engine names pages.
    Touch::PageKey initialPage() const;
    // Whether the initial page is one the page set offers; "nothing chosen" always is.
    bool isInitialPageAvailable() const;
    // Forgets an initial page the page set does not offer.
    void validateInitialPage();

    bool operator==(const PageSet&) const = default;

    std::map<Touch::FixturePageKey, PageList> fixturePages;
    PageList projectPages;
    WelcomePageSettings welcome;
    PageIdentifier defaultPage;
};

// The image of a welcome zone as a project resource: the resource's uuid and the name
// of the file it was imported from. Only the uuid identifies the image.
struct WelcomeZoneImage : Archive::PersistentValue<571, "TouchStation">
{
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const WelcomeZoneImage&) const = default;

    QUuid resource;
    QString sourceName;
};

// A touch screen (or mobile touch application) station: the pages it shows, its theme and
// skins, its welcome page, access code and device settings.
class TouchStation : public Archive::PersistentClass<TouchStation, 454, "TouchStation", 50, Station>
{
public:
    static constexpr uint8_t NO_SKIN = 255;
    static constexpr int32_t NEW_ACCESS_CODE_DIGITS = 4;

    // A new station's access code is a random four-digit one.
    TouchStation();
    TouchStation(const TouchStation&) = default;

    // A new station of a model whose class is a touch screen or a mobile touch
    // application; null for any other model.
    static std::unique_ptr<TouchStation> create(const StationModel& model);

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // The value in decimal, left-padded with '0' to the digit count.
    QString accessCode() const;
    // Takes a text of decimal digits only: its length becomes the digit count and its
    // value the number. Anything else (empty, a sign, other characters, a value beyond
    // 32 bits) is refused and leaves the code unchanged.
    bool setAccessCode(const QString& text);
    int32_t accessCodeValue() const { return m_accessCodeValue; }
    int32_t accessCodeDigits() const { return m_accessCodeDigits; }

    // An empty name and a null uuid for a zone without an entry.
    QString welcomeImageName(uint8_t zone) const;
    QUuid welcomeImageResource(uint8_t zone) const;
    // Set one half of the zone's entry, creating the entry when absent.
    void setWelcomeImageName(uint8_t zone, const QString& name);
    void setWelcomeImageResource(uint8_t zone, const QUuid& resource);

    std::map<uint8_t, QString> projectPageNames() const { return m_projectPageNames; }
    // Replaces the names; an empty name leaves its template with the template's own title.
    void setProjectPageNames(const std::map<uint8_t, QString>& names);

    std::vector<PageSet> pageSets;
    // The chosen touch theme's uuid and revision.
    std::pair<QUuid, uint32_t> theme{QUuid(), Archive::INVALID_OBJECT};
    uint8_t defaultSkin = NO_SKIN;
    // The tag set whose tags select the active skin (array 46).
    uint32_t skinTagSet = Archive::INVALID_OBJECT;
    // Tag id -> skin index used while that tag is active.
    std::map<uint32_t, uint8_t> taggedSkins;
    uint8_t deviceSettingA = 127;
    bool deviceSettingB = false;
    bool wakeOnProximity = false;
    bool accessCodeRequired = false;
    // Zone (0 = A, 1 = B) -> image.
    std::map<uint8_t, WelcomeZoneImage> welcomeImages;
    bool allowsMobilePairing = true;
    uint8_t simulationOrientation = Touch::Landscape;
    bool simulationFollowsDevice = true;
    bool settingsShortcutVisible = true;
    int32_t tagSetDisplayMode = Touch::Popover;
    // One bit per tag-set object id: a set bit hides that tag set on the device, as the
    // touch engine reads it.
    bitvector visibleTagSets;

private:
    std::map<uint8_t, QString> m_projectPageNames;
    int32_t m_accessCodeValue = 0;
    int32_t m_accessCodeDigits = NEW_ACCESS_CODE_DIGITS;
};
