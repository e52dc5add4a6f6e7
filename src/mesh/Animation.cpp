// Animations: their levels of detail, attributes, copies, merges and stored form.
#include "mesh/Animation.h"

#include "mesh/AnimationLod.h"
#include "mesh/MeshChunk.h"
#include "mesh/Module.h"
#include "mesh/Scene.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkSave.h"

#include <algorithm>
#include <memory>

namespace {

// Chunk ids of the animation payload.
constexpr unsigned int g_uiLodsChunk = 177;
constexpr unsigned int g_uiAttributesChunk = 178;
constexpr unsigned int g_uiDurationChunk = 179;
constexpr unsigned int g_uiMatrixChunk = 181;
// Wraps one level of detail inside the array of the lods chunk.
constexpr unsigned int g_uiLodChunk = 192;

} // namespace

Msh_CAnimation::Msh_CAnimation(Msh_Scene* _poScene) : m_poScene(_poScene), m_oAttributes(_poScene) {}

Msh_CAnimation::~Msh_CAnimation() = default;

void Msh_CAnimation::SetName(const char* _szName)
{
    // A null name leaves the old one in place, so copying from an unnamed animation does not erase
    // this one's name.
    if (_szName != nullptr)
        m_oName.m_fn_vSet(_szName);
}

void Msh_CAnimation::SetMatrix(const float* _afMatrix)
{
    std::copy_n(_afMatrix, 16, m_afMatrix);
}

void Msh_CAnimation::ReserveLods(int _iNumLods)
{
    m_aoLods.m_fn_vReserve(_iNumLods);
}

int Msh_CAnimation::AddLod(int _iLevel)
{
    auto poLod = std::make_unique<Msh_CAnimationLod>(m_poScene);
    poLod->SetLevel(_iLevel);
    return m_aoLods.m_fn_iAdd(std::move(poLod));
}

int Msh_CAnimation::FindLod(int _iLevel) const
{
    // With two entries of the same level, the one with the lower index is found.
    for (int i = 0; i < GetNumLods(); ++i)
        if (m_aoLods.m_fn_poGet(i)->GetLevel() == _iLevel)
            return i;
    return -1;
}

void Msh_CAnimation::SortLods()
{
    Msh_TItemArray<Msh_CAnimationLod> aoSorted;
    // The sorted array replaces the member at the end, so the capacity reserved earlier is carried
    // over.
    aoSorted.m_fn_vReserve(m_aoLods.m_fn_iGetCapacity());
    std::vector<std::unique_ptr<Msh_CAnimationLod>> vecLods;
    // Detaching from the end empties the array without shifting the entries still in it, but
    // collects them backwards.
    while (GetNumLods() > 0)
        vecLods.push_back(m_aoLods.m_fn_poDetach(GetNumLods() - 1));
    // Restores the original order before the stable sort, so that entries of equal level keep
    // their places relative to each other. Levels 2a, 0, 2b are collected as 2b, 0, 2a, turned
    // back to 2a, 0, 2b and sorted to 0, 2a, 2b.
    std::reverse(vecLods.begin(), vecLods.end());
    std::stable_sort(vecLods.begin(), vecLods.end(),
                     [](const auto& _poA, const auto& _poB) { return _poA->GetLevel() < _poB->GetLevel(); });
    for (auto& poLod : vecLods)
        aoSorted.m_fn_iAdd(std::move(poLod));
    m_aoLods = std::move(aoSorted);
}

void Msh_CAnimation::Copy(const Msh_CAnimation& _roOther)
{
    SetName(_roOther.GetName());
    m_fDuration = _roOther.m_fDuration;
    m_oAttributes.CopyFrom(_roOther.m_oAttributes);
    SetMatrix(_roOther.m_afMatrix);
    // Levels are added to the existing ones, unlike the duration and matrix, which are
    // overwritten: 2 levels plus 3 copied make 5. The source must be another animation, since its
    // levels are walked while this array grows.
    ReserveLods(GetNumLods() + _roOther.GetNumLods());
    for (const auto& poOther : _roOther.m_aoLods)
        m_aoLods.m_fn_poGet(AddLod(poOther->GetLevel()))->Copy(*poOther);
}

