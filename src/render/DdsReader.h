// The reader of DDS files into pixel data: every level of every face, as stored. Its header read
// keeps the file's sides, level count and format in the reader, and a reader deriving from it
// may skip levels there (moving the stream past them and lowering the count) before the levels
// are read.
#pragma once

#include "render/ImageReader.h"

#include "picture/DdsPicture.h"

class Render_CDDSReader : public Render_CImageReader
{
public:
    bool m_fn_bCanReadFile(const std::string& _strName) const override;
    Render_PPixelData m_fn_poReadFile(Render_CImageStream& _roStream) override;

    // Reads the 128-byte header and leaves the stream after it. Out: the file's sides, the
    // pixel format and whether it holds more than one level. False after a report.
    virtual bool m_fn_bReadHeader(Render_CImageStream& _roStream, std::uint32_t& _ruiWidth, std::uint32_t& _ruiHeight,
                                  Render_SPixelFormat& _roFormat, bool& _rbMipmapped);

protected:
    // The file's header, its sides and level count lowered by the levels skipped.
    Pic_SDdsHeader m_oHeader;
    // The levels skipped at the top of the first face (the other faces' are skipped when read).
    std::uint32_t m_uiSkippedLevels = 0;
    // The first 128 bytes of the file.
    std::vector<std::uint8_t> m_vecHeaderBytes;
};

// The pixel format of a DDS layout.
Render_SPixelFormat Render_fnDdsPixelFormat(Pic_EDdsFormat _eFormat);
