/*
 * Turns each action into a new selection: a method copies the scene editor's bit set of fixtures
 * or elements, clears the bits that do not qualify and hands the rest to the selection manager.
 * The position of a set bit is the archive id of the object. All, odd and even work on whole
 * fixtures, while random, the capability choices and invert work on single elements, so they can
 * pick part of a fixture.
 */
#include "appengine/editable_fixture_selector.h"

#include <random>

#include <QtGui/QAction>

#include "appengine/scene_editor.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "output/fixture_model_element.h"
#include "widgets/action_texts.h"

namespace editable_fixture_selector_detail {
constexpr unsigned SELECT_EXCLUSIVE = 5;
constexpr Archive::ArrayId FIXTURE_ARRAY = 2;
constexpr Archive::ArrayId ELEMENT_ARRAY = 3;
constexpr uint16_t COLOUR_CAPABILITY_MASK = 0x1001;
} // namespace editable_fixture_selector_detail

namespace efs = editable_fixture_selector_detail;

EditableFixtureSelector::EditableFixtureSelector(ZelvoSelectionManager& selectionManager,
                                                 const SceneEditor& sceneEditor, QObject* parent)
    : QObject(parent), m_selectionManager(selectionManager), m_sceneEditor(sceneEditor)
{
    // The array must be filled before action() is used in the connections below. Each action is a
    // child of this object, which therefore deletes it.
    for (auto& action : m_actions)
        action = new QAction(this);
    connect(action(SelectNone), &QAction::triggered, this, &EditableFixtureSelector::selectNone);
    connect(action(SelectAll), &QAction::triggered, this, &EditableFixtureSelector::selectAll);
    connect(action(SelectOdd), &QAction::triggered, this, [this] { selectByEffectOrder(true); });
    connect(action(SelectEven), &QAction::triggered, this, [this] { selectByEffectOrder(false); });
    connect(action(SelectRandom), &QAction::triggered, this, &EditableFixtureSelector::selectRandom);
    connect(action(SelectIntensity), &QAction::triggered, this,
            [this] { selectByCapability(IntensityControl, ColourTemperatureControl | ColourControl); });
    connect(action(SelectColourTemperature), &QAction::triggered, this,
            [this] { selectByCapability(ColourTemperatureControl, 0); });
    connect(action(SelectColour), &QAction::triggered, this, [this] { selectByCapability(ColourControl, 0); });
    connect(action(InvertSelection), &QAction::triggered, this, &EditableFixtureSelector::invert);
    retranslate();
}

// tr() looks a text up at the moment of the call, so this has to run again after a language
// change. The constructor runs it once for the first texts.
void EditableFixtureSelector::retranslate()
{
    setActionTextAndToolTip(action(SelectNone), tr("Select none"), tr("Deselect all fixtures in the space"));
    setActionTextAndToolTip(action(SelectAll), tr("Select all"), tr("Select all fixtures in the space"));
    setActionTextAndToolTip(action(SelectOdd), tr("Select odd"), tr("Select only fixtures with an odd effect order"));
    setActionTextAndToolTip(action(SelectEven), tr("Select even"),
                            tr("Select only fixtures with an even effect order"));
    setActionTextAndToolTip(action(SelectRandom), tr("Select random"),
                            tr("Randomly select half the fixtures in the space"));
    setActionTextAndToolTip(action(SelectIntensity), tr("Intensity"),
                            tr("Select only fixtures that have intensity control, and no CT or colour control"));
    setActionTextAndToolTip(action(SelectColourTemperature), tr("CCT"),
                            tr("Select only fixtures that have colour temperature control"));
    setActionTextAndToolTip(action(SelectColour), tr("Colour"), tr("Select only fixtures that have colour control"));
    setActionTextAndToolTip(action(InvertSelection), tr("Invert selection"),
                            tr("Invert the current fixture selection within the space"));
}

// Goes from the element to its fixture, on to the fixture's model, and reads the model's entry at
// the element's index. If any step finds nothing, the result is 0, which no capability action
// accepts.
int EditableFixtureSelector::elementCapabilities(Archive::ObjectId elementId)
{
    const auto element = Archive::get<FixtureElement>(elementId);
    if (!element)
        return 0;
    const auto fixture = Archive::get<Fixture>(element->fixtureId());
    if (!fixture)
        return 0;
    const auto model = Archive::get<FixtureModel>(fixture->fixtureType);
    // The index comes from the element and the list from the model, so they are compared before
    // the access; an index equal to the size is already out of range.
    if (!model || element->elementIndex() >= model->elements.size())
        return 0;
    const FixtureModelElement& entry = model->elements[element->elementIndex()];
    int bits = 0;
    if (entry.hasParameter(FixtureModelElement::Intensity))
        bits |= IntensityControl;
    if (entry.hasParameter(FixtureModelElement::ColourTemperature))
        bits |= ColourTemperatureControl;
    // One of the mask's two bits is enough: flags of 0x1000 leave 0x1000 after the AND, which
    // counts as colour control.
    if (entry.flags & efs::COLOUR_CAPABILITY_MASK)
        bits |= ColourControl;
    return bits;
}

