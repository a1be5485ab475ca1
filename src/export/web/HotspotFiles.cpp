/*
 * Builds the web page's hotspot data from a project's sequences: hotspots.json lists every
 * sequence with its link, effect name and keyframes, and hotspots.vtt turns each run between two
 * keyframes into a timed cue. All text goes through JsonString, which checks UTF-8 with Utf8Length
 * and escapes what a script element or a cue could misread. Links go through WebLinkOf, which
 * keeps seek links and only the URLs that IsSafeWebUrl accepts. Frame numbers become cue times
 * through the video's exact frame-rate fraction.
 */
#include "export/web/HotspotFiles.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <vector>


namespace {

// Length of the UTF-8 sequence starting at text[i], 0 when it is not a valid one.
std::size_t Utf8Length(const std::string& text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    uint32_t minimum = 0, code = 0;
    // ASCII bytes stand alone; lead bytes 0x80 to 0xC1 and above 0xF4 reach the final else and
    // give 0.
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, minimum = 0x80, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, minimum = 0x800, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, minimum = 0x10000, code = lead & 0x07;
    else return 0;
    // A sequence cut off by the end of the text is invalid, which also keeps byte() from reading
    // past it.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, values past U+10FFFF and surrogate halves are refused. Example: E2 82 AC
    // decodes to 0x20AC, which is at least 0x800, so the length is 3; E0 80 80 decodes to 0, below
    // 0x800, so the result is 0.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

void AppendEscape(std::string& out, unsigned code) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", code);
    out += escape;
}

std::string Number(int64_t value) { return std::to_string(value); }

std::string KeyframeArray(int32_t frame, const HotspotRect& rect) {
    return "[" + Number(frame) + "," + Number(rect.nX1) + "," + Number(rect.nY1) + "," +
           Number(rect.nX2) + "," + Number(rect.nY2) + "]";
}

HotspotRect RectOf(const CKeyframe& keyframe) {
    return {keyframe.m_nX1, keyframe.m_nY1, keyframe.m_nX2, keyframe.m_nY2};
}

std::string LinkJson(const CSequence& sequence) {
    const WebLink link = WebLinkOf(sequence);
    switch (link.kind) {
        case WebLink::Kind::Url:
            // The URL is escaped here too, so a quote or '<' in it cannot break out of the JSON.
            return "{\"type\":\"url\",\"url\":" + JsonString(link.strUrl) + "}";
        case WebLink::Kind::Seek:
            return "{\"type\":\"seek\",\"frame\":" + Number(link.nFrame) + "}";
        case WebLink::Kind::None:
            break;
    }
    return "{\"type\":\"none\"}";
}

// Cue time of the start of a frame: hh:mm:ss.ttt.
std::string CueTime(int64_t frame, const WebVideoFacts& video) {
    // Milliseconds rounded from frame × fpsD / fpsN seconds. Example: frame 90 at 30000/1001 is 90
    // × 1001 × 1000 / 30000 = 3003 ms, written 00:00:03.003.
    const auto ms = static_cast<int64_t>(
        std::llround(static_cast<double>(frame) * video.nFpsD * 1000.0 / video.nFpsN));
    char text[32];
    // Hours take at least two digits and grow past 99 instead of wrapping.
    std::snprintf(text, sizeof text, "%02" PRId64 ":%02d:%02d.%03d", ms / 3600000,
                  int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000));
    return text;
}

}  // namespace

bool IsSafeWebUrl(const std::string& url) {
    // Browsers ignore blanks and control characters around and inside a scheme
    // ("java\tscript:"), so they are left out before the scheme is read.
    std::string compact;
    for (char c : url) {
        // Keeps every byte above space except DEL, so the bytes of UTF-8 sequences survive.
        if (static_cast<unsigned char>(c) > 0x20 && c != 0x7F) compact += c;
    }
    // A URL that is empty or holds only blanks is no link.
    if (compact.empty()) return false;
    const std::size_t colon = compact.find(':');
    const std::size_t end = compact.find_first_of("/?#");
    // No colon, or a '/', '?' or '#' before the first colon, means there is no scheme: a relative
    // path such as "play/a:b.html" passes.
    if (colon == std::string::npos || (end != std::string::npos && end < colon)) return true;
    std::string scheme = compact.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    // The lower-cased scheme must equal one of these: "JavaScript:" becomes "javascript" and
    // fails, "HTTPS:" becomes "https" and passes.
    static const char* const kAllowed[] = {"http", "https", "mailto", "ftp", "rtsp"};
    return std::any_of(std::begin(kAllowed), std::end(kAllowed),
                       [&](const char* allowed) { return scheme == allowed; });
}

