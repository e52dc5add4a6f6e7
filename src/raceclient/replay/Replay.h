// The replay of a watched stage: every in-race packet the client read, its image kept in a
// growing buffer and indexed by a record of five words (offset, size, packet index, race time,
// time scale). Live clients share one program-wide buffer; a loaded replay keeps its own, so
// that saving it again writes it unchanged. The file is a compressed chunk file:
//   chunk 0, the root, holding chunks 1 to 4 in order;
//   1: u32, the buffer's size S;  2: S bytes, the buffer;  3: u32, the number of records;
//   4: a counted array of records, five little-endian 32-bit words each;
//   5: u32, 1 when the race was a mini race (the last stretch of its stage only), else 0.
// Chunk 5 is written first inside the root; a file without it (made before it was kept) is a
// whole stage's race. Readers pass over chunks they do not know.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class Chk_CSave;
class Mem_CBlock;

struct IRC2_SReplayRecord
{
    std::uint32_t m_uiOffset = 0;
    std::uint32_t m_uiSize = 0;
    int m_iPacketIndex = 0;
    float m_fRaceTime = 0.0f;
    float m_fTimeFactor = 0.0f;
};

class IRC2_CReplayBuffer
{
public:
    static constexpr std::uint32_t s_uiOriginalSize = 8388608;

    // The buffer the live clients of the process share.
    static IRC2_CReplayBuffer& s_fn_roGetShared();

    // Appends an image (the buffer made or grown, zero-filled, as needed); answers its offset.
    std::uint32_t m_fn_uiAppend(const std::uint8_t* _pucImage, std::uint32_t _uiSize);
    // Takes a loaded block whole: its size is the buffer's, writing goes on after its end.
    void m_fn_vAdopt(std::vector<std::uint8_t>&& _rvecBytes, std::uint32_t _uiWriteOffset);
    const std::uint8_t* m_fn_pucGetData() const { return m_vecBytes.data(); }
    std::uint32_t m_fn_uiGetSize() const { return static_cast<std::uint32_t>(m_vecBytes.size()); }
    std::uint32_t m_fn_uiGetWriteOffset() const { return m_uiWriteOffset; }
    // The live records over the buffer; it is freed when the last is gone.
    std::uint32_t m_fn_uiGetNumRecords() const { return m_uiNumRecords; }
    void m_fn_vAddRecord() { ++m_uiNumRecords; }
    void m_fn_vRemoveRecords(std::uint32_t _uiCount);

private:
    std::vector<std::uint8_t> m_vecBytes;
    std::uint32_t m_uiWriteOffset = 0;
    std::uint32_t m_uiNumRecords = 0;
};

// What a replay file holds once read and checked.
struct IRC2_SReplayFile
{
    std::vector<std::uint8_t> m_vecBuffer;
    std::vector<IRC2_SReplayRecord> m_vecRecords;
    bool m_bMiniRace = false;
};

// Writes chunks 0 to 4 through an open saver.
void IRC2_fnWriteReplay(Chk_CSave& _roSave, const IRC2_CReplayBuffer* _poBuffer,
                        const std::vector<std::unique_ptr<IRC2_SReplayRecord>>& _roRecords, bool _bMiniRace);
// Reads a replay file. The buffer is cut at chunk 2's real size; records outside it or smaller
// than a packet's headers are dropped (reported). False, reported, for a file that cannot be
// read whole; the result is then empty.
bool IRC2_fnLoadReplayFile(Mem_CBlock* _poBlock, const char* _szFile, IRC2_SReplayFile& _roResult);
// Reads a replay file's mini race mark, before the race it replays is built: false for a file
// that cannot be opened or read (a damaged one reported); a file without the mark is a whole
// stage's race.
bool IRC2_fnReadMiniRaceMark(const char* _szFile, bool* _pbMiniRace);
