// Instance groups: many copies of animations taken from another mesh file (the group's file) or
// from the scene itself. Each instance (Msh_CInstance) refers by index to a reference
// (Msh_CReference), which names an animation of the source. A placed instance (MATRIX) becomes
// an animation instance of the scene at its matrix; a lattice instance (LATTICE) is bent through
// its lattice and merged with the other lattice instances of its instance sector
// (Msh_CInstanceSector) into one animation per sector. Groups are stored in section 9 of the mesh
// file; a scene builds them once it has loaded.
#pragma once

#include "mesh/MeshArray.h"
#include "mesh/MeshText.h"

#include <cstdint>
#include <memory>
#include <vector>

class Chk_CLoad;
class Chk_CSave;
class Msh_CAnimation;
class Msh_CInstanceGroup;
class Msh_CInstanceSector;
class Msh_CLattice;
class Msh_CLight;
class Msh_Scene;

enum Msh_EInstanceType : std::int32_t
{
    Msh_EInstanceType_NULL = 0,
    Msh_EInstanceType_MATRIX = 1,
    Msh_EInstanceType_LATTICE = 2,
};

class Msh_CInstance
{
public:
    // Reference -1, untyped, level 0, the group's scene.
    explicit Msh_CInstance(Msh_CInstanceGroup* _poGroup);
    ~Msh_CInstance();

    int GetReferenceIndex() const { return m_iReferenceIndex; }
    void SetReferenceIndex(int _iReferenceIndex) { m_iReferenceIndex = _iReferenceIndex; }
    Msh_EInstanceType GetType() const { return m_eInstanceType; }
    // Only an untyped instance takes a type (reported otherwise); LATTICE makes an empty lattice.
    void SetType(Msh_EInstanceType _eType);
    // The lattice of a LATTICE instance, null after the report of another type.
    Msh_CLattice* GetLattice() const;
    // The 16 floats of a typed instance's matrix (reported for an untyped one).
    float* GetMatrix();
    const float* GetMatrix() const { return m_afMatrix; }
    int GetLevel() const { return m_iLevel; }
    void SetLevel(int _iLevel) { m_iLevel = _iLevel; }

    // A placed instance of a resolved reference: the scene's animation of the reference's name
    // (a copy of the source's, prelit when a light is given, added when missing) gets a new
    // animation instance at the matrix.
    void Instantiate(Msh_CInstanceGroup* _poGroup, const Msh_CLight* _poLight);
    // A lattice instance of a resolved reference: a copy of the reference's animation bent by
    // the lattice, prelit when a light is given, is appended to the sector's animation at the
    // instance's level.
    void AppendToSector(Msh_CInstanceGroup* _poGroup, const Msh_CInstanceSector* _poSector,
                        const Msh_CLight* _poLight);
    // The other's type, lattice or matrix and level; the reference of the same name in this
    // instance's group (reported when missing).
    void Copy(const Msh_CInstance& _roOther, const Msh_CInstanceGroup& _roOtherGroup);
    // Payload of chunk 32 of the group's chunk 17.
    void Load(Chk_CLoad& _roLoad);
    void Save(Chk_CSave& _roSave) const;
    // Frees the lattice.
    void Release();

    Msh_Scene* GetScene() const { return m_poScene; }

private:
    int m_iReferenceIndex = -1;
    Msh_EInstanceType m_eInstanceType = Msh_EInstanceType_NULL;
    std::unique_ptr<Msh_CLattice> m_poLattice;
    float m_afMatrix[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    Msh_CInstanceGroup* m_poGroup;
    Msh_Scene* m_poScene;
    int m_iLevel = 0;
};

class Msh_CReference
{
public:
    explicit Msh_CReference(Msh_Scene* _poScene) : m_poScene(_poScene) {}

    const char* GetName() const { return m_oName.m_fn_szGet(); }
    // Names the reference once (a second name and a null name are reported).
    void SetName(const char* _szName);
    // The source's animation, valid while the group is being built; null when unresolved.
    Msh_CAnimation* GetAnimation() const { return m_poAnimation; }
    void SetAnimation(Msh_CAnimation* _poAnimation) { m_poAnimation = _poAnimation; }

    Msh_Scene* GetScene() const { return m_poScene; }

private:
    Msh_CText m_oName;
    Msh_CAnimation* m_poAnimation = nullptr;
    Msh_Scene* m_poScene;
};

class Msh_CInstanceSector
{
public:
    // Animation index -1.
    Msh_CInstanceSector(Msh_Scene* _poScene, Msh_CInstanceGroup* _poGroup) : m_poScene(_poScene), m_poGroup(_poGroup) {}

