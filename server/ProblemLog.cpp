/*
 * Update compares each new set of problems with the previous one and logs only the additions.
 */
#include "server/ProblemLog.h"

namespace content {

ProblemLog::ProblemLog(std::string line_prefix, Sink line_sink)
    : prefix(std::move(line_prefix)), sink(std::move(line_sink)) {}

void ProblemLog::Update(const std::vector<std::string>& problems) {
    std::set<std::string> now(problems.begin(), problems.end());
    std::vector<std::string> fresh;
    {
        const std::lock_guard lock(mutex);
        for (const auto& problem : now)
            if (!current.contains(problem)) fresh.push_back(problem);
        current = std::move(now);
    }
    // Runs after the lock is released, so a slow sink holds up no other Update.
    if (sink)
        for (const auto& problem : fresh) sink(prefix + problem);
}

}  // namespace content
