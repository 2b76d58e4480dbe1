#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The main window's progress display until the overlay widgets are built: a panel over
// the whole window with a title, a text and a bar, shown while an operation that reports
// progress runs. It takes the two reports of the window's progress handler.
class ProgressOverlayPlaceholder : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressOverlayPlaceholder(QWidget* parent);

    // Shown while done < total (or both are 0: busy), hidden when done reaches total; a
    // report with done above total is ignored.
    void setProgress(quint64 done, quint64 total);
    void setText(const QString& title, const QString& text);

    QString title() const;
    QString text() const;
    const QProgressBar* bar() const { return m_bar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void coverParent();

    QWidget* m_panel;
    QLabel* m_title;
    QLabel* m_text;
    QProgressBar* m_bar;
};
