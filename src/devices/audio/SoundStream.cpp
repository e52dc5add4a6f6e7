// A stream's sequence: its links in the order of its sentence, its loop, and the map from the
// frames a play has heard back to positions in the sequence.
#include "devices/audio/SoundStream.h"

#include "devices/audio/SoundMode.h"

#include <algorithm>

namespace {

constexpr std::size_t SOUND_STREAM_MAX_JUMPS = 4096;
// A loop up to this length plays from memory once it has been read: seeking a compressed file
// back to the loop's start at every turn would cost more than decoding the loop.
constexpr std::int64_t SOUND_STREAM_LOOP_CACHE_FRAMES = 1 << 18;

} // namespace

Plat_CSoundStream::Plat_CSoundStream(std::unique_ptr<Plat_CSoundDecoder> _poDecoder, unsigned _uiMode, int _iBufferMs,
                                     std::uint64_t _uiSerial)
    : m_poDecoder(std::move(_poDecoder)), m_uiMode(_uiMode), m_iBufferMs(_iBufferMs), m_uiSerial(_uiSerial),
      m_iChannels((_uiMode & PLAT_SOUND_MONO) ? 1 : m_poDecoder->m_fn_iGetChannels())
{
    m_aoSegments.push_back({0, m_poDecoder->m_fn_iGetLength()});
    m_iLength = m_poDecoder->m_fn_iGetLength();
    m_fn_vRestart();
}

std::int64_t Plat_CSoundStream::m_fn_iGetLength() const { return m_iLength; }

std::int64_t Plat_CSoundStream::m_fn_iGetLengthMs() const { return m_iLength * 1000 / m_fn_iGetRate(); }

bool Plat_CSoundStream::m_fn_bSetSentence(const int* _piLinks, int _iCount)
{
    if (!_piLinks || _iCount <= 0)
        return false;
    std::vector<SSegment> aoSegments;
    std::int64_t iLength = 0;
    for (int i = 0; i < _iCount; ++i)
    {
        const int iLink = _piLinks[i];
        if (iLink < 0 || iLink >= m_poDecoder->m_fn_iGetNumLinks())
            return false;
        aoSegments.push_back({m_poDecoder->m_fn_iGetLinkStart(iLink), m_poDecoder->m_fn_iGetLinkLength(iLink)});
        iLength += aoSegments.back().m_iLength;
    }
    m_aoSegments = std::move(aoSegments);
    m_iLength = iLength;
    m_iLoopStart = 0;
    m_iLoopEnd = -1;
    m_asLoop.clear();
    // The next frames read are the sentence's first; a play under way hears them once what it
    // has queued has sounded, and its time follows.
    m_bDecoderBehind = false;
    m_bAtEnd = !fnSeekSequence(0) || m_iLength <= 0;
    fnRecordJump();
    return true;
}

bool Plat_CSoundStream::m_fn_bSetLoopPoints(std::int64_t _iStart, std::int64_t _iEnd)
{
    if (_iStart < 0 || _iEnd < _iStart || _iEnd >= m_iLength)
        return false;
    m_iLoopStart = _iStart;
    m_iLoopEnd = _iEnd;
    m_asLoop.clear();
    return true;
}

std::int64_t Plat_CSoundStream::fnLoopEndExclusive() const
{
    return m_iLoopEnd < 0 ? m_iLength : std::min(m_iLoopEnd + 1, m_iLength);
}

void Plat_CSoundStream::m_fn_vRestart()
{
    m_iRead = 0;
    m_aoJumps.assign(1, SJump{0, 0});
    m_bDecoderBehind = false;
    m_bAtEnd = !fnSeekSequence(0) || m_iLength <= 0;
}

bool Plat_CSoundStream::fnSeekSequence(std::int64_t _iPosition)
{
    std::int64_t iSegmentStart = 0;
    for (std::size_t i = 0; i < m_aoSegments.size(); ++i)
    {
        const SSegment& roSegment = m_aoSegments[i];
        if (_iPosition < iSegmentStart + roSegment.m_iLength)
        {
            m_uiSegment = i;
            m_iPosition = _iPosition;
            return m_poDecoder->m_fn_bSeek(roSegment.m_iFileStart + (_iPosition - iSegmentStart));
        }
        iSegmentStart += roSegment.m_iLength;
    }
    m_uiSegment = m_aoSegments.size();
    m_iPosition = m_iLength;
    return _iPosition == m_iLength;
}

int Plat_CSoundStream::fnReadDecoder(std::int16_t* _psOut, int _iFrames)
{
    const int iSourceChannels = m_poDecoder->m_fn_iGetChannels();
    if (iSourceChannels == m_iChannels)
        return m_poDecoder->m_fn_iRead(_psOut, _iFrames);
    // Down-mixed to mono: the mean of the two channels.
    m_asScratch.resize(static_cast<std::size_t>(_iFrames) * iSourceChannels);
    const int iFrames = m_poDecoder->m_fn_iRead(m_asScratch.data(), _iFrames);
    for (int i = 0; i < iFrames; ++i)
        _psOut[i] = static_cast<std::int16_t>((m_asScratch[2 * i] + m_asScratch[2 * i + 1]) / 2);
    return iFrames;
}

