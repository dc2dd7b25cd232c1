/*
 * Turns a failed atomic write into a std::runtime_error that carries the writer's error text.
 */
#include "FileOutput.h"

#include <stdexcept>

#include "common/AtomicFile.h"

namespace cutter {

void WriteFileAtomically(const std::string& path, const std::string& content) {
    std::string error;
    if (!common::WriteFileAtomic(path, content, error)) throw std::runtime_error(error);
}

}  // namespace cutter
