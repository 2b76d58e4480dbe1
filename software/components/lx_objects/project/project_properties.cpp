/*
 * Reads and writes the project's settings as one run of fields. The reader skips fields that the
 * stream's version does not hold, mostly leaving those members as they were, while the writer
 * emits the newest layout without checks, so both must keep the same order. Password bytes travel
 * scrambled and become text only in sacnPassword, which needs the scrambleStart they were stored
 * with. Default date formats are derived from a QLocale, also when an older stream holds no
 * locale.
 */
#include "project/project_properties.h"

#include <QtCore/QLocale>

#include "core/scramble_bytes.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "output/sanitise_object_name.h"

namespace ProjectPropertiesDetail {

constexpr uint16_t kPlaybackParameterVersion = 22;
// Before this version the longitude's sign byte had the opposite sense.
constexpr uint16_t kLongitudeSignVersion = 35;
constexpr uint16_t kUploadResourceKindsVersion = 80;
constexpr uint16_t kProjectLevelVersion = 100;
constexpr uint16_t kOptionWordVersion = 120;
constexpr uint16_t kAudioEnabledVersion = 190;
constexpr uint16_t kCloudSiteIdVersion = 259;
constexpr uint16_t kCloudSiteNameVersion = 261;
constexpr uint16_t kCloudHostsVersion = 271;
constexpr uint16_t kLengthUnitVersion = 300;
constexpr uint16_t kFramedLocationVersion = 406;
constexpr uint16_t kScrambledPasswordVersion = 654;
// Before this version 255 meant every resource kind there was.
constexpr uint16_t kAllResourceKindsVersion = 694;
// Before this version kind 0x100 was always taken along.
constexpr uint16_t kResourceKind100Version = 714;

constexpr uint32_t kOldAllResourceKinds = 255;
constexpr uint32_t kAllResourceKinds = 0xFFFF;
constexpr uint32_t kResourceKind100 = 0x100;

constexpr int32_t kLocationTag = 378;
constexpr int32_t kLocaleTag = 523;
constexpr int32_t kLayoutTag = 169;

} // namespace ProjectPropertiesDetail

void LocaleData::read(InStream& in)
{
    in >> twelveHourClock >> dateFormat;
}

void LocaleData::write(OutStream& out) const
{
    out << twelveHourClock << dateFormat;
}

void ProjectProperties::read(InStream& in)
{
    using namespace ProjectPropertiesDetail;
    const uint16_t version = in.version();
    in >> fallbackName;
    // The start value stands near the front and the password bytes near the end, but both depend
    // on version 654, so a stream has either both or neither.
    if (version >= kScrambledPasswordVersion)
        in >> scrambleStart;
    in >> name >> author >> notes;
    if (version >= kUploadResourceKindsVersion)
        in >> uploadResourceKinds;
    // A version 600 stream holding 255 gets 0xFFFF, while a version 700 one keeps 255 as a plain
    // set of bits.
    if (version < kAllResourceKindsVersion && uploadResourceKinds == kOldAllResourceKinds)
        uploadResourceKinds = kAllResourceKinds;
    // A version 700 stream holding 0x82 becomes 0x182. Before version 80 no kinds are read, and
    // the default 0x182 already has the bit.
    if (version < kResourceKind100Version)
        uploadResourceKinds |= kResourceKind100;
    if (version >= kOptionWordVersion)
        in >> optionWord;
    // From version 406 the location and the locale each have a tag frame. Earlier streams hold the
    // bare location and no locale, so the locale then comes from the system that loads the
    // project.
    if (version >= kFramedLocationVersion) {
        in.openTag(kLocationTag);
        location.read(in);
        in.closeTag(kLocationTag);
        in.openTag(kLocaleTag);
        locale.read(in);
        in.closeTag(kLocaleTag);
    } else {
        location.read(in);
        // A sign byte of 0 becomes 1 and any other value becomes 0, so after loading the sign has
        // one meaning whatever the stream's age.
        if (version < kLongitudeSignVersion)
            location.longitude.negative = location.longitude.negative == 0 ? 1 : 0;
        locale = defaultDateFormat();
    }
    in >> primaryController >> auxiliaryValue;
    if (version >= kAudioEnabledVersion)
        in >> audioEnabled;
    if (version >= kPlaybackParameterVersion)
        in >> playbackParameter;
    in >> timeFormatText >> dateFormatText >> firstColour >> secondColour;
    if (version >= kLengthUnitVersion) {
        quint16 unit = 0;
        in >> unit;
        lengthUnit = Korvel::LengthUnit(unit);
    }
    if (version >= kProjectLevelVersion)
        in >> projectLevel;
    // The cloud fields stand newest first: hosts from version 271, then the name from 261, then
    // the id from 259. Sorting these checks by version would read the fields in the wrong order.
    if (version >= kCloudHostsVersion)
        in >> cloudOrigin >> cloudApiDomain;
    if (version >= kCloudSiteNameVersion)
        in >> cloudSiteName;
    if (version >= kCloudSiteIdVersion)
        in >> cloudSiteId;
    if (version >= kScrambledPasswordVersion)
        in >> sacnPasswordData;
    in.openTag(kLayoutTag);
    layout.read(in);
    in.closeTag(kLayoutTag);
}

