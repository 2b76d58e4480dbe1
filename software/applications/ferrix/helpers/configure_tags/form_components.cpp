/*
 * Makes the caption, editor and error label for single properties of a tag or tag set, and carries
 * edits from the widget to the undo stack. One of the addTo functions has to run first, because it
 * creates the widgets that most other methods use without a null check. Stored values then come in
 * through setValue and updateEditor, while a user's edit fires a Qt signal or event that ends in
 * pushCommand, often by way of a commit override. The handlers read objectId and undoManager when
 * the edit happens, so rebinding a component needs no new connections. Refused input takes a side
 * path through setErrorText and setErrorVisible.
 */
#include "helpers/configure_tags/form_components.h"

#include <chrono>
#include <utility>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QSignalBlocker>
#include <QtCore/QTime>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QVBoxLayout>

#include "archive/typed_access.h"
#include "helpers/configure_tags/translated_text.h"
#include "helpers/configure_tags/tag_property_commands.h"
#include "korvel_widgets/colour/colour_button.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "os/time_format.h"
#include "ru_dev/commands/tag_commands.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "widgets/colour_popover_handler.h"
#include "widgets/negative_text.h"
#include "widgets/switch_control.h"
#include "widgets/schedule_values/refusing_spin_box.h"
#include "widgets/user_number_spin_box.h"

namespace form_components_detail {

constexpr int SECONDS_PER_MINUTE = 60;
constexpr int MAX_OCCUPANCY_MINUTES = 60;
constexpr int DESCRIPTION_MAX_LINES = 5;

} // namespace form_components_detail

namespace form_components_detail {

// A duration field as wide as the longest time it keeps, shown whole: a long fade in the
// field's usual width showed its hours cut at the left ("000:00:00.00" for 2000 hours).
class LongestTimeEdit final : public NaturalTimeEditWidget
{
public:
    explicit LongestTimeEdit(const QString& longest) : m_longest(longest) {}

    QSize sizeHint() const override
    {
        QSize hint = NaturalTimeEditWidget::sizeHint();
        const QFontMetrics metrics(font());
        // The base hint is taken as room for the sample text, so only the difference between the
        // two texts is added. If the longest time measures 90 pixels and the sample 80, the field
        // grows by 10; at 70 the difference is -10 and the usual width stays. Measuring at each
        // call keeps the result in step with the current font.
        const int wider = metrics.horizontalAdvance(m_longest) - metrics.horizontalAdvance(QStringLiteral("00:00:00.000"));
        if (wider > 0)
            hint.rwidth() += wider;
        return hint;
    }

private:
    QString m_longest;
};

} // namespace form_components_detail

using namespace form_components_detail;

// --- FormComponent ---------------------------------------------------------------------------

FormComponent::FormComponent() = default;

// Only the pointers are kept, not copies of the text, so both strings must outlive the component.
// The subclasses pass string literals, which do.
FormComponent::FormComponent(const char* captionContext, const char* caption)
    : m_captionContext(captionContext), m_caption(caption)
{
}

FormComponent::~FormComponent() = default;

void FormComponent::retranslate()
{
    // The caption is null after default construction, and the label then keeps its text. Creating
    // the widgets sets no caption, so the label stays blank until this has run; it must not run
    // before the label exists.
    if (m_caption)
        label->setText(ConfigureTagsTexts::translated(m_captionContext, m_caption));
}

void FormComponent::createWidgets(bool withErrorLabel)
{
    label = new QLabel();
    // createEditor is virtual, which is why the widgets are made when the component is placed and
    // not in the constructor, where the subclass override could not be reached yet. The new
    // widgets have no parent until a layout of the host takes them.
    editor = createEditor();
    if (!withErrorLabel)
        return;
    errorLabel = new QLabel();
    errorLabel->setWordWrap(true);
    // An explicit hide also holds when the parent is shown later; without it the empty label would
    // appear together with the form.
    errorLabel->hide();
    useNegativeColour(errorLabel);
}

