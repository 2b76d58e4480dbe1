#pragma once

#include <cstdint>

#include "archive/archive_ids.h"
#include "archive/object_ptr.h"

class Fixture;
class FixtureElement;
class FixtureModel;
class FixtureModelElement;

// Walks fixture elements one id at a time and keeps the element, its fixture and the
// fixture's type. Elements of one fixture lie next to each other in id order, so the
// fixture and its type are fetched again only when the element belongs to another fixture.
// One lookup per thread; it is a plain local value.
class FixtureElementLookup
{
public:
    // What `select` did.
    enum class Selected
    {
        Missing,      // no element has that id; the lookup holds nothing
        SameFixture,  // the element belongs to the fixture already held
        NewFixture,   // the fixture and its type were fetched anew
    };

    explicit FixtureElementLookup(Archive::DatabaseId database = Archive::CURRENT_DATABASE) : m_database(database) {}

    // Makes the element current. True when the fixture and the fixture type were fetched
    // anew; false when they were kept, and also when no element has the id (see
    // `selectElement` to tell the two apart).
    bool select(int32_t elementId) { return selectElement(elementId) == Selected::NewFixture; }
    Selected selectElement(int32_t elementId);

    // Whether the current element, its fixture and its fixture type are all held.
    bool valid() const;

    // The fixture type's description of the current element, or null when the lookup holds
    // no element, fixture type, or the element's index lies outside the type's table. Valid
    // until the next `select` or the end of the lookup.
    const FixtureModelElement* modelElement() const;

    const Archive::ConstObjectPtr<Fixture>& fixture() const { return m_fixture; }
    const Archive::ConstObjectPtr<FixtureElement>& element() const { return m_element; }
    const Archive::ConstObjectPtr<FixtureModel>& model() const { return m_model; }
    int32_t cachedFixture() const { return m_cachedFixture; }

private:
    Archive::DatabaseId m_database;
    Archive::ConstObjectPtr<Fixture> m_fixture;
    Archive::ConstObjectPtr<FixtureElement> m_element;
    Archive::ConstObjectPtr<FixtureModel> m_model;
    int32_t m_cachedFixture = -1;
};
