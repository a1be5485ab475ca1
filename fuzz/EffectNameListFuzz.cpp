// Feeds one input to hpvtool as its --effects list, then writes one sequence per
// effect with the program's writer and reads the file back with the same list: every
// sequence must come back whole, with the effect its name stands for. Used by
// libFuzzer, and by the replay of the corpus that runs with the tests.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "EffectNameList.h"
#include "FuzzInputFile.h"
#include "ToolDocument.h"

namespace {

// Enough sequences to meet every kind of name a short input can hold.
constexpr int kMaxSequences = 64;

ToolDocument::Options Quiet(const EffectNameList& names, std::ostream& out) {
    ToolDocument::Options options;
    options.pEffects = &names;
    options.pOut = &out;
    return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static FuzzInputFile file("effects.hpv");
    const EffectNameList names(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;

    // Sequence i has effect i; one more has an index without a name.
    ToolDocument writer(Quiet(names, out));
    CItemList& written = writer.Doc().GetSequences();
    std::string name;
    int count = 0;
    while (count < kMaxSequences && names.NameFromIndex(count, &name)) {
        if (name.find_first_of("\r\n") != std::string::npos) __builtin_trap();
        ++count;
    }
    for (int i = 0; i <= count; ++i) {
        CSequence* sequence = writer.Doc().CreateSequence();
        sequence->SetName("s" + std::to_string(i));
        sequence->m_nEffect = i;
        auto keyframe = std::make_unique<CKeyframe>(i);
        keyframe->SetRect(0, 0, 10, 10);
        sequence->AddKeyframe(std::move(keyframe));
    }
    const std::string& path = file.Path();
    if (!writer.WriteTo(path)) __builtin_trap();

    ToolDocument reader(Quiet(names, out));
    reader.Read(path);
    CItemList& read = reader.Doc().GetSequences();
    // The document's own empty first sequence is not written.
    if (read.GetCount() != written.GetCount() - 1) __builtin_trap();
    for (int i = 0; i < read.GetCount(); ++i) {
        const auto* sequence = static_cast<const CSequence*>(read.GetAt(i));
        if (sequence->GetName() != "s" + std::to_string(i) || sequence->GetCount() != 1)
            __builtin_trap();
        // A name stands for its first index; no name, the default effect.
        int expected = 1;
        if (names.NameFromIndex(i, &name)) names.IndexFromName(&expected, name);
        if (sequence->m_nEffect != expected) __builtin_trap();
    }
    return 0;
}