void ProjectProperties::write(OutStream& out) const
{
    using namespace ProjectPropertiesDetail;
    // Fields go out whatever their values, in the order read takes them at the newest version. A
    // field added here needs a version check at the same place in read.
    out << fallbackName << scrambleStart << name << author << notes << uploadResourceKinds << optionWord;
    out.openTag(kLocationTag, true);
    location.write(out);
    out.closeTag(kLocationTag);
    out.openTag(kLocaleTag, true);
    locale.write(out);
    out.closeTag(kLocaleTag);
    out << primaryController << auxiliaryValue << audioEnabled << playbackParameter << timeFormatText
        << dateFormatText << firstColour << secondColour << quint16(lengthUnit) << projectLevel << cloudOrigin
        << cloudApiDomain << cloudSiteName << cloudSiteId << sacnPasswordData;
    out.openTag(kLayoutTag, true);
    layout.write(out);
    out.closeTag(kLayoutTag);
}

QString ProjectProperties::sacnPassword() const
{
    if (sacnPasswordData.isEmpty())
        return {};
    QByteArray plain(sacnPasswordData.size(), '\0');
    // The scrambler takes its state by pointer, so it gets a copy and scrambleStart stays usable
    // for the next call.
    uint32_t state = scrambleStart;
    unscrambleBytes(sacnPasswordData.size(), sacnPasswordData.constData(), plain.data(), &state);
    return QString::fromUtf8(plain);
}

void ProjectProperties::setSacnPassword(const QString& password)
{
    const QByteArray plain = password.toUtf8();
    if (plain.isEmpty()) {
        sacnPasswordData.clear();
        return;
    }
    QByteArray scrambled(plain.size(), '\0');
    // Starts from the same value as sacnPassword. If scrambleStart changes afterwards, the stored
    // bytes no longer give the password back until it is set again.
    uint32_t state = scrambleStart;
    scrambleBytes(plain.size(), plain.constData(), scrambled.data(), &state);
    sacnPasswordData = scrambled;
}

void ProjectProperties::setProfile(const ProjectProfile& profile)
{
    name = sanitiseObjectName(profile.name);
    author = sanitiseObjectName(profile.author);
    notes = profile.notes;
}

LocaleData ProjectProperties::defaultDateFormat()
{
    return defaultDateFormat(QLocale::system());
}

LocaleData ProjectProperties::defaultDateFormat(const QLocale& system, QLocale::Territory region)
{
    // AnyTerritory as the region gives nothing better to go by, so the system locale then decides
    // alone.
    if (system.territory() != QLocale::AnyTerritory || region == QLocale::AnyTerritory)
        return defaultDateFormat(system);
    // The language most used in the region, as the region writes its dates.
    LocaleData data = defaultDateFormat(QLocale(QLocale::AnyLanguage, region));
    // The clock stays the system's: the C locale's is a 24-hour one.
    data.twelveHourClock = defaultDateFormat(system).twelveHourClock;
    return data;
}

LocaleData ProjectProperties::defaultDateFormat(const QLocale& locale)
{
    LocaleData data;
    // A format such as dd/MM/yyyy contains d/M around its first slash and gives day first; M/d/yy
    // does not and gives month first.
    const bool dayFirst = locale.dateFormat(QLocale::ShortFormat).contains(QLatin1String("D/M"), Qt::CaseInsensitive);
    data.dateFormat = dayFirst ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("MM/dd/yyyy");
    // Qt marks the AM/PM text with AP or ap in a time format, so "h:mm ap" sets the flag and
    // "HH:mm" does not.
    data.twelveHourClock = locale.timeFormat(QLocale::ShortFormat).contains(QLatin1String("AP"), Qt::CaseInsensitive);
    return data;
}
