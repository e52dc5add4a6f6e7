// The game's draw device: textures, materials, drawing and the screenshot on the GPU path.
#include "gui/device/GameDevice.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/File.h"
#include "core/file/InstallationFiles.h"
#include "picture/DdsPicture.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A file exists when it opens for reading.
bool fnFileExists(const std::string& _strName)
{
    C_File oFile;
    if (oFile.m_fn_eOpen(_strName.c_str(), C_File_eMode_READ_BINARY, C_File_eLocation_PLAIN) != C_File_eError_OK)
        return false;
    oFile.m_fn_eClose();
    return true;
}

// Pictures arrive bottom row first; textures hold the top row first.
void fnFlipRows(std::vector<std::uint32_t>& _rvecPixels, int _iWidth, int _iHeight)
{
    // Stopping at half the height keeps rows from being swapped back: of 5 rows, 0 and 4 change
    // places, then 1 and 3, and row 2 stays. An empty picture swaps nothing.
    for (int y = 0; y < _iHeight / 2; ++y)
        std::swap_ranges(_rvecPixels.begin() + static_cast<std::ptrdiff_t>(y) * _iWidth,
                         _rvecPixels.begin() + static_cast<std::ptrdiff_t>(y + 1) * _iWidth,
                         _rvecPixels.begin() + static_cast<std::ptrdiff_t>(_iHeight - 1 - y) * _iWidth);
}

struct SDepthMode
{
    std::int32_t m_iCode;
    bool m_bTest;
    bool m_bWrite;
};
// Depth modes of the materials; any other code is no depth at all.
constexpr SDepthMode DEPTH_MODES[] = {
    {1, true, true},
    {2, true, false},
    {4, false, true},
};

struct SCompare
{
    std::int32_t m_iCode;
    Plat_EGpuCompare m_eCompare;
};
// Depth functions; any other code is less.
constexpr SCompare COMPARES[] = {
    {1, Plat_EGpuCompare::Less},         {2, Plat_EGpuCompare::LessEqual}, {4, Plat_EGpuCompare::Equal},
    {8, Plat_EGpuCompare::GreaterEqual}, {16, Plat_EGpuCompare::Greater},  {32, Plat_EGpuCompare::Always},
    {64, Plat_EGpuCompare::Never},
};

// Clears the low four bits, which are not part of the operation; m_fn_vSetStageOperations reads
// bit 0 of them separately.
constexpr std::int32_t STAGE_OP_MASK = ~0xF;

} // namespace

Gui_CGameDevice::Gui_CGameDevice() = default;

Gui_CGameDevice::~Gui_CGameDevice()
{
    // The 3D side goes first, while the device pointer and the texture table are still whole.
    m_fn_vRelease3D();
    if (m_poGpu != nullptr)
        for (auto& roEntry : m_oTextures)
            m_poGpu->m_fn_vReleaseTexture(roEntry.second.m_hGpu);
}

std::int32_t Gui_CGameDevice::m_fn_iGetVertexFormat(bool _bTransformed, bool _bNormals, bool _bDiffuse, bool _bSpecular,
                                                    int _iTextureCount)
{
    std::int32_t iFormat = MULTIAPI_FVF_XYZ;
    if (_bTransformed)
    {
        VZ_ASSERT(!_bNormals, "can't have transformed vertices with normals!");
        // Replaces the plain position instead of adding to it, so a transformed format never
        // carries a normal, whatever the assertion does.
        iFormat = MULTIAPI_FVF_XYZRHW;
    }
    else if (_bNormals)
        iFormat = MULTIAPI_FVF_XYZ | MULTIAPI_FVF_NORMAL;
    if (_bDiffuse)
        iFormat |= MULTIAPI_FVF_DIFFUSE;
    if (_bSpecular)
        iFormat |= MULTIAPI_FVF_SPECULAR;
    // Only four bits hold the count of texture coordinate sets, so the range is 0 to 15; 17 would
    // be stored as 1.
    return iFormat | ((_iTextureCount & 0xF) << MULTIAPI_FVF_TEXCOUNT_SHIFT);
}

std::int32_t Gui_CGameDevice::m_fn_iGetVertexSize(std::int32_t _iFormat)
{
    // A transformed position is four floats (16 bytes), a plain one three (12). With a diffuse
    // colour and one coordinate set, a transformed vertex takes 16 + 4 + 8 = 28 bytes.
    std::int32_t iSize = (_iFormat & MULTIAPI_FVF_XYZRHW) != 0 ? 16 : ((_iFormat & MULTIAPI_FVF_XYZ) != 0 ? 12 : 0);
    if ((_iFormat & MULTIAPI_FVF_NORMAL) != 0)
        iSize += 12;
    if ((_iFormat & MULTIAPI_FVF_DIFFUSE) != 0)
        iSize += 4;
    if ((_iFormat & MULTIAPI_FVF_SPECULAR) != 0)
        iSize += 4;
    // Each coordinate set is two floats, hence 8 bytes. m_fn_vDraw compares this total with the
    // stride of the list.
    return iSize + 8 * ((_iFormat >> MULTIAPI_FVF_TEXCOUNT_SHIFT) & 0xF);
}

void Gui_CGameDevice::m_fn_vSetRenderer(Plat_CGpuDevice* _poGpu)
{
    // Setting the same device again must not release and upload everything for nothing.
    if (_poGpu == m_poGpu)
        return;
    // Released while m_poGpu is still the old device, which is the one that owns these resources.
    m_fn_vRelease3D();
    if (m_poGpu != nullptr)
        for (auto& roEntry : m_oTextures)
        {
            m_poGpu->m_fn_vReleaseTexture(roEntry.second.m_hGpu);
            // A handle means nothing to another device; with 0, m_fn_vUpload creates a new texture
            // instead of trying to replace one.
            roEntry.second.m_hGpu = 0;
        }
    m_poGpu = _poGpu;
    // The table keeps the texels in main memory, which is what lets every texture be made again on
    // the new device. With no device the upload returns at once.
    for (auto& roEntry : m_oTextures)
        m_fn_vUpload(roEntry.second);
    m_fn_vRestore3D();
    // Without a device the earlier capability record stays as it was.
    if (m_poGpu != nullptr)
        m_fn_vGetCaps(&m_oCaps, 0, 640, 480, 16);
}

