// The material kit: a mesh scene's animations as sprite maps.
#include "gui/menu/MenuMaterialKit.h"

#include "gui/draw3d/AnimBuffer.h"
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuReport.h"
#include "picture/DdsPicture.h"
#include "picture/TgaPicture.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/File.h"
#include "core/file/TemporaryFile.h"
#include "platform/FileSystem.h"

#include <string>

namespace {

// The vertices of a map's element: x, y, z, colour, u, v.
constexpr int VERTEX_FLOATS = 6;
// Counted in floats from the start of a vertex: x, y and z are 0 to 2, the colour takes slot 3, so
// u is 4 and v is 5.
constexpr int VERTEX_UV_OFFSET = 4;

// The file on disk of a path, when one can be read there.
bool fnCanOpen(const std::string& _strPath)
{
    // A regular file passes, a folder does not. This says nothing about whether the contents can
    // be decoded, so the callers still test the result of the read.
    return File_fnIsRegularFile(Plat_fnResolvePath(_strPath));
}

} // namespace

// Nothing is read here: until m_fn_bLoad runs there is no animation buffer, which is why the other
// methods test m_poAnimBuffer first.
Menu_CMaterialKit::Menu_CMaterialKit(Menu_CEngine* _poEngine, std::int32_t _iId, std::int32_t _iLoadMode, std::int32_t _bOnDemand)
    : Menu_CKit(_poEngine, Menu_eKit_Material, _iId, _iLoadMode, _bOnDemand)
{
}

// The order matters: report, then maps, then texture lists, then buffer. The lists come from the
// material kit inside the buffer, so the base class must let go of them before the buffer is
// destroyed.
Menu_CMaterialKit::~Menu_CMaterialKit()
{
    // Reported here, while the textures the sizes come from are still there.
    for (const std::unique_ptr<Menu_CSpriteMap>& rpoMap : m_vecMaps)
    {
        if (rpoMap->m_fn_bIsUsed())
            continue;
        // The size comes from the texture of the first stage of the map's material. Without a
        // record the warning prints 0,0; otherwise the height comes before the width.
        const MultiAPI_CTexture* poRecord = m_fn_poGetTextureRecord(rpoMap->m_fn_poGetMaterial()->m_aoStages[0].m_iTextureIndex);
        MENU_WARNF("m_bUsed", "Map not used : %s taille:%i,%i", rpoMap->m_fn_strGetName().c_str(),
                   poRecord != nullptr ? poRecord->m_iHeight : 0, poRecord != nullptr ? poRecord->m_iWidth : 0);
    }
    m_vecMaps.clear();
    m_fn_vSetTextureLists(nullptr, nullptr);
    m_poAnimBuffer.reset();
}

