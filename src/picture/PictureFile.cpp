// The picture readers' byte source and their saves through a temporary file.
#include "picture/PictureFile.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/TemporaryFile.h"

#include <algorithm>
#include <climits>
#include <cstring>

// Gives picture readers a bounded stream of bytes and picture writers a save that takes effect at
// its commit. The source draws on either m_oFile or m_poChunkFile; both opening methods set
// m_uiLeft, and reads and skips check it before they move and then lower it, so a size announced
// in a file cannot carry them past the end. A save runs through open, writes and commit, with
// m_bFailed carrying a write error forward to the commit. The free functions add name, report,
// scan and whole-file helpers.
Pic_CFileSource::Pic_CFileSource(Mem_CBlock* _poBlock) : m_poBlock(_poBlock), m_oFile(_poBlock) {}

Pic_CFileSource::~Pic_CFileSource()
{
    m_fn_vClose();
}

bool Pic_CFileSource::m_fn_bOpenPlain(const char* _szName, int _iLocation)
{
    // Closing first lets one object be opened again and again: a failed opening then leaves it
    // closed, not on its former file.
    m_fn_vClose();
    if (m_oFile.m_fn_eOpen(_szName, C_File_eMode_READ_BINARY, _iLocation) != C_File_eError_OK)
        return false;
    const int iSize = m_oFile.m_fn_iGetSize();
    // Reading has to start at byte 0, whatever position the size query left.
    m_oFile.m_fn_iSeek(0, 0);
    // A size of zero or less gives an open source with nothing left, on which a read of one byte
    // or more fails.
    m_uiLeft = iSize > 0 ? static_cast<std::uint64_t>(iSize) : 0;
    m_bOpen = true;
    return true;
}

bool Pic_CFileSource::m_fn_bOpenPacked(const char* _szName, int _iLocation)
{
    m_fn_vClose();
    // Packed pictures live on disk only: the chunk reader has no memory file to open.
    if (_iLocation == C_File_eLocation_MEMORY)
        return false;
    // The chunk file stays in this local until chunk 1 is confirmed, so a failure on the way
    // leaves the members in their closed state.
    auto poChunkFile = std::make_unique<Chk_CLoad>(m_poBlock);
    const char* szDirectory = _iLocation == C_File_eLocation_ROOT ? File_fnGetRootDirBuffer() : nullptr;
    if (poChunkFile->vOpenFile(_szName, szDirectory) != C_File_eError_OK)
        return false;
    if (poChunkFile->m_fn_bIsEnd())
    {
        VZ_REPORT("uiChunkId==1", Basic_fnFormat("Packed picture %s holds no chunk.", _szName));
        poChunkFile->vCloseFile();
        return false;
    }
    poChunkFile->vOpenChunk(1);
    if (poChunkFile->miErrorCount != 0 || poChunkFile->uiGetCurrentChunkID() != 1)
    {
        VZ_REPORT("uiChunkId==1", Basic_fnFormat("Packed picture %s does not hold its picture in chunk 1.", _szName));
        poChunkFile->vCloseFile();
        return false;
    }
    // The limit is what chunk 1 holds, not the size of the packed file around it.
    m_uiLeft = poChunkFile->m_fn_uiChunkLeft();
    m_poChunkFile = std::move(poChunkFile);
    m_bOpen = true;
    return true;
}

// Does nothing harmful when repeated or when nothing is open, which is why both opening methods
// and the destructor call it unconditionally. The chunk is closed before its file, and the reset
// makes m_fn_bIsPacked false again.
void Pic_CFileSource::m_fn_vClose()
{
    if (m_poChunkFile != nullptr)
    {
        // A chunk abandoned on a framing error is closed already.
        if (m_poChunkFile->miErrorCount == 0)
            m_poChunkFile->vCloseChunk(0);
        m_poChunkFile->vCloseFile();
        m_poChunkFile.reset();
    }
    if (m_oFile.m_fn_bIsOpened())
        m_oFile.m_fn_eClose();
    m_bOpen = false;
    m_uiLeft = 0;
}

