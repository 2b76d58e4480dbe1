#pragma once

#include <cstdint>
#include <vector>

#include "archive/object_ptr.h"
#include "stream/bitvector.h"

class FixtureSampler;
class PixelMatrix;

// Spaces and space groups each own a pixel matrix (array 8) whose content a fixture
// sampler (array 49, the same id) computes from where their fixtures are placed.
namespace PellixOperations {

// The pixel matrix's fixture sampler, under the matrix's id, in the open edit.
void createFixtureSampler(uint32_t pixelMatrixId);
// A new pixel matrix (default size) with its sampler; answers the matrix id.
uint32_t createSampledPixelMatrix();

// Deletes the pixel matrices (array 8) and the fixture samplers (array 49) of the set, in
// ascending id order, dropping the samplers' cached mappings; each answers the read
// handles of what it removed, in the same order. An id without an object aborts the edit.
std::vector<Archive::ConstObjectPtr<PixelMatrix>> deletePixelMatrices(const bitvector& pixelMatrices);
std::vector<Archive::ConstObjectPtr<FixtureSampler>> deleteFixtureSamplers(const bitvector& samplers);

} // namespace PellixOperations
