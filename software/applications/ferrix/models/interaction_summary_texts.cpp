#include "models/interaction_summary_texts.h"

#include <cmath>

#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include "appengine/flavour_definition.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_property_key.h"
#include "interactions/interaction_property_registry.h"
#include "interactions/interaction_transform_definition.h"
#include "naming/object_names.h"
#include "project/edition_constants.h"

namespace interaction_summary_texts_detail {

// The arrays whose objects provide interaction properties.
constexpr uint32_t DALI_INTERFACE_ARRAY = 12;
constexpr uint32_t CONTROLLER_ARRAY = 19;
// Not a provider case of its own in the switches below: it is compared with the kind of provider
// that carries a DALI interface.
constexpr uint32_t REMOTE_DEVICE_ARRAY = 20;
constexpr uint32_t SPACE_ARRAY = 45;
constexpr uint32_t TAG_SET_ARRAY = 46;

// The DALI interface channel that addresses every control gear at once.
constexpr uint32_t DALI_BROADCAST_CHANNEL = 192;
// The id that stands for no object; as a signed 32-bit number it is -1.
constexpr uint32_t NO_OBJECT = 0xFFFFFFFFu;

QString controllerName()
{
    return EditionConstants::controllerProductName;
}

QString unknownProperty()
{
    return interactionsTr("???", "Unknown property");
}

QString unknownProvider()
{
    return interactionsTr("???", "Unknown provider");
}

// The same five ids appear in the table of daliSummaryText(). One added only there would get a
// summary, but would still be unknown to the output and input-source texts.
bool isDaliProperty(const QUuid& property)
{
    using namespace LombaIntegration;
    return property == daliDirectLevelPropertyId || property == daliLevelDownPropertyId
        || property == daliLevelOffPropertyId || property == daliLevelUpPropertyId || property == daliScenePropertyId;
}

// Editions without labels of their own print the maker's.
const GpioProperties& gpioLabels(const FlavourDefinition& edition)
{
    // Static, because a reference to it is returned and has to outlive the call.
    static const OrvaneGpioProperties makerLabels;
    const GpioProperties* labels = edition.gpioProperties();
    return labels ? *labels : makerLabels;
}

// "Vantix Control Input 1" and alike for the controller's inputs and outputs; null for
// any other controller property.
QString controllerPortText(const InteractionPropertyKey& key, const FlavourDefinition& edition)
{
    using namespace LombaIntegration;
    const int channel = int(key.channel);
    // Digital and analog inputs share one set of labels: the channel alone picks the label.
    if (key.propertyId == digitalInputPropertyId || key.propertyId == analogInputPropertyId)
        return QStringLiteral("%1 %2").arg(controllerName(), gpioLabels(edition).inputLabel(channel));
    if (key.propertyId == digitalOutputPropertyId)
        return QStringLiteral("%1 %2").arg(controllerName(), gpioLabels(edition).outputLabel(channel));
    // Null and not merely empty: callers test isNull() to tell "not a port" from a port whose
    // label happens to be empty.
    return QString();
}

// The controller's properties that are named on their own; null for the others.
QString controllerStateText(const QUuid& property)
{
    using namespace LombaIntegration;
    if (property == emergencyPropertyId)
        return interactionsTr("Emergency");
    if (property == suppressSchedulePropertyId)
        return interactionsTr("Suppress Schedule");
    return QString();
}

// Who offers the DALI interface's properties: the remote device that carries it, by its
// port, or else the controller itself.
QString daliProviderText(uint32_t daliInterfaceId)
{
    // The interface id alone does not tell who carries it; the usage tracker supplies the
    // provider's kind, id and slot.
    const DaliInterfaceProvider provider = UsageTracker::daliInterfaceRange(int32_t(daliInterfaceId));
    if (provider.providerKind != int32_t(REMOTE_DEVICE_ARRAY))
        return controllerName();
    // Slots count from 0 and ports from 1, so slot 0 reads "Port 1". Both values go into one arg()
    // call, which replaces in a single pass, so a "%2" inside a device name stays as it is.
    return interactionsTr("%1 Port %2")
        .arg(ObjectNames::remoteDeviceName(Archive::ObjectId(provider.providerId), 0), QString::number(provider.slot + 1));
}

QString daliSummaryText(const InteractionPropertyKey& key)
{
    using namespace LombaIntegration;
    // Any channel other than 192 is printed as a group number without a range check: channel 5
    // gives "in Group 5".
    const QString address = key.channel == DALI_BROADCAST_CHANNEL
                                ? interactionsTr("from Broadcast")
                                : interactionsTr("in Group %1").arg(key.channel);
    // The texts are only marked for translation here and are translated when a pattern matches.
    // The address then fills the placeholder, as in "DALI Level Up in Group 5". The DALI interface
    // itself is not named, so the same group on two interfaces reads alike.
    const struct
    {
        const QUuid& property;
        const char* text;
    } patterns[] = {
        {daliDirectLevelPropertyId, QT_TRANSLATE_NOOP("Interactions", "DALI Direct Level %1")},
        {daliLevelDownPropertyId, QT_TRANSLATE_NOOP("Interactions", "DALI Level Down %1")},
        {daliLevelOffPropertyId, QT_TRANSLATE_NOOP("Interactions", "DALI Level Off %1")},
        {daliLevelUpPropertyId, QT_TRANSLATE_NOOP("Interactions", "DALI Level Up %1")},
        {daliScenePropertyId, QT_TRANSLATE_NOOP("Interactions", "DALI Scene %1")},
    };
    for (const auto& pattern : patterns) {
        if (key.propertyId == pattern.property)
            return interactionsTr(pattern.text).arg(address);
    }
    return unknownProperty();
}

// Tries the named states, then the push button, then the ports. The order does not affect distinct
// ids, but the null results of the helpers are what lets the search go on.
QString controllerSummaryText(const InteractionPropertyKey& key, const FlavourDefinition& edition)
{
    if (const QString state = controllerStateText(key.propertyId); !state.isNull())
        return state;
    if (key.propertyId == LombaIntegration::pushButtonPropertyId)
        return QStringLiteral("%1 Push Button").arg(controllerName());
    if (const QString port = controllerPortText(key, edition); !port.isNull())
        return port;
    return unknownProperty();
}

QString spaceName(uint32_t spaceId)
{
    return ObjectNames::spaceName(Archive::ObjectId(spaceId));
}

QString tagSetName(uint32_t tagSetId)
{
    return ObjectNames::tagSetName(Archive::ObjectId(tagSetId)).text;
}

// A fraction (0 to 1) as the percentage users read: 6 significant digits, no padding.
QString percentNumber(double fraction)
{
    // Six digits hide binary rounding: 0.07 * 100 comes out slightly above 7 and still prints "7".
    // 0.125 prints "12.5" and a third "33.3333".
    return QString::number(fraction * 100.0, 'g', 6);
}

// A level with its percent sign, or the words for a level that is left as it is (which
// takes no percent sign).
QString pairLevelText(double level)
{
    // An exact comparison is meant here: NO_CHANGE is a marker, not a measured level, and must be
    // caught before it is printed as a percentage.
    if (level == FractionPairTransformDefinition::NO_CHANGE)
        return interactionsTr("no change");
    return interactionsTr("%1%", "percentage").arg(percentNumber(level));
}

// The name function is called only for a real id, so NO_OBJECT never reaches the name lookup.
QString pairIdText(uint32_t id, QString (*name)(uint32_t))
{
    return id == NO_OBJECT ? interactionsTr("no change") : name(id);
}

// Like tagName(), this has the plain signature that pairIdText(), equalityText() and pairText()
// take as a function pointer, so one text function serves both scenes and tags.
QString sceneName(uint32_t sceneId)
{
    return ObjectNames::sceneName(Archive::ObjectId(sceneId));
}

QString tagName(uint32_t tagId)
{
    return ObjectNames::tagName(Archive::ObjectId(tagId));
}

QString flipText(const FlipBoolTransformDefinition& flip)
{
    switch (flip.triggerValue) {
    case 0:
        return interactionsTr("When the input turns on");
    case 1:
        return interactionsTr("When the input turns off");
    case 2:
        return interactionsTr("When the input value changes");
    // Any other trigger value has no wording and leaves the description empty.
    default:
        return QString();
    }
}

QString raiseLowerText(const FractionRaiseLowerTransformDefinition& raiseLower)
{
    // The sign picks the words and only the size is printed: 0.1 reads "Raise the current level by
    // 10%", -0.1 reads "Lower the current level by 10%", and 0 falls through to "No change".
    const double step = raiseLower.step * 100.0;
    if (step > 0)
        return interactionsTr("Raise the current level by %1%").arg(QString::number(step, 'g', 6));
    if (step < 0)
        return interactionsTr("Lower the current level by %1%").arg(QString::number(std::abs(step), 'g', 6));
    return interactionsTr("No change");
}

QString thresholdText(const FractionThresholdTransformDefinition& threshold)
{
    const QString value = percentNumber(threshold.threshold);
    return threshold.onAbove ? interactionsTr("When the input is above %1%").arg(value)
                             : interactionsTr("When the input is below %1%").arg(value);
}

// The flag changes only the wording, since tags and scenes share the definition's fields. Mode 1
// is random; every other mode reads as advancing to the next.
QString advanceText(const SceneAdvanceTransformDefinition& advance, bool tags)
{
    if (advance.mode == 1)
        return tags ? interactionsTr("Randomly select a different tag") : interactionsTr("Randomly select a different scene");
    return tags ? interactionsTr("Advance to the next tag") : interactionsTr("Advance to the next scene");
}

QString equalityText(const SceneEqualityTransformDefinition& equality, QString (*name)(uint32_t))
{
    // Without an object to compare with there is no name to print, so the text says that the input
    // never matches.
    if (equality.id == NO_OBJECT)
        return interactionsTr("Never");
    return interactionsTr("Input matches %1").arg(name(equality.id));
}

QString pairText(const ScenePairTransformDefinition& pair, QString (*name)(uint32_t))
{
    // The off side comes first. With no off object and "Evening" as the on object this reads
    // "Toggle between no change and Evening".
    return interactionsTr("Toggle between %1 and %2").arg(pairIdText(pair.offId, name), pairIdText(pair.onId, name));
}

} // namespace interaction_summary_texts_detail

