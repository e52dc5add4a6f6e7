// Msh_Scene's life cycle and its items: adders, getters, finders and bulk creation.
#include "mesh/Scene.h"

#include "mesh/ActorSector.h"
#include "mesh/ActorType.h"
#include "mesh/Animation.h"
#include "mesh/AnimationInstance.h"
#include "mesh/AnimationLod.h"
#include "mesh/Attribute.h"
#include "mesh/Camera.h"
#include "mesh/Curve.h"
#include "mesh/InstanceGroup.h"
#include "mesh/Light.h"
#include "mesh/Material.h"
#include "mesh/Mesh.h"
#include "mesh/Module.h"
#include "mesh/Progress.h"
#include "mesh/Set.h"
#include "mesh/Spline.h"
#include "mesh/SplineZone.h"
#include "mesh/Texture.h"
#include "mesh/WedgeFormat.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

#include <cstring>

namespace {

// The item of an index below the array's count; null after the report of another (the
// condition and the message of the kind, the message given the index and the count).
template <class T>
T* fnGetItem(const Msh_TItemArray<T>& _raoItems, int _iIndex, const char* _szCondition, const char* _szMessage)
{
    // The index is tested before the array is touched, so a wrong one costs a report and a null
    // result. Callers that can be given a wrong index must test the pointer.
    if (!_raoItems.m_fn_bIsValid(_iIndex))
    {
        VZ_REPORT(_szCondition, Basic_fnFormat(_szMessage, _iIndex, _raoItems.m_fn_iGetCount()));
        return nullptr;
    }
    return _raoItems.m_fn_poGet(_iIndex);
}

// The index of the first item whose name is _szName, byte for byte; -1 when none is.
template <class T>
int fnFindItem(const Msh_TItemArray<T>& _raoItems, const char* _szName)
{
    // A null name matches nothing, not even an item that has no name itself. Such items are
    // skipped below before strcmp, which accepts no null.
    if (_szName == nullptr)
        return -1;
    for (int i = 0; i < _raoItems.m_fn_iGetCount(); ++i)
    {
        const T* poItem = _raoItems.m_fn_poGet(i);
        if (poItem != nullptr && poItem->GetName() != nullptr && std::strcmp(poItem->GetName(), _szName) == 0)
            return i;
    }
    return -1;
}

// Adds a new item of the scene named _szName; its index.
template <class T>
int fnAddNamedItem(Msh_TItemArray<T>& _raoItems, Msh_Scene* _poScene, const char* _szName)
{
    // The name is set while the item is still held here; the move then hands it to the array,
    // which owns it from there on. Existing names are not searched, so duplicates are possible and
    // fnFindItem returns the first of them.
    auto poItem = std::make_unique<T>(_poScene);
    poItem->SetName(_szName);
    return _raoItems.m_fn_iAdd(std::move(poItem));
}

} // namespace

// The spline is made together with the scene and is given its address before the scene is fully
// built. That works because the spline's constructor only stores the pointer; it must not call
// into the scene.
Msh_Scene::Msh_Scene(Mem_CBlock* _poMemoryBlock)
    : m_poMemoryBlock(_poMemoryBlock), m_poSpline(std::make_unique<Msh_Spline>(this))
{
}

Msh_Scene::~Msh_Scene()
{
    // Releasing in the body empties the items in the order written in Release, while every member
    // of the scene still exists, instead of leaving it to the order of the members' own
    // destruction.
    Release();
}

// Empties the scene but leaves the object usable, so items can be added again. Pointers handed out
// by the getters are dead after this. The memory block and the progress pointer are not touched.
void Msh_Scene::Release()
{
    m_oFileName.m_fn_vClear();
    m_aoActorTypes.m_fn_vClear();
    m_aoActorSectors.m_fn_vClear();
    // The spline is emptied and kept, not destroyed: Release and Merge dereference m_poSpline
    // without a test, so it must stay non-null. The spline zone on the next line is optional and
    // is destroyed.
    m_poSpline->m_fn_vRelease();
    m_poSplineZone.reset();
    m_aoTextures.m_fn_vClear();
    m_aoAttributes.m_fn_vClear();
    m_aoCameras.m_fn_vClear();
    m_aoMaterials.m_fn_vClear();
    m_aoSets.m_fn_vClear();
    m_aoCurves.m_fn_vClear();
    m_aoMeshes.m_fn_vClear();
    m_aoAnimations.m_fn_vClear();
    m_aoInstanceGroups.m_fn_vClear();
    m_aoLights.m_fn_vClear();
    m_aoAnimationInstances.m_fn_vClear();
}

