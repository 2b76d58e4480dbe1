#pragma once

#include <map>
#include <memory>
#include <typeindex>

#include <QMetaType>
#include <QVariant>

class InStream;

namespace Archive {
struct LoadParameters;
}

// What the readers of old stream layouts find during a project load that no longer
// has a field of its own, kept for the project upgrade that follows the load. One
// empty collector is made for each prepared load; it reaches the readers as context
// value 2 of every array stream, inside a QVariant holding a shared pointer.
//
// The data belongs to the classes whose readers deposit it, most of which live in
// components above this one. Each such reader therefore keeps its part in a section
// of its own: a plain struct of ordered maps and sets keyed by the ObjectIds being
// read, made empty on first use. The upgrade asks for the same section by type.
//
//   struct FixtureLegacy { std::map<Archive::ObjectId, uint32_t> formerMediaRefs; };
//   if (auto legacy = LegacyStreamedData::fromStream(in))
//       legacy->section<FixtureLegacy>().formerMediaRefs[objectId] = ref;
class LegacyStreamedData
{
public:
    // The stream context value that carries the collector.
    static constexpr int ContextValueIndex = 2;
    // The meta-type name under which the shared pointer travels in a QVariant.
    static constexpr const char* MetaTypeName = "std::shared_ptr<LegacyStreamedData>";

    LegacyStreamedData() = default;
    LegacyStreamedData(const LegacyStreamedData&) = delete;
    LegacyStreamedData& operator=(const LegacyStreamedData&) = delete;

    // The collector of the load reading `in`; null when the stream carries none.
    static std::shared_ptr<LegacyStreamedData> fromStream(const InStream& in);
    static std::shared_ptr<LegacyStreamedData> fromVariant(const QVariant& value);
    // A QVariant holding a copy of the pointer; registers the meta-type on first use.
    static QVariant toVariant(const std::shared_ptr<LegacyStreamedData>& data);

    // The section of type S, made empty on first use.
    template <class S>
    S& section()
    {
        std::shared_ptr<void>& slot = m_sections[std::type_index(typeid(S))];
        if (!slot)
            slot = std::make_shared<S>();
        return *static_cast<S*>(slot.get());
    }

    // The section of type S, or null when nothing made it.
    template <class S>
    const S* findSection() const
    {
        const auto found = m_sections.find(std::type_index(typeid(S)));
        return found == m_sections.end() ? nullptr : static_cast<const S*>(found->second.get());
    }

    // Set by the reader of old web-interface properties when they held any entry.
    bool webInterfaceHadEntries = false;

private:
    std::map<std::type_index, std::shared_ptr<void>> m_sections;
};

Q_DECLARE_METATYPE(std::shared_ptr<LegacyStreamedData>)

// The project's load preparation: unless `keepCurrent` is set (the open request
// carries an existing project record), a new empty collector replaces the one in
// `kept`, and the load parameters' user data becomes a copy of its pointer, which
// the database load hands to every array stream.
void prepareLegacyLoad(Archive::LoadParameters& parameters, bool keepCurrent,
                       std::shared_ptr<LegacyStreamedData>& kept);