// Each static_cast below relies on the type number naming the real class, so a case and its cast
// have to be changed together. A kind without a case gives an empty text, as does a null
// definition.
QString transformDescriptionText(const std::shared_ptr<const InteractionTransformDefinition>& definition)
{
    using namespace interaction_summary_texts_detail;
    if (!definition)
        return QString();
    const InteractionTransformDefinition& d = *definition;
    // The tag kinds derive from the scene kinds: the exact class, by its type number, decides.
    switch (d.typeNumber()) {
    case FlipBoolTransformDefinition::TYPE_NUMBER:
        return flipText(static_cast<const FlipBoolTransformDefinition&>(d));
    case FractionPairTransformDefinition::TYPE_NUMBER: {
        const auto& pair = static_cast<const FractionPairTransformDefinition&>(d);
        return interactionsTr("Toggle between %1 and %2").arg(pairLevelText(pair.offLevel), pairLevelText(pair.onLevel));
    }
    case FractionRaiseLowerTransformDefinition::TYPE_NUMBER:
        return raiseLowerText(static_cast<const FractionRaiseLowerTransformDefinition&>(d));
    case FractionThresholdTransformDefinition::TYPE_NUMBER:
        return thresholdText(static_cast<const FractionThresholdTransformDefinition&>(d));
    case SceneAdvanceTransformDefinition::TYPE_NUMBER:
        return advanceText(static_cast<const SceneAdvanceTransformDefinition&>(d), false);
    case TagAdvanceTransformDefinition::TYPE_NUMBER:
        // Cast to the scene base, which holds the mode; the flag asks for the tag wording. The tag
        // equality and tag pair cases work alike, with tagName as the lookup.
        return advanceText(static_cast<const SceneAdvanceTransformDefinition&>(d), true);
    case SceneEqualityTransformDefinition::TYPE_NUMBER:
        return equalityText(static_cast<const SceneEqualityTransformDefinition&>(d), &sceneName);
    case TagEqualityTransformDefinition::TYPE_NUMBER:
        return equalityText(static_cast<const SceneEqualityTransformDefinition&>(d), &tagName);
    case SceneLookupTransformDefinition::TYPE_NUMBER:
        // The lookup, number and tag-level kinds get a fixed sentence; their contents are not
        // described.
        return interactionsTr("Map the scene to a numbered list");
    case TagLookupTransformDefinition::TYPE_NUMBER:
        return interactionsTr("Map the tag to a numbered list");
    case SceneNumberTransformDefinition::TYPE_NUMBER:
        return interactionsTr("Assign a number to a scene");
    case TagFractionTransformDefinition::TYPE_NUMBER:
        return interactionsTr("Get a level for a tag");
    case ScenePairTransformDefinition::TYPE_NUMBER:
        return pairText(static_cast<const ScenePairTransformDefinition&>(d), &sceneName);
    case TagPairTransformDefinition::TYPE_NUMBER:
        return pairText(static_cast<const ScenePairTransformDefinition&>(d), &tagName);
    default:
        return QString();
    }
}

