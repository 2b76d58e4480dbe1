#pragma once

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

// A picture scaled to fit, keeping its proportions, and centred; without one, a placeholder
// text in its place.
class ImageView : public QWidget
{
public:
    explicit ImageView(QWidget* parent = nullptr);

    void setPixmap(const QPixmap& pixmap);
    void setText(const QString& text);

    const QPixmap& scaledPixmap() const { return m_scaled; }
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rescale(const QSize& size);

    QPixmap m_source;
    QPixmap m_scaled;
    QString m_text;
};
