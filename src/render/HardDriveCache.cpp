// The disk cache of built scenes: configuration, index, entries and eviction. Textures are in
// HardDriveCacheTexture.cpp.
#include "render/HardDriveCache.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/TemporaryFile.h"
#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "core/xml/XmlDocument.h"
#include "platform/StringCompare.h"
#include "scene/Stream.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The identifier characters a file name cannot hold, and the letter after "$" that stands for
// each, in this order.
constexpr std::pair<char, char> s_aEscapes[] = {
    {'<', 'L'}, {'>', 'R'}, {':', 'D'}, {'"', 'Q'}, {'/', 'S'}, {'\\', 'B'}, {'|', 'P'},
};

const char* const s_szUninitialized =
    "Attempt to use an uninitialized GFHardDriveCache object.\nCall the GFHardDriveCache::Initialize() function before any other.";

// Normalises by text alone, so the folder need not exist yet: "/data/x/../cache/" becomes
// "/data/cache". If no absolute path can be had, the folder is used as given. A lone "/" keeps its
// separator.
std::string fnAbsolute(const std::string& _strFolder)
{
    std::error_code oError;
    const fs::path oAbsolute = fs::absolute(fs::path(_strFolder), oError);
    std::string strFolder = oError ? _strFolder : oAbsolute.lexically_normal().string();
    // "a/b/" normalised keeps its separator: the file names are joined with one of ours.
    while (strFolder.size() > 1 && strFolder.back() == '/')
        strFolder.pop_back();
    return strFolder;
}

std::string fnJoin(const std::string& _strFolder, const std::string& _strName) { return _strFolder + "/" + _strName; }

// The size of a regular file; 0 when there is none.
std::uint32_t fnFileSize(const std::string& _strPath)
{
    std::error_code oError;
    if (!fs::is_regular_file(_strPath, oError))
        return 0;
    const std::uintmax_t uiSize = fs::file_size(_strPath, oError);
    // A file too large for 32 bits also counts as 0, as does one whose size cannot be read.
    // Callers take 0 to mean that there is nothing usable.
    return oError || uiSize > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(uiSize);
}

// False also when there was no file to delete, because fs::remove reports whether it removed
// something. Callers that drop an entry on success depend on this distinction.
bool fnDeleteFile(const std::string& _strPath)
{
    std::error_code oError;
    return fs::remove(_strPath, oError) && !oError;
}

// Writes the bytes to a temporary file beside the path and renames it over the path: the path
// holds either the old file or the whole new one.
bool fnWriteWhole(const std::string& _strPath, const void* _pvBytes, std::size_t _uiSize)
{
    // Beside the target means on the same file system, which a rename that replaces the old file
    // in one step needs.
    const std::string strTemporary = File_fnTemporaryPath(_strPath);
    bool bWritten = false;
    if (std::FILE* poFile = std::fopen(strTemporary.c_str(), "wb"))
    {
        // Written in pieces, each a slice of a stage build's work.
        constexpr std::size_t uiPiece = std::size_t{1} << 20;
        const auto* pucBytes = static_cast<const std::uint8_t*>(_pvBytes);
        bWritten = true;
        // Pieces are of 1 MiB: 2.5 MiB takes three writes, with the event fired after the first
        // two and not after the last. With no bytes the loop is skipped and an empty file results.
        for (std::size_t uiAt = 0; bWritten && uiAt < _uiSize; uiAt += uiPiece)
        {
            const std::size_t uiCount = std::min(uiPiece, _uiSize - uiAt);
            bWritten = std::fwrite(pucBytes + uiAt, 1, uiCount, poFile) == uiCount;
            if (uiAt + uiCount < _uiSize)
                RegFire1(BuildSlice(), "disk cache: file");
        }
        bWritten = bWritten && std::fflush(poFile) == 0;
        // fclose stands first in the expression so that the file is closed even after a failed
        // write. Its own result counts too, since buffered bytes may fail only then.
        bWritten = std::fclose(poFile) == 0 && bWritten;
    }
    std::error_code oError;
    if (bWritten)
    {
        fs::rename(strTemporary, _strPath, oError);
        bWritten = !oError;
    }
    // Covers a failed write and a failed rename alike, so that no temporary file is left behind.
    // The file at the path itself is not touched.
    if (!bWritten)
        fs::remove(strTemporary, oError);
    return bWritten;
}

