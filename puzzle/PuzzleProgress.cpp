/*
 * Turns a puzzle in progress into JSON text and back, and checks whether a record fits a given
 * board. Parsing tests the version, picture and size first, then lets a Reader fill the record
 * member by member until the first miss. A parsed record is only well formed; ProgressMisfit still
 * has to compare it with the board's picture, size and piece names before it is laid out.
 */
#include "puzzle/PuzzleProgress.h"

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Written into each record and compared on reading. A record with any other number is refused, so
// changing this gives up the records already stored.
constexpr int VERSION = 1;
// Far beyond any board or any evening of play: numbers past these are damage.
constexpr float MAX_COORDINATE = 1000;
constexpr float MAX_TIME = 1e7f;

json Vector(const eng::Vec3& v) { return json::array({v.x, v.y, v.z}); }

// Compared as a double before any narrowing, so 1e300 is refused here instead of overflowing a
// float. The limit is on the magnitude: with 1000, both -1000 and 1000 pass.
bool IsNumber(const json& value, float limit) {
    return value.is_number() && std::isfinite(value.get<double>()) && std::fabs(value.get<double>()) <= limit;
}

// The reading side: every member checked for its kind, any miss ends the parse.
struct Reader {
    // Empty as long as nothing has failed; ParseProgress takes its verdict from this.
    std::string error;

    // The first reason stays. An empty name inside Loose is reported in Name's words, because the
    // later Fail there finds the error already set.
    bool Fail(const std::string& what) {
        if (error.empty()) error = what;
        return false;
    }
    // Writes `out` only on success, so a failed member keeps its default.
    bool Float(const json& object, const char* member, float limit, float& out) {
        const auto found = object.find(member);
        if (found == object.end() || !IsNumber(*found, limit)) return Fail(std::string("no number '") + member + "'");
        out = found->get<float>();
        return true;
    }
    bool Name(const json& value, std::string& out) {
        if (!value.is_string() || value.get_ref<const std::string&>().empty()) return Fail("a piece without a name");
        out = value.get<std::string>();
        return true;
    }
    bool Names(const json& object, const char* member, std::vector<std::string>& out) {
        const auto found = object.find(member);
        if (found == object.end() || !found->is_array()) return Fail(std::string("no list '") + member + "'");
        for (const auto& entry : *found)
            if (!Name(entry, out.emplace_back())) return false;
        return true;
    }
    bool Loose(const json& object, std::vector<PuzzleProgress::Loose>& out) {
        const auto found = object.find("loose");
        if (found == object.end() || !found->is_array()) return Fail("no list 'loose'");
        for (const auto& entry : *found) {
            PuzzleProgress::Loose& piece = out.emplace_back();
            // The object check comes first because value() throws on anything else. A missing name
            // becomes null, which Name refuses.
            if (!entry.is_object() || !Name(entry.value("name", json()), piece.name)) return Fail("a loose piece without a name");
            const json at = entry.value("at", json());
            if (!at.is_array() || at.size() != 3 || !IsNumber(at[0], MAX_COORDINATE) || !IsNumber(at[1], MAX_COORDINATE) ||
                !IsNumber(at[2], MAX_COORDINATE))
                return Fail("loose piece " + piece.name + " has no place");
            piece.position = {at[0].get<float>(), at[1].get<float>(), at[2].get<float>()};
        }
        return true;
    }
    bool Tray(const json& object, std::vector<PuzzleProgress::Slot>& out) {
        const auto found = object.find("tray");
        if (found == object.end() || !found->is_array()) return Fail("no list 'tray'");
        for (const auto& entry : *found) {
            PuzzleProgress::Slot& slot = out.emplace_back();
            if (!entry.is_object() || !Name(entry.value("name", json()), slot.name)) return Fail("a tray piece without a name");
            if (!Float(entry, "y", MAX_COORDINATE, slot.y)) return false;
        }
        return true;
    }
};

}  // namespace

std::string ProgressToJson(const PuzzleProgress& p) {
    // Started as an array so that an empty list is written as [] and not as null, which the reader
    // would refuse.
    json loose = json::array();
    for (const auto& piece : p.loose) loose.push_back({{"name", piece.name}, {"at", Vector(piece.position)}});
    json tray = json::array();
    for (const auto& slot : p.tray) tray.push_back({{"name", slot.name}, {"y", slot.y}});
    return json{{"version", VERSION},   {"picture", p.picture}, {"size", p.size},         {"time", p.time},
                {"scroll", p.scroll},   {"scrollLength", p.scrollLength},              {"order", p.order},
                {"home", p.home},       {"loose", loose},       {"tray", tray}}
        .dump();
}

std::optional<PuzzleProgress> ParseProgress(std::string_view text, std::string& error) {
    // The last argument turns exceptions off: bad text gives a discarded value, tested below.
    const json document = json::parse(text.begin(), text.end(), nullptr, false);
    Reader read;
    PuzzleProgress p;
    if (document.is_discarded() || !document.is_object()) {
        read.Fail("not a JSON object");
    } else if (const json version = document.value("version", json()); !version.is_number_integer() || version.get<int>() != VERSION) {
        read.Fail("version " + version.dump() + " is not " + std::to_string(VERSION));
    } else if (!document.value("picture", json()).is_string() || !document.value("size", json()).is_number_integer()) {
        read.Fail("no picture or size");
    } else {
        p.picture = document["picture"].get<std::string>();
        p.size = document["size"].get<int>();
        // The && chain stops at the first member that fails. Its result can be dropped because
        // read.error holds the outcome.
        read.Float(document, "time", MAX_TIME, p.time) && read.Float(document, "scroll", MAX_COORDINATE, p.scroll) &&
            read.Float(document, "scrollLength", MAX_COORDINATE, p.scrollLength) &&
            read.Names(document, "order", p.order) && read.Names(document, "home", p.home) &&
            read.Loose(document, p.loose) && read.Tray(document, p.tray);
        // The limit in IsNumber lets negative values through, so the sign is checked separately.
        if (read.error.empty() && p.time < 0) read.Fail("a negative time");
    }
    error = read.error;
    if (!error.empty()) return std::nullopt;
    return p;
}

std::string ProgressMisfit(const PuzzleProgress& p, const std::string& picture, int size,
                           const std::vector<std::string>& boardPieces) {
    if (p.picture != picture || p.size != size) return "it is a game of " + p.picture + " at " + std::to_string(p.size);
    // The counts catch repeats that the sets below would merge: an order of a, a, b has the same
    // set as a board of a, b, but three names against two.
    if (p.order.size() != boardPieces.size())
        return std::to_string(p.order.size()) + " pieces stored, the board has " + std::to_string(boardPieces.size());
    const std::set<std::string> board(boardPieces.begin(), boardPieces.end());
    if (std::set<std::string>(p.order.begin(), p.order.end()) != board) return "its pieces are not the board's";
    // A multiset keeps repeats, so a piece in two places shows: a at home with a and b in the tray
    // gives a, a, b, which differs from the board's a, b. A piece in no place is missed in the
    // same comparison.
    std::multiset<std::string> placed(p.home.begin(), p.home.end());
    for (const auto& piece : p.loose) placed.insert(piece.name);
    for (const auto& slot : p.tray) placed.insert(slot.name);
    if (placed != std::multiset<std::string>(board.begin(), board.end()))
        return "its pieces are not each in one place";
    return "";
}