QWidget* FormComponent::wrap(QWidget* control, int stretch, bool focusProxy)
{
    auto* wrapper = new QWidget();
    auto* layout = new QHBoxLayout(wrapper);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control);
    layout->addStretch(stretch);
    // The host sees the wrapper as the editor, so focus given to the editor reaches the control
    // only through this proxy.
    if (focusProxy)
        wrapper->setFocusProxy(control);
    return wrapper;
}

void FormComponent::addToGrid(QGridLayout* layout)
{
    createWidgets();
    // An empty QGridLayout already counts one row, so the first component lands in row 1 and row 0
    // stays empty. Each later one goes below the last.
    const int row = layout->rowCount();
    layout->addWidget(label, row, 0, Qt::AlignRight);
    layout->addWidget(editor, row, 1);
    layout->addWidget(errorLabel, row, 2);
}

void FormComponent::addToRow(QHBoxLayout* layout, QBoxLayout* errorLine)
{
    // Nothing would own an error label that no layout places.
    createWidgets(errorLine != nullptr);
    layout->addWidget(label);
    layout->addWidget(editor);
    if (errorLine)
        errorLine->addWidget(errorLabel);
}

void FormComponent::addToColumn(QVBoxLayout* layout)
{
    createWidgets();
    auto* captionRow = new QWidget();
    auto* captionLayout = new QHBoxLayout(captionRow);
    captionLayout->setContentsMargins(0, 0, 0, 0);
    // A long caption wraps, so that an error beside it keeps its share of the row.
    label->setWordWrap(true);
    // While an error is shown, the stretch factors 1 and 2 give it about two thirds of the row,
    // some 200 of 300 pixels. A hidden error label takes no room and leaves the row to the
    // caption.
    captionLayout->addWidget(label, 1);
    captionLayout->addWidget(errorLabel, 2);
    layout->addWidget(captionRow, 1);
    layout->addWidget(editor, 1);
}

void FormComponent::setValue(const QVariant& value)
{
    updateEditor(value);
}

void FormComponent::setVisible(bool visible)
{
    if (label)
        label->setVisible(visible);
    if (editor)
        editor->setVisible(visible);
}

void FormComponent::setErrorText(const QString& text)
{
    // Sets the text without showing it, and drops it where no error label was made. Callers set
    // the text first and then make it visible.
    if (errorLabel)
        errorLabel->setText(text);
}

void FormComponent::setErrorVisible(bool visible)
{
    // Handlers ask to hide the error at every keystroke; comparing first means that
    // errorShownChanged goes out only when the state really changes.
    if (!errorLabel || visible == isErrorShown())
        return;
    errorLabel->setVisible(visible);
    emit errorShownChanged();
}

bool FormComponent::isErrorShown() const
{
    // isHidden tells the label's own state. isVisible would also be false while the page around it
    // is hidden, and setErrorVisible would then misjudge whether anything changes.
    return errorLabel && !errorLabel->isHidden();
}

bool FormComponent::pushCommand(StackableCommand* command)
{
    // The caller gives the command away in either case and must not use the pointer afterwards,
    // whatever is returned.
    if (!undoManager) {
        delete command;
        return false;
    }
    return undoManager->push(command);
}

// --- Names -----------------------------------------------------------------------------------

QVariant NameComponent::value() const
{
    return lineEdit ? lineEdit->text() : QString();
}

NameComponent::NameComponent() : FormComponent("NameComponent", "Name") {}

void NameComponent::selectAll()
{
    lineEdit->selectAll();
}

void NameComponent::setPlaceholderText(const QString& text)
{
    lineEdit->setPlaceholderText(text);
}

