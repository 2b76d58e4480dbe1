/*
 * Builds the editors for a single tag: its name, usually its number, and what its kind of tag set
 * adds, such as a yearly date, a start time, weekdays or a default-tag button. Control enters
 * through setTag, which stores tagId and calls the virtual bindTag; that points the components at
 * the tag and ends in the virtual updateFromTag, which refresh also calls to read the stored tag
 * again. Input runs the other way: the date and weekday handlers push commands onto the shared
 * undo manager, so reading a tag has to set those controls with their signals blocked. A refused
 * entry is reported through validityChanged and worded by invalidReason. Fixed captions are set in
 * retranslate, not in the constructors, so it has to run before a widget is shown.
 */
#include "helpers/configure_tags/configure_tag_widgets.h"

#include <algorithm>

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtCore/QEvent>
#include <QtCore/QSignalBlocker>
#include <QtGui/QFocusEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>
#include <QtWidgets/QVBoxLayout>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "helpers/configure_tags/translated_text.h"
#include "core/calendar.h"
#include "helpers/configure_tags/astro_or_actual_time_component.h"
#include "helpers/configure_tags/form_components.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/input/day_in_month_spin_box.h"
#include "korvel_widgets/input/month_combo_box.h"
#include "naming/object_names.h"
#include "ru_dev/commands/tag_commands.h"
#include "tags/tag.h"
#include "appengine/style/zelvo_style.h"
#include "widgets/user_number_spin_box.h"

namespace configure_tag_widgets_detail {

// Changes the label's own palette for every colour group, so the warning colour also holds while
// the label is disabled. The colour is read once, at the call.
void useWarningColour(QLabel* label)
{
    QPalette palette = label->palette();
    palette.setBrush(QPalette::WindowText, ZelvoStyle::colour(ZelvoStyle::Negative));
    label->setPalette(palette);
}

// An empty text hides the label, so it takes no room in its layout. Callers clear a label by
// passing an empty string.
void showText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

constexpr int DAYS_IN_WEEK = 7;
// Gives dates without a year a year that contains 29 February; in a common year QDate would make
// that day invalid and its month and day would read as 0.
constexpr int LEAP_YEAR = 2000;

} // namespace configure_tag_widgets_detail

using namespace configure_tag_widgets_detail;

// --- DayCheckBoxWidget -----------------------------------------------------------------------

DayCheckBoxWidget::DayCheckBoxWidget(QWidget* parent) : QWidget(parent)
{
    checkBox = new QCheckBox();
    holderLabel = new QLabel();
    notSetLabel = new QLabel();
    // Hidden explicitly, so that showing the row does not show the labels with it; showText
    // reveals them once they have a text.
    holderLabel->hide();
    notSetLabel->hide();
    useWarningColour(notSetLabel);
    // The day is read when the box is toggled, not when the connection is made, so setDay may be
    // called after construction.
    connect(checkBox, &QCheckBox::toggled, this, [this](bool checked) { emit dayToggled(m_day, checked); });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(checkBox);
    layout->addWidget(holderLabel);
    layout->addWidget(notSetLabel);
    layout->addStretch(1);
}

void DayCheckBoxWidget::setDay(int day)
{
    m_day = day;
    updateDayName();
}

void DayCheckBoxWidget::updateDayName()
{
    // Weekdays count from 0 for Sunday here, while QLocale counts 1 for Monday to 7 for Sunday,
    // hence the conversion.
    checkBox->setText(QLocale().standaloneDayName(weekdayToQtDay(m_day), QLocale::LongFormat));
}

void DayCheckBoxWidget::clearLabels()
{
    showText(holderLabel, QString());
    showText(notSetLabel, QString());
}

// At most one of the two labels is visible afterwards: a name shows the holder and empties the
// warning, an empty name does the reverse. For a box that is checked, clearLabels is used instead.
void DayCheckBoxWidget::showHolder(const QString& holderName)
{
    showText(holderLabel, holderName);
    showText(notSetLabel, holderName.isEmpty() ? ConfigureTagsTexts::translated("DayCheckBoxWidget", "Not set") : QString());
}

