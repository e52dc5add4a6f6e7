// TGA pictures and their packed ".ctz" form: the header's checks, the pixels' expansion, the
// placeholder for what cannot be read, and saving.
#include "picture/TgaPicture.h"

#include "picture/PictureFile.h"
#include "picture/PixelOps.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "platform/Endian.h"

#include <bit>
#include <string>
#include <vector>

// 32-bit file pixels are copied as they are: their bytes blue, green, red, alpha are the
// little-endian 0xAARRGGBB the library delivers.
static_assert(std::endian::native == std::endian::little, "32-bit TGA pixels are read as they are stored");

namespace {

// Stands in for a picture that is missing or cannot be read, in m_fn_eLoad as in m_fn_eGetInfo,
// which opens it from the ROOT location whatever location the caller gave.
constexpr char g_szPlaceholder[] = "null.tga";

// The header fields the reader uses, widened to 32 bits. The colour map fields are not kept: an
// 8-bit picture is taken to have 256 palette entries of 3 bytes.
struct STgaHeader
{
    // Bytes of free identification data, 0 to 255, between the header and the palette or pixels;
    // they must be skipped before either is read.
    std::uint32_t m_uiIdLength;
    std::uint32_t m_uiImageType;
    std::uint32_t m_uiWidth;
    std::uint32_t m_uiHeight;
    std::uint32_t m_uiDepth;
    // Bits 4 and 5 (mask 0x30) give the corner the pixels start from; both 0 means lower left, the
    // bottom-up order the library works with.
    std::uint32_t m_uiDescriptor;
};

// Reads the 18-byte header; false, reported, when the file is shorter.
bool fnReadHeader(Pic_CFileSource& _roSource, const char* _szFileName, STgaHeader* _poHeader)
{
    std::uint8_t acHeader[PIC_TGA_HEADER_SIZE];
    if (!_roSource.m_fn_bRead(acHeader, sizeof(acHeader)))
    {
        VZ_REPORT("uiRead==18", Basic_fnFormat("Damaged TGA %s: the file is too short for its header.", _szFileName));
        return false;
    }
    _poHeader->m_uiIdLength = acHeader[0];
    _poHeader->m_uiImageType = acHeader[2];
    // TGA stores its sides low byte first: the bytes 0x00 0x01 are 256.
    _poHeader->m_uiWidth = Plat_fnReadU16(acHeader + 12);
    _poHeader->m_uiHeight = Plat_fnReadU16(acHeader + 14);
    _poHeader->m_uiDepth = acHeader[16];
    _poHeader->m_uiDescriptor = acHeader[17];
    return true;
}

// In the TGA format, types 9, 10 and 11 are the run-length forms of types 1 (palette), 2 (true
// colour) and 3 (grey).
bool fnIsRunLength(const STgaHeader& _roHeader)
{
    return _roHeader.m_uiImageType == 9 || _roHeader.m_uiImageType == 10 || _roHeader.m_uiImageType == 11;
}

// The file pixels of a depth, false for a depth the reader does not know.
bool fnSourceOfDepth(std::uint32_t _uiDepth, Pic_EPixelSource* _peSource)
{
    // A depth of 32 gives false too, since its pixels need no expansion; the caller tests for 32
    // itself. On false, *_peSource is left untouched.
    switch (_uiDepth)
    {
    case 8: *_peSource = Pic_ePixelSource_Index8; return true;
    case 16: *_peSource = Pic_ePixelSource_X1R5G5B5; return true;
    case 24: *_peSource = Pic_ePixelSource_BGR24; return true;
    default: return false;
    }
}

} // namespace

// The extension of the name passed in does not matter: it is replaced by "ctz" for the first try
// and by "tga" for the second, so a packed file wins over a plain one beside it.
bool Pic_CTGA::m_fn_bOpenPackedOrPlain(Pic_CFileSource& _roSource, const char* _szFileName, int _iLocation)
{
    char szName[FILE_DEF_MAXCHAR_FILE + 8];
    m_oStringTool.m_fn_iChangeExtension(szName, _szFileName, "ctz");
    if (_roSource.m_fn_bOpenPacked(szName, _iLocation))
        return true;
    m_oStringTool.m_fn_iChangeExtension(szName, _szFileName, "tga");
    return _roSource.m_fn_bOpenPlain(szName, _iLocation);
}

