// Chk_CCompressor, the deflater of a compressed chunk file: the file is cut into segments that
// are deflated apart, on worker threads while the writer goes on, and joined into the one zlib
// stream the format holds. Every segment but the last ends on a byte boundary with a non-final
// empty stored block (what zlib's full flush writes), so the pieces read as one stream: zlib,
// libdeflate and the game's older readers inflate it unchanged.
#pragma once

#include "platform/Types.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class Chk_CCompressor
{
public:
    // Bytes of every segment but the last. Large enough that a segment's fresh start (its first
    // matches find no history) costs well under one percent of the file's size.
    static constexpr std::size_t SEGMENT_SIZE = 1024 * 1024;
    // A segment's deflated bytes are kept in blocks of this size, so that a file's stream holds
    // about its own size in memory, not a worst case per segment.
    static constexpr std::size_t OUTPUT_BLOCK_SIZE = 256 * 1024;

    Chk_CCompressor();
    // Waits for the workers; the pieces are dropped.
    ~Chk_CCompressor();
    Chk_CCompressor(const Chk_CCompressor&) = delete;
    Chk_CCompressor& operator=(const Chk_CCompressor&) = delete;

    // Appends plain bytes. False, and the compressor is failed, when no memory is left.
    bool m_fn_bAppend(const void* _pData, std::size_t _uiSize);
    // Writes a word over plain bytes already appended (a chunk's size). The bytes must not yet
    // be handed to a worker: see m_fn_vRelease.
    void m_fn_vPatchWord(std::size_t _uiOffset, DWORD _uiWord);
    // Hands to the workers every whole segment that no later patch will touch: the writer's
    // promise is that it patches nothing already appended but the words that begin at the
    // offsets of _auiPending (the size words of the chunks still open).
    void m_fn_vRelease(const std::vector<std::size_t>& _auiPending);
    // Whole segments appended so far.
    std::size_t m_fn_uiGetWholeSegments() const { return m_uiPlainSize / SEGMENT_SIZE; }
    // Whether a whole segment waits for a word to be patched.
    bool m_fn_bHolds() const { return m_uiFirstHeld < m_fn_uiGetWholeSegments(); }
    // Deflates what is left and waits for every segment. False when a segment failed.
    bool m_fn_bFinish();

    // After m_fn_bFinish: the bytes of the zlib stream, its pieces in order.
    std::size_t m_fn_uiGetStreamSize() const;
    // Copies the stream to _pOut, which holds m_fn_uiGetStreamSize bytes.
    void m_fn_vCopyStream(BYTE* _pOut) const;
    // Hands each piece of the stream in order to _fnWrite(data, size), which returns false to
    // stop; false if it did.
    template <class TWrite>
    bool m_fn_bWriteStream(TWrite&& _fnWrite) const
    {
        if (!_fnWrite(m_acHeader, sizeof m_acHeader))
            return false;
        for (const std::unique_ptr<SSegment>& rpoSegment : m_apoSegments)
        {
            std::size_t uiLeft = rpoSegment->m_uiDeflated;
            for (const std::unique_ptr<BYTE[]>& rpBlock : rpoSegment->m_apDeflated)
            {
                const std::size_t uiSize = uiLeft < OUTPUT_BLOCK_SIZE ? uiLeft : OUTPUT_BLOCK_SIZE;
                if (!_fnWrite(rpBlock.get(), uiSize))
                    return false;
                uiLeft -= uiSize;
            }
        }
        return _fnWrite(m_acTrailer, sizeof m_acTrailer);
    }
    // Plain bytes appended so far.
    std::size_t m_fn_uiGetPlainSize() const { return m_uiPlainSize; }

private:
    struct SSegment
    {
        // The plain bytes, until deflated.
        std::unique_ptr<BYTE[]> m_pPlain;
        std::size_t m_uiPlainSize = 0;
        // The deflated bytes, OUTPUT_BLOCK_SIZE to a block but the last.
        std::vector<std::unique_ptr<BYTE[]>> m_apDeflated;
        std::size_t m_uiDeflated = 0;
        std::uint32_t m_uiAdler = 1;
        bool m_bLast = false;
        // Handed to a worker (or deflated by the writer itself); its bytes never change again.
        bool m_bQueued = false;
        bool m_bDone = false;
        bool m_bFailed = false;
    };

    // A segment to fill: a recycled buffer when one is free.
    bool m_fn_bNewSegment();
    // Queues a segment for the workers, starting one if fewer are running than there is work.
    void m_fn_vQueue(SSegment& _roSegment);
    void m_fn_vWorkerLoop();
    // Deflates one segment; its plain buffer is given back for reuse.
    static void s_fn_vDeflate(SSegment& _roSegment);

    std::vector<std::unique_ptr<SSegment>> m_apoSegments;
    // The first segment not yet queued: those before it are all queued.
    std::size_t m_uiFirstHeld = 0;
    std::size_t m_uiPlainSize = 0;
    bool m_bFailed = false;
    BYTE m_acHeader[2] = {};
    BYTE m_acTrailer[4] = {};

    // Shared with the workers: the queue and the state of each segment.
    std::mutex m_oMutex;
    std::condition_variable m_oWork;
    std::condition_variable m_oDone;
    std::vector<SSegment*> m_apoQueue;
    std::vector<std::thread> m_aoWorkers;
    std::size_t m_uiIdleWorkers = 0;
    bool m_bStopping = false;
};