int Plat_CSoundStream::m_fn_iRead(std::int16_t* _psOut, int _iFrames)
{
    const bool bLoops = Plat_fnSoundModeLoops(m_uiMode);
    const std::int64_t iLoopEnd = fnLoopEndExclusive();
    const std::int64_t iLoopFrames = iLoopEnd - m_iLoopStart;
    const bool bCacheLoop = bLoops && iLoopFrames > 0 && iLoopFrames <= SOUND_STREAM_LOOP_CACHE_FRAMES;
    const bool bLoopCached = bCacheLoop && static_cast<std::int64_t>(m_asLoop.size()) == iLoopFrames * m_iChannels;
    int iDone = 0;
    // The frames read when the loop last started again: a loop that gives nothing ends the stream.
    std::int64_t iReadAtLoop = -1;
    while (iDone < _iFrames && !m_bAtEnd)
    {
        const std::int64_t iLimit = bLoops ? iLoopEnd : m_iLength;
        if (m_iPosition >= iLimit || m_uiSegment >= m_aoSegments.size())
        {
            if (!bLoops || iReadAtLoop == m_iRead)
            {
                m_bAtEnd = true;
                break;
            }
            iReadAtLoop = m_iRead;
            if (bLoopCached)
            {
                // The loop plays from memory: the decoder is sought again only if it is needed.
                m_iPosition = m_iLoopStart;
                m_bDecoderBehind = true;
            }
            else if (!fnSeekSequence(m_iLoopStart))
            {
                m_bAtEnd = true;
                break;
            }
            fnRecordJump();
            continue;
        }
        std::int16_t* psOut = _psOut + static_cast<std::ptrdiff_t>(iDone) * m_iChannels;
        if (bLoopCached && m_iPosition >= m_iLoopStart)
        {
            const int iCount = static_cast<int>(std::min<std::int64_t>(_iFrames - iDone, iLoopEnd - m_iPosition));
            const auto itFrom = m_asLoop.begin() + (m_iPosition - m_iLoopStart) * m_iChannels;
            std::copy(itFrom, itFrom + static_cast<std::ptrdiff_t>(iCount) * m_iChannels, psOut);
            iDone += iCount;
            m_iPosition += iCount;
            m_iRead += iCount;
            continue;
        }
        if (m_bDecoderBehind)
        {
            m_bDecoderBehind = false;
            if (!fnSeekSequence(m_iPosition))
            {
                m_bAtEnd = true;
                break;
            }
        }
        std::int64_t iSegmentEnd = 0;
        for (std::size_t i = 0; i <= m_uiSegment; ++i)
            iSegmentEnd += m_aoSegments[i].m_iLength;
        const int iWanted =
            static_cast<int>(std::min<std::int64_t>({_iFrames - iDone, iLimit - m_iPosition, iSegmentEnd - m_iPosition}));
        const int iGot = fnReadDecoder(psOut, iWanted);
        if (bCacheLoop)
            fnKeepLoopFrames(psOut, iGot, iLoopEnd);
        iDone += iGot;
        m_iPosition += iGot;
        m_iRead += iGot;
        if (iGot < iWanted)
        {
            // Damaged data: the link ends where its frames stop.
            m_iPosition = iSegmentEnd;
            fnRecordJump();
            m_asLoop.clear(); // a loop with a hole is not kept
        }
        if (m_iPosition == iSegmentEnd && m_iPosition < m_iLength && !fnSeekSequence(m_iPosition))
            m_bAtEnd = true; // a decoder that cannot reach the next link ends the stream
    }
    // The end is known as soon as the last frame is read, not at the next read only.
    if (!bLoops && m_iPosition >= m_iLength)
        m_bAtEnd = true;
    return iDone;
}

void Plat_CSoundStream::fnKeepLoopFrames(const std::int16_t* _psFrames, int _iFrames, std::int64_t _iLoopEnd)
{
    // Only frames that continue what is kept, read in order from the loop's start.
    const std::int64_t iKeptEnd = m_iLoopStart + static_cast<std::int64_t>(m_asLoop.size()) / m_iChannels;
    const std::int64_t iFrom = std::max(m_iPosition, iKeptEnd);
    const std::int64_t iTo = std::min(m_iPosition + _iFrames, _iLoopEnd);
    if (iFrom != iKeptEnd || iTo <= iFrom)
        return;
    const std::int16_t* psFrom = _psFrames + (iFrom - m_iPosition) * m_iChannels;
    m_asLoop.insert(m_asLoop.end(), psFrom, psFrom + (iTo - iFrom) * m_iChannels);
}

void Plat_CSoundStream::fnRecordJump()
{
    // The output forgets the jumps a play has passed at each update; a loop of a few frames
    // could still pile them up between two updates, so the oldest go past a bound.
    if (m_aoJumps.size() >= SOUND_STREAM_MAX_JUMPS)
        m_aoJumps.pop_front();
    m_aoJumps.push_back({m_iRead, m_iPosition});
}

std::int64_t Plat_CSoundStream::m_fn_iPositionOfPlayed(std::int64_t _iPlayed)
{
    while (m_aoJumps.size() > 1 && m_aoJumps[1].m_iRead <= _iPlayed)
        m_aoJumps.pop_front();
    const SJump& roJump = m_aoJumps.front();
    return std::min(m_iLength, roJump.m_iPosition + std::max<std::int64_t>(0, _iPlayed - roJump.m_iRead));
}
