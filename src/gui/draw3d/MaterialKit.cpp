// The textures, materials and texture lists of a mesh scene in the draw device's records.
#include "gui/draw3d/MaterialKit.h"

#include "gui/draw/Device.h"
#include "gui/draw3d/Progress.h"
#include "mesh/Material.h"
#include "mesh/MaterialStage.h"
#include "mesh/Scene.h"
#include "mesh/Texture.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

#include <algorithm>

namespace
{
// Texture flags of the texture kinds 0, 1 and 2; other kinds add none.
constexpr std::int32_t aiKindFlags[] = {0x30000, 0x20000, 0x10000};
constexpr std::int32_t TEXTURE_FLAG_CUBE = 0x200;
constexpr std::int32_t TEXTURE_FLAG_ARGUMENT = 1;

// Scene blend to device blend, alpha reference (0: the default's) and flags.
struct SBlendRow
{
    std::int32_t m_iBlend;
    std::int32_t m_iAlphaReference;
    std::int32_t m_iFlags;
};
// The scene blend is the row number. Device blends are single bits because they are tested against
// the device's blend mask. Row 2, for example, gives blend 4, reference 80 and the alpha flag,
// while row 0 gives the same blend but leaves the default material's reference and flags alone.
constexpr SBlendRow aoBlendTable[] = {
    {4, 0, 0},                   // 0
    {4, 0, 0},                   // 1
    {4, 80, DLC_MatFlag_Alpha},  // 2: binary alpha
    {8, 1, DLC_MatFlag_Alpha},   // 3: alpha blend
    {16, 1, DLC_MatFlag_Alpha},  // 4
    {1, 0, 0},                   // 5
    {2, 0, 0},                   // 6
    {32, 0, 0},                  // 7
    {64, 0, 0},                  // 8
    {128, 0, 0},                 // 9
    {256, 1, DLC_MatFlag_Alpha}, // 10
};

// The argument bits of the two argument choices of a stage.
constexpr std::int32_t aiArgumentBits[] = {2, 1, 2, 4, 8, 2};

// Stage blend to colour operation bit and alpha operation word.
struct SStageRow
{
    std::int32_t m_iColorBit;
    std::int32_t m_iAlphaWord;
};
// The stage blend is the row number, and the colour bit is what the device's mask is tested for.
// Rows 4 and 10 share colour bit 0x80 and differ only in the alpha word, 0x15 against 0x85.
constexpr SStageRow aoStageTable[] = {
    {0x2000, 0x2005}, {0x10, 0x15},       {0x20, 0x15},  {0x40, 0x15},  {0x80, 0x15},  {0x100, 0x15},
    {0x200, 0x15},    {0x400, 0x85},      {0x800, 0x15}, {0x20000, 0x40000018}, {0x80, 0x85}, {0x4000, 0x10},
};
constexpr int STAGE_BLEND_COMBINE_PREVIOUS = 9;
constexpr std::int32_t ALPHA_WORD_BEFORE_COMBINE = 0x40000011;
// What a stage blend beyond the table or outside the device's mask falls back to.
constexpr std::int32_t ALPHA_WORD_UNKNOWN_BLEND = 5;
constexpr std::int32_t COLOR_BIT_FALLBACK = 0x80;
constexpr std::int32_t ALPHA_WORD_FALLBACK = 0x11;

// Stage flags.
constexpr std::int32_t STAGE_FLAG_STRONG_BIAS = 0x10;
constexpr std::int32_t STAGE_FLAG_WRAP_U = 0x400;
constexpr std::int32_t STAGE_FLAG_WRAP_V = 0x800;
// The U and V bits together: 0x400 | 0x800.
constexpr std::int32_t STAGE_FLAG_CLAMP = 0xc00;
constexpr std::int32_t aiCubeFlags[] = {0, 0x2000, 0x1000, 0x4000};

// A choice outside the table contributes no bits, so a stage's two choices can be combined with OR
// without checking them first. Choices 1 and 3 give 1 | 4 = 5; choices 0, 2 and 5 all give 2.
std::int32_t fn_iArgumentBits(int _iChoice)
{
    return _iChoice >= 0 && _iChoice < static_cast<int>(std::size(aiArgumentBits)) ? aiArgumentBits[_iChoice] : 0;
}
} // namespace

