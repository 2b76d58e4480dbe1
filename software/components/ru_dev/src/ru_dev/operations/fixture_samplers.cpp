#include "ru_dev/operations/fixture_samplers.h"

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "output/fixture_sampler.h"
#include "output/pixel_matrix.h"

namespace PellixOperations {

void createFixtureSampler(uint32_t pixelMatrixId)
{
    auto sampler = Archive::ObjectPtr<FixtureSampler>::fromNewObject(new FixtureSampler(), 0, 0);
    Archive::ObjectId samplerId = pixelMatrixId;
    Archive::add(FixtureSampler::ARRAY_ID, samplerId, sampler);
}

uint32_t createSampledPixelMatrix()
{
    const uint32_t matrixId = Archive::create<PixelMatrix>()->objectId();
    createFixtureSampler(matrixId);
    return matrixId;
}

} // namespace PellixOperations
