#include "platform/core/MemoryPolicy.h"

#include <cstdlib>  // defines __GLIBC__ where it is glibc's
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace eng {

void ReturnLargeBlocksToTheSystem() {
#if defined(__GLIBC__)
    // glibc raises its threshold for a mapping of its own to the largest block freed so far (up
    // to 32 MiB): after the first decoded picture every later one would come from the heap and
    // stay there, free but resident, once released. A fixed threshold keeps them mapped alone.
    // Its trim threshold follows the same rule; the heap's free top goes back past the same size.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFromBytes);
    mallopt(M_TRIM_THRESHOLD, 2 * kOwnMappingFromBytes);
#endif
}

}  // namespace eng
