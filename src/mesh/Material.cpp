// Materials of mesh scenes and their stored form.
#include "mesh/Material.h"

#include "mesh/MeshChunk.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"

#include <algorithm>

namespace {

// Chunk ids of the material payload.
constexpr unsigned int g_uiBlendChunk = 49;
// Ids 51 and 52 belong to the older single-texture form: Read accepts them, Write does not produce
// them.
constexpr unsigned int g_uiOldTextureChunk = 51;
constexpr unsigned int g_uiOldWrapChunk = 52;
constexpr unsigned int g_uiStagesChunk = 53;
constexpr unsigned int g_uiStageChunk = 144;
constexpr unsigned int g_uiStageTextureChunk = 145;
constexpr unsigned int g_uiStageFlagsChunk = 146;
constexpr unsigned int g_uiStageArgumentsChunk = 147;
// The stage blend the older single-texture form draws with.
constexpr int g_iOldFormStageBlend = 4;

} // namespace

// The stages are initialised one by one, the first with 3 and the others with 4, so this list has
// to follow any change of the stage count.
Msh_Material::Msh_Material(Msh_Scene* _poScene)
    : m_poScene(_poScene), m_aoStages{Msh_CMaterialStage(3), Msh_CMaterialStage(4), Msh_CMaterialStage(4)}
{
}

void Msh_Material::SetName(const char* _szName)
{
    if (_szName == nullptr)
        return;
    // A second name is reported but still replaces the first.
    if (m_oName.m_fn_bIsSet())
        VZ_REPORT("m_szName==NULL", "reallocation");
    m_oName.m_fn_vSet(_szName);
}

void Msh_Material::SetNumStages(int _iNumStages)
{
    // Clamped without a report. This keeps the count within the array, which the loops in
    // CopyFrom, Write and the comparison rely on. Stages above a lowered count keep their
    // contents.
    m_iNumStages = std::clamp(_iNumStages, 0, MSH_NUM_MATERIAL_STAGES);
}

Msh_CMaterialStage* Msh_Material::GetStage(int _iStageIndex)
{
    // Shares the range check of the const version; casting the const away is valid because this
    // object is not const here.
    return const_cast<Msh_CMaterialStage*>(static_cast<const Msh_Material*>(this)->GetStage(_iStageIndex));
}

const Msh_CMaterialStage* Msh_Material::GetStage(int _iStageIndex) const
{
    // The limit is the array size, not the number of stages in use, so a stage can be filled
    // before SetNumStages counts it. A bad index yields the first stage and never null, so a write
    // through that pointer changes stage 0.
    if (_iStageIndex < 0 || _iStageIndex >= MSH_NUM_MATERIAL_STAGES)
    {
        VZ_REPORT("_iStageIndex<MSH_NUM_MATERIAL_STAGES", Basic_fnFormat("incorrect stage index %d\n", _iStageIndex));
        return &m_aoStages[0];
    }
    return &m_aoStages[_iStageIndex];
}

void Msh_Material::CopyFrom(const Msh_Material& _roOther)
{
    // The name and the scene are left alone. Only the stages in use are copied; those above the
    // count keep this material's old values.
    m_iNumStages = _roOther.m_iNumStages;
    m_iBlend = _roOther.m_iBlend;
    for (int i = 0; i < m_iNumStages; ++i)
        m_aoStages[i].CopyFrom(_roOther.m_aoStages[i]);
}

void Msh_Material::Read(Chk_CLoad& _roLoad)
{
    Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
        switch (_uiId)
        {
        case g_uiBlendChunk: m_iBlend = Msh_fnReadInt(_roLoad); break;
        case g_uiOldTextureChunk:
            // The older form describes one texture, so it is turned into a single stage with its
            // blend set explicitly. The rest of the code then deals with stages only.
            m_aoStages[0].SetTexture(Msh_fnReadInt(_roLoad));
            m_aoStages[0].SetBlend(g_iOldFormStageBlend);
            m_iNumStages = 1;
            break;
        case g_uiOldWrapChunk:
        {
            const std::int32_t iWrap = Msh_fnReadInt(_roLoad);
            // Bit 0 is the first wrap argument and bit 1 the second: a stored 2 gives (0, 1), a
            // stored 3 gives (1, 1). The stage count is left to the texture chunk.
            m_aoStages[0].SetWrap(iWrap & 1, (iWrap >> 1) & 1);
            break;
        }
        case g_uiStagesChunk: m_fn_vReadStages(_roLoad); break;
        default: break;
        }
    });
}

