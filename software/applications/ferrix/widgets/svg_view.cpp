/*
 * Renders the drawing into a pixmap when the file or the widget's size changes, so that paintEvent
 * only has to centre the finished picture. A failed load clears the pixmap, and an empty pixmap
 * paints nothing.
 */
#include "widgets/svg_view.h"

#include <cmath>

#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

SvgView::SvgView(QWidget* parent) : QWidget(parent), m_renderer(new QSvgRenderer(this)) {}

SvgView::~SvgView() = default;

void SvgView::setFile(const QString& path)
{
    if (m_renderer->load(path))
        render();
    else
        m_pixmap = QPixmap();
    updateGeometry();
    update();
}

QSize SvgView::fittedSize(const QSize& drawing, const QSize& widget)
{
    if (!drawing.isValid() || drawing.isEmpty() || widget.height() <= 0)
        return {};
    const double w = drawing.width();
    const double h = drawing.height();
    // The side that runs out first sets the scale. A drawing of 200 by 100 in a widget of 100 by
    // 100 takes the width, 100 / 200 = 0.5, and becomes 100 by 50.
    const double scale = w / h < double(widget.width()) / widget.height() ? widget.height() / h : widget.width() / w;
    return QSize(int(std::lround(w * scale)), int(std::lround(h * scale)));
}

void SvgView::render()
{
    if (!m_renderer->isValid())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize fitted = fittedSize(m_renderer->defaultSize(), size());
    if (!fitted.isValid() || fitted.isEmpty()) {
        m_pixmap = QPixmap();
        return;
    }
    // The pixmap is sized in device pixels: 100 by 50 at a ratio of 2 needs 200 by 100. paintEvent
    // divides by the ratio to get back to widget units.
    QPixmap pixmap(QSize(int(std::lround(fitted.width() * ratio)), int(std::lround(fitted.height() * ratio))));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    m_renderer->render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    m_pixmap = pixmap;
}

void SvgView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    render();
}

void SvgView::paintEvent(QPaintEvent*)
{
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    const qreal ratio = m_pixmap.devicePixelRatio();
    const double pw = m_pixmap.width() / ratio;
    const double ph = m_pixmap.height() / ratio;
    // An empty source rectangle stands for the whole pixmap.
    painter.drawPixmap(QRectF((width() - pw) / 2, (height() - ph) / 2, pw, ph), m_pixmap, QRectF());
}
