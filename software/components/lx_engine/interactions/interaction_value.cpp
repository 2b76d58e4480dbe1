#include "interactions/interaction_value.h"

#include "os/log_message.h"

namespace interaction_value_detail {

// Interaction explanations: category 4, severity 2 (Normal).
constexpr unsigned kInteractionLogCategory = 4;
constexpr int kInteractionLogSeverity = 2;

} // namespace interaction_value_detail

void appendExplanation(QStringList& explanation, const QString& text)
{
    if (text.isEmpty())
        return;
    explanation.append(text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.'));
}

void appendExplanations(QStringList& explanation, const QStringList& other)
{
    explanation.append(other);
}

void flushExplanation(QStringList& explanation)
{
    using namespace interaction_value_detail;
    if (explanation.isEmpty())
        return;
    const QByteArray line = explanation.join(QLatin1Char(' ')).toUtf8();
    logMessage(kInteractionLogCategory, kInteractionLogSeverity, "%s", line.constData());
    explanation.clear();
}