void Msh_CAnimation::Load(Chk_CLoad& _roLoad)
{
    Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
        switch (_uiId)
        {
        case g_uiDurationChunk: m_fDuration = Msh_fnReadFloat(_roLoad); break;
        // The levels receive this matrix as they load, so its chunk has to come before the lods
        // chunk; otherwise they would get the matrix held before.
        case g_uiMatrixChunk: Msh_fnReadFloats(_roLoad, m_afMatrix, 16); break;
        case g_uiAttributesChunk: m_oAttributes.Read(_roLoad, true); break;
        case g_uiLodsChunk: m_fn_vLoadLods(_roLoad); break;
        default: break;
        }
    });
}

void Msh_CAnimation::m_fn_vLoadLods(Chk_CLoad& _roLoad)
{
    // Set by the count callback and read by the item callback. With 4 stored levels and a first
    // level of 2, entries 0 and 1 are skipped; with a first level of 9 the limit is 3, so entry 3
    // is still read. An empty array gives 0.
    int iSkipped = 0;
    Msh_fnReadChunkArray(
        _roLoad, "levels of detail",
        [&](int _iCount) {
            // Levels below the scene's first are left unread; the last is always read.
            iSkipped = std::clamp(std::min(m_poScene->m_iFirstLod, _iCount - 1), 0, _iCount);
            ReserveLods(GetNumLods() + _iCount - iSkipped);
        },
        [&](int i) {
            // Level 0 is only a starting value for the new entry, which then loads its own
            // payload.
            if (i >= iSkipped)
                m_aoLods.m_fn_poGet(AddLod(0))->Load(_roLoad, m_afMatrix);
        });
    // Having no level is reported only if the loader has counted no error, so a failed read does
    // not bring a second report about its result.
    if (GetNumLods() == 0 && _roLoad.miErrorCount == 0)
        VZ_REPORT("m_iNumLods>0", Basic_fnFormat("pb with lod in animation %s", GetName() != nullptr ? GetName() : ""));
}

void Msh_CAnimation::Save(Chk_CSave& _roSave) const
{
    Msh_fnWriteFloatsChunk(_roSave, g_uiDurationChunk, &m_fDuration, 1);
    // Written ahead of the lods chunk, because loading passes the matrix on to each level.
    Msh_fnWriteFloatsChunk(_roSave, g_uiMatrixChunk, m_afMatrix, 16);
    // The attributes chunk is left out when there are none; duration, matrix and the lods array
    // are written in every case.
    if (GetNumAttributes() > 0)
    {
        _roSave.vOpenChunk(g_uiAttributesChunk);
        m_oAttributes.Write(_roSave);
        _roSave.vCloseChunk(g_uiAttributesChunk);
    }
    _roSave.vOpenChunk(g_uiLodsChunk);
    _roSave.vOpenArray(static_cast<unsigned int>(GetNumLods()));
    for (const auto& poLod : m_aoLods)
    {
        _roSave.vOpenChunk(g_uiLodChunk);
        poLod->Save(_roSave);
        _roSave.vCloseChunk(g_uiLodChunk);
    }
    _roSave.vCloseArray();
    _roSave.vCloseChunk(g_uiLodsChunk);
}

void Msh_CAnimation::Release()
{
    // Duration and matrix are not reset and keep their last values.
    m_oAttributes.Clear();
    m_oName.m_fn_vClear();
    m_aoLods.m_fn_vClear();
}

void Msh_CAnimation::ComputeBoundingBoxes()
{
    for (const auto& poLod : m_aoLods)
        poLod->ComputeBoundingBox();
}

void Msh_CAnimation::ReleaseGeometryBuffers(int _bIgnoreBlending, int _bFreeFaces)
{
    for (const auto& poLod : m_aoLods)
        for (int i = 0; i < poLod->GetNumModules(); ++i)
            poLod->GetModule(i)->ReleaseGeometryBuffers(_bIgnoreBlending, _bFreeFaces);
}

void Msh_CAnimation::SortElements()
{
    for (const auto& poLod : m_aoLods)
        for (int i = 0; i < poLod->GetNumModules(); ++i)
            poLod->GetModule(i)->SortElementsByMaterial();
}

void Msh_CAnimation::Prelight(const Msh_CLight& _roLight)
{
    for (const auto& poLod : m_aoLods)
        poLod->Prelight(_roLight);
}

void Msh_CAnimation::RemoveNormals()
{
    for (const auto& poLod : m_aoLods)
        poLod->RemoveNormals();
}

