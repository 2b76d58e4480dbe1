#pragma once

#include <memory>

#include <QtCore/QObject>
#include <QtCore/QString>

#include "v1/touch_v1_types.h"

namespace Touch {
class Scene;
}

namespace Touch::V1 {

// A scene as a theme sees it (QML type "Scene"). One made from QML has no scene: it
// reads number -1 and state Disabled and ignores activate().
class QmlScene : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(int number READ number CONSTANT)
    Q_PROPERTY(Touch::V1::SceneState state READ state NOTIFY stateChanged)

public:
    explicit QmlScene(QObject* parent = nullptr);
    QmlScene(std::shared_ptr<Scene> scene, QObject* parent);
    ~QmlScene() override;

    QString name() const;
    int number() const;
    SceneState state() const;

    Q_INVOKABLE void activate();

signals:
    void stateChanged(Touch::V1::SceneState state);

private:
    std::shared_ptr<Scene> m_scene;
};

} // namespace Touch::V1
