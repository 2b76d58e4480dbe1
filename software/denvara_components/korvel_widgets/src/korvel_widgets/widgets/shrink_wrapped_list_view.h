#pragma once

#include <QListView>
#include <QMetaObject>
#include <QSize>
#include <vector>

// A list view whose size hint follows its rows in the orientations chosen (1 horizontal,
// 2 vertical), so a popup or panel holding it is just as large as its content.
class ShrinkWrappedListView : public QListView
{
public:
    explicit ShrinkWrappedListView(QWidget* parent = nullptr);

    void setFlexibleOrientations(int flags);
    int flexibleOrientations() const { return m_flexibleOrientations; }

    void setModel(QAbstractItemModel* model) override;
    void setRootIndex(const QModelIndex& index) override;
    QSize sizeHint() const override;

private:
    void contentChanged();
    void applyPolicies();

    mutable QSize m_cachedSizeHint;
    int m_flexibleOrientations = 3;
    std::vector<QMetaObject::Connection> m_modelConnections;
};
