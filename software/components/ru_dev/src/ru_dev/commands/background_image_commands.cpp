#include "ru_dev/commands/background_image_commands.h"

#include <algorithm>

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

#include "appengine/usage_bits.h"
#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "ru_dev/operations/background_operations.h"
#include "ru_dev/operations/capacity_checks.h"
#include "ru_dev/operations/gather.h"
#include "ru_dev/operations/resource_table.h"

namespace background_image_detail {

Archive::ObjectPtr<BackgroundElement> openElement(uint32_t elementId)
{
    auto element = Archive::edit<BackgroundElement>(Archive::ObjectId(elementId));
    if (!element)
        throw Archive::archive_exception(Archive::ErrorCode::FindError, Archive::ObjectId(elementId),
                                         BackgroundElement::ARRAY_ID);
    return element;
}

void copyValues(BackgroundElement& target, const BackgroundElement& values)
{
    target.setImageUuid(values.imageUuid());
    target.setName(values.name());
    target.setScale(values.scale());
    target.setPosition(values.position());
    target.setClipRect(values.clipRect());
    target.setExtraByte(values.extraByte());
}

} // namespace background_image_detail

using namespace background_image_detail;
using namespace PellixOperations;

// --- Create -------------------------------------------------------------------------------

CreateBackgroundElementCommand::CreateBackgroundElementCommand(const BackgroundElement& values, int32_t ownerKind,
                                                               int32_t ownerId)
    : ArchiveCommand(QObject::tr("Create Background")), m_ownerKind(ownerKind), m_ownerId(ownerId)
{
    copyValues(m_values, values);
}

bool CreateBackgroundElementCommand::prepare()
{
    return checkBackgroundElementCapacity(1);
}

void CreateBackgroundElementCommand::apply()
{
    m_snapshot.run(*this, [this] {
        const uint32_t elementId = createBackgroundElement();
        auto element = openElement(elementId);
        element->setScale(m_values.scale());
        element->setPosition(m_values.position());
        element->setClipRect(m_values.clipRect());
        element->setExtraByte(m_values.extraByte());
        QUuid uuid = m_values.imageUuid();
        QString path = m_values.name();
        Archive::ObjectPtr<Archive::ObjectBase> holder;
        swapBackgroundImage(*element, uuid, path, editResourceTable(holder));
        std::vector<uint32_t> list = backgroundListOf(m_ownerKind, m_ownerId);
        list.push_back(elementId);
        setBackgroundList(m_ownerKind, m_ownerId, list);
        UsageTracker::setBackgroundElementOwner(elementId, m_ownerKind, m_ownerId);
        whenCommitted([this, elementId] { m_elementId = int32_t(elementId); });
    });
}

// --- Delete -------------------------------------------------------------------------------

DeleteBackgroundElementCommand::DeleteBackgroundElementCommand(const bitvector& elements)
    : ArchiveCommand(QCoreApplication::translate("DeleteBackgroundElementCommand", "Delete Background")),
      m_elements(elements)
{
}

void DeleteBackgroundElementCommand::apply()
{
    m_snapshot.run(*this, [this] {
        Archive::ObjectPtr<Archive::ObjectBase> holder;
        ResourceManager* resources = editResourceTable(holder);
        UsageBits::forEachBit(m_elements, [&](uint32_t elementId) {
            const auto element = Archive::getCurrent<BackgroundElement>(Archive::ObjectId(elementId));
            if (!element)
                return;
            Archive::remove(BackgroundElement::ARRAY_ID, element);
            releaseBackgroundImage(*element, resources);
            const ObjectAddress owner = UsageTracker::ownerOfBackgroundElement(elementId);
            std::vector<uint32_t> list = backgroundListOf(owner.arrayId, owner.objectId);
            const auto end = std::remove(list.begin(), list.end(), elementId);
            if (end != list.end()) {
                list.erase(end, list.end());
                setBackgroundList(owner.arrayId, owner.objectId, list);
            }
            UsageTracker::removeBackgroundElementOwner(elementId);
        });
    });
}

