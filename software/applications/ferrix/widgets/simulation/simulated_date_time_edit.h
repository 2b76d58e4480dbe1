#pragma once

#include <QtWidgets/QWidget>

#include "korvel_widgets/widgets/translatable_widget.h"

class QAction;
class QLabel;
class QTimeEdit;
class QToolButton;
class SimulatedAbsoluteTime;

namespace Scheduling {
class CalendarWidget;
} // namespace Scheduling

// The popover in which the user picks the simulated date and time: a month calendar, a
// time field, a button back to now and one that commits the choice. It always opens on
// the running simulated time, so abandoned values never come back.
class SimulatedDateTimeEdit : public TranslatableWidget<QWidget>
{
    Q_OBJECT

public:
    // The time is not owned.
    explicit SimulatedDateTimeEdit(SimulatedAbsoluteTime& time, QWidget* parent = nullptr);
    ~SimulatedDateTimeEdit() override;

    void retranslateUi() override;

    QAction* commitAction() const { return m_commit; }
    Scheduling::CalendarWidget* calendar() const { return m_calendar; }
    QTimeEdit* timeEdit() const { return m_timeEdit; }
    QToolButton* resetButton() const { return m_resetButton; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void buildLayout();
    void updateIcons();
    void updateTimeFormat();
    void updateCellSize();
    void commit();

    SimulatedAbsoluteTime& m_time;
    QAction* m_commit;
    QLabel* m_label = nullptr;
    Scheduling::CalendarWidget* m_calendar = nullptr;
    QTimeEdit* m_timeEdit = nullptr;
    QToolButton* m_resetButton = nullptr;
    QToolButton* m_commitButton = nullptr;
};
