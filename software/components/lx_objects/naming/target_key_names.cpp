/*
 * Turns the packed bytes of target keys into the text shown for them. Byte 0 selects the kind of
 * target, and the kind decides whether the other bytes are read as an object id, a second id, a
 * pixel index or a patch group. The helpers look objects up through readObject and give an empty
 * string when a needed one is missing. usedDefault is only handed on to the naming calls that take
 * it, so on a path without such a call it keeps the value the caller gave it.
 */
#include <algorithm>

#include "naming/enum_display_names.h"
#include "naming/object_names.h"
#include "naming/object_names_support.h"
#include "output/controller.h"
#include "output/fix_or_group_key.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "output/pixel_matrix.h"
#include "output/pixture_container.h"

namespace target_key_names_detail {

// The controller id that stands for the simulation's own audio.
constexpr uint16_t SIMULATION_AUDIO_CONTROLLER = 40;
// Controllers are named without their model in brackets under this brand.
constexpr uint8_t NO_TYPE_SUFFIX_BRAND = 6;
constexpr uint32_t MAX_PIXEL_INDEX = 0xFFFFFF;
constexpr uint32_t MAX_CONTAINER_ID = 0xFF;

using object_names_support::readObject;

// Bytes 3 and 4 form a 16-bit id, high byte first: 0x01 and 0x2C give 300.
uint16_t secondId(const FixOrGroupKey& key)
{
    return uint16_t(key.byte(3) << 8 | key.byte(4));
}

// Bytes 3 to 5 form a 24-bit index, high byte first: 0x01, 0x02, 0x03 give 66051.
uint32_t pixelIndex(const FixOrGroupKey& key)
{
    return uint32_t(key.byte(3)) << 16 | uint32_t(key.byte(4)) << 8 | key.byte(5);
}

// The name the fixture type gives the element, or empty when the element, its fixture or
// the fixture's type is missing.
QString modelElementName(Archive::ObjectId elementId)
{
    const auto element = readObject<FixtureElement>(elementId);
    // Each lookup runs only if the one before it found its object, so a broken link ends in a null
    // model instead of a null dereference.
    const auto fixture = element ? readObject<Fixture>(element->fixtureId()) : Archive::ConstObjectPtr<Fixture>();
    const auto model = fixture ? readObject<FixtureModel>(fixture->fixtureType) : Archive::ConstObjectPtr<FixtureModel>();
    if (!model || element->elementIndex() >= model->elements.size())
        return {};
    return model->elements[element->elementIndex()].name;
}

// Unqualified, the name is found through the element's own fixture link. Qualified, the fixture
// comes from the key's object id and leads the text, as in "12: Spot - Lamp".
QString fixtureElementName(const FixOrGroupKey& key, bool qualifyElement)
{
    if (!qualifyElement)
        return modelElementName(secondId(key));
    const auto fixture = readObject<Fixture>(key.objectId());
    if (!fixture)
        return {};
    QString text = QString::number(fixture->userId.number()) + QStringLiteral(": ") + fixture->userId.name();
    const auto element = readObject<FixtureElement>(secondId(key));
    const auto model = readObject<FixtureModel>(fixture->fixtureType);
    if (element && model) {
        // An index past the type's elements still adds the separator with nothing after it, while
        // a missing element or type leaves the separator out.
        const QString elementName =
            element->elementIndex() < model->elements.size() ? model->elements[element->elementIndex()].name : QString();
        text += QStringLiteral(" - ") + elementName;
    }
    return text;
}

QString fixturePatchPointName(const FixOrGroupKey& key)
{
    const auto fixture = readObject<Fixture>(key.objectId());
    const auto model = fixture ? readObject<FixtureModel>(fixture->fixtureType) : Archive::ConstObjectPtr<FixtureModel>();
    return model ? model->patchGroupName(key.byte(3)) : QString();
}

QString pixelPatchPointName(const FixOrGroupKey& key)
{
    const auto container = readObject<PixtureContainer>(key.objectId());
    if (!container)
        return {};
    // The pixel index takes bytes 3 to 5 here, which is why the patch group is read from byte 6
    // and not from byte 3 as for a fixture. The type belongs to the single pixel, not to the
    // container.
    const auto model = readObject<FixtureModel>(container->pixel(int32_t(pixelIndex(key))).fixtureModelId);
    return model ? model->patchGroupName(key.byte(6)) : QString();
}

QString controllerName(Archive::ObjectId controllerId, bool* usedDefault)
{
    // Checked first, so that a missing controller gives an empty name and leaves usedDefault
    // untouched.
    if (!readObject<Controller>(controllerId))
        return {};
    return Controller::displayName(controllerId, true, NO_TYPE_SUFFIX_BRAND, usedDefault);
}

} // namespace target_key_names_detail

