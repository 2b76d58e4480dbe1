#include "widgets/overlay/zelvo_progress_overlay_widget.h"

#include <algorithm>
#include <bit>
#include <limits>

#include <QProgressBar>
#include <QVBoxLayout>

#include "widgets/zelvo_header_label.h"

ZelvoProgressOverlayWidget::ZelvoProgressOverlayWidget(QWidget* host)
    : ZelvoOverlayWidget(host), m_header(new ZelvoHeaderLabel), m_bar(new QProgressBar)
{
    setObjectName(QStringLiteral("progressOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_header->setHideWhenEmpty(ZelvoHeaderLabel::HideEmptySubtitle, true);
    m_bar->setTextVisible(false);
    // The texts and the bar lie on a filled ground of the frame's own colour, inside its
    // rounded border: a report repaints them at once, and over an opaque ground that repaint
    // stops there instead of painting the dimmed window beneath again at every step.
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    content->setBackgroundRole(QPalette::Window);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(m_header);
    contentLayout->addWidget(m_bar);
    auto* layout = new QVBoxLayout(frame());
    layout->addWidget(content);
    hide();
}

std::pair<int, int> ZelvoProgressOverlayWidget::barRange(quint64 done, quint64 total)
{
    constexpr quint64 intMax = quint64(std::numeric_limits<int>::max());
    // A plain cast would wrap large counts to negative or tiny values; shifting both by
    // the same amount keeps their ratio and keeps done == total at the end of the bar.
    const int shift = total > intMax ? std::bit_width(total) - std::bit_width(intMax) : 0;
    return {int(std::min(done >> shift, intMax)), int(total >> shift)};
}

void ZelvoProgressOverlayWidget::setProgress(quint64 done, quint64 total)
{
    const auto [value, maximum] = barRange(done, total);
    m_bar->setMaximum(maximum);
    m_bar->setValue(value);
    if ((done == 0 && total == 0) || done < total) {
        if (!isVisible()) {
            show();
            setFocus(Qt::OtherFocusReason);
            raise();
            repaint();
        }
    } else if (done == total && isVisibleTo(parentWidget())) {
        hide();
        m_header->setTitle(QString());
        m_header->setSubtitle(QString());
        m_header->repaint();
    }
}

void ZelvoProgressOverlayWidget::setText(const QString& title, const QString& text)
{
    // The handler passes its texts on again before each step once they were held back;
    // repainting the unchanged header at every step of an open would only cost time.
    if (title == this->title() && text == this->text())
        return;
    m_header->setTitle(title);
    m_header->setSubtitle(text);
    m_header->repaint();
}

QString ZelvoProgressOverlayWidget::title() const
{
    return m_header->titleLabel()->text();
}

QString ZelvoProgressOverlayWidget::text() const
{
    return m_header->subtitleLabel()->text();
}
