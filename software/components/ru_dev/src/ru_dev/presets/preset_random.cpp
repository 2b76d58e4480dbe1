/*
 * Turns raw 32-bit outputs of the generator into bounded integers, fractions and weighted choices,
 * and supplies the seeds it starts from. Every draw advances the one engine, so the order of calls
 * decides the results for a given seed. The colour pair alone leaves the engine untouched and
 * depends only on the separate colour seed.
 */
#include "ru_dev/presets/preset_random.h"

#include <array>
#include <numeric>

#include "programming/colour_gradient.h"

namespace PresetTemplates {

PresetRandom PresetRandom::fromSystem()
{
    std::random_device device;
    const uint32_t seed = device();
    const uint32_t colourSeed = device();
    return PresetRandom(seed, colourSeed);
}

uint32_t PresetRandom::uniform(uint32_t n)
{
    if (n == 0)
        return 0;
    // Unsigned negation gives 2^32 - n, whose remainder is 2^32 mod n without 64-bit arithmetic.
    // For n = 6 the threshold is 4, so low words 0 to 3 are redrawn.
    const uint32_t threshold = uint32_t(-n) % n;
    uint64_t product = uint64_t(next()) * n;
    while (uint32_t(product) < threshold)
        product = uint64_t(next()) * n;
    return uint32_t(product >> 32);
}

double PresetRandom::doubleFraction()
{
    // Two statements fix which output becomes x1; inside one expression the order of the calls
    // would be unspecified and a fixed seed could give different fractions.
    const uint32_t x1 = next();
    const uint32_t x2 = next();
    return (double(x1 >> 11) + double(x2) * 2097152.0) / 9007199254740992.0;
}

double PresetRandom::weightedFadeFraction()
{
    static constexpr std::array<int, 9> weights{2, 1, 1, 1, 1, 0, 0, 0, 2};
    // The shares are the weights over their sum, 8, so that 0 and 1.0 are equally likely.
    constexpr int total = std::accumulate(weights.begin(), weights.end(), 0);
    const double u = doubleFraction();
    int cumulative = 0;
    for (int index = 0; index < int(weights.size()); ++index) {
        cumulative += weights[std::size_t(index)];
        // With u = 0.3 index 0 reaches only 2/8, index 1 reaches 3/8 and 0.125 is returned.
        if (weights[std::size_t(index)] != 0 && double(cumulative) / total >= u)
            return index * 0.125;
    }
    return 1.0;
}

PresetColourPair randomColourPair(const PresetRandom& random)
{
    // The leading :: reaches the global function, which this one would otherwise hide.
    const RandomColourPair pair = ::randomColourPair(int32_t(random.colourSeed()));
    return {pair.first, pair.second};
}

} // namespace PresetTemplates
