// The test sounds and their measures; the encoders are the reference libraries, so the files are
// what any encoder of the format would write.
#include "devices/audio/testkit/SoundTestkit.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>

namespace {

// Synthesises test sounds as interleaved 16-bit PCM, encodes them in memory as WAV, Ogg Vorbis or
// MP3, and measures PCM frames. The generators get a zeroed buffer of the right size from
// fnMakePcm and fill it frame by frame. The encoders take such a PCM and return a whole file image
// as bytes, which SoundTestkit_fnWriteFile can put on disk. The measures read raw interleaved
// frames, so they work on rendered memory as well as on a generated sound. The functions share no
// state of their own.
Plat_SSoundPcm fnMakePcm(double _dSeconds, int _iRate, int _iChannels)
{
    Plat_SSoundPcm oPcm;
    oPcm.m_iRate = _iRate;
    oPcm.m_iChannels = _iChannels;
    // Seconds are rounded to whole frames before the channels are multiplied in, so the buffer
    // never ends in a partial frame: 0.5 s at 44100 Hz in stereo is 22050 frames, or 44100
    // samples. The resize also zeroes them, which is all that SoundTestkit_fnSilence relies on.
    oPcm.m_asSamples.resize(static_cast<std::size_t>(std::llround(_dSeconds * _iRate)) * _iChannels);
    return oPcm;
}

// Little-endian whatever the host's byte order, as RIFF wants: 0x1234 goes out as 34 12. Bits
// above the low 16 are dropped.
void fnPutU16(std::vector<std::uint8_t>& _rauiOut, unsigned _uiValue)
{
    _rauiOut.push_back(static_cast<std::uint8_t>(_uiValue & 0xFF));
    _rauiOut.push_back(static_cast<std::uint8_t>((_uiValue >> 8) & 0xFF));
}

// Low half first, so the four bytes are little-endian too: 0x12345678 becomes 78 56 34 12.
void fnPutU32(std::vector<std::uint8_t>& _rauiOut, std::uint32_t _uiValue)
{
    fnPutU16(_rauiOut, _uiValue & 0xFFFF);
    fnPutU16(_rauiOut, _uiValue >> 16);
}

// Reads exactly four characters, so a shorter tag must be padded, as "fmt " is with its space.
void fnPutTag(std::vector<std::uint8_t>& _rauiOut, const char* _szTag)
{
    for (int i = 0; i < 4; ++i)
        _rauiOut.push_back(static_cast<std::uint8_t>(_szTag[i]));
}

// The page only points into memory the stream owns and will reuse, so header and body are copied
// out before the next page is asked for.
void fnAppendPages(std::vector<std::uint8_t>& _rauiOut, const ogg_page& _roPage)
{
    _rauiOut.insert(_rauiOut.end(), _roPage.header, _roPage.header + _roPage.header_len);
    _rauiOut.insert(_rauiOut.end(), _roPage.body, _roPage.body + _roPage.body_len);
}

// One link of a chained Ogg Vorbis file, appended to _rauiOut.
void fnEncodeOggLink(std::vector<std::uint8_t>& _rauiOut, const Plat_SSoundPcm& _roPcm, float _fQuality, int _iSerial)
{
    vorbis_info oInfo;
    vorbis_info_init(&oInfo);
    vorbis_encode_init_vbr(&oInfo, _roPcm.m_iChannels, _roPcm.m_iRate, _fQuality);
    vorbis_comment oComment;
    vorbis_comment_init(&oComment);
    vorbis_dsp_state oDsp;
    vorbis_analysis_init(&oDsp, &oInfo);
    vorbis_block oBlock;
    vorbis_block_init(&oDsp, &oBlock);
    ogg_stream_state oStream;
    ogg_stream_init(&oStream, _iSerial);

    ogg_packet oHeader, oCommentPacket, oCodePacket;
    // A decoder cannot set itself up without these three header packets, in this order, so each
    // link carries its own set.
    vorbis_analysis_headerout(&oDsp, &oComment, &oHeader, &oCommentPacket, &oCodePacket);
    ogg_stream_packetin(&oStream, &oHeader);
    ogg_stream_packetin(&oStream, &oCommentPacket);
    ogg_stream_packetin(&oStream, &oCodePacket);
    ogg_page oPage;
    // Flushed rather than paged out, so that the headers end their page and the first audio packet
    // starts a fresh one, as Ogg Vorbis requires.
    while (ogg_stream_flush(&oStream, &oPage) != 0)
        fnAppendPages(_rauiOut, oPage);

    const std::int64_t iFrames = _roPcm.m_fn_iGetFrames();
    constexpr std::int64_t iBlockFrames = 1024;
    for (std::int64_t iAt = 0;; iAt += iBlockFrames)
    {
        // 2500 frames go in as 1024, 1024 and 452; the next pass has 2500 - 3072 left, which the
        // max turns into 0, and that pass closes the link. An empty PCM gets there on the first
        // pass.
        const int iCount = static_cast<int>(std::max<std::int64_t>(0, std::min(iBlockFrames, iFrames - iAt)));
        if (iCount > 0)
        {
            // The encoder takes one float array per channel, so the interleaved samples are split
            // up and scaled to -1..1.
            float** ppfBuffer = vorbis_analysis_buffer(&oDsp, iCount);
            for (int i = 0; i < iCount; ++i)
                for (int c = 0; c < _roPcm.m_iChannels; ++c)
                    ppfBuffer[c][i] = _roPcm.m_asSamples[(iAt + i) * _roPcm.m_iChannels + c] / 32768.0f;
        }
        vorbis_analysis_wrote(&oDsp, iCount); // 0 marks the end of the link
        // One write may complete no block or several, so everything ready is drained: blocks, then
        // their packets, then the pages these fill. The write of 0 releases the last blocks, which
        // is why the loop is left only after this drain.
        while (vorbis_analysis_blockout(&oDsp, &oBlock) == 1)
        {
            vorbis_analysis(&oBlock, nullptr);
            vorbis_bitrate_addblock(&oBlock);
            ogg_packet oPacket;
            while (vorbis_bitrate_flushpacket(&oDsp, &oPacket))
            {
                ogg_stream_packetin(&oStream, &oPacket);
                while (ogg_stream_pageout(&oStream, &oPage) != 0)
                    fnAppendPages(_rauiOut, oPage);
            }
        }
        if (iCount <= 0)
            break;
    }
    // Pushes out what is still waiting in a partly filled page.
    while (ogg_stream_flush(&oStream, &oPage) != 0)
        fnAppendPages(_rauiOut, oPage);

    // Released in the reverse order of their setup, since the block refers to the DSP state and
    // the DSP state to the info.
    ogg_stream_clear(&oStream);
    vorbis_block_clear(&oBlock);
    vorbis_dsp_clear(&oDsp);
    vorbis_comment_clear(&oComment);
    vorbis_info_clear(&oInfo);
}

} // namespace