bool fnWriteText(const std::string& _strPath, const std::string& _strText)
{
    return fnWriteWhole(_strPath, _strText.data(), _strText.size());
}

// An XML document as the cache writes it: the declaration, then the elements.
std::string fnXmlText(const TiXmlDocument& _roDocument)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n" + _roDocument.m_fn_strPrint();
}

// The text of a child element; null when the child or its text is missing.
const char* fnChildText(const TiXmlElement& _roParent, const char* _szTag)
{
    const TiXmlElement oChild = _roParent.FirstChildElement(_szTag);
    return oChild ? oChild.GetText() : nullptr;
}

// The whole text must be the number: "12x", " 12" and an empty text are refused, as is a value too
// large for the type. The target is written only on success, and m_fn_bLoadConfiguration relies on
// that to keep its former quota.
template <class T>
bool fnParseNumber(const char* _szText, T& _rValue)
{
    if (_szText == nullptr)
        return false;
    const char* szEnd = _szText + std::char_traits<char>::length(_szText);
    T value{};
    const auto [pEnd, eError] = std::from_chars(_szText, szEnd, value);
    if (eError != std::errc() || pEnd != szEnd)
        return false;
    _rValue = value;
    return true;
}

// A file name the index may name: a plain name ending ".hdc", nothing that leads out of the
// cache folder.
bool fnIsPlainEntryName(const std::string& _strName)
{
    const std::string strExtension = GFHardDriveCache::s_szEntryExtension;
    // The length 3 is given so that the zero character is part of the set; without it the string
    // would end before it. A name that is nothing but the extension is refused, and "../a.hdc"
    // fails on its slash.
    return _strName.size() > strExtension.size() && _strName.ends_with(strExtension) &&
           _strName.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Whether an identifier holds a character that no file name may (after escaping).
bool fnHasForbiddenCharacter(const std::string& _strIdentifier)
{
    // These characters have no escape in s_aEscapes, so the identifier has to be refused. The cast
    // matters where char is signed: bytes of 0x80 and up, as in UTF-8 text, would be negative and
    // count as control characters.
    for (char c : _strIdentifier)
        if (c == '*' || c == '?' || static_cast<unsigned char>(c) < 0x20)
            return true;
    return false;
}

} // namespace

// The reserve and index paths are built from m_strCacheFolder, so that member has to be declared
// before them: members are initialised in order of declaration, not in the order written here. The
// files themselves are left to Initialize.
GFHardDriveCache::GFHardDriveCache(const std::string& _strCacheFolder, const std::string& _strConfigFolder, std::uint32_t _uiDefaultQuota)
    : m_strCacheFolder(fnAbsolute(_strCacheFolder)),
      m_strConfigPath(fnJoin(fnAbsolute(_strConfigFolder), s_szConfigFile)),
      m_uiQuota(_uiDefaultQuota),
      m_strReservePath(fnJoin(m_strCacheFolder, s_szReserveFile)),
      m_strIndexPath(fnJoin(m_strCacheFolder, s_szIndexFile))
{
}

GFHardDriveCache::~GFHardDriveCache() = default;

// Turns an identifier into a name without separators, so an entry lies directly in the cache
// folder: "maps/a:1" becomes "maps$Sa$D1". The extension is added by the caller.
std::string GFHardDriveCache::s_fn_strEscape(const std::string& _strIdentifier)
{
    std::string strEscaped;
    strEscaped.reserve(_strIdentifier.size());
    for (char c : _strIdentifier)
    {
        const auto* pEscape = std::find_if(std::begin(s_aEscapes), std::end(s_aEscapes), [c](const auto& _rEscape) { return _rEscape.first == c; });
        if (pEscape == std::end(s_aEscapes))
            strEscaped += c;
        else
        {
            strEscaped += '$';
            strEscaped += pEscape->second;
        }
    }
    return strEscaped;
}

// A clock set in m_fnNow replaces the system's. Eviction only compares these values, so what
// matters is that they grow with time.
std::int64_t GFHardDriveCache::m_fn_iNow() const
{
    return m_fnNow ? m_fnNow() : static_cast<std::int64_t>(std::time(nullptr));
}

// The gate at the head of the public operations that use the entries. Initialize calls the inner
// methods directly, because the flag is still false while it works.
bool GFHardDriveCache::m_fn_bCheckInitialized() const
{
    if (!m_bInitialized)
        VZ_REPORT("m_bInitialized", s_szUninitialized);
    return m_bInitialized;
}

