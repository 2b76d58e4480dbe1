/*
 * Streams touch stations and keeps the rules for their pages, welcome page and access code.
 * TouchStation::read runs Station::read first, then reads framed page sets, which in turn read
 * their page lists, default page and welcome zones; writing mirrors that order in the newest
 * layout only. Reading compares the stream version wherever a field came, went or changed form. A
 * field that an older stream lacks mostly keeps the value the object already had, which on a newly
 * built object is its default.
 */
#include "stations/touch_station.h"

#include <algorithm>

#include <QtCore/QCoreApplication>
#include <QtCore/QRandomGenerator>

#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"

namespace {

// Looked up when called and then stored in the zone as plain data, so the text does not follow a
// later change of language. The context is "PageSet", not the "Touch" context of the display
// names.
QString translatedWelcomeText()
{
    return QCoreApplication::translate("PageSet", "Welcome");
}

// Replaces the content of the list. The project pages and the pages of each fixture target share
// this form, so a change here affects both.
void readStationPageList(InStream& in, PageSet::PageList& list)
{
    in.openTag(StreamTag::Vector);
    list.clear();
    quint32 count = in.readCount(1);
    for (quint32 i = 0; i < count; ++i) {
        PageEntry entry;
        in >> entry.pageTemplate;
        // Before version 371 a page had no options.
        if (in.version() >= 371)
            in >> entry.options;
        list.push_back(entry);
    }
    in.closeTag(StreamTag::Vector);
}

void writeStationPageList(OutStream& out, const PageSet::PageList& list)
{
    out.openTag(StreamTag::Vector, true);
    out << quint32(list.size());
    for (const PageEntry& entry : list)
        out << entry.pageTemplate << entry.options;
    out.closeTag(StreamTag::Vector);
}

} // namespace

// Page identifier

void PageIdentifier::read(InStream& in)
{
    in >> pageTemplate;
    // Cleared first because the older form below sets a target only under a condition, and a
    // reused object would otherwise keep its previous one.
    target.reset();
    if (in.version() >= 701) {
        in.openTag(StreamTag::Optional);
        bool present = false;
        in >> present;
        if (present) {
            Touch::FixturePageKey key;
            in >> key.kind >> key.id;
            target = key;
        }
        in.closeTag(StreamTag::Optional);
        return;
    }
    quint32 id = 0;
    in >> id;
    // Template 2 with id 17 becomes target kind 0, id 17; template 203 with id 17 gets no target.
    if (id != Archive::INVALID_OBJECT && pageTemplate < Touch::FixtureTemplatesEnd)
        target = Touch::FixturePageKey{Touch::FixturePageKey::SPACE, id};
}

void PageIdentifier::write(OutStream& out) const
{
    out << pageTemplate;
    out.openTag(StreamTag::Optional, true);
    out << target.has_value();
    if (target)
        out << target->kind << target->id;
    out.closeTag(StreamTag::Optional);
}

// Initial page

Touch::PageKey PageSet::initialPage() const
{
    // Without a target the key keeps its defaults: no object, kind 0, id 0. The page is copied
    // without asking whether it is offered; isInitialPageAvailable answers that.
    Touch::PageKey key;
    key.pageTemplate = defaultPage.pageTemplate;
    if (defaultPage.target) {
        key.hasObject = true;
        key.objectKind = defaultPage.target->kind;
        key.objectId = defaultPage.target->id;
    }
    return key;
}

bool PageSet::isInitialPageAvailable() const
{
    const auto offers = [&](const PageList& pages) {
        return std::any_of(pages.begin(), pages.end(),
                           [&](const PageEntry& entry) { return entry.pageTemplate == defaultPage.pageTemplate; });
    };
    if (!defaultPage.target && defaultPage.pageTemplate == Touch::Invalid)
        return true;
    // Project pages are compared by template alone. The fixture pages are consulted only when this
    // fails, and then need a target whose kind and id both match.
    if (offers(projectPages))
        return true;
    if (!defaultPage.target)
        return false;
    const auto pages = fixturePages.find(*defaultPage.target);
    return pages != fixturePages.end() && offers(pages->second);
}

