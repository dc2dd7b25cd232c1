#include "server/RequestHead.h"

#include <microhttpd.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace content {
namespace {

struct Field {
    const char* key;
    size_t key_size;
    const char* value;
    size_t value_size;
};

MHD_Result Collect(void* fields, MHD_ValueKind, const char* key, size_t key_size, const char* value,
                   size_t value_size) {
    if (key && value) static_cast<std::vector<Field>*>(fields)->push_back({key, key_size, value, value_size});
    return MHD_YES;
}

bool Named(const Field& field, const char* name) { return ::strcasecmp(field.key, name) == 0; }

// The library parses the head in place: it ends the version, each name and each
// value with a NUL where a colon or line end stood, and points at those bytes. So a NUL anywhere else was sent, and a name
// or value that is not in the head was built by joining a folded line.
std::optional<std::string> LayoutProblem(MHD_Connection* connection, const char* method, const char* target,
                                         const char* version, const std::vector<Field>& fields) {
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    const size_t method_size = std::strlen(method);
    // The method the library hands over is a copy; the head starts with the one that was sent.
    const char* start = target - method_size - 1;
    if (!info || info->header_size == 0 || start[method_size] != '\0' ||
        std::memcmp(start, method, method_size) != 0)
        return std::nullopt;  // not laid out as this check knows it: leave it to the library
    const char* end = start + info->header_size;
    const auto inside = [start, end](const char* p) { return p >= start && p < end; };
    // The request line is the library's to cut up (it splits the query in place) and
    // TargetHasNul's to check: the header lines start after it.
    const char* version_end = version + std::strlen(version);
    if (!inside(version_end)) return std::nullopt;
    std::vector<const char*> ends = {version_end, version_end + 1, end - 1, end - 2};
    for (const Field& field : fields) {
        if (!inside(field.key) || !inside(field.value)) return "a folded header line";
        // Between the colon and the value only spaces and tabs; the library ends a name
        // that had whitespace before its colon early, which leaves a second NUL here.
        if (field.value <= field.key + field.key_size ||
            !std::all_of(field.key + field.key_size + 1, field.value, [](char c) { return c == ' ' || c == '\t'; }))
            return "whitespace between a header's name and its colon";
        ends.insert(ends.end(), {field.key + field.key_size, field.value + field.value_size,
                                 field.value + field.value_size + 1});
    }
    std::sort(ends.begin(), ends.end());
    for (const char* p = version_end; p < end; ++p)
        if (*p == '\0' && !std::binary_search(ends.begin(), ends.end(), p)) return "a NUL byte in the request head";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> HeadProblem(MHD_Connection* connection, const char* method, const char* target,
                                       const char* version) {
    if (!method || !target || !version) return std::nullopt;
    std::vector<Field> fields;
    MHD_get_connection_values_n(connection, MHD_HEADER_KIND, &Collect, &fields);
    const auto hosts = std::count_if(fields.begin(), fields.end(), [](const Field& f) { return Named(f, "Host"); });
    if (hosts == 0 && std::string_view(version) == MHD_HTTP_VERSION_1_1) return "an HTTP/1.1 request needs a Host";
    if (hosts > 1) return "more than one Host";
    const Field* length = nullptr;
    for (const Field& field : fields) {
        if (!Named(field, MHD_HTTP_HEADER_CONTENT_LENGTH)) continue;
        if (length && std::string_view(length->value, length->value_size) !=
                          std::string_view(field.value, field.value_size))
            return "Content-Length values that differ";
        length = &field;
    }
    return LayoutProblem(connection, method, target, version, fields);
}

}  // namespace content
