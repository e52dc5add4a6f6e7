// The segment deflater of compressed chunk files: ISA-L's igzip makes each segment's raw
// deflate blocks and Adler-32 sum, zlib joins the sums into the stream's.
#include "core/chunk/ChunkCompress.h"

#include "core/basic/Assert.h"
#include "platform/Endian.h"

#include <algorithm>
#include <cstring>
#include <isa-l/igzip_lib.h>
#include <system_error>
#include <zlib.h>

namespace {

// igzip's level 1: about three times libdeflate's fastest level on game data, files a fifth to
// a third larger than libdeflate's level 2 (bench/README.md).
constexpr int g_iLevel = 1;

// Workers beside the writer: enough to keep up with it on a few cores, few enough to leave
// the others to the game.
constexpr unsigned g_uiMaxWorkers = 4;

// The deflated size can never pass: every 65,535 bytes stored as they are, with their block
// headers, and one block header of codes.
std::size_t fnDeflateBound(std::size_t _uiSize)
{
    return _uiSize + 5 * (_uiSize / 65535 + 1) + ISAL_DEF_MAX_HDR_SIZE + 64;
}

unsigned fnWorkerCount()
{
    // Asked once: the count is read from the system each time.
    static const unsigned s_uiCount = [] {
        const unsigned uiCores = std::thread::hardware_concurrency();
        return std::min(g_uiMaxWorkers, uiCores > 1 ? uiCores - 1 : 0u);
    }();
    return s_uiCount;
}

// Buffers of one size kept from one save for the next. Fresh memory is costly: each of its
// pages is faulted in on first touch, which on a virtual machine made the buffers of a 20 MB
// save cost more than deflating them. At most _uiKept buffers are kept; any thread.
class CBufferPool
{
public:
    CBufferPool(std::size_t _uiSize, std::size_t _uiKept) : m_uiSize(_uiSize), m_uiKept(_uiKept) {}

    // A buffer of the pool's size; null when no memory is left.
    std::unique_ptr<BYTE[]> m_fn_pTake()
    {
        {
            const std::lock_guard<std::mutex> oLock(m_oMutex);
            if (!m_apFree.empty())
            {
                std::unique_ptr<BYTE[]> pBuffer = std::move(m_apFree.back());
                m_apFree.pop_back();
                return pBuffer;
            }
        }
        return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[m_uiSize]);
    }

    void m_fn_vGive(std::unique_ptr<BYTE[]> _pBuffer)
    {
        if (_pBuffer == nullptr)
            return;
        const std::lock_guard<std::mutex> oLock(m_oMutex);
        if (m_apFree.size() < m_uiKept)
            m_apFree.push_back(std::move(_pBuffer));
    }

private:
    const std::size_t m_uiSize;
    const std::size_t m_uiKept;
    std::mutex m_oMutex;
    std::vector<std::unique_ptr<BYTE[]>> m_apFree;
};

// What the pools keep, about 20 MB at most: the plain segments and deflating buffers of the
// writer and its workers, and the deflated bytes of a game-sized file.
// The pools are made on first use and never destroyed, so that a file saved while the program
// ends (from a static object's destructor) still finds them.
CBufferPool& fnPlainPool()
{
    static CBufferPool& s_roPool = *new CBufferPool(Chk_CCompressor::SEGMENT_SIZE, 2 * g_uiMaxWorkers + 3);
    return s_roPool;
}
CBufferPool& fnScratchPool()
{
    static CBufferPool& s_roPool = *new CBufferPool(fnDeflateBound(Chk_CCompressor::SEGMENT_SIZE), g_uiMaxWorkers + 1);
    return s_roPool;
}
CBufferPool& fnLevelPool()
{
    static CBufferPool& s_roPool = *new CBufferPool(ISAL_DEF_LVL1_DEFAULT, g_uiMaxWorkers + 1);
    return s_roPool;
}
CBufferPool& fnOutputPool()
{
    static CBufferPool& s_roPool = *new CBufferPool(Chk_CCompressor::OUTPUT_BLOCK_SIZE, 24);
    return s_roPool;
}

} // namespace

