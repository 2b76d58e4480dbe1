#include "helpers/configure_tags/select_behaviour_page.h"

#include <array>

#include "appengine/usage_tracker.h"
#include "helpers/configure_tags/translated_text.h"
#include "naming/object_names.h"
#include "tags/tag_set.h"
#include "widgets/tag_set_type_description.h"

namespace select_behaviour_page_detail {

using Type = TagSet::Type;

// Menu order.
constexpr std::array<Type, 7> MENU_KINDS = {Type::DayNight,   Type::TwentyFourHourRhythm, Type::OpeningTimes,
                                            Type::TypeOfDay,  Type::Season,               Type::RotaryDial,
                                            Type::Custom};
// The order in which availability and texts are brought up to date.
constexpr std::array<Type, 7> UPDATE_KINDS = {Type::DayNight, Type::TwentyFourHourRhythm, Type::TypeOfDay,
                                              Type::OpeningTimes, Type::Season, Type::RotaryDial, Type::Custom};
constexpr uint64_t TAG_SET_LIMIT = 40;
constexpr uint64_t DIAL_LIMIT = 1;
constexpr size_t KIND_BITS = 255;
constexpr int LEADS_ON = 1;

QVariant dataOf(uint8_t kind)
{
    return QVariant::fromValue(TagSet::Type(kind));
}

} // namespace select_behaviour_page_detail

using namespace select_behaviour_page_detail;

SelectBehaviourPage::SelectBehaviourPage(HelperWidget* helper) : HelperMenuPage(helper), m_available(KIND_BITS)
{
    std::vector<HelperMenuItem> items;
    for (const Type kind : MENU_KINDS)
        items.push_back({QString(), QString(), LEADS_ON, dataOf(uint8_t(kind))});
    setItems(items);
}

uint64_t SelectBehaviourPage::limitOf(uint8_t kind)
{
    return Type(kind) == Type::RotaryDial ? DIAL_LIMIT : TAG_SET_LIMIT;
}

void SelectBehaviourPage::pageEntered()
{
    for (const Type kind : UPDATE_KINDS)
        updateAvailability(uint8_t(kind));
    retranslateUi();
}

void SelectBehaviourPage::updateAvailability(uint8_t kind)
{
    const bool available = UsageTracker::tagSetCountOfKind(kind) < limitOf(kind);
    m_available.set(kind, available);
    setItemEnabled(dataOf(kind), available);
}

void SelectBehaviourPage::retranslateUi()
{
    setTitle(ConfigureTagsTexts::translated("SelectBehaviourPage", "Select a behaviour for the tags"));
    for (const Type kind : UPDATE_KINDS)
        updateItemText(uint8_t(kind));
}

void SelectBehaviourPage::updateItemText(uint8_t kind)
{
    const QString description = m_available.test(kind)
                                    ? tagSetTypeDescription(kind)
                                    : ConfigureTagsTexts::translated("SelectBehaviourPage", "Already added to the project");
    setItemText(dataOf(kind), ObjectNames::tagSetTypeName(kind), description);
}
