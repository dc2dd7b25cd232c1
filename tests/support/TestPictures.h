#pragma once
#include <cstdint>

#include "platform/image/Image.h"

// A picture for tests: red runs left to right, green top to bottom, blue is fixed,
// so a pixel's colour tells where in the picture it came from.
eng::Image GradientPicture(int width, int height, uint8_t blue);
