#pragma once

#include <QtCore/QSortFilterProxyModel>

namespace Touch::V1 {

// The tags of one tag set in ascending order (QML type "TagFilterModel"), over the tag
// list; nothing while no tag set is chosen.
class QmlTagFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int tagSetId READ tagSetId WRITE setTagSetId)
    Q_PROPERTY(int count READ count NOTIFY modelChanged)

public:
    explicit QmlTagFilterModel(QObject* parent = nullptr);

    int tagSetId() const { return m_tagSetId; }
    void setTagSetId(int tagSetId);
    int count() const { return rowCount(); }

signals:
    void modelChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    int m_tagSetId = -1;
};

// The tag sets the station lists (QML type "TagSetFilterModel"), in the tag set list's
// order: those the user may choose a tag of and the station does not hide.
class QmlTagSetFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY modelChanged)

public:
    explicit QmlTagSetFilterModel(QObject* parent = nullptr);

    int count() const { return rowCount(); }

signals:
    void modelChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

} // namespace Touch::V1
