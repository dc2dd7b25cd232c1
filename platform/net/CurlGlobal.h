#pragma once

namespace eng {

// libcurl's process-wide setup, run once by whichever thread asks first.
// False when it failed (then no transfer can start).
bool EnsureCurlGlobalInit();

}  // namespace eng
