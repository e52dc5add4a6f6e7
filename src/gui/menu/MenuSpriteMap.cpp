// Sprite maps: areas, the character table, the use count that loads textures on demand, texture
// replacement, pixel queries and the two blits.
#include "gui/menu/MenuSpriteMap.h"

#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuKitKinds.h"
#include "gui/menu/MenuReport.h"

#include "core/basic/Assert.h"
#include "core/file/File.h"
#include "picture/NffFont.h"
#include "picture/PixelOps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

// Cuts one texture into numbered areas and maps characters to them, so that text and sprites can
// be measured, looked up and copied as pixels. Areas come from a single rectangle, from pairs of
// vertices or from a font's glyphs, and their screen sizes combine the map's own factors with the
// engine's screen factors. Texture handles live in a record reached through the kit or single
// material that owns the map, while a font brings its own texture. Acquire and release must be
// paired: for an on-demand kit the first use loads the record and the last one releases it. The
// text and area blits lock the image, copy from it and unlock it again.
Menu_CFontTexture::Menu_CFontTexture(std::shared_ptr<const Pic_CNffFont> _spFont) : m_spFont(std::move(_spFont))
{
    // The font's RGBA bytes, first row at the top, as the device's ARGB words.
    const std::vector<std::uint8_t>& rvecBytes = m_spFont->m_fn_roGetPixels();
    const std::size_t uiCount = static_cast<std::size_t>(m_spFont->m_fn_uiGetTextureWidth()) * m_spFont->m_fn_uiGetTextureHeight();
    // Bounded by the bytes really present, four to a pixel, so the loop below cannot read past a
    // short buffer.
    m_vecPixels.resize(std::min(uiCount, rvecBytes.size() / 4));
    for (std::size_t i = 0; i < m_vecPixels.size(); ++i)
    {
        const std::uint8_t* pPixel = &rvecBytes[4 * i];
        // Alpha moves from the last byte to the top one: the bytes 11 22 33 44 (hexadecimal, in R
        // G B A order) become 0x44112233.
        m_vecPixels[i] = (static_cast<std::uint32_t>(pPixel[3]) << 24) | (static_cast<std::uint32_t>(pPixel[0]) << 16) |
                         (static_cast<std::uint32_t>(pPixel[1]) << 8) | pPixel[2];
    }
    // An incomplete picture is published as size 0 with no pixels, and m_fn_vBuildFromFont then
    // sends no load command for it.
    const bool bWhole = m_vecPixels.size() == uiCount && uiCount > 0;
    m_oTexture.m_iWidth = m_oTexture.m_iWidth2 = bWhole ? static_cast<std::int32_t>(m_spFont->m_fn_uiGetTextureWidth()) : 0;
    m_oTexture.m_iHeight = m_oTexture.m_iHeight2 = bWhole ? static_cast<std::int32_t>(m_spFont->m_fn_uiGetTextureHeight()) : 0;
    // The record points into m_vecPixels, so that vector must not be resized or moved from while
    // the record is in use.
    m_oTexture.m_pui32Pixels = bWhole ? m_vecPixels.data() : nullptr;
}

// The owner is kept twice: m_poKit or m_poSingle tells which kind it is, and the calls go through
// m_poOwner. Testing one of the typed pointers therefore also proves that m_poOwner is not null.
Menu_CSpriteMap::Menu_CSpriteMap(Menu_CEngine* _poEngine, Menu_ISpriteMapOwner* _poKit)
    : m_poEngine(_poEngine), m_poOwner(_poKit), m_poKit(_poKit != nullptr ? _poKit->m_fn_poAsKit() : nullptr), m_poSingle(nullptr)
{
    VZ_ASSERT(_poKit != nullptr, "MenuEngine : Bad parameter !");
}

// Builds a map of exactly one area from the given rectangle. The differences keep their sign and
// the sizes do not: left 0.75 and right 0.25 give m_fDu = -0.5 and m_fWidth = 0.5.
Menu_CSpriteMap::Menu_CSpriteMap(Menu_CEngine* _poEngine, Menu_ISpriteMapOwner* _poSingle, float _fLeft, float _fTop,
                                 float _fRight, float _fBottom)
    : m_poEngine(_poEngine), m_poOwner(_poSingle), m_poKit(nullptr),
      m_poSingle(_poSingle != nullptr ? _poSingle->m_fn_poAsSingle() : nullptr)
{
    Menu_CSpriteArea oArea;
    oArea.m_fLeft = _fLeft;
    oArea.m_fTop = _fTop;
    oArea.m_fRight = _fRight;
    oArea.m_fBottom = _fBottom;
    oArea.m_fDu = _fRight - _fLeft;
    oArea.m_fDv = _fBottom - _fTop;
    oArea.m_fWidth = std::fabs(oArea.m_fDu);
    oArea.m_fHeight = std::fabs(oArea.m_fDv);
    m_vecAreas.push_back(oArea);
}

Menu_CSpriteMap::~Menu_CSpriteMap()
{
    m_fn_vFreeFont();
}

