/*
 * Holds the one installed probe in an atomic function pointer, so any thread can swap it or call
 * it without a lock.
 */
#include "core/file_work_probe.h"

#include <atomic>

namespace pictavo {

namespace {

std::atomic<FileWorkProbe> installedProbe{nullptr};

} // namespace

FileWorkProbe setFileWorkProbe(FileWorkProbe probe)
{
    return installedProbe.exchange(probe);
}

void noteFileWork(FileWork work)
{
    if (FileWorkProbe probe = installedProbe.load(std::memory_order_relaxed))
        probe(work);
}

} // namespace pictavo
