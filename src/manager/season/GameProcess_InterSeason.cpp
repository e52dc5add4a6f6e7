// The "Inter Season" process: retirements, the decline of the older riders and the season reset.
#include "manager/season/GameProcess_InterSeason.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/Table.h"
#include "gamedata/Schema.h"
#include "rules/ServiceSupport.h"

#include <array>
#include <string>

namespace {

// Handles the turn between two seasons in one pass over the rider rows, followed by a bulk reset.
// For each rider the pass either skips him, retires him or lowers his characteristics, and a rider
// retired in this run does not decline in the same run. Age, decline age and the retiring flag are
// only read here. The reset then clears scores, ranks and classification rows, and the database is
// synchronized after the last write.
constexpr int g_iRetiredState = 5;

// The characteristics that decline, in the order they are drawn for.
constexpr std::array<int, 12> g_aiDecliningCaracs = {
    DYN_cyclist_charac_f_plain,        DYN_cyclist_charac_f_mountain,    DYN_cyclist_charac_f_downhilling,
    DYN_cyclist_charac_f_cobble,       DYN_cyclist_charac_f_timetrial,   DYN_cyclist_charac_f_sprint,
    DYN_cyclist_charac_f_acceleration, DYN_cyclist_charac_f_baroudeur,   DYN_cyclist_charac_f_endurance,
    DYN_cyclist_charac_f_resistance,   DYN_cyclist_charac_f_recuperation, DYN_cyclist_charac_f_hill,
};

// A characteristic declines in full from this value on, not at all at or below the lower one.
constexpr float g_fDeclineFrom = 50.0f;
constexpr float g_fDeclineFull = 55.0f;

// The factor range of a rider's decline by his age against his decline age; false when he does
// not decline yet.
bool fnDeclineRange(int _iAge, int _iDeclineAge, float* _pfLow, float* _pfHigh)
{
    // With a decline age of 33, a rider of 32 keeps 98 to 100 percent, one of 33 keeps 97 to 99,
    // and one of 34 or more keeps 96 to 98. At 31 or below the result is false and the outputs
    // stay untouched.
    if (_iAge > _iDeclineAge)
    {
        *_pfLow = 0.96f;
        *_pfHigh = 0.98f;
    }
    else if (_iAge == _iDeclineAge)
    {
        *_pfLow = 0.97f;
        *_pfHigh = 0.99f;
    }
    else if (_iAge == _iDeclineAge - 1)
    {
        *_pfLow = 0.98f;
        *_pfHigh = 1.0f;
    }
    else
        return false;
    return true;
}

// Deletes every row of the table at once.
void fnEmptyTable(DBS_CDatabaseData* _poDatabase, int _iTable)
{
    DBS_CTable* poTable = _poDatabase->GetTable(_iTable);
    if (!VZ_CHECK(poTable != nullptr, "a season classification table is missing"))
        return;
    const int iNumRows = poTable->GetNumRows();
    // Counting upwards to a total taken beforehand relies on the row indices holding still until
    // DeleteNow applies the deletions.
    for (int i = 0; i < iNumRows; ++i)
        poTable->DeleteRow(i, EROW_Index);
    _poDatabase->DeleteNow();
}

// Logs the retirement of the rider of that row; his palmares keeps his name, since his row may
// go one day.
void fnRetire(DBS_CDatabaseData* _poDatabase, int _iRow)
{
    Log_fnPrintf("%s %s **** Has retired **** \n",
                 DBS_CAccessor(_poDatabase, DYN_cyclist_gene_sz_firstname).szGet(EROW_Index, _iRow),
                 DBS_CAccessor(_poDatabase, DYN_cyclist_gene_sz_lastname).szGet(EROW_Index, _iRow));
    const int iCyclist = DBS_CAccessor(_poDatabase, DYN_cyclist_IDcyclist).iGet(EROW_Index, _iRow);
    DBS_CAccessor oPalmaresRider(_poDatabase, DYN_palmares_cyclist_fkIDcyclist);
    // A negative index means the rider has no palmares row, so there is nothing to preserve.
    const int iPalmares = oPalmaresRider.iFind(EROW_Index, iCyclist, 0);
    if (iPalmares < 0)
        return;
    // Once the link is 0 this row can no longer be found by the rider's ID; the name written below
    // is what identifies it.
    oPalmaresRider.iSet(EROW_Index, iPalmares, 0);
    const char* szName = DBS_CAccessor(_poDatabase, DYN_cyclist_gene_sz_shortname).szGet(EROW_Index, _iRow);
    // A missing short name becomes an empty string, so szSet never receives null.
    const std::string strName = szName != nullptr ? szName : "";
    DBS_CAccessor(_poDatabase, DYN_palmares_cyclist_gene_sz_name).szSet(EROW_Index, iPalmares, strName.c_str());
}

} // namespace

GM2_CGameProcess_InterSeason::GM2_CGameProcess_InterSeason() : m_poRandom(std::make_unique<CRandom>(0))
{
    m_fn_vSetName("Inter Season");
    GM2_BIND_HANDLER(m_oInterSeasonSlot, m_fn_vOnInterSeason);
}

