// The Ogg Vorbis decoder, over the Vorbis file library reading the image in memory. A chained
// file's links must share one rate and one channel count, so that they can play one after the
// other on one channel.
#include "devices/audio/SoundDecoder.h"

#include "core/basic/Assert.h"
#include "devices/audio/SoundError.h"
#include "devices/audio/SoundMemoryCursor.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <string>

namespace {

std::size_t fnMemoryRead(void* _pOut, std::size_t _uiSize, std::size_t _uiCount, void* _pSource)
{
    Plat_SSoundMemoryCursor& roCursor = *static_cast<Plat_SSoundMemoryCursor*>(_pSource);
    if (_uiSize == 0)
        return 0;
    // Whole items only, as fread gives them.
    const std::size_t uiCount = std::min(_uiCount, (roCursor.m_uiSize - roCursor.m_uiAt) / _uiSize);
    return roCursor.m_fn_uiRead(_pOut, uiCount * _uiSize) / _uiSize;
}

int fnMemorySeek(void* _pSource, ogg_int64_t _iOffset, int _iWhence)
{
    return static_cast<Plat_SSoundMemoryCursor*>(_pSource)->m_fn_iSeek(_iOffset, _iWhence) < 0 ? -1 : 0;
}

long fnMemoryTell(void* _pSource) { return static_cast<long>(static_cast<Plat_SSoundMemoryCursor*>(_pSource)->m_uiAt); }

class COggVorbisDecoder : public Plat_CSoundDecoder
{
public:
    explicit COggVorbisDecoder(Plat_tdSoundImage _poImage)
        : m_poImage(std::move(_poImage)), m_oCursor{m_poImage->data(), m_poImage->size(), 0}
    {
    }
    ~COggVorbisDecoder() override
    {
        if (m_bOpen)
            ov_clear(&m_oFile);
    }

    // Opens the file and checks its links; the error code, or 0.
    int m_fn_iOpen(const char* _szName)
    {
        m_strName = _szName;
        const int iResult = m_fn_iOpenLibrary();
        if (iResult != 0)
            return fnFault(_szName, "not an Ogg Vorbis file", iResult == OV_ENOTVORBIS || iResult == OV_ENOTAUDIO
                                                                     ? Plat_eSoundError_FileFormat
                                                                     : Plat_eSoundError_FileBad);
        m_bOpen = true;
        const int iLinks = static_cast<int>(ov_streams(&m_oFile));
        if (iLinks < 1 || !ov_seekable(&m_oFile))
            return fnFault(_szName, "Ogg Vorbis file without a whole link", Plat_eSoundError_FileBad);
        std::int64_t iStart = 0;
        for (int i = 0; i < iLinks; ++i)
        {
            const vorbis_info* pInfo = ov_info(&m_oFile, i);
            const ogg_int64_t iLength = ov_pcm_total(&m_oFile, i);
            if (!pInfo || iLength < 0)
                return fnFault(_szName, "Ogg Vorbis link cannot be read", Plat_eSoundError_FileBad);
            if (i == 0)
            {
                m_iRate = static_cast<int>(pInfo->rate);
                m_iChannels = pInfo->channels;
            }
            else if (pInfo->rate != m_iRate || pInfo->channels != m_iChannels)
                return fnFault(_szName, "Ogg Vorbis links of different formats", Plat_eSoundError_FileFormat);
            m_aoLinks.push_back({iStart, iLength});
            iStart += iLength;
        }
        if ((m_iChannels != 1 && m_iChannels != 2) || m_iRate < 1000 || m_iRate > 384000)
            return fnFault(_szName, "Ogg Vorbis format not supported (mono or stereo)", Plat_eSoundError_FileFormat);
        if (iStart == 0)
            return fnFault(_szName, "Ogg Vorbis file without a sound (empty or cut short)", Plat_eSoundError_FileBad);
        m_iLength = iStart;
        // Straight after the opening, the library's decoder of a chained file stands in the
        // wrong link and ends the reading after the second one: a seek sets it on the first.
        if (ov_pcm_seek(&m_oFile, 0) != 0)
            return fnFault(_szName, "Ogg Vorbis file cannot be read from its start", Plat_eSoundError_FileBad);
        return Plat_eSoundError_None;
    }

