// The chunk-file writer and its open chunks. A plain disk file streams out through a window; a
// compressed one is deflated segment by segment as its chunks are written, and written once
// when it is closed, beside the destination.
#include "core/chunk/ChunkSave.h"

#include "core/chunk/ChunkCompress.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/File.h"
#include "platform/FileSystem.h"
#include "core/file/TemporaryFile.h"
#include "platform/Endian.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

std::string g_strTempDirectory;

// A plain disk file goes out through a window of this size: small files are written in one
// call, and a large one never has to be held whole in memory.
constexpr std::size_t g_uiStreamWindow = 1024 * 1024;

// The largest file the writer makes: sizes and offsets are 32-bit words, and the file layer
// counts in int.
constexpr std::size_t g_uiMaxFileSize = INT_MAX - CHK_COMPRESSED_HEADER_SIZE;

} // namespace

// One open chunk of the writer. Offsets and counts are in bytes from the start of the file
// being written; a chunk knows only its own offset and the bytes written to it so far.
class Chk_CSaveChunk
{
public:
    Chk_CSaveChunk(Chk_CSave* _poWriter, Chk_CSaveChunk* _poParent, unsigned int _uiOffset, unsigned int _uiId)
        : muiDataId(_uiId), muiOffset(_uiOffset), mpoParent(_poParent), m_poWriter(_poWriter)
    {
    }

    // Written once the chunk is the writer's innermost one: its size word is then known to be
    // patched later, whatever the header's bytes complete.
    void m_fn_vWriteHeader(const char* _szDescription)
    {
        m_fn_bWriteWord(Chk_Begin);
        m_fn_bWriteWord(0); // the size, patched when the chunk is closed
        m_fn_bWriteWord(muiDataId);
        m_fn_bWriteWord(0); // the version
        m_fn_bWriteWord(_szDescription != nullptr ? 1 : 0);
        if (_szDescription != nullptr)
        {
            const unsigned int uiLength = static_cast<unsigned int>(std::strlen(_szDescription)) + 1;
            m_fn_bWriteWord(uiLength);
            m_fn_bWrite(_szDescription, uiLength);
        }
        m_fn_bPad();
        m_fn_bWriteWord(Chk_Separator);
    }

    bool m_fn_bWrite(const void* _pData, unsigned int _uiSize)
    {
        if (_uiSize == 0)
            return true;
        muiCount += _uiSize;
        return m_poWriter->m_fn_bAppend(_pData, _uiSize);
    }

    bool m_fn_bWriteWord(DWORD _uiWord)
    {
        BYTE acWord[4];
        Plat_fnWriteU32(acWord, _uiWord);
        return m_fn_bWrite(acWord, 4);
    }

    bool m_fn_bPad()
    {
        static constexpr BYTE s_acZeros[4] = {0, 0, 0, 0};
        return m_fn_bWrite(s_acZeros, (4 - muiCount % 4) % 4);
    }

    // Pads, ends the chunk, patches its size and hands its bytes to the parent.
    void m_fn_vClose()
    {
        m_fn_bPad();
        m_fn_bWriteWord(Chk_End);
        if (mpoParent != nullptr)
            mpoParent->muiCount += muiCount;
        m_poWriter->m_fn_vPatchWord(muiOffset + 4, muiCount);
    }

    unsigned int m_fn_uiEnd() const { return muiOffset + muiCount; }

    unsigned int muiDataId;
    unsigned int muiOffset;
    unsigned int muiCount = 0;
    Chk_CSaveChunk* mpoParent;
    Chk_CSave* m_poWriter;
};

Chk_CBytes::~Chk_CBytes() { m_fn_vFree(); }

bool Chk_CBytes::m_fn_bReserve(std::size_t _uiCapacity)
{
    if (_uiCapacity <= m_uiCapacity)
        return true;
    BYTE* pData = static_cast<BYTE*>(std::realloc(m_pData, _uiCapacity));
    if (pData == nullptr)
        return false;
    m_pData = pData;
    m_uiCapacity = _uiCapacity;
    return true;
}

