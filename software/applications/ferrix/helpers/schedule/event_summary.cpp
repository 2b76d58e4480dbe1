/*
 * Sums up one event as rows of label and value, and lists them on a page. reload() copies the
 * event's extent, rule and end into the model, which words the start and end itself and leaves the
 * other rows to its base class. The generating kind decides which dates are worth showing and
 * which rows can be opened. The copy does not follow the event by itself, so the page reloads it
 * each time it is entered.
 */
#include "helpers/schedule/event_summary.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "naming/object_names.h"
#include "scenes/scene.h"
#include "tags/tag_set.h"
#include "util/scheduling_event.h"
#include "widgets/style/card_style.h"
#include "widgets/style/zelvo_item_delegate.h"
#include "widgets/util/helper/helper_undo_manager.h"

namespace event_summary_detail {

// The kind of an event that no tag set generated.
constexpr uint8_t kUserEvent = 255;
constexpr uint8_t kSeason = uint8_t(TagSet::Type::Season);

} // namespace event_summary_detail

using event_summary_detail::kSeason;
using event_summary_detail::kUserEvent;

EventSummaryModel::EventSummaryModel(QObject* parent) : Scheduling::EventSummaryModel(parent)
{
    setDateFormat(dateFormatFor(m_generatingKind));
}

// For a season the year is cut out together with one separator beside it: "yyyy-MM-dd" becomes
// "MM-dd" by the first alternative, "dd/MM/yyyy" becomes "dd/MM" by the second.
QString EventSummaryModel::dateFormatFor(uint8_t generatingKind)
{
    QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    // A season comes back every year: its dates are a day and a month.
    if (generatingKind == kSeason)
        format.remove(QRegularExpression(QStringLiteral("y+[-\\/. ]|[-\\/. ]y+")));
    return format;
}

void EventSummaryModel::setEvent(int32_t eventId, const QDate& instanceDate)
{
    // The same event and date are not read again, even if the event has changed since; that takes
    // a call of reload().
    if (eventId == m_eventId && instanceDate == m_instanceDate)
        return;
    m_eventId = eventId;
    m_instanceDate = instanceDate;
    reload();
}

void EventSummaryModel::setGeneratingKind(uint8_t kind)
{
    const bool wasSeason = m_generatingKind == kSeason;
    m_generatingKind = kind;
    // The format differs only between a season and everything else, so a change from 255 to 1,
    // say, leaves it alone.
    if (wasSeason != (kind == kSeason))
        setDateFormat(dateFormatFor(kind));
}

void EventSummaryModel::reload()
{
    beginResetModel();
    // A negative id means no event and must be caught before the cast to ObjectId.
    const auto event =
        m_eventId >= 0 ? Archive::get<Zelvo::SchedulingEvent>(Archive::ObjectId(m_eventId)) : Archive::ConstObjectPtr<Zelvo::SchedulingEvent>();
    if (event) {
        m_extent = m_instanceDate.isValid() ? event->extentOn(m_instanceDate) : event->baseExtent;
        m_rule = event->rule;
        m_end = event->recurrenceEnd;
    } else {
        // Forgetting the id as well lets a later setEvent() with the same id load it again instead
        // of returning early.
        m_eventId = -1;
        m_instanceDate = QDate();
        m_extent = Scheduling::Extent();
        m_rule.reset();
        m_end.reset();
    }
    endResetModel();
}

// Reads the event anew rather than from the copied members, which do not hold its target. A target
// that is neither a tag nor a scene gives an empty text.
QString EventSummaryModel::taskText() const
{
    const auto event =
        m_eventId >= 0 ? Archive::get<Zelvo::SchedulingEvent>(Archive::ObjectId(m_eventId)) : Archive::ConstObjectPtr<Zelvo::SchedulingEvent>();
    if (!event)
        return {};
    if (event->targetArrayId == Zelvo::SchedulingEvent::TagArray) {
        // A negative result means that no tag set was found; the tag is then named without one.
        const int32_t tagSetId = UsageTracker::tagSetOfTag(int32_t(event->targetObjectId));
        const QString tagSet = tagSetId < 0 ? QString() : ObjectNames::tagSetName(Archive::ObjectId(tagSetId)).text;
        return activationText(ObjectNames::tagName(event->targetObjectId), tagSet);
    }
    if (event->targetArrayId == Zelvo::SchedulingEvent::SceneArray) {
        const auto scene = Archive::get<Scene>(event->targetObjectId);
        const QString space = scene ? ObjectNames::spaceName(scene->location.spaceId) : QString();
        return activationText(ObjectNames::sceneName(event->targetObjectId), space);
    }
    return {};
}

