#pragma once

#include <cstdint>

#include <QtCore/QString>

#include "archive/archive_ids.h"
#include "archive/object_ptr.h"

class FixOrGroupKey;
class IoMInstance;
class IoModule;
class Trigger;
class UniverseAddress;

// Display names of project objects, target keys, protocols, universes and messages, as
// lists, editors and logs show them. Every function only reads the database (the current
// one unless a database is passed) and keeps no state; GUI thread, or a thread that holds
// the objects it names.
//
// The naming rule shared by the object functions: id INVALID_OBJECT and a missing object
// give an empty text; otherwise the stored name, or when it is empty the kind's default
// ("Timeline %1" with the user number); withNumber puts the user number and ": " in
// front, also of an empty text. usedDefault, when given, receives whether the stored name
// was empty, and is left alone when nothing was read.
namespace ObjectNames {

// --- project objects -----------------------------------------------------------------------

QString adjustmentName(Archive::ObjectId objectId, bool withNumber = false, bool* usedDefault = nullptr,
                       Archive::DatabaseId database = Archive::CURRENT_DATABASE);
QString compositionName(Archive::ObjectId objectId, bool withNumber = false, bool* usedDefault = nullptr,
                        Archive::DatabaseId database = Archive::CURRENT_DATABASE);
QString layoutName(Archive::ObjectId objectId, bool* usedDefault = nullptr,
                   Archive::DatabaseId database = Archive::CURRENT_DATABASE);
QString timelineName(Archive::ObjectId objectId, bool withNumber = false, bool* usedDefault = nullptr);
QString staticSceneName(Archive::ObjectId objectId, bool withNumber = false, bool* usedDefault = nullptr);
// The "Off" scene is always "Off", without a number, and counts as a default.
QString sceneName(Archive::ObjectId objectId, bool withNumber = false, bool* usedDefault = nullptr);
// The project space (id 0) defaults to "Project Space".
QString spaceName(Archive::ObjectId objectId, bool withNumber = false, bool* usedDefault = nullptr);
// Ids 65532 to 65535 name the built-in pseudo-groups; a user number 0 gets no prefix.
QString groupName(Archive::ObjectId objectId, bool withNumber = false, bool* usedDefault = nullptr);
QString pixtureGroupName(Archive::ObjectId objectId, bool withNumber = false, bool* usedDefault = nullptr);
QString tagName(Archive::ObjectId objectId, bool* usedDefault = nullptr);
// Always the numbered default, whatever the stored name: the placeholder of tag editors.
QString tagDefaultName(Archive::ObjectId objectId);

struct TagSetNameResult
{
    QString text;
    bool usedDefault = false;
};
// A custom tag set defaults to "Custom %1", every other kind to its kind's name.
TagSetNameResult tagSetName(Archive::ObjectId objectId, bool withNumber = false);
// The name of a tag-set kind (TagSet::Type); empty for a kind without one.
QString tagSetTypeName(uint8_t type);

// Without a stored name, the file name of the clip's media path; "Media %1" when that is
// empty too. usedDefault reports the stored name only.
QString mediaClipName(Archive::ObjectId objectId, bool* usedDefault = nullptr);
// No numbered default: with useLabel, the supply's identification text; else empty.
QString kinetPowerSupplyName(Archive::ObjectId objectId, bool withNumber = false, bool useLabel = false,
                             bool* usedDefault = nullptr);
// Remote devices are numbered by their device number. withType appends the device type's
// name in brackets.
QString remoteDeviceName(Archive::ObjectId objectId, uint8_t brandIndex, bool withNumber = false,
                         bool withType = false, bool* usedDefault = nullptr,
                         Archive::DatabaseId database = Archive::CURRENT_DATABASE);
QString daliInterfaceName(Archive::ObjectId objectId, bool* usedDefault = nullptr);
// Empty unless the interface holds a name entry for the control-gear group.
QString daliGroupName(Archive::ObjectId interfaceId, uint32_t groupNumber, bool withNumber = false,
                      bool* usedDefault = nullptr);
QString triggerName(Archive::ObjectId objectId, bool withNumber = false, bool* usedDefault = nullptr);
// For callers that already hold the trigger (the trigger runtime): no database read.
QString triggerNameOf(const Archive::ConstObjectPtr<Trigger>& trigger, bool withNumber = false,
                      bool* usedDefault = nullptr);
QString triggerScriptName(Archive::ObjectId objectId, bool* usedDefault = nullptr);
// The instance's stored name or, when it is empty, the module's name, one blank and the
// instance's user number; empty when either handle is null.
QString ioModuleInstanceName(const Archive::ConstObjectPtr<IoModule>& module,
                             const Archive::ConstObjectPtr<IoMInstance>& instance);
// The stored name as it stands: fixtures have no default.
QString fixtureName(Archive::ObjectId objectId, bool withNumber = false);
// The key packs the pixel container id in its low 8 bits and the pixel index above them;
// the text is the name of the pixel's fixture type, numbered by the pixel's number.
QString pixelName(uint32_t pixelKey, bool withNumber = false);
// "Unknown" for a point without a name; empty when hideSingleGroup is set and the fixture
// type has a single patch group.
QString patchPointName(Archive::ObjectId fixtureModelId, int32_t patchPointId, bool hideSingleGroup = false);
// A remote device's key as text: its type's name and " number " with the number.
QString deviceKeyText(uint8_t typeCode, uint8_t number, uint8_t brandIndex);
// The hidden temporary file of a project upload to the controller: ".", its name made
// safe for a file name, ".upload." and the suffix.
QString uploadFileName(Archive::ObjectId controllerId, const QString& suffix);

// --- target keys ---------------------------------------------------------------------------

// A timeline row's key. qualifyElement makes an element row name its fixture too;
// nameOnly drops the number prefixes.
QString fixOrGroupKeyName(const FixOrGroupKey& key, bool qualifyElement = false, bool nameOnly = false,
                          bool* usedDefault = nullptr);
// Byte 0 the kind (1 group, 2 content target, 3 space), byte 1 a space id, bytes 2-3 a
// group id in the machine's order, byte 3 a content-target index.
QString groupFaderKeyName(uint32_t key, bool withNumber = false, bool* usedDefault = nullptr);
// The high nibble names the content target, the low nibble the layer from 0.
QString contentTargetLayerName(uint8_t layer);

// --- protocols and universes ---------------------------------------------------------------

// The name of an output protocol by its universe kind (UniverseAddress::Kind); the
// translated "Unknown" for any other value. The brand does not change protocol names.
QString outputProtocolName(uint32_t universeKind, uint8_t brandIndex = 0);
// What a universe's address drives; numberOnly gives the bare universe number where the
// kind is numbered.
QString universeOutputDescription(const UniverseAddress& address, bool numberOnly = false, uint8_t brandIndex = 0);
// The description of the universe's address; empty for a missing universe.
QString universeName(Archive::ObjectId universeId, bool numberOnly = false, uint8_t brandIndex = 0);
// A regular expression for a typed list of universe numbers and ranges of the kind
// ("1-4, 8, 10"); "*" for kinds whose universes are not typed as numbers.
QString rangeListValidator(uint32_t universeKind);

// --- messages ------------------------------------------------------------------------------

// The informative text of the refusal to create objects of the array beyond the project's
// capacity, with the number that can still be created.
QString capacityLeftText(Archive::ArrayId arrayId, int left);
// The main text of that refusal, for the number that was asked for.
QString insufficientCapacityText(Archive::ArrayId arrayId, int requested);
// Controller log levels 0 "Critical" to 5 "Debug"; empty for any other value.
QString logLevelName(int level);
// "1023 bytes", "1KB", "1.50MB", "2GB".
QString byteSizeText(uint64_t bytes);

} // namespace ObjectNames