// Drops the font and its texture; harmless on a map without a font. The device release comes first
// because it needs the record held by the font texture, and it is sent only when the handle shows
// a loaded texture (0 or more).
void Menu_CSpriteMap::m_fn_vFreeFont()
{
    if (m_poFontTexture != nullptr && m_poEngine != nullptr && m_poEngine->m_fn_poGetDevice() != nullptr &&
        m_poFontTexture->m_fn_poGetOwnTexture()->m_iDeviceHandle >= 0)
        m_poEngine->m_fn_poGetDevice()->m_fn_iCommand(MultiAPI_ECommand_ReleaseTexture, m_poFontTexture->m_fn_poGetOwnTexture(), nullptr);
    m_poFontTexture = nullptr;
    m_oMaterial.m_fn_vSetTextureOwner(nullptr);
    m_spFont.reset();
}

// Makes one area from each pair of consecutive vertices, read as opposite corners: x and y are the
// first two floats of a vertex, u and v sit at _iUvOffset. It fills a map once only; a map that
// already has areas is reported and left unchanged.
void Menu_CSpriteMap::m_fn_vBuildFromCorners(const float* _pfVertices, std::int32_t _iNumVertices, int _iStride, int _iUvOffset)
{
    if (_pfVertices == nullptr || _iNumVertices < 2 || _iStride < 2 || _iUvOffset < 0 || _iUvOffset + 2 > _iStride)
    {
        MENU_REPORTF("m_ui32NbSpriteArea>0", "Error: Invalid Sprite map number in map %s.tga !", m_strName.c_str());
        return;
    }
    if (!m_vecAreas.empty())
    {
        MENU_REPORTF("m_a_p_oSpritesAreas==NULL", "Error: Sprite map already allocated ? (%s.tga)", m_strName.c_str());
        return;
    }
    const float fScreenX = m_poEngine != nullptr ? m_poEngine->m_fn_fGetScreenFactorX() : 1.0f;
    const float fScreenY = m_poEngine != nullptr ? m_poEngine->m_fn_fGetScreenFactorY() : 1.0f;
    const bool bFlip = m_poEngine != nullptr && m_poEngine->m_fn_bGetFlip() != 0;
    // An odd last vertex is ignored: 5 vertices give 2 areas.
    const std::int32_t iCount = _iNumVertices / 2;
    m_vecAreas.resize(static_cast<std::size_t>(iCount));
    for (std::int32_t i = 0; i < iCount; ++i)
    {
        // The stride is counted in floats, not bytes. With a stride of 5, area 1 takes its corners
        // from floats 10 and 15 onwards.
        const float* pfA = _pfVertices + static_cast<std::ptrdiff_t>(2 * i) * _iStride;
        const float* pfB = pfA + _iStride;
        Menu_CSpriteArea& roArea = m_vecAreas[static_cast<std::size_t>(i)];
        roArea.m_fLeft = pfA[_iUvOffset];
        // When the engine flips, v is mirrored about the middle of the texture, so 0.25 becomes
        // 0.75. Both corners are mirrored, which also changes the sign of m_fDv.
        roArea.m_fTop = bFlip ? 1.0f - pfA[_iUvOffset + 1] : pfA[_iUvOffset + 1];
        roArea.m_fRight = pfB[_iUvOffset];
        roArea.m_fBottom = bFlip ? 1.0f - pfB[_iUvOffset + 1] : pfB[_iUvOffset + 1];
        roArea.m_fDu = roArea.m_fRight - roArea.m_fLeft;
        roArea.m_fDv = roArea.m_fBottom - roArea.m_fTop;
        // The map-wide factors end up as the extent of the last pair, while each area's scale
        // comes from its own pair. A later m_fn_vRecompute gives all areas the shared factors
        // instead.
        m_fFactorX = pfB[0] - pfA[0];
        m_fFactorY = pfB[1] - pfA[1];
        roArea.m_fScaleX = fScreenX * m_fFactorX;
        roArea.m_fScaleY = fScreenY * m_fFactorY;
        roArea.m_fWidth = std::fabs(roArea.m_fScaleX * roArea.m_fDu);
        roArea.m_fHeight = std::fabs(roArea.m_fScaleY * roArea.m_fDv);
        // Characters map one to one onto areas, and entries beyond the last area fall back to area
        // 0.
        if (i < MENU_CHAR_TABLE_SIZE)
            m_aucCharTable[i] = static_cast<std::uint8_t>(i);
    }
    for (std::int32_t i = iCount; i < MENU_CHAR_TABLE_SIZE; ++i)
        m_aucCharTable[i] = 0;
}

