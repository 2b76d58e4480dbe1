/*
 * Folds the fields of the shown scenes into one page of values, flags and actions, and turns edits
 * into undo commands. refresh() is the hub: it picks the scenes, sorts their content ids into
 * three bit sets, gathers their fields into CommonValue members and notifies about what changed.
 * value(), flags() and updateActions() then answer from that cached state. setValue() and
 * offsetValue() leave the cache alone and push commands against m_shown or the content sets, so a
 * new value shows after the next refresh(). An Off scene (type StaticContent) among the shown ones
 * takes Enabled away from the whole page.
 */
#include "property_models/scene_property_model.h"

#include <algorithm>
#include <utility>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QKeySequence>

#include "appengine/helper_actions.h"
#include "appengine/scene_editor.h"
#include "appengine/style/zelvo_app_theme.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "commands/operations/scene_operations.h"
#include "commands/scene_commands.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "naming/object_names.h"
#include "output/layout.h"
#include "programming/timeline.h"
#include "project/gui_features.h"
#include "ru_dev/commands/renumber_commands.h"
#include "ru_dev/commands/scene_position_commands.h"
#include "ru_dev/commands/set_property_command.h"
#include "ru_dev/commands/timeline_length_commands.h"
#include "scenes/static_scene.h"
#include "widgets/action_texts.h"

namespace scene_property_model_detail {

using std::chrono::milliseconds;

// Pairs of getter and setter like this one go to SetPropertyCommand as function pointers, so their
// signatures have to match its template arguments. This one reads the stored name; the page shows
// ObjectNames::sceneName(), which may be a generated one.
QString storedName(const Scene* scene)
{
    return scene->userId.name();
}
void setStoredName(Scene* scene, const QString& name)
{
    scene->userId.setName(name);
}
bool visibleOf(const Scene* scene)
{
    return scene->visible;
}
void setVisible(Scene* scene, bool visible)
{
    scene->visible = visible;
}
// Recordable belongs to the StaticScene that a scene points to, so this pair works on another
// array than the two above.
bool recordableOf(const StaticScene* scene)
{
    return scene->recordable;
}
void setRecordable(StaticScene* scene, bool recordable)
{
    scene->recordable = recordable;
}

QString text(const char* source)
{
    return QCoreApplication::translate("ScenePropertyModel", source);
}

// Static scenes and timelines of scenes have ids below this.
constexpr size_t CONTENT_IDS = 500;

// Takes a duration as it is and reads other variants as a count of milliseconds, so 1500 gives
// 1500 ms. Text that is no number gives 0.
milliseconds toMilliseconds(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<milliseconds>())
        return value.value<milliseconds>();
    return milliseconds(value.toLongLong());
}

// A length the timeline's 32-bit field holds; the timeline clamps it further.
int32_t lengthMs(const QVariant& value)
{
    // The clamp works in 64 bits before the cast, so a huge input ends at Timeline::MAX_TIME
    // instead of wrapping round, and -200 becomes 0.
    return int32_t(std::clamp<int64_t>(toMilliseconds(value).count(), 0, Timeline::MAX_TIME));
}

} // namespace scene_property_model_detail

// The three actions made here are children of the model and go with it. The launch actions are
// held as a bare pointer and have to outlive it.
ScenePropertyModel::ScenePropertyModel(const EditingContext& editing, GuiFeaturesManager* features,
                                       HelperActions* launchActions,
                                       std::function<SceneEditingHooks*()> sceneEditingHooks)
    : AbstractPropertyModel(nullptr)
    , GuiFeatureListener(features)
    , m_editing(editing)
    , m_launchActions(launchActions)
    , m_sceneEditingHooks(std::move(sceneEditingHooks))
{
    qRegisterMetaType<std::chrono::milliseconds>("std::chrono::milliseconds");
    m_delete = new QAction(this);
    m_delete->setEnabled(false);
    m_delete->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    connect(m_delete, &QAction::triggered, this, &ScenePropertyModel::deleteShown);
    m_edit = new QAction(this);
    m_edit->setEnabled(false);
    connect(m_edit, &QAction::triggered, this, &ScenePropertyModel::editShown);
    m_crop = new QAction(this);
    m_crop->setVisible(false);
    m_crop->setEnabled(false);
    connect(m_crop, &QAction::triggered, this, &ScenePropertyModel::cropToContent);
    retranslate();
    interest().set(size_t(GuiFeature::Tags));
    // Opening or leaving a scene changes what gatherShownScenes() returns without a change of
    // selection, so it needs its own route to refresh().
    if (SceneEditor* editor = m_editing.sceneEditor())
        connect(editor, &SceneEditor::currentSceneChanged, this, &ScenePropertyModel::refresh);
    using scene_property_model_detail::CONTENT_IDS;
    // Sized as refresh() sizes them, so the first refresh() compares sets of equal size.
    m_staticScenes = bitvector(CONTENT_IDS);
    m_dynamicTimelines = bitvector(CONTENT_IDS);
    m_timelines = bitvector(CONTENT_IDS);
}

