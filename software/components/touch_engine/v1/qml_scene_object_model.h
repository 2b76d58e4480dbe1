#pragma once

#include <memory>
#include <vector>

#include <QtCore/QIdentityProxyModel>

namespace Touch {
class SceneObjectModel;
}

namespace Touch::V1 {

class QmlScene;

// The scene list a theme sees (context property "sceneModel"): the engine's scene model
// with a QmlScene wrapper per row under the role "scene". The wrappers belong to this
// model, never to the QML engine. Every structural change of the source reaches views
// as one model reset, after the wrappers were rebuilt.
class QmlSceneObjectModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    // source must be a SceneObjectModel.
    explicit QmlSceneObjectModel(QAbstractItemModel* source, QObject* parent = nullptr);
    ~QmlSceneObjectModel() override;

    QHash<int, QByteArray> roleNames() const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void onSourceAboutToChange();
    void onSourceChanged();
    void onSourceChangeForwarded();
    void rebuild();

    SceneObjectModel* m_scenes;
    std::vector<std::unique_ptr<QmlScene>> m_wrappers;
    // While the source changes row by row, this model is inside a reset of its own and
    // keeps the proxy's row-by-row signals from the views.
    bool m_resetting = false;
};

} // namespace Touch::V1