// Rebuilds the map around a font, one area per glyph in glyph order. The old areas and font go
// first, so a null font leaves the map empty but renamed.
void Menu_CSpriteMap::m_fn_vBuildFromFont(std::shared_ptr<const Pic_CNffFont> _spFont, const char* _szName)
{
    m_vecAreas.clear();
    m_fn_vFreeFont();
    m_fn_vSetName(_szName);
    if (!VZ_CHECK(_spFont != nullptr, "MenuEngine : Bad parameters"))
        return;
    m_spFont = std::move(_spFont);
    m_poFontTexture = new Menu_CFontTexture(m_spFont);
    // Starting from a fresh material keeps settings of an earlier build from lingering; the
    // texture owner is attached only afterwards.
    m_oMaterial = MultiAPI_CMaterial();
    m_oMaterial.m_fn_vSetTextureOwner(m_poFontTexture);
    m_oMaterial.m_aoStages[0].m_iColorOp = MultiAPI_EStageOp_Modulate;
    m_oMaterial.m_aoStages[0].m_iAlphaOp = MultiAPI_EStageOp_Modulate;
    m_oMaterial.m_iBlend = MultiAPI_EBlend_Alpha;
    m_oMaterial.m_iCull = MultiAPI_ECull_None;
    const int iGlyphs = m_spFont->m_fn_iGetGlyphCount();
    m_vecAreas.resize(static_cast<std::size_t>(iGlyphs));
    m_fFactorX = 1.0f;
    m_fFactorY = 1.0f;
    for (int i = 0; i < iGlyphs; ++i)
    {
        const Pic_SNffGlyph& roGlyph = m_spFont->m_fn_roGetGlyphRecord(i);
        Menu_CSpriteArea& roArea = m_vecAreas[static_cast<std::size_t>(i)];
        roArea.m_fLeft = roGlyph.m_fLeft;
        roArea.m_fTop = roGlyph.m_fTop;
        roArea.m_fRight = roGlyph.m_fRight;
        roArea.m_fBottom = roGlyph.m_fBottom;
        roArea.m_fDu = roGlyph.m_fRight - roGlyph.m_fLeft;
        roArea.m_fDv = roGlyph.m_fBottom - roGlyph.m_fTop;
    }
    // Lookups on a font map ask the font itself, so this table does not decide which glyph is
    // drawn.
    for (int i = 0; i < MENU_CHAR_TABLE_SIZE; ++i)
        m_aucCharTable[i] = i < iGlyphs ? static_cast<std::uint8_t>(i) : 0;
    m_iNewlineArea = MENU_FONT_NEWLINE;
    m_iSpaceArea = m_spFont->m_fn_iGetGlyphIndex(u' ');
    // Needed before m_fn_vSetSize, which returns early when the factors do not change: a font
    // whose size comes out as 1 x 1 would otherwise keep areas without scales.
    m_fn_vRefresh();
    const float fScreenX = m_poEngine != nullptr ? m_poEngine->m_fn_fGetScreenFactorX() : 1.0f;
    const float fScreenY = m_poEngine != nullptr ? m_poEngine->m_fn_fGetScreenFactorY() : 1.0f;
    // Dividing by the screen factors cancels them in m_fn_vRecompute, so glyphs keep their texture
    // size. A texture 512 wide with a screen factor of 2 gives a factor of 256 and a scale of 512;
    // a glyph with m_fDu = 0.0625 is then 32 wide.
    m_fn_vSetSize(static_cast<float>(m_spFont->m_fn_uiGetTextureWidth()) / fScreenX,
                  static_cast<float>(m_spFont->m_fn_uiGetTextureHeight()) / fScreenY);
    // The font carries its texture: it goes to the device with the font.
    MultiAPI_CTexture* poTexture = m_poFontTexture->m_fn_poGetOwnTexture();
    if (m_poEngine != nullptr && m_poEngine->m_fn_poGetDevice() != nullptr && poTexture->m_pui32Pixels != nullptr)
        m_poEngine->m_fn_poGetDevice()->m_fn_iCommand(MultiAPI_ECommand_LoadTexture, poTexture, nullptr);
}

// A bad index is reported and answered with area 0, so null comes back only from an empty map. The
// pointer is into m_vecAreas and does not survive a rebuild.
Menu_CSpriteArea* Menu_CSpriteMap::m_fn_poGetArea(std::int32_t _iIndex)
{
    if (m_vecAreas.empty())
        return nullptr;
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < static_cast<std::int32_t>(m_vecAreas.size()), "Mauvais index de spritemap"))
        _iIndex = 0;
    return &m_vecAreas[static_cast<std::size_t>(_iIndex)];
}

// The silent counterpart of m_fn_poGetArea: a bad index gives null, which lets m_fn_vBlitText skip
// characters that have no area.
const Menu_CSpriteArea* Menu_CSpriteMap::m_fn_poFindArea(std::int32_t _iIndex) const
{
    if (_iIndex < 0 || _iIndex >= static_cast<std::int32_t>(m_vecAreas.size()))
        return nullptr;
    return &m_vecAreas[static_cast<std::size_t>(_iIndex)];
}

// Without a font the height of area 0 stands for the whole map, and an empty map answers 0.
float Menu_CSpriteMap::m_fn_fGetLineHeight() const
{
    if (m_spFont != nullptr)
        return static_cast<float>(m_spFont->m_uiCharHeight);
    return m_vecAreas.empty() ? 0.0f : m_vecAreas[0].m_fHeight;
}