// The scene becomes the owner. A zone set earlier is destroyed by the assignment, and passing null
// just removes it.
void Msh_Scene::SetSplineZone(std::unique_ptr<Msh_CSplineZone> _poSplineZone)
{
    m_poSplineZone = std::move(_poSplineZone);
}

// Adds without looking for the name, so a caller that wants one texture per name asks FindTexture
// first, as Merge does.
int Msh_Scene::AddTexture(const char* _szName, int _iTag)
{
    const int iIndex = fnAddNamedItem(m_aoTextures, this, _szName);
    // The index has just come from the array, so the checked getter is not needed.
    m_aoTextures.m_fn_poGet(iIndex)->SetTag(_iTag);
    return iIndex;
}

Msh_Texture* Msh_Scene::GetTexture(int _iTextureIndex) const
{
    return fnGetItem(m_aoTextures, _iTextureIndex, "_iTextureIndex<m_iNumTextures",
                     "no such texture _iTextureIndex:%d m_iNumTextures:%d");
}

int Msh_Scene::FindTexture(const char* _szName) const
{
    return fnFindItem(m_aoTextures, _szName);
}

void Msh_Scene::SetNumTextures(int _iNumTextures)
{
    // Zero or a negative count leaves the array as it is; this is no way to empty it. The function
    // passed along creates the textures the array asks for, each tied to this scene.
    if (_iNumTextures > 0)
        m_aoTextures.m_fn_vResize(_iNumTextures, [this] { return std::make_unique<Msh_Texture>(this); });
}

int Msh_Scene::AddMaterial(const char* _szName)
{
    return fnAddNamedItem(m_aoMaterials, this, _szName);
}

Msh_Material* Msh_Scene::GetMaterial(int _iMaterialIndex) const
{
    return fnGetItem(m_aoMaterials, _iMaterialIndex, "_iMaterialIndex<m_iNumMaterials", "no such material");
}

int Msh_Scene::FindMaterial(const char* _szName) const
{
    return fnFindItem(m_aoMaterials, _szName);
}

void Msh_Scene::SetNumMaterials(int _iNumMaterials)
{
    // The same rule as for textures: a count that is not positive changes nothing.
    if (_iNumMaterials > 0)
        m_aoMaterials.m_fn_vResize(_iNumMaterials, [this] { return std::make_unique<Msh_Material>(this); });
}

int Msh_Scene::AddMesh(const char* _szName)
{
    return fnAddNamedItem(m_aoMeshes, this, _szName);
}

Msh_Mesh* Msh_Scene::GetMesh(int _iMeshIndex) const
{
    return fnGetItem(m_aoMeshes, _iMeshIndex, "_iMeshIndex<m_iNumMeshes", "no such mesh");
}

// Meant to be called once on an empty scene. Meshes already there are reported and destroyed
// before the new ones are made, so their pointers must not be kept across this call.
void Msh_Scene::SetNumMeshes(int _iNumMeshes)
{
    if (_iNumMeshes <= 0)
        return;
    // The capacity is tested rather than the count, so storage that holds no mesh yet is reported
    // too.
    if (m_aoMeshes.m_fn_iGetCapacity() > 0)
    {
        VZ_REPORT("m_dpoMeshes==NULL", "already allocated");
        m_aoMeshes.m_fn_vClear();
    }
    m_aoMeshes.m_fn_vResize(_iNumMeshes, [this] { return std::make_unique<Msh_Mesh>(this); });
}

// An actor type takes its name in the constructor, so it does not go through fnAddNamedItem, which
// builds an item from the scene alone.
int Msh_Scene::AddActorType(const char* _szName)
{
    return m_aoActorTypes.m_fn_iAdd(std::make_unique<Msh_CActorType>(this, _szName));
}

Msh_CActorType* Msh_Scene::GetActorType(int _iIndex) const
{
    return fnGetItem(m_aoActorTypes, _iIndex, "_iIndex<m_iNumActorTypes", "incorrect actor type index %d/%d");
}

int Msh_Scene::FindActorType(const char* _szName) const
{
    return fnFindItem(m_aoActorTypes, _szName);
}

int Msh_Scene::AddActorSector(const char* _szName)
{
    return fnAddNamedItem(m_aoActorSectors, this, _szName);
}

Msh_CActorSector* Msh_Scene::GetActorSector(int _iIndex) const
{
    // The message shows the index and then the count: index 5 with 3 sectors is reported as 5/3.
    return fnGetItem(m_aoActorSectors, _iIndex, "_iIndex<m_iNumActorSectors", "incorrect actor sector index %d/%d");
}

int Msh_Scene::FindActorSector(const char* _szName) const
{
    return fnFindItem(m_aoActorSectors, _szName);
}

