// The speech step of vzsound: the speech program run for each text, its WAV read back, the Ogg
// Vorbis image made and kept in the cache.
#include "Speech.h"

#include "FontGenerator.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Gives an Ogg image or an error for each text of a list, in the list's order. Texts found in the
// cache folder are taken from there; the others are shared among threads, each passing from the
// speech program's WAV output through reading, trimming and a length check to the caller's
// encoder. The threads share a work counter, a stop flag and a map of results, whose updates are
// made under one mutex. A fault in one text stays in its result, while a program that cannot be
// found fails the whole call.
extern char** environ;

namespace {

// Bumped when what the cache holds for a text changes.
constexpr const char* g_szCacheForm = "vzsound speech 1";

// Little-endian whatever the host. There is no bounds check: the caller must know that four bytes
// lie at the offset. The casts come before the shifts because a byte shifted by 24 may not fit an
// int.
std::uint32_t fnU32(const std::vector<std::uint8_t>& _vecImage, std::size_t _uiAt)
{
    return static_cast<std::uint32_t>(_vecImage[_uiAt]) | static_cast<std::uint32_t>(_vecImage[_uiAt + 1]) << 8 |
           static_cast<std::uint32_t>(_vecImage[_uiAt + 2]) << 16 | static_cast<std::uint32_t>(_vecImage[_uiAt + 3]) << 24;
}

// Needs two bytes at the offset, under the same rule as fnU32.
std::uint16_t fnU16(const std::vector<std::uint8_t>& _vecImage, std::size_t _uiAt)
{
    return static_cast<std::uint16_t>(_vecImage[_uiAt] | _vecImage[_uiAt + 1] << 8);
}

// How running the speech program for one text ended.
enum class ERun
{
    Done,
    Missing, // the program is not installed
    // The pipe, the start or the program's own run failed; the other texts are still tried.
    Failed,
};

// Runs the speech program on one text and gathers what it writes on its standard output.
ERun fnRunSpeech(const Vzsound_SSpeech& _roSpeech, const std::string& _strText, std::vector<std::uint8_t>* _pvecWav,
                 std::string* _pstrError)
{
    const std::string strSpeed = std::to_string(_roSpeech.m_iSpeed);
    const std::string strPitch = std::to_string(_roSpeech.m_iPitch);
    // The text is the last argument: the description's reader refuses a text that starts like
    // an option. "-b 1": the text is UTF-8 whatever the locale.
    const char* const aszArguments[] = {VZSOUND_SPEECH_PROGRAM, "-v", _roSpeech.m_strVoice.c_str(), "-s", strSpeed.c_str(),
                                        "-p", strPitch.c_str(), "-b", "1", "--stdout", _strText.c_str(), nullptr};
    int aiPipe[2];
    // Close-on-exec matters because other workers start programs at the same time: a write end
    // inherited by another child would delay the end of file here.
    if (pipe2(aiPipe, O_CLOEXEC) != 0)
    {
        *_pstrError = std::string("no pipe to the speech program: ") + std::strerror(errno);
        return ERun::Failed;
    }
    posix_spawn_file_actions_t oActions;
    posix_spawn_file_actions_init(&oActions);
    // The duplicate on standard output does not carry the close-on-exec flag, so it stays open in
    // the child.
    posix_spawn_file_actions_adddup2(&oActions, aiPipe[1], STDOUT_FILENO);
    pid_t iChild = 0;
    // The arguments go as an array without a shell, so quotes and dollar signs in a text arrive
    // unchanged. The error comes as the return value, not in errno.
    const int iSpawn = posix_spawnp(&iChild, VZSOUND_SPEECH_PROGRAM, &oActions, nullptr,
                                    const_cast<char* const*>(aszArguments), environ);
    posix_spawn_file_actions_destroy(&oActions);
    // The parent's write end must go before the reading starts; while it is open, read would never
    // report the end of the data.
    close(aiPipe[1]);
    if (iSpawn != 0)
    {
        close(aiPipe[0]);
        *_pstrError = std::string(VZSOUND_SPEECH_PROGRAM) + " cannot be run: " + std::strerror(iSpawn);
        return iSpawn == ENOENT || iSpawn == EACCES ? ERun::Missing : ERun::Failed;
    }
    std::uint8_t auiBuffer[65536];
    for (;;)
    {
        // The pipe is emptied before the wait below: a child blocked on a full pipe would not
        // exit, and waiting first could hang.
        const ssize_t iRead = read(aiPipe[0], auiBuffer, sizeof auiBuffer);
        if (iRead > 0)
            _pvecWav->insert(_pvecWav->end(), auiBuffer, auiBuffer + iRead);
        else if (iRead == 0 || errno != EINTR)
            break;
    }
    close(aiPipe[0]);
    int iStatus = 0;
    while (waitpid(iChild, &iStatus, 0) < 0 && errno == EINTR)
    {
    }
    // The exit status has a meaning only after a normal exit, so a program ended by a signal is
    // caught by the first test.
    if (!WIFEXITED(iStatus) || WEXITSTATUS(iStatus) != 0)
    {
        *_pstrError = std::string(VZSOUND_SPEECH_PROGRAM) + " failed on \"" + _strText + "\"";
        return ERun::Failed;
    }
    return ERun::Done;
}

// A file that cannot be opened gives an empty vector, which the cache lookup takes as a miss.
std::vector<std::uint8_t> fnReadFile(const std::filesystem::path& _oPath)
{
    std::ifstream oFile(_oPath, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

// The speech program ends each text with a long pause: a sentence spoken in parts would halt
// between them. The silence before and after the voice is cut to a short breath.
void fnTrimSilence(Plat_SSoundPcm* _poPcm)
{
    constexpr int iQuiet = 256; // below -42 dBFS
    const std::size_t uiChannels = static_cast<std::size_t>(_poPcm->m_iChannels);
    const std::size_t uiFrames = static_cast<std::size_t>(_poPcm->m_fn_iGetFrames());
    // One channel above the threshold makes the whole frame loud, so stereo channels are cut at
    // the same place.
    const auto fnLoud = [&](std::size_t _uiFrame) {
        for (std::size_t c = 0; c < uiChannels; ++c)
            if (std::abs(static_cast<int>(_poPcm->m_asSamples[_uiFrame * uiChannels + c])) > iQuiet)
                return true;
        return false;
    };
    std::size_t uiFirst = 0;
    while (uiFirst < uiFrames && !fnLoud(uiFirst))
        ++uiFirst;
    // Sound that is quiet throughout, or empty, is left uncut. Past this point a loud frame
    // exists, which is what ends the backward search below.
    if (uiFirst == uiFrames)
        return;
    std::size_t uiLast = uiFrames - 1;
    while (!fnLoud(uiLast))
        --uiLast;
    // At 22050 Hz this is 3307 frames: a voice that starts at frame 5000 is cut to start at 1693.
    const std::size_t uiBreath = static_cast<std::size_t>(_poPcm->m_iRate) * 3 / 20; // 0.15 s
    const std::size_t uiStart = uiFirst > uiBreath ? uiFirst - uiBreath : 0;
    // The end is exclusive, hence the 1 added to the last loud frame.
    const std::size_t uiEnd = std::min(uiFrames, uiLast + 1 + uiBreath);
    _poPcm->m_asSamples = std::vector<std::int16_t>(_poPcm->m_asSamples.begin() + static_cast<std::ptrdiff_t>(uiStart * uiChannels),
                                                    _poPcm->m_asSamples.begin() + static_cast<std::ptrdiff_t>(uiEnd * uiChannels));
}

// One text spoken and checked: its Ogg image or its error.
Vzsound_SSpoken fnSpeak(const Vzsound_SSpeech& _roSpeech, const std::string& _strText, ERun* _peRun)
{
    Vzsound_SSpoken oSpoken;
    std::vector<std::uint8_t> vecWav;
    *_peRun = fnRunSpeech(_roSpeech, _strText, &vecWav, &oSpoken.m_strError);
    if (*_peRun != ERun::Done)
        return oSpoken;
    Plat_SSoundPcm oPcm;
    if (!Vzsound_fnReadWav(vecWav, &oPcm, &oSpoken.m_strError))
    {
        oSpoken.m_strError = std::string(VZSOUND_SPEECH_PROGRAM) + " gave no sound for \"" + _strText + "\": " + oSpoken.m_strError;
        return oSpoken;
    }
    fnTrimSilence(&oPcm);
    // Measured after the trim, so the program's closing pause does not count towards the limits.
    // The reader has refused rates below 8000, so the divisor is not zero.
    const double dSeconds = static_cast<double>(oPcm.m_fn_iGetFrames()) / oPcm.m_iRate;
    if (dSeconds < _roSpeech.m_dShortest || dSeconds > _roSpeech.m_dLongest)
    {
        char acLength[96];
        std::snprintf(acLength, sizeof acLength, " lasts %.2f s, not %.1f to %.1f s", dSeconds, _roSpeech.m_dShortest,
                      _roSpeech.m_dLongest);
        oSpoken.m_strError = "\"" + _strText + "\"" + acLength;
        return oSpoken;
    }
    // Runs on the worker threads, so the encoder must allow several calls at once.
    oSpoken.m_vecOgg = _roSpeech.m_fnEncode(oPcm);
    return oSpoken;
}

} // namespace

bool Vzsound_fnReadWav(const std::vector<std::uint8_t>& _vecImage, Plat_SSoundPcm* _poPcm, std::string* _pstrError)
{
    *_poPcm = {};
    // The size in bytes 4 to 7 is not looked at; the first chunk starts at byte 12.
    if (_vecImage.size() < 12 || std::memcmp(_vecImage.data(), "RIFF", 4) != 0 || std::memcmp(_vecImage.data() + 8, "WAVE", 4) != 0)
    {
        *_pstrError = "not a WAV image";
        return false;
    }
    bool bFormat = false;
    std::size_t uiAt = 12;
    // A chunk begins with a four-byte name and a four-byte size. The condition guarantees both, so
    // uiLeft cannot wrap.
    while (uiAt + 8 <= _vecImage.size())
    {
        const std::uint32_t uiSize = fnU32(_vecImage, uiAt + 4);
        const std::size_t uiBody = uiAt + 8;
        const std::size_t uiLeft = _vecImage.size() - uiBody;
        if (std::memcmp(_vecImage.data() + uiAt, "fmt ", 4) == 0)
        {
            // Format tag 1 is plain PCM, and offset 14 holds the bits per sample.
            if (uiSize < 16 || uiLeft < 16 || fnU16(_vecImage, uiBody) != 1 || fnU16(_vecImage, uiBody + 14) != 16)
            {
                *_pstrError = "not 16-bit PCM";
                return false;
            }
            _poPcm->m_iChannels = fnU16(_vecImage, uiBody + 2);
            _poPcm->m_iRate = static_cast<int>(fnU32(_vecImage, uiBody + 4));
            if (_poPcm->m_iChannels < 1 || _poPcm->m_iChannels > 2 || _poPcm->m_iRate < 8000 || _poPcm->m_iRate > 192000)
            {
                *_pstrError = "an unusual channel count or rate";
                return false;
            }
            bFormat = true;
        }
        else if (std::memcmp(_vecImage.data() + uiAt, "data", 4) == 0)
        {
            // Without the format the size of a frame is unknown, so the data cannot be read; the
            // message after the loop tells this case apart.
            if (!bFormat)
                break;
            // A stream's data size is unknown when the header is written: the data runs to the end.
            const std::size_t uiFrameBytes = 2u * static_cast<std::size_t>(_poPcm->m_iChannels);
            // Rounded down to whole frames: 1003 bytes of stereo, at 4 bytes a frame, become 1000.
            const std::size_t uiBytes = std::min<std::size_t>(uiSize, uiLeft) / uiFrameBytes * uiFrameBytes;
            _poPcm->m_asSamples.resize(uiBytes / 2);
            for (std::size_t i = 0; i < _poPcm->m_asSamples.size(); ++i)
                _poPcm->m_asSamples[i] = static_cast<std::int16_t>(fnU16(_vecImage, uiBody + 2 * i));
            if (_poPcm->m_asSamples.empty())
            {
                *_pstrError = "no samples";
                return false;
            }
            return true;
        }
        // Comparing with the bytes left, before the position moves, ends the search at a chunk
        // that claims more than the image holds.
        if (uiSize > uiLeft)
            break;
        // Chunks are padded to an even length: a body of 5 bytes takes 6.
        uiAt = uiBody + uiSize + (uiSize & 1u);
    }
    *_pstrError = bFormat ? "no data chunk" : "no format chunk before the data";
    return false;
}

std::string Vzsound_fnSpeechCacheName(const Vzsound_SSpeech& _roSpeech, std::string_view _oText)
{
    // The line breaks keep the fields apart: without them speed 15 with pitch 50 would read like
    // speed 155 with pitch 0. The length limits and the encoder are not in the key, so changing
    // them does not rename cached files.
    const std::string strKey = std::string(g_szCacheForm) + "\n" + _roSpeech.m_strVoice + "\n" + std::to_string(_roSpeech.m_iSpeed) +
                               "\n" + std::to_string(_roSpeech.m_iPitch) + "\n" + std::string(_oText);
    // FNV-1a, 64 bits.
    std::uint64_t uiHash = 14695981039346656037ull;
    // The cast keeps UTF-8 bytes above 127 from being sign-extended where char is signed, which
    // would change the names between platforms.
    for (const char c : strKey)
        uiHash = (uiHash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char acName[32];
    std::snprintf(acName, sizeof acName, "%016llx.ogg", static_cast<unsigned long long>(uiHash));
    return acName;
}

bool Vzsound_fnSpeakAll(const Vzsound_SSpeech& _roSpeech, const std::vector<std::string>& _vecTexts,
                        const std::string& _strCacheFolder, int _iWorkers, std::vector<Vzsound_SSpoken>* _pvecSpoken,
                        std::string* _pstrError)
{
    // Each text spoken once, however often it comes.
    std::map<std::string, Vzsound_SSpoken> oByText;
    std::vector<const std::string*> vecToSpeak;
    for (const std::string& rstrText : _vecTexts)
    {
        // Enters an empty result for a new text; a repeat finds the entry and adds no work.
        auto [itEntry, bNew] = oByText.try_emplace(rstrText);
        if (!bNew)
            continue;
        if (!_strCacheFolder.empty())
        {
            const std::filesystem::path oCached = std::filesystem::path(_strCacheFolder) / Vzsound_fnSpeechCacheName(_roSpeech, rstrText);
            itEntry->second.m_vecOgg = fnReadFile(oCached);
            if (!itEntry->second.m_vecOgg.empty())
                continue;
        }
        // Entries of a std::map do not move when others are added, so the pointer to the key stays
        // valid.
        vecToSpeak.push_back(&itEntry->first);
    }

    std::atomic<std::size_t> uiNext{0};
    std::atomic<bool> bMissing{false};
    std::mutex oLock;
    const auto fnWork = [&] {
        // Each increment hands an index to one worker, and whoever finishes first takes the next.
        // Once the program is found missing no further text is started, but those under way run to
        // their end.
        for (std::size_t i = uiNext++; i < vecToSpeak.size() && !bMissing; i = uiNext++)
        {
            const std::string& rstrText = *vecToSpeak[i];
            ERun eRun = ERun::Done;
            Vzsound_SSpoken oSpoken = fnSpeak(_roSpeech, rstrText, &eRun);
            if (eRun == ERun::Missing)
            {
                bMissing = true;
                const std::lock_guard oGuard(oLock);
                *_pstrError = oSpoken.m_strError + "; install the Debian package \"" + VZSOUND_SPEECH_PACKAGE + "\"";
                return;
            }
            // Only a good speech is kept: the cache never answers with a fault.
            if (oSpoken.m_strError.empty() && !_strCacheFolder.empty())
            {
                // A failed cache write is ignored: the speech is already in memory, and a later
                // run can make it again.
                std::string strCacheError;
                Vznff_fnWriteFile((std::filesystem::path(_strCacheFolder) / Vzsound_fnSpeechCacheName(_roSpeech, rstrText)).string(),
                                  oSpoken.m_vecOgg, &strCacheError);
            }
            const std::lock_guard oGuard(oLock);
            // The entry exists already, so only its value changes; the keys that other workers
            // read stay as they are.
            oByText[rstrText] = std::move(oSpoken);
        }
    };
    std::vector<std::thread> vecThreads;
    // The calling thread works too, so 2 workers and 5 texts start one extra thread. With nothing
    // to speak none is started, and the call below returns at once.
    const std::size_t uiWorkers = std::min<std::size_t>(static_cast<std::size_t>(std::max(_iWorkers, 1)), vecToSpeak.size());
    for (std::size_t w = 1; w < uiWorkers; ++w)
        vecThreads.emplace_back(fnWork);
    fnWork();
    for (std::thread& roThread : vecThreads)
        roThread.join();
    // Tested after the joins, so no worker still touches the map or the error text.
    if (bMissing)
        return false;

    _pvecSpoken->clear();
    // Copied rather than moved, since a text that comes twice needs its result twice.
    for (const std::string& rstrText : _vecTexts)
        _pvecSpoken->push_back(oByText[rstrText]);
    // True even when single texts failed: the caller must look at the error of each result.
    return true;
}
