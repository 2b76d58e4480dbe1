/*
 * Presents the selected spaces as one property page and sends edits back as undo commands.
 * refresh() copies the selection into m_shown, folds the spaces' fields into CommonValue members,
 * notifies about differences and then updates the actions; value() and flags() answer from that
 * state. The space with id 0 is the project space and is treated apart: shown alone, its colour
 * and place are locked, its type is hidden and Delete is disabled. refresh() also asks the state
 * machine to leave the space editor once no other space is selected.
 */
#include "property_models/space_property_model.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QColor>
#include <QtGui/QKeySequence>

#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/typed_access.h"
#include "commands/space_commands.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "korvel_widgets/state/korvel_state.h"
#include "korvel_widgets/state/state_action.h"
#include "naming/object_names.h"
#include "output/fixture_instance.h"
#include "plan_tools/fixture_order_editor.h"
#include "plan_tools/fixture_sampler_editor.h"
#include "project/gui_features.h"
#include "property_models/enum_variant.h"
#include "ru_dev/commands/renumber_objects_command.h"
#include "ru_dev/commands/set_property_command.h"
#include "ru_dev/commands/space_shape_commands.h"
#include "scenes/scene.h"
#include "widgets/action_texts.h"
#include "appengine/helper_actions.h"
#include "appengine/style/zelvo_app_theme.h"