// --- DayMonthWidget --------------------------------------------------------------------------

DayMonthWidget::DayMonthWidget(QWidget* parent) : QWidget(parent)
{
    daySpinBox = new DayInMonthSpinBox();
    // The date has no year, so 29 February must stay selectable.
    daySpinBox->setFebruaryHas29Days(true);
    daySpinBox->setMonth(Korvel::January);
    monthComboBox = new MonthComboBox();
    monthComboBox->setMonth(Korvel::January);
    connect(daySpinBox, &DayInMonthSpinBox::dayChanged, this,
            [this](int day) { emit dateChanged(day, monthComboBox->month()); });
    connect(monthComboBox, &MonthComboBox::monthSelected, this, [this](Korvel::Month month) {
        // The day box learns the month before its day is read, so the signal carries the day it
        // holds for the new month rather than for the old one.
        daySpinBox->setMonth(month);
        emit dateChanged(daySpinBox->day(), month);
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(daySpinBox);
    layout->addWidget(monthComboBox, 1);
}

void DayMonthWidget::setDay(int day)
{
    // Without the blocker, loading a stored day would come out as dateChanged and be handled like
    // a choice of the user.
    const QSignalBlocker blocker(daySpinBox);
    daySpinBox->setDay(day);
}

void DayMonthWidget::setMonth(Korvel::Month month)
{
    if (month == monthComboBox->month())
        return;
    // Both boxes are blocked: the combo box would report the month, and the day box could report a
    // day changed by its new month.
    const QSignalBlocker comboBlocker(monthComboBox);
    const QSignalBlocker dayBlocker(daySpinBox);
    monthComboBox->setMonth(month);
    daySpinBox->setMonth(month);
}

int DayMonthWidget::day() const
{
    return daySpinBox->day();
}

Korvel::Month DayMonthWidget::month() const
{
    return monthComboBox->month();
}

// --- ConfigureTagWidget ----------------------------------------------------------------------

ConfigureTagWidget::ConfigureTagWidget(UndoManager* undoManager, QWidget* parent)
    : QWidget(parent), m_undoManager(undoManager)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QGridLayout();
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setColumnStretch(1, 1);
    m_layout->addLayout(m_grid);
}

// Defined here because the header only forward-declares the component types, and unique_ptr needs
// the complete type to delete them.
ConfigureTagWidget::~ConfigureTagWidget() = default;

// Called once from the constructor of each kind. Without a number, numberComponent stays null,
// which is why the shared methods test it before use.
void ConfigureTagWidget::addComponents(bool withNumber)
{
    nameComponent = std::make_unique<TagNameComponent>();
    nameComponent->addToGrid(m_grid);
    nameComponent->undoManager = m_undoManager;
    if (withNumber) {
        numberComponent = std::make_unique<TagNumberComponent>();
        numberComponent->addToGrid(m_grid);
        numberComponent->undoManager = m_undoManager;
        connect(numberComponent.get(), &FormComponent::errorShownChanged, this, &ConfigureTagWidget::validityChanged);
    }
}

// The text of the error label doubles as the state: isValid is true exactly when this string is
// empty, so a shown error must have words to count as a refusal.
QString ConfigureTagWidget::numberRefusal() const
{
    return numberComponent && numberComponent->isErrorShown() ? numberComponent->errorLabel->text() : QString();
}

void ConfigureTagWidget::retranslate()
{
    nameComponent->retranslate();
    if (numberComponent)
        numberComponent->retranslate();
}

// A tag that does not exist, or whose set is of another kind, is ignored and the widget stays
// bound to the tag it had.
void ConfigureTagWidget::setTag(Archive::ObjectId id)
{
    if (!Archive::get<Tag>(id))
        return;
    const auto tagSet = Archive::get<TagSet>(Archive::ObjectId(UsageTracker::tagSetOfTag(int32_t(id))));
    if (!tagSet || tagSet->type() != tagSetType())
        return;
    // Must be stored before bindTag runs, since the reading it triggers uses tagId. The season
    // editor, for example, would otherwise compare the tag with its own stored date and find that
    // date taken.
    tagId = id;
    bindTag(id);
}

// Overrides do their own preparation first and then call this one, because it finishes with
// updateFromTag, which resolves to the override of the kind.
void ConfigureTagWidget::bindTag(Archive::ObjectId id)
{
    nameComponent->objectId = id;
    if (numberComponent) {
        // A refusal belongs to what was typed on the visit before.
        numberComponent->setErrorVisible(false);
        numberComponent->setNumberArray(Tag::ARRAY_ID);
        numberComponent->objectId = id;
        numberComponent->setNumberScope(UsageTracker::tagSetOfTag(int32_t(id)));
    }
    updateFromTag(id);
}

void ConfigureTagWidget::updateFromTag(Archive::ObjectId id)
{
    readCommon(id);
}

// A tag without a name of its own leaves the field empty and shows its default name as the
// placeholder, so the default is not mistaken for typed text. The number is left alone when the
// tag is gone or the kind has no number box.
void ConfigureTagWidget::readCommon(Archive::ObjectId id)
{
    bool usedDefault = false;
    const QString name = ObjectNames::tagName(id, &usedDefault);
    nameComponent->setValue(usedDefault ? QString() : name);
    nameComponent->setPlaceholderText(ObjectNames::tagDefaultName(id));
    if (numberComponent)
        if (const auto tag = Archive::get<Tag>(id))
            numberComponent->setValue(uint(tag->userObjectId.number()));
}

// Takes effect for the kinds that set m_selectNameOnFocus. The others name the editor as their
// focus proxy, so focus goes there directly.
void ConfigureTagWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (m_selectNameOnFocus && nameComponent) {
        nameComponent->lineEdit->setFocus(event->reason());
        nameComponent->selectAll();
    }
}

