// The profile's folders and the paths of the user's files.
#include "services/ResourceManager.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"
#include "core/file/TemporaryFile.h"
#include "platform/AppData.h"
#include "platform/FileSystem.h"
#include "platform/StringCompare.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Holds the program's single instance, which turns file names and kind numbers into paths in the
// profile or the installation, and readies the profile at start-up. m_fn_vCreate comes first and
// only works out the folder strings; m_fn_vInit then makes the folders, takes the lock, copies the
// shipped files and sweeps old temporary files, stopping at the first problem and leaving its text
// in m_strProblem. The path methods join strings onto these folders, so each folder must end with
// '/'.
std::unique_ptr<RessourceManager> g_poInstance;

// The folders of a profile, parents before children.
const char* const g_aszDocumentsFolders[] = {
    "CustomTour/", "Database/", "Database/Downloaded/", "Database/Multi/", "Database/Solo/",
    "Database/Solo/OfficialRelease/", "Export/", "Export/Events/", "Export/StartLists/", "Import/",
    "Import/StartLists/", "Replay/", "Screenshots/",
};
// Both folder tables drive m_fn_vCreateFolders and m_fn_vRemoveStaleTemporaryFiles, so a folder
// added here is created at start and swept as well.
const char* const g_aszAppDataFolders[] = {"Cache/", "Config/", "Temp/", "RAD/"};

// The folders by kind: the folder they lie in and the path below it.
enum EBase
{
    EBase_AppData,
    EBase_Documents,
    EBase_Install,
};
struct SFolderKind
{
    EBase m_eBase;
    const char* m_szPath;
};
// The row's index is the kind callers pass, so rows keep their places and a new kind goes at the
// end. Kind 10 gives the documents folder followed by "Export/StartLists/".
const SFolderKind g_aoFolderKinds[] = {
    {EBase_AppData, ""},                    // 0
    {EBase_Documents, ""},                  // 1
    {EBase_Documents, "Database/"},         // 2
    {EBase_Documents, "Database/Solo/"},    // 3
    {EBase_Documents, "Database/Multi/"},   // 4
    {EBase_Documents, "Database/Downloaded/"}, // 5
    {EBase_Documents, "Replay/"},           // 6
    {EBase_AppData, "Cache/"},              // 7
    {EBase_Install, "Tutorial/"},           // 8
    {EBase_Documents, "Export/"},           // 9
    {EBase_Documents, "Export/StartLists/"}, // 10
    {EBase_Documents, "Export/Events"},     // 11
    {EBase_Documents, "Import/"},           // 12
    {EBase_AppData, "Temp/"},               // 13
    {EBase_Documents, "Screenshots/"},      // 14
    {EBase_Documents, "CustomTour/"},       // 15
    {EBase_AppData, "RAD/"},                // 16
};

// The configuration files by kind, under the application-data folder.
const char* const g_aszConfigKinds[] = {"Config/GraphicConfig.xml", "Config/Options.xml", "Config/Batch.xml",
                                        "Config/StageBuilder.xml"};

// The configuration files shipped under "UserHome/AppData/Config/", in the order they are copied.
const char* const g_aszConfigFiles[] = {"StageBuilder.xml", "batch.xml", "Options.xml", "GraphicConfig.xml"};

// The bytes of a regular file, or nothing when there is none at the path.
bool fnReadFile(const std::string& _strPath, std::string* _pstrBytes)
{
    if (!File_fnIsRegularFile(_strPath))
        return false;
    std::ifstream oFile(Plat_fnResolvePath(_strPath), std::ios::binary);
    if (!oFile)
        return false;
    // An empty file gives an empty string and still counts as read; only a missing or unreadable
    // one returns false.
    _pstrBytes->assign(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
    return !oFile.bad();
}

// A file that cannot be read counts as different, even when both are missing. That is how a
// profile without "OriginalLocal.cdb" gets its first copy.
bool fnHaveSameContent(const std::string& _strA, const std::string& _strB)
{
    std::string strA;
    std::string strB;
    return fnReadFile(_strA, &strA) && fnReadFile(_strB, &strB) && strA == strB;
}

} // namespace