// Fills the character table from a file in which the order of the entries gives the area numbers.
// Font maps ignore it. A file that cannot be opened leaves the old table in place, whereas an
// empty one clears it.
void Menu_CSpriteMap::m_fn_vReadMapIndex(const char* _szFileName)
{
    if (!VZ_CHECK(_szFileName != nullptr, "Null file passed as argument") || m_spFont != nullptr)
        return;
    C_File oFile;
    if (oFile.m_fn_eOpen(_szFileName, C_File_eMode_READ_BINARY, C_File_eLocation_PLAIN) != C_File_eError_OK)
    {
        MENU_REPORTF("file opened", "MenuEngine : character table %s not found", _szFileName);
        return;
    }
    const int iSize = std::max(oFile.m_fn_iGetSize(), 0);
    std::string strBytes(static_cast<std::size_t>(iSize), '\0');
    const int iRead = iSize > 0 ? oFile.m_fn_iRead(strBytes.data(), 1, iSize) : 0;
    oFile.m_fn_eClose();
    // Cut to what was really read, so that a short read adds no zero bytes as characters.
    strBytes.resize(static_cast<std::size_t>(std::max(iRead, 0)));

    // Characters the file does not name stay at area 0.
    std::memset(m_aucCharTable, 0, sizeof(m_aucCharTable));
    const std::string_view oName(_szFileName);
    std::uint8_t ucPosition = 0; // counted in 8 bits: a longer table wraps round
    if (oName.size() >= 4 && oName.substr(oName.size() - 4) == ".def")
    {
        // Lines are split at the newline, so none can define that character; it gets its fixed
        // entry here.
        m_aucCharTable['\n'] = 255;
        std::size_t uiStart = 0;
        int iLine = 0;
        while (uiStart < strBytes.size())
        {
            std::size_t uiEnd = strBytes.find('\n', uiStart);
            // A last line without a newline still counts; uiStart then passes the end and stops
            // the loop.
            if (uiEnd == std::string::npos)
                uiEnd = strBytes.size();
            std::string strLine = strBytes.substr(uiStart, uiEnd - uiStart);
            uiStart = uiEnd + 1;
            ++iLine;
            if (!strLine.empty() && strLine.back() == '\r')
                strLine.pop_back();
            // Blank lines take no position but are counted in iLine, so the reported number
            // matches the file.
            if (strLine.empty())
                continue;
            char cChar = 0;
            int aiValues[3] = {};
            // The three numbers only prove the line well formed and are not kept. A first line
            // holding A, then 1, 2 and 3 separated by tabs, maps 'A' to area 0.
            if (std::sscanf(strLine.c_str(), "%c\t%i\t%i\t%i", &cChar, &aiValues[0], &aiValues[1], &aiValues[2]) != 4)
                MENU_REPORTF("line read", "MenuEngine : bad line %i in %s", iLine, _szFileName);
            // A malformed line is reported yet still uses up a position, which keeps the following
            // lines on their own areas.
            m_aucCharTable[static_cast<unsigned char>(cChar)] = ucPosition++;
        }
    }
    else
        for (const char cByte : strBytes)
            m_aucCharTable[static_cast<unsigned char>(cByte)] = ucPosition++;
    // Cached because the lookups answer a newline from m_iNewlineArea before they consult the font
    // or the table.
    m_iNewlineArea = m_aucCharTable['\n'];
    m_iSpaceArea = m_aucCharTable[' '];
}

std::int32_t Menu_CSpriteMap::m_fn_iGetGlyphIndex(unsigned char _ucByte) const
{
    if (_ucByte == '\n')
        return m_iNewlineArea;
    if (m_spFont != nullptr)
        // A lone byte is UTF-8 only below 0x80; any other is a replacement character.
        return m_spFont->m_fn_iGetGlyphIndex(_ucByte < 0x80 ? static_cast<char16_t>(_ucByte) : u'\xFFFD');
    return m_aucCharTable[_ucByte];
}

// Without a font the table is indexed by byte, so a wide character is reduced to the lead byte of
// its UTF-8 form. Characters that share a lead byte therefore share an area.
std::int32_t Menu_CSpriteMap::m_fn_iGetGlyphIndex16(char16_t _cChar) const
{
    if (_cChar == u'\n')
        return m_iNewlineArea;
    if (m_spFont != nullptr)
        return m_spFont->m_fn_iGetGlyphIndex(_cChar);
    // The first byte of the character's UTF-8 form.
    unsigned char ucFirst = static_cast<unsigned char>(_cChar);
    // Worked values: U+20AC gives 0xE0 | 2 = 0xE2, and U+00E9 gives 0xC0 | 3 = 0xC3. Below 0x80
    // the character is its own byte.
    if (_cChar >= 0x800)
        ucFirst = static_cast<unsigned char>(0xE0 | (_cChar >> 12));
    else if (_cChar >= 0x80)
        ucFirst = static_cast<unsigned char>(0xC0 | (_cChar >> 6));
    return m_aucCharTable[ucFirst];
}

// Does nothing when both factors are unchanged, even if the engine's screen factors have moved
// since; m_fn_vRefresh covers that case.
void Menu_CSpriteMap::m_fn_vSetSize(float _fFactorX, float _fFactorY)
{
    if (_fFactorX == m_fFactorX && _fFactorY == m_fFactorY)
        return;
    m_fFactorX = _fFactorX;
    m_fFactorY = _fFactorY;
    m_fn_vRecompute();
}

void Menu_CSpriteMap::m_fn_vRefresh()
{
    m_fn_vRecompute();
}