int Msh_Scene::AddCamera(const char* _szName)
{
    return fnAddNamedItem(m_aoCameras, this, _szName);
}

Msh_CCamera* Msh_Scene::GetCamera(int _iIndex) const
{
    return fnGetItem(m_aoCameras, _iIndex, "_iIndex<m_iNumCamera", "no such Camera");
}

// The answer depends on the format alone. This and the next three methods only forward to the
// wedge format functions and read nothing of the scene.
int Msh_Scene::GetWedgeSize(int _iFormat)
{
    return Msh_fnGetWedgeSize(_iFormat);
}

int Msh_Scene::GetWedgeOffset(int _iFormat, int _iComponent)
{
    return Msh_fnGetWedgeOffset(_iFormat, _iComponent);
}

unsigned char* Msh_Scene::GetWedgeComponent(unsigned char* _pWedge, int _iFormat, int _iComponent)
{
    return Msh_fnGetWedgeComponent(_pWedge, _iFormat, _iComponent);
}

int Msh_Scene::HasWedgeFlag(int _iFormat, int _iMask)
{
    return Msh_fnHasWedgeFlag(_iFormat, _iMask);
}

void Msh_Scene::ComputeBoundingBoxes()
{
    for (const auto& poMesh : m_aoMeshes)
    {
        // Each mesh has its box computed before it is centred. Mesh slots are not tested for null
        // here, unlike the animations below, so every slot must hold a mesh.
        poMesh->ComputeBoundingBox();
        poMesh->Center();
    }
    for (const auto& poAnimation : m_aoAnimations)
        if (poAnimation != nullptr)
            poAnimation->ComputeBoundingBoxes();
}

void Msh_Scene::StepProgress()
{
    // Steps are counted only in the mode for instance sectors. With no progress set, or one in
    // another mode, the call does nothing, so loading code can call it freely.
    if (m_poProgress != nullptr && m_poProgress->m_iMode == MSH_PROGRESS_INSTANCE_SECTORS)
        m_poProgress->Step();
}

void Msh_Scene::ReleaseGeometryBuffers(int _bForce, int _bReleaseFaces)
{
    for (const auto& poAnimation : m_aoAnimations)
        if (poAnimation != nullptr)
            poAnimation->ReleaseGeometryBuffers(_bForce, _bReleaseFaces);
}

void Msh_Scene::ComputeActorSectorBounds()
{
    // Every sector slot must be filled, as none is tested for null.
    for (const auto& poSector : m_aoActorSectors)
        poSector->ComputeBounds();
}

void Msh_Scene::ReserveActorTypes(int _iCount)
{
    m_aoActorTypes.m_fn_vReserve(_iCount);
}

void Msh_Scene::ReserveActorSectors(int _iCount)
{
    m_aoActorSectors.m_fn_vReserve(_iCount);
}

void Msh_Scene::ReserveCameras(int _iCount)
{
    // Merge passes the total to expect, not the number to add: 4 cameras here and 3 in the other
    // scene ask for 7.
    m_aoCameras.m_fn_vReserve(_iCount);
}

int Msh_Scene::AddSet(const char* _szName)
{
    auto poSet = std::make_unique<Msh_CSet>(this);
    // A null name would be reported by Msh_CSet::SetName, so it is not passed on and the set
    // simply stays without a name. Merge depends on this for the other scene's nameless sets.
    if (_szName != nullptr)
        poSet->SetName(_szName);
    return m_aoSets.m_fn_iAdd(std::move(poSet));
}

Msh_CSet* Msh_Scene::GetSet(int _iSetIndex) const
{
    return fnGetItem(m_aoSets, _iSetIndex, "_iSetIndex<m_iNumSets", "no such set %d/%d");
}

int Msh_Scene::FindSet(const char* _szName) const
{
    for (int i = 0; i < GetNumSets(); ++i)
    {
        const Msh_CSet* poSet = m_aoSets.m_fn_poGet(i);
        // HasName is asked before GetName, because GetName reports a set without a name. This is
        // why the search does not use fnFindItem. A null _szName finds nothing, so merging a
        // nameless set adds a new one each time.
        if (_szName != nullptr && poSet->HasName() && std::strcmp(poSet->GetName(), _szName) == 0)
            return i;
    }
    return -1;
}

void Msh_Scene::ReserveSets(int _iCount)
{
    m_aoSets.m_fn_vReserve(_iCount);
}

int Msh_Scene::AddCurve(const char* _szName)
{
    return fnAddNamedItem(m_aoCurves, this, _szName);
}

