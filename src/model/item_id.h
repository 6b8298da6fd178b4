#pragma once

#include <cstdint>

namespace pictavo {

// The identity of a photo or slideshow while the program runs. A copy keeps the identity of
// what it copies, so undo steps, selections and the results of runs can name an item across
// snapshots and restores. Never 0; made afresh for every item created or loaded; not saved.
using ItemId = std::uint64_t;

ItemId newItemId();

} // namespace pictavo
