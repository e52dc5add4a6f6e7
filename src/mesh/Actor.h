// Msh_CActor: one placed object of an actor sector: a name, the index of its actor type in the
// scene, a position and a radius.
#pragma once

#include "mesh/MeshText.h"

class Msh_Scene;

class Msh_CActor
{
public:
    // The scene must be given ("wrong arg").
    explicit Msh_CActor(Msh_Scene* _poScene);

    const char* GetName() const { return m_oName.m_fn_szGet(); }
    void SetName(const char* _szName) { m_oName.m_fn_vSet(_szName); }
    int GetTypeIndex() const { return m_iTypeIndex; }
    void SetTypeIndex(int _iTypeIndex) { m_iTypeIndex = _iTypeIndex; }
    const float* GetPosition() const { return m_afPosition; }
    void SetPosition(const float* _afPosition);
    void SetPosition(float _fX, float _fY, float _fZ);
    float GetRadius() const { return m_fRadius; }
    void SetRadius(float _fRadius) { m_fRadius = _fRadius; }

    // Name, type index, position and radius.
    void Copy(const Msh_CActor& _roOther);
    // Frees the name.
    void Release() { m_oName.m_fn_vClear(); }

    Msh_Scene* GetScene() const { return m_poScene; }
    bool operator==(const Msh_CActor& _roOther) const;

private:
    Msh_Scene* m_poScene;
    Msh_CText m_oName;
    int m_iTypeIndex = 0;
    float m_afPosition[3] = {0.0f, 0.0f, 0.0f};
    float m_fRadius = 0.0f;
};
