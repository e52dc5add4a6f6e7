// Decoders of the sound files the output plays: WAV (PCM, 8 or 16 bits), Ogg Vorbis and MP3.
// A decoder reads a file image held in memory and hands out interleaved 16-bit frames. The
// format is told by the contents, never by the file name. A file of several links (a chained
// Ogg file) numbers its frames across the links, one after the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A file image shared by the decoder and whoever loaded it.
using Plat_tdSoundImage = std::shared_ptr<const std::vector<std::uint8_t>>;

class Plat_CSoundDecoder
{
public:
    virtual ~Plat_CSoundDecoder() = default;

    int m_fn_iGetRate() const { return m_iRate; }
    int m_fn_iGetChannels() const { return m_iChannels; }

    // Frames of the whole file, every link. A damaged file may decode fewer.
    virtual std::int64_t m_fn_iGetLength() const = 0;
    virtual int m_fn_iGetNumLinks() const { return 1; }
    // The first frame of a link and its length, in the numbering of the whole file.
    virtual std::int64_t m_fn_iGetLinkStart(int _iLink) const;
    virtual std::int64_t m_fn_iGetLinkLength(int _iLink) const;

    // Moves the read cursor to a frame of the whole file; false when the decoder cannot.
    virtual bool m_fn_bSeek(std::int64_t _iFrame) = 0;
    // Reads up to _iFrames frames; fewer only at the end of the data or where the data is
    // damaged, after which every read gives 0.
    virtual int m_fn_iRead(std::int16_t* _psOut, int _iFrames) = 0;

protected:
    int m_iRate = 0;
    int m_iChannels = 0;
};

// The format a file image holds, told from its first bytes.
enum Plat_ESoundFileFormat
{
    Plat_eSoundFile_Unknown = 0,
    Plat_eSoundFile_Wav,
    Plat_eSoundFile_OggVorbis,
    Plat_eSoundFile_Mp3,
};
Plat_ESoundFileFormat Plat_fnSniffSoundFile(const std::uint8_t* _pData, std::size_t _uiSize);

// A decoder of the image, or null with the error: Plat_eSoundError_FileFormat for a format
// it does not know, Plat_eSoundError_FileBad for a file of a known format that cannot be read.
// Faults are reported through the assertion report, naming _szName.
std::unique_ptr<Plat_CSoundDecoder> Plat_fnOpenSoundDecoder(const Plat_tdSoundImage& _poImage, const char* _szName,
                                                            int* _piError);

// The three decoders, for the factory above and the tests.
std::unique_ptr<Plat_CSoundDecoder> Plat_fnOpenWavDecoder(const Plat_tdSoundImage& _poImage, const char* _szName,
                                                          int* _piError);
std::unique_ptr<Plat_CSoundDecoder> Plat_fnOpenOggVorbisDecoder(const Plat_tdSoundImage& _poImage,
                                                                const char* _szName, int* _piError);
std::unique_ptr<Plat_CSoundDecoder> Plat_fnOpenMp3Decoder(const Plat_tdSoundImage& _poImage, const char* _szName,
                                                          int* _piError);
