#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <QtCore/QString>
#include <QtCore/QUrl>

#include "appengine/rotary_dial_properties.h"
#include "archive/archive_ids.h"

class GuiFeatures;

// The edition (flavour) in force: its product name, online links, the labels printed on
// the controllers and the features a new project starts with. The application object
// makes exactly one at start-up (createFlavourDefinition) and keeps it for the life of
// the process; it never changes while the program runs.
class FlavourDefinition
{
public:
    // Edition kinds, as project files store them. Kind 2 exists only as a name: projects
    // of that kind are recognised, but no definition of it can be in force.
    enum Kind : uint8_t
    {
        Orvane = 1,
        Quillon = 2,
        Brevan = 3,
        Vornak = 4,
    };

    // The six links, by index.
    enum Link
    {
        HelpLink = 0,      // home page of the online help
        SupportLink = 1,   // product support page
        FacebookLink = 2,
        InstagramLink = 3,
        LinkedInLink = 4,
        SpareLink = 5,     // empty in every edition
    };
    static constexpr int LINK_COUNT = 6;
    using Links = std::array<QUrl, LINK_COUNT>;

    // Takes ownership of both label sets; gpio may be null (an edition without GPIO labels).
    FlavourDefinition(RotaryDialProperties* rotary, GpioProperties* gpio, Links links);
    virtual ~FlavourDefinition();

    FlavourDefinition(const FlavourDefinition&) = delete;
    FlavourDefinition& operator=(const FlavourDefinition&) = delete;

    // The edition kind (the edition id written into project files and upload headers).
    virtual uint8_t kind() const = 0;
    // Sets the edition's feature defaults of a new project. Goes through
    // GuiFeatures::setState, so only features the object holds change.
    virtual void initialiseGuiFeatures(GuiFeatures& features) const = 0;

    // The same number as kind(), under the name the project document uses.
    uint8_t editionId() const { return kind(); }
    // True in the maker's own edition.
    bool isMakerEdition() const { return kind() == Orvane; }

    // The product name of an edition kind, "unknown" for any other value.
    static QString flavourName(int kind);
    // The product name of this definition's own kind.
    QString flavourName() const;

    // When array 0 of the database holds no GuiFeatures at its object id, adds one with
    // this edition's feature defaults. Runs inside the calling thread's open edit context
    // (an archive exception aborts it, as every edit does).
    void ensureGuiFeatures(Archive::DatabaseId databaseId) const;

    const RotaryDialProperties& rotaryDialProperties() const { return *m_rotary; }
    // None in an edition whose controllers have no GPIO labels: callers must check.
    const GpioProperties* gpioProperties() const { return m_gpio.get(); }

    // The link at an index 0-5; an empty URL for any other index.
    QUrl link(int index) const;
    const Links& links() const { return m_links; }
    QUrl helpUrl() const { return m_links[HelpLink]; }
    QUrl supportUrl() const { return m_links[SupportLink]; }
    // The mail address for the user's feedback; empty (no feedback card) unless the
    // edition sets one.
    const QString& feedbackAddress() const { return m_feedbackAddress; }

protected:
    void setFeedbackAddress(const QString& address) { m_feedbackAddress = address; }

private:
    std::unique_ptr<RotaryDialProperties> m_rotary;
    std::unique_ptr<GpioProperties> m_gpio;
    Links m_links;
    QString m_feedbackAddress;
};

// The edition for the command line's flavour id (empty when the option is absent). The
// id is honoured only when developerMode is true (the application object's process-wide
// developer-mode flag, passed in by the caller): then "brevan", "orvane" and "vornak",
// compared case-sensitively, choose their edition. In every other case the result is the
// maker's own edition (OrvaneFlavourDefinition).
std::unique_ptr<FlavourDefinition> createFlavourDefinition(const QString& flavourId, bool developerMode);
