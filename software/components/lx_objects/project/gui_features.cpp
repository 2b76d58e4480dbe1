/*
 * Keeps a state for each project feature, streams these states and supplies the translated texts
 * that describe them. The constructor fills the map from a table indexed by feature number, and
 * reading then overlays the stored pairs on it. Lookups and changes work on entries that exist and
 * never add one. Names come from the table, except for features named after a device model, whose
 * names are asked for by model number and brand.
 */
#include "project/gui_features.h"

#include <algorithm>
#include <iterator>

#include <QtCore/QCoreApplication>

#include "device_types/device_model.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_errors.h"

namespace GuiFeaturesDetail {

using State = GuiFeatures::State;

// One table entry per feature. QT_TRANSLATE_NOOP only marks the text for extraction and leaves it
// untranslated; displayName translates it on each call, so the result follows the translator
// installed at that time.
struct FeatureRow
{
    // Null when the name comes from the model table or the feature has none.
    const char* name;
    State defaultState;
};

// Indexed by feature number. A feature may be Auto exactly when its default is Auto.
constexpr FeatureRow kFeatures[GuiFeatures::FEATURE_COUNT] = {
    {QT_TRANSLATE_NOOP("GuiFeature", "Velloc"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "Art-Net"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "KiNET"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "sACN"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "KUV DMX"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "DALI"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "Scene"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "Media"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "Touch devices"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "Digital/Analog IO"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "Serial"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "MIDI"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "Timecode"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "Audio"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "Ethernet"), State::Enabled},
    {QT_TRANSLATE_NOOP("GuiFeature", "DMX in"), State::Enabled},
    {nullptr, State::Auto}, // the button-station model
    {QT_TRANSLATE_NOOP("GuiFeature", "KUV"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "Trigger variables"), State::Disabled},
    {QT_TRANSLATE_NOOP("GuiFeature", "Lua script"), State::Enabled},
    {QT_TRANSLATE_NOOP("GuiFeature", "Custom presets"), State::Disabled},
    {QT_TRANSLATE_NOOP("GuiFeature", "eDMX pass-through"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "DMX proxy"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "ZMR Quendle Marrowin"), State::Disabled},
    {QT_TRANSLATE_NOOP("GuiFeature", "DVI/DisplayPort"), State::Enabled},
    {nullptr, State::Auto}, // controller model 4
    {nullptr, State::Auto}, // controller model 5
    {QT_TRANSLATE_NOOP("GuiFeature", "IO modules"), State::Enabled},
    {QT_TRANSLATE_NOOP("GuiFeature", "IO module creator"), State::Disabled},
    {QT_TRANSLATE_NOOP("GuiFeature", "Live video"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "Install replications"), State::Disabled},
    {QT_TRANSLATE_NOOP("GuiFeature", "Trigger controller edit"), State::Disabled},
    {QT_TRANSLATE_NOOP("GuiFeature", "Timeline audio"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "Layouts"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "Tridonic custom DALI commands"), State::Disabled},
    {nullptr, State::Disabled}, // additional targets of controller model 5
    {QT_TRANSLATE_NOOP("GuiFeature", "WYK"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "Remote Site integration"), State::Auto},
    {nullptr, State::Auto},
    {nullptr, State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "60Hz Refresh (beta)"), State::Disabled},
    {QT_TRANSLATE_NOOP("GuiFeature", "Stations"), State::Disabled},
    {QT_TRANSLATE_NOOP("GuiFeature", "Tags"), State::Disabled},
    {QT_TRANSLATE_NOOP("GuiFeature", "Scheduling"), State::Disabled},
    {QT_TRANSLATE_NOOP("GuiFeature", "Dynamic scene"), State::Disabled},
    {QT_TRANSLATE_NOOP("GuiFeature", "Timeline scene"), State::Disabled},
    {QT_TRANSLATE_NOOP("GuiFeature", "Interactions"), State::Disabled},
    {QT_TRANSLATE_NOOP("GuiFeature", "DMX recordings"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "Multi-controller project"), State::Auto},
    {QT_TRANSLATE_NOOP("GuiFeature", "KUV D4"), State::Enabled},
    {QT_TRANSLATE_NOOP("GuiFeature", "Trigger rate limiting"), State::Disabled},
    {QT_TRANSLATE_NOOP("GuiFeature", "Advatek PixLite"), State::Auto},
};

// The numbers from 14 to 50 that may be Auto; hasAuto accepts everything outside that range
// without looking here. A feature in that range whose default becomes Auto must be added, or read
// would turn its stored Auto into Disabled.
constexpr int32_t kAutoFeaturesInTheMiddle[] = {16, 17, 21, 22, 25, 26, 29, 32, 33, 36, 37, 38, 39, 47, 48};

// Indexed by the State value, so the order must stay Disabled, Auto, Enabled.
constexpr const char* kStateNames[] = {
    QT_TRANSLATE_NOOP("GuiFeature", "Disabled"),
    QT_TRANSLATE_NOOP("GuiFeature", "Auto"),
    QT_TRANSLATE_NOOP("GuiFeature", "Enabled"),
};

// Device model numbers, not feature numbers: the button station is feature 16 but model 104.
constexpr uint32_t kButtonStationModel = 104;
constexpr uint32_t kControllerModel4 = 4;
constexpr uint32_t kControllerModel5 = 5;

} // namespace GuiFeaturesDetail

GuiFeatures::GuiFeatures()
{
    // Gives every known feature an entry, which setState relies on because it ignores numbers
    // without one.
    for (int32_t feature = 0; feature < FEATURE_COUNT; ++feature)
        m_states.emplace(feature, GuiFeaturesDetail::kFeatures[feature].defaultState);
}

