#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "output/gradient.h"
#include "view_states/abstract_tab_bar_state.h"

// The remembered choices of the new-interface wizard, kept with the interface view's
// tabs. Their meaning is the wizard's; here they are only stored, copied and streamed.

// A button of a page's navigation bar.
struct NavigationButtonData : Archive::PersistentValue<272, "NavigationButtonData">
{
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const NavigationButtonData&) const = default;

    // Streamed as one byte.
    uint32_t kind = 0;
    uint32_t targetId = 0;
};

// The choices for one page.
struct NewInterfacePageData : Archive::PersistentValue<271, "NewInterfacePageData">
{
    // Streams before version 440 hold the id list as a set, which reads in ascending order.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const NewInterfacePageData&) const = default;

    QString name;
    uint32_t firstId = Archive::INVALID_OBJECT;
    QByteArray firstData;
    uint32_t secondId = Archive::INVALID_OBJECT;
    bool flag = false;
    QString text;
    // Starts on the shared empty gradient.
    Gradient gradient;
    uint32_t thirdId = Archive::INVALID_OBJECT;
    uint8_t firstByte = 3;
    QByteArray secondData;
    QString secondText;
    uint8_t secondByte = 0;
    uint8_t thirdByte = 0;
    int32_t value = 0;
    uint32_t fourthId = Archive::INVALID_OBJECT;
    std::vector<uint32_t> ids;
    std::vector<NavigationButtonData> navigationButtons;
};

// The choices for a whole interface.
struct NewInterfaceData : Archive::PersistentValue<296, "NewInterfaceData">
{
    NewInterfaceData() : pages(1) {}

    // The two 16-bit values are stored from version 373.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const NewInterfaceData&) const = default;

    QString name;
    // Streamed as one byte.
    uint32_t kind = 1;
    uint16_t width = 0;
    uint16_t height = 0;
    QString firstText;
    QString secondText;
    QString thirdText;
    // Not kept between sessions: written empty, and one default page after reading.
    std::vector<NewInterfacePageData> pages;
    std::set<uint32_t> ids;
};

// The interface view: its tabs, the wizard's choices for the interface and per page.
class InterfaceManagerState
    : public Archive::PersistentClass<InterfaceManagerState, 262, "InterfaceManagerState", 35, AbstractTabBarState>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 3;

    // The tab-bar form; from version 107 the framed interface data; from version 75 the
    // framed page data by id.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Takes the name, the kind, the two 16-bit values and the three texts of another
    // interface's data; the pages become one default page and the id set is emptied.
    void setNewInterfaceData(const NewInterfaceData& data);

    NewInterfaceData newInterface;
    std::map<uint32_t, NewInterfacePageData> pages;
};
