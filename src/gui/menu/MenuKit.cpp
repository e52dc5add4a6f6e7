// Kits (base, font and mesh kits), sprite meshes and single materials.
#include "gui/menu/MenuKit.h"

#include "gui/draw3d/AnimInstance.h"
#include "gui/draw3d/World.h"
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuReport.h"

#include "core/basic/Assert.h"
#include "core/file/InstallationFiles.h"
#include "core/memory/MemBlock.h"
#include "picture/NffFont.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace {

// The suffix the installation's font files are written with (any case is read).
constexpr const char* g_szFontSuffix = ".NFF";

// The memory block of a mesh kit's world.
constexpr std::int32_t MENU_MESH_WORLD_BLOCK_SIZE = 1048576;

// The sizes are compared first because std::equal with three iterators reads as many characters
// from _oB as _oA has. "Map" matches "MAP"; "Map" and "Map1" differ before a character is read.
bool fnEqualNoCase(std::string_view _oA, std::string_view _oB)
{
    return _oA.size() == _oB.size() &&
           std::equal(_oA.begin(), _oA.end(), _oB.begin(), [](char _cA, char _cB) {
               // std::tolower takes values of unsigned char, so the cast keeps a negative char,
               // such as an accented letter, within its range.
               return std::tolower(static_cast<unsigned char>(_cA)) == std::tolower(static_cast<unsigned char>(_cB));
           });
}

} // namespace

// Both list commands start as Execute with no data, so running them before m_fn_vSetTextureLists
// names a chain hands the device nothing to run.
Menu_CKit::Menu_CKit(Menu_CEngine* _poEngine, Menu_EKitKind _eKind, std::int32_t _iId, std::int32_t _iLoadMode,
                     std::int32_t _bOnDemand)
    : m_poEngine(_poEngine), m_iId(_iId), m_iLoadTextureMode(_iLoadMode), m_bOnDemand(_bOnDemand), m_eKind(_eKind)
{
    m_oLoadList.m_fn_vSet(MultiAPI_ECommand_Execute, nullptr, nullptr);
    m_oReleaseList.m_fn_vSet(MultiAPI_ECommand_Execute, nullptr, nullptr);
}

// The maps are still alive here, as m_vecMaps is destroyed after this body, so their names and
// texture records can be read for the warnings.
Menu_CKit::~Menu_CKit()
{
    VZ_ASSERT(m_eState != Menu_EKit_Loaded, "MaterialKit : Textures not released !");
    for (const std::unique_ptr<Menu_CSpriteMap>& rpoMap : m_vecMaps)
    {
        if (rpoMap->m_fn_bIsUsed())
            continue;
        if (m_eKind == Menu_eKit_Font)
            MENU_WARNF("m_bUsed", "Font not used : %s", rpoMap->m_fn_strGetName().c_str());
        else
        {
            // The size is printed height first, then width, and as 0,0 when the map has no texture
            // record.
            const MultiAPI_CTexture* poRecord = rpoMap->m_fn_poGetTextureRecord();
            MENU_WARNF("m_bUsed", "Map not used : %s taille:%i,%i", rpoMap->m_fn_strGetName().c_str(),
                       poRecord != nullptr ? poRecord->m_iHeight : 0, poRecord != nullptr ? poRecord->m_iWidth : 0);
        }
    }
}

// A null name is kept as an empty string. Nothing is read from disk, so this version cannot fail.
bool Menu_CKit::m_fn_bLoad(const char* _szName)
{
    m_strName = _szName != nullptr ? _szName : "";
    m_eState = Menu_EKit_Read;
    return true;
}

// The on-demand flag counts only for kits other than mesh kits: a mesh kit runs its lists whatever
// the flag says. Without an engine or a device no kit runs them.
bool Menu_CKit::m_fn_bRunsLists() const
{
    // Kits of maps that load their own textures leave the lists alone.
    return !(m_eKind != Menu_eKit_Mesh && m_bOnDemand != 0) && m_poEngine != nullptr && m_poEngine->m_fn_poGetDevice() != nullptr;
}