bool Pic_CFileSource::m_fn_bRead(void* _pDestination, std::uint64_t _uiSize)
{
    // Refused before the destination or the count is touched, so the caller can still report
    // m_fn_uiLeft as it stood.
    if (!m_bOpen || _uiSize > m_uiLeft)
        return false;
    if (_uiSize == 0)
        return true;
    if (m_poChunkFile != nullptr)
    {
        // The chunk holds the bytes counted in m_uiLeft, which is below 4 GB.
        m_poChunkFile->vRead(_pDestination, static_cast<unsigned int>(_uiSize));
        m_uiLeft -= _uiSize;
        return m_poChunkFile->miErrorCount == 0;
    }
    // A file is below 2 GB (its size was an int), so is what is left of it.
    const int iRead = m_oFile.m_fn_iRead(_pDestination, 1, static_cast<int>(_uiSize));
    // Counted before the result is judged: a read that comes up short lowers m_uiLeft by the full
    // size too.
    m_uiLeft -= _uiSize;
    return iRead == static_cast<int>(_uiSize);
}

bool Pic_CFileSource::m_fn_bSkip(std::uint64_t _uiSize)
{
    if (!m_bOpen || _uiSize > m_uiLeft)
        return false;
    if (_uiSize == 0)
        return true;
    if (m_poChunkFile != nullptr)
    {
        // The chunk reader skips by reading; a small buffer does.
        std::uint8_t acSkipped[256];
        for (std::uint64_t uiDone = 0; uiDone < _uiSize;)
        {
            // A skip of 600 bytes is read as 256, 256 and 88.
            const std::uint64_t uiPart = std::min<std::uint64_t>(sizeof(acSkipped), _uiSize - uiDone);
            m_poChunkFile->vRead(acSkipped, static_cast<unsigned int>(uiPart));
            uiDone += uiPart;
        }
        m_uiLeft -= _uiSize;
        return m_poChunkFile->miErrorCount == 0;
    }
    m_uiLeft -= _uiSize;
    // Mode 1 moves on from the current position, where mode 0 in m_fn_bOpenPlain counts from the
    // start.
    return m_oFile.m_fn_iSeek(static_cast<int>(_uiSize), 1) == 0;
}

Pic_CSaveFile::~Pic_CSaveFile()
{
    // m_bOpen is still set here when m_fn_bCommit was not called; the commit clears it and does
    // its own clean-up.
    if (m_bOpen)
    {
        m_oFile.m_fn_eClose();
        m_oFile.m_fn_bDelete();
    }
}

bool Pic_CSaveFile::m_fn_bOpen(const char* _szName, int _iLocation)
{
    if (_iLocation == C_File_eLocation_MEMORY)
    {
        VZ_REPORT("_iLocation!=2", Basic_fnFormat("Pictures are not saved in memory: %s.", _szName));
        return false;
    }
    m_strPath.clear();
    if (_iLocation == C_File_eLocation_ROOT)
    {
        // The root folder is joined by hand, with a separator if it lacks one: "data" and "a.tga"
        // give "data/a.tga".
        m_strPath = File_fnGetRootDirBuffer();
        if (m_strPath.empty() || (m_strPath.back() != '/' && m_strPath.back() != '\\'))
            m_strPath += '/';
    }
    m_strPath += _szName;
    // m_strPath keeps the final name for the commit, while the file opened is the temporary one
    // derived from it.
    if (m_oFile.m_fn_eOpen(File_fnTemporaryPath(m_strPath).c_str(), C_File_eMode_WRITE_TRUNC_BINARY) != C_File_eError_OK)
        return false;
    m_bOpen = true;
    m_bFailed = false;
    return true;
}