QWidget* NameComponent::createEditor()
{
    lineEdit = new QLineEdit();
    // editingFinished comes both on Return and on loss of focus, so one edit can reach commit
    // twice. The comparison with the stored name in commit keeps an unchanged text from being
    // pushed.
    connect(lineEdit, &QLineEdit::editingFinished, this, [this] { commit(); });
    return lineEdit;
}

void NameComponent::updateEditor(const QVariant& value)
{
    const QSignalBlocker blocker(lineEdit);
    lineEdit->setText(value.toString());
}

// --- Numbers ---------------------------------------------------------------------------------

QVariant NumberComponent::value() const
{
    return uint(spinBox->value());
}

NumberComponent::NumberComponent() : FormComponent("NumberComponent", "Number") {}

void NumberComponent::setNumberArray(Archive::ArrayId array)
{
    spinBox->setArray(array);
}

void NumberComponent::setNumberScope(int32_t scope)
{
    spinBox->setParentId(scope);
}

void NumberComponent::clear()
{
    spinBox->clearArray();
    const QSignalBlocker blocker(spinBox);
    spinBox->setOwnNumber(UserNumberSpinBox::NONE);
    spinBox->clear();
}

QWidget* NumberComponent::createEditor()
{
    spinBox = new UserNumberSpinBox();
    connect(spinBox, &QSpinBox::editingFinished, this, [this] { commit(); });
    // Text that is no number of the range (0, emptied, or past the top) is put back to the
    // number held as the box is left or confirmed: said under the box, where the form has a
    // line for it, which keeps Commit off until the box is typed in again.
    connect(spinBox, &UserNumberSpinBox::inputRefused, this, [this] {
        setErrorText(ConfigureTagsTexts::translated("NumberComponent", "Type a number from %1 to %2.")
                         .arg(spinBox->minimum())
                         .arg(spinBox->maximum()));
        setErrorVisible(true);
    });
    // The line edit is looked up as a child because QSpinBox keeps its accessor protected.
    // textEdited fires for typing but not for text set by code, so putting the held number back
    // does not wipe the message that explains it.
    connect(spinBox->findChild<QLineEdit*>(), &QLineEdit::textEdited, this, [this] { setErrorVisible(false); });
    return wrap(spinBox, 0);
}

void NumberComponent::updateEditor(const QVariant& value)
{
    const QSignalBlocker blocker(spinBox);
    spinBox->setOwnNumber(int32_t(value.toUInt()));
    spinBox->setValue(int(value.toUInt()));
}

void TagSetNumberComponent::commit()
{
    const uint32_t number = value().toUInt();
    const auto tagSet = Archive::get<TagSet>(objectId);
    // Leaving the box without a change ends here: with 5 stored and 5 shown nothing is pushed,
    // while 7 makes a command. An object that cannot be found pushes nothing either.
    if (tagSet && uint32_t(tagSet->userObjectId.number()) != number)
        pushCommand(new SetTagSetUserNumberCommand(objectId, number, QObject::tr("Set Tag Set Number")));
}

void TagNumberComponent::commit()
{
    const uint32_t number = value().toUInt();
    const auto tag = Archive::get<Tag>(objectId);
    if (tag && uint32_t(tag->userObjectId.number()) != number)
        pushCommand(new SetTagUserNumberCommand(int32_t(objectId), number));
}

// --- Durations -------------------------------------------------------------------------------

QVariant EditTimeComponent::value() const
{
    // Milliseconds, or the NoTime mark while the text is no duration.
    return qlonglong(timeEdit->time());
}

