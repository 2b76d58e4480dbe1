/*
 * Turns the selected groups into values the property page can show, and its edits into undo
 * commands. refresh() walks the selection, gathers what the groups have in common, stores it in
 * the members and announces what changed; value() and flags() then answer from those members
 * without going back to the archive. setValue() works the other way: it pushes a command and
 * leaves the members alone, so a new value shows once onGroupsChanged() or onSelectionChanged()
 * has run a refresh. The actions follow the same gathered state, and their handlers push commands
 * or change the selection.
 */
#include "property_models/group_property_model.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaType>
#include <QtGui/QAction>
#include <QtGui/QColor>
#include <QtGui/QKeySequence>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "commands/group_commands.h"
#include "groups/group.h"
#include "groups/space.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "naming/object_names.h"
#include "output/fixture_instance.h"
#include "ru_dev/commands/renumber_commands.h"
#include "ru_dev/commands/set_property_command.h"
#include "scenes/scene.h"
#include "stations/station.h"
#include "widgets/action_texts.h"

namespace group_property_model_detail {

// Getter half of the pair SetGroupNameCommand is given. It reads the name stored in the group,
// whereas the page shows ObjectNames::groupName(), which may put a default in its place.
QString storedName(const Group* group)
{
    return group->userId.name();
}
void setStoredName(Group* group, const QString& name)
{
    group->userId.setName(name);
}
unsigned int colourOf(const Group* group)
{
    return group->colour;
}
void setColourOf(Group* group, unsigned int colour)
{
    group->colour = colour;
}

using SetGroupNameCommand = SetPropertyCommand<Group, QString, const QString&>;
using SetGroupColourCommand = SetPropertyCommand<Group, unsigned int, unsigned int>;

// Free functions have no tr() of their own, so the context is spelled out. Translations are looked
// up by context and source text together: a change to either loses the existing translation.
QString translated(const char* text)
{
    return QCoreApplication::translate("GroupPropertyModel", text);
}

// Why "Create empty group" is off: it needs the one space the group will belong to.
QString noSpaceText()
{
    return translated("Select a space, or something in it, to create an empty group there.");
}

// Equal sets: the same number of members and the same members.
bool sameMembers(const bitvector& a, const bitvector& b)
{
    return a.count() == b.count() && a == b;
}

} // namespace group_property_model_detail

// Keeps the address of nextSpaceColour, not its value, so that variable has to outlive the model.
// All actions start disabled and parented to the model, which frees them.
GroupPropertyModel::GroupPropertyModel(const EditingContext& editing, uint32_t& nextSpaceColour, QObject* parent)
    : AbstractPropertyModel(parent), m_editing(editing), m_nextSpaceColour(&nextSpaceColour)
{
    for (QAction*& action : m_actions) {
        action = new QAction(this);
        action->setEnabled(false);
    }
    // Shown only while they have fixtures to select, from the first group on: an empty group
    // leaves the members as they start, which no change then hides.
    m_actions[SelectFixturesAction]->setVisible(false);
    m_actions[SelectSharedFixturesAction]->setVisible(false);
    m_actions[DeleteAction]->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    // The two lambdas below read the fixture sets when the action fires, so they select what the
    // latest refresh() found, not what was there at connection time.
    connect(m_actions[CreateEmptyGroupAction], &QAction::triggered, this, &GroupPropertyModel::createEmptyGroup);
    connect(m_actions[DeleteAction], &QAction::triggered, this, &GroupPropertyModel::deleteSelected);
    connect(m_actions[SelectFixturesAction], &QAction::triggered, this,
            [this] { selectFixtures(m_allFixtures); });
    connect(m_actions[SelectSharedFixturesAction], &QAction::triggered, this,
            [this] { selectFixtures(m_sharedFixtures); });
    // Comes after the loop, since it writes to the actions. As "Create empty group" is still off
    // here, this also gives it its first explanation.
    retranslate();
}