void Menu_CKit::m_fn_vAcquireTextures()
{
    // The count is tested before it is raised, so only the step from 0 to 1 loads: three acquires
    // in a row run the load list once.
    if (m_iTextureUseCount == 0 && m_fn_bRunsLists())
        m_poEngine->m_fn_poGetDevice()->m_fn_vExecute(&m_oLoadList);
    // Counted even when no list ran, so that acquires and releases stay paired for every kit.
    ++m_iTextureUseCount;
}

void Menu_CKit::m_fn_vReleaseTextures()
{
    // A release with no acquire before it is ignored, which keeps the count from going below 0.
    if (m_iTextureUseCount <= 0)
        return;
    // The decrement must stay the left operand: && would skip it for kits that run no lists, and
    // their count would never come down. From 2 the first release gives 1 and runs nothing; the
    // second gives 0 and runs the release list.
    if (--m_iTextureUseCount == 0 && m_fn_bRunsLists())
        m_poEngine->m_fn_poGetDevice()->m_fn_vExecute(&m_oReleaseList);
}

void Menu_CKit::m_fn_vRefresh()
{
    for (const std::unique_ptr<Menu_CSpriteMap>& rpoMap : m_vecMaps)
        rpoMap->m_fn_vRefresh();
}

// Only the data pointers change; the commands stay Execute. The kit does not own the chains, so
// whoever destroys them must first pass null here, as the mesh kit's destructor does.
void Menu_CKit::m_fn_vSetTextureLists(MultiAPI_CCommand* _poLoad, MultiAPI_CCommand* _poRelease)
{
    m_oLoadList.data = _poLoad;
    m_oReleaseList.data = _poRelease;
}

// A linear search in which the first match wins. A null name skips the search and is reported like
// a name that is not found.
Menu_CSpriteMap* Menu_CKit::m_fn_poFindSpriteMap(const char* _szName) const
{
    if (_szName != nullptr)
        for (const std::unique_ptr<Menu_CSpriteMap>& rpoMap : m_vecMaps)
            if (fnEqualNoCase(rpoMap->m_fn_strGetName(), _szName))
                return rpoMap.get();
    MENU_REPORTF("false", "Map %s not found !", _szName != nullptr ? _szName : "");
    // A font kit's map is a file of its folder: the font asked for is missing from the
    // installation (a missing folder was noted as such when the kit was read).
    std::error_code oError;
    // An empty name is left out because it would make a path of the suffix alone. The overload
    // taking oError keeps a file system error from throwing in what is only a report.
    if (m_eKind == Menu_eKit_Font && _szName != nullptr && *_szName != '\0' && std::filesystem::is_directory(m_strName, oError))
        File_fnNoteIfInstallationFile((std::filesystem::path(m_strName) / (std::string(_szName) + g_szFontSuffix)).string(), "menu font");
    return nullptr;
}

// An index out of range gives null without a report, unlike m_fn_poGetSpriteMesh.
Menu_CSpriteMap* Menu_CKit::m_fn_poGetSpriteMap(std::int32_t _iIndex) const
{
    if (_iIndex < 0 || _iIndex >= static_cast<std::int32_t>(m_vecMaps.size()))
        return nullptr;
    return m_vecMaps[static_cast<std::size_t>(_iIndex)].get();
}

