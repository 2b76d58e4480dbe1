#pragma once

#include <map>
#include <memory>

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include "models/remote_value.h"
#include "stations/touch_types.h"

namespace Touch {

class AbstractCommsInterface;
class ParentTagSetLookup;

// Which tag of each tag set is active: the one shown on the panel, held for a while
// after the user chooses it, and the one the host last reported.
class ActiveTagLookup : public QObject
{
    Q_OBJECT

public:
    explicit ActiveTagLookup(std::shared_ptr<ParentTagSetLookup> parentTagSets, QObject* parent = nullptr);
    ~ActiveTagLookup() override;

    // Creates the tag set's entry, no tag active; nothing for none or a known set.
    void addTagSet(TagSetId tagSetId);
    // The user activates the tag: false when it has no known tag set or is already active.
    bool requestActivation(TagId tagId);
    // The shown active tag of the set; none when the set is unknown.
    uint32_t activeTagOf(TagSetId tagSetId) const;
    // Forgets every reported tag: shown tags that are not held become none.
    void invalidate();
    // Removes every tag set.
    void clear();
    void setComms(std::shared_ptr<AbstractCommsInterface> comms);

signals:
    void activeTagForTagSetChanged(Touch::TagId activeTag, Touch::TagSetId tagSetId);
    void deactivatingTagForTagSet(Touch::TagId deactivatingTag, Touch::TagSetId tagSetId);
    void cleared();

private:
    using Entry = RemoteValue<unsigned int>;

    Entry* entryOfTag(TagId tagId) const;
    void onTagActivated(TagId tagId);

    std::shared_ptr<AbstractCommsInterface> m_comms;
    std::shared_ptr<ParentTagSetLookup> m_parentTagSets;
    std::map<TagSetId, std::unique_ptr<Entry>> m_entries;
    QMetaObject::Connection m_commsConnection;
};

} // namespace Touch
