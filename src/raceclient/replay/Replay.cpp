// The replay buffer and the replay file.
#include "raceclient/replay/Replay.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"
#include "core/memory/MemBlock.h"

#include <algorithm>
#include <bit>

namespace {

// Keeps packet images back to back in one growing byte buffer and converts that buffer with its
// records to and from a chunked file. Appending answers an offset, which a record stores with the
// size to find its image again. The writer puts the buffer's size before its bytes and the bytes
// before the records, because the loader needs them in that order to check each record against the
// buffer. Numbers pass through the little-endian helpers, so the file does not depend on the
// machine's byte order. The mini race mark can also be read alone, without keeping the buffer.
enum EReplayChunk : unsigned
{
    eReplayChunk_Root = 0,
    eReplayChunk_Size = 1,
    eReplayChunk_Buffer = 2,
    eReplayChunk_Count = 3,
    eReplayChunk_Records = 4,
    eReplayChunk_MiniRace = 5,
};
// Five words of four bytes. The writer, the reader and the limit on the record count rely on it.
constexpr unsigned g_uiRecordBytes = 20;
// The smallest image: the header and one values word.
constexpr std::uint32_t g_uiMinImage = 20;

// Lowest byte first: 0x01020304 is stored as 04 03 02 01.
void fnPutU32(std::uint8_t* _puc, std::uint32_t _u)
{
    for (int i = 0; i < 4; ++i)
        _puc[i] = static_cast<std::uint8_t>(_u >> (8 * i));
}

// Each byte is widened to unsigned 32 bits before its shift, since a byte of 0x80 or more shifted
// by 24 would not fit a signed int.
std::uint32_t fnGetU32(const std::uint8_t* _puc)
{
    return std::uint32_t{_puc[0]} | std::uint32_t{_puc[1]} << 8 | std::uint32_t{_puc[2]} << 16 | std::uint32_t{_puc[3]} << 24;
}

// Keeps the exact bit pattern, so a time survives saving and loading unchanged: 1.0f becomes
// 0x3F800000.
std::uint32_t fnFloatBits(float _f)
{
    return std::bit_cast<std::uint32_t>(_f);
}

float fnBitsFloat(std::uint32_t _u)
{
    return std::bit_cast<float>(_u);
}

void fnWriteU32(Chk_CSave& _roSave, std::uint32_t _u)
{
    std::uint8_t auc[4];
    fnPutU32(auc, _u);
    _roSave.vWrite(auc, sizeof(auc));
}

// The mini race mark of an open chunk 5: any value but 0 is a mini race.
bool fnReadMiniRace(Chk_CLoad& _roLoad)
{
    std::uint8_t auc[4] = {};
    _roLoad.vRead(auc, sizeof(auc));
    return _roLoad.miErrorCount == 0 && fnGetU32(auc) != 0;
}

} // namespace

// Built on the first call and kept until the program ends.
IRC2_CReplayBuffer& IRC2_CReplayBuffer::s_fn_roGetShared()
{
    static IRC2_CReplayBuffer s_oShared;
    return s_oShared;
}

// The size doubles until the image fits, so few appends have to move the bytes. With 8388608
// bytes, an offset of 8388600 and an image of 100, 8388700 are needed and the buffer grows to
// 16777216. Growing may move the data, so callers keep offsets and not pointers.
std::uint32_t IRC2_CReplayBuffer::m_fn_uiAppend(const std::uint8_t* _pucImage, std::uint32_t _uiSize)
{
    std::uint64_t uiSize = m_vecBytes.empty() ? s_uiOriginalSize : m_vecBytes.size();
    // Added in 64 bits, as the sum could wrap in 32.
    const std::uint64_t uiNeeded = std::uint64_t{m_uiWriteOffset} + _uiSize;
    while (uiSize < uiNeeded)
    {
        uiSize *= 2;
        VZ_ASSERT(uiSize < 4ull * s_uiOriginalSize, "Bad buffer size");
    }
    // Offsets are 32 bits wide, so a larger buffer is refused. UINT32_MAX tells the caller that
    // nothing was stored, and the write offset has not moved.
    if (uiSize > UINT32_MAX)
        return UINT32_MAX;
    if (uiSize != m_vecBytes.size())
        m_vecBytes.resize(static_cast<std::size_t>(uiSize), 0);
    const std::uint32_t uiOffset = m_uiWriteOffset;
    std::copy_n(_pucImage, _uiSize, m_vecBytes.begin() + uiOffset);
    m_uiWriteOffset += _uiSize;
    return uiOffset;
}

