// BMP pictures: the file and info headers read field by field, unpadded rows of 16 or 24-bit
// pixels, the mip-level files, the placeholder for what cannot be read, and saving.
#include "picture/BmpPicture.h"

#include "picture/PictureFile.h"
#include "picture/PixelOps.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "platform/Endian.h"

#include <string>

namespace {

// m_fn_eGetInfo opens it in C_File_eLocation_ROOT, whatever location the caller named; m_fn_eLoad
// hands the name on to m_fn_eReadOrPlaceholder.
constexpr char g_szPlaceholder[] = "null.BMP";
// Bytes of the headers as the program writes them.
constexpr std::uint32_t g_uiHeadersSize = PIC_BMP_FILEHEADERSIZE + INFOHEADERSIZE;
// Pixels per metre, written for both directions; 2834 * 0.0254 is about 72 dots per inch.
constexpr std::uint32_t g_uiResolution = 2834;

// The header values used here, the 16-bit ones widened to 32. Nothing is initialised, so the
// fields may be read only after fnReadHeaders has returned true.
struct SBmpHeader
{
    std::uint32_t m_uiFileType;
    std::uint32_t m_uiInfoSize;
    std::uint32_t m_uiWidth;
    std::uint32_t m_uiHeight;
    std::uint32_t m_uiBPP;
};

// Reads the file header and the info header, reporting a wrong type or an old info header (the
// read goes on), and leaves the source at the pixels. False, reported, when the file is too
// short for them.
bool fnReadHeaders(Pic_CFileSource& _roSource, const char* _szFileName, SBmpHeader* _poHeader)
{
    // The 14 and 40 bytes are taken in one read of 54 and the fields picked out by offset, which
    // avoids the padding a compiler would put into a struct of the same layout.
    std::uint8_t acHeaders[g_uiHeadersSize];
    if (!_roSource.m_fn_bRead(acHeaders, sizeof(acHeaders)))
    {
        Pic_fnReportDamaged("BMP", _szFileName, "its headers", sizeof(acHeaders), _roSource.m_fn_uiLeft());
        return false;
    }
    _poHeader->m_uiFileType = Plat_fnReadU16(acHeaders);
    if (_poHeader->m_uiFileType != PIC_BMP_Type)
        VZ_REPORT("stFileHeader.FileType==PIC_BMP_Type", "Cannot read this type of BMP.");
    const std::uint8_t* pInfo = acHeaders + PIC_BMP_FILEHEADERSIZE;
    _poHeader->m_uiInfoSize = Plat_fnReadU32(pInfo);
    if (_poHeader->m_uiInfoSize < INFOHEADERSIZE)
        VZ_REPORT("stHeader.biSize>=INFOHEADERSIZE", "Cannot read previous version of BMP 2.0.");
    // Offsets count from the start of the info header: width at 4, height at 8, bits per pixel at
    // 14. The plane count at 12 is passed over.
    _poHeader->m_uiWidth = Plat_fnReadU32(pInfo + 4);
    // Read as unsigned: a negative height, which BMP uses for rows stored from the top, becomes a
    // huge number, -64 giving 4294967232.
    _poHeader->m_uiHeight = Plat_fnReadU32(pInfo + 8);
    _poHeader->m_uiBPP = Plat_fnReadU16(pInfo + 14);
    // 40 bytes of the info header are already consumed, so just the rest is skipped: a header of
    // 124 bytes skips 84. The pixels are found this way, not through the offset word in the file
    // header.
    if (_poHeader->m_uiInfoSize > INFOHEADERSIZE && !_roSource.m_fn_bSkip(_poHeader->m_uiInfoSize - INFOHEADERSIZE))
    {
        Pic_fnReportDamaged("BMP", _szFileName, "its info header", _poHeader->m_uiInfoSize, INFOHEADERSIZE + _roSource.m_fn_uiLeft());
        return false;
    }
    return true;
}

// Only reports; the callers decide by their own test of the depth whether to go on.
void fnCheckDepth(const SBmpHeader& _roHeader)
{
    if (_roHeader.m_uiBPP != 16 && _roHeader.m_uiBPP != 24)
        VZ_REPORT("((uiBPP==16)||(uiBPP==24))", "Cannot read this type of BMP.");
}

// The level replaces the extension: level 2 of "wall.bmp" is "wall_mml_02.BMP".
std::string fnMipName(const char* _szFileName, int _iLevel)
{
    return Pic_fnReplaceLastFour(_szFileName, Basic_fnFormat("_mml_%02d.BMP", _iLevel));
}

} // namespace

