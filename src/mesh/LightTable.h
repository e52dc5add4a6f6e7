// Msh_CLightTable: the scene lights that light a static mesh or a module: at most two indices
// into the scene's lights, and their stored form (an array of int32 indices).
#pragma once

class Chk_CLoad;
class Chk_CSave;

constexpr int MSH_MESH_NUM_MAX_LIGHTS = 2;

class Msh_CLightTable
{
public:
    int GetNumLights() const { return m_iNumLights; }
    // More than two lights are reported; two are kept.
    void SetNumLights(int _iNumLights);
    // The scene light of a local index; -1 after the report of an index out of the lights.
    int GetLightIndex(int _iLocalIndex) const;
    void SetLightIndex(int _iLocalIndex, int _iLightIndex);

    // The array of indices; lights past the two kept are read and dropped.
    void Read(Chk_CLoad& _roLoad);
    // Chunk _uiChunkId holding the array, only when there are lights.
    void Write(Chk_CSave& _roSave, unsigned int _uiChunkId) const;

    bool operator==(const Msh_CLightTable& _roOther) const;

private:
    bool m_fn_bCheckIndex(int _iLocalIndex) const;

    int m_iNumLights = 0;
    int m_aiLights[MSH_MESH_NUM_MAX_LIGHTS] = {0, 0};
};
