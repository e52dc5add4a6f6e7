// The profiles world: teams of riders of chosen types at a chosen level with their equipment,
// the races and stages the race tests ride, the classifications before the next stage and the
// reference tables the race reads. Each table draws from a generator of its own, as in the
// game's world.
#include "WorldProfiles.h"

#include "WorldTables.h"

#include "DatabaseText.h"

#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Registry.h"
#include "gamedata/Schema.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

constexpr const char* g_aszProfileTables[] = {
    "DYN_classification_race_vab5", "DYN_cyclist", "DYN_equipment_set", "DYN_team", "GAM_config", "GAM_user", "STA_race", "STA_stage",
};
// Copied from the reference as they are: the names the race reads through, and the rows it reads
// as the game's database holds them (the equipment and its bonuses with the tables the items
// point into, the handicap rows of a hurt rider, the temperature classes of the riders' likes).
constexpr const char* g_aszReferenceTables[] = {
    "STA_classification", "STA_relief", "STA_stage_type", "STA_type_cyclist", "STA_type_sprint_vab5",
    "STA_equipment", "STA_equipment_delta_charac", "STA_equipment_marques", "STA_type_equipment", "STA_licence",
    "STA_handicap", "STA_temperature_class",
};

// The race holds at most 25 teams of 10 riders.
constexpr int g_iMaxTeams = 25;
constexpr int g_iMaxRidersPerTeam = 10;
// The default portrait of every profile rider.
constexpr int g_iDefaultPhoto = 74;
// Domestiques are drawn in this lowest share of their ranges; leaders around the level by this.
constexpr float g_fDomestiqueShare = 0.25f;
constexpr float g_fLeaderSpread = 0.05f;

// The races: key, name, type (column 4: 12 a race between national teams), stages.
struct SRaceProfile
{
    int m_iKey;
    const char* m_szName;
    int m_iType;
    int m_iFirstStage;
    int m_iLastStage;
};
constexpr SRaceProfile g_aoRaces[] = {
    {Vzw_eProfile_StageRace, "Tour of Profiles", 1, 1, 5},
    {Vzw_eProfile_Classic, "Profile Classic", 2, 6, 6},
    {Vzw_eProfile_Nations, "Nations Profile", 12, 7, 7},
};

// The stages: key, race, stage type (1 road, 2 time trial, 3 team time trial), relief (1 flat,
// 2 hilly, 4 mountain), number in its race, mountain share, uphill-sprint share.
struct SStageProfile
{
    int m_iKey;
    int m_iRace;
    int m_iType;
    int m_iRelief;
    int m_iNumber;
    float m_fMountain;
    float m_fUphillSprint;
};
constexpr SStageProfile g_aoStages[] = {
    {1, Vzw_eProfile_StageRace, 1, 1, 1, 0.0f, 0.0f}, {2, Vzw_eProfile_StageRace, 1, 2, 2, 0.5f, 0.25f},
    {3, Vzw_eProfile_StageRace, 1, 4, 3, 1.0f, 0.5f}, {4, Vzw_eProfile_StageRace, 2, 1, 4, 0.0f, 0.0f},
    {5, Vzw_eProfile_StageRace, 3, 1, 5, 0.0f, 0.0f}, {6, Vzw_eProfile_Classic, 1, 2, 1, 0.5f, 0.25f},
    {7, Vzw_eProfile_Nations, 1, 1, 1, 0.0f, 0.0f},
};

// The classification kinds of the stage race before its next stage: kinds 1 and 5 are times in
// milliseconds, 2 and 3 points.
constexpr int g_iKindTime = 1;
constexpr int g_iKindMountain = 2;
constexpr int g_iKindPoints = 3;
constexpr int g_iKindTeam = 5;
constexpr int g_iStateIn = 1;

std::string fnFormat(const char* _szFormat, int _iA, int _iB)
{
    char acBuffer[64];
    std::snprintf(acBuffer, sizeof(acBuffer), _szFormat, _iA, _iB);
    return acBuffer;
}

