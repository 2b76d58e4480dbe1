#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtGui/QIcon>

#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

namespace library_detail {
struct IconSource;
} // namespace library_detail

// The registry of the preset templates a timeline element can use: per template its number
// in the open project, an icon rendered from its defaults (when first shown) and the factory that names it and
// makes its instances. Entries keep their insertion order and their uuids are unique.
// GUI thread only.
class Library : public QObject
{
    Q_OBJECT

public:
    using index_t = std::ptrdiff_t;

    struct Entry
    {
        PresetTemplateId number = NO_TEMPLATE_ID;
        // Made when first asked for (see icon()), and its picture rendered only when it is
        // first drawn or its pixels are asked for: neither the program's start nor the
        // layout of a list of templates (whose rows take the icon's size, which is known
        // without rendering) renders the pictures, most of which no one looks at.
        mutable QIcon icon;
        QUuid id;
        std::unique_ptr<FactoryInterface> factory;
        // What the icon draws from; dropped with the entry or when the picture is made anew.
        mutable std::shared_ptr<library_detail::IconSource> iconSource;
        // Whether the icon's picture has been rendered.
        bool iconRendered() const;
    };

    explicit Library(QObject* parent = nullptr);
    ~Library() override;

    // The template new dynamic scenes start with.
    virtual QUuid defaultPresetTemplate() const = 0;

    // NO_TEMPLATE_ID when no entry has the uuid.
    PresetTemplateId numberOf(const QUuid& id) const;
    // The position of the first entry with the number; -1 when none has it.
    index_t indexOf(PresetTemplateId number) const;
    // The position of the entry with the uuid; -1 when none has it.
    index_t indexOfId(const QUuid& id) const;
    // A new instance from the first entry with the number, owned by the caller; null when
    // none has it.
    std::unique_ptr<AbstractPresetTemplate> createPresetTemplate(PresetTemplateId number) const;

    std::size_t size() const { return m_entries.size(); }
    const Entry& entry(std::size_t index) const { return m_entries[index]; }
    PresetTemplateId number(std::size_t index) const { return m_entries[index].number; }
    // The picture of the template's defaults, rendered when first drawn.
    const QIcon& icon(std::size_t index) const;
    const QUuid& id(std::size_t index) const { return m_entries[index].id; }
    const FactoryInterface& factory(std::size_t index) const { return *m_entries[index].factory; }

    // Every entry's categories, sorted case-sensitively, without duplicates.
    QStringList allCategories() const;

    QSize iconSize() const { return m_iconSize; }

signals:
    void presetDataChanged();
    void idsChanged();
    void aboutToAddPresetTemplate(index_t index);
    void addedPresetTemplate(index_t index);
    void aboutToRemovePresetTemplate(index_t index);
    void removedPresetTemplate(index_t index);

protected:
    // Appends the entry, whose icon is rendered from the template's defaults when first
    // asked for; an entry whose uuid is already present is dropped. False when dropped.
    bool insertEntry(Entry entry);
    // Nothing when no entry has the uuid.
    void removeEntry(const QUuid& id);
    // Renders the entry's icon again from the template's defaults (when next asked for);
    // true when the entry exists.
    bool refreshIcon(const QUuid& id);
    void setNumber(std::size_t index, PresetTemplateId number) { m_entries[index].number = number; }

private:
    // The entry's icon, if made, draws nothing it has not drawn already.
    static void forgetIcon(Entry& entry);

    std::vector<Entry> m_entries;
    QSize m_iconSize{64, 64};
};

} // namespace PresetTemplates
