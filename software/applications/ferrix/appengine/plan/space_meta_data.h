#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QtCore/QObject>
#include <QtGui/QColor>

#include "appengine/plan/space_meta_data_source.h"
#include "archive/archive_ids.h"
#include "archive/array_change.h"

class Space;

// What follows about a space from the whole space tree rather than from the space alone:
// its place in the tree view's top-down order, how deep it is nested, the colours of the
// spaces around it and whether it holds nested spaces. Computed once per change, answered
// by id with map lookups only, so that item models and the canvas may ask on every paint.
// The engine owns one; it is rebuilt when a project is activated, cleared when it is
// deactivated and follows every committed change of the spaces.
//
// GUI thread only.
class SpaceMetaData : public SpaceMetaDataSource
{
    Q_OBJECT

public:
    static constexpr int NO_ORDER = UNKNOWN_ORDER;

    explicit SpaceMetaData(QObject* parent = nullptr);

    // The space's colour as it is drawn (a transparent one in the palette's stand-in);
    // invalid for a space without entry.
    QColor colour(Archive::ObjectId spaceId) const override;
    // The colours of the spaces around it, the outermost first, each as drawn; empty for
    // the project space and for a space without entry.
    const std::vector<QColor>& parentColours(Archive::ObjectId spaceId) const override;
    int order(Archive::ObjectId spaceId) const override;
    // 1 for the project space, 2 for a space directly inside it; 0 without entry.
    int depth(Archive::ObjectId spaceId) const override;
    // Whether dependent spaces are nested in it.
    bool hasNestedSpaces(Archive::ObjectId spaceId) const;

    void rebuild();
    // Forgets every space and announces nothing.
    void clear();
    void onSpacesChanged(const Archive::ArrayChange<Space>& change);
    // After a theme change: the drawn colours of the surrounding spaces follow the palette.
    void refreshColours();

private:
    struct Entry
    {
        QColor colour;
        std::vector<QColor> parentColours;
        int32_t order = -1;
        int32_t depth = 0;
        int32_t nestedCount = 0;
    };

    void setColour(const Space& space);
    void recomputeOrder();
    void recomputeParentColours();
    std::vector<QColor> computeParentColours(Archive::ObjectId spaceId) const;

    std::map<Archive::ObjectId, Entry> m_entries;
};
