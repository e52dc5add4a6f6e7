// The profile's folders and the paths of the user's files.
#include "app/services/ResourceManager.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"
#include "platform/AppData.h"
#include "platform/FileSystem.h"
#include "platform/StringCompare.h"

#include <filesystem>
#include <iterator>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Sole owner of the instance. The accessor hands out a plain pointer, which must not be used after
// the destroy call.
std::unique_ptr<RessourceManager> g_poInstance;

// The folders of a profile, parents before children.
const char* const g_aszDocumentsFolders[] = {
    "CustomTour/", "Database/", "Database/Downloaded/", "Database/Multi/", "Database/Solo/",
    "Database/Solo/OfficialRelease/", "Export/", "Export/Events/", "Export/StartLists/", "Import/",
    "Import/StartLists/", "Replay/", "Screenshots/",
};
// "Config/" has to be in this list: the default configuration files are copied into it, and a file
// copy does not create missing folders.
const char* const g_aszAppDataFolders[] = {"Cache/", "Config/", "Temp/", "RAD/"};

// The folders by kind: the folder they lie in and the path below it.
enum EBase
{
    EBase_AppData,
    EBase_Documents,
    EBase_Install,
};
// The path is joined directly to the base folder, which already ends with '/', so it must not
// begin with one. An empty path gives the base folder itself.
struct SFolderKind
{
    EBase m_eBase;
    const char* m_szPath;
};
// The position in this table is the kind number callers pass, so a new kind belongs at the end;
// inserting or reordering entries would redirect existing numbers.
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

// The configuration files shipped under "UserHome/AppData/Config/".
const char* const g_aszConfigFiles[] = {"StageBuilder.xml", "batch.xml", "Options.xml", "GraphicConfig.xml"};

// A first file whose time cannot be read, such as a missing one, counts as older, which makes the
// first start copy the database. If the second file's time cannot be read the answer is false, and
// equal times are not older.
bool fnIsOlder(const std::string& _strPath, const std::string& _strThan)
{
    std::error_code oError;
    const auto oTime = fs::last_write_time(_strPath, oError);
    if (oError)
        return true;
    const auto oThan = fs::last_write_time(_strThan, oError);
    return !oError && oTime < oThan;
}

} // namespace

// Only works out the paths; the folders are made later by the init call. Outside local-data mode
// the documents folder lies inside the application-data folder.
RessourceManager::RessourceManager(const std::string& _strProductName, bool _bLocalData,
                                   const std::string& _strInstallFolder)
    : m_strInstallFolder(_strInstallFolder), m_strBaseFolder(_strInstallFolder + "UserHome/"), m_bLocalData(_bLocalData)
{
    if (m_bLocalData)
    {
        m_strDocumentsFolder = m_strBaseFolder + "MyDoc/";
        m_strAppDataFolder = m_strBaseFolder + "AppData/";
    }
    else
    {
        m_strAppDataFolder = Plat_fnGetAppDataFolder(_strProductName);
        m_strDocumentsFolder = m_strAppDataFolder + "Documents/";
    }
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
    // The constructor is private, so std::make_unique could not call it; the object is created
    // here, inside a member, and handed straight to its owner.
    g_poInstance.reset(new RessourceManager(_strProductName, _bLocalData, _strInstallFolder));
}

RessourceManager* RessourceManager::m_fn_poGetSingleton()
{
    return g_poInstance.get();
}

void RessourceManager::m_fn_vDestroy()
{
    g_poInstance.reset();
}

// The order matters: folders first, since the copies need them, then the defaults, then the check
// that both folders really exist. In local-data mode nothing is copied, because the profile is
// then the very folder the defaults are read from.
void RessourceManager::m_fn_vInit()
{
    m_fn_vCreateFolders();
    if (!m_bLocalData)
    {
        m_fn_vCopyDefaultFiles();
        if (!m_fn_bIsProfileValid())
        {
            // Falls back to the installation's "UserHome/" when the profile folders could not be
            // made. Setting the flag also keeps a later clean from deleting that folder. The two
            // paths repeat those of the constructor and must change together with them.
            m_bLocalData = true;
            m_strDocumentsFolder = m_strBaseFolder + "MyDoc/";
            m_strAppDataFolder = m_strBaseFolder + "AppData/";
            m_fn_vCreateFolders();
        }
    }
    // Comes after the fallback, which may have changed the application-data folder; set earlier,
    // the chunk files could be left with a folder that does not exist.
    Chk_CSave::s_fn_vSetTempDirectory(m_strAppDataFolder.c_str());
    Chk_CLoad::s_fn_vSetTempDirectory(m_strAppDataFolder.c_str());
}

