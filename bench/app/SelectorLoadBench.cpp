// Reads a project of 100,000 sequences (or as many as the first argument says) into
// the document with the main window's real sequence selector, up to the window's
// next layout pass, and runs `hpvtool dump` of the same file as the baseline: the
// same reader and document without a window, printing every sequence. Prints the
// ratio of the two (goal: within 5). Loading must stay linear in the number of
// sequences, however they sort.
#include <stdlib.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "../ConsolePrompt.h"
#include "app/CMainFrame.h"
#include "app/IFrameOwner.h"
#include "doc/CMovieDoc.h"
#include "support/FakeDocWindows.h"
#include "support/TempDir.h"

namespace {

constexpr int kRuns = 3;

class IdleOwner : public IFrameOwner {
public:
    void OnCommand(int) override {}
    bool OnUpdateCommand(int, CommandUpdate*) override { return true; }
    bool CanCloseFrame() override { return true; }
};

// "sequence 1" to "sequence N" in file order: far from sorted as text, so that each
// name lands somewhere inside the list, as names of a real project do.
void WriteProject(const std::string& path, int count) {
    std::ofstream out(path, std::ios::binary);
    out << "Reelmark HPV file\r\n-----------------------------\r\n\r\nclip.avi\r\n";
    for (int i = 1; i <= count; ++i) {
        out << "sequence=sequence " << i << "\r\ndescription=\r\nhypermedia_type=\r\n"
            << "hypermedia_action=\r\nvisual_effect=\r\n2\r\n" << i << ",,0,0,100,100\r\n"
            << i + 10 << ",,10,10,110,110\r\n";
    }
}

double BestSeconds(const std::function<void()>& work) {
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    TempDir dir;
    const std::string project = dir.File("many.hpv");
    WriteProject(project, count);
    const std::string tool =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "hpvtool").string();
    const std::string dump = tool + " dump " + project + " >/dev/null";

    IdleOwner owner;
    CMainFrame frame(owner);
    frame.CreateClient(new QWidget, new QWidget);
    frame.show();
    ConsolePrompt prompt;
    FakeDocView view;
    CMovieDoc doc(prompt);
    doc.AttachView(&view);
    doc.AttachFrame(&frame);

    const double loaded = BestSeconds([&] {
        doc.ReadSequenceFile(project);
        QApplication::processEvents();  // the layout pass that sizes the selector
    });
    if (frame.GetSequenceSelector()->GetEntryCount() != count) {
        std::fprintf(stderr, "the selector holds %d entries, not %d\n",
                     frame.GetSequenceSelector()->GetEntryCount(), count);
        return 1;
    }
    int status = 0;
    const double dumped = BestSeconds([&] { status |= std::system(dump.c_str()); });
    if (status != 0) {
        std::fprintf(stderr, "%s failed\n", dump.c_str());
        return 1;
    }
    std::printf("%-46s %9.2f ms  baseline %9.2f ms  ratio %5.2f\n",
                ("load " + std::to_string(count) + " sequences into the selector").c_str(),
                loaded * 1e3, dumped * 1e3, loaded / dumped);
    return 0;
}