// Opens the best source there is, in the order mip-level file, then the picture itself, each
// packed before plain, and leaves the reading to m_fn_eReadOrPlaceholder. The unnamed int
// parameter is ignored.
Pic_EResult Pic_CTGA::m_fn_eLoad(const char* _szFileName, int _iLocation, std::uint32_t* _p_ui32ColorBuf,
                                 std::uint32_t _ui32MaxWidth, std::uint32_t _ui32MaxHeight, int _eVerifPowerOf2, int,
                                 Pic_CLoadOptions* _poOptions, int* _piMipLevel, C_File* _poListFile)
{
    if (!s_fn_bCheckLoadArguments(_szFileName, _p_ui32ColorBuf))
        return Pic_eResult_Failed;
    Pic_CFileSource oSource(&m_oBlock);
    bool bOpen = false;
    // *_piMipLevel is both request and answer: it is set to 0 when a file for that level was
    // opened and otherwise keeps its value, which tells the caller that the full-size picture was
    // used.
    if (_piMipLevel != nullptr && *_piMipLevel != 0)
    {
        const std::string strMipName = Pic_fnReplaceLastFour(_szFileName, Basic_fnFormat("_mip_%i.tga", *_piMipLevel));
        if (m_fn_bOpenPackedOrPlain(oSource, strMipName.c_str(), _iLocation))
        {
            *_piMipLevel = 0;
            bOpen = true;
        }
    }
    // A missing file does not end the load: it is noted in the list file, if there is one, and a
    // warning is raised. The unopened source then goes on to the call that can fall back on the
    // placeholder.
    if (!bOpen && !m_fn_bOpenPackedOrPlain(oSource, _szFileName, _iLocation))
    {
        char szName[FILE_DEF_MAXCHAR_FILE + 8];
        m_oStringTool.m_fn_iChangeExtension(szName, _szFileName, "tga");
        if (_poListFile != nullptr)
            _poListFile->m_fn_vWriteLine("%s\n", szName);
        Assert_fnRaise(Assert_eType_Warning, __LINE__, __FILE__, "eReturn==C_File_eError_OK",
                       Basic_fnFormat("WARNING: TGA file missing:%s.", szName));
    }
    const SLoadRequest oRequest{_p_ui32ColorBuf, _ui32MaxWidth, _ui32MaxHeight, _eVerifPowerOf2, _poOptions};
    return m_fn_eReadOrPlaceholder(oSource, _szFileName, oRequest, g_szPlaceholder, "null.tga not found.");
}

// Reads strictly forward: header, identification, palette, pixels. A file that ends too early
// gives ERead_Damaged, while sides or a depth that cannot be accepted give ERead_Refused.
Pic_CPicture::ERead Pic_CTGA::m_fn_eReadPixels(Pic_CFileSource& _roSource, const char* _szFileName,
                                               const SLoadRequest& _roRequest)
{
    STgaHeader oHeader;
    if (!fnReadHeader(_roSource, _szFileName, &oHeader))
        return ERead_Damaged;
    if (fnIsRunLength(oHeader))
        VZ_REPORT("((a256_ui8Header[2]!=9)&&(a256_ui8Header[2]!=10)&&(a256_ui8Header[2]!=11))",
                  "Cannot load TGA with RLE encoding.");
    if ((oHeader.m_uiDescriptor & 0x30) != 0)
        VZ_REPORT("(a256_ui8Header[17]&0x30)==0",
                  Basic_fnFormat("Cannot load TGA with starting coordinates different from lower left : %s.", _szFileName));
    const std::uint32_t uiOriginalWidth = oHeader.m_uiWidth;
    const std::uint32_t uiOriginalHeight = oHeader.m_uiHeight;
    s_fn_vCheckPowerOfTwo(uiOriginalWidth, uiOriginalHeight, _roRequest);
    // Has to come before the pixels are read into the caller's buffer: nothing further down
    // compares the sides with the request.
    if (!s_fn_bCheckSizes(uiOriginalWidth, uiOriginalHeight, _roRequest))
        return ERead_Refused;
    const std::uint64_t uiSize = static_cast<std::uint64_t>(uiOriginalWidth) * uiOriginalHeight;
    if (!_roSource.m_fn_bSkip(oHeader.m_uiIdLength))
    {
        Pic_fnReportDamaged("TGA", _szFileName, "its identification", oHeader.m_uiIdLength, _roSource.m_fn_uiLeft());
        return ERead_Damaged;
    }

    // The starting value matters for a depth of 32, where fnSourceOfDepth sets nothing: it keeps
    // the palette test below from reading an undefined value.
    Pic_EPixelSource eSource = Pic_ePixelSource_BGR24;
    const bool bExpand = fnSourceOfDepth(oHeader.m_uiDepth, &eSource);
    // From here on the depth is 8, 16, 24 or 32, so the division by 8 below is exact.
    if (!bExpand && oHeader.m_uiDepth != 32)
    {
        VZ_REPORT("uiBPP==8||uiBPP==16||uiBPP==24||uiBPP==32", "Unknown TGA format.");
        return ERead_Refused;
    }
    // Filled for 8-bit pictures only. It is passed to the expansion in every case, which reads it
    // for indexed pixels alone.
    std::uint32_t auiPalette[256];
    if (eSource == Pic_ePixelSource_Index8 && bExpand)
    {
        std::uint8_t acEntries[256 * 3];
        if (!_roSource.m_fn_bRead(acEntries, sizeof(acEntries)))
        {
            Pic_fnReportDamaged("TGA", _szFileName, "its palette", sizeof(acEntries), _roSource.m_fn_uiLeft());
            return ERead_Damaged;
        }
        Pic_fnExpandPalette(acEntries, auiPalette);
    }
    // 64 bits are needed: 65535 x 65535 pixels of 4 bytes make 17,179,344,900 bytes. File pixels
    // take at most the 4 bytes of a buffer pixel, so a buffer large enough for the result holds
    // them too: 256 x 256 indexed pixels fill 65,536 of its 262,144 bytes.
    const std::uint64_t uiBytes = uiSize * (oHeader.m_uiDepth / 8);
    if (!_roSource.m_fn_bRead(_roRequest.m_p_ui32ColorBuf, uiBytes))
    {
        Pic_fnReportDamaged("TGA", _szFileName, "its pixels", uiBytes, _roSource.m_fn_uiLeft());
        return ERead_Damaged;
    }
    if (bExpand)
        Pic_fnExpandTo32(_roRequest.m_p_ui32ColorBuf, static_cast<std::uint32_t>(uiSize), eSource, auiPalette);
    // Must follow the expansion, as the halvings, the colour reduction and the recolouring all
    // expect 32-bit pixels.
    Pic_fnProcessLoad(_roRequest.m_p_ui32ColorBuf, uiOriginalWidth, uiOriginalHeight, oHeader.m_uiDepth,
                      _roRequest.m_poOptions, true, true);
    return ERead_OK;
}