// --- AnnualEventTagWidget --------------------------------------------------------------------

AnnualEventTagWidget::AnnualEventTagWidget(UndoManager* undoManager, QWidget* parent)
    : ConfigureTagWidget(undoManager, parent)
{
    addComponents(true);
    captionLabel = new QLabel();
    errorLabel = new QLabel();
    // Beside the caption the message wraps rather than widening the page; its first line
    // stays level with the caption.
    errorLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    errorLabel->setWordWrap(true);
    errorLabel->hide();
    useWarningColour(errorLabel);
    auto* captionRow = new QHBoxLayout();
    captionRow->setContentsMargins(0, 0, 0, 0);
    captionRow->addWidget(captionLabel, 0, Qt::AlignTop);
    captionRow->addWidget(errorLabel);
    m_layout->addLayout(captionRow);
    dayMonth = new DayMonthWidget();
    m_layout->addWidget(dayMonth);
    m_layout->addStretch(1);
    connect(dayMonth, &DayMonthWidget::dateChanged, this, &AnnualEventTagWidget::onDateChanged);
    connect(dayMonth->daySpinBox, &DayInMonthSpinBox::dayRefused, this, [this] { setDayRefused(true); });
    // The line edit is looked up as a child because QAbstractSpinBox keeps its accessor protected.
    // textEdited reports typing by the user but not text set by code, so a day the box puts back
    // by itself does not clear the refusal.
    connect(dayMonth->daySpinBox->spinBox()->findChild<QLineEdit*>(), &QLineEdit::textEdited, this,
            [this] { setDayRefused(false); });
    setFocusProxy(nameComponent->editor);
    setTabOrder(nameComponent->lineEdit, numberComponent->spinBox);
    updateErrorMargin();
}