// Textures are built before materials because a material stage points at its texture's record and
// may also set that texture's format. The two command lists are only prepared here; running them
// is left to the owner, by which time the formats are settled.
Draw3D_CMaterialKit::Draw3D_CMaterialKit(Draw3D_CAnimBuffer* _poBuffer, Msh_Scene& _roScene, MultiAPI_CDevice* _poDevice,
                                         const Draw3D_SMaterialKitArgs& _roArgs)
    : m_poBuffer(_poBuffer)
{
    MultiAPI_CDeviceCaps oCaps;
    if (_poDevice != nullptr)
        _poDevice->m_fn_vGetCaps(&oCaps);
    m_fn_vBuildTextures(_roScene, oCaps, _roArgs);
    m_iNbMaterials = std::max(0, _roScene.GetNumMaterials());
    m_aoMaterials = std::make_unique<MultiAPI_CMaterial[]>(static_cast<std::size_t>(m_iNbMaterials));
    for (std::int32_t i = 0; i < m_iNbMaterials; ++i)
    {
        // The default has to be copied before the material is built: table entries of 0 and scene
        // blends beyond the table leave its values in place. Without a device the material starts
        // from its own constructor's values.
        if (_poDevice != nullptr)
            m_aoMaterials[i] = *_poDevice->m_fn_poGetDefaultMaterial();
        m_fn_vBuildMaterial(_roScene, i, oCaps, _roArgs);
    }
}

Draw3D_CMaterialKit::~Draw3D_CMaterialKit() = default;

