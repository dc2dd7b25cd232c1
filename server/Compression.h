#pragma once
#include <string>
#include <string_view>

namespace content {

// `bytes` as a gzip stream, the same bytes for the same input on every run and
// machine (no name, no time stamp in the header), so the server's compressed
// answers and the export's pre-compressed files match byte for byte and share
// their validators.
std::string Gzip(std::string_view bytes);

// True when an Accept-Encoding value (null: header absent) takes gzip: "gzip" or
// "x-gzip", or "*" when gzip is not named, with a q-value other than 0.
bool AcceptsGzip(const char* accept_encoding);

}  // namespace content
