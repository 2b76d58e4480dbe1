#pragma once

#include <optional>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QWidget>

#include "archive/archive_ids.h"
#include "event/instance.h"
#include "helpers/configure_tags/opening_times/time_range_in_week.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/util/helper/helper_page.h"

class OpeningTimesModel;
class QCheckBox;
class QGridLayout;
class QLabel;
class QStackedWidget;
class QTimeEdit;
class UndoManager;
class ZelvoTitleLabel;

// A weekday chooser, Monday first and Sunday last; each item's data is the weekday
// (0 Sunday to 6 Saturday).
class DaySelect : public TranslatableWidget<QComboBox, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit DaySelect(QWidget* parent = nullptr);

    void retranslateUi() override { retranslate(); }
    void retranslate();
    // No item is selected for a day the list does not hold, such as none (7).
    void setDay(int day);
    // The selected weekday, 7 when none is selected.
    int day() const;
};

// The weekdays and times of one open period. A period that closes on its opening day is
// shown with a "Closes on same day" box until the box is cleared, which offers the closing
// day too. Every change is one command on the engine's undo manager.
class ConfigureOpenPeriodWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    ConfigureOpenPeriodWidget(UndoManager& undoManager, OpeningTimesModel& openingTimes, QWidget* parent = nullptr);

    void retranslateUi() override { retranslate(); }
    void retranslate();
    // Shows the period of that event when the opening-times model holds it.
    void setOpenPeriod(Archive::ObjectId eventId);
    // Forgets the period and the set.
    void clear();
    bool hasPeriod() const { return currentEventInstance.has_value(); }
    bool isSameDayMode() const;
    // A time typed that closes a same-day period before it opens: refused under the times,
    // nothing pushed, until a time that fits is typed or the period is shown again.
    bool isRefused() const;

    Archive::ObjectId tagSetId = Archive::INVALID_OBJECT;
    std::optional<Scheduling::Instance> currentEventInstance;

    QLabel* opensLabel = nullptr;
    QLabel* startTimeLabel = nullptr;
    QLabel* closesLabel = nullptr;
    QLabel* closesSameDayLabel = nullptr;
    QLabel* endTimeLabel = nullptr;
    QStackedWidget* labelStack = nullptr;
    QStackedWidget* editorStack = nullptr;
    DaySelect* startDay = nullptr;
    QTimeEdit* startTime = nullptr;
    DaySelect* endDay = nullptr;
    QCheckBox* sameDay = nullptr;
    QTimeEdit* endTime = nullptr;
    QLabel* refusal = nullptr;

signals:
    void startDayChanged();
    void refusalChanged();

private:
    void showPeriod();
    void setSameDayMode(bool sameDayMode);
    void loadEditors();
    void onModelChanged();
    void onStartDayChanged();
    void onStartTimeChanged();
    void onEndChanged();
    // "Closes on same day" cleared: the closing day is offered, and the times judged again.
    void onSameDayCleared();
    // The times shown, when none is refused, pushed where they differ from the period's.
    void takeShownTimes();
    // The weekday the period closes on as the editors give it.
    int closingDay() const;
    // Whether the times shown close the period on its opening day before it opens; says so
    // under the times when they do, and takes the words back when they do not.
    bool refuseTimes();
    void setRefused(bool refused);

    UndoManager& m_undoManager;
    OpeningTimesModel& m_openingTimes;
    QGridLayout* m_grid = nullptr;
};

// The helper page on which one open period is created or edited.
class ConfigureOpenPeriodPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureOpenPeriodPage(HelperWidget* parent, UndoManager& undoManager, OpeningTimesModel& openingTimes);

    // Adds the period to the set tagSetId with its scheduled event, in one commit; the
    // event's id, or -1 when it could not be made (reported through the error hooks).
    Archive::ObjectId createOpenPeriod(const TimeRangeInWeek& range);
    void setOpenPeriod(Archive::ObjectId eventId);

    // The base rolls its undo scope back after this part is gone, and the rolled-back
    // changes reach the editors; they must no longer reach this page.
    ~ConfigureOpenPeriodPage() override;

    void retranslateUi() override { retranslate(); }
    void retranslate();
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    bool isValid() const override;
    QString invalidReason() const override;

    ZelvoTitleLabel* titleLabel() const { return m_title; }
    ConfigureOpenPeriodWidget* periodWidget() const { return m_widget; }

    Archive::ObjectId tagSetId = Archive::INVALID_OBJECT;
    bool isCreating = false;

private:
    void updateTitle();

    ZelvoTitleLabel* m_title = nullptr;
    ConfigureOpenPeriodWidget* m_widget = nullptr;
};
