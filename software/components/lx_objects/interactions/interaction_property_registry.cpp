#include "interactions/interaction_property_registry.h"

#include <array>
#include <iterator>
#include <map>
#include <utility>

#include <QtCore/QCoreApplication>
#include <QtCore/QLatin1StringView>

#include "os/failed_check.h"

namespace interaction_property_registry_detail {

constexpr const char* TRANSLATION_CONTEXT = "Interactions";
constexpr const char* VALUE_TYPE_DISAMBIGUATION = "Interaction value type";

// By InteractionValueType.
constexpr const char* valueTypeNames[] = {
    QT_TRANSLATE_NOOP("Interactions", "Unknown"), QT_TRANSLATE_NOOP("Interactions", "Any"),
    QT_TRANSLATE_NOOP("Interactions", "On/Off"),  QT_TRANSLATE_NOOP("Interactions", "Number"),
    QT_TRANSLATE_NOOP("Interactions", "Level"),   QT_TRANSLATE_NOOP("Interactions", "Tag"),
    QT_TRANSLATE_NOOP("Interactions", "Scene"),
};

// The rows of the built-in table, in table order.
enum BuiltInProperty
{
    ActiveScene,
    ActiveTag,
    AnalogInput,
    DaliLevelDown,
    DaliLevelOff,
    DaliDirectLevel,
    DaliLevelUp,
    DaliScene,
    DigitalInput,
    DigitalOutput,
    Emergency,
    IntensityMaster,
    PushButton,
    SuppressSchedule,
    BuiltInPropertyCount
};

struct BuiltInRow
{
    const char* uuidText;
    int valueType;
    const char* displayName;
};

// The properties built into the program. Projects store these QUuids: never change one.
// Which objects offer each (and what the key's channel counts) is up to the code that
// forms the keys: spaces (array 45) the active scene and the intensity master, tag sets
// (46) the active tag, DALI interfaces (12) the DALI properties by group (192 for
// broadcast with direct level), controllers (19) the rest, by input or output number
// for the analog and digital inputs and the digital outputs.
constexpr BuiltInRow builtInRows[] = {
    {"{87F9E8AF-93B0-47B1-832C-9E9DC1A1AB33}", InteractionValueScene, QT_TRANSLATE_NOOP("Interactions", "Active Scene")},
    {"{210A5523-430A-400D-B183-A18F491EA7E2}", InteractionValueTag, QT_TRANSLATE_NOOP("Interactions", "Active Tag")},
    {"{B22F4BB2-4F34-444A-A355-B95CF908BF65}", InteractionValueLevel, QT_TRANSLATE_NOOP("Interactions", "Analog Input")},
    {"{53456BFA-E1D5-4990-8F1D-08ED6DD63FD7}", InteractionValueOnOff, QT_TRANSLATE_NOOP("Interactions", "DALI Level Down")},
    {"{EDF1E96E-6DED-40A3-99DC-66ECE3CA5B4A}", InteractionValueOnOff, QT_TRANSLATE_NOOP("Interactions", "DALI Level Off")},
    {"{F00F4350-334B-4526-9983-17F662CB6BF0}", InteractionValueLevel, QT_TRANSLATE_NOOP("Interactions", "DALI Direct Level")},
    {"{C9E4E4C4-9BE6-4314-A86C-16A719B72D37}", InteractionValueOnOff, QT_TRANSLATE_NOOP("Interactions", "DALI Level Up")},
    {"{22BB1D1A-AA08-4F5A-A12F-EFD2D0E1859E}", InteractionValueNumber, QT_TRANSLATE_NOOP("Interactions", "DALI Scene")},
    {"{E77B6098-2736-4B04-9778-A3169B5AF289}", InteractionValueOnOff, QT_TRANSLATE_NOOP("Interactions", "Digital Input")},
    {"{05015E8D-1FD7-41E7-AEC1-679683048065}", InteractionValueOnOff, QT_TRANSLATE_NOOP("Interactions", "Digital Output")},
    {"{A7BA8027-CDDE-44F3-B691-17485261C51C}", InteractionValueOnOff, QT_TRANSLATE_NOOP("Interactions", "Emergency")},
    {"{DE930A3E-1497-43E0-A374-964D0F61E6FF}", InteractionValueLevel, QT_TRANSLATE_NOOP("Interactions", "Intensity Master")},
    {"{C70EB734-EFDE-419F-B09F-B3FF91021A7E}", InteractionValueOnOff, QT_TRANSLATE_NOOP("Interactions", "Push Button")},
    {"{EA0BE6D1-45DD-41CB-9477-E4781BDF2CCF}", InteractionValueOnOff, QT_TRANSLATE_NOOP("Interactions", "Suppress Schedule")},
};
static_assert(std::size(builtInRows) == BuiltInPropertyCount);

struct Entry
{
    int valueType;
    InteractionPropertyRegistry::DisplayNameFunction displayName;
};

using EntryMap = std::map<QUuid, Entry>;

// Created on first use, so that registrations from any static initialiser find it.
EntryMap& entryMap()
{
    static EntryMap entries;
    return entries;
}

QUuid insertProperty(const char* uuidText, int valueType, InteractionPropertyRegistry::DisplayNameFunction displayName)
{
    const QUuid uuid = QUuid::fromString(QLatin1StringView(uuidText));
    KORVEL_ASSERT(!uuid.isNull());
    const bool inserted = entryMap().try_emplace(uuid, Entry{valueType, std::move(displayName)}).second;
    KORVEL_ASSERT(inserted);
    return uuid;
}

using BuiltInIds = std::array<QUuid, BuiltInPropertyCount>;

// The built-in properties are registered together when the registry is first touched,
// whatever the order in which static initialisers run.
const BuiltInIds& builtInIds()
{
    static const BuiltInIds ids = [] {
        BuiltInIds registered;
        for (int i = 0; i < BuiltInPropertyCount; ++i) {
            const char* name = builtInRows[i].displayName;
            registered[i] = insertProperty(builtInRows[i].uuidText, builtInRows[i].valueType,
                                           [name] { return interactionsTr(name); });
        }
        return registered;
    }();
    return ids;
}

const QUuid& builtInId(BuiltInProperty property)
{
    return builtInIds()[property];
}

const EntryMap& registeredEntries()
{
    builtInIds();
    return entryMap();
}

const Entry* findEntry(const QUuid& propertyId)
{
    const EntryMap& entries = registeredEntries();
    const auto found = entries.find(propertyId);
    return found == entries.end() ? nullptr : &found->second;
}

} // namespace interaction_property_registry_detail