// Each sample is computed from its index instead of by adding up phase steps, so no error builds
// up over a long tone. The wave starts at 0; an amplitude up to 1 stays within 16 bits.
Plat_SSoundPcm SoundTestkit_fnTone(double _dFrequency, double _dSeconds, int _iRate, int _iChannels, double _dAmplitude)
{
    Plat_SSoundPcm oPcm = fnMakePcm(_dSeconds, _iRate, _iChannels);
    const std::int64_t iFrames = oPcm.m_fn_iGetFrames();
    for (std::int64_t i = 0; i < iFrames; ++i)
    {
        const double dValue = _dAmplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * _dFrequency * i / _iRate);
        for (int c = 0; c < _iChannels; ++c)
            oPcm.m_asSamples[i * _iChannels + c] = static_cast<std::int16_t>(std::lround(dValue));
    }
    return oPcm;
}

Plat_SSoundPcm SoundTestkit_fnSilence(double _dSeconds, int _iRate, int _iChannels)
{
    return fnMakePcm(_dSeconds, _iRate, _iChannels);
}

// From 100 to 300 Hz over 2 s the phase ends at 100 * 2 + 200 * 4 / 4 = 400 cycles, as a steady
// 200 Hz would give. The duration is a divisor, but 0 s makes no frames, so the loop never divides
// by it.
Plat_SSoundPcm SoundTestkit_fnSweep(double _dFrom, double _dTo, double _dSeconds, int _iRate, int _iChannels,
                                    double _dAmplitude)
{
    Plat_SSoundPcm oPcm = fnMakePcm(_dSeconds, _iRate, _iChannels);
    const std::int64_t iFrames = oPcm.m_fn_iGetFrames();
    // The phase is the integral of the frequency: f0 t + (f1 - f0) t² / (2 T).
    for (std::int64_t i = 0; i < iFrames; ++i)
    {
        const double dTime = static_cast<double>(i) / _iRate;
        const double dPhase = 2.0 * std::numbers::pi * (_dFrom * dTime + (_dTo - _dFrom) * dTime * dTime / (2.0 * _dSeconds));
        const double dValue = _dAmplitude * 32767.0 * std::sin(dPhase);
        for (int c = 0; c < _iChannels; ++c)
            oPcm.m_asSamples[i * _iChannels + c] = static_cast<std::int16_t>(std::lround(dValue));
    }
    return oPcm;
}

