#pragma once

#include <QtWidgets/QLabel>

// The line under an integration page's title that says why Commit is off. Shown or not, it
// keeps its room, so that the questions below it stay where they are when a typed value makes
// it vanish.
class IntegrationCommitNote : public QLabel
{
    Q_OBJECT

public:
    IntegrationCommitNote(const QString& objectName, QWidget* parent);

    // Shows the reason, or hides the note where there is none.
    void showReason(const QString& reason);
};
