#include "helpers/configure_integrations/integration_commit_note.h"

#include "korvel_widgets/painting/painting_utils.h"

IntegrationCommitNote::IntegrationCommitNote(const QString& objectName, QWidget* parent) : QLabel(parent)
{
    setObjectName(objectName);
    setWordWrap(true);
    // Apart from the questions below it, which it is not one of.
    setContentsMargins(0, 0, 0, int(Korvel::dpiScaled(10)));
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    hide();
}

void IntegrationCommitNote::showReason(const QString& reason)
{
    // A hidden note keeps its last words, so the room it keeps is the room it took.
    if (!reason.isEmpty())
        setText(reason);
    setVisible(!reason.isEmpty());
}