// Reads the header alone and opens the name as given, without trying the ".ctz" form that
// m_fn_eLoad prefers. The options may be null; the result then still tells whether the header was
// readable.
Pic_EResult Pic_CTGA::m_fn_eGetInfo(const char* _szFileName, int _iLocation, Pic_CLoadOptions* _poOptions)
{
    if (_szFileName == nullptr)
    {
        VZ_REPORT("_szFileName!=NULL", "Null file passed as argument");
        return Pic_eResult_Failed;
    }
    Pic_CFileSource oSource(&m_oBlock);
    STgaHeader oHeader;
    // A header that cannot be read, like a missing file, gives the placeholder's.
    Pic_EResult eResult = Pic_eResult_OK;
    // The order matters: each step needs the one before it, and the first failure leads to the
    // placeholder. The skip only proves that the identification is complete, as nothing is read
    // after it.
    if (!oSource.m_fn_bOpenPlain(_szFileName, _iLocation) || !fnReadHeader(oSource, _szFileName, &oHeader) ||
        !oSource.m_fn_bSkip(oHeader.m_uiIdLength))
    {
        eResult = Pic_eResult_Placeholder;
        if (!oSource.m_fn_bOpenPlain(g_szPlaceholder, C_File_eLocation_ROOT))
        {
            VZ_REPORT("eReturn==C_File_eError_OK", "null.tga not found.");
            return Pic_eResult_Failed;
        }
        // With no readable placeholder either there is nothing to describe, and the options stay
        // untouched.
        if (!fnReadHeader(oSource, g_szPlaceholder, &oHeader))
            return Pic_eResult_Failed;
    }
    if (_poOptions != nullptr)
    {
        _poOptions->m_uiBPP = oHeader.m_uiDepth;
        _poOptions->m_uiWidth = oHeader.m_uiWidth;
        _poOptions->m_uiHeight = oHeader.m_uiHeight;
        // Rounded down for sides that are not powers of two: 256 and 300 both give 8.
        _poOptions->m_uiWidthLog2 = Pic_fnLog2(oHeader.m_uiWidth);
        _poOptions->m_uiHeightLog2 = Pic_fnLog2(oHeader.m_uiHeight);
        // No mip file is looked for here, so the field is cleared and not left at an older value.
        _poOptions->m_bHasMipFiles = 0;
    }
    return eResult;
}

