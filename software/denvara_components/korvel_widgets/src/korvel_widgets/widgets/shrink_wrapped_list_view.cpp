/*
 * Sizes a list view from its rows: the hint is measured from the model's first column under the
 * root index and cached until something it depends on changes. A new model or root, a change
 * signal from the model and new orientation flags all end in contentChanged(), which drops the
 * cache and makes the parent layout query sizeHint() again. An orientation whose flag is off takes
 * its extent from the plain scroll area hint instead.
 */
#include "korvel_widgets/widgets/shrink_wrapped_list_view.h"

#include <QScrollBar>
#include <QStyle>

#include <algorithm>

ShrinkWrappedListView::ShrinkWrappedListView(QWidget* parent)
    : QListView(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ShrinkWrappedListView::applyPolicies()
{
    // Bit 1 governs the width and bit 2 the height: with flags 1 the width may shrink or grow
    // around the hint while the height is held at it.
    setSizePolicy((m_flexibleOrientations & 1) ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                  (m_flexibleOrientations & 2) ? QSizePolicy::Preferred : QSizePolicy::Fixed);
}

void ShrinkWrappedListView::setFlexibleOrientations(int flags)
{
    if (flags == m_flexibleOrientations)
        return;
    m_flexibleOrientations = flags;
    applyPolicies();
    contentChanged();
}

void ShrinkWrappedListView::contentChanged()
{
    // An invalid size fails the test at the top of sizeHint(), so the next query measures again.
    m_cachedSizeHint = QSize();
    updateGeometry();
}

void ShrinkWrappedListView::setModel(QAbstractItemModel* newModel)
{
    if (newModel == model())
        return;
    // The old model may live on; while connected it would keep discarding a hint that no longer
    // depends on it.
    for (const QMetaObject::Connection& connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
    QListView::setModel(newModel);
    if (newModel) {
        const auto changed = [this] { contentChanged(); };
        m_modelConnections.push_back(connect(newModel, &QAbstractItemModel::modelReset, this, changed));
        m_modelConnections.push_back(connect(newModel, &QAbstractItemModel::dataChanged, this, changed));
        m_modelConnections.push_back(connect(newModel, &QAbstractItemModel::rowsInserted, this, changed));
        m_modelConnections.push_back(connect(newModel, &QAbstractItemModel::rowsRemoved, this, changed));
        m_modelConnections.push_back(connect(newModel, &QAbstractItemModel::layoutChanged, this, changed));
    }
    contentChanged();
}

void ShrinkWrappedListView::setRootIndex(const QModelIndex& index)
{
    QListView::setRootIndex(index);
    contentChanged();
}

QSize ShrinkWrappedListView::sizeHint() const
{
    if (m_cachedSizeHint.width() >= 1 && m_cachedSizeHint.height() >= 1)
        return m_cachedSizeHint;
    int w = 0;
    int h = 0;
    int rows = 0;
    if (m_flexibleOrientations != 0 && model()) {
        rows = model()->rowCount(rootIndex());
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = model()->index(row, 0, rootIndex());
            if (!index.isValid())
                continue;
            w = std::max(w, sizeHintForIndex(index).width());
            h += visualRect(index).height() + 2 * spacing();
        }
    }
    if (viewMode() == QListView::IconMode) {
        const QSize cell = gridSize().isEmpty() ? QSize(w, rows > 0 ? h / rows : 0) : gridSize();
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const int pitch = 2 * spacing() + cell.width();
        // Width 200, a scroll bar 16 wide and a pitch of 48 give 184 / 48 = 3 columns, so 7 rows
        // take (7 + 2) / 3 = 3 lines of cells.
        const int columns = pitch > 0 ? std::max(1, (width() - scrollBar) / pitch) : 1;
        h = rows > 0 ? cell.height() * ((rows + columns - 1) / columns) : 0;
    }
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    QSize hint(w + scrollBar + 2 * frameWidth() + 2 * spacing(), h + 2 * frameWidth());
    const QSize areaHint = QAbstractScrollArea::sizeHint();
    if (!(m_flexibleOrientations & 1))
        hint.setWidth(areaHint.width());
    if (!(m_flexibleOrientations & 2))
        hint.setHeight(areaHint.height());
    m_cachedSizeHint = hint;
    return hint;
}
