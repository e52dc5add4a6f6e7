// A skinned mesh's link to its skeleton: the skin data, the skeleton root's parent (the space
// the skin's root placement starts from) and one object per bone. Deform computes the mesh's
// positions and normals at the skeleton's current pose on the CPU; the renderer runs it once per
// drawn frame into a copy of the mesh data that the instance keeps.
//
// Like the effects, the instance does not hold the skeleton's objects (a bone is often an
// ancestor of its mesh, which holds the instance): they must live as long as the mesh, as they
// do inside one model. The scene stream refuses a file whose skin names objects nothing holds.
#pragma once

#include "scene/GeometryData.h"
#include "scene/SkinData.h"

#include <cstdint>
#include <vector>

class Scene_CObject;

class Scene_CSkinInstance : public Scene_CRefObject
{
public:
    Scene_CSkinInstance() = default;
    Scene_CSkinInstance(Scene_CSkinData* _poData, Scene_CObject* _poRootParent, std::vector<Scene_CObject*> _vecBones)
        : m_spData(_poData), m_poRootParent(_poRootParent), m_vecBones(std::move(_vecBones))
    {
    }

    Scene_CSkinData* GetSkinData() const { return m_spData.get(); }
    void SetSkinData(Scene_CSkinData* _poData) { m_spData = _poData; }
    Scene_CObject* GetRootParent() const { return m_poRootParent; }
    void SetRootParent(Scene_CObject* _poRootParent) { m_poRootParent = _poRootParent; }
    const std::vector<Scene_CObject*>& GetBones() const { return m_vecBones; }
    void SetBones(std::vector<Scene_CObject*> _vecBones) { m_vecBones = std::move(_vecBones); }

    // Whether the data fits a mesh of that many vertices and names one object per bone; the
    // reason otherwise.
    bool IsValid(int _iVertexCount, std::string* _pstrWhy = nullptr) const;

    // The positions and normals (either may be null) of _iCount bind-pose vertices at the
    // current pose of the bones' world placements, in skin space. Vertices of no bone stay as
    // they are; normals come out of unit length.
    void Deform(const Scene_CPoint3* _pPositions, const Scene_CPoint3* _pNormals, int _iCount, Scene_CPoint3* _pOutPositions,
                Scene_CPoint3* _pOutNormals) const;
    // The mesh data deformed for a frame: the first call for a frame number deforms a copy of
    // _roBind kept by the instance, later calls for that frame give the same copy. Skin data that
    // does not fit the mesh is reported once and gives _roBind as it is.
    Scene_CGeometryData& DeformForFrame(Scene_CGeometryData& _roBind, std::uint32_t _uiFrame);
    // The deformed copy the last DeformForFrame made; null before.
    Scene_CGeometryData* GetDeformedData() const { return m_spDeformed.get(); }

private:
    Scene_TPointer<Scene_CSkinData> m_spData;
    Scene_CObject* m_poRootParent = nullptr;
    std::vector<Scene_CObject*> m_vecBones;
    // The deformed copy, the data it copies and the frame it was made for.
    Scene_TPointer<Scene_CGeometryData> m_spDeformed;
    const Scene_CGeometryData* m_poDeformedFrom = nullptr;
    std::uint32_t m_uiDeformedFrame = 0;
    bool m_bDeformedOnce = false;
    bool m_bReported = false;
};
