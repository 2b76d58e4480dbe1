/*
 * Turns pointer positions into new timeline elements and keeps the preset they are made with. The
 * state machine's painter state starts and ends the mode through onStateEntered and deactivate. In
 * between, hoverAt moves the end of the preview, beginPlacing fixes its start, validate decides
 * whether the range may be used and finishPlacing pushes the create command; placeAt runs through
 * the same steps for a click. The Control key, watched by an application-wide event filter,
 * decides whether the mode goes on after a placement.
 */
#include "appengine/timeline_element_painter.h"

#include <algorithm>

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtGui/QAction>

#include "appengine/scene_editor.h"
#include "appengine/style/zelvo_app_theme.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_preset_library.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "appengine/zelvo_timeline_el_editor.h"
#include "appengine/zelvo_timeline_row_model.h"
#include "archive/typed_access.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/media_clip.h"
#include "presets/parameter_records.h"
#include "programming/timeline_el.h"
#include "ru_dev/presets/preset_random.h"
#include "ru_dev/presets/preset_template.h"
#include "ru_dev/timeline/quantise_time.h"
#include "ru_dev/timeline/time_cursor.h"
#include "ru_dev/timeline/timeline_el_commands.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"

using std::chrono::milliseconds;

namespace timeline_element_painter_detail {
// Elements of this kind carry a StaticSceneParameters record, through which finishPlacing finds
// the scene whose fade time replaces the preference.
constexpr int32_t STATIC_SCENE_KIND = 100;
} // namespace timeline_element_painter_detail

using namespace timeline_element_painter_detail;

// --- Parameters ----------------------------------------------------------------------------

TimelineElementPainterParameters::TimelineElementPainterParameters(ZelvoPresetLibrary* library)
    : m_library(library), m_uuid(library ? library->defaultPresetTemplate() : QUuid())
{
    // Only the template's id is known so far: value() gives an invalid QVariant and setValue()
    // does nothing until setPresetTemplateId has made an instance.
    m_value.templateNumber = ParameterValue::NO_TEMPLATE;
}

TimelineElementPainterParameters::~TimelineElementPainterParameters() = default;

// Edits survive a change of template: the outgoing value is remembered under its number and taken
// up again when that template is chosen once more, until the painter's deactivate clears the
// memory.
void TimelineElementPainterParameters::setPresetTemplateId(PresetTemplates::PresetTemplateId id)
{
    if (id == m_value.templateNumber || !m_library)
        return;
    if (m_value.templateNumber != ParameterValue::NO_TEMPLATE)
        rememberValue(m_value.templateNumber, m_value);
    // Made before anything is replaced, so an id the library cannot make leaves the instance, the
    // id and the value as they were.
    auto instance = m_library->createPresetTemplate(id);
    if (!instance)
        return;
    m_instance = std::move(instance);
    m_uuid = m_instance->id();
    if (const auto remembered = rememberedValue(id)) {
        m_value.assign(*remembered);
    } else {
        m_instance->setDefaults(m_value);
        m_value.templateNumber = id;
    }
    setCurrentPresetTemplateId(m_value.templateNumber);
    emit propertyValuesChanged();
}

QVariant TimelineElementPainterParameters::value(const PresetTemplates::PropertyKey& key) const
{
    return m_instance ? m_instance->value(m_value, key) : QVariant();
}

// Emits no propertyValuesChanged itself, unlike randomise and resetToDefaults.
void TimelineElementPainterParameters::setValue(const PresetTemplates::PropertyKey& key, const QVariant& value)
{
    if (m_instance)
        m_instance->setValue(m_value, key, value);
}

PresetTemplates::PropertyDescriptions TimelineElementPainterParameters::properties() const
{
    return m_instance ? m_instance->properties() : PresetTemplates::PropertyDescriptions();
}

void TimelineElementPainterParameters::randomise()
{
    if (!m_instance)
        return;
    PresetTemplates::PresetRandom random = PresetTemplates::PresetRandom::fromSystem();
    m_instance->randomise(m_value, random);
    emit propertyValuesChanged();
}

void TimelineElementPainterParameters::resetToDefaults()
{
    if (!m_instance)
        return;
    m_instance->setDefaults(m_value);
    emit propertyValuesChanged();
}

// --- Painter -------------------------------------------------------------------------------

