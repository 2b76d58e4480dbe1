#pragma once

#include <QtCore/QObject>

class QCoreApplication;

// A click into a date or time edit selects the section under it (the hours, the minutes,
// the day), as Tab into the edit does, so that the digits typed next replace the section
// instead of being refused beside the digits it holds. A drag that selects text keeps its
// selection.
//
// The application object makes one and every QDateTimeEdit, QDateEdit and QTimeEdit of the
// program takes its clicks so, whoever made the edit: no page has to remember a call per
// edit. It watches the application's events and looks only at left-button releases.
class SectionSelectingClicks : public QObject
{
    Q_OBJECT

public:
    // Watches the application's events until it is destroyed; the application owns it.
    explicit SectionSelectingClicks(QCoreApplication* application);

    bool eventFilter(QObject* watched, QEvent* event) override;
};