// Reads the cache and not the archive. With an Off scene shown, place and flags come back as an
// invalid variant even where the cached values agree. Length is held back unless timeline scenes
// stand alone: with a static scene beside a timeline of 8000 ms, m_length holds 8000 but must not
// speak for both.
QVariant ScenePropertyModel::value(int propertyId) const
{
    switch (propertyId) {
    case Type:
        return m_type.toVariant();
    case Name:
        return m_name.toVariant();
    case Number:
        return m_number.toVariant();
    case SpaceId:
        return m_space.toVariant();
    case FadeTime:
        return m_fadeTime.toVariant();
    case X:
        return m_containsOff ? QVariant() : m_x.toVariant();
    case Y:
        return m_containsOff ? QVariant() : m_y.toVariant();
    case VisibleFlag:
        return m_containsOff ? QVariant() : m_visible.toVariant();
    case Recordable:
        return m_containsOff ? QVariant() : m_recordable.toVariant();
    case Length:
        return onlyTimelineScenes() ? m_length.toVariant() : QVariant();
    case CanvasSize:
        return m_canvasSize;
    default:
        return {};
    }
}

// Judges by the content sets, not by m_type. An Off scene is put in none of them, so it does not
// turn this false; flags() locks the field separately.
bool ScenePropertyModel::onlyTimelineScenes() const
{
    return m_staticScenes.none() && m_dynamicTimelines.none() && m_timelines.any();
}

// Enabled without Visible is a hidden field, Visible alone a read-only one. Several cases replace
// the flags outright, so the Off mask has to come after the switch; before it, Length or
// VisibleFlag would bring Enabled back.
AbstractPropertyModel::Flags ScenePropertyModel::flags(int propertyId) const
{
    const Flags editable = Flags(Enabled | Visible);
    Flags flags = editable;
    switch (propertyId) {
    case Name:
        if (m_defaultName.isCommon() && m_defaultName.value())
            flags |= Placeholder;
        break;
    case Number:
        // setValue() numbers one scene at a time, so differing numbers are read-only.
        if (m_number.isMixed())
            flags = Visible;
        break;
    case SpaceId:
        flags = Visible;
        break;
    case X:
    case Y:
        // Off scenes alone have no place to show, so the field is hidden. In different spaces one
        // typed coordinate would not mean the same spot, so there it can be read but not edited.
        if (m_type.isCommon() && m_type.value() == Scene::StaticContent)
            flags = Enabled;
        else if (!m_space.isCommon())
            flags = Visible;
        break;
    case FadeTime:
        // An Off scene's fade time is shown but locked. Without an Off scene the field needs a
        // static or dynamic scene, because timeline scenes add no fade time in refresh().
        if (m_containsOff)
            flags = Visible;
        else if (m_staticScenes.none() && m_dynamicTimelines.none())
            flags = Enabled;
        break;
    case Length:
        flags = onlyTimelineScenes() ? editable : Flags(Enabled);
        break;
    case VisibleFlag:
    case Recordable:
        flags = Enabled;
        break;
    default:
        break;
    }
    // An Off scene is the project's own: nothing of it is edited here.
    if (m_containsOff)
        flags &= ~Flags(Enabled);
    return flags;
}

QAction* ScenePropertyModel::action(int actionId) const
{
    switch (actionId) {
    case Delete:
        return m_delete;
    case Edit:
        return m_edit;
    case TagScenes:
        return m_launchActions ? m_launchActions->action(HelperActions::TagScenesOfScenes) : nullptr;
    case CropToContent:
        return m_crop;
    default:
        return nullptr;
    }
}

QList<int> ScenePropertyModel::propertyIds() const
{
    return {Name, Number, SpaceId, X, Y, FadeTime, Length, VisibleFlag, Recordable};
}

void ScenePropertyModel::retranslate()
{
    using scene_property_model_detail::text;
    setActionTextAndToolTip(m_delete, text("Delete"), text("Delete the selected scene"));
    setActionTextAndToolTip(m_edit, text("Edit..."), text("Edit the selected scene"));
    setActionTextAndToolTip(m_crop, text("Crop to content"), text("Set timeline duration to last placed preset"));
}

