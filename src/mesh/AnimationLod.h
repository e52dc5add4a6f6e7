// Msh_CAnimationLod: one level of detail of an animation: its modules, the level it stands for,
// and the frame count, frame rate and bounding box its modules share.
#pragma once

#include "mesh/MeshArray.h"

class Chk_CLoad;
class Chk_CSave;
class Msh_CLight;
class Msh_CModule;
class Msh_Scene;

class Msh_CAnimationLod
{
public:
    explicit Msh_CAnimationLod(Msh_Scene* _poScene);
    ~Msh_CAnimationLod();

    int GetNumModules() const { return m_aoModules.m_fn_iGetCount(); }
    // The module of an index below the count; null after the report of another.
    Msh_CModule* GetModule(int _iModuleIndex) const;
    void ReserveModules(int _iNumModules);
    // Appends a module, named when a name is given; its index.
    int AddModule(const char* _szName);
    // The index of the first module of that name, -1 when none.
    int FindModule(const char* _szName) const;

    int GetLevel() const { return m_iLevel; }
    void SetLevel(int _iLevel) { m_iLevel = _iLevel; }
    int GetNumFrames() const { return m_iNumFrames; }
    void SetNumFrames(int _iNumFrames)
    {
        m_iNumFrames = _iNumFrames;
        m_iNumFramesCopy = _iNumFrames;
    }
    // Raises the first copy of the frame count only.
    void IncrementNumFrames() { ++m_iNumFrames; }
    float GetFrameRate() const { return m_fFrameRate; }
    void SetFrameRate(float _fFrameRate) { m_fFrameRate = _fFrameRate; }
    const float* GetMin() const { return m_afMin; }
    const float* GetMax() const { return m_afMax; }
    void SetBoundingBox(const float* _afMin, const float* _afMax);
    // Every module computes its box; the level's box holds them all.
    void ComputeBoundingBox();

    // Forwarded to every module (ModuleCompression.cpp); the largest size over the modules.
    void Prelight(const Msh_CLight& _roLight);
    void RemoveNormals();
    void Compress(int _iXYZPrecision, int _iUVPrecision, int _iColorBits);
    void DecompressAll();
    int GetMaxDecompressedSize() const;

    // Modules named alike filled as the other's, then its frame count, rate, box and level.
    void Copy(const Msh_CAnimationLod& _roOther);
    // Appends a MATRIX module "axis" of this level's frames: the source's first geometry set,
    // every element drawn with the material.
    void AddAxisModule(const Msh_CModule& _roSource, int _iMaterial);
    // Frees the modules.
    void Release();

    // Payload of chunk 192: level, frame rate, box, frame count and modules (208, which need the
    // frame count before them). The older positions chunk places the animation: its first
    // position becomes the translation of _afAnimationMatrix.
    void Load(Chk_CLoad& _roLoad, float* _afAnimationMatrix);
    void Save(Chk_CSave& _roSave) const;

    Msh_Scene* GetScene() const { return m_poScene; }
    bool operator==(const Msh_CAnimationLod& _roOther) const;

private:
    Msh_Scene* m_poScene;
    Msh_TItemArray<Msh_CModule> m_aoModules;
    int m_iLevel = 0;
    int m_iNumFrames = 0;
    int m_iNumFramesCopy = 0;
    float m_afMin[3] = {0.0f, 0.0f, 0.0f};
    float m_afMax[3] = {0.0f, 0.0f, 0.0f};
    float m_fFrameRate = 0.0f;
};
