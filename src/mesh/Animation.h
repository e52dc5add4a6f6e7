// Msh_CAnimation: a named, animated object of a scene: a duration, a placement matrix, named
// attributes and its levels of detail, which hold the modules the drawing layer plays.
#pragma once

#include "mesh/AttributeList.h"
#include "mesh/MeshArray.h"
#include "mesh/MeshText.h"

#include <cstdint>

class Chk_CLoad;
class Chk_CSave;
class Msh_CAnimationLod;
class Msh_CLight;
class Msh_Scene;

class Msh_CAnimation
{
public:
    explicit Msh_CAnimation(Msh_Scene* _poScene);
    ~Msh_CAnimation();

    // A null text changes nothing.
    void SetName(const char* _szName);
    const char* GetName() const { return m_oName.m_fn_szGet(); }
    float GetDuration() const { return m_fDuration; }
    void SetDuration(float _fDuration) { m_fDuration = _fDuration; }
    // 16 floats, rows of four; translation in elements 12 to 14.
    const float* GetMatrix() const { return m_afMatrix; }
    void SetMatrix(const float* _afMatrix);

    // The attributes (AttributeList.h).
    Msh_CAttributeList& GetAttributes() { return m_oAttributes; }
    const Msh_CAttributeList& GetAttributes() const { return m_oAttributes; }
    int GetNumAttributes() const { return m_oAttributes.GetNumAttributes(); }
    Msh_CAttribute* GetAttribute(int _iIndex) const { return m_oAttributes.GetAttribute(_iIndex); }
    void SetNumAttributes(int _iNumAttributes) { m_oAttributes.SetNumAttributes(_iNumAttributes); }
    Msh_CAttribute* AddAttribute(const char* _szName) { return m_oAttributes.AddAttribute(_szName); }
    Msh_CAttribute* AddStringAttribute(const char* _szName, const char* _szValue)
    {
        return m_oAttributes.AddStringAttribute(_szName, _szValue);
    }
    Msh_CAttribute* AddIntAttribute(const char* _szName, std::int32_t _iValue)
    {
        return m_oAttributes.AddIntAttribute(_szName, _iValue);
    }
    Msh_CAttribute* AddFloatAttribute(const char* _szName, float _fValue)
    {
        return m_oAttributes.AddFloatAttribute(_szName, _fValue);
    }
    Msh_CAttribute* FindAttribute(const char* _szName) const { return m_oAttributes.FindAttribute(_szName); }
    const char* GetAttributeString(const char* _szName) const { return m_oAttributes.GetStringAttribute(_szName); }
    std::int32_t GetAttributeInt(const char* _szName) const { return m_oAttributes.GetIntAttribute(_szName); }
    float GetAttributeFloat(const char* _szName) const { return m_oAttributes.GetFloatAttribute(_szName); }

    int GetNumLods() const { return m_aoLods.m_fn_iGetCount(); }
    int GetLodCapacity() const { return m_aoLods.m_fn_iGetCapacity(); }
    // The level of detail of an index, null (without a report) when it is not below the count.
    Msh_CAnimationLod* GetLod(int _iIndex) const { return m_aoLods.m_fn_poGet(_iIndex); }
    void ReserveLods(int _iNumLods);
    // Appends a level of detail of that level; its index.
    int AddLod(int _iLevel);
    // The index of the first level of detail of that level, -1 when none.
    int FindLod(int _iLevel) const;
    // Orders the levels of detail by ascending level.
    void SortLods();

    // Name, duration, attributes, matrix and a copy of every level of detail.
    void Copy(const Msh_CAnimation& _roOther);
    // Payload of item 176 of the animation section; the levels of detail below the scene's
    // first one are skipped, the last always kept.
    void Load(Chk_CLoad& _roLoad);
    void Save(Chk_CSave& _roSave) const;
    // Frees the attributes, the name and the levels of detail.
    void Release();

    // Forwarded to every module of every level.
    void ComputeBoundingBoxes();
    void ReleaseGeometryBuffers(int _bIgnoreBlending, int _bFreeFaces);
    void SortElements();
    // The wedge operations of the modules (ModuleCompression.cpp); the largest decompressed size
    // over every level and module.
    void Prelight(const Msh_CLight& _roLight);
    void RemoveNormals();
    void Compress(int _iXYZPrecision, int _iUVPrecision, int _iColorBits);
    void DecompressAll();
    int GetMaxDecompressedSize() const;

    // Merging for instance groups: levels up to _iIndex (each with one empty module, all of level
    // _iIndex) whose module 0 counts every module of the other's first level; then every level
    // made one empty frame; then the other's one level appended to module 0 of level _iIndex.
    void AddLodCounts(const Msh_CAnimation* _poOther, int _iIndex);
    void PrepareMergedLods();
    void AppendAnimation(const Msh_CAnimation* _poOther, int _iIndex);

    Msh_Scene* GetScene() const { return m_poScene; }
    bool operator==(const Msh_CAnimation& _roOther) const;

private:
    void m_fn_vLoadLods(Chk_CLoad& _roLoad);

    Msh_Scene* m_poScene;
    Msh_CAttributeList m_oAttributes;
    Msh_CText m_oName;
    float m_fDuration = 0.0f;
    Msh_TItemArray<Msh_CAnimationLod> m_aoLods;
    float m_afMatrix[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
};