QString interactionsTr(const char* sourceText, const char* disambiguation, int count)
{
    return QCoreApplication::translate(interaction_property_registry_detail::TRANSLATION_CONTEXT, sourceText,
                                       disambiguation, count);
}

QString interactionValueTypeName(int valueType)
{
    using namespace interaction_property_registry_detail;
    if (valueType < 0 || valueType >= int(std::size(valueTypeNames)))
        return QString();
    return interactionsTr(valueTypeNames[valueType], VALUE_TYPE_DISAMBIGUATION);
}

QUuid InteractionPropertyRegistry::registerProperty(const char* uuidText, int valueType,
                                                    DisplayNameFunction displayName)
{
    interaction_property_registry_detail::builtInIds();
    return interaction_property_registry_detail::insertProperty(uuidText, valueType, std::move(displayName));
}

int InteractionPropertyRegistry::valueType(const QUuid& propertyId)
{
    const auto* entry = interaction_property_registry_detail::findEntry(propertyId);
    return entry ? entry->valueType : InteractionValueUnknown;
}

QString InteractionPropertyRegistry::displayName(const QUuid& propertyId)
{
    const auto* entry = interaction_property_registry_detail::findEntry(propertyId);
    return entry ? entry->displayName() : QString();
}

bool InteractionPropertyRegistry::sameValueType(const QUuid& a, const QUuid& b)
{
    return valueType(a) == valueType(b);
}

namespace LombaIntegration {

using interaction_property_registry_detail::builtInId;
namespace registryRows = interaction_property_registry_detail;

const QUuid activeScenePropertyId = builtInId(registryRows::ActiveScene);
const QUuid activeTagPropertyId = builtInId(registryRows::ActiveTag);
const QUuid analogInputPropertyId = builtInId(registryRows::AnalogInput);
const QUuid daliLevelDownPropertyId = builtInId(registryRows::DaliLevelDown);
const QUuid daliLevelOffPropertyId = builtInId(registryRows::DaliLevelOff);
const QUuid daliDirectLevelPropertyId = builtInId(registryRows::DaliDirectLevel);
const QUuid daliLevelUpPropertyId = builtInId(registryRows::DaliLevelUp);
const QUuid daliScenePropertyId = builtInId(registryRows::DaliScene);
const QUuid digitalInputPropertyId = builtInId(registryRows::DigitalInput);
const QUuid digitalOutputPropertyId = builtInId(registryRows::DigitalOutput);
const QUuid emergencyPropertyId = builtInId(registryRows::Emergency);
const QUuid intensityMasterPropertyId = builtInId(registryRows::IntensityMaster);
const QUuid pushButtonPropertyId = builtInId(registryRows::PushButton);
const QUuid suppressSchedulePropertyId = builtInId(registryRows::SuppressSchedule);

} // namespace LombaIntegration