QWidget* EditTimeComponent::createEditor()
{
    timeEdit = new LongestTimeEdit(formatTimecode(longest(), unsigned(decimals()), false, true));
    timeEdit->setPrecision(decimals());
    connect(timeEdit, &NaturalTimeEditWidget::timeChanged, this, [this](millisecs time) {
        // Kept even when it is past longest(), because refuseIfDropped needs the typed value after
        // the field has gone back to the stored one. A text that is no time clears it, so an
        // earlier value cannot raise the wrong message.
        m_typed = time != NaturalTimeEditWidget::NoTime ? std::optional<millisecs>(time) : std::nullopt;
        // A half-typed text is no duration: storing the field's "no time" mark would give
        // the set a timeout or fade of weeks.
        if (time != NaturalTimeEditWidget::NoTime && time >= 0)
            commit(time);
    });
    // Typing again takes a refusal back; the field's own handler has run before this one.
    connect(timeEdit, &QLineEdit::textEdited, this, [this] { setErrorVisible(false); });
    connect(timeEdit, &QLineEdit::editingFinished, this, &EditTimeComponent::refuseIfDropped);
    return wrap(timeEdit, 1);
}

void EditTimeComponent::updateEditor(const QVariant& value)
{
    const QSignalBlocker blocker(timeEdit);
    // Remembered so that refuseIfDropped can restore it. m_typed is left alone on purpose: this
    // also runs when the host shows the result of an edit still in progress.
    m_stored = millisecs(value.toLongLong());
    timeEdit->setTime(m_stored);
}

// Suppose the longest time is 3600000 ms and 7200000 is typed. The typed value is kept and
// committed, the host shows 3600000 again, and on leaving the field 7200000 > 3600000 brings up
// the message. Taking m_typed out at the same time means a second editingFinished, without new
// typing, does not report it again.
void EditTimeComponent::refuseIfDropped()
{
    // What was typed last; the field shows the stored time by now, the longest for a longer
    // one.
    const std::optional<millisecs> typed = std::exchange(m_typed, std::nullopt);
    if (timeEdit->time() == NaturalTimeEditWidget::NoTime) {
        // Nothing was stored for the emptied field: it shows the stored time again, so that
        // what it shows is what the set does.
        const QSignalBlocker blocker(timeEdit);
        timeEdit->setTime(m_stored);
        setErrorText(ConfigureTagsTexts::translated("EditTimeComponent",
                                                    "Type a length of time, such as 1:30 or 45s."));
        setErrorVisible(true);
    } else if (typed && *typed > longest()) {
        setErrorText(ConfigureTagsTexts::translated("EditTimeComponent", "The longest time kept is %1.")
                         .arg(formatTimecode(longest(), unsigned(decimals()), false, true)));
        setErrorVisible(true);
    }
}

TimeoutComponent::TimeoutComponent()
    : PropertyTimeComponent("TimeoutComponent", "Length of time after which the active tag returns to the default tag")
{
}

millisecs TimeoutComponent::longest() const
{
    // The conversion brings the limit to the milliseconds the field works in, so 90 seconds become
    // 90000.
    return std::chrono::milliseconds(TagPropertyAccess::longestSeconds()).count();
}

FadeTimeComponent::FadeTimeComponent()
    : PropertyTimeComponent("FadeTimeComponent", "Fade time for lighting changes when the active tag changes")
{
}

millisecs FadeTimeComponent::longest() const
{
    // The count is used as it stands, so this relies on the limit being in milliseconds already,
    // unlike the other three.
    return TagPropertyAccess::longestFadeTime().count();
}

EnteringEmergencyFadeTimeComponent::EnteringEmergencyFadeTimeComponent()
    : PropertyTimeComponent("EnteringEmergencyFadeTimeComponent", "Fade time when entering emergency")
{
}

millisecs EnteringEmergencyFadeTimeComponent::longest() const
{
    return std::chrono::milliseconds(TagPropertyAccess::longestEnteringFadeTime()).count();
}

ExitingEmergencyFadeTimeComponent::ExitingEmergencyFadeTimeComponent()
    : PropertyTimeComponent("ExitingEmergencyFadeTimeComponent", "Fade time when exiting emergency")
{
}

millisecs ExitingEmergencyFadeTimeComponent::longest() const
{
    return std::chrono::milliseconds(TagPropertyAccess::longestSeconds()).count();
}

