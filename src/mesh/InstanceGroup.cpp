// Instance groups, their instances, references and sectors: building them into the scene, merging
// groups, and their stored form.
//
// A group is item 16 of section 9, described by its file name. Its children, in writing order:
// 19 the sectors (an array of chunks 48 described by the sector's name, each holding chunk 49:
// an array of its instance indices, when it has any), 18 the references (an array of empty
// chunks 48 described by the reference's name), 17 the instances (an array of chunks 32). An
// instance holds 38 its level, 33 its matrix (MATRIX), 34 its lattice's divisions and points,
// 36 and 37 its lattice box (LATTICE), 35 its reference index.
#include "mesh/InstanceGroup.h"

#include "mesh/Animation.h"
#include "mesh/AnimationInstance.h"
#include "mesh/AnimationLod.h"
#include "mesh/Lattice.h"
#include "mesh/Material.h"
#include "mesh/MeshChunk.h"
#include "mesh/Module.h"
#include "mesh/Scene.h"
#include "mesh/Texture.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkSave.h"
#include "core/tools/Random.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

constexpr unsigned int g_uiInstancesChunk = 17;
constexpr unsigned int g_uiReferencesChunk = 18;
constexpr unsigned int g_uiSectorsChunk = 19;
constexpr unsigned int g_uiInstanceChunk = 32;
constexpr unsigned int g_uiNamedChunk = 48;
constexpr unsigned int g_uiSectorInstancesChunk = 49;
constexpr unsigned int g_uiMatrixChunk = 33;
constexpr unsigned int g_uiLatticeChunk = 34;
constexpr unsigned int g_uiReferenceIndexChunk = 35;
constexpr unsigned int g_uiLatticeMinChunk = 36;
constexpr unsigned int g_uiLatticeMaxChunk = 37;
constexpr unsigned int g_uiLevelChunk = 38;

// The precisions the merged sector animations are packed with.
constexpr int g_iPackedXYZPrecision = 8;
constexpr int g_iPackedUVPrecision = 8;
constexpr int g_iPackedColorBits = 4;
// The program-wide people density: the share of crowd instances placed.
constexpr float g_fPeopleDensity = 1.0f;
// The bytes of one lattice point.
constexpr unsigned int g_uiPointBytes = 12;
// The levels of detail an instance may stand for: beyond, a file is taken for damaged.
constexpr int g_iMaxInstanceLevel = 31;
// How deep group files may load group files.
constexpr int g_iMaxGroupFileDepth = 16;

const char* fnNameOf(const char* _szName)
{
    return _szName != nullptr ? _szName : "";
}

bool fnEndsWith(const char* _szText, const char* _szTail)
{
    if (_szText == nullptr)
        return false;
    const std::size_t uiText = std::strlen(_szText);
    const std::size_t uiTail = std::strlen(_szTail);
    return uiText >= uiTail && std::strcmp(_szText + uiText - uiTail, _szTail) == 0;
}

// The first item of that name, -1 when none.
template <class T>
int fnFindByName(const Msh_TItemArray<T>& _raoItems, const char* _szName)
{
    for (int i = 0; i < _raoItems.m_fn_iGetCount(); ++i)
        if (_raoItems.m_fn_poGet(i)->GetName() != nullptr && std::strcmp(_raoItems.m_fn_poGet(i)->GetName(), _szName) == 0)
            return i;
    return -1;
}

} // namespace

// ----------------------------------------------------------------------------------------------
// Instances.

Msh_CInstance::Msh_CInstance(Msh_CInstanceGroup* _poGroup)
    : m_poGroup(_poGroup), m_poScene(_poGroup != nullptr ? _poGroup->GetScene() : nullptr)
{
}

Msh_CInstance::~Msh_CInstance() = default;

void Msh_CInstance::SetType(Msh_EInstanceType _eType)
{
    if (!VZ_CHECK(m_eInstanceType == Msh_EInstanceType_NULL, "wrong init"))
        return;
    m_eInstanceType = _eType;
    if (_eType == Msh_EInstanceType_LATTICE)
        m_poLattice = std::make_unique<Msh_CLattice>(m_poScene);
}

Msh_CLattice* Msh_CInstance::GetLattice() const
{
    if (!VZ_CHECK(m_eInstanceType == Msh_EInstanceType_LATTICE, "wrong type"))
        return nullptr;
    return m_poLattice.get();
}

