#include "widgets/util/helper/helper_module.h"

HelperModule::HelperModule(HelperWidget* helper) : QObject(helper), m_helper(helper) {}

HelperModule::~HelperModule() = default;

void HelperModule::registerPage(unsigned int kind, HelperPage* page)
{
    const HelperPageId id = m_helper->takeModulePageId();
    m_pageIds[kind] = id;
    m_helper->addPage(id, page);
}

std::optional<HelperPageId> HelperModule::pageId(unsigned int kind) const
{
    const auto it = m_pageIds.find(kind);
    if (it == m_pageIds.end())
        return std::nullopt;
    return it->second;
}

bool HelperModule::showPage(unsigned int kind)
{
    const auto id = pageId(kind);
    return id && m_helper->showPage(*id);
}

bool HelperModule::backToPage(unsigned int kind)
{
    const auto id = pageId(kind);
    return id && m_helper->backToPage(*id);
}

void HelperModule::showMessage(const QString& title, const QString& text, const QString& buttonText)
{
    HelperWidget::showMessage(m_helper, title, text, buttonText);
}