void ScenePropertyModel::updateIcons()
{
    m_delete->setIcon(ZelvoAppTheme::icon(QStringLiteral("delete")));
    m_edit->setIcon(ZelvoAppTheme::icon(QStringLiteral("edit")));
}

void ScenePropertyModel::featuresChanged(const GuiFeaturesManager::FeatureBits& changed)
{
    Q_UNUSED(changed);
    updateActions();
}

void ScenePropertyModel::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    if (deselected.contains(Scene::ARRAY_ID) || selected.contains(Scene::ARRAY_ID))
        refresh();
}

// The scene open in the editor need not be selected, so both conditions are tested.
void ScenePropertyModel::onScenesChanged()
{
    const SceneEditor* editor = m_editing.sceneEditor();
    if (m_editing.selectionManager()->isSelected(Scene::ARRAY_ID, -1)
        || (editor && editor->currentSceneId() != Archive::INVALID_OBJECT))
        refresh();
}

// Kept apart from refresh() because the size comes from layout 0, not from the shown scenes.
// Without that layout it becomes QSize(), which is invalid (-1 by -1).
void ScenePropertyModel::updateCanvasSize()
{
    const auto layout = Archive::get<Layout>(0);
    const QSize size = layout ? layout->properties().size : QSize();
    if (size == m_canvasSize)
        return;
    m_canvasSize = size;
    notifyValueChanged(CanvasSize);
}

bitvector ScenePropertyModel::gatherShownScenes() const
{
    bitvector selection = m_editing.selectionManager()->selection(Scene::ARRAY_ID);
    const SceneEditor* editor = m_editing.sceneEditor();
    if (editor && editor->currentSceneId() != Archive::INVALID_OBJECT) {
        const size_t id = size_t(editor->currentSceneId());
        // The open scene's id may lie past the end of the selection set: with a selection of size
        // 4 and scene 7 open, the new set has size 8, so set(7) is in range. The selected scenes
        // are not carried over.
        bitvector open(std::max(selection.size(), id + 1));
        open.set(id);
        return open;
    }
    return selection;
}

