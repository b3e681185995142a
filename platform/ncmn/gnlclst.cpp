#include "platform/ncmn/gnlclst.h"

#include <map>
#include <string>

CGNLclSt* CGNLclSt::Instance()
{
    static CGNLclSt instance;
    return &instance;
}

int32_t* CGNLclSt::GetLocalVariable(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // std::map keeps the address of each value for the thread's life.
    thread_local std::map<std::string, int32_t> variables;
    return &variables[name];
}

CGNCummPerf::CGNCummPerf(int32_t* counter) : m_counter(counter), m_start(std::chrono::steady_clock::now()) {}

CGNCummPerf::~CGNCummPerf()
{
    if (m_counter == nullptr)
        return;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
    *m_counter = static_cast<int32_t>(static_cast<uint32_t>(*m_counter) + static_cast<uint32_t>(elapsed));
}
