#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Types.h"

namespace eng {

// A stretch of label text drawn in one colour.
struct ColorRun {
    std::string text;
    Color color;
    bool operator==(const ColorRun&) const = default;
};

// Splits label text with <color=#RRGGBBAA>...</color> (or #RRGGBB) spans into
// runs. Spans may nest; the innermost colour wins. Text outside any span gets
// `base`. A tag that is malformed or has no partner (an opening tag never
// closed, a closing tag never opened) stays in the text as written, so a
// translation mistake shows up on screen instead of swallowing the label.
// Adjacent runs of the same colour are merged; empty runs are dropped.
std::vector<ColorRun> ParseColorTags(std::string_view text, Color base);

// The text without the colour tags that ParseColorTags would apply.
std::string StripColorTags(std::string_view text);

}  // namespace eng
