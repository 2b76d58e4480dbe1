#pragma once

#include <cstdint>
#include <vector>

#include "archive/persistent_class.h"
#include "output/user_object_id.h"

// A numbered, named group of pixtures. Its other contents are carried through streams
// and copies as they are. Stored in array 44.
class PixtureGroup : public Archive::PersistentClass<PixtureGroup, 406, "PixtureGroup", 44>
{
public:
    const UserObjectId& userObjectId() const { return m_userObjectId; }
    void setUserObjectId(const UserObjectId& id) { m_userObjectId = id; }
    uint8_t groupFlags() const { return m_groupFlags; }
    void setGroupFlags(uint8_t flags) { m_groupFlags = flags; }
    int32_t groupValue() const { return m_groupValue; }
    void setGroupValue(int32_t value) { m_groupValue = value; }
    const std::vector<uint32_t>& members() const { return m_members; }
    void setMembers(const std::vector<uint32_t>& members) { m_members = members; }

    void read(InStream& in) override;
    void write(OutStream& out) const override;

private:
    UserObjectId m_userObjectId;
    uint8_t m_groupFlags = 0;
    int32_t m_groupValue = -1;
    std::vector<uint32_t> m_members;
};
