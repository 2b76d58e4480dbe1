#pragma once

#include <QtWidgets/QWidget>

#include "event/scheduling_types.h"
#include "korvel_widgets/widgets/translatable_widget.h"

class QComboBox;
class QLabel;
class QSpinBox;

// An astronomical time of day: the sun event (the dawns, sunrise, sunset, the dusks) and
// an offset in whole minutes, at most a day either way.
class AstroTimeEdit : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit AstroTimeEdit(QWidget* parent = nullptr);

    // Shows the time without announcing it; a kind the box does not list leaves no entry
    // current.
    void setTime(const Scheduling::AstroTime& time);
    // The time as shown; the kind None while no entry is current.
    Scheduling::AstroTime time() const;

    void retranslateUi() override;

    QComboBox* typeCombo() const { return m_type; }
    QSpinBox* offsetSpin() const { return m_offset; }

signals:
    void editingFinished(Scheduling::AstroTime time);
    void timeChanged(Scheduling::AstroTime time);

private:
    QComboBox* m_type;
    QLabel* m_offsetLabel;
    QSpinBox* m_offset;
};
