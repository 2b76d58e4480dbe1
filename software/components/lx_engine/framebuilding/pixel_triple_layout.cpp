#include "framebuilding/pixel_triple_layout.h"

#include <algorithm>
#include <set>

#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "output/fixture_model_element.h"

PixelTripleLayout PixelTripleLayout::of(const PixelMatrix::PixelMap& pixels)
{
    PixelTripleLayout layout;
    layout.pixels.resize(pixels.size());
    // Types met so far with colour mixing: once a type is known, every element of it adds
    // its triple, as the frame writer does.
    std::set<Archive::ObjectId> mixingModels;
    std::vector<Archive::ObjectId> listed;
    size_t index = 0;
    for (const auto& [position, pairs] : pixels) {
        Span& span = layout.pixels[index++];
        listed.clear();
        for (const PixelMatrix::Key& pair : pairs) {
            const auto element = Archive::get<FixtureElement>(Archive::ObjectId(pair.second));
            if (!element)
                continue;
            const auto fixture = Archive::get<Fixture>(element->fixtureId());
            if (!fixture)
                continue;
            const Archive::ObjectId modelId = fixture->fixtureType;
            if (!mixingModels.count(modelId)) {
                const auto model = Archive::get<FixtureModel>(modelId);
                if (!model || element->elementIndex() >= model->elements.size())
                    continue;
                const uint16_t flags = model->elements[element->elementIndex()].flags;
                if (!(flags & (FixtureModelElement::CmyMixing | FixtureModelElement::VirtualColour)))
                    continue;
                mixingModels.insert(modelId);
            }
            if (std::find(listed.begin(), listed.end(), modelId) != listed.end())
                continue;
            if (listed.empty())
                span.first = layout.tripleCount;
            listed.push_back(modelId);
            ++layout.tripleCount;
        }
        span.count = uint32_t(listed.size());
        if (listed.empty())
            span.first = layout.tripleCount;
    }
    return layout;
}

std::vector<FrameArrayFiles::ByteRun> PixelTripleLayout::filteredRuns(const PixelMatrix::PixelMap& pixels,
                                                                      const bitvector& patched,
                                                                      uint32_t& filteredLength) const
{
    std::vector<FrameArrayFiles::ByteRun> runs;
    filteredLength = 0;
    size_t index = 0;
    for (const auto& [position, pairs] : pixels) {
        const Span span = index < this->pixels.size() ? this->pixels[index] : Span{};
        ++index;
        if (span.count == 0)
            continue;
        const bool included = std::any_of(pairs.begin(), pairs.end(), [&](const PixelMatrix::Key& pair) {
            return pair.second < patched.size() && patched.test(pair.second);
        });
        if (!included)
            continue;
        const uint32_t offset = 3 * span.first;
        const uint32_t length = 3 * span.count;
        if (!runs.empty() && runs.back().first + runs.back().second == offset)
            runs.back().second += length;
        else
            runs.emplace_back(offset, length);
        filteredLength += length;
    }
    return runs;
}
