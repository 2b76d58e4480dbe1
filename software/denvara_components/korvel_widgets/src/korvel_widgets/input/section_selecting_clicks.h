#pragma once

#include <QtCore/QObject>

class QCoreApplication;

// A click into a date or time edit selects the section under it (the hours, the minutes,
// the day), as Tab into the edit does, so that the digits typed next replace the section
// instead of being refused beside the digits it holds. A drag that selects text keeps its
// selection.
//
// So too for a whole value typed: a digit or letter typed over a selection of more than one
// section (all of it selected), or at the start of a section with nothing selected (after
// Home), goes into that section, which Qt's edit refused as it would not fit the format; the
// separator typed after a section the edit has already left for the next one is passed
// over. "16:02:45" typed over a selected time is then the time typed.
//
// The application object makes one and every QDateTimeEdit, QDateEdit and QTimeEdit of the
// program takes its clicks and keys so, whoever made the edit: no page has to remember a call
// per edit. It watches the application's events and looks only at left-button releases and
// key presses.
class SectionSelectingClicks : public QObject
{
    Q_OBJECT

public:
    // Watches the application's events until it is destroyed; the application owns it.
    explicit SectionSelectingClicks(QCoreApplication* application);

    bool eventFilter(QObject* watched, QEvent* event) override;
};
