#pragma once
#include <string>

// Copies every file of the data folder `from` into `to` as it is on disk at this
// moment, while the game still has its store open: what a SIGKILL now would
// leave. Only saved values are in the copy; a restart on it sees what the
// player would find after the kill.
void CopyAsAKillLeavesIt(const std::string& from, const std::string& to);
