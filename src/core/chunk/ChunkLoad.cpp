// The chunk-file reader and its open chunks. The reader keeps the absolute position of the
// data it reads, so every size taken from the file is checked against the chunk that holds it
// and against the end of the data before it is used.
#include "core/chunk/ChunkLoad.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Options.h"
#include "platform/Endian.h"

#include <climits>
#include <vector>
#include <unistd.h>
#include <zlib.h>

namespace {

std::string g_strTempDirectory;
// Distinguishes the temporary files of readers that are open at the same time.
int g_iTempSequence = 0;

} // namespace

// One open chunk of the reader, as its header describes it.
class Chk_CLoadChunk
{
public:
    // The offset of the chunk's Chk_End word.
    unsigned int m_fn_uiEndTag() const { return muiStart + muiChunkSize - 4; }

    unsigned int muiChunkSize = 0;
    unsigned int muiDataId = 0;
    float mfVersion = 0.0f;
    // The description with a zero added after its stored bytes; empty when there is none.
    std::vector<char> m_vecDescription;
    // Offset of the chunk's Chk_Begin in the data.
    unsigned int muiStart = 0;
    Chk_CLoadChunk* mpoParent = nullptr;
};

Chk_CLoad::Chk_CLoad(Mem_CBlock* _poMemoryBlock) : m_poMemoryBlock(_poMemoryBlock) {}

Chk_CLoad::~Chk_CLoad()
{
    if (mpoFile != nullptr)
    {
        VZ_ASSERT(mpoFile == nullptr, Basic_fnFormat("File %s not closed in ~Chk_CLoad", m_strFilename.c_str()));
        m_fn_bReleaseFiles();
    }
}

void Chk_CLoad::s_fn_vSetTempDirectory(const char* _szDirectory)
{
    g_strTempDirectory = _szDirectory != nullptr ? _szDirectory : "";
}

const char* Chk_CLoad::s_fn_szGetTempDirectory() { return g_strTempDirectory.c_str(); }

C_File_EError Chk_CLoad::vOpenFile(const char* _szFilename, const char* _szDirectory, const void* _pBuffer,
                                   unsigned int _uiSize)
{
    if (!VZ_CHECK(_szFilename != nullptr, "No filename in Chk_CLoad::vOpenFile"))
        return C_File_eError_OPEN;
    if (!VZ_CHECK(mpoFile == nullptr, Basic_fnFormat("File %s already opened in Chk_CLoad::vOpenFile", _szFilename)))
        return C_File_eError_OPEN;
    if (!VZ_CHECK(_uiSize <= INT_MAX, Basic_fnFormat("Buffer of %u bytes too large in Chk_CLoad::vOpenFile", _uiSize)))
        return C_File_eError_OPEN;

    miErrorCount = 0;
    mpoFile = new C_File(m_poMemoryBlock);
    m_strFilename = _szFilename;
    C_File_EError eResult;
    if (_pBuffer != nullptr)
    {
        eResult = mpoFile->m_fn_eOpen(_szFilename, C_File_eMode_READ_BINARY, C_File_eLocation_MEMORY);
        if (eResult == C_File_eError_OK)
            mpoFile->m_fn_vSetMemory(_pBuffer, static_cast<int>(_uiSize));
    }
    else
        eResult = mpoFile->m_fn_eOpen(_szFilename, C_File_eMode_READ_BINARY, C_File_eLocation_PLAIN, _szDirectory);
    if (eResult != C_File_eError_OK)
    {
        delete mpoFile;
        mpoFile = nullptr;
        m_strFilename.clear();
        return eResult;
    }

    const int iSize = mpoFile->m_fn_iGetSize();
    mpoFile->m_fn_iSeek(0, SEEK_SET);
    BYTE acWord[4];
    m_bCompressed = iSize >= 4 && mpoFile->m_fn_iRead(acWord, 1, 4) == 4 && Plat_fnReadU32(acWord) == Chk_Compressed;
    m_uiPosition = 0;
    if (!m_bCompressed)
    {
        mpoFile->m_fn_iSeek(0, SEEK_SET);
        mpoTempFile = mpoFile;
        m_uiDataSize = static_cast<unsigned int>(iSize);
        return C_File_eError_OK;
    }
    if (m_fn_bInflate())
        return C_File_eError_OK;
    m_fn_bReleaseFiles();
    return C_File_eError_OPEN;
}

