#pragma once

#include <QtCore/QSortFilterProxyModel>

#include "korvel_widgets/widgets/translatable_widget.h"
#include "models/gui_features_manager.h"
#include "widgets/painter_library_view.h"
#include "widgets/style/zelvo_item_delegate.h"

class QStandardItem;
class QStandardItemModel;
class GuiFeaturesManager;
class ScenePainter;

// The scene kinds on offer: dynamic scenes and timelines only while the project has not
// switched their features off. Rows keep the order of the source.
class SceneLibraryProxyModel : public QSortFilterProxyModel, public GuiFeatureListener
{
    Q_OBJECT

public:
    // The item data role holding a row's scene type.
    static constexpr int SceneTypeRole = Qt::UserRole + 1;

    explicit SceneLibraryProxyModel(GuiFeaturesManager* features, QObject* parent = nullptr);

    void featuresChanged(const GuiFeaturesManager::FeatureBits& changed) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

// Rows of the scene library: the kind the painter is armed with is drawn selected, and no
// row shows a focus frame.
class SceneLibraryDelegate : public ZelvoItemDelegate
{
    Q_OBJECT

public:
    explicit SceneLibraryDelegate(ScenePainter* painter, QObject* parent = nullptr);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    ScenePainter* m_painter;
};

// The list of scene kinds: a click arms the scene painter with the kind (a second click on
// the armed kind disarms it), a drag hands the kind to the painter to drop on the canvas.
class SceneLibraryView : public PainterLibraryView
{
    Q_OBJECT

public:
    explicit SceneLibraryView(ScenePainter* painter, QWidget* parent = nullptr);

protected:
    void itemClicked(const QModelIndex& index) override;
    void startItemDrag(const QModelIndex& index) override;

private:
    ScenePainter* m_painter;
};

// The scene page of the painter panel: static scene, dynamic scene and timeline, as the
// project's features allow.
class SceneLibraryWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    // Neither is owned; either may be null (no features filter, no painting).
    SceneLibraryWidget(GuiFeaturesManager* features, ScenePainter* painter, QWidget* parent = nullptr);

    void retranslateUi() override;

    SceneLibraryView* view() const { return m_view; }
    SceneLibraryProxyModel* proxy() const { return m_proxy; }
    QStandardItemModel* kinds() const { return m_kinds; }

private:
    QStandardItem* m_static;
    QStandardItem* m_dynamic;
    QStandardItem* m_timeline;
    QStandardItemModel* m_kinds;
    SceneLibraryProxyModel* m_proxy;
    SceneLibraryView* m_view;
};
