#include "editor/direct_colour_editor.h"

#include <algorithm>

#include "archive/typed_access.h"
#include "editor/colour_value_scale.h"
#include "editor/editor.h"
#include "editor/selection_sets.h"
#include "output/fixture_model.h"
#include "output/function.h"

namespace direct_colour_editor_detail {

int registerValueLookup()
{
    // Qt registers the associative-iterable conversion and mutable view of a std::map
    // along with the type, so signal arguments and QVariants can carry it and QML can
    // read it.
    return qRegisterMetaType<ValueLookup>("ValueLookup");
}

// The name a fixture type gives a direct colour parameter: its emitter's name.
QString ownParameterName(const FixtureModel& model, uint32_t parameter)
{
    return model.hueTableName(parameter);
}

QString channelName(const FixtureModel& model, uint32_t parameter)
{
    const QString own = ownParameterName(model, parameter);
    if (!own.isEmpty())
        return own;
    switch (parameter) {
    case 1:
        return QStringLiteral("Red");
    case 2:
        return QStringLiteral("Green");
    case 3:
        return QStringLiteral("Blue");
    default: {
        const auto function = Archive::get<Function>(parameter);
        return function ? function->name : QString();
    }
    }
}

} // namespace direct_colour_editor_detail

DirectColourEditor::DirectColourEditor(Editor* editor, QObject* parent) : QObject(parent), m_editor(editor)
{
    static const int valueLookupType = direct_colour_editor_detail::registerValueLookup();
    Q_UNUSED(valueLookupType);
}

void DirectColourEditor::refreshEditableFunctions()
{
    const UniformState state = m_editor->selectionDirectColourState();
    if (state.state == UniformState::Uniform && state.value) {
        m_available = true;
        rebuildChannels();
    } else {
        m_available = false;
        clearChannels();
    }
    emit editableFunctionsChanged();
}

void DirectColourEditor::clearChannels()
{
    m_functionNumbers.clear();
    m_channels.clear();
    m_values.clear();
}

void DirectColourEditor::rebuildChannels()
{
    clearChannels();
    m_functionNumbers.push_back(0);
    for (const auto& [modelId, parameters] : m_editor->directColourParameters()) {
        const auto model = Archive::get<FixtureModel>(modelId);
        if (!model)
            continue;
        for (const uint32_t p : parameters) {
            const QString name = direct_colour_editor_detail::channelName(*model, p);
            auto channel = std::find_if(m_channels.begin(), m_channels.end(),
                                        [&](const ColourChannel& c) { return c.name == name; });
            if (channel == m_channels.end()) {
                m_channels.push_back({name, {}});
                channel = m_channels.end() - 1;
            }
            // The first parameter of a fixture type with this name carries the channel.
            channel->parameters.try_emplace(int32_t(modelId), p);
            m_functionNumbers.push_back(p);
        }
    }
    std::sort(m_functionNumbers.begin(), m_functionNumbers.end());
    m_functionNumbers.erase(std::unique(m_functionNumbers.begin(), m_functionNumbers.end()), m_functionNumbers.end());
}

void DirectColourEditor::refresh()
{
    const UniformState live = m_editor->selectionLiveState();
    Editor::ColourValues collected;
    if (live.state == UniformState::Uniform && live.value) {
        if (!m_available)
            return;
        m_editor->collectCachedValues(collected);
    } else if (live.state == UniformState::Mixed) {
        // Some elements show the look, others the output: neither stands for the selection.
        return;
    } else {
        if (m_channels.empty())
            return;
        m_editor->collectOutputValues(collected);
    }
    applyCollected(collected);
}

void DirectColourEditor::applyCollected(const Collected& collected)
{
    using namespace ColourValueScale;
    for (const ColourChannel& channel : m_channels) {
        if (channel.parameters.empty()) {
            m_values.erase(channel.name);
            continue;
        }
        SelectionSets::CommonValue common;
        for (const auto& [modelId, p] : channel.parameters) {
            const auto model = collected.find(uint32_t(modelId));
            if (model == collected.end())
                continue;
            const auto values = model->second.find(p);
            if (values == model->second.end())
                continue;
            for (const int32_t v : values->second)
                common.gather(internalToByte(shownValue(p, v)));
        }
        if (common.state == SelectionSets::CommonValue::Uniform)
            m_values[channel.name] = static_cast<unsigned char>(common.value);
        else
            m_values.erase(channel.name);
    }
    emit valuesChanged(m_values);
}

const ColourChannel* DirectColourEditor::findChannel(const QString& name) const
{
    const auto found =
        std::find_if(m_channels.begin(), m_channels.end(), [&](const ColourChannel& c) { return c.name == name; });
    return found == m_channels.end() ? nullptr : &*found;
}

void DirectColourEditor::setValue(const QString& name, unsigned char byte)
{
    using namespace ColourValueScale;
    const ColourChannel* channel = findChannel(name);
    if (!channel || channel->parameters.empty())
        return;
    const int32_t v = byteToInternal(byte);
    int32_t flags = 0;
    // Copied: the edit may make the owner rebuild the channels.
    const auto parameters = channel->parameters;
    for (const auto& [modelId, p] : parameters)
        flags |= m_editor->setGroupParameterValue(uint32_t(modelId), p, shownValue(p, v));
    if (flags & Editor::EffectInitialised) {
        Editor::ColourValues collected;
        m_editor->collectCachedValues(collected);
        applyCollected(collected);
    }
}

bool DirectColourEditor::selectionIsLive() const
{
    const UniformState live = m_editor->selectionLiveState();
    return live.state == UniformState::Uniform && live.value;
}
