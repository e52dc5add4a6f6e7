// A sample: a sound decoded whole into memory, with the defaults each play starts from.
// Owned by the output that loaded it; the caller holds its address until it frees it.
#pragma once

#include <cstdint>
#include <vector>

// Interleaved 16-bit frames of one or two channels.
struct Plat_SSoundPcm
{
    int m_iRate = 0;
    int m_iChannels = 0;
    std::vector<std::int16_t> m_asSamples;

    std::int64_t m_fn_iGetFrames() const
    {
        return m_iChannels > 0 ? static_cast<std::int64_t>(m_asSamples.size()) / m_iChannels : 0;
    }
};

class Plat_CSoundSample
{
public:
    Plat_SSoundPcm m_oPcm;
    unsigned m_uiMode = 0;
    // The loop range in frames, both ends played; the whole sample until it is set.
    std::int64_t m_iLoopStart = 0;
    std::int64_t m_iLoopEnd = 0;
    // The 3D distances each play starts with.
    float m_fMinDistance = 1.0f;
    float m_fMaxDistance = 1000000000.0f;
    // How many plays of the sample may sound at once; 0 for no limit.
    int m_iMaxPlaybacks = 0;
};
