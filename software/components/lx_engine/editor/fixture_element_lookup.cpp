#include "editor/fixture_element_lookup.h"

#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"

FixtureElementLookup::Selected FixtureElementLookup::selectElement(int32_t elementId)
{
    // The element as stored; the fixture and its type as this thread sees them, so an
    // open edit context sees its own fixture and type changes.
    m_element = elementId < 0 ? Archive::ConstObjectPtr<FixtureElement>()
                              : Archive::get<FixtureElement>(Archive::ObjectId(elementId), m_database);
    if (!m_element) {
        // Forget the fixture too, so the next element is fetched whole.
        m_fixture = {};
        m_model = {};
        m_cachedFixture = -1;
        return Selected::Missing;
    }
    const int32_t fixtureId = int32_t(m_element->fixtureId());
    if (fixtureId == m_cachedFixture)
        return Selected::SameFixture;
    m_fixture = Archive::getCurrent<Fixture>(Archive::ObjectId(fixtureId), m_database);
    m_model = m_fixture ? Archive::getCurrent<FixtureModel>(m_fixture->fixtureType, m_database)
                        : Archive::ConstObjectPtr<FixtureModel>();
    m_cachedFixture = fixtureId;
    return Selected::NewFixture;
}

bool FixtureElementLookup::valid() const
{
    return m_element && m_fixture && m_model;
}

const FixtureModelElement* FixtureElementLookup::modelElement() const
{
    if (!m_element || !m_model)
        return nullptr;
    const uint32_t index = m_element->elementIndex() & 0xFFFFu;
    if (index >= m_model->elements.size())
        return nullptr;
    return &m_model->elements[index];
}
