#pragma once

#include <cstdint>

#include <QtCore/QPoint>

#include "archive/persistent_class.h"
#include "output/layout_properties.h"
#include "output/user_object_id.h"

// A canvas on which fixtures and other project objects are placed, with its drawing
// settings. Stored in array 23.
class Layout : public Archive::PersistentClass<Layout, 131, "Layout", 23>
{
public:
    const UserObjectId& userObjectId() const { return m_userObjectId; }
    void setUserObjectId(const UserObjectId& id) { m_userObjectId = id; }
    const LayoutProperties& properties() const { return m_properties; }
    LayoutProperties& properties() { return m_properties; }
    void setProperties(const LayoutProperties& properties) { m_properties = properties; }
    void setGridSpacing(const QPoint& spacing) { m_properties.gridSpacing = spacing; }
    // The id of the layout's root space (array 45), -1 for none; stored and copied as it is.
    int32_t extraInt() const { return m_extraInt; }
    void setExtraInt(int32_t value) { m_extraInt = value; }

    void read(InStream& in) override;
    void write(OutStream& out) const override;

private:
    UserObjectId m_userObjectId;
    LayoutProperties m_properties;
    int32_t m_extraInt = -1;
};