bool Chk_CBytes::m_fn_bAppend(const void* _pData, std::size_t _uiSize)
{
    if (_uiSize > m_uiCapacity - m_uiSize)
    {
        std::size_t uiCapacity = m_uiCapacity > 0 ? m_uiCapacity : 64 * 1024;
        while (uiCapacity - m_uiSize < _uiSize)
            uiCapacity *= 2;
        if (!m_fn_bReserve(uiCapacity))
            return false;
    }
    std::memcpy(m_pData + m_uiSize, _pData, _uiSize);
    m_uiSize += _uiSize;
    return true;
}

bool Chk_CBytes::m_fn_bResize(std::size_t _uiSize)
{
    if (!m_fn_bReserve(_uiSize))
        return false;
    m_uiSize = _uiSize;
    return true;
}

void Chk_CBytes::m_fn_vFree()
{
    std::free(m_pData);
    m_pData = nullptr;
    m_uiSize = 0;
    m_uiCapacity = 0;
}

Chk_CSave::Chk_CSave(Mem_CBlock* _poMemoryBlock) : m_poMemoryBlock(_poMemoryBlock) {}

Chk_CSave::~Chk_CSave()
{
    if (m_bOpen)
    {
        VZ_ASSERT(!m_bOpen, "File not closed in ~Chk_CSave");
        m_fn_vReleaseFiles();
    }
}

void Chk_CSave::s_fn_vSetTempDirectory(const char* _szDirectory)
{
    g_strTempDirectory = _szDirectory != nullptr ? _szDirectory : "";
}

const char* Chk_CSave::s_fn_szGetTempDirectory() { return g_strTempDirectory.c_str(); }

C_File_EError Chk_CSave::vOpenFile(const char* _szFilename, bool _bCompress, bool _bMemory)
{
    if (!VZ_CHECK(!m_bOpen, "File already opened in Chk_CSave::vOpenFile"))
        return C_File_eError_OPEN;
    if (!VZ_CHECK(_szFilename != nullptr, "No filename in Chk_CSave::vOpenFile"))
        return C_File_eError_OPEN;

    m_bMemory = _bMemory;
    m_bCompressionRequested = _bCompress;
    m_bStreaming = !_bMemory && !_bCompress;
    m_bCompressed = false;
    m_bFailed = false;
    m_iErrno = 0;
    m_uiTopEnd = 0;
    m_uiWritten = 0;
    m_uiFlushed = 0;
    m_oData.m_fn_vFree();
    m_oCompressed.m_fn_vFree();
    m_poCompressor.reset(_bCompress ? new Chk_CCompressor() : nullptr);
    m_uiOfferedSegments = 0;
    m_uiCompressedSize = 0;
    m_strDestination = _szFilename;
    if (!_bMemory)
    {
        // A disk file is written beside its destination and moved over it when it is complete.
        // It is created now, so that a destination that cannot be written is known at once.
        mpoFile = new C_File(m_poMemoryBlock);
        const C_File_EError eResult =
            mpoFile->m_fn_eOpen(File_fnTemporaryPath(_szFilename).c_str(), C_File_eMode_WRITE_TRUNC_BINARY);
        if (eResult != C_File_eError_OK)
        {
            m_iErrno = mpoFile->m_fn_iGetErrno();
            delete mpoFile;
            mpoFile = nullptr;
            return eResult;
        }
    }
    m_bOpen = true;
    return C_File_eError_OK;
}

