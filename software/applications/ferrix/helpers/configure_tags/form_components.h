#pragma once

#include <chrono>
#include <optional>
#include <type_traits>

#include <QtCore/QObject>
#include <QtCore/QVariant>

#include "archive/archive_ids.h"
#include "archive/typed_access.h"
#include "helpers/configure_tags/tag_property_commands.h"
#include "korvel_widgets/input/natural_time_validator.h"

class ColourPopoverHandler;
class NaturalTimeEditWidget;
class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimeEdit;
class QVBoxLayout;
class QWidget;
class ShrinkWrappedTextEdit;
class StackableCommand;
class SwitchControl;
class UndoManager;
class UserNumberSpinBox;

// The editor of one property of one tag or tag set on a page of the tag helper. It is a
// controller, not a widget: it makes a caption, an editor and a hidden error label, puts
// them into a layout of its host, shows what the host gives it with the editor's signals
// blocked, and turns each edit of the user into an undo command for the undo manager. It
// never writes the project itself, nor shows its own edit: the host watches the object and
// shows the stored value again.
//
// The host owns the component; the widgets belong to the host's widget tree.
class FormComponent : public QObject
{
    Q_OBJECT

public:
    FormComponent();
    ~FormComponent() override;

    // Each makes the widgets, then places them: a grid row (caption right-aligned in
    // column 0, editor in 1, error label in 2), a row (caption and editor; without a line
    // for it there is no error label, and its error texts are dropped), or a column (caption
    // and error label side by side over the editor).
    void addToGrid(QGridLayout* layout);
    void addToRow(QHBoxLayout* layout, QBoxLayout* errorLine = nullptr);
    void addToColumn(QVBoxLayout* layout);

    // Shows a stored value; never pushes a command.
    void setValue(const QVariant& value);
    // The value the control shows now.
    virtual QVariant value() const = 0;
    // Shows the caption given at construction; components with more texts add theirs.
    virtual void retranslate();

    // Caption and editor; the error label keeps its own visibility.
    void setVisible(bool visible);
    void setErrorText(const QString& text);
    void setErrorVisible(bool visible);
    // Whether the error label is shown (or would be, were the form shown).
    bool isErrorShown() const;

    // Hands the command to the undo manager, which takes it; without one the command is
    // deleted. True when it was pushed.
    bool pushCommand(StackableCommand* command);

    // The tag (array 47) or tag set (array 46) edited; -1 while unbound.
    Archive::ObjectId objectId = Archive::INVALID_OBJECT;
    UndoManager* undoManager = nullptr;
    QWidget* editor = nullptr;
    QLabel* label = nullptr;
    QLabel* errorLabel = nullptr;

signals:
    void valueChanged();
    void errorShownChanged();

protected:
    // A component whose caption is the text, translated in the context.
    FormComponent(const char* captionContext, const char* caption);

    virtual QWidget* createEditor() = 0;
    virtual void updateEditor(const QVariant& value) = 0;

    // A plain widget holding the control and a stretch of the factor; the control is its
    // focus proxy unless told otherwise.
    static QWidget* wrap(QWidget* control, int stretch, bool focusProxy = true);

private:
    void createWidgets(bool withErrorLabel = true);

    const char* m_captionContext = nullptr;
    const char* m_caption = nullptr;
};

namespace form_components_detail {

// The value type a command maker of TagPropertyCommands takes.
template <class Maker>
struct MadeValue;

template <class Command, class Value>
struct MadeValue<Command* (*)(Archive::ObjectId, Value)>
{
    using type = std::remove_cvref_t<Value>;
};

} // namespace form_components_detail

// --- Names and numbers ---------------------------------------------------------------------

class NameComponent : public FormComponent
{
public:
    NameComponent();

    QVariant value() const override;

    void selectAll();
    void setPlaceholderText(const QString& text);

    QLineEdit* lineEdit = nullptr;

protected:
    QWidget* createEditor() override;
    void updateEditor(const QVariant& value) override;
    virtual void commit() = 0;
};

// The name of an Object, pushed by Make when the text differs from the stored name.
template <class Object, auto Make>
class PropertyNameComponent : public NameComponent
{
protected:
    void commit() override
    {
        const QString text = value().toString();
        const auto object = Archive::get<Object>(objectId);
        if (object && TagPropertyAccess::userName(object.get()) != text)
            pushCommand(Make(objectId, text));
    }
};

class TagSetNameComponent : public PropertyNameComponent<TagSet, &TagPropertyCommands::tagSetName>
{
};

class TagNameComponent : public PropertyNameComponent<Tag, &TagPropertyCommands::tagName>
{
};

class NumberComponent : public FormComponent
{
public:
    NumberComponent();

    QVariant value() const override;

    // The array whose numbers the box checks.
    void setNumberArray(Archive::ArrayId array);
    // The numbering scope: the holding tag set for a tag, -1 for tag sets.
    void setNumberScope(int32_t scope);
    // No number and no checks, while there is no object yet.
    void clear();

    UserNumberSpinBox* spinBox = nullptr;

protected:
    QWidget* createEditor() override;
    void updateEditor(const QVariant& value) override;
    virtual void commit() = 0;
};

class TagSetNumberComponent : public NumberComponent
{
protected:
    void commit() override;
};

class TagNumberComponent : public NumberComponent
{
protected:
    void commit() override;
};