std::vector<std::uint8_t> SoundTestkit_fnWav(const Plat_SSoundPcm& _roPcm, int _iBits)
{
    // Any _iBits other than 8 is written as 16 bits, here and in the header.
    const std::uint32_t uiBytesPerSample = _iBits == 8 ? 1 : 2;
    const std::uint32_t uiDataBytes = static_cast<std::uint32_t>(_roPcm.m_asSamples.size()) * uiBytesPerSample;
    std::vector<std::uint8_t> auiOut;
    auiOut.reserve(44 + uiDataBytes + 1);
    fnPutTag(auiOut, "RIFF");
    // The RIFF size leaves out its own tag and size field, hence 36 and not 44, and counts the pad
    // byte that keeps the chunk even. Three mono 8-bit samples give a data size of 3, a RIFF size
    // of 40 and a file of 48 bytes.
    fnPutU32(auiOut, 36 + uiDataBytes + (uiDataBytes & 1));
    fnPutTag(auiOut, "WAVE");
    fnPutTag(auiOut, "fmt ");
    fnPutU32(auiOut, 16);
    fnPutU16(auiOut, 1); // PCM
    fnPutU16(auiOut, static_cast<unsigned>(_roPcm.m_iChannels));
    fnPutU32(auiOut, static_cast<std::uint32_t>(_roPcm.m_iRate));
    // Bytes per second, then bytes per frame: 16-bit stereo at 44100 Hz gives 176400 and 4.
    fnPutU32(auiOut, static_cast<std::uint32_t>(_roPcm.m_iRate) * _roPcm.m_iChannels * uiBytesPerSample);
    fnPutU16(auiOut, static_cast<unsigned>(_roPcm.m_iChannels) * uiBytesPerSample);
    fnPutU16(auiOut, static_cast<unsigned>(_iBits == 8 ? 8 : 16));
    fnPutTag(auiOut, "data");
    fnPutU32(auiOut, uiDataBytes);
    for (const std::int16_t sSample : _roPcm.m_asSamples)
    {
        // 8-bit WAV samples are unsigned with silence at 128: -32768 becomes 0, 0 becomes 128 and
        // 32767 becomes 255.
        if (_iBits == 8)
            auiOut.push_back(static_cast<std::uint8_t>((sSample >> 8) + 128));
        else
            fnPutU16(auiOut, static_cast<std::uint16_t>(sSample));
    }
    if (uiDataBytes & 1)
        auiOut.push_back(0);
    return auiOut;
}

std::vector<std::uint8_t> SoundTestkit_fnOggVorbis(const std::vector<Plat_SSoundPcm>& _aoLinks, float _fQuality)
{
    std::vector<std::uint8_t> auiOut;
    // Each link gets a serial of its own, because a reader tells chained streams apart by it. An
    // empty list gives an empty image.
    int iSerial = 0x5A17;
    for (const Plat_SSoundPcm& roLink : _aoLinks)
        fnEncodeOggLink(auiOut, roLink, _fQuality, iSerial++);
    return auiOut;
}

