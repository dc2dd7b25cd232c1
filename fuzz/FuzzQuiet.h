#pragma once

namespace fuzz {

// Drops the engine's log lines: every refused input logs why, and millions of
// those lines would bury the fuzzer's own report and slow it down.
void QuietLogs();

}  // namespace fuzz