void IRC2_CReplayBuffer::m_fn_vAdopt(std::vector<std::uint8_t>&& _rvecBytes, std::uint32_t _uiWriteOffset)
{
    m_vecBytes = std::move(_rvecBytes);
    // The bytes have been moved in by now, so the size is that of the adopted block. An offset
    // past its end is pulled back to the end.
    m_uiWriteOffset = std::min<std::uint32_t>(_uiWriteOffset, static_cast<std::uint32_t>(m_vecBytes.size()));
}

// The count stops at 0 when asked to remove more than there are. The bytes of single records are
// not reclaimed; they go together once no record is left, and offsets handed out before are then
// void.
void IRC2_CReplayBuffer::m_fn_vRemoveRecords(std::uint32_t _uiCount)
{
    m_uiNumRecords -= std::min(_uiCount, m_uiNumRecords);
    if (m_uiNumRecords == 0)
    {
        // Swapping with an empty vector gives the memory back, where clear() would keep the
        // capacity.
        std::vector<std::uint8_t>().swap(m_vecBytes);
        m_uiWriteOffset = 0;
    }
}

// The records must not be null. A missing buffer is written as size 0 with an empty buffer chunk,
// which the loader accepts as a buffer.
void IRC2_fnWriteReplay(Chk_CSave& _roSave, const IRC2_CReplayBuffer* _poBuffer,
                        const std::vector<std::unique_ptr<IRC2_SReplayRecord>>& _roRecords, bool _bMiniRace)
{
    // This is the whole allocated size, including the zero bytes after the last image, not the
    // write offset.
    const std::uint32_t uiSize = _poBuffer ? _poBuffer->m_fn_uiGetSize() : 0;
    _roSave.vOpenChunk(eReplayChunk_Root);
    _roSave.vOpenChunk(eReplayChunk_MiniRace);
    fnWriteU32(_roSave, _bMiniRace ? 1u : 0u);
    _roSave.vCloseChunk(eReplayChunk_MiniRace);
    _roSave.vOpenChunk(eReplayChunk_Size);
    fnWriteU32(_roSave, uiSize);
    _roSave.vCloseChunk(eReplayChunk_Size);
    _roSave.vOpenChunk(eReplayChunk_Buffer);
    if (uiSize > 0)
        _roSave.vWrite(_poBuffer->m_fn_pucGetData(), uiSize);
    _roSave.vCloseChunk(eReplayChunk_Buffer);
    // The loader passes over this chunk and takes the count from the array itself.
    _roSave.vOpenChunk(eReplayChunk_Count);
    fnWriteU32(_roSave, static_cast<std::uint32_t>(_roRecords.size()));
    _roSave.vCloseChunk(eReplayChunk_Count);
    _roSave.vOpenChunk(eReplayChunk_Records);
    _roSave.vOpenArray(static_cast<unsigned>(_roRecords.size()));
    for (const std::unique_ptr<IRC2_SReplayRecord>& rspRecord : _roRecords)
    {
        // The order of the five words must match the reading in IRC2_fnLoadReplayFile.
        std::uint8_t auc[g_uiRecordBytes];
        fnPutU32(auc, rspRecord->m_uiOffset);
        fnPutU32(auc + 4, rspRecord->m_uiSize);
        fnPutU32(auc + 8, static_cast<std::uint32_t>(rspRecord->m_iPacketIndex));
        fnPutU32(auc + 12, fnFloatBits(rspRecord->m_fRaceTime));
        fnPutU32(auc + 16, fnFloatBits(rspRecord->m_fTimeFactor));
        _roSave.vWrite(auc, sizeof(auc));
    }
    _roSave.vCloseArray();
    _roSave.vCloseChunk(eReplayChunk_Records);
    _roSave.vCloseChunk(eReplayChunk_Root);
}