void Draw3D_CMaterialKit::m_fn_vBuildTextures(Msh_Scene& _roScene, const MultiAPI_CDeviceCaps& _roCaps,
                                              const Draw3D_SMaterialKitArgs& _roArgs)
{
    m_iNbTextures = _roScene.GetNumTextures();
    m_aoTextures = std::make_unique<MultiAPI_CTexture[]>(static_cast<std::size_t>(m_iNbTextures));
    // Both outer vectors get their full size before the loop, so the inner vectors, whose
    // addresses the texture records keep, do not move while later textures are added.
    m_vecFileNames.resize(static_cast<std::size_t>(m_iNbTextures));
    m_vecFileNamePointers.resize(static_cast<std::size_t>(m_iNbTextures));
    for (std::int32_t i = 0; i < m_iNbTextures; ++i)
    {
        const Msh_Texture& roSource = *_roScene.GetTexture(i);
        MultiAPI_CTexture& roTexture = m_aoTextures[i];
        // In per-stage mode this is a provisional value: each material stage that uses the texture
        // replaces it. A texture that no stage uses keeps it. In other modes the format is 1.
        roTexture.m_iFormat = _roArgs.m_iTextureFormatMode == DLC_TexFormat_PerStage ? DLC_TexFormat_PerStage : 1;
        roTexture.m_iFlags = DLC_TexFlag_Dithering;
        // Both sides must agree: the device has to support cube environments and the scene's
        // texture has to be one.
        if ((_roCaps.m_i32bfTextureCaps & DLC_TexCap_CubeEnvironment) != 0 && roSource.IsCubeEnvironment() != 0)
            roTexture.m_iFlags |= TEXTURE_FLAG_CUBE;
        if (_roArgs.m_bTextureFlag != 0)
            roTexture.m_iFlags |= TEXTURE_FLAG_ARGUMENT;
        if (_roArgs.m_iTextureKind >= 0 && _roArgs.m_iTextureKind < static_cast<std::int32_t>(std::size(aiKindFlags)))
            roTexture.m_iFlags |= aiKindFlags[_roArgs.m_iTextureKind];
        // The paths are kept here: the record reads them while the device loads.
        std::vector<std::string>& rvecNames = m_vecFileNames[static_cast<std::size_t>(i)];
        std::vector<const char*>& rvecPointers = m_vecFileNamePointers[static_cast<std::size_t>(i)];
        for (int f = 0; f < roSource.GetNumFiles(); ++f)
        {
            const char* szPath = roSource.GetFullPath(f);
            rvecNames.emplace_back(szPath != nullptr ? szPath : "");
        }
        // Pointers are taken only once all names are in, because a growing vector moves its
        // strings and would leave earlier pointers dangling. An empty or missing path becomes a
        // null pointer but keeps its place, so the file count still matches the scene's.
        for (const std::string& roName : rvecNames)
            rvecPointers.push_back(roName.empty() ? nullptr : roName.c_str());
        roTexture.m_iNumFiles = static_cast<std::int32_t>(rvecPointers.size());
        roTexture.m_ppszFileNames = rvecPointers.data();
    }

    // Load: begin, three links per texture, end. Release: three links per texture.
    const bool bTextures = (_roArgs.m_i32bfTextureLists & DLC_TexList_Textures) != 0;
    const bool bImages = (_roArgs.m_i32bfTextureLists & DLC_TexList_Images) != 0;
    // For 2 textures this makes 8 links: 0 begins, 1 to 3 serve texture 0, 4 to 6 texture 1, and 7
    // ends. The release list then has 6. With no textures the load list is just begin and end, and
    // the release list is empty.
    m_vecLoadList.resize(static_cast<std::size_t>(2 + 3 * m_iNbTextures));
    m_vecLoadList.front().code = MultiAPI_ECommand_BeginLoad;
    m_vecLoadList.back().code = MultiAPI_ECommand_EndLoad;
    m_vecReleaseList.resize(static_cast<std::size_t>(3 * m_iNbTextures));
    // The first link of each three steps the observer (the second one on release), or does nothing.
    Draw3D_CProgress* poProgress = _roArgs.m_poProgress;
    Draw3D_CProgress* poSecond = poProgress != nullptr ? poProgress->m_poSecond : nullptr;
    // Converted to the callback base here, so that the command receives the base's address and not
    // the observer's own.
    MultiAPI_CCallback* poLoadStep = poProgress;
    MultiAPI_CCallback* poReleaseStep = poSecond;
    for (std::int32_t i = 0; i < m_iNbTextures; ++i)
    {
        // One unit per texture matches the single callback link each texture has in the list, for
        // loading and for release alike.
        if (poProgress != nullptr)
            poProgress->AddToTotal(1);
        if (poSecond != nullptr)
            poSecond->AddToTotal(1);
        MultiAPI_CCommand* poLoad = &m_vecLoadList[static_cast<std::size_t>(1 + 3 * i)];
        poLoad[0].m_fn_vSet(poLoadStep != nullptr ? MultiAPI_ECommand_Callback : MultiAPI_ECommand_None, poLoadStep, nullptr);
        // A kind of load that was not asked for becomes an empty command instead of being left
        // out, so each texture keeps exactly three links and the index arithmetic holds.
        poLoad[1].m_fn_vSet(bTextures ? MultiAPI_ECommand_LoadTexture : MultiAPI_ECommand_None, &m_aoTextures[i], nullptr);
        poLoad[2].m_fn_vSet(bImages ? MultiAPI_ECommand_LoadImage : MultiAPI_ECommand_None, &m_aoTextures[i], nullptr);
        MultiAPI_CCommand* poRelease = &m_vecReleaseList[static_cast<std::size_t>(3 * i)];
        poRelease[0].m_fn_vSet(poReleaseStep != nullptr ? MultiAPI_ECommand_Callback : MultiAPI_ECommand_None, poReleaseStep,
                               nullptr);
        poRelease[1].m_fn_vSet(bTextures ? MultiAPI_ECommand_ReleaseTexture : MultiAPI_ECommand_None, &m_aoTextures[i], nullptr);
        poRelease[2].m_fn_vSet(bImages ? MultiAPI_ECommand_ReleaseImage : MultiAPI_ECommand_None, &m_aoTextures[i], nullptr);
    }
    // Linked last, when the vectors have their final size: the links are addresses of vector
    // elements, and a later resize would break them. Writing the bound as i + 1 also keeps an
    // empty release list from wrapping below zero.
    for (std::size_t i = 0; i + 1 < m_vecLoadList.size(); ++i)
        m_vecLoadList[i].next = &m_vecLoadList[i + 1];
    for (std::size_t i = 0; i + 1 < m_vecReleaseList.size(); ++i)
        m_vecReleaseList[i].next = &m_vecReleaseList[i + 1];
}

