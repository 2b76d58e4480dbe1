#include "widgets/pane_placeholder.h"

#include <QLabel>
#include <QVBoxLayout>

#include "korvel_widgets/painting/painting_utils.h"

PanePlaceholder::PanePlaceholder(const QString& objectName, const QString& title, QWidget* parent)
    : QFrame(parent)
    , m_title(new QLabel(title, this))
    , m_preferredSize(qRound(Korvel::dpiScaled(240)), qRound(Korvel::dpiScaled(160)))
{
    setObjectName(objectName);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Plain);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setForegroundRole(QPalette::PlaceholderText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
}

void PanePlaceholder::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString PanePlaceholder::title() const
{
    return m_title->text();
}

void PanePlaceholder::setPreferredSize(const QSize& size)
{
    m_preferredSize = size;
    updateGeometry();
}
