// Pic_CBMP: Windows BMP pictures of 16 (R5G6B5) or 24 bits per pixel, uncompressed, rows from
// the bottom without padding at their ends, as the program writes them. Mip levels are files of
// their own, "<name>_mml_<two digits>.BMP".
#pragma once

#include "picture/Picture.h"

constexpr int D_PIC_BmpWidthMax = PIC_SAVE_SIDE_MAX;
constexpr int D_PIC_BmpHeightMax = PIC_SAVE_SIDE_MAX;
// The file type word: the letters B and M.
constexpr std::uint16_t PIC_BMP_Type = 0x4D42;
// The file header and the smallest info header read.
constexpr int PIC_BMP_FILEHEADERSIZE = 14;
constexpr std::uint32_t INFOHEADERSIZE = 40;

class Pic_CBMP : public Pic_CPicture
{
public:
    // The sizes, and whether the level-2 mip file exists.
    Pic_EResult m_fn_eGetInfo(const char* _szFileName, int _iLocation, Pic_CLoadOptions* _poOptions) override;
    // A mip level other than 0 opens that level's file instead of the picture, with no fallback
    // to the picture: when it is missing the placeholder "null.BMP" is loaded. The bits per
    // pixel of the record are not written and nothing is recoloured.
    Pic_EResult m_fn_eLoad(const char* _szFileName, int _iLocation, std::uint32_t* _p_ui32ColorBuf,
                           std::uint32_t _ui32MaxWidth, std::uint32_t _ui32MaxHeight, int _eVerifPowerOf2, int _iUnused,
                           Pic_CLoadOptions* _poOptions, int* _piMipLevel, C_File* _poListFile) override;
    // Types Pic_eSaveFormat_32 (packed into 3-byte pixels in place), Pic_eSaveFormat_24 (3-byte
    // pixels as they are) and Pic_eSaveFormat_16 (R5G6B5 values turned into X1R5G5B5 in place).
    Pic_EResult m_fn_eSave(const char* _szFileName, int _iLocation, std::uint32_t* _p_ui32ColorBuf, int _iWidth,
                           int _iHeight, int _iFormat) override;
    int m_fn_eGetFormat(const char* _szFileName, int _iLocation) override;
    int m_fn_bHasBinaryAlpha(const char* _szFileName, int _iLocation) override;

protected:
    ERead m_fn_eReadPixels(Pic_CFileSource& _roSource, const char* _szFileName, const SLoadRequest& _roRequest) override;
};