// With the install folder "/opt/game/", local data gives "/opt/game/UserHome/AppData/" and
// "/opt/game/UserHome/MyDoc/". m_strBaseFolder is set in both modes because the shipped defaults
// are read from there too.
RessourceManager::RessourceManager(const std::string& _strProductName, bool _bLocalData,
                                   const std::string& _strInstallFolder)
    : m_strProductName(_strProductName), m_strInstallFolder(_strInstallFolder),
      m_strBaseFolder(_strInstallFolder + "UserHome/"), m_bLocalData(_bLocalData)
{
    if (m_bLocalData)
    {
        m_strDocumentsFolder = m_strBaseFolder + "MyDoc/";
        m_strAppDataFolder = m_strBaseFolder + "AppData/";
    }
    else
    {
        m_strAppDataFolder = Plat_fnGetAppDataFolder(_strProductName);
        // In this mode the documents lie inside the application-data folder, so removing that
        // folder takes them along.
        m_strDocumentsFolder = m_strAppDataFolder + "Documents/";
    }
}

RessourceManager::~RessourceManager()
{
    // Closing the file releases its lock.
    if (m_iLockFile >= 0)
        close(m_iLockFile);
}

void RessourceManager::m_fn_vCreate(const std::string& _strProductName, bool _bLocalData,
                                    const std::string& _strInstallFolder)
{
    // The paths already handed out stay valid: a second creation keeps the first instance.
    if (g_poInstance != nullptr)
    {
        VZ_REPORT("ms_pkSingleton==NULL", "singleton already allocated");
        return;
    }
    // The constructor is private, so std::make_unique could not call it; this static member can.
    g_poInstance.reset(new RessourceManager(_strProductName, _bLocalData, _strInstallFolder));
}

RessourceManager* RessourceManager::m_fn_poGetSingleton()
{
    return g_poInstance.get();
}

void RessourceManager::m_fn_vDestroy()
{
    // Pointers from m_fn_poGetSingleton and references from the getters dangle after this, and the
    // destructor gives up the profile lock.
    g_poInstance.reset();
}

void RessourceManager::m_fn_vInit()
{
    // The outcome of an earlier call is cleared, so the problem, the in-use flag and the notes
    // describe the latest call only. A lock already held is kept.
    m_strProblem.clear();
    m_bInUse = false;
    m_astrNotes.clear();
    m_fn_vCreateFolders();
    // This does not test local data; there a missing application-data folder shows up when the
    // lock file cannot be opened.
    if (!m_fn_bIsProfileValid())
    {
        // Falling back to the installation's folders would write into the installation.
        m_strProblem = "the profile folder " + m_strAppDataFolder + " cannot be made";
        return;
    }
    // Taken before anything in the profile is copied, cleaned or read.
    if (!m_fn_bLockProfile())
        return;
    // In local-data mode the profile's "Local.cdb" is the shipped file itself, so there is nothing
    // to copy.
    if (!m_bLocalData)
        m_fn_vCopyDefaultFiles();
    // Only a failed database copy sets the problem here; a configuration file that fails to copy
    // leaves just a note and start-up goes on.
    if (!m_strProblem.empty())
        return;
    m_fn_vRemoveStaleTemporaryFiles();
    Chk_CSave::s_fn_vSetTempDirectory(m_strAppDataFolder.c_str());
    Chk_CLoad::s_fn_vSetTempDirectory(m_strAppDataFolder.c_str());
}

void RessourceManager::m_fn_vCreateFolders()
{
    // No failure is noticed in this method; m_fn_vInit asks m_fn_bIsProfileValid afterwards.
    Plat_fnCreateFolders(m_strDocumentsFolder);
    for (const char* szFolder : g_aszDocumentsFolders)
        Plat_fnCreateFolders(m_strDocumentsFolder + szFolder);
    Plat_fnCreateFolders(m_strAppDataFolder);
    for (const char* szFolder : g_aszAppDataFolders)
        Plat_fnCreateFolders(m_strAppDataFolder + szFolder);
}