bool Chk_CLoad::m_fn_bInflate()
{
    BYTE acSizes[8];
    if (!VZ_CHECK(mpoFile->m_fn_iRead(acSizes, 1, 8) == 8, "Decompression error"))
        return false;
    // The announced size bounds everything inflated; the stream's own size is not needed.
    const unsigned int uiAnnounced = Plat_fnReadU32(acSizes);
    if (!VZ_CHECK(uiAnnounced <= INT_MAX, Basic_fnFormat("Decompression error: %u bytes announced", uiAnnounced)))
        return false;

    mpoTempFile = new C_File(m_poMemoryBlock);
    const std::string strTemp = Basic_fnFormatStd("%sdecompress_%d_%d.tmp", g_strTempDirectory.c_str(),
                                                  static_cast<int>(getpid()), ++g_iTempSequence);
    if (mpoTempFile->m_fn_eOpen(strTemp.c_str(), C_File_eMode_WRITE_TRUNC_BINARY) != C_File_eError_OK)
        mpoTempFile->m_fn_eOpen(strTemp.c_str(), C_File_eMode_WRITE_TRUNC_BINARY, C_File_eLocation_MEMORY);

    z_stream oStream{};
    if (!VZ_CHECK(inflateInit(&oStream) == Z_OK, "Decompression int error"))
        return false;
    std::vector<BYTE> vecIn(CHK_ZLIB_BUFFER_SIZE);
    std::vector<BYTE> vecOut(CHK_ZLIB_BUFFER_SIZE);
    unsigned int uiTotal = 0;
    bool bEnded = false;
    bool bOk = true;
    // Inflates what the stream holds, appending every piece; false on a corrupt stream, on
    // output beyond the announced size, or when nothing moves although the stream goes on.
    auto fnInflate = [&](int _iFlush, const char* _szError) {
        for (;;)
        {
            oStream.next_out = vecOut.data();
            oStream.avail_out = CHK_ZLIB_BUFFER_SIZE;
            const int iResult = inflate(&oStream, _iFlush);
            const unsigned int uiProduced = CHK_ZLIB_BUFFER_SIZE - oStream.avail_out;
            if (iResult != Z_OK && iResult != Z_STREAM_END && !(iResult == Z_BUF_ERROR && _iFlush == Z_NO_FLUSH))
                return VZ_CHECK(false, _szError);
            if (!VZ_CHECK(uiProduced <= uiAnnounced - uiTotal, "Decompression error: more data than announced"))
                return false;
            const int iProduced = static_cast<int>(uiProduced);
            if (iProduced > 0 && !VZ_CHECK(mpoTempFile->m_fn_iWrite(vecOut.data(), 1, iProduced) == iProduced,
                                           "Decompression error: cannot write decompress.tmp"))
                return false;
            uiTotal += uiProduced;
            if (iResult == Z_STREAM_END)
            {
                bEnded = true;
                return true;
            }
            if (oStream.avail_out != 0 && oStream.avail_in == 0)
                return true;
            if (uiProduced == 0 && iResult == Z_BUF_ERROR)
                return true;
        }
    };

    while (bOk && !bEnded)
    {
        const int iRead = mpoFile->m_fn_iRead(vecIn.data(), 1, CHK_ZLIB_BUFFER_SIZE);
        if (iRead <= 0)
            break;
        oStream.next_in = vecIn.data();
        oStream.avail_in = static_cast<uInt>(iRead);
        bOk = fnInflate(Z_NO_FLUSH, "Decompression error");
    }
    // A stream that stops before its end is truncated: finishing it fails.
    if (bOk && !bEnded)
        bOk = fnInflate(Z_FINISH, "Compression error") && bEnded;
    const bool bStreamEnded = VZ_CHECK(inflateEnd(&oStream) == Z_OK, "Compression error: reset error");
    if (!bOk || !bStreamEnded)
        return false;
    VZ_ASSERT(uiTotal == uiAnnounced, "Decompression error");

    if (mpoTempFile->m_fn_iGetLocation() == C_File_eLocation_MEMORY)
        mpoTempFile->m_fn_iSeek(0, SEEK_SET);
    else
    {
        mpoTempFile->m_fn_eClose();
        if (!VZ_CHECK(mpoTempFile->m_fn_eOpen(strTemp.c_str(), C_File_eMode_READ_BINARY) == C_File_eError_OK,
                      "Cannot open decompress.tmp"))
            return false;
    }
    m_uiDataSize = uiTotal;
    return true;
}

