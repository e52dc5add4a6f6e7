// The WAV decoder: RIFF files of PCM, 8 or 16 bits, mono or stereo. Every chunk is checked
// against the file before it is read; a data chunk that announces more than the file holds is
// decoded as far as its frames are whole.
#include "devices/audio/SoundDecoder.h"

#include "core/basic/Assert.h"
#include "devices/audio/SoundError.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Turns a WAV image held in memory into a decoder that hands out 16-bit frames.
// Plat_fnOpenWavDecoder walks the chunks up to the data, taking the format from a chunk before it,
// and gives the decoder the offset and the number of whole frames. CWavDecoder then converts
// straight from the image at its own cursor, relying on the bounds the opener has settled. A file
// that cannot be used leaves through fnWavFault, which reports it, sets the error and yields a
// null decoder.
std::uint16_t fnReadU16(const std::uint8_t* _p) { return static_cast<std::uint16_t>(_p[0] | (_p[1] << 8)); }

// Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit. The bytes 10 B1 02 00 give 0x0002B110, which is 176400.
std::uint32_t fnReadU32(const std::uint8_t* _p)
{
    return static_cast<std::uint32_t>(_p[0]) | (static_cast<std::uint32_t>(_p[1]) << 8) |
           (static_cast<std::uint32_t>(_p[2]) << 16) | (static_cast<std::uint32_t>(_p[3]) << 24);
}

constexpr std::uint16_t WAV_FORMAT_PCM = 1;
constexpr std::uint16_t WAV_FORMAT_EXTENSIBLE = 0xFFFE;

class CWavDecoder : public Plat_CSoundDecoder
{
public:
    // The caller must make sure that _iFrames whole frames lie in the image from _uiDataAt on:
    // reading does not check the image's size again.
    CWavDecoder(Plat_tdSoundImage _poImage, std::size_t _uiDataAt, std::int64_t _iFrames, int _iRate, int _iChannels,
                int _iBytesPerSample)
        : m_poImage(std::move(_poImage)), m_uiDataAt(_uiDataAt), m_iFrames(_iFrames), m_iBytesPerSample(_iBytesPerSample)
    {
        m_iRate = _iRate;
        m_iChannels = _iChannels;
    }

    std::int64_t m_fn_iGetLength() const override { return m_iFrames; }

    bool m_fn_bSeek(std::int64_t _iFrame) override
    {
        // The end itself is a valid target; a read from there gives 0 frames.
        if (_iFrame < 0 || _iFrame > m_iFrames)
            return false;
        m_iCursor = _iFrame;
        return true;
    }

    int m_fn_iRead(std::int16_t* _psOut, int _iFrames) override
    {
        // Cut to what is left: with 1000 frames and the cursor at 900, a request for 256 gives 100
        // and the next one 0.
        const int iFrames = static_cast<int>(std::min<std::int64_t>(_iFrames, m_iFrames - m_iCursor));
        if (iFrames <= 0)
            return 0;
        const std::size_t uiFrameBytes = static_cast<std::size_t>(m_iBytesPerSample * m_iChannels);
        const std::uint8_t* pIn = m_poImage->data() + m_uiDataAt + static_cast<std::size_t>(m_iCursor) * uiFrameBytes;
        const int iSamples = iFrames * m_iChannels;
        // Both widths come out on the 16-bit scale: the byte 0 becomes -32768, 128 becomes 0 and
        // 255 becomes 32512.
        if (m_iBytesPerSample == 1)
            for (int i = 0; i < iSamples; ++i)
                _psOut[i] = static_cast<std::int16_t>((pIn[i] - 128) * 256); // 8-bit WAV is unsigned
        else
            for (int i = 0; i < iSamples; ++i)
                _psOut[i] = static_cast<std::int16_t>(fnReadU16(pIn + 2 * i));
        m_iCursor += iFrames;
        return iFrames;
    }

private:
    Plat_tdSoundImage m_poImage;
    std::size_t m_uiDataAt;
    std::int64_t m_iFrames;
    int m_iBytesPerSample;
    std::int64_t m_iCursor = 0;
};

// Returns null so that a failed check can report, set the error and leave in one statement.
// *_piError is written on failure only; a successful open leaves it as it was.
std::unique_ptr<Plat_CSoundDecoder> fnWavFault(const char* _szName, const char* _szWhat, int _iError, int* _piError)
{
    const std::string strMessage = std::string("Sound : ") + _szWhat + " (" + _szName + ")";
    VZ_REPORT("readable WAV file", strMessage.c_str());
    *_piError = _iError;
    return nullptr;
}

} // namespace

