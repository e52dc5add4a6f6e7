// The chunk-file writer and its open chunks.
#include "core/chunk/ChunkSave.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "platform/Endian.h"

#include <cstring>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

std::string g_strTempDirectory;
// Distinguishes the temporary files of writers that are open at the same time.
int g_iTempSequence = 0;

} // namespace

// One open chunk of the writer. Offsets and counts are in bytes from the start of the file
// being written; a chunk knows only its own offset and the bytes written to it so far.
class Chk_CSaveChunk
{
public:
    // _pbFailed is the writer's flag, set by any write that fails.
    Chk_CSaveChunk(C_File* _poFile, Chk_CSaveChunk* _poParent, unsigned int _uiOffset, unsigned int _uiId,
                   const char* _szDescription, bool* _pbFailed)
        : muiDataId(_uiId), muiOffset(_uiOffset), mpoParent(_poParent), mpoFile(_poFile), m_pbFailed(_pbFailed)
    {
        m_fn_bWriteWord(Chk_Begin);
        m_fn_bWriteWord(0); // the size, patched when the chunk is closed
        m_fn_bWriteWord(_uiId);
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
        const int iWritten = mpoFile->m_fn_iWrite(_pData, 1, static_cast<int>(_uiSize));
        muiCount += _uiSize;
        if (iWritten == static_cast<int>(_uiSize))
            return true;
        *m_pbFailed = true;
        return false;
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
        BYTE acSize[4];
        Plat_fnWriteU32(acSize, muiCount);
        bool bPatched = mpoFile->m_fn_iSeek(static_cast<int>(muiOffset + 4), SEEK_SET) == 0;
        bPatched = bPatched && mpoFile->m_fn_iWrite(acSize, 1, 4) == 4;
        bPatched = mpoFile->m_fn_iSeek(static_cast<int>(muiOffset + muiCount), SEEK_SET) == 0 && bPatched;
        if (!bPatched)
            *m_pbFailed = true;
    }

    unsigned int m_fn_uiEnd() const { return muiOffset + muiCount; }

    unsigned int muiDataId;
    unsigned int muiOffset;
    unsigned int muiCount = 0;
    Chk_CSaveChunk* mpoParent;
    C_File* mpoFile;
    bool* m_pbFailed;
};

Chk_CSave::Chk_CSave(Mem_CBlock* _poMemoryBlock) : m_poMemoryBlock(_poMemoryBlock) {}