void Chk_CSave::vOpenChunk(unsigned int _uiChunkId, const char* _szDescription)
{
    if (!VZ_CHECK(m_bOpen, "No file open in Chk_CSave::vOpenChunk"))
        return;
    if (!VZ_CHECK(!m_bCompressed, "File already compressed in Chk_CSave::vOpenChunk"))
        return;
    // Top-level chunks follow each other, so a second one never overwrites the first.
    const unsigned int uiOffset = mpoChunk != nullptr ? mpoChunk->m_fn_uiEnd() : m_uiTopEnd;
    mpoChunk = new Chk_CSaveChunk(this, mpoChunk, uiOffset, _uiChunkId);
    mpoChunk->m_fn_vWriteHeader(_szDescription);
}

void Chk_CSave::vWrite(const void* _pData, unsigned int _uiSize)
{
    if (!VZ_CHECK(mpoChunk != nullptr, "No Chunk in Chk_CSave::vWrite"))
        return;
    if (!VZ_CHECK(_pData != nullptr || _uiSize == 0, "null pointer"))
        return;
    mpoChunk->m_fn_bWrite(_pData, _uiSize);
}

void Chk_CSave::vOpenArray(unsigned int _uiCount)
{
    if (!VZ_CHECK(mpoChunk != nullptr, "No Chunk to close in Chk_CSave::vOpenArray"))
        return;
    mpoChunk->m_fn_bWriteWord(Chk_Array_Begin);
    mpoChunk->m_fn_bWriteWord(_uiCount);
}

void Chk_CSave::vCloseArray()
{
    if (!VZ_CHECK(mpoChunk != nullptr, "No Chunk to close in Chk_CSave::vCloseArray"))
        return;
    mpoChunk->m_fn_bWriteWord(Chk_Array_End);
}

void Chk_CSave::vCloseChunk(unsigned int _uiChunkId)
{
    if (!VZ_CHECK(m_bOpen, "No file open in Chk_CSave::vCloseChunk"))
        return;
    if (!VZ_CHECK(mpoChunk != nullptr, "No Chunk to close in Chk_CSave::vCloseChunk"))
        return;
    VZ_ASSERT(_uiChunkId == 0 || _uiChunkId == mpoChunk->muiDataId,
              Basic_fnFormat("incoherent open %d/close %d chunk", static_cast<int>(mpoChunk->muiDataId),
                             static_cast<int>(_uiChunkId)));
    // Closed while still the innermost chunk: its size word is patched after its end is written.
    Chk_CSaveChunk* poChunk = mpoChunk;
    poChunk->m_fn_vClose();
    mpoChunk = poChunk->mpoParent;
    if (mpoChunk == nullptr)
        m_uiTopEnd = poChunk->m_fn_uiEnd();
    delete poChunk;
    // A segment held for this chunk's size word may go now.
    if (m_poCompressor != nullptr && !m_bCompressed && m_poCompressor->m_fn_bHolds())
        m_fn_vReleaseSegments();
}

void Chk_CSave::m_fn_vReleaseSegments()
{
    m_auiPendingWords.clear();
    for (const Chk_CSaveChunk* poChunk = mpoChunk; poChunk != nullptr; poChunk = poChunk->mpoParent)
        m_auiPendingWords.push_back(poChunk->muiOffset + 4);
    m_poCompressor->m_fn_vRelease(m_auiPendingWords);
    m_uiOfferedSegments = m_poCompressor->m_fn_uiGetWholeSegments();
}

