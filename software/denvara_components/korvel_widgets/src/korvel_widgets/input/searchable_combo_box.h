#pragma once

#include <QComboBox>
#include <QModelIndex>
#include <QWidget>

class QSortFilterProxyModel;
class SearchField;
class ShrinkWrappedListView;
class SearchableComboBoxPopup;

// A combo box whose popup has a search field above the list: typing filters the rows by any
// part of their text, ignoring case. Suits long lists.
class SearchableComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit SearchableComboBox(QWidget* parent = nullptr);

    // Read once, when the popup is first created.
    void setPopupListFitsRows(bool fits) { m_popupListFitsRows = fits; }
    void setPopupItemSpacing(int spacing) { m_popupItemSpacing = spacing; }
    SearchableComboBoxPopup* popup() const { return m_popup; }

    void showPopup() override;
    void hidePopup() override;

public slots:
    void itemSelected(QModelIndex index);

private:
    SearchableComboBoxPopup* m_popup = nullptr;
    bool m_popupListFitsRows = false;
    int m_popupItemSpacing = 0;
};

class SearchableComboBoxPopup : public QWidget
{
    Q_OBJECT

public:
    explicit SearchableComboBoxPopup(QComboBox* comboBox);

    SearchField* searchField() const { return m_searchField; }
    ShrinkWrappedListView* list() const { return m_list; }
    QSortFilterProxyModel* filterModel() const { return m_filterModel; }

signals:
    // A row of the combo box's own model.
    void itemSelected(QModelIndex index);

public slots:
    void setFilterText(QString text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool handleSearchKey(QKeyEvent* event);
    void moveToRow(int row);
    void chooseCurrent(bool requireSelectable);

    SearchField* m_searchField;
    ShrinkWrappedListView* m_list;
    QSortFilterProxyModel* m_filterModel;
    QComboBox* m_comboBox;
};

namespace Korvel {
// Selects and makes current a row of a popup list, scrolled as the style's combo box wants.
void selectPopupRow(QAbstractItemView* list, const QModelIndex& index, const QComboBox* comboBox);
// Makes a row of the combo box's model current and reports it as chosen by the user.
void chooseComboRow(QComboBox* comboBox, const QModelIndex& index);
} // namespace Korvel
