// The picture reader's base: its memory block and the operations every format shares.
#include "picture/Picture.h"

#include "picture/PictureFile.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

Pic_CPicture::Pic_CPicture() : m_oBlock(MEM_eBlockMode_WithFree, 0x100000, "Picture block") {}

Pic_EResult Pic_CPicture::m_fn_eSaveFlipped(const char*, int, std::uint32_t*, int, int, int)
{
    return Pic_eResult_Failed;
}

std::uint32_t fn_uiIsPowerOfTwo(std::uint32_t _uiValue)
{
    if (_uiValue < 2)
        return 1;
    return _uiValue <= (1u << 30) && (_uiValue & (_uiValue - 1)) == 0 ? 1 : 0;
}

Pic_EResult Pic_CPicture::m_fn_eReadOrPlaceholder(Pic_CFileSource& _roSource, const char* _szFileName,
                                                  const SLoadRequest& _roRequest, const char* _szPlaceholder,
                                                  const char* _szNotFound)
{
    if (_roSource.m_fn_bIsOpen())
    {
        const ERead eRead = m_fn_eReadPixels(_roSource, _szFileName, _roRequest);
        _roSource.m_fn_vClose();
        if (eRead != ERead_Damaged)
            return eRead == ERead_OK ? Pic_eResult_OK : Pic_eResult_Failed;
    }
    if (!_roSource.m_fn_bOpenPlain(_szPlaceholder, C_File_eLocation_ROOT))
    {
        VZ_REPORT("eReturn==C_File_eError_OK", _szNotFound);
        return Pic_eResult_Failed;
    }
    const ERead eRead = m_fn_eReadPixels(_roSource, _szPlaceholder, _roRequest);
    _roSource.m_fn_vClose();
    return eRead == ERead_OK ? Pic_eResult_Placeholder : Pic_eResult_Failed;
}
