#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QtCore/QAbstractListModel>

#include "models/object_property_lookup.h"
#include "models/touch_tag.h"
#include "simulation/touch_project_data.h"

namespace Touch {

class ActiveTagLookup;

// The tags of the loaded station in the order they were added, with their active flags
// kept from the active tag lookup, and the tag lookups. Names no roles: the QML layer
// does.
class TagObjectModel : public QAbstractListModel, public TagPropertyLookup
{
    Q_OBJECT

public:
    enum Role
    {
        IdRole = 256,
        TagRole,
        TagSetIdRole,
        OrderRole,
    };

    // Both lookups are required.
    TagObjectModel(std::shared_ptr<ParentTagSetLookup> tagSetLookup, std::shared_ptr<ActiveTagLookup> activeTagLookup,
                   QObject* parent = nullptr);
    ~TagObjectModel() override;

    void addTag(const ProjectData::TagEntry& entry);
    void clear();
    // False for an unknown id.
    bool isTagActive(TagId tagId) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int tagSetIdOfTag(TagId tagId) const override;
    QString tagName(TagId tagId) const override;

private:
    Tag* findTag(TagId tagId) const;
    void onActivateRequested(TagId tagId);
    void onDeactivatingTag(TagId tagId);
    void onActiveTagChanged(TagId tagId);

    std::vector<std::unique_ptr<Tag>> m_tags;
    std::map<TagId, int> m_rows;
    std::shared_ptr<ParentTagSetLookup> m_tagSetLookup;
    std::shared_ptr<ActiveTagLookup> m_activeTagLookup;
};

} // namespace Touch
