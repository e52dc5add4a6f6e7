// The music player's playlist: the folder's tracks in a shuffled order, and their names.
#include "framework/sound/SoundFilePlayer.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

// The names of the folder's files ending in _szExtension (any case), sorted.
std::vector<std::string> fnFilesWithExtension(const char* _szFolder, const char* _szExtension)
{
    std::vector<std::string> astrNames;
    std::error_code oError;
    // Taking an error code makes a missing or unreadable folder give an empty list instead of an
    // exception.
    std::filesystem::directory_iterator itEntry(_szFolder, oError);
    if (oError)
        return astrNames;
    const std::string strExtension = _szExtension;
    // A failed increment turns the iterator into the end one, so a read error midway ends the walk
    // and keeps the names found so far.
    for (; itEntry != std::filesystem::directory_iterator(); itEntry.increment(oError))
    {
        std::error_code oTypeError;
        if (!itEntry->is_regular_file(oTypeError))
            continue;
        const std::string strName = itEntry->path().filename().string();
        // Skips names too short for the substr below, whose start would wrap below zero, and a
        // name that is nothing but the extension.
        if (strName.size() <= strExtension.size())
            continue;
        const std::string strEnd = strName.substr(strName.size() - strExtension.size());
        // Only the file's side is lowered, so _szExtension must be given in lower case.
        if (std::equal(strEnd.begin(), strEnd.end(), strExtension.begin(),
                       [](char _cA, char _cB) { return std::tolower(static_cast<unsigned char>(_cA)) == _cB; }))
            astrNames.push_back(strName);
    }
    // Directory order is unspecified; without the sort, one seed could give different playlists.
    std::sort(astrNames.begin(), astrNames.end());
    return astrNames;
}

} // namespace

Sound_CFilePlayer::Sound_CFilePlayer(Sound_Multi_API* _poDevice) : m_poDevice(_poDevice)
{
    CRandom_fnSeedFromClock(m_oRandom);
}

Sound_CFilePlayer::~Sound_CFilePlayer() = default;

int Sound_CFilePlayer::LoadFolder(const char* _szFolder)
{
    const std::string strFolder = _szFolder ? _szFolder : "";
    std::vector<std::string> astrFiles = fnFilesWithExtension(strFolder.c_str(), ".mp3");
    const std::vector<std::string> astrOgg = fnFilesWithExtension(strFolder.c_str(), ".ogg");
    astrFiles.insert(astrFiles.end(), astrOgg.begin(), astrOgg.end());

    // Set before the AddFile calls, which use it both as the capacity and as the modulus of the
    // draw.
    m_iNumMp3 = static_cast<int>(astrFiles.size());
    m_iNumMp3Loaded = 0;
    m_iCurrent = 0;
    m_astrPlaylist.assign(static_cast<std::size_t>(m_iNumMp3), std::string());
    for (const std::string& rstrFile : astrFiles)
        AddFile((strFolder + "/" + rstrFile).c_str());
    return 1;
}

void Sound_CFilePlayer::AddFile(const char* _szPath)
{
    if (m_iNumMp3Loaded >= m_iNumMp3)
    {
        VZ_WARNING(m_iNumMp3Loaded < m_iNumMp3, "Can't add mp3 ! Buffer full !");
        return;
    }
    if (!VZ_CHECK(_szPath, "Bad file name !"))
        return;
    const int iLength = static_cast<int>(std::char_traits<char>::length(_szPath));
    if (!VZ_CHECK(iLength > 0, "Bad file name !"))
        return;

    // Probes onward from a random start: with 4 slots, 2 and 3 taken and 2 drawn, the track tries
    // 2, 3, then 0. The capacity test above has already returned when m_iNumMp3 is 0, so the
    // modulo cannot divide by zero.
    const int iDrawn = static_cast<int>(m_oRandom.m_fn_uiNext() % static_cast<std::uint32_t>(m_iNumMp3));
    int iSlot = iDrawn;
    while (!m_astrPlaylist[static_cast<std::size_t>(iSlot)].empty())
    {
        iSlot = (iSlot + 1) % m_iNumMp3;
        if (iSlot == iDrawn)
            return;
    }
    m_astrPlaylist[static_cast<std::size_t>(iSlot)] = _szPath;
    ++m_iNumMp3Loaded;
    Log_fnPrintf("<SoundAPI>\tMp3 [%i] added ( %s ).\n", iSlot, _szPath);
}

int Sound_CFilePlayer::Next()
{
    if (m_iNumMp3Loaded < 1)
        return 0;
    // With 3 tracks, index 2 goes to 0; a single track starts over. The index has already moved
    // when Stop runs, so an override of Stop cannot find the old track through m_iCurrent.
    m_iCurrent = (m_iCurrent + 1) % m_iNumMp3Loaded;
    Stop();
    Play();
    return 1;
}

// The answer points into m_strName: the next call overwrites it, so copy the text to keep it.
const char* Sound_CFilePlayer::GetTrackName(int _iIndex)
{
    m_strName.clear();
    if (_iIndex < 0)
    {
        VZ_WARNING(_iIndex >= 0, "error : bad Mp3 index");
        return m_strName.c_str();
    }
    if (_iIndex >= m_iNumMp3Loaded)
    {
        VZ_WARNING(_iIndex < m_iNumMp3Loaded, "error : bad Mp3 index");
        return m_strName.c_str();
    }
    const std::string& rstrPath = m_astrPlaylist[static_cast<std::size_t>(_iIndex)];
    const std::size_t uiSlash = rstrPath.find_last_of("/\\");
    const std::size_t uiStart = uiSlash == std::string::npos ? 0 : uiSlash + 1;
    // A dot left of the last slash belongs to a folder and does not cut the name: "a.b/track"
    // gives "track", "music/01.intro.mp3" gives "01.intro".
    std::size_t uiDot = rstrPath.find_last_of('.');
    if (uiDot == std::string::npos || uiDot < uiStart)
        uiDot = rstrPath.size();
    m_strName = rstrPath.substr(uiStart, uiDot - uiStart);
    return m_strName.c_str();
}

const std::string& Sound_CFilePlayer::m_fn_strGetCurrentPath() const
{
    static const std::string s_strNone;
    if (m_iCurrent < 0 || m_iCurrent >= static_cast<int>(m_astrPlaylist.size()))
        return s_strNone;
    return m_astrPlaylist[static_cast<std::size_t>(m_iCurrent)];
}
