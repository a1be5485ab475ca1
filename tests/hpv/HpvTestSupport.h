#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "doc/CMovieDoc.h"
#include "support/FakeDocWindows.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Text with LF line ends given CR LF ones, as the program writes them.
inline std::string Crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A document with a view that opens any video and knows the effects Plain, Glow.
struct DocFixture {
    DocFixture() {
        view.effectNames = {"Plain", "Glow"};
        doc.AttachView(&view);
        doc.AttachFrame(&frame);
    }
    ScriptedPrompt prompt;
    FakeDocView view;
    FakeDocFrame frame;
    CMovieDoc doc{prompt};
};

// The sequences of a document, one line each:
// name|description|url:<url> or seek:<frame>|effect|frame:x1,y1,x2,y2 ...
inline std::string Describe(CMovieDoc& doc) {
    std::string out;
    CItemList& sequences = doc.GetSequences();
    for (int32_t i = 0; i < sequences.GetCount(); ++i) {
        auto* sequence = static_cast<CSequence*>(sequences.GetAt(i));
        out += sequence->GetName() + "|" + sequence->m_strDescription + "|";
        out += sequence->m_nLinkType == CSequence::kSeekLink
                   ? "seek:" + std::to_string(sequence->m_nSeekFrame)
                   : "url:" + sequence->m_strURL;
        out += "|" + std::to_string(sequence->m_nEffect) + "|";
        for (int32_t k = 0; k < sequence->GetCount(); ++k) {
            const CKeyframe* key = sequence->KeyframeAt(k);
            out += (k ? " " : "") + std::to_string(key->GetNumber()) + ":" +
                   std::to_string(key->m_nX1) + "," + std::to_string(key->m_nY1) + "," +
                   std::to_string(key->m_nX2) + "," + std::to_string(key->m_nY2);
        }
        out += "\n";
    }
    return out;
}
