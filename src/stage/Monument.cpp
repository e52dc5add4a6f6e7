// The monument table.
#include "stage/Monument.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

namespace {

const CMonument g_aoMonuments[STAGE_NUM_MONUMENTS] = {
    {0, "none", "none", 0.0f},
    {1, "Bruges", "Bruges", 80.0f},
    {2, "Champs Elys\xe9" "es", "ChampsElysees", 286.0f},
    {3, "Compi\xe8" "gne", "Compiegne", 50.0f},
    {4, "Li\xe8" "ge", "Liege", 50.0f},
    {5, "Noirmoutier", "Noirmoutier", 0.0f},
    {6, "Velodrome de Roubaix", "Velodrome", 249.637451171875f},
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
    if (_iIndex == 0)
        return g_fLengthWithoutMonument;
    const CMonument* poMonument = Stage_fnGetMonument(_iIndex);
    return poMonument != nullptr ? poMonument->m_fLength : g_fLengthWithoutMonument;
}