Pic_EResult Pic_CBMP::m_fn_eLoad(const char* _szFileName, int _iLocation, std::uint32_t* _p_ui32ColorBuf,
                                 std::uint32_t _ui32MaxWidth, std::uint32_t _ui32MaxHeight, int _eVerifPowerOf2, int,
                                 Pic_CLoadOptions* _poOptions, int* _piMipLevel, C_File*)
{
    if (!s_fn_bCheckLoadArguments(_szFileName, _p_ui32ColorBuf))
        return Pic_eResult_Failed;
    Pic_CFileSource oSource(&m_oBlock);
    // A null pointer and level 0 both mean the picture itself.
    const std::string strName =
        _piMipLevel != nullptr && *_piMipLevel != 0 ? fnMipName(_szFileName, *_piMipLevel) : std::string(_szFileName);
    // A failed opening raises the warning but does not return: the source goes on to
    // m_fn_eReadOrPlaceholder, which is also given the placeholder's name.
    if (!oSource.m_fn_bOpenPlain(strName.c_str(), _iLocation))
        Assert_fnRaise(Assert_eType_Warning, __LINE__, __FILE__, "eReturn==C_File_eError_OK",
                       Basic_fnFormat("WARNING: BMP file missing:%s.", _szFileName));
    const SLoadRequest oRequest{_p_ui32ColorBuf, _ui32MaxWidth, _ui32MaxHeight, _eVerifPowerOf2, _poOptions};
    return m_fn_eReadOrPlaceholder(oSource, strName.c_str(), oRequest, g_szPlaceholder, "null.Bmp not found.");
}

// ERead_Damaged stands for missing bytes, ERead_Refused for headers that could be read but
// describe a picture that is not taken. Nothing is written to the caller's buffer until the sizes
// and the depth have passed.
Pic_CPicture::ERead Pic_CBMP::m_fn_eReadPixels(Pic_CFileSource& _roSource, const char* _szFileName,
                                               const SLoadRequest& _roRequest)
{
    SBmpHeader oHeader;
    if (!fnReadHeaders(_roSource, _szFileName, &oHeader))
        return ERead_Damaged;
    fnCheckDepth(oHeader);
    const std::uint32_t uiOriginalWidth = oHeader.m_uiWidth;
    const std::uint32_t uiOriginalHeight = oHeader.m_uiHeight;
    // Must stay ahead of the read below, which fills the caller's buffer with as many bytes as the
    // header's sizes ask for.
    if (!s_fn_bCheckSizes(uiOriginalWidth, uiOriginalHeight, _roRequest))
        return ERead_Refused;
    // Gives no result back, so sides that are not powers of two do not end the load here.
    s_fn_vCheckPowerOfTwo(uiOriginalWidth, uiOriginalHeight, _roRequest);
    // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits.
    const std::uint64_t uiSize = static_cast<std::uint64_t>(uiOriginalWidth) * uiOriginalHeight;

    Pic_EPixelSource eSource;
    if (oHeader.m_uiBPP == 16)
        eSource = Pic_ePixelSource_R5G6B5;
    else if (oHeader.m_uiBPP == 24)
        eSource = Pic_ePixelSource_BGR24;
    else
    {
        VZ_REPORT("((uiBPP==16)||(uiBPP==24))", "Unknown Bmp format.");
        return ERead_Refused;
    }
    // Rows have no padding, so one read takes the whole picture: 256 x 256 at 16 bits is 131072
    // bytes.
    const std::uint64_t uiBytes = uiSize * Pic_fnSourceBytesPerPixel(eSource);
    // The raw pixels go straight into the 32-bit buffer. At 2 or 3 bytes each they fill only its
    // front part, and the next step expands them in place.
    if (!_roSource.m_fn_bRead(_roRequest.m_p_ui32ColorBuf, uiBytes))
    {
        Pic_fnReportDamaged("BMP", _szFileName, "its pixels", uiBytes, _roSource.m_fn_uiLeft());
        return ERead_Damaged;
    }
    Pic_fnExpandTo32(_roRequest.m_p_ui32ColorBuf, static_cast<std::uint32_t>(uiSize), eSource);
    // Gets the file's own depth, 16 or 24, although the buffer holds 32-bit pixels by now.
    Pic_fnProcessLoad(_roRequest.m_p_ui32ColorBuf, uiOriginalWidth, uiOriginalHeight, oHeader.m_uiBPP,
                      _roRequest.m_poOptions, false, false);
    return ERead_OK;
}

