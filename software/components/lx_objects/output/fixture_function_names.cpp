/*
 * Keeps one shared list of names in which the position of an entry is its function code, and
 * answers lookups of a single code from that same list.
 */
#include "output/fixture_function_names.h"

#include "output/fixture_model_element.h"

const QStringList& fixtureFunctionNames()
{
    static const QStringList names = [] {
        // Sized by Brightness, the highest code assigned below, so each indexed assignment lands
        // on an existing entry. A name for a higher code needs a longer list first.
        QStringList list(int(FixtureModelElement::Brightness) + 1);
        list[FixtureModelElement::Intensity] = QStringLiteral("Intensity");
        list[FixtureModelElement::Cyan] = QStringLiteral("Cyan");
        list[FixtureModelElement::Magenta] = QStringLiteral("Magenta");
        list[FixtureModelElement::Yellow] = QStringLiteral("Yellow");
        list[FixtureModelElement::ColourTemperature] = QStringLiteral("Colour Temperature");
        list[FixtureModelElement::Amber] = QStringLiteral("Amber");
        list[FixtureModelElement::White] = QStringLiteral("White");
        list[FixtureModelElement::WarmWhite] = QStringLiteral("Warm White");
        list[FixtureModelElement::CoolWhite] = QStringLiteral("Cool White");
        list[FixtureModelElement::Hue] = QStringLiteral("Hue");
        list[FixtureModelElement::Saturation] = QStringLiteral("Saturation");
        list[FixtureModelElement::Brightness] = QStringLiteral("Brightness");
        return list;
    }();
    return names;
}

QString fixtureFunctionName(uint32_t functionId)
{
    const QStringList& names = fixtureFunctionNames();
    // Compared as unsigned before the cast to int, so a code such as 0xFFFFFFFF gives an empty
    // string instead of a negative index.
    return functionId < uint32_t(names.size()) ? names.at(int(functionId)) : QString();
}