// Unlike m_fn_eGetInfo, this has no placeholder: a file that cannot be opened or read gives
// Pic_eFormat_Unknown.
int Pic_CTGA::m_fn_eGetFormat(const char* _szFileName, int _iLocation)
{
    Pic_CFileSource oSource(&m_oBlock);
    if (!m_fn_bOpenForQuery(oSource, _szFileName, _iLocation))
        return Pic_eFormat_Unknown;
    STgaHeader oHeader;
    if (!fnReadHeader(oSource, _szFileName, &oHeader))
        return Pic_eFormat_Unknown;
    if (!oSource.m_fn_bSkip(oHeader.m_uiIdLength))
    {
        Pic_fnReportDamaged("TGA", _szFileName, "its identification", oHeader.m_uiIdLength, oSource.m_fn_uiLeft());
        return Pic_eFormat_Unknown;
    }
    // The depth alone decides; the image type is not looked at.
    switch (oHeader.m_uiDepth)
    {
    case 32: return Pic_eFormat_32;
    case 24: return Pic_eFormat_24;
    case 16: return Pic_eFormat_16;
    case 8: return Pic_eFormat_8;
    default: VZ_REPORT("uiBPP==8||uiBPP==16||uiBPP==24||uiBPP==32", "Unknown TGA format."); return Pic_eFormat_Unknown;
    }
}

// A file that does not open answers 1; a damaged one, or a depth without alpha, answers 0. Only
// 32-bit pixels are scanned.
int Pic_CTGA::m_fn_bHasBinaryAlpha(const char* _szFileName, int _iLocation)
{
    Pic_CFileSource oSource(&m_oBlock);
    if (!m_fn_bOpenForQuery(oSource, _szFileName, _iLocation))
        return 1;
    STgaHeader oHeader;
    if (!fnReadHeader(oSource, _szFileName, &oHeader))
        return 0;
    // Multiplied in 64 bits, so that the comparison with PIC_MAX_PIXELS sees the true count.
    const std::uint64_t uiSize = static_cast<std::uint64_t>(oHeader.m_uiWidth) * oHeader.m_uiHeight;
    if (uiSize > PIC_MAX_PIXELS)
        VZ_REPORT("iSize<=1024*1024", "Bad size.");
    if (fnIsRunLength(oHeader))
        VZ_REPORT("((a256_ui8Header[2]!=9)&&(a256_ui8Header[2]!=10)&&(a256_ui8Header[2]!=11))",
                  "Cannot load TGA with RLE encoding.");
    if ((oHeader.m_uiDescriptor & 0x30) != 0)
        VZ_REPORT("(a256_ui8Header[17]&0x30)==0", "Cannot load TGA with starting coordinates different from lower left.");
    // Leaves the source at the first pixel of a 32-bit picture, which is where the scan has to
    // start.
    if (!oSource.m_fn_bSkip(oHeader.m_uiIdLength))
    {
        Pic_fnReportDamaged("TGA", _szFileName, "its identification", oHeader.m_uiIdLength, oSource.m_fn_uiLeft());
        return 0;
    }
    switch (oHeader.m_uiDepth)
    {
    case 8:
    case 16:
    case 24: return 0;
    case 32: break;
    default: VZ_REPORT("uiBPP==8||uiBPP==16||uiBPP==24||uiBPP==32", "Unknown TGA format."); return 0;
    }
    return Pic_fnScanBinaryAlpha(oSource, _szFileName, uiSize);
}

Pic_EResult Pic_CTGA::m_fn_eSave(const char* _szFileName, int _iLocation, std::uint32_t* _p_ui32ColorBuf, int _iWidth,
                                 int _iHeight, int _iFormat)
{
    return m_fn_eWrite(_szFileName, _iLocation, _p_ui32ColorBuf, _iWidth, _iHeight, _iFormat, false);
}

// For pictures held top row first: the rows are written in reverse, since the header announces a
// lower left origin.
Pic_EResult Pic_CTGA::m_fn_eSaveFlipped(const char* _szFileName, int _iLocation, std::uint32_t* _p_ui32ColorBuf,
                                        int _iWidth, int _iHeight, int _iFormat)
{
    return m_fn_eWrite(_szFileName, _iLocation, _p_ui32ColorBuf, _iWidth, _iHeight, _iFormat, true);
}

