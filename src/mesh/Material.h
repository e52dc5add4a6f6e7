// Msh_Material: how a surface of a mesh scene is drawn: a blend mode and up to three texture
// stages. Blend modes 3 to 9 are the transparent ones, whose faces stay in memory after the
// drawing layer has built its buffers.
#pragma once

#include "mesh/MaterialStage.h"
#include "mesh/MeshText.h"

#include <array>

class Chk_CLoad;
class Chk_CSave;
class Msh_Scene;

constexpr int MSH_NUM_MATERIAL_STAGES = 3;

class Msh_Material
{
public:
    explicit Msh_Material(Msh_Scene* _poScene);

    // A null text changes nothing; a second name is reported and replaces the first.
    void SetName(const char* _szName);
    const char* GetName() const { return m_oName.m_fn_szGet(); }
    int GetBlend() const { return m_iBlend; }
    void SetBlend(int _iBlend) { m_iBlend = _iBlend; }

    int GetNumStages() const { return m_iNumStages; }
    // The count becomes n limited to 0..3.
    void SetNumStages(int _iNumStages);
    // The stage of an index below 3; stage 0 after the report of another.
    Msh_CMaterialStage* GetStage(int _iStageIndex);
    const Msh_CMaterialStage* GetStage(int _iStageIndex) const;

    // Stage 0's texture and wrapping, as builders set them.
    void SetTexture(int _iTexture) { m_aoStages[0].SetTexture(_iTexture); }
    int GetTexture() const { return m_aoStages[0].GetTexture(); }
    int GetWrapU() const { return m_aoStages[0].GetWrapU(); }
    int GetWrapV() const { return m_aoStages[0].GetWrapV(); }

    // Stage count, blend mode and the stages up to the count; not the name.
    void CopyFrom(const Msh_Material& _roOther);

    // Payload of item 48.
    void Read(Chk_CLoad& _roLoad);
    void Write(Chk_CSave& _roSave) const;

    Msh_Scene* GetScene() const { return m_poScene; }
    bool operator==(const Msh_Material& _roOther) const;

private:
    // Reads the stage array of chunk 53.
    void m_fn_vReadStages(Chk_CLoad& _roLoad);

    Msh_Scene* m_poScene;
    Msh_CText m_oName;
    int m_iNumStages = 1;
    std::array<Msh_CMaterialStage, MSH_NUM_MATERIAL_STAGES> m_aoStages;
    int m_iBlend = 0;
};