    std::int64_t m_fn_iGetLength() const override { return m_iLength; }
    int m_fn_iGetNumLinks() const override { return static_cast<int>(m_aoLinks.size()); }
    std::int64_t m_fn_iGetLinkStart(int _iLink) const override { return m_aoLinks[_iLink].m_iStart; }
    std::int64_t m_fn_iGetLinkLength(int _iLink) const override { return m_aoLinks[_iLink].m_iLength; }

    bool m_fn_bSeek(std::int64_t _iFrame) override
    {
        if (m_bFailed || _iFrame < 0 || _iFrame > m_iLength)
            return false;
        if (ov_pcm_seek(&m_oFile, _iFrame) != 0)
            return false;
        m_iCursor = _iFrame;
        return true;
    }

    int m_fn_iRead(std::int16_t* _psOut, int _iFrames) override
    {
        int iDone = 0;
        const int iFrameBytes = 2 * m_iChannels;
        while (iDone < _iFrames && !m_bFailed && m_iCursor < m_iLength)
        {
            int iLink = 0;
            const long lBytes = ov_read(&m_oFile, reinterpret_cast<char*>(_psOut + iDone * m_iChannels),
                                        (_iFrames - iDone) * iFrameBytes, 0, 2, 1, &iLink);
            if (lBytes == OV_HOLE) // a gap in the data: decoding goes on after it
                continue;
            if (lBytes == 0 && !m_bRepositioned)
            {
                // The end of a link before the file's end: the reading goes on from the next
                // link's first frame, from a fresh opening if the library cannot seek there.
                m_bRepositioned = true;
                if (ov_pcm_seek(&m_oFile, m_iCursor) == 0 || m_fn_bReopenAt(m_iCursor))
                    continue;
            }
            if (lBytes <= 0)
            {
                m_bFailed = true;
                fnFault(m_strName.c_str(),
                        (lBytes < 0 ? "Ogg Vorbis data damaged at frame " : "Ogg Vorbis file cut short at frame ") +
                            std::to_string(m_iCursor) + " of " + std::to_string(m_iLength),
                        0);
                break;
            }
            m_bRepositioned = false;
            const int iFrames = static_cast<int>(lBytes / iFrameBytes);
            iDone += iFrames;
            m_iCursor += iFrames;
        }
        return iDone;
    }

private:
    int m_fn_iOpenLibrary()
    {
        const ov_callbacks oCallbacks = {fnMemoryRead, fnMemorySeek, nullptr, fnMemoryTell};
        m_oCursor.m_uiAt = 0;
        return ov_open_callbacks(&m_oCursor, &m_oFile, nullptr, 0, oCallbacks);
    }

    // Opens the image again and seeks to the frame; false, the file closed, when it cannot.
    bool m_fn_bReopenAt(std::int64_t _iFrame)
    {
        ov_clear(&m_oFile);
        m_bOpen = m_fn_iOpenLibrary() == 0;
        return m_bOpen && ov_pcm_seek(&m_oFile, _iFrame) == 0;
    }

    int fnFault(const char* _szName, const std::string& _strWhat, int _iError)
    {
        const std::string strMessage = "Sound : " + _strWhat + " (" + _szName + ")";
        VZ_REPORT("readable Ogg Vorbis file", strMessage.c_str());
        return _iError;
    }

    struct SLink
    {
        std::int64_t m_iStart;
        std::int64_t m_iLength;
    };

    Plat_tdSoundImage m_poImage;
    Plat_SSoundMemoryCursor m_oCursor;
    OggVorbis_File m_oFile{};
    std::string m_strName;
    bool m_bOpen = false;
    bool m_bFailed = false;
    // Whether the last read ended a link and the decoder was set on the next one: a second end
    // without a frame between is the end of the data.
    bool m_bRepositioned = false;
    std::vector<SLink> m_aoLinks;
    std::int64_t m_iLength = 0;
    std::int64_t m_iCursor = 0;
};

} // namespace

std::unique_ptr<Plat_CSoundDecoder> Plat_fnOpenOggVorbisDecoder(const Plat_tdSoundImage& _poImage,
                                                                const char* _szName, int* _piError)
{
    auto poDecoder = std::make_unique<COggVorbisDecoder>(_poImage);
    const int iError = poDecoder->m_fn_iOpen(_szName);
    if (iError != Plat_eSoundError_None)
    {
        *_piError = iError;
        return nullptr;
    }
    return poDecoder;
}
