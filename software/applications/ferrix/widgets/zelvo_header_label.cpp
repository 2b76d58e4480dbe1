#include "widgets/zelvo_header_label.h"

#include <QtWidgets/QVBoxLayout>

#include "appengine/style/zelvo_style.h"

ZelvoTitleLabel::ZelvoTitleLabel(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setFont(ZelvoStyle::titleFont());
}

ZelvoSubtitleLabel::ZelvoSubtitleLabel(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setFont(ZelvoStyle::subtitleFont());
}

ZelvoHeaderLabel::ZelvoHeaderLabel(QWidget* parent)
    : QWidget(parent), m_title(new ZelvoTitleLabel), m_subtitle(new ZelvoSubtitleLabel)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
}

void ZelvoHeaderLabel::setTitle(const QString& title)
{
    m_title->setText(title);
    updateVisibility();
}

void ZelvoHeaderLabel::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    updateVisibility();
}

void ZelvoHeaderLabel::setHideWhenEmpty(int flags, bool on)
{
    m_hideWhenEmpty = (on ? flags : 0) | (m_hideWhenEmpty & ~flags);
    updateVisibility();
}

void ZelvoHeaderLabel::updateVisibility()
{
    // setVisible(true) would show a label of a header that is not shown yet as a window of
    // its own; showing is left to the header's own show.
    m_title->setHidden(m_title->text().isEmpty() && (m_hideWhenEmpty & HideEmptyTitle));
    m_subtitle->setHidden(m_subtitle->text().isEmpty() && (m_hideWhenEmpty & HideEmptySubtitle));
}