void Chk_CLoad::m_fn_vAbandonChunks()
{
    while (mpoChunk != nullptr)
    {
        Chk_CLoadChunk* poParent = mpoChunk->mpoParent;
        delete mpoChunk;
        mpoChunk = poParent;
    }
}

bool Chk_CLoad::m_fn_bReleaseFiles()
{
    m_fn_vAbandonChunks();
    if (mpoTempFile != nullptr && mpoTempFile != mpoFile)
    {
        if (mpoTempFile->m_fn_bIsOpened())
            mpoTempFile->m_fn_eClose();
        mpoTempFile->m_fn_bDelete();
        delete mpoTempFile;
    }
    mpoTempFile = nullptr;
    const bool bClosed = mpoFile != nullptr && mpoFile->m_fn_bIsOpened() && mpoFile->m_fn_eClose() == C_File_eError_OK;
    delete mpoFile;
    mpoFile = nullptr;
    m_strFilename.clear();
    m_bCompressed = false;
    m_uiDataSize = 0;
    m_uiPosition = 0;
    return bClosed;
}

unsigned int Chk_CLoad::m_fn_uiReadRaw(void* _pDestination, unsigned int _uiSize)
{
    if (_uiSize == 0)
        return 0;
    const int iRead = mpoTempFile->m_fn_iRead(_pDestination, 1, static_cast<int>(_uiSize));
    const unsigned int uiRead = iRead > 0 ? static_cast<unsigned int>(iRead) : 0;
    m_uiPosition += uiRead;
    return uiRead;
}

bool Chk_CLoad::m_fn_bReadWord(DWORD* _puiWord)
{
    BYTE acWord[4];
    if (m_fn_uiReadRaw(acWord, 4) != 4)
        return false;
    *_puiWord = Plat_fnReadU32(acWord);
    return true;
}

void Chk_CLoad::m_fn_vSeek(unsigned int _uiPosition)
{
    if (mpoTempFile->m_fn_iSeek(static_cast<int>(_uiPosition), SEEK_SET) == 0)
        m_uiPosition = _uiPosition;
}

unsigned int Chk_CLoad::m_fn_uiChunkLeft() const
{
    const unsigned int uiLimit = mpoChunk != nullptr ? mpoChunk->m_fn_uiEndTag() : m_uiDataSize;
    return m_uiPosition < uiLimit ? uiLimit - m_uiPosition : 0;
}

bool Chk_CLoad::m_fn_bIsEnd()
{
    if (mpoTempFile == nullptr)
        return true;
    // The next word lies beyond the open chunk: its level has no further chunk.
    if (m_fn_uiChunkLeft() < 4)
        return true;
    const unsigned int uiStart = m_uiPosition;
    DWORD uiWord = 0;
    const bool bRead = m_fn_bReadWord(&uiWord);
    m_fn_vSeek(uiStart);
    return !bRead || uiWord != Chk_Begin;
}