void Draw3D_CMaterialKit::m_fn_vBuildMaterial(Msh_Scene& _roScene, std::int32_t _iMaterial, const MultiAPI_CDeviceCaps& _roCaps,
                                              const Draw3D_SMaterialKitArgs& _roArgs)
{
    Msh_Material& roSource = *_roScene.GetMaterial(_iMaterial);
    MultiAPI_CMaterial& roMaterial = m_aoMaterials[_iMaterial];

    const int iSceneBlend = roSource.GetBlend();
    if (iSceneBlend >= 0 && iSceneBlend < static_cast<int>(std::size(aoBlendTable)))
    {
        const SBlendRow& roRow = aoBlendTable[iSceneBlend];
        roMaterial.m_iBlend = roRow.m_iBlend;
        // A reference or flag word of 0 means "keep the default's". A non-zero flag word replaces
        // the default's flags as a whole; it is not added to them.
        if (roRow.m_iAlphaReference != 0)
            roMaterial.m_iAlphaReference = roRow.m_iAlphaReference;
        if (roRow.m_iFlags != 0)
            roMaterial.m_iFlags = roRow.m_iFlags;
    }
    // A blend the device lacks is reported and replaced by the alpha blend. Reference and flags
    // stay as chosen above, while the depth mode and the per-stage texture formats below follow
    // the replacement.
    if ((_roCaps.m_i32bfBlendMask & roMaterial.m_iBlend) == 0)
    {
        VZ_REPORT("0", Basic_fnFormat("Blending mode n\xb0 %i non support\xe9", roMaterial.m_iBlend));
        roMaterial.m_iBlend = MultiAPI_EBlend_Alpha;
    }

    // The smaller of what the device and the material offer: 2 device stages and 3 material stages
    // give 2. With multi-stage off the count is 1 whatever that minimum was. The clamp further
    // down keeps the stage index within the scene material's stages.
    std::int32_t iNumStages = std::min<std::int32_t>(_roCaps.m_iNumStages, roSource.GetNumStages());
    if (_roArgs.m_iMultiStage == 0)
        iNumStages = 1;
    if (!VZ_CHECK(iNumStages <= DLC_TEX_MAX_STAGE, "3DEngine : Too many textures stages !"))
        iNumStages = DLC_TEX_MAX_STAGE;
    iNumStages = std::clamp<std::int32_t>(iNumStages, 0, MSH_NUM_MATERIAL_STAGES);
    roMaterial.m_iStageCount = iNumStages;

    for (int j = 0; j < iNumStages; ++j)
    {
        const Msh_CMaterialStage& roStage = *roSource.GetStage(j);
        MultiAPI_CStage& roOut = roMaterial.m_aoStages[j];
        roOut.m_iFlags = 0;
        roOut.m_fMipBias = -0.5f;
        if (roStage.GetBias() == 1)
        {
            roOut.m_iFlags |= STAGE_FLAG_STRONG_BIAS;
            roOut.m_fMipBias = -2.0f;
        }
        if ((_roArgs.m_i32bfStageFlags & 0x40) != 0)
            roOut.m_iFlags |= 0x40;
        // Bit 0x8 takes precedence over 0x400000, and 0x40 is passed on independently. Arguments
        // of 0x400048 therefore add 0x48.
        if ((_roArgs.m_i32bfStageFlags & 0x8) != 0)
            roOut.m_iFlags |= 0x8;
        else if ((_roArgs.m_i32bfStageFlags & 0x400000) != 0)
            roOut.m_iFlags |= 0x400000;

        roOut.m_iStageIndex = j;
        roOut.m_iStageIndex2 = j;
        // The low bits hold the two argument choices; the blend's colour bit is added further
        // down. Choices 1 and 3 with stage blend 2 end as 5 | 0x20 = 0x25.
        roOut.m_iColorOp = fn_iArgumentBits(roStage.GetFlag1()) | fn_iArgumentBits(roStage.GetFlag2());

        const int iStageBlend = roStage.GetBlend();
        std::int32_t iColorBit = 0;
        std::int32_t iAlphaWord = ALPHA_WORD_UNKNOWN_BLEND;
        if (iStageBlend >= 0 && iStageBlend < static_cast<int>(std::size(aoStageTable)))
        {
            iColorBit = aoStageTable[iStageBlend].m_iColorBit;
            iAlphaWord = aoStageTable[iStageBlend].m_iAlphaWord;
            // This blend also changes the stage before it. Stages are built in ascending order, so
            // stage 0 already has its own alpha word and this one overrides it; in the opposite
            // order stage 0 would overwrite it again.
            if (iStageBlend == STAGE_BLEND_COMBINE_PREVIOUS && j == 1)
                roMaterial.m_aoStages[0].m_iAlphaOp = ALPHA_WORD_BEFORE_COMBINE;
        }
        // A blend beyond the table has no colour bit, so it skips this test and keeps alpha word
        // 5. For a known blend the pair is replaced together: blend 3 on a device without 0x40
        // changes from 0x40 and 0x15 to 0x80 and 0x11.
        if (iColorBit != 0 && (_roCaps.m_i32bfGouraudMask & iColorBit) == 0)
        {
            VZ_WARNING(false, Basic_fnFormat("Gouraud mode n\xb0 %i non support\xe9", iColorBit));
            iColorBit = COLOR_BIT_FALLBACK;
            iAlphaWord = ALPHA_WORD_FALLBACK;
        }
        roOut.m_iColorOp |= iColorBit;
        roOut.m_iAlphaOp = iAlphaWord;

        const bool bSeparateWrap = (_roCaps.m_i32bfTextureCaps & DLC_TexCap_SeparateWrap) != 0;
        if (roStage.GetWrapU() != 0)
            roOut.m_iFlags |= STAGE_FLAG_WRAP_U;
        if (roStage.GetWrapV() != 0)
            roOut.m_iFlags |= STAGE_FLAG_WRAP_V;
        // A device that cannot treat the axes separately gets both bits as soon as either is set:
        // U alone gives 0x400 on a capable device and 0xc00 here.
        if (!bSeparateWrap && (roStage.GetWrapU() != 0 || roStage.GetWrapV() != 0))
            roOut.m_iFlags |= STAGE_FLAG_CLAMP;

        const int iCube = roStage.GetCube();
        // Values 1 to 3 select 0x2000, 0x1000 and 0x4000. Stage 0 takes none of them: the setting
        // is warned about and dropped there.
        if (iCube > 0 && iCube < static_cast<int>(std::size(aiCubeFlags)))
        {
            VZ_WARNING(j != 0, "Environment should not be in stage 0.");
            if (j != 0)
                roOut.m_iFlags |= aiCubeFlags[iCube];
        }
        // Any non-zero value counts here, on stage 0 too and beyond the table.
        if (iCube != 0 && (_roCaps.m_i32bfTextureCaps & DLC_TexCap_CubeEnvironment) == 0)
            roOut.m_iFlags |= STAGE_FLAG_CLAMP;
        if ((_roCaps.m_i32bfTextureCaps & DLC_TexCap_TexGenReflection) == 0)
            VZ_REPORT("poMultiAPIDevice->m_oDeviceCaps.m_i32bfTextureCaps & DLC_TexCap_TexGenReflection",
                      "Cette carte n'as pas le texgen???");

        // A texture index the scene does not hold draws untextured.
        const int iTexture = roStage.GetTexture();
        roOut.m_iTextureIndex = iTexture;
        roOut.m_piTextureHandle = nullptr;
        if (VZ_CHECK(iTexture >= 0 && iTexture < m_iNbTextures, "Material stage with a texture the scene does not hold"))
        {
            MultiAPI_CTexture& roTexture = m_aoTextures[iTexture];
            // The stage refers to the texture's handle field and not to its present value, so a
            // handle written later is seen without rebuilding the material. It relies on the
            // texture array staying where it is for as long as the material is used.
            roOut.m_piTextureHandle = &roTexture.m_iDeviceHandle;
            if (_roArgs.m_iTextureFormatMode == DLC_TexFormat_PerStage)
            {
                // Format 16 goes to alpha-blended materials and to the first of several stages, 8
                // to other materials with the alpha flag, 4 to the rest. An opaque two-stage
                // material thus gives 16 to its first texture and 4 to its second. The format
                // belongs to the texture, so when several stages share one, the last stage built
                // decides.
                if (roMaterial.m_iBlend == MultiAPI_EBlend_Alpha || (j == 0 && iNumStages > 1))
                    roTexture.m_iFormat = 16;
                else if ((roMaterial.m_iFlags & DLC_MatFlag_Alpha) != 0)
                    roTexture.m_iFormat = 8;
                else
                    roTexture.m_iFormat = 4;
            }
        }
    }

    roMaterial.m_oDepth.m_iFlags = MULTIAPI_DEPTH_MODE_VALID | MULTIAPI_DEPTH_COMPARE_VALID;
    // The depth mode follows the final blend, after any replacement, whereas culling follows the
    // flags. A material with the alpha flag is therefore drawn from both sides whatever its blend
    // became.
    roMaterial.m_oDepth.m_iMode = roMaterial.m_iBlend == MultiAPI_EBlend_Alpha ? 2 : 1;
    roMaterial.m_oDepth.m_iCompare = 2;
    roMaterial.m_iCull = (roMaterial.m_iFlags & DLC_MatFlag_Alpha) != 0 ? MultiAPI_ECull_None : MultiAPI_ECull_Clockwise;
}

