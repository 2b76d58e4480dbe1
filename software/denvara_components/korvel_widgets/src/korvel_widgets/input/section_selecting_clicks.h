#pragma once

#include <memory>

#include <QtCore/QObject>

class QCoreApplication;
class QDateTimeEdit;
class QKeyEvent;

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
// A date typed in digits is read here whole, in the order the edit shows its day, month and
// year, with separators or without them ("25/12/2027", "25.12.2027", "25122027"): Qt's edit
// took a digit typed into a month shown by name for the month of that one digit, a four-digit
// year into a year shown with two digits as its first two, and passed the rest on into other
// sections, so that "25/12/2027" stood as 25 Jan 2027 without a word. A date that is none
// (31/02/2027, month 13) or that the edit does not take (outside its range) is refused
// aloud, under the field, and the date before the typing stays.
//
// The application object makes one and every QDateTimeEdit, QDateEdit and QTimeEdit of the
// program takes its clicks and keys so, whoever made the edit: no page has to remember a call
// per edit. It watches the application's events and looks only at left-button presses and
// releases, key presses and the edits' focus leaving.
class SectionSelectingClicks : public QObject
{
    Q_OBJECT

public:
    // Watches the application's events until it is destroyed; the application owns it.
    explicit SectionSelectingClicks(QCoreApplication* application);
    ~SectionSelectingClicks() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // A date typed in digits, being read.
    struct TypedDate;

private:
    // True when the key was a key of a date typed in digits, taken here.
    bool typeDate(QDateTimeEdit* edit, const QKeyEvent& key);
    // The date typed refused aloud: the date before it shown again.
    void refuseTypedDate(const QString& why);
    // The date typed taken, once it is whole; false when it is refused.
    bool takeTypedDate();
    // Ends the date being typed (another key, a click, the focus gone), taking it or
    // refusing it; false when it was refused.
    bool endTypedDate();

    std::unique_ptr<TypedDate> m_typed;
};