QString EventSummaryModel::automaticEndText() const
{
    return tr("When the active tag is next scheduled to change");
}

QString EventSummaryModel::valueText(int row) const
{
    const Scheduling::Extent& e = m_extent;
    // A season keeps the date of its start and of an end at a clock time, but not of an
    // astronomical end. Other generated events get an invalid date, which leaves only the time.
    const bool userOrSeason = m_generatingKind == kUserEvent || m_generatingKind == kSeason;
    if (row == int(Scheduling::EventSummaryProperty::Start)) {
        // The dates of a generated event are the tag set's to decide, except a season's.
        const QDate date = userOrSeason ? e.getStartDate() : QDate();
        return e.startIsAstro() ? startText(date, e.getStartAstroTime()) : timeText(date, e.getStartTime());
    }
    QString text;
    switch (e.getEndType()) {
    case Scheduling::EventEndType::DateAndTime:
        text = timeText(userOrSeason ? e.getEndDate() : QDate(), e.getEndTime());
        break;
    case Scheduling::EventEndType::AstronomicalEvent:
        text = startText(m_generatingKind == kUserEvent ? e.getEndDate() : QDate(), e.getEndAstroTime());
        break;
    default: break;
    }
    // Other end types leave the text empty and take the base class's wording. The call must name
    // the base class, because the data() of this class would come straight back here.
    return text.isEmpty() ? Scheduling::EventSummaryModel::data(index(row), TextRole).toString() : text;
}

QVariant EventSummaryModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const int row = index.row();
    if (role == TextRole && (row == int(Scheduling::EventSummaryProperty::Start)
                             || row == int(Scheduling::EventSummaryProperty::End))) {
        // Without an extent there is no start or end to word.
        if (m_extent.isNull())
            return QVariant();
        return valueText(row);
    }
    return Scheduling::EventSummaryModel::data(index, role);
}

// A row that is not enabled cannot be opened. The user's own event allows task and recurrence only
// as a whole series. A generated event never allows the task, but allows the recurrence even for
// one occurrence. Start and end are always enabled.
Qt::ItemFlags EventSummaryModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    const bool generated = m_generatingKind != kUserEvent;
    const bool wholeEvent = m_instanceDate.isNull();
    bool enabled = true;
    switch (Scheduling::EventSummaryProperty(index.row())) {
    case Scheduling::EventSummaryProperty::Task: enabled = !generated && wholeEvent; break;
    case Scheduling::EventSummaryProperty::Recurrence: enabled = generated || wholeEvent; break;
    default: break;
    }
    return enabled ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// ---------------------------------------------------------------------------------------

EventSummaryPage::EventSummaryPage(HelperWidget* helper, UndoManager& undoManager)
    : HelperListPage(std::make_unique<HelperUndoManager>(undoManager), helper),
      m_model(std::make_unique<EventSummaryModel>())
{
    setObjectName(QStringLiteral("eventSummaryPage"));
    auto* delegate = new ZelvoItemDelegate(this);
    delegate->textRole = Scheduling::EventSummaryModel::LabelRole;
    delegate->secondTextRole = Scheduling::EventSummaryModel::TextRole;
    delegate->card.flags |= CardStyle::DetailedText | CardStyle::Arrow;
    setItemDelegate(delegate);
    // Activating a row reports which property it shows, rather than its text.
    activatedRole = Scheduling::EventSummaryModel::PropertyRole;
    setModel(m_model.get());
    retranslateUi();
}

// m_model is a member of this class and so is destroyed before the base class; the list must let
// go of it first.
EventSummaryPage::~EventSummaryPage()
{
    // The list goes before the model it shows.
    setModel(nullptr);
}

// Asks the same flags() that the list uses, so the two cannot disagree.
bool EventSummaryPage::isRowEnabled(Scheduling::EventSummaryProperty property) const
{
    return m_model->flags(m_model->index(int(property))) & Qt::ItemIsEnabled;
}

void EventSummaryPage::retranslateUi()
{
    setTitle(tr("Event summary"));
    setFinishButtonText(tr("Commit"));
}

void EventSummaryPage::pageEntered()
{
    if (undoManager())
        undoManager()->resume();
    // Other pages may have changed the event meanwhile, and setEvent() would skip an unchanged id
    // and date.
    m_model->reload();
}
