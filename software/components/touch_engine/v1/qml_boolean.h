#pragma once

#include <QtCore/QObject>

namespace Touch::V1 {

// A shared boolean a theme creates (QML type "Boolean"), false at first.
class QmlBoolean : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool value READ value WRITE setValue NOTIFY valueChanged)

public:
    explicit QmlBoolean(QObject* parent = nullptr);

    bool value() const { return m_value; }
    // Announces only a change.
    Q_INVOKABLE void setValue(bool boolean);
    // Always announces the new value.
    Q_INVOKABLE void toggle();

signals:
    void valueChanged(bool value);

private:
    bool m_value = false;
};

} // namespace Touch::V1
