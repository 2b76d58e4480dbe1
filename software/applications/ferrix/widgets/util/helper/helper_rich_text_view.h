#pragma once

#include <QtWidgets/QTextBrowser>

#include "korvel_widgets/widgets/proxy_widget.h"

// The borderless, transparent text browser of the helper's document pages; links within
// the document scroll to their anchor, https links open in the system's browser and no
// other link is followed.
class HelperRichTextView : public ProxyWidget<QTextBrowser>
{
public:
    explicit HelperRichTextView(QWidget* parent = nullptr);

    QTextBrowser* browser() const { return widget(); }
};
