// The DDS reader of textures.
#include "render/DdsReader.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "platform/Endian.h"

#include <algorithm>
#include <cctype>

// Turns a DDS file from an image stream into renderer pixel data, level by level and face by face.
// m_fn_poReadFile calls the virtual m_fn_bReadHeader, which fills m_oHeader, m_vecHeaderBytes and
// m_uiSkippedLevels and moves the stream past the header. An override may also skip the largest
// levels there, so the reader builds a smaller DDS file in memory from the levels left and has
// that decoded. The three members must therefore describe the same file when the pixels are read.
Render_SPixelFormat Render_fnDdsPixelFormat(Pic_EDdsFormat _eFormat)
{
    switch (_eFormat)
    {
    case Pic_EDdsFormat::RGBA32: return Render_SPixelFormat::m_fn_oRGBA32();
    case Pic_EDdsFormat::RGB24: return Render_SPixelFormat::m_fn_oRGB24();
    case Pic_EDdsFormat::DXT1: return Render_SPixelFormat::m_fn_oDXT1();
    case Pic_EDdsFormat::DXT3: return Render_SPixelFormat::m_fn_oDXT3();
    case Pic_EDdsFormat::DXT5: return Render_SPixelFormat::m_fn_oDXT5();
    }
    // Reached only by a value outside the listed formats, which is then taken as RGBA32.
    return Render_SPixelFormat::m_fn_oRGBA32();
}

bool Render_CDDSReader::m_fn_bCanReadFile(const std::string& _strName) const
{
    // A shorter name would make size() - 4 wrap around and substr throw.
    if (_strName.size() < 4)
        return false;
    std::string strExtension = _strName.substr(_strName.size() - 4);
    std::transform(strExtension.begin(), strExtension.end(), strExtension.begin(),
                   [](unsigned char _ucChar) { return static_cast<char>(std::tolower(_ucChar)); });
    return strExtension == ".dds";
}

bool Render_CDDSReader::m_fn_bReadHeader(Render_CImageStream& _roStream, std::uint32_t& _ruiWidth, std::uint32_t& _ruiHeight,
                                         Render_SPixelFormat& _roFormat, bool& _rbMipmapped)
{
    // The reader may be used for file after file, so what the last one left is dropped first.
    m_uiSkippedLevels = 0;
    m_vecHeaderBytes.clear();
    if (Pic_fnReadDDSHeader(_roStream.m_fn_pui8GetHere(), _roStream.m_fn_uiGetLeft(), _roStream.m_fn_rstrGetName().c_str(),
                            m_oHeader) != Pic_eDds_OK)
        return false;
    // Copied before the skip, while the stream still points at the header; m_fn_poReadFile takes
    // the file's original sides from these bytes.
    m_vecHeaderBytes.assign(_roStream.m_fn_pui8GetHere(), _roStream.m_fn_pui8GetHere() + PIC_DDS_HEADER_BYTES);
    _roStream.m_fn_bSkip(PIC_DDS_HEADER_BYTES);
    _ruiWidth = m_oHeader.m_uiWidth;
    _ruiHeight = m_oHeader.m_uiHeight;
    _roFormat = Render_fnDdsPixelFormat(m_oHeader.m_eFormat);
    _rbMipmapped = m_oHeader.m_fn_bIsMipmapped();
    return true;
}

Render_PPixelData Render_CDDSReader::m_fn_poReadFile(Render_CImageStream& _roStream)
{
    std::uint32_t uiWidth = 0;
    std::uint32_t uiHeight = 0;
    Render_SPixelFormat oFormat;
    bool bMipmapped = false;
    if (!m_fn_bReadHeader(_roStream, uiWidth, uiHeight, oFormat, bMipmapped))
        return nullptr;

    // The levels left, as a file of their own: the header with the lowered sides and count,
    // then each face's levels after those skipped. The picture reader checks and reads it.
    std::vector<std::uint8_t> vecFile = m_vecHeaderBytes;
    Plat_fnWriteU32(&vecFile[12], m_oHeader.m_uiHeight);
    Plat_fnWriteU32(&vecFile[16], m_oHeader.m_uiWidth);
    Plat_fnWriteU32(&vecFile[20], 0); // the pitch is the lowered width's
    Plat_fnWriteU32(&vecFile[28], m_oHeader.m_uiLevels);
    Plat_fnWriteU32(&vecFile[8], Plat_fnReadU32(&vecFile[8]) | 0x20000u);
    Pic_SDdsHeader oFileHeader = m_oHeader;
    // m_oHeader may hold lowered sides, but the skipped levels must be measured by the file's own.
    // A 256 by 256 DXT1 file with two levels skipped gives 32768 + 8192 = 40960 bytes per face.
    oFileHeader.m_uiWidth = Plat_fnReadU32(&m_vecHeaderBytes[16]);
    oFileHeader.m_uiHeight = Plat_fnReadU32(&m_vecHeaderBytes[12]);
    std::uint64_t uiSkipped = 0;
    for (std::uint32_t uiLevel = 0; uiLevel < m_uiSkippedLevels; ++uiLevel)
        uiSkipped += Pic_fnDdsLevelSize(m_oHeader.m_eFormat, Pic_fnDdsLevelSide(oFileHeader.m_uiWidth, uiLevel),
                                        Pic_fnDdsLevelSide(oFileHeader.m_uiHeight, uiLevel));
    // With a single face in the header, the data size is that of one face's remaining levels.
    Pic_SDdsHeader oFace = m_oHeader;
    oFace.m_uiFaces = 1;
    const std::uint64_t uiFaceBytes = Pic_fnDdsDataSize(oFace);
    for (std::uint32_t uiFace = 0; uiFace < m_oHeader.m_uiFaces; ++uiFace)
    {
        // The first face's skipped levels are behind the stream already.
        if (uiFace > 0 && !_roStream.m_fn_bSkip(uiSkipped))
            break;
        // A short file gives what it has left, and the decoder judges the incomplete copy.
        const std::uint64_t uiTake = std::min(uiFaceBytes, _roStream.m_fn_uiGetLeft());
        if (uiTake > 0)
            vecFile.insert(vecFile.end(), _roStream.m_fn_pui8GetHere(), _roStream.m_fn_pui8GetHere() + uiTake);
        _roStream.m_fn_bSkip(uiTake);
    }
    Pic_CDdsImage oImage;
    if (Pic_fnDecodeDDSImage(vecFile.data(), vecFile.size(), _roStream.m_fn_rstrGetName().c_str(), oImage) != Pic_eDds_OK)
        return nullptr;
    auto poData = std::make_shared<Render_CPixelData>(oImage.m_oHeader.m_uiWidth, oImage.m_oHeader.m_uiHeight, oFormat,
                                                      oImage.m_oHeader.m_uiLevels, oImage.m_oHeader.m_uiFaces);
    for (std::uint32_t uiFace = 0; uiFace < oImage.m_oHeader.m_uiFaces; ++uiFace)
        for (std::uint32_t uiLevel = 0; uiLevel < oImage.m_oHeader.m_uiLevels; ++uiLevel)
        {
            // The destination level must hold as many bytes as the decoded one, so the sides,
            // format and counts given above have to agree with oImage.
            const std::vector<std::uint8_t>& rvecLevel = oImage.m_fn_rvecLevel(uiFace, uiLevel);
            std::copy(rvecLevel.begin(), rvecLevel.end(), poData->m_fn_pui8GetPixels(uiLevel, uiFace));
        }
    return poData;
}
