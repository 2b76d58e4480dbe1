/*
 * Holds the page configuration of one or more touch stations as editable models and writes it back
 * to them. The coordinator loads the page sets of the first station into a working copy, from
 * which the tree of spaces and groups and the property model show the fixture pages. Edits in the
 * property model become undo commands that change the shared templates object, whose change signal
 * refreshes tree and properties. Storing moves the working copy into the stored page sets, and
 * applying writes only those stored sets to the stations, so storing has to come first.
 */
#include "helpers/touch_station/page_template_models.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QtCore/QCoreApplication>
#include <QtGui/QUndoStack>

#include "appengine/plan/space_group_cache.h"
#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "editor/selection_sets.h"
#include "groups/group.h"
#include "groups/space.h"
#include "helpers/touch_station/touch_item_delegates.h"
#include "models/space_filter_models.h"
#include "models/zelvo_application_models.h"
#include "naming/object_names.h"
#include "project/pellix_project_resource_manager.h"
#include "ru_dev/commands/generic_command.h"
#include "ru_dev/models/tag_filter_models.h"
#include "ru_dev/operations/station_operations.h"
#include "widgets/util/helper/helper_edit.h"

namespace page_template_models_detail {

// These numbers go into the keys of the fixture pages and into the default page target, both of
// which are written to the stations with the page sets. Changing one would make keys already
// stored no longer match.
constexpr uint8_t SPACE_KIND = 0;
constexpr uint8_t GROUP_KIND = 1;

// The ids of the set in (user number, id) order.
template <class Object>
std::vector<Archive::ObjectId> byUserNumber(const bitvector& ids)
{
    // Sorting pairs gives the order for free: the number decides and the id breaks ties. Ids 4, 7
    // and 9 with user numbers 12, 3 and 3 become (12,4), (3,7), (3,9) and come back as 7, 9, 4. An
    // id whose object cannot be fetched is left out, so the result can be shorter than the set.
    std::vector<std::pair<uint32_t, Archive::ObjectId>> ordered;
    for (size_t id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id)) {
        const auto object = Archive::get<Object>(Archive::ObjectId(id));
        if (object)
            ordered.emplace_back(object->userId.number(), Archive::ObjectId(id));
    }
    std::sort(ordered.begin(), ordered.end());
    std::vector<Archive::ObjectId> result;
    result.reserve(ordered.size());
    for (const auto& entry : ordered)
        result.push_back(entry.second);
    return result;
}

} // namespace page_template_models_detail

namespace ptm = page_template_models_detail;

// --- Value types ------------------------------------------------------------------------------

namespace Touch {

bool isFixturePageType(uint8_t type)
{
    return type < FixtureTemplatesEnd;
}

bool isProjectPageType(uint8_t type)
{
    return type >= FirstProjectTemplate && type < ProjectTemplatesEnd;
}

bool pageListHolds(const PageSet::PageList& list, uint8_t type)
{
    return std::any_of(list.begin(), list.end(), [type](const PageEntry& entry) { return entry.pageTemplate == type; });
}

// Needed before these types travel in a QVariant by name or through a queued signal. Registering a
// type again just returns its existing id, so the tree model and the coordinator can both call
// this.
void registerPageTemplateModelTypes()
{
    qRegisterMetaType<FixturePageKey>("Touch::FixturePageKey");
    qRegisterMetaType<FixturePageKeys>();
    qRegisterMetaType<PageTemplateTypes>("std::set<Touch::PageTemplateType>");
    qRegisterMetaType<PageTemplateType>();
    qRegisterMetaType<WelcomePageSettings>("WelcomePageSettings");
}

// The target is tested before it is dereferenced. This and the group variant differ only in the
// kind, so a page can match at most one of them, and a page that matches either has a target that
// may be dereferenced.
bool isSpaceDefaultPage(const PageIdentifier& page)
{
    return page.target && page.target->kind == ptm::SPACE_KIND && page.target->id != Archive::INVALID_OBJECT
           && Touch::isFixturePageType(page.pageTemplate);
}

bool isGroupDefaultPage(const PageIdentifier& page)
{
    return page.target && page.target->kind == ptm::GROUP_KIND && page.target->id != Archive::INVALID_OBJECT
           && Touch::isFixturePageType(page.pageTemplate);
}

bool isProjectDefaultPage(const PageIdentifier& page)
{
    return !page.target && Touch::isProjectPageType(page.pageTemplate);
}

// The fallback used wherever a chosen default page turns out to be invalid or is no longer
// offered.
PageIdentifier themeDefaultPage()
{
    return PageIdentifier();
}

// A type outside the fixture range or an invalid id gives the theme default instead of a
// half-filled identifier. The kind of the key is not checked here.
PageIdentifier fixtureDefaultPage(uint8_t type, const FixturePageKey& key)
{
    if (!Touch::isFixturePageType(type) || key.id == Archive::INVALID_OBJECT)
        return themeDefaultPage();
    PageIdentifier page;
    page.pageTemplate = type;
    page.target = key;
    return page;
}

PageIdentifier projectDefaultPage(uint8_t type)
{
    if (!Touch::isProjectPageType(type))
        return themeDefaultPage();
    PageIdentifier page;
    page.pageTemplate = type;
    return page;
}

} // namespace Touch