Chk_CCompressor::Chk_CCompressor()
{
    // CMF: deflate with a window of 32 KiB; FLG: the fastest level, and the check bits that make
    // the two bytes a multiple of 31.
    m_acHeader[0] = 0x78;
    m_acHeader[1] = 0x01;
}

Chk_CCompressor::~Chk_CCompressor()
{
    {
        const std::lock_guard<std::mutex> oLock(m_oMutex);
        m_bStopping = true;
        m_apoQueue.clear();
    }
    m_oWork.notify_all();
    for (std::thread& roWorker : m_aoWorkers)
        roWorker.join();
    for (std::unique_ptr<SSegment>& rpoSegment : m_apoSegments)
    {
        fnPlainPool().m_fn_vGive(std::move(rpoSegment->m_pPlain));
        for (std::unique_ptr<BYTE[]>& rpBlock : rpoSegment->m_apDeflated)
            fnOutputPool().m_fn_vGive(std::move(rpBlock));
    }
}

bool Chk_CCompressor::m_fn_bNewSegment()
{
    auto poSegment = std::make_unique<SSegment>();
    poSegment->m_pPlain = fnPlainPool().m_fn_pTake();
    if (poSegment->m_pPlain == nullptr)
        return false;
    m_apoSegments.push_back(std::move(poSegment));
    return true;
}

bool Chk_CCompressor::m_fn_bAppend(const void* _pData, std::size_t _uiSize)
{
    if (m_bFailed)
        return false;
    const BYTE* pData = static_cast<const BYTE*>(_pData);
    while (_uiSize > 0)
    {
        if ((m_apoSegments.empty() || m_apoSegments.back()->m_uiPlainSize == SEGMENT_SIZE) && !m_fn_bNewSegment())
        {
            m_bFailed = true;
            return false;
        }
        SSegment& roSegment = *m_apoSegments.back();
        const std::size_t uiCount = std::min(_uiSize, SEGMENT_SIZE - roSegment.m_uiPlainSize);
        std::memcpy(roSegment.m_pPlain.get() + roSegment.m_uiPlainSize, pData, uiCount);
        roSegment.m_uiPlainSize += uiCount;
        m_uiPlainSize += uiCount;
        pData += uiCount;
        _uiSize -= uiCount;
    }
    return true;
}

void Chk_CCompressor::m_fn_vPatchWord(std::size_t _uiOffset, DWORD _uiWord)
{
    if (m_bFailed)
        return;
    BYTE acWord[4];
    Plat_fnWriteU32(acWord, _uiWord);
    // A word may straddle two segments.
    for (std::size_t i = 0; i < sizeof acWord; ++i)
    {
        const std::size_t uiOffset = _uiOffset + i;
        SSegment* poSegment = uiOffset < m_uiPlainSize ? m_apoSegments[uiOffset / SEGMENT_SIZE].get() : nullptr;
        if (!VZ_CHECK(poSegment != nullptr && !poSegment->m_bQueued, "chunk size patched after its bytes were deflated"))
        {
            m_bFailed = true;
            return;
        }
        poSegment->m_pPlain[uiOffset % SEGMENT_SIZE] = acWord[i];
    }
}

void Chk_CCompressor::m_fn_vRelease(const std::vector<std::size_t>& _auiPending)
{
    if (m_bFailed)
        return;
    const std::size_t uiWhole = m_fn_uiGetWholeSegments();
    for (std::size_t k = m_uiFirstHeld; k < uiWhole; ++k)
    {
        SSegment& roSegment = *m_apoSegments[k];
        if (roSegment.m_bQueued)
            continue;
        const std::size_t uiBegin = k * SEGMENT_SIZE;
        const std::size_t uiEnd = uiBegin + SEGMENT_SIZE;
        const bool bPending = std::any_of(_auiPending.begin(), _auiPending.end(), [&](std::size_t _uiWord) {
            return _uiWord < uiEnd && _uiWord + 4 > uiBegin;
        });
        if (!bPending)
            m_fn_vQueue(roSegment);
    }
    while (m_uiFirstHeld < uiWhole && m_apoSegments[m_uiFirstHeld]->m_bQueued)
        ++m_uiFirstHeld;
}

