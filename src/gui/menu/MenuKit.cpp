// Kits (base, font and mesh kits), sprite meshes and single materials.
#include "gui/menu/MenuKit.h"

#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuReport.h"

#include "core/basic/Assert.h"
#include "core/memory/MemBlock.h"
#include "picture/NffFont.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace {

bool fnEqualNoCase(std::string_view _oA, std::string_view _oB)
{
    return _oA.size() == _oB.size() &&
           std::equal(_oA.begin(), _oA.end(), _oB.begin(), [](char _cA, char _cB) {
               return std::tolower(static_cast<unsigned char>(_cA)) == std::tolower(static_cast<unsigned char>(_cB));
           });
}

} // namespace

Menu_CKit::Menu_CKit(Menu_CEngine* _poEngine, Menu_EKitKind _eKind, std::int32_t _iId, std::int32_t _iLoadMode,
                     std::int32_t _bOnDemand)
    : m_poEngine(_poEngine), m_iId(_iId), m_iLoadTextureMode(_iLoadMode), m_bOnDemand(_bOnDemand), m_eKind(_eKind)
{
    m_oLoadList.m_fn_vSet(MultiAPI_ECommand_Execute, nullptr, nullptr);
    m_oReleaseList.m_fn_vSet(MultiAPI_ECommand_Execute, nullptr, nullptr);
}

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
            const MultiAPI_CTexture* poRecord = rpoMap->m_fn_poGetTextureRecord();
            MENU_WARNF("m_bUsed", "Map not used : %s taille:%i,%i", rpoMap->m_fn_strGetName().c_str(),
                       poRecord != nullptr ? poRecord->m_iHeight : 0, poRecord != nullptr ? poRecord->m_iWidth : 0);
        }
    }
}

bool Menu_CKit::m_fn_bLoad(const char* _szName)
{
    m_strName = _szName != nullptr ? _szName : "";
    m_eState = Menu_EKit_Read;
    return true;
}

bool Menu_CKit::m_fn_bRunsLists() const
{
    // Kits of maps that load their own textures leave the lists alone.
    return !(m_eKind != Menu_eKit_Mesh && m_bOnDemand != 0) && m_poEngine != nullptr && m_poEngine->m_fn_poGetDevice() != nullptr;
}

void Menu_CKit::m_fn_vAcquireTextures()
{
    if (m_iTextureUseCount == 0 && m_fn_bRunsLists())
        m_poEngine->m_fn_poGetDevice()->m_fn_vExecute(&m_oLoadList);
    ++m_iTextureUseCount;
}

void Menu_CKit::m_fn_vReleaseTextures()
{
    if (m_iTextureUseCount <= 0)
        return;
    if (--m_iTextureUseCount == 0 && m_fn_bRunsLists())
        m_poEngine->m_fn_poGetDevice()->m_fn_vExecute(&m_oReleaseList);
}

void Menu_CKit::m_fn_vRefresh()
{
    for (const std::unique_ptr<Menu_CSpriteMap>& rpoMap : m_vecMaps)
        rpoMap->m_fn_vRefresh();
}

void Menu_CKit::m_fn_vSetTextureLists(MultiAPI_CCommand* _poLoad, MultiAPI_CCommand* _poRelease)
{
    m_oLoadList.data = _poLoad;
    m_oReleaseList.data = _poRelease;
}

Menu_CSpriteMap* Menu_CKit::m_fn_poFindSpriteMap(const char* _szName) const
{
    if (_szName != nullptr)
        for (const std::unique_ptr<Menu_CSpriteMap>& rpoMap : m_vecMaps)
            if (fnEqualNoCase(rpoMap->m_fn_strGetName(), _szName))
                return rpoMap.get();
    MENU_REPORTF("false", "Map %s not found !", _szName != nullptr ? _szName : "");
    return nullptr;
}

Menu_CSpriteMap* Menu_CKit::m_fn_poGetSpriteMap(std::int32_t _iIndex) const
{
    if (_iIndex < 0 || _iIndex >= static_cast<std::int32_t>(m_vecMaps.size()))
        return nullptr;
    return m_vecMaps[static_cast<std::size_t>(_iIndex)].get();
}