// --- Switches --------------------------------------------------------------------------------

QVariant YesNoChoiceComponent::value() const
{
    return switchControl->isChecked();
}

QWidget* YesNoChoiceComponent::createEditor()
{
    switchControl = new SwitchControl();
    connect(switchControl, &SwitchControl::toggled, this, [this](bool on) { commit(on); });
    return wrap(switchControl, 0);
}

void YesNoChoiceComponent::updateEditor(const QVariant& value)
{
    // Without this, setChecked could raise toggled and send the stored flag back as a new command.
    const QSignalBlocker blocker(switchControl);
    switchControl->setChecked(value.toBool());
}

EnableComponent::EnableComponent() : YesNoChoiceComponent("EnableComponent", "Enable tag set?") {}

void EnableComponent::commit(bool on)
{
    // Unbound, the command would refuse with a message about a missing tag set.
    if (objectId != Archive::INVALID_OBJECT)
        pushCommand(new SetTagSetEnabledCommand(int32_t(objectId), on));
}

AllowManualOverridesComponent::AllowManualOverridesComponent()
    : PropertySwitchComponent("AllowManualOverridesComponent",
                              "Allow manual override of the active tag from control panels?")
{
}

AllowScheduleEditsComponent::AllowScheduleEditsComponent()
    : PropertySwitchComponent("AllowScheduleEditsComponent", "Allow tag changes to be scheduled?")
{
}

BlinkWarningQuestionComponent::BlinkWarningQuestionComponent()
    : PropertySwitchComponent("BlinkWarningQuestionComponent", "Blink warning before going unoccupied?")
{
}

ScheduleDefaultTagComponent::ScheduleDefaultTagComponent()
    : PropertySwitchComponent("ScheduleDefaultTagComponent", "Allow default tag to be scheduled?")
{
}

// --- Description -----------------------------------------------------------------------------

QVariant DescriptionComponent::value() const
{
    return textEdit->toPlainText();
}

DescriptionComponent::DescriptionComponent() : FormComponent("DescriptionComponent", "Description") {}

void DescriptionComponent::retranslate()
{
    FormComponent::retranslate();
    textEdit->setPlaceholderText(ConfigureTagsTexts::translated("DescriptionComponent", "Enter description"));
}

QWidget* DescriptionComponent::createEditor()
{
    textEdit = new ShrinkWrappedTextEdit();
    textEdit->setMinimumLines(1);
    textEdit->setMaximumLines(DESCRIPTION_MAX_LINES);
    // The description is read and written as plain text, so pasted formatting would be lost
    // anyway.
    textEdit->setAcceptRichText(false);
    // Tab moves on instead of entering a tab character, and leaving the field is what stores the
    // text.
    textEdit->setTabChangesFocus(true);
    // QTextEdit has no editingFinished signal, so the loss of focus is caught in eventFilter.
    textEdit->installEventFilter(this);
    return textEdit;
}

void DescriptionComponent::updateEditor(const QVariant& value)
{
    const QSignalBlocker blocker(textEdit);
    textEdit->setPlainText(value.toString());
}

bool DescriptionComponent::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == textEdit && event->type() == QEvent::FocusOut)
        pushCommand(TagPropertyCommands::description(objectId, textEdit->toPlainText()));
    // Passing on the base result lets the editor handle the event too; returning true would
    // swallow its focus change.
    return FormComponent::eventFilter(watched, event);
}

// --- Occupancy timeout -----------------------------------------------------------------------

QVariant OccupancyTimeoutComponent::value() const
{
    return uint(spinBox->value());
}

OccupancyTimeoutComponent::OccupancyTimeoutComponent()
    : FormComponent("OccupancyTimeoutComponent", "Switch to unoccupied after how many minutes of inactivity?")
{
}

void OccupancyTimeoutComponent::retranslate()
{
    FormComponent::retranslate();
    spinBox->setSuffix(QStringLiteral(" ") + ConfigureTagsTexts::translated("OccupancyTimeoutComponent", "mins"));
}