// Measures how far the style insets text from the right edge of a line edit and gives the message
// the same inset.
void AnnualEventTagWidget::updateErrorMargin()
{
    QLineEdit* field = nameComponent->lineEdit;
    QStyleOptionFrame option;
    option.initFrom(field);
    // A sample rectangle that replaces the field's own size; only the distance to its right edge
    // is used. Its right() is 199, so if the contents end at 193 the margin is 6, plus the field's
    // own right text margin.
    option.rect = QRect(0, 0, 200, 40);
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    const QRect text = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    // A style that returns no usable rectangle gives a margin of 0, and a negative distance is cut
    // to 0.
    const int margin = text.isValid() ? std::max(0, option.rect.right() - text.right()) : 0;
    errorLabel->setContentsMargins(0, 0, margin + field->textMargins().right(), 0);
}

void AnnualEventTagWidget::changeEvent(QEvent* event)
{
    ConfigureTagWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        updateErrorMargin();
}

void AnnualEventTagWidget::retranslate()
{
    ConfigureTagWidget::retranslate();
    captionLabel->setText(ConfigureTagsTexts::translated("AnnualEventTagWidget", "Set when this season starts each year"));
    updateError();
}

QString AnnualEventTagWidget::dateTakenText()
{
    return ConfigureTagsTexts::translated("AnnualEventTagWidget", "A tag is already configured for the selected date.");
}

// The limit comes from the day box at the time of the call: with a maximum of 30 the text reads
// "Type a day from 1 to 30."
QString AnnualEventTagWidget::dayRefusedText() const
{
    return ConfigureTagsTexts::translated("AnnualEventTagWidget", "Type a day from 1 to %1.")
        .arg(dayMonth->daySpinBox->spinBox()->maximum());
}

// Reasons are ranked: a refused day first, then a date already taken, then a refused number.
// updateError ranks the first two the same way, so both places give the same message.
QString AnnualEventTagWidget::invalidReason() const
{
    if (m_dayRefused)
        return dayRefusedText();
    return m_valid ? ConfigureTagWidget::invalidReason() : dateTakenText();
}

void AnnualEventTagWidget::setDayRefused(bool refused)
{
    if (refused == m_dayRefused)
        return;
    // The flag changes before the signal is sent, so a listener that calls isValid or
    // invalidReason gets the new state. Repeated calls with the same value send nothing.
    m_dayRefused = refused;
    updateError();
    emit validityChanged();
}

void AnnualEventTagWidget::updateError()
{
    errorLabel->setText(m_dayRefused ? dayRefusedText() : dateTakenText());
    errorLabel->setVisible(m_dayRefused || !m_valid);
}

void AnnualEventTagWidget::bindTag(Archive::ObjectId id)
{
    // A refusal belongs to what was typed on the visit before.
    setDayRefused(false);
    ConfigureTagWidget::bindTag(id);
}

void AnnualEventTagWidget::updateFromTag(Archive::ObjectId id)
{
    readCommon(id);
    const auto tag = Archive::get<AnnualEventTag>(id);
    if (!tag)
        return;
    dayMonth->setDay(tag->day);
    if (Korvel::Month(tag->month()) != dayMonth->month())
        dayMonth->setMonth(Korvel::Month(tag->month()));
    // The other dates are gathered before the check that uses them, and again at each refresh, so
    // a change to another tag of the set counts from then on.
    collectOtherDates();
    validateDate(tag->day, tag->month());
}

void AnnualEventTagWidget::collectOtherDates()
{
    m_otherDates.clear();
    const auto tagSet = Archive::get<TagSet>(Archive::ObjectId(UsageTracker::tagSetOfTag(int32_t(tagId))));
    if (!tagSet)
        return;
    for (const Archive::ObjectId other : tagSet->tags) {
        if (other == tagId)
            continue;
        // Stored months start at 0 and QDate months at 1. Day 29 of month 1 becomes 29 February
        // 2000.
        if (const auto tag = Archive::get<AnnualEventTag>(other))
            m_otherDates.emplace_back(LEAP_YEAR, tag->month() + 1, tag->day);
    }
}