// Copies a table of the reference, row by row, into the world (made with the schema's columns).
bool fnCopyTable(DBS_CDatabaseData& _roReference, DBS_CDatabaseData& _roWorld, const char* _szTable, std::string* _pstrError)
{
    const GD_STableInfo* poTable = GD_Registry::FindTable(_szTable);
    const int iKeyColumn = poTable ? poTable->m_iId * 256 + poTable->m_poColumns[0].m_iId : 0;
    if (!poTable || !_roReference.GetTable(iKeyColumn))
    {
        *_pstrError = std::string("the reference lacks the table ") + _szTable;
        return false;
    }
    DBS_CAccessor oKey(&_roReference, iKeyColumn);
    for (int r = 0, n = oKey.GetNumRows(); r < n; ++r)
    {
        const int iKey = oKey.iGet(EROW_Index, r);
        Vzw_CRow oRow(_roWorld, iKeyColumn, iKey);
        for (int c = 1; c < poTable->m_iNumColumns; ++c)
        {
            const int iColumn = poTable->m_iId * 256 + poTable->m_poColumns[c].m_iId;
            DBS_CAccessor oCell(&_roReference, iColumn);
            switch (poTable->m_poColumns[c].m_eType)
            {
            case EDATATYPE_Float:
            case EDATATYPE_Double:
                oRow.f(iColumn, oCell.fGet(EROW_Index, r));
                break;
            case EDATATYPE_String:
            {
                const char* szValue = oCell.szGet(EROW_Index, r);
                oRow.s(iColumn, szValue ? szValue : "");
                break;
            }
            case EDATATYPE_ListFloat:
            case EDATATYPE_ListInt:
                break;
            default:
                oRow.i(iColumn, oCell.iGet(EROW_Index, r));
                break;
            }
        }
    }
    return true;
}

// The starting ranges of a rider type, by characteristic.
using tdRanges = std::vector<std::pair<float, float>>;

bool fnReadRanges(DBS_CDatabaseData& _roReference, int _iType, tdRanges* _poRanges)
{
    DBS_CAccessor oKey(&_roReference, STA_type_cyclist_IDtype_cyclist);
    if (!_roReference.GetTable(STA_type_cyclist) || !oKey.IsKey(_iType))
        return false;
    _poRanges->clear();
    for (const Vzw_SCaracDraw& roDraw : Vzw_aoCaracDraws)
        _poRanges->emplace_back(DBS_CAccessor(&_roReference, roDraw.m_iMin).fGet(EROW_Key, _iType),
                                DBS_CAccessor(&_roReference, roDraw.m_iMax).fGet(EROW_Key, _iType));
    return true;
}

class CProfiles
{
public:
    CProfiles(const Vzw_SProfiles& _roProfiles, DBS_CDatabaseData& _roWorld)
        : m_roProfiles(_roProfiles), m_roWorld(_roWorld), m_oRiderRandom(Vzw_fnTableSeed(_roProfiles.m_uiSeed, DYN_cyclist)),
          m_oClassificationRandom(Vzw_fnTableSeed(_roProfiles.m_uiSeed, DYN_classification_race_vab5))
    {
    }

    void m_fn_vWrite(const std::map<int, tdRanges>& _roRanges)
    {
        m_fn_vWriteRaces();
        m_fn_vWriteTeams();
        m_fn_vWriteRiders(_roRanges);
        m_fn_vWriteClassifications();
        Vzw_CRow(m_roWorld, GAM_config_IDconfig, 1).i(GAM_config_gene_i_game_mode, 1).i(GAM_config_gene_i_setting, 0);
        Vzw_CRow(m_roWorld, GAM_user_ID, 1)
            .s(GAM_user_game_sz_login, "Player")
            .i(GAM_user_game_i_active, 1)
            .i(GAM_user_fkIDteam, 1)
            .i(GAM_user_fkIDteam_national, 0);
    }

private:
    void m_fn_vWriteRaces()
    {
        for (const SRaceProfile& roRace : g_aoRaces)
            Vzw_CRow(m_roWorld, STA_race_IDrace, roRace.m_iKey)
                .s(STA_race_gene_sz_name, roRace.m_szName)
                .i(STA_race_fkIDnewUCI_class, roRace.m_iType)
                .i(STA_race_fkIDfirst_stage, roRace.m_iFirstStage)
                .i(STA_race_fkIDlast_stage, roRace.m_iLastStage);
        for (const SStageProfile& roStage : g_aoStages)
            Vzw_CRow(m_roWorld, STA_stage_ID, roStage.m_iKey)
                .i(STA_stage_fkIDrace, roStage.m_iRace)
                .i(STA_stage_fkIDstage_type, roStage.m_iType)
                .i(STA_stage_fkIDrelief, roStage.m_iRelief)
                .i(STA_stage_gene_i_stage_number, roStage.m_iNumber)
                .i(STA_stage_gene_i_ravitos, 1)
                .f(STA_stage_gene_f_time_gap, roStage.m_iRelief == 1 ? 20.0f : 5.0f)
                .i(STA_stage_fkIDweather, 1)
                .f(STA_stage_gene_f_mountain, roStage.m_fMountain)
                .f(STA_stage_gene_f_uphillsprint, roStage.m_fUphillSprint);
    }

