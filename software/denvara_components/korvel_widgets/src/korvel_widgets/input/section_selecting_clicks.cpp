#include "korvel_widgets/input/section_selecting_clicks.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolTip>

namespace section_selecting_clicks_detail {

// The date or time edit's own line edit, the one that holds its text.
QLineEdit* lineOf(const QDateTimeEdit* edit)
{
    return edit->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

// Whether the selection is the whole of the edit's current section, as a click, Tab or the
// edit's own move to the next section leaves it.
bool selectsCurrentSection(const QDateTimeEdit* edit, const QLineEdit* line)
{
    return line->hasSelectedText() && line->selectedText() == edit->sectionText(edit->currentSection());
}

// True when the key was taken care of here (the separator passed over); false lets the edit
// have it, in the section selected here when it needed one. The edit's cursor is moved only
// where no section is being typed into: moving it off a section interprets what it holds.
bool typeIntoSection(QDateTimeEdit* edit, const QKeyEvent& key)
{
    const QString typed = key.text();
    if (edit->isReadOnly() || typed.size() != 1 || !typed.at(0).isPrint()
        || (key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        return false;
    QLineEdit* line = lineOf(edit);
    if (!line || edit->sectionCount() < 2)
        return false;
    const QString text = line->text();
    if (!typed.at(0).isLetterOrNumber()) {
        // The separator before a section that the edit moved on to by itself, once the
        // section before it was full: typed as the user reads the value, it is passed over.
        const int start = line->selectionStart();
        return selectsCurrentSection(edit, line) && edit->currentSectionIndex() > 0 && start > 0
               && text.mid(start - 1, 1) == typed;
    }
    if (line->hasSelectedText()) {
        if (selectsCurrentSection(edit, line))
            return false;
        // Over several sections (all of it selected): into the first of them.
        line->setCursorPosition(line->selectionStart());
        edit->setSelectedSection(edit->currentSection());
        return false;
    }
    // At the start of a section (after Home, or the separator before it): into that section.
    const int at = line->cursorPosition();
    if (at < text.size() && text.at(at).isLetterOrNumber() && (at == 0 || !text.at(at - 1).isLetterOrNumber()))
        edit->setSelectedSection(edit->currentSection());
    return false;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("SectionSelectingClicks", text);
}

using Section = QDateTimeEdit::Section;

bool isDateSection(Section section)
{
    return section == QDateTimeEdit::DaySection || section == QDateTimeEdit::MonthSection
        || section == QDateTimeEdit::YearSection;
}

// Keys that change what other keys type and type nothing themselves.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

// Whether the edit's date sections can be typed in digits: a day shown by its name ("Mon")
// is no number.
bool takesDigitDates(const QDateTimeEdit* edit)
{
    return !edit->displayFormat().contains(QLatin1String("ddd"));
}

// Past the last of the date sections that follow one another from `first`.
int endOfDateSections(const QDateTimeEdit* edit, int first)
{
    int end = first;
    while (end < edit->sectionCount() && isDateSection(edit->sectionAt(end)))
        ++end;
    return end;
}

// What the keys typed so far say, read section by section from the one the typing began in.
struct ReadDate
{
    std::optional<int> day;
    std::optional<int> month;
    std::optional<int> year;
    // The section the next key goes into; the end of the date sections once all are read.
    int section = 0;
    // The digits typed into that section so far.
    QString pending;
    // Why the keys are no date, once they are not.
    QString refusal;
};

// Whether the digits fill the section: no digit more could follow them in it (a day of 4 to
// 9, a month of 2 to 9, two digits, a year of four).
bool fillsSection(Section section, const QString& digits)
{
    const int first = digits.at(0).digitValue();
    switch (section) {
    case QDateTimeEdit::DaySection: return digits.size() >= 2 || first >= 4;
    case QDateTimeEdit::MonthSection: return digits.size() >= 2 || first >= 2;
    default: return digits.size() >= 4;
    }
}

// The section's digits taken as its value; false, with the refusal, for a value it cannot
// have. A year of one or two digits is one of the century of the date shown before the typing.
bool takeSection(ReadDate& read, Section section, const QString& digits, int century)
{
    const int value = digits.toInt();
    switch (section) {
    case QDateTimeEdit::DaySection:
        if (value < 1 || value > 31) {
            read.refusal = tr("There is no day %1 in a month.").arg(digits);
            return false;
        }
        read.day = value;
        return true;
    case QDateTimeEdit::MonthSection:
        if (value < 1 || value > 12) {
            read.refusal = tr("There is no month %1: a month is a number from 1 to 12.").arg(digits);
            return false;
        }
        read.month = value;
        return true;
    default:
        if (digits.size() == 3) {
            read.refusal = tr("A year has two or four digits.");
            return false;
        }
        read.year = digits.size() == 4 ? value : century + value;
        return true;
    }
}

// The most digits a section holds.
int widthOf(Section section)
{
    return section == QDateTimeEdit::YearSection ? 4 : 2;
}

// The keys typed into the edit from section `first` on, read in the order the edit shows
// its sections. Digits typed without separators fill the sections one after another
// ("25122027", "5122027"). Where the user types separators, the digits between two are one
// section when one section holds them: "25/12/2027" typed month first is month 25, not
// February 5. `ended`: the typing is over, and the digits of the last section typed are its
// value.
ReadDate readTypedDate(const QDateTimeEdit* edit, int first, const QString& typed, int century, bool ended)
{
    ReadDate read;
    read.section = first;
    const int end = endOfDateSections(edit, first);
    const auto take = [&](const QString& digits) {
        if (!takeSection(read, edit->sectionAt(read.section), digits, century))
            return false;
        read.pending.clear();
        ++read.section;
        return true;
    };
    const bool separated = std::any_of(typed.begin(), typed.end(), [](QChar key) { return !key.isDigit(); });
    qsizetype at = 0;
    while (at < typed.size() && read.section < end) {
        qsizetype after = at;
        while (after < typed.size() && typed.at(after).isDigit())
            ++after;
        const QString chunk = typed.mid(at, after - at);
        const bool closed = after < typed.size();
        at = after;
        while (at < typed.size() && !typed.at(at).isDigit())
            ++at;
        if (chunk.isEmpty())
            continue;
        const bool whole = closed || ended;
        if (separated && whole && chunk.size() <= widthOf(edit->sectionAt(read.section))) {
            if (!take(chunk))
                return read;
            continue;
        }
        for (const QChar digit : chunk) {
            if (read.section >= end)
                break;
            read.pending += digit;
            if (fillsSection(edit->sectionAt(read.section), read.pending) && !take(read.pending))
                return read;
        }
        if (whole && !read.pending.isEmpty() && read.section < end && !take(read.pending))
            return read;
    }
    return read;
}

// The date that `before` becomes with the sections read; invalid when it is no date.
QDate dateOf(const ReadDate& read, const QDate& before)
{
    return QDate(read.year.value_or(before.year()), read.month.value_or(before.month()),
                 read.day.value_or(before.day()));
}

// An example of a date as the edit takes it typed: its order and its separator.
QString exampleOf(const QDateTimeEdit* edit)
{
    QString separator = QStringLiteral("/");
    const QString text = edit->text();
    bool afterSection = false;
    for (const QChar character : text) {
        if (character.isLetterOrNumber()) {
            afterSection = true;
        } else if (afterSection) {
            separator = character;
            break;
        }
    }
    QStringList parts;
    for (int index = 0; index < edit->sectionCount(); ++index) {
        switch (edit->sectionAt(index)) {
        case QDateTimeEdit::DaySection: parts << QStringLiteral("25"); break;
        case QDateTimeEdit::MonthSection: parts << QStringLiteral("12"); break;
        case QDateTimeEdit::YearSection: parts << QStringLiteral("2027"); break;
        default: break;
        }
    }
    return tr("Type a date in digits as %1 or %2.").arg(parts.join(separator), parts.join(QString()));
}

// Why a date read whole is not taken: it is no date, or one the edit does not take.
QString refusalOf(const QDateTimeEdit* edit, const ReadDate& read, const QDate& before)
{
    if (!read.refusal.isEmpty())
        return read.refusal;
    const QDate date = dateOf(read, before);
    const int year = read.year.value_or(before.year());
    const int month = read.month.value_or(before.month());
    const QDate first(year, month, 1);
    if (!date.isValid() && first.isValid())
        return tr("%1 %2 has %3 days.")
            .arg(edit->locale().standaloneMonthName(month), QString::number(year))
            .arg(first.daysInMonth());
    if (!date.isValid() || date < edit->minimumDate() || date > edit->maximumDate())
        return tr("This field takes dates from %1 to %2.")
            .arg(edit->locale().toString(edit->minimumDate(), QLocale::ShortFormat),
                 edit->locale().toString(edit->maximumDate(), QLocale::ShortFormat));
    return QString();
}

// The tip QToolTip shows now; none when it shows none.
QWidget* shownTip()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("qtooltip_label") && top->isVisible())
            return top;
    }
    return nullptr;
}

// Said beside the field, and said again once the focus has moved on when the move took the
// tip away (the widget the focus goes to hides every tip as it takes it). Under the field the
// tip lay over the label and the field that come next, the ones the user goes on to. It lies
// right of the field, at its height, where it hides neither them nor the date typed; where
// the screen leaves no room there (a field as wide as its column), over the empty end of the
// field after the text shown; where the tip is taller than the field or there is no room for
// that either, above the field, over its own label. QToolTip places a tip below and right of
// the point it is given, as for a pointer: the tip shown is moved to its place.
void placeBeside(const QDateTimeEdit* field, QWidget* tip)
{
    const QScreen* screen = field->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QSize size = tip->size();
    const QLineEdit* line = lineOf(field);
    const int textStart = line ? line->x() : 0;
    const int textEnd = line ? textStart + QFontMetrics(line->font()).horizontalAdvance(field->text()) + 16 : 0;
    const bool asTallAsTheField = size.height() <= field->height() + 4;
    const QPoint beside[] = {field->mapToGlobal(QPoint(field->width() + 4, (field->height() - size.height()) / 2)),
                             field->mapToGlobal(QPoint(textEnd, (field->height() - size.height()) / 2))};
    for (const QPoint& at : beside) {
        if (asTallAsTheField && room.contains(QRect(at, size))) {
            tip->move(at);
            return;
        }
    }
    const QPoint above = field->mapToGlobal(QPoint(textStart, -size.height() - 2));
    if (room.contains(QRect(above, size)))
        tip->move(above);
}

void sayBeside(QDateTimeEdit* edit, const QString& text)
{
    const QPointer<QDateTimeEdit> field(edit);
    const auto say = [field, text] {
        if (!field || !field->isVisible())
            return;
        QToolTip::showText(field->mapToGlobal(QPoint(field->width(), 0)), text, field);
        if (QWidget* tip = shownTip())
            placeBeside(field, tip);
    };
    say();
    QTimer::singleShot(0, edit, [say, text] {
        if (!QToolTip::isVisible() || QToolTip::text() == text)
            say();
    });
}

void selectSection(QDateTimeEdit* edit, int index)
{
    edit->setCurrentSectionIndex(index);
    edit->setSelectedSection(edit->sectionAt(index));
}

// The date shown while it is typed: the sections read, and the digits of the one being typed
// where they make a value already; a day past the end of the month shown stands at its end
// until the month is typed.
QDate shownWhileTyped(const QDateTimeEdit* edit, ReadDate read, const QDate& before, int century)
{
    const Section section = read.section < edit->sectionCount() ? edit->sectionAt(read.section) : Section::NoSection;
    const bool yearSoFar = section != QDateTimeEdit::YearSection || read.pending.size() == 2;
    if (!read.pending.isEmpty() && isDateSection(section) && yearSoFar)
        takeSection(read, section, read.pending, century);
    const QDate first(read.year.value_or(before.year()), read.month.value_or(before.month()), 1);
    if (!first.isValid())
        return before;
    return QDate(first.year(), first.month(), std::min(read.day.value_or(before.day()), first.daysInMonth()));
}

// Whether the keys typed into a section of Qt's own typing fill it: no key more could
// follow them there (two digits of an hour, a minute of 6 to 9, the four digits of a year).
// Letters (a month by name, AM or PM) fill nothing: the name may go on.
bool fillsTypedSection(const QDateTimeEdit* edit, Section section, const QString& keys)
{
    if (keys.isEmpty() || !std::all_of(keys.begin(), keys.end(), [](QChar key) { return key.isDigit(); }))
        return section == QDateTimeEdit::AmPmSection && !keys.isEmpty();
    int width = 2;
    int largest = 59;
    switch (section) {
    case QDateTimeEdit::HourSection:
        largest = edit->displayFormat().contains(QLatin1String("ap"), Qt::CaseInsensitive) ? 12 : 23;
        break;
    case QDateTimeEdit::DaySection: largest = 31; break;
    case QDateTimeEdit::MonthSection: largest = 12; break;
    case QDateTimeEdit::MSecSection: width = 3; largest = 999; break;
    case QDateTimeEdit::YearSection:
        width = edit->displayFormat().contains(QLatin1String("yyyy")) ? 4 : 2;
        largest = width == 4 ? 9999 : 99;
        break;
    default: break;
    }
    return keys.size() >= width || keys.toInt() * 10 > largest;
}

} // namespace section_selecting_clicks_detail