// --- Active fixture page templates ------------------------------------------------------------

PageSet::PageList ActiveFixturePageTemplates::pageTemplateEntries(const Touch::FixturePageKey& key) const
{
    // A key without an entry reads as an empty list. The lookup uses find so that asking about a
    // key does not add it to the map.
    const auto it = m_templates.find(key);
    return it == m_templates.end() ? PageSet::PageList() : it->second;
}

Touch::PageTemplateTypes ActiveFixturePageTemplates::activePageTemplates(const Touch::FixturePageKey& key) const
{
    Touch::PageTemplateTypes types;
    for (const PageEntry& entry : pageTemplateEntries(key))
        types.insert(Touch::PageTemplateType(entry.pageTemplate));
    return types;
}

// The result has an entry for each fixture type, 0 where the page is not active, so callers can
// use at() with any fixture type. A 0 therefore does not tell an inactive page from an active one
// without options; activePageTemplates does.
std::map<Touch::PageTemplateType, uint32_t>
ActiveFixturePageTemplates::pageTemplateOptions(const Touch::FixturePageKey& key) const
{
    std::map<Touch::PageTemplateType, uint32_t> options;
    for (uint8_t type = Touch::FirstFixtureTemplate; type < Touch::FixtureTemplatesEnd; ++type)
        options[Touch::PageTemplateType(type)] = 0;
    for (const PageEntry& entry : pageTemplateEntries(key))
        if (Touch::isFixturePageType(entry.pageTemplate))
            options[Touch::PageTemplateType(entry.pageTemplate)] = entry.options;
    return options;
}

// Replaces everything at once and emits even when the map is empty, because the property model
// recomputes on the signal whatever keys it carries.
void ActiveFixturePageTemplates::setPageTemplates(const Map& templates)
{
    m_templates = templates;
    Touch::FixturePageKeys keys;
    keys.reserve(m_templates.size());
    for (const auto& [key, list] : m_templates)
        keys.push_back(key);
    emit pageTemplatesChanged(keys);
}

// Changes the list without emitting, so that the callers can gather several keys into one signal.
// Returns true only if the list changed. A page that is switched on goes to the end of the list
// with no options set.
bool ActiveFixturePageTemplates::activate(const Touch::FixturePageKey& key, Touch::PageTemplateType type, bool active)
{
    // The subscript creates an empty list for a key not seen before. An empty list and a missing
    // key mean the same to the readers: no active pages.
    PageSet::PageList& list = m_templates[key];
    const auto found = std::find_if(list.begin(), list.end(),
                                    [type](const PageEntry& entry) { return entry.pageTemplate == type; });
    if (active && found == list.end()) {
        list.push_back(PageEntry{uint8_t(type), 0});
        return true;
    }
    if (!active && found != list.end()) {
        list.erase(found);
        return true;
    }
    return false;
}

bool ActiveFixturePageTemplates::setPageTemplateActive(const Touch::FixturePageKey& key, Touch::PageTemplateType type,
                                                       bool active)
{
    if (!activate(key, type, active))
        return false;
    emit pageTemplatesChanged({key});
    return true;
}

// Emits one signal for the whole batch, naming only the keys that changed. With three keys of
// which one already has the page, switching it on reports the other two; if all three have it,
// nothing is emitted and the result is false.
bool ActiveFixturePageTemplates::setPageTemplateActive(const Touch::FixturePageKeys& keys,
                                                       Touch::PageTemplateType type, bool active)
{
    Touch::FixturePageKeys changed;
    for (const Touch::FixturePageKey& key : keys)
        if (activate(key, type, active))
            changed.push_back(key);
    if (changed.empty())
        return false;
    emit pageTemplatesChanged(changed);
    return true;
}

