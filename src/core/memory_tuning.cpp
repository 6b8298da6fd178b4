#include "core/memory_tuning.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace pictavo {

void returnLargeBlocksToTheSystem()
{
#if defined(M_MMAP_THRESHOLD)
    // A fixed threshold also stops the library from raising it after each large free.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

} // namespace pictavo