Msh_CCurve* Msh_Scene::GetCurve(int _iCurveIndex) const
{
    return fnGetItem(m_aoCurves, _iCurveIndex, "_iCurveIndex<m_iNumCurves", "no such curve %d/%d");
}

int Msh_Scene::FindCurve(const char* _szName) const
{
    return fnFindItem(m_aoCurves, _szName);
}

void Msh_Scene::ReserveCurves(int _iCount)
{
    m_aoCurves.m_fn_vReserve(_iCount);
}

int Msh_Scene::AddAnimation(const char* _szName)
{
    return fnAddNamedItem(m_aoAnimations, this, _szName);
}

Msh_CAnimation* Msh_Scene::GetAnimation(int _iAnimationIndex) const
{
    return fnGetItem(m_aoAnimations, _iAnimationIndex, "_iAnimationIndex<m_iNumAnimations", "no such Animation");
}

int Msh_Scene::FindAnimationByName(const char* _szName) const
{
    // Unlike the other finders, a null name is reported here, so Merge tests the name before it
    // calls.
    if (!VZ_CHECK(_szName != nullptr, "null name"))
        return -1;
    return fnFindItem(m_aoAnimations, _szName);
}

// Looks for the name of the first module in the first level of detail, not for the animation's own
// name; FindAnimationByName does that. The two can give different indices for the same text.
int Msh_Scene::FindAnimation(const char* _szName) const
{
    if (!VZ_CHECK(_szName != nullptr, "null name"))
        return -1;
    for (int i = 0; i < GetNumAnimations(); ++i)
    {
        const Msh_CAnimation* poAnimation = m_aoAnimations.m_fn_poGet(i);
        const Msh_CAnimationLod* poLod = poAnimation != nullptr ? poAnimation->GetLod(0) : nullptr;
        // Null slots, animations without a first level and levels without modules cannot match.
        // Skipping them also keeps GetModule(0) from being asked of an empty level.
        if (poLod == nullptr || poLod->GetNumModules() == 0)
            continue;
        const char* szModule = poLod->GetModule(0)->GetName();
        if (szModule != nullptr && std::strcmp(szModule, _szName) == 0)
            return i;
    }
    return -1;
}

void Msh_Scene::ReserveAnimations(int _iCount)
{
    m_aoAnimations.m_fn_vReserve(_iCount);
}

// The caller becomes the owner, and dropping the result destroys the animation. A wrong index is
// reported and gives an empty pointer.
std::unique_ptr<Msh_CAnimation> Msh_Scene::DetachAnimation(int _iAnimationIndex)
{
    if (!m_aoAnimations.m_fn_bIsValid(_iAnimationIndex))
    {
        VZ_REPORT("_iAnimationIndex<m_iNumAnimations", "no such Animation");
        return nullptr;
    }
    return m_aoAnimations.m_fn_poDetach(_iAnimationIndex);
}

int Msh_Scene::AddLight(const char* _szName)
{
    return fnAddNamedItem(m_aoLights, this, _szName);
}

Msh_CLight* Msh_Scene::GetLight(int _iLightIndex) const
{
    return fnGetItem(m_aoLights, _iLightIndex, "_iLightIndex<m_iNumLights", "light index %d too large (num lights:%d)");
}

int Msh_Scene::FindLight(const char* _szName) const
{
    return fnFindItem(m_aoLights, _szName);
}

void Msh_Scene::ReserveLights(int _iCount)
{
    m_aoLights.m_fn_vReserve(_iCount);
}

// Instances are added without a name, so the returned index is the way to reach one.
int Msh_Scene::AddAnimationInstance()
{
    return m_aoAnimationInstances.m_fn_iAdd(std::make_unique<Msh_CAnimationInstance>(this));
}

Msh_CAnimationInstance* Msh_Scene::GetAnimationInstance(int _iAnimationIndex) const
{
    return fnGetItem(m_aoAnimationInstances, _iAnimationIndex, "_iAnimationIndex<m_iNumAnimationInstance",
                     "no such Animation reference");
}

void Msh_Scene::ReserveAnimationInstances(int _iCount)
{
    m_aoAnimationInstances.m_fn_vReserve(_iCount);
}

int Msh_Scene::AddAttribute(const char* _szName)
{
    return fnAddNamedItem(m_aoAttributes, this, _szName);
}

Msh_CAttribute* Msh_Scene::GetAttribute(int _iIndex) const
{
    return fnGetItem(m_aoAttributes, _iIndex, "_iIndex<m_iNumAttributes", "no such attribute %d/%d");
}

void Msh_Scene::ReserveAttributes(int _iCount)
{
    m_aoAttributes.m_fn_vReserve(_iCount);
}