// Groups that differ in a property have no common value to show. For the colour this gives an
// invalid QVariant, which the page can tell from any real colour, black included. OwningSpace can
// be uint(-1), which stands for groups outside a space.
QVariant GroupPropertyModel::value(int propertyId) const
{
    switch (propertyId) {
    case Name:
        return m_name.toVariant();
    case Number:
        return m_number.toVariant();
    case Colour:
        return m_colour.isCommon() ? QVariant(QColor::fromRgba(m_colour.value())) : QVariant();
    case OwningSpace:
        return m_space.toVariant();
    case GroupCount:
        return uint(m_groupCount);
    case AllFixtureCount:
        return uint(m_allFixtures.count());
    case SharedFixtureCount:
        return uint(m_sharedFixtures.count());
    default:
        return {};
    }
}

bool GroupPropertyModel::setValue(int propertyId, const QVariant& value)
{
    using namespace group_property_model_detail;
    const bitvector& groups = selectedGroups();
    switch (propertyId) {
    case Name: {
        const QString name = value.toString();
        // An empty name clears the stored names; over names that differ, that would be a
        // guess the user did not make.
        if (name.isEmpty() && !m_name.isCommon())
            return false;
        // The command is built without a target of its own; addTargets() then names all the
        // selected groups, so one undo step takes back the whole edit.
        auto* command = new SetGroupNameCommand(Archive::INVALID_OBJECT, name, &storedName, &setStoredName,
                                                translated("Set Group Name"),
                                                &SetGroupNameCommand::classArray, true);
        command->addTargets(groups, name);
        return m_editing.undoManager()->push(command);
    }
    case Number: {
        // A number goes to a single group. With exactly one bit set, find_first() is that group's
        // id, and it cannot be npos.
        if (groups.count() != 1)
            return false;
        return m_editing.undoManager()->push(
            new SetGroupNumberCommand(int32_t(groups.find_first()), value.toUInt()));
    }
    case Colour: {
        QColor colour;
        // Takes a QColor as it is and tries Qt's conversion for other types. The text "#ff0000",
        // for example, becomes an opaque red and is stored as 0xffff0000, alpha in the top byte; a
        // value that does not convert is refused before a command is made.
        if (value.metaType() == QMetaType::fromType<QColor>())
            colour = value.value<QColor>();
        else if (!QMetaType::convert(value.metaType(), value.constData(), QMetaType::fromType<QColor>(), &colour))
            return false;
        auto* command = new SetGroupColourCommand(Archive::INVALID_OBJECT, colour.rgba(), &colourOf, &setColourOf,
                                                  translated("Set Group Colour"),
                                                  &SetGroupColourCommand::classArray, true);
        command->addTargets(groups, colour.rgba());
        return m_editing.undoManager()->push(command);
    }
    default:
        return false;
    }
}

// The answers depend on m_defaultName and m_number, so refresh() has to announce new flags
// whenever it changes one of them. The name is marked as a placeholder when the selected groups
// all go by their default name; numbers that differ stay visible but cannot be edited.
AbstractPropertyModel::Flags GroupPropertyModel::flags(int propertyId) const
{
    const Flags shown = Flags(Enabled | Visible);
    switch (propertyId) {
    case Name:
        return m_defaultName.isCommon() && m_defaultName.value() ? Flags(shown | Placeholder) : shown;
    case Number:
        return m_number.isCommon() ? shown : Flags(Visible);
    default:
        return shown;
    }
}

QAction* GroupPropertyModel::action(int actionId) const
{
    // The range is checked before the cast, because a negative id would turn into a huge index.
    // Unknown ids give null.
    return actionId >= 0 && actionId < ACTION_COUNT ? m_actions[size_t(actionId)] : nullptr;
}

QList<int> GroupPropertyModel::propertyIds() const
{
    return {Name, Number, Colour};
}

void GroupPropertyModel::retranslate()
{
    using namespace group_property_model_detail;
    setActionTextAndToolTip(m_actions[CreateEmptyGroupAction], translated("Create empty group"),
                            translated("Create an empty group"));
    // The reason for being off is translated text too, so it has to be set again after the plain
    // texts. An enabled action needs only those.
    if (!m_actions[CreateEmptyGroupAction]->isEnabled())
        setEnabledOrSayWhy(m_actions[CreateEmptyGroupAction], false, noSpaceText());
    setActionTextAndToolTip(m_actions[DeleteAction], translated("Delete"), translated("Delete the selected groups"));
    setActionTextAndToolTip(m_actions[SelectSharedFixturesAction], translated("Select shared fixtures only"),
                            translated("Select only the fixtures that are in all of the groups"));
    updateSelectFixturesText();
}