// The edit is held as the object it is: an edit being destroyed (its focus leaves from
// ~QWidget) is no QDateTimeEdit any more, and nothing here touches it as one.
struct SectionSelectingClicks::TypedDate
{
    QPointer<QObject> object;
    // The date shown when the typing began, which a refused date leaves standing.
    QDate before;
    // The date the edit last said: a month typed by name before the digits is shown, not said.
    QDate announced;
    // The section the typing began in.
    int first = 0;
    // Every key of it, as typed.
    QString typed;
    // What the typing left shown: an edit moved since by anything else is typed anew.
    QDate shown;
    int section = 0;
    // Why the date typed was refused; the rest of its keys go with it.
    QString refusal;

    QDateTimeEdit* edit() const { return qobject_cast<QDateTimeEdit*>(object.data()); }
    int century() const { return before.year() / 100 * 100; }
};

// The sections of an edit typed in by Qt's own typing since the value was last taken: the
// value is taken once every section is typed and the last one typed is full.
struct SectionSelectingClicks::TypedSections
{
    QPointer<QObject> object;
    // The value the edit last said, which the value typed is said against once whole.
    QDateTime announced;
    std::vector<bool> typed;
    // The section the last keys went into, and those keys.
    int section = -1;
    QString keys;

    QDateTimeEdit* edit() const { return qobject_cast<QDateTimeEdit*>(object.data()); }
    bool whole(const QDateTimeEdit* edit) const
    {
        return section >= 0 && section < edit->sectionCount()
               && std::all_of(typed.begin(), typed.end(), [](bool each) { return each; })
               && section_selecting_clicks_detail::fillsTypedSection(edit, edit->sectionAt(section), keys);
    }
};

