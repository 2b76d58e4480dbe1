/*
 * Streams interface pages, their navigation buttons and the page switcher, and applies themes to
 * the switcher. The readers follow the stream version through several older layouts and read
 * values that no longer have a field into a local, so that the next field lines up. The writers
 * know only the newest layout. User object ids and navigation are framed, whereas a gradient
 * streams itself between the plain fields. When a stored gradient has no stops, it gets those that
 * a new switcher starts with.
 */
#include "interface/interface_page.h"

#include <array>
#include <set>

#include "interface/themed_fields.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"

namespace {

// Shared by pages and switchers: from here on both store the user object id framed.
constexpr uint16_t kPageFramedIdVersion = 300;

// The font family and the two switcher styles have no row, so a theme leaves them alone. Keep the
// array size in step with the rows.
const std::array<ThemedField<InterfacePageSwitcher>, 13> kPageSwitcherThemedFields = {{
    {"backgroundGradient", &InterfacePageSwitcher::backgroundGradient, false, true},
    {"buttonTextColour", &InterfacePageSwitcher::buttonTextColour, false, true},
    {"buttonHighlight", &InterfacePageSwitcher::buttonHighlight, false, true},
    {"backgroundOpacity", &InterfacePageSwitcher::backgroundOpacity},
    {"buttonFontSize", &InterfacePageSwitcher::buttonFontSize, true},
    {"buttonHighlightOpacity", &InterfacePageSwitcher::buttonHighlightOpacity},
    {"showPageNames", &InterfacePageSwitcher::showPageNames},
    {"showTime", &InterfacePageSwitcher::showTime},
    {"showDate", &InterfacePageSwitcher::showDate},
    {"timeFormat", &InterfacePageSwitcher::timeFormat},
    {"dateFormat", &InterfacePageSwitcher::dateFormat},
    {"dateTimeAtEnd", &InterfacePageSwitcher::dateTimeAtEnd},
    {"dateTimeFontSize", &InterfacePageSwitcher::dateTimeFontSize, true},
}};

int32_t readPageByte(InStream& in)
{
    quint8 value = 0;
    in >> value;
    return value;
}

} // namespace

void NavigationButtons::read(InStream& in)
{
    first = readPageByte(in);
    second = readPageByte(in);
    in >> buttons;
}

// Both numbers go out as single bytes, so only 0 to 255 survives a round trip.
void NavigationButtons::write(OutStream& out) const
{
    out << quint8(first) << quint8(second) << buttons;
}

void InterfacePage::read(InStream& in)
{
    if (in.version() >= kPageFramedIdVersion) {
        readFramedUserObjectId(in, userObjectId);
    } else {
        // The old form is the name first, then the number, which exists from version 3 on; a page
        // older than that gets number 0.
        QString storedName;
        quint32 number = 0;
        in >> storedName;
        if (in.version() >= 3)
            in >> number;
        userObjectId = UserObjectId(int32_t(number), storedName);
    }
    // Four bytes sit here before version 41 and have to be consumed, or pageValueA would be read
    // from the wrong place.
    if (in.version() < 41) {
        qint32 dropped = 0;
        in >> dropped;
    }
    in >> pageValueA >> pageText;
    background.read(in);
    in >> pageValueB >> pageValueC;
    pageStyle = readPageByte(in);
    if (in.version() >= 440) {
        in >> controlIds;
    } else {
        // Older pages held their controls as a set, in ascending id order.
        std::set<uint32_t> ids;
        in >> ids;
        controlIds.assign(ids.begin(), ids.end());
    }
    in >> linkedRef >> configurationId >> pageText2;
    Archive::readFramed(in, navigation);
}

// The controls go out as a list in their present order, the form that read takes from version 440
// on; nothing sorts them here.
void InterfacePage::write(OutStream& out) const
{
    writeFramedUserObjectId(out, userObjectId);
    out << pageValueA << pageText;
    background.write(out);
    out << pageValueB << pageValueC << quint8(pageStyle) << controlIds << linkedRef << configurationId << pageText2;
    Archive::writeFramed(out, navigation);
}

InterfacePageSwitcher::InterfacePageSwitcher() : backgroundGradient(defaultBackgroundGradient()) {}

Gradient InterfacePageSwitcher::defaultBackgroundGradient()
{
    const RGBData black(0, 0, 0, 0, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);
    const RGBData grey(0x3F, 0x3F, 0x3F, 0, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);
    Gradient gradient;
    gradient.setName(QString(""));
    gradient.setStops({{0.0, black}, {0.3, grey}, {1.0, black}});
    return gradient;
}

Gradient InterfacePageSwitcher::readBackgroundGradient(InStream& in)
{
    Gradient stored;
    stored.read(in);
    if (!stored.stops().empty())
        return stored;
    // A switcher stored without stops has always been shown with the default dark stops;
    // it keeps them, under the stored name when there is one, whatever the switcher
    // read into held before.
    Gradient shown = defaultBackgroundGradient();
    // The test is isNull and not isEmpty: a stored name that is empty but not null still counts as
    // a name.
    if (!stored.name().isNull())
        shown.setName(stored.name());
    return shown;
}

void InterfacePageSwitcher::read(InStream& in)
{
    if (in.version() >= kPageFramedIdVersion) {
        readFramedUserObjectId(in, userObjectId);
    } else if (in.version() >= 14) {
        userObjectId = UserObjectId::readLegacy(in, UserObjectId::LegacyForm::NameThenNumber32);
    } else {
        // Numbered later by the project upgrade, in the order of the configuration's list.
        userObjectId = UserObjectId();
    }
    switcherStyleA = readPageByte(in);
    switcherStyleB = readPageByte(in);
    in >> pageIds;
    // Consumed ahead of configurationId, which would otherwise take these four bytes as its own.
    if (in.version() < 4) {
        quint32 dropped = 0;
        in >> dropped;
    }
    in >> configurationId;
    backgroundGradient = readBackgroundGradient(in);
    in >> backgroundOpacity >> buttonFontSize;
    // Before version 76 the switcher keeps the font family it has; the font size just above is
    // stored in every version.
    if (in.version() >= 76)
        in >> fontFamily;
    in >> buttonTextColour >> buttonHighlight >> buttonHighlightOpacity >> showPageNames >> showTime >> showDate >>
        timeFormat >> dateFormat >> dateTimeAtEnd >> dateTimeFontSize;
}

// Always writes the framed id and the font family and none of the dropped values, which is the
// layout that read takes from version 300 on.
void InterfacePageSwitcher::write(OutStream& out) const
{
    writeFramedUserObjectId(out, userObjectId);
    out << quint8(switcherStyleA) << quint8(switcherStyleB) << pageIds << configurationId;
    backgroundGradient.write(out);
    out << backgroundOpacity << buttonFontSize << fontFamily << buttonTextColour << buttonHighlight
        << buttonHighlightOpacity << showPageNames << showTime << showDate << timeFormat << dateFormat << dateTimeAtEnd
        << dateTimeFontSize;
}

void InterfacePageSwitcher::applyTheme(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme)
{
    applyThemedFields<InterfacePageSwitcher>(*this, ThemeKind::PageSwitcher, kPageSwitcherThemedFields, newTheme,
                                             previousTheme);
}
