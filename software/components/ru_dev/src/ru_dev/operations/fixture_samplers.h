#pragma once

#include <cstdint>

// Spaces and space groups each own a pixel matrix (array 8) whose content a fixture
// sampler (array 49, the same id) computes from where their fixtures are placed.
namespace PellixOperations {

// The pixel matrix's fixture sampler, under the matrix's id, in the open edit.
void createFixtureSampler(uint32_t pixelMatrixId);
// A new pixel matrix (default size) with its sampler; answers the matrix id.
uint32_t createSampledPixelMatrix();

} // namespace PellixOperations
