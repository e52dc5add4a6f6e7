// Light tables of static meshes and modules.
#include "mesh/LightTable.h"

#include "mesh/MeshChunk.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkSave.h"

#include <algorithm>

void Msh_CLightTable::SetNumLights(int _iNumLights)
{
    // The report does not end the call; the clamp below still applies. A count of 5 is reported
    // and becomes 2, while -1 becomes 0 without a report.
    if (_iNumLights > MSH_MESH_NUM_MAX_LIGHTS)
        VZ_REPORT("_iNumLights<=MSH_MESH_NUM_MAX_LIGHTS",
                  Basic_fnFormat("num lights %d greater than max number of lights %d", _iNumLights,
                                 MSH_MESH_NUM_MAX_LIGHTS));
    m_iNumLights = std::clamp(_iNumLights, 0, MSH_MESH_NUM_MAX_LIGHTS);
}

bool Msh_CLightTable::m_fn_bCheckIndex(int _iLocalIndex) const
{
    // The limit is the current count, not the capacity, so SetNumLights must come before
    // SetLightIndex; on a new table every index is refused.
    if (_iLocalIndex >= 0 && _iLocalIndex < m_iNumLights)
        return true;
    VZ_REPORT("_iLocalIndex<m_iNumLights", Basic_fnFormat("light index %d greater than number of lights %d",
                                                           _iLocalIndex, MSH_MESH_NUM_MAX_LIGHTS));
    return false;
}

int Msh_CLightTable::GetLightIndex(int _iLocalIndex) const
{
    return m_fn_bCheckIndex(_iLocalIndex) ? m_aiLights[_iLocalIndex] : -1;
}

void Msh_CLightTable::SetLightIndex(int _iLocalIndex, int _iLightIndex)
{
    if (m_fn_bCheckIndex(_iLocalIndex))
        m_aiLights[_iLocalIndex] = _iLightIndex;
}

void Msh_CLightTable::Read(Chk_CLoad& _roLoad)
{
    int iNumLights = 0;
    if (!Msh_fnOpenCountedArray(_roLoad, 4, &iNumLights, "lights"))
        return;
    // Sets the kept count first, because the loop compares against it.
    SetNumLights(iNumLights);
    // Runs over the stored count, not the kept one, so that the whole array is consumed before it
    // is closed. With 3 stored lights, the third is read and dropped.
    for (int i = 0; i < iNumLights; ++i)
    {
        const std::int32_t iLight = Msh_fnReadInt(_roLoad);
        if (i < m_iNumLights)
            m_aiLights[i] = iLight;
    }
    _roLoad.vCloseArray();
}

void Msh_CLightTable::Write(Chk_CSave& _roSave, unsigned int _uiChunkId) const
{
    // An empty table leaves no trace in the stream, so a reader has to take a missing chunk as no
    // lights.
    if (m_iNumLights == 0)
        return;
    _roSave.vOpenChunk(_uiChunkId);
    _roSave.vOpenArray(static_cast<unsigned int>(m_iNumLights));
    for (int i = 0; i < m_iNumLights; ++i)
        Msh_fnWriteInt(_roSave, m_aiLights[i]);
    _roSave.vCloseArray();
    _roSave.vCloseChunk(_uiChunkId);
}

bool Msh_CLightTable::operator==(const Msh_CLightTable& _roOther) const
{
    // Only the slots in use are compared; an index left behind by a lowered count makes no
    // difference.
    return m_iNumLights == _roOther.m_iNumLights &&
           std::equal(m_aiLights, m_aiLights + m_iNumLights, _roOther.m_aiLights);
}
