/*
 * Shows the look editor's fade time as a property in milliseconds and turns edits of it into look
 * and timeline element changes. setScene() decides whether there is a fade to show and connects to
 * the look editor. setValue() does not store the new value itself: it writes to the look editor,
 * whose signal leads to updateFadeTime(), which refreshes the kept value and notifies the views.
 */
#include "appengine/scene_transition_property_model.h"

#include <QtCore/QMetaType>

#include "programming/compact_duration.h"
#include "appengine/scene_editor.h"
#include "appengine/zelvo_timeline_el_editor.h"
#include "archive/typed_access.h"
#include "editor/editor.h"
#include "scenes/scene.h"

namespace scene_transition_property_model {

bool isFadeType(uint8_t type)
{
    return type == Scene::Static || type == Scene::Dynamic;
}

std::chrono::milliseconds millisecondsOf(const QVariant& value)
{
    // A duration is taken as it is; other values are read as a count of milliseconds, and one that
    // does not convert to a number gives 0.
    if (value.metaType() == QMetaType::fromType<std::chrono::milliseconds>())
        return value.value<std::chrono::milliseconds>();
    return std::chrono::milliseconds(value.toLongLong());
}

void registerMilliseconds()
{
    // The static local runs the registration once, however many models are constructed.
    static const bool registered = [] {
        qRegisterMetaType<std::chrono::milliseconds>("std::chrono::milliseconds");
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace scene_transition_property_model

using namespace scene_transition_property_model;

SceneTransitionPropertyModel::SceneTransitionPropertyModel(SceneEditor* sceneEditor)
    : m_sceneEditor(sceneEditor)
{
    registerMilliseconds();
}

SceneTransitionPropertyModel::~SceneTransitionPropertyModel() = default;

QVariant SceneTransitionPropertyModel::value(int propertyId) const
{
    if (propertyId != FadeTime)
        return {};
    return QVariant::fromValue(m_fadeTime);
}

bool SceneTransitionPropertyModel::setValue(int propertyId, const QVariant& value)
{
    if (propertyId != FadeTime)
        return false;
    const std::chrono::milliseconds fade = millisecondsOf(value);
    // hasFadeScene() also checks the scene editor pointer, which is used without a further check
    // below.
    if (fade == m_fadeTime || !hasFadeScene() || fade.count() < 0)
        return false;
    Editor* editor = m_sceneEditor->lookEditor();
    if (!editor)
        return false;
    bool changed = false;
    // The look keeps 10 ms steps; its fadeTimeChanged brings the stored value back here.
    const uint32_t centiseconds = lookCentiseconds(fade.count());
    // A fade can differ in milliseconds and still fall in the look's present step. The look is
    // then left alone, while a dynamic scene's elements still get the exact value.
    const bool lookChanges = centiseconds != editor->fadeTime();
    const auto edit = [&] {
        if (lookChanges) {
            editor->setFadeTime(centiseconds);
            changed = true;
        }
        if (m_sceneType == Scene::Dynamic) {
            // The call stands to the left of the "or": the other way round, a changed look would
            // short-circuit it and the elements would keep their old fade. The value is capped to
            // fit an int.
            if (ZelvoTimelineElEditor* elements = m_sceneEditor->elementEditor())
                changed = elements->setFadeTime(int(std::min<int64_t>(fade.count(), INT32_MAX))) || changed;
        }
    };
    // A dynamic scene's fade changes its look and its presets, each a command of its own:
    // one step, so that one Undo takes both back and the two never disagree. A change of the
    // presets alone is one command already.
    if (lookChanges && m_sceneType == Scene::Dynamic)
        m_sceneEditor->runAsOneStep(tr("Set Scene Fade Time"), edit);
    else
        edit();
    return changed;
}

QList<int> SceneTransitionPropertyModel::propertyIds() const
{
    return {FadeTime};
}

void SceneTransitionPropertyModel::setScene(Archive::ObjectId sceneId)
{
    // Stays NO_TYPE for an invalid id, a scene not found or a type without a fade; the kept id
    // then becomes INVALID_OBJECT too.
    uint8_t type = NO_TYPE;
    if (sceneId != Archive::INVALID_OBJECT) {
        if (const auto scene = Archive::get<Scene>(sceneId); scene && isFadeType(scene->type))
            type = scene->type;
    }
    const Archive::ObjectId previous = m_sceneId;
    // Set before the early return, so a repeated call for the same scene still picks up a changed
    // type.
    m_sceneType = type;
    m_sceneId = isFadeType(type) ? sceneId : Archive::INVALID_OBJECT;
    if (m_sceneId == previous)
        return;
    if (Editor* editor = m_sceneEditor ? m_sceneEditor->lookEditor() : nullptr) {
        // Drops the connection made for the previous scene; otherwise each scene opened would add
        // one more updateFadeTime() call per change.
        disconnect(editor, nullptr, this, nullptr);
        if (hasFadeScene())
            connect(editor, &Editor::fadeTimeChanged, this, &SceneTransitionPropertyModel::updateFadeTime);
    }
    // The signal reports later changes only, so the present fade is read here; without a fade
    // scene this brings it to 0.
    updateFadeTime();
}

void SceneTransitionPropertyModel::updateFadeTime()
{
    std::chrono::milliseconds fade{0};
    if (hasFadeScene()) {
        // The editor counts steps of 10 ms, so 150 becomes 1500 ms; widening to 64 bits first
        // keeps the product from overflowing.
        const Editor* editor = m_sceneEditor->lookEditor();
        // A look editor that holds no look yet has no fade to show.
        if (editor && editor->fadeTime() != LookEditor::NO_FADE_TIME)
            fade = std::chrono::milliseconds(int64_t(editor->fadeTime()) * 10);
    }
    if (fade == m_fadeTime)
        return;
    // Kept before notifying, so a view that reads value() in response gets the new fade.
    m_fadeTime = fade;
    notifyValueChanged(FadeTime);
    notifyFlagsChanged(FadeTime);
}

bool SceneTransitionPropertyModel::hasFadeScene() const
{
    return m_sceneId != Archive::INVALID_OBJECT && isFadeType(m_sceneType) && m_sceneEditor;
}