void RessourceManager::m_fn_vCreateFolders()
{
    Plat_fnCreateFolders(m_strDocumentsFolder);
    for (const char* szFolder : g_aszDocumentsFolders)
        Plat_fnCreateFolders(m_strDocumentsFolder + szFolder);
    Plat_fnCreateFolders(m_strAppDataFolder);
    for (const char* szFolder : g_aszAppDataFolders)
        Plat_fnCreateFolders(m_strAppDataFolder + szFolder);
}

void RessourceManager::m_fn_vCopyDefaultFiles()
{
    std::error_code oError;
    // The shipped local database replaces the user's only when it is newer than the copy
    // the user's was made from.
    const std::string strSource = Plat_fnResolvePath(m_strBaseFolder + "AppData/Local.cdb");
    const std::string strOriginal = m_strAppDataFolder + "OriginalLocal.cdb";
    // The comparison is with "OriginalLocal.cdb", not with the user's "Local.cdb", which changes
    // as it is used. A user file saved yesterday is therefore still replaced if the shipped one is
    // newer than the original copy.
    if (fs::exists(strSource, oError) && fnIsOlder(strOriginal, strSource))
    {
        fs::copy_file(strSource, strOriginal, fs::copy_options::overwrite_existing, oError);
        fs::copy_file(strSource, m_strAppDataFolder + "Local.cdb", fs::copy_options::overwrite_existing, oError);
        if (oError)
            Log_fnText("could not copy the shipped local database: " + oError.message());
    }
    // A configuration file the user has is never replaced.
    for (const char* szFile : g_aszConfigFiles)
    {
        const std::string strConfig = Plat_fnResolvePath(m_strBaseFolder + "AppData/Config/" + szFile);
        // An existing file is skipped without error, so the user's settings survive each start,
        // while a deleted file comes back with its shipped content.
        if (fs::exists(strConfig, oError))
            fs::copy_file(strConfig, m_strAppDataFolder + "Config/" + szFile, fs::copy_options::skip_existing, oError);
    }
}

void RessourceManager::m_fn_vCleanProfile()
{
    // In local-data mode the folders hold the shipped defaults themselves, and removing them would
    // leave nothing to restore from.
    if (m_bLocalData)
        return;
    std::error_code oError;
    // Errors are ignored, and a folder that is already gone is not one. The folders are not made
    // again here; that takes another init.
    fs::remove_all(m_strDocumentsFolder, oError);
    fs::remove_all(m_strAppDataFolder, oError);
}

// Tests only that both folders exist, not that they can be written to or that the default files
// arrived.
bool RessourceManager::m_fn_bIsProfileValid() const
{
    if (m_bLocalData)
        return true;
    std::error_code oError;
    return fs::is_directory(m_strAppDataFolder, oError) && fs::is_directory(m_strDocumentsFolder, oError);
}

// Builds the path from the name alone and does not look for the file. The caller's spelling is
// kept in the result even where the comparison ignores case.
std::string RessourceManager::m_fn_strGetDatabasePath(const std::string& _strName) const
{
    if (Plat_fnEqualsNoCase(_strName, "OfficialRelease.cdb"))
        return m_strInstallFolder + "Database/" + _strName;
    if (Plat_fnEqualsNoCase(_strName, "Local.cdb") || _strName == "Local.cdb~")
        return m_strAppDataFolder + _strName;
    return m_strDocumentsFolder + "Database/" + _strName;
}

std::string RessourceManager::m_fn_strGetFolderPath(int _iKind) const
{
    constexpr int iNumKinds = static_cast<int>(std::size(g_aoFolderKinds));
    // The bounds come from the table, so a kind added there is accepted without a change here.
    // Kind 3, for example, gives the documents folder followed by "Database/Solo/".
    if (!VZ_CHECK(_iKind >= 0 && _iKind < iNumKinds, Basic_fnFormat("unknown folder kind %d", _iKind)))
        return "";
    const SFolderKind& roKind = g_aoFolderKinds[_iKind];
    switch (roKind.m_eBase)
    {
    case EBase_AppData: return m_strAppDataFolder + roKind.m_szPath;
    case EBase_Documents: return m_strDocumentsFolder + roKind.m_szPath;
    case EBase_Install: return m_strInstallFolder + roKind.m_szPath;
    }
    // Reached only if an entry had a base outside the enumeration; each entry of the table returns
    // from the switch.
    return "";
}
