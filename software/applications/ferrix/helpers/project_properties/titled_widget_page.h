#pragma once

#include "widgets/util/helper/helper_page.h"

class ZelvoTitleLabel;

// A helper page that is a title over one widget: the widget takes the rest of the page and
// the focus. The page sets the title's text on retranslate.
class TitledWidgetPage : public HelperPage
{
    Q_OBJECT

public:
    // The widget becomes the page's child.
    TitledWidgetPage(HelperWidget* helper, QWidget* content);
    ~TitledWidgetPage() override;

    ZelvoTitleLabel* titleLabel() const { return m_title; }

protected:
    void setTitle(const QString& title);

private:
    ZelvoTitleLabel* m_title;
};
