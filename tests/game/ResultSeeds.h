// The seeds a plausibility run plays: its own, or the consecutive seeds VZV_RESULT_SEEDS="<first>
// <count>" names, so that the same lines can be measured over seeds no test plays.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

struct SResultSeeds
{
    std::uint32_t m_uiFirst = 0;
    int m_iCount = 0;
    std::uint32_t m_uiStep = 1;

    std::uint32_t m_fn_uiSeed(int _iIndex) const { return m_uiFirst + m_uiStep * static_cast<std::uint32_t>(_iIndex); }
};

// The run's own seeds unless the variable names others; a malformed value fails the test and
// plays the run's own.
inline SResultSeeds fnResultSeeds(const SResultSeeds& _roOwn)
{
    const char* szSeeds = std::getenv("VZV_RESULT_SEEDS");
    if (szSeeds == nullptr)
        return _roOwn;
    unsigned int uiFirst = 0;
    int iCount = 0;
    if (std::sscanf(szSeeds, "%u %d", &uiFirst, &iCount) != 2 || iCount <= 0)
    {
        ADD_FAILURE() << "VZV_RESULT_SEEDS is \"" << szSeeds << "\", not \"<first seed> <count>\"";
        return _roOwn;
    }
    return {uiFirst, iCount, 1};
}
