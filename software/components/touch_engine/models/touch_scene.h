#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include "output/user_object_id.h"
#include "stations/touch_types.h"

namespace Touch {

// One scene a station can recall. Its state follows the host only: recalling it sends a
// request and changes nothing here until the host reports.
class Scene : public QObject
{
    Q_OBJECT

public:
    Scene(SceneId id, const UserObjectId& numberAndName, int spaceId, QObject* parent = nullptr);

    SceneId id() const { return m_id; }
    // 0 marks the space's off scene.
    int number() const { return m_number; }
    const QString& name() const { return m_name; }
    SceneState state() const { return m_state; }
    int spaceId() const { return m_spaceId; }

    void activate();
    void setState(Touch::SceneState state);

signals:
    void activated();
    void stateChanged(Touch::SceneState state);

private:
    SceneId m_id = NO_ID;
    int32_t m_number = 0;
    QString m_name;
    SceneState m_state = Inactive;
    int32_t m_spaceId = -1;
};

} // namespace Touch
