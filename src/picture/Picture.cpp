// The picture reader's base: its memory block and the operations every format shares.
#include "picture/Picture.h"

#include "picture/PictureFile.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

// Creates the memory block along with the picture, under a name of its own.
Pic_CPicture::Pic_CPicture() : m_oBlock(MEM_eBlockMode_WithFree, 0x100000, "Picture block") {}

// Fails whatever the arguments are and writes nothing.
Pic_EResult Pic_CPicture::m_fn_eSaveFlipped(const char*, int, std::uint32_t*, int, int, int)
{
    return Pic_eResult_Failed;
}

// 0 and 1 both count as powers of two, and the largest accepted is 2^30. Above 1, clearing the
// lowest set bit must leave nothing: 64 & 63 is 0, while 96 & 95 is 64.
std::uint32_t fn_uiIsPowerOfTwo(std::uint32_t _uiValue)
{
    if (_uiValue < 2)
        return 1;
    return _uiValue <= (1u << 30) && (_uiValue & (_uiValue - 1)) == 0 ? 1 : 0;
}

// The source may come in open or not; it is closed again after each read. Pic_eResult_Placeholder
// tells the caller that the pixels are not those of the file it asked for.
Pic_EResult Pic_CPicture::m_fn_eReadOrPlaceholder(Pic_CFileSource& _roSource, const char* _szFileName,
                                                  const SLoadRequest& _roRequest, const char* _szPlaceholder,
                                                  const char* _szNotFound)
{
    if (_roSource.m_fn_bIsOpen())
    {
        const ERead eRead = m_fn_eReadPixels(_roSource, _szFileName, _roRequest);
        _roSource.m_fn_vClose();
        // Only damaged data goes on to the placeholder. Any other failure, such as a refused
        // request, ends the load here.
        if (eRead != ERead_Damaged)
            return eRead == ERead_OK ? Pic_eResult_OK : Pic_eResult_Failed;
    }
    if (!_roSource.m_fn_bOpenPlain(_szPlaceholder, C_File_eLocation_ROOT))
    {
        VZ_REPORT("eReturn==C_File_eError_OK", _szNotFound);
        return Pic_eResult_Failed;
    }
    // The placeholder is read under the same request as the file. If it fails too there is no
    // second fallback.
    const ERead eRead = m_fn_eReadPixels(_roSource, _szPlaceholder, _roRequest);
    _roSource.m_fn_vClose();
    return eRead == ERead_OK ? Pic_eResult_Placeholder : Pic_eResult_Failed;
}

// Stops at the first null argument, so one call gives at most one report.
bool Pic_CPicture::s_fn_bCheckLoadArguments(const char* _szFileName, const std::uint32_t* _p_ui32ColorBuf)
{
    if (_szFileName == nullptr)
    {
        VZ_REPORT("_szFileName!=NULL", "Null file passed as argument");
        return false;
    }
    if (_p_ui32ColorBuf == nullptr)
    {
        VZ_REPORT("_p_ui32ColorBuf!=NULL", "Null buffer passed as argument.");
        return false;
    }
    return true;
}

// Each refusal is reported. 65536 x 65536 would wrap to 0 in 32 bits and pass the first test.
bool Pic_CPicture::s_fn_bCheckSizes(std::uint32_t _uiWidth, std::uint32_t _uiHeight, const SLoadRequest& _roRequest)
{
    // The sides are taken in 64 bits: no pair of 32-bit sides passes for a small picture.
    if (static_cast<std::uint64_t>(_uiWidth) * _uiHeight > PIC_MAX_PIXELS)
    {
        VZ_REPORT("uiSize<=1024*1024", "Bad size.");
        return false;
    }
    // A maximum of 0 means no limit of the request's own; a side equal to the maximum passes.
    if (_roRequest.m_uiMaxWidth != 0 && _uiWidth > _roRequest.m_uiMaxWidth)
    {
        VZ_REPORT("((_ui32MaxWidth==0)||(uiOriginalWidth<=_ui32MaxWidth))", "Width of the texture is too big for loading.");
        return false;
    }
    if (_roRequest.m_uiMaxHeight != 0 && _uiHeight > _roRequest.m_uiMaxHeight)
    {
        VZ_REPORT("((_ui32MaxHeight==0)||(uiOriginalHeight<=_ui32MaxHeight))",
                  "Height of the texture is too big for loading.");
        return false;
    }
    return true;
}

// Reports only: there is no result, so a load can't be stopped from here. Both sides are tested,
// and each can give its own report.
void Pic_CPicture::s_fn_vCheckPowerOfTwo(std::uint32_t _uiWidth, std::uint32_t _uiHeight, const SLoadRequest& _roRequest)
{
    if (_roRequest.m_eVerifPowerOf2 == 0)
        return;
    if (!fn_uiIsPowerOfTwo(_uiWidth))
        VZ_REPORT("((_eVerifPowerOf2==0)||(fn_uiIsPowerOfTwo(uiOriginalWidth)))", "Width of the texture is not a power of 2.");
    if (!fn_uiIsPowerOfTwo(_uiHeight))
        VZ_REPORT("((_eVerifPowerOf2==0)||(fn_uiIsPowerOfTwo(uiOriginalHeight)))",
                  "Height of the texture is not a power of 2.");
}

// On success the source is left open for the caller to read and close.
bool Pic_CPicture::m_fn_bOpenForQuery(Pic_CFileSource& _roSource, const char* _szFileName, int _iLocation)
{
    if (_szFileName == nullptr)
    {
        VZ_REPORT("_szFileName!=NULL", "Null file passed as argument");
        return false;
    }
    if (!_roSource.m_fn_bOpenPlain(_szFileName, _iLocation))
    {
        VZ_REPORT("eReturn==C_File_eError_OK", "File not found.");
        return false;
    }
    return true;
}

// Unlike the load check, this goes through all the arguments, so one call can give several
// reports.
bool Pic_CPicture::s_fn_bCheckSaveArguments(const char* _szFileName, const std::uint32_t* _p_ui32ColorBuf, int _iWidth,
                                            int _iHeight, const SSaveTexts& _roTexts)
{
    if (_szFileName == nullptr)
        VZ_REPORT("_szFileName!=NULL", "Null file passed as argument");
    if (_p_ui32ColorBuf == nullptr)
        VZ_REPORT("_p_ui32ColorBuf!=NULL", "Null buffer passed as argument");
    if (_iWidth <= 0)
        VZ_REPORT("_iWidth>0", "Non positive width passed as argument");
    if (_iHeight <= 0)
        VZ_REPORT("_iHeight>0", "Non positive height passed as argument");
    if (_iWidth > PIC_SAVE_SIDE_MAX)
        VZ_REPORT(_roTexts.m_szWidthCondition, _roTexts.m_szWidthTooBig);
    if (_iHeight > PIC_SAVE_SIDE_MAX)
        VZ_REPORT(_roTexts.m_szHeightCondition, _roTexts.m_szHeightTooBig);
    // Only null pointers and negative sides give false; a side of 0 or above PIC_SAVE_SIDE_MAX is
    // reported and still returns true.
    return _szFileName != nullptr && _p_ui32ColorBuf != nullptr && _iWidth >= 0 && _iHeight >= 0;
}
