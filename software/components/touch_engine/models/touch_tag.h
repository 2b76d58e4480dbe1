#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include "stations/touch_types.h"

namespace Touch {

// One tag of a tag set. Its active flag follows the active tag lookup; a theme asks for
// activation through activateRequested().
class Tag : public QObject
{
    Q_OBJECT

public:
    Tag(TagId id, const QString& name, int32_t order, QObject* parent = nullptr)
        : QObject(parent)
        , m_id(id)
        , m_name(name)
        , m_order(order)
    {
    }

    TagId id() const { return m_id; }
    const QString& name() const { return m_name; }
    // Sorts the tag within its tag set.
    int32_t order() const { return m_order; }
    bool isActive() const { return m_active; }
    // Emits activeChanged() when the flag changes.
    void setActive(bool active)
    {
        if (active == m_active)
            return;
        m_active = active;
        emit activeChanged();
    }

signals:
    void activeChanged();
    void activateRequested();

private:
    TagId m_id;
    QString m_name;
    int32_t m_order;
    bool m_active = false;
};

} // namespace Touch