// --- Durations -------------------------------------------------------------------------------

// Shows and reports milliseconds; the subclasses store their own unit. A field emptied is
// put back to the stored time as it is left or confirmed, and a time longer than the set
// keeps is stored as the longest; either is said beside the caption until the field is typed
// in again.
class EditTimeComponent : public FormComponent
{
public:
    QVariant value() const override;

    NaturalTimeEditWidget* timeEdit = nullptr;

protected:
    using FormComponent::FormComponent;

    QWidget* createEditor() override;
    void updateEditor(const QVariant& value) override;
    virtual void commit(millisecs time) = 0;
    // Decimal places of the seconds shown.
    virtual int decimals() const { return 0; }
    // The longest time the property keeps.
    virtual millisecs longest() const = 0;

private:
    void refuseIfDropped();

    // The time shown last from the project, and the last one typed since the field was
    // last left or confirmed.
    millisecs m_stored = 0;
    std::optional<millisecs> m_typed;
};

// A duration pushed by Make in the unit Make takes, truncated to it.
template <auto Make>
class PropertyTimeComponent : public EditTimeComponent
{
protected:
    using EditTimeComponent::EditTimeComponent;

    void commit(millisecs time) override
    {
        using Duration = typename form_components_detail::MadeValue<decltype(Make)>::type;
        pushCommand(Make(objectId, std::chrono::duration_cast<Duration>(std::chrono::milliseconds(time))));
    }
};

class TimeoutComponent : public PropertyTimeComponent<&TagPropertyCommands::timeout>
{
public:
    TimeoutComponent();

protected:
    millisecs longest() const override;
};

class FadeTimeComponent : public PropertyTimeComponent<&TagPropertyCommands::fadeTime>
{
public:
    FadeTimeComponent();

protected:
    int decimals() const override { return 2; }
    millisecs longest() const override;
};

class EnteringEmergencyFadeTimeComponent : public PropertyTimeComponent<&TagPropertyCommands::enteringEmergencyFadeTime>
{
public:
    EnteringEmergencyFadeTimeComponent();

protected:
    millisecs longest() const override;
};

class ExitingEmergencyFadeTimeComponent : public PropertyTimeComponent<&TagPropertyCommands::exitingEmergencyFadeTime>
{
public:
    ExitingEmergencyFadeTimeComponent();

protected:
    millisecs longest() const override;
};

// --- Switches --------------------------------------------------------------------------------

// The question is the caption.
class YesNoChoiceComponent : public FormComponent
{
public:
    QVariant value() const override;

    SwitchControl* switchControl = nullptr;

protected:
    using FormComponent::FormComponent;

    QWidget* createEditor() override;
    void updateEditor(const QVariant& value) override;
    virtual void commit(bool on) = 0;
};

// A flag pushed by Make at every toggle.
template <auto Make>
class PropertySwitchComponent : public YesNoChoiceComponent
{
protected:
    using YesNoChoiceComponent::YesNoChoiceComponent;

    void commit(bool on) override { pushCommand(Make(objectId, on)); }
};

class EnableComponent : public YesNoChoiceComponent
{
public:
    EnableComponent();

protected:
    void commit(bool on) override;
};

class AllowManualOverridesComponent : public PropertySwitchComponent<&TagPropertyCommands::allowManualOverride>
{
public:
    AllowManualOverridesComponent();
};

class AllowScheduleEditsComponent : public PropertySwitchComponent<&TagPropertyCommands::allowScheduleEdits>
{
public:
    AllowScheduleEditsComponent();
};

class BlinkWarningQuestionComponent : public PropertySwitchComponent<&TagPropertyCommands::blinkWarning>
{
public:
    BlinkWarningQuestionComponent();
};

class ScheduleDefaultTagComponent : public PropertySwitchComponent<&TagPropertyCommands::scheduleDefaultTag>
{
public:
    ScheduleDefaultTagComponent();
};

// --- The rest --------------------------------------------------------------------------------

// The description of a custom tag set, stored when the field loses the focus.
class DescriptionComponent : public FormComponent
{
public:
    DescriptionComponent();

    QVariant value() const override;
    void retranslate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    ShrinkWrappedTextEdit* textEdit = nullptr;

protected:
    QWidget* createEditor() override;
    void updateEditor(const QVariant& value) override;
};

// The timeout of an occupancy set, edited in whole minutes.
class OccupancyTimeoutComponent : public FormComponent
{
public:
    OccupancyTimeoutComponent();

    QVariant value() const override;
    void retranslate() override;

    QSpinBox* spinBox = nullptr;

protected:
    QWidget* createEditor() override;
    void updateEditor(const QVariant& value) override;
};

class TagSetColourComponent : public FormComponent
{
public:
    TagSetColourComponent();
    ~TagSetColourComponent() override;

    QVariant value() const override;

    ColourPopoverHandler* handler = nullptr;

protected:
    QWidget* createEditor() override;
    void updateEditor(const QVariant& value) override;
};

// The time of day at which a type-of-day or season set updates its tag.
class TimeOfDayComponent : public FormComponent
{
    Q_OBJECT

public:
    TimeOfDayComponent();

    QVariant value() const override;

    QTimeEdit* timeEdit = nullptr;

protected:
    QWidget* createEditor() override;
    void updateEditor(const QVariant& value) override;
};
