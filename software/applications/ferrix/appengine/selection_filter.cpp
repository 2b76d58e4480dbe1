/*
 * Decides whether objects may be selected while an editor mode's filter is in force. The painter
 * and single-array filters judge by the array alone and ignore the indices. The scene editor
 * filter also checks each index: editableSet() picks the bit set that bounds the array, and both
 * accept methods test against it. It keeps no copy of that set but fetches it anew for each
 * question.
 */
#include "appengine/selection_filter.h"

#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/remote_device.h"
#include "output/universe.h"
#include "stations/station.h"

namespace selection_filter_detail {

constexpr uint8_t STATIC_SCENE = 0;
constexpr uint8_t DYNAMIC_SCENE = 1;

} // namespace selection_filter_detail

bool FixturePainterSelectionFilter::acceptsArray(Archive::ArrayId array)
{
    return array == Fixture::ARRAY_ID || array == FixtureInstance::ARRAY_ID || array == Universe::ARRAY_ID;
}

bool FixturePainterSelectionFilter::acceptsSet(Archive::ArrayId array, const IdSet&)
{
    return acceptsArray(array);
}

bool FixturePainterSelectionFilter::acceptsObject(Archive::ArrayId array, uint32_t)
{
    return acceptsArray(array);
}

bool StationPainterSelectionFilter::acceptsArray(Archive::ArrayId array)
{
    return array == Controller::ARRAY_ID || array == RemoteDevice::ARRAY_ID || array == Station::ARRAY_ID;
}

bool StationPainterSelectionFilter::acceptsSet(Archive::ArrayId array, const IdSet&)
{
    return acceptsArray(array);
}

bool StationPainterSelectionFilter::acceptsObject(Archive::ArrayId array, uint32_t)
{
    return acceptsArray(array);
}

bool SingleArraySelectionFilter::acceptsSet(Archive::ArrayId array, const IdSet&)
{
    return array == m_array;
}

bool SingleArraySelectionFilter::acceptsObject(Archive::ArrayId array, uint32_t)
{
    return array == m_array;
}

const SelectionFilter::IdSet* SceneEditorSelectionFilter::editableSet(Archive::ArrayId array) const
{
    using namespace selection_filter_detail;
    const SceneEditScope* scope = m_scope ? m_scope() : nullptr;
    if (!scope || !scope->hasEditedScene())
        return nullptr;
    // A timeline scene ends here with null, which refuses even an empty set.
    const uint8_t type = scope->editedSceneType();
    if (type != STATIC_SCENE && type != DYNAMIC_SCENE)
        return nullptr;
    if (array == Fixture::ARRAY_ID)
        return &scope->editableFixtures();
    if (array == FixtureElement::ARRAY_ID)
        return &scope->editableFixtureElements();
    return nullptr;
}

bool SceneEditorSelectionFilter::acceptsSet(Archive::ArrayId array, const IdSet& ids)
{
    const IdSet* editable = editableSet(array);
    if (!editable)
        return false;
    // Every id asked for must be editable. With fixtures 2 and 5 editable, {2, 5} passes and {2,
    // 6} fails at 6; an empty set passes.
    for (auto id = ids.find_first(); id != IdSet::npos; id = ids.find_next(id)) {
        if (id >= editable->size() || !editable->test(id))
            return false;
    }
    return true;
}

bool SceneEditorSelectionFilter::acceptsObject(Archive::ArrayId array, uint32_t index)
{
    // The size is compared first because test() must not be called with an index past the end of
    // the bit set.
    const IdSet* editable = editableSet(array);
    return editable && index < editable->size() && editable->test(index);
}
