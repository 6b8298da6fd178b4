/*
 * Gives each call the next identity, counting up from 1 with one atomic counter.
 */
#include "model/item_id.h"

#include <atomic>

namespace pictavo {

ItemId newItemId()
{
    static std::atomic<ItemId> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace pictavo
