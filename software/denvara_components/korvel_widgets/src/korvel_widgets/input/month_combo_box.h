#pragma once

#include "core/month.h"
#include "korvel_widgets/widgets/translatable_widget.h"

#include <QWidget>

class QComboBox;

// A choice of one of the twelve months by their translated names.
class MonthComboBox : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit MonthComboBox(QWidget* parent = nullptr);

    // NoMonth when no item is current.
    Korvel::Month month() const;
    // Selects silently; no item when none carries the month.
    void setMonth(Korvel::Month month);

    QComboBox* comboBox() const { return m_combo; }

signals:
    void monthSelected(Korvel::Month month);

private:
    QComboBox* m_combo;
};
