#pragma once

#include <QtGlobal>

#include "widgets/overlay/zelvo_overlay_widget.h"

class QProgressBar;
class ZelvoHeaderLabel;

// The main window's progress display: a title, a text and a bar over the dimmed window,
// shown while an operation that reports progress runs. It takes the two reports of the
// window's progress handler and repaints at once, since the operation holds the event loop.
class ZelvoProgressOverlayWidget : public ZelvoOverlayWidget
{
    Q_OBJECT

public:
    explicit ZelvoProgressOverlayWidget(QWidget* host);

    // Shown while done < total (or both are 0: busy), hidden with its texts cleared when
    // done reaches total; a report with done above total changes nothing but the bar.
    // Counts beyond the bar's int range are scaled down, keeping their ratio.
    void setProgress(quint64 done, quint64 total);
    void setText(const QString& title, const QString& text);

    QString title() const;
    QString text() const;
    const QProgressBar* bar() const { return m_bar; }

    // The bar's (value, maximum) for a report: both as they are while the total fits an
    // int, otherwise both shifted right until the total fits.
    static std::pair<int, int> barRange(quint64 done, quint64 total);

private:
    ZelvoHeaderLabel* m_header;
    QProgressBar* m_bar;
};
