/*
 * Lists the scene kinds and arms the scene painter with the one clicked. Three standard items
 * carry their scene type in a data role; the proxy filters them by project feature, and the view
 * and delegate read the type back through the proxy with typeOf(). The armed kind lives in the
 * painter alone: a click sets it there, its change signal repaints the list, and the delegate then
 * draws the matching row as selected.
 */
#include "widgets/scene/scene_library_widget.h"

#include <QtGui/QStandardItemModel>
#include <QtWidgets/QVBoxLayout>

#include "canvas/scene_painter.h"
#include "project/gui_features.h"
#include "scenes/scene.h"

namespace scene_library_widget_detail {

// The row's scene type, or no type for a row without one.
uint8_t typeOf(const QModelIndex& index)
{
    // An invalid variant would convert to 0 and could not be told from a stored 0, so validity is
    // tested first.
    const QVariant value = index.data(SceneLibraryProxyModel::SceneTypeRole);
    return value.isValid() ? uint8_t(value.toUInt()) : ScenePainter::NO_SCENE_TYPE;
}

QStandardItem* kindItem(Scene::Type type)
{
    // Has no parent; appendRow() hands it to the model, which deletes it.
    auto* item = new QStandardItem();
    item->setData(uint(type), SceneLibraryProxyModel::SceneTypeRole);
    // A kind is picked or dragged, never renamed or dropped onto.
    item->setEditable(false);
    item->setDropEnabled(false);
    return item;
}

} // namespace scene_library_widget_detail

using scene_library_widget_detail::typeOf;

SceneLibraryProxyModel::SceneLibraryProxyModel(GuiFeaturesManager* features, QObject* parent)
    : QSortFilterProxyModel(parent), GuiFeatureListener(features)
{
    // These are the two features filterAcceptsRow() asks about. A kind that depends on a further
    // feature needs its bit here as well as a case there.
    interest().set(size_t(GuiFeature::DynamicScene));
    interest().set(size_t(GuiFeature::TimelineScene));
}

void SceneLibraryProxyModel::featuresChanged(const GuiFeaturesManager::FeatureBits&)
{
    // The whole filter runs again whichever feature changed; with so few rows there is nothing to
    // gain from looking at the bits.
    invalidateFilter();
}

bool SceneLibraryProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return true;
    switch (typeOf(source->index(sourceRow, 0, sourceParent))) {
    case Scene::Dynamic:
        return !isFeatureDisabled(int(GuiFeature::DynamicScene));
    case Scene::Timeline:
        return !isFeatureDisabled(int(GuiFeature::TimelineScene));
    default:
        return true;
    }
}

SceneLibraryDelegate::SceneLibraryDelegate(ScenePainter* painter, QObject* parent)
    : ZelvoItemDelegate(parent), m_painter(painter)
{
    card.kind = CardStyle::Row;
}

void SceneLibraryDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base class fills in the state, so it has to run before the flags are changed.
    ZelvoItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_HasFocus;
    // The test against NO_SCENE_TYPE matters: without it, an unarmed painter would equal a row
    // that has no type and that row would look selected.
    if (m_painter && m_painter->sceneType() != ScenePainter::NO_SCENE_TYPE && typeOf(index) == m_painter->sceneType())
        option->state |= QStyle::State_Selected;
}

SceneLibraryView::SceneLibraryView(ScenePainter* painter, QWidget* parent)
    : PainterLibraryView(parent), m_painter(painter)
{
    // The armed kind's selected look follows the painter.
    if (m_painter)
        connect(m_painter, &ScenePainter::sceneTypeChanged, viewport(), qOverload<>(&QWidget::update));
}

void SceneLibraryView::itemClicked(const QModelIndex& index)
{
    if (!index.isValid() || !m_painter)
        return;
    const uint8_t type = typeOf(index);
    // With the static kind armed, a click on static sets NO_SCENE_TYPE, and a click on dynamic
    // arms dynamic directly.
    m_painter->setSceneType(type == m_painter->sceneType() ? ScenePainter::NO_SCENE_TYPE : type);
}

void SceneLibraryView::startItemDrag(const QModelIndex& index)
{
    if (m_painter && index.isValid())
        m_painter->startDrag(typeOf(index), this);
}

SceneLibraryWidget::SceneLibraryWidget(GuiFeaturesManager* features, ScenePainter* painter, QWidget* parent)
    : TranslatableWidget(parent)
{
    using scene_library_widget_detail::kindItem;
    setObjectName(QStringLiteral("sceneLibraryWidget"));
    m_static = kindItem(Scene::Static);
    m_dynamic = kindItem(Scene::Dynamic);
    m_timeline = kindItem(Scene::Timeline);
    m_kinds = new QStandardItemModel(this);
    // The proxy is not sorted, so this order is the order on screen.
    m_kinds->appendRow(m_static);
    m_kinds->appendRow(m_dynamic);
    m_kinds->appendRow(m_timeline);

    m_proxy = new SceneLibraryProxyModel(features, this);
    m_proxy->setDynamicSortFilter(true);
    m_proxy->setSourceModel(m_kinds);

    m_view = new SceneLibraryView(painter, this);
    m_view->setObjectName(QStringLiteral("sceneLibraryView"));
    m_view->setModel(m_proxy);
    // The view does not own its delegate; the parent given here gets it deleted with the view.
    m_view->setItemDelegate(new SceneLibraryDelegate(painter, m_view));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);
    retranslateUi();
}

void SceneLibraryWidget::retranslateUi()
{
    m_static->setText(tr("Static Scene"));
    m_dynamic->setText(tr("Dynamic Scene"));
    m_timeline->setText(tr("Timeline"));
}