// Defined here because the header only forward-declares CRandom, and unique_ptr needs the complete
// type to destroy it.
GM2_CGameProcess_InterSeason::~GM2_CGameProcess_InterSeason() = default;

void GM2_CGameProcess_InterSeason::m_fn_vOnInterSeason()
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the inter-season"))
        return;

    std::array<DBS_CAccessor, g_aiDecliningCaracs.size()> aoCaracs;
    for (std::size_t i = 0; i < g_aiDecliningCaracs.size(); ++i)
        aoCaracs[i] = DBS_CAccessor(poDatabase, g_aiDecliningCaracs[i]);
    DBS_CAccessor oKey(poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oState(poDatabase, DYN_cyclist_fkIDcyclist_state);
    DBS_CAccessor oAge(poDatabase, DYN_cyclist_gene_i_age);
    DBS_CAccessor oDeclineAge(poDatabase, DYN_cyclist_gene_i_decline_age);
    DBS_CAccessor oRetiring(poDatabase, DYN_cyclist_gene_i_retiring);
    DBS_CAccessor oNoNewContract(poDatabase, DYN_cyclist_gene_i_no_new_contract);

    const int iNumCyclists = oKey.GetNumRows();
    for (int i = 0; i < iNumCyclists; ++i)
    {
        RegFire5(UpdateProgress(), i, iNumCyclists, 0.0f, 1.0f, "init season");
        // Done before any skip, so the flag is cleared for retired and young riders too.
        oNoNewContract.iSet(EROW_Index, i, 0);
        const int iDeclineAge = oDeclineAge.iGet(EROW_Index, i);
        const int iAge = oAge.iGet(EROW_Index, i);
        const bool bRetiring = oRetiring.iGet(EROW_Index, i) == 1;
        // A cheap early exit: with a decline age of 33, riders up to 30 stop here. One of 31
        // passes but is turned away by fnDeclineRange. A retiring rider passes at any age.
        if (iDeclineAge >= iAge + 3 && !bRetiring)
            continue;

        // The state test makes retirement happen once. A rider already retired whose flag is still
        // set goes on to the decline below.
        if (bRetiring && oState.iGet(EROW_Index, i) != g_iRetiredState)
        {
            oState.iSet(EROW_Index, i, g_iRetiredState);
            oTeam.iSet(EROW_Index, i, DYN_team_LOOSER_TEAM);
            fnRetire(poDatabase, i);
            continue;
        }

        float fLow = 0.0f;
        float fHigh = 0.0f;
        if (!fnDeclineRange(iAge, iDeclineAge, &fLow, &fHigh))
            continue;
        for (DBS_CAccessor& roCarac : aoCaracs)
        {
            // Drawn separately for each characteristic, even if its share turns out to be 0, so a
            // declining rider always uses twelve draws. Skipping one or reordering the array would
            // shift later random results.
            const float fFactor = fn_poGetRandom()->m_fn_fGetFloatRange(fLow, fHigh);
            const float fValue = roCarac.fGet(EROW_Index, i);
            const float fShare = Math_fnGetRatio(fValue, g_fDeclineFrom, g_fDeclineFull);
            // The share scales the loss, not the value: 60 with factor 0.97 loses 1.8 and becomes
            // 58.2 at share 1, 59.1 at share 0.5, and stays 60 at share 0.
            roCarac.fSet(EROW_Index, i, fValue + (fValue * fFactor - fValue) * fShare);
        }
    }

    // The new season starts from nothing.
    DBS_CAccessor(poDatabase, DYN_cyclist_score_f_UCI).fSetAllRows(0.0f);
    DBS_CAccessor(poDatabase, DYN_cyclist_rank_i_UCI).iSetAllRows(0);
    DBS_CAccessor(poDatabase, DYN_cyclist_score_f_superprestige).fSetAllRows(0.0f);
    DBS_CAccessor(poDatabase, DYN_cyclist_rank_i_superprestige).iSetAllRows(0);
    // Riders and countries keep their rows and only have columns zeroed, whereas these two tables
    // lose their rows altogether.
    fnEmptyTable(poDatabase, DYN_classification_race_vab5);
    fnEmptyTable(poDatabase, DYN_classification_stage_vab5);
    DBS_CAccessor(poDatabase, STA_country_score_f_UCI).fSetAllRows(0.0f);
    DBS_CAccessor(poDatabase, STA_country_rank_i_UCI).iSetAllRows(0);
    DBS_CAccessor(poDatabase, STA_country_score_f_superprestige).fSetAllRows(0.0f);
    DBS_CAccessor(poDatabase, STA_country_rank_i_superprestige).iSetAllRows(0);
    DBS_CAccessor(poDatabase, STA_country_gene_i_stage_wins).iSetAllRows(0);
    GM2_fnSynchronize(poDatabase);
    m_fn_vLogEnd();
}
