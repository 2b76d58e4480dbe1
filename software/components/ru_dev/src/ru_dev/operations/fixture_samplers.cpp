/*
 * Pairs pixel matrices with the fixture samplers filed under the same ids, for creation and
 * deletion. A new matrix is added first, because its id is what the sampler is then stored under.
 * Both deletions go through one template that walks an id set upwards, and the sampler one also
 * drops cached mappings. Neither deletion triggers the other, so a caller that wants both gone has
 * to call both.
 */
#include "ru_dev/operations/fixture_samplers.h"

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "output/fixture_sampler.h"
#include "output/pixel_matrix.h"
#include "ru_dev/operations/existing_objects.h"

namespace fixture_samplers_detail {

template <class T>
std::vector<Archive::ConstObjectPtr<T>> removeEach(const bitvector& ids)
{
    std::vector<Archive::ConstObjectPtr<T>> removed;
    removed.reserve(ids.count());
    for (size_t id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id)) {
        // The handle goes into the list before the removal, so the removed version stays reachable
        // for the caller.
        removed.push_back(PellixOperations::currentExisting<T>(uint32_t(id)));
        Archive::remove(T::ARRAY_ID, removed.back());
    }
    return removed;
}

} // namespace fixture_samplers_detail

namespace PellixOperations {

void createFixtureSampler(uint32_t pixelMatrixId)
{
    auto sampler = Archive::ObjectPtr<FixtureSampler>::fromNewObject(new FixtureSampler(), 0, 0);
    // A real id asks for exactly that slot; createFixtureModel passes INVALID_OBJECT instead to be
    // given a free one.
    Archive::ObjectId samplerId = pixelMatrixId;
    Archive::add(FixtureSampler::ARRAY_ID, samplerId, sampler);
}

uint32_t createSampledPixelMatrix()
{
    const uint32_t matrixId = Archive::create<PixelMatrix>()->objectId();
    createFixtureSampler(matrixId);
    return matrixId;
}

std::vector<Archive::ConstObjectPtr<PixelMatrix>> deletePixelMatrices(const bitvector& pixelMatrices)
{
    return fixture_samplers_detail::removeEach<PixelMatrix>(pixelMatrices);
}

std::vector<Archive::ConstObjectPtr<FixtureSampler>> deleteFixtureSamplers(const bitvector& samplers)
{
    auto removed = fixture_samplers_detail::removeEach<FixtureSampler>(samplers);
    // The cache is touched only after the whole set has been removed.
    for (size_t id = samplers.find_first(); id != bitvector::npos; id = samplers.find_next(id))
        FixtureSamplerCache::invalidate(int32_t(id));
    return removed;
}

} // namespace PellixOperations
