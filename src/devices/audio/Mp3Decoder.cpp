// The MP3 decoder, over the MPEG audio library reading the image in memory. The encoder's delay
// and padding announced by the file's first frame are cut (gapless decoding), so a tone keeps
// its length to within a frame.
#include "devices/audio/SoundDecoder.h"

#include "core/basic/Assert.h"
#include "devices/audio/SoundError.h"
#include "devices/audio/SoundMemoryCursor.h"

#include <mpg123.h>

#include <mutex>
#include <string>
#include <sys/types.h>

namespace {

// The library hands back the pointer given to mpg123_open_handle, which is the decoder's own
// cursor, so reading and seeking share one position in the image.
mpg123_ssize_t fnMp3Read(void* _pSource, void* _pOut, size_t _uiBytes)
{
    return static_cast<mpg123_ssize_t>(static_cast<Plat_SSoundMemoryCursor*>(_pSource)->m_fn_uiRead(_pOut, _uiBytes));
}

off_t fnMp3Seek(void* _pSource, off_t _iOffset, int _iWhence)
{
    return static_cast<off_t>(static_cast<Plat_SSoundMemoryCursor*>(_pSource)->m_fn_iSeek(_iOffset, _iWhence));
}

class CMp3Decoder : public Plat_CSoundDecoder
{
public:
    // The cursor takes its address and size from m_poImage, not from the parameter, which the move
    // has already given up. This needs m_poImage declared before m_oCursor, as members are
    // initialised in declaration order.
    explicit CMp3Decoder(Plat_tdSoundImage _poImage)
        : m_poImage(std::move(_poImage)), m_oCursor{m_poImage->data(), m_poImage->size(), 0}
    {
    }
    // Also cleans up after a failed opening, where the handle may be null or made but not opened.
    ~CMp3Decoder() override
    {
        if (m_pHandle)
        {
            mpg123_close(m_pHandle);
            mpg123_delete(m_pHandle);
        }
    }