// Collects the file names, sorts them, then builds one map per file with this kit as its owner. It
// works only on a kit still free, so a second call is refused and cannot add the maps twice.
bool Menu_CFontKit::m_fn_bLoad(const char* _szDirectory)
{
    if (!VZ_CHECK(_szDirectory != nullptr, "MaterialKit : Bad parameter !") ||
        !VZ_CHECK(m_eState == Menu_EKit_Free, "MaterialKit : kit not free !"))
        return false;
    m_strName = _szDirectory;
    // Every "*.nff" file of the folder, the suffix in any case, in name order.
    std::vector<std::string> vecFiles;
    std::error_code oError;
    // With oError the constructor does not throw on a missing folder; the loop below is then
    // skipped and the kit ends up read, with no maps.
    std::filesystem::directory_iterator oIt(std::filesystem::path(m_strName), oError);
    if (oError)
    {
        MENU_REPORTF("false", "MenuEngine : font folder %s not found", _szDirectory);
        File_fnNoteIfInstallationFile(m_strName, "menu fonts folder");
    }
    // An error while advancing ends the walk, and the names gathered so far are still used.
    for (; !oError && oIt != std::filesystem::directory_iterator(); oIt.increment(oError))
    {
        const std::string strFile = oIt->path().filename().string();
        // More than four characters are required so that a name remains before the suffix, and so
        // that size() - 4 cannot wrap round: "a.NFF" is taken, ".nff" is not.
        if (strFile.size() > 4 && fnEqualNoCase(std::string_view(strFile).substr(strFile.size() - 4), ".nff") &&
            oIt->is_regular_file(oError))
            vecFiles.push_back(strFile);
    }
    // Directory order is unspecified; sorting gives each font the same map index on every run over
    // the same files. The comparison is by character code, so "B.nff" comes before "a.nff".
    std::sort(vecFiles.begin(), vecFiles.end());
    for (const std::string& rstrFile : vecFiles)
    {
        const std::string strName = rstrFile.substr(0, rstrFile.size() - 4);
        auto poMap = std::make_unique<Menu_CSpriteMap>(m_poEngine, this);
        poMap->m_fn_vSetName(strName.c_str());
        const std::string strPath = (std::filesystem::path(m_strName) / rstrFile).string();
        std::shared_ptr<Pic_CNffFont> spFont = Pic_CNffFont::m_fn_spCreate(strPath.c_str());
        if (spFont != nullptr)
            poMap->m_fn_vBuildFromFont(std::move(spFont), strName.c_str());
        else
        {
            MENU_REPORTF("false", "MenuEngine : font %s not loaded", strPath.c_str());
            File_fnNoteIfInstallationFile(strPath, "menu font");
        }
        // Added whether or not the font loaded, so that indices follow the sorted files and a
        // search by name still finds the map.
        m_vecMaps.push_back(std::move(poMap));
    }
    m_eState = Menu_EKit_Read;
    return true;
}

// The buffer's arguments for a kit (the third argument onwards of the 3D layer's list): the
// kit's texture kind, quality 3, materials expected, no sequence, not built now, texture flag,
// stage flags 0x48, path mode 1, sorting and both decompressions, geometry released.
Draw3D_SAnimBufferArgs Menu_fnKitBufferArgs(const Menu_CEngine& _roEngine, std::int32_t _iTextureKind, std::int32_t _iLoadMode)
{
    Draw3D_SAnimBufferArgs oArgs;
    oArgs.m_iTextureFormatMode = _roEngine.m_fn_iGetTextureFormatMode();
    oArgs.m_iTextureKind = _iTextureKind;
    oArgs.m_iQuality = 3;
    oArgs.m_bMaterialsExpected = 1;
    oArgs.m_bMeshSequence = 0;
    oArgs.m_bBuildNow = 0;
    oArgs.m_iMultiStage = _roEngine.m_fn_bGetMultiStage();
    oArgs.m_bTextureFlag = 1;
    oArgs.m_i32bfStageFlags = 0x48;
    oArgs.m_iPathMode = 1;
    oArgs.m_bTransparencySorting = 1;
    oArgs.m_bGlobalDecompression = 1;
    oArgs.m_bLocalDecompression = 1;
    oArgs.m_bReleaseGeometry = 1;
    // The kit's load mode is passed on unchanged as the bit field choosing the texture lists; a
    // mesh kit passes DLC_Tex_Load_InTexture.
    oArgs.m_i32bfTextureLists = _iLoadMode;
    oArgs.m_bHeightTint = 0;
    oArgs.m_fHeightTintLevel = 0.0f;
    oArgs.m_bDarkPrelight = 0;
    return oArgs;
}

