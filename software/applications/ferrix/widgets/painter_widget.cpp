#include "widgets/painter_widget.h"

#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

PainterWidget::PainterWidget(QWidget* parent) : QWidget(parent), m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("painterWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
}

int PainterWidget::addPage(QWidget* page)
{
    return m_pages->addWidget(page);
}

void PainterWidget::showFirstPage()
{
    if (m_pages->count() > 0)
        m_pages->setCurrentIndex(0);
}