    // Returns an error code, or Plat_eSoundError_None once rate, channels and length are set. The
    // order matters: flags and accepted formats are set before the stream is opened, because the
    // first frame's output format is chosen from them.
    int m_fn_iOpen(const char* _szName)
    {
        // The library's set-up, once per process (a no-op in recent versions).
        static std::once_flag s_oInit;
        std::call_once(s_oInit, [] { mpg123_init(); });
        int iResult = MPG123_OK;
        m_pHandle = mpg123_new(nullptr, &iResult);
        if (!m_pHandle)
            return fnFault(_szName, "MP3 decoder cannot start", Plat_eSoundError_Memory);
        // Quiet: a damaged file is reported here, not on the standard error stream.
        mpg123_param(m_pHandle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
        // Without resampling the output keeps the file's own rate, so the frames counted by
        // length, seek and read are those of the file.
        mpg123_param(m_pHandle, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0.0);
        // Clears the library's default list of output formats, so that only the 16-bit ones added
        // below can be chosen, as m_fn_iRead writes into std::int16_t.
        mpg123_format_none(m_pHandle);
        for (const long lRate : {8000l, 11025l, 12000l, 16000l, 22050l, 24000l, 32000l, 44100l, 48000l})
            mpg123_format(m_pHandle, lRate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        // The reader functions must be in place before the handle is opened. No clean-up function
        // is given, since the cursor is a member of this object.
        if (mpg123_replace_reader_handle(m_pHandle, fnMp3Read, fnMp3Seek, nullptr) != MPG123_OK ||
            mpg123_open_handle(m_pHandle, &m_oCursor) != MPG123_OK)
            return fnFault(_szName, "MP3 file cannot be opened", Plat_eSoundError_FileBad);
        long lRate = 0;
        int iChannels = 0, iEncoding = 0;
        if (mpg123_getformat(m_pHandle, &lRate, &iChannels, &iEncoding) != MPG123_OK)
            return fnFault(_szName, "no MPEG audio frame in the file", Plat_eSoundError_FileFormat);
        m_iRate = static_cast<int>(lRate);
        m_iChannels = iChannels;
        if ((m_iChannels != 1 && m_iChannels != 2) || iEncoding != MPG123_ENC_SIGNED_16)
            return fnFault(_szName, "MP3 format not supported", Plat_eSoundError_FileFormat);
        // The whole file is scanned once, so that the length counts every frame.
        mpg123_scan(m_pHandle);
        // Counted in frames, not in single values: a stereo pair is one. A negative result means
        // failure and becomes 0, refused just below.
        const off_t iLength = mpg123_length(m_pHandle);
        m_iLength = iLength > 0 ? iLength : 0;
        if (m_iLength == 0)
            return fnFault(_szName, "MP3 file without a sound (empty or cut short)", Plat_eSoundError_FileBad);
        return Plat_eSoundError_None;
    }

    std::int64_t m_fn_iGetLength() const override { return m_iLength; }

    // The position just past the last frame is accepted too. After a failure every seek is
    // refused.
    bool m_fn_bSeek(std::int64_t _iFrame) override
    {
        if (m_bFailed || _iFrame < 0 || _iFrame > m_iLength)
            return false;
        return mpg123_seek(m_pHandle, static_cast<off_t>(_iFrame), SEEK_SET) >= 0;
    }

    // Fills the buffer over as many library calls as needed and returns whole frames, fewer than
    // asked at the end of the data or on a failure.
    int m_fn_iRead(std::int16_t* _psOut, int _iFrames) override
    {
        const std::size_t uiFrameBytes = 2 * static_cast<std::size_t>(m_iChannels);
        std::size_t uiDone = 0;
        const std::size_t uiWanted = static_cast<std::size_t>(_iFrames) * uiFrameBytes;
        while (uiDone < uiWanted && !m_bFailed)
        {
            size_t uiBytes = 0;
            const int iResult = mpg123_read(m_pHandle, reinterpret_cast<unsigned char*>(_psOut) + uiDone,
                                            uiWanted - uiDone, &uiBytes);
            // Added before the result is looked at, since a call that ends the data or announces a
            // format can also deliver bytes. In stereo, 1200 bytes arriving with MPG123_DONE still
            // count as 300 frames.
            uiDone += uiBytes;
            if (iResult == MPG123_NEW_FORMAT)
            {
                // A frame of another format inside the file: the rest is not played.
                long lRate = 0;
                int iChannels = 0, iEncoding = 0;
                mpg123_getformat(m_pHandle, &lRate, &iChannels, &iEncoding);
                // An announcement of the same rate and channel count is harmless and reading goes
                // on. Otherwise the flag ends the loop at its next test, and the frames already
                // decoded are still returned.
                if (lRate != m_iRate || iChannels != m_iChannels)
                    m_bFailed = true;
                continue;
            }
            if (iResult == MPG123_DONE)
                break;
            if (iResult != MPG123_OK)
            {
                m_bFailed = true;
                break;
            }
            // A success without bytes would otherwise repeat this loop forever.
            if (uiBytes == 0)
                break;
        }
        return static_cast<int>(uiDone / uiFrameBytes);
    }

private:
    // Reports the fault and gives the code back, so that a caller can report and return in one
    // statement.
    int fnFault(const char* _szName, const char* _szWhat, int _iError)
    {
        const std::string strMessage = std::string("Sound : ") + _szWhat + " (" + _szName + ")";
        VZ_REPORT("readable MP3 file", strMessage.c_str());
        return _iError;
    }

    Plat_tdSoundImage m_poImage;
    // The library keeps this member's address while the handle is open, so the decoder must stay
    // where it was built.
    Plat_SSoundMemoryCursor m_oCursor;
    mpg123_handle* m_pHandle = nullptr;
    std::int64_t m_iLength = 0;
    // Never cleared once set: later reads give 0 frames and seeks return false.
    bool m_bFailed = false;
};

} // namespace

// On failure returns null and writes the code to _piError, which is left untouched on success. The
// half-opened decoder is destroyed on the way out.
std::unique_ptr<Plat_CSoundDecoder> Plat_fnOpenMp3Decoder(const Plat_tdSoundImage& _poImage, const char* _szName,
                                                          int* _piError)
{
    auto poDecoder = std::make_unique<CMp3Decoder>(_poImage);
    const int iError = poDecoder->m_fn_iOpen(_szName);
    if (iError != Plat_eSoundError_None)
    {
        *_piError = iError;
        return nullptr;
    }
    return poDecoder;
}
