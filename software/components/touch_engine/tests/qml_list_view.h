#pragma once

#include <memory>

#include <QtCore/QCoreApplication>
#include <QtCore/QIdentityProxyModel>
#include <QtCore/QStringList>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>

namespace touch_engine_test {

// Names the roles of a model that names none, as the QML layer over it will.
class RoleNamesProxy : public QIdentityProxyModel
{
public:
    RoleNamesProxy(QAbstractItemModel* source, QHash<int, QByteArray> names)
        : m_names(std::move(names))
    {
        setSourceModel(source);
    }
    QHash<int, QByteArray> roleNames() const override { return m_names; }

private:
    QHash<int, QByteArray> m_names;
};

// A ListView over a model in an offscreen window, each delegate a Text whose text is the
// given QML expression over the roles, read by name as a theme reads them.
class QmlListView
{
public:
    QmlListView(QAbstractItemModel* model, const QString& delegateText)
    {
        m_view.rootContext()->setContextProperty(QStringLiteral("testModel"), model);
        const QString qml = QStringLiteral("import QtQuick\n"
                                           "ListView { width: 300; height: 2000; model: testModel\n"
                                           "  delegate: Text { height: 20; text: %1 } }\n")
                                .arg(delegateText);
        QQmlComponent component(m_view.engine());
        component.setData(qml.toUtf8(), QUrl());
        m_list.reset(qobject_cast<QQuickItem*>(component.create(m_view.rootContext())));
        m_errors = component.errorString();
        if (m_list) {
            m_list->setParentItem(m_view.contentItem());
            m_view.resize(300, 2000);
            m_view.show();
        }
    }

    bool isValid() const { return m_list != nullptr; }
    const QString& errors() const { return m_errors; }

    // The delegates' texts in list order, once the view has laid itself out.
    QStringList texts()
    {
        QCoreApplication::processEvents();
        QMetaObject::invokeMethod(m_list.get(), "forceLayout");
        QStringList result;
        const int count = m_list->property("count").toInt();
        for (int row = 0; row < count; ++row) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(m_list.get(), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, row));
            result << (item ? item->property("text").toString() : QStringLiteral("<none>"));
        }
        return result;
    }

private:
    QQuickView m_view;
    std::unique_ptr<QQuickItem> m_list;
    QString m_errors;
};

} // namespace touch_engine_test
