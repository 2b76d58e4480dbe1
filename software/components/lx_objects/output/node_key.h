#pragma once

#include <compare>
#include <cstdint>
#include <variant>

#include <QtCore/QString>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// Names one networked device: its model (one of our own controller and device models by
// its model byte, or another maker's device by a 16-bit id) and the identifier text that
// tells one device of that model from another.
class NodeKey : public Archive::PersistentValue<380, "NodeKey">
{
public:
    // Alternative 0: own model byte; alternative 1: external device id.
    using TypeVariant = std::variant<uint8_t, uint16_t>;

    // The alternative indexes, as kind() gives them and the stream stores them.
    static constexpr int OWN_MODEL_KIND = 0;
    static constexpr int EXTERNAL_DEVICE_KIND = 1;

    static constexpr uint8_t NO_MODEL = 255;
    static constexpr uint16_t NO_EXTERNAL_DEVICE = 0xFFFF;

    NodeKey() = default;
    NodeKey(TypeVariant type, const QString& identifier) : m_type(type), m_identifier(identifier) {}

    static NodeKey ownModel(uint8_t modelCode, const QString& identifier)
    {
        return NodeKey(TypeVariant(std::in_place_index<0>, modelCode), identifier);
    }
    static NodeKey externalDevice(uint16_t deviceId, const QString& identifier)
    {
        return NodeKey(TypeVariant(std::in_place_index<1>, deviceId), identifier);
    }

    const TypeVariant& type() const { return m_type; }
    TypeVariant& type() { return m_type; }
    void setType(const TypeVariant& type) { m_type = type; }
    // The alternative index; -1 for an empty variant.
    int kind() const { return m_type.valueless_by_exception() ? -1 : int(m_type.index()); }
    bool isOwnModel() const { return kind() == OWN_MODEL_KIND; }
    // The model byte of one of our own models; NO_MODEL for an external device.
    uint8_t ownModelCode() const { return isOwnModel() ? std::get<OWN_MODEL_KIND>(m_type) : NO_MODEL; }

    const QString& identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }

    // Names no model and has no identifier. Raises std::bad_variant_access when empty.
    bool isNull() const;
    // The variant names a model; the identifier is not looked at. Raises
    // std::bad_variant_access when empty.
    bool isValidForKind() const;
    // One of our own controller models or an external device we know.
    bool isSupportedModel() const;

    // The display name of the model; NO_BRAND (255) gives the generic "Controller" or
    // "Device" for our own models.
    QString typeName(uint8_t brand, bool shortName) const;
    // The model name, then " (", the identifier and ")".
    QString displayText(uint8_t brand) const;

    // Unframed; the container frames the key by its type number. The index byte is read
    // from stream version 761; older keys are always of our own models.
    void read(InStream& in);
    void write(OutStream& out) const;

    // -1, 0 or 1: alternative index (empty first), then the model byte or id as unsigned
    // numbers, then the identifiers by UTF-16 code unit.
    static int compare(const NodeKey& a, const NodeKey& b);

    bool operator==(const NodeKey& other) const { return compare(*this, other) == 0; }
    std::strong_ordering operator<=>(const NodeKey& other) const { return compare(*this, other) <=> 0; }

private:
    TypeVariant m_type{std::in_place_index<0>, NO_MODEL};
    QString m_identifier;
};