Menu_CSpriteMesh::Menu_CSpriteMesh(Menu_CMeshKit* _poKit, Draw3D_CAnimInstance* _poInstance)
    : m_poKit(_poKit), m_iNumLods(0), m_poInstance(_poInstance)
{
    // Built before the checks, so that a mesh abandoned by an early return still has valid chains,
    // whose Execute commands have no data.
    m_fn_vBuildChains();
    if (!VZ_CHECK(_poInstance != nullptr, "MenuEngine : Bad parameters"))
        return;
    m_poAnim = _poInstance->m_fn_poGetAnim();
    if (m_poAnim == nullptr)
        return; // the world reported the animation index
    m_strName = m_poAnim->m_fn_szGetName() != nullptr ? m_poAnim->m_fn_szGetName() : "";
    m_iNumLods = m_poAnim->m_fn_iGetNumLOD();
    // Every element is drawn as a kit's.
    for (std::int32_t l = 0; l < m_iNumLods; ++l)
    {
        // All levels are marked, not just the current one, since m_fn_vSetLod can switch to
        // another later.
        Draw3D_CLod* poLod = m_poAnim->m_fn_poGetLOD(l);
        for (std::int32_t m = 0; m < poLod->m_fn_iGetNumModules(); ++m)
        {
            Draw3D_CModule* poModule = poLod->m_fn_poGetModule(m);
            for (std::int32_t e = 0; e < poModule->m_fn_iGetNumElements(); ++e)
                poModule->m_fn_poGetElement(e)->m_fn_poGetIndexedTriangleList()->m_bKitElement = 1;
        }
    }
    // This must come before the clamp below, whose upper bound would be -1 with no levels. Such a
    // mesh also refuses every level in m_fn_vSetLod, as none is in range.
    if (!VZ_CHECK(m_poAnim->m_fn_iGetNumLOD() > 0, "MenuEngine : Bad parameters !"))
    {
        m_poAnim = nullptr;
        return;
    }
    // The bounds of the current level.
    m_iLod = std::clamp(_poInstance->m_fn_iGetLod(), 0, m_iNumLods - 1);
    // m_iLod is now a valid index: with 3 levels, an instance at level 5 gives 2 and one at -1
    // gives 0.
    Draw3D_CLod* poLod = m_poAnim->m_fn_poGetLOD(m_iLod);
    const Basic_CVector& roCentre = poLod->m_fn_roGetCenter();
    m_afCentre[0] = roCentre.x;
    m_afCentre[1] = roCentre.y;
    m_afCentre[2] = roCentre.z;
    m_fRadius = poLod->m_fn_fGetRadius();
    const Basic_CVector& roMin = poLod->m_fn_roGetMin();
    const Basic_CVector& roMax = poLod->m_fn_roGetMax();
    m_afMin[0] = roMin.x;
    m_afMin[1] = roMin.y;
    m_afMin[2] = roMin.z;
    m_afMax[0] = roMax.x;
    m_afMax[1] = roMax.y;
    m_afMax[2] = roMax.z;
    // The instance's list from its second node: the world matrix in force stays.
    m_aoDrawChain[1].data = &_poInstance->m_fn_poGetDrawList()[1];
    // These two lists belong to the animation, not to the instance, and so last only as long as
    // the kit's world.
    m_oLoadChain.data = m_poAnim->m_fn_poGetLoadList();
    m_oReleaseChain.data = m_poAnim->m_fn_poGetReleaseList();
    _poInstance->m_fn_vSetTime(0.0f);
    // Hands the clamped level back, so that the instance and m_iLod agree even if the instance's
    // own level was out of range.
    _poInstance->m_fn_vSetLod(m_iLod);
    VZ_ASSERT(poLod->m_fn_iGetNumModules() > 0, "MenuEngine: no mesh dl");
}

