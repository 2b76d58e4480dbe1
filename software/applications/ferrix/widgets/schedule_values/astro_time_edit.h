#pragma once

#include <QtWidgets/QWidget>

#include "event/scheduling_types.h"
#include "korvel_widgets/widgets/translatable_widget.h"

class QComboBox;
class QHideEvent;
class QLabel;
class QSpinBox;

// An astronomical time of day: the sun event (the dawns, sunrise, sunset, the dusks) and
// an offset in whole minutes, at most a day either way.
class AstroTimeEdit : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit AstroTimeEdit(QWidget* parent = nullptr);
    // A focused field still ends its editing while the base destroys it; by then this is
    // no longer an AstroTimeEdit to announce it.
    ~AstroTimeEdit() override;

    // Shows the time without announcing it; a kind the box does not list leaves no entry
    // current.
    void setTime(const Scheduling::AstroTime& time);
    // The time as shown; the kind None while no entry is current.
    Scheduling::AstroTime time() const;

    void retranslateUi() override;

    QComboBox* typeCombo() const { return m_type; }
    QSpinBox* offsetSpin() const { return m_offset; }
    QLabel* refusalLabel() const { return m_refusal; }
    // An offset emptied (or left as a lone sign) was put back: until the field is typed in
    // again, the time is not the one the user typed.
    bool isRefused() const;

signals:
    void editingFinished(Scheduling::AstroTime time);
    void timeChanged(Scheduling::AstroTime time);
    // The offset was refused, or the refusal taken back.
    void refusalChanged();

protected:
    // Hidden with another kind of time, the offset typed is no longer asked for.
    void hideEvent(QHideEvent* event) override;

private:
    void setRefused(bool refused);

    QComboBox* m_type;
    QLabel* m_offsetLabel;
    QSpinBox* m_offset;
    QLabel* m_refusal;
};
