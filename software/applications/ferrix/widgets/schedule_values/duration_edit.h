#pragma once

#include <chrono>

#include <QtWidgets/QWidget>

#include "korvel_widgets/widgets/translatable_widget.h"

class QLabel;
class QSpinBox;
class QTimeEdit;

// A duration as whole days and a time of day. The time of day is in UTC, so no
// daylight-saving shift of the local zone touches it.
class DurationEdit : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit DurationEdit(QWidget* parent = nullptr);
    // A focused field still ends its editing while the base destroys it; by then this is
    // no longer a DurationEdit to announce it.
    ~DurationEdit() override;

    // Shows the duration without announcing it.
    void setValue(std::chrono::seconds value);
    std::chrono::seconds value() const;
    void setDaysHidden(bool hidden);

    void retranslateUi() override;

    QSpinBox* daysSpin() const { return m_days; }
    QTimeEdit* timeEdit() const { return m_time; }
    QLabel* refusalLabel() const { return m_refusal; }
    // A number of days emptied was put back: until the field is typed in again, the
    // duration is not the one the user typed.
    bool isRefused() const;

signals:
    void editingFinished(std::chrono::seconds value);
    void valueChanged(std::chrono::seconds value);
    // The number of days was refused, or the refusal taken back.
    void refusalChanged();

protected:
    // Hidden with another kind of end, the days typed are no longer asked for.
    void hideEvent(QHideEvent* event) override;

private:
    void setRefused(bool refused);

    QSpinBox* m_days;
    QTimeEdit* m_time;
    QLabel* m_refusal;
};
