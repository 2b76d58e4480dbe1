#pragma once

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class QSvgRenderer;

// An SVG drawing fitted into the widget, keeping its proportions, and rendered at the
// screen's pixel ratio so that it stays crisp.
class SvgView : public QWidget
{
public:
    explicit SvgView(QWidget* parent = nullptr);
    ~SvgView() override;

    // A file that does not load leaves the view empty.
    void setFile(const QString& path);

    const QPixmap& pixmap() const { return m_pixmap; }
    // The drawing's size fitted into the widget's; invalid when there is nothing to fit.
    static QSize fittedSize(const QSize& drawing, const QSize& widget);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();

    QSvgRenderer* m_renderer;
    QPixmap m_pixmap;
};