std::unique_ptr<Plat_CSoundDecoder> Plat_fnOpenWavDecoder(const Plat_tdSoundImage& _poImage, const char* _szName,
                                                          int* _piError)
{
    const std::uint8_t* pFile = _poImage->data();
    const std::size_t uiSize = _poImage->size();
    if (uiSize < 12 || std::memcmp(pFile, "RIFF", 4) != 0 || std::memcmp(pFile + 8, "WAVE", 4) != 0)
        return fnWavFault(_szName, "no RIFF WAVE header", Plat_eSoundError_FileFormat, _piError);

    // The RIFF size may overstate the file (a cut file): the chunks are walked within both.
    const std::size_t uiEnd = std::min<std::size_t>(uiSize, 8 + static_cast<std::size_t>(fnReadU32(pFile + 4)));
    bool bFormat = false;
    int iChannels = 0, iRate = 0, iBits = 0;
    // Goes on only while a whole 8-byte chunk header fits, which also keeps uiAvailable from
    // wrapping below zero. Chunks of other kinds are stepped over.
    for (std::size_t uiAt = 12; uiAt + 8 <= uiEnd;)
    {
        const std::uint8_t* pChunk = pFile + uiAt;
        const std::size_t uiChunkSize = fnReadU32(pChunk + 4);
        const std::size_t uiBody = uiAt + 8;
        const std::size_t uiAvailable = uiEnd - uiBody;
        if (std::memcmp(pChunk, "fmt ", 4) == 0)
        {
            if (uiChunkSize < 16 || uiAvailable < 16)
                return fnWavFault(_szName, "WAV format chunk cut short", Plat_eSoundError_FileBad, _piError);
            const std::uint16_t usTag = fnReadU16(pChunk + 8);
            iChannels = fnReadU16(pChunk + 10);
            // Clamped before the cast, so that a huge rate cannot turn negative; the range check
            // below then refuses it.
            iRate = static_cast<int>(std::min<std::uint32_t>(fnReadU32(pChunk + 12), 0x7FFFFFFF));
            iBits = fnReadU16(pChunk + 22);
            // An extensible header carries its sub-format's tag in the first two bytes of its GUID.
            const bool bExtensiblePcm = usTag == WAV_FORMAT_EXTENSIBLE && uiChunkSize >= 40 && uiAvailable >= 40 &&
                                        fnReadU16(pChunk + 8 + 24) == WAV_FORMAT_PCM;
            if (usTag != WAV_FORMAT_PCM && !bExtensiblePcm)
                return fnWavFault(_szName, "WAV file is not PCM", Plat_eSoundError_FileFormat, _piError);
            // These limits also keep uiFrameBytes between 1 and 4, so the division that counts the
            // frames never has a zero divisor.
            if ((iBits != 8 && iBits != 16) || (iChannels != 1 && iChannels != 2) || iRate < 1000 || iRate > 384000)
                return fnWavFault(_szName, "WAV format not supported (8 or 16 bits, mono or stereo)",
                                  Plat_eSoundError_FileFormat, _piError);
            bFormat = true;
        }
        else if (std::memcmp(pChunk, "data", 4) == 0)
        {
            if (!bFormat)
                return fnWavFault(_szName, "WAV data before its format", Plat_eSoundError_FileBad, _piError);
            // Worked out from the channels and bits; the header's own block size is not read.
            // 16-bit stereo gives 4 bytes, so 4098 bytes of data make 1024 frames and the last 2
            // bytes are left out.
            const std::size_t uiFrameBytes = static_cast<std::size_t>(iChannels * (iBits / 8));
            std::size_t uiBytes = uiChunkSize;
            if (uiBytes > uiAvailable)
            {
                const std::string strMessage = std::string("Sound : WAV data announces ") + std::to_string(uiChunkSize) +
                                               " bytes, the file holds " + std::to_string(uiAvailable) + " (" +
                                               _szName + ")";
                VZ_REPORT("uiChunkSize <= uiAvailable", strMessage.c_str());
                uiBytes = uiAvailable;
            }
            return std::make_unique<CWavDecoder>(_poImage, uiBody, static_cast<std::int64_t>(uiBytes / uiFrameBytes),
                                                 iRate, iChannels, iBits / 8);
        }
        // Chunks are padded to an even size.
        const std::size_t uiNext = uiBody + uiChunkSize + (uiChunkSize & 1);
        if (uiNext <= uiAt) // cannot happen with 64-bit sizes, kept as the loop's guarantee
            break;
        uiAt = uiNext;
    }
    return fnWavFault(_szName, bFormat ? "WAV file without data" : "WAV file without format",
                      Plat_eSoundError_FileBad, _piError);
}
