// The monuments a race can start or finish at: their names, the stem of their model files and
// their length along the profile.
#pragma once

constexpr int STAGE_NUM_MONUMENTS = 7;

struct CMonument
{
    int m_iIndex;
    const char* m_szName; // Windows-1252
    const char* m_szFileStem;
    float m_fLength;      // profile units
};

// The monument of an index, or null (reported) for an index outside the table.
const CMonument* Stage_fnGetMonument(int _iIndex);
// The length of a start or finish monument: 200 where there is none (index 0 or unknown).
float Stage_fnGetEndMonumentLength(int _iIndex);