bool IRC2_fnLoadReplayFile(Mem_CBlock* _poBlock, const char* _szFile, IRC2_SReplayFile& _roResult)
{
    // Emptied first, so that a file that does not open leaves nothing of an earlier load behind.
    _roResult = IRC2_SReplayFile();
    Chk_CLoad oLoad(_poBlock);
    if (oLoad.vOpenFile(_szFile) != C_File_eError_OK)
    {
        VZ_REPORT("bOpened", Basic_fnFormat("replay %s cannot be read", _szFile ? _szFile : ""));
        return false;
    }
    std::uint32_t uiAnnounced = 0;
    bool bHasBuffer = false;
    int iDropped = 0;
    oLoad.vOpenChunk(eReplayChunk_Root);
    while (oLoad.miErrorCount == 0 && !oLoad.m_fn_bIsEnd())
    {
        oLoad.vOpenChunk();
        if (oLoad.miErrorCount != 0)
            break;
        switch (oLoad.uiGetCurrentChunkID())
        {
        case eReplayChunk_MiniRace:
            _roResult.m_bMiniRace = fnReadMiniRace(oLoad);
            break;
        case eReplayChunk_Size:
        {
            std::uint8_t auc[4] = {};
            oLoad.vRead(auc, sizeof(auc));
            uiAnnounced = fnGetU32(auc);
            break;
        }
        case eReplayChunk_Buffer:
        {
            // Never more than the chunk really holds.
            const std::uint32_t uiSize = std::min(uiAnnounced, oLoad.m_fn_uiChunkLeft());
            // The smaller size is used from here on: with 5000 bytes announced and 3000 held,
            // records reaching past 3000 are dropped below.
            VZ_ASSERT(uiSize == uiAnnounced, Basic_fnFormat("replay buffer of %u bytes announced, %u held", uiAnnounced, uiSize));
            _roResult.m_vecBuffer.assign(uiSize, 0);
            if (uiSize > 0)
                oLoad.vRead(_roResult.m_vecBuffer.data(), uiSize);
            bHasBuffer = true;
            break;
        }
        case eReplayChunk_Records:
        {
            unsigned uiCount = 0;
            oLoad.vOpenArray(&uiCount);
            // A false count cannot run past the chunk: 70 bytes left allow 3 records at most.
            uiCount = std::min(uiCount, oLoad.m_fn_uiChunkLeft() / g_uiRecordBytes);
            const std::uint64_t uiBuffer = _roResult.m_vecBuffer.size();
            for (unsigned i = 0; i < uiCount && oLoad.miErrorCount == 0; ++i)
            {
                std::uint8_t auc[g_uiRecordBytes] = {};
                oLoad.vRead(auc, sizeof(auc));
                IRC2_SReplayRecord oRecord;
                oRecord.m_uiOffset = fnGetU32(auc);
                oRecord.m_uiSize = fnGetU32(auc + 4);
                oRecord.m_iPacketIndex = static_cast<int>(fnGetU32(auc + 8));
                oRecord.m_fRaceTime = fnBitsFloat(fnGetU32(auc + 12));
                oRecord.m_fTimeFactor = fnBitsFloat(fnGetU32(auc + 16));
                // The end is summed in 64 bits, because offset 0xFFFFFFF0 plus 0x20 would wrap to
                // 0x10 and seem to fit. A record read before any buffer chunk is dropped as well.
                if (!bHasBuffer || std::uint64_t{oRecord.m_uiOffset} + oRecord.m_uiSize > uiBuffer || oRecord.m_uiSize < g_uiMinImage)
                {
                    ++iDropped;
                    continue;
                }
                _roResult.m_vecRecords.push_back(oRecord);
            }
            oLoad.vCloseArray();
            break;
        }
        default: break;
        }
        oLoad.vCloseChunk();
    }
    const bool bBroken = oLoad.miErrorCount != 0;
    if (!bBroken)
        oLoad.vCloseChunk(eReplayChunk_Root);
    // The error count is read again because closing the root may have raised it. A file without a
    // buffer chunk also fails.
    const bool bOk = !bBroken && oLoad.miErrorCount == 0 && bHasBuffer;
    oLoad.vCloseFile();
    if (!bOk)
    {
        VZ_REPORT("miErrorCount==0", Basic_fnFormat("replay %s is damaged: not loaded", _szFile ? _szFile : ""));
        _roResult = IRC2_SReplayFile();
        return false;
    }
    if (iDropped > 0)
        VZ_REPORT("offset+size<=S", Basic_fnFormat("replay %s: %d records outside its buffer dropped", _szFile, iDropped));
    return true;
}

bool IRC2_fnReadMiniRaceMark(const char* _szFile, bool* _pbMiniRace)
{
    *_pbMiniRace = false;
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x10000, "replay mark");
    Chk_CLoad oLoad(&oBlock);
    if (_szFile == nullptr || oLoad.vOpenFile(_szFile) != C_File_eError_OK)
        return false;
    // Held back in a local, so the caller sees the mark only once the whole file has been read
    // without error.
    bool bMiniRace = false;
    oLoad.vOpenChunk(eReplayChunk_Root);
    // Every chunk is passed over, so that the root closes as the file ends.
    while (oLoad.miErrorCount == 0 && !oLoad.m_fn_bIsEnd())
    {
        oLoad.vOpenChunk();
        if (oLoad.miErrorCount != 0)
            break;
        if (oLoad.uiGetCurrentChunkID() == eReplayChunk_MiniRace)
            bMiniRace = fnReadMiniRace(oLoad);
        oLoad.vCloseChunk();
    }
    if (oLoad.miErrorCount == 0)
        oLoad.vCloseChunk(eReplayChunk_Root);
    const bool bRead = oLoad.miErrorCount == 0;
    oLoad.vCloseFile();
    *_pbMiniRace = bRead && bMiniRace;
    return bRead;
}
