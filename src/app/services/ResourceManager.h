// RessourceManager: the one place that knows where the user's files live. It resolves the
// profile's folders once, creates them, copies the shipped default files into the profile
// and hands out paths. A singleton, created by the program entry before the log starts and
// destroyed at the very end.
//
// On this platform the profile lives in the XDG data folder: the application-data folder is
// <data home>/<product>/ and the documents folder <data home>/<product>/Documents/. In
// local-data mode both lie under "UserHome/" of the installation folder.
#pragma once

#include <string>

class RessourceManager
{
public:
    // _strInstallFolder holds what the game ships ("UserHome/AppData/Local.cdb", the official
    // database under "Database/"), ending with '/'.
    // A second creation is reported and keeps the first instance.
    static void m_fn_vCreate(const std::string& _strProductName, bool _bLocalData, const std::string& _strInstallFolder);
    // The instance, or null when there is none (not an error: shutdown asks).
    static RessourceManager* m_fn_poGetSingleton();
    static void m_fn_vDestroy();

    // Creates the folders, copies the default files and hands the application-data folder to
    // the chunk files as the folder of their temporary files.
    void m_fn_vInit();
    void m_fn_vCreateFolders();
    void m_fn_vCopyDefaultFiles();
    void m_fn_vCleanProfile();
    bool m_fn_bIsProfileValid() const;

    // Local-data mode ("-localdata", or the profile could not be made): both profile folders
    // lie under the installation's "UserHome/".
    bool m_fn_bIsLocalData() const { return m_bLocalData; }
    // The folder of a kind, ending with '/' (kind 11 excepted, as the scripts expect): 0 the
    // application-data folder, 1 the documents folder, 2 to 5 its databases (all, solo, multi,
    // downloaded), 6 replays, 7 the cache, 8 the installation's tutorials, 9 exports, 10 exported
    // start lists, 11 exported events, 12 imports, 13 temporary files, 14 screenshots, 15 custom
    // tours, 16 the advertising kit's folder. Another kind is reported and gives "".
    std::string m_fn_strGetFolderPath(int _iKind) const;

    const std::string& m_fn_strGetAppDataFolder() const { return m_strAppDataFolder; }
    const std::string& m_fn_strGetDocumentsFolder() const { return m_strDocumentsFolder; }
    // The full path of a database file: "OfficialRelease.cdb" in the installation's
    // "Database/", the local database and its backup in the application-data folder, any
    // other in the documents folder's "Database/".
    std::string m_fn_strGetDatabasePath(const std::string& _strName) const;

private:
    RessourceManager(const std::string& _strProductName, bool _bLocalData, const std::string& _strInstallFolder);

    std::string m_strInstallFolder;
    std::string m_strBaseFolder;
    std::string m_strDocumentsFolder;
    std::string m_strAppDataFolder;
    bool m_bLocalData;
};