float* Msh_CInstance::GetMatrix()
{
    VZ_CHECK(m_eInstanceType != Msh_EInstanceType_NULL, "wrong type");
    return m_afMatrix;
}

void Msh_CInstance::Instantiate(Msh_CInstanceGroup* _poGroup, const Msh_CLight* _poLight)
{
    if (m_eInstanceType != Msh_EInstanceType_MATRIX || _poGroup == nullptr || m_iReferenceIndex < 0 ||
        m_iReferenceIndex >= _poGroup->GetNumReferences())
        return;
    const Msh_CReference* poReference = _poGroup->GetReference(m_iReferenceIndex);
    if (poReference->GetAnimation() == nullptr || poReference->GetName() == nullptr)
        return;
    Msh_Scene& roScene = *_poGroup->GetScene();
    // Every placed instance of one reference shares one animation of the scene.
    int iAnimation = roScene.FindAnimationByName(poReference->GetName());
    if (iAnimation == -1)
    {
        iAnimation = roScene.AddAnimation(poReference->GetName());
        Msh_CAnimation* poAnimation = roScene.GetAnimation(iAnimation);
        poAnimation->Copy(*poReference->GetAnimation());
        if (_poLight != nullptr)
            poAnimation->Prelight(*_poLight);
    }
    Msh_CAnimationInstance* poInstance = roScene.GetAnimationInstance(roScene.AddAnimationInstance());
    poInstance->SetAnimationIndex(iAnimation);
    poInstance->SetMatrix(m_afMatrix);
}

void Msh_CInstance::AppendToSector(Msh_CInstanceGroup* _poGroup, const Msh_CInstanceSector* _poSector,
                                   const Msh_CLight* _poLight)
{
    if (m_eInstanceType != Msh_EInstanceType_LATTICE || m_poLattice == nullptr || _poGroup == nullptr ||
        _poSector == nullptr || m_iReferenceIndex < 0 || m_iReferenceIndex >= _poGroup->GetNumReferences())
        return;
    const Msh_CAnimation* poSource = _poGroup->GetReference(m_iReferenceIndex)->GetAnimation();
    Msh_Scene& roScene = *_poGroup->GetScene();
    const int iAnimation = _poSector->GetAnimationIndex();
    if (poSource == nullptr || iAnimation < 0 || iAnimation >= roScene.GetNumAnimations())
        return;
    Msh_CAnimation oBent(&roScene);
    oBent.Copy(*poSource);
    m_poLattice->DeformAnimation(&oBent);
    if (_poLight != nullptr)
        oBent.Prelight(*_poLight);
    roScene.GetAnimation(iAnimation)->AppendAnimation(&oBent, m_iLevel);
}

void Msh_CInstance::Copy(const Msh_CInstance& _roOther, const Msh_CInstanceGroup& _roOtherGroup)
{
    const int iOtherReference = _roOther.m_iReferenceIndex;
    const char* szReference = iOtherReference >= 0 && iOtherReference < _roOtherGroup.GetNumReferences()
                                  ? _roOtherGroup.GetReference(iOtherReference)->GetName()
                                  : nullptr;
    m_iReferenceIndex = szReference != nullptr && m_poGroup != nullptr ? m_poGroup->FindReference(szReference) : -1;
    if (m_iReferenceIndex == -1)
        VZ_REPORT("m_iReferenceIndex!=-1", Basic_fnFormat("reference not found %s", fnNameOf(szReference)));
    m_eInstanceType = _roOther.m_eInstanceType;
    m_poLattice.reset();
    if (m_eInstanceType == Msh_EInstanceType_LATTICE)
    {
        m_poLattice = std::make_unique<Msh_CLattice>(m_poScene);
        if (_roOther.m_poLattice != nullptr && _roOther.m_poLattice->GetNumPoints() > 0)
        {
            m_poLattice->Copy(*_roOther.m_poLattice);
            // The copy bends normals as the original does.
            m_poLattice->ComputeAxes();
        }
    }
    else if (m_eInstanceType == Msh_EInstanceType_MATRIX)
        std::copy_n(_roOther.m_afMatrix, 16, m_afMatrix);
    m_iLevel = _roOther.m_iLevel;
}

