#include "helpers/configure_tags/form_components.h"

#include <chrono>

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
#include "ru_dev/commands/tag_commands.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "widgets/colour_popover_handler.h"
#include "widgets/style/zelvo_style.h"
#include "widgets/switch_control.h"
#include "widgets/user_number_spin_box.h"

namespace form_components_detail {

constexpr int SECONDS_PER_MINUTE = 60;
constexpr int MAX_OCCUPANCY_MINUTES = 60;
constexpr int DESCRIPTION_MAX_LINES = 5;

} // namespace form_components_detail

using namespace form_components_detail;

// --- FormComponent ---------------------------------------------------------------------------

FormComponent::FormComponent() = default;
FormComponent::~FormComponent() = default;

void FormComponent::createWidgets()
{
    label = new QLabel();
    errorLabel = new QLabel();
    errorLabel->setWordWrap(true);
    errorLabel->hide();
    QPalette palette = errorLabel->palette();
    palette.setBrush(QPalette::WindowText, ZelvoStyle::colour(ZelvoStyle::Negative));
    errorLabel->setPalette(palette);
    editor = createEditor();
}

QWidget* FormComponent::wrap(QWidget* control, int stretch, bool focusProxy)
{
    auto* wrapper = new QWidget();
    auto* layout = new QHBoxLayout(wrapper);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control);
    layout->addStretch(stretch);
    if (focusProxy)
        wrapper->setFocusProxy(control);
    return wrapper;
}

void FormComponent::addToGrid(QGridLayout* layout)
{
    createWidgets();
    const int row = layout->rowCount();
    layout->addWidget(label, row, 0, Qt::AlignRight);
    layout->addWidget(editor, row, 1);
    layout->addWidget(errorLabel, row, 2);
}

void FormComponent::addToRow(QHBoxLayout* layout)
{
    createWidgets();
    layout->addWidget(label);
    layout->addWidget(editor);
}

void FormComponent::addToColumn(QVBoxLayout* layout)
{
    createWidgets();
    auto* captionRow = new QWidget();
    auto* captionLayout = new QHBoxLayout(captionRow);
    captionLayout->setContentsMargins(0, 0, 0, 0);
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
    if (errorLabel)
        errorLabel->setText(text);
}

void FormComponent::setErrorVisible(bool visible)
{
    if (errorLabel)
        errorLabel->setVisible(visible);
}

bool FormComponent::pushCommand(StackableCommand* command)
{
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

void NameComponent::retranslate()
{
    label->setText(ConfigureTagsTexts::translated("NameComponent", "Name"));
}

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
    connect(lineEdit, &QLineEdit::editingFinished, this, [this] { commit(); });
    return lineEdit;
}

void NameComponent::updateEditor(const QVariant& value)
{
    const QSignalBlocker blocker(lineEdit);
    lineEdit->setText(value.toString());
}

void TagSetNameComponent::commit()
{
    const QString text = value().toString();
    const auto tagSet = Archive::get<TagSet>(objectId);
    if (tagSet && tagSet->userObjectId.name() != text)
        pushCommand(TagPropertyCommands::tagSetName(objectId, text));
}

void TagNameComponent::commit()
{
    const QString text = value().toString();
    const auto tag = Archive::get<Tag>(objectId);
    if (tag && tag->userObjectId.name() != text)
        pushCommand(TagPropertyCommands::tagName(objectId, text));
}

// --- Numbers ---------------------------------------------------------------------------------

QVariant NumberComponent::value() const
{
    return uint(spinBox->value());
}

void NumberComponent::retranslate()
{
    label->setText(ConfigureTagsTexts::translated("NumberComponent", "Number"));
}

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
    return qlonglong(timeEdit->time());
}

QWidget* EditTimeComponent::createEditor()
{
    timeEdit = new NaturalTimeEditWidget();
    timeEdit->setPrecision(decimals());
    connect(timeEdit, &NaturalTimeEditWidget::timeChanged, this, [this](millisecs time) {
        // A half-typed text is no duration: storing the field's "no time" mark would give
        // the set a timeout or fade of weeks.
        if (time != NaturalTimeEditWidget::NoTime && time >= 0)
            commit(time);
    });
    return wrap(timeEdit, 1);
}

void EditTimeComponent::updateEditor(const QVariant& value)
{
    const QSignalBlocker blocker(timeEdit);
    timeEdit->setTime(millisecs(value.toLongLong()));
}

namespace form_components_detail {

std::chrono::seconds wholeSeconds(millisecs time)
{
    return std::chrono::seconds(time / 1000);
}

} // namespace form_components_detail

void TimeoutComponent::retranslate()
{
    label->setText(ConfigureTagsTexts::translated("TimeoutComponent", "Length of time after which the active tag returns to the default tag"));
}

void TimeoutComponent::commit(millisecs time)
{
    pushCommand(TagPropertyCommands::timeout(objectId, wholeSeconds(time)));
}

void FadeTimeComponent::retranslate()
{
    label->setText(ConfigureTagsTexts::translated("FadeTimeComponent", "Fade time for lighting changes when the active tag changes"));
}

void FadeTimeComponent::commit(millisecs time)
{
    pushCommand(TagPropertyCommands::fadeTime(objectId, std::chrono::milliseconds(time)));
}

void EnteringEmergencyFadeTimeComponent::retranslate()
{
    label->setText(ConfigureTagsTexts::translated("EnteringEmergencyFadeTimeComponent", "Fade time when entering emergency"));
}

void EnteringEmergencyFadeTimeComponent::commit(millisecs time)
{
    pushCommand(TagPropertyCommands::enteringEmergencyFadeTime(objectId, wholeSeconds(time)));
}

