#pragma once

#include <cstdint>
#include <functional>

#include <QtCore/QString>
#include <QtCore/QUuid>

// The kinds of value that interaction properties carry.
enum InteractionValueType : int32_t
{
    InteractionValueUnknown = 0,
    InteractionValueAny = 1,
    InteractionValueOnOff = 2,
    InteractionValueNumber = 3,
    InteractionValueLevel = 4,
    InteractionValueTag = 5,
    InteractionValueScene = 6,
};

// The value type's name, translated in the context "Interactions"; empty for a number
// outside 0-6.
QString interactionValueTypeName(int valueType);

// A text translated in the context "Interactions"; count -1 for none.
QString interactionsTr(const char* sourceText, const char* disambiguation = nullptr, int count = -1);

// Every kind of interaction property by its fixed QUuid, with its value type and a
// function that names it in the language installed at the time of asking. The built-in
// properties are all registered before the first lookup; afterwards the registry is
// only read, from any thread, without a lock.
class InteractionPropertyRegistry
{
public:
    using DisplayNameFunction = std::function<QString()>;

    // Parses the braced QUuid text and registers it. A text that does not parse, or a
    // QUuid registered before, is a programming error that stops the program.
    static QUuid registerProperty(const char* uuidText, int valueType, DisplayNameFunction displayName);

    // InteractionValueUnknown for a QUuid that is not registered.
    static int valueType(const QUuid& propertyId);
    // Empty for a QUuid that is not registered.
    static QString displayName(const QUuid& propertyId);
    static bool sameValueType(const QUuid& a, const QUuid& b);
};

// The built-in interaction properties. Interaction bindings store these QUuids in
// project files. Filled during static initialisation: other static initialisers must
// ask the registry instead of reading them.
namespace LombaIntegration {

extern const QUuid activeScenePropertyId;
extern const QUuid activeTagPropertyId;
extern const QUuid analogInputPropertyId;
extern const QUuid daliLevelDownPropertyId;
extern const QUuid daliLevelOffPropertyId;
extern const QUuid daliDirectLevelPropertyId;
extern const QUuid daliLevelUpPropertyId;
extern const QUuid daliScenePropertyId;
extern const QUuid digitalInputPropertyId;
extern const QUuid digitalOutputPropertyId;
extern const QUuid emergencyPropertyId;
extern const QUuid intensityMasterPropertyId;
extern const QUuid pushButtonPropertyId;
extern const QUuid suppressSchedulePropertyId;

} // namespace LombaIntegration
