#pragma once

#include <vector>

#include <QtCore/QUuid>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// Which suggestions of the guidance system the user has marked as done or chosen to
// ignore, by each suggestion's fixed uuid. Kept with the project at ObjectId 13 of array 35.
class OnboardingState : public Archive::PersistentClass<OnboardingState, 517, "OnboardingState", 35>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 13;

    // The ignored then the done suggestions, each a vector of uuids; lists keep
    // duplicates as read.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    bool isSuggestionIgnored(const QUuid& uuid) const;
    bool isSuggestionDone(const QUuid& uuid) const;
    // On appends the uuid unless the list holds it; off removes its first occurrence.
    void setSuggestionIgnored(const QUuid& uuid, bool on);
    void setSuggestionDone(const QUuid& uuid, bool on);

    std::vector<QUuid> ignoredSuggestions;
    std::vector<QUuid> doneSuggestions;
};