// Gathers into local CommonValues first and changes the members through assign(), whose result
// decides whether a notification goes out.
void ScenePropertyModel::refresh()
{
    using std::chrono::milliseconds;
    m_shown = gatherShownScenes();
    // Copies for the comparison near the end. The members are emptied next, and different content
    // ids can still give equal common values.
    const bitvector previousStatic = m_staticScenes;
    const bitvector previousDynamic = m_dynamicTimelines;
    const bitvector previousTimelines = m_timelines;
    using scene_property_model_detail::CONTENT_IDS;
    m_staticScenes = bitvector(CONTENT_IDS);
    m_dynamicTimelines = bitvector(CONTENT_IDS);
    m_timelines = bitvector(CONTENT_IDS);

    CommonValue<Scene::Type> type;
    CommonValue<QString> name;
    CommonValue<bool> defaultName;
    CommonValue<uint> number;
    CommonValue<uint> space;
    CommonValue<double> x;
    CommonValue<double> y;
    CommonValue<milliseconds> fadeTime;
    CommonValue<milliseconds> length;
    CommonValue<bool> visible;
    CommonValue<bool> recordable;
    bool containsOff = false;
    bool cropAvailable = false;

    // Ids outside 0 to 499 are dropped because the sets have no bit for them.
    const auto addId = [](bitvector& set, int32_t id) {
        if (id >= 0 && size_t(id) < set.size())
            set.set(size_t(id));
    };
    for (size_t id = m_shown.find_first(); id != bitvector::npos; id = m_shown.find_next(id)) {
        // A selection may still name a scene that a commit just removed.
        const auto scene = Archive::get<Scene>(Archive::ObjectId(id));
        if (!scene)
            continue;
        type.add(Scene::Type(scene->type));
        bool usedDefault = false;
        name.add(ObjectNames::sceneName(Archive::ObjectId(id), false, &usedDefault));
        defaultName.add(usedDefault);
        // An Off scene stays out of the common number: shown together with scene 5, the page gives
        // 5 and not a mixed number.
        if (scene->type != Scene::StaticContent)
            number.add(uint(scene->userId.number()));
        space.add(uint(scene->location.spaceId));
        x.add(scene->location.position.x());
        y.add(scene->location.position.y());
        visible.add(scene->visible);
        switch (scene->type) {
        case Scene::Static:
            addId(m_staticScenes, scene->contentId);
            if (const auto content = Archive::get<StaticScene>(Archive::ObjectId(scene->contentId))) {
                // One step of the look's fade time is 10 ms, so 150 becomes 1500. Widening to 64
                // bits before the multiplication keeps large values from overflowing.
                fadeTime.add(milliseconds(int64_t(content->look.fadeTime()) * 10));
                recordable.add(content->recordable);
            }
            break;
        case Scene::Dynamic:
            // Dynamic and Timeline scenes both point into the Timeline array, but their ids go to
            // separate sets, since the first kind offers a fade time and the second a length.
            addId(m_dynamicTimelines, scene->contentId);
            if (const auto timeline = Archive::get<Timeline>(Archive::ObjectId(scene->contentId)))
                fadeTime.add(milliseconds(ZelvoOperations::timelineFadeTime(*timeline)));
            break;
        case Scene::Timeline:
            addId(m_timelines, scene->contentId);
            if (const auto timeline = Archive::get<Timeline>(Archive::ObjectId(scene->contentId))) {
                length.add(milliseconds(timeline->getLength()));
                // Cropping is offered where the last preset does not end at the timeline's length:
                // length 10000 with end 7200 qualifies, 7200 with 7200 does not. An end of 0 is
                // left out, as cropping to it would leave a length of 0.
                const int32_t end = timeline->lastTime();
                if (end > 0 && end != timeline->getLength())
                    cropAvailable = true;
            }
            break;
        case Scene::StaticContent:
            containsOff = true;
            if (const auto content = Archive::get<StaticScene>(Archive::ObjectId(scene->contentId)))
                fadeTime.add(milliseconds(int64_t(content->look.fadeTime()) * 10));
            break;
        default:
            break;
        }
    }

    // Set before the first notification, since a listener may call value() or flags() from inside
    // one and both read it.
    m_containsOff = containsOff;
    if (m_type.assign(type)) {
        notifyValueChanged(Type);
        for (int id : {Name, Number, SpaceId, X, Y, FadeTime, VisibleFlag, Recordable})
            notifyFlagsChanged(id);
    }
    // Kept out of the || below, where a true result on the left would skip the other assign() and
    // leave that member old.
    const bool nameChanged = m_name.assign(name);
    if (m_defaultName.assign(defaultName) || nameChanged) {
        notifyValueChanged(Name);
        notifyFlagsChanged(Name);
    }
    if (m_number.assign(number)) {
        notifyValueChanged(Number);
        notifyFlagsChanged(Number);
    }
    // flags() looks at whether the space is common, so X and Y may lock or unlock while their
    // coordinates stay equal.
    if (m_space.assign(space)) {
        notifyValueChanged(SpaceId);
        notifyFlagsChanged(X);
        notifyFlagsChanged(Y);
    }
    if (m_x.assign(x))
        notifyValueChanged(X);
    if (m_y.assign(y))
        notifyValueChanged(Y);
    if (m_fadeTime.assign(fadeTime))
        notifyValueChanged(FadeTime);
    if (m_length.assign(length))
        notifyValueChanged(Length);
    if (m_visible.assign(visible))
        notifyValueChanged(VisibleFlag);
    if (m_recordable.assign(recordable))
        notifyValueChanged(Recordable);

    // The fade time's flags depend on both sets; the else saves a second notification when both
    // changed.
    if (m_staticScenes != previousStatic) {
        notifyFlagsChanged(Recordable);
        notifyFlagsChanged(FadeTime);
    } else if (m_dynamicTimelines != previousDynamic) {
        notifyFlagsChanged(FadeTime);
    }
    if (m_timelines != previousTimelines)
        notifyFlagsChanged(Length);

    m_cropAvailable = cropAvailable;
    updateActions();
}

void ScenePropertyModel::updateActions()
{
    const size_t count = m_shown.count();
    const QString offScene =
        QCoreApplication::translate("ScenePropertyModel", "An Off scene is the project's own and cannot be changed here.");
    setEnabledOrSayWhy(m_delete, count > 0 && !m_containsOff, offScene);
    setEnabledOrSayWhy(m_edit, count == 1 && !m_containsOff,
                       m_containsOff ? offScene : QCoreApplication::translate("ScenePropertyModel", "Select one scene."));
    // While Tags is disabled the tagging action is left as it is, so this model does not make it
    // visible.
    if (!isFeatureDisabled(int(GuiFeature::Tags)))
        if (QAction* tagScenes = action(TagScenes))
            tagScenes->setVisible(count > 0 && !m_containsOff);
    m_crop->setVisible(m_cropAvailable);
    m_crop->setEnabled(m_cropAvailable);
}

