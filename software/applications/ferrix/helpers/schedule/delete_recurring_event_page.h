#pragma once

#include <QtCore/QDate>
#include <QtCore/QMetaType>

#include "archive/archive_ids.h"
#include "widgets/util/helper/helper_pages.h"

// Asks how much of a repeating event to delete when one of its occurrences is deleted
// with the keyboard; the schedule helper does the deleting. Of an event that its tag set
// generated only the one occurrence may go.
class DeleteRecurringEventPage : public HelperMenuPage
{
    Q_OBJECT

public:
    enum Option
    {
        DeleteSeries = 0,
        DeleteInstance = 1,
        DeleteInstanceAndFuture = 2,
    };
    Q_ENUM(Option)

    explicit DeleteRecurringEventPage(HelperWidget* helper);

    void setEvent(Archive::ObjectId eventId, const QDate& instanceDate);
    Archive::ObjectId eventId() const { return m_eventId; }
    QDate instanceDate() const { return m_instanceDate; }

    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;

private:
    Archive::ObjectId m_eventId = Archive::INVALID_OBJECT;
    QDate m_instanceDate;
};

Q_DECLARE_METATYPE(DeleteRecurringEventPage::Option)
