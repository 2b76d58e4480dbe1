#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>

class Editor;

// The uniform byte of each direct colour channel of the selection, by channel name; a
// channel whose values differ or were not found is absent.
using ValueLookup = std::map<QString, unsigned char>;
Q_DECLARE_METATYPE(ValueLookup)

// One direct colour channel and, per fixture type (by object id), the parameter that
// carries it there.
struct ColourChannel
{
    QString name;
    std::map<int32_t, uint32_t> parameters;
};

// The direct colour channels of the selected fixture elements, by the names their fixture
// types give them, with one byte per channel. Writes go through the look editor to every
// selected fixture type that has the channel. Its owner (the scene editor) refreshes it;
// GUI thread only.
class DirectColourEditor : public QObject
{
    Q_OBJECT
public:
    explicit DirectColourEditor(Editor* editor, QObject* parent = nullptr);

    // Recomputes availability and the channels from the selection.
    void refreshEditableFunctions();
    // Recomputes the values: the look's own while the selection is driven directly, else
    // what the fixtures output.
    void refresh();
    void setValue(const QString& channel, unsigned char value);
    bool selectionIsLive() const;

    // The look editor the writes go through.
    Editor* editor() const { return m_editor; }
    bool available() const { return m_available; }
    // 0 and every parameter of every channel, ascending: what removing the card releases.
    const std::vector<uint32_t>& functionNumbers() const { return m_functionNumbers; }
    const std::vector<ColourChannel>& channels() const { return m_channels; }
    const ValueLookup& values() const { return m_values; }

signals:
    void editableFunctionsChanged();
    void valuesChanged(ValueLookup values);

private:
    using Collected = std::map<uint32_t, std::map<uint32_t, std::set<int32_t>>>;

    void rebuildChannels();
    void clearChannels();
    void applyCollected(const Collected& collected);
    const ColourChannel* findChannel(const QString& name) const;

    Editor* m_editor = nullptr;
    bool m_available = false;
    std::vector<uint32_t> m_functionNumbers;
    std::vector<ColourChannel> m_channels;
    ValueLookup m_values;
};