void GuiFeatures::read(InStream& in)
{
    // A feature and its state each.
    const quint8 count = in.readCount<quint8>(1 + 1);
    // Pairs are applied in stream order, so the last one wins when a feature number occurs twice.
    for (quint8 i = 0; i < count; ++i) {
        quint8 feature = 0;
        quint8 state = 0;
        in >> feature >> state;
        State stored = State(state);
        // A stored Auto is not kept for a feature that cannot have it. The pair 14, 1 therefore
        // leaves Ethernet Disabled, even though its default is Enabled.
        if (stored == Auto && feature >= 14 && feature <= 50 && !hasAuto(feature))
            stored = Disabled;
        const auto existing = m_states.find(feature);
        if (existing != m_states.end()) {
            // An existing entry is overwritten whatever the size of the map; the limit below
            // concerns new numbers only.
            existing->second = stored;
        } else if (m_states.size() < MAX_STREAMED_ENTRIES) {
            // Numbers from 52 up are kept too, so a feature unknown to the table survives loading
            // and saving. One byte allows 256 different numbers against 255 entries, so at most
            // one number can find no room.
            m_states.emplace(feature, stored);
        }
        // Otherwise a new number would make an entry that the one-byte count of the
        // stream form could no longer include; it is dropped, so that a save writes
        // every pair it counts. Known features always have their entries already.
    }
}

void GuiFeatures::write(OutStream& out) const
{
    // Reading never makes more entries than the count can hold; a save must not write a
    // count that disagrees with the pairs that follow.
    if (m_states.size() > MAX_STREAMED_ENTRIES)
        StreamError::raise(StreamError::WritingToFile);
    // The map is ordered by key, so the pairs go out in ascending feature number and equal states
    // give equal bytes.
    out << quint8(m_states.size());
    for (const auto& [feature, state] : m_states)
        out << quint8(feature) << quint8(state);
}

GuiFeatures::State GuiFeatures::state(int32_t feature) const
{
    const auto found = m_states.find(feature);
    return found != m_states.end() ? found->second : Disabled;
}

void GuiFeatures::setState(int32_t feature, State state)
{
    const auto found = m_states.find(feature);
    if (found != m_states.end())
        found->second = state;
}

bool GuiFeatures::hasAuto(int32_t feature)
{
    // For example, 13 and 51 pass by range and 16 through the list, while 15 fails all three
    // tests. Numbers beyond the table pass as well, so read keeps their Auto.
    return feature < 14 || feature > 50
        || std::find(std::begin(GuiFeaturesDetail::kAutoFeaturesInTheMiddle),
                     std::end(GuiFeaturesDetail::kAutoFeaturesInTheMiddle), feature)
        != std::end(GuiFeaturesDetail::kAutoFeaturesInTheMiddle);
}

QString GuiFeatures::displayName(int32_t feature, uint8_t brand)
{
    // The model-named features are handled before the table because their text depends on the
    // brand, which a constant table cannot hold. Their table names are null.
    switch (GuiFeature(feature)) {
    case GuiFeature::ButtonStation:
        return deviceTypeDisplayName(GuiFeaturesDetail::kButtonStationModel, brand);
    case GuiFeature::ControllerModel4:
        return deviceTypeDisplayName(GuiFeaturesDetail::kControllerModel4, brand);
    case GuiFeature::ControllerModel5:
        return deviceTypeDisplayName(GuiFeaturesDetail::kControllerModel5, brand);
    case GuiFeature::AdditionalControllerModel5Targets:
        // The sentence is translated with its placeholder and the model name is inserted
        // afterwards, so a translation can put the name where its grammar needs it.
        return QCoreApplication::translate("GuiFeature", "Additional %1 targets")
            .arg(deviceTypeDisplayName(GuiFeaturesDetail::kControllerModel5, brand));
    default:
        break;
    }
    // The range test must come before the table access. Features 38 and 39 are in range but have a
    // null name, so they end at "Unknown" like a number outside the table.
    if (feature >= 0 && feature < FEATURE_COUNT && GuiFeaturesDetail::kFeatures[feature].name)
        return QCoreApplication::translate("GuiFeature", GuiFeaturesDetail::kFeatures[feature].name);
    return QCoreApplication::translate("GuiFeature", "Unknown");
}

QString GuiFeatures::description(int32_t feature, uint8_t brand)
{
    switch (GuiFeature(feature)) {
    case GuiFeature::ButtonStation:
        return QCoreApplication::translate("GuiFeature", "Configure %1 button station triggers")
            .arg(deviceTypeDisplayName(GuiFeaturesDetail::kButtonStationModel, brand));
    // Both controller models share one sentence; the feature number only selects which model's
    // name goes into it.
    case GuiFeature::ControllerModel4:
    case GuiFeature::ControllerModel5:
        return QCoreApplication::translate("GuiFeature", "Enable Composition editor and triggers for %1 controllers")
            .arg(deviceTypeDisplayName(feature == int32_t(GuiFeature::ControllerModel4)
                                           ? GuiFeaturesDetail::kControllerModel4
                                           : GuiFeaturesDetail::kControllerModel5,
                                       brand));
    default:
        return {};
    }
}

QString GuiFeatures::stateName(State state)
{
    // Guards the array index below, since a State can hold a number outside the three named
    // values, such as one cast from a stored byte.
    if (state < Disabled || state > Enabled)
        return {};
    return QCoreApplication::translate("GuiFeature", GuiFeaturesDetail::kStateNames[state]);
}
