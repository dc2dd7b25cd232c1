/*
 * Parses a line that opens with a brace without throwing, so a broken record comes back unchanged;
 * an absent method, target or byte count becomes empty or 0.
 */
#include "support/AccessLines.h"

#include <nlohmann/json.hpp>

std::string RequestSummary(std::string_view line) {
    if (!line.starts_with('{')) return std::string(line);
    const auto record = nlohmann::json::parse(line, nullptr, false);
    if (!record.is_object() || !record.contains("status")) return std::string(line);
    return record.value("method", "") + " " + record.value("target", "") + " " +
           std::to_string(record.value("status", 0)) + " " + std::to_string(record.value("bytes", 0));
}