void Chk_CCompressor::m_fn_vQueue(SSegment& _roSegment)
{
    _roSegment.m_bQueued = true;
    {
        const std::lock_guard<std::mutex> oLock(m_oMutex);
        // A worker more while the work outnumbers the idle ones; none can be started is no
        // fault: the writer then deflates every segment itself.
        if (m_apoQueue.size() >= m_uiIdleWorkers && m_aoWorkers.size() < fnWorkerCount())
        {
            try
            {
                m_aoWorkers.emplace_back([this] { m_fn_vWorkerLoop(); });
            }
            catch (const std::system_error&)
            {
            }
        }
        if (m_apoQueue.size() < m_aoWorkers.size())
        {
            m_apoQueue.push_back(&_roSegment);
            m_oWork.notify_one();
            return;
        }
    }
    // Every worker has a segment waiting: the writer deflates this one itself rather than run
    // ahead, so that only a few segments are ever held in memory.
    s_fn_vDeflate(_roSegment);
    const std::lock_guard<std::mutex> oLock(m_oMutex);
    _roSegment.m_bDone = true;
}

void Chk_CCompressor::m_fn_vWorkerLoop()
{
    std::unique_lock<std::mutex> oLock(m_oMutex);
    for (;;)
    {
        ++m_uiIdleWorkers;
        m_oWork.wait(oLock, [this] { return m_bStopping || !m_apoQueue.empty(); });
        --m_uiIdleWorkers;
        if (m_bStopping)
            return;
        SSegment* poSegment = m_apoQueue.back();
        m_apoQueue.pop_back();
        oLock.unlock();
        s_fn_vDeflate(*poSegment);
        oLock.lock();
        poSegment->m_bDone = true;
        m_oDone.notify_all();
    }
}

void Chk_CCompressor::s_fn_vDeflate(SSegment& _roSegment)
{
    std::unique_ptr<BYTE[]> pLevel = fnLevelPool().m_fn_pTake();
    std::unique_ptr<BYTE[]> pScratch = fnScratchPool().m_fn_pTake();
    const std::uint32_t uiBound = static_cast<std::uint32_t>(fnDeflateBound(_roSegment.m_uiPlainSize));
    int iResult = ISAL_INVALID_OPERATION;
    isal_zstream oStream;
    if (pLevel != nullptr && pScratch != nullptr)
    {
        _roSegment.m_uiAdler = isal_adler32(1, _roSegment.m_pPlain.get(), _roSegment.m_uiPlainSize);
        isal_deflate_stateless_init(&oStream);
        oStream.level = g_iLevel;
        oStream.level_buf = pLevel.get();
        oStream.level_buf_size = static_cast<std::uint32_t>(ISAL_DEF_LVL1_DEFAULT);
        oStream.gzip_flag = IGZIP_DEFLATE;
        oStream.next_in = _roSegment.m_pPlain.get();
        oStream.avail_in = static_cast<std::uint32_t>(_roSegment.m_uiPlainSize);
        oStream.next_out = pScratch.get();
        oStream.avail_out = uiBound;
        // The last segment ends the stream; the others end byte-aligned on a non-final block.
        oStream.end_of_stream = _roSegment.m_bLast ? 1 : 0;
        oStream.flush = _roSegment.m_bLast ? NO_FLUSH : FULL_FLUSH;
        iResult = isal_deflate_stateless(&oStream);
    }
    _roSegment.m_bFailed = iResult != COMP_OK || oStream.avail_in != 0;
    // The deflated bytes move to blocks sized to them: the scratch buffer serves the next one.
    for (std::size_t uiDone = 0; !_roSegment.m_bFailed && uiDone < oStream.total_out; uiDone += OUTPUT_BLOCK_SIZE)
    {
        std::unique_ptr<BYTE[]> pBlock = fnOutputPool().m_fn_pTake();
        if (pBlock == nullptr)
        {
            _roSegment.m_bFailed = true;
            break;
        }
        std::memcpy(pBlock.get(), pScratch.get() + uiDone, std::min<std::size_t>(OUTPUT_BLOCK_SIZE, oStream.total_out - uiDone));
        _roSegment.m_apDeflated.push_back(std::move(pBlock));
    }
    if (!_roSegment.m_bFailed)
        _roSegment.m_uiDeflated = oStream.total_out;
    fnLevelPool().m_fn_vGive(std::move(pLevel));
    fnScratchPool().m_fn_vGive(std::move(pScratch));
    fnPlainPool().m_fn_vGive(std::move(_roSegment.m_pPlain));
}