void Pic_CSaveFile::m_fn_vWrite(const void* _pData, std::size_t _uiSize)
{
    // After one failure the later writes are dropped, so callers can write a whole picture without
    // checking and learn the outcome from m_fn_bCommit.
    if (!m_bOpen || m_bFailed || _uiSize == 0)
        return;
    // The data goes out as one item of _uiSize bytes, so success is a count of 1, and the size has
    // to fit an int.
    if (_uiSize > static_cast<std::size_t>(INT_MAX) ||
        m_oFile.m_fn_iWrite(_pData, static_cast<int>(_uiSize), 1) != 1)
        m_bFailed = true;
}

bool Pic_CSaveFile::m_fn_bCommit()
{
    if (!m_bOpen)
        return false;
    // Cleared first, so that the destructor does not delete anything after this call, whichever
    // way it ends.
    m_bOpen = false;
    const bool bClosed = m_oFile.m_fn_eClose() == C_File_eError_OK;
    // The rename is tried after clean writes and a clean close; otherwise the destination is not
    // touched.
    if (m_bFailed || !bClosed || !m_oFile.m_fn_bRename(m_strPath.c_str(), 1))
    {
        VZ_REPORT("bWritten", Basic_fnFormat("Could not write %s: it is left as it was.", m_strPath.c_str()));
        m_oFile.m_fn_bDelete();
        return false;
    }
    return true;
}

// Cuts by length without looking for a dot: "menu.tga" with ".ctz" gives "menu.ctz", and a name
// shorter than 4 characters gives the suffix alone.
std::string Pic_fnReplaceLastFour(const char* _szName, const char* _szSuffix)
{
    const std::size_t uiLength = std::strlen(_szName);
    std::string strName(_szName, uiLength >= 4 ? uiLength - 4 : 0);
    strName += _szSuffix;
    return strName;
}

void Pic_fnReportDamaged(const char* _szKind, const char* _szFileName, const char* _szWhat, std::uint64_t _uiNeeded,
                         std::uint64_t _uiLeft)
{
    VZ_REPORT("uiNeeded<=uiLeft", Basic_fnFormat("Damaged %s %s: %s takes %llu bytes, %llu are left.", _szKind, _szFileName,
                                                 _szWhat, static_cast<unsigned long long>(_uiNeeded),
                                                 static_cast<unsigned long long>(_uiLeft)));
}

int Pic_fnScanBinaryAlpha(Pic_CFileSource& _roSource, const char* _szFileName, std::uint64_t _uiCount)
{
    std::uint8_t acBlock[256 * 4];
    for (std::uint64_t uiDone = 0; uiDone < _uiCount;)
    {
        const std::uint64_t uiBlock = std::min<std::uint64_t>(256, _uiCount - uiDone);
        if (!_roSource.m_fn_bRead(acBlock, uiBlock * 4))
        {
            // The needed size covers the pixels not yet scanned, to match the bytes left at this
            // point.
            Pic_fnReportDamaged("picture", _szFileName, "its pixels", (_uiCount - uiDone) * 4, _roSource.m_fn_uiLeft());
            return 0;
        }
        // Byte 3 of each file pixel is its alpha.
        for (std::uint64_t i = 0; i < uiBlock; ++i)
            if (acBlock[4 * i + 3] != 0 && acBlock[4 * i + 3] != 255)
                return 0;
        uiDone += uiBlock;
    }
    return 1;
}

bool Pic_fnReadWholeFile(const char* _szName, int _iLocation, Mem_CBlock* _poBlock, std::vector<std::uint8_t>* _pvecBytes)
{
    C_File oFile(_poBlock);
    if (oFile.m_fn_eOpen(_szName, C_File_eMode_READ_BINARY, _iLocation) != C_File_eError_OK)
        return false;
    const int iSize = oFile.m_fn_iGetSize();
    // Sized before the read, so after a failed read the vector still has the file's length; the
    // result has to be checked before its bytes are used.
    _pvecBytes->assign(iSize > 0 ? static_cast<std::size_t>(iSize) : 0, 0);
    // An empty file counts as read and gives an empty vector.
    const bool bRead = _pvecBytes->empty() || oFile.m_fn_iRead(_pvecBytes->data(), 1, iSize) == iSize;
    oFile.m_fn_eClose();
    return bRead;
}
