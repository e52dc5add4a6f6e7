// Msh_CCamera: a named camera of a scene: a factor (1.0 at creation; nothing in the library
// reads it) and a placement matrix. No section of the mesh file holds cameras, but a camera has
// its own payload.
#pragma once

#include "mesh/MeshText.h"

class Chk_CLoad;
class Chk_CSave;
class Msh_Scene;

class Msh_CCamera
{
public:
    explicit Msh_CCamera(Msh_Scene* _poScene);

    // A null text changes nothing.
    void SetName(const char* _szName);
    const char* GetName() const { return m_oName.m_fn_szGet(); }
    float GetFactor() const { return m_fFactor; }
    void SetFactor(float _fFactor) { m_fFactor = _fFactor; }
    // 16 floats, rows of four; translation in elements 12 to 14.
    const float* GetMatrix() const { return m_afMatrix; }
    void SetMatrix(const float* _afMatrix);

    // The other's name when this camera has none, its factor and matrix.
    void Copy(const Msh_CCamera& _roOther);
    // Chunk 2 the factor, chunk 1 the matrix.
    void Load(Chk_CLoad& _roLoad);
    void Save(Chk_CSave& _roSave) const;
    // Frees the name.
    void Release() { m_oName.m_fn_vClear(); }

    Msh_Scene* GetScene() const { return m_poScene; }
    bool operator==(const Msh_CCamera& _roOther) const;

private:
    Msh_Scene* m_poScene;
    Msh_CText m_oName;
    float m_fFactor = 1.0f;
    float m_afMatrix[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
};
