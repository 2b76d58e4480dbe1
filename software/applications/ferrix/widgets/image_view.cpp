#include "widgets/image_view.h"

#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>

#include "appengine/style/zelvo_style.h"

ImageView::ImageView(QWidget* parent) : QWidget(parent) {}

void ImageView::setPixmap(const QPixmap& pixmap)
{
    m_source = pixmap;
    rescale(size());
    update();
}

void ImageView::setText(const QString& text)
{
    m_text = text;
    if (m_source.isNull())
        update();
}

QSize ImageView::minimumSizeHint() const
{
    return QSize(50, 50);
}

void ImageView::rescale(const QSize& size)
{
    if (m_source.isNull()) {
        m_scaled = QPixmap();
        return;
    }
    // Scaled to the screen's pixels, not to logical ones: at a scale above 1 a picture drawn
    // at a higher pixel ratio would otherwise shrink to a fraction of the view, and one
    // scaled to logical pixels would be blown up blurred.
    const qreal ratio = devicePixelRatioF();
    m_scaled = m_source.scaled(size * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_scaled.setDevicePixelRatio(ratio);
}

void ImageView::resizeEvent(QResizeEvent* event)
{
    rescale(event->size());
    QWidget::resizeEvent(event);
}

void ImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_scaled.isNull()) {
        const QSizeF shown = m_scaled.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), m_scaled);
    } else if (!m_text.isEmpty()) {
        painter.setFont(ZelvoStyle::subtitleFont());
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }
}