// Takes a month counted from 0. With 1 March among the other dates, day 1 and month 2 match, as 2
// + 1 is 3, and the date is invalid. The year plays no part.
void AnnualEventTagWidget::validateDate(int day, int month)
{
    bool valid = true;
    for (const QDate& date : m_otherDates)
        if (date.month() == month + 1 && date.day() == day)
            valid = false;
    if (valid != m_valid) {
        m_valid = valid;
        emit validityChanged();
    }
    updateError();
}

void AnnualEventTagWidget::onDateChanged(int day, Korvel::Month month)
{
    // Another day, stepped to or typed, or another month chosen.
    setDayRefused(false);
    validateDate(day, month);
    // A date already taken is shown with its message but not pushed, so the stored tag keeps its
    // last accepted date. m_valid is current here because validateDate has just run.
    if (m_valid && m_undoManager)
        m_undoManager->push(new SetAnnualEventTagDateCommand(int32_t(tagId), day, int(month)));
}

// --- AstroOrActualTagWidget ------------------------------------------------------------------

AstroOrActualTagWidget::AstroOrActualTagWidget(UndoManager* undoManager, QWidget* parent)
    : ConfigureTagWidget(undoManager, parent)
{
    addComponents(true);
    timeComponent = std::make_unique<AstroOrActualTimeComponent>();
    timeComponent->addToGrid(m_grid);
    timeComponent->undoManager = m_undoManager;
    connect(timeComponent.get(), &AstroOrActualTimeComponent::offsetRefusalChanged, this,
            &ConfigureTagWidget::validityChanged);
    m_layout->addStretch(1);
    m_selectNameOnFocus = true;
    setFocusPolicy(Qt::StrongFocus);
    setTabOrder(nameComponent->lineEdit, numberComponent->spinBox);
    setTabOrder(numberComponent->spinBox, timeComponent->eventSelector);
}

// Defined here for the same reason as the base destructor: the header only forward-declares the
// time component.
AstroOrActualTagWidget::~AstroOrActualTagWidget() = default;

void AstroOrActualTagWidget::retranslate()
{
    ConfigureTagWidget::retranslate();
    timeComponent->retranslate();
}

bool AstroOrActualTagWidget::isValid() const
{
    return !timeComponent->isOffsetRefused() && ConfigureTagWidget::isValid();
}

QString AstroOrActualTagWidget::invalidReason() const
{
    // The offset comes before the number, in line with isValid, so the reason given belongs to a
    // refusal that is in force.
    return timeComponent->isOffsetRefused() ? timeComponent->offsetRefusal->text() : ConfigureTagWidget::invalidReason();
}

void AstroOrActualTagWidget::bindTag(Archive::ObjectId id)
{
    // Set before the base bindTag, which ends in updateFromTag and refreshes the time component;
    // that refresh would otherwise run while it still pointed at the previous tag.
    timeComponent->objectId = id;
    if (id == Archive::INVALID_OBJECT) {
        nameComponent->objectId = id;
        numberComponent->clear();
        return;
    }
    ConfigureTagWidget::bindTag(id);
}

void AstroOrActualTagWidget::updateFromTag(Archive::ObjectId id)
{
    readCommon(id);
    if (Archive::get<AstroOrActualTimeTag>(id))
        timeComponent->refresh();
}

// --- CustomTagWidget -------------------------------------------------------------------------

