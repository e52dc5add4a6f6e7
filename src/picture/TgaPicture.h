// Pic_CTGA: Truevision TGA pictures (uncompressed, 8-bit paletted, 16, 24 or 32 bits, first row
// at the bottom), and their packed form: a ".ctz" compressed chunk file whose chunk 1 holds the
// whole TGA file. A load prefers the packed form of a name, and a mip level its own file.
#pragma once

#include "picture/Picture.h"

// The largest sides a TGA is saved with without a report.
constexpr int D_PIC_TgaWidthMax = PIC_SAVE_SIDE_MAX;
constexpr int D_PIC_TgaHeightMax = PIC_SAVE_SIDE_MAX;
// The header's 16-bit sides hold no more.
constexpr int PIC_TGA_SIDE_LIMIT = 65535;
constexpr int PIC_TGA_HEADER_SIZE = 18;

class Pic_CTGA : public Pic_CPicture
{
public:
    // Reads the plain file's header (never the packed form).
    Pic_EResult m_fn_eGetInfo(const char* _szFileName, int _iLocation, Pic_CLoadOptions* _poOptions) override;
    // A mip level other than 0 tries "<name>_mip_<level>" packed, then as TGA, and comes back 0
    // when one opens; otherwise the level stays and the picture itself is loaded: packed, then
    // as TGA, then (its ".tga" name written to the list file) the placeholder "null.tga".
    Pic_EResult m_fn_eLoad(const char* _szFileName, int _iLocation, std::uint32_t* _p_ui32ColorBuf,
                           std::uint32_t _ui32MaxWidth, std::uint32_t _ui32MaxHeight, int _eVerifPowerOf2, int _iUnused,
                           Pic_CLoadOptions* _poOptions, int* _piMipLevel, C_File* _poListFile) override;
    // Formats Pic_eSaveFormat_32 (32-bit pixels) and Pic_eSaveFormat_16 (the buffer's R5G6B5
    // values, turned into X1R5G5B5 in place).
    Pic_EResult m_fn_eSave(const char* _szFileName, int _iLocation, std::uint32_t* _p_ui32ColorBuf, int _iWidth,
                           int _iHeight, int _iFormat) override;
    Pic_EResult m_fn_eSaveFlipped(const char* _szFileName, int _iLocation, std::uint32_t* _p_ui32ColorBuf, int _iWidth,
                                  int _iHeight, int _iFormat) override;
    int m_fn_eGetFormat(const char* _szFileName, int _iLocation) override;
    int m_fn_bHasBinaryAlpha(const char* _szFileName, int _iLocation) override;

protected:
    ERead m_fn_eReadPixels(Pic_CFileSource& _roSource, const char* _szFileName, const SLoadRequest& _roRequest) override;

private:
    // Opens the name's ".ctz" form and its chunk 1, else its ".tga" form.
    bool m_fn_bOpenPackedOrPlain(Pic_CFileSource& _roSource, const char* _szFileName, int _iLocation);
    Pic_EResult m_fn_eWrite(const char* _szFileName, int _iLocation, std::uint32_t* _p_ui32ColorBuf, int _iWidth,
                            int _iHeight, int _iFormat, bool _bFlipped);
};
