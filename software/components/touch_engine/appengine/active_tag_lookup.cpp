/*
 * Keeps one RemoteValue per tag set and turns its change signals into signals that name the tag
 * set. A user's choice enters through setValue() and a host report through setRemoteValue(); both
 * find their entry through the tag's parent set. The handlers connected in addTagSet() then pass
 * local choices to the comms and announce the change.
 */
#include "appengine/active_tag_lookup.h"

#include "appengine/abstract_comms_interface.h"
#include "models/object_property_lookup.h"

namespace Touch {

ActiveTagLookup::ActiveTagLookup(std::shared_ptr<ParentTagSetLookup> parentTagSets, QObject* parent)
    : QObject(parent)
    , m_parentTagSets(std::move(parentTagSets))
{
}

ActiveTagLookup::~ActiveTagLookup() = default;

void ActiveTagLookup::addTagSet(TagSetId tagSetId)
{
    if (tagSetId == -1 || m_entries.contains(tagSetId))
        return;
    auto entry = std::make_unique<Entry>(NO_ID);
    // The handlers capture the raw pointer because the unique_ptr is moved into the map below; the
    // entry itself stays at the same address, and its connections end when it is destroyed.
    Entry* raw = entry.get();
    // Every change of the shown tag, local or reported, runs through these two.
    connect(raw, &ValueChangeEmitter::aboutToChangeValue, this,
            [this, raw, tagSetId] { emit deactivatingTagForTagSet(raw->value(), tagSetId); });
    connect(raw, &ValueChangeEmitter::valueChanged, this, [this, raw, tagSetId] {
        // Only a local choice goes to the host; a reported tag is not echoed back.
        if (m_comms && raw->isLocalChange())
            m_comms->activateTag(raw->value());
        emit activeTagForTagSetChanged(raw->value(), tagSetId);
    });
    m_entries.emplace(tagSetId, std::move(entry));
}

ActiveTagLookup::Entry* ActiveTagLookup::entryOfTag(TagId tagId) const
{
    if (tagId == NO_ID || !m_parentTagSets)
        return nullptr;
    // Needs both the tag's parent and the set's entry; a tag lacking either is ignored by requests
    // and reports alike.
    const auto found = m_entries.find(m_parentTagSets->tagSetOf(tagId));
    return found == m_entries.end() ? nullptr : found->second.get();
}

bool ActiveTagLookup::requestActivation(TagId tagId)
{
    Entry* entry = entryOfTag(tagId);
    if (!entry || entry->value() == tagId)
        return false;
    entry->setValue(tagId);
    return true;
}

uint32_t ActiveTagLookup::activeTagOf(TagSetId tagSetId) const
{
    const auto found = m_entries.find(tagSetId);
    return found == m_entries.end() ? NO_ID : found->second->value();
}

void ActiveTagLookup::invalidate()
{
    // Change handlers can run inside this loop, so none may call clear(): it would invalidate the
    // iterator.
    for (auto& [tagSetId, entry] : m_entries)
        entry->setRemoteValue(NO_ID);
}

void ActiveTagLookup::clear()
{
    if (m_entries.empty())
        return;
    m_entries.clear();
    emit cleared();
}

void ActiveTagLookup::setComms(std::shared_ptr<AbstractCommsInterface> comms)
{
    // Without this a replaced interface that lives on elsewhere would still report tags here. On
    // the first call the connection is empty and nothing happens.
    disconnect(m_commsConnection);
    m_comms = std::move(comms);
    if (m_comms)
        m_commsConnection = connect(m_comms.get(), &AbstractCommsInterface::tagActivated, this,
                                    &ActiveTagLookup::onTagActivated);
}

void ActiveTagLookup::onTagActivated(TagId tagId)
{
    if (Entry* entry = entryOfTag(tagId))
        entry->setRemoteValue(tagId);
}

} // namespace Touch
