// Levels of detail of animations: their modules, box, copies and stored form.
#include "mesh/AnimationLod.h"

#include "mesh/MeshChunk.h"
#include "mesh/Module.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkSave.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Chunk ids of the level payload.
constexpr unsigned int g_uiLevelChunk = 193;
constexpr unsigned int g_uiFrameRateChunk = 194;
constexpr unsigned int g_uiBoxChunk = 195;
// Load still accepts this chunk, but Save does not write it; the frame count goes out in chunk
// 198.
constexpr unsigned int g_uiOldPositionsChunk = 196;
constexpr unsigned int g_uiModulesChunk = 197;
constexpr unsigned int g_uiFramesChunk = 198;
// Save opens one per module with the module's name as description, and Load names the new module
// from that description.
constexpr unsigned int g_uiModuleChunk = 208;
// One matrix is 16 floats of 4 bytes.
constexpr unsigned int g_uiMatrixBytes = 64;

} // namespace

Msh_CAnimationLod::Msh_CAnimationLod(Msh_Scene* _poScene) : m_poScene(_poScene) {}

// Defaulted here and not in the header, because the header only forward-declares Msh_CModule and
// deleting the owned modules needs the complete type.
Msh_CAnimationLod::~Msh_CAnimationLod() = default;

Msh_CModule* Msh_CAnimationLod::GetModule(int _iModuleIndex) const
{
    if (!m_aoModules.m_fn_bIsValid(_iModuleIndex))
    {
        VZ_REPORT("_iModuleIndex<m_iNumModules",
                  Basic_fnFormat("module %d:%d does not exist", _iModuleIndex, GetNumModules()));
        return nullptr;
    }
    return m_aoModules.m_fn_poGet(_iModuleIndex);
}

void Msh_CAnimationLod::ReserveModules(int _iNumModules)
{
    m_aoModules.m_fn_vReserve(_iNumModules);
}

// The array takes ownership of the module. Names are not checked for duplicates, so two modules of
// a level can share one.
int Msh_CAnimationLod::AddModule(const char* _szName)
{
    auto poModule = std::make_unique<Msh_CModule>(m_poScene);
    poModule->SetName(_szName);
    return m_aoModules.m_fn_iAdd(std::move(poModule));
}

// Compares in index order, so of modules named alike the lowest index wins. A null argument
// matches nothing, not even a module without a name.
int Msh_CAnimationLod::FindModule(const char* _szName) const
{
    for (int i = 0; i < GetNumModules(); ++i)
    {
        const char* szName = m_aoModules.m_fn_poGet(i)->GetName();
        if (szName != nullptr && _szName != nullptr && std::strcmp(szName, _szName) == 0)
            return i;
    }
    return -1;
}

void Msh_CAnimationLod::SetBoundingBox(const float* _afMin, const float* _afMax)
{
    for (int k = 0; k < 3; ++k)
    {
        m_afMin[k] = _afMin[k];
        m_afMax[k] = _afMax[k];
    }
}

// The first module seeds the box and the later ones widen it. Starting from the stored zeros
// instead would pull the origin in: modules spanning 2 to 5 and 4 to 9 on an axis give 2 to 9, not
// 0 to 9. A level without modules keeps the box it had.
void Msh_CAnimationLod::ComputeBoundingBox()
{
    bool bFirst = true;
    for (const auto& poModule : m_aoModules)
    {
        poModule->ComputeBoundingBox();
        for (int k = 0; k < 3; ++k)
        {
            m_afMin[k] = bFirst ? poModule->GetMin()[k] : std::min(m_afMin[k], poModule->GetMin()[k]);
            m_afMax[k] = bFirst ? poModule->GetMax()[k] : std::max(m_afMax[k], poModule->GetMax()[k]);
        }
        bFirst = false;
    }
}

void Msh_CAnimationLod::Prelight(const Msh_CLight& _roLight)
{
    for (const auto& poModule : m_aoModules)
        poModule->Prelight(_roLight);
}

void Msh_CAnimationLod::RemoveNormals()
{
    for (const auto& poModule : m_aoModules)
        poModule->RemoveNormals();
}

void Msh_CAnimationLod::Compress(int _iXYZPrecision, int _iUVPrecision, int _iColorBits)
{
    for (const auto& poModule : m_aoModules)
        poModule->Compress(_iXYZPrecision, _iUVPrecision, _iColorBits);
}