// Names both the property and its place, for example a property's display name followed by "in"
// and the space. Compare interactionOutputSummaryText(), which for spaces and tag sets gives the
// place alone.
QString interactionSummaryText(const InteractionPropertyKey& key, const FlavourDefinition& edition)
{
    using namespace interaction_summary_texts_detail;
    switch (key.providerArrayId) {
    case DALI_INTERFACE_ARRAY:
        return daliSummaryText(key);
    case CONTROLLER_ARRAY:
        return controllerSummaryText(key, edition);
    case SPACE_ARRAY:
        // Property and space name are filled in by one arg() call, so a percent sequence in either
        // is not taken for a placeholder.
        return interactionsTr("%1 in %2")
            .arg(InteractionPropertyRegistry::displayName(key.propertyId), spaceName(key.providerObjectId));
    case TAG_SET_ARRAY:
        return interactionsTr("%1 in %2")
            .arg(InteractionPropertyRegistry::displayName(key.propertyId), tagSetName(key.providerObjectId));
    default:
        return unknownProperty();
    }
}

QString interactionDescriptionText(uint32_t bindingId, const FlavourDefinition& edition)
{
    // NO_OBJECT is turned away before the archive is asked.
    if (bindingId == interaction_summary_texts_detail::NO_OBJECT)
        return QString();
    const auto binding = Archive::get<InteractionBinding>(Archive::ObjectId(bindingId));
    if (!binding)
        return QString();
    // Source first, then target, such as "DALI Level Up in Group 5 - Emergency".
    return interactionSummaryText(binding->sourceKey(), edition) + QStringLiteral(" - ")
         + interactionSummaryText(binding->targetKey(), edition);
}