// The kit must still be free, so a second call on the same kit returns false and leaves the first
// scene in place. The state changes to read at the very end, after the maps are built.
bool Menu_CMaterialKit::m_fn_bLoad(const char* _szFile)
{
    if (!VZ_CHECK(_szFile != nullptr, "MaterialKit : Bad parameter !") ||
        !VZ_CHECK(m_eState == Menu_EKit_Free, "MaterialKit : kit not free !") ||
        !VZ_CHECK(m_poEngine != nullptr, "MaterialKit : Bad parameter !"))
        return false;
    m_strName = _szFile;
    m_poAnimBuffer = std::make_unique<Draw3D_CAnimBuffer>(m_poEngine->m_fn_poGetMemoryBlock(), m_poEngine->m_fn_poGetDevice(), _szFile,
                                                          Menu_fnKitBufferArgs(*m_poEngine, m_iSceneLoadKind, m_iLoadTextureMode));
    Draw3D_CMaterialKit* poMaterials = m_poAnimBuffer->m_fn_poGetMaterialKit();
    if (poMaterials != nullptr)
    {
        for (std::int32_t i = 0; i < poMaterials->m_fn_iGetNumTextures(); ++i)
        {
            MultiAPI_CTexture& roTexture = *poMaterials->m_fn_poGetTexture(i);
            // Done for each texture whatever the file says. The dithering mark follows
            // m_bDithering, which m_fn_vActiveDithering may have set before the load, when there
            // were no textures to mark yet.
            roTexture.m_iFlags &= ~MENU_KIT_CLEARED_TEXTURE_FLAGS;
            if (m_bDithering != 0)
                roTexture.m_iFlags |= MENU_KIT_DITHERING_FLAG;
            else
                roTexture.m_iFlags &= ~MENU_KIT_DITHERING_FLAG;
        }
        for (std::int32_t i = 0; i < poMaterials->m_fn_iGetNumMaterial(); ++i)
        {
            MultiAPI_CMaterial& roMaterial = *poMaterials->m_fn_poGetMaterial(i);
            // These settings go into the scene's materials before the maps are built, because
            // m_fn_vBuildMap copies a material by value and a later change here would not reach
            // the copy.
            roMaterial.m_oDepth.m_iFlags = MULTIAPI_DEPTH_MODE_VALID;
            roMaterial.m_oDepth.m_iMode = 8;
            roMaterial.m_iAlphaReference = 1;
        }
        m_fn_vSetTextureLists(poMaterials->m_fn_poGetLoadList(), poMaterials->m_fn_poGetReleaseList());
    }

    // The pictures are in the folder named like the file without its extension.
    const std::string strFile = _szFile;
    // Cuts four characters, a dot and three letters: "gui/main.abc" gives "gui/main". The size
    // test keeps the unsigned subtraction from wrapping on a shorter name.
    const std::string strFolder = strFile.substr(0, strFile.size() >= 4 ? strFile.size() - 4 : 0);
    for (std::int32_t i = 0; i < m_poAnimBuffer->m_fn_iGetNumAnims(); ++i)
    {
        Draw3D_CAnim& roAnim = *m_poAnimBuffer->m_fn_poGetAnim(i);
        auto poMap = std::make_unique<Menu_CSpriteMap>(m_poEngine, this);
        // The name has to be set before m_fn_vSizeFromPicture, which builds the picture's path
        // from it.
        poMap->m_fn_vSetName(roAnim.m_fn_szGetName());
        m_fn_vBuildMap(*poMap, roAnim);
        m_fn_vSizeFromPicture(*poMap, strFolder);
        m_vecMaps.push_back(std::move(poMap));
    }
    m_eState = Menu_EKit_Read;
    return true;
}

// Each check must pass before the next level is fetched, since index 0 is taken without a further
// test. A failed check returns with the map's material and areas untouched.
void Menu_CMaterialKit::m_fn_vBuildMap(Menu_CSpriteMap& _roMap, Draw3D_CAnim& _roAnim)
{
    // One level, one module, one element (of one frame): the pairs of corners of the areas.
    if (!VZ_CHECK(_roAnim.m_fn_iGetNumLOD() == 1, "MenuEngine : Bad parameters !"))
        return;
    Draw3D_CLod& roLod = *_roAnim.m_fn_poGetLOD(0);
    if (!VZ_CHECK(roLod.m_fn_iGetNumModules() == 1, "MenuEngine : Bad parameters !"))
        return;
    Draw3D_CModule& roModule = *roLod.m_fn_poGetModule(0);
    if (!VZ_CHECK(roModule.m_fn_iGetNumElements() == 1, "MenuEngine : Bad parameters !"))
        return;
    const Draw3D_CElement& roElement = *roModule.m_fn_poGetElement(0);
    // An element without a material leaves the map with the one it was created with.
    if (roElement.m_fn_poGetMaterial() != nullptr)
        *_roMap.m_fn_poGetMaterial() = *roElement.m_fn_poGetMaterial();
    // The vertices are handed over as a plain float array with a step of six, so a change to the
    // vertex structure's size must stop the build here.
    static_assert(sizeof(MultiAPI_CVertex2DUT) == VERTEX_FLOATS * sizeof(float));
    _roMap.m_fn_vBuildFromCorners(reinterpret_cast<const float*>(roElement.m_fn_poGetVertices()), roElement.m_fn_iGetNumVertices(),
                                  VERTEX_FLOATS, VERTEX_UV_OFFSET);
}

