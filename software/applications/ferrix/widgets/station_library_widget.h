#pragma once

#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QWidget>

#include "widgets/painter_library_view.h"
#include "widgets/style/zelvo_item_delegate.h"

class StationLibrary;
class StationPainter;

// The station library's rows: every one can be dragged onto the canvas.
class StationLibraryProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

// A station model's row: the model the painter holds is drawn selected, whatever the view's
// own selection, and no row shows a focus frame.
class StationLibraryDelegate : public ZelvoItemDelegate
{
    Q_OBJECT

public:
    StationLibraryDelegate(StationPainter* painter, QObject* parent = nullptr);

    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    StationPainter* m_painter;
};

// The list of station models: a click arms the station painter with the model (a second
// click disarms it), a drag hands the model to the painter, which drops it on the canvas.
class StationLibraryView : public PainterLibraryView
{
    Q_OBJECT

public:
    StationLibraryView(StationPainter* painter, QWidget* parent = nullptr);

protected:
    void itemClicked(const QModelIndex& index) override;
    void startItemDrag(const QModelIndex& index) override;

private:
    StationPainter* m_painter;
};

// The station models of the library, sorted by name, from which the painter panel places
// stations on the canvas.
class StationLibraryWidget : public QWidget
{
    Q_OBJECT

public:
    // Neither is owned; either may be null (no stations, no painting).
    StationLibraryWidget(StationLibrary* library, StationPainter* painter, QWidget* parent = nullptr);

    void scrollToTop();
    StationLibraryView* view() const { return m_view; }

private:
    StationLibraryView* m_view;
};