std::vector<std::uint8_t> SoundTestkit_fnMp3(const Plat_SSoundPcm& _roPcm, int _iKbps)
{
    lame_global_flags* pLame = lame_init();
    lame_set_num_channels(pLame, _roPcm.m_iChannels);
    lame_set_in_samplerate(pLame, _roPcm.m_iRate);
    // The same rate in and out keeps LAME from resampling to one it would choose for the bit rate.
    lame_set_out_samplerate(pLame, _roPcm.m_iRate);
    lame_set_brate(pLame, _iKbps);
    lame_set_mode(pLame, _roPcm.m_iChannels == 1 ? MONO : JOINT_STEREO);
    lame_set_quality(pLame, 5);
    lame_set_bWriteVbrTag(pLame, 1); // the tag frame that carries the encoder's delay and padding
    std::vector<std::uint8_t> auiOut;
    // Settings that LAME refuses end in an empty image, which callers can test for.
    if (lame_init_params(pLame) < 0)
    {
        lame_close(pLame);
        return auiOut;
    }
    const int iFrames = static_cast<int>(_roPcm.m_fn_iGetFrames());
    // Room for LAME's worst case of 1.25 bytes per frame plus 7200, with some more on top; the
    // same buffer later serves the flush and the tag.
    std::vector<unsigned char> aucBuffer(static_cast<std::size_t>(iFrames) * 5 / 4 + 7200 + 16384);
    int iBytes = 0;
    // Interleaved input is for stereo only; mono goes in as separate channels, with the same
    // samples given for both.
    if (_roPcm.m_iChannels == 2)
        iBytes = lame_encode_buffer_interleaved(pLame, const_cast<short*>(_roPcm.m_asSamples.data()), iFrames,
                                                aucBuffer.data(), static_cast<int>(aucBuffer.size()));
    else
        iBytes = lame_encode_buffer(pLame, _roPcm.m_asSamples.data(), _roPcm.m_asSamples.data(), iFrames,
                                    aucBuffer.data(), static_cast<int>(aucBuffer.size()));
    if (iBytes >= 0)
        auiOut.assign(aucBuffer.begin(), aucBuffer.begin() + iBytes);
    // LAME holds samples back until it can fill a frame. The flush encodes that rest and must come
    // before the tag is fetched, since the tag describes the finished stream.
    iBytes = lame_encode_flush(pLame, aucBuffer.data(), static_cast<int>(aucBuffer.size()));
    if (iBytes > 0)
        auiOut.insert(auiOut.end(), aucBuffer.begin(), aucBuffer.begin() + iBytes);
    // The tag frame written first was a placeholder: its final form goes in its place.
    const std::size_t uiTag = lame_get_lametag_frame(pLame, aucBuffer.data(), aucBuffer.size());
    // A size larger than the buffer would mean that nothing was copied into it, and one larger
    // than the image would write past its end.
    if (uiTag > 0 && uiTag <= auiOut.size())
        std::memcpy(auiOut.data(), aucBuffer.data(), uiTag);
    lame_close(pLame);
    return auiOut;
}

bool SoundTestkit_fnWriteFile(const std::string& _strPath, const std::vector<std::uint8_t>& _auiData)
{
    // A failed open leaves the stream in its failed state and the write does nothing, so the
    // result below covers both.
    std::ofstream oFile(_strPath, std::ios::binary | std::ios::trunc);
    oFile.write(reinterpret_cast<const char*>(_auiData.data()), static_cast<std::streamsize>(_auiData.size()));
    return static_cast<bool>(oFile);
}

double SoundTestkit_fnZeroCrossingFrequency(const std::int16_t* _psFrames, std::size_t _uiFrames, int _iChannels,
                                            int _iChannel, int _iRate)
{
    // Crossings are placed between samples by linear interpolation, so the count of periods
    // between the first and the last crossing gives the frequency to a fraction of a hertz.
    double dFirst = -1.0, dLast = -1.0;
    int iCrossings = 0;
    for (std::size_t i = 1; i < _uiFrames; ++i)
    {
        const double dBefore = _psFrames[(i - 1) * _iChannels + _iChannel];
        const double dAfter = _psFrames[i * _iChannels + _iChannel];
        if (dBefore < 0.0 && dAfter >= 0.0)
        {
            // The test above makes the divisor positive. From -100 at frame 0 to 300 at frame 1
            // the crossing lies at 0 + 100 / 400 = 0.25.
            const double dAt = static_cast<double>(i - 1) + (-dBefore) / (dAfter - dBefore);
            if (dFirst < 0.0)
                dFirst = dAt;
            dLast = dAt;
            ++iCrossings;
        }
    }
    if (iCrossings < 2 || dLast <= dFirst)
        return 0.0;
    // n crossings enclose n - 1 periods: 11 of them spread over 1000 frames at 44100 Hz give 10 *
    // 44100 / 1000 = 441 Hz.
    return (iCrossings - 1) * static_cast<double>(_iRate) / (dLast - dFirst);
}

double SoundTestkit_fnLevelDb(const std::int16_t* _psFrames, std::size_t _uiFrames, int _iChannels, int _iChannel)
{
    double dSum = 0.0;
    for (std::size_t i = 0; i < _uiFrames; ++i)
    {
        const double dValue = _psFrames[i * _iChannels + _iChannel] / 32768.0;
        dSum += dValue * dValue;
    }
    // The logarithm of 0 is minus infinity, so silence and an empty range get a finite floor.
    if (_uiFrames == 0 || dSum <= 0.0)
        return -200.0;
    // The factor is 10 and not 20 because the mean square is taken without its root. A sine at
    // half of full scale has a mean square of 0.125, about -9 dB.
    return 10.0 * std::log10(dSum / static_cast<double>(_uiFrames));
}
