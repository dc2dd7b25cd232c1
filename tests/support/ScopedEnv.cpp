/*
 * Remembers the variable's old value, writes the new one, and writes the old one back on
 * destruction; an empty optional stands for an unset variable.
 */
#include "support/ScopedEnv.h"

#include <cstdlib>
#include <utility>

namespace {

void Put(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

}  // namespace

ScopedEnv::ScopedEnv(std::string name_, const std::optional<std::string>& value) : name(std::move(name_)) {
    // Copied before Put, because setenv may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv(name.c_str())) saved = old;
    Put(name, value);
}

ScopedEnv::~ScopedEnv() { Put(name, saved); }
