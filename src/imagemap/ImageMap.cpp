/*
 * Turns frame numbers into milliseconds and writes an ImageMap as tab-separated text: a header
 * line, one map line, then one shape line per shape in the stored order. Each shape's action is
 * written as a name followed by the one field that action uses.
 */
#include "imagemap/ImageMap.h"

#include <type_traits>

int32_t MsFromFrame(int64_t frame, FrameRate rate) {
    if (rate.num <= 0 || rate.den <= 0) return 0;
    // Multiplying before dividing keeps the exact fraction: frame 30 at 30000/1001 gives
    // 30*1000*1001/30000 = 1001. A rate with a zero or negative part gives 0.
    return int32_t(frame * 1000 * rate.den / rate.num);
}

namespace {

std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
    return out;
}

const char* ActionName(ImageMapAction action) {
    switch (action) {
        case ImageMapAction::Url: return "url";
        case ImageMapAction::PlayFile: return "play";
        case ImageMapAction::Seek: return "seek";
        case ImageMapAction::None: break;
    }
    return "none";
}

}  // namespace

std::string ImageMapText(const ImageMap& map) {
    std::string text = "Reelmark image map 1\n";
    // Each field is preceded by a TAB; strings go in as they are and numbers through to_string, so
    // text must be escaped before it is handed over.
    auto field = [&text](const auto& value) {
        text += '\t';
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
            text += value;
        else
            text += std::to_string(value);
    };
    text += "map";
    field(map.startMs), field(map.endMs), field(map.width), field(map.height);
    text += '\n';
    for (const ImageMapShape& shape : map.shapes) {
        text += "shape";
        field(shape.x1), field(shape.y1), field(shape.x2), field(shape.y2);
        field(shape.startMs), field(shape.endMs);
        field(std::string(ActionName(shape.action)));
        // Seek writes its time in milliseconds, None an empty field, and Url and PlayFile the
        // escaped target.
        switch (shape.action) {
            case ImageMapAction::Seek: field(shape.seekMs); break;
            case ImageMapAction::None: field(std::string()); break;
            default: field(Escaped(shape.target));
        }
        field(Escaped(shape.text));
        text += '\n';
    }
    return text;
}
