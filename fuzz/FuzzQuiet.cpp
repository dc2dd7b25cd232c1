/*
 * Replaces SDL's log output with a callback that does nothing.
 */
#include "FuzzQuiet.h"

#include <SDL_log.h>

namespace fuzz {
namespace {

void SDLCALL Discard(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

void QuietLogs() { SDL_LogSetOutputFunction(Discard, nullptr); }

}  // namespace fuzz
