/*
 * Covers the parent widget with a translucent shade and a centred progress panel while an
 * operation reports its progress. setProgress alone decides when the overlay appears and goes, and
 * an event filter on the parent keeps it the parent's size. Painting is forced with repaint
 * because the reporting code may not return to the event loop.
 */
#include "widgets/progress_overlay_placeholder.h"

#include <limits>

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include "korvel_widgets/painting/painting_utils.h"

namespace {

// Values beyond the int range stop at its maximum, as QProgressBar counts in int; setProgress
// still compares the full 64-bit values.
int clampedToInt(quint64 value)
{
    return int(std::min<quint64>(value, quint64(std::numeric_limits<int>::max())));
}

} // namespace

ProgressOverlayPlaceholder::ProgressOverlayPlaceholder(QWidget* parent)
    : QWidget(parent), m_panel(new QWidget(this)), m_title(new QLabel(m_panel)), m_text(new QLabel(m_panel)),
      m_bar(new QProgressBar(m_panel))
{
    setObjectName(QStringLiteral("progressOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    m_panel->setAutoFillBackground(true);
    m_panel->setBackgroundRole(QPalette::Window);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    m_title->setFont(titleFont);
    m_text->setWordWrap(true);
    m_bar->setTextVisible(false);

    auto* panelLayout = new QVBoxLayout(m_panel);
    const int margin = qRound(Korvel::dpiScaled(16));
    panelLayout->setContentsMargins(margin, margin, margin, margin);
    panelLayout->addWidget(m_title);
    panelLayout->addWidget(m_text);
    panelLayout->addWidget(m_bar);
    m_panel->setMinimumWidth(qRound(Korvel::dpiScaled(360)));

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(m_panel, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // The parent must not be null. Its resize events arrive in eventFilter.
    parent->installEventFilter(this);
    hide();
}

void ProgressOverlayPlaceholder::setProgress(quint64 done, quint64 total)
{
    // A count beyond the total is ignored altogether and leaves the bar and the visibility as they
    // were.
    if (done > total)
        return;
    m_bar->setMaximum(clampedToInt(total));
    m_bar->setValue(clampedToInt(done));
    // 0 of 0 means the total is not known yet: the overlay shows, and a maximum of 0 makes the bar
    // a busy indicator. 3 of 10 shows it too, while 10 of 10 hides it.
    if ((done == 0 && total == 0) || done < total) {
        if (!isVisible()) {
            coverParent();
            show();
            // Takes the keyboard focus away from the widgets underneath.
            setFocus(Qt::OtherFocusReason);
            raise();
            repaint();
        }
        return;
    }
    // Unlike isVisible, this also holds while the parent itself is hidden, so the overlay does not
    // come back with it. The texts are cleared after hiding, which spares a repaint of the empty
    // panel.
    if (isVisibleTo(parentWidget())) {
        hide();
        setText(QString(), QString());
    }
}

void ProgressOverlayPlaceholder::setText(const QString& title, const QString& text)
{
    m_title->setText(title);
    m_text->setText(text);
    m_text->setVisible(!text.isEmpty());
    // The operation reporting progress holds the event loop; paint now or never.
    if (isVisible())
        m_panel->repaint();
}

QString ProgressOverlayPlaceholder::title() const
{
    return m_title->text();
}

QString ProgressOverlayPlaceholder::text() const
{
    return m_text->text();
}

bool ProgressOverlayPlaceholder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        coverParent();
    // The resize is only observed and still reaches the parent.
    return QWidget::eventFilter(watched, event);
}

void ProgressOverlayPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor shade = palette().color(QPalette::Shadow);
    shade.setAlpha(96);
    painter.fillRect(rect(), shade);
}

void ProgressOverlayPlaceholder::coverParent()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
}
