#pragma once
#include <ctime>

// CPU time of the calling thread in microseconds; other threads of the game
// (sound mixing, background decoding) do not count.
inline double ThreadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}
