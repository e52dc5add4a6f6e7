// The stream image readers read from.
#include "render/ImageReader.h"

#include "platform/FileSystem.h"

#include <fstream>
#include <iterator>

Render_CImageStream Render_CImageStream::m_fn_oOpen(const std::string& _strPath)
{
    // The game's data names its pictures without minding the case of their folders and files:
    // a name the disk does not hold as written is looked for whatever its case.
    std::ifstream oFile(_strPath, std::ios::binary);
    if (!oFile)
        oFile.open(Plat_fnResolvePath(_strPath), std::ios::binary);
    if (!oFile)
    {
        Render_CImageStream oStream(_strPath, {});
        oStream.m_bOpen = false;
        return oStream;
    }
    return Render_CImageStream(_strPath, std::vector<std::uint8_t>(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>()));
}

bool Render_CImageStream::m_fn_bSkip(std::uint64_t _uiBytes)
{
    if (_uiBytes > m_fn_uiGetLeft())
    {
        m_uiPosition = m_vecBytes.size();
        return false;
    }
    m_uiPosition += _uiBytes;
    return true;
}