void GroupPropertyModel::updateIcons()
{
    // The constructor sets no icon, so the action has none until this is called.
    m_actions[DeleteAction]->setIcon(ZelvoAppTheme::icon(QStringLiteral("delete")));
}

// The group count picks the plural form of the tool tip, so this runs after each refresh of the
// groups as well as on a change of language.
void GroupPropertyModel::updateSelectFixturesText()
{
    setActionTextAndToolTip(
        m_actions[SelectFixturesAction], group_property_model_detail::translated("Select fixtures"),
        QCoreApplication::translate("GroupPropertyModel", "Select the fixtures in the group(s)", nullptr,
                                    m_groupCount));
}

void GroupPropertyModel::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    // Deselecting counts as much as selecting: when the last group leaves the selection, the
    // values still have to be gathered anew.
    const auto names = [&](Archive::ArrayId array) { return deselected.contains(array) || selected.contains(array); };
    // Has to come before the space is worked out, because the fallback below reads the
    // m_groupCount and m_space that this brings up to date.
    if (names(Group::ARRAY_ID))
        refreshAndUpdateActions();
    if (names(Group::ARRAY_ID) || names(Space::ARRAY_ID) || names(FixtureInstance::ARRAY_ID) ||
        names(Scene::ARRAY_ID) || names(Station::ARRAY_ID)) {
        ZelvoSelectionManager* selection = m_editing.selectionManager();
        // -1 means no space. If the selection names none, two groups that are both in space 3 give
        // 3, while groups in spaces 3 and 4 have no common space, so the result stays -1 and the
        // action is off.
        m_activeSpace = int32_t(selection->activeSpaceSelection());
        // A group just made is selected in place of its space: the next one goes beside it,
        // in the one space of the selected groups.
        if (m_activeSpace == -1 && m_groupCount > 0 && m_space.isCommon() && m_space.value() != uint(-1))
            m_activeSpace = int32_t(m_space.value());
        QAction* create = m_actions[CreateEmptyGroupAction];
        setEnabledOrSayWhy(create, m_activeSpace != -1, group_property_model_detail::noSpaceText());
        // With instances selected, Ctrl+G is the fixture model's "Create group from selection".
        if (selection->selection(FixtureInstance::ARRAY_ID).any())
            create->setShortcut(QKeySequence());
        else
            create->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    }
}

QString GroupPropertyModel::noSpaceText()
{
    return group_property_model_detail::noSpaceText();
}

void GroupPropertyModel::onGroupsChanged()
{
    // With no group selected, a commit cannot change what is shown, so the gathering is skipped.
    if (selectedGroups().any())
        refreshAndUpdateActions();
}

void GroupPropertyModel::refreshAndUpdateActions()
{
    // Goes first, since both lines below use the new m_groupCount. That count leaves out groups
    // that no longer exist, so a selection naming only removed groups turns "Delete" off.
    refresh(selectedGroups());
    m_actions[DeleteAction]->setEnabled(m_groupCount > 0);
    updateSelectFixturesText();
}

// A reference to the selection manager's own set, not a copy. Code that may change the selection
// while it still needs the set has to copy it first, as deleteSelected() does.
const bitvector& GroupPropertyModel::selectedGroups() const
{
    return m_editing.selectionManager()->selection(Group::ARRAY_ID);
}