// Goes through all the entries because the map's keys keep their case while identifiers match
// without it: "Level1" finds an entry stored as "level1". The pointer leads into the map and must
// not be used once that entry is erased.
GFHardDriveCache::SEntry* GFHardDriveCache::m_fn_poFind(const std::string& _strIdentifier)
{
    for (auto& [strIdentifier, roEntry] : m_mapEntries)
        if (Plat_fnEqualsNoCase(strIdentifier, _strIdentifier))
            return &roEntry;
    return nullptr;
}

// Summed in 64 bits, as several 32-bit sizes may exceed 32 bits together. The reserve file is not
// counted.
std::uint64_t GFHardDriveCache::GetTotalSize() const
{
    std::uint64_t uiTotal = 0;
    for (const auto& [strIdentifier, roEntry] : m_mapEntries)
        uiTotal += roEntry.m_uiSize;
    return uiTotal;
}

// Reads the quota and the two access flags. A missing or unreadable file is replaced by one
// holding the current values, and the call then succeeds only if that write does.
bool GFHardDriveCache::m_fn_bLoadConfiguration()
{
    TiXmlDocument oDocument;
    const TiXmlElement oRoot = oDocument.LoadFile(m_strConfigPath.c_str()) ? oDocument.RootElement() : TiXmlElement();
    if (!oRoot || std::string(oRoot.Value()) != "hdcache_params")
    {
        // Missing or damaged: written again from the values we have.
        if (File_fnIsRegularFile(m_strConfigPath))
            VZ_REPORT("hdcache_params", Basic_fnFormat("The cache configuration %s is damaged: written again", m_strConfigPath.c_str()));
        return m_fn_bSaveConfiguration();
    }
    bool bDamaged = false;
    // A missing element leaves the quota as it was and does not count as damage.
    if (const char* szQuota = fnChildText(oRoot, "cache_size"))
        if (!fnParseNumber(szQuota, m_uiQuota))
        {
            VZ_REPORT("cache_size", Basic_fnFormat("The cache size \"%s\" of %s is not a number: %u kept", szQuota,
                                                  m_strConfigPath.c_str(), m_uiQuota));
            bDamaged = true;
        }
    const char* szWrite = fnChildText(oRoot, "write_access");
    const char* szRead = fnChildText(oRoot, "read_access");
    // Only the exact text "1" grants access; a missing element or other text denies it.
    m_bWriteAccess = szWrite != nullptr && std::string(szWrite) == "1";
    m_bReadAccess = szRead != nullptr && std::string(szRead) == "1";
    // The rewrite comes last so that it saves the flags just read along with the kept quota.
    return !bDamaged || m_fn_bSaveConfiguration();
}

bool GFHardDriveCache::m_fn_bSaveConfiguration() const
{
    TiXmlDocument oDocument;
    TiXmlElement oRoot = oDocument.InsertNewChildElement("hdcache_params");
    oRoot.InsertNewChildElement("cache_size").SetText(std::to_string(m_uiQuota).c_str());
    oRoot.InsertNewChildElement("write_access").SetText(m_bWriteAccess ? "1" : "0");
    oRoot.InsertNewChildElement("read_access").SetText(m_bReadAccess ? "1" : "0");
    std::error_code oError;
    // An error here is not examined: if the folder is missing, the write that follows fails and is
    // reported.
    fs::create_directories(fs::path(m_strConfigPath).parent_path(), oError);
    return VZ_CHECK(fnWriteText(m_strConfigPath, fnXmlText(oDocument)),
                    Basic_fnFormat("Unable to write the cache configuration %s", m_strConfigPath.c_str()));
}

