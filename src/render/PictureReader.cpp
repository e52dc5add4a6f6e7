// Pictures of the picture library as textures.
#include "render/PictureReader.h"

#include "picture/BmpPicture.h"
#include "picture/TgaPicture.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "platform/Endian.h"

#include <algorithm>
#include <cctype>

namespace {

// The extension with its dot, in lower case: "Sky.TGA" gives ".tga", a name without a dot an empty
// string that matches no picture type.
std::string fnExtension(const std::string& _strName)
{
    const std::size_t uiDot = _strName.find_last_of('.');
    std::string strExtension = uiDot == std::string::npos ? std::string() : _strName.substr(uiDot);
    // The character is taken as unsigned because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(strExtension.begin(), strExtension.end(), strExtension.begin(),
                   [](unsigned char _ucChar) { return static_cast<char>(std::tolower(_ucChar)); });
    return strExtension;
}

} // namespace

bool Render_CPictureReader::m_fn_bCanReadFile(const std::string& _strName) const
{
    const std::string strExtension = fnExtension(_strName);
    return strExtension == ".tga" || strExtension == ".ctz" || strExtension == ".bmp";
}

// Reads in two steps, the size first and then the pixels into a buffer of that size. The stream
// gives only the name here; its bytes are not used.
Render_PPixelData Render_CPictureReader::m_fn_poReadFile(Render_CImageStream& _roStream)
{
    const std::string& rstrName = _roStream.m_fn_rstrGetName();
    Pic_CTGA oTga;
    Pic_CBMP oBmp;
    // Only ".bmp" picks the BMP reader; ".tga", ".ctz" and whatever else is asked for go to the
    // TGA one.
    Pic_CPicture& roPicture = fnExtension(rstrName) == ".bmp" ? static_cast<Pic_CPicture&>(oBmp) : static_cast<Pic_CPicture&>(oTga);
    Pic_CLoadOptions oOptions;
    // The product is made in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
    if (roPicture.m_fn_eGetInfo(rstrName.c_str(), 0, &oOptions) != Pic_eResult_OK || oOptions.m_uiWidth == 0 ||
        oOptions.m_uiHeight == 0 || static_cast<std::uint64_t>(oOptions.m_uiWidth) * oOptions.m_uiHeight > PIC_MAX_PIXELS)
    {
        VZ_REPORT("false", Basic_fnFormat("Texture : the picture '%s' cannot be read", rstrName.c_str()));
        return nullptr;
    }
    const std::uint32_t uiWidth = oOptions.m_uiWidth;
    const std::uint32_t uiHeight = oOptions.m_uiHeight;
    const bool bAlpha = oOptions.m_uiBPP == 32;
    std::vector<std::uint32_t> vecPixels(static_cast<std::size_t>(uiWidth) * uiHeight);
    // A picture that cannot be read is delivered as the placeholder picture: refused here.
    if (roPicture.m_fn_eLoad(rstrName.c_str(), 0, vecPixels.data(), uiWidth, uiHeight, 0, 0, nullptr, nullptr, nullptr) != Pic_eResult_OK)
        return nullptr;
    auto poData = std::make_shared<Render_CPixelData>(uiWidth, uiHeight,
                                                      bAlpha ? Render_SPixelFormat::m_fn_oRGBA32() : Render_SPixelFormat::m_fn_oRGB24());
    std::uint8_t* pui8 = poData->m_fn_pui8GetPixels();
    // Pictures are delivered bottom row first; textures keep their top row first.
    for (std::uint32_t y = 0; y < uiHeight; ++y)
        for (std::uint32_t x = 0; x < uiWidth; ++x)
        {
            // In a picture of 4 rows, texture row 0 comes from picture row 3 and row 3 from
            // picture row 0.
            const std::uint32_t uiPixel = vecPixels[static_cast<std::size_t>(uiHeight - 1 - y) * uiWidth + x];
            const std::size_t uiAt = static_cast<std::size_t>(y) * uiWidth + x;
            // Without alpha the low three bytes are kept, lowest first: 0xFF112233 is stored as 33
            // 22 11.
            if (bAlpha)
                Plat_fnWriteU32(pui8 + 4 * uiAt, uiPixel);
            else
                for (int b = 0; b < 3; ++b)
                    pui8[3 * uiAt + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(uiPixel >> (8 * b));
        }
    // The picture came by name, so the stream is moved to its end by hand, as if it had been read.
    // On a failure its position stays where it was.
    _roStream.m_fn_bSkip(_roStream.m_fn_uiGetLeft());
    return poData;
}