bool Chk_CSave::m_fn_bAppend(const void* _pData, unsigned int _uiSize)
{
    // A file the format cannot describe, or no memory or disk left for it: the save fails.
    if (m_bFailed || _uiSize > g_uiMaxFileSize - m_uiWritten)
    {
        m_bFailed = true;
        return false;
    }
    if (m_poCompressor != nullptr)
    {
        // Bytes written after the compression are not part of the file.
        if (m_bCompressed)
            return true;
        m_uiWritten += _uiSize;
        if (!m_poCompressor->m_fn_bAppend(_pData, _uiSize))
        {
            m_bFailed = true;
            return false;
        }
        if (m_poCompressor->m_fn_uiGetWholeSegments() != m_uiOfferedSegments)
            m_fn_vReleaseSegments();
        return true;
    }
    bool bAppended = true;
    if (m_bStreaming && m_oData.m_fn_uiSize() + _uiSize > g_uiStreamWindow)
        bAppended = m_fn_bFlush();
    if (bAppended && m_bStreaming && _uiSize >= g_uiStreamWindow)
    {
        bAppended = mpoFile->m_fn_iWrite(_pData, 1, static_cast<int>(_uiSize)) == static_cast<int>(_uiSize);
        m_uiFlushed += _uiSize;
    }
    else if (bAppended)
        bAppended = m_oData.m_fn_bAppend(_pData, _uiSize);
    m_uiWritten += _uiSize;
    if (!bAppended)
        m_bFailed = true;
    return bAppended;
}

bool Chk_CSave::m_fn_bFlush()
{
    const int iSize = static_cast<int>(m_oData.m_fn_uiSize());
    if (iSize == 0)
        return true;
    const bool bWritten = mpoFile->m_fn_iWrite(m_oData.m_fn_pData(), 1, iSize) == iSize;
    m_uiFlushed += static_cast<unsigned int>(iSize);
    m_oData.m_fn_bResize(0);
    return bWritten;
}

void Chk_CSave::m_fn_vPatchWord(unsigned int _uiOffset, DWORD _uiWord)
{
    if (m_bFailed)
        return;
    if (m_poCompressor != nullptr)
    {
        if (!m_bCompressed)
            m_poCompressor->m_fn_vPatchWord(_uiOffset, _uiWord);
        return;
    }
    // In the bytes still held: patched there; already on disk: written in place.
    if (_uiOffset >= m_uiFlushed)
    {
        Plat_fnWriteU32(m_oData.m_fn_pData() + (_uiOffset - m_uiFlushed), _uiWord);
        return;
    }
    BYTE acWord[4];
    Plat_fnWriteU32(acWord, _uiWord);
    bool bPatched = mpoFile->m_fn_iSeek(static_cast<int>(_uiOffset), SEEK_SET) == 0;
    bPatched = bPatched && mpoFile->m_fn_iWrite(acWord, 1, 4) == 4;
    bPatched = mpoFile->m_fn_iSeek(0, SEEK_END) == 0 && bPatched;
    if (!bPatched)
        m_bFailed = true;
}

void Chk_CSave::m_fn_vCompress()
{
    if (!m_bCompressionRequested || m_bCompressed || !m_bOpen)
        return;
    m_bCompressed = true;
    if (m_bFailed)
        return;

    const bool bDeflated = m_poCompressor->m_fn_bFinish();
    const std::size_t uiStream = m_poCompressor->m_fn_uiGetStreamSize();
    if (!VZ_CHECK(bDeflated && uiStream <= g_uiMaxFileSize, "Compression error"))
    {
        m_bFailed = true;
        return;
    }
    Plat_fnWriteU32(m_acCompressedHeader, Chk_Compressed);
    Plat_fnWriteU32(m_acCompressedHeader + 4, static_cast<DWORD>(m_poCompressor->m_fn_uiGetPlainSize()));
    Plat_fnWriteU32(m_acCompressedHeader + 8, static_cast<DWORD>(uiStream));
    m_uiCompressedSize = CHK_COMPRESSED_HEADER_SIZE + uiStream;
    // A file in memory is handed out whole; a disk file is written from the pieces.
    if (m_bMemory)
    {
        if (!VZ_CHECK(m_oCompressed.m_fn_bResize(m_uiCompressedSize), "Compression error"))
        {
            m_bFailed = true;
            return;
        }
        std::memcpy(m_oCompressed.m_fn_pData(), m_acCompressedHeader, CHK_COMPRESSED_HEADER_SIZE);
        m_poCompressor->m_fn_vCopyStream(m_oCompressed.m_fn_pData() + CHK_COMPRESSED_HEADER_SIZE);
    }
}