void Chk_CLoad::vOpenChunk(unsigned int _uiChunkId)
{
    if (!VZ_CHECK(mpoTempFile != nullptr, "No file open in Chk_CLoad::vOpenChunk"))
        return;

    const unsigned int uiStart = m_uiPosition;
    // A chunk that cannot be a chunk here: the stack is abandoned so that the caller's loop
    // stops, and the reader stays where the attempt began.
    auto fnFail = [&](const char* _szMessage) {
        VZ_REPORT("Chk_Begin", _szMessage);
        ++miErrorCount;
        m_fn_vSeek(uiStart);
        m_fn_vAbandonChunks();
    };

    BYTE acHeader[20];
    if (m_fn_uiChunkLeft() < CHK_HEADER_SIZE + 4 || m_fn_uiReadRaw(acHeader, 4) != 4 ||
        Plat_fnReadU32(acHeader) != Chk_Begin)
        return fnFail("Read error in Chk_CLoadChunk::Chk_CLoadChunk");
    if (m_fn_uiReadRaw(acHeader + 4, 16) != 16)
        return fnFail("Read error in Chk_CLoadChunk::Chk_CLoadChunk");

    Chk_CLoadChunk oChunk;
    oChunk.muiChunkSize = Plat_fnReadU32(acHeader + 4);
    oChunk.muiDataId = Plat_fnReadU32(acHeader + 8);
    oChunk.mfVersion = Plat_fnReadF32(acHeader + 12);
    oChunk.muiStart = uiStart;
    // The size must cover the smallest header and the end tag, keep words aligned, and end
    // before the end tag of the enclosing chunk (or the end of the data).
    const unsigned int uiRoom = mpoChunk != nullptr ? mpoChunk->m_fn_uiEndTag() - uiStart : m_uiDataSize - uiStart;
    if (oChunk.muiChunkSize < CHK_HEADER_SIZE + 4 || oChunk.muiChunkSize % 4 != 0 || oChunk.muiChunkSize > uiRoom)
        return fnFail(Basic_fnFormat("Incorrect chunk size %u in Chk_CLoadChunk::Chk_CLoadChunk", oChunk.muiChunkSize));

    if (Plat_fnReadU32(acHeader + 16) != 0)
    {
        BYTE acLength[4];
        if (m_fn_uiReadRaw(acLength, 4) != 4)
            return fnFail("Read error in Chk_CLoadChunk::Chk_CLoadChunk");
        const unsigned int uiLength = Plat_fnReadU32(acLength);
        // The header with its length word, the text, the separator and the end tag.
        if (oChunk.muiChunkSize < CHK_HEADER_SIZE + 8 || uiLength > oChunk.muiChunkSize - CHK_HEADER_SIZE - 8)
            return fnFail(
                Basic_fnFormat("Incorrect description length %u in Chk_CLoadChunk::Chk_CLoadChunk", uiLength));
        if (uiLength > 0)
        {
            oChunk.m_vecDescription.assign(uiLength + 1, '\0');
            if (m_fn_uiReadRaw(oChunk.m_vecDescription.data(), uiLength) != uiLength)
                return fnFail("Read error in Chk_CLoadChunk::Chk_CLoadChunk");
        }
    }
    BYTE acPadding[4];
    const unsigned int uiPadding = (4 - (m_uiPosition - uiStart) % 4) % 4;
    DWORD uiSeparator = 0;
    if (m_fn_uiReadRaw(acPadding, uiPadding) != uiPadding || !m_fn_bReadWord(&uiSeparator) ||
        m_uiPosition > oChunk.m_fn_uiEndTag())
        return fnFail("Read error in Chk_CLoadChunk::Chk_CLoadChunk");

    Chk_CLoadChunk* poChunk = new Chk_CLoadChunk(std::move(oChunk));
    poChunk->mpoParent = mpoChunk;
    mpoChunk = poChunk;
    if (uiSeparator != Chk_Separator)
    {
        VZ_REPORT("Chk_Separator", "Incorrect header in Chk_CLoadChunk::Chk_CLoadChunk");
        ++miErrorCount;
    }
    VZ_ASSERT(_uiChunkId == 0 || _uiChunkId == poChunk->muiDataId,
              Basic_fnFormat("Could not open file chunk %i, found %i", static_cast<int>(_uiChunkId),
                             static_cast<int>(poChunk->muiDataId)));
}

unsigned int Chk_CLoad::uiGetCurrentChunkID()
{
    if (!VZ_CHECK(mpoChunk != nullptr, "No Chunk opened in Chk_CLoad::uiGetCurrentChunkID"))
        return 0;
    return mpoChunk->muiDataId;
}

float Chk_CLoad::fGetCurrentChunkVersion()
{
    if (!VZ_CHECK(mpoChunk != nullptr, "No Chunk opened in Chk_CLoad::fGetCurrentChunkVersion"))
        return 0.0f;
    return mpoChunk->mfVersion;
}

const char* Chk_CLoad::szGetCurrentChunkDesc()
{
    if (!VZ_CHECK(mpoChunk != nullptr, "No Chunk opened in Chk_CLoad::szGetCurrentChunkDesc"))
        return nullptr;
    return mpoChunk->m_vecDescription.empty() ? nullptr : mpoChunk->m_vecDescription.data();
}

