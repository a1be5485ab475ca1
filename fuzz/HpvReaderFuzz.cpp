// Feeds one input to the HPV reader as a file. Used by libFuzzer, and by the replay
// of the corpus that runs with the tests.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "hpv/HpvReader.h"
#include "model/CSequence.h"

namespace {

// Keeps what is read, as the document does, and knows two effects.
class ListTarget : public IHpvReadTarget {
public:
    bool OpenVideo(const std::string& path) override { return path != "no video"; }
    CSequence* CreateSequence() override {
        auto sequence = std::make_unique<CSequence>();
        CSequence* created = sequence.get();
        m_sequences.AddTail(std::move(sequence));
        return created;
    }
    void AddSelectorEntry(const std::string&) override {}
    bool EffectIndexFromName(const std::string& name, int* index) override {
        if (name != "Plain" && name != "Glow") return false;
        *index = name == "Glow" ? 1 : 0;
        return true;
    }
    void StartProgress() override {}
    void SetProgress(int position) override {
        if (position < 0 || position > HpvReader::kProgressMaximum) __builtin_trap();
    }

    CItemList m_sequences;
};

// The reader must leave every sequence sorted, one keyframe per frame.
void CheckSequence(const CSequence& sequence) {
    for (int32_t i = 1; i < sequence.GetCount(); ++i) {
        if (sequence.GetAt(i - 1)->GetNumber() >= sequence.GetAt(i)->GetNumber()) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    int fd = ::memfd_create("hpv-fuzz", 0);
    if (fd < 0) return 0;
    for (std::size_t done = 0; done < size;) {
        ssize_t written = ::write(fd, data + done, size - done);
        if (written <= 0) {
            ::close(fd);
            return 0;
        }
        done += static_cast<std::size_t>(written);
    }
    ::lseek(fd, 0, SEEK_SET);
    ListTarget target;
    HpvReader().Read(fd, target);
    ::close(fd);
    for (int32_t i = 0; i < target.m_sequences.GetCount(); ++i) {
        CheckSequence(*static_cast<const CSequence*>(target.m_sequences.GetAt(i)));
    }
    return 0;
}