void Msh_CInstance::Load(Chk_CLoad& _roLoad)
{
    Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
        switch (_uiId)
        {
        case g_uiLevelChunk: m_iLevel = Msh_fnReadInt(_roLoad); break;
        case g_uiReferenceIndexChunk: m_iReferenceIndex = Msh_fnReadInt(_roLoad); break;
        case g_uiMatrixChunk:
            if (!VZ_CHECK(m_eInstanceType == Msh_EInstanceType_NULL, "wrong init"))
                break;
            SetType(Msh_EInstanceType_MATRIX);
            Msh_fnReadFloats(_roLoad, m_afMatrix, 16);
            break;
        case g_uiLatticeChunk:
        {
            if (!VZ_CHECK(m_eInstanceType == Msh_EInstanceType_NULL, "wrong init"))
                break;
            int aiDivisions[3];
            for (int& riDivision : aiDivisions)
                riDivision = Msh_fnReadInt(_roLoad);
            // The points must be in the chunk: a lattice that disagrees with it is left out.
            const unsigned long long ullRoom = _roLoad.m_fn_uiChunkLeft() / g_uiPointBytes;
            unsigned long long ullPoints = 1;
            bool bSound = true;
            for (const int iDivision : aiDivisions)
            {
                const unsigned long long ullDivision = iDivision < 0 ? 0 : static_cast<unsigned long long>(iDivision);
                bSound = bSound && iDivision >= 0 && (ullDivision == 0 || ullPoints <= ullRoom / ullDivision);
                ullPoints = bSound ? ullPoints * ullDivision : 0;
            }
            if (!bSound)
            {
                VZ_REPORT("iNumPoints*12<=uiChunkLeft",
                          Basic_fnFormat("a lattice of %d x %d x %d points disagrees with its chunk: it is left out",
                                         aiDivisions[0], aiDivisions[1], aiDivisions[2]));
                break;
            }
            SetType(Msh_EInstanceType_LATTICE);
            m_poLattice->Init(aiDivisions[0], aiDivisions[1], aiDivisions[2]);
            for (int k = 0; k < aiDivisions[2]; ++k)
                for (int j = 0; j < aiDivisions[1]; ++j)
                    for (int i = 0; i < aiDivisions[0]; ++i)
                    {
                        float afPoint[3];
                        Msh_fnReadFloats(_roLoad, afPoint, 3);
                        const Basic_CVector oPoint(afPoint[0], afPoint[1], afPoint[2]);
                        m_poLattice->SetPoint(i, j, k, &oPoint);
                    }
            m_poLattice->ComputeAxes();
            break;
        }
        case g_uiLatticeMinChunk:
        case g_uiLatticeMaxChunk:
            if (!VZ_CHECK(m_eInstanceType == Msh_EInstanceType_LATTICE, "wrong type"))
                break;
            Msh_fnReadFloats(_roLoad, m_poLattice->GetBoundingBox() + (_uiId == g_uiLatticeMinChunk ? 0 : 3), 3);
            break;
        default: break;
        }
    });
}

void Msh_CInstance::Save(Chk_CSave& _roSave) const
{
    Msh_fnWriteIntChunk(_roSave, g_uiLevelChunk, m_iLevel);
    if (m_eInstanceType == Msh_EInstanceType_MATRIX)
        Msh_fnWriteFloatsChunk(_roSave, g_uiMatrixChunk, m_afMatrix, 16);
    if (m_eInstanceType == Msh_EInstanceType_LATTICE && m_poLattice != nullptr)
    {
        int aiDivisions[3];
        m_poLattice->GetDivisions(&aiDivisions[0], &aiDivisions[1], &aiDivisions[2]);
        _roSave.vOpenChunk(g_uiLatticeChunk);
        for (const int iDivision : aiDivisions)
            Msh_fnWriteInt(_roSave, iDivision);
        for (int i = 0; i < m_poLattice->GetNumPoints(); ++i)
        {
            const Basic_CVector& roPoint = m_poLattice->GetPoints()[i];
            const float afPoint[3] = {roPoint.x, roPoint.y, roPoint.z};
            Msh_fnWriteFloats(_roSave, afPoint, 3);
        }
        _roSave.vCloseChunk(g_uiLatticeChunk);
        Msh_fnWriteFloatsChunk(_roSave, g_uiLatticeMinChunk, m_poLattice->GetBoundingBox(), 3);
        Msh_fnWriteFloatsChunk(_roSave, g_uiLatticeMaxChunk, m_poLattice->GetBoundingBox() + 3, 3);
    }
    Msh_fnWriteIntChunk(_roSave, g_uiReferenceIndexChunk, m_iReferenceIndex);
}