CustomTagWidget::CustomTagWidget(UndoManager* undoManager, QWidget* parent) : ConfigureTagWidget(undoManager, parent)
{
    addComponents(true);
    setAsDefaultButton = new QPushButton();
    // Only forwards the press as the widget's own signal; making the tag the default is left to
    // whoever is connected. The signal comes on pressing, before the button is released.
    connect(setAsDefaultButton, &QPushButton::pressed, this, &CustomTagWidget::setAsDefault);
    defaultLabel = new QLabel();
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(setAsDefaultButton);
    row->addWidget(defaultLabel);
    row->addStretch(1);
    m_layout->addLayout(row);
    m_layout->addStretch(1);
    m_selectNameOnFocus = true;
    setFocusPolicy(Qt::StrongFocus);
    setTabOrder(nameComponent->lineEdit, numberComponent->spinBox);
    setTabOrder(numberComponent->spinBox, setAsDefaultButton);
}

void CustomTagWidget::retranslate()
{
    ConfigureTagWidget::retranslate();
    setAsDefaultButton->setText(ConfigureTagsTexts::translated("CustomTagWidget", "Set as default"));
    updateDefaultLabel();
}

void CustomTagWidget::bindTag(Archive::ObjectId id)
{
    if (id == Archive::INVALID_OBJECT) {
        nameComponent->objectId = id;
        numberComponent->clear();
        return;
    }
    ConfigureTagWidget::bindTag(id);
}

void CustomTagWidget::updateDefaultLabel()
{
    // Uses the name kept by the last read, so a change of language can rebuild the sentence
    // without reading the tag.
    defaultLabel->setText(ConfigureTagsTexts::translated("CustomTagWidget", "%1 is the default tag").arg(m_displayName));
}

void CustomTagWidget::updateFromTag(Archive::ObjectId id)
{
    readCommon(id);
    // Unlike the name field, which stays empty for an unnamed tag, the sentence takes whatever
    // name tagName returns.
    const QString displayName = ObjectNames::tagName(id);
    if (displayName != m_displayName) {
        m_displayName = displayName;
        updateDefaultLabel();
    }
    const auto tagSet = Archive::get<TagSet>(Archive::ObjectId(UsageTracker::tagSetOfTag(int32_t(id))));
    // An invalid id does not count as the default, even if the set's default were invalid too. The
    // button and the sentence exclude each other: the tag that is the default shows the sentence,
    // another shows the button.
    const bool isDefault = tagSet && id != Archive::INVALID_OBJECT && tagSet->defaultTag() == id;
    setAsDefaultButton->setVisible(!isDefault);
    defaultLabel->setVisible(isDefault);
}

// --- DaysOfWeekTagWidget ---------------------------------------------------------------------

DaysOfWeekTagWidget::DaysOfWeekTagWidget(UndoManager* undoManager, QWidget* parent)
    : ConfigureTagWidget(undoManager, parent)
{
    addComponents(true);
    questionLabel = new QLabel();
    questionLabel->setWordWrap(true);
    m_layout->addWidget(questionLabel);
    // The row order is fixed here. A locale that starts on Monday gives weekday 1, and the rows
    // then run 1 to 6 and end with 0 for Sunday. retranslate renames the rows but does not reorder
    // them.
    const int firstDay = qtDayToWeekday(int(QLocale().firstDayOfWeek()));
    for (int i = 0; i < DAYS_IN_WEEK; ++i) {
        auto* row = new DayCheckBoxWidget();
        row->setDay(addDaysToWeekday(firstDay, i));
        connect(row, &DayCheckBoxWidget::dayToggled, this, &DaysOfWeekTagWidget::onDayToggled);
        m_layout->addWidget(row);
        dayRows.push_back(row);
    }
    alignDayRows();
    m_layout->addStretch(1);
    setFocusProxy(nameComponent->editor);
    setTabOrder(nameComponent->lineEdit, numberComponent->spinBox);
}

void DaysOfWeekTagWidget::retranslate()
{
    ConfigureTagWidget::retranslate();
    questionLabel->setText(ConfigureTagsTexts::translated("DaysOfWeekTagWidget", "On which days of the week is this tag active?"));
    for (DayCheckBoxWidget* row : dayRows)
        row->updateDayName();
    alignDayRows();
}