void Msh_Material::m_fn_vReadStages(Chk_CLoad& _roLoad)
{
    // The count passes through SetNumStages and is clamped there, but the second callback can
    // still be given a stage index beyond the array, so it checks for itself.
    Msh_fnReadChunkArray(
        _roLoad, "material stages", [&](int _iCount) { SetNumStages(_iCount); },
        [&](int _iStage) {
            // Stages past the third are reported and left unread.
            if (_iStage >= MSH_NUM_MATERIAL_STAGES)
            {
                VZ_REPORT("_iStageIndex<MSH_NUM_MATERIAL_STAGES", Basic_fnFormat("incorrect stage index %d\n", _iStage));
                return;
            }
            Msh_CMaterialStage& roStage = m_aoStages[_iStage];
            // Only the parts present in the stream are set; a stage lacking one of these children
            // keeps the value it had.
            Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
                switch (_uiId)
                {
                case g_uiStageTextureChunk: roStage.SetTexture(Msh_fnReadInt(_roLoad)); break;
                case g_uiStageFlagsChunk: roStage.m_fn_vSetFlags(Msh_fnReadInt(_roLoad)); break;
                case g_uiStageArgumentsChunk:
                {
                    // Zeroed first, so that the stage is never handed indeterminate bytes,
                    // whatever the read delivers.
                    std::uint8_t acBytes[4] = {};
                    _roLoad.vRead(acBytes, 4);
                    roStage.m_fn_vSetArgumentBytes(acBytes);
                    break;
                }
                default: break;
                }
            });
        });
}

void Msh_Material::Write(Chk_CSave& _roSave) const
{
    // Always writes the stage list, so a material loaded from the older form is saved in the newer
    // one. The name is not part of this payload.
    Msh_fnWriteIntChunk(_roSave, g_uiBlendChunk, m_iBlend);
    _roSave.vOpenChunk(g_uiStagesChunk);
    // The count announced here must equal the number of stage chunks the loop writes. With no
    // stages, the chunk is still written, holding an empty array.
    _roSave.vOpenArray(static_cast<unsigned int>(m_iNumStages));
    for (int i = 0; i < m_iNumStages; ++i)
    {
        const Msh_CMaterialStage& roStage = m_aoStages[i];
        _roSave.vOpenChunk(g_uiStageChunk);
        Msh_fnWriteIntChunk(_roSave, g_uiStageTextureChunk, roStage.GetTexture());
        Msh_fnWriteIntChunk(_roSave, g_uiStageFlagsChunk, roStage.m_fn_iGetFlags());
        std::uint8_t acBytes[4];
        roStage.m_fn_vGetArgumentBytes(acBytes);
        _roSave.vOpenChunk(g_uiStageArgumentsChunk);
        _roSave.vWrite(acBytes, 4);
        // Chunks close in the reverse order of opening: the arguments inside the stage, the stage
        // inside the array, the array inside the stages chunk.
        _roSave.vCloseChunk(g_uiStageArgumentsChunk);
        _roSave.vCloseChunk(g_uiStageChunk);
    }
    _roSave.vCloseArray();
    _roSave.vCloseChunk(g_uiStagesChunk);
}

bool Msh_Material::operator==(const Msh_Material& _roOther) const
{
    // The counts are compared before the stages, so the range taken from this material also fits
    // the other's stages in use. Unused stages and the scene do not count.
    return m_oName == _roOther.m_oName && m_iNumStages == _roOther.m_iNumStages && m_iBlend == _roOther.m_iBlend &&
           std::equal(m_aoStages.begin(), m_aoStages.begin() + m_iNumStages, _roOther.m_aoStages.begin());
}
