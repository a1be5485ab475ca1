#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The base of every stored record: a name and a number whose meaning the derived
// record gives (a keyframe's frame, a shot's first frame, ...).
class CNamedItem {
public:
    static constexpr std::size_t kMaxNameLength = 254;

    CNamedItem() = default;
    explicit CNamedItem(const std::string& name, int32_t number = 0);
    virtual ~CNamedItem() = default;

    CNamedItem(const CNamedItem&) = default;
    CNamedItem& operator=(const CNamedItem&) = default;

    // Names longer than kMaxNameLength bytes keep their first kMaxNameLength bytes, less
    // the start of a UTF-8 character that the cut would split.
    void SetName(std::string_view name);
    std::string GetName() const { return m_strName; }
    const std::string& Name() const { return m_strName; }

    void SetNumber(int32_t number) { m_nNumber = number; }
    int32_t GetNumber() const { return m_nNumber; }

private:
    std::string m_strName;
    int32_t m_nNumber = 0;
};
