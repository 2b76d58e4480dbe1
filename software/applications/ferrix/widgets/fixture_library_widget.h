#pragma once

#include <QtCore/QSortFilterProxyModel>

#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/painter_library_view.h"
#include "widgets/style/zelvo_item_delegate.h"

class FixturePainter;
class QLabel;
class QStackedWidget;
class ZelvoApplicationModels;

// The project's fixture types as the painter's library shows them: every row can be dragged.
class FixtureLibraryProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

// Rows of the fixture library: the type being painted is drawn selected, no row ever shows
// a focus frame, and long names are shortened in the middle, where type names differ least.
class FixtureLibraryDelegate : public ZelvoItemDelegate
{
    Q_OBJECT

public:
    FixtureLibraryDelegate(FixturePainter* painter, QObject* parent = nullptr);

    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    bool isPainted(const QModelIndex& index) const;

    FixturePainter* m_painter;
};

// The list of fixture types: a click starts painting the type (a second click stops), a
// drag hands the type to the painter, which drops it on the canvas.
class FixtureLibraryView : public PainterLibraryView
{
    Q_OBJECT

public:
    FixtureLibraryView(FixturePainter* painter, QWidget* parent = nullptr);

protected:
    void itemClicked(const QModelIndex& index) override;
    void startItemDrag(const QModelIndex& index) override;

private:
    FixturePainter* m_painter;
};

// The fixture library page of the painter panel: the project's fixture types sorted by
// name, or a note while the project holds none.
class FixtureLibraryWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    // Neither is owned; either may be null (no painting, no fixture types).
    FixtureLibraryWidget(FixturePainter* painter, ZelvoApplicationModels* models, QWidget* parent = nullptr);

    void retranslateUi() override;
    void scrollToTop();

    QStackedWidget* pages() const { return m_pages; }
    FixtureLibraryView* view() const { return m_view; }
    QLabel* emptyLabel() const { return m_emptyLabel; }

private:
    void choosePage();

    QStackedWidget* m_pages;
    QLabel* m_emptyLabel;
    FixtureLibraryView* m_view;
    FixtureLibraryProxyModel* m_proxy;
};