// Fills the map from the index and judges each entry alone, so one bad entry does not cost the
// others. Sizes are not in the index and stay unset until m_fn_vValidate reads them from the
// files, which is why the two are called together.
void GFHardDriveCache::m_fn_vLoadIndex()
{
    m_mapEntries.clear();
    TiXmlDocument oDocument;
    const TiXmlElement oRoot = oDocument.LoadFile(m_strIndexPath.c_str()) ? oDocument.RootElement() : TiXmlElement();
    if (!oRoot || std::string(oRoot.Value()) != "hdcache_conf")
    {
        // Without an index every entry file is an orphan: the validation deletes them.
        if (File_fnIsRegularFile(m_strIndexPath))
            VZ_REPORT("hdcache_conf", Basic_fnFormat("The cache index %s is damaged: the cache starts empty", m_strIndexPath.c_str()));
        return;
    }
    for (TiXmlElement oFile = oRoot.FirstChildElement("file"); oFile; oFile = oFile.NextSiblingElement("file"))
    {
        const char* szIdentifier = fnChildText(oFile, "identifier");
        const char* szFileName = fnChildText(oFile, "file_name");
        const char* szTime = fnChildText(oFile, "last_access_time");
        // An entry lacking one of its three texts is dropped without a report. Its file, if no
        // other entry names it, is then deleted as an orphan by the validation.
        if (szIdentifier == nullptr || szFileName == nullptr || szTime == nullptr)
            continue;
        SEntry oEntry;
        oEntry.m_strIdentifier = szIdentifier;
        oEntry.m_strFileName = szFileName;
        // The name is checked before it is joined to the folder, since the resulting path is later
        // opened, overwritten and deleted.
        if (!VZ_CHECK(fnIsPlainEntryName(oEntry.m_strFileName),
                      Basic_fnFormat("The cache index names the file \"%s\": entry dropped", szFileName)) ||
            !VZ_CHECK(fnParseNumber(szTime, oEntry.m_iLastAccess),
                      Basic_fnFormat("The cache entry \"%s\" has the access time \"%s\": entry dropped", szIdentifier, szTime)))
            continue;
        oEntry.m_strPath = fnJoin(m_strCacheFolder, oEntry.m_strFileName);
        if (m_mapEntries.count(oEntry.m_strIdentifier) != 0)
        {
            VZ_REPORT("m_mapEntries.count(oEntry.m_strIdentifier) == 0",
                      Basic_fnFormat("The cache index holds \"%s\" twice: the first kept", szIdentifier));
            continue;
        }
        m_mapEntries.emplace(oEntry.m_strIdentifier, oEntry);
    }
}

// Brings the map and the folder into agreement in both directions: entries without a usable file
// go first, then files without an entry. In that order the file of an entry just dropped, such as
// an empty one, is deleted in the same run.
void GFHardDriveCache::m_fn_vValidate()
{
    for (auto& [strIdentifier, roEntry] : m_mapEntries)
        roEntry.m_uiSize = fnFileSize(roEntry.m_strPath);
    std::erase_if(m_mapEntries, [](const auto& _rEntry) { return _rEntry.second.m_uiSize == 0; });
    std::error_code oError;
    // Orphans are gathered first and deleted after the walk, because it is unspecified whether a
    // directory iterator notices changes made while it runs.
    std::vector<std::string> vecOrphans;
    for (fs::directory_iterator itFile(m_strCacheFolder, oError), itEnd; !oError && itFile != itEnd; itFile.increment(oError))
    {
        const std::string strName = itFile->path().filename().string();
        // Only files with the entry extension are candidates, so anything else in the folder is
        // left alone.
        if (!strName.ends_with(s_szEntryExtension) || !itFile->is_regular_file(oError))
            continue;
        const bool bKnown = std::any_of(m_mapEntries.begin(), m_mapEntries.end(),
                                        [&](const auto& _rEntry) { return _rEntry.second.m_strFileName == strName; });
        if (!bKnown)
            vecOrphans.push_back(itFile->path().string());
    }
    for (const std::string& strOrphan : vecOrphans)
        fnDeleteFile(strOrphan);
}

// The order matters: the configuration supplies the quota the trim needs, the index the entries to
// validate, and the validation the sizes to add up. A second call that fails leaves the cache
// uninitialised, even if it was usable before.
bool GFHardDriveCache::Initialize()
{
    m_bInitialized = false;
    if (!m_fn_bLoadConfiguration())
        return false;
    std::error_code oError;
    fs::create_directories(m_strCacheFolder, oError);
    if (!VZ_CHECK(fs::is_directory(m_strCacheFolder, oError),
                  Basic_fnFormat("Unable to make the cache folder %s", m_strCacheFolder.c_str())))
        return false;
    // Clears what an interrupted fnWriteWhole may have left in the folder.
    File_fnRemoveStaleTemporaryFiles(m_strCacheFolder);
    m_fn_vLoadIndex();
    m_fn_vValidate();
    // The cache is usable even when the reserve or the index cannot be written now: the next
    // trim tries again.
    m_fn_bTrim();
    m_bInitialized = true;
    return true;
}