bool Menu_CFontKit::m_fn_bLoad(const char* _szDirectory)
{
    if (!VZ_CHECK(_szDirectory != nullptr, "MaterialKit : Bad parameter !") ||
        !VZ_CHECK(m_eState == Menu_EKit_Free, "MaterialKit : kit not free !"))
        return false;
    m_strName = _szDirectory;
    // Every "*.nff" file of the folder, the suffix in any case, in name order.
    std::vector<std::string> vecFiles;
    std::error_code oError;
    std::filesystem::directory_iterator oIt(std::filesystem::path(m_strName), oError);
    if (oError)
        MENU_REPORTF("false", "MenuEngine : font folder %s not found", _szDirectory);
    for (; !oError && oIt != std::filesystem::directory_iterator(); oIt.increment(oError))
    {
        const std::string strFile = oIt->path().filename().string();
        if (strFile.size() > 4 && fnEqualNoCase(std::string_view(strFile).substr(strFile.size() - 4), ".nff") &&
            oIt->is_regular_file(oError))
            vecFiles.push_back(strFile);
    }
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
            MENU_REPORTF("false", "MenuEngine : font %s not loaded", strPath.c_str());
        m_vecMaps.push_back(std::move(poMap));
    }
    m_eState = Menu_EKit_Read;
    return true;
}

Menu_CSpriteMesh::Menu_CSpriteMesh(Menu_CMeshKit* _poKit, const char* _szName, std::int32_t _iNumLods)
    : m_poKit(_poKit), m_strName(_szName != nullptr ? _szName : ""), m_iNumLods(_iNumLods)
{
    VZ_ASSERT(_iNumLods > 0, "MenuEngine : Bad parameters !");
    // The draw chain sets the fill mode, then runs the instance's list (set by the world).
    m_aoDrawChain[0].m_fn_vSet(MultiAPI_ECommand_SetFillMode, &m_iFillMode, &m_aoDrawChain[1]);
    m_aoDrawChain[1].m_fn_vSet(MultiAPI_ECommand_Execute, nullptr, nullptr);
    m_oLoadChain.m_fn_vSet(MultiAPI_ECommand_Execute, nullptr, nullptr);
    m_oReleaseChain.m_fn_vSet(MultiAPI_ECommand_Execute, nullptr, nullptr);
}

void Menu_CSpriteMesh::m_fn_vSetLod(std::int32_t _iLod)
{
    if (_iLod < 0 || _iLod >= m_iNumLods)
    {
        MENU_REPORTF("_iLod<m_iNumLods", "ME : Mesh[%s] Bad LOD:%i Max Lod:%i !", m_strName.c_str(), _iLod, m_iNumLods);
        return;
    }
    m_iLod = _iLod;
}

Menu_CEngine* Menu_CSpriteMesh::m_fn_poGetEngine() const
{
    return m_poKit != nullptr ? m_poKit->m_fn_poGetEngine() : nullptr;
}

Mem_CBlock* Menu_CSpriteMesh::m_fn_poGetMemoryBlock() const
{
    Menu_CEngine* poEngine = m_fn_poGetEngine();
    return poEngine != nullptr ? poEngine->m_fn_poGetMemoryBlock() : nullptr;
}

Menu_CMeshKit::~Menu_CMeshKit()
{
    VZ_ASSERT(m_eState != Menu_EKit_Loaded, "MaterialKit : Textures not released !");
    for (const std::unique_ptr<Menu_CSpriteMesh>& rpoMesh : m_vecMeshes)
        if (rpoMesh->m_fn_bIsInUse() && m_poEngine != nullptr && m_poEngine->m_fn_poGetDevice() != nullptr)
            m_poEngine->m_fn_poGetDevice()->m_fn_vExecute(rpoMesh->m_fn_poGetReleaseChain());
}

bool Menu_CMeshKit::m_fn_bLoad(const char* _szFile)
{
    if (!VZ_CHECK(_szFile != nullptr, "MaterialKit : Bad parameter !") ||
        !VZ_CHECK(m_eState == Menu_EKit_Free, "MaterialKit : kit not free !"))
        return false;
    m_strName = _szFile;
    // The 3D worlds of mesh scenes are not built by the menus yet: the kit stays empty.
    MENU_REPORTF("false", "MenuEngine : no 3D world for the mesh kit %s", _szFile);
    m_eState = Menu_EKit_Read;
    return true;
}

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