// No instance or animation is set, so the bounds stay zero and m_fn_vSetLod only stores the level.
Menu_CSpriteMesh::Menu_CSpriteMesh(Menu_CMeshKit* _poKit, const char* _szName, std::int32_t _iNumLods)
    : m_poKit(_poKit), m_strName(_szName != nullptr ? _szName : ""), m_iNumLods(_iNumLods)
{
    VZ_ASSERT(_iNumLods > 0, "MenuEngine : Bad parameters !");
    m_fn_vBuildChains();
}

// The commands hold addresses of this object's own members (m_iFillMode and the second draw node),
// so a mesh must stay where it was built. The kit therefore keeps its meshes through unique_ptr,
// and its vector can grow without moving them.
void Menu_CSpriteMesh::m_fn_vBuildChains()
{
    // The draw chain sets the fill mode, then runs the instance's list.
    m_aoDrawChain[0].m_fn_vSet(MultiAPI_ECommand_SetFillMode, &m_iFillMode, &m_aoDrawChain[1]);
    m_aoDrawChain[1].m_fn_vSet(MultiAPI_ECommand_Execute, nullptr, nullptr);
    m_oLoadChain.m_fn_vSet(MultiAPI_ECommand_Execute, nullptr, nullptr);
    m_oReleaseChain.m_fn_vSet(MultiAPI_ECommand_Execute, nullptr, nullptr);
}

void Menu_CSpriteMesh::m_fn_vSetLod(std::int32_t _iLod)
{
    // A bad level leaves the previous one in force. With 3 levels, 0 to 2 are accepted and 3 is
    // reported.
    if (_iLod < 0 || _iLod >= m_iNumLods)
    {
        MENU_REPORTF("_iLod<m_iNumLods", "ME : Mesh[%s] Bad LOD:%i Max Lod:%i !", m_strName.c_str(), _iLod, m_iNumLods);
        return;
    }
    m_iLod = _iLod;
    if (m_poInstance != nullptr && m_poAnim != nullptr)
        m_poInstance->m_fn_vSetLod(_iLod);
}

Menu_CEngine* Menu_CSpriteMesh::m_fn_poGetEngine() const
{
    return m_poKit != nullptr ? m_poKit->m_fn_poGetEngine() : nullptr;
}

// The block is the engine's, reached through the kit; a missing kit or engine gives null.
Mem_CBlock* Menu_CSpriteMesh::m_fn_poGetMemoryBlock() const
{
    Menu_CEngine* poEngine = m_fn_poGetEngine();
    return poEngine != nullptr ? poEngine->m_fn_poGetMemoryBlock() : nullptr;
}

Menu_CMeshKit::Menu_CMeshKit(Menu_CEngine* _poEngine, std::int32_t _iId)
    : Menu_CKit(_poEngine, Menu_eKit_Mesh, _iId, DLC_Tex_Load_InTexture, 0)
{
}

Menu_CMeshKit::~Menu_CMeshKit()
{
    VZ_ASSERT(m_eState != Menu_EKit_Loaded, "MaterialKit : Textures not released !");
    // Meshes still in use have their buffers released now, while the world holding the animations'
    // release lists still exists.
    for (const std::unique_ptr<Menu_CSpriteMesh>& rpoMesh : m_vecMeshes)
        if (rpoMesh->m_fn_bIsInUse() && m_poEngine != nullptr && m_poEngine->m_fn_poGetDevice() != nullptr)
            m_poEngine->m_fn_poGetDevice()->m_fn_vExecute(rpoMesh->m_fn_poGetReleaseChain());
    // The meshes point into the world: they go first.
    m_vecMeshes.clear();
    // The base's list commands point at chains of the world's material kit, so they are cleared
    // before the world is destroyed.
    m_fn_vSetTextureLists(nullptr, nullptr);
    m_poWorld.reset();
}