void Gui_CGameDevice::m_fn_vUpload(STexture& _roTexture)
{
    if (m_poGpu == nullptr)
        return;
    // The card takes 0xAARRGGBB texels: other layouts go through a converted copy.
    const bool bArgb = _roTexture.m_oFormat.m_iBytes == 4 && _roTexture.m_oFormat.m_auiMasks[0] == GUI_PIXEL_A8R8G8B8.m_auiMasks[0];
    std::vector<std::uint32_t> vecConverted;
    const std::uint32_t* puiPixels = _roTexture.m_vecPixels.data();
    if (!bArgb)
    {
        // 16-bit texels live in a vector of their own, so the count must come from the one that
        // the format uses.
        const std::size_t uiCount = _roTexture.m_oFormat.m_iBytes == 2 ? _roTexture.m_vecPixels16.size() : _roTexture.m_vecPixels.size();
        vecConverted.resize(uiCount);
        for (std::size_t i = 0; i < uiCount; ++i)
            vecConverted[i] = m_fn_uiConvertPixel(_roTexture.m_oFormat.m_iBytes == 2 ? _roTexture.m_vecPixels16[i] : _roTexture.m_vecPixels[i],
                                                  _roTexture.m_oFormat, GUI_PIXEL_A8R8G8B8);
        // The pointer is into the local copy, which therefore has to live until the device calls
        // below are done.
        puiPixels = vecConverted.data();
    }
    // An empty texture is not sent, and the handle it has is left alone; m_fn_vLoadTexture
    // releases that handle itself.
    if (_roTexture.m_iWidth <= 0 || _roTexture.m_iHeight <= 0 || puiPixels == nullptr ||
        (bArgb ? _roTexture.m_vecPixels.empty() : vecConverted.empty()))
        return;
    // Replacing in place keeps the handle, so a material that has already bound it stays right.
    if (_roTexture.m_hGpu != 0 && m_poGpu->m_fn_bReplaceTexture(_roTexture.m_hGpu, _roTexture.m_iWidth, _roTexture.m_iHeight, puiPixels))
        return;
    // The device did not take the replacement, for instance, or there was no texture yet: the
    // handle changes here, and a handle fetched earlier is no longer good.
    m_poGpu->m_fn_vReleaseTexture(_roTexture.m_hGpu);
    _roTexture.m_hGpu = m_poGpu->m_fn_hCreateTexture(_roTexture.m_iWidth, _roTexture.m_iHeight, puiPixels);
}

void Gui_CGameDevice::m_fn_vBegin2D()
{
    if (m_poGpu == nullptr)
        return;
    // The hook saves the 3D state before the first change below; m_fn_vEnd2D gives it back.
    if (m_po3DStateHook != nullptr)
        m_po3DStateHook->m_fn_vSave3DState();
    m_poGpu->m_fn_vSetViewport(0, 0, m_poGpu->m_fn_iGetWidth(), m_poGpu->m_fn_iGetHeight());
    // The caches are made true here: whatever the 3D scene left, the pass starts from them.
    m_iDepthMode = 1;
    // By the tables above, mode 1 tests and writes and function 2 is less or equal. m_fn_vSetDepth
    // skips values equal to these two members, so they must match what the card holds or a needed
    // change would be lost.
    m_iDepthFunction = 2;
    m_fn_vApplyDepth();
    // Drops the texture the scene left bound; the next material binds its own.
    m_poGpu->m_fn_vSetTexture(0);
}

void Gui_CGameDevice::m_fn_vEnd2D()
{
    if (m_poGpu == nullptr)
        return;
    // Only the depth is cleared, to 1.0, so what is drawn next is not hidden by depths the 2D pass
    // wrote. The hook restores the 3D state after that.
    m_poGpu->m_fn_vClear(false, 0, true, 1.0f);
    if (m_po3DStateHook != nullptr)
        m_po3DStateHook->m_fn_vRestore3DState();
}

const std::uint32_t* Gui_CGameDevice::m_fn_puiGetTexturePixels(std::int32_t _iId, int* _piWidth, int* _piHeight) const
{
    const auto oFound = m_oTextures.find(_iId);
    if (oFound == m_oTextures.end())
        return nullptr;
    if (_piWidth != nullptr)
        *_piWidth = oFound->second.m_iWidth;
    if (_piHeight != nullptr)
        *_piHeight = oFound->second.m_iHeight;
    // The pointer is into the held texture and lasts until that texture is loaded again or
    // released. A texture of 16-bit texels keeps them in m_vecPixels16, so this vector is empty
    // for it.
    return oFound->second.m_vecPixels.data();
}

Plat_HGpuTexture Gui_CGameDevice::m_fn_hGetGpuTexture(std::int32_t _iId) const
{
    const auto oFound = m_oTextures.find(_iId);
    // 0 stands for no texture, so an unknown id binds nothing.
    return oFound != m_oTextures.end() ? oFound->second.m_hGpu : 0;
}

