// Test support of the cursor tests: a 4 x 4 cursor image, red in its top-left pixel and green
// elsewhere, and the program's image converter the cursors read it through.
#pragma once

#include "picture/TgaPicture.h"
#include "render/ConfigurableImageConverter.h"
#include "render/PictureReader.h"

#include <cstdint>
#include <vector>

constexpr std::uint32_t s_uiCursorCorner = 0xFFFF0000u;
constexpr std::uint32_t s_uiCursorRest = 0xFF00FF00u;

inline bool fnWriteCursorImage(const char* _szFile)
{
    std::vector<std::uint32_t> vecPixels(16, s_uiCursorRest);
    vecPixels[0] = s_uiCursorCorner;
    Pic_CTGA oWriter;
    return oWriter.m_fn_eSaveFlipped(_szFile, 0, vecPixels.data(), 4, 4, Pic_eSaveFormat_32) == Pic_eResult_OK;
}

// Installs the converter for the scope of a test (none is there without a renderer).
class CursorImageConverter
{
public:
    CursorImageConverter()
    {
        std::unique_ptr<ConfigurableImageConverter> poConverter = ConfigurableImageConverter::m_fn_poCreate();
        poConverter->m_fn_vAddReader(std::make_unique<Render_CPictureReader>());
        Render_CImageConverter::m_fn_vSetCurrent(std::move(poConverter));
    }
    ~CursorImageConverter() { Render_CImageConverter::m_fn_vSetCurrent(nullptr); }
};
