/*
 * Drives the "Configure Tag Sets" helper as a small page graph: the list leads to the behaviour
 * choice or straight to a tag set, and the tag-set page leads to a tag or an open period. Signals
 * from pages and their widgets arrive in the on... handlers, which check capacity, hand the target
 * page its ids and then show it. Finish and Cancel on an inner page go through canAccept() and
 * canReject() to returnToOuterPage(), which steps one page outwards and keeps the helper open. The
 * tag-set page's tagSetId is the state that inner pages start from.
 */
#include "helpers/configure_tags/configure_tags_helper.h"

#include <memory>

#include "appengine/services/workspace_services.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "commands/operations/tag_set_builder.h"
#include "helpers/configure_tags/configure_tag_set_page.h"
#include "helpers/configure_tags/configure_tags_helper_pages.h"
#include "helpers/configure_tags/opening_times/configure_open_period_page.h"
#include "helpers/configure_tags/opening_times/opening_times_tags_widget.h"
#include "helpers/configure_tags/opening_times/time_range_in_week.h"
#include "helpers/configure_tags/select_behaviour_page.h"
#include "helpers/configure_tags/tag_set_kind_widgets.h"
#include "helpers/configure_tags/translated_text.h"
#include "ru_dev/operations/capacity_checks.h"
#include "ru_dev/operations/tag_operations.h"
#include "tags/tag.h"
#include "util/scheduling_event.h"
#include "widgets/util/helper/helper_edit.h"
#include "widgets/util/helper/helper_undo_manager.h"

namespace {

QString helperText(const char* text, int n = -1)
{
    return ConfigureTagsTexts::translated("ConfigureTagsHelper", text, n);
}

constexpr HelperNavigationMask finishAndCancel()
{
    return HelperNavigationMask(HelperNavigation::Finish) | HelperNavigation::Cancel;
}

} // namespace

ConfigureTagsHelper::ConfigureTagsHelper(const HelperContext<WorkspaceServices>& context, QWidget* parent)
    : HelperWidget(std::make_unique<HelperUndoManager>(*context.undoManager()), parent), m_context(context)
{
    // The order matters: createPages() sets m_tagSetPage, which addTagSetWidgets() fills, and
    // showPage() needs its page to be registered already.
    setObjectName(QStringLiteral("ConfigureTagsHelper"));
    createPages();
    addTagSetWidgets();
    showPage(TagSets);
    retranslateUi();
}

ConfigureTagsHelper::~ConfigureTagsHelper() = default;

// Registers each page under its Page id and wires its signals. The behaviour page offers Back
// alone, since choosing an entry there is what moves on; the other pages get Finish and Cancel,
// which canAccept() and canReject() interpret according to the current page.
void ConfigureTagsHelper::createPages()
{
    auto* tagSets = new TagSetsPage(this, m_context);
    addPage(TagSets, tagSets);
    tagSets->setButtonMask(finishAndCancel());
    connect(tagSets, &TagSetsPage::createNewTagSet, this, &ConfigureTagsHelper::onCreateNewTagSet);
    connect(tagSets, &TagSetsPage::editTagSet, this, &ConfigureTagsHelper::onEditTagSet);

    auto* behaviour = new SelectBehaviourPage(this);
    addPage(SelectBehaviour, behaviour);
    connect(behaviour, &HelperMenuPage::activated, this, &ConfigureTagsHelper::onBehaviourSelected);
    behaviour->setButtonMask(HelperNavigationMask(HelperNavigation::Back));

    m_tagSetPage = new ConfigureTagSetPage(this, m_context);
    addPage(ConfigureTagSet, m_tagSetPage);
    m_tagSetPage->setButtonMask(finishAndCancel());
    m_tagPage = new ConfigureTagPage(this, m_context);
    addPage(ConfigureTag, m_tagPage);
    m_tagPage->setButtonMask(finishAndCancel());
    m_openPeriodPage =
        new ConfigureOpenPeriodPage(this, *m_context.undoManager(), *m_context.services().openingTimesModel());
    addPage(ConfigureOpenPeriod, m_openPeriodPage);
    m_openPeriodPage->setButtonMask(finishAndCancel());
}

// Widget has to derive from TagListTagsWidget, because the signals are connected through that
// base. With canCreate false, createNewTag stays unconnected, so a request for a new tag from that
// widget has no effect here.
template <class Widget>
Widget* ConfigureTagsHelper::addTagListWidget(bool canCreate)
{
    auto* widget = new Widget(m_context);
    if (canCreate)
        connect(widget, &TagListTagsWidget::createNewTag, this, &ConfigureTagsHelper::onCreateNewTag);
    connect(widget, &TagListTagsWidget::editTag, this, &ConfigureTagsHelper::onEditTag);
    m_tagSetPage->addTagsWidget(widget);
    return widget;
}