void Msh_CInstance::Release()
{
    m_poLattice.reset();
}

// ----------------------------------------------------------------------------------------------
// References and sectors.

void Msh_CReference::SetName(const char* _szName)
{
    if (!VZ_CHECK(!m_oName.m_fn_bIsSet(), "name reallocation") || !VZ_CHECK(_szName != nullptr, "name null"))
        return;
    m_oName.m_fn_vSet(_szName);
}

void Msh_CInstanceSector::SetName(const char* _szName)
{
    m_oName.m_fn_vSet(_szName);
}

int Msh_CInstanceSector::GetInstance(int _iIndex) const
{
    if (_iIndex < 0 || _iIndex >= GetNumInstances())
    {
        VZ_REPORT("index<m_iNumInstance", Basic_fnFormat("wrong index %d", _iIndex));
        return -1;
    }
    return m_vecInstances[_iIndex];
}

void Msh_CInstanceSector::ReserveInstances(int _iCount)
{
    if (_iCount > 0)
        m_vecInstances.reserve(static_cast<std::size_t>(_iCount));
}

void Msh_CInstanceSector::DropInstancesBeyond(int _iNumInstances)
{
    const auto itBad = std::remove_if(m_vecInstances.begin(), m_vecInstances.end(), [_iNumInstances](std::int32_t _iIndex) {
        return _iIndex < 0 || _iIndex >= _iNumInstances;
    });
    if (itBad == m_vecInstances.end())
        return;
    VZ_REPORT("iInstanceIndex<m_iNumInstances",
              Basic_fnFormat("sector %s: %d instance indices beyond the group's %d instances are dropped",
                             fnNameOf(GetName()), static_cast<int>(m_vecInstances.end() - itBad), _iNumInstances));
    m_vecInstances.erase(itBad, m_vecInstances.end());
}

void Msh_CInstanceSector::OffsetInstances(int _iOffset)
{
    for (std::int32_t& riIndex : m_vecInstances)
        riIndex += _iOffset;
}

void Msh_CInstanceSector::CopyFrom(const Msh_CInstanceSector& _roOther)
{
    m_vecInstances = _roOther.m_vecInstances;
    m_iAnimationIndex = _roOther.m_iAnimationIndex;
}

// ----------------------------------------------------------------------------------------------
// Groups.

Msh_CInstanceGroup::Msh_CInstanceGroup(Msh_Scene* _poScene) : m_poScene(_poScene)
{
    VZ_CHECK(_poScene != nullptr, "scene null");
}

Msh_CInstanceGroup::~Msh_CInstanceGroup() = default;

void Msh_CInstanceGroup::SetFileName(const char* _szFileName)
{
    if (!VZ_CHECK(_szFileName != nullptr, "filename null") || !VZ_CHECK(!m_oFileName.m_fn_bIsSet(), "filename already set"))
        return;
    m_oFileName.m_fn_vSet(_szFileName);
}

Msh_CInstance* Msh_CInstanceGroup::GetInstance(int _iInstanceIndex) const
{
    if (!m_aoInstances.m_fn_bIsValid(_iInstanceIndex))
    {
        VZ_REPORT("_iInstanceIndex<m_iNumInstances", "no such Instance");
        return nullptr;
    }
    return m_aoInstances.m_fn_poGet(_iInstanceIndex);
}

int Msh_CInstanceGroup::AddInstance()
{
    return m_aoInstances.m_fn_iAdd(std::make_unique<Msh_CInstance>(this));
}

void Msh_CInstanceGroup::ReserveInstances(int _iCount)
{
    m_aoInstances.m_fn_vReserve(_iCount);
}

Msh_CReference* Msh_CInstanceGroup::GetReference(int _iReferenceIndex) const
{
    if (!m_aoReferences.m_fn_bIsValid(_iReferenceIndex))
    {
        VZ_REPORT("_iReferenceIndex<m_iNumReferences", "no such Reference");
        return nullptr;
    }
    return m_aoReferences.m_fn_poGet(_iReferenceIndex);
}

int Msh_CInstanceGroup::AddReference(const char* _szName)
{
    auto poReference = std::make_unique<Msh_CReference>(m_poScene);
    poReference->SetName(_szName);
    return m_aoReferences.m_fn_iAdd(std::move(poReference));
}