void Msh_CAnimation::Compress(int _iXYZPrecision, int _iUVPrecision, int _iColorBits)
{
    for (const auto& poLod : m_aoLods)
        poLod->Compress(_iXYZPrecision, _iUVPrecision, _iColorBits);
}

void Msh_CAnimation::DecompressAll()
{
    for (const auto& poLod : m_aoLods)
        poLod->DecompressAll();
}

int Msh_CAnimation::GetMaxDecompressedSize() const
{
    // The largest single level counts, not the sum: sizes 300, 500 and 200 give 500. Without
    // levels the result is 0.
    int iMax = 0;
    for (const auto& poLod : m_aoLods)
        iMax = std::max(iMax, poLod->GetMaxDecompressedSize());
    return iMax;
}

void Msh_CAnimation::AddLodCounts(const Msh_CAnimation* _poOther, int _iIndex)
{
    // The counting step of a merge. It creates the target levels and adds up what each source
    // holds; PrepareMergedLods and then AppendAnimation work on the levels made here.
    if (_poOther == nullptr || _iIndex < 0)
        return;
    // Adds levels until the index exists: with 1 level and index 2, two more are made. Each gets
    // an AddModule call, since module 0 is the target of the merge.
    while (GetNumLods() <= _iIndex)
        m_aoLods.m_fn_poGet(AddLod(_iIndex))->AddModule(nullptr);
    // Just the first level of the source is counted, and all its modules add to the one target
    // module.
    const Msh_CAnimationLod* poOtherLod = _poOther->GetLod(0);
    Msh_CModule* poModule = m_aoLods.m_fn_poGet(_iIndex)->GetModule(0);
    if (poOtherLod == nullptr || poModule == nullptr)
        return;
    for (int i = 0; i < poOtherLod->GetNumModules(); ++i)
        poModule->AddCounts(*poOtherLod->GetModule(i));
}

void Msh_CAnimation::PrepareMergedLods()
{
    for (const auto& poLod : m_aoLods)
    {
        // Merged levels are set to a single frame, and module 0 is reset before anything is
        // appended to it. Run this once, after the counting and before the first append, not
        // between two appends.
        poLod->SetNumFrames(1);
        if (poLod->GetNumModules() > 0)
            poLod->GetModule(0)->ResetForAppend();
    }
}

void Msh_CAnimation::AppendAnimation(const Msh_CAnimation* _poOther, int _iIndex)
{
    if (_poOther == nullptr)
        return;
    // This check also guarantees that the source's level 0 exists, which is used below without a
    // null test.
    if (!VZ_CHECK(_poOther->GetNumLods() == 1, "expecting one lod"))
        return;
    // Unlike AddLodCounts, this step does not create levels: an index that was not counted before
    // is reported and nothing is appended.
    if (_iIndex < 0 || _iIndex >= GetNumLods())
    {
        VZ_REPORT("_iIndex<m_iNumLods", Basic_fnFormat("wrong lod %d/%d", _iIndex, GetNumLods()));
        return;
    }
    Msh_CModule* poModule = m_aoLods.m_fn_poGet(_iIndex)->GetModule(0);
    const Msh_CAnimationLod* poOtherLod = _poOther->GetLod(0);
    if (poModule == nullptr)
        return;
    // The source's modules go into the target one after the other in their own order, so a source
    // with 3 modules makes 3 appends to module 0.
    for (int i = 0; i < poOtherLod->GetNumModules(); ++i)
        poModule->Append(*poOtherLod->GetModule(i));
}

bool Msh_CAnimation::operator==(const Msh_CAnimation& _roOther) const
{
    // Floats are compared exactly, without tolerance, and the scene is not compared. Equal level
    // counts are needed before the loop below may index both arrays.
    if (!(m_oName == _roOther.m_oName) || m_fDuration != _roOther.m_fDuration ||
        !std::equal(m_afMatrix, m_afMatrix + 16, _roOther.m_afMatrix) || !(m_oAttributes == _roOther.m_oAttributes) ||
        GetNumLods() != _roOther.GetNumLods())
        return false;
    // Levels are matched by position, not by level number, so the same levels stored in another
    // order compare as different.
    for (int i = 0; i < GetNumLods(); ++i)
        if (!(*m_aoLods.m_fn_poGet(i) == *_roOther.m_aoLods.m_fn_poGet(i)))
            return false;
    return true;
}