void PageSet::validateInitialPage()
{
    // The replacement has template 255 and no target, which isInitialPageAvailable accepts, so a
    // second call changes nothing.
    if (!isInitialPageAvailable())
        defaultPage = PageIdentifier();
}

// Default page and template values

DefaultPageChoice::DefaultPageChoice(uint8_t type, const Touch::FixturePageKey& chosen)
{
    // Either all members are assigned or none, so a refused choice equals a default-constructed
    // one. Type 4 with id 9 is taken; type 200 with id 9 stays empty.
    if (type >= Touch::FixtureTemplatesEnd || chosen.id == Archive::INVALID_OBJECT)
        return;
    target = chosen;
    isSet = true;
    templateType = type;
}

std::vector<int32_t> pageTemplateOptions(uint8_t templateType)
{
    if (templateType >= Touch::FixtureTemplatesEnd)
        return {};
    return {Touch::FirstOption, Touch::SecondOption};
}

uint8_t toggledOrientation(uint8_t orientation)
{
    switch (orientation) {
    case Touch::Landscape:
        return Touch::Portrait;
    case Touch::Portrait:
        return Touch::Landscape;
    default:
        return Touch::Unspecified;
    }
}

// Welcome page

void WelcomePageZoneSettings::read(InStream& in)
{
    in >> mode >> data;
}

void WelcomePageZoneSettings::write(OutStream& out) const
{
    out << mode << data;
}

WelcomePageSettings::WelcomePageSettings()
{
    zoneA.mode = Touch::TextAndTime;
    zoneA.data = translatedWelcomeText();
}

void WelcomePageSettings::read(InStream& in)
{
    Archive::readFramed(in, zoneA);
    Archive::readFramed(in, zoneB);
}

void WelcomePageSettings::write(OutStream& out) const
{
    Archive::writeFramed(out, zoneA);
    Archive::writeFramed(out, zoneB);
}

// Page set

PageSet::PageSet() : projectPages{PageEntry{Touch::Welcome, 0}} {}

// The order of the steps matters: the lists are read in full before an old stream's pages are
// discarded, and the Welcome page is added only after that. A stream of version 370 thus ends with
// no fixture pages and Welcome as its one project page.
void PageSet::read(InStream& in)
{
    in.openTag(StreamTag::Map);
    fixturePages.clear();
    quint32 count = in.readCount(4 + 2 + 4);
    for (quint32 i = 0; i < count; ++i) {
        Touch::FixturePageKey key;
        // A key without a stored kind keeps the initial SPACE.
        const bool keyedById = in.version() < 698;
        if (!keyedById)
            in >> key.kind;
        in >> key.id;
        PageList pages;
        readStationPageList(in, pages);
        // Keys of the older form become kind 0, where equal keys keep the first entry.
        if (keyedById)
            fixturePages.emplace(key, std::move(pages));
        else
            fixturePages.insert_or_assign(key, std::move(pages));
    }
    in.closeTag(StreamTag::Map);

    readStationPageList(in, projectPages);

    if (in.version() < 433) {
        std::vector<quint32> dropped;
        in >> dropped;
    }
    if (in.version() < 371) {
        fixturePages.clear();
        projectPages.clear();
    }
    if (in.version() >= 431)
        Archive::readFramed(in, defaultPage);
    if (in.version() < 442) {
        const bool hasWelcome = std::any_of(projectPages.begin(), projectPages.end(),
                                            [](const PageEntry& entry) { return entry.pageTemplate == Touch::Welcome; });
        if (!hasWelcome)
            projectPages.push_back(PageEntry{Touch::Welcome, 0});
    }
    if (in.version() >= 443)
        Archive::readFramed(in, welcome);
    // In these streams an empty zone A turns into the greeting a new page set has; from version
    // 464 on, Nothing is kept as stored.
    if (in.version() < 464 && welcome.zoneA.mode == Touch::Nothing) {
        welcome.zoneA.mode = Touch::TextAndTime;
        welcome.zoneA.data = translatedWelcomeText();
    }
}