WebLink WebLinkOf(const CSequence& sequence) {
    WebLink link;
    // A seek link wins over any URL the sequence also holds; otherwise a refused URL leaves
    // Kind::None.
    if (sequence.m_nLinkType == CSequence::kSeekLink) {
        link.kind = WebLink::Kind::Seek;
        link.nFrame = sequence.m_nSeekFrame;
    } else if (IsSafeWebUrl(sequence.m_strURL)) {
        link.kind = WebLink::Kind::Url;
        link.strUrl = sequence.m_strURL;
    }
    return link;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = Utf8Length(text, i);
        // An invalid byte is replaced on its own and scanning resumes at the next byte, so each
        // bad byte costs one U+FFFD.
        if (length == 0) {
            AppendEscape(out, 0xFFFD);
            ++i;
            continue;
        }
        // E2 80 A8 and E2 80 A9 are U+2028 and U+2029; the low bit of the third byte picks which.
        if (length == 3 && c == 0xE2 && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
            AppendEscape(out, 0x2028 + (static_cast<unsigned char>(text[i + 2]) & 1));
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == '\'' || c == 0x7F) {
            AppendEscape(out, c);
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            // Valid sequences are copied whole, length bytes at a time.
            out.append(text, i, length);
        }
        i += length;
    }
    return out + "\"";
}

std::string HotspotJson(const WebProject& project, const WebVideoFacts& video,
                        const std::vector<std::string>& effectNames) {
    std::string json = "{\n\"format\":\"reelmark-hotspots\",\n\"version\":1,\n\"title\":" + JsonString(video.strTitle) + ",\n\"video\":{";
    json += "\"file\":" + JsonString(video.strFile) + ",\"type\":" + JsonString(video.strMimeType) +
            ",\"width\":" + Number(video.nWidth) + ",\"height\":" + Number(video.nHeight) +
            ",\"frameRate\":[" + Number(video.nFpsN) + "," + Number(video.nFpsD) +
            "],\"frameCount\":" + Number(video.nFrameCount) + "},\n\"sequences\":[";
    const char* separator = "\n";
    for (const auto& sequence : project.Sequences()) {
        // An index outside the names, or an empty name list as passed when effects are burnt in,
        // gives an empty effect name.
        const int index = sequence->m_nEffect;
        const std::string effect =
            index >= 0 && index < static_cast<int>(effectNames.size()) ? effectNames[index] : "";
        json += separator;
        // The first sequence follows a newline and each later one a comma and newline, so the
        // array has no trailing comma.
        separator = ",\n";
        json += "{\"name\":" + JsonString(sequence->GetName()) +
                ",\"description\":" + JsonString(sequence->m_strDescription) +
                ",\"link\":" + LinkJson(*sequence) + ",\"effect\":" + JsonString(effect) +
                ",\"keyframes\":[";
        for (int32_t i = 0; i < sequence->GetCount(); ++i) {
            const CKeyframe& keyframe = *sequence->KeyframeAt(i);
            // Keyframes appear in stored order, each as [frame, x1, y1, x2, y2].
            json += (i ? "," : "") + KeyframeArray(keyframe.GetNumber(), RectOf(keyframe));
        }
        json += "]}";
    }
    return json + "\n]\n}\n";
}

std::string HotspotVtt(const WebProject& project, const WebVideoFacts& video) {
    struct Cue {
        int32_t nStart;
        std::size_t nOrder;  // keeps cues of the same start in sequence order
        int64_t nEnd;
        std::string strText;
    };
    std::vector<Cue> cues;
    for (const auto& sequence : project.Sequences()) {
        const std::string head =
            "{\"sequence\":" + JsonString(sequence->GetName()) + ",\"link\":" + LinkJson(*sequence);
        // A single keyframe makes a span of its own.
        const int32_t count = sequence->GetCount();
        // A count of 0 gives -1 spans and so no cues; a count of 3 gives two spans, keyframe 0 to
        // 1 and 1 to 2.
        const int32_t spans = count == 1 ? 1 : count - 1;
        for (int32_t i = 0; i < spans; ++i) {
            const CKeyframe& from = *sequence->KeyframeAt(i);
            // With a single keyframe, min clamps the end to that same keyframe, so the cue's from
            // and to are equal.
            const CKeyframe& to = *sequence->KeyframeAt(std::min(i + 1, count - 1));
            // The last span holds its closing keyframe's frame too.
            const int64_t end = int64_t{to.GetNumber()} + (i + 1 == spans ? 1 : 0);
            // Example: keyframes at frames 10, 20 and 40 give cues 10 to 20 and 20 to 41;
            // cues.size() before the push is the cue's place among all cues pushed so far.
            cues.push_back({from.GetNumber(), cues.size(), end,
                            head + ",\"from\":" + KeyframeArray(from.GetNumber(), RectOf(from)) +
                                ",\"to\":" + KeyframeArray(to.GetNumber(), RectOf(to)) + "}"});
        }
    }
    // Sorted by start frame, with the push order breaking ties so sequences keep project order,
    // which std::sort alone would not guarantee.
    std::sort(cues.begin(), cues.end(), [](const Cue& a, const Cue& b) {
        return std::tie(a.nStart, a.nOrder) < std::tie(b.nStart, b.nOrder);
    });
    std::string vtt = "WEBVTT - Reelmark hotspots\n";
    for (const Cue& cue : cues) {
        vtt += "\n" + CueTime(cue.nStart, video) + " --> " + CueTime(cue.nEnd, video) + "\n" +
               cue.strText + "\n";
    }
    return vtt;
}