Pic_EResult Pic_CBMP::m_fn_eGetInfo(const char* _szFileName, int _iLocation, Pic_CLoadOptions* _poOptions)
{
    if (_szFileName == nullptr)
    {
        VZ_REPORT("_szFileName!=NULL", "Null file passed as argument");
        return Pic_eResult_Failed;
    }
    Pic_CFileSource oSource(&m_oBlock);
    SBmpHeader oHeader;
    Pic_EResult eResult = Pic_eResult_OK;
    // Headers that cannot be read, like a missing file, give the placeholder's.
    if (!oSource.m_fn_bOpenPlain(_szFileName, _iLocation) || !fnReadHeaders(oSource, _szFileName, &oHeader))
    {
        // Stays the result even when the placeholder reads well, so the caller can tell that the
        // sizes are not those of its picture.
        eResult = Pic_eResult_Placeholder;
        if (!oSource.m_fn_bOpenPlain(g_szPlaceholder, C_File_eLocation_ROOT))
        {
            VZ_REPORT("eReturn==C_File_eError_OK", "null.BMP not found.");
            return Pic_eResult_Failed;
        }
        if (!fnReadHeaders(oSource, g_szPlaceholder, &oHeader))
            return Pic_eResult_Failed;
    }
    // Closed here because the same source is opened again below to look for the mip file.
    oSource.m_fn_vClose();
    if (_poOptions != nullptr)
    {
        _poOptions->m_uiWidth = oHeader.m_uiWidth;
        _poOptions->m_uiHeight = oHeader.m_uiHeight;
        _poOptions->m_uiWidthLog2 = Pic_fnLog2(oHeader.m_uiWidth);
        _poOptions->m_uiHeightLog2 = Pic_fnLog2(oHeader.m_uiHeight);
        // The level-2 file stands for the whole set; the other levels are not looked for. The name
        // comes from the requested picture, even when the sizes are the placeholder's.
        _poOptions->m_bHasMipFiles = oSource.m_fn_bOpenPlain(fnMipName(_szFileName, 2).c_str(), _iLocation) ? 1 : 0;
    }
    return eResult;
}

// Unlike m_fn_eGetInfo, this does not turn to the placeholder: a file that cannot be opened or
// read has an unknown format.
int Pic_CBMP::m_fn_eGetFormat(const char* _szFileName, int _iLocation)
{
    Pic_CFileSource oSource(&m_oBlock);
    if (!m_fn_bOpenForQuery(oSource, _szFileName, _iLocation))
        return Pic_eFormat_Unknown;
    SBmpHeader oHeader;
    if (!fnReadHeaders(oSource, _szFileName, &oHeader))
        return Pic_eFormat_Unknown;
    fnCheckDepth(oHeader);
    switch (oHeader.m_uiBPP)
    {
    case 16: return Pic_eFormat_16;
    case 24: return Pic_eFormat_24;
    default: VZ_REPORT("((uiBPP==16)||(uiBPP==24))", "Unknown Bmp format."); return Pic_eFormat_Unknown;
    }
}

// Answers 1 for a file that cannot be opened and 0 for one whose headers cannot be read. Depths of
// 8, 16 and 24 have no alpha and answer 0 without a look at the pixels; just 32 goes on to the
// scan.
int Pic_CBMP::m_fn_bHasBinaryAlpha(const char* _szFileName, int _iLocation)
{
    Pic_CFileSource oSource(&m_oBlock);
    if (!m_fn_bOpenForQuery(oSource, _szFileName, _iLocation))
        return 1;
    SBmpHeader oHeader;
    if (!fnReadHeaders(oSource, _szFileName, &oHeader))
        return 0;
    const std::uint64_t uiSize = static_cast<std::uint64_t>(oHeader.m_uiWidth) * oHeader.m_uiHeight;
    if (uiSize > PIC_MAX_PIXELS)
        VZ_REPORT("iSize<=1024*1024", "Bad size.");
    fnCheckDepth(oHeader);
    switch (oHeader.m_uiBPP)
    {
    case 8:
    case 16:
    case 24: return 0;
    case 32: break;
    default: VZ_REPORT("((uiBPP==16)||(uiBPP==24))", "Unknown Bmp format."); return 0;
    }
    return Pic_fnScanBinaryAlpha(oSource, _szFileName, uiSize);
}