// Deletes the entry used longest ago and returns whether that freed any bytes. False tells
// m_fn_bTrim to stop, which keeps its loop from running on when a file cannot be deleted; that
// entry then stays in the map.
bool GFHardDriveCache::m_fn_bEvict()
{
    auto itOldest = m_mapEntries.end();
    // The comparison is strict, so among equal times the first in map order goes: with times 30,
    // 10, 10 it is the second entry.
    for (auto itEntry = m_mapEntries.begin(); itEntry != m_mapEntries.end(); ++itEntry)
        if (itOldest == m_mapEntries.end() || itEntry->second.m_iLastAccess < itOldest->second.m_iLastAccess)
            itOldest = itEntry;
    if (itOldest == m_mapEntries.end())
        return false;
    // The size must be read before the file is deleted.
    const std::uint32_t uiSize = fnFileSize(itOldest->second.m_strPath);
    if (!fnDeleteFile(itOldest->second.m_strPath))
        return false;
    m_mapEntries.erase(itOldest);
    return uiSize != 0;
}

bool GFHardDriveCache::Trim()
{
    return m_fn_bCheckInitialized() && m_fn_bTrim();
}

// Evicts until the entries fit, then sizes the reserve file so that entries and reserve together
// make up the quota. With a quota of 100 and entries of 40, 50 and 30, the oldest first, the 40
// goes, 80 remain and the reserve becomes 20. The index is written last, so it lists what is left
// after eviction.
bool GFHardDriveCache::m_fn_bTrim()
{
    while (GetTotalSize() > m_uiQuota)
        if (!m_fn_bEvict())
            break;
    const std::uint64_t uiTotal = GetTotalSize();
    std::error_code oError;
    // At exactly the quota there is nothing to reserve. Above it, which happens when an eviction
    // failed, the difference below would wrap round, as it is unsigned.
    if (uiTotal >= m_uiQuota)
        fs::remove(m_strReservePath, oError);
    else
    {
        // resize_file works only on a file that exists, so an empty one is made first.
        if (!fs::exists(m_strReservePath, oError))
        {
            std::ofstream oCreate(m_strReservePath, std::ios::binary);
        }
        fs::resize_file(m_strReservePath, m_uiQuota - uiTotal, oError);
        if (!VZ_CHECK(!oError, Basic_fnFormat("Unable to size the cache's reserve %s", m_strReservePath.c_str())))
            return false;
    }
    return m_fn_bSaveIndex();
}

// Writes the three texts m_fn_vLoadIndex asks for. Sizes are left out because the validation takes
// them from the files at the next start.
bool GFHardDriveCache::m_fn_bSaveIndex() const
{
    TiXmlDocument oDocument;
    TiXmlElement oRoot = oDocument.InsertNewChildElement("hdcache_conf");
    for (const auto& [strIdentifier, roEntry] : m_mapEntries)
    {
        TiXmlElement oFile = oRoot.InsertNewChildElement("file");
        oFile.InsertNewChildElement("identifier").SetText(roEntry.m_strIdentifier.c_str());
        oFile.InsertNewChildElement("file_name").SetText(roEntry.m_strFileName.c_str());
        oFile.InsertNewChildElement("last_access_time").SetText(std::to_string(roEntry.m_iLastAccess).c_str());
    }
    return VZ_CHECK(fnWriteText(m_strIndexPath, fnXmlText(oDocument)),
                    Basic_fnFormat("Unable to write the cache index %s", m_strIndexPath.c_str()));
}

// Answers from the map alone: the file is not looked at and the access time does not change, so
// asking does not protect an entry from eviction.
bool GFHardDriveCache::IsCached(const std::string& _strIdentifier)
{
    return m_fn_bCheckInitialized() && m_bReadAccess && m_fn_poFind(_strIdentifier) != nullptr;
}

// Giving out the path counts as an access, as the caller is expected to read the file itself. The
// new time is in memory only until the next m_fn_bTrim writes the index.
bool GFHardDriveCache::GetEntryFile(const std::string& _strIdentifier, std::string& _rstrPath)
{
    if (!m_fn_bCheckInitialized() || !m_bReadAccess)
        return false;
    SEntry* poEntry = m_fn_poFind(_strIdentifier);
    if (poEntry == nullptr)
        return false;
    _rstrPath = poEntry->m_strPath;
    poEntry->m_iLastAccess = m_fn_iNow();
    return true;
}