// The record stays the kit's own: the pointer is valid only while the kit lives. A bad index is
// reported and gives null.
MultiAPI_CTexture* Draw3D_CMaterialKit::m_fn_poGetTexture(std::int32_t _iTexture)
{
    if (!VZ_CHECK(_iTexture >= 0 && _iTexture < m_iNbTextures, "Bad parameter."))
        return nullptr;
    return &m_aoTextures[_iTexture];
}

// Turns one of the kit's textures into a layered one with 7 file names and 18 colour values. The
// texture must be a record of this kit, since its position in the array selects the storage for
// its names and colours. A refused call returns false before anything is changed.
bool Draw3D_CMaterialKit::m_fn_bSetLayers(MultiAPI_CTexture* _poTexture, const std::vector<std::string>& _astrNames,
                                         const float* _pfColours)
{
    const std::ptrdiff_t iIndex = _poTexture - m_aoTextures.get();
    if (!VZ_CHECK(_poTexture != nullptr && iIndex >= 0 && iIndex < m_iNbTextures, "Bad parameter.") ||
        !VZ_CHECK(_astrNames.size() == 7 && _pfColours != nullptr, "Bad parameter."))
        return false;
    const std::size_t uiIndex = static_cast<std::size_t>(iIndex);
    m_vecFileNames[uiIndex] = _astrNames;
    std::vector<const char*>& rvecPointers = m_vecFileNamePointers[uiIndex];
    // Assigning the names invalidated the old pointers, so they are all rebuilt, and the record is
    // given the new array and count below. Here an empty name stays a pointer to an empty string,
    // not a null.
    rvecPointers.clear();
    for (const std::string& rstrName : m_vecFileNames[uiIndex])
        rvecPointers.push_back(rstrName.c_str());
    // Grown on first use to one entry per texture, so kits without layers carry no colours and
    // later calls do not resize it.
    if (m_vecLayerColours.size() < static_cast<std::size_t>(m_iNbTextures))
        m_vecLayerColours.resize(static_cast<std::size_t>(m_iNbTextures));
    // The caller must supply at least 18 floats; they are copied, so its array may go away
    // afterwards.
    m_vecLayerColours[uiIndex].assign(_pfColours, _pfColours + 18);
    _poTexture->m_iNumFiles = static_cast<std::int32_t>(rvecPointers.size());
    _poTexture->m_ppszFileNames = rvecPointers.data();
    _poTexture->m_pfLayerColours = m_vecLayerColours[uiIndex].data();
    return true;
}

MultiAPI_CMaterial* Draw3D_CMaterialKit::m_fn_poGetMaterial(std::int32_t _iMaterial)
{
    if (!VZ_CHECK(_iMaterial >= 0 && _iMaterial < m_iNbMaterials, "Bad parameter."))
        return nullptr;
    return &m_aoMaterials[_iMaterial];
}

// Changes only the flag in the texture records and leaves their other flags alone; no load or
// release is started from here.
void Draw3D_CMaterialKit::m_fn_vSetDithering(bool _bOn)
{
    for (std::int32_t i = 0; i < m_iNbTextures; ++i)
    {
        if (_bOn)
            m_aoTextures[i].m_iFlags |= DLC_TexFlag_Dithering;
        else
            m_aoTextures[i].m_iFlags &= ~DLC_TexFlag_Dithering;
    }
}
