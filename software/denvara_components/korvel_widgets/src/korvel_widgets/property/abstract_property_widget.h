#pragma once

#include <QPointer>
#include <QWidget>

#include "korvel_widgets/property/abstract_property_model.h"

class DeltaSpinBox;
class LengthSpinBox;
class NaturalTimeEditWidget;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTextEdit;
class SegmentedControl;

// The base of every properties page: binds to one property model, shows each of its
// properties in an editor of the page's choosing, follows the model's announcements and
// hands the user's edits back to it. Showing a value never emits an edit.
class AbstractPropertyWidget : public QWidget
{
public:
    using QWidget::QWidget;
    ~AbstractPropertyWidget() override;

    void setPropertyModel(AbstractPropertyModel* model);
    AbstractPropertyModel* propertyModel() const { return m_propertyModel.data(); }

    // An absolute edit through the model; false when unbound or refused.
    bool setValue(int propertyId, const QVariant& value);
    // A relative edit (a step of an editor showing mixed values) through the model's
    // offsetValue; false when unbound or refused.
    bool adjustModelValue(int propertyId, const QVariant& offset);
    // The bound model's current flags of the property; none while unbound. Value handlers
    // read them where the flags decide how a value is shown (Placeholder).
    AbstractPropertyModel::Flags propertyFlags(int propertyId) const;
    // Shows the model's value again, after it refused an edit.
    void refreshProperty(int propertyId);

    virtual void updateEditor(int propertyId, const QVariant& value) = 0;
    // Shown when Visible is set, enabled when Enabled is set.
    virtual void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) = 0;
    virtual void propertyModelChanged(AbstractPropertyModel* previous, AbstractPropertyModel* current);

    // Each shows a value in one kind of editor with the editor's signals blocked; an
    // invalid value shows the editor's indeterminate state.
    static void updateComboBox(QComboBox* editor, const QVariant& value, int role = Qt::UserRole);
    static void updateCheckBox(QCheckBox* editor, const QVariant& value);
    static void updateCheckableButton(QAbstractButton* editor, const QVariant& value);
    static void updateSpinBox(QSpinBox* editor, const QVariant& value);
    static void updateIntSpinBox(DeltaSpinBox* editor, const QVariant& value);
    // The value is a length in millimetres.
    static void updateLengthSpinBox(LengthSpinBox* editor, const QVariant& value);
    // With Placeholder among the flags the editor holds no text and shows the value as its
    // placeholder text; otherwise it shows the value as text and no placeholder text. With
    // Secret the editor masks its text from then on, and a value is never a placeholder.
    static void updateLineEdit(QLineEdit* editor, const QVariant& value,
                               AbstractPropertyModel::Flags flags = AbstractPropertyModel::Flags());
    static void updateTextEdit(QTextEdit* editor, const QVariant& value);
    static void updateSegmentedControl(SegmentedControl* editor, const QVariant& value);
    // The value is a time in milliseconds: a std::chrono::milliseconds or a number.
    static void updateNaturalTimeEdit(NaturalTimeEditWidget* editor, const QVariant& value);

private:
    QPointer<AbstractPropertyModel> m_propertyModel;
};