void ConfigureTagsHelper::addTagSetWidgets()
{
    addTagListWidget<CustomTagsWidget>(true);
    m_tagSetPage->addTagsWidget(new DayOrNightTagsWidget(m_context));
    addOpeningTimesWidgets();
    addTagListWidget<TwentyFourHourRhythmTagsWidget>(true);
    addTagListWidget<TypeOfDayTagsWidget>(true);
    addTagListWidget<SeasonTagsWidget>(true);
    // The dial's positions are fixed: they are edited, never added.
    addTagListWidget<RotaryDialTagsWidget>(false);

    m_tagSetPage->addPropertiesWidget(new CustomTagsPropertiesWidget(m_context));
    m_tagSetPage->addPropertiesWidget(new DayOrNightTagsPropertiesWidget(m_context));
    // Emergency and occupancy sets get a properties widget but no tags widget, unlike the other
    // kinds added here.
    m_tagSetPage->addPropertiesWidget(new EmergencyTagsPropertiesWidget(m_context));
    m_tagSetPage->addPropertiesWidget(new OccupancyTagsPropertiesWidget(m_context));
    m_tagSetPage->addPropertiesWidget(new OpeningTimesTagsPropertiesWidget(m_context));
    m_tagSetPage->addPropertiesWidget(new RotaryDialTagsPropertiesWidget(m_context));
    m_tagSetPage->addPropertiesWidget(new SeasonTagsPropertiesWidget(m_context));
    m_tagSetPage->addPropertiesWidget(new TwentyFourHourRhythmTagsPropertiesWidget(m_context));
    m_tagSetPage->addPropertiesWidget(new TypeOfDayTagsPropertiesWidget(m_context));
}

void ConfigureTagsHelper::addOpeningTimesWidgets()
{
    auto* week = new OpeningTimesTagsWidget(m_context);
    connect(week, &OpeningTimesTagsWidget::editPeriod, this, &ConfigureTagsHelper::onEditOpenPeriod);
    connect(week, &OpeningTimesTagsWidget::addPeriod, this, &ConfigureTagsHelper::onAddOpenPeriod);
    m_tagSetPage->addTagsWidget(week);
}

void ConfigureTagsHelper::retranslateUi()
{
    setTitle(helperText("Configure Tag Sets"));
    // The scope's text names the step that the whole helper leaves behind, so it is refreshed
    // together with the title when the language changes.
    if (HelperUndoManager* scope = undoManager())
        scope->text = helperText("Configure Tag Sets");
    HelperWidget::retranslateUi();
}

// True lets the helper finish. On an inner page the call itself performs the step back and then
// answers false, so it is not a plain query. With no current page the list is assumed.
bool ConfigureTagsHelper::canAccept()
{
    switch (currentPageId().value_or(TagSets)) {
    case TagSets:
    case SelectBehaviour:
        return true;
    default:
        return returnToOuterPage();
    }
}

bool ConfigureTagsHelper::canReject()
{
    switch (currentPageId().value_or(TagSets)) {
    case TagSets:
        // The question about discarding belongs to the list alone, because Cancel there ends the
        // helper, while on an inner page it only steps back.
        return confirmDiscardKeptChanges();
    case SelectBehaviour:
        return true;
    default:
        return returnToOuterPage();
    }
}

bool ConfigureTagsHelper::returnToOuterPage()
{
    switch (currentPageId().value_or(TagSets)) {
    case ConfigureTagSet:
        backToPage(TagSets);
        return false;
    case ConfigureTag:
        // The id is passed by value on purpose: ConfigureTagPage::pageLeft() resets parentTagSetId
        // to INVALID_OBJECT, so a reference to the field would lose the set once the page is left.
        return returnToTagSetPage(m_tagPage->parentTagSetId);
    case ConfigureOpenPeriod:
        return returnToTagSetPage(m_openPeriodPage->tagSetId);
    default:
        return false;
    }
}

bool ConfigureTagsHelper::returnToTagSetPage(Archive::ObjectId tagSetId)
{
    m_tagSetPage->setTagSet(tagSetId);
    backToPage(ConfigureTagSet);
    return false;
}

// Builds the set inside one edit context. A negative id from the operation returns before
// commit(), and the result is assigned only after commit(), so the caller sees INVALID_OBJECT
// unless the set was stored.
Archive::ObjectId ConfigureTagsHelper::createTagSet(TagSet::Type kind)
{
    Archive::ObjectId created = Archive::INVALID_OBJECT;
    runHelperEdit(helperText("Create tags"), [&] {
        Archive::EditContext context;
        const int32_t id = ZelvoOperations::createTagSet(uint8_t(kind), m_context.flavour());
        if (id < 0)
            return;
        context.commit();
        created = Archive::ObjectId(id);
    });
    return created;
}

void ConfigureTagsHelper::onCreateNewTagSet()
{
    // Both sides are widened to 64 bits so that a signed capacity and the object count compare by
    // value. With a capacity of 40, for example, 39 existing sets still open the behaviour page
    // and 40 bring up the message.
    const int32_t capacity = Archive::arrayCapacity(TagSet::ARRAY_ID);
    if (int64_t(Archive::objectCount(TagSet::ARRAY_ID)) < int64_t(capacity)) {
        showPage(SelectBehaviour);
        return;
    }
    showMessage(this, helperText("The tags couldn't be created."),
                helperText("The maximum number of %n set(s) of tags have already been created.", capacity),
                helperText("Ok"));
}

