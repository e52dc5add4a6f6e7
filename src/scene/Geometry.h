// Drawn geometry: its shared vertex data (or only a vertex count, for scenes built without
// data), the property state that reached it, its shader and material names, and whether it is
// a particle system (which animates itself).
#pragma once

#include "scene/GeometryData.h"
#include "scene/Object.h"
#include "scene/SkinInstance.h"

#include <string>

class Scene_CGeometry : public Scene_CObject
{
public:
    SCENE_DECLARE_KIND

    explicit Scene_CGeometry(int _iNumVertices = 0, bool _bParticleSystem = false)
        : m_iNumVertices(_iNumVertices), m_bParticleSystem(_bParticleSystem)
    {
    }
    // The vertices of the data when there is data, else the count given at construction.
    int GetVertexCount() const { return m_spData ? m_spData->GetVertexCount() : m_iNumVertices; }
    bool IsParticleSystem() const { return m_bParticleSystem; }
    // The vertex count of a geometry without data, and the particle flag, as a scene file gives them.
    void SetVertexCount(int _iNumVertices) { m_iNumVertices = _iNumVertices; }
    void SetParticleSystem(bool _bParticleSystem) { m_bParticleSystem = _bParticleSystem; }

    Scene_CGeometryData* GetModelData() const { return m_spData.get(); }
    void SetModelData(Scene_CGeometryData* _poData) { m_spData = _poData; }
    // Gives the geometry a copy of its data of its own (clones share data until then).
    void DeepCopyGeometryData();

    // The skin that deforms the data to its skeleton's pose, or null for a rigid geometry.
    Scene_CSkinInstance* GetSkinInstance() const { return m_spSkin.get(); }
    void SetSkinInstance(Scene_CSkinInstance* _poSkin) { m_spSkin = _poSkin; }

    // The properties merged down the path by the last UpdateProperties.
    const Scene_CPropertyState& GetPropertyState() const { return m_oPropertyState; }
    const std::string& GetShaderName() const { return m_strShader; }
    void SetShaderName(const std::string& _strShader) { m_strShader = _strShader; }
    const std::string& GetMaterialName() const { return m_strMaterial; }
    void SetMaterialName(const std::string& _strMaterial) { m_strMaterial = _strMaterial; }

    Scene_CGeometry* AsGeometry() override { return this; }

protected:
    void m_fn_vUpdateWorldBound() override;
    void m_fn_vUpdatePropertiesDownward(const Scene_CPropertyState& _roState) override;
    void m_fn_vOnVisible(Scene_CCuller& _roCuller) override;
    Scene_CObject* m_fn_poCreateCopy() const override { return new Scene_CGeometry(*this); }
    // A skin names its bones: a clone gets a skin of its own on the clone's bones.
    bool m_fn_bNamesOthers() const override { return m_spSkin.get() != nullptr; }
    void m_fn_vAimClone(const std::function<Scene_CObject*(Scene_CObject*)>& _rfnCopyOf) override;

private:
    int m_iNumVertices;
    bool m_bParticleSystem;
    Scene_TPointer<Scene_CGeometryData> m_spData;
    Scene_TPointer<Scene_CSkinInstance> m_spSkin;
    Scene_CPropertyState m_oPropertyState;
    std::string m_strShader;
    std::string m_strMaterial;
};
