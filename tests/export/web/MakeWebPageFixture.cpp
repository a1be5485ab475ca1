// web_page_fixture FOLDER: makes the web export tests' project in FOLDER and writes
// expected.json, the hotspots the program itself gives at every frame of the clip, in
// picture pixels: {"<sequence>": [null | [left, top, right, bottom], ...], ...}.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "WebFixtures.h"
#include "export/ExportProject.h"
#include "export/web/HotspotFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: web_page_fixture FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    std::string error;
    if (!webfixtures::MakeProject(folder, &error)) {
        std::cerr << "web_page_fixture: " << error << '\n';
        return 1;
    }
    ExportProject project(std::cerr);
    if (!project.Load(folder + "/project.hpv")) return 1;
    using namespace webfixtures;
    std::ofstream out(folder + "/expected.json");
    out << "{";
    const char* separator = "\n";
    CItemList& sequences = project.Doc().GetSequences();
    for (int32_t i = 0; i < sequences.GetCount(); ++i) {
        auto* sequence = static_cast<CSequence*>(sequences.GetAt(i));
        out << separator << JsonString(sequence->GetName()) << ":[";
        separator = ",\n";
        for (int32_t frame = 0; frame < kFrames; ++frame) {
            HotspotRect rect;
            out << (frame ? "," : "");
            if (!sequence->HotspotAt(frame, &rect)) {
                out << "null";
                continue;
            }
            const int x1 = rect.nX1 * kWidth / 1000, x2 = rect.nX2 * kWidth / 1000;
            const int y1 = rect.nY1 * kHeight / 1000, y2 = rect.nY2 * kHeight / 1000;
            out << '[' << std::min(x1, x2) << ',' << std::min(y1, y2) << ',' << std::max(x1, x2)
                << ',' << std::max(y1, y2) << ']';
        }
        out << "]";
    }
    out << "\n}\n";
    return out ? 0 : 1;
}