    void m_fn_vWriteTeams()
    {
        // Every team rides the game's starting equipment, in the order of its rows.
        int iLastSet = 0;
        for (int t = 1; t <= m_roProfiles.m_iNumTeams; ++t)
        {
            Vzw_CRow oRow(m_roWorld, DYN_team_IDteam, t);
            oRow.s(DYN_team_gene_sz_name, fnFormat("Profile Team %02d", t, 0))
                .i(DYN_team_fkIDrace, Vzw_eProfile_StageRace)
                .i(DYN_team_prerace_i_team, -1);
            Vzw_fnWriteTeamEquipment(m_roWorld, oRow, t - 1, &iLastSet);
        }
        for (int n = 0; n < Vzw_eProfile_NumNationalTeams; ++n)
        {
            Vzw_CRow oRow(m_roWorld, DYN_team_IDteam, Vzw_eProfile_FirstNationalTeam + n);
            oRow.s(DYN_team_gene_sz_name, fnFormat("Profile Nation %d", n + 1, 0))
                .i(DYN_team_gene_b_national, 1)
                .i(DYN_team_fkIDrace, Vzw_eProfile_Nations)
                .i(DYN_team_prerace_i_team, -1);
            Vzw_fnWriteTeamEquipment(m_roWorld, oRow, m_roProfiles.m_iNumTeams + n, &iLastSet);
        }
    }

    void m_fn_vWriteRiders(const std::map<int, tdRanges>& _roRanges)
    {
        const int iNumTypes = static_cast<int>(m_roProfiles.m_vecTypes.size());
        int iRider = 0;
        for (int t = 1; t <= m_roProfiles.m_iNumTeams; ++t)
            for (int j = 0; j < m_roProfiles.m_iRidersPerTeam; ++j, ++iRider)
            {
                const int iKey = t * 100 + j + 1;
                // Each team's leader takes the next type in turn; his domestiques follow on.
                const int iType = m_roProfiles.m_vecTypes[static_cast<std::size_t>((t - 1 + j) % iNumTypes)];
                const tdRanges& roRanges = _roRanges.at(iType);
                Vzw_CRow oRow(m_roWorld, DYN_cyclist_IDcyclist, iKey);
                oRow.s(DYN_cyclist_gene_sz_lastname, fnFormat("T%02dR%02d", t, j + 1))
                    .s(DYN_cyclist_gene_sz_firstname, "Profile")
                    .i(DYN_cyclist_fkIDteam, t)
                    .i(DYN_cyclist_fkIDphoto, g_iDefaultPhoto)
                    .i(DYN_cyclist_fkIDnationalteam, Vzw_eProfile_FirstNationalTeam + iRider % Vzw_eProfile_NumNationalTeams)
                    .i(DYN_cyclist_fkIDrace, Vzw_eProfile_StageRace)
                    .i(DYN_cyclist_race_b_withdrawal, 0)
                    .i(DYN_cyclist_prerace_i_cyclist, -1)
                    .i(DYN_cyclist_fkIDtype_cyclist, iType)
                    .f(DYN_cyclist_gene_f_moral, 100.0f)
                    // His team's selections taken in turn, on the road and in the time trials.
                    .i(DYN_cyclist_gene_i_equipment_road, j % Vzw_iNumEquipmentSelections)
                    .i(DYN_cyclist_gene_i_equipment_tt, j % Vzw_iNumEquipmentSelections);
                for (std::size_t c = 0; c < std::size(Vzw_aoCaracDraws); ++c)
                {
                    const float fLow = roRanges[c].first;
                    const float fHigh = roRanges[c].second;
                    float fShare = j == 0 ? m_roProfiles.m_fLevel + m_oRiderRandom.m_fn_fGetFloatRange(-g_fLeaderSpread, g_fLeaderSpread)
                                          : m_oRiderRandom.m_fn_fGetFloatRange(0.0f, g_fDomestiqueShare);
                    fShare = std::clamp(fShare, 0.0f, 1.0f);
                    // Whole values, as the game's characteristics are, kept within the range.
                    const float fValue = std::clamp(std::round(fLow + fShare * (fHigh - fLow)), fLow, fHigh);
                    oRow.f(Vzw_aoCaracDraws[c].m_iColumn, fValue);
                }
            }
    }