// The world is built first, since the texture lists and the meshes are both taken from it. A world
// without instances is reported, yet the kit still counts as read and true is returned.
bool Menu_CMeshKit::m_fn_bLoad(const char* _szFile)
{
    if (!VZ_CHECK(_szFile != nullptr, "MaterialKit : Bad parameter !") ||
        !VZ_CHECK(m_eState == Menu_EKit_Free, "MaterialKit : kit not free !"))
        return false;
    m_strName = _szFile;
    // Without an engine the world gets no device and default buffer arguments.
    m_poWorld = std::make_unique<Draw3D_CWorld>(_szFile, m_poEngine != nullptr ? m_poEngine->m_fn_poGetDevice() : nullptr,
                                                MENU_MESH_WORLD_BLOCK_SIZE,
                                                m_poEngine != nullptr ? Menu_fnKitBufferArgs(*m_poEngine, m_iSceneLoadKind, m_iLoadTextureMode)
                                                                      : Draw3D_SAnimBufferArgs());
    Draw3D_CMaterialKit* poMaterials = m_poWorld->m_fn_poGetAnimBuffer()->m_fn_poGetMaterialKit();
    if (poMaterials != nullptr)
        m_fn_vSetTextureLists(poMaterials->m_fn_poGetLoadList(), poMaterials->m_fn_poGetReleaseList());
    // Mesh i shows instance i; meshes added later through m_fn_vAddSpriteMesh come after these and
    // leave their indices unchanged.
    for (std::int32_t i = 0; i < m_poWorld->m_fn_iGetNumInstances(); ++i)
        m_vecMeshes.push_back(std::make_unique<Menu_CSpriteMesh>(this, m_poWorld->m_fn_poGetInstance(i)));
    if (m_vecMeshes.empty())
        MENU_REPORTF("m_iNumSpriteMeshes>0", "MenuEngine : no mesh in the mesh kit %s", _szFile);
    m_eState = Menu_EKit_Read;
    return true;
}

void Menu_CMeshKit::m_fn_vSetTime(float _fTime)
{
    if (m_poWorld != nullptr)
        m_poWorld->m_fn_vSetTime(_fTime);
}

// The kit takes ownership; a null pointer is ignored, so m_vecMeshes holds no null entries.
void Menu_CMeshKit::m_fn_vAddSpriteMesh(std::unique_ptr<Menu_CSpriteMesh> _poMesh)
{
    if (_poMesh != nullptr)
        m_vecMeshes.push_back(std::move(_poMesh));
}

Menu_CSpriteMesh* Menu_CMeshKit::m_fn_poGetSpriteMesh(std::int32_t _iIndex) const
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < static_cast<std::int32_t>(m_vecMeshes.size()), "MaterialKit : Bad parameters !"))
        return nullptr;
    return m_vecMeshes[static_cast<std::size_t>(_iIndex)].get();
}

// Case matters here, unlike for sprite maps. A mesh built from an instance bears its animation's
// name, so when two instances share an animation only the first is found by name; the other is
// reached by index.
Menu_CSpriteMesh* Menu_CMeshKit::m_fn_poFindMesh(const char* _szName) const
{
    if (_szName != nullptr)
        for (const std::unique_ptr<Menu_CSpriteMesh>& rpoMesh : m_vecMeshes)
            if (rpoMesh->m_fn_strGetName() == _szName)
                return rpoMesh.get();
    MENU_WARNF("false", "Mesh not found:%s", _szName != nullptr ? _szName : "");
    return nullptr;
}