void Msh_CAnimationLod::DecompressAll()
{
    for (const auto& poModule : m_aoModules)
        poModule->DecompressAll();
}

// The largest single size, not the sum: modules of 300, 1200 and 800 give 1200. Without modules
// the result is 0.
int Msh_CAnimationLod::GetMaxDecompressedSize() const
{
    int iMax = 0;
    for (const auto& poModule : m_aoModules)
        iMax = std::max(iMax, poModule->GetMaxDecompressedSize());
    return iMax;
}

// Modules are appended to those already here, while frame count, rate, box and level are
// overwritten. To get an exact copy in a level that already has modules, call Release first.
void Msh_CAnimationLod::Copy(const Msh_CAnimationLod& _roOther)
{
    ReserveModules(GetNumModules() + _roOther.GetNumModules());
    for (const auto& poOther : _roOther.m_aoModules)
        m_aoModules.m_fn_poGet(AddModule(poOther->GetName()))->Copy(*poOther);
    // Going through the setter brings both copies of the frame count to the same value, even if
    // IncrementNumFrames had moved the other level's first copy ahead.
    SetNumFrames(_roOther.m_iNumFrames);
    m_fFrameRate = _roOther.m_fFrameRate;
    SetBoundingBox(_roOther.m_afMin, _roOther.m_afMax);
    m_iLevel = _roOther.m_iLevel;
}

// The frame count comes from the level as it stands now, so set it before this call; a later
// SetNumFrames on the level does not reach the module.
void Msh_CAnimationLod::AddAxisModule(const Msh_CModule& _roSource, int _iMaterial)
{
    Msh_CModule* poAxis = m_aoModules.m_fn_poGet(AddModule("axis"));
    poAxis->SetFrameType(Msh_EFrameType_MATRIX);
    poAxis->SetNumFrames(m_iNumFrames);
    poAxis->Append(_roSource);
    // The elements come from Append, so the material can be set only after it; this replaces
    // whatever the source's elements were drawn with.
    for (int e = 0; e < poAxis->GetNumElements(); ++e)
        poAxis->SetMaterial(e, _iMaterial, 1);
    poAxis->InitFrames();
}

// Level, frame count, rate and box keep their values; only the modules go, and pointers got from
// GetModule end with them.
void Msh_CAnimationLod::Release()
{
    m_aoModules.m_fn_vClear();
}

