/*
 * Builds the widgets that edit one kind of tag set: a list of tags, a pair of start times, or a
 * column of property components. The tag-list widgets wrap a TagListWidget and pass its requests
 * on as signals. The day-or-night widget feeds two time components into a validator that
 * loadTagSet makes anew and that stays silent until canCommit arms it. The property widgets at the
 * end differ only in the arguments they hand to their shared base, which creates the components,
 * fills them from the stored set and lets a shown error hold back the commit.
 */
#include "helpers/configure_tags/tag_set_kind_widgets.h"

#include <bit>

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "appengine/developer_mode.h"
#include "appengine/services/workspace_services.h"
#include "archive/typed_access.h"
#include "core/calendar_texts.h"
#include "helpers/configure_tags/astro_or_actual_time_component.h"
#include "helpers/configure_tags/form_components.h"
#include "helpers/configure_tags/tag_list_widget.h"
#include "helpers/configure_tags/translated_text.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "models/zelvo_application_models.h"
#include "ru_dev/models/tag_model.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"

namespace tag_set_kind_widgets_detail {

// Bits 0 to 6, one for each weekday, so a set that covers the whole week has exactly these seven
// bits.
constexpr uint32_t ALL_DAYS = 0x7F;
constexpr int64_t MS_PER_SECOND = 1000;

// With an owner the layout is installed on that widget at once. Without one it has no parent until
// the caller hands it to another layout with addLayout, which then takes it over.
QVBoxLayout* zeroMarginColumn(QWidget* owner = nullptr)
{
    auto* layout = owner ? new QVBoxLayout(owner) : new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace tag_set_kind_widgets_detail

using namespace tag_set_kind_widgets_detail;

// --- Tag-list widgets ------------------------------------------------------------------------

TagListTagsWidget::TagListTagsWidget(const HelperContext<WorkspaceServices>& context, QWidget* parent)
    : ConfigureTagSetWidget(context, parent)
{
    tagList = new TagListWidget(context);
    zeroMarginColumn(this)->addWidget(tagList);
    // Focus given to this widget goes on to the list, so a page can focus it without knowing what
    // it contains.
    setFocusProxy(tagList);
    // Signal to signal: the widget handles neither request itself. RotaryDialTagsWidget undoes
    // this very connection, so the two must keep naming the same signals.
    connect(tagList, &TagListWidget::newTag, this, &TagListTagsWidget::createNewTag);
    connect(tagList, &TagListWidget::editTag, this, &TagListTagsWidget::editTag);
}

void TagListTagsWidget::loadTagSet(Archive::ObjectId id)
{
    tagList->setTagSet(id);
}

RotaryDialTagsWidget::RotaryDialTagsWidget(const HelperContext<WorkspaceServices>& context, QWidget* parent)
    : TagListTagsWidget(context, parent)
{
    // The base constructor has already connected newTag by now, so hiding the controls is not the
    // only step: the request is cut off as well. The editTag connection stays, which keeps the
    // existing tags editable.
    tagList->setAddDeleteEnabled(false);
    disconnect(tagList, &TagListWidget::newTag, this, &TagListTagsWidget::createNewTag);
}

void SeasonTagsWidget::retranslate()
{
    tagList->setTitle(
        ConfigureTagsTexts::translated("SeasonTagsWidget", "A schedule will be automatically created based on these rules:"));
}

void TwentyFourHourRhythmTagsWidget::retranslate()
{
    tagList->setTitle(ConfigureTagsTexts::translated("TwentyFourHourRhythmTagsWidget",
                                                     "A schedule will be automatically created based on these rules:"));
}

TypeOfDayTagsWidget::TypeOfDayTagsWidget(const HelperContext<WorkspaceServices>& context, QWidget* parent)
    : TagListTagsWidget(context, parent), m_context(context)
{
}

void TypeOfDayTagsWidget::retranslate()
{
    tagList->setTitle(
        ConfigureTagsTexts::translated("TypeOfDayTagsWidget", "Specify your day types and when they occur:"));
}

void TypeOfDayTagsWidget::loadTagSet(Archive::ObjectId id)
{
    // The days cached for the previous set must not answer for this one. The flag is dropped
    // before the list loads, so a question asked during loading is computed afresh.
    m_cacheFilled = false;
    TagListTagsWidget::loadTagSet(id);
}

// Unites the day bits of the tags in the set. Tags with days 0x3E and 0x41 give 0x7F, the whole
// week; two tags sharing a day set its bit once. A set without a tag list gives 0, and a tag that
// is not a DaysOfWeekTag adds nothing. The result is kept until loadTagSet or refresh drops it, so
// a change to a tag shows here only after one of them has run.
uint32_t TypeOfDayTagsWidget::assignedDays() const
{
    if (m_cacheFilled)
        return m_cachedDays;
    uint32_t days = 0;
    const TagModel* model = m_context.services().applicationModels()->tags();
    if (const TagModel::TagList* tags = model->tagsOfTagSet(int32_t(tagSetId)))
        for (const int32_t tagId : *tags)
            if (const auto tag = Archive::get<DaysOfWeekTag>(Archive::ObjectId(tagId)))
                days |= tag->days;
    // A separate flag marks the cache as filled, because 0 is a proper result for a set without
    // assigned days.
    m_cachedDays = days;
    m_cacheFilled = true;
    return days;
}

bool TypeOfDayTagsWidget::canCommit()
{
    // Masked first, so that a bit above the seven weekdays can neither help nor spoil the
    // comparison.
    return (assignedDays() & ALL_DAYS) == ALL_DAYS;
}

std::pair<QString, QString> TypeOfDayTagsWidget::commitProblem() const
{
    // Days 0x3E have five bits set, so two are unassigned and the loop below names days 0 and 6.
    // With 0x7F nothing is missing and the pair of texts is empty, in step with canCommit.
    const uint32_t days = assignedDays() & ALL_DAYS;
    const int unassigned = 7 - std::popcount(days);
    if (unassigned <= 0)
        return {};
    QStringList names;
    for (int day = 0; day < 7; ++day)
        if (!(days & (1u << day)))
            names << dayNames(day);
    // The count goes to the translation to choose singular or plural, while %1 is filled with the
    // joined names afterwards.
    return {ConfigureTagsTexts::translated("TypeOfDayTagsWidget", "All days must have an assigned tag."),
            ConfigureTagsTexts::translated("TypeOfDayTagsWidget", "The following day(s) are unassigned: %1.", unassigned)
                .arg(names.join(QStringLiteral(", ")))};
}

// --- Day or night ----------------------------------------------------------------------------

namespace tag_set_kind_widgets_detail {

QString nightBeforeDayText()
{
    return ConfigureTagsTexts::translated("DayOrNightTagsWidget", "Night-time start must be later than Daytime start");
}

} // namespace tag_set_kind_widgets_detail

// Before arming, the time is only stored, so a half-entered pair raises no complaint. Once armed,
// a new time is compared at once.
void EndTimeAfterStartTimeValidator::setStart(const ZelvoOperations::TimeId& time)
{
    start = time;
    if (armed)
        check();
}

void EndTimeAfterStartTimeValidator::setEnd(const ZelvoOperations::TimeId& time)
{
    end = time;
    if (armed)
        check();
}

// Arming lasts for the life of this validator, since nothing here sets it back. That is why
// loadTagSet replaces the object when another set is shown.
void EndTimeAfterStartTimeValidator::evaluate()
{
    armed = true;
    check();
}

void EndTimeAfterStartTimeValidator::check()
{
    // Strictly earlier: equal times are refused too. Until the first check valid keeps its initial
    // true, whatever the times are.
    valid = start < end;
    // Sent after every check, even when the answer is the same as before, so listeners must cope
    // with repeats.
    emit validityChanged();
}

DayOrNightTagsWidget::DayOrNightTagsWidget(const HelperContext<WorkspaceServices>& context, QWidget* parent)
    : ConfigureTagSetWidget(context, parent)
{
    QVBoxLayout* layout = zeroMarginColumn(this);
    heading = new QLabel();
    heading->setWordWrap(true);
    layout->addWidget(heading);
    // Made without an owner because it is nested in the outer layout further down, which adopts it
    // there.
    QVBoxLayout* column = zeroMarginColumn();
    dayComponent = std::make_unique<AstroOrActualTimeComponent>(AstroOrActualTimeComponent::MorningEvents);
    nightComponent = std::make_unique<AstroOrActualTimeComponent>(AstroOrActualTimeComponent::EveningEvents);
    // Both components get the same treatment, and their order here is their order on the page.
    for (AstroOrActualTimeComponent* component : {dayComponent.get(), nightComponent.get()}) {
        component->addToColumn(column);
        component->undoManager = undoManager;
        component->setShowTagName(true);
        // An offset put back keeps Commit off until it is typed again.
        connect(component, &AstroOrActualTimeComponent::offsetRefusalChanged, this,
                &ConfigureTagSetWidget::validityChanged);
    }
    layout->addLayout(column);
    layout->addStretch(1);
    // The day's editor is where focus lands, both by this proxy and when isValid sends the user
    // back to a wrong pair.
    setFocusProxy(dayComponent->editor);
    // These connections last as long as the widget, whereas the validator comes and goes. Routing
    // the times through the widget's own signals lets loadTagSet attach a new validator without
    // touching the components.
    connect(dayComponent.get(), &FormComponent::valueChanged, this, [this] { emit dayStartChanged(dayComponent->time()); });
    connect(nightComponent.get(), &FormComponent::valueChanged, this,
            [this] { emit nightStartChanged(nightComponent->time()); });
}

// Defined here, where AstroOrActualTimeComponent is a complete type: the header only
// forward-declares it, and unique_ptr needs the full type to delete it.
DayOrNightTagsWidget::~DayOrNightTagsWidget() = default;

void DayOrNightTagsWidget::retranslate()
{
    heading->setText(ConfigureTagsTexts::translated("DayOrNightTagsWidget",
                                                    "The schedule will be automatically created based on these rules:"));
    // Only the day's component carries the message about the order of the two times, so isValid
    // shows and hides it there alone.
    dayComponent->setErrorText(nightBeforeDayText());
    dayComponent->retranslate();
    nightComponent->retranslate();
}

void DayOrNightTagsWidget::loadTagSet(Archive::ObjectId id)
{
    // A fresh validator starts unarmed, so the newly shown set is not blamed before the first
    // attempt to finish. Deleting the old one also removes its connections; on the first load the
    // pointer is null and delete does nothing.
    delete validator;
    validator = new EndTimeAfterStartTimeValidator(this);
    connect(validator, &EndTimeAfterStartTimeValidator::validityChanged, this, &ConfigureTagSetWidget::validityChanged);
    connect(this, &DayOrNightTagsWidget::dayStartChanged, validator, &EndTimeAfterStartTimeValidator::setStart);
    connect(this, &DayOrNightTagsWidget::nightStartChanged, validator, &EndTimeAfterStartTimeValidator::setEnd);
    const auto tagSet = Archive::get<DayNightTagSet>(id);
    if (!tagSet)
        return;
    // The order in the set is night first: index 0 is the night's tag and index 1 the day's.
    // Swapping them would reverse the comparison in the validator.
    dayTag = tagSet->tagAt(1);
    nightTag = tagSet->tagAt(0);
    dayComponent->objectId = dayTag;
    nightComponent->objectId = nightTag;
    dayComponent->refresh();
    nightComponent->refresh();
    // Sent by hand so that the new validator holds both times of this set, whether or not the
    // refresh reported a change. It is not armed yet, so neither call starts a check.
    emit dayStartChanged(dayComponent->time());
    emit nightStartChanged(nightComponent->time());
}

// Besides answering, this shows or hides the error and may move the focus, although it is const. A
// refused offset returns early and leaves the message about the order as it was.
bool DayOrNightTagsWidget::isValid() const
{
    if (dayComponent->isOffsetRefused() || nightComponent->isOffsetRefused())
        return false;
    const bool valid = validator && validator->isValid();
    // Without a validator the answer is false but no error is shown, as there is no pair to
    // complain about.
    if (!validator || valid) {
        dayComponent->setErrorVisible(false);
        return valid;
    }
    dayComponent->setErrorVisible(true);
    QWidget* focus = QApplication::focusWidget();
    // isAncestorOf does not count a widget as its own ancestor, hence the separate comparisons
    // with the two editors. Focus is moved only when it lies outside both, so someone correcting
    // the night's time is not thrown back to the day's.
    const bool inEditors = focus && (dayComponent->editor->isAncestorOf(focus) ||
                                     nightComponent->editor->isAncestorOf(focus) || focus == dayComponent->editor ||
                                     focus == nightComponent->editor);
    if (!inEditors)
        dayComponent->editor->setFocus(Qt::OtherFocusReason);
    return false;
}

QString DayOrNightTagsWidget::invalidReason() const
{
    // Refused offsets come before the order of the times, as in isValid, and the day's refusal is
    // reported before the night's.
    for (const AstroOrActualTimeComponent* component : {dayComponent.get(), nightComponent.get()})
        if (component->isOffsetRefused())
            return component->offsetRefusal->text();
    // Without a validator no set is shown, and there is nothing to say of it.
    return validator && !validator->isValid() ? nightBeforeDayText() : QString();
}

// The first call arms the validator, so from then on edits to either time are checked as they
// happen. evaluate must come before isValid, which would otherwise read the untested initial true.
bool DayOrNightTagsWidget::canCommit()
{
    if (validator)
        validator->evaluate();
    return isValid();
}

void DayOrNightTagsWidget::onLeave()
{
    // From here until the next loadTagSet, isValid answers false without showing an error. The
    // pointer must be cleared because isValid and invalidReason test it.
    delete validator;
    validator = nullptr;
}

void DayOrNightTagsWidget::onTagChanged(Archive::ObjectId tagId)
{
    // Only the component whose tag changed is refreshed, and a change to a tag of another set is
    // ignored.
    if (tagId == dayTag)
        dayComponent->refresh();
    else if (tagId == nightTag)
        nightComponent->refresh();
}

// --- Properties widgets ----------------------------------------------------------------------

namespace tag_set_kind_widgets_detail {

// Maps a property to a new component. A new enumerator needs a case both here and in valueOf: the
// null result after the switch would be dereferenced by the constructor, which does not test it.
std::unique_ptr<FormComponent> makeComponent(TagSetPropertiesWidget::Property property)
{
    using P = TagSetPropertiesWidget;
    switch (property) {
    case P::Enable: return std::make_unique<EnableComponent>();
    case P::ManualOverrides: return std::make_unique<AllowManualOverridesComponent>();
    case P::ScheduleEdits: return std::make_unique<AllowScheduleEditsComponent>();
    case P::ScheduleDefaultTag: return std::make_unique<ScheduleDefaultTagComponent>();
    case P::FadeTime: return std::make_unique<FadeTimeComponent>();
    case P::Description: return std::make_unique<DescriptionComponent>();
    case P::Timeout: return std::make_unique<TimeoutComponent>();
    case P::UpdateTime: return std::make_unique<TimeOfDayComponent>();
    case P::OccupancyTimeout: return std::make_unique<OccupancyTimeoutComponent>();
    case P::BlinkWarning: return std::make_unique<BlinkWarningQuestionComponent>();
    case P::EnteringEmergencyFade: return std::make_unique<EnteringEmergencyFadeTimeComponent>();
    case P::ExitingEmergencyFade: return std::make_unique<ExitingEmergencyFadeTimeComponent>();
    }
    return {};
}

// The stored value as each component shows it; durations in milliseconds.
QVariant valueOf(TagSetPropertiesWidget::Property property, const TagSet& tagSet)
{
    using P = TagSetPropertiesWidget;
    switch (property) {
    case P::Enable: return tagSet.enabled;
    case P::ManualOverrides: return tagSet.allowManualOverride;
    case P::ScheduleEdits: return tagSet.allowScheduleEdits;
    case P::ScheduleDefaultTag: return tagSet.allowDefaultTagScheduling;
    // In 64 bits: a fade over 49 days would wrap round in 32.
    case P::FadeTime: return qlonglong(int64_t(tagSet.fadeTime) * 10);
    // Only a CustomTagSet has a description here; for another type the text is empty.
    case P::Description: {
        const auto* custom = dynamic_cast<const CustomTagSet*>(&tagSet);
        return custom ? custom->description : QString();
    }
    // Stored in seconds and widened before multiplying: 90 becomes 90000.
    case P::Timeout: return qlonglong(int64_t(tagSet.timeout) * MS_PER_SECOND);
    // Two unrelated set types each have their own updateTime, so both are tried. A set of another
    // type gives a null QTime.
    case P::UpdateTime:
        if (const auto* season = dynamic_cast<const SeasonTagSet*>(&tagSet))
            return season->updateTime;
        if (const auto* typeOfDay = dynamic_cast<const TypeOfDayTagSet*>(&tagSet))
            return typeOfDay->updateTime;
        return QTime();
    // Whole minutes from the stored seconds, with the rest dropped: 150 is shown as 2.
    case P::OccupancyTimeout: return int(tagSet.timeout / 60);
    case P::BlinkWarning: {
        const auto* occupancy = dynamic_cast<const OccupancyTagSet*>(&tagSet);
        return occupancy && occupancy->blinkWarning;
    }
    // Dividing and multiplying again cuts the value down to whole seconds. A stored 250 is 2500 ms
    // and is shown as 2000, while FadeTime would show the full 2500.
    case P::EnteringEmergencyFade: return qlonglong(int64_t(tagSet.fadeTime) * 10 / MS_PER_SECOND * MS_PER_SECOND);
    // The exit fade has its own field, kept in seconds, unlike the entering fade, which uses the
    // fadeTime common to tag sets.
    case P::ExitingEmergencyFade: {
        const auto* emergency = dynamic_cast<const EmergencyTagSet*>(&tagSet);
        return qlonglong(emergency ? int64_t(emergency->exitFadeSeconds) * MS_PER_SECOND : 0);
    }
    }
    return {};
}

} // namespace tag_set_kind_widgets_detail

// Creates the components in the order of the list, which is also their order on the page. Hidden
// ones are still built, loaded and refreshed; they are just not visible.
TagSetPropertiesWidget::TagSetPropertiesWidget(const HelperContext<WorkspaceServices>& context, TagSet::Type kind,
                                               const std::vector<Property>& properties,
                                               const std::vector<Property>& hidden, bool scrolling, QWidget* parent)
    : ConfigureTagSetWidget(context, parent), m_kind(kind)
{
    QVBoxLayout* column = zeroMarginColumn();
    for (const Property property : properties) {
        std::unique_ptr<FormComponent> component = makeComponent(property);
        component->addToColumn(column);
        component->undoManager = undoManager;
        component->retranslate();
        // A value refused aloud keeps the page's Commit off until it is typed again.
        connect(component.get(), &FormComponent::errorShownChanged, this, &ConfigureTagSetWidget::validityChanged);
        // Ownership moves into the list here, so the steps that use the local pointer have to come
        // before this one.
        m_components.emplace_back(property, std::move(component));
    }
    QVBoxLayout* layout = zeroMarginColumn(this);
    // The scroll area needs a widget to scroll, so the column is put into one of its own. The
    // stretch keeps the components at the top in both layouts.
    if (scrolling) {
        auto* content = new QWidget();
        auto* contentLayout = zeroMarginColumn(content);
        contentLayout->addLayout(column);
        contentLayout->addStretch(1);
        auto* area = new SemiScrollArea(Qt::Vertical);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(content);
        layout->addWidget(area);
    } else {
        layout->addLayout(column);
        layout->addStretch(1);
    }
    // The lookup ignores a property that is not in the list. It runs after the loop, when the
    // components are in m_components to be found.
    for (const Property property : hidden)
        if (FormComponent* found = component(property))
            found->setVisible(false);
    // The first component gets the focus; none of the kinds below hides its first property.
    if (!m_components.empty())
        setFocusProxy(m_components.front().second->editor);
}

// Placed here because the header only forward-declares FormComponent, which must be complete when
// the unique_ptrs are destroyed.
TagSetPropertiesWidget::~TagSetPropertiesWidget() = default;

// Null when this kind does not have the property, so callers must test the result. A hidden
// property is still found.
FormComponent* TagSetPropertiesWidget::component(Property property) const
{
    for (const auto& [kind, component] : m_components)
        if (kind == property)
            return component.get();
    return nullptr;
}

void TagSetPropertiesWidget::retranslate()
{
    for (const auto& entry : m_components)
        entry.second->retranslate();
}

void TagSetPropertiesWidget::loadTagSet(Archive::ObjectId id)
{
    for (const auto& entry : m_components) {
        entry.second->objectId = id;
        // What was refused for another set is nothing to this one.
        entry.second->setErrorVisible(false);
    }
    // Comes last, so the values arrive in components that already point at the new set and no
    // longer show an error.
    refresh(id);
}

bool TagSetPropertiesWidget::isValid() const
{
    // Valid means there are no words to show, so an error holds back the commit only if its label
    // has text.
    return invalidReason().isEmpty();
}

QString TagSetPropertiesWidget::invalidReason() const
{
    // With several errors shown, the topmost on the page supplies the reason.
    for (const auto& entry : m_components) {
        if (entry.second->isErrorShown())
            return entry.second->errorLabel->text();
    }
    return QString();
}

bool TagSetPropertiesWidget::canCommit()
{
    return isValid();
}

void TagSetPropertiesWidget::refresh(Archive::ObjectId id)
{
    const auto tagSet = Archive::get<TagSet>(id);
    // A missing set or one of another kind leaves the components as they are. Without the test on
    // the kind, valueOf would fill them with its defaults for fields the set does not have.
    if (!tagSet || tagSet->type() != m_kind)
        return;
    for (const auto& [property, component] : m_components)
        component->setValue(valueOf(property, *tagSet));
}

using P = TagSetPropertiesWidget;

// The longest list, and the only one that scrolls. Timeout is always built but hidden unless
// developerMode is on, which is read once, at construction.
CustomTagsPropertiesWidget::CustomTagsPropertiesWidget(const HelperContext<WorkspaceServices>& context, QWidget* parent)
    : TagSetPropertiesWidget(context, TagSet::Type::Custom,
                             {P::Description, P::Enable, P::ManualOverrides, P::ScheduleEdits, P::ScheduleDefaultTag,
                              P::FadeTime, P::Timeout},
                             developerMode ? std::vector<P::Property>{} : std::vector<P::Property>{P::Timeout}, true,
                             parent)
{
}

// ScheduleEdits is built and then hidden, so component(ScheduleEdits) still finds it and refresh
// still fills it.
DayOrNightTagsPropertiesWidget::DayOrNightTagsPropertiesWidget(const HelperContext<WorkspaceServices>& context,
                                                               QWidget* parent)
    : TagSetPropertiesWidget(context, TagSet::Type::DayNight,
                             {P::Enable, P::ManualOverrides, P::ScheduleEdits, P::ScheduleDefaultTag, P::FadeTime},
                             {P::ScheduleEdits}, false, parent)
{
}

OpeningTimesTagsPropertiesWidget::OpeningTimesTagsPropertiesWidget(const HelperContext<WorkspaceServices>& context,
                                                                   QWidget* parent)
    : TagSetPropertiesWidget(context, TagSet::Type::OpeningTimes,
                             {P::Enable, P::ManualOverrides, P::ScheduleEdits, P::ScheduleDefaultTag, P::FadeTime},
                             {P::ScheduleEdits}, false, parent)
{
}

// Has no ScheduleDefaultTag, unlike the two kinds above, so component returns null for it here.
TwentyFourHourRhythmTagsPropertiesWidget::TwentyFourHourRhythmTagsPropertiesWidget(
    const HelperContext<WorkspaceServices>& context, QWidget* parent)
    : TagSetPropertiesWidget(context, TagSet::Type::TwentyFourHourRhythm,
                             {P::Enable, P::ManualOverrides, P::ScheduleEdits, P::FadeTime}, {P::ScheduleEdits}, false,
                             parent)
{
}

// UpdateTime is filled from the SeasonTagSet branch of valueOf.
SeasonTagsPropertiesWidget::SeasonTagsPropertiesWidget(const HelperContext<WorkspaceServices>& context, QWidget* parent)
    : TagSetPropertiesWidget(context, TagSet::Type::Season,
                             {P::Enable, P::ManualOverrides, P::ScheduleEdits, P::UpdateTime, P::FadeTime},
                             {P::ScheduleEdits}, false, parent)
{
}

TypeOfDayTagsPropertiesWidget::TypeOfDayTagsPropertiesWidget(const HelperContext<WorkspaceServices>& context,
                                                             QWidget* parent)
    : TagSetPropertiesWidget(context, TagSet::Type::TypeOfDay, {P::Enable, P::UpdateTime, P::FadeTime}, {}, false,
                             parent)
{
}

// OccupancyTimeout reads the same stored timeout as the custom set's Timeout, but in minutes
// instead of milliseconds.
OccupancyTagsPropertiesWidget::OccupancyTagsPropertiesWidget(const HelperContext<WorkspaceServices>& context,
                                                             QWidget* parent)
    : TagSetPropertiesWidget(context, TagSet::Type::Occupancy,
                             {P::Enable, P::ManualOverrides, P::FadeTime, P::OccupancyTimeout, P::BlinkWarning}, {}, false,
                             parent)
{
}

// The two fades take the place of FadeTime: the entering one shows the same stored field in whole
// seconds.
EmergencyTagsPropertiesWidget::EmergencyTagsPropertiesWidget(const HelperContext<WorkspaceServices>& context,
                                                             QWidget* parent)
    : TagSetPropertiesWidget(context, TagSet::Type::Emergency,
                             {P::Enable, P::ManualOverrides, P::EnteringEmergencyFade, P::ExitingEmergencyFade}, {},
                             false, parent)
{
}

RotaryDialTagsPropertiesWidget::RotaryDialTagsPropertiesWidget(const HelperContext<WorkspaceServices>& context,
                                                               QWidget* parent)
    : TagSetPropertiesWidget(context, TagSet::Type::RotaryDial, {P::Enable, P::FadeTime}, {}, false, parent)
{
}