int Msh_CInstanceGroup::FindReference(const char* _szName) const
{
    if (!VZ_CHECK(_szName != nullptr, "null name"))
        return -1;
    return fnFindByName(m_aoReferences, _szName);
}

void Msh_CInstanceGroup::ReserveReferences(int _iCount)
{
    m_aoReferences.m_fn_vReserve(_iCount);
}

Msh_CInstanceSector* Msh_CInstanceGroup::GetSector(int _iSectorIndex) const
{
    if (!m_aoSectors.m_fn_bIsValid(_iSectorIndex))
    {
        VZ_REPORT("_iSectorIndex<m_iNumSector",
                  Basic_fnFormat("sector out of range %d<%d", _iSectorIndex, m_aoSectors.m_fn_iGetCount()));
        return nullptr;
    }
    return m_aoSectors.m_fn_poGet(_iSectorIndex);
}

int Msh_CInstanceGroup::AddSector(const char* _szName)
{
    auto poSector = std::make_unique<Msh_CInstanceSector>(m_poScene, this);
    poSector->SetName(_szName);
    return m_aoSectors.m_fn_iAdd(std::move(poSector));
}

int Msh_CInstanceGroup::FindSector(const char* _szName) const
{
    if (!VZ_CHECK(_szName != nullptr, "null name"))
        return -1;
    return fnFindByName(m_aoSectors, _szName);
}

void Msh_CInstanceGroup::ReserveSectors(int _iCount)
{
    m_aoSectors.m_fn_vReserve(_iCount);
}

void Msh_CInstanceGroup::m_fn_vCarryMaterials(Msh_Scene& _roSource)
{
    Msh_Scene& roScene = *m_poScene;
    // Per source index, the index here; -1 until mapped.
    std::vector<int> vecTextures(static_cast<std::size_t>(_roSource.GetNumTextures()), -1);
    std::vector<int> vecMaterials(static_cast<std::size_t>(_roSource.GetNumMaterials()), -1);
    const auto fnMapTexture = [&](int _iSource) {
        if (_iSource < 0 || _iSource >= _roSource.GetNumTextures())
            return -1;
        if (vecTextures[_iSource] == -1)
        {
            Msh_Texture* poSource = _roSource.GetTexture(_iSource);
            int iTexture = poSource->GetName() != nullptr ? roScene.FindTexture(poSource->GetName()) : -1;
            if (iTexture == -1)
            {
                iTexture = roScene.AddTexture(poSource->GetName(), poSource->GetTag());
                roScene.GetTexture(iTexture)->CopyFrom(*poSource);
            }
            vecTextures[_iSource] = iTexture;
        }
        return vecTextures[_iSource];
    };
    const auto fnMapMaterial = [&](int _iSource) {
        const Msh_Material* poSource = _roSource.GetMaterial(_iSource);
        for (int iStage = 0; iStage < poSource->GetNumStages(); ++iStage)
            fnMapTexture(poSource->GetStage(iStage)->GetTexture());
        if (vecMaterials[_iSource] == -1)
        {
            int iMaterial = poSource->GetName() != nullptr ? roScene.FindMaterial(poSource->GetName()) : -1;
            if (iMaterial == -1)
            {
                iMaterial = roScene.AddMaterial(poSource->GetName());
                Msh_Material* poMaterial = roScene.GetMaterial(iMaterial);
                poMaterial->CopyFrom(*poSource);
                for (int iStage = 0; iStage < poMaterial->GetNumStages(); ++iStage)
                {
                    Msh_CMaterialStage* poStage = poMaterial->GetStage(iStage);
                    poStage->SetTexture(fnMapTexture(poStage->GetTexture()));
                }
            }
            vecMaterials[_iSource] = iMaterial;
        }
        return vecMaterials[_iSource];
    };
    // Two references to one animation map its materials once.
    std::set<const Msh_CAnimation*> setDone;
    for (const auto& poReference : m_aoReferences)
    {
        Msh_CAnimation* poAnimation = poReference->GetAnimation();
        if (poAnimation == nullptr || !setDone.insert(poAnimation).second)
            continue;
        for (int iLod = 0; iLod < poAnimation->GetNumLods(); ++iLod)
        {
            const Msh_CAnimationLod* poLod = poAnimation->GetLod(iLod);
            for (int iModule = 0; iModule < poLod->GetNumModules(); ++iModule)
            {
                Msh_CModule* poModule = poLod->GetModule(iModule);
                if (poModule->GetNumMesh() == 0)
                    continue;
                for (int e = 0; e < poModule->GetNumElements(); ++e)
                {
                    const int iSource = poModule->GetMaterial(e);
                    if (iSource >= 0 && iSource < _roSource.GetNumMaterials())
                        poModule->SetMaterial(e, fnMapMaterial(iSource), 1);
                }
            }
        }
    }
}

