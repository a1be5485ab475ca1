#include "export/web/WebProject.h"

#include "effects/EffectLibrary.h"
#include "hpv/HpvReader.h"

namespace {

class ReadTarget : public IHpvReadTarget {
public:
    ReadTarget(WebProject& project, const EffectLibrary& effects)
        : m_project(project), m_effects(effects) {}

    bool OpenVideo(const std::string& path) override {
        m_project.SetVideoPath(path);
        return true;
    }
    CSequence* CreateSequence() override { return &m_project.AddSequence({}); }
    void AddSelectorEntry(const std::string&) override {}
    bool EffectIndexFromName(const std::string& name, int* index) override {
        return m_effects.EffectIndexFromName(*index, name);
    }
    void StartProgress() override {}
    void SetProgress(int) override {}

private:
    WebProject& m_project;
    const EffectLibrary& m_effects;
};

}  // namespace

bool WebProject::Read(const std::string& path, const EffectLibrary& effects, std::string* error) {
    m_sequences.clear();
    m_strVideoPath.clear();
    ReadTarget target(*this, effects);
    HpvReader::Result result = HpvReader().Read(path, target);
    if (result != HpvReader::Result::Read) {
        *error = HpvReader::MessageFor(result);
        return false;
    }
    if (m_strVideoPath.empty()) {
        *error = "This project names no video: open one in Reelmark and save the project first.";
        return false;
    }
    return true;
}

void WebProject::CopySequences(const CItemList& sequences) {
    for (int32_t i = 0; i < sequences.GetCount(); ++i) {
        const auto& from = *static_cast<const CSequence*>(sequences.GetAt(i));
        CSequence& to = AddSequence(from.GetName());
        to.m_strDescription = from.m_strDescription;
        to.m_strURL = from.m_strURL;
        to.m_nLinkType = from.m_nLinkType;
        to.m_nSeekFrame = from.m_nSeekFrame;
        to.m_nEffect = from.m_nEffect;
        for (int32_t k = 0; k < from.GetCount(); ++k) {
            const CKeyframe& key = *from.KeyframeAt(k);
            auto copy = std::make_unique<CKeyframe>(key.GetNumber());
            copy->SetRect(key.m_nX1, key.m_nY1, key.m_nX2, key.m_nY2);
            to.AddTail(std::move(copy));
        }
    }
}

CSequence& WebProject::AddSequence(const std::string& name) {
    m_sequences.push_back(std::make_unique<CSequence>());
    m_sequences.back()->SetName(name);
    return *m_sequences.back();
}