TimelineElementPainter::TimelineElementPainter(const Members& members, QObject* parent)
    : QObject(parent),
      m_stateMachine(members.stateMachine),
      m_timeCursor(members.timeCursor),
      m_sceneEditor(members.sceneEditor),
      m_undoManager(members.undoManager),
      m_preferences(members.preferences),
      m_parameters(std::make_unique<TimelineElementPainterParameters>(members.presetLibrary)),
      m_addAction(new QAction(this))
{
    connect(m_parameters.get(), &PresetTemplates::AbstractEditor::presetTemplateIdChanged, this,
            &TimelineElementPainter::presetTemplateIdChanged);
    m_addAction->setCheckable(true);
    // The action only posts an event; the filter and the Ready state follow when the machine
    // enters the painter state. Since deactivate unchecks the action, a finished placement also
    // asks the machine to leave the mode this way.
    connect(m_addAction, &QAction::toggled, this, [this](bool checked) {
        if (checked)
            m_stateMachine->postEvent(new ActivateTimelineElementPainterEvent());
        else
            m_stateMachine->postEvent(new DeactivateTimelineElementPainterEvent());
    });
    if (QAbstractState* state = m_stateMachine->timelineElementPainter()) {
        connect(state, &QAbstractState::entered, this, &TimelineElementPainter::onStateEntered);
        connect(state, &QAbstractState::exited, this, &TimelineElementPainter::deactivate);
    }
    retranslate();
}

