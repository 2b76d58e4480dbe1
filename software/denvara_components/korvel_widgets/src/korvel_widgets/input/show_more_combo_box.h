#pragma once

#include <QComboBox>
#include <QFrame>
#include <QSortFilterProxyModel>

class QToolButton;
class QVBoxLayout;
class ShrinkWrappedListView;
class ShowMoreComboBoxPopup;

// Keeps the primary rows, or all rows once the user asked for more.
class ShowMoreComboBoxFilterModel : public QSortFilterProxyModel
{
public:
    using PrimaryRowFilter = bool (*)(const QModelIndex&);
    using QSortFilterProxyModel::QSortFilterProxyModel;

    PrimaryRowFilter primaryRowFilter() const { return m_primaryRowFilter; }
    void setPrimaryRowFilter(PrimaryRowFilter filter) { m_primaryRowFilter = filter; }
    bool showAll() const { return m_showAll; }
    void setShowAll(bool showAll) { m_showAll = showAll; }
    using QSortFilterProxyModel::invalidateFilter;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    PrimaryRowFilter m_primaryRowFilter = nullptr;
    bool m_showAll = false;
};

// A combo box whose popup first shows only the primary rows, with a "More..." button under
// the list that reveals all of them.
class ShowMoreComboBox : public QComboBox
{
public:
    explicit ShowMoreComboBox(QWidget* parent = nullptr);

    void setPrimaryRowFilter(ShowMoreComboBoxFilterModel::PrimaryRowFilter filter);
    ShowMoreComboBoxFilterModel* filterModel() const { return m_filterModel; }
    ShowMoreComboBoxPopup* popup() const { return m_popup; }

    void showPopup() override;
    void hidePopup() override;

    virtual ShowMoreComboBoxPopup* createPopup();

private:
    void onItemSelected(const QModelIndex& index);

    ShowMoreComboBoxFilterModel* m_filterModel;
    ShowMoreComboBoxPopup* m_popup = nullptr;
};

class ShowMoreComboBoxPopup : public QFrame
{
    Q_OBJECT

public:
    explicit ShowMoreComboBoxPopup(QComboBox* comboBox);

    ShrinkWrappedListView* list() const { return m_list; }
    QToolButton* moreButton() const { return m_moreButton; }
    void setFilterModel(ShowMoreComboBoxFilterModel* model) { m_filterModel = model; }
    // Places the popup under the combo box, kept on its screen.
    void place();

signals:
    void itemSelected(QModelIndex index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showMore();
    void chooseCurrent(bool requireSelectable);

    ShrinkWrappedListView* m_list;
    QVBoxLayout* m_layout;
    QToolButton* m_moreButton;
    ShowMoreComboBoxFilterModel* m_filterModel = nullptr;
    QComboBox* m_comboBox;
};