SectionSelectingClicks::SectionSelectingClicks(QCoreApplication* application) : QObject(application)
{
    if (application)
        application->installEventFilter(this);
}

SectionSelectingClicks::~SectionSelectingClicks() = default;

void SectionSelectingClicks::noteTyped(QDateTimeEdit* edit, int first, int end, const QString& keys)
{
    if (!m_sections || m_sections->object != edit || int(m_sections->typed.size()) != edit->sectionCount()) {
        m_sections = std::make_unique<TypedSections>();
        m_sections->object = edit;
        m_sections->announced = edit->dateTime();
        m_sections->typed.assign(size_t(edit->sectionCount()), false);
    }
    for (int index = std::max(first, 0); index < std::min(end, edit->sectionCount()); ++index)
        m_sections->typed[size_t(index)] = true;
    if (m_sections->section != first)
        m_sections->keys.clear();
    m_sections->section = end - 1;
    m_sections->keys += keys;
}

void SectionSelectingClicks::takeTypedSections()
{
    if (!m_sections)
        return;
    QDateTimeEdit* edit = m_sections->edit();
    const QDateTime announced = m_sections->announced;
    m_sections.reset();
    if (!edit)
        return;
    // With the keyboard not tracked, the edit holds the text typed until it is interpreted;
    // the date of a date and time typed in digits went into it unsaid. The value typed is
    // said once, against the value last said.
    {
        const QSignalBlocker unsaid(edit);
        edit->interpretText();
    }
    const QDateTime typed = edit->dateTime();
    if (typed == announced)
        return;
    {
        const QSignalBlocker unsaid(edit);
        edit->setDateTime(announced);
    }
    edit->setDateTime(typed);
}