bool ActiveFixturePageTemplates::activateOption(const Touch::FixturePageKey& key, Touch::PageTemplateType type,
                                                uint32_t option, bool active)
{
    PageSet::PageList& list = m_templates[key];
    const auto found = std::find_if(list.begin(), list.end(),
                                    [type](const PageEntry& entry) { return entry.pageTemplate == type; });
    // Options of a template that is not offered are not kept.
    if (found == list.end())
        return false;
    // The option is a bit mask. With options 1, switching on option 2 gives 3, and switching off
    // option 1 then gives 2. An unchanged result returns false, which keeps the callers from
    // emitting.
    const uint32_t options = active ? (found->options | option) : (found->options & ~option);
    if (options == found->options)
        return false;
    found->options = options;
    return true;
}

bool ActiveFixturePageTemplates::setPageTemplateOptionActive(const Touch::FixturePageKey& key,
                                                             Touch::PageTemplateType type, uint32_t option, bool active)
{
    if (!activateOption(key, type, option, active))
        return false;
    emit pageTemplatesChanged({key});
    return true;
}

bool ActiveFixturePageTemplates::setPageTemplateOptionActive(const Touch::FixturePageKeys& keys,
                                                             Touch::PageTemplateType type, uint32_t option, bool active)
{
    Touch::FixturePageKeys changed;
    for (const Touch::FixturePageKey& key : keys)
        if (activateOption(key, type, option, active))
            changed.push_back(key);
    if (changed.empty())
        return false;
    emit pageTemplatesChanged(changed);
    return true;
}

// --- Fixture page tree ------------------------------------------------------------------------

FixturePageModel::FixturePageModel(ActiveFixturePageTemplates* templates, SpaceGroupCache* groups, QObject* parent)
    : QStandardItemModel(parent), m_groups(groups), m_templates(templates)
{
    Touch::registerPageTemplateModelTypes();
    connect(m_templates, &ActiveFixturePageTemplates::pageTemplatesChanged, this,
            &FixturePageModel::onPageTemplatesChanged);
}

void FixturePageModel::setRootSpace(Archive::ObjectId spaceId)
{
    // clear() deletes the items that m_items points to, so the map has to be emptied along with
    // the model before new items are added. An invalid space id leaves the tree empty.
    clear();
    m_items.clear();
    if (spaceId != Archive::INVALID_OBJECT)
        addSpace(spaceId, invisibleRootItem());
}

// Adds the space, then its groups, then its child spaces by recursion, so groups stand above the
// child spaces of the same parent. Each item is also entered in m_items, which indexOfKey needs to
// find the row of a key. The recursion ends at spaces without children and relies on the space
// hierarchy having no cycles.
void FixturePageModel::addSpace(Archive::ObjectId spaceId, QStandardItem* parent)
{
    auto* item = new QStandardItem(ObjectNames::spaceName(spaceId));
    item->setEditable(false);
    const Touch::FixturePageKey key{ptm::SPACE_KIND, spaceId};
    item->setData(QVariant::fromValue(key), KeyRole);
    m_items.emplace(key, item);
    parent->appendRow(item);

    // Without a group cache the tree shows spaces only.
    if (SpaceGroupCache* groups = m_groups) {
        for (const Archive::ObjectId groupId : ptm::byUserNumber<Group>(groups->groupsOfSpace(int32_t(spaceId)))) {
            const Touch::FixturePageKey groupKey{ptm::GROUP_KIND, groupId};
            auto* child = new QStandardItem(ObjectNames::groupName(groupId));
            child->setEditable(false);
            child->setData(QVariant::fromValue(groupKey), KeyRole);
            m_items.emplace(groupKey, child);
            item->appendRow(child);
        }
    }
    for (const Archive::ObjectId child : ptm::byUserNumber<Space>(UsageTracker::childSpaces(int32_t(spaceId), 0, false)))
        addSpace(child, item);
}

QModelIndex FixturePageModel::indexOfKey(const Touch::FixturePageKey& key) const
{
    const auto it = m_items.find(key);
    return it == m_items.end() ? QModelIndex() : it->second->index();
}

QVariant FixturePageModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // The two page roles are worked out from the templates object on each call and are not stored
    // in the items, so the rows cannot go stale; views only need dataChanged to ask again.
    if (role != TemplatesRole && role != SummaryRole)
        return QStandardItemModel::data(index, role);
    const auto key = QStandardItemModel::data(index, KeyRole).value<Touch::FixturePageKey>();
    const Touch::PageTemplateTypes types = m_templates->activePageTemplates(key);
    if (role == TemplatesRole)
        return QVariant::fromValue(types);
    // The names follow the order of the template types, because the types come from a sorted set,
    // and not the order in which the pages were switched on.
    QStringList names;
    for (const Touch::PageTemplateType type : types)
        names << Touch::pageTemplateTypeName(type);
    return names.join(QStringLiteral(", "));
}

