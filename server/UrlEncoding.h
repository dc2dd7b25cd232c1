#pragma once
// The server uses the percent-encoding the game shares with it.
#include "common/UrlEncoding.h"

namespace content {
using common::EscapeAt;
using common::PercentDecode;
using common::PercentEncode;
}  // namespace content