Pic_EResult Pic_CBMP::m_fn_eSave(const char* _szFileName, int _iLocation, std::uint32_t* _p_ui32ColorBuf, int _iWidth,
                                 int _iHeight, int _iFormat)
{
    static constexpr SSaveTexts s_oTexts = {"Cannot save Bmp width is too big", "_iWidth<=D_PIC_BmpWidthMax",
                                            "Cannot save Bmp height is too big", "_iHeight<=D_PIC_BmpHeightMax"};
    if (!s_fn_bCheckSaveArguments(_szFileName, _p_ui32ColorBuf, _iWidth, _iHeight, s_oTexts))
        return Pic_eResult_Failed;
    // A format that is not known also counts as 3 bytes here; it is refused below, before the file
    // is opened. 32-bit pixels are saved as 24, hence 3 for them too.
    const std::uint32_t uiBytesPerPixel = _iFormat == Pic_eSaveFormat_16 ? 2 : 3;
    const std::uint64_t uiPixelBytes = static_cast<std::uint64_t>(_iWidth) * static_cast<std::uint64_t>(_iHeight) *
                                       uiBytesPerPixel;
    // The file size word holds the pixel bytes and the headers.
    if (uiPixelBytes > 0xFFFFFFFFu - g_uiHeadersSize)
    {
        VZ_REPORT("uiFileSize<=0xFFFFFFFF",
                  Basic_fnFormat("Cannot save Bmp %s of %i x %i: too large for its header.", _szFileName, _iWidth, _iHeight));
        return Pic_eResult_Failed;
    }
    // The last refusal before the file is opened and the buffer changed, so a refused save leaves
    // both as they were.
    if (_iFormat != Pic_eSaveFormat_32 && _iFormat != Pic_eSaveFormat_24 && _iFormat != Pic_eSaveFormat_16)
    {
        VZ_REPORT("_iFormat>=0&&_iFormat<=2", "Unknown Bmp format for saving.");
        return Pic_eResult_Failed;
    }
    Pic_CSaveFile oFile;
    if (!oFile.m_fn_bOpen(_szFileName, _iLocation))
    {
        VZ_REPORT("eReturn==C_File_eError_OK", Basic_fnFormat("could not open file %s", _szFileName));
        return Pic_eResult_Failed;
    }
    // Starts as zeros because several fields are not written below: the reserved words, the
    // compression, where 0 means none, the image size, which may be 0 for uncompressed pixels, and
    // the colour counts.
    std::uint8_t acHeaders[g_uiHeadersSize] = {};
    Plat_fnWriteU16(acHeaders, PIC_BMP_Type);
    // A 64 x 64 picture at 24 bits gives 12288 + 54 = 12342. The cast loses nothing, since larger
    // sizes were refused above.
    Plat_fnWriteU32(acHeaders + 2, static_cast<std::uint32_t>(uiPixelBytes) + g_uiHeadersSize);
    Plat_fnWriteU32(acHeaders + 10, g_uiHeadersSize);
    std::uint8_t* pInfo = acHeaders + PIC_BMP_FILEHEADERSIZE;
    Plat_fnWriteU32(pInfo, INFOHEADERSIZE);
    Plat_fnWriteU32(pInfo + 4, static_cast<std::uint32_t>(_iWidth));
    Plat_fnWriteU32(pInfo + 8, static_cast<std::uint32_t>(_iHeight));
    // The number of planes, which the BMP format fixes at 1.
    Plat_fnWriteU16(pInfo + 12, 1);
    Plat_fnWriteU16(pInfo + 14, static_cast<std::uint16_t>(uiBytesPerPixel * 8));
    Plat_fnWriteU32(pInfo + 24, g_uiResolution);
    Plat_fnWriteU32(pInfo + 28, g_uiResolution);
    oFile.m_fn_vWrite(acHeaders, sizeof(acHeaders));

    // Cannot wrap: at least twice this number was found to fit the 32-bit file size.
    const std::uint32_t uiCount = static_cast<std::uint32_t>(_iWidth) * static_cast<std::uint32_t>(_iHeight);
    // Both conversions overwrite the caller's pixels, so the buffer is no longer the picture after
    // a save. 24-bit pixels already have the file's form. Uncompressed 16-bit BMP pixels are
    // X1R5G5B5 by the format, hence the second conversion.
    if (_iFormat == Pic_eSaveFormat_32)
        Pic_fnPack32To24(_p_ui32ColorBuf, uiCount);
    else if (_iFormat == Pic_eSaveFormat_16)
        Pic_fnConvertR5G6B5ToX1R5G5B5(_p_ui32ColorBuf, uiCount);
    // The buffer now holds the file's pixel bytes (16-bit values little-endian, as written).
    oFile.m_fn_vWrite(_p_ui32ColorBuf, uiPixelBytes);
    // The writes above return nothing, so the commit is where the outcome of the save becomes
    // known.
    return oFile.m_fn_bCommit() ? Pic_eResult_OK : Pic_eResult_Failed;
}