void Chk_CLoad::vRead(void* _pDestination, unsigned int _uiSize)
{
    if (!VZ_CHECK(mpoChunk != nullptr, "No Chunk in Chk_CLoad::vRead"))
        return;
    if (_uiSize == 0)
        return;
    if (!VZ_CHECK(_pDestination != nullptr, "null pointer"))
        return;
    const unsigned int uiLeft = m_fn_uiChunkLeft();
    if (_uiSize > uiLeft)
    {
        VZ_REPORT("muiPosition<muiChunkSize",
                  Basic_fnFormat("Read out of chunk %X in Chk_CLoadChunk::vRead", mpoChunk->muiDataId));
        ++miErrorCount;
        _uiSize = uiLeft;
    }
    m_fn_uiReadRaw(_pDestination, _uiSize);
}

void Chk_CLoad::vOpenArray(unsigned int* _puiCount)
{
    if (_puiCount != nullptr)
        *_puiCount = 0;
    if (!VZ_CHECK(mpoChunk != nullptr, "No Chunk to close in Chk_CLoad::vOpenArray"))
        return;
    if (m_fn_uiChunkLeft() < 8)
    {
        VZ_REPORT("muiPosition<muiChunkSize",
                  Basic_fnFormat("Read out of chunk %X in Chk_CLoadChunk::vOpenArray", mpoChunk->muiDataId));
        ++miErrorCount;
        return;
    }
    DWORD uiTag = 0;
    DWORD uiCount = 0;
    m_fn_bReadWord(&uiTag);
    m_fn_bReadWord(&uiCount);
    // A count behind a wrong tag is no count: the caller gets none.
    if (uiTag != Chk_Array_Begin)
    {
        VZ_REPORT("uiTag==Chk_Array_Begin",
                  Basic_fnFormat("Not an array in Chk_CLoadChunk::vOpenArray (%s)", mpoTempFile->m_fn_szGetPath()));
        ++miErrorCount;
        return;
    }
    if (_puiCount != nullptr)
        *_puiCount = uiCount;
}

void Chk_CLoad::vCloseArray()
{
    if (!VZ_CHECK(mpoChunk != nullptr, "No Chunk to close in Chk_CLoad::vCloseArray"))
        return;
    if (m_fn_uiChunkLeft() < 4)
    {
        VZ_REPORT("muiPosition<muiChunkSize", "Read out of chunk in Chk_CLoadChunk::vCloseArray");
        ++miErrorCount;
        return;
    }
    DWORD uiTag = 0;
    m_fn_bReadWord(&uiTag);
    if (uiTag != Chk_Array_End)
    {
        VZ_REPORT("uiTag==Chk_Array_End",
                  Basic_fnFormat("Not an array in Chk_CLoadChunk::vOpenArray (%s)", mpoTempFile->m_fn_szGetPath()));
        ++miErrorCount;
    }
}

void Chk_CLoad::vCloseChunk(unsigned int _uiChunkId)
{
    if (!VZ_CHECK(mpoTempFile != nullptr, "No file open in Chk_CLoad::vCloseChunk"))
        return;
    if (!VZ_CHECK(mpoChunk != nullptr, "No Chunk to close in Chk_CLoad::vCloseChunk"))
        return;
    VZ_ASSERT(_uiChunkId == 0 || _uiChunkId == mpoChunk->muiDataId,
              Basic_fnFormat("Could not close file chunk %i, found %i", static_cast<int>(_uiChunkId),
                             static_cast<int>(mpoChunk->muiDataId)));
    Chk_CLoadChunk* poChunk = mpoChunk;
    mpoChunk = poChunk->mpoParent;
    // However much of the chunk was read, the reader ends up right after its end tag.
    m_fn_vSeek(poChunk->m_fn_uiEndTag());
    DWORD uiTag = 0;
    if (!m_fn_bReadWord(&uiTag) || uiTag != Chk_End)
    {
        ++miErrorCount;
        if (Basic_fnIsDebug())
            VZ_REPORT("uiTag==Chk_End", "End tag not found in Chk_CLoadChunk::~Chk_CLoadChunk");
    }
    delete poChunk;
}

void Chk_CLoad::vCloseFile()
{
    if (!VZ_CHECK(mpoFile != nullptr, "No file to close in Chk_CLoad::vCloseFile"))
        return;
    VZ_ASSERT(mpoChunk == nullptr, "Chunk not closed in Chk_CLoad::vCloseFile");
    const bool bClosed = m_fn_bReleaseFiles();
    VZ_ASSERT(bClosed, "Could not close file in Chk_CLoad::vCloseFile");
}
