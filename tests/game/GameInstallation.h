// Test and benchmark support: a game on a copy of an installation, which is its working
// folder and, in local-data mode, holds its profile, so that nothing outside the copy is
// written. It loads the world databases the way the program does and answers the database
// signals; the generators take a fixed seed.
#pragma once

#include "services/GameServices.h"
#include "services/ResourceManager.h"
#include "core/basic/Assert.h"
#include "core/file/File.h"
#include "core/tools/Random.h"
#include "database/DatabaseData.h"

#include <cstdint>
#include <filesystem>
#include <string>

class SGameInstallation
{
public:
    // Copies the installation into _strCopy (below the current folder) and works there.
    SGameInstallation(const std::string& _strInstallation, const std::string& _strCopy, std::uint32_t _uiSeed)
        : m_oHome(std::filesystem::current_path())
    {
        std::filesystem::remove_all(_strCopy);
        std::filesystem::copy(_strInstallation, _strCopy, std::filesystem::copy_options::recursive);
        const std::string strCopy = (m_oHome / _strCopy).string() + "/";
        RessourceManager::m_fn_vCreate("Vazuvav", true, strCopy);
        RessourceManager::m_fn_poGetSingleton()->m_fn_vInit();
        File_fnSetRootDir(strCopy.c_str());
        CRandom_fnSetRunSeed(_uiSeed);
        Basic_fnSRand(_uiSeed);
        Basic_fnSetAssertMode(Assert_eMode_Log);
        m_bLoaded = m_oDatabase.Load("Database/OfficialRelease.cdb") && m_oLocal.Load("UserHome/AppData/Local.cdb");
        // As the program's host without clients.
        m_oDatabase.BeginSynchronize();
        m_oServices.m_fn_vSetDatabases(&m_oDatabase, &m_oLocal, nullptr);
    }

    ~SGameInstallation()
    {
        File_fnSetRootDir(m_oHome.string().c_str());
        RessourceManager::m_fn_vDestroy();
        CRandom_fnClearRunSeed();
    }

    SGameInstallation(const SGameInstallation&) = delete;
    SGameInstallation& operator=(const SGameInstallation&) = delete;

    bool m_fn_bIsLoaded() const { return m_bLoaded; }
    DBS_CDatabaseData& m_fn_roGetDatabase() { return m_oDatabase; }
    DBS_CDatabaseData& m_fn_roGetLocalDatabase() { return m_oLocal; }

private:
    std::filesystem::path m_oHome;
    DBS_CDatabaseData m_oDatabase{nullptr};
    DBS_CDatabaseData m_oLocal{nullptr};
    Svc_CGameServices m_oServices;
    bool m_bLoaded = false;
};