void FixturePageModel::onPageTemplatesChanged(const Touch::FixturePageKeys& keys)
{
    for (const Touch::FixturePageKey& key : keys) {
        // A page set can hold keys of spaces or groups that are not below the current root; they
        // have no row and are passed over.
        const QModelIndex index = indexOfKey(key);
        if (index.isValid())
            emit dataChanged(index, index, {SummaryRole});
    }
}

// --- Fixture page properties ------------------------------------------------------------------

void FixturePagePropertyModel::Aggregate::fold(bool seen)
{
    // State 0 means nothing seen yet, 2 means all values so far agree, and 1 means they differ.
    // Folding true, true, false goes 0, 2, 2, 1. State 1 is final, so later values cannot turn a
    // mixed result back into an agreed one.
    if (state == 0) {
        value = seen;
        state = 2;
    } else if (state == 2 && value != seen) {
        state = 1;
    }
}

FixturePagePropertyModel::FixturePagePropertyModel(ActiveFixturePageTemplates* templates, QUndoStack* undoStack,
                                                   QObject* parent)
    : AbstractPropertyModel(parent), m_templates(templates), m_undoStack(undoStack)
{
    // Collects the id of each page switch followed by those of its options. The list is fixed from
    // here on and is what refresh and setSelection walk to notify the editors.
    for (uint8_t type = Touch::FirstFixtureTemplate; type < Touch::FixtureTemplatesEnd; ++type) {
        m_ids << propertyId(Touch::PageTemplateType(type));
        for (const int32_t option : pageTemplateOptions(type))
            m_ids << propertyId(Touch::PageTemplateType(type), uint32_t(option));
    }
    // The changed keys are ignored: the values combine the whole selection, so they are computed
    // afresh on any change, including those made by undo and redo.
    connect(m_templates, &ActiveFixturePageTemplates::pageTemplatesChanged, this, [this] { refresh(); });
    refresh();
}

int FixturePagePropertyModel::propertyId(Touch::PageTemplateType type, uint32_t option)
{
    // The type sits in the low byte and the option mask from bit 16 up, with option 0 standing for
    // the page switch itself. Type 2 with option 1 gives 2 + 65536 = 65538, which decodes to 65538
    // & 0xff = 2 and 65538 >> 16 = 1. An option mask must fit in 16 bits to survive the round
    // trip.
    return int(uint32_t(type) | (option << 16));
}

std::pair<Touch::PageTemplateType, uint32_t> FixturePagePropertyModel::decodePropertyId(int propertyId)
{
    return {Touch::PageTemplateType(propertyId & 0xff), uint32_t(propertyId) >> 16};
}

void FixturePagePropertyModel::setSelection(const Touch::FixturePageKeys& keys)
{
    m_selection = keys;
    // Has to be set before the flag notifications below, because flags() depends on it and editors
    // may ask for the flags as soon as they are notified.
    m_hasGroup = std::any_of(keys.begin(), keys.end(),
                             [](const Touch::FixturePageKey& key) { return key.kind == ptm::GROUP_KIND; });
    refresh();
    for (const int id : m_ids)
        notifyFlagsChanged(id);
}

void FixturePagePropertyModel::refresh()
{
    // Starts from empty aggregates, since a fold cannot be taken back when a key leaves the
    // selection. With nothing selected both maps stay empty and each value is null.
    m_enabled.clear();
    m_options.clear();
    for (const Touch::FixturePageKey& key : m_selection) {
        const Touch::PageTemplateTypes active = m_templates->activePageTemplates(key);
        const auto options = m_templates->pageTemplateOptions(key);
        for (uint8_t type = Touch::FirstFixtureTemplate; type < Touch::FixtureTemplatesEnd; ++type) {
            const auto typed = Touch::PageTemplateType(type);
            m_enabled[typed].fold(active.contains(typed));
            // An inactive page has options 0 and so counts as having the option off. One space
            // with the option on and one without the page therefore give a mixed value.
            for (const int32_t option : pageTemplateOptions(type))
                m_options[{typed, uint32_t(option)}].fold((options.at(typed) & uint32_t(option)) != 0);
        }
    }
    for (const int id : m_ids)
        notifyValueChanged(id);
}