void Gui_CGameDevice::m_fn_vRunCommand(MultiAPI_CCommand& _roCommand)
{
    // The code alone decides which type the data pointer is cast to, so the sender must pair each
    // code with its own record.
    switch (_roCommand.code)
    {
    case MultiAPI_ECommand_LoadTexture:
    case MultiAPI_ECommand_LoadTextureTemp:
        m_fn_vLoadTexture(static_cast<MultiAPI_CTexture*>(_roCommand.data));
        break;
    case MultiAPI_ECommand_GetTexturePixel:
    case MultiAPI_ECommand_GetImagePixel:
        m_fn_vGetPixel(static_cast<MultiAPI_CPixelQuery*>(_roCommand.data));
        break;
    case MultiAPI_ECommand_ReleaseTexture:
        m_fn_vReleaseTexture(static_cast<MultiAPI_CTexture*>(_roCommand.data));
        break;
    case MultiAPI_ECommand_SetCullMode:
        if (VZ_CHECK(_roCommand.data != nullptr, "Cull mode without a value"))
            m_fn_vSetCull(*static_cast<const std::int32_t*>(_roCommand.data));
        break;
    case MultiAPI_ECommand_SetBlendMode:
        if (VZ_CHECK(_roCommand.data != nullptr, "Blend mode without a value"))
            m_fn_vSetBlend(*static_cast<const std::int32_t*>(_roCommand.data));
        break;
    case MultiAPI_ECommand_SetMaterial:
        m_fn_vSetMaterial(static_cast<const MultiAPI_CMaterial*>(_roCommand.data));
        break;
    case MultiAPI_ECommand_DrawPrimitiveList:
        m_fn_vDraw(static_cast<const MultiAPI_CPrimitiveList*>(_roCommand.data));
        break;
    case MultiAPI_ECommand_SaveScreen:
        m_fn_vSaveScreen();
        break;
    default:
        // Codes that are not handled here are left to the 3D side, so a new 2D command needs its
        // case above.
        m_fn_vRun3DCommand(_roCommand);
        break;
    }
}

bool Gui_CGameDevice::m_fn_bReadPicture(const char* _szBaseName, STexture& _roTexture)
{
    // The base name comes without an extension; the ".dds" is tried first and the ".tga" only when
    // that fails.
    const std::string strDds = std::string(_szBaseName) + ".dds";
    Pic_CDdsPicture oDds;
    // A ".dds" of a format that is not read (or damaged) is reported by the reader; its ".tga"
    // twin is used instead.
    if (Pic_fnLoadDDS(strDds.c_str(), C_File_eLocation_PLAIN, m_fn_poGetPictureLoader()->m_fn_poGetBlock(), oDds) == Pic_eDds_OK)
    {
        // The texture is written only once a reader has succeeded, so a false result leaves the
        // caller's record untouched.
        _roTexture.m_iWidth = static_cast<int>(oDds.m_uiWidth);
        _roTexture.m_iHeight = static_cast<int>(oDds.m_uiHeight);
        _roTexture.m_vecPixels = std::move(oDds.m_vecPixels);
        return true;
    }
    const std::string strTga = std::string(_szBaseName) + ".tga";
    // A missing file returns without a report from here, unlike a file that is there but damaged.
    if (!fnFileExists(strTga))
        return false;
    Pic_CTGA* poReader = m_fn_poGetPictureLoader();
    Pic_CLoadOptions oOptions;
    // A file that is there but cannot be read is named as the 3D view's reader names it.
    const auto fnDamaged = [&strTga] {
        VZ_REPORT("false", Basic_fnFormat("Texture : the picture '%s' cannot be read", strTga.c_str()));
        return false;
    };
    // The size is read first because the buffer below is made from it. The product is taken in 64
    // bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
    if (poReader->m_fn_eGetInfo(strTga.c_str(), C_File_eLocation_PLAIN, &oOptions) != Pic_eResult_OK ||
        oOptions.m_uiWidth == 0 || oOptions.m_uiHeight == 0 ||
        static_cast<std::uint64_t>(oOptions.m_uiWidth) * oOptions.m_uiHeight > PIC_MAX_PIXELS)
        return fnDamaged();
    std::vector<std::uint32_t> vecPixels(static_cast<std::size_t>(oOptions.m_uiWidth) * oOptions.m_uiHeight);
    Pic_CLoadOptions oLoad;
    // A damaged file comes back as the placeholder picture: that is no texture here.
    if (poReader->m_fn_eLoad(strTga.c_str(), C_File_eLocation_PLAIN, vecPixels.data(), oOptions.m_uiWidth,
                             oOptions.m_uiHeight, 0, 0, &oLoad, nullptr, nullptr) != Pic_eResult_OK ||
        oLoad.m_uiWidth != oOptions.m_uiWidth || oLoad.m_uiHeight != oOptions.m_uiHeight)
        return fnDamaged();
    // The sizes have just been checked against the first reading, so they match the number of
    // texels in the buffer.
    _roTexture.m_iWidth = static_cast<int>(oLoad.m_uiWidth);
    _roTexture.m_iHeight = static_cast<int>(oLoad.m_uiHeight);
    _roTexture.m_vecPixels = std::move(vecPixels);
    return true;
}

