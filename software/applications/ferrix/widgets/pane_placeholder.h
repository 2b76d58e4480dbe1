#pragma once

#include <QFrame>

class QLabel;

// Stands in a pane's place in the main window until the pane itself is built: a framed
// area that says which pane belongs there, so the layout, splitters and visibility toggles
// work and can be tried with their final geometry.
class PanePlaceholder : public QFrame
{
    Q_OBJECT

public:
    PanePlaceholder(const QString& objectName, const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;

    QSize sizeHint() const override { return m_preferredSize; }
    void setPreferredSize(const QSize& size);

private:
    QLabel* m_title;
    QSize m_preferredSize;
};
