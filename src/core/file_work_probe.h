#pragma once

// Work that reads or writes pictures and sounds tells this probe where it runs, so that tests
// can check that none of it runs on the window's thread. Nothing happens until a probe is set.

namespace pictavo {

enum class FileWork { DecodePicture, TurnPicture, WriteCover, MeasureMusic };

using FileWorkProbe = void (*)(FileWork work);

// Sets the probe (null: none) and returns the one set before.
FileWorkProbe setFileWorkProbe(FileWorkProbe probe);
// Called by the work itself, on the thread it runs on.
void noteFileWork(FileWork work);

} // namespace pictavo