void Gui_CGameDevice::m_fn_vLoadTexture(MultiAPI_CTexture* _poTexture)
{
    if (!VZ_CHECK(_poTexture != nullptr, "Texture load without a record"))
        return;
    const char* szName = _poTexture->m_fn_szGetName();
    // A null name becomes an empty one, for which no file is read.
    std::string strBase = szName != nullptr ? szName : "";
    STexture oTexture;
    // Pixels in memory win over the name: when the record holds them, no file is opened.
    if (_poTexture->m_pui32Pixels != nullptr && _poTexture->m_iWidth > 0 && _poTexture->m_iHeight > 0)
    {
        // Pixels in memory are top row first: turned here as a picture file holds them, the
        // common turn below brings them back.
        oTexture.m_iWidth = _poTexture->m_iWidth;
        oTexture.m_iHeight = _poTexture->m_iHeight;
        // The texels are copied, so the device can upload them again later without the caller's
        // memory.
        oTexture.m_vecPixels.assign(_poTexture->m_pui32Pixels,
                                    _poTexture->m_pui32Pixels + static_cast<std::size_t>(oTexture.m_iWidth) * static_cast<std::size_t>(oTexture.m_iHeight));
        fnFlipRows(oTexture.m_vecPixels, oTexture.m_iWidth, oTexture.m_iHeight);
    }
    else if (!strBase.empty())
    {
        // The extension goes: "x.tga" loads "x.dds" when there is one.
        if (strBase.size() >= 5)
            strBase.resize(strBase.size() - 4);
        // A name of five characters or more has lost its last four, whatever they are: "menu.tga"
        // looks for "menu.dds", then "menu.tga". A shorter name is used whole.
        if (!m_fn_bReadPicture(strBase.c_str(), oTexture))
        {
            oTexture = STexture();
            // Missing or damaged: the menus draw without it.
            File_fnNoteIfInstallationFile(szName, "picture");
        }
    }
    // Both sources are bottom row first at this point, so one turn serves them both; an empty
    // texture passes through unchanged.
    fnFlipRows(oTexture.m_vecPixels, oTexture.m_iWidth, oTexture.m_iHeight);
    if (m_poGpu != nullptr && (oTexture.m_iWidth > m_poGpu->m_fn_iGetMaxTextureSize() ||
                               oTexture.m_iHeight > m_poGpu->m_fn_iGetMaxTextureSize()))
    {
        char szMessage[1200];
        std::snprintf(szMessage, sizeof(szMessage), "texture '%s' of %dx%d is larger than the card takes",
                      szName != nullptr ? szName : "", oTexture.m_iWidth, oTexture.m_iHeight);
        VZ_REPORT("false", szMessage);
        oTexture = STexture(); // the empty texture, as for a missing picture
    }
    // Reached with an empty texture by a missing picture, a damaged one and one too large for the
    // card. The record still gets an id below.
    if (oTexture.m_iWidth == 0 && oTexture.m_iHeight == 0)
    {
        char szMessage[1200];
        std::snprintf(szMessage, sizeof(szMessage), "texture '%s' not found", szName != nullptr ? szName : "");
        VZ_REPORT("false", szMessage);
    }

    _poTexture->m_iWidth = _poTexture->m_iWidth2 = oTexture.m_iWidth;
    _poTexture->m_iHeight = _poTexture->m_iHeight2 = oTexture.m_iHeight;
    _poTexture->m_iImageHandle = -1;
    // Set for an empty texture too: the record then counts as loaded with a size of 0 x 0.
    _poTexture->m_bLoaded = 1;
    // A record that holds a texture keeps its id and the texture under it is replaced.
    auto oFound = m_oTextures.find(_poTexture->m_iDeviceHandle);
    // A negative handle, or one the table no longer knows, gets a fresh id. Ids only count up, so
    // a stale id does not come to mean another texture.
    if (_poTexture->m_iDeviceHandle < 0 || oFound == m_oTextures.end())
    {
        _poTexture->m_iDeviceHandle = m_iNextTextureId++;
        oFound = m_oTextures.emplace(_poTexture->m_iDeviceHandle, STexture()).first;
    }
    STexture& roHeld = oFound->second;
    // The old GPU handle is carried over before the assignment overwrites it; otherwise the
    // texture on the card could be neither replaced nor released.
    oTexture.m_hGpu = roHeld.m_hGpu;
    roHeld = std::move(oTexture);
    // The upload does nothing for an empty texture, so without this release the record would go on
    // showing its former picture.
    if (roHeld.m_vecPixels.empty() && m_poGpu != nullptr)
    {
        m_poGpu->m_fn_vReleaseTexture(roHeld.m_hGpu);
        roHeld.m_hGpu = 0;
    }
    m_fn_vUpload(roHeld);
}

void Gui_CGameDevice::m_fn_vGetPixel(MultiAPI_CPixelQuery* _poQuery)
{
    if (!VZ_CHECK(_poQuery != nullptr && _poQuery->m_poTexture != nullptr, "Pixel query without a texture"))
        return;
    const auto oFound = m_oTextures.find(_poQuery->m_poTexture->m_iDeviceHandle);
    // A texture the table does not know leaves the colour of the query as it was.
    if (oFound == m_oTextures.end())
        return;
    const STexture& roTexture = oFound->second;
    if (!VZ_CHECK(_poQuery->x >= 0 && _poQuery->y >= 0 && _poQuery->x < roTexture.m_iWidth && _poQuery->y < roTexture.m_iHeight,
                  "Pixel query outside the texture"))
        return;
    // Texels are stored row by row: in a texture 16 wide, x = 3 and y = 2 give index 2 * 16 + 3 =
    // 35.
    const std::size_t uiIndex = static_cast<std::size_t>(_poQuery->y) * static_cast<std::size_t>(roTexture.m_iWidth) +
                                static_cast<std::size_t>(_poQuery->x);
    // Texels of two or four bytes are read; any other size leaves the record as it was.
    if (roTexture.m_fn_iGetTexelSize() == 4 && uiIndex < roTexture.m_vecPixels.size())
        _poQuery->m_uiColor = m_fn_uiConvertPixel(roTexture.m_vecPixels[uiIndex], roTexture.m_oFormat, GUI_PIXEL_A8R8G8B8);
    else if (roTexture.m_fn_iGetTexelSize() == 2 && uiIndex < roTexture.m_vecPixels16.size())
        _poQuery->m_uiColor = m_fn_uiConvertPixel(roTexture.m_vecPixels16[uiIndex], roTexture.m_oFormat, GUI_PIXEL_A8R8G8B8);
}