QVariant FixturePagePropertyModel::value(int propertyId) const
{
    const auto [type, option] = decodePropertyId(propertyId);
    const Aggregate* aggregate = nullptr;
    if (option == 0) {
        const auto it = m_enabled.find(type);
        aggregate = it == m_enabled.end() ? nullptr : &it->second;
    } else {
        const auto it = m_options.find({type, option});
        aggregate = it == m_options.end() ? nullptr : &it->second;
    }
    // A null value stands both for an empty selection and for keys that disagree; the editors get
    // no other hint of which it is.
    if (!aggregate || aggregate->state != 2)
        return {};
    return aggregate->value;
}

// A null value converts to false, so it switches the page or option off for the whole selection.
bool FixturePagePropertyModel::setValue(int propertyId, const QVariant& value)
{
    const auto [type, option] = decodePropertyId(propertyId);
    const bool active = value.toBool();
    if (option == 0)
        commitPageTemplateActiveForSelection(type, active);
    else
        commitPageTemplateOptionActiveForSelection(type, option, active);
    // Pushing the command already refreshes through the signal when something changed. This call
    // covers the case where nothing did, so that an editor still gets notified and can show the
    // model's value again.
    refresh();
    return true;
}

AbstractPropertyModel::Flags FixturePagePropertyModel::flags(int propertyId) const
{
    // One group in the selection is enough to restrict all of it. With a space and a group
    // selected, scene recall and the intensity master are visible but disabled, the other page
    // switches stay enabled, and the options of each page are disabled.
    if (!m_hasGroup)
        return Flags(Enabled | Visible);
    const auto [type, option] = decodePropertyId(propertyId);
    // Groups have no scenes and no master of their own: only the overrides apply to them.
    Flags result = type == Touch::SceneRecall || type == Touch::IntensityMaster ? Flags(Visible)
                                                                                  : Flags(Enabled | Visible);
    if (option != 0)
        result &= ~Flags(Enabled);
    return result;
}

void FixturePagePropertyModel::commitPageTemplateActiveForSelection(Touch::PageTemplateType type, bool active)
{
    // The command works on copies of the keys and of their earlier states, because the selection
    // may have changed by the time it is undone or redone.
    const Touch::FixturePageKeys keys = m_selection;
    std::vector<std::pair<Touch::FixturePageKey, bool>> before;
    for (const Touch::FixturePageKey& key : keys)
        before.emplace_back(key, m_templates->activePageTemplates(key).contains(type));
    // The lambdas capture the templates object and not this model. It has to outlive the commands
    // on the undo stack.
    ActiveFixturePageTemplates* templates = m_templates;
    auto* command = new GenericCommandImpl(
        [templates, before, type] {
            // The keys may have had different states before, so undo restores them one at a time,
            // with a signal for each key that changes. Redo sets them all to one state and needs a
            // single signal.
            for (const auto& [key, was] : before)
                templates->setPageTemplateActive(key, type, was);
        },
        [templates, keys, type, active] { templates->setPageTemplateActive(keys, type, active); });
    command->setText(active ? tr("Enable Page") : tr("Disable Page"));
    // push() runs the redo function at once; this is what makes the change in the first place.
    m_undoStack->push(command);
}

void FixturePagePropertyModel::commitPageTemplateOptionActiveForSelection(Touch::PageTemplateType type,
                                                                          uint32_t option, bool active)
{
    const Touch::FixturePageKeys keys = m_selection;
    std::vector<std::pair<Touch::FixturePageKey, bool>> before;
    // at() relies on pageTemplateOptions filling in each fixture type. The state is kept for the
    // one option bit only, so undo leaves the other options of the page alone.
    for (const Touch::FixturePageKey& key : keys)
        before.emplace_back(key, (m_templates->pageTemplateOptions(key).at(type) & option) != 0);
    ActiveFixturePageTemplates* templates = m_templates;
    auto* command = new GenericCommandImpl(
        [templates, before, type, option] {
            for (const auto& [key, was] : before)
                templates->setPageTemplateOptionActive(key, type, option, was);
        },
        [templates, keys, type, option, active] { templates->setPageTemplateOptionActive(keys, type, option, active); });
    command->setText(active ? tr("Enable Page Option") : tr("Disable Page Option"));
    m_undoStack->push(command);
}

// --- Project pages ----------------------------------------------------------------------------

