/*
 * Stacks the title above the content without margins and lets the content take the spare height;
 * focus given to the page goes straight to the content.
 */
#include "helpers/project_properties/titled_widget_page.h"

#include <QtWidgets/QBoxLayout>

#include "widgets/zelvo_header_label.h"

TitledWidgetPage::TitledWidgetPage(HelperWidget* helper, QWidget* content)
    : HelperPage(helper), m_title(new ZelvoTitleLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(content, 1);
    setFocusProxy(content);
}

TitledWidgetPage::~TitledWidgetPage() = default;

void TitledWidgetPage::setTitle(const QString& title)
{
    m_title->setText(title);
}