// Derives the scales and sizes of all areas from the current factors; texture coordinates are not
// touched. A screen factor of 2, a map factor of 100 and m_fDu = -0.25 give a scale of 200 and a
// width of 50.
void Menu_CSpriteMap::m_fn_vRecompute()
{
    const float fScreenX = m_poEngine != nullptr ? m_poEngine->m_fn_fGetScreenFactorX() : 1.0f;
    const float fScreenY = m_poEngine != nullptr ? m_poEngine->m_fn_fGetScreenFactorY() : 1.0f;
    for (Menu_CSpriteArea& roArea : m_vecAreas)
    {
        roArea.m_fScaleX = fScreenX * m_fFactorX;
        roArea.m_fScaleY = fScreenY * m_fFactorY;
        roArea.m_fWidth = std::fabs(roArea.m_fScaleX * roArea.m_fDu);
        roArea.m_fHeight = std::fabs(roArea.m_fScaleY * roArea.m_fDv);
    }
}

// Only kit maps load on demand. Testing m_poKit first also guards the call through m_poOwner,
// which may be null when the kit is.
bool Menu_CSpriteMap::m_fn_bLoadsOnDemand() const
{
    return m_poKit != nullptr && m_poOwner->m_fn_bIsOnDemand() != 0 && m_spFont == nullptr;
}

// Counts a user and, for the first one, loads what the owner's load mode asks for. The count goes
// up even when nothing can be loaded, so a matching m_fn_vRelease is due in each case.
void Menu_CSpriteMap::m_fn_vAcquire()
{
    m_bUsed = 1;
    if (m_iUseCount++ != 0 || !m_fn_bLoadsOnDemand() || m_poEngine == nullptr || m_poEngine->m_fn_poGetDevice() == nullptr)
        return;
    MultiAPI_CTexture* poRecord = m_fn_poGetTextureRecord();
    if (poRecord == nullptr)
        return;
    MultiAPI_CDevice* poDevice = m_poEngine->m_fn_poGetDevice();
    const std::int32_t iMode = m_poOwner->m_fn_iGetLoadMode();
    poDevice->m_fn_iCommand(MultiAPI_ECommand_BeginLoad, nullptr, nullptr);
    // The mode is a set of bits, so texture and image may both be loaded. A negative handle means
    // not loaded yet, which avoids a second load of a record that is already on the device.
    if ((iMode & DLC_Tex_Load_InTexture) != 0 && poRecord->m_iDeviceHandle < 0)
        poDevice->m_fn_iCommand(MultiAPI_ECommand_LoadTexture, poRecord, nullptr);
    if ((iMode & DLC_Tex_Load_InImage) != 0 && poRecord->m_iImageHandle < 0)
        poDevice->m_fn_iCommand(MultiAPI_ECommand_LoadImage, poRecord, nullptr);
    poDevice->m_fn_iCommand(MultiAPI_ECommand_EndLoad, nullptr, nullptr);
}

// Only the step from 1 to 0 releases anything. A call without a matching acquire is reported and
// leaves the count at 0, so it cannot go negative and upset the next first use.
void Menu_CSpriteMap::m_fn_vRelease()
{
    if (!VZ_CHECK(m_iUseCount > 0, "Sprite map released more often than acquired"))
        return;
    if (--m_iUseCount != 0 || !m_fn_bLoadsOnDemand() || m_poEngine == nullptr || m_poEngine->m_fn_poGetDevice() == nullptr)
        return;
    MultiAPI_CTexture* poRecord = m_fn_poGetTextureRecord();
    if (poRecord == nullptr)
        return;
    if (poRecord->m_iDeviceHandle >= 0)
        m_poEngine->m_fn_poGetDevice()->m_fn_iCommand(MultiAPI_ECommand_ReleaseTexture, poRecord, nullptr);
    if (poRecord->m_iImageHandle >= 0)
        m_poEngine->m_fn_poGetDevice()->m_fn_iCommand(MultiAPI_ECommand_ReleaseImage, poRecord, nullptr);
}

// The record belongs to the owner and is picked by the texture index of the material's first
// stage. Callers must accept null, which a map with neither kind of owner gets along with a
// report.
MultiAPI_CTexture* Menu_CSpriteMap::m_fn_poGetTextureRecord()
{
    if (m_poKit != nullptr || m_poSingle != nullptr)
        return m_poOwner->m_fn_poGetTextureRecord(m_oMaterial.m_aoStages[0].m_iTextureIndex);
    VZ_REPORT("false", "neither a 'material kit' nor a 'single material' sprite map");
    return nullptr;
}

// Sends a load command on a copy of the record that carries the given file name, and returns the
// copy with the device's answers. Callers must already have checked the record and the device, as
// m_fn_poGetNamedRecord does, and then copy back just the fields they want.
MultiAPI_CTexture Menu_CSpriteMap::m_fn_oSendNamed(std::int32_t _iCode, const char* _szFileName)
{
    MultiAPI_CTexture oCopy = *m_fn_poGetTextureRecord();
    const char* apszNames[1] = {_szFileName};
    oCopy.m_iNumFiles = 1;
    oCopy.m_ppszFileNames = apszNames;
    m_poEngine->m_fn_poGetDevice()->m_fn_iCommand(_iCode, &oCopy, nullptr);
    // The record keeps its own name: the one passed lived only for the command.
    oCopy.m_ppszFileNames = nullptr;
    oCopy.m_iNumFiles = 0;
    return oCopy;
}