    const char* GetName() const { return m_oName.m_fn_szGet(); }
    void SetName(const char* _szName);
    int GetNumInstances() const { return static_cast<int>(m_vecInstances.size()); }
    // An index into the group's instances; -1 after the report of a position out of range.
    int GetInstance(int _iIndex) const;
    void AddInstance(int _iInstanceIndex) { m_vecInstances.push_back(_iInstanceIndex); }
    void ReserveInstances(int _iCount);
    // Drops the instance indices at or beyond _iNumInstances (reported).
    void DropInstancesBeyond(int _iNumInstances);
    // Adds _iOffset to every instance index.
    void OffsetInstances(int _iOffset);
    // The scene animation the sector's instances are merged into, -1 until built.
    int GetAnimationIndex() const { return m_iAnimationIndex; }
    void SetAnimationIndex(int _iAnimationIndex) { m_iAnimationIndex = _iAnimationIndex; }
    // The other's instance indices and animation index.
    void CopyFrom(const Msh_CInstanceSector& _roOther);

    Msh_Scene* GetScene() const { return m_poScene; }
    Msh_CInstanceGroup* GetGroup() const { return m_poGroup; }

private:
    Msh_Scene* m_poScene;
    Msh_CInstanceGroup* m_poGroup;
    Msh_CText m_oName;
    std::vector<std::int32_t> m_vecInstances;
    int m_iAnimationIndex = -1;
};

class Msh_CInstanceGroup
{
public:
    explicit Msh_CInstanceGroup(Msh_Scene* _poScene);
    ~Msh_CInstanceGroup();

    // The mesh file the references come from; null when they come from the group's scene.
    const char* GetFileName() const { return m_oFileName.m_fn_szGet(); }
    // Set once (a second name and a null name are reported).
    void SetFileName(const char* _szFileName);

    int GetNumInstances() const { return m_aoInstances.m_fn_iGetCount(); }
    Msh_CInstance* GetInstance(int _iInstanceIndex) const;
    int AddInstance();
    void ReserveInstances(int _iCount);
    int GetNumReferences() const { return m_aoReferences.m_fn_iGetCount(); }
    Msh_CReference* GetReference(int _iReferenceIndex) const;
    int AddReference(const char* _szName);
    int FindReference(const char* _szName) const;
    void ReserveReferences(int _iCount);
    int GetNumSectors() const { return m_aoSectors.m_fn_iGetCount(); }
    Msh_CInstanceSector* GetSector(int _iSectorIndex) const;
    int AddSector(const char* _szName);
    int FindSector(const char* _szName) const;
    void ReserveSectors(int _iCount);

    // Loads the group's file from _szDirectory (or takes the group's own scene), resolves the
    // references, carries the source's textures and materials over by name, merges every
    // sector's lattice instances into one compressed animation and places the MATRIX instances.
    // A file that does not load is reported and the group skipped.
    void Build(const char* _szDirectory, const Msh_CLight* _poLight);
    // Merging scenes: the other's file name when this group has none, its sectors and references
    // missing here, and a copy of each of its instances appended.
    void Copy(const Msh_CInstanceGroup& _roOther, const Msh_Scene& _roOtherScene);
    // Payload of item 16 of section 9. Instance and reference indices out of range are reported
    // and dropped.
    void Load(Chk_CLoad& _roLoad);
    void Save(Chk_CSave& _roSave) const;
    // Frees everything.
    void Release();

    Msh_Scene* GetScene() const { return m_poScene; }

private:
    // Builds one sector: its animation, levels shifted, lattice instances merged and packed.
    void m_fn_vBuildSector(Msh_CInstanceSector& _roSector, const Msh_CLight* _poLight);
    // Maps the materials (and their textures) of every resolved reference's animation from the
    // source scene to this group's scene, by name.
    void m_fn_vCarryMaterials(Msh_Scene& _roSource);
    void m_fn_vLoadSectors(Chk_CLoad& _roLoad);
    void m_fn_vLoadReferences(Chk_CLoad& _roLoad);
    void m_fn_vLoadInstances(Chk_CLoad& _roLoad);

    Msh_CText m_oFileName;
    Msh_TItemArray<Msh_CInstance> m_aoInstances;
    Msh_TItemArray<Msh_CReference> m_aoReferences;
    Msh_TItemArray<Msh_CInstanceSector> m_aoSectors;
    Msh_Scene* m_poScene;
};