void Msh_CInstanceGroup::m_fn_vBuildSector(Msh_CInstanceSector& _roSector, const Msh_CLight* _poLight)
{
    Msh_Scene& roScene = *m_poScene;
    const int iAnimation = roScene.AddAnimation(_roSector.GetName());
    _roSector.SetAnimationIndex(iAnimation);
    Msh_CAnimationInstance* poShown = roScene.GetAnimationInstance(roScene.AddAnimationInstance());
    poShown->SetAnimationIndex(iAnimation);
    Msh_CAnimation* poAnimation = roScene.GetAnimation(iAnimation);

    // The levels come down by the scene's first level, as far as the sector's highest; those
    // left below 0 take no part.
    std::vector<Msh_CInstance*> vecInstances;
    for (int i = 0; i < _roSector.GetNumInstances(); ++i)
        if (Msh_CInstance* poInstance = m_aoInstances.m_fn_poGet(_roSector.GetInstance(i)))
            vecInstances.push_back(poInstance);
    int iHighest = 0;
    for (const Msh_CInstance* poInstance : vecInstances)
        iHighest = std::max(iHighest, poInstance->GetLevel());
    const int iShift = std::max(0, std::min(roScene.m_iFirstLod, iHighest));
    std::erase_if(vecInstances, [iShift](Msh_CInstance* _poInstance) {
        _poInstance->SetLevel(_poInstance->GetLevel() - iShift);
        return _poInstance->GetLevel() < 0;
    });

    const auto fnSourceOf = [this](const Msh_CInstance* _poInstance) -> const Msh_CAnimation* {
        const int iReference = _poInstance->GetReferenceIndex();
        return m_aoReferences.m_fn_bIsValid(iReference) ? m_aoReferences.m_fn_poGet(iReference)->GetAnimation() : nullptr;
    };
    for (const Msh_CInstance* poInstance : vecInstances)
        poAnimation->AddLodCounts(fnSourceOf(poInstance), poInstance->GetLevel());
    poAnimation->PrepareMergedLods();
    for (Msh_CInstance* poInstance : vecInstances)
        poInstance->AppendToSector(this, &_roSector, _poLight);
    if (poAnimation->GetNumLods() == 0)
        VZ_REPORT("poAnimation->GetNumLods()>0", "pb with lod in lattice");
    poAnimation->SortElements();
    poAnimation->ComputeBoundingBoxes();
    poAnimation->Compress(g_iPackedXYZPrecision, g_iPackedUVPrecision, g_iPackedColorBits);
    roScene.StepProgress();
}