MultiAPI_CTexture* Menu_CSpriteMap::m_fn_poGetNamedRecord(const char* _szFileName)
{
    if (!VZ_CHECK(_szFileName != nullptr && m_poEngine != nullptr && m_poEngine->m_fn_poGetDevice() != nullptr,
                  "MenuEngine : Bad parameters"))
        return nullptr;
    return m_fn_poGetTextureRecord();
}

// Replaces the record's texture by the one in the named file. The owner's record is changed in
// place, so whatever else uses that record sees the new texture too. Font maps ignore the call.
void Menu_CSpriteMap::m_fn_vLoadTexture(const char* _szFileName)
{
    if (m_spFont != nullptr)
        return;
    MultiAPI_CTexture* poRecord = m_fn_poGetNamedRecord(_szFileName);
    if (poRecord == nullptr)
        return;
    if (poRecord->m_iDeviceHandle >= 0)
    {
        m_poEngine->m_fn_poGetDevice()->m_fn_iCommand(MultiAPI_ECommand_ReleaseTexture, poRecord, nullptr);
        // Marked as not loaded before m_fn_oSendNamed copies the record, so the load command does
        // not carry the released handle.
        poRecord->m_iDeviceHandle = -1;
    }
    const MultiAPI_CTexture oAnswer = m_fn_oSendNamed(MultiAPI_ECommand_LoadTexture, _szFileName);
    poRecord->m_iDeviceHandle = oAnswer.m_iDeviceHandle;
    poRecord->m_iWidth = oAnswer.m_iWidth;
    poRecord->m_iHeight = oAnswer.m_iHeight;
    poRecord->m_bLoaded = oAnswer.m_bLoaded;
    // The material holds the address of the handle, not its value, so later changes to the
    // record's handle reach it without another assignment.
    m_oMaterial.m_aoStages[0].m_piTextureHandle = &poRecord->m_iDeviceHandle;
}

// Uses the temporary load command and takes back the second pair of sizes too, which
// m_fn_vLoadTexture does not; the record's loaded flag is left as it was.
void Menu_CSpriteMap::m_fn_vLoadTemporaryTexture(const char* _szFileName)
{
    MultiAPI_CTexture* poRecord = m_fn_poGetNamedRecord(_szFileName);
    if (poRecord == nullptr)
        return;
    const MultiAPI_CTexture oAnswer = m_fn_oSendNamed(MultiAPI_ECommand_LoadTextureTemp, _szFileName);
    poRecord->m_iDeviceHandle = oAnswer.m_iDeviceHandle;
    poRecord->m_iWidth = oAnswer.m_iWidth;
    poRecord->m_iHeight = oAnswer.m_iHeight;
    poRecord->m_iWidth2 = oAnswer.m_iWidth2;
    poRecord->m_iHeight2 = oAnswer.m_iHeight2;
}

// Takes back only the image handle and the size; the texture handle on the device stays as it was.
void Menu_CSpriteMap::m_fn_vLoadImage(const char* _szFileName)
{
    // A map with no record (neither owner) ignores it.
    MultiAPI_CTexture* poRecord = m_poKit != nullptr || m_poSingle != nullptr ? m_fn_poGetNamedRecord(_szFileName) : nullptr;
    if (poRecord == nullptr)
        return;
    const MultiAPI_CTexture oAnswer = m_fn_oSendNamed(MultiAPI_ECommand_LoadImage, _szFileName);
    poRecord->m_iImageHandle = oAnswer.m_iImageHandle;
    poRecord->m_iWidth = oAnswer.m_iWidth;
    poRecord->m_iHeight = oAnswer.m_iHeight;
}

void Menu_CSpriteMap::m_fn_vDeleteImage()
{
    if (m_poEngine == nullptr || m_poEngine->m_fn_poGetDevice() == nullptr)
        return;
    MultiAPI_CTexture* poRecord = m_fn_poGetTextureRecord();
    if (poRecord != nullptr)
        m_poEngine->m_fn_poGetDevice()->m_fn_iCommand(MultiAPI_ECommand_ReleaseImage, poRecord, nullptr);
}

void Menu_CSpriteMap::m_fn_vOpenVideo(const char* _szFileName)
{
    if (!VZ_CHECK(_szFileName != nullptr && m_poEngine != nullptr, "MenuEngine : Bad parameters"))
        return;
    MultiAPI_CTexture* poRecord = m_fn_poGetTextureRecord();
    if (poRecord != nullptr)
        m_poEngine->m_fn_vInitVideo(poRecord, _szFileName);
}

// Shared by the texture and image queries, which differ only in the command code. The device
// writes its answer into the query object; without a device or a record the result is 0.
std::uint32_t Menu_CSpriteMap::m_fn_uiQueryPixel(std::int32_t _iCode, std::int32_t _iX, std::int32_t _iY)
{
    if (m_poEngine == nullptr || m_poEngine->m_fn_poGetDevice() == nullptr)
        return 0;
    MultiAPI_CPixelQuery oQuery;
    oQuery.m_poTexture = m_fn_poGetTextureRecord();
    if (oQuery.m_poTexture == nullptr)
        return 0;
    oQuery.x = _iX;
    oQuery.y = _iY;
    m_poEngine->m_fn_poGetDevice()->m_fn_iCommand(_iCode, &oQuery, nullptr);
    return oQuery.m_uiColor;
}

