#pragma once
#include <cstdint>
#include <vector>

#include "platform/image/Image.h"

// A picture for tests: red runs left to right, green top to bottom, blue is fixed,
// so a pixel's colour tells where in the picture it came from.
eng::Image GradientPicture(int width, int height, uint8_t blue);

// A JPEG whose frame header is rewritten to claim another size: the scan data
// stays that of the small picture, so the body stays a few hundred bytes. Empty
// when the bytes hold no frame header.
std::vector<uint8_t> ClaimingSize(std::vector<uint8_t> jpeg, int width, int height);
