#pragma once

#include <QtCore/QObject>
#include <QtCore/QVariant>

#include "archive/archive_ids.h"
#include "korvel_widgets/input/natural_time_validator.h"

class ColourPopoverHandler;
class NaturalTimeEditWidget;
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
    // column 0, editor in 1, error label in 2), a row (caption and editor; the error label
    // is never placed), or a column (caption and error label side by side over the editor).
    void addToGrid(QGridLayout* layout);
    void addToRow(QHBoxLayout* layout);
    void addToColumn(QVBoxLayout* layout);

    // Shows a stored value; never pushes a command.
    void setValue(const QVariant& value);
    // The value the control shows now.
    virtual QVariant value() const = 0;
    virtual void retranslate() = 0;

    // Caption and editor; the error label keeps its own visibility.
    void setVisible(bool visible);
    void setErrorText(const QString& text);
    void setErrorVisible(bool visible);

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

protected:
    virtual QWidget* createEditor() = 0;
    virtual void updateEditor(const QVariant& value) = 0;

    // A plain widget holding the control and a stretch of the factor; the control is its
    // focus proxy unless told otherwise.
    static QWidget* wrap(QWidget* control, int stretch, bool focusProxy = true);

private:
    void createWidgets();
};

// --- Names and numbers ---------------------------------------------------------------------

class NameComponent : public FormComponent
{
public:
    QVariant value() const override;
    void retranslate() override;

    void selectAll();
    void setPlaceholderText(const QString& text);

    QLineEdit* lineEdit = nullptr;

protected:
    QWidget* createEditor() override;
    void updateEditor(const QVariant& value) override;
    virtual void commit() = 0;
};

class TagSetNameComponent : public NameComponent
{
protected:
    void commit() override;
};

class TagNameComponent : public NameComponent
{
protected:
    void commit() override;
};

class NumberComponent : public FormComponent
{
public:
    QVariant value() const override;
    void retranslate() override;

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

// Shows and reports milliseconds; the subclasses store their own unit.
class EditTimeComponent : public FormComponent
{
public:
    QVariant value() const override;

    NaturalTimeEditWidget* timeEdit = nullptr;

protected:
    QWidget* createEditor() override;
    void updateEditor(const QVariant& value) override;
    virtual void commit(millisecs time) = 0;
    // Decimal places of the seconds shown.
    virtual int decimals() const { return 0; }
};

class TimeoutComponent : public EditTimeComponent
{
public:
    void retranslate() override;

protected:
    void commit(millisecs time) override;
};

class FadeTimeComponent : public EditTimeComponent
{
public:
    void retranslate() override;

protected:
    void commit(millisecs time) override;
    int decimals() const override { return 2; }
};

class EnteringEmergencyFadeTimeComponent : public EditTimeComponent
{
public:
    void retranslate() override;

protected:
    void commit(millisecs time) override;
};

class ExitingEmergencyFadeTimeComponent : public EditTimeComponent
{
public:
    void retranslate() override;

protected:
    void commit(millisecs time) override;
};

// --- Switches --------------------------------------------------------------------------------

class YesNoChoiceComponent : public FormComponent
{
public:
    QVariant value() const override;
    void retranslate() override { retranslateQuestion(); }

    SwitchControl* switchControl = nullptr;

protected:
    QWidget* createEditor() override;
    void updateEditor(const QVariant& value) override;
    virtual void commit(bool on) = 0;
    // The question is the caption.
    virtual void retranslateQuestion() = 0;
};

class EnableComponent : public YesNoChoiceComponent
{
protected:
    void commit(bool on) override;
    void retranslateQuestion() override;
};

class AllowManualOverridesComponent : public YesNoChoiceComponent
{
protected:
    void commit(bool on) override;
    void retranslateQuestion() override;
};

class AllowScheduleEditsComponent : public YesNoChoiceComponent
{
protected:
    void commit(bool on) override;
    void retranslateQuestion() override;
};

class BlinkWarningQuestionComponent : public YesNoChoiceComponent
{
protected:
    void commit(bool on) override;
    void retranslateQuestion() override;
};

class ScheduleDefaultTagComponent : public YesNoChoiceComponent
{
protected:
    void commit(bool on) override;
    void retranslateQuestion() override;
};

// --- The rest --------------------------------------------------------------------------------

// The description of a custom tag set, stored when the field loses the focus.
class DescriptionComponent : public FormComponent
{
public:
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
    void retranslate() override;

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
    QVariant value() const override;
    void retranslate() override;

    QTimeEdit* timeEdit = nullptr;

protected:
    QWidget* createEditor() override;
    void updateEditor(const QVariant& value) override;
};