ProjectPageTemplatesModel::ProjectPageTemplatesModel(QObject* parent) : QStandardItemModel(parent)
{
    for (uint8_t type = Touch::FirstProjectTemplate; type < Touch::ProjectTemplatesEnd; ++type)
        m_names[Touch::PageTemplateType(type)] = QString();
    // The rows follow this list and not the numeric order of the types, so code that needs the row
    // of a type goes through indexOfPageTemplate.
    for (const Touch::PageTemplateType type : {Touch::Welcome, Touch::Spaces, Touch::Tags, Touch::Schedule}) {
        auto* item = new QStandardItem();
        item->setData(QVariant::fromValue(type), TypeRole);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
        appendRow(item);
    }
}

QVariant ProjectPageTemplatesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const auto type = QStandardItemModel::data(index, TypeRole).value<Touch::PageTemplateType>();
    if (role == Qt::DisplayRole) {
        const QString name = pageName(type);
        // An empty name means that the page was not renamed, and the name of its type is shown
        // instead. Clearing a name thus brings the standard one back.
        return name.isEmpty() ? Touch::pageTemplateTypeName(type) : name;
    }
    if (role == DescriptionRole)
        return Touch::projectPageDescription(type);
    return QStandardItemModel::data(index, role);
}

bool ProjectPageTemplatesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::DisplayRole)
        return QStandardItemModel::setData(index, value, role);
    if (!index.isValid())
        return false;
    const auto type = QStandardItemModel::data(index, TypeRole).value<Touch::PageTemplateType>();
    if (!Touch::isProjectPageType(type))
        return false;
    // Names live in m_names and not in the items, since data() has to tell a name that was set
    // from the standard one. The item does not change, so dataChanged has to be emitted by hand.
    m_names[type] = value.toString();
    emit dataChanged(index, index, {Qt::DisplayRole});
    return true;
}

QString ProjectPageTemplatesModel::pageName(Touch::PageTemplateType type) const
{
    const auto it = m_names.find(type);
    return it == m_names.end() ? QString() : it->second;
}

// Includes the pages without a name of their own, as empty strings, because the constructor made
// an entry for each project page type.
std::map<uint8_t, QString> ProjectPageTemplatesModel::pageNames() const
{
    std::map<uint8_t, QString> names;
    for (const auto& [type, name] : m_names)
        names[uint8_t(type)] = name;
    return names;
}

QModelIndex ProjectPageTemplatesModel::indexOfPageTemplate(Touch::PageTemplateType type) const
{
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex candidate = index(row, 0);
        if (QStandardItemModel::data(candidate, TypeRole).value<Touch::PageTemplateType>() == type)
            return candidate;
    }
    return {};
}

bool ProjectPageTemplatesModel::isPageEnabled(Touch::PageTemplateType type) const
{
    // A type without a row counts as not enabled.
    const QModelIndex found = indexOfPageTemplate(type);
    return found.isValid() && found.data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void ProjectPageTemplatesModel::loadFromStation(const TouchStation& station)
{
    const std::map<uint8_t, QString> names = station.projectPageNames();
    // Only the first page set is read; a station without page sets has all pages unticked.
    const PageSet::PageList enabled = station.pageSets.empty() ? PageSet::PageList() : station.pageSets.front().projectPages;
    for (uint8_t type = Touch::FirstProjectTemplate; type < Touch::ProjectTemplatesEnd; ++type) {
        const QModelIndex row = indexOfPageTemplate(Touch::PageTemplateType(type));
        if (!row.isValid())
            continue;
        const auto name = names.find(type);
        // A null value becomes an empty name, which clears one left from an earlier load.
        setData(row, name == names.end() ? QVariant() : QVariant(name->second), Qt::DisplayRole);
        setData(row, int(Touch::pageListHolds(enabled, type) ? Qt::Checked : Qt::Unchecked), Qt::CheckStateRole);
    }
}

PageTypeFilterModel::PageTypeFilterModel(Touch::PageTemplateTypes hidden, QObject* parent)
    : QSortFilterProxyModel(parent), m_hidden(std::move(hidden))
{
}

bool PageTypeFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // The type is read from column 0 through TypeRole, so the source model has to answer that role
    // as ProjectPageTemplatesModel does.
    const QModelIndex source = sourceModel()->index(sourceRow, 0, sourceParent);
    return !m_hidden.contains(source.data(ProjectPageTemplatesModel::TypeRole).value<Touch::PageTemplateType>());
}

// --- Coordinator ------------------------------------------------------------------------------

