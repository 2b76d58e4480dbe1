/*
 * Offers three ways to delete from a repeating event, each item carrying its Option as data.
 * setEvent has to come before the page is entered, because pageEntered reads the event to decide
 * which choices are open.
 */
#include "helpers/schedule/delete_recurring_event_page.h"

#include "archive/typed_access.h"
#include "models/tag_rule_event_test.h"
#include "util/scheduling_event.h"

DeleteRecurringEventPage::DeleteRecurringEventPage(HelperWidget* helper) : HelperMenuPage(helper)
{
    setObjectName(QStringLiteral("deleteRecurringEventPage"));
    qRegisterMetaType<Option>("DeleteRecurringEventPage::Option");
    // Plain cards: a choice leads nowhere further.
    setItems({HelperMenuItem{tr("Delete all events in this series"), QString(), 2, QVariant::fromValue(DeleteSeries)},
              HelperMenuItem{tr("Delete this event only"), QString(), 2, QVariant::fromValue(DeleteInstance)},
              HelperMenuItem{tr("Delete this and all future events"), QString(), 2,
                             QVariant::fromValue(DeleteInstanceAndFuture)}});
}

void DeleteRecurringEventPage::setEvent(Archive::ObjectId eventId, const QDate& instanceDate)
{
    m_eventId = eventId;
    m_instanceDate = instanceDate;
}

void DeleteRecurringEventPage::pageEntered()
{
    // An invalid id gives an empty pointer, which counts as not generated, so all three choices
    // are enabled.
    const auto event = m_eventId == Archive::INVALID_OBJECT ? Archive::ConstObjectPtr<Zelvo::SchedulingEvent>()
                                                            : Archive::get<Zelvo::SchedulingEvent>(m_eventId);
    const bool generated = event && isGeneratedFromTagRules(*event);
    // Set both ways on each entry, as an earlier event may have left these items disabled.
    setItemEnabled(QVariant::fromValue(DeleteSeries), !generated);
    setItemEnabled(QVariant::fromValue(DeleteInstanceAndFuture), !generated);
    setItemEnabled(QVariant::fromValue(DeleteInstance), true);
}

bool DeleteRecurringEventPage::pageLeft(HelperLeaveReason)
{
    // Cleared whatever the reason for leaving, so eventId() and instanceDate() must be read before
    // this runs.
    m_eventId = Archive::INVALID_OBJECT;
    m_instanceDate = QDate();
    return true;
}
