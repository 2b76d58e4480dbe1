#include "widgets/action_texts.h"

#include <QtGui/QAction>
#include <QtCore/QVariant>
#include <QtGui/QKeySequence>

#include "korvel_widgets/painting/painting_utils.h"

namespace action_texts_detail {
// The action's own tool tip while it is off and its tool tip says why.
constexpr const char* OWN_TOOL_TIP = "korvelOwnToolTip";
// Why it is off, while it is: a new text of the action says it again under the new title.
constexpr const char* WHY_OFF = "korvelWhyOff";
constexpr const char* WHY_WHEN_OFF = "korvelWhyWhenOff";

// The reason of sayWhyWhenOff, kept as a child of its action so that it goes with it.
class WhyWhenOff : public QObject
{
public:
    WhyWhenOff(QAction* action, std::function<QString()> whyNot) : QObject(action), whyNot(std::move(whyNot))
    {
        setObjectName(QLatin1String(WHY_WHEN_OFF));
    }
    std::function<QString()> whyNot;
};

WhyWhenOff* whyWhenOff(QAction* action)
{
    return static_cast<WhyWhenOff*>(
        action->findChild<QObject*>(QLatin1String(WHY_WHEN_OFF), Qt::FindDirectChildrenOnly));
}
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
    if (action->property(action_texts_detail::OWN_TOOL_TIP).isValid()) {
        action->setProperty(action_texts_detail::OWN_TOOL_TIP, toolTip);
        action->setToolTip(formatToolTipTable(text, action->shortcut(),
                                              action->property(action_texts_detail::WHY_OFF).toString()));
    } else {
        action->setToolTip(toolTip);
    }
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
            action->setProperty(action_texts_detail::WHY_OFF, QVariant());
        }
        return;
    }
    if (!own.isValid())
        action->setProperty(OWN_TOOL_TIP, action->toolTip());
    action->setProperty(action_texts_detail::WHY_OFF, whyNot);
    action->setToolTip(formatToolTipTable(action->text(), action->shortcut(), whyNot));
}

void sayWhyWhenOff(QAction* action, std::function<QString()> whyNot)
{
    using action_texts_detail::WhyWhenOff;
    if (WhyWhenOff* kept = action_texts_detail::whyWhenOff(action)) {
        kept->whyNot = std::move(whyNot);
    } else {
        auto* reason = new WhyWhenOff(action, std::move(whyNot));
        // Setting the same state again sends nothing, so the tip's update cannot loop.
        QObject::connect(action, &QAction::enabledChanged, reason,
                         [action, reason](bool enabled) { setEnabledOrSayWhy(action, enabled, reason->whyNot()); });
    }
    sayWhyAgain(action);
}

void sayWhyAgain(QAction* action)
{
    if (action_texts_detail::WhyWhenOff* reason = action_texts_detail::whyWhenOff(action); reason && !action->isEnabled())
        setEnabledOrSayWhy(action, false, reason->whyNot());
}

void ownToolTipWasSet(QAction* action)
{
    if (!action->isEnabled())
        action->setProperty(action_texts_detail::OWN_TOOL_TIP, QVariant());
    sayWhyAgain(action);
}