void PageSet::write(OutStream& out) const
{
    out.openTag(StreamTag::Map, true);
    out << quint32(fixturePages.size());
    // The map iterates by kind and then id, so equal page sets write their entries in the same
    // order.
    for (const auto& [key, pages] : fixturePages) {
        out << key.kind << key.id;
        writeStationPageList(out, pages);
    }
    out.closeTag(StreamTag::Map);
    writeStationPageList(out, projectPages);
    Archive::writeFramed(out, defaultPage);
    Archive::writeFramed(out, welcome);
}

// Works from the zones' own data, not from TouchStation::welcomeImages, the separate map of
// resources and file names. With only zone B in Image mode, the result has the single key 1.
std::map<int, QString> PageSet::welcomeImages() const
{
    std::map<int, QString> images;
    if (welcome.zoneA.mode == Touch::Image)
        images.emplace(0, welcome.zoneA.data.toString());
    if (welcome.zoneB.mode == Touch::Image)
        images.emplace(1, welcome.zoneB.data.toString());
    return images;
}

// Welcome zone image

void WelcomeZoneImage::read(InStream& in)
{
    in >> resource >> sourceName;
}

void WelcomeZoneImage::write(OutStream& out) const
{
    out << resource << sourceName;
}

// Touch station

TouchStation::TouchStation()
{
    // No built-in code: every new station starts with digits of its own.
    m_accessCodeValue = int32_t(QRandomGenerator::system()->bounded(10000));
}

// Only the model is filled in; everything else stays as the constructor leaves it. The caller owns
// the result and must expect null, for example for class 255.
std::unique_ptr<TouchStation> TouchStation::create(const StationModel& stationModel)
{
    if (stationModel.modelClass != StationModel::TouchScreen &&
        stationModel.modelClass != StationModel::MobileTouchApplication)
        return nullptr;
    auto station = std::make_unique<TouchStation>();
    station->model = stationModel;
    return station;
}

// The version checks follow the order of the fields in the stream, not the order of the version
// numbers, so they cannot be sorted or merged. Retired values are read into locals just to move
// past them.
void TouchStation::read(InStream& in)
{
    Station::read(in);

    in.openTag(StreamTag::List);
    pageSets.clear();
    quint32 count = in.readCount(2 + 4 + 2 + 4);
    for (quint32 i = 0; i < count; ++i) {
        // A fresh object for each entry, so fields missing from an older stream hold the
        // constructor's defaults and nothing from the previous set.
        PageSet pageSet;
        Archive::readFramed(in, pageSet);
        pageSets.push_back(std::move(pageSet));
    }
    in.closeTag(StreamTag::List);

    // Streams before version 355 give skins by name. The names are dropped here and for the tagged
    // skins below, so on a new station defaultSkin stays NO_SKIN and taggedSkins empty.
    if (in.version() >= 355) {
        in >> defaultSkin;
    } else {
        QString droppedSkinName;
        in >> droppedSkinName;
    }
    if (in.version() < 382) {
        quint32 dropped = 0;
        in >> dropped;
    }
    if (in.version() >= 733)
        in >> skinTagSet;
    if (in.version() >= 355) {
        in >> taggedSkins;
    } else {
        std::map<quint32, QString> droppedSkinNames;
        in >> droppedSkinNames;
    }
    if (in.version() < 527) {
        bool droppedFlag = false;
        quint32 droppedValue = 0;
        in >> droppedFlag >> droppedValue;
    }
    if (in.version() < 370) {
        quint16 droppedWord = 0;
        quint8 droppedByte = 0;
        in >> droppedWord >> droppedByte;
    }
    in >> deviceSettingA >> deviceSettingB >> wakeOnProximity >> accessCodeRequired >> m_accessCodeValue >>
        m_accessCodeDigits;
    // A stream of version 460 has the theme and the page names but none of the fields after them;
    // on a new station those keep their initial values, such as true for allowsMobilePairing.
    if (in.version() >= 375)
        in >> theme;
    if (in.version() >= 403)
        in >> m_projectPageNames;
    if (in.version() >= 465)
        in >> welcomeImages;
    if (in.version() >= 528)
        in >> allowsMobilePairing;
    if (in.version() >= 530)
        in >> simulationOrientation >> simulationFollowsDevice;
    if (in.version() >= 531)
        in >> settingsShortcutVisible;
    if (in.version() >= 732)
        in >> tagSetDisplayMode;
    if (in.version() >= 734)
        in >> visibleTagSets;
}