bool RessourceManager::m_fn_bLockProfile()
{
    // A second open of the file would have its own flock state and clash with the lock this
    // instance already holds, so a repeated m_fn_vInit must stop here.
    if (m_iLockFile >= 0)
        return true;
    const std::string strLock = m_strAppDataFolder + m_strProductName + ".lock";
    // An existing lock file is normal: the lock is held on the open file, not by the file's
    // presence, so one left by a killed program blocks nobody. O_CLOEXEC keeps a program started
    // from this one from inheriting the descriptor and holding the lock after this one ends.
    const int iFile = open(strLock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (iFile < 0)
    {
        m_strProblem = "the profile lock " + strLock + " cannot be made: " + std::strerror(errno);
        return false;
    }
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting for the other
    // program to end.
    if (flock(iFile, LOCK_EX | LOCK_NB) != 0)
    {
        m_bInUse = errno == EWOULDBLOCK;
        m_strProblem = errno == EWOULDBLOCK ? "the profile " + m_strAppDataFolder + " is in use by another program"
                                            : "the profile lock " + strLock + " cannot be taken: " + std::strerror(errno);
        close(iFile);
        return false;
    }
    // Stored only once the lock is taken, so a value of 0 or more means the profile is held.
    m_iLockFile = iFile;
    return true;
}

void RessourceManager::m_fn_vRemoveStaleTemporaryFiles()
{
    // The folders the program saves into.
    std::vector<std::string> astrFolders = {m_strAppDataFolder, m_strDocumentsFolder};
    // The tables list only subfolders, which is why the two roots were put in by hand above.
    for (const char* szFolder : g_aszAppDataFolders)
        astrFolders.push_back(m_strAppDataFolder + szFolder);
    for (const char* szFolder : g_aszDocumentsFolders)
        astrFolders.push_back(m_strDocumentsFolder + szFolder);
    int iRemoved = 0;
    for (const std::string& rstrFolder : astrFolders)
        iRemoved += File_fnRemoveStaleTemporaryFiles(rstrFolder);
    if (iRemoved > 0)
        m_astrNotes.push_back("removed " + std::to_string(iRemoved) +
                              " temporary files left by programs that ended while saving");
}

void RessourceManager::m_fn_vCopyDefaultFiles()
{
    const std::string strSource = m_fn_strGetShippedLocalDatabase();
    const std::string strOriginal = m_strAppDataFolder + "OriginalLocal.cdb";
    const std::string strLocal = Plat_fnResolvePath(m_strAppDataFolder + "Local.cdb");
    std::string strError;
    // The test is against the copy of what was last shipped, not the player's database. A player
    // who changed "Local.cdb" keeps it while the shipped bytes stay the same; a new shipped
    // database, or a profile without "OriginalLocal.cdb", starts the copying.
    if (File_fnIsRegularFile(strSource) && !fnHaveSameContent(strSource, strOriginal))
    {
        // "OriginalLocal.cdb" is written first: until it holds the shipped bytes the player's
        // database is not touched, so a profile where it cannot be written is never reset
        // again and again. The player's database is kept as ".old" unless it is the shipped
        // one itself (a ".old" is never replaced by a copy of the same shipped bytes).
        const bool bPlayers = File_fnIsRegularFile(strLocal) && !fnHaveSameContent(strSource, strLocal);
        // The && chain stops at the first failure, so "Local.cdb" is overwritten only after
        // "OriginalLocal.cdb" is written and, where the player has a database of his own, its
        // ".old" copy exists.
        const bool bCopied = File_fnCopyReplacing(strSource, strOriginal, &strError) &&
                             (!bPlayers || File_fnCopyReplacing(strLocal, strLocal + ".old", &strError)) &&
                             File_fnCopyReplacing(strSource, strLocal, &strError);
        if (!bCopied)
        {
            // The next start must see the difference again.
            std::error_code oRemoveError;
            // With "OriginalLocal.cdb" gone, fnHaveSameContent returns false at the next start and
            // the copying is tried again. The removal has its own error code, so strError still
            // tells why the copy failed.
            if (fs::is_regular_file(strOriginal, oRemoveError))
                fs::remove(strOriginal, oRemoveError);
            m_strProblem = "could not copy the shipped local database " + strSource + " into the profile: " + strError;
            return;
        }
        m_astrNotes.push_back("the shipped local database " + strSource + " was copied into the profile" +
                              (bPlayers ? ", the player's kept as Local.cdb.old" : ""));
    }
    // A configuration file the user has is never replaced.
    std::error_code oError;
    for (const char* szFile : g_aszConfigFiles)
    {
        const std::string strConfig = Plat_fnResolvePath(m_strBaseFolder + "AppData/Config/" + szFile);
        // The user's file in any letter case is his.
        const std::string strUser = Plat_fnResolvePath(m_strAppDataFolder + "Config/" + szFile);
        // symlink_status does not follow a link, so even a link whose target is missing counts as
        // the user's file and is left in place.
        if (File_fnIsRegularFile(strConfig) && !fs::exists(fs::symlink_status(strUser, oError)) &&
            !File_fnCopyReplacing(strConfig, strUser, &strError))
            m_astrNotes.push_back("could not copy " + strConfig + ": " + strError);
    }
}

bool RessourceManager::m_fn_bKeepDamagedFile(const std::string& _strPath) const
{
    const std::string strPath = Plat_fnResolvePath(_strPath);
    // This text is used when the file is not regular, because the copy that would otherwise fill
    // in the error is then not tried.
    std::string strError = strPath + " is not a regular file";
    if (File_fnIsRegularFile(strPath) && File_fnCopyReplacing(strPath, strPath + ".damaged", &strError))
        return true;
    Log_fnText("could not keep a copy of " + strPath + ": " + strError);
    return false;
}

std::string RessourceManager::m_fn_strGetShippedLocalDatabase() const
{
    return Plat_fnResolvePath(m_strBaseFolder + "AppData/Local.cdb");
}

void RessourceManager::m_fn_vCleanProfile()
{
    // Local data lies inside the installation, shipped defaults included, so it is never deleted.
    if (m_bLocalData)
        return;
    std::error_code oError;
    fs::remove_all(m_strDocumentsFolder, oError);
    fs::remove_all(m_strAppDataFolder, oError);
}

bool RessourceManager::m_fn_bIsProfileValid() const
{
    if (m_bLocalData)
        return true;
    std::error_code oError;
    return fs::is_directory(m_strAppDataFolder, oError) && fs::is_directory(m_strDocumentsFolder, oError);
}

std::string RessourceManager::m_fn_strGetDatabasePath(const std::string& _strName) const
{
    // The letter case is ignored for the choice of folder, but the name is appended as the caller
    // wrote it. A name such as "Tour.cdb" matches neither test and goes to the documents folder's
    // "Database/".
    if (Plat_fnEqualsNoCase(_strName, "OfficialRelease.cdb"))
        return m_strInstallFolder + "Database/" + _strName;
    if (Plat_fnEqualsNoCase(_strName, "Local.cdb") || _strName == "Local.cdb~")
        return m_strAppDataFolder + _strName;
    return m_strDocumentsFolder + "Database/" + _strName;
}

std::string RessourceManager::m_fn_strGetFolderPath(int _iKind) const
{
    // The limit comes from the table, so a new row widens the range by itself. With 17 rows, kinds
    // 0 to 16 are valid and 17 is reported.
    constexpr int iNumKinds = static_cast<int>(std::size(g_aoFolderKinds));
    if (_iKind < 0 || _iKind >= iNumKinds)
    {
        VZ_REPORT("(0)", "Invalid type");
        return "";
    }
    const SFolderKind& roKind = g_aoFolderKinds[_iKind];
    switch (roKind.m_eBase)
    {
    case EBase_AppData: return m_strAppDataFolder + roKind.m_szPath;
    case EBase_Documents: return m_strDocumentsFolder + roKind.m_szPath;
    case EBase_Install: return m_strInstallFolder + roKind.m_szPath;
    }
    // Reached only if a row held a base outside the enumeration.
    return "";
}

std::string RessourceManager::m_fn_szGetConfigPath(int _iKind) const
{
    constexpr int iNumKinds = static_cast<int>(std::size(g_aszConfigKinds));
    if (_iKind < 0 || _iKind >= iNumKinds)
    {
        VZ_REPORT("(0)", "Invalid type");
        return "";
    }
    return m_strAppDataFolder + g_aszConfigKinds[_iKind];
}
