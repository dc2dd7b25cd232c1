/*
 * Passes the text to the shared encoder in common unchanged.
 */
#include "platform/net/UrlEscape.h"

#include "common/UrlEncoding.h"

namespace eng {

std::string UrlEscape(std::string_view text) { return common::PercentEncode(text); }

}  // namespace eng
