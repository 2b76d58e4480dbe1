#pragma once

#include <QtCore/QDate>
#include <QtCore/QObject>

class QAction;
class QStyle;
class QWidget;

// Today, Next and Previous over a date that moves by a day, a week or a month.
class DateMoveActions : public QObject
{
    Q_OBJECT

public:
    enum Step
    {
        Day = 0,
        Week = 1,
        Month = 2,
    };
    enum Which
    {
        TodayAction = 0,
        NextAction = 1,
        PreviousAction = 2,
    };

    DateMoveActions();
    ~DateMoveActions() override;

    QDate date() const { return m_date; }
    void setDate(const QDate& date);
    Step step() const { return m_step; }
    // The texts follow a changed step.
    void setStep(Step step);
    void moveBy(int steps);
    void addActionTo(QWidget* widget, Which which);
    void retranslate();
    void updateIcons(double devicePixelRatio, QStyle* style);

    QAction* today() const { return m_today; }
    QAction* next() const { return m_next; }
    QAction* previous() const { return m_previous; }

signals:
    void dateSelected(const QDate& date);

private:
    QAction* m_today;
    QAction* m_next;
    QAction* m_previous;
    QDate m_date = QDate::currentDate();
    Step m_step = Day;
};