void Msh_CInstanceGroup::Build(const char* _szDirectory, const Msh_CLight* _poLight)
{
    Msh_Scene& roScene = *m_poScene;
    // The source: the group's file in a scene of its own, or the group's scene.
    std::unique_ptr<Msh_Scene> poFileScene;
    if (GetFileName() != nullptr)
    {
        const char* szRefused = nullptr;
        if (roScene.IsLoadingFile(GetFileName(), _szDirectory))
            szRefused = "group file %s is already being loaded: its group is skipped";
        else if (roScene.GetLoadingDepth() >= g_iMaxGroupFileDepth)
            szRefused = "group file %s is nested too deep: its group is skipped";
        C_File_EError eResult = C_File_eError_OPEN;
        if (szRefused != nullptr)
            VZ_REPORT("!bLoading", Basic_fnFormat(szRefused, GetFileName()));
        else
        {
            poFileScene = std::make_unique<Msh_Scene>(roScene.GetMemoryBlock());
            poFileScene->SetLoadingParent(&roScene);
            eResult = poFileScene->Load(GetFileName(), _szDirectory);
            if (eResult != C_File_eError_OK)
                VZ_REPORT("eResult==C_File_eError_OK",
                          Basic_fnFormat("dir:%s file:%s not found", fnNameOf(_szDirectory), GetFileName()));
        }
        if (eResult != C_File_eError_OK)
        {
            // The observer still sees the sectors go by.
            for (int i = 0; i < GetNumSectors(); ++i)
                roScene.StepProgress();
            return;
        }
    }
    Msh_Scene& roSource = poFileScene != nullptr ? *poFileScene : roScene;

    for (const auto& poReference : m_aoReferences)
    {
        const int iAnimation = poReference->GetName() != nullptr ? roSource.FindAnimationByName(poReference->GetName()) : -1;
        if (iAnimation == -1)
            VZ_REPORT("iAnimationIndex!=-1", Basic_fnFormat("could not resolve reference %s", fnNameOf(poReference->GetName())));
        poReference->SetAnimation(iAnimation != -1 ? roSource.GetAnimation(iAnimation) : nullptr);
    }
    if (poFileScene != nullptr)
        m_fn_vCarryMaterials(*poFileScene);

    for (const auto& poSector : m_aoSectors)
        m_fn_vBuildSector(*poSector, _poLight);

    // Crowds are thinned by the people density; one draw per instance whatever its type.
    const int iSkipBelow = fnEndsWith(roSource.GetFileName(), MSH_CROWD_FILE_TAIL)
                               ? static_cast<int>((1.0f - g_fPeopleDensity) * 10.0f)
                               : 0;
    for (const auto& poInstance : m_aoInstances)
        if (Basic_fnRand() % 10 >= iSkipBelow)
            poInstance->Instantiate(this, _poLight);

    for (const auto& poReference : m_aoReferences)
        poReference->SetAnimation(nullptr);
}

void Msh_CInstanceGroup::Copy(const Msh_CInstanceGroup& _roOther, const Msh_Scene& /*_roOtherScene*/)
{
    if (GetFileName() == nullptr && _roOther.GetFileName() != nullptr)
        SetFileName(_roOther.GetFileName());
    // The copied instances go after this group's own: the copied sectors' indices follow them.
    const int iOffset = GetNumInstances();
    for (const auto& poOther : _roOther.m_aoSectors)
    {
        if (poOther->GetName() != nullptr && FindSector(poOther->GetName()) != -1)
            continue;
        Msh_CInstanceSector* poSector = m_aoSectors.m_fn_poGet(AddSector(poOther->GetName()));
        poSector->CopyFrom(*poOther);
        poSector->OffsetInstances(iOffset);
    }
    for (const auto& poOther : _roOther.m_aoReferences)
        if (poOther->GetName() != nullptr && FindReference(poOther->GetName()) == -1)
            AddReference(poOther->GetName());
    ReserveInstances(GetNumInstances() + _roOther.GetNumInstances());
    for (const auto& poOther : _roOther.m_aoInstances)
        m_aoInstances.m_fn_poGet(AddInstance())->Copy(*poOther, _roOther);
}

void Msh_CInstanceGroup::m_fn_vLoadSectors(Chk_CLoad& _roLoad)
{
    Msh_fnReadChunkArray(
        _roLoad, "instance sectors", [&](int _iCount) { ReserveSectors(GetNumSectors() + _iCount); },
        [&](int) {
            Msh_CInstanceSector* poSector = m_aoSectors.m_fn_poGet(AddSector(_roLoad.szGetCurrentChunkDesc()));
            Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
                if (_uiId != g_uiSectorInstancesChunk)
                    return;
                int iCount = 0;
                if (!Msh_fnOpenCountedArray(_roLoad, 4, &iCount, "sector instances"))
                    return;
                poSector->ReserveInstances(iCount);
                for (int i = 0; i < iCount; ++i)
                    poSector->AddInstance(Msh_fnReadInt(_roLoad));
                _roLoad.vCloseArray();
            });
        });
}

void Msh_CInstanceGroup::m_fn_vLoadReferences(Chk_CLoad& _roLoad)
{
    Msh_fnReadChunkArray(
        _roLoad, "instance references", [&](int _iCount) { ReserveReferences(GetNumReferences() + _iCount); },
        [&](int) {
            auto poReference = std::make_unique<Msh_CReference>(m_poScene);
            if (_roLoad.szGetCurrentChunkDesc() != nullptr)
                poReference->SetName(_roLoad.szGetCurrentChunkDesc());
            m_aoReferences.m_fn_iAdd(std::move(poReference));
        });
}

