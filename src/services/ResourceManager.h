// RessourceManager: the one place that knows where the user's files live. It resolves the
// profile's folders once, creates them, copies the shipped default files into the profile
// and hands out paths. A singleton, created by the program entry before the log starts and
// destroyed at the very end.
//
// On this platform the profile lives in the XDG data folder: the application-data folder is
// <data home>/<product>/ and the documents folder <data home>/<product>/Documents/. In
// local-data mode both lie under "UserHome/" of the installation folder. Only one program
// uses a profile at a time. A profile that cannot be made does not send the program to the
// installation's folders: the installation is never written unless local data is asked for.
#pragma once

#include <string>
#include <vector>

class RessourceManager
{
public:
    // _strInstallFolder holds what the game ships ("UserHome/AppData/Local.cdb", the official
    // database under "Database/"), ending with '/'.
    // A second creation is reported and keeps the first instance.
    static void m_fn_vCreate(const std::string& _strProductName, bool _bLocalData, const std::string& _strInstallFolder);
    // The instance, or null when there is none (not an error: shutdown asks).
    static RessourceManager* m_fn_poGetSingleton();
    // Releases the profile.
    static void m_fn_vDestroy();
    ~RessourceManager();
    RessourceManager(const RessourceManager&) = delete;
    RessourceManager& operator=(const RessourceManager&) = delete;

    // Creates the folders, takes the profile for this program, copies the default files,
    // removes the temporary files that killed programs left in the profile, and hands the
    // application-data folder to the chunk files as the folder of their temporary files. A
    // profile that cannot be used is said by m_fn_strGetProblem.
    void m_fn_vInit();
    void m_fn_vCreateFolders();
    // The shipped local database replaces the player's only when its content differs from
    // the copy the player's was made from ("OriginalLocal.cdb"). Every copy goes through a
    // temporary file: "OriginalLocal.cdb" first, then the player's kept as "Local.cdb.old"
    // (unless it is the shipped database itself), then "Local.cdb". A copy that fails is the
    // profile's problem: the player's database is left as it was, and the next start tries
    // again.
    void m_fn_vCopyDefaultFiles();
    void m_fn_vCleanProfile();
    bool m_fn_bIsProfileValid() const;
    // Why the profile cannot be used (it cannot be made, or another program uses it); empty
    // when it can.
    const std::string& m_fn_strGetProblem() const { return m_strProblem; }
    // Whether that problem is another program holding the profile (its run log is then that
    // program's).
    bool m_fn_bIsInUse() const { return m_bInUse; }
    // What the last m_fn_vInit did to the profile's files, for the run log (which starts after
    // it).
    const std::vector<std::string>& m_fn_roGetNotes() const { return m_astrNotes; }
    // Keeps a copy of a profile file that could not be read as "<file>.damaged" (replacing an
    // older one) before anything is saved over it; false, logged, when no copy was made.
    bool m_fn_bKeepDamagedFile(const std::string& _strPath) const;

    // Local-data mode ("-localdata", or the profile could not be made): both profile folders
    // lie under the installation's "UserHome/".
    bool m_fn_bIsLocalData() const { return m_bLocalData; }
    // The folder of a kind, ending with '/' (kind 11 excepted, as the scripts expect): 0 the
    // application-data folder, 1 the documents folder, 2 to 5 its databases (all, solo, multi,
    // downloaded), 6 replays, 7 the cache, 8 the installation's tutorials, 9 exports, 10 exported
    // start lists, 11 exported events, 12 imports, 13 temporary files, 14 screenshots, 15 custom
    // tours, 16 the advertising kit's folder. Another kind is reported ("Invalid type") and
    // gives "".
    std::string m_fn_strGetFolderPath(int _iKind) const;
    // The configuration file of a kind, in the application-data folder's "Config/": 0
    // "GraphicConfig.xml", 1 "Options.xml", 2 "Batch.xml", 3 "StageBuilder.xml". The file
    // layer finds a file however its name's letters are cased ("Batch.xml" is the shipped
    // "batch.xml"). Another kind is reported ("Invalid type") and gives "".
    std::string m_fn_szGetConfigPath(int _iKind) const;

    const std::string& m_fn_strGetAppDataFolder() const { return m_strAppDataFolder; }
    const std::string& m_fn_strGetDocumentsFolder() const { return m_strDocumentsFolder; }
    // The full path of a database file: "OfficialRelease.cdb" in the installation's
    // "Database/", the local database and its backup in the application-data folder, any
    // other in the documents folder's "Database/".
    std::string m_fn_strGetDatabasePath(const std::string& _strName) const;

    // The installation's own copy of the local database, which is never written.
    std::string m_fn_strGetShippedLocalDatabase() const;

private:
    RessourceManager(const std::string& _strProductName, bool _bLocalData, const std::string& _strInstallFolder);
    // Takes the profile's lock for the life of the instance: false when another program holds it.
    bool m_fn_bLockProfile();
    void m_fn_vRemoveStaleTemporaryFiles();

    std::string m_strProductName;
    std::string m_strInstallFolder;
    std::string m_strBaseFolder;
    std::string m_strDocumentsFolder;
    std::string m_strAppDataFolder;
    bool m_bLocalData;
    std::string m_strProblem;
    std::vector<std::string> m_astrNotes;
    // The open lock file, -1 while the profile is not held.
    int m_iLockFile = -1;
    bool m_bInUse = false;
};
