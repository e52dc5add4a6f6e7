// The reader of the picture library's files (TGA and its packed ".ctz" form, BMP) into pixel
// data of one level: 32-bit pictures keep their alpha, the others become 24-bit colour.
#pragma once

#include "render/ImageReader.h"

class Render_CPictureReader : public Render_CImageReader
{
public:
    bool m_fn_bCanReadFile(const std::string& _strName) const override;
    // Reads the stream's file by its name (the picture readers open their files themselves).
    Render_PPixelData m_fn_poReadFile(Render_CImageStream& _roStream) override;
};