void Gui_CGameDevice::m_fn_vReleaseTexture(MultiAPI_CTexture* _poTexture)
{
    if (!VZ_CHECK(_poTexture != nullptr, "Texture release without a record"))
        return;
    if (_poTexture->m_iDeviceHandle >= 0)
    {
        // A render target tied to this id is released first, while the table still has the entry.
        m_fn_vReleaseTarget(_poTexture->m_iDeviceHandle);
        const auto oFound = m_oTextures.find(_poTexture->m_iDeviceHandle);
        if (oFound != m_oTextures.end())
        {
            if (m_poGpu != nullptr)
                m_poGpu->m_fn_vReleaseTexture(oFound->second.m_hGpu);
            m_oTextures.erase(oFound);
        }
    }
    // With the handle at -1 a second release of the same record does nothing, and the next load
    // takes a new id.
    _poTexture->m_iDeviceHandle = -1;
    _poTexture->m_bLoaded = 0;
}

void Gui_CGameDevice::m_fn_vSetCull(std::int32_t _iCull)
{
    if (m_poGpu == nullptr)
        return;
    // A code outside these three keeps the cull mode that is set.
    switch (_iCull)
    {
    case MultiAPI_ECull_Clockwise: m_poGpu->m_fn_vSetCull(Plat_EGpuCull::Clockwise); break;
    case MultiAPI_ECull_CounterClockwise: m_poGpu->m_fn_vSetCull(Plat_EGpuCull::CounterClockwise); break;
    case MultiAPI_ECull_None: m_poGpu->m_fn_vSetCull(Plat_EGpuCull::None); break;
    default: break;
    }
}

void Gui_CGameDevice::m_fn_vSetBlend(std::int32_t _iBlend)
{
    // An unknown code is reported and then drawn with alpha blending, so the mode of the previous
    // material does not carry over.
    Plat_EGpuBlend eBlend = Plat_EGpuBlend::Alpha;
    switch (_iBlend)
    {
    case MultiAPI_EBlend_Multiply: eBlend = Plat_EGpuBlend::Multiply; break;
    case MultiAPI_EBlend_Add: eBlend = Plat_EGpuBlend::Add; break;
    case MultiAPI_EBlend_Opaque: eBlend = Plat_EGpuBlend::Opaque; break;
    case MultiAPI_EBlend_Alpha: eBlend = Plat_EGpuBlend::Alpha; break;
    default: VZ_REPORT("false", "Blend mode inconuu"); break;
    }
    if (m_poGpu != nullptr)
        m_poGpu->m_fn_vSetBlend(eBlend);
}

void Gui_CGameDevice::m_fn_vApplyDepth()
{
    if (m_poGpu == nullptr)
        return;
    // Both start false, so a mode with no row in the table turns the depth test and the depth
    // writes off.
    bool bTest = false;
    bool bWrite = false;
    for (const SDepthMode& roMode : DEPTH_MODES)
        if (roMode.m_iCode == m_iDepthMode)
        {
            bTest = roMode.m_bTest;
            bWrite = roMode.m_bWrite;
        }
    Plat_EGpuCompare eCompare = Plat_EGpuCompare::Less;
    for (const SCompare& roCompare : COMPARES)
        if (roCompare.m_iCode == m_iDepthFunction)
            eCompare = roCompare.m_eCompare;
    // Test, write and comparison go together, so a change of either cached code sends the whole
    // state again.
    m_poGpu->m_fn_vSetDepth(bTest, bWrite, eCompare);
}

void Gui_CGameDevice::m_fn_vSetDepth(const MultiAPI_CDepth& _roDepth)
{
    bool bChanged = false;
    // The flags tell which halves of the record count. A half without its flag keeps the value set
    // before, even if its field differs.
    if ((_roDepth.m_iFlags & MULTIAPI_DEPTH_MODE_VALID) != 0 && _roDepth.m_iMode != m_iDepthMode)
    {
        m_iDepthMode = _roDepth.m_iMode;
        bChanged = true;
    }
    if ((_roDepth.m_iFlags & MULTIAPI_DEPTH_COMPARE_VALID) != 0 && _roDepth.m_iCompare != m_iDepthFunction)
    {
        m_iDepthFunction = _roDepth.m_iCompare;
        bChanged = true;
    }
    // Materials come often, so the card is only called when a code has really changed.
    if (bChanged)
        m_fn_vApplyDepth();
}

void Gui_CGameDevice::m_fn_vSetStageOperations(std::int32_t _iColorWord, std::int32_t _iAlphaWord)
{
    // The select operations take the texture or the diffuse by bit 0 of the colour word, for
    // alpha as well.
    const Plat_EGpuStageOp eSelect = (_iColorWord & 1) != 0 ? Plat_EGpuStageOp::SelectTexture : Plat_EGpuStageOp::SelectDiffuse;
    // The low bits are masked off first, so one case serves both operands of a select. Keep, like
    // an unknown word, leaves the operation of an earlier material in force.
    switch (_iColorWord & STAGE_OP_MASK)
    {
    case MultiAPI_EStageOp_Select: m_eColorOp = eSelect; break;
    case MultiAPI_EStageOp_Modulate: m_eColorOp = Plat_EGpuStageOp::Modulate; break;
    case MultiAPI_EStageOp_Modulate2X: m_eColorOp = Plat_EGpuStageOp::Modulate2x; break;
    case MultiAPI_EStageOp_Keep: break;
    default: VZ_REPORT("false", "Graphic : Unknown colour operation stage state !"); break;
    }
    // Alpha has no doubled modulate: that word is reported as unknown here, although the colour
    // switch takes it.
    switch (_iAlphaWord & STAGE_OP_MASK)
    {
    case MultiAPI_EStageOp_Select: m_eAlphaOp = eSelect; break;
    case MultiAPI_EStageOp_Modulate: m_eAlphaOp = Plat_EGpuStageOp::Modulate; break;
    case MultiAPI_EStageOp_Keep: break;
    default: VZ_REPORT("false", "Graphic : Unknown alpha operation stage state !"); break;
    }
    // Both operations are sent even if one was kept, since the members hold the full state of the
    // stage.
    if (m_poGpu != nullptr)
        m_poGpu->m_fn_vSetStage(m_eColorOp, m_eAlphaOp);
}

