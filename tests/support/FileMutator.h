// Test support for fuzz tests of file readers: damaged copies of a valid file, and a log hook
// that counts the reports a reader makes without writing them.
#pragma once

#include "core/basic/Log.h"
#include "platform/Endian.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string_view>
#include <vector>

// One to three random damages: a flipped bit, a random byte, a word replaced by one of
// _auiWords (framing tags and sizes at their limits), a cut, a removed run, a duplicated run.
inline std::vector<std::uint8_t> fnMutateFile(const std::vector<std::uint8_t>& _oBytes, std::mt19937& _roRandom,
                                              std::span<const std::uint32_t> _auiWords)
{
    std::vector<std::uint8_t> oBytes = _oBytes;
    auto fnPick = [&](std::size_t _uiEnd) {
        return std::uniform_int_distribution<std::size_t>(0, _uiEnd - 1)(_roRandom);
    };
    const int iNumMutations = 1 + static_cast<int>(fnPick(3));
    for (int m = 0; m < iNumMutations && oBytes.size() > 8; ++m)
    {
        const std::size_t uiAt = fnPick(oBytes.size());
        switch (fnPick(6))
        {
        case 0: oBytes[uiAt] ^= static_cast<std::uint8_t>(1u << fnPick(8)); break;
        case 1: oBytes[uiAt] = static_cast<std::uint8_t>(fnPick(256)); break;
        case 2:
        {
            const std::size_t uiWord = (uiAt & ~std::size_t{3}) + 4 <= oBytes.size() ? uiAt & ~std::size_t{3} : 0;
            Plat_fnWriteU32(&oBytes[uiWord], _auiWords[fnPick(_auiWords.size())]);
            break;
        }
        case 3: oBytes.resize(uiAt); break;
        case 4:
            oBytes.erase(oBytes.begin() + uiAt, oBytes.begin() + std::min(oBytes.size(), uiAt + 1 + fnPick(16)));
            break;
        default:
        {
            const std::vector<std::uint8_t> oSlice(oBytes.begin() + uiAt,
                                                   oBytes.begin() + std::min(oBytes.size(), uiAt + 1 + fnPick(32)));
            oBytes.insert(oBytes.begin() + fnPick(oBytes.size()), oSlice.begin(), oSlice.end());
            break;
        }
        }
    }
    return oBytes;
}

// Counts the assertion reports and keeps them out of the log file.
class CReportCounter : public Log_CHook
{
public:
    void m_fn_vFilter(std::string_view _oText) override
    {
        if (_oText.find("ASSERT !") != std::string_view::npos)
            ++m_iReports;
    }
    bool m_fn_bConsumed() const override { return true; }
    int m_iReports = 0;
};
