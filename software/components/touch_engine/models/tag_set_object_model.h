#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QtCore/QAbstractListModel>

#include "models/object_property_lookup.h"
#include "models/touch_tag_set.h"
#include "simulation/touch_project_data.h"
#include "stream/bitvector.h"

namespace Touch {

class ActiveTagLookup;

// The tag sets of the loaded station in ascending order, each with its shown active tag,
// and the tag set lookups. Names no roles: the QML layer does.
class TagSetObjectModel : public QAbstractListModel, public TagSetPropertyLookup
{
    Q_OBJECT

public:
    enum Role
    {
        IdRole = 257,
        TagSetRole,
        ActiveTagRole,
        ColourRole,
        ListedRole,
        NotHiddenRole,
    };

    // The lookup is required.
    explicit TagSetObjectModel(std::shared_ptr<ActiveTagLookup> activeTagLookup, QObject* parent = nullptr);
    ~TagSetObjectModel() override;

    // Replaces every tag set in one reset, in ascending order; tag sets of equal order
    // keep the order they were given in. The tags of the entries are not read here.
    void setTagSets(const std::vector<ProjectData::TagSetEntry>& tagSets);
    // The tag sets this station does not show, one bit per id; set right after
    // setTagSets, without a signal.
    void setHiddenTagSets(const bitvector& hidden) { m_hiddenTagSets = hidden; }
    const bitvector& hiddenTagSets() const { return m_hiddenTagSets; }
    void clear();

    // The tag set of a row, for the QML layer; row must be valid. Valid until the next
    // setTagSets or clear.
    const TagSet& tagSetAt(int row) const { return m_tagSets[std::size_t(row)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    QString tagSetName(TagSetId tagSetId) const override;
    QColor tagSetColour(TagSetId tagSetId) const override;
    int largestTagSetId() const override;

private:
    const TagSet* findTagSet(TagSetId tagSetId) const;
    void onActiveTagChanged(TagSetId tagSetId);
    bool isHidden(TagSetId tagSetId) const;

    std::vector<TagSet> m_tagSets;
    std::map<TagSetId, int> m_rows;
    std::shared_ptr<ActiveTagLookup> m_activeTagLookup;
    bitvector m_hiddenTagSets;
};

} // namespace Touch