void Gui_CGameDevice::m_fn_vSetMaterial(const MultiAPI_CMaterial* _poMaterial)
{
    if (!VZ_CHECK(_poMaterial != nullptr, "Material command without a material"))
        return;
    m_fn_vSetBlend(_poMaterial->m_iBlend);
    // no_comment_placeholder
    m_fn_vSetDepth(_poMaterial->m_oDepth);
    m_fn_vSetCull(_poMaterial->m_iCull);
    // A font's own texture wins over the stage's.
    const MultiAPI_CTexture* poOwn = nullptr;
    if (_poMaterial->m_fn_poGetTextureOwner() != nullptr)
        poOwn = _poMaterial->m_fn_poGetTextureOwner()->m_fn_poGetOwnTexture();
    // -1 stays when neither source gives a texture; the lookup then yields 0 and the material
    // draws untextured.
    std::int32_t iId = -1;
    if (poOwn != nullptr)
        iId = poOwn->m_iDeviceHandle;
    else if (_poMaterial->m_aoStages[0].m_piTextureHandle != nullptr)
        iId = *_poMaterial->m_aoStages[0].m_piTextureHandle;
    // Looked up anew for each material, so a texture that was uploaded again under another GPU
    // handle is followed by its id.
    m_hTexture = m_fn_hGetGpuTexture(iId);
    if (m_poGpu != nullptr)
        m_poGpu->m_fn_vSetTexture(m_hTexture);
    m_oRenderState = Gui_fnMaterialRenderState(*_poMaterial);
    m_fn_vSetStageOperations(_poMaterial->m_aoStages[0].m_iColorOp, _poMaterial->m_aoStages[0].m_iAlphaOp);
}

void Gui_CGameDevice::m_fn_vDraw(const MultiAPI_CPrimitiveList* _poList)
{
    if (!VZ_CHECK(_poList != nullptr, "Draw without a list"))
        return;
    const std::int32_t iFormat = m_fn_iGetListFormat(*_poList);
    // The vertices are read by their format, so a stride that disagrees would put each vertex
    // after the first at the wrong place. Such a list is skipped whole.
    if (_poList->m_iStride != m_fn_iGetVertexSize(iFormat))
    {
        // Reported once, as such a list comes every frame.
        if (!m_bForeignListReported)
        {
            m_bForeignListReported = true;
            VZ_REPORT("stride==m_fn_iGetVertexSize(format)", "Draw of a list whose stride is not its vertex format's: skipped");
        }
        return;
    }
    // Without the transformed position the vertices still need the 3D transforms. The count checks
    // below are for the 2D path only.
    if ((iFormat & MULTIAPI_FVF_XYZRHW) == 0)
    {
        m_fn_vDraw3D(*_poList, iFormat);
        return;
    }
    // An empty list is an ordinary case and is passed over without a report.
    if (_poList->m_iPrimitiveCount <= 0 || m_poGpu == nullptr)
        return;
    // The capacity of the index array is the bound when the list states one, else its index count.
    const std::int64_t iIndexRoom = _poList->m_iIndexCapacity > 0 ? _poList->m_iIndexCapacity : _poList->m_iIndexCount;
    // Each triangle takes 3 indices: first index 6 with 2 triangles needs room for 12, so 12
    // passes and 11 is refused. The sum is made in 64 bits so that large counts cannot wrap into
    // range.
    if (!VZ_CHECK(_poList->m_pVertices != nullptr && _poList->m_pui16Indices != nullptr && _poList->m_iFirstIndex >= 0 &&
                      _poList->m_iVertexCount > 0 &&
                      static_cast<std::int64_t>(_poList->m_iFirstIndex) + 3 * static_cast<std::int64_t>(_poList->m_iPrimitiveCount) <= iIndexRoom,
                  "Draw of a list whose counts do not fit its arrays: skipped"))
        return;
    if (!m_poGpu->m_fn_bDrawTriangles(static_cast<const Plat_SGpuVertex*>(_poList->m_pVertices), _poList->m_iVertexCount,
                                      _poList->m_pui16Indices, _poList->m_iFirstIndex, _poList->m_iPrimitiveCount))
        VZ_REPORT("false", "error");
}

void Gui_CGameDevice::m_fn_vSaveScreen()
{
    if (m_poGpu == nullptr)
        return;
    const int iWidth = m_poGpu->m_fn_iGetWidth();
    const int iHeight = m_poGpu->m_fn_iGetHeight();
    if (iWidth <= 0 || iHeight <= 0)
        return;
    // The read-back gets no size, so the buffer must hold one 32-bit word for each pixel of the
    // device's present width and height.
    std::vector<std::uint32_t> vecPixels(static_cast<std::size_t>(iWidth) * static_cast<std::size_t>(iHeight));
    // A failed read-back ends here, and an earlier screenshot is not overwritten.
    if (!m_poGpu->m_fn_bReadBack(vecPixels.data()))
        return;
    // The read-back is bottom row first, as a TGA file stores its rows.
    m_fn_poGetPictureLoader()->m_fn_eSave("test.tga", C_File_eLocation_PLAIN, vecPixels.data(), iWidth, iHeight,
                                          Pic_eSaveFormat_32);
}

// ---- The interface's other operations -------------------------------------------------------

