#pragma once

#include <QtCore/QIdentityProxyModel>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QIcon>

#include "helpers/fixture_library/row_action_delegate.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/style/checked_item_delegate.h"
#include "widgets/style/zelvo_item_delegate.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_page.h"

class FixtureModelHelperModel;
class FixtureModelHelperModule;
class QListView;
class QStackedWidget;
class QTreeView;
class SearchField;
class ZelvoFixtureLibraryProxyModel;
class ZelvoSegmentedControl;
class ZelvoSubtitleLabel;
class ZelvoTitleLabel;

// A fixture-library tree with a check box on every fixture type that says whether the type
// is selected; ticking selects it. Types the project uses stay ticked and cannot be unticked.
class CheckableFixtureModelProxyModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    CheckableFixtureModelProxyModel(FixtureModelHelperModel& selection, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    FixtureModelHelperModel& m_selection;
};

// The check-mark rows of the checkable views.
class CheckableFixtureModelItemDelegate : public CheckedItemDelegate
{
    Q_OBJECT

public:
    using CheckedItemDelegate::CheckedItemDelegate;
};

// The selected types sorted by name in natural order.
class SelectedFixtureModelProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

// Rows of the selected types: "Used in project" under a type the project uses, a delete
// button on every other row.
class SelectedFixtureModelDelegate : public RowActionDelegate<ZelvoItemDelegate>
{
    Q_OBJECT

public:
    static constexpr int DELETE_ACTION = 0;

    SelectedFixtureModelDelegate(FixtureModelHelperModel& selection, QObject* parent = nullptr);

    void loadIcons();
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
    // The delete button of a row: deselects its type.
    bool onActionTriggered(const QModelIndex& index) override;

private:
    FixtureModelHelperModel& m_selection;
    QIcon m_deleteIcon;
};

// The selected types, or a note while there are none.
class SelectedFixtureModelsView : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    SelectedFixtureModelsView(FixtureModelHelperModel& selection, QWidget* parent = nullptr);

    void retranslateUi() override;

    QListView* view() const { return m_view; }
    QStackedWidget* stack() const { return m_stack; }
    ZelvoSubtitleLabel* emptyLabel() const { return m_emptyLabel; }
    SelectedFixtureModelProxyModel* proxy() const { return m_proxy; }
    SelectedFixtureModelDelegate* delegate() const { return m_delegate; }

protected:
    bool event(QEvent* event) override;

private:
    void updateStack();

    SelectedFixtureModelProxyModel* m_proxy;
    SelectedFixtureModelDelegate* m_delegate;
    QListView* m_view;
    QWidget* m_emptyPage;
    ZelvoSubtitleLabel* m_emptyLabel;
    QStackedWidget* m_stack;
};

// The generic fixture types (manufacturer 0), flat, with check boxes.
class GenericFixtureModelsView : public QWidget
{
    Q_OBJECT

public:
    GenericFixtureModelsView(FixtureModelHelperModule& module, QWidget* parent = nullptr);

    QListView* view() const { return m_view; }
    CheckableFixtureModelProxyModel* checkableModel() const { return m_checkable; }

protected:
    bool event(QEvent* event) override;

private:
    void updateRoot();

    QAbstractItemModel* m_source;
    ZelvoFixtureLibraryProxyModel* m_library;
    CheckableFixtureModelProxyModel* m_checkable;
    CheckableFixtureModelItemDelegate* m_delegate;
    QListView* m_view;
};

// A search of the whole local library, with check boxes.
class SearchFixtureModelsWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    SearchFixtureModelsWidget(FixtureModelHelperModule& module, QWidget* parent = nullptr);

    void retranslateUi() override;
    QString searchText() const;
    bool hasNoResults() const;

    SearchField* searchField() const { return m_search; }
    QTreeView* view() const { return m_view; }
    CheckableFixtureModelProxyModel* checkableModel() const { return m_checkable; }

signals:
    void resultsChanged();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onSearchTextChanged(const QString& text);

    ZelvoFixtureLibraryProxyModel* m_library;
    CheckableFixtureModelProxyModel* m_checkable;
    CheckableFixtureModelItemDelegate* m_delegate;
    SearchField* m_search;
    QTreeView* m_view;
};

// The card that leads to the online search; highlighted while a search finds nothing here.
class OnlineLibraryButton : public CardButton
{
    Q_OBJECT

public:
    using CardButton::CardButton;

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

protected:
    void fillCardStyle(CardStyle& card) const override;

private:
    bool m_highlighted = false;
};

// The first page of the fixture-type pages: the selected types, the generic types and a
// search of the local library behind a segmented control, with the way to the online
// search and to the library's load errors below.
class SelectFixtureModelsPage : public HelperPage
{
    Q_OBJECT

public:
    enum Segment
    {
        SelectedSegment = 0,
        GenericSegment = 1,
        SearchSegment = 2,
    };

    SelectFixtureModelsPage(HelperWidget* helper, FixtureModelHelperModule* module);

    void retranslateUi() override;
    void updateIcons() override;

    ZelvoTitleLabel* titleLabel() const { return m_title; }
    ZelvoSegmentedControl* segments() const { return m_segments; }
    QStackedWidget* stack() const { return m_stack; }
    SelectedFixtureModelsView* selectedView() const { return m_selected; }
    GenericFixtureModelsView* genericView() const { return m_generic; }
    SearchFixtureModelsWidget* searchWidget() const { return m_search; }
    OnlineLibraryButton* onlineButton() const { return m_onlineButton; }
    CardButton* errorsButton() const { return m_errorsButton; }

signals:
    void requestOnlineSearch(QString text);

private:
    void onSegmentChanged(int index);
    void updateHighlight();

    FixtureModelHelperModule* m_module;
    ZelvoTitleLabel* m_title;
    ZelvoSegmentedControl* m_segments;
    SelectedFixtureModelsView* m_selected;
    GenericFixtureModelsView* m_generic;
    SearchFixtureModelsWidget* m_search;
    QStackedWidget* m_stack;
    OnlineLibraryButton* m_onlineButton;
    CardButton* m_errorsButton;
};