// Gathers everything into locals first and only then compares with the members, so a refresh that
// finds nothing new sends no notifications. An empty selection passes through the same steps and
// leaves a count of 0 and two empty fixture sets.
void GroupPropertyModel::refresh(const bitvector& groups)
{
    using namespace group_property_model_detail;
    CommonValue<QString> name;
    CommonValue<bool> defaultName;
    CommonValue<uint> number;
    CommonValue<uint> colour;
    CommonValue<uint> space;
    int count = 0;
    bitvector all(FIXTURE_BITS);
    bitvector shared(FIXTURE_BITS);
    for (size_t id = groups.find_first(); id != bitvector::npos; id = groups.find_next(id)) {
        const auto group = Archive::get<Group>(Archive::ObjectId(id));
        // A selection may still name a group that a commit just removed.
        if (!group)
            continue;
        bool usedDefault = false;
        // Gives the name to show and tells through usedDefault whether it is the default one;
        // flags() needs that second answer.
        name.add(ObjectNames::groupName(Archive::ObjectId(id), false, &usedDefault));
        defaultName.add(usedDefault);
        number.add(group->userId.number());
        colour.add(group->colour);
        // Groups outside a space add uint(-1) instead of being skipped. Otherwise a group in space
        // 3 selected with one outside any space would look as if both were in space 3.
        space.add(group->isSpaceGroup() ? uint(group->spaceId()) : uint(-1));
        // A new set for each group, so that no fixture of the group before slips into the
        // intersection.
        bitvector members(FIXTURE_BITS);
        Group::markFixtures(*group, members);
        all |= members;
        // The intersection starts from the first group found, as one started from an empty set
        // would stay empty. The test is on count, not on the loop's first pass, because the first
        // selected id may belong to a removed group.
        if (count == 0)
            shared = members;
        else
            shared &= members;
        ++count;
    }

    // Both calls are made before the test. Written inside the condition, the second would be
    // skipped whenever the first reported a change, and m_defaultName would keep its old value.
    const bool nameChanged = m_name.assign(name);
    const bool defaultChanged = m_defaultName.assign(defaultName);
    if (nameChanged || defaultChanged) {
        notifyValueChanged(Name);
        notifyFlagsChanged(Name);
    }
    if (m_number.assign(number)) {
        notifyValueChanged(Number);
        notifyFlagsChanged(Number);
    }
    if (m_colour.assign(colour))
        notifyValueChanged(Colour);
    if (m_space.assign(space))
        notifyValueChanged(OwningSpace);
    if (count != m_groupCount) {
        m_groupCount = count;
        notifyValueChanged(GroupCount);
    }
    // Both comparisons are made against the old members, before either is replaced.
    const bool allChanged = !sameMembers(all, m_allFixtures);
    const bool sharedChanged = !sameMembers(shared, m_sharedFixtures);
    if (allChanged) {
        m_allFixtures = all;
        notifyValueChanged(AllFixtureCount);
    }
    if (sharedChanged) {
        m_sharedFixtures = shared;
        notifyValueChanged(SharedFixtureCount);
    }
    if (allChanged || sharedChanged) {
        const bool anyFixture = m_allFixtures.any();
        m_actions[SelectFixturesAction]->setEnabled(anyFixture);
        m_actions[SelectFixturesAction]->setVisible(anyFixture);
        // Offered only when it would select something other than "Select fixtures" does. Groups
        // {1, 2, 3} and {2, 3, 4} hold {1, 2, 3, 4} together and share {2, 3}, so it shows. For a
        // single group both sets are equal, and for groups with nothing in common the shared set
        // is empty, so it stays hidden.
        const bool subset = m_sharedFixtures.any() && !sameMembers(m_sharedFixtures, m_allFixtures);
        m_actions[SelectSharedFixturesAction]->setEnabled(subset);
        m_actions[SelectSharedFixturesAction]->setVisible(subset);
    }
}

void GroupPropertyModel::createEmptyGroup()
{
    // The same condition that enables the action, checked again so that no command is ever made
    // for space -1.
    if (m_activeSpace != -1)
        m_editing.undoManager()->push(new CreateGroupCommand(m_activeSpace, m_editing, *m_nextSpaceColour));
}

void GroupPropertyModel::deleteSelected()
{
    // A copy, because selectedGroups() refers to the live selection, which may change while the
    // command removes the groups.
    const bitvector groups = selectedGroups();
    if (groups.any())
        m_editing.undoManager()->push(new DeleteGroupsCommand(groups, m_editing));
}

void GroupPropertyModel::selectFixtures(const bitvector& fixtures)
{
    // The argument refers to m_allFixtures or m_sharedFixtures, and refresh() assigns both. The
    // copy keeps the set intact if the new selection leads back into refresh() during the call.
    const bitvector chosen = fixtures;
    m_editing.selectionManager()->select(Fixture::ARRAY_ID, chosen, SelectionManager::SelectExclusive);
}
