// The two exports of the shipped databases: a subset of the working database saved twice, and
// the working database without its text tables.
#include "WorldShip.h"

#include "gamedata/Schema.h"

#include "database/DatabaseData.h"
#include "database/DatabaseSubset.h"
#include "database/Table.h"
#include "database/TableSubset.h"

#include <filesystem>
#include <system_error>

namespace {

// The tables the local database carries whole, in the order it lists them.
constexpr const char* g_aszLocalTables[] = {
    "GAM_config", "SYS_game_state", "SYS_game_action", "SYS_pages", "SYS_main_page", "SYS_dialboxes",
    "GAM_current_settings", "STA_range", "STA_language", "STA_localized_string", "STA_formated_string", "STA_game_menu",
    "STA_race", "STA_division", "STA_stage", "STA_stage_type", "STA_gamemode", "GAM_slot", "GAM_database",
    "STA_country", "STA_TGA", "STA_directory", "STA_UCI_class", "STA_credits", "STA_creditsname", "DYN_config",
    "DYN_config_preset", "DYN_display_device", "DYN_video_mode", "DYN_multisampleTypes", "DYN_sound_device", "STA_page",
    "STA_topmenu", "STA_topmenu_item", "GAT_games", "STA_network_bandwidth", "STA_texture_filter",
    "STA_race_difficulty", "DYN_team", "GAM_commentaries", "GAM_option", "DYN_stage_temp", "DYN_race_temp",
    "STA_relief", "DYN_file_temp", "GAM_camera", "STA_newrider_firstname", "STA_newrider_lastname", "DYN_tutorial",
    "GAM_tutorial",
};

// The riders the local database carries (the tutorial's and the quick race's), in this order.
constexpr int g_aiLocalRiders[] = {524, 1590, 13, 75, 1455, 1244, 1350, 1395, 443, 437}; // intended literal

// The tables whose rows the official database leaves out: their texts travel in the local one.
constexpr int g_aiTextTables[] = {STA_localized_string, STA_formated_string, STA_newrider_firstname,
                                  STA_newrider_lastname, STA_local_text_2, STA_local_text_1};

bool fnSave(DBS_CDatabase& _roDatabase, const std::string& _strRunFolder, const char* _szFile, std::string* _pstrError)
{
    const std::filesystem::path oPath = std::filesystem::path(_strRunFolder) / _szFile;
    std::error_code oError;
    std::filesystem::create_directories(oPath.parent_path(), oError);
    if (_roDatabase.Save(oPath.string().c_str(), true))
        return true;
    *_pstrError = oPath.string() + ": cannot be saved";
    return false;
}

} // namespace

bool Vzw_fnShip(const std::string& _strRunFolder, std::string* _pstrError)
{
    const std::string strWorking = (std::filesystem::path(_strRunFolder) / Vzw_szWorkingDatabase).string();
    DBS_CDatabaseData oWorking(nullptr);
    if (!std::filesystem::is_regular_file(strWorking) || !oWorking.Load(strWorking.c_str()))
    {
        *_pstrError = strWorking + ": cannot be loaded";
        return false;
    }

    // The local database: whole tables and the ten riders, every column.
    {
        DBS_CDatabaseSubset oLocal(&oWorking);
        for (const char* szTable : g_aszLocalTables)
        {
            const int iIndex = oWorking.GetTableIndex(szTable);
            if (iIndex < 0)
            {
                *_pstrError = strWorking + ": no table " + szTable + " for the local database";
                return false;
            }
            const int iTable = oWorking.GetTableByIndex(iIndex)->GetTableId() * 256 + 255;
            oLocal.SelectTable(iTable);
            oLocal.SelectAllColumns(iTable);
            oLocal.SelectAllRows(iTable);
        }
        DBS_CTable* poRiders = oWorking.GetTable(DYN_cyclist);
        const int iRiders = poRiders != nullptr ? oLocal.SelectTable(DYN_cyclist) : -1;
        if (iRiders < 0)
        {
            *_pstrError = strWorking + ": no table DYN_cyclist for the local database";
            return false;
        }
        oLocal.SelectAllColumns(DYN_cyclist);
        for (int iRider : g_aiLocalRiders)
        {
            if (!poRiders->IsKey(iRider))
            {
                *_pstrError = strWorking + ": no rider " + std::to_string(iRider) + " for the local database";
                return false;
            }
            oLocal.GetTableSubset(iRiders)->SelectRow(poRiders->GetIndexFromKey(iRider));
        }
        if (!fnSave(oLocal, _strRunFolder, Vzw_szShippedLocalDatabase, _pstrError) ||
            !fnSave(oLocal, _strRunFolder, Vzw_szOriginalLocalDatabase, _pstrError))
            return false;
    }

    // The official database: everything but the rows of the text tables.
    for (int iTable : g_aiTextTables)
        if (DBS_CTable* poTable = oWorking.GetTable(iTable))
            poTable->DeleteAllRows();
    oWorking.DeleteNow();
    return fnSave(oWorking, _strRunFolder, Vzw_szOfficialDatabase, _pstrError);
}
