// A stream: a sound decoded piece by piece while it plays, on the main thread inside the
// output's update. It plays its file, or the sentence of links it was given (a chained Ogg file
// holds one link per word), in sequence coordinates: the frames of the sentence one after the
// other. Loop points are in these coordinates too. Owned by the output that opened it.
#pragma once

#include "devices/audio/SoundDecoder.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class Plat_CSoundStream;

// The end-of-stream and sync callbacks: the stream, a buffer and its length (null and 0 at the
// end of a stream), the caller's value. The answer is not used.
using Plat_tdfnSoundStreamCallback = bool (*)(Plat_CSoundStream* _poStream, void* _pBuffer, int _iLength,
                                              void* _pUserData);

// A callback with the caller's value it is called with.
struct Plat_SSoundStreamCallback
{
    Plat_tdfnSoundStreamCallback m_pfnCall = nullptr;
    void* m_pUserData = nullptr;
};

class Plat_CSoundStream
{
public:
    Plat_CSoundStream(std::unique_ptr<Plat_CSoundDecoder> _poDecoder, unsigned _uiMode, int _iBufferMs,
                      std::uint64_t _uiSerial);

    // The format of what Read gives: the decoder's rate, its channels or one when down-mixed.
    int m_fn_iGetRate() const { return m_poDecoder->m_fn_iGetRate(); }
    int m_fn_iGetChannels() const { return m_iChannels; }
    unsigned m_fn_uiGetMode() const { return m_uiMode; }
    int m_fn_iGetBufferMs() const { return m_iBufferMs; }
    std::uint64_t m_fn_uiGetSerial() const { return m_uiSerial; }
    int m_fn_iGetNumLinks() const { return m_poDecoder->m_fn_iGetNumLinks(); }

    // Frames of the sentence (of the whole file without one).
    std::int64_t m_fn_iGetLength() const;
    std::int64_t m_fn_iGetLengthMs() const;

    // Plays the links in this order, from their first; false for an empty list or a bad link.
    bool m_fn_bSetSentence(const int* _piLinks, int _iCount);
    // The loop range in frames of the sequence, both ends played; false for a bad range.
    bool m_fn_bSetLoopPoints(std::int64_t _iStart, std::int64_t _iEnd);

    // Rewinds to the start of the sequence for a new play.
    void m_fn_vRestart();
    // Reads up to _iFrames frames in the stream's format; fewer only at its end.
    int m_fn_iRead(std::int16_t* _psOut, int _iFrames);
    // True once every frame has been read and the stream does not loop.
    bool m_fn_bAtEnd() const { return m_bAtEnd; }
    // The position in the sequence of the frame a play reached after _iPlayed frames.
    std::int64_t m_fn_iPositionOfPlayed(std::int64_t _iPlayed);

    // The channel the stream plays on, -1 when it does not play.
    int m_iChannel = -1;
    Plat_SSoundStreamCallback m_oEnd;
    // Kept and never fired: the streams carry no sync points.
    Plat_SSoundStreamCallback m_oSync;

private:
    struct SSegment
    {
        std::int64_t m_iFileStart;
        std::int64_t m_iLength;
    };
    // Where the play jumped: after _iRead frames read, the sequence went on at _iPosition.
    struct SJump
    {
        std::int64_t m_iRead;
        std::int64_t m_iPosition;
    };

    std::int64_t fnLoopEndExclusive() const;
    bool fnSeekSequence(std::int64_t _iPosition);
    void fnRecordJump();
    void fnKeepLoopFrames(const std::int16_t* _psFrames, int _iFrames, std::int64_t _iLoopEnd);
    int fnReadDecoder(std::int16_t* _psOut, int _iFrames);

    std::unique_ptr<Plat_CSoundDecoder> m_poDecoder;
    unsigned m_uiMode;
    int m_iBufferMs;
    std::uint64_t m_uiSerial;
    int m_iChannels;
    std::vector<SSegment> m_aoSegments;
    std::int64_t m_iLength = 0;
    std::int64_t m_iLoopStart = 0;
    std::int64_t m_iLoopEnd = -1; // -1: the last frame
    // The read cursor: its segment, the position in the sequence, the frames read since the start.
    std::size_t m_uiSegment = 0;
    std::int64_t m_iPosition = 0;
    std::int64_t m_iRead = 0;
    bool m_bAtEnd = false;
    std::deque<SJump> m_aoJumps;
    // A short loop's frames, kept as they are first read, and whether the decoder's cursor has
    // been left behind by plays from them.
    std::vector<std::int16_t> m_asLoop;
    bool m_bDecoderBehind = false;
    std::vector<std::int16_t> m_asScratch;
};
