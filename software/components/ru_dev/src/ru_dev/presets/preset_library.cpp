#include "ru_dev/presets/preset_library.h"

#include <algorithm>

namespace PresetTemplates {

PresetTemplateId templateNumberIn(const Library& library, const QUuid& id)
{
    return library.numberOf(id);
}

Library::Library(QObject* parent) : QObject(parent) {}

Library::~Library() = default;

PresetTemplateId Library::numberOf(const QUuid& id) const
{
    const index_t index = indexOfId(id);
    return index < 0 ? NO_TEMPLATE_ID : m_entries[std::size_t(index)].number;
}

Library::index_t Library::indexOf(PresetTemplateId number) const
{
    // A template without a number cannot be found by number.
    if (number == NO_TEMPLATE_ID)
        return -1;
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [number](const Entry& e) { return e.number == number; });
    return found == m_entries.end() ? -1 : index_t(found - m_entries.begin());
}

Library::index_t Library::indexOfId(const QUuid& id) const
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&id](const Entry& e) { return e.id == id; });
    return found == m_entries.end() ? -1 : index_t(found - m_entries.begin());
}

std::unique_ptr<AbstractPresetTemplate> Library::createPresetTemplate(PresetTemplateId number) const
{
    const index_t index = indexOf(number);
    return index < 0 ? nullptr : m_entries[std::size_t(index)].factory->create(*this);
}

QStringList Library::allCategories() const
{
    QStringList categories;
    for (const Entry& entry : m_entries)
        categories += entry.factory->categories();
    std::sort(categories.begin(), categories.end());
    categories.erase(std::unique(categories.begin(), categories.end()), categories.end());
    return categories;
}

bool Library::insertEntry(Entry entry)
{
    if (indexOfId(entry.id) >= 0)
        return false;
    const index_t index = index_t(m_entries.size());
    emit aboutToAddPresetTemplate(index);
    m_entries.push_back(std::move(entry));
    Entry& added = m_entries.back();
    added.icon = QIcon();
    added.iconRendered = false;
    emit addedPresetTemplate(index);
    return true;
}

void Library::removeEntry(const QUuid& id)
{
    const index_t index = indexOfId(id);
    if (index < 0)
        return;
    emit aboutToRemovePresetTemplate(index);
    m_entries.erase(m_entries.begin() + index);
    emit removedPresetTemplate(index);
}

bool Library::refreshIcon(const QUuid& id)
{
    const index_t index = indexOfId(id);
    if (index < 0)
        return false;
    Entry& entry = m_entries[std::size_t(index)];
    entry.icon = QIcon();
    entry.iconRendered = false;
    return true;
}

const QIcon& Library::icon(std::size_t index) const
{
    const Entry& entry = m_entries[index];
    if (!entry.iconRendered) {
        entry.icon = renderIcon(*entry.factory);
        entry.iconRendered = true;
    }
    return entry.icon;
}

QIcon Library::renderIcon(const FactoryInterface& factory) const
{
    std::unique_ptr<AbstractPresetTemplate> instance = factory.create(*this);
    if (!instance)
        return {};
    ParameterValue value;
    instance->setDefaults(value);
    QIcon icon = instance->icon(value, m_iconSize);
    value.reset();
    return icon;
}

} // namespace PresetTemplates