void Msh_CInstanceGroup::m_fn_vLoadInstances(Chk_CLoad& _roLoad)
{
    Msh_fnReadChunkArray(
        _roLoad, "instances", [&](int _iCount) { ReserveInstances(GetNumInstances() + _iCount); },
        [&](int) { m_aoInstances.m_fn_poGet(AddInstance())->Load(_roLoad); });
}

void Msh_CInstanceGroup::Load(Chk_CLoad& _roLoad)
{
    Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
        switch (_uiId)
        {
        case g_uiSectorsChunk: m_fn_vLoadSectors(_roLoad); break;
        case g_uiReferencesChunk: m_fn_vLoadReferences(_roLoad); break;
        case g_uiInstancesChunk: m_fn_vLoadInstances(_roLoad); break;
        default: break;
        }
    });
    // Indices the file holds must name what it holds.
    for (int i = 0; i < GetNumInstances(); ++i)
    {
        Msh_CInstance* poInstance = m_aoInstances.m_fn_poGet(i);
        if (poInstance->GetLevel() > g_iMaxInstanceLevel)
        {
            VZ_REPORT("m_iLevel<32", Basic_fnFormat("instance %d stands for level %d: it is skipped", i,
                                                    poInstance->GetLevel()));
            poInstance->SetLevel(-1);
        }
        const int iReference = poInstance->GetReferenceIndex();
        if (iReference < -1 || iReference >= GetNumReferences())
        {
            VZ_REPORT("m_iReferenceIndex<m_iNumReferences",
                      Basic_fnFormat("instance %d refers to reference %d of %d: it is skipped", i, iReference,
                                     GetNumReferences()));
            poInstance->SetReferenceIndex(-1);
        }
    }
    for (const auto& poSector : m_aoSectors)
        poSector->DropInstancesBeyond(GetNumInstances());
}

void Msh_CInstanceGroup::Save(Chk_CSave& _roSave) const
{
    if (GetNumSectors() > 0)
    {
        _roSave.vOpenChunk(g_uiSectorsChunk);
        _roSave.vOpenArray(static_cast<unsigned int>(GetNumSectors()));
        for (const auto& poSector : m_aoSectors)
        {
            _roSave.vOpenChunk(g_uiNamedChunk, poSector->GetName());
            if (poSector->GetNumInstances() > 0)
            {
                _roSave.vOpenChunk(g_uiSectorInstancesChunk);
                _roSave.vOpenArray(static_cast<unsigned int>(poSector->GetNumInstances()));
                for (int i = 0; i < poSector->GetNumInstances(); ++i)
                    Msh_fnWriteInt(_roSave, poSector->GetInstance(i));
                _roSave.vCloseArray();
                _roSave.vCloseChunk(g_uiSectorInstancesChunk);
            }
            _roSave.vCloseChunk(g_uiNamedChunk);
        }
        _roSave.vCloseArray();
        _roSave.vCloseChunk(g_uiSectorsChunk);
    }
    if (GetNumReferences() > 0)
    {
        _roSave.vOpenChunk(g_uiReferencesChunk);
        _roSave.vOpenArray(static_cast<unsigned int>(GetNumReferences()));
        for (const auto& poReference : m_aoReferences)
            Msh_fnWriteEmptyChunk(_roSave, g_uiNamedChunk, poReference->GetName());
        _roSave.vCloseArray();
        _roSave.vCloseChunk(g_uiReferencesChunk);
    }
    if (GetNumInstances() > 0)
    {
        _roSave.vOpenChunk(g_uiInstancesChunk);
        _roSave.vOpenArray(static_cast<unsigned int>(GetNumInstances()));
        for (const auto& poInstance : m_aoInstances)
        {
            _roSave.vOpenChunk(g_uiInstanceChunk);
            poInstance->Save(_roSave);
            _roSave.vCloseChunk(g_uiInstanceChunk);
        }
        _roSave.vCloseArray();
        _roSave.vCloseChunk(g_uiInstancesChunk);
    }
}

void Msh_CInstanceGroup::Release()
{
    m_oFileName.m_fn_vClear();
    m_aoInstances.m_fn_vClear();
    m_aoReferences.m_fn_vClear();
    m_aoSectors.m_fn_vClear();
}
