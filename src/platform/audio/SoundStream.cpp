// A stream's sequence: its links in the order of its sentence, its loop, and the map from the
// frames a play has heard back to positions in the sequence.
#include "platform/audio/SoundStream.h"

#include "platform/audio/SoundMode.h"

#include <algorithm>

// Plays a decoder's links as one continuous sequence of segments, with positions counted in frames
// from 0 to m_iLength. The stream starts with the whole file as its single segment; a sentence
// replaces the segments and restarts it. Reading walks the segments, seeking the decoder at each
// boundary and back to the loop start in looping modes. Wherever the position stops advancing in
// step with the frames read, a jump is recorded, and m_fn_iPositionOfPlayed uses those jumps to
// turn frames heard into a position.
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
    // Built aside, so a link out of range leaves the current sequence as it was.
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
    // The old loop points counted frames of the old sequence; -1 stands for its end.
    m_iLoopStart = 0;
    m_iLoopEnd = -1;
    m_fn_vRestart();
    return true;
}

bool Plat_CSoundStream::m_fn_bSetLoopPoints(std::int64_t _iStart, std::int64_t _iEnd)
{
    // The end is the last frame played, so it must lie below the length.
    if (_iStart < 0 || _iEnd < _iStart || _iEnd >= m_iLength)
        return false;
    m_iLoopStart = _iStart;
    m_iLoopEnd = _iEnd;
    return true;
}

std::int64_t Plat_CSoundStream::fnLoopEndExclusive() const
{
    // Turns the inclusive end into a limit: points 100 and 199 give 200, a loop of 100 frames.
    return m_iLoopEnd < 0 ? m_iLength : std::min(m_iLoopEnd + 1, m_iLength);
}

void Plat_CSoundStream::m_fn_vRestart()
{
    m_iRead = 0;
    // This first entry keeps the list from being empty, which m_fn_iPositionOfPlayed relies on.
    m_aoJumps.assign(1, SJump{0, 0});
    m_bAtEnd = !fnSeekSequence(0) || m_iLength <= 0;
}

bool Plat_CSoundStream::fnSeekSequence(std::int64_t _iPosition)
{
    std::int64_t iSegmentStart = 0;
    for (std::size_t i = 0; i < m_aoSegments.size(); ++i)
    {
        const SSegment& roSegment = m_aoSegments[i];
        // A position on a boundary belongs to the next segment, and empty segments are passed
        // over. With segments of 100 and 50 frames, position 120 is frame 20 of the second.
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
    int iDone = 0;
    // The frames read when the loop last started again: a loop that gives nothing ends the stream.
    std::int64_t iReadAtLoop = -1;
    while (iDone < _iFrames && !m_bAtEnd)
    {
        const std::int64_t iLimit = bLoops ? fnLoopEndExclusive() : m_iLength;
        if (m_iPosition >= iLimit || m_uiSegment >= m_aoSegments.size())
        {
            // Reaching the limit again with no frame read since the last jump would repeat
            // forever, so it ends the stream.
            if (!bLoops || iReadAtLoop == m_iRead || !fnSeekSequence(m_iLoopStart))
            {
                m_bAtEnd = true;
                break;
            }
            iReadAtLoop = m_iRead;
            // With 200 frames read and a loop start of 100 this stores {200, 100}, so frame 250
            // heard maps to position 150.
            m_aoJumps.push_back({m_iRead, m_iPosition});
            continue;
        }
        std::int64_t iSegmentEnd = 0;
        for (std::size_t i = 0; i <= m_uiSegment; ++i)
            iSegmentEnd += m_aoSegments[i].m_iLength;
        // The smallest of the room left, the loop limit and the segment's end, so one read never
        // crosses a boundary.
        const int iWanted =
            static_cast<int>(std::min<std::int64_t>({_iFrames - iDone, iLimit - m_iPosition, iSegmentEnd - m_iPosition}));
        const int iGot = fnReadDecoder(_psOut + static_cast<std::ptrdiff_t>(iDone) * m_iChannels, iWanted);
        iDone += iGot;
        m_iPosition += iGot;
        m_iRead += iGot;
        if (iGot < iWanted)
        {
            // Damaged data: the link ends where its frames stop.
            m_iPosition = iSegmentEnd;
            // The skipped frames were not heard, so the map needs a new start here.
            m_aoJumps.push_back({m_iRead, m_iPosition});
        }
        // The next link may lie anywhere in the file, so the decoder is moved even when the loop
        // ends here too.
        if (m_iPosition == iSegmentEnd && m_iPosition < m_iLength && !fnSeekSequence(m_iPosition))
            m_bAtEnd = true; // a decoder that cannot reach the next link ends the stream
    }
    // The end is known as soon as the last frame is read, not at the next read only.
    if (!bLoops && m_iPosition >= m_iLength)
        m_bAtEnd = true;
    return iDone;
}

std::int64_t Plat_CSoundStream::m_fn_iPositionOfPlayed(std::int64_t _iPlayed)
{
    // Drops jumps already passed for good, so the played count must not go backwards between
    // calls.
    while (m_aoJumps.size() > 1 && m_aoJumps[1].m_iRead <= _iPlayed)
        m_aoJumps.pop_front();
    const SJump& roJump = m_aoJumps.front();
    return std::min(m_iLength, roJump.m_iPosition + std::max<std::int64_t>(0, _iPlayed - roJump.m_iRead));
}