// A map whose picture is missing or unreadable keeps the size it already has.
void Menu_CMaterialKit::m_fn_vSizeFromPicture(Menu_CSpriteMap& _roMap, const std::string& _strFolder)
{
    const std::string strBase = _strFolder + "/" + _roMap.m_fn_strGetName();
    const std::string strDds = strBase + ".dds";
    const std::string strTga = strBase + ".tga";
    if (fnCanOpen(strDds))
    {
        Pic_CDdsPicture oPicture;
        Pic_CTGA oReader; // its memory block serves the read
        if (Pic_fnLoadDDS(strDds.c_str(), C_File_eLocation_PLAIN, oReader.m_fn_poGetBlock(), oPicture) == Pic_eDds_OK)
            _roMap.m_fn_vSetSize(static_cast<float>(oPicture.m_uiWidth), static_cast<float>(oPicture.m_uiHeight));
        // A .dds that exists settles the matter even when its load failed: the .tga beside it is
        // not tried.
        return;
    }
    if (fnCanOpen(strTga))
    {
        Pic_CTGA oReader;
        Pic_CLoadOptions oInfo;
        // Asks for the picture's information alone, whereas the .dds branch loads the picture to
        // learn its size.
        if (oReader.m_fn_eGetInfo(strTga.c_str(), C_File_eLocation_PLAIN, &oInfo) == Pic_eResult_OK)
            _roMap.m_fn_vSetSize(static_cast<float>(oInfo.m_uiWidth), static_cast<float>(oInfo.m_uiHeight));
        else // the map keeps the size it has, and the picture is named as the 3D view's reader names it
            VZ_REPORT("false", Basic_fnFormat("Texture : the picture '%s' cannot be read", strTga.c_str()));
    }
}

const char* Menu_CMaterialKit::m_fn_szGetSceneFileName() const
{
    // The name is stored during the load, so the buffer's presence decides whether there is a
    // scene file to name.
    return m_poAnimBuffer != nullptr ? m_strName.c_str() : nullptr;
}

MultiAPI_CTexture* Menu_CMaterialKit::m_fn_poGetTextureRecord(std::int32_t _iIndex)
{
    if (m_poAnimBuffer == nullptr || m_poAnimBuffer->m_fn_poGetMaterialKit() == nullptr)
    {
        VZ_REPORT("m_poAnimBuffer", "Bad parameter.");
        return nullptr;
    }
    return m_poAnimBuffer->m_fn_poGetMaterialKit()->m_fn_poGetTexture(_iIndex);
}

// Replaces the depth flags instead of adding to them, so a compare setting marked valid before is
// no longer marked. Sprites that already took a map's material hold their own copy and do not
// follow.
void Menu_CMaterialKit::m_fn_vSetDepthMode(std::int32_t _iMode)
{
    if (!VZ_CHECK(m_poAnimBuffer != nullptr, "MaterialKit : Bad parameter !"))
        return;
    Draw3D_CMaterialKit* poMaterials = m_poAnimBuffer->m_fn_poGetMaterialKit();
    // The null test sits in the loop condition: a buffer without a material kit skips this loop,
    // and the maps below are still updated.
    for (std::int32_t i = 0; poMaterials != nullptr && i < poMaterials->m_fn_iGetNumMaterial(); ++i)
    {
        poMaterials->m_fn_poGetMaterial(i)->m_oDepth.m_iFlags = MULTIAPI_DEPTH_MODE_VALID;
        poMaterials->m_fn_poGetMaterial(i)->m_oDepth.m_iMode = _iMode;
    }
    // The maps draw with copies of the scene's materials: they follow.
    for (const std::unique_ptr<Menu_CSpriteMap>& rpoMap : m_vecMaps)
    {
        rpoMap->m_fn_poGetMaterial()->m_oDepth.m_iFlags = MULTIAPI_DEPTH_MODE_VALID;
        rpoMap->m_fn_poGetMaterial()->m_oDepth.m_iMode = _iMode;
    }
}

void Menu_CMaterialKit::m_fn_vActiveDithering()
{
    if (m_bDithering != 0)
        return;
    // Remembered even without a buffer, so that m_fn_bLoad can apply it to the textures it reads.
    m_bDithering = 1;
    if (m_poAnimBuffer != nullptr && m_poAnimBuffer->m_fn_poGetMaterialKit() != nullptr)
        m_poAnimBuffer->m_fn_poGetMaterialKit()->m_fn_vSetDithering(true);
}

void Menu_CMaterialKit::m_fn_vRemoveDithering()
{
    // The early return avoids walking the textures again when the mark is already off.
    if (m_bDithering == 0)
        return;
    m_bDithering = 0;
    if (m_poAnimBuffer != nullptr && m_poAnimBuffer->m_fn_poGetMaterialKit() != nullptr)
        m_poAnimBuffer->m_fn_poGetMaterialKit()->m_fn_vSetDithering(false);
}
