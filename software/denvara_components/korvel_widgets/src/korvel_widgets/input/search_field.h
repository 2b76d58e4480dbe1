#pragma once

#include <QIcon>
#include <QLineEdit>
#include <QPixmap>

// The filter field with a search icon: Escape clears it, and Up and Down go to its owner so
// that a list below the field can be steered while the user types.
class SearchField : public QLineEdit
{
    Q_OBJECT

public:
    explicit SearchField(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    const QPixmap& icon() const { return m_icon; }

signals:
    void upPressed();
    void downPressed();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void loadIcon();
    int frameWidth() const;

    QPixmap m_icon;
    // The drawing the icon comes from, drawn afresh at the screen's pixel density.
    QIcon m_iconSource;
};
