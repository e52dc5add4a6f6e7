// The exports of the pre-process: the shipped local database and its copy, and the official
// database. Each file is written through a temporary file moved over the old one at the end,
// so a file is either the old one or the whole new one.
#include "app/preprocess/DatabaseBuilder.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/DatabaseData.h"
#include "database/DatabaseSubset.h"
#include "database/Table.h"
#include "database/TableSubset.h"
#include "gamedata/Schema.h"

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

// The tables whose rows the official database leaves out: their texts travel in the local one
// (the localized and formatted strings, the new riders' names and two more text tables).
constexpr int g_aiTextTableIds[] = {139, 119, 147, 148, 2, 1}; // intended literal

bool fnSave(DBS_CDatabase& _roDatabase, const char* _szFile)
{
    std::error_code oError;
    std::filesystem::create_directories(std::filesystem::path(_szFile).parent_path(), oError);
    return _roDatabase.Save(_szFile, true);
}

} // namespace

bool DatabaseBuilder::m_fn_bExportLocalDatabase()
{
    DBS_CDatabaseSubset oLocal(m_poDatabase);
    for (const char* szTable : g_aszLocalTables)
    {
        const int iIndex = m_poDatabase->GetTableIndex(szTable);
        if (!VZ_CHECK(iIndex >= 0, Basic_fnFormat("no table %s in the working database: the local database goes without it", szTable)))
            continue;
        const int iTable = m_poDatabase->GetTableByIndex(iIndex)->GetTableId() * 256 + 255;
        oLocal.SelectTable(iTable);
        oLocal.SelectAllColumns(iTable);
        oLocal.SelectAllRows(iTable);
    }
    DBS_CTable* poRiders = m_poDatabase->GetTable(DYN_cyclist);
    if (VZ_CHECK(poRiders != nullptr, "no table DYN_cyclist in the working database: the local database goes without riders"))
    {
        const int iRiders = oLocal.SelectTable(DYN_cyclist);
        oLocal.SelectAllColumns(DYN_cyclist);
        for (int iRider : g_aiLocalRiders)
            if (VZ_CHECK(poRiders->IsKey(iRider),
                         Basic_fnFormat("no rider %d in the working database: the local database goes without him", iRider)))
                oLocal.GetTableSubset(iRiders)->SelectRow(poRiders->GetIndexFromKey(iRider));
    }
    const bool bLocal = fnSave(oLocal, s_szLocalDatabase);
    const bool bOriginal = fnSave(oLocal, s_szOriginalLocalDatabase);
    return bLocal && bOriginal;
}

bool DatabaseBuilder::m_fn_bExportOfficialDatabase()
{
    for (int iTableId : g_aiTextTableIds)
        if (DBS_CTable* poTable = m_poDatabase->GetTable(iTableId * 256 + 255))
            poTable->DeleteAllRows();
    m_poDatabase->DeleteNow();
    return fnSave(*m_poDatabase, s_szOfficialDatabase);
}
