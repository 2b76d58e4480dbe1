#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <QtCore/QSize>
#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "interface/interface_object.h"

class InStream;
class OutStream;

// Name, screen and fonts of an in-project touch interface.
struct InterfaceConfigurationHeader : Archive::PersistentValue<135, "InterfaceConfigurationHeader">
{
    // The stored size is taken as it stands in this orientation and turned otherwise.
    static constexpr int32_t AS_STORED = 1;

    InterfaceConfigurationHeader();

    // Unframed; the writer always writes the newest font form.
    void read(InStream& in);
    void write(OutStream& out) const;

    QString name;
    int32_t orientation = AS_STORED;
    uint16_t width = 0;
    uint16_t height = 0;
    // Derived on reading from orientation, width and height; never streamed.
    QSize screenSize;
    // Font slot (0-3) -> InterfaceFont object id (array 39).
    std::map<uint8_t, uint32_t> fonts;
};

// The root of one touch interface of the older in-project interface model: its screen,
// its pages (array 24) and page switchers (array 25) by id and its fonts by slot.
// Configurations live in array 22; they arrive with projects and are written back.
class InterfaceConfiguration : public Archive::PersistentClass<InterfaceConfiguration, 136, "InterfaceConfiguration", 22>,
                               public RenderableInterfaceObject
{
public:
    // Takes the next value of a process-wide counter as its instance value.
    InterfaceConfiguration();
    // Copies every field, the instance value included.
    InterfaceConfiguration(const InterfaceConfiguration&) = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    void accept(InterfaceObjectVisitor& visitor) const override { visitor.visit(*this, nullptr); }

    // The font id of a slot; INVALID_OBJECT when the slot has no entry.
    uint32_t fontId(uint8_t slot) const;
    // INVALID_OBJECT removes the slot's entry; any other id fills an empty slot and leaves
    // a filled one unchanged.
    void setFontId(uint8_t slot, uint32_t fontId);
    void removePageSwitcher(uint32_t id);

    int32_t instance() const { return m_instance; }

    InterfaceConfigurationHeader header;
    // One more than the highest value in use is the next free one (usage index).
    uint32_t number = 0;
    uint32_t value84 = Archive::INVALID_OBJECT;
    std::vector<uint32_t> pages;
    std::set<uint32_t> pageSwitchers;
    QString text;
    int32_t style = 3;
    int32_t value156 = 0;
    uint32_t value160 = Archive::INVALID_OBJECT;
    bool flag = false;

private:
    // Run-time identity of the in-memory object; never streamed.
    int32_t m_instance;
};