PageModelCoordinator::PageModelCoordinator(const bitvector& stations, ZelvoApplicationModels* models,
                                           SpaceGroupCache* groups, QObject* parent)
    : QObject(parent), m_stations(stations)
{
    Touch::registerPageTemplateModelTypes();
    m_activeTemplates = new ActiveFixturePageTemplates(this);
    m_fixturePages = new FixturePageModel(m_activeTemplates, groups, this);
    m_childSpaces = new ChildSpaceFilterModel(models ? models->spaces() : nullptr, this);
    // The tag models form a chain: the application's tags are sorted, then reduced to the editable
    // tag sets, then made checkable. Without application models the chain simply has no source.
    m_sortedTags = new TagSortFilterModel(this);
    if (models)
        m_sortedTags->setSourceModel(models->tags());
    m_editableTagSets = new EditableTagSetFilterModel(this);
    m_editableTagSets->setSourceModel(m_sortedTags);
    m_projectPages = new ProjectPageTemplatesModel(this);
    m_hiddenTagSets = new CheckableTagSetProxyModel(this);
    m_hiddenTagSets->setSourceModel(m_editableTagSets);

    // Without stations the models exist but stay empty, so users of the coordinator need not test
    // for missing models.
    if (m_stations.none())
        return;
    const SelectionSets::CommonValue space = SelectionSets::commonSpaceOfStations(m_stations);
    // The tree is built before the pages are loaded, so that the change signal sent by the load
    // finds the rows it refers to.
    m_fixturePages->setRootSpace(Archive::ObjectId(space.value));
    m_childSpaces->setParentSpace(space.value);
    // Pages and their names come from the station with the lowest id and stand for all stations.
    // The tag sets, in contrast, are loaded for each station below.
    const size_t first = m_stations.find_first();
    if (const auto station = Archive::get<TouchStation>(Archive::ObjectId(first))) {
        loadFromStation(*station);
        m_projectPages->loadFromStation(*station);
    }
    loadHiddenTagSets();
}

PageModelCoordinator::~PageModelCoordinator() = default;

void PageModelCoordinator::loadFromStation(const TouchStation& station)
{
    m_storedPageSets = station.pageSets;
    reloadPageSet();
}

// Throws away edits to the working copy that were not stored and hands the fixture pages of the
// stored set to the models again.
void PageModelCoordinator::reloadPageSet()
{
    m_pageSet = m_storedPageSets.empty() ? PageSet() : m_storedPageSets.front();
    m_activeTemplates->setPageTemplates(m_pageSet.fixturePages);
}

void PageModelCoordinator::loadHiddenTagSets()
{
    std::map<Archive::ObjectId, bitvector> hidden;
    for (size_t id = m_stations.find_first(); id != bitvector::npos; id = m_stations.find_next(id)) {
        const auto station = Archive::get<TouchStation>(Archive::ObjectId(id));
        if (!station)
            continue;
        bitvector bits = station->visibleTagSets;
        // Works on a copy, so the station stays untouched, and brings the bits of all stations to
        // the same length.
        bits.resize(HIDDEN_TAG_SET_BITS);
        hidden[Archive::ObjectId(id)] = bits;
    }
    m_hiddenTagSets->setHiddenTagSets(hidden);
}

void PageModelCoordinator::storePageSet()
{
    // The fixture pages have to be fetched before the default page is checked, because the check
    // reads them from m_pageSet. Ticks in the project page model are not fetched here; they reach
    // m_pageSet through updateProjectPages. Only the first stored set is replaced, and further
    // ones stay as they are.
    m_pageSet.fixturePages = m_activeTemplates->pageTemplates();
    checkDefaultPage();
    if (m_storedPageSets.empty())
        m_storedPageSets.push_back(m_pageSet);
    else
        m_storedPageSets.front() = m_pageSet;
}

void PageModelCoordinator::updateProjectPages()
{
    m_pageSet.projectPages.clear();
    for (uint8_t type = Touch::FirstProjectTemplate; type < Touch::ProjectTemplatesEnd; ++type)
        if (m_projectPages->isPageEnabled(Touch::PageTemplateType(type)))
            m_pageSet.projectPages.push_back(PageEntry{type, 0});
    checkDefaultPage();
}

