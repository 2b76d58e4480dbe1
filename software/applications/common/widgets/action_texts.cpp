#include "widgets/action_texts.h"

#include <QtGui/QAction>
#include <QtCore/QVariant>
#include <QtGui/QKeySequence>

#include "korvel_widgets/painting/painting_utils.h"

namespace action_texts_detail {
// The action's own tool tip while it is off and its tool tip says why.
constexpr const char* OWN_TOOL_TIP = "korvelOwnToolTip";
} // namespace action_texts_detail

QString formatToolTipTable(const QString& title, const QKeySequence& shortcut, const QString& description)
{
    QString text = QStringLiteral("<table cellpadding = \"") + QString::number(Korvel::dpiScaled(4), 'g', 6) +
                   QStringLiteral("\">");
    text += QStringLiteral("<tr><td><b>") + title;
    if (!shortcut.isEmpty())
        text += QStringLiteral(" (") + shortcut.toString(QKeySequence::PortableText) + QStringLiteral(")");
    text += QStringLiteral("</b></td></tr>");
    if (!description.isEmpty())
        text += QStringLiteral("<tr><td>") + description + QStringLiteral("</td></tr>");
    text += QStringLiteral("</table>");
    return text;
}

void setActionTextAndToolTip(QAction* action, const QString& text, const QString& description)
{
    action->setText(text);
    if (text.endsWith(QStringLiteral("...")))
        action->setIconText(text);
    const QString toolTip = formatToolTipTable(text, action->shortcut(), description);
    if (action->property(action_texts_detail::OWN_TOOL_TIP).isValid())
        action->setProperty(action_texts_detail::OWN_TOOL_TIP, toolTip);
    else
        action->setToolTip(toolTip);
}

void setEnabledOrSayWhy(QAction* action, bool enabled, const QString& whyNot)
{
    using action_texts_detail::OWN_TOOL_TIP;
    action->setEnabled(enabled);
    const QVariant own = action->property(OWN_TOOL_TIP);
    if (enabled) {
        if (own.isValid()) {
            action->setToolTip(own.toString());
            action->setProperty(OWN_TOOL_TIP, QVariant());
        }
        return;
    }
    if (!own.isValid())
        action->setProperty(OWN_TOOL_TIP, action->toolTip());
    action->setToolTip(formatToolTipTable(action->text(), action->shortcut(), whyNot));
}
