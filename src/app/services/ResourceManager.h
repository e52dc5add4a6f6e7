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