Menu_CSpriteMesh* Menu_CMeshKit::m_fn_poFindMesh(const char* _szName) const
{
    if (_szName != nullptr)
        for (const std::unique_ptr<Menu_CSpriteMesh>& rpoMesh : m_vecMeshes)
            if (rpoMesh->m_fn_strGetName() == _szName)
                return rpoMesh.get();
    MENU_WARNF("false", "Mesh not found:%s", _szName != nullptr ? _szName : "");
    return nullptr;
}

Menu_CSingleMaterial::Menu_CSingleMaterial(Menu_CEngine* _poEngine, Mem_CBlock* _poBlock, std::int32_t _iId, const char* _szFileName,
                                           std::int32_t _iWidth, std::int32_t _iHeight, float _fLeft, float _fTop,
                                           float _fRight, float _fBottom, std::int32_t _iLoadMode)
    : m_poEngine(_poEngine), m_poBlock(_poBlock), m_iId(_iId), m_iWidth(_iWidth), m_iHeight(_iHeight), m_iLoadMode(_iLoadMode),
      m_oSpriteMap(_poEngine, this, _fLeft, _fTop, _fRight, _fBottom)
{
    VZ_ASSERT(_szFileName != nullptr, "Bad parameters");
    const char* szName = _szFileName != nullptr ? _szFileName : "";
    const std::size_t uiLength = std::strlen(szName);
    m_szFileName = static_cast<char*>(m_poBlock->m_fn_pAlloc(static_cast<int>(uiLength + 1)));
    if (m_szFileName != nullptr)
        std::memcpy(m_szFileName, szName, uiLength + 1);
    m_apszNames[0] = m_fn_szGetFileName();
    m_oTexture.m_iNumFiles = 1;
    m_oTexture.m_ppszFileNames = m_apszNames;
    m_oTexture.m_iWidth = m_oTexture.m_iWidth2 = _iWidth;
    m_oTexture.m_iHeight = m_oTexture.m_iHeight2 = _iHeight;
    const bool bTexture = (_iLoadMode & DLC_Tex_Load_InTexture) != 0;
    const bool bImage = (_iLoadMode & DLC_Tex_Load_InImage) != 0;
    m_aoLoadChain[0].m_fn_vSet(MultiAPI_ECommand_BeginLoad, nullptr, &m_aoLoadChain[1]);
    m_aoLoadChain[1].m_fn_vSet(bTexture ? MultiAPI_ECommand_LoadTexture : MultiAPI_ECommand_None, &m_oTexture, &m_aoLoadChain[2]);
    m_aoLoadChain[2].m_fn_vSet(bImage ? MultiAPI_ECommand_LoadImage : MultiAPI_ECommand_None, &m_oTexture, &m_aoLoadChain[3]);
    m_aoLoadChain[3].m_fn_vSet(MultiAPI_ECommand_EndLoad, nullptr, nullptr);
    m_oReleaseChain.m_fn_vSet(MultiAPI_ECommand_ReleaseTexture, &m_oTexture, nullptr);
}

Menu_CSingleMaterial::~Menu_CSingleMaterial()
{
    m_poBlock->m_fn_vFree(m_szFileName);
}

void Menu_CSingleMaterial::m_fn_vPrepare()
{
    if (m_poEngine != nullptr && m_poEngine->m_fn_poGetDevice() != nullptr)
        m_poEngine->m_fn_poGetDevice()->m_fn_vExecute(m_aoLoadChain);
    MultiAPI_CMaterial* poMaterial = m_oSpriteMap.m_fn_poGetMaterial();
    *poMaterial = MultiAPI_CMaterial();
    poMaterial->m_aoStages[0].m_piTextureHandle = &m_oTexture.m_iDeviceHandle;
    poMaterial->m_aoStages[0].m_iFlags = 0xC40;
    poMaterial->m_iStageCount = 1;
    m_oSpriteMap.m_fn_vSetSize(static_cast<float>(m_iWidth), static_cast<float>(m_iHeight));
}

void Menu_CSingleMaterial::m_fn_vRelease()
{
    if (m_poEngine != nullptr && m_poEngine->m_fn_poGetDevice() != nullptr)
        m_poEngine->m_fn_poGetDevice()->m_fn_vExecute(&m_oReleaseChain);
}