// Keeps the rule that the default page is one the page set offers. If the default is a fixture
// page of space 17 and that page is switched off for space 17, the theme default takes its place,
// even if other spaces still have the page.
void PageModelCoordinator::checkDefaultPage()
{
    const PageIdentifier& page = m_pageSet.defaultPage;
    if (Touch::isProjectDefaultPage(page)) {
        if (!Touch::pageListHolds(m_pageSet.projectPages, page.pageTemplate))
            m_pageSet.defaultPage = Touch::themeDefaultPage();
    } else if (Touch::isSpaceDefaultPage(page) || Touch::isGroupDefaultPage(page)) {
        if (!keysWithPageTemplate(page.pageTemplate).contains(*page.target))
            m_pageSet.defaultPage = Touch::themeDefaultPage();
    }
}

// Gives the page set as the models show it now, stored or not, without changing the working copy.
// It repeats the steps of updateProjectPages and checkDefaultPage on a copy.
PageSet PageModelCoordinator::currentPageSet() const
{
    PageSet pages = m_pageSet;
    pages.fixturePages = m_activeTemplates->pageTemplates();
    pages.projectPages.clear();
    for (uint8_t type = Touch::FirstProjectTemplate; type < Touch::ProjectTemplatesEnd; ++type)
        if (m_projectPages->isPageEnabled(Touch::PageTemplateType(type)))
            pages.projectPages.push_back(PageEntry{type, 0});
    const PageIdentifier& page = pages.defaultPage;
    if (Touch::isProjectDefaultPage(page)) {
        if (!Touch::pageListHolds(pages.projectPages, page.pageTemplate))
            pages.defaultPage = Touch::themeDefaultPage();
    } else if (Touch::isSpaceDefaultPage(page) || Touch::isGroupDefaultPage(page)) {
        // Looks in the copy, because keysWithPageTemplate reads the working copy, whose fixture
        // pages may lag behind the models until the next store.
        const auto list = pages.fixturePages.find(*page.target);
        if (list == pages.fixturePages.end() || !Touch::pageListHolds(list->second, page.pageTemplate))
            pages.defaultPage = Touch::themeDefaultPage();
    }
    return pages;
}

std::set<Touch::FixturePageKey> PageModelCoordinator::keysWithPageTemplate(uint8_t type) const
{
    std::set<Touch::FixturePageKey> keys;
    for (const auto& [key, list] : m_pageSet.fixturePages)
        if (Touch::pageListHolds(list, type))
            keys.insert(key);
    return keys;
}

// Equal settings return false without a signal. Otherwise the two zones are copied and the signal
// carries the settings as now held in the working copy.
bool PageModelCoordinator::setWelcomePageSettings(const WelcomePageSettings& settings)
{
    if (settings == m_pageSet.welcome)
        return false;
    m_pageSet.welcome.zoneA = settings.zoneA;
    m_pageSet.welcome.zoneB = settings.zoneB;
    emit welcomePageOptionsChanged(m_pageSet.welcome);
    return true;
}

std::map<int, QString> PageModelCoordinator::welcomeZoneImages() const
{
    return m_storedPageSets.empty() ? std::map<int, QString>() : m_storedPageSets.front().welcomeImages();
}

// Writes the page sets as last stored; edits made after the last storePageSet are not included.
// Page names and tag sets, however, are taken from their models as they are now.
void PageModelCoordinator::applyToStations()
{
    runHelperEdit(tr("Error updating pages"), [&] {
        // The context is opened before the first object is edited and committed after the last
        // change, so that resources, stations and page sets go into one commit.
        Archive::EditContext context(Archive::CURRENT_DATABASE);
        auto resources = Archive::edit<PellixProjectResourceManager>(PellixProjectResourceManager::OBJECT_ID);
        const std::map<int, QString> images = welcomeZoneImages();
        const std::map<uint8_t, QString> names = m_projectPages->pageNames();
        const auto& hidden = m_hiddenTagSets->hiddenTagSets();
        for (size_t id = m_stations.find_first(); id != bitvector::npos; id = m_stations.find_next(id)) {
            auto station = Archive::edit<TouchStation>(Archive::ObjectId(id));
            if (!station)
                continue;
            station->setProjectPageNames(names);
            for (const auto& [zone, image] : images)
                PellixOperations::setStationPageImage(uint8_t(zone), *station, resources.get(), image);
            // A station has no entry if it could not be fetched when the tag sets were loaded; its
            // own bits are then kept.
            if (const auto bits = hidden.find(Archive::ObjectId(id)); bits != hidden.end())
                station->visibleTagSets = bits->second;
        }
        // All stations receive the same page sets, so those of the first station replace the
        // differing ones of the others.
        PellixOperations::setStationPageSets(m_stations, m_storedPageSets);
        UsageTracker::commitWithUsage(context);
    });
}