Chk_CSave::~Chk_CSave()
{
    if (mpoFile != nullptr)
    {
        VZ_ASSERT(mpoFile == nullptr, "File not closed in ~Chk_CSave");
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
    if (!VZ_CHECK(mpoFile == nullptr, "File already opened in Chk_CSave::vOpenFile"))
        return C_File_eError_OPEN;
    if (!VZ_CHECK(_szFilename != nullptr, "No filename in Chk_CSave::vOpenFile"))
        return C_File_eError_OPEN;

    m_bMemory = _bMemory;
    m_bCompressionRequested = _bCompress;
    m_bCompressed = false;
    m_bFailed = false;
    m_iCompressedSize = 0;
    m_uiTopEnd = 0;
    m_strDestination = _szFilename;
    mpoFile = new C_File(m_poMemoryBlock);
    // A disk file is written beside its destination and moved over it when it is complete.
    const std::string strWritten =
        _bMemory ? m_strDestination
                 : Basic_fnFormatStd("%s.%d.%d.tmp", _szFilename, static_cast<int>(getpid()), ++g_iTempSequence);
    const C_File_EError eResult = mpoFile->m_fn_eOpen(strWritten.c_str(), C_File_eMode_WRITE_TRUNC_BINARY,
                                                      _bMemory ? C_File_eLocation_MEMORY : C_File_eLocation_PLAIN);
    if (eResult != C_File_eError_OK)
        return eResult;

    mpoTmpFile = mpoFile;
    if (_bCompress)
    {
        mpoTmpFile = new C_File(m_poMemoryBlock);
        const std::string strTemp = Basic_fnFormatStd("%scompress_%d_%d.tmp", g_strTempDirectory.c_str(),
                                                      static_cast<int>(getpid()), ++g_iTempSequence);
        if (!VZ_CHECK(mpoTmpFile->m_fn_eOpen(strTemp.c_str(), C_File_eMode_WRITE_TRUNC_BINARY) == C_File_eError_OK,
                      "could nod open temp file"))
            mpoTmpFile->m_fn_eOpen(strTemp.c_str(), C_File_eMode_WRITE_TRUNC_BINARY, C_File_eLocation_MEMORY);
    }
    return C_File_eError_OK;
}

void Chk_CSave::vOpenChunk(unsigned int _uiChunkId, const char* _szDescription)
{
    if (!VZ_CHECK(mpoFile != nullptr && mpoFile->m_fn_bIsOpened(), "No file open in Chk_CSave::vOpenChunk"))
        return;
    if (!VZ_CHECK(!m_bCompressed, "File already compressed in Chk_CSave::vOpenChunk"))
        return;
    // Top-level chunks follow each other, so a second one never overwrites the first.
    const unsigned int uiOffset = mpoChunk != nullptr ? mpoChunk->m_fn_uiEnd() : m_uiTopEnd;
    mpoChunk = new Chk_CSaveChunk(mpoTmpFile, mpoChunk, uiOffset, _uiChunkId, _szDescription, &m_bFailed);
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
    if (!VZ_CHECK(mpoFile != nullptr, "No file open in Chk_CSave::vCloseChunk"))
        return;
    if (!VZ_CHECK(mpoChunk != nullptr, "No Chunk to close in Chk_CSave::vCloseChunk"))
        return;
    VZ_ASSERT(_uiChunkId == 0 || _uiChunkId == mpoChunk->muiDataId,
              Basic_fnFormat("incoherent open %d/close %d chunk", static_cast<int>(mpoChunk->muiDataId),
                             static_cast<int>(_uiChunkId)));
    Chk_CSaveChunk* poChunk = mpoChunk;
    mpoChunk = poChunk->mpoParent;
    poChunk->m_fn_vClose();
    if (mpoChunk == nullptr)
        m_uiTopEnd = poChunk->m_fn_uiEnd();
    delete poChunk;
}

void Chk_CSave::m_fn_vCompress()
{
    if (!m_bCompressionRequested || m_bCompressed || mpoFile == nullptr || mpoTmpFile == nullptr)
        return;
    m_bCompressed = true;

    z_stream oStream{};
    if (!VZ_CHECK(deflateInit(&oStream, Z_DEFAULT_COMPRESSION) == Z_OK, "Compression init error"))
    {
        m_bFailed = true;
        return;
    }
    std::vector<BYTE> vecIn(CHK_ZLIB_BUFFER_SIZE);
    std::vector<BYTE> vecOut(CHK_ZLIB_BUFFER_SIZE);
    BYTE acHeader[CHK_COMPRESSED_HEADER_SIZE] = {};
    Plat_fnWriteU32(acHeader, Chk_Compressed);
    bool bOk = mpoFile->m_fn_iWrite(acHeader, 1, sizeof(acHeader)) == static_cast<int>(sizeof(acHeader));

    unsigned long long ullPlain = 0;
    unsigned long long ullCompressed = 0;
    // Runs deflate until it leaves part of an output piece free, appending every piece.
    auto fnDeflate = [&](int _iFlush) {
        int iResult = Z_OK;
        do
        {
            oStream.next_out = vecOut.data();
            oStream.avail_out = CHK_ZLIB_BUFFER_SIZE;
            iResult = deflate(&oStream, _iFlush);
            if (iResult == Z_STREAM_ERROR)
                return false;
            const int iProduced = CHK_ZLIB_BUFFER_SIZE - static_cast<int>(oStream.avail_out);
            ullCompressed += static_cast<unsigned int>(iProduced);
            if (iProduced > 0 && mpoFile->m_fn_iWrite(vecOut.data(), 1, iProduced) != iProduced)
                return false;
        } while (oStream.avail_out == 0 || (_iFlush == Z_FINISH && iResult != Z_STREAM_END));
        return true;
    };

    mpoTmpFile->m_fn_iSeek(0, SEEK_SET);
    for (;;)
    {
        const int iRead = mpoTmpFile->m_fn_iRead(vecIn.data(), 1, CHK_ZLIB_BUFFER_SIZE);
        if (iRead <= 0)
            break;
        ullPlain += static_cast<unsigned int>(iRead);
        oStream.next_in = vecIn.data();
        oStream.avail_in = static_cast<uInt>(iRead);
        if (!VZ_CHECK(bOk && fnDeflate(Z_NO_FLUSH), "Compression error"))
        {
            bOk = false;
            break;
        }
    }
    if (bOk)
        bOk = VZ_CHECK(fnDeflate(Z_FINISH), "Compression error");
    bOk = VZ_CHECK(deflateEnd(&oStream) == Z_OK, "Compression end error") && bOk;
    bOk = bOk && VZ_CHECK(ullPlain <= 0xFFFFFFFFull && ullCompressed <= 0x7FFFFFFFull - CHK_COMPRESSED_HEADER_SIZE,
                          "Compression error: file too large");

    BYTE acSize[4];
    Plat_fnWriteU32(acSize, static_cast<DWORD>(ullPlain));
    bOk = bOk && mpoFile->m_fn_iSeek(4, SEEK_SET) == 0 && mpoFile->m_fn_iWrite(acSize, 1, 4) == 4;
    Plat_fnWriteU32(acSize, static_cast<DWORD>(ullCompressed));
    bOk = bOk && mpoFile->m_fn_iSeek(8, SEEK_SET) == 0 && mpoFile->m_fn_iWrite(acSize, 1, 4) == 4;
    mpoFile->m_fn_iSeek(0, SEEK_END);
    if (!bOk)
        m_bFailed = true;
    m_iCompressedSize = static_cast<int>(ullCompressed) + CHK_COMPRESSED_HEADER_SIZE;
}

const void* Chk_CSave::m_fn_pGetMemory()
{
    if (!VZ_CHECK(mpoFile != nullptr && m_bMemory,
                  Basic_fnFormat("file %s should be in memory", m_strDestination.c_str())))
        return nullptr;
    return mpoFile->m_fn_pGetMemory();
}

void Chk_CSave::m_fn_vReleaseFiles()
{
    while (mpoChunk != nullptr)
    {
        Chk_CSaveChunk* poParent = mpoChunk->mpoParent;
        delete mpoChunk;
        mpoChunk = poParent;
    }
    if (mpoTmpFile != nullptr && mpoTmpFile != mpoFile)
    {
        if (mpoTmpFile->m_fn_bIsOpened())
            mpoTmpFile->m_fn_eClose();
        mpoTmpFile->m_fn_bDelete();
        delete mpoTmpFile;
    }
    mpoTmpFile = nullptr;
    if (mpoFile != nullptr)
    {
        if (mpoFile->m_fn_bIsOpened())
            mpoFile->m_fn_eClose();
        if (!m_bMemory)
            mpoFile->m_fn_bDelete();
        delete mpoFile;
    }
    mpoFile = nullptr;
}

C_File_EError Chk_CSave::vCloseFile()
{
    if (!VZ_CHECK(mpoFile != nullptr, "No file to close in Chk_CSave::vCloseFile"))
        return C_File_eError_CLOSE;
    if (!VZ_CHECK(mpoChunk == nullptr, "Chunk not closed in Chk_CSave::vCloseFile"))
        m_bFailed = true;
    while (mpoChunk != nullptr)
    {
        Chk_CSaveChunk* poParent = mpoChunk->mpoParent;
        delete mpoChunk;
        mpoChunk = poParent;
    }

    if (m_bCompressionRequested && mpoFile->m_fn_bIsOpened())
        m_fn_vCompress();
    if (mpoTmpFile != nullptr && mpoTmpFile != mpoFile)
    {
        if (mpoTmpFile->m_fn_bIsOpened())
            mpoTmpFile->m_fn_eClose();
        mpoTmpFile->m_fn_bDelete();
        delete mpoTmpFile;
    }
    mpoTmpFile = nullptr;

    const bool bWasOpen = mpoFile->m_fn_bIsOpened();
    const bool bClosed = VZ_CHECK(bWasOpen && mpoFile->m_fn_eClose() == C_File_eError_OK,
                                  "Could not close file in Chk_CSave::vCloseFile");
    C_File_EError eResult = C_File_eError_OK;
    if (!bClosed || m_bFailed)
        eResult = C_File_eError_CLOSE;
    if (!m_bMemory && bWasOpen)
    {
        // The old file stays unless the new one is whole.
        if (eResult == C_File_eError_OK && !mpoFile->m_fn_bRename(m_strDestination.c_str(), 1))
        {
            VZ_REPORT("rename",
                      Basic_fnFormat("Could not replace %s in Chk_CSave::vCloseFile", m_strDestination.c_str()));
            eResult = C_File_eError_CLOSE;
        }
        if (eResult != C_File_eError_OK)
            mpoFile->m_fn_bDelete();
    }
    delete mpoFile;
    mpoFile = nullptr;
    return eResult;
}