// m_oSpriteMap is declared last and so built last: the texture and the other members already exist
// when it is given this object as its owner.
Menu_CSingleMaterial::Menu_CSingleMaterial(Menu_CEngine* _poEngine, Mem_CBlock* _poBlock, std::int32_t _iId, const char* _szFileName,
                                           std::int32_t _iWidth, std::int32_t _iHeight, float _fLeft, float _fTop,
                                           float _fRight, float _fBottom, std::int32_t _iLoadMode)
    : m_poEngine(_poEngine), m_poBlock(_poBlock), m_iId(_iId), m_iWidth(_iWidth), m_iHeight(_iHeight), m_iLoadMode(_iLoadMode),
      m_oSpriteMap(_poEngine, this, _fLeft, _fTop, _fRight, _fBottom)
{
    VZ_ASSERT(_szFileName != nullptr, "Bad parameters");
    const char* szName = _szFileName != nullptr ? _szFileName : "";
    const std::size_t uiLength = std::strlen(szName);
    // One more byte than the length, for the terminator: a name of 5 characters takes 6 bytes.
    m_szFileName = static_cast<char*>(m_poBlock->m_fn_pAlloc(static_cast<int>(uiLength + 1)));
    if (m_szFileName != nullptr)
        std::memcpy(m_szFileName, szName, uiLength + 1);
    // Taken through the getter, which gives "" if the allocation failed, so the texture's list of
    // names never holds null.
    m_apszNames[0] = m_fn_szGetFileName();
    m_oTexture.m_iNumFiles = 1;
    m_oTexture.m_ppszFileNames = m_apszNames;
    m_oTexture.m_iWidth = m_oTexture.m_iWidth2 = _iWidth;
    m_oTexture.m_iHeight = m_oTexture.m_iHeight2 = _iHeight;
    const bool bTexture = (_iLoadMode & DLC_Tex_Load_InTexture) != 0;
    const bool bImage = (_iLoadMode & DLC_Tex_Load_InImage) != 0;
    // The chain always has four nodes; a load the mode does not ask for becomes a None command
    // instead of being unlinked. With both bits set, the texture is loaded before the image.
    // Nothing runs until m_fn_vPrepare.
    m_aoLoadChain[0].m_fn_vSet(MultiAPI_ECommand_BeginLoad, nullptr, &m_aoLoadChain[1]);
    m_aoLoadChain[1].m_fn_vSet(bTexture ? MultiAPI_ECommand_LoadTexture : MultiAPI_ECommand_None, &m_oTexture, &m_aoLoadChain[2]);
    m_aoLoadChain[2].m_fn_vSet(bImage ? MultiAPI_ECommand_LoadImage : MultiAPI_ECommand_None, &m_oTexture, &m_aoLoadChain[3]);
    m_aoLoadChain[3].m_fn_vSet(MultiAPI_ECommand_EndLoad, nullptr, nullptr);
    m_oReleaseChain.m_fn_vSet(MultiAPI_ECommand_ReleaseTexture, &m_oTexture, nullptr);
}

Menu_CSingleMaterial::~Menu_CSingleMaterial()
{
    // The name goes back to the block it was allocated from, so that block must outlive this
    // object.
    m_poBlock->m_fn_vFree(m_szFileName);
}

// Without a device the load is skipped, but the material and the size are still set.
void Menu_CSingleMaterial::m_fn_vPrepare()
{
    if (m_poEngine != nullptr && m_poEngine->m_fn_poGetDevice() != nullptr)
        m_poEngine->m_fn_poGetDevice()->m_fn_vExecute(m_aoLoadChain);
    MultiAPI_CMaterial* poMaterial = m_oSpriteMap.m_fn_poGetMaterial();
    *poMaterial = MultiAPI_CMaterial();
    // The stage keeps the address of the handle, not its value, so a handle the device changes
    // later is seen without preparing again. The material must therefore not be used after this
    // object is gone.
    poMaterial->m_aoStages[0].m_piTextureHandle = &m_oTexture.m_iDeviceHandle;
    poMaterial->m_aoStages[0].m_iFlags = 0xC40;
    poMaterial->m_iStageCount = 1;
    m_oSpriteMap.m_fn_vSetSize(static_cast<float>(m_iWidth), static_cast<float>(m_iHeight));
}

// Only the texture is released: the map's material still points at its handle, and m_fn_vPrepare
// can load it again.
void Menu_CSingleMaterial::m_fn_vRelease()
{
    if (m_poEngine != nullptr && m_poEngine->m_fn_poGetDevice() != nullptr)
        m_poEngine->m_fn_poGetDevice()->m_fn_vExecute(&m_oReleaseChain);
}
