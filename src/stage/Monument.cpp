// The monument table.
#include "stage/Monument.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

namespace {

// Keeps one constant row per monument and answers lookups into it by index. A row's position
// equals its m_iIndex, and its names and road type come from the header's parallel arrays, so a
// new monument needs its entry at the same place in each of them.
const CMonument g_aoMonuments[STAGE_NUM_MONUMENTS] = {
    {0, g_MonumentNames[0], g_MonumentFileNames[0], 0.0f, 0.0f, g_aiMonumentRoadTypes[0]},
    {1, g_MonumentNames[1], g_MonumentFileNames[1], 80.0f, 268.0f, g_aiMonumentRoadTypes[1]},
    {2, g_MonumentNames[2], g_MonumentFileNames[2], 286.0f, 840.0f, g_aiMonumentRoadTypes[2]},
    {3, g_MonumentNames[3], g_MonumentFileNames[3], 50.0f, 320.0f, g_aiMonumentRoadTypes[3]},
    {4, g_MonumentNames[4], g_MonumentFileNames[4], 50.0f, 500.0f, g_aiMonumentRoadTypes[4]},
    {5, g_MonumentNames[5], g_MonumentFileNames[5], 0.0f, 320.0f, g_aiMonumentRoadTypes[5]},
    {6, g_MonumentNames[6], g_MonumentFileNames[6], 249.637451171875f, 192.0f, g_aiMonumentRoadTypes[6]},
};

// What a race runs from the start line to the start banner, and from the finish banner on,
// where no monument stands.
constexpr float g_fLengthWithoutMonument = 200.0f;

} // namespace

const CMonument* Stage_fnGetMonument(int _iIndex)
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < STAGE_NUM_MONUMENTS, Basic_fnFormat("unknown monument %d", _iIndex)))
        return nullptr;
    return &g_aoMonuments[_iIndex];
}

float Stage_fnGetEndMonumentLength(int _iIndex)
{
    // Index 0 has a valid row whose length is 0, so it is answered before the lookup to give 200.
    if (_iIndex == 0)
        return g_fLengthWithoutMonument;
    const CMonument* poMonument = Stage_fnGetMonument(_iIndex);
    // An unknown index has been reported by the lookup and gets 200; a known one gives its own
    // length, 286 for index 2 and 0 for index 5.
    return poMonument != nullptr ? poMonument->m_fLength : g_fLengthWithoutMonument;
}
