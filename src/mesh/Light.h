// Msh_CLight: a light of a scene: point (1), spot (2) or directional (3), with its colours,
// position and direction. The prelight of modules reads a light's colours and direction.
#pragma once

#include "mesh/MeshText.h"

class Chk_CLoad;
class Chk_CSave;
class Msh_Scene;

constexpr int MSH_LIGHT_POINT = 1;
constexpr int MSH_LIGHT_SPOT = 2;
constexpr int MSH_LIGHT_DIRECTIONAL = 3;

class Msh_CLight
{
public:
    explicit Msh_CLight(Msh_Scene* _poScene) : m_poScene(_poScene) {}

    // A null text changes nothing.
    void SetName(const char* _szName);
    const char* GetName() const { return m_oName.m_fn_szGet(); }
    int GetType() const { return m_iType; }
    void SetType(int _iType) { m_iType = _iType; }
    const float* GetAmbient() const { return m_afAmbient; }
    void SetAmbient(float _fR, float _fG, float _fB) { fnSet(m_afAmbient, _fR, _fG, _fB); }
    const float* GetDiffuse() const { return m_afDiffuse; }
    void SetDiffuse(float _fR, float _fG, float _fB) { fnSet(m_afDiffuse, _fR, _fG, _fB); }
    const float* GetSpecular() const { return m_afSpecular; }
    void SetSpecular(float _fR, float _fG, float _fB) { fnSet(m_afSpecular, _fR, _fG, _fB); }
    const float* GetPosition() const { return m_afPosition; }
    void SetPosition(float _fX, float _fY, float _fZ) { fnSet(m_afPosition, _fX, _fY, _fZ); }
    const float* GetDirection() const { return m_afDirection; }
    void SetDirection(float _fX, float _fY, float _fZ) { fnSet(m_afDirection, _fX, _fY, _fZ); }

    // The other's name when this light has none, its type and every value.
    void CopyFrom(const Msh_CLight& _roOther);

    // Payload of item 160 of the light section.
    void Read(Chk_CLoad& _roLoad);
    void Write(Chk_CSave& _roSave) const;

    Msh_Scene* GetScene() const { return m_poScene; }
    bool operator==(const Msh_CLight& _roOther) const;

private:
    static void fnSet(float* _afValues, float _fA, float _fB, float _fC)
    {
        _afValues[0] = _fA;
        _afValues[1] = _fB;
        _afValues[2] = _fC;
    }

    Msh_Scene* m_poScene;
    Msh_CText m_oName;
    int m_iType = 0;
    float m_afAmbient[3] = {0.0f, 0.0f, 0.0f};
    float m_afDiffuse[3] = {0.0f, 0.0f, 0.0f};
    float m_afSpecular[3] = {0.0f, 0.0f, 0.0f};
    float m_afPosition[3] = {0.0f, 0.0f, 0.0f};
    float m_afDirection[3] = {0.0f, 0.0f, 0.0f};
};