    void m_fn_vWriteClassifications()
    {
        int iKey = 0;
        auto fnAdd = [&](int _iCyclist, int _iTeam, int _iKind, int _iValue) {
            Vzw_CRow(m_roWorld, DYN_classification_race_vab5_ID, ++iKey)
                .i(DYN_classification_race_vab5_fkIDrace, Vzw_eProfile_StageRace)
                .i(DYN_classification_race_vab5_fkIDcyclist, _iCyclist)
                .i(DYN_classification_race_vab5_fkIDteam, _iTeam)
                .i(DYN_classification_race_vab5_fkIDclassification, _iKind)
                .i(DYN_classification_race_vab5_gene_i_value, _iValue)
                .i(DYN_classification_race_vab5_fkIDclassification_state, g_iStateIn);
        };
        CRandom& r = m_oClassificationRandom;
        for (int t = 1; t <= m_roProfiles.m_iNumTeams; ++t)
        {
            int iTeamTime = 0;
            for (int j = 0; j < m_roProfiles.m_iRidersPerTeam; ++j)
            {
                const int iCyclist = t * 100 + j + 1;
                // A first stage of about four hours, the gaps within ten minutes.
                const int iTime = 14400000 + r.m_fn_iGetIntRange(0, 600) * 1000;
                iTeamTime += j < 3 ? iTime : 0;
                fnAdd(iCyclist, t, g_iKindTime, iTime);
                fnAdd(iCyclist, t, g_iKindPoints, r.m_fn_iGetIntRange(0, 50));
                fnAdd(iCyclist, t, g_iKindMountain, r.m_fn_iGetIntRange(0, 20));
            }
            fnAdd(0, t, g_iKindTeam, iTeamTime);
        }
    }

    const Vzw_SProfiles& m_roProfiles;
    DBS_CDatabaseData& m_roWorld;
    CRandomUnique m_oRiderRandom;
    CRandomUnique m_oClassificationRandom;
};

} // namespace

bool Vzw_fnParseTypes(const std::string& _strText, std::vector<int>* _pvecTypes)
{
    std::vector<int> vecTypes;
    const char* p = _strText.data();
    const char* const pEnd = p + _strText.size();
    while (p < pEnd)
    {
        int iType = 0;
        const auto oResult = std::from_chars(p, pEnd, iType);
        if (oResult.ec != std::errc())
            return false;
        vecTypes.push_back(iType);
        p = oResult.ptr;
        if (p < pEnd && (*p != ',' || ++p == pEnd))
            return false;
    }
    if (vecTypes.empty())
        return false;
    *_pvecTypes = vecTypes;
    return true;
}

bool Vzw_fnGenerateProfiles(const Vzw_SProfiles& _roProfiles, DBS_CDatabaseData& _roReference, const std::string& _strFolder,
                            std::string* _pstrError, const std::function<int()>& _fnNumReports)
{
    const int iReportsBefore = _fnNumReports ? _fnNumReports() : 0;
    if (_roProfiles.m_iNumTeams < 1 || _roProfiles.m_iNumTeams > g_iMaxTeams)
    {
        *_pstrError = "a race holds 1 to 25 teams, not " + std::to_string(_roProfiles.m_iNumTeams);
        return false;
    }
    if (_roProfiles.m_iRidersPerTeam < 1 || _roProfiles.m_iRidersPerTeam > g_iMaxRidersPerTeam)
    {
        *_pstrError = "a team races with 1 to 10 riders, not " + std::to_string(_roProfiles.m_iRidersPerTeam);
        return false;
    }
    if (!(_roProfiles.m_fLevel >= 0.0f && _roProfiles.m_fLevel <= 1.0f))
    {
        *_pstrError = "the level lies in 0..1";
        return false;
    }
    if (_roProfiles.m_vecTypes.empty())
    {
        *_pstrError = "no rider type";
        return false;
    }
    std::map<int, tdRanges> mapRanges;
    for (const int iType : _roProfiles.m_vecTypes)
        if (!fnReadRanges(_roReference, iType, &mapRanges[iType]))
        {
            *_pstrError = "the reference has no rider type " + std::to_string(iType);
            return false;
        }

    DBS_CDatabaseData oWorld(nullptr);
    std::vector<const char*> vecTables(std::begin(g_aszProfileTables), std::end(g_aszProfileTables));
    vecTables.insert(vecTables.end(), std::begin(g_aszReferenceTables), std::end(g_aszReferenceTables));
    if (!Vzw_fnMakeTables(oWorld, vecTables, _pstrError))
        return false;
    for (const char* szTable : g_aszReferenceTables)
        if (!fnCopyTable(_roReference, oWorld, szTable, _pstrError))
            return false;
    CProfiles(_roProfiles, oWorld).m_fn_vWrite(mapRanges);
    if (_fnNumReports && _fnNumReports() != iReportsBefore)
    {
        *_pstrError = "the world was made with reports";
        return false;
    }
    return Vzdb_fnWriteFolder(oWorld, _strFolder, _pstrError, _fnNumReports);
}
