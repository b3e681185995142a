// Docking states in a preference set: each input line "S:key=value" stores a value in the
// summary section (S is "s") or in bar section S (a digit) of the profile "P"; the state loads
// from it, and what it saves must load back the same and save the same again.

#include <string>
#include <string_view>

#include "foundation/kivmemorypreferenceset.h"
#include "foundation/ndockstate.h"
#include "fuzz/support/fuzzinput.h"

namespace {

std::string Describe(CDockState& state)
{
    std::string text;
    for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
        const auto& info = *static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
        text += std::to_string(info.m_nBarID) + " " + std::to_string(info.m_bVisible) + std::to_string(info.m_bHorz) +
                std::to_string(info.m_bFloating) + " " + std::to_string(info.m_pointPos.x) + "," +
                std::to_string(info.m_pointPos.y) + " " + std::to_string(info.m_nMRUWidth) + " " +
                std::to_string(info.m_bDocking);
        if (info.m_bDocking)
            text += " " + std::to_string(info.m_uMRUDockID) + " " + std::to_string(info.m_rectMRUDockPos.left) + "," +
                    std::to_string(info.m_rectMRUDockPos.top) + "," + std::to_string(info.m_rectMRUDockPos.right) +
                    "," + std::to_string(info.m_rectMRUDockPos.bottom) + " " +
                    std::to_string(info.m_dwMRUFloatStyle) + " " + std::to_string(info.m_ptMRUFloatPos.x) + "," +
                    std::to_string(info.m_ptMRUFloatPos.y);
        for (INT_PTR j = 0; j < info.m_arrBarID.GetSize(); ++j)
            text += " #" + std::to_string(reinterpret_cast<UINT_PTR>(info.m_arrBarID[j]));
        text += "\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::CText input(data, size);
    CKivMemoryPreferenceSet stored;
    std::string_view text(input.Get(), input.GetLength());
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        const size_t equals = line.find('=');
        if (line.size() > 2 && line[1] == ':' && equals != std::string_view::npos) {
            const std::string section = line[0] == 's' ? "P-Summary" : "P-Bar" + std::string(1, line[0]);
            const std::string key(line.substr(2, equals - 2));
            CGNString value(std::string(line.substr(equals + 1)).c_str());
            stored.SetValue(key.c_str(), value, section.c_str(), nullptr);
        }
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }

    NDockState first(&stored);
    first.Load("P");
    // The first save brings the state to the form a save keeps; from there it must not change.
    CKivMemoryPreferenceSet a;
    first.m_pPreferenceSet = &a;
    first.Save("P");
    NDockState second(&a);
    second.Load("P");
    CKivMemoryPreferenceSet b;
    second.m_pPreferenceSet = &b;
    second.Save("P");
    NDockState third(&b);
    third.Load("P");
    fuzz::CheckSame("dock state", Describe(second), Describe(third));
    return 0;
}