TimelineElementPainter::~TimelineElementPainter()
{
    // The application object may already be gone when the painter is destroyed.
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

// Signals only a step into or out of Inactive; Ready to Placing, for example, is silent. The new
// state is stored first, so a slot that reads state() already gets it.
void TimelineElementPainter::setState(int32_t state)
{
    const int32_t old = std::exchange(m_state, state);
    if (old == Inactive && state != Inactive)
        emit activeChanged(true);
    else if (old != Inactive && state == Inactive)
        emit activeChanged(false);
}

int64_t TimelineElementPainter::snapTime(milliseconds t, double pixelsPerMs, bool asPlacing) const
{
    SceneEditor* scenes = m_sceneEditor;
    TimelineRowModel* rows = scenes->rowModel();
    const milliseconds clamped = rows->clampToTimeline(t);
    if (scenes->elementEditor()->isSnapEnabled()) {
        // While a range is dragged out, its own start is excluded, so that the moving end is not
        // pulled back onto it.
        const std::optional<milliseconds> excluded =
            asPlacing && m_state == Placing ? std::optional<milliseconds>(milliseconds(m_previewStart)) : std::nullopt;
        const milliseconds candidate = rows->nearestBoundary(clamped, excluded, !asPlacing);
        if (TimelineRowModel::isWithinSnapDistance(clamped, candidate, pixelsPerMs))
            return candidate.count();
    }
    // Reached when snapping is off or no boundary is near enough at this zoom.
    return quantiseTime(clamped, pixelsPerMs).count();
}

void TimelineElementPainter::validate()
{
    if (m_state != Placing)
        return;
    TimelineRowModel* rows = m_sceneEditor->rowModel();
    // A drag from 5000 back to 4000 ends at 5100, so a range does not run leftwards. The clamp has
    // to come second: otherwise the minimum length could push the end past the timeline.
    m_previewEnd = std::max(m_previewEnd, m_previewStart + MIN_LENGTH_MS);
    m_previewEnd = rows->clampToTimeline(milliseconds(m_previewEnd)).count();
    // Cut at the timeline's end the range can fall short of the shortest element: such an
    // element is never placed.
    m_previewValid = m_previewEnd - m_previewStart >= MIN_LENGTH_MS &&
                     !rows->rangeOccupied(m_previewRowKey, milliseconds(m_previewStart), milliseconds(m_previewEnd));
}

void TimelineElementPainter::hoverAt(milliseconds t, double pixelsPerMs)
{
    // Outside Placing only the end moves and previewStart() returns it too, so the preview is a
    // single point and validate leaves it alone.
    m_previewEnd = snapTime(t, pixelsPerMs, m_state == Placing);
    validate();
    m_timeCursor->setTime(milliseconds(m_previewEnd), TimeCursor::PointerTime);
}

// Starts at the last hovered time, so hoverAt has to come first. With the pointer at 3000 the
// range is at once widened to 3000 to 3100, because validate applies the minimum length as soon as
// the state is Placing.
void TimelineElementPainter::beginPlacing()
{
    m_previewStart = m_previewEnd;
    setState(Placing);
    validate();
    m_timeCursor->setTime(milliseconds(m_previewEnd), TimeCursor::PointerTime);
}

void TimelineElementPainter::placeAt(milliseconds t, double pixelsPerMs)
{
    if (m_state != Ready || m_previewRowKey.isNull())
        return;
    // Has to precede the rest: in any other state validate returns without judging the range, and
    // finishPlacing would take the end for the start.
    setState(Placing);
    m_previewStart = snapTime(t, pixelsPerMs, true);
    TimelineRowModel* rows = m_sceneEditor->rowModel();
    // From 4000 a click reaches 14000, or 9000 if the next element starts there. A gap shorter
    // than MIN_LENGTH_MS is widened by validate, which then tests the longer range for occupied
    // time.
    m_previewEnd = std::min(rows->nextStartAfter(m_previewRowKey, milliseconds(m_previewStart)).count(),
                            m_previewStart + CLICK_LENGTH_MS);
    validate();
    finishPlacing();
}

void TimelineElementPainter::finishPlacing()
{
    if (!m_previewRowKey.isNull() && m_previewValid) {
        TimelineEl element;
        element.linkedRows = {m_previewRowKey};
        element.value.assign(m_parameters->parameterValue());
        const int64_t start = m_state == Placing ? m_previewStart : m_previewEnd;
        const int64_t end = m_previewEnd;
        int64_t fade = m_preferences ? m_preferences->value(DEFAULT_FADE_PREFERENCE).toLongLong() : DEFAULT_FADE_MS;
        // A static scene brings its own fade, scaled by ten: a stored 150 becomes 1500. If the
        // record or the scene is not found, the preference or default stands.
        if (element.value.kind() == STATIC_SCENE_KIND) {
            if (const auto* record = element.value.record<StaticSceneParameters>()) {
                if (const auto scene = Archive::get<StaticScene>(Archive::ObjectId(record->staticSceneId)))
                    fade = int64_t(scene->look.fadeTime()) * 10;
            }
        }
        const auto snapshot = makeNewTimelineElement(element, int32_t(start), int32_t(end), int32_t(fade), 0);
        ZelvoTimelineRowModel* rows = m_sceneEditor->rowModel();
        // With a timeline id of -1 no command is pushed.
        if (rows->timelineId() != -1) {
            auto* command = new CreateTimelineElementsCommand(rows->timelineId(), snapshot);
            command->setCallback(rows);
            m_undoManager->push(command);
        }
        m_placedOne = true;
    }
    // Returns early because deactivate has set Inactive and removed the filter; going on would set
    // Ready again. A range that was not valid places nothing, so a first failed try leaves the
    // mode running.
    if (m_placedOne && m_stopAfterPlacing) {
        deactivate();
        return;
    }
    setState(Ready);
    m_previewValid = false;
}

// The mode stays active, but placeAt refuses clicks until resumeAfterCancel sets Ready again.
void TimelineElementPainter::cancelPlacing()
{
    setState(Cancelled);
    m_previewValid = false;
}

void TimelineElementPainter::resumeAfterCancel()
{
    setState(Ready);
    m_previewValid = false;
}

// Neither placeAt nor finishPlacing asks this, so a caller has to ask before it starts a
// placement.
bool TimelineElementPainter::canPlaceInRow(const FixOrGroupKey& rowKey) const
{
    return m_sceneEditor->elementEditor()->presetEditor()->isPresetTemplateAllowed(
        m_parameters->parameterValue().templateNumber, rowKey);
}

void TimelineElementPainter::onStateEntered()
{
    // Control held on entry keeps the mode open for several placements; without it the first one
    // ends the mode.
    if (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) {
        m_stopAfterPlacing = false;
    } else if (!m_placedOne) {
        m_stopAfterPlacing = true;
    } else {
        m_stateMachine->postEvent(new DeactivateTimelineElementPainterEvent());
    }
    if (!m_filterInstalled) {
        QCoreApplication::instance()->installEventFilter(this);
        m_filterInstalled = true;
    }
    m_sceneEditor->elementEditor()->clearSelection();
    setState(Ready);
}

// Can run twice for one ending: finishPlacing calls it, and so does the painter state's exit. The
// second run finds the filter removed, the state Inactive and the action unchecked, so it emits no
// activeChanged and posts no further event.
void TimelineElementPainter::deactivate()
{
    if (m_filterInstalled) {
        QCoreApplication::instance()->removeEventFilter(this);
        m_filterInstalled = false;
    }
    setState(Inactive);
    m_placedOne = false;
    m_timeCursor->clearTime(TimeCursor::PointerTime);
    m_addAction->setChecked(false);
    m_parameters->clearRememberedValues();
}

bool TimelineElementPainter::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees events for all objects of the application. Taking only those sent to a
    // window handles a key stroke once, not again for the widgets it is passed on to.
    if (watched && watched->isWindowType() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Control) {
            if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
                m_stopAfterPlacing = false;
            } else if (event->type() == QEvent::KeyRelease) {
                // Letting go of Control after a placement ends the mode; before the first one it
                // only returns to stopping after a single element.
                if (m_placedOne)
                    m_stateMachine->postEvent(new DeactivateTimelineElementPainterEvent());
                else
                    m_stopAfterPlacing = true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// Ignored while Placing, so the preset cannot change under a range being dragged, and while
// Inactive. The project and deletion handlers below go to the parameters directly and are not held
// back by the state.
void TimelineElementPainter::setPresetTemplate(PresetTemplates::PresetTemplateId templateId)
{
    if (m_state == Ready || m_state == Cancelled)
        m_parameters->setPresetTemplateId(templateId);
}

void TimelineElementPainter::useDefaultTemplate()
{
    ZelvoPresetLibrary* library = m_parameters->library();
    if (library)
        m_parameters->setPresetTemplateId(library->numberOf(library->defaultPresetTemplate()));
}

void TimelineElementPainter::onProjectActivated()
{
    if (ZelvoPresetLibrary* library = m_parameters->library())
        m_parameters->setPresetTemplateId(library->numberOf(m_parameters->templateUuid()));
}

// Only the id is reset here; the template itself is loaded by the next onProjectActivated, which
// looks up this id's number.
void TimelineElementPainter::onProjectDeactivated()
{
    if (ZelvoPresetLibrary* library = m_parameters->library())
        m_parameters->setTemplateUuid(library->defaultPresetTemplate());
}

void TimelineElementPainter::onMediaClipsDeleted(const bitvector& clipIds)
{
    for (size_t id = clipIds.find_first(); id != bitvector::npos; id = clipIds.find_next(id)) {
        const auto clip = Archive::get<MediaClip>(Archive::ObjectId(id));
        if (clip && clip->mediaResource == m_parameters->templateUuid()) {
            // One match is enough: the switch replaces the id that the remaining clips would be
            // compared with.
            useDefaultTemplate();
            return;
        }
    }
}

// A scene is matched through the preset template id derived from its number; scenes the painter is
// not using leave the preset alone.
void TimelineElementPainter::onScenesChanged(const bitvector& sceneIds)
{
    for (size_t id = sceneIds.find_first(); id != bitvector::npos; id = sceneIds.find_next(id)) {
        if (scenePresetTemplateId(int32_t(id)) == m_parameters->templateUuid()) {
            useDefaultTemplate();
            return;
        }
    }
}

void TimelineElementPainter::retranslate()
{
    m_addAction->setText(tr("Add preset"));
    m_addAction->setToolTip(tr("Select and modify new preset to place on the timeline"));
    m_parameters->resetAction()->setText(tr("Reset"));
    m_parameters->resetAction()->setToolTip(tr("Reset this preset to default settings"));
    m_parameters->randomiseAction()->setText(tr("Randomise"));
    m_parameters->randomiseAction()->setToolTip(tr("Generate random settings for this preset"));
}

// Not called by the constructor, so the add action has no icon until this has run.
void TimelineElementPainter::updateIcons()
{
    m_addAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("add")));
    m_parameters->resetAction()->setIcon(ZelvoAppTheme::icon(QStringLiteral("reset")));
    m_parameters->randomiseAction()->setIcon(ZelvoAppTheme::icon(QStringLiteral("randomise")));
}
