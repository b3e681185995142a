// Names of the cases of parameterised suites, made from a text that says what a case tries: the
// text's runs of ASCII letters and digits, each begun with a capital, joined, with "_" between two
// runs of digits ("fixed frame" gives "FixedFrame", "S-1-22-1" gives "S1_22_1", "" gives "Empty").
// A name is a valid GoogleTest name and the same in every build and locale.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

inline std::string TestNameOf(std::string_view text)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    std::string name;
    bool inRun = false;
    for (const char c : text) {
        if (!isDigit(c) && !isLetter(c)) {
            inRun = false;
            continue;
        }
        if (!inRun && !name.empty() && isDigit(name.back()) && isDigit(c)) {
            name += '_';
        }
        name += !inRun && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        inRun = true;
    }
    return name.empty() ? "Empty" : name;
}

// The name generator of a suite whose parameter has a text member `name` saying what it tries.
struct NameOfCase
{
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const
    {
        return TestNameOf(info.param.name);
    }
};
