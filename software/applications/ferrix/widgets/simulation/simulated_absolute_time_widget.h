#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include "korvel_widgets/widgets/translatable_widget.h"

class PopoverWidgetAction;
class QAction;
class QLabel;
class QToolButton;
class SimulatedAbsoluteTime;
class SimulatedDateTimeEdit;

// The simulated clock on the selection tool bar: the simulated date and time as a button
// that opens the date-time editor, the rate (Rate: 60×) with buttons that step it down
// and up through the usual rates, and one that resets it.
class SimulatedAbsoluteTimeWidget : public TranslatableWidget<QWidget>
{
    Q_OBJECT

public:
    // Ascending; the last is the highest rate the clock accepts.
    static const QList<uint> rateSteps;

    // The time is not owned.
    explicit SimulatedAbsoluteTimeWidget(SimulatedAbsoluteTime& time, QWidget* parent = nullptr);
    ~SimulatedAbsoluteTimeWidget() override;

    void retranslateUi() override;

    void increaseRate();
    void decreaseRate();
    void resetRate();

    PopoverWidgetAction* dateTimeAction() const { return m_dateTimeAction; }
    QAction* increaseRateAction() const { return m_increase; }
    QAction* decreaseRateAction() const { return m_decrease; }
    QAction* resetRateAction() const { return m_reset; }
    QLabel* rateLabel() const { return m_rateLabel; }
    SimulatedDateTimeEdit* editor() const { return m_editor; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void createActions();
    void buildLayout();
    void updateIcons();
    void updateDateTimeFormat();
    void showDateTime(const QDateTime& dateTime);
    void showRate(uint rate);
    void updateRateActions();

    SimulatedAbsoluteTime& m_time;
    SimulatedDateTimeEdit* m_editor = nullptr;
    QLabel* m_rateLabel = nullptr;
    PopoverWidgetAction* m_dateTimeAction = nullptr;
    QAction* m_increase = nullptr;
    QAction* m_decrease = nullptr;
    QAction* m_reset = nullptr;
    QToolButton* m_decreaseButton = nullptr;
    QToolButton* m_increaseButton = nullptr;
    QToolButton* m_resetButton = nullptr;
    QString m_dateTimeFormat;
};
