/*
 * Keeps one QmlScene wrapper per source row, at the same position, and serves it under the scene
 * role while other roles go to the proxy. An insertion, removal or layout change in the source
 * opens a reset, rebuilds the wrappers and then closes the reset. This depends on Qt calling slots
 * in the order they were connected, so the connections in the constructor must keep their places
 * around setSourceModel().
 */
#include "v1/qml_scene_object_model.h"

#include <QtQml/QJSEngine>

#include "models/scene_object_model.h"
#include "os/failed_check.h"
#include "v1/qml_scene.h"

namespace Touch::V1 {

QmlSceneObjectModel::QmlSceneObjectModel(QAbstractItemModel* source, QObject* parent)
    : QIdentityProxyModel(parent)
    , m_scenes(dynamic_cast<SceneObjectModel*>(source))
{
    KORVEL_ASSERT(m_scenes);
    // Connected before the proxy's own handlers, so that the reset opens before the proxy
    // reacts and the wrappers are rebuilt before it announces anything.
    connect(m_scenes, &QAbstractItemModel::rowsAboutToBeInserted, this, &QmlSceneObjectModel::onSourceAboutToChange);
    connect(m_scenes, &QAbstractItemModel::rowsAboutToBeRemoved, this, &QmlSceneObjectModel::onSourceAboutToChange);
    connect(m_scenes, &QAbstractItemModel::layoutAboutToBeChanged, this, &QmlSceneObjectModel::onSourceAboutToChange);
    connect(m_scenes, &QAbstractItemModel::rowsInserted, this, &QmlSceneObjectModel::onSourceChanged);
    connect(m_scenes, &QAbstractItemModel::rowsRemoved, this, &QmlSceneObjectModel::onSourceChanged);
    connect(m_scenes, &QAbstractItemModel::layoutChanged, this, &QmlSceneObjectModel::onSourceChanged);
    // A source reset is forwarded by the proxy itself, as a reset; only the wrappers are
    // ours to rebuild before it ends.
    connect(m_scenes, &QAbstractItemModel::modelReset, this, &QmlSceneObjectModel::rebuild);
    setSourceModel(m_scenes);
    // After the proxy's handlers: the end of a row-by-row change closes our reset.
    connect(m_scenes, &QAbstractItemModel::rowsInserted, this, &QmlSceneObjectModel::onSourceChangeForwarded);
    connect(m_scenes, &QAbstractItemModel::rowsRemoved, this, &QmlSceneObjectModel::onSourceChangeForwarded);
    connect(m_scenes, &QAbstractItemModel::layoutChanged, this, &QmlSceneObjectModel::onSourceChangeForwarded);
    // Rows already in the source announce nothing, so their wrappers are built here.
    rebuild();
}

QmlSceneObjectModel::~QmlSceneObjectModel() = default;

QHash<int, QByteArray> QmlSceneObjectModel::roleNames() const
{
    // Starts from Qt's default names, not the source's, so a custom role named only by the source
    // has no name here.
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    names.insert(SceneObjectModel::SceneRole, QByteArrayLiteral("scene"));
    names.insert(SceneObjectModel::NameRole, QByteArrayLiteral("name"));
    names.insert(SceneObjectModel::NumberRole, QByteArrayLiteral("number"));
    return names;
}

QVariant QmlSceneObjectModel::data(const QModelIndex& index, int role) const
{
    if (role == SceneObjectModel::SceneRole) {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid) || std::size_t(index.row()) >= m_wrappers.size())
            return {};
        // The variant holds a borrowed pointer that ends with the next rebuild().
        return QVariant::fromValue(m_wrappers[std::size_t(index.row())].get());
    }
    return QIdentityProxyModel::data(index, role);
}

void QmlSceneObjectModel::onSourceAboutToChange()
{
    // Must precede the blocking below, or views would never hear modelAboutToBeReset.
    beginResetModel();
    m_resetting = true;
    blockSignals(true);
}

void QmlSceneObjectModel::onSourceChanged()
{
    rebuild();
}

void QmlSceneObjectModel::onSourceChangeForwarded()
{
    // Closes only a reset that onSourceAboutToChange() opened; a layoutChanged without its opening
    // signal must not end a reset that never began.
    if (!m_resetting)
        return;
    m_resetting = false;
    // Unblocked first, since endResetModel() emits the modelReset that views wait for.
    blockSignals(false);
    endResetModel();
}

void QmlSceneObjectModel::rebuild()
{
    m_wrappers.clear();
    const int count = m_scenes->rowCount();
    m_wrappers.reserve(std::size_t(count));
    for (int row = 0; row < count; ++row) {
        auto wrapper = std::make_unique<QmlScene>(m_scenes->sceneAt(row), nullptr);
        // The wrapper has no parent, so the QML garbage collector could otherwise claim it and
        // delete an object that the unique_ptr deletes as well.
        QJSEngine::setObjectOwnership(wrapper.get(), QJSEngine::CppOwnership);
        m_wrappers.push_back(std::move(wrapper));
    }
}

} // namespace Touch::V1
