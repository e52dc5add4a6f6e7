// The chunk-file reader and its open chunks. The reader keeps the absolute position of the
// data it reads, so every size taken from the file is checked against the chunk that holds it
// and against the end of the data before it is used.
#include "core/chunk/ChunkLoad.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Options.h"
#include "platform/Endian.h"

#include <climits>
#include <cstring>
#include <libdeflate.h>
#include <new>
#include <vector>

namespace {

std::string g_strTempDirectory;

// No deflate stream inflates to more than about 1032 times its size (a 258-byte match coded
// in two bits): an announced size beyond that cannot be true, and is refused before anything
// is allocated for it.
constexpr unsigned long long g_ullMaxInflateRatio = 1040;
constexpr unsigned long long g_ullMaxInflateSlack = 4096;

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
    if (m_bOpen)
    {
        VZ_ASSERT(!m_bOpen, Basic_fnFormat("File %s not closed in ~Chk_CLoad", m_strFilename.c_str()));
        m_fn_vRelease();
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
    if (!VZ_CHECK(!m_bOpen, Basic_fnFormat("File %s already opened in Chk_CLoad::vOpenFile", _szFilename)))
        return C_File_eError_OPEN;
    if (!VZ_CHECK(_uiSize <= INT_MAX, Basic_fnFormat("Buffer of %u bytes too large in Chk_CLoad::vOpenFile", _uiSize)))
        return C_File_eError_OPEN;

    miErrorCount = 0;
    m_strFilename = _szFilename;
    const BYTE* pBytes = static_cast<const BYTE*>(_pBuffer);
    unsigned int uiSize = _uiSize;
    if (_pBuffer == nullptr)
    {
        // The whole file is read at once: reading it is then one system call, and nothing of it
        // is ever written to disk again (a full disk cannot stop a load).
        C_File oFile(m_poMemoryBlock);
        const C_File_EError eResult =
            oFile.m_fn_eOpen(_szFilename, C_File_eMode_READ_BINARY, C_File_eLocation_PLAIN, _szDirectory);
        if (eResult != C_File_eError_OK)
        {
            m_strFilename.clear();
            return eResult;
        }
        const int iSize = oFile.m_fn_iGetSize();
        m_poFileBytes.reset(new (std::nothrow) BYTE[iSize > 0 ? iSize : 1]);
        const bool bRead = m_poFileBytes != nullptr && (iSize == 0 || oFile.m_fn_iRead(m_poFileBytes.get(), 1, iSize) == iSize);
        oFile.m_fn_eClose();
        if (!VZ_CHECK(bRead, Basic_fnFormat("Cannot read %s in Chk_CLoad::vOpenFile", _szFilename)))
        {
            m_fn_vRelease();
            return C_File_eError_OPEN;
        }
        pBytes = m_poFileBytes.get();
        uiSize = static_cast<unsigned int>(iSize);
    }

    m_bOpen = true;
    m_uiPosition = 0;
    if (uiSize < 4 || Plat_fnReadU32(pBytes) != Chk_Compressed)
    {
        m_pData = pBytes;
        m_uiDataSize = uiSize;
        return C_File_eError_OK;
    }
    if (m_fn_bInflate(pBytes, uiSize))
    {
        m_poFileBytes.reset();
        return C_File_eError_OK;
    }
    m_fn_vRelease();
    return C_File_eError_OPEN;
}

bool Chk_CLoad::m_fn_bInflate(const BYTE* _pFile, unsigned int _uiFileSize)
{
    if (!VZ_CHECK(_uiFileSize >= CHK_COMPRESSED_HEADER_SIZE, "Decompression error"))
        return false;
    // The announced size bounds everything inflated; the stream's own size is not needed.
    const unsigned int uiAnnounced = Plat_fnReadU32(_pFile + 4);
    const unsigned int uiStream = _uiFileSize - CHK_COMPRESSED_HEADER_SIZE;
    if (!VZ_CHECK(uiAnnounced <= INT_MAX &&
                      uiAnnounced <= g_ullMaxInflateRatio * uiStream + g_ullMaxInflateSlack,
                  Basic_fnFormat("Decompression error: %u bytes announced for a stream of %u", uiAnnounced, uiStream)))
        return false;

    m_poInflated.reset(new (std::nothrow) BYTE[uiAnnounced > 0 ? uiAnnounced : 1]);
    if (!VZ_CHECK(m_poInflated != nullptr, Basic_fnFormat("Decompression error: no memory for %u bytes", uiAnnounced)))
        return false;
    libdeflate_decompressor* poDecompressor = libdeflate_alloc_decompressor();
    if (!VZ_CHECK(poDecompressor != nullptr, "Decompression int error"))
        return false;
    // One call: the stream is whole in memory and its inflated size is known. Bytes after the
    // end of the stream are ignored, as they always were.
    std::size_t uiInflated = 0;
    const libdeflate_result eResult = libdeflate_zlib_decompress(poDecompressor, _pFile + CHK_COMPRESSED_HEADER_SIZE,
                                                                 uiStream, m_poInflated.get(), uiAnnounced, &uiInflated);
    libdeflate_free_decompressor(poDecompressor);
    if (!VZ_CHECK(eResult != LIBDEFLATE_INSUFFICIENT_SPACE, "Decompression error: more data than announced"))
        return false;
    // A corrupt stream, or one cut short.
    if (!VZ_CHECK(eResult == LIBDEFLATE_SUCCESS, "Decompression error"))
        return false;
    VZ_ASSERT(uiInflated == uiAnnounced, "Decompression error");
    m_pData = m_poInflated.get();
    m_uiDataSize = static_cast<unsigned int>(uiInflated);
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

void Chk_CLoad::m_fn_vRelease()
{
    m_fn_vAbandonChunks();
    m_poFileBytes.reset();
    m_poInflated.reset();
    m_pData = nullptr;
    m_bOpen = false;
    m_strFilename.clear();
    m_uiDataSize = 0;
    m_uiPosition = 0;
}

unsigned int Chk_CLoad::m_fn_uiReadRaw(void* _pDestination, unsigned int _uiSize)
{
    const unsigned int uiLeft = m_uiPosition < m_uiDataSize ? m_uiDataSize - m_uiPosition : 0;
    const unsigned int uiRead = _uiSize < uiLeft ? _uiSize : uiLeft;
    if (uiRead > 0)
        std::memcpy(_pDestination, m_pData + m_uiPosition, uiRead);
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
    m_uiPosition = _uiPosition < m_uiDataSize ? _uiPosition : m_uiDataSize;
}

unsigned int Chk_CLoad::m_fn_uiChunkLeft() const
{
    const unsigned int uiLimit = mpoChunk != nullptr ? mpoChunk->m_fn_uiEndTag() : m_uiDataSize;
    return m_uiPosition < uiLimit ? uiLimit - m_uiPosition : 0;
}

bool Chk_CLoad::m_fn_bIsEnd()
{
    if (!m_bOpen)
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
    if (!VZ_CHECK(m_bOpen, "No file open in Chk_CLoad::vOpenChunk"))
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
                  Basic_fnFormat("Not an array in Chk_CLoadChunk::vOpenArray (%s)", m_strFilename.c_str()));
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
                  Basic_fnFormat("Not an array in Chk_CLoadChunk::vOpenArray (%s)", m_strFilename.c_str()));
        ++miErrorCount;
    }
}

void Chk_CLoad::vCloseChunk(unsigned int _uiChunkId)
{
    if (!VZ_CHECK(m_bOpen, "No file open in Chk_CLoad::vCloseChunk"))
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
    if (!VZ_CHECK(m_bOpen, "No file to close in Chk_CLoad::vCloseFile"))
        return;
    VZ_ASSERT(mpoChunk == nullptr, "Chunk not closed in Chk_CLoad::vCloseFile");
    m_fn_vRelease();
}