// The buffer is emptied first, so each failure leaves it empty and old content cannot be taken for
// the entry's.
bool GFHardDriveCache::LoadBuffer(const std::string& _strIdentifier, std::vector<std::uint8_t>& _rvecBuffer)
{
    _rvecBuffer.clear();
    if (!m_fn_bCheckInitialized() || !m_bReadAccess)
        return false;
    SEntry* poEntry = m_fn_poFind(_strIdentifier);
    if (poEntry == nullptr)
        return false;
    std::ifstream oFile(poEntry->m_strPath, std::ios::binary);
    if (!oFile)
        return false;
    // Sized from the recorded size, not from the file as it is now, so a file that has since
    // become shorter shows up as a short read below.
    _rvecBuffer.resize(poEntry->m_uiSize);
    oFile.read(reinterpret_cast<char*>(_rvecBuffer.data()), static_cast<std::streamsize>(_rvecBuffer.size()));
    if (static_cast<std::size_t>(oFile.gcount()) != _rvecBuffer.size())
    {
        // Cut short since it was stored.
        _rvecBuffer.clear();
        return false;
    }
    poEntry->m_iLastAccess = m_fn_iNow();
    return true;
}

// Gives the first object of the entry's stream. The caller's pointer is assigned only on success,
// so after a false it still holds what it held before.
bool GFHardDriveCache::LoadObject(const std::string& _strIdentifier, Scene_TPointer<Scene_CObject>& _rspObject,
                                  const char* _szSearchPath, Scene_CTexturePalette* _poPalette, const char* _szSourceFile)
{
    if (!m_fn_bCheckInitialized() || !m_bReadAccess)
        return false;
    SEntry* poEntry = m_fn_poFind(_strIdentifier);
    if (poEntry == nullptr)
        return false;
    if (_szSourceFile != nullptr)
    {
        std::error_code oSourceError;
        std::error_code oEntryError;
        const fs::file_time_type oSource = fs::last_write_time(_szSourceFile, oSourceError);
        const fs::file_time_type oEntry = fs::last_write_time(poEntry->m_strPath, oEntryError);
        // A source changed after the entry was written makes the entry stale; it stays in place
        // for a later save to overwrite. Equal times count as fresh. If either time cannot be
        // read, for instance because the source is not there, the entry is used.
        if (!oSourceError && !oEntryError && oSource > oEntry)
            return false;
    }
    Scene_CStream oStream;
    // The palette and the search path are set before Load, as they can only affect a load that
    // comes after them.
    if (_poPalette != nullptr)
        oStream.SetTexturePalette(_poPalette);
    if (_szSearchPath != nullptr)
        oStream.SetSearchPath(_szSearchPath);
    if (!oStream.Load(poEntry->m_strPath.c_str()) || oStream.GetObjectCount() < 1 || oStream.GetObjectAt(0) == nullptr)
    {
        // A damaged entry goes: the caller builds the scene again and stores it anew.
        VZ_REPORT("oStream.Load(poEntry->m_strPath)", Basic_fnFormat("The cache entry \"%s\" (%s) does not load: it is built again",
                                                                     _strIdentifier.c_str(), poEntry->m_strPath.c_str()));
        // Remove needs write access; with read access alone the damaged entry stays. The entry
        // pointer must not be used after this call.
        Remove(_strIdentifier);
        return false;
    }
    _rspObject = oStream.GetObjectAt(0);
    poEntry->m_iLastAccess = m_fn_iNow();
    return true;
}

// Finds the entry to write, or adds one. An existing entry keeps its own spelling and file, so
// saving "LEVEL1" over "level1" replaces the same file. A new entry is in the map before its file
// exists, so the caller must either write the file and set the size or erase the entry again.
GFHardDriveCache::SEntry* GFHardDriveCache::m_fn_poPrepareSave(const std::string& _strIdentifier)
{
    if (SEntry* poEntry = m_fn_poFind(_strIdentifier))
    {
        poEntry->m_iLastAccess = m_fn_iNow();
        return poEntry;
    }
    if (!VZ_CHECK(!fnHasForbiddenCharacter(_strIdentifier),
                  Basic_fnFormat("The cache identifier \"%s\" cannot name a file", _strIdentifier.c_str())))
        return nullptr;
    SEntry oEntry;
    oEntry.m_strIdentifier = _strIdentifier;
    oEntry.m_strFileName = s_fn_strEscape(_strIdentifier) + s_szEntryExtension;
    oEntry.m_strPath = fnJoin(m_strCacheFolder, oEntry.m_strFileName);
    oEntry.m_iLastAccess = m_fn_iNow();
    return &m_mapEntries.emplace(_strIdentifier, oEntry).first->second;
}

