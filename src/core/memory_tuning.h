#pragma once

namespace pictavo {

// Makes the C library give every block of a megabyte or more its own pages and hand them back
// when the block is freed. Video frames, photos and encoder pictures are such blocks; by default
// the library would keep reusing the memory of freed ones inside its heaps, where it stays with
// the process (about 55 MB of a 4K run). Call once at start, before any threads.
void returnLargeBlocksToTheSystem();

} // namespace pictavo
