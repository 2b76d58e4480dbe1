#include "framebuilding/preset_builders.h"

#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "output/pixel_matrix.h"

const FixtureModelElement* ModelElementCache::lookup(uint32_t fixtureElementId)
{
    const auto element = Archive::get<FixtureElement>(Archive::ObjectId(fixtureElementId));
    if (!element)
        return nullptr;
    const int32_t fixtureId = int32_t(element->fixtureId());
    if (fixtureId != m_fixtureId || !m_model) {
        m_fixtureId = -1;
        m_fixture = Archive::get<Fixture>(Archive::ObjectId(fixtureId));
        if (!m_fixture)
            return nullptr;
        auto model = Archive::get<FixtureModel>(m_fixture->fixtureType);
        // Fixtures of one type follow each other: their entries stay resolved. The type
        // held until now is still held, so the same address is the same type.
        if (model.get() != m_model.get())
            m_resolved = nullptr;
        m_model = std::move(model);
        if (!m_model)
            return nullptr;
        m_fixtureId = fixtureId;
    }
    // An index beyond the type's entries names no entry: the element is passed over.
    if (element->elementIndex() >= m_model->elements.size())
        return nullptr;
    return &m_model->elements[element->elementIndex()];
}

const EntryChannels& ModelElementCache::channels(const FixtureModelElement& entry)
{
    if (&entry != m_resolved) {
        m_channels = EntryChannels::of(entry);
        m_resolved = &entry;
    }
    return m_channels;
}

Archive::ConstObjectPtr<PixelMatrix> PresetBuilders::matrixOf(int32_t matrixId)
{
    if (matrixId < 0)
        return {};
    return Archive::get<PixelMatrix>(Archive::ObjectId(matrixId));
}
