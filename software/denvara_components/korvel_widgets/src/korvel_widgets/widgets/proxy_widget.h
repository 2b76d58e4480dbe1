#pragma once

#include <QEvent>
#include <QResizeEvent>
#include <QWidget>

// A widget that stands for one inner widget of class T: the inner widget always covers
// it, and its size hints are the inner widget's, so layouts treat the pair as one.
template <class T>
class ProxyWidget : public QWidget
{
public:
    explicit ProxyWidget(QWidget* parent = nullptr) : QWidget(parent), m_widget(new T(this)) {}

    T* widget() const { return m_widget; }

    QSize sizeHint() const override { return m_widget->sizeHint(); }
    QSize minimumSizeHint() const override { return m_widget->minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        m_widget->resize(event->size());
        QWidget::resizeEvent(event);
    }

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QWidget::event(event);
    }

private:
    T* m_widget;
};