// --- Replace ------------------------------------------------------------------------------

ReplaceBackgroundElementCommand::ReplaceBackgroundElementCommand(uint32_t elementId, const BackgroundElement& values)
    : ArchiveCommand(QObject::tr("Set Background")), m_elementId(elementId)
{
    copyValues(m_values, values);
}

bool ReplaceBackgroundElementCommand::prepare()
{
    const auto element = Archive::get<BackgroundElement>(Archive::ObjectId(m_elementId));
    return element && !element->equals(m_values);
}

void ReplaceBackgroundElementCommand::swap()
{
    auto element = openElement(m_elementId);
    BackgroundElement previous;
    copyValues(previous, *element);
    Archive::ObjectPtr<Archive::ObjectBase> holder;
    ResourceManager* resources = editResourceTable(holder);
    releaseBackgroundImage(*element, resources);
    copyValues(*element, m_values);
    attachBackgroundImage(*element, resources);
    whenCommitted([this, previous] { copyValues(m_values, previous); });
}

// --- Offset -------------------------------------------------------------------------------

OffsetBackgroundElementPositionCommand::OffsetBackgroundElementPositionCommand(const bitvector& elements,
                                                                               const QPointF& offset)
    : ArchiveCommand(QObject::tr("Set Background Image Position"))
{
    UsageBits::forEachBit(elements, [&](uint32_t elementId) {
        if (const auto element = Archive::get<BackgroundElement>(Archive::ObjectId(elementId)))
            m_positions[elementId] = element->position() + offset;
    });
}

void OffsetBackgroundElementPositionCommand::swap()
{
    std::map<uint32_t, QPointF> previous;
    for (const auto& [elementId, position] : m_positions) {
        auto element = openElement(elementId);
        previous[elementId] = element->position();
        element->setPosition(position);
    }
    whenCommitted([this, previous = std::move(previous)]() mutable { m_positions = std::move(previous); });
}

// --- Z order ------------------------------------------------------------------------------

SetBackgroundElementZOrderCommand::SetBackgroundElementZOrderCommand(const bitvector& elements, int32_t targetId)
    : ArchiveCommand(QObject::tr("Set Background Image Z Order"))
{
    const size_t first = elements.find_first();
    if (first == bitvector::npos)
        return;
    const ObjectAddress owner = UsageTracker::ownerOfBackgroundElement(uint32_t(first));
    m_ownerKind = owner.arrayId;
    m_ownerId = owner.objectId;
    if (isBackgroundOwner(m_ownerKind, m_ownerId))
        m_order = gathered(backgroundListOf(m_ownerKind, m_ownerId), elements, targetId);
}

std::vector<uint32_t> SetBackgroundElementZOrderCommand::gathered(const std::vector<uint32_t>& order,
                                                                  const bitvector& selected, int32_t targetId)
{
    const auto isSelected = [&](uint32_t id) { return id < selected.size() && selected.test(id); };
    std::vector<uint32_t> result = order;
    const auto target = targetId < 0 ? result.end() : std::find(result.begin(), result.end(), uint32_t(targetId));
    gather(result.begin(), result.end(), target, isSelected);
    return result;
}

bool SetBackgroundElementZOrderCommand::prepare()
{
    // Outside an edit the list read is the stored one.
    return isBackgroundOwner(m_ownerKind, m_ownerId) && backgroundListOf(m_ownerKind, m_ownerId) != m_order;
}

void SetBackgroundElementZOrderCommand::swap()
{
    std::vector<uint32_t> previous = backgroundListOf(m_ownerKind, m_ownerId);
    setBackgroundList(m_ownerKind, m_ownerId, m_order);
    whenCommitted([this, previous = std::move(previous)]() mutable { m_order = std::move(previous); });
}
