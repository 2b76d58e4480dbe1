#include "widgets/action_texts.h"

#include <QtGui/QAction>
#include <QtGui/QKeySequence>

#include "korvel_widgets/painting/painting_utils.h"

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
    action->setToolTip(formatToolTipTable(text, action->shortcut(), description));
}