namespace space_property_model_detail {

QString storedName(const Space* space)
{
    return space->userId.name();
}
void setStoredName(Space* space, const QString& name)
{
    space->userId.setName(name);
}
// The colour is one 32-bit word in the form of QColor::rgba(), alpha first: 0xFF336699 is opaque
// with red 51, green 102 and blue 153. setValue() writes that form and value() reads it back with
// fromRgba(), so the alpha part survives.
unsigned int colourOf(const Space* space)
{
    return space->colour;
}
void setColour(Space* space, unsigned int colour)
{
    space->colour = colour;
}

QString text(const char* source)
{
    return QCoreApplication::translate("SpacePropertyModel", source);
}

// Also serves as the QVariant converter from SpaceType to QString, so a type without a name still
// yields a text and not an empty string.
QString typeName(SpaceType type)
{
    const QString name = spaceTypeName(int(type));
    return name.isEmpty() ? QCoreApplication::translate("SpaceType name", "Unknown") : name;
}

// The local static runs the lambda once per process, however many models are made.
// registerConverter() needs that, as it refuses a second converter for the same pair of types.
void registerSpaceType()
{
    static const bool registered = [] {
        qRegisterMetaType<SpaceType>("SpaceType");
        QMetaType::registerConverter<SpaceType, QString>(&typeName);
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace space_property_model_detail

using namespace space_property_model_detail;

// The state machine may be null; the two state actions are then made without a state to follow.
// retranslate() sets texts on m_spaceEdits, m_delete and m_effectOrder, so it has to come after
// they are made.
SpacePropertyModel::SpacePropertyModel(const EditingContext& editing, const Members& members)
    : AbstractPropertyModel(nullptr), GuiFeatureListener(members.guiFeaturesManager), m_editing(editing), m(members)
{
    registerSpaceType();
    ZelvoStateMachine* machine = m_editing.stateMachine();
    // Checked exactly while the space editor is active; the machine decides, not the click.
    m_spaceEdits = new StateAction(machine ? machine->spaceEditActive() : nullptr, this);
    m_spaceEdits->setStates(ActivateSpaceEditorEvent::type(),
                            zelvoStateEventType<ZelvoStateEventKind::DeactivateSpaceEditor>());
    m_delete = new QAction(this);
    m_delete->setEnabled(false);
    m_delete->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    connect(m_delete, &QAction::triggered, this, &SpacePropertyModel::deleteSelected);
    m_effectOrder = new StateAction(machine ? machine->editFixtureOrder() : nullptr, this);
    m_effectOrder->setStates(zelvoStateEventType<ZelvoStateEventKind::ActivateFixtureOrderEditor>(),
                             DeactivateFixtureOrderEditorEvent::type());
    retranslate();
    interest().set(size_t(GuiFeature::Tags));
    // Nothing is shown yet, so effect order waits for a space that holds fixtures.
    updateActions();
}

SpacePropertyModel::~SpacePropertyModel() = default;

QVariant SpacePropertyModel::value(int propertyId) const
{
    switch (propertyId) {
    case Name:
        return m_name.toVariant();
    case Number:
        return m_number.toVariant();
    case Colour:
        // The stored word is turned into a QColor just when the shown colours agree; a mixed or
        // empty value gives an invalid variant.
        return m_colour.isCommon() ? QVariant(QColor::fromRgba(m_colour.value())) : QVariant();
    case Type:
        return m_type.toVariant();
    case X:
        return m_x.toVariant();
    case Y:
        return m_y.toVariant();
    default:
        return {};
    }
}

// With no space selected the fields stay visible but locked, so the page keeps its shape.
AbstractPropertyModel::Flags SpacePropertyModel::baseFlags() const
{
    return m_spacesShown ? Flags(Enabled | Visible) : Flags(Visible);
}

AbstractPropertyModel::Flags SpacePropertyModel::flags(int propertyId) const
{
    Flags flags = baseFlags();
    switch (propertyId) {
    case Name:
        if (m_defaultName.isCommon() && m_defaultName.value())
            flags |= Placeholder;
        return flags;
    case Number:
        // Differing numbers lock the field, as setValue() refuses a number for more than one
        // space.
        return m_number.isCommon() ? flags : flags & ~Flags(Enabled);
    case Colour:
        return m_projectSpaceOnly ? flags & ~Flags(Enabled) : flags;
    case Type:
        return m_projectSpaceOnly ? Flags() : flags;
    case X:
    case Y: {
        // Mixed coordinates alone do not lock the field: spaces at 2 and 5 in the same parent can
        // both be set to 3. The coordinate is empty when no space could be read.
        const CommonValue<double>& coordinate = propertyId == X ? m_x : m_y;
        // Positions in different parents have no common frame, so they are not edited together.
        if (m_projectSpaceOnly || coordinate.isEmpty() || !m_location.isCommon())
            flags &= ~Flags(Enabled);
        return flags;
    }
    default:
        return flags;
    }
}

// The pixel grid and tagging actions come from helpers that may be absent, so a caller has to
// expect null.
QAction* SpacePropertyModel::action(int actionId) const
{
    switch (actionId) {
    case SpaceEdits:
        return m_spaceEdits;
    case Delete:
        return m_delete;
    case EffectOrder:
        return m_effectOrder;
    case EditPixelGrid:
        return m.fixtureSamplerEditor ? m.fixtureSamplerEditor->editAction() : nullptr;
    case TagScenes:
        return m.helperLaunchActions ? m.helperLaunchActions->action(HelperActions::TagScenesOfSpaces) : nullptr;
    default:
        return nullptr;
    }
}

QList<int> SpacePropertyModel::propertyIds() const
{
    return {Name, Number, Colour, Type, X, Y};
}

void SpacePropertyModel::retranslate()
{
    setActionTextAndToolTip(m_spaceEdits, text("Enable space edits"),
                            text("Allow modifications to the geometry of spaces"));
    setActionTextAndToolTip(m_delete, text("Delete"), text("Delete the selected space"));
    setActionTextAndToolTip(m_effectOrder, text("Edit effect order..."),
                            text("Apply an order to fixtures for playback of effects"));
}

void SpacePropertyModel::updateIcons()
{
    m_spaceEdits->setIcon(ZelvoAppTheme::icon(QStringLiteral("edit")));
    m_delete->setIcon(ZelvoAppTheme::icon(QStringLiteral("delete")));
    m_effectOrder->setIcon(ZelvoAppTheme::icon(QStringLiteral("edit_fixture_order")));
}

void SpacePropertyModel::featuresChanged(const GuiFeaturesManager::FeatureBits& changed)
{
    Q_UNUSED(changed);
    updateActions();
}

void SpacePropertyModel::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    if (deselected.contains(Space::ARRAY_ID) || selected.contains(Space::ARRAY_ID))
        refresh();
}

// Covers changes to the spaces themselves, where the selection stays the same and
// onSelectionChanged() has nothing to report.
void SpacePropertyModel::onContentsChanged()
{
    if (m_editing.selectionManager()->isSelected(Space::ARRAY_ID, -1))
        refresh();
}

void SpacePropertyModel::refresh()
{
    m_shown = m_editing.selectionManager()->selection(Space::ARRAY_ID);
    const size_t count = m_shown.count();
    const bool spacesShown = count > 0;
    // The count is tested first, which also keeps test(0) valid, since an empty set has no bit 0.
    // Space 0 selected together with others gives false.
    const bool projectSpaceOnly = count == 1 && m_shown.test(0);

    CommonValue<QString> name;
    CommonValue<bool> defaultName;
    CommonValue<uint> number;
    CommonValue<uint> colour;
    CommonValue<SpaceType> type;
    CommonValue<double> x;
    CommonValue<double> y;
    CommonValue<uint> location;
    bool holdsFixtures = false;
    bool holdsScenes = false;
    for (size_t id = m_shown.find_first(); id != bitvector::npos; id = m_shown.find_next(id)) {
        // A selection may still name a space that a commit just removed.
        const auto space = Archive::get<Space>(Archive::ObjectId(id));
        if (!space)
            continue;
        bool usedDefault = false;
        name.add(ObjectNames::spaceName(Archive::ObjectId(id), false, &usedDefault));
        defaultName.add(usedDefault);
        number.add(uint(space->userId.number()));
        type.add(SpaceType(space->spaceType));
        // The project space's colour stays out of the common value: space 0 and a red space
        // together show red. This matches setValue(), which leaves space 0 out of the colour
        // targets.
        if (id != 0)
            colour.add(space->colour);
        x.add(space->location.position.x());
        y.add(space->location.position.y());
        location.add(uint(space->location.spaceId));
        // After the first space that holds a fixture the || stops asking UsageTracker, as one hit
        // settles the answer for the selection. The scenes below work the same way.
        holdsFixtures = holdsFixtures || UsageTracker::fixtureInstancesInSpace(int32_t(id)).any();
        holdsScenes = holdsScenes || UsageTracker::scenesInSpace(int32_t(id)).any();
    }
    m_holdsFixtures = holdsFixtures;
    m_holdsScenes = holdsScenes;

    // Stored first so that both assign() calls run; inside the || below, one of them could be
    // skipped.
    const bool nameChanged = m_name.assign(name);
    // A name that stops (or starts) being the default changes how it shows: as text or as
    // a grey suggestion, which the flags tell.
    if (m_defaultName.assign(defaultName) || nameChanged) {
        notifyValueChanged(Name);
        notifyFlagsChanged(Name);
    }
    if (m_number.assign(number)) {
        notifyValueChanged(Number);
        notifyFlagsChanged(Number);
    }
    if (m_colour.assign(colour))
        notifyValueChanged(Colour);
    if (m_type.assign(type))
        notifyValueChanged(Type);
    if (m_x.assign(x)) {
        notifyValueChanged(X);
        notifyFlagsChanged(X);
    }
    if (m_y.assign(y)) {
        notifyValueChanged(Y);
        notifyFlagsChanged(Y);
    }
    // The parent space has no field on this page, but flags() needs it to be common before X and Y
    // can be edited.
    if (m_location.assign(location)) {
        notifyFlagsChanged(X);
        notifyFlagsChanged(Y);
    }
    // baseFlags() is where the flags of the whole page start. A listener that asked for flags
    // during the notifications above still got them from the old m_spacesShown, so they are
    // announced again here.
    if (spacesShown != m_spacesShown) {
        m_spacesShown = spacesShown;
        for (int id : propertyIds())
            notifyFlagsChanged(id);
    }
    // The same holds for the fields whose flags look at the project space; those of Name and
    // Number do not.
    if (projectSpaceOnly != m_projectSpaceOnly) {
        m_projectSpaceOnly = projectSpaceOnly;
        for (int id : {Colour, Type, X, Y})
            notifyFlagsChanged(id);
    }
    updateActions();
    // No space of its own left selected (a click beside the spaces, on the bare board or
    // outside it, another item chosen): the space edits have nothing left to work on and end.
    ZelvoStateMachine* machine = m_editing.stateMachine();
    // A lone project space counts as no space. The test of active() keeps selection changes
    // outside the space editor from posting an event. The check mark of m_spaceEdits follows the
    // machine's state, so it is not changed here.
    if ((!spacesShown || projectSpaceOnly) && machine && machine->spaceEditActive() &&
        machine->spaceEditActive()->active())
        machine->postEvent(new ZelvoStateChangeEvent<ZelvoStateEventKind::DeactivateSpaceEditor>());
}

// Works from m_shown and the states that refresh() stored, which is why refresh() calls it after
// setting them and featuresChanged() can call it alone. The reason given follows the cause: for
// effect order, one space without fixtures gets another text than two selected spaces.
void SpacePropertyModel::updateActions()
{
    setEnabledOrSayWhy(m_delete, m_spacesShown && !m_projectSpaceOnly,
                       m_projectSpaceOnly
                           ? QCoreApplication::translate("SpacePropertyModel", "The project space cannot be deleted.")
                           : QCoreApplication::translate("SpacePropertyModel", "Select one or more spaces."));
    setEnabledOrSayWhy(m_effectOrder, m_shown.count() == 1 && m_holdsFixtures,
                       m_shown.count() == 1
                           ? QCoreApplication::translate("SpacePropertyModel", "The space holds no fixtures.")
                           : QCoreApplication::translate("SpacePropertyModel", "Select one space."));
    // With no space shown, or with Tags disabled, the tagging action keeps the visibility it has.
    if (m_spacesShown && !isFeatureDisabled(int(GuiFeature::Tags)))
        if (QAction* tagScenes = action(TagScenes))
            tagScenes->setVisible(m_holdsScenes);
}

bool SpacePropertyModel::setValue(int propertyId, const QVariant& value)
{
    UndoManager* undo = m_editing.undoManager();
    switch (propertyId) {
    case Name: {
        const QString name = value.toString();
        // An empty text brings back the generated names, but only where one name shows.
        if (name.isEmpty() && !m_name.isCommon())
            return false;
        using Command = SetPropertyCommand<Space, QString, const QString&>;
        auto* command = new Command(Archive::INVALID_OBJECT, name, &storedName, &setStoredName,
                                    text("Set Space Name"), &Command::classArray, true);
        command->addTargets(m_shown, name);
        return undo->push(command);
    }
    case Number:
        // The command takes one id, and find_first() names the right space just when a single one
        // is shown.
        if (m_shown.count() != 1)
            return false;
        return undo->push(new RenumberObjectsCommand<Space>(Archive::ObjectId(m_shown.find_first()), value.toUInt(),
                                                            text("Set Space Number")));
    case Colour: {
        const QColor colour = value.value<QColor>();
        // A variant without a colour gives an invalid QColor, whose rgba() would otherwise be
        // written to the spaces as black.
        if (!colour.isValid())
            return false;
        // A copy, so that m_shown keeps the project space. The size is tested first because
        // reset(0) needs bit 0 to exist. With spaces 0, 3 and 4 shown, the targets are 3 and 4.
        bitvector targets = m_shown;
        if (targets.size() > 0)
            targets.reset(0);
        using Command = SetPropertyCommand<Space, unsigned int, unsigned int>;
        auto* command = new Command(Archive::INVALID_OBJECT, colour.rgba(), &colourOf, &setColour,
                                    text("Set Space Colour"), &Command::classArray, true);
        command->addTargets(targets, colour.rgba());
        return undo->push(command);
    }
    case Type:
        return undo->push(new SetSpaceTypeCommand(m_shown, uint8_t(enumFromVariant<SpaceType>(value))));
    case X:
        // The axis that was not typed is passed as nullopt and not as its shown value, which may
        // be mixed and so have no single number to give.
        return undo->push(new SetSpacePositionCommand(m_shown, value.toDouble(), std::nullopt));
    case Y:
        return undo->push(new SetSpacePositionCommand(m_shown, std::nullopt, value.toDouble()));
    default:
        return false;
    }
}

// Takes the selection from the manager at the time of the call, not from m_shown. The test keeps a
// delete with nothing selected from pushing a command.
void SpacePropertyModel::deleteSelected()
{
    const bitvector& selection = m_editing.selectionManager()->selection(Space::ARRAY_ID);
    if (selection.any())
        m_editing.undoManager()->push(new DeleteSpacesCommand(selection, m_editing, m.spaceEditor));
}