// This sequence must equal the one read takes for the newest version: a field added here needs its
// place in read too, behind a version check.
void TouchStation::write(OutStream& out) const
{
    Station::write(out);
    out.openTag(StreamTag::List, true);
    out << quint32(pageSets.size());
    for (const PageSet& pageSet : pageSets)
        Archive::writeFramed(out, pageSet);
    out.closeTag(StreamTag::List);
    out << defaultSkin << skinTagSet << taggedSkins << deviceSettingA << deviceSettingB << wakeOnProximity
        << accessCodeRequired << m_accessCodeValue << m_accessCodeDigits << theme << m_projectPageNames
        << welcomeImages << allowsMobilePairing << simulationOrientation << simulationFollowsDevice
        << settingsShortcutVisible << tagSetDisplayMode << visibleTagSets;
}

QString TouchStation::accessCode() const
{
    // The digit count restores leading zeros that the number cannot hold: value 42 with 4 digits
    // gives "0042". A value longer than the count is not cut.
    return QStringLiteral("%1").arg(m_accessCodeValue, m_accessCodeDigits, 10, QLatin1Char('0'));
}

bool TouchStation::setAccessCode(const QString& text)
{
    if (text.isEmpty())
        return false;
    // toInt alone would also accept a sign or surrounding spaces. After this loop only overflow
    // can make it fail, as with "2147483648".
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    const int32_t value = text.toInt(&ok, 10);
    if (!ok)
        return false;
    // Value and digit count change together, after all checks. "0042" stores 42 and 4, while "42"
    // stores 42 and 2, so the two codes stay distinct.
    m_accessCodeValue = value;
    m_accessCodeDigits = int32_t(text.size());
    return true;
}

QString TouchStation::welcomeImageName(uint8_t zone) const
{
    const auto found = welcomeImages.find(zone);
    return found == welcomeImages.end() ? QString() : found->second.sourceName;
}

QUuid TouchStation::welcomeImageResource(uint8_t zone) const
{
    const auto found = welcomeImages.find(zone);
    return found == welcomeImages.end() ? QUuid() : found->second.resource;
}

void TouchStation::setWelcomeImageName(uint8_t zone, const QString& name)
{
    // A zone first set here has a null resource until setWelcomeImageResource supplies one; the
    // two setters work in either order.
    welcomeImages[zone].sourceName = name;
}

void TouchStation::setWelcomeImageResource(uint8_t zone, const QUuid& resource)
{
    welcomeImages[zone].resource = resource;
}

void TouchStation::setProjectPageNames(const std::map<uint8_t, QString>& names)
{
    // Templates absent from the new names lose their old name as well. Given "A" for 200 and an
    // empty name for 201, only 200 gets an entry.
    m_projectPageNames.clear();
    for (const auto& [pageTemplate, name] : names)
        if (!name.isEmpty())
            m_projectPageNames.emplace(pageTemplate, name);
}