bool Chk_CCompressor::m_fn_bFinish()
{
    if (m_bFailed)
        return false;
    // The stream ends with the last segment; when that one is already queued as a middle one
    // (the file ends on a segment's end), an empty last segment ends it.
    if ((m_apoSegments.empty() || m_apoSegments.back()->m_bQueued) && !m_fn_bNewSegment())
        return false;
    SSegment& roLast = *m_apoSegments.back();
    roLast.m_bLast = true;
    for (std::size_t k = m_uiFirstHeld; k + 1 < m_apoSegments.size(); ++k)
        if (!m_apoSegments[k]->m_bQueued)
            m_fn_vQueue(*m_apoSegments[k]);
    roLast.m_bQueued = true;
    s_fn_vDeflate(roLast);
    roLast.m_bDone = true;

    // The writer takes its share of what is still queued rather than wait for it.
    for (;;)
    {
        SSegment* poSegment = nullptr;
        {
            const std::lock_guard<std::mutex> oLock(m_oMutex);
            if (m_apoQueue.empty())
                break;
            poSegment = m_apoQueue.back();
            m_apoQueue.pop_back();
        }
        s_fn_vDeflate(*poSegment);
        const std::lock_guard<std::mutex> oLock(m_oMutex);
        poSegment->m_bDone = true;
    }
    {
        std::unique_lock<std::mutex> oLock(m_oMutex);
        m_oDone.wait(oLock, [this] {
            return std::all_of(m_apoSegments.begin(), m_apoSegments.end(),
                               [](const std::unique_ptr<SSegment>& _rpoSegment) { return _rpoSegment->m_bDone; });
        });
    }

    uLong uiAdler = 1;
    for (const std::unique_ptr<SSegment>& rpoSegment : m_apoSegments)
    {
        if (rpoSegment->m_bFailed)
            m_bFailed = true;
        uiAdler = adler32_combine(uiAdler, rpoSegment->m_uiAdler, static_cast<z_off_t>(rpoSegment->m_uiPlainSize));
    }
    // The trailer is the Adler-32 of the whole plain file, most significant byte first.
    const std::uint32_t uiSum = static_cast<std::uint32_t>(uiAdler);
    m_acTrailer[0] = static_cast<BYTE>(uiSum >> 24);
    m_acTrailer[1] = static_cast<BYTE>(uiSum >> 16);
    m_acTrailer[2] = static_cast<BYTE>(uiSum >> 8);
    m_acTrailer[3] = static_cast<BYTE>(uiSum);
    return !m_bFailed;
}

std::size_t Chk_CCompressor::m_fn_uiGetStreamSize() const
{
    std::size_t uiSize = sizeof m_acHeader + sizeof m_acTrailer;
    for (const std::unique_ptr<SSegment>& rpoSegment : m_apoSegments)
        uiSize += rpoSegment->m_uiDeflated;
    return uiSize;
}

void Chk_CCompressor::m_fn_vCopyStream(BYTE* _pOut) const
{
    m_fn_bWriteStream([&](const void* _pData, std::size_t _uiSize) {
        if (_uiSize > 0)
            std::memcpy(_pOut, _pData, _uiSize);
        _pOut += _uiSize;
        return true;
    });
}