void DaysOfWeekTagWidget::changeEvent(QEvent* event)
{
    ConfigureTagWidget::changeEvent(event);
    // Either change can alter the width a check box asks for, so the common width is worked out
    // again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        alignDayRows();
}

void DaysOfWeekTagWidget::alignDayRows()
{
    // Two passes, because the widest box is known only after all have been measured. Hints of 80,
    // 110 and 95 give each box a minimum of 110.
    int widest = 0;
    for (DayCheckBoxWidget* row : dayRows) {
        row->checkBox->setMinimumWidth(0);
        widest = std::max(widest, row->checkBox->sizeHint().width());
    }
    for (DayCheckBoxWidget* row : dayRows)
        row->checkBox->setMinimumWidth(widest);
}

// Records who held each day at the time of binding. updateFromTag leaves this record alone; if it
// were taken again on refresh, a day just checked would list this tag as its holder and the
// earlier one would be lost.
void DaysOfWeekTagWidget::bindTag(Archive::ObjectId id)
{
    previousHolders.clear();
    for (DayCheckBoxWidget* row : dayRows) {
        row->clearLabels();
        const int32_t holder = UsageTracker::dayOfWeekTag(uint8_t(row->day()));
        // A day this tag already holds has no earlier holder to return to, so clearing it later
        // leaves it without a tag.
        previousHolders[row->day()] = holder == int32_t(id) ? Archive::INVALID_OBJECT : Archive::ObjectId(holder);
    }
    ConfigureTagWidget::bindTag(id);
}

void DaysOfWeekTagWidget::updateFromTag(Archive::ObjectId id)
{
    readCommon(id);
    const auto tag = Archive::get<DaysOfWeekTag>(id);
    for (DayCheckBoxWidget* row : dayRows) {
        const bool has = tag && tag->hasDay(row->day());
        {
            // Blocked so that showing the stored state does not run onDayToggled and push a
            // command. The scope ends the block before the labels are filled.
            const QSignalBlocker blocker(row->checkBox);
            row->checkBox->setChecked(has);
        }
        if (has) {
            row->clearLabels();
            continue;
        }
        // The current holder is asked for here, not the one recorded at binding, so the label
        // follows later changes. A holder of -1 becomes an empty name, which showHolder turns into
        // the warning.
        const int32_t holder = UsageTracker::dayOfWeekTag(uint8_t(row->day()));
        row->showHolder(holder == -1 ? QString() : ObjectNames::tagName(Archive::ObjectId(holder)));
    }
}

// Clearing a day is pushed as giving it to its earlier holder. If tag 8 held day 2 when tag 5 was
// bound, checking pushes day 2 on for tag 5 and clearing pushes day 2 on for tag 8. Had no tag
// held it, clearing would push day 2 off for tag 5.
void DaysOfWeekTagWidget::onDayToggled(int day, bool checked)
{
    if (!m_undoManager)
        return;
    const auto found = previousHolders.find(day);
    const Archive::ObjectId previous = found == previousHolders.end() ? Archive::INVALID_OBJECT : found->second;
    if (checked || previous == Archive::INVALID_OBJECT)
        m_undoManager->push(new SetDayInDayOfWeekTagCommand(uint8_t(day), int32_t(tagId), checked));
    else
        m_undoManager->push(new SetDayInDayOfWeekTagCommand(uint8_t(day), int32_t(previous), true));
}

// --- RotaryDialTagWidget ---------------------------------------------------------------------

RotaryDialTagWidget::RotaryDialTagWidget(UndoManager* undoManager, QWidget* parent)
    : ConfigureTagWidget(undoManager, parent)
{
    // No number box is made, so numberRefusal stays empty and the inherited isValid stays true.
    addComponents(false);
    m_layout->addStretch(1);
    m_selectNameOnFocus = true;
    setFocusPolicy(Qt::StrongFocus);
}

void RotaryDialTagWidget::updateFromTag(Archive::ObjectId id)
{
    readCommon(id);
}
