// Tells a sound file's format from its first bytes and opens the decoder that reads it.
#include "devices/audio/SoundDecoder.h"

#include "core/basic/Assert.h"
#include "devices/audio/SoundError.h"

#include <cstring>
#include <string>

std::int64_t Plat_CSoundDecoder::m_fn_iGetLinkStart(int) const { return 0; }

std::int64_t Plat_CSoundDecoder::m_fn_iGetLinkLength(int) const { return m_fn_iGetLength(); }

namespace {

// The length of an MPEG audio frame whose header starts at _pData, or 0 when the four bytes
// are no valid header (layers I to III, MPEG 1, 2 and 2.5).
int fnMpegFrameLength(const std::uint8_t* _pData)
{
    if (_pData[0] != 0xFF || (_pData[1] & 0xE0) != 0xE0)
        return 0;
    const int iVersion = (_pData[1] >> 3) & 3; // 0: 2.5, 2: 2, 3: 1
    const int iLayer = (_pData[1] >> 1) & 3;   // 1: III, 2: II, 3: I
    const int iBitrateIndex = (_pData[2] >> 4) & 15;
    const int iRateIndex = (_pData[2] >> 2) & 3;
    const int iPadding = (_pData[2] >> 1) & 1;
    if (iVersion == 1 || iLayer == 0 || iBitrateIndex == 0 || iBitrateIndex == 15 || iRateIndex == 3)
        return 0;
    static const int s_aaiBitrates[2][3][16] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
    static const int s_aiRates[3] = {44100, 48000, 32000};
    const int iMpeg1 = iVersion == 3 ? 1 : 0;
    const int iLayerNumber = 4 - iLayer; // 1, 2 or 3
    const int iBitrate = s_aaiBitrates[iMpeg1 ? 0 : 1][iLayerNumber - 1][iBitrateIndex] * 1000;
    const int iRate = s_aiRates[iRateIndex] >> (iVersion == 3 ? 0 : (iVersion == 2 ? 1 : 2));
    if (iLayerNumber == 1)
        return (12 * iBitrate / iRate + iPadding) * 4;
    if (iLayerNumber == 3 && !iMpeg1)
        return 72 * iBitrate / iRate + iPadding;
    return 144 * iBitrate / iRate + iPadding;
}

} // namespace

Plat_ESoundFileFormat Plat_fnSniffSoundFile(const std::uint8_t* _pData, std::size_t _uiSize)
{
    if (_uiSize >= 12 && std::memcmp(_pData, "RIFF", 4) == 0 && std::memcmp(_pData + 8, "WAVE", 4) == 0)
        return Plat_eSoundFile_Wav;
    if (_uiSize >= 4 && std::memcmp(_pData, "OggS", 4) == 0)
        return Plat_eSoundFile_OggVorbis;
    if (_uiSize >= 10 && std::memcmp(_pData, "ID3", 3) == 0)
        return Plat_eSoundFile_Mp3;
    // A bare MPEG stream: a frame header, and a second one where the first frame ends (or the
    // end of the file there), so that a text or a random file is not taken for one.
    if (_uiSize >= 4)
    {
        const int iLength = fnMpegFrameLength(_pData);
        if (iLength > 0)
        {
            const std::size_t uiNext = static_cast<std::size_t>(iLength);
            if (uiNext == _uiSize || (uiNext + 4 <= _uiSize && fnMpegFrameLength(_pData + uiNext) > 0))
                return Plat_eSoundFile_Mp3;
        }
    }
    return Plat_eSoundFile_Unknown;
}

std::unique_ptr<Plat_CSoundDecoder> Plat_fnOpenSoundDecoder(const Plat_tdSoundImage& _poImage, const char* _szName,
                                                            int* _piError)
{
    switch (Plat_fnSniffSoundFile(_poImage->data(), _poImage->size()))
    {
    case Plat_eSoundFile_Wav:
        return Plat_fnOpenWavDecoder(_poImage, _szName, _piError);
    case Plat_eSoundFile_OggVorbis:
        return Plat_fnOpenOggVorbisDecoder(_poImage, _szName, _piError);
    case Plat_eSoundFile_Mp3:
        return Plat_fnOpenMp3Decoder(_poImage, _szName, _piError);
    case Plat_eSoundFile_Unknown:
        break;
    }
    const std::string strMessage = std::string("Sound : unknown file format (") + _szName + ")";
    VZ_REPORT("known sound format", strMessage.c_str());
    *_piError = Plat_eSoundError_FileFormat;
    return nullptr;
}
