#pragma once

#include <cstdint>

#include <QtCore/QString>

// Display names of project objects, protocols and ranges, as editors, lists and logs
// show them.
namespace ObjectNames {

// The name of an output protocol by its universe kind (UniverseAddress::Kind); the
// translated "Unknown" for any other value.
QString outputProtocolName(uint32_t universeKind);

// The name of a KiNET power supply (array 21) as the calling thread sees it: its stored
// name; with useLabel, its type text when the name is empty; with withNumber, its user
// number and ": " in front. A missing supply gives an empty text. usedDefault, when
// given, tells whether the stored name was empty.
QString kinetPowerSupplyName(uint32_t objectId, bool withNumber = false, bool useLabel = false,
                             bool* usedDefault = nullptr);

// The names of spaces, groups, scenes, tag sets and tags as the calling thread sees them:
// the stored name, or when it is empty the kind's default with the user number; with
// withNumber, the user number and ": " in front. Id -1 and a missing object give an empty
// text. usedDefault, when given, tells whether the stored name was empty.
// The project space (id 0) defaults to "Project Space".
QString spaceName(uint32_t objectId, bool withNumber = false, bool* usedDefault = nullptr);
// Ids 65532 to 65535 name the built-in pseudo-groups; a user number 0 gets no prefix.
QString groupName(uint32_t objectId, bool withNumber = false, bool* usedDefault = nullptr);
// The "Off" scene is always "Off", without a number.
QString sceneName(uint32_t objectId, bool withNumber = false, bool* usedDefault = nullptr);
QString tagName(uint32_t objectId, bool* usedDefault = nullptr);

struct TagSetNameResult
{
    QString text;
    bool usedDefault = false;
};
// A custom tag set defaults to "Custom %1", every other kind to its kind's name.
TagSetNameResult tagSetName(uint32_t objectId, bool withNumber = false);

} // namespace ObjectNames