bool SectionSelectingClicks::typeDate(QDateTimeEdit* edit, const QKeyEvent& key)
{
    using namespace section_selecting_clicks_detail;
    const QString text = key.text();
    const bool digit = text.size() == 1 && text.at(0).isDigit();
    const bool separator = text.size() == 1 && text.at(0).isPrint() && !text.at(0).isLetterOrNumber();
    const bool plain = !(key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (!m_typed) {
        // A date begins with a digit typed over the whole of a date section.
        if (!digit || !plain || edit->isReadOnly() || !takesDigitDates(edit) || !isDateSection(edit->currentSection()))
            return false;
        const QLineEdit* line = lineOf(edit);
        if (!line || !selectsCurrentSection(edit, line))
            return false;
        m_typed = std::make_unique<TypedDate>();
        m_typed->object = edit;
        m_typed->announced = edit->date();
        // What Qt's own typing left in the edit's text (a month typed by name) is the date
        // the digits go on from; the date last said is the one its sections are said against.
        if (m_sections && m_sections->object == edit) {
            m_typed->announced = m_sections->announced.date();
            const QSignalBlocker unsaid(edit);
            edit->interpretText();
        }
        m_typed->before = edit->date();
        m_typed->first = edit->currentSectionIndex();
    } else if (!plain || (!digit && !separator)) {
        return false;
    }
    // The keys after a refusal, up to the end of the date, are of the date refused.
    if (!m_typed->refusal.isEmpty())
        return true;
    m_typed->typed += text;
    const ReadDate read = readTypedDate(edit, m_typed->first, m_typed->typed, m_typed->century(), false);
    if (!read.refusal.isEmpty()) {
        refuseTypedDate(read.refusal);
        return true;
    }
    if (read.section >= endOfDateSections(edit, m_typed->first)) {
        takeTypedDate();
        return true;
    }
    // Shown as it is typed, but not yet taken: the edit says nothing of a part of a date
    // (a year "2", then "20"), which whoever listens to it would take for the date.
    const QDate shown = shownWhileTyped(edit, read, m_typed->before, m_typed->century());
    if (edit->date() != shown) {
        const QSignalBlocker unsaid(edit);
        edit->setDate(shown);
    }
    selectSection(edit, read.section);
    m_typed->shown = edit->date();
    m_typed->section = edit->currentSectionIndex();
    return true;
}

void SectionSelectingClicks::refuseTypedDate(const QString& why)
{
    using namespace section_selecting_clicks_detail;
    QDateTimeEdit* edit = m_typed->edit();
    if (!edit) {
        m_typed.reset();
        return;
    }
    if (edit->date() != m_typed->announced) {
        const QSignalBlocker unsaid(edit);
        edit->setDate(m_typed->announced);
    }
    if (edit->date() != m_typed->before)
        edit->setDate(m_typed->before);
    m_typed->announced = m_typed->before;
    selectSection(edit, m_typed->first);
    m_typed->refusal = why + QLatin1Char(' ') + exampleOf(edit);
    m_typed->shown = edit->date();
    m_typed->section = edit->currentSectionIndex();
    sayBeside(edit, m_typed->refusal);
}

bool SectionSelectingClicks::takeTypedDate()
{
    using namespace section_selecting_clicks_detail;
    QDateTimeEdit* edit = m_typed->edit();
    if (!edit) {
        m_typed.reset();
        return true;
    }
    const ReadDate read = readTypedDate(edit, m_typed->first, m_typed->typed, m_typed->century(), true);
    if (const QString refusal = refusalOf(edit, read, m_typed->before); !refusal.isEmpty()) {
        refuseTypedDate(refusal);
        return false;
    }
    const QDate date = dateOf(read, m_typed->before);
    const QDate announced = m_typed->announced;
    const int first = m_typed->first;
    const int end = endOfDateSections(edit, first);
    m_typed.reset();
    if (edit->sectionCount() > end) {
        // The date of a date and time: whole with its time, said with it.
        const bool fresh = !m_sections || m_sections->object != edit;
        noteTyped(edit, first, end, QString());
        if (fresh)
            m_sections->announced.setDate(announced);
        const QSignalBlocker unsaid(edit);
        edit->setDate(date);
    } else {
        // The date shown while typed went unsaid: the edit goes back to the date it last
        // said, and says the date taken as it moves to it, once.
        if (edit->date() != announced) {
            const QSignalBlocker unsaid(edit);
            edit->setDate(announced);
        }
        if (edit->date() != date)
            edit->setDate(date);
        // All of it is said now, what Qt's own typing left in it too.
        if (m_sections && m_sections->object == edit)
            m_sections.reset();
    }
    // On to the time of a date and time edit; a date typed whole keeps its last section.
    if (read.section >= end)
        selectSection(edit, end < edit->sectionCount() ? end : end - 1);
    return true;
}

bool SectionSelectingClicks::passTypedDateOn(QDateTimeEdit* edit)
{
    using namespace section_selecting_clicks_detail;
    const ReadDate read = readTypedDate(edit, m_typed->first, m_typed->typed, m_typed->century(), true);
    if (!refusalOf(edit, read, m_typed->before).isEmpty())
        return false;
    const QDate date = dateOf(read, m_typed->before);
    const QDate announced = m_typed->announced;
    const int first = m_typed->first;
    m_typed.reset();
    const bool fresh = !m_sections || m_sections->object != edit;
    noteTyped(edit, first, std::max(read.section, first + 1), QString());
    if (fresh)
        m_sections->announced.setDate(announced);
    const QSignalBlocker unsaid(edit);
    edit->setDate(date);
    return true;
}

bool SectionSelectingClicks::endTypedDate()
{
    if (!m_typed)
        return true;
    QDateTimeEdit* edit = m_typed->edit();
    if (!edit) {
        m_typed.reset();
        return true;
    }
    bool taken = m_typed->refusal.isEmpty() && takeTypedDate();
    if (!taken) {
        // Said again: the key, click or focus that ends the typing may have taken the tip away.
        section_selecting_clicks_detail::sayBeside(edit, m_typed->refusal);
        m_typed.reset();
    }
    return taken;
}

bool SectionSelectingClicks::eventFilter(QObject* watched, QEvent* event)
{
    using namespace section_selecting_clicks_detail;
    switch (event->type()) {
    case QEvent::KeyPress: {
        // The edit takes the keys itself and hands them to its line edit.
        auto* edit = qobject_cast<QDateTimeEdit*>(watched);
        if (!edit)
            return false;
        // A value is taken once it is whole, never a part of it: Qt's edit, tracking the
        // keyboard, said every key's value (an hour "1", then "19").
        if (edit->keyboardTracking())
            edit->setKeyboardTracking(false);
        const auto& key = *static_cast<QKeyEvent*>(event);
        // A modifier pressed on its own (Shift before the "D" of "Dec", or before a digit on
        // a keyboard that shifts them) is no key of the value and ends nothing being typed.
        if (isModifierKey(key.key()))
            return false;
        // An edit moved since by anything else (another edit, a click, code) is typed anew.
        if (m_typed && (m_typed->object != edit || edit->date() != m_typed->shown
                        || edit->currentSectionIndex() != m_typed->section))
            m_typed.reset();
        if (m_sections && m_sections->object != edit)
            m_sections.reset();
        // The keys of a date being typed are all read here, its separators too.
        if (!m_typed && typeIntoSection(edit, key))
            return true;
        if (typeDate(edit, key))
            return true;
        const bool tab = key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
        const bool confirm = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
        // Any other key ends a date being typed (Return confirms it, a letter goes on by
        // name); a refused one keeps Return from confirming the date before it.
        const QString text = key.text();
        const bool plainLetter = text.size() == 1 && text.at(0).isLetter()
                                 && !(key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
        // Said whole only: the day typed before a month's name is no date of its own, and
        // whoever listens (the other end of a range) would move for it.
        if (m_typed && m_typed->refusal.isEmpty() && plainLetter && m_typed->edit() == edit && passTypedDateOn(edit)) {
            noteTyped(edit, edit->currentSectionIndex(), edit->currentSectionIndex() + 1, text);
            return false;
        }
        if (m_typed && !endTypedDate()) {
            // Tab leaves a refused field, as it leaves a date taken: Qt's Tab would go on
            // through the sections of the date refused first.
            if (tab && edit->sectionCount() > 0)
                selectSection(edit, key.key() == Qt::Key_Tab ? edit->sectionCount() - 1 : 0);
            return confirm;
        }
        // Return takes the value typed, said here against the value last said: the edit
        // itself would not say a date that went into it unsaid.
        if (confirm && m_sections)
            takeTypedSections();
        if (text.size() == 1 && text.at(0).isLetterOrNumber() && !edit->isReadOnly()
            && !(key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
            const int section = edit->currentSectionIndex();
            noteTyped(edit, section, section + 1, text);
        }
        return false;
    }
    case QEvent::KeyRelease:
        // After Qt's edit has taken the key: the value is whole once every section is typed.
        if (m_sections && m_sections->object == watched) {
            if (QDateTimeEdit* edit = m_sections->edit(); edit && m_sections->whole(edit))
                takeTypedSections();
        }
        return false;
    case QEvent::FocusOut:
        if (m_typed && m_typed->object == watched) {
            // An edit being destroyed is left alone: the date typed goes with it.
            if (qobject_cast<QDateTimeEdit*>(watched))
                endTypedDate();
            else
                m_typed.reset();
        }
        // What the edit holds is taken as its focus leaves (one being destroyed takes nothing).
        if (m_sections && m_sections->object == watched)
            takeTypedSections();
        return false;
    case QEvent::MouseButtonPress:
        // A click, in the edit or anywhere else (a button that takes no focus), ends the
        // date being typed: the date typed so far is the date typed, taken before the click
        // reads it. So for a value typed by Qt's own typing in an edit the click is not in.
        if (m_typed)
            endTypedDate();
        if (m_sections) {
            const QWidget* edit = m_sections->edit();
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!edit || (widget && widget != edit && !edit->isAncestorOf(widget)))
                takeTypedSections();
        }
        return false;
    case QEvent::MouseButtonRelease:
        break;
    default:
        return false;
    }
    // The edit follows the cursor to the section the click landed in before the release
    // arrives; the release then selects that section, unless the press dragged a selection.
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return false;
    // The line edit is the date edit's own child, the one that takes the mouse.
    auto* line = qobject_cast<QLineEdit*>(watched);
    auto* edit = line ? qobject_cast<QDateTimeEdit*>(line->parent()) : nullptr;
    if (edit && !line->hasSelectedText() && edit->currentSection() != QDateTimeEdit::NoSection)
        edit->setSelectedSection(edit->currentSection());
    return false;
}