std::uint32_t Menu_CSpriteMap::m_fn_uiGetTexel(std::int32_t _iX, std::int32_t _iY)
{
    return m_fn_uiQueryPixel(MultiAPI_ECommand_GetTexturePixel, _iX, _iY);
}

std::uint32_t Menu_CSpriteMap::m_fn_uiGetImagePixel(std::int32_t _iX, std::int32_t _iY)
{
    return m_fn_uiQueryPixel(MultiAPI_ECommand_GetImagePixel, _iX, _iY);
}

// Reads the image pixel at a relative place in an area, where (0, 0) is the left and top corner
// and (1, 1) the right and bottom one; values outside are clamped.
std::uint32_t Menu_CSpriteMap::m_fn_uiGetAreaPixel(std::int32_t _iArea, float _fU, float _fV)
{
    // Only the low 8 bits count: 256 becomes area 0, while -1 becomes 255 and is refused by the
    // check below.
    const std::int32_t iArea = _iArea & 0xFF;
    if (!VZ_CHECK(iArea <= 254, "bad type somewhere or m_fn_poGetArea proto has changed") ||
        !VZ_CHECK(iArea < static_cast<std::int32_t>(m_vecAreas.size()), "Invalid area."))
        return 0;
    MultiAPI_CTexture* poRecord = m_fn_poGetTextureRecord();
    if (poRecord == nullptr)
        return 0;
    const Menu_CSpriteArea& roArea = m_vecAreas[static_cast<std::size_t>(iArea)];
    const float fU = std::clamp(_fU, 0.0f, 1.0f);
    const float fV = std::clamp(_fV, 0.0f, 1.0f);
    // u = 1 and v = 1 are the area's last pixels, never the first ones past it.
    auto fnPixel = [](float _fLow, float _fHigh, float _fT, std::int32_t _iSize) {
        const float fLow = std::min(_fLow, _fHigh) * static_cast<float>(_iSize);
        const float fHigh = std::max(_fLow, _fHigh) * static_cast<float>(_iSize);
        const std::int32_t iFirst = static_cast<std::int32_t>(std::floor(fLow));
        // At least one pixel remains even for an empty area, which also keeps the clamp's limits
        // in order.
        const std::int32_t iLast = std::max(static_cast<std::int32_t>(std::ceil(fHigh)) - 1, iFirst);
        // From 0.25 to 0.5 of 64 pixels the range is 16 to 31: _fT = 0.5 gives 24, and _fT = 1
        // gives 32, which is pulled back to 31. With the ends swapped, _fT = 0 gives 31 and _fT =
        // 1 gives 16.
        const std::int32_t iPixel = std::clamp(static_cast<std::int32_t>((_fLow + (_fHigh - _fLow) * _fT) * static_cast<float>(_iSize)), iFirst, iLast);
        return std::clamp(iPixel, 0, std::max(_iSize - 1, 0));
    };
    const std::int32_t iX = fnPixel(roArea.m_fLeft, roArea.m_fRight, fU, poRecord->m_iWidth);
    const std::int32_t iY = fnPixel(roArea.m_fTop, roArea.m_fBottom, fV, poRecord->m_iHeight);
    return m_fn_uiGetImagePixel(iX, iY);
}

// Gate for both blits. Once it holds, they may use the kit, the engine, the device and the record
// without testing them again.
bool Menu_CSpriteMap::m_fn_bCanBlit()
{
    return VZ_CHECK(m_poKit != nullptr && (m_poOwner->m_fn_iGetLoadMode() & DLC_Tex_Load_InImage) != 0,
                    "The kit must be loaded as images.") &&
           m_poEngine != nullptr && m_poEngine->m_fn_poGetDevice() != nullptr && m_fn_poGetTextureRecord() != nullptr;
}

// Copies one area pixel by pixel into a buffer whose rows are _iWidth pixels apart. The caller
// must hold the image lock, since _pImage is read directly.
void Menu_CSpriteMap::m_fn_vBlitOne(const std::uint32_t* _pImage, std::int32_t _iImageWidth, std::int32_t _iImageHeight,
                                    const Menu_CSpriteArea& _roArea, std::uint32_t* _pBuffer, std::int32_t _iWidth,
                                    std::int32_t _iHeight, std::int32_t _iX, std::int32_t _iY, bool _bHorizontal,
                                    std::uint32_t _uiMask) const
{
    const std::int32_t iLeft = std::clamp(static_cast<std::int32_t>(_roArea.m_fLeft * static_cast<float>(_iImageWidth)), 0, _iImageWidth);
    const std::int32_t iTop = std::clamp(static_cast<std::int32_t>(_roArea.m_fTop * static_cast<float>(_iImageHeight)), 0, _iImageHeight);
    // The lower limit is iLeft, so an area whose right edge lies left of its left edge copies
    // nothing. On an image 128 wide, 0.25 to 0.375 gives columns 32 up to but not including 48.
    const std::int32_t iRight = std::clamp(static_cast<std::int32_t>(_roArea.m_fRight * static_cast<float>(_iImageWidth)), iLeft, _iImageWidth);
    const std::int32_t iBottom = std::clamp(static_cast<std::int32_t>(_roArea.m_fBottom * static_cast<float>(_iImageHeight)), iTop, _iImageHeight);
    for (std::int32_t r = 0; r < iBottom - iTop; ++r)
    {
        const std::uint32_t* pRow = _pImage + static_cast<std::ptrdiff_t>(iTop + r) * _iImageWidth + iLeft;
        for (std::int32_t c = 0; c < iRight - iLeft; ++c)
        {
            // Along a row of the buffer, or turned a quarter: the row goes down a column.
            const std::int32_t iDestX = _bHorizontal ? _iX + c : _iX + r;
            const std::int32_t iDestY = _bHorizontal ? _iY + r : _iY + c;
            // Clipping is done per pixel, so an area may start at negative coordinates or hang
            // over any edge of the buffer.
            if (iDestX < 0 || iDestY < 0 || iDestX >= _iWidth || iDestY >= _iHeight)
                continue;
            Pic_fnBlendCopy(pRow + c, _pBuffer + static_cast<std::ptrdiff_t>(iDestY) * _iWidth + iDestX, 1, 1, _uiMask);
        }
    }
}

