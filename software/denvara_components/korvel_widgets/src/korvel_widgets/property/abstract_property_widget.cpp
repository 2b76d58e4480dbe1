#include "korvel_widgets/property/abstract_property_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextEdit>

#include <chrono>

#include "korvel_widgets/input/delta_spin_box.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "korvel_widgets/input/segmented_control.h"

AbstractPropertyWidget::~AbstractPropertyWidget()
{
    if (m_propertyModel)
        disconnect(m_propertyModel.data(), nullptr, this, nullptr);
    // QWidget's destructor still takes the focus from the editors (and closes the page when
    // it is a window); their editing-finished signals would then reach handlers of a page
    // that is already gone. A page being destroyed sends no edits.
    for (QObject* child : findChildren<QObject*>())
        child->blockSignals(true);
}

void AbstractPropertyWidget::setPropertyModel(AbstractPropertyModel* model)
{
    if (model == m_propertyModel.data())
        return;
    const QPointer<AbstractPropertyModel> previous = m_propertyModel;
    if (previous) {
        disconnect(previous.data(), nullptr, this, nullptr);
        for (int id : previous->propertyIds()) {
            updateEditor(id, QVariant());
            updateEditorState(id, AbstractPropertyModel::Flags());
        }
    }
    m_propertyModel = model;
    if (model != nullptr) {
        for (int id : model->propertyIds()) {
            updateEditor(id, model->value(id));
            updateEditorState(id, model->flags(id));
        }
        connect(model, &AbstractPropertyModel::valueChanged, this, &AbstractPropertyWidget::updateEditor);
        connect(model, &AbstractPropertyModel::flagsChanged, this, &AbstractPropertyWidget::updateEditorState);
    }
    propertyModelChanged(previous.data(), model);
}

void AbstractPropertyWidget::propertyModelChanged(AbstractPropertyModel*, AbstractPropertyModel*)
{
}

bool AbstractPropertyWidget::setValue(int propertyId, const QVariant& value)
{
    if (!m_propertyModel)
        return false;
    return m_propertyModel->setValue(propertyId, value);
}

bool AbstractPropertyWidget::adjustModelValue(int propertyId, const QVariant& offset)
{
    if (!m_propertyModel)
        return false;
    return m_propertyModel->offsetValue(propertyId, offset);
}

AbstractPropertyModel::Flags AbstractPropertyWidget::propertyFlags(int propertyId) const
{
    return m_propertyModel ? m_propertyModel->flags(propertyId) : AbstractPropertyModel::Flags();
}

void AbstractPropertyWidget::refreshProperty(int propertyId)
{
    if (m_propertyModel)
        updateEditor(propertyId, m_propertyModel->value(propertyId));
}

void AbstractPropertyWidget::updateComboBox(QComboBox* editor, const QVariant& value, int role)
{
    const QSignalBlocker blocker(editor);
    editor->setCurrentIndex(value.isValid() ? editor->findData(value, role) : -1);
}

void AbstractPropertyWidget::updateCheckBox(QCheckBox* editor, const QVariant& value)
{
    const QSignalBlocker blocker(editor);
    if (!value.isValid()) {
        editor->setCheckState(Qt::PartiallyChecked);
        return;
    }
    editor->setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
    // The user may not click the box back into the mixed state.
    editor->setTristate(false);
}

void AbstractPropertyWidget::updateCheckableButton(QAbstractButton* editor, const QVariant& value)
{
    if (!value.isValid() || !editor->isCheckable())
        return;
    const QSignalBlocker blocker(editor);
    editor->setChecked(value.toBool());
}

void AbstractPropertyWidget::updateSpinBox(QSpinBox* editor, const QVariant& value)
{
    const QSignalBlocker blocker(editor);
    if (value.isValid()) {
        editor->setValue(value.toInt());
    } else {
        editor->setValue(editor->minimum());
        editor->clear();
    }
}

void AbstractPropertyWidget::updateIntSpinBox(DeltaSpinBox* editor, const QVariant& value)
{
    const QSignalBlocker blocker(editor);
    if (value.isValid()) {
        editor->setValue(value.toInt());
        editor->setDeltaMode(false);
    } else {
        editor->setDeltaMode(true);
    }
}

void AbstractPropertyWidget::updateLengthSpinBox(LengthSpinBox* editor, const QVariant& value)
{
    const QSignalBlocker blocker(editor);
    if (value.isValid()) {
        editor->setValueSilently(value.toDouble());
    } else {
        const QSignalBlocker innerBlocker(editor->spinBox());
        editor->spinBox()->clear();
    }
}

void AbstractPropertyWidget::updateLineEdit(QLineEdit* editor, const QVariant& value,
                                            AbstractPropertyModel::Flags flags)
{
    const QSignalBlocker blocker(editor);
    // Once masked an editor stays masked: a later call without the flags never unmasks it.
    const bool secret = flags.testFlag(AbstractPropertyModel::Secret);
    if (secret)
        editor->setEchoMode(QLineEdit::Password);
    // Set, never cleared: clear() is an edit of the field's own, which a later Undo in the
    // field would take back and bring the text back that the project no longer holds.
    if (value.isValid() && flags.testFlag(AbstractPropertyModel::Placeholder) && !secret) {
        editor->setText(QString());
        editor->setPlaceholderText(value.toString());
        return;
    }
    // A suggestion shown earlier must not linger behind a name of the object's own.
    editor->setPlaceholderText(QString());
    editor->setText(value.isValid() ? value.toString() : QString());
    // A name longer than the field shows its start, not its end, until the user edits it.
    if (!editor->hasFocus())
        editor->setCursorPosition(0);
}

void AbstractPropertyWidget::updateTextEdit(QTextEdit* editor, const QVariant& value)
{
    const QSignalBlocker blocker(editor);
    if (value.isValid())
        editor->setText(value.toString());
    else
        editor->clear();
}

void AbstractPropertyWidget::updateSegmentedControl(SegmentedControl* editor, const QVariant& value)
{
    const QSignalBlocker blocker(editor);
    editor->setCurrentIndex(value.isValid() ? editor->findData(value) : -1);
}

void AbstractPropertyWidget::updateNaturalTimeEdit(NaturalTimeEditWidget* editor, const QVariant& value)
{
    const QSignalBlocker blocker(editor);
    if (!value.isValid()) {
        editor->clear();
    } else if (value.metaType() == QMetaType::fromType<std::chrono::milliseconds>()) {
        editor->setTime(value.value<std::chrono::milliseconds>().count());
    } else if (value.canConvert<qlonglong>()) {
        // 64 bits, so that long durations given as numbers are not cut.
        editor->setTime(value.toLongLong());
    } else {
        editor->clear();
    }
}