void ConfigureTagsHelper::onEditTagSet(Archive::ObjectId tagSetId)
{
    m_tagSetPage->setTagSet(tagSetId);
    showPage(ConfigureTagSet);
}

void ConfigureTagsHelper::onBehaviourSelected(const QVariant& data)
{
    const auto kind = data.value<TagSet::Type>();
    // Entered first, so that the creation is recorded in the tag-set page's own scope and
    // Cancel there takes the new set away again.
    showPage(ConfigureTagSet);
    const Archive::ObjectId created = createTagSet(kind);
    // The tag-set page is already showing at this point, so a failed creation has to lead back to
    // the list instead of leaving a page without a set.
    if (created == Archive::INVALID_OBJECT) {
        backToPage(TagSets);
        return;
    }
    m_tagSetPage->setTagSet(created);
}

// Two limits apply, the project-wide number of tags first and then the number allowed in this set,
// each with its own message. The tag is not made here: prepareNewTag() notes the set, and the tag
// page creates the tag when it is entered.
void ConfigureTagsHelper::onCreateNewTag()
{
    // A request that arrives when another page is current is dropped. Without this, a repeated
    // request would reach prepareNewTag() while a parent set is still recorded and trip its
    // assertion.
    if (!m_tagSetPage->isCurrentPage())
        return;
    if (!PellixOperations::hasCapacityForTags(1)) {
        showMessage(this, helperText("The tag couldn't be created."),
                    helperText("The maximum number of %n tag(s) have already been created.",
                               Archive::arrayCapacity(Tag::ARRAY_ID)),
                    helperText("Ok"));
        return;
    }
    const Archive::ObjectId tagSetId = m_tagSetPage->tagSetId;
    if (PellixOperations::canAddTagsToTagSet(tagSetId, 1)) {
        m_tagSetPage->setUndoPaused(true);
        m_tagPage->prepareNewTag(tagSetId);
        showPage(ConfigureTag);
        return;
    }
    // The set is read again just for the limit in the message; if it cannot be read, type 0 stands
    // in.
    const auto tagSet = Archive::get<TagSet>(tagSetId);
    const int limit = PellixOperations::maxTagsInTagSet(tagSet ? uint8_t(tagSet->type()) : 0);
    showMessage(this, helperText("The tag couldn't be created."),
                helperText("The maximum number of %n tag(s) have already been created in the tag set.", limit),
                helperText("Ok"));
}

void ConfigureTagsHelper::onEditTag(Archive::ObjectId tagId)
{
    if (!m_tagSetPage->isCurrentPage())
        return;
    // The tag-set page's undo is paused before the inner page takes over. setTag() finds the
    // parent set from the tag itself, so no set id is passed on.
    m_tagSetPage->setUndoPaused(true);
    m_tagPage->setTag(tagId);
    showPage(ConfigureTag);
}

void ConfigureTagsHelper::onAddOpenPeriod(const TimeRangeInWeek& range)
{
    if (!m_tagSetPage->isCurrentPage())
        return;
    const int32_t capacity = Archive::arrayCapacity(Zelvo::SchedulingEvent::ARRAY_ID);
    // A new period needs one free scheduling event. With a capacity of 10 and 10 events the
    // difference is 0, which is below 1, so the message appears.
    if (int64_t(capacity) - int64_t(Archive::objectCount(Zelvo::SchedulingEvent::ARRAY_ID)) < 1) {
        showMessage(this, helperText("Not enough capacity to add new open period"),
                    helperText("The maximum number of %n scheduled event(s) have already been created.", capacity),
                    helperText("Ok"));
        return;
    }
    const Archive::ObjectId tagSetId = m_tagSetPage->tagSetId;
    m_openPeriodPage->tagSetId = tagSetId;
    m_openPeriodPage->isCreating = true;
    m_tagSetPage->setUndoPaused(true);
    // Entered first, so that the new period is recorded in the open-period page's own scope
    // and Cancel there takes it away again.
    if (!showPage(ConfigureOpenPeriod)) {
        // No inner page was entered, so there will be no return from one; the pause has to be
        // lifted here.
        m_tagSetPage->setUndoPaused(false);
        return;
    }
    const Archive::ObjectId eventId = m_openPeriodPage->createOpenPeriod(range);
    if (eventId == Archive::INVALID_OBJECT) {
        // Creation failed after the page was entered, so the way out is the same as for Finish and
        // Cancel, back to the set that the request came from.
        returnToTagSetPage(tagSetId);
        return;
    }
    m_openPeriodPage->setOpenPeriod(eventId);
}

void ConfigureTagsHelper::onEditOpenPeriod(Archive::ObjectId eventId)
{
    if (!m_tagSetPage->isCurrentPage())
        return;
    // An existing period is loaded before the page is shown. onAddOpenPeriod() has to do it the
    // other way round, since its period does not exist until the page has been entered.
    m_tagSetPage->setUndoPaused(true);
    m_openPeriodPage->tagSetId = m_tagSetPage->tagSetId;
    m_openPeriodPage->setOpenPeriod(eventId);
    m_openPeriodPage->isCreating = false;
    showPage(ConfigureOpenPeriod);
}
