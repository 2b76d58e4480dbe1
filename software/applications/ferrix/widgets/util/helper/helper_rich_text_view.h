#pragma once

#include <QtWidgets/QTextBrowser>

#include "korvel_widgets/widgets/proxy_widget.h"

// The borderless, transparent text browser of the helper's document pages; links outside
// the document open in the system's browser.
class HelperRichTextView : public ProxyWidget<QTextBrowser>
{
public:
    explicit HelperRichTextView(QWidget* parent = nullptr);

    QTextBrowser* browser() const { return widget(); }
};
