#pragma once
#include <string>
#include <string_view>

// Small helpers the game and the content server share; plain C++ and POSIX only.
namespace common {

// Replaces the file all at once (a temp file beside it, fsync, rename, fsync of
// the folder): readers and crashes see the old content or the new, never a mix.
// On failure the old file is left as it was, and `error` says why.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string& error);
// True for the names of the temp files WriteFileAtomic makes ("<target>.tmp-" and
// twelve lower-case hex digits), which a crash or kill may leave behind.
bool IsAtomicTempName(std::string_view name);

}  // namespace common