bool ScenePropertyModel::setValue(int propertyId, const QVariant& value)
{
    using namespace scene_property_model_detail;
    UndoManager* undo = m_editing.undoManager();
    switch (propertyId) {
    case Name: {
        const QString name = value.toString();
        // An empty text brings back the generated names, but only where one name shows.
        if (name.isEmpty() && !m_name.isCommon())
            return false;
        // INVALID_OBJECT starts the command without an object of its own; addTargets() then gives
        // it the shown scenes, so renaming several is one undo step.
        auto* command = new SetPropertyCommand<Scene, QString, const QString&>(
            Archive::INVALID_OBJECT, name, &storedName, &setStoredName, text("Set Scene Name"),
            &SetPropertyCommand<Scene, QString, const QString&>::classArray, true);
        command->addTargets(m_shown, name);
        return undo->push(command);
    }
    case Number: {
        if (m_shown.count() != 1)
            return false;
        return undo->push(new SetSceneNumberCommand(int32_t(m_shown.find_first()), value.toUInt()));
    }
    case X:
        return undo->push(new SetScenePositionCommand(m_shown, value.toDouble(), std::nullopt));
    case Y:
        return undo->push(new SetScenePositionCommand(m_shown, std::nullopt, value.toDouble()));
    case FadeTime:
        return undo->push(new SetSceneFadeTimeCommand(m_shown, toMilliseconds(value).count()));
    case Length: {
        // A timeline is no shorter than its presets: one cut under their end would have them
        // cut back unasked when the project is next opened. The length is typed on the
        // editor's page, for its one timeline; the page says when it kept a longer one.
        int32_t length = lengthMs(value);
        // One length goes to the whole set, so the latest end among the timelines counts: ends at
        // 4000 and 9000 with 5000 typed give 9000 for both.
        for (size_t id = m_timelines.find_first(); id != bitvector::npos; id = m_timelines.find_next(id)) {
            if (const auto timeline = Archive::get<Timeline>(Archive::ObjectId(id)))
                length = std::max(length, timeline->lastTime());
        }
        return undo->push(new SetTimelineLengthCommand(m_timelines, length));
    }
    case VisibleFlag: {
        auto* command = new SetPropertyCommand<Scene, bool, bool>(
            Archive::INVALID_OBJECT, value.toBool(), &visibleOf, &setVisible, text("Set Scene Visible"),
            &SetPropertyCommand<Scene, bool, bool>::classArray, true);
        command->addTargets(m_shown, value.toBool());
        return undo->push(command);
    }
    case Recordable: {
        // The targets are StaticScene ids, not scene ids. Two scenes sharing one static scene make
        // one target, and shown scenes of other types are passed over.
        if (m_staticScenes.none())
            return false;
        auto* command = new SetPropertyCommand<StaticScene, bool, bool>(
            Archive::INVALID_OBJECT, value.toBool(), &recordableOf, &setRecordable, text("Set Scene Recordable"),
            &SetPropertyCommand<StaticScene, bool, bool>::classArray, true);
        command->addTargets(m_staticScenes, value.toBool());
        return undo->push(command);
    }
    default:
        return false;
    }
}

// Hands on a difference instead of a target value, so scenes at different places can be shifted
// together: 2 on X becomes the step (2, 0).
bool ScenePropertyModel::offsetValue(int propertyId, const QVariant& offset)
{
    QPointF step;
    if (propertyId == X)
        step = QPointF(offset.toDouble(), 0);
    else if (propertyId == Y)
        step = QPointF(0, offset.toDouble());
    else
        return false;
    return m_editing.undoManager()->push(new OffsetScenePositionCommand(m_shown, step));
}

void ScenePropertyModel::deleteShown()
{
    if (m_shown.any())
        m_editing.undoManager()->push(new DeleteSceneCommand(m_shown, m_editing, m_sceneEditingHooks));
}

void ScenePropertyModel::editShown()
{
    if (m_shown.count() == 1)
        if (SceneEditor* editor = m_editing.sceneEditor())
            editor->editScene(int32_t(m_shown.find_first()));
}

// Needs exactly one timeline, since the end to crop to is that timeline's own. The end is read
// afresh here, and the timeline may be gone since the last refresh().
void ScenePropertyModel::cropToContent()
{
    if (m_timelines.count() != 1)
        return;
    const auto timelineId = uint32_t(m_timelines.find_first());
    const auto timeline = Archive::get<Timeline>(Archive::ObjectId(timelineId));
    if (timeline)
        m_editing.undoManager()->push(new SetTimelineLengthCommand(timelineId, timeline->lastTime()));
}