namespace {

// Texture capability bits: mipmaps, linear mip filtering, level-of-detail bias, linear
// filtering, cube maps, wrap addressing, the three always set, border addressing.
constexpr std::int32_t CAPS_TEXTURE = 1 | 8 | 16 | 64 | 512 | 1024 | 2048 | 4096 | 8192 | 16384 | 16777216;
constexpr std::int32_t CAPS_ANISOTROPIC = 4194304;
// Blend pairs: multiply, add, opaque, alpha (twice), alpha-add, the two colour products, the
// inverse destination add.
constexpr std::int32_t CAPS_BLEND = 1 | 2 | 4 | 8 | 16 | 32 | 64 | 128 | 256;
// Stage operations: select, add, add smooth, modulate, modulate twice, the four alpha blends,
// always, dot product, add signed, modulate alpha add colour.
constexpr std::int32_t CAPS_STAGE_OPS = 16 | 32 | 64 | 128 | 256 | 512 | 1024 | 2048 | 4096 | 8192 | 16384 | 32768 | 131072;
// Texture layouts: A8R8G8B8, R5G6B5, A1R5G5B5, A4R4G4B4 (compressed textures never reported).
constexpr std::int32_t CAPS_FORMATS = 1 | 4 | 8 | 16;
constexpr int MAX_BLEND_STAGES = 8;
constexpr int MAX_ANISOTROPY = 2;

// One channel of a texel scaled to a depth of _iToBits bits.
std::uint32_t fnScaleChannel(std::uint32_t _uiValue, std::uint32_t _uiMask, std::uint32_t _uiToMask, bool _bAlpha)
{
    // The number of bits set in a mask is taken as the channel's depth, so the bits of a mask must
    // lie side by side. An empty target mask means the layout lacks the channel, and it adds
    // nothing.
    const int iToBits = std::popcount(_uiToMask);
    if (iToBits == 0)
        return 0;
    // Shifting a 32-bit value by 32 is undefined, hence the separate case for a full mask.
    const std::uint32_t uiToMax = iToBits >= 32 ? 0xFFFFFFFFu : (1u << iToBits) - 1u;
    std::uint32_t uiScaled = 0;
    // A channel the source lacks becomes full for alpha, so the texel is opaque, and zero for a
    // colour.
    if (_uiMask == 0)
        uiScaled = _bAlpha ? uiToMax : 0;
    else
    {
        const int iFromBits = std::popcount(_uiMask);
        // Made in 64 bits, where even a 32-bit mask can be shifted safely by its own width.
        const std::uint64_t uiFromMax = (std::uint64_t{1} << iFromBits) - 1u;
        const std::uint64_t uiChannel = (_uiValue & _uiMask) >> std::countr_zero(_uiMask);
        // Adding half the divisor rounds to the nearest value, and full stays full. From 5 bits to
        // 8, 16 gives (16 * 255 + 15) / 31 = 132 and 31 gives 255.
        uiScaled = static_cast<std::uint32_t>((uiChannel * uiToMax + uiFromMax / 2) / uiFromMax);
    }
    return (uiScaled << std::countr_zero(_uiToMask)) & _uiToMask;
}

} // namespace

std::uint32_t Gui_CGameDevice::m_fn_uiConvertPixel(std::uint32_t _uiValue, const Gui_SPixelFormat& _roFrom,
                                                   const Gui_SPixelFormat& _roTo)
{
    std::uint32_t uiResult = 0;
    // Mask 0 is the alpha channel. Each channel is scaled alone and set in its own bits: pure red
    // 0xF800 in a 5-6-5 layout without alpha becomes 0xFFFF0000.
    for (int iChannel = 0; iChannel < 4; ++iChannel)
        uiResult |= fnScaleChannel(_uiValue, _roFrom.m_auiMasks[iChannel], _roTo.m_auiMasks[iChannel], iChannel == 0);
    return uiResult;
}

void Gui_CGameDevice::m_fn_vNotImplemented() const
{
    VZ_REPORT("falsex", "not implemented");
}

std::int32_t Gui_CGameDevice::m_fn_iHlsToRgb(float, float, float)
{
    m_fn_vNotImplemented();
    // -1 is returned whatever the arguments are, so it is no colour worked out from them.
    return -1;
}

void Gui_CGameDevice::m_fn_vSlot7(std::int32_t)
{
    m_fn_vNotImplemented();
}

void Gui_CGameDevice::m_fn_vSlot9(void*)
{
    m_fn_vNotImplemented();
}

void Gui_CGameDevice::m_fn_vSlot10(void*)
{
    m_fn_vNotImplemented();
}

void Gui_CGameDevice::m_fn_vSlot12(void*)
{
    m_fn_vNotImplemented();
}

void Gui_CGameDevice::m_fn_vSlot13(void*)
{
    m_fn_vNotImplemented();
}

const Plat_SDisplay* Gui_CGameDevice::m_fn_poGetDisplay(int _iAdapter)
{
    const Plat_CVideoDevice* poVideo = Plat_fnGetVideoDevice();
    // The list is read again at each call, so a display pointer from an earlier call must not be
    // kept. Without a video device the list is empty.
    m_aoDisplays = poVideo != nullptr ? poVideo->m_fn_aoGetDisplays() : std::vector<Plat_SDisplay>();
    if (_iAdapter < 0 || _iAdapter >= static_cast<int>(m_aoDisplays.size()))
        return nullptr;
    return &m_aoDisplays[static_cast<std::size_t>(_iAdapter)];
}

int Gui_CGameDevice::m_fn_iGetAdapterCount()
{
    // -1 is no valid adapter: the call is made only to refresh the list, and its null result is
    // ignored.
    m_fn_poGetDisplay(-1);
    return static_cast<int>(m_aoDisplays.size());
}

int Gui_CGameDevice::m_fn_iGetModeCount(int _iAdapter)
{
    const Plat_SDisplay* poDisplay = m_fn_poGetDisplay(_iAdapter);
    return poDisplay != nullptr ? static_cast<int>(poDisplay->m_aoModes.size()) : 0;
}