// Several flags may be set at once; their phrases follow the order of the add() calls and are
// joined by spaces. Zero gives an empty string.
QString interactionValidationText(uint32_t problems)
{
    using Problem = InteractionBinding::Problem;
    QStringList phrases;
    const auto add = [&](Problem problem) {
        if (problems & uint32_t(problem))
            phrases.append(InteractionBinding::problemText(problem));
    };
    // With NoInput and SameInputAndOutput both set, only the phrase for the missing input appears.
    add(InteractionBinding::NoInput);
    add(InteractionBinding::NoOutput);
    // What is wrong between the two ends means nothing while an end is missing.
    if (!(problems & (InteractionBinding::NoInput | InteractionBinding::NoOutput))) {
        add(InteractionBinding::SameInputAndOutput);
        add(InteractionBinding::AlwaysIgnored);
        add(InteractionBinding::MissingProperties);
        add(InteractionBinding::InvalidProperties);
    }
    return phrases.join(QLatin1Char(' '));
}

// Says where an output acts. For a space or tag set the property is left out, and the push button
// is reduced to the controller's name.
QString interactionOutputSummaryText(const InteractionPropertyKey& key, const FlavourDefinition& edition)
{
    using namespace interaction_summary_texts_detail;
    switch (key.providerArrayId) {
    case CONTROLLER_ARRAY: {
        if (const QString state = controllerStateText(key.propertyId); !state.isNull())
            return state;
        if (key.propertyId == LombaIntegration::pushButtonPropertyId)
            return controllerName();
        if (const QString port = controllerPortText(key, edition); !port.isNull())
            return port;
        return unknownProperty();
    }
    case SPACE_ARRAY:
        return spaceName(key.providerObjectId);
    case TAG_SET_ARRAY:
        return tagSetName(key.providerObjectId);
    case DALI_INTERFACE_ARRAY: {
        // Checked before the provider is looked up, so that an unknown property is not shown as a
        // plausible group on a real port.
        if (!isDaliProperty(key.propertyId))
            return unknownProperty();
        const QString provider = daliProviderText(key.providerObjectId);
        if (key.channel == DALI_BROADCAST_CHANNEL)
            return interactionsTr("%1 - Broadcast").arg(provider);
        // The channel is made a string first so that both values fit the arg() overload that
        // replaces them in one pass. Group 4 on the controller reads as its name followed by " -
        // DALI Group 4".
        return interactionsTr("%1 - DALI Group %2").arg(provider, QString::number(key.channel));
    }
    default:
        return unknownProperty();
    }
}

// Names only the provider of an input. The property matters just for the DALI interface, where an
// unfamiliar one makes the provider unknown; the other arrays ignore it.
QString interactionInputSourceText(const QUuid& propertyId, int32_t arrayId, int32_t objectId)
{
    using namespace interaction_summary_texts_detail;
    // The ids arrive signed while the array constants are unsigned. An array id of -1 becomes
    // 0xFFFFFFFF, matches no case and ends as unknown.
    switch (uint32_t(arrayId)) {
    case DALI_INTERFACE_ARRAY:
        return isDaliProperty(propertyId) ? daliProviderText(uint32_t(objectId)) : unknownProvider();
    case CONTROLLER_ARRAY:
        return controllerName();
    case SPACE_ARRAY:
        return spaceName(uint32_t(objectId));
    case TAG_SET_ARRAY:
        return tagSetName(uint32_t(objectId));
    default:
        return unknownProvider();
    }
}
