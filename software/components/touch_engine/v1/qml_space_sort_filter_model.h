/*
 * Declares a sorting filter that QML configures through properties and reads as a list. Each
 * setter leads back to filterAcceptsRow(), which combines all the settings for one row and uses
 * the two private searches for the tree questions. As declared, it lists nothing until a parent
 * space id is set.
 */
#pragma once

#include <QtCore/QList>
#include <QtCore/QSortFilterProxyModel>

#include "stations/touch_types.h"

namespace Touch::V1 {

class QmlSpace;
class QmlSpaceObjectModel;

// The spaces below one space in ascending sort number (QML type "SpaceSortFilterModel"),
// over the space list model: all descendants or the direct children, with or without the
// space itself, and spaces without pages treated as the mode says.
class QmlSpaceSortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(uint parentSpaceId READ parentSpaceId WRITE setParentSpaceId)
    Q_PROPERTY(int count READ count NOTIFY modelChanged)
    Q_PROPERTY(bool includeParent READ includeParent WRITE setIncludeParent)
    Q_PROPERTY(bool includeAllDescendants READ includeAllDescendants WRITE setIncludeAllDescendants)
    Q_PROPERTY(TemplatelessPageFilter templatelessPageFilterMode READ templatelessPageFilterMode WRITE
                   setTemplatelessPageFilterMode)
    Q_PROPERTY(QList<int> spaceIdsWithGroupTemplatePage READ spaceIdsWithGroupTemplatePage WRITE
                   setSpaceIdsWithGroupTemplatePage)

public:
    // The values are written out because QML may hold the mode as a plain number, so renumbering
    // would change its meaning there.
    enum TemplatelessPageFilter
    {
        HideTemplatelessSpaces = 0,
        ShowTemplatelessSpaces = 1,
        ShowTemplatelessParentsOfChildrenWithTemplatePage = 2,
    };
    // Registers the enum with Qt's meta-object system, so the property can be read and written by
    // QML.
    Q_ENUM(TemplatelessPageFilter)

    explicit QmlSpaceSortFilterModel(QObject* parent = nullptr);

    uint parentSpaceId() const { return m_parentSpaceId; }
    void setParentSpaceId(uint spaceId);
    int count() const { return rowCount(); }
    bool includeParent() const { return m_includeParent; }
    void setIncludeParent(bool include);
    bool includeAllDescendants() const { return m_includeAllDescendants; }
    void setIncludeAllDescendants(bool include);
    TemplatelessPageFilter templatelessPageFilterMode() const { return m_templatelessPageFilterMode; }
    void setTemplatelessPageFilterMode(TemplatelessPageFilter mode);
    // A reference to the stored list, valid only while this model lives and the list is not
    // replaced.
    const QList<int>& spaceIdsWithGroupTemplatePage() const { return m_spaceIdsWithGroupTemplatePage; }
    void setSpaceIdsWithGroupTemplatePage(const QList<int>& spaceIds);

signals:
    // Announces count. The setters do not emit it themselves.
    void modelChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // depth is the number of levels still allowed and falls by one per call; at 0 the answer is
    // false.
    bool hasDescendantWithPageTemplate(const QmlSpaceObjectModel& spaces, const QmlSpace& space, int depth) const;
    bool isDescendant(const QmlSpaceObjectModel& spaces, const QmlSpace& space, uint spaceId, int depth) const;

    // NO_ID means that no parent is chosen, and no row is accepted.
    uint m_parentSpaceId = NO_ID;
    bool m_includeParent = false;
    bool m_includeAllDescendants = true;
    TemplatelessPageFilter m_templatelessPageFilterMode = ShowTemplatelessSpaces;
    // Consulted only for a space without pages in the mode
    // ShowTemplatelessParentsOfChildrenWithTemplatePage.
    QList<int> m_spaceIdsWithGroupTemplatePage;
};

} // namespace Touch::V1
