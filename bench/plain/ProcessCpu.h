#pragma once
// CPU time of the whole process so far (user + system, every thread), in milliseconds. Shared
// by the window benches, the plain SDL2 yardstick among them.
#include <sys/resource.h>

inline double ProcessCpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}