// Draws the text one byte at a time, moving the origin on after each area. There is no line
// breaking: a newline is looked up like any other byte.
void Menu_CSpriteMap::m_fn_vBlitText(std::uint32_t* _pBuffer, std::int32_t _iWidth, std::int32_t _iHeight, std::int32_t _iX,
                                     std::int32_t _iY, const char* _szText, bool _bHorizontal, std::uint32_t _uiMask)
{
    if (!VZ_CHECK(_pBuffer != nullptr && _szText != nullptr && _iWidth > 0 && _iHeight > 0, "MenuEngine : Bad parameters") ||
        !m_fn_bCanBlit())
        return;
    MultiAPI_CTexture* poRecord = m_fn_poGetTextureRecord();
    MultiAPI_CDevice* poDevice = m_poEngine->m_fn_poGetDevice();
    poDevice->m_fn_iCommand(MultiAPI_ECommand_LockImage, poRecord, nullptr);
    const std::uint32_t* pImage = poRecord->m_pui32LockedPixels;
    if (pImage != nullptr && poRecord->m_iWidth > 0 && poRecord->m_iHeight > 0)
        for (const char* p = _szText; *p != '\0'; ++p)
        {
            const Menu_CSpriteArea* poArea = m_fn_poFindArea(m_fn_iGetGlyphIndex(static_cast<unsigned char>(*p)));
            // A character without an area is skipped and takes no room.
            if (poArea == nullptr)
                continue;
            m_fn_vBlitOne(pImage, poRecord->m_iWidth, poRecord->m_iHeight, *poArea, _pBuffer, _iWidth, _iHeight, _iX, _iY,
                          _bHorizontal, _uiMask);
            // The step is the area's width in image pixels with the fraction dropped: 0.1 of 128
            // is 12.8 and moves by 12. Clipped areas advance as well, so the rest of the text
            // keeps its place.
            const std::int32_t iAdvance = static_cast<std::int32_t>(poArea->m_fDu * static_cast<float>(poRecord->m_iWidth));
            (_bHorizontal ? _iX : _iY) += iAdvance;
        }
    // Sent even when the lock gave no pixels, so each lock is paired with an unlock.
    poDevice->m_fn_iCommand(MultiAPI_ECommand_UnlockImage, poRecord, nullptr);
}

// Copies a single area chosen by number. Since it goes through m_fn_poGetArea, a bad number is
// reported and draws area 0, unlike in m_fn_vBlitText, where such an area is skipped.
void Menu_CSpriteMap::m_fn_vBlitArea(std::uint32_t* _pBuffer, std::int32_t _iWidth, std::int32_t _iHeight, std::int32_t _iX,
                                     std::int32_t _iY, std::int32_t _iArea, bool _bHorizontal, std::uint32_t _uiMask)
{
    if (!VZ_CHECK(_pBuffer != nullptr && _iWidth > 0 && _iHeight > 0, "MenuEngine : Bad parameters") || !m_fn_bCanBlit())
        return;
    const Menu_CSpriteArea* poArea = m_fn_poGetArea(_iArea);
    if (poArea == nullptr)
        return;
    MultiAPI_CTexture* poRecord = m_fn_poGetTextureRecord();
    MultiAPI_CDevice* poDevice = m_poEngine->m_fn_poGetDevice();
    poDevice->m_fn_iCommand(MultiAPI_ECommand_LockImage, poRecord, nullptr);
    // The locked pixels and the size are read only after the lock command, which works on this
    // same record.
    if (poRecord->m_pui32LockedPixels != nullptr && poRecord->m_iWidth > 0 && poRecord->m_iHeight > 0)
        m_fn_vBlitOne(poRecord->m_pui32LockedPixels, poRecord->m_iWidth, poRecord->m_iHeight, *poArea, _pBuffer, _iWidth,
                      _iHeight, _iX, _iY, _bHorizontal, _uiMask);
    poDevice->m_fn_iCommand(MultiAPI_ECommand_UnlockImage, poRecord, nullptr);
}