// Children are handled in stored order, and modules are sized by the frame count known when they
// are met. A count, from chunk 198 or from the older positions, therefore has to come before chunk
// 197. Children that are absent leave their fields unchanged.
void Msh_CAnimationLod::Load(Chk_CLoad& _roLoad, float* _afAnimationMatrix)
{
    // Set after the first module has loaded; from then on chunk 198 may only repeat the count in
    // use.
    bool bModulesRead = false;
    Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
        switch (_uiId)
        {
        case g_uiLevelChunk: m_iLevel = Msh_fnReadInt(_roLoad); break;
        case g_uiFrameRateChunk: m_fFrameRate = Msh_fnReadFloat(_roLoad); break;
        case g_uiBoxChunk:
            Msh_fnReadFloats(_roLoad, m_afMin, 3);
            Msh_fnReadFloats(_roLoad, m_afMax, 3);
            break;
        case g_uiFramesChunk:
        {
            // With modules already loaded at 30 frames, a further count of 30 is accepted and 31
            // is refused. A negative count is refused at any point.
            const std::int32_t iNumFrames = Msh_fnReadInt(_roLoad);
            // The modules read so far took the frame count that stood before.
            if (iNumFrames < 0 || (bModulesRead && iNumFrames != m_iNumFrames))
                Msh_fnRefuse(_roLoad, "198 before 197",
                             Basic_fnFormat("level of detail: frame count %d after its modules", iNumFrames));
            else
                SetNumFrames(iNumFrames);
            break;
        }
        case g_uiOldPositionsChunk:
        {
            int iCount = 0;
            // Each position is three floats, 12 bytes. If the array cannot be opened, frame count
            // and matrix stay as they were.
            if (!Msh_fnOpenCountedArray(_roLoad, 12, &iCount, "level positions"))
                break;
            // The number of positions is the number of frames: 40 positions give a level of 40
            // frames.
            SetNumFrames(iCount);
            // The first position places the animation; the others are dropped (closing the chunk
            // skips them and the array's end).
            if (iCount > 0)
                Msh_fnReadFloats(_roLoad, _afAnimationMatrix + 12, 3);
            else
                _roLoad.vCloseArray();
            break;
        }
        case g_uiModulesChunk:
            // The count callback checks the size before any room is made: 10 modules of 100 frames
            // need at least 10 * 100 * 64 = 64000 bytes left in the chunk. The cast comes first,
            // so the product is formed in 64 bits and does not wrap at 32.
            Msh_fnReadChunkArray(
                _roLoad, "modules",
                [&](int _iCount) {
                    // Each module holds a matrix per frame: room for them all is made only when
                    // the modules' bytes can hold them.
                    if (static_cast<unsigned long long>(_iCount) * m_iNumFrames * g_uiMatrixBytes >
                        _roLoad.m_fn_uiChunkLeft())
                        Msh_fnRefuse(_roLoad, "m_iNumFrames*64<=uiChunkLeft",
                                     Basic_fnFormat("level of detail: %d modules of %d frames beyond their chunk",
                                                    _iCount, m_iNumFrames));
                    else
                        ReserveModules(GetNumModules() + _iCount);
                },
                [&](int) {
                    // Once the loader has counted an error, the remaining elements add no modules.
                    if (_roLoad.miErrorCount != 0)
                        return;
                    Msh_CModule* poModule = m_aoModules.m_fn_poGet(AddModule(_roLoad.szGetCurrentChunkDesc()));
                    // The count must be in place before the module loads, since its payload holds
                    // data per frame.
                    poModule->SetNumFrames(m_iNumFrames);
                    poModule->Load(_roLoad);
                    bModulesRead = true;
                });
            break;
        default: break;
        }
    });
}

// The frame count goes out before the modules because Load needs it to size them; keep that order
// when adding chunks.
void Msh_CAnimationLod::Save(Chk_CSave& _roSave) const
{
    Msh_fnWriteIntChunk(_roSave, g_uiLevelChunk, m_iLevel);
    Msh_fnWriteFloatsChunk(_roSave, g_uiFrameRateChunk, &m_fFrameRate, 1);
    // Minimum first, then maximum, the order in which Load reads the two halves back.
    const float afBox[6] = {m_afMin[0], m_afMin[1], m_afMin[2], m_afMax[0], m_afMax[1], m_afMax[2]};
    Msh_fnWriteFloatsChunk(_roSave, g_uiBoxChunk, afBox, 6);
    Msh_fnWriteIntChunk(_roSave, g_uiFramesChunk, m_iNumFrames);
    _roSave.vOpenChunk(g_uiModulesChunk);
    // The announced count and the loop below both come from m_aoModules, so the array holds as
    // many chunks as it promises.
    _roSave.vOpenArray(static_cast<unsigned int>(GetNumModules()));
    for (const auto& poModule : m_aoModules)
    {
        _roSave.vOpenChunk(g_uiModuleChunk, poModule->GetName());
        poModule->Save(_roSave);
        _roSave.vCloseChunk(g_uiModuleChunk);
    }
    _roSave.vCloseArray();
    _roSave.vCloseChunk(g_uiModulesChunk);
}

// Modules are compared by position, so the same modules in another order are unequal. Floats must
// match exactly, with no tolerance. The scene and the second copy of the frame count are left out.
bool Msh_CAnimationLod::operator==(const Msh_CAnimationLod& _roOther) const
{
    if (GetNumModules() != _roOther.GetNumModules() || m_iLevel != _roOther.m_iLevel ||
        m_iNumFrames != _roOther.m_iNumFrames || m_fFrameRate != _roOther.m_fFrameRate ||
        !std::equal(m_afMin, m_afMin + 3, _roOther.m_afMin) || !std::equal(m_afMax, m_afMax + 3, _roOther.m_afMax))
        return false;
    for (int i = 0; i < GetNumModules(); ++i)
        if (!(*m_aoModules.m_fn_poGet(i) == *_roOther.m_aoModules.m_fn_poGet(i)))
            return false;
    return true;
}