// Common end of SaveBuffer and SaveObject: prepares the entry, writes its file whole, records the
// size and trims.
bool GFHardDriveCache::m_fn_bStore(const std::string& _strIdentifier, const void* _pvBytes, std::size_t _uiSize)
{
    SEntry* poEntry = m_fn_poPrepareSave(_strIdentifier);
    if (poEntry == nullptr)
        return false;
    if (!fnWriteWhole(poEntry->m_strPath, _pvBytes, _uiSize))
    {
        // The failed write has left any former file in place. It is deleted along with the entry,
        // so that old content is not served for the new.
        fnDeleteFile(poEntry->m_strPath);
        // A copy, because the identifier lives inside the element being erased. The entry's own
        // spelling is used since the caller's may differ in case, and erase matches exactly.
        const std::string strKey = poEntry->m_strIdentifier;
        m_mapEntries.erase(strKey);
        return false;
    }
    poEntry->m_uiSize = fnFileSize(poEntry->m_strPath);
    // The new entry counts towards the quota at once, and one larger than the whole quota is
    // itself evicted here, so poEntry must not be used afterwards. The result of the trim does not
    // change that of the store.
    m_fn_bTrim();
    return true;
}

bool GFHardDriveCache::SaveBuffer(const std::string& _strIdentifier, const void* _pvBuffer, std::uint32_t _uiSize)
{
    if (!m_fn_bCheckInitialized() || !m_bWriteAccess)
        return false;
    // A null pointer is accepted with a size of 0. Such an entry has an empty file, and the next
    // Initialize drops it in its validation.
    if (!VZ_CHECK(_pvBuffer != nullptr || _uiSize == 0, "no bytes to cache"))
        return false;
    return m_fn_bStore(_strIdentifier, _pvBuffer, _uiSize);
}

// The object is streamed to memory first, so a failure while streaming happens before the entry's
// file is touched, and m_fn_bStore gets the complete bytes.
bool GFHardDriveCache::SaveObject(const std::string& _strIdentifier, Scene_CObject* _poObject)
{
    if (!m_fn_bCheckInitialized() || !m_bWriteAccess)
        return false;
    if (!VZ_CHECK(_poObject != nullptr, Basic_fnFormat("no object to cache as \"%s\"", _strIdentifier.c_str())))
        return false;
    Scene_CStream oStream;
    oStream.InsertObject(_poObject);
    std::vector<std::uint8_t> vecBytes;
    if (!oStream.SaveToMemory(vecBytes))
    {
        // The entry's former content no longer stands for the object.
        Remove(_strIdentifier);
        return false;
    }
    return m_fn_bStore(_strIdentifier, vecBytes.data(), vecBytes.size());
}

// The entry leaves the map only if its file was deleted. The index is not written here: it may
// still name the entry until the next trim, and if the program ends before that, the validation
// drops it for want of a file.
bool GFHardDriveCache::Remove(const std::string& _strIdentifier)
{
    if (!m_fn_bCheckInitialized() || !m_bWriteAccess)
        return false;
    SEntry* poEntry = m_fn_poFind(_strIdentifier);
    if (poEntry == nullptr || !fnDeleteFile(poEntry->m_strPath))
        return false;
    const std::string strKey = poEntry->m_strIdentifier;
    m_mapEntries.erase(strKey);
    return true;
}

// Empties the cache but leaves the configuration and the initialised state, so entries can be
// stored again at once. Results of the deletions are not examined: an entry file that stays behind
// is an orphan for the next Initialize.
bool GFHardDriveCache::Clear()
{
    if (!m_fn_bCheckInitialized() || !m_bWriteAccess)
        return false;
    for (const auto& [strIdentifier, roEntry] : m_mapEntries)
        fnDeleteFile(roEntry.m_strPath);
    m_mapEntries.clear();
    fnDeleteFile(m_strReservePath);
    fnDeleteFile(m_strIndexPath);
    return true;
}

// With no entries left, the trim makes the reserve as large as the whole quota and writes an empty
// index, the two files Clear has just deleted.
bool GFHardDriveCache::Reset()
{
    return Clear() && m_fn_bTrim();
}
