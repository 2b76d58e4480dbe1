/*
 * Keeps one boolean and announces it: setting the held value again is silent, while toggling
 * always signals.
 */
#include "v1/qml_boolean.h"

namespace Touch::V1 {

QmlBoolean::QmlBoolean(QObject* parent)
    : QObject(parent)
{
}

void QmlBoolean::setValue(bool boolean)
{
    if (boolean == m_value)
        return;
    m_value = boolean;
    emit valueChanged(m_value);
}

void QmlBoolean::toggle()
{
    m_value = !m_value;
    emit valueChanged(m_value);
}

} // namespace Touch::V1
