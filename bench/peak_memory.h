#pragma once

// Peak memory of one piece of work, measured in a fresh process of the benchmark program itself:
// the program runs again with "--peak-child" and the given arguments, does the work once and
// prints its own high-water mark. The child reports it itself: the resource usage the parent
// could collect would count the parent's pages that the child held between fork and exec.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace pictavo::bench {

inline constexpr const char* kPeakChildFlag = "--peak-child";

// The high-water mark of this process's resident memory, in kB (-1 when unknown).
inline long residentHighWater()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

// The peak resident memory, in MB, of a child run with these arguments; negative on failure.
inline double childPeakMegabytes(const std::vector<std::string>& arguments)
{
    std::string self(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length <= 0)
        return -1;
    self.resize(size_t(length));
    std::string command = "'" + self + "' " + kPeakChildFlag;
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr)
        return -1;
    long kilobytes = -1;
    if (std::fscanf(child, "%ld", &kilobytes) != 1)
        kilobytes = -1;
    if (pclose(child) != 0)
        return -1;
    return double(kilobytes) / 1024.0;
}

// In the child: prints the high-water mark after the work; the exit status tells whether the
// work succeeded.
inline int reportPeak(bool succeeded)
{
    if (!succeeded)
        return 1;
    std::printf("%ld\n", residentHighWater());
    return 0;
}

} // namespace pictavo::bench