int Chk_CSave::m_fn_iGetSize() const
{
    return m_bCompressionRequested ? static_cast<int>(m_uiCompressedSize) : static_cast<int>(m_uiTopEnd);
}

const void* Chk_CSave::m_fn_pGetMemory()
{
    if (!VZ_CHECK(m_bOpen && m_bMemory, Basic_fnFormat("file %s should be in memory", m_strDestination.c_str())))
        return nullptr;
    return m_bCompressionRequested ? m_oCompressed.m_fn_pData() : m_oData.m_fn_pData();
}

void Chk_CSave::m_fn_vReleaseFiles()
{
    while (mpoChunk != nullptr)
    {
        Chk_CSaveChunk* poParent = mpoChunk->mpoParent;
        delete mpoChunk;
        mpoChunk = poParent;
    }
    if (mpoFile != nullptr)
    {
        if (mpoFile->m_fn_bIsOpened())
            mpoFile->m_fn_eClose();
        mpoFile->m_fn_bDelete();
        delete mpoFile;
    }
    mpoFile = nullptr;
    m_oData.m_fn_vFree();
    m_oCompressed.m_fn_vFree();
    m_poCompressor.reset();
    m_bOpen = false;
}

C_File_EError Chk_CSave::vCloseFile()
{
    if (!VZ_CHECK(m_bOpen, "No file to close in Chk_CSave::vCloseFile"))
        return C_File_eError_CLOSE;
    if (!VZ_CHECK(mpoChunk == nullptr, "Chunk not closed in Chk_CSave::vCloseFile"))
        m_bFailed = true;
    while (mpoChunk != nullptr)
    {
        Chk_CSaveChunk* poParent = mpoChunk->mpoParent;
        delete mpoChunk;
        mpoChunk = poParent;
    }
    if (m_bCompressionRequested)
        m_fn_vCompress();

    C_File_EError eResult = m_bFailed ? C_File_eError_CLOSE : C_File_eError_OK;
    if (!m_bMemory)
    {
        // A full disk shows in a write or, for what the stream still buffers, in the close.
        bool bWritten = eResult == C_File_eError_OK;
        if (bWritten && m_bStreaming)
            bWritten = m_fn_bFlush();
        else if (bWritten)
        {
            const auto fnWrite = [this](const void* _pData, std::size_t _uiSize) {
                const int iSize = static_cast<int>(_uiSize);
                return iSize == 0 || mpoFile->m_fn_iWrite(_pData, 1, iSize) == iSize;
            };
            bWritten = fnWrite(m_acCompressedHeader, CHK_COMPRESSED_HEADER_SIZE) && m_poCompressor->m_fn_bWriteStream(fnWrite);
        }
        const bool bClosed = mpoFile->m_fn_eClose() == C_File_eError_OK;
        m_iErrno = mpoFile->m_fn_iGetErrno();
        VZ_CHECK(bClosed, Basic_fnFormat("Could not close %s in Chk_CSave::vCloseFile: %s", m_strDestination.c_str(),
                                         Plat_fnErrorText(m_iErrno).c_str()));
        if (!bWritten || !bClosed)
            eResult = C_File_eError_CLOSE;
        // The old file stays unless the new one is whole.
        if (eResult == C_File_eError_OK && !mpoFile->m_fn_bRename(m_strDestination.c_str(), 1))
        {
            m_iErrno = errno;
            VZ_REPORT("rename",
                      Basic_fnFormat("Could not replace %s in Chk_CSave::vCloseFile", m_strDestination.c_str()));
            eResult = C_File_eError_CLOSE;
        }
        if (eResult != C_File_eError_OK)
            mpoFile->m_fn_bDelete();
        delete mpoFile;
        mpoFile = nullptr;
    }
    m_fn_vReleaseFiles();
    return eResult;
}
