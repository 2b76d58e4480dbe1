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
// aloud, beside the field, and the date before the typing stays; Tab then leaves the field.
//
// A value is taken, and said by its edit, only once it is whole: every section typed, Tab
// out of the field, Return, the focus leaving or a click anywhere else (a button that takes
// no focus reads the value typed). Qt's edit said the value of every key (an hour "1", then
// "19"; a year "2", then "20"), and whoever kept the two ends of a range in order moved the
// other end for each of them.
//
// The application object makes one and every QDateTimeEdit, QDateEdit and QTimeEdit of the
// program takes its clicks and keys so, whoever made the edit: no page has to remember a call
// per edit. It watches the application's events and looks only at left-button presses and
// releases, key presses and releases and the edits' focus leaving; an edit being destroyed
// (whose focus leaves from ~QWidget) it leaves alone.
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
    // The sections of a value typed by Qt's own typing, not yet taken.
    struct TypedSections;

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
    // A letter after the digits goes on by name ("25 Dec 2027"): the date typed so far is
    // shown but not said, and the whole date is said once Qt's own typing completes it.
    // False when the digits so far are refused.
    bool passTypedDateOn(QDateTimeEdit* edit);

    // The sections first to end - 1 of the edit typed, the keys the last of them holds.
    void noteTyped(QDateTimeEdit* edit, int first, int end, const QString& keys);
    // The value typed by Qt's own typing taken, as the edit takes it when its focus leaves.
    void takeTypedSections();

    std::unique_ptr<TypedDate> m_typed;
    std::unique_ptr<TypedSections> m_sections;
};