const char* Gui_CGameDevice::m_fn_szGetAdapterDescription(int _iAdapter, std::string* _pstrOut)
{
    const Plat_SDisplay* poDisplay = m_fn_poGetDisplay(_iAdapter);
    // The name points into the display list and dies with the next call that reads the list again;
    // the string behind _pstrOut is a copy that lasts. An unknown adapter gives an empty name.
    const char* szName = poDisplay != nullptr ? poDisplay->m_strName.c_str() : "";
    if (_pstrOut != nullptr)
        *_pstrOut = szName;
    return szName;
}

void Gui_CGameDevice::m_fn_vEnumModes(int _iAdapter, std::vector<std::int32_t>& _raiModes)
{
    const Plat_SDisplay* poDisplay = m_fn_poGetDisplay(_iAdapter);
    if (poDisplay == nullptr)
        return;
    // Each mode adds three numbers: width, height and bits. They go after what the vector already
    // holds, so two modes make it 6 longer.
    for (const Plat_SDisplayMode& roMode : poDisplay->m_aoModes)
        _raiModes.insert(_raiModes.end(), {roMode.m_iWidth, roMode.m_iHeight, roMode.m_iBits});
}

void Gui_CGameDevice::m_fn_vGetCaps(MultiAPI_CDeviceCaps* _poCaps)
{
    // Hands out the record that m_fn_vSetRenderer filled, without asking the device again.
    if (_poCaps != nullptr)
        *_poCaps = m_oCaps;
}

void Gui_CGameDevice::m_fn_vGetCaps(MultiAPI_CDeviceCaps* _poCaps, int, int, int, int)
{
    if (!VZ_CHECK(_poCaps != nullptr, "Capability record missing"))
        return;
    if (!VZ_CHECK(m_poGpu != nullptr, "can't get device caps!"))
        return;
    // Of these limits only the number of targets is used; the other fields get fixed values, and
    // the four unnamed parameters play no part.
    const Plat_SGpuLimits oLimits = m_poGpu->m_fn_oGetLimits();
    MultiAPI_CDeviceCaps& roCaps = *_poCaps;
    roCaps.m_iAdapter = 0;
    roCaps.m_iHardwareTransform = 2;
    roCaps.m_iNumStages = MAX_BLEND_STAGES;
    roCaps.m_i32bfTextureFormats = CAPS_FORMATS;
    roCaps.m_i32bfTextureCaps = CAPS_TEXTURE | CAPS_ANISOTROPIC;
    roCaps.m_iMaxAnisotropy = MAX_ANISOTROPY;
    roCaps.m_i32bfBlendMask = CAPS_BLEND;
    roCaps.m_i32bfGouraudMask = CAPS_STAGE_OPS;
    roCaps.m_i32bfCullCaps = 1 | 2 | 4;
    roCaps.m_iConstant1 = 3;
    roCaps.m_iConstant2 = 15;
    roCaps.m_i32bfDepthCompareCaps = 1 | 2 | 4 | 8 | 16;
    roCaps.m_iConstant3 = 64;
    // Drawing into textures needs targets of at least one colour output.
    roCaps.m_iRenderTarget = oLimits.m_iMaxTargets > 0 ? 1 : 0;
}

std::int32_t Gui_CGameDevice::m_fn_iCreateTexture(int _iWidth, int _iHeight, const Gui_SPixelFormat& _roFormat, const void* _pTexels)
{
    // The texel size is limited to the two that have a vector to hold them. A refused call returns
    // -1 and uses up no id.
    if (!VZ_CHECK(_iWidth > 0 && _iHeight > 0 && _pTexels != nullptr && (_roFormat.m_iBytes == 2 || _roFormat.m_iBytes == 4),
                  "a texture without texels, or of texels neither 16 nor 32 bits"))
        return -1;
    STexture oTexture;
    oTexture.m_iWidth = _iWidth;
    oTexture.m_iHeight = _iHeight;
    // The upload picks the vector and the conversion by this format, so it has to be set before
    // the texture is handed over.
    oTexture.m_oFormat = _roFormat;
    // The source must hold all texels without gaps between rows: 64 x 32 of 16 bits is 4096 bytes.
    // The rows are not turned here, so they come top row first.
    const std::size_t uiCount = static_cast<std::size_t>(_iWidth) * static_cast<std::size_t>(_iHeight);
    if (_roFormat.m_iBytes == 2)
    {
        oTexture.m_vecPixels16.resize(uiCount);
        std::memcpy(oTexture.m_vecPixels16.data(), _pTexels, uiCount * 2);
    }
    else
    {
        oTexture.m_vecPixels.resize(uiCount);
        std::memcpy(oTexture.m_vecPixels.data(), _pTexels, uiCount * 4);
    }
    // The same counter serves the loaded pictures, so an id belongs to one texture whichever way
    // it was made.
    const std::int32_t iId = m_iNextTextureId++;
    // The upload works on the entry in the table, not on the local that was moved from, so the GPU
    // handle ends up where later lookups find it.
    STexture& roHeld = m_oTextures.emplace(iId, std::move(oTexture)).first->second;
    m_fn_vUpload(roHeld);
    return iId;
}

Gui_SDeviceTexture* Gui_CGameDevice::m_fn_poGetTexture(std::int32_t _iId)
{
    const auto oFound = m_oTextures.find(_iId);
    // The pointer is to the held entry and ends with its release. Texels changed through it reach
    // the card only after m_fn_vTextureChanged.
    return oFound != m_oTextures.end() ? &oFound->second : nullptr;
}

void Gui_CGameDevice::m_fn_vTextureChanged(std::int32_t _iId)
{
    // An id the table does not know is ignored without a report.
    const auto oFound = m_oTextures.find(_iId);
    if (oFound != m_oTextures.end())
        m_fn_vUpload(oFound->second);
}