void ExitingEmergencyFadeTimeComponent::retranslate()
{
    label->setText(ConfigureTagsTexts::translated("ExitingEmergencyFadeTimeComponent", "Fade time when exiting emergency"));
}

void ExitingEmergencyFadeTimeComponent::commit(millisecs time)
{
    pushCommand(TagPropertyCommands::exitingEmergencyFadeTime(objectId, wholeSeconds(time)));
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
    const QSignalBlocker blocker(switchControl);
    switchControl->setChecked(value.toBool());
}

void EnableComponent::commit(bool on)
{
    // Unbound, the command would refuse with a message about a missing tag set.
    if (objectId != Archive::INVALID_OBJECT)
        pushCommand(new SetTagSetEnabledCommand(int32_t(objectId), on));
}

void EnableComponent::retranslateQuestion()
{
    label->setText(ConfigureTagsTexts::translated("EnableComponent", "Enable tag set?"));
}

void AllowManualOverridesComponent::commit(bool on)
{
    pushCommand(TagPropertyCommands::allowManualOverride(objectId, on));
}

void AllowManualOverridesComponent::retranslateQuestion()
{
    label->setText(ConfigureTagsTexts::translated("AllowManualOverridesComponent", "Allow manual override of the active tag from control panels?"));
}

void AllowScheduleEditsComponent::commit(bool on)
{
    pushCommand(TagPropertyCommands::allowScheduleEdits(objectId, on));
}

void AllowScheduleEditsComponent::retranslateQuestion()
{
    label->setText(ConfigureTagsTexts::translated("AllowScheduleEditsComponent", "Allow tag changes to be scheduled?"));
}

void BlinkWarningQuestionComponent::commit(bool on)
{
    pushCommand(TagPropertyCommands::blinkWarning(objectId, on));
}

void BlinkWarningQuestionComponent::retranslateQuestion()
{
    label->setText(ConfigureTagsTexts::translated("BlinkWarningQuestionComponent", "Blink warning before going unoccupied?"));
}

void ScheduleDefaultTagComponent::commit(bool on)
{
    pushCommand(TagPropertyCommands::scheduleDefaultTag(objectId, on));
}

void ScheduleDefaultTagComponent::retranslateQuestion()
{
    label->setText(ConfigureTagsTexts::translated("ScheduleDefaultTagComponent", "Allow default tag to be scheduled?"));
}

// --- Description -----------------------------------------------------------------------------

QVariant DescriptionComponent::value() const
{
    return textEdit->toPlainText();
}

void DescriptionComponent::retranslate()
{
    label->setText(ConfigureTagsTexts::translated("DescriptionComponent", "Description"));
    textEdit->setPlaceholderText(ConfigureTagsTexts::translated("DescriptionComponent", "Enter description"));
}

QWidget* DescriptionComponent::createEditor()
{
    textEdit = new ShrinkWrappedTextEdit();
    textEdit->setMinimumLines(1);
    textEdit->setMaximumLines(DESCRIPTION_MAX_LINES);
    textEdit->setAcceptRichText(false);
    textEdit->setTabChangesFocus(true);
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
    return FormComponent::eventFilter(watched, event);
}

// --- Occupancy timeout -----------------------------------------------------------------------

QVariant OccupancyTimeoutComponent::value() const
{
    return uint(spinBox->value());
}

void OccupancyTimeoutComponent::retranslate()
{
    label->setText(ConfigureTagsTexts::translated("OccupancyTimeoutComponent", "Switch to unoccupied after how many minutes of inactivity?"));
    spinBox->setSuffix(QStringLiteral(" ") + ConfigureTagsTexts::translated("OccupancyTimeoutComponent", "mins"));
}

QWidget* OccupancyTimeoutComponent::createEditor()
{
    spinBox = new QSpinBox();
    spinBox->setRange(1, MAX_OCCUPANCY_MINUTES);
    connect(spinBox, &QSpinBox::valueChanged, this, [this](int minutes) {
        pushCommand(TagPropertyCommands::occupancyTimeout(objectId, std::chrono::seconds(minutes * SECONDS_PER_MINUTE)));
    });
    return spinBox;
}

void OccupancyTimeoutComponent::updateEditor(const QVariant& value)
{
    const QSignalBlocker blocker(spinBox);
    spinBox->setValue(value.toInt());
}

// --- Colour ----------------------------------------------------------------------------------

TagSetColourComponent::TagSetColourComponent() : handler(new ColourPopoverHandler())
{
    connect(handler, &ColourPopoverHandler::colourChanged, this,
            [this](QRgb colour) { pushCommand(TagPropertyCommands::colour(objectId, colour)); });
}

TagSetColourComponent::~TagSetColourComponent()
{
    delete handler;
}

QVariant TagSetColourComponent::value() const
{
    return uint(handler->colour());
}

void TagSetColourComponent::retranslate()
{
    label->setText(ConfigureTagsTexts::translated("TagSetColourComponent", "Colour"));
}

QWidget* TagSetColourComponent::createEditor()
{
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

void TimeOfDayComponent::retranslate()
{
    label->setText(ConfigureTagsTexts::translated("TimeOfDayComponent", "Time of day to update the current tag"));
}

QWidget* TimeOfDayComponent::createEditor()
{
    timeEdit = new QTimeEdit();
    connect(timeEdit, &QTimeEdit::timeChanged, this,
            [this](const QTime& time) {
                // The command would refuse a missing set with a message; unbound, nothing is edited.
                if (objectId != Archive::INVALID_OBJECT)
                    pushCommand(new SetTagSetUpdateTimeCommand(int32_t(objectId), time));
            });
    return wrap(timeEdit, 1, false);
}

void TimeOfDayComponent::updateEditor(const QVariant& value)
{
    const QSignalBlocker blocker(timeEdit);
    timeEdit->setTime(value.toTime());
}
