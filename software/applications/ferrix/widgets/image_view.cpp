#include "widgets/image_view.h"

#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>

#include "widgets/style/zelvo_style.h"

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
    m_scaled = m_source.isNull() ? QPixmap()
                                 : m_source.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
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
        painter.drawPixmap((width() - m_scaled.width()) / 2, (height() - m_scaled.height()) / 2, m_scaled);
    } else if (!m_text.isEmpty()) {
        painter.setFont(ZelvoStyle::subtitleFont());
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }
}