QWidget* OccupancyTimeoutComponent::createEditor()
{
    // A number of minutes out of range, or none, is put back to the last one as the field is
    // left or confirmed: said under the field, so that what was typed does not vanish
    // unexplained.
    spinBox = new RefusingSpinBox(
        [this](bool refused) {
            if (refused)
                setErrorText(ConfigureTagsTexts::translated("OccupancyTimeoutComponent",
                                                            "Type a number of minutes from 1 to %1.")
                                 .arg(MAX_OCCUPANCY_MINUTES));
            // Runs for both outcomes: a refusal shows the text set just above, and an accepted
            // input takes it away.
            setErrorVisible(refused);
        },
        nullptr);
    // Has to come before the connection below. A new QSpinBox holds 0, so this range moves it to 1
    // and emits valueChanged, which would otherwise push a timeout nobody chose.
    spinBox->setRange(1, MAX_OCCUPANCY_MINUTES);
    connect(spinBox, &QSpinBox::valueChanged, this, [this](int minutes) {
        // The box counts minutes and the command takes seconds: 15 becomes 900, and the top of 60
        // becomes 3600.
        pushCommand(TagPropertyCommands::occupancyTimeout(objectId, std::chrono::seconds(minutes * SECONDS_PER_MINUTE)));
    });
    return spinBox;
}

void OccupancyTimeoutComponent::updateEditor(const QVariant& value)
{
    const QSignalBlocker blocker(spinBox);
    // Expects minutes, not the seconds of the command. QSpinBox clamps to its range, so 90 would
    // show as 60; with the signals blocked that clamped number is not pushed.
    spinBox->setValue(value.toInt());
}

// --- Colour ----------------------------------------------------------------------------------

TagSetColourComponent::TagSetColourComponent()
    : FormComponent("TagSetColourComponent", "Colour"), handler(new ColourPopoverHandler())
{
    // The handler exists from construction on, so this connection is made once here and not in
    // createEditor.
    connect(handler, &ColourPopoverHandler::colourChanged, this,
            [this](QRgb colour) { pushCommand(TagPropertyCommands::colour(objectId, colour)); });
}

TagSetColourComponent::~TagSetColourComponent()
{
    // The component owns the handler, which was created without a parent.
    delete handler;
}

QVariant TagSetColourComponent::value() const
{
    return uint(handler->colour());
}

QWidget* TagSetColourComponent::createEditor()
{
    // The button comes from the handler instead of being made here, and the host's layout then
    // takes it into its widget tree.
    return handler->button();
}

void TagSetColourComponent::updateEditor(const QVariant& value)
{
    handler->setColour(QRgb(value.toUInt()));
}

// --- Time of day -----------------------------------------------------------------------------

QVariant TimeOfDayComponent::value() const
{
    return timeEdit->time();
}

TimeOfDayComponent::TimeOfDayComponent() : FormComponent("TimeOfDayComponent", "Time of day to update the current tag") {}

QWidget* TimeOfDayComponent::createEditor()
{
    timeEdit = new QTimeEdit();
    connect(timeEdit, &QTimeEdit::timeChanged, this,
            [this](const QTime& time) {
                // The command would refuse a missing set with a message; unbound, nothing is edited.
                if (objectId != Archive::INVALID_OBJECT)
                    pushCommand(new SetTagSetUpdateTimeCommand(int32_t(objectId), time));
            });
    // The wrapper gets no focus proxy here, so focus set on the editor is not handed to the time
    // field.
    return wrap(timeEdit, 1, false);
}

void TimeOfDayComponent::updateEditor(const QVariant& value)
{
    const QSignalBlocker blocker(timeEdit);
    // QTimeEdit ignores an invalid time, so a value that holds none leaves the field showing what
    // it had.
    timeEdit->setTime(value.toTime());
}