// Dispatches on the key's kind byte. qualifyElement matters only for fixture elements, and
// nameOnly only for the kinds that are passed withNumber; a kind not listed gives an empty string.
QString ObjectNames::fixOrGroupKeyName(const FixOrGroupKey& key, bool qualifyElement, bool nameOnly, bool* usedDefault)
{
    using namespace target_key_names_detail;
    const bool withNumber = !nameOnly;
    const Archive::ObjectId id = key.objectId();
    using Kind = FixOrGroupKey::Kind;
    switch (key.byte(0)) {
    case uint8_t(Kind::Fixture):
    case uint8_t(Kind::DaliFixture): {
        const auto fixture = readObject<Fixture>(id);
        if (!fixture)
            return {};
        return object_names_support::prefixed(fixture->userId.name(), fixture->userId.number(), withNumber);
    }
    case uint8_t(Kind::FixtureElement):
        return fixtureElementName(key, qualifyElement);
    case uint8_t(Kind::Group):
        return groupName(id, withNumber, usedDefault);
    case uint8_t(Kind::PixelMatrix):
        if (!readObject<PixelMatrix>(id))
            return {};
        return PixelMatrix::displayName(id, Archive::CURRENT_DATABASE, usedDefault);
    case 5:
        return QCoreApplication::translate("QObject", "Scenes");
    case uint8_t(Kind::DaliInterface):
        return daliInterfaceName(id, usedDefault);
    case uint8_t(Kind::DaliGroup):
        return daliGroupName(id, key.byte(3), withNumber, usedDefault);
    // Two kinds of a fixture's patch point, named alike.
    case 9:
    case 20:
        return fixturePatchPointName(key);
    case uint8_t(Kind::Controller):
        return controllerName(id, usedDefault);
    case uint8_t(Kind::Pixel): {
        // The packed pixel id keeps the index in its upper 24 bits and the container in the low 8.
        // Capping both keeps one from spilling into the other: index 5 in container 2 becomes
        // 0x502.
        const uint32_t index = std::min(pixelIndex(key), MAX_PIXEL_INDEX);
        const uint32_t container = std::min<uint32_t>(id, MAX_CONTAINER_ID);
        return pixelName(index << 8 | container, true);
    }
    case uint8_t(Kind::Composition):
        return compositionName(id, withNumber, usedDefault, Archive::CURRENT_DATABASE);
    case uint8_t(Kind::OutputTarget):
        return contentTargetIndexName(key.byte(3));
    case uint8_t(Kind::OutputTargetLayer):
        // Byte 4 carries target and layer together; contentTargetLayerName splits it.
        return contentTargetLayerName(key.byte(4));
    case uint8_t(Kind::Adjustments):
        return QCoreApplication::translate("QObject", "Adjustments");
    case uint8_t(Kind::Adjustment):
        return adjustmentName(id, withNumber, usedDefault);
    case uint8_t(Kind::AllFixtures):
        return QCoreApplication::translate("QObject", "All Fixtures");
    case uint8_t(Kind::PixelPatchPoint):
        return pixelPatchPointName(key);
    case uint8_t(Kind::AudioTarget):
        // Tested before the lookup, so this id gets its name whether or not a controller object is
        // stored under it.
        if (id == SIMULATION_AUDIO_CONTROLLER)
            return QCoreApplication::translate("QObject", "Simulation audio");
        if (!readObject<Controller>(id))
            return {};
        return QCoreApplication::translate("QObject", "%1 audio").arg(controllerName(id, usedDefault));
    case uint8_t(Kind::PixtureGroup):
        return pixtureGroupName(id, true, usedDefault);
    case uint8_t(Kind::Space):
        return spaceName(id, withNumber, usedDefault);
    default:
        return {};
    }
}

// Names a 32-bit fader key whose lowest byte is the kind. Unlike fixOrGroupKeyName, an unknown
// kind gives a visible text and not an empty one.
QString ObjectNames::groupFaderKeyName(uint32_t key, bool withNumber, bool* usedDefault)
{
    using namespace target_key_names_detail;
    // The key's bytes as they lie in memory: byte 0 is the least significant on the
    // little-endian machines the key is made on.
    const uint8_t kind = uint8_t(key);
    switch (kind) {
    case 1:
        // The group id is the upper half of the key: 0x00070001 names group 7.
        return groupName(uint16_t(key >> 16), withNumber, usedDefault);
    case 2:
        return contentTargetIndexName(uint8_t(key >> 24));
    case 3:
        // All three bytes above the kind are used: 0x00000503 names space 5.
        return spaceName(key >> 8, withNumber, usedDefault);
    default:
        return QStringLiteral("Invalid GroupFaderKey");
    }
}

QString ObjectNames::contentTargetLayerName(uint8_t layer)
{
    using namespace target_key_names_detail;
    // The high four bits are the target index and the low four the layer, shown counting from 1:
    // 0x23 gives the name of target index 2 followed by " [4]".
    return contentTargetIndexName(layer >> 4) + QStringLiteral(" [") + QString::number((layer & 0xF) + 1)
           + QLatin1Char(']');
}