// Every argument is checked before the file is opened, so a refused save neither touches a file
// nor changes the buffer.
Pic_EResult Pic_CTGA::m_fn_eWrite(const char* _szFileName, int _iLocation, std::uint32_t* _p_ui32ColorBuf, int _iWidth,
                                  int _iHeight, int _iFormat, bool _bFlipped)
{
    static constexpr SSaveTexts s_oTexts = {"Cannot save TGA width is too big", "_iWidth<=D_PIC_TgaWidthMax",
                                            "Cannot save TGA height is too big", "_iHeight<=D_PIC_TgaHeightMax"};
    if (!s_fn_bCheckSaveArguments(_szFileName, _p_ui32ColorBuf, _iWidth, _iHeight, s_oTexts))
        return Pic_eResult_Failed;
    // Pictures the header cannot describe are not written at all; larger than the usual limit
    // but within 16 bits they are, after their report.
    if (_iWidth > PIC_TGA_SIDE_LIMIT || _iHeight > PIC_TGA_SIDE_LIMIT)
    {
        VZ_REPORT("_iWidth<=65535&&_iHeight<=65535",
                  Basic_fnFormat("Cannot save TGA %s of %i x %i: its sides stop at 65535.", _szFileName, _iWidth, _iHeight));
        return Pic_eResult_Failed;
    }
    if (_iFormat != Pic_eSaveFormat_32 && _iFormat != Pic_eSaveFormat_16)
    {
        VZ_REPORT("_iFormat==0||_iFormat==2", "Unknown TGA format for saving.");
        return Pic_eResult_Failed;
    }
    Pic_CSaveFile oFile;
    if (!oFile.m_fn_bOpen(_szFileName, _iLocation))
    {
        if (_bFlipped)
            Log_fnPrintf("could not open %s\n", _szFileName);
        else
            VZ_REPORT("eReturn==C_File_eError_OK", Basic_fnFormat("could not open file %s", _szFileName));
        return Pic_eResult_Failed;
    }
    const std::uint32_t uiWidth = static_cast<std::uint32_t>(_iWidth);
    const std::uint32_t uiHeight = static_cast<std::uint32_t>(_iHeight);
    const bool b16 = _iFormat == Pic_eSaveFormat_16;
    // The zeros count: no identification, no colour map, and a descriptor that means lower left
    // origin, which m_fn_eReadPixels expects. Type 2 is uncompressed true colour.
    std::uint8_t acHeader[PIC_TGA_HEADER_SIZE] = {};
    acHeader[2] = 2;
    // The side limit checked above keeps these casts from cutting: 65536 would be stored as 0.
    Plat_fnWriteU16(acHeader + 12, static_cast<std::uint16_t>(uiWidth));
    Plat_fnWriteU16(acHeader + 14, static_cast<std::uint16_t>(uiHeight));
    acHeader[16] = b16 ? 16 : 32;
    oFile.m_fn_vWrite(acHeader, sizeof(acHeader));

    // The buffer holds R5G6B5 values, but 16-bit TGA pixels have 5 bits of green, so white 0xFFFF
    // becomes 0x7FFF. This rewrites the caller's buffer: a caller that still needs the R5G6B5
    // values must keep a copy.
    if (b16)
        Pic_fnConvertR5G6B5ToX1R5G5B5(_p_ui32ColorBuf, uiWidth * uiHeight);
    const std::uint8_t* pBytes = reinterpret_cast<const std::uint8_t*>(_p_ui32ColorBuf);
    // The 16-bit values lie packed two to a 32-bit element, so their rows are found by bytes: a
    // width of 100 takes 200 bytes, against 400 for 32-bit pixels.
    const std::size_t uiRowBytes = static_cast<std::size_t>(uiWidth) * (b16 ? 2 : 4);
    std::vector<std::uint8_t> acRow(uiRowBytes);
    for (std::uint32_t uiRow = 0; uiRow < uiHeight; ++uiRow)
    {
        // With 4 rows, a flipped save takes rows 3, 2, 1, 0 of the buffer, a normal one 0, 1, 2,
        // 3.
        const std::uint32_t uiFrom = _bFlipped ? uiHeight - 1 - uiRow : uiRow;
        if (b16)
        {
            const std::uint8_t* pValues = pBytes + uiFrom * uiRowBytes;
            for (std::uint32_t i = 0; i < uiWidth; ++i)
                Plat_fnWriteU16(&acRow[2 * i], Plat_fnReadU16(pValues + 2 * i));
        }
        else
        {
            const std::uint32_t* pPixels = _p_ui32ColorBuf + static_cast<std::size_t>(uiFrom) * uiWidth;
            for (std::uint32_t i = 0; i < uiWidth; ++i)
                Plat_fnWriteU32(&acRow[4 * static_cast<std::size_t>(i)], pPixels[i]);
        }
        oFile.m_fn_vWrite(acRow.data(), acRow.size());
    }
    // The results of the single writes are not looked at, so the commit alone decides whether the
    // save succeeded; leaving it out would leave the save unfinished.
    return oFile.m_fn_bCommit() ? Pic_eResult_OK : Pic_eResult_Failed;
}