void EditableFixtureSelector::removeRandomHalf(bitvector& bits)
{
    const size_t n = bits.count();
    if (n < 2)
        return;
    std::random_device device;
    std::mt19937 generator(device());
    // Integer division rounds down: of 5 set bits 2 are removed and 3 stay.
    size_t remaining = n / 2;
    size_t unvisited = n;
    // Visits the set bits once and removes each with probability remaining / unvisited. With 4
    // bits and 2 to remove, the first goes with probability 2/4; the second then goes with 1/3 if
    // the first went, or 2/3 if it stayed. Once remaining equals unvisited the ratio is 1 and
    // every further bit goes, which makes the count exact.
    for (size_t id = bits.find_first(); id != bitvector::npos && remaining > 0; id = bits.find_next(id), --unvisited) {
        // Joins 21 high bits and 32 low bits into a 53-bit integer, which a double holds exactly,
        // and divides by 2^53. The result is at least 0 and below 1, so a ratio of 1 always
        // removes the bit.
        const uint32_t a = generator() >> 11;
        const uint32_t b = generator();
        const double u = (double(a) * 4294967296.0 + double(b)) * (1.0 / 9007199254740992.0);
        if (u < double(remaining) / double(unvisited)) {
            bits.reset(id);
            --remaining;
        }
    }
}

void EditableFixtureSelector::selectNone()
{
    m_selectionManager.clearSelection(efs::FIXTURE_ARRAY);
}

void EditableFixtureSelector::selectAll()
{
    m_selectionManager.selectFixtures(m_sceneEditor.fixtures(), efs::SELECT_EXCLUSIVE);
}

void EditableFixtureSelector::selectByEffectOrder(bool odd)
{
    bitvector fixtures = m_sceneEditor.fixtures();
    for (size_t id = fixtures.find_first(); id != bitvector::npos; id = fixtures.find_next(id)) {
        const auto fixture = Archive::get<Fixture>(Archive::ObjectId(id));
        // The lowest bit decides: order 3 is odd, orders 0 and 4 are even. A fixture that cannot
        // be read counts as not odd.
        const bool isOdd = fixture && (fixture->effectOrder & 1) != 0;
        if (isOdd != odd)
            fixtures.reset(id);
    }
    m_selectionManager.selectFixtures(fixtures, efs::SELECT_EXCLUSIVE);
}

void EditableFixtureSelector::selectRandom()
{
    bitvector elements = m_sceneEditor.fixtureElements();
    // With fewer than two elements there is no half to take away, so the current selection stays
    // as it is.
    if (elements.count() < 2)
        return;
    removeRandomHalf(elements);
    m_selectionManager.selectFixtureElements(elements, efs::SELECT_EXCLUSIVE);
}

void EditableFixtureSelector::selectByCapability(int required, int excluded)
{
    bitvector elements = m_sceneEditor.fixtureElements();
    for (size_t id = elements.find_first(); id != bitvector::npos; id = elements.find_next(id)) {
        const int bits = elementCapabilities(Archive::ObjectId(id));
        // All required bits must be set and no excluded one. For the intensity action, required is
        // 1 and excluded is 2 | 4 = 6: an element with bits 1 stays, one with bits 5 goes because
        // 5 & 6 is 4.
        if ((bits & required) != required || (bits & excluded) != 0)
            elements.reset(id);
    }
    m_selectionManager.selectFixtureElements(elements, efs::SELECT_EXCLUSIVE);
}

void EditableFixtureSelector::invert()
{
    bitvector elements = m_sceneEditor.fixtureElements();
    const auto& selected = m_selectionManager.selection(efs::ELEMENT_ARRAY);
    for (size_t id = selected.find_first(); id != bitvector::npos; id = selected.find_next(id)) {
        // The selection is a separate set and may reach past the end of this one, so larger ids
        // are skipped. With elements 3, 4 and 7 in the space and 4 selected, 3 and 7 become the
        // selection.
        if (id < elements.size())
            elements.reset(id);
    }
    m_selectionManager.selectFixtureElements(elements, efs::SELECT_EXCLUSIVE);
}
