// The nations a world championship can start, chosen once the national teams' rosters are final.
#include "manager/season/WorldChampionshipField.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/Roster.h"
#include "rules/ServiceSupport.h"
#include "manager/season/GameProcess_InscriptionSeason.h"
#include "manager/season/RosterSupport.h"

#include <algorithm>
#include <string>

namespace {

// A country tier outside 1 to 3 counts as the last one.
constexpr int g_iLastTier = 4;

// What the sort and the fitting need to know of one team, read once so that neither goes back to
// the database.
struct SNation
{
    int m_iTeam = 0;
    bool m_bHuman = false;
    int m_iTier = g_iLastTier;
    float m_fScore = 0.0f; // the UCI scores of the roster's riders, summed
    int m_iRiders = 0;
};

} // namespace

// Works greedily: it leaves early if everything fits, otherwise it ranks the teams and walks them
// once, seating each that still fits. The riding teams are listed before any state changes, so
// refusing one does not disturb the walk.
std::vector<int> GM2_fnFitChampionshipField(int _iRace, int _iMaxTeams, int _iMaxCyclists)
{
    std::vector<int> aiLeftOut;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to fit the world championship's field in"))
        return aiLeftOut;
    const std::vector<int> aiTeams = GM2_fnGetRaceTeams(_iRace);
    if (static_cast<int>(aiTeams.size()) <= _iMaxTeams)
    {
        // Few enough teams: only the riders may overflow.
        int iRiders = 0;
        for (int iTeam : aiTeams)
            iRiders += RegFire2(GetRoster(), _iRace, iTeam).m_fn_iGetNumCyclists();
        // Both limits hold, so nothing is written or logged and every team keeps its roster. With
        // too many teams this count is skipped, as some must go anyway.
        if (iRiders <= _iMaxCyclists)
            return aiLeftOut;
    }

    DBS_CAccessor oHuman(poDatabase, DYN_team_fkIDuser);
    DBS_CAccessor oTier(poDatabase, DYN_team_fkIDcountry, STA_country_gene_i_tier);
    DBS_CAccessor oScore(poDatabase, DYN_cyclist_score_f_UCI);
    std::vector<SNation> aoNations;
    aoNations.reserve(aiTeams.size());
    for (int iTeam : aiTeams)
    {
        SNation& roNation = aoNations.emplace_back();
        roNation.m_iTeam = iTeam;
        roNation.m_bHuman = oHuman.iGet(EROW_Key, iTeam) != 0;
        const int iTier = oTier.iGet(EROW_Key, iTeam);
        // Tiers 1 to 3 are kept and the rest become 4: a tier of 0 or 7 sorts behind tier 3
        // instead of ahead of tier 1.
        roNation.m_iTier = iTier >= 1 && iTier < g_iLastTier ? iTier : g_iLastTier;
        const GM2_CRoster oRoster = RegFire2(GetRoster(), _iRace, iTeam);
        roNation.m_iRiders = oRoster.m_fn_iGetNumCyclists();
        for (int i = 0; i < roNation.m_iRiders; ++i)
            roNation.m_fScore += oScore.fGet(EROW_Key, oRoster.m_aiCyclists[i]);
    }
    // Each criterion decides only when the ones before it tie. The team key comes last, so two
    // different teams never compare equal and the order does not depend on how std::sort treats
    // ties.
    std::sort(aoNations.begin(), aoNations.end(), [](const SNation& _roA, const SNation& _roB) {
        if (_roA.m_bHuman != _roB.m_bHuman)
            return _roA.m_bHuman;
        if (_roA.m_iTier != _roB.m_iTier)
            return _roA.m_iTier < _roB.m_iTier;
        if (_roA.m_fScore != _roB.m_fScore)
            return _roA.m_fScore > _roB.m_fScore;
        return _roA.m_iTeam < _roB.m_iTeam;
    });

    int iTeams = 0;
    int iRiders = 0;
    std::string strLeftOut;
    for (const SNation& roNation : aoNations)
    {
        // A team is taken whole or not at all, and a refusal does not end the walk. With 200
        // places and 195 taken, a team of 8 would make 203 and is left out, while a later team of
        // 5 makes exactly 200 and rides.
        if (iTeams < _iMaxTeams && iRiders + roNation.m_iRiders <= _iMaxCyclists)
        {
            ++iTeams;
            iRiders += roNation.m_iRiders;
            continue;
        }
        aiLeftOut.push_back(roNation.m_iTeam);
        strLeftOut += Basic_fnFormat(" %d", roNation.m_iTeam);
        // The roster is emptied as well as the invitation refused, so that the team's riders are
        // not registered in the race.
        RegFire3(SetRoster(), _iRace, roNation.m_iTeam, GM2_CRoster());
        RegFire3(SetInvitationState(), roNation.m_iTeam, _iRace, GM2_eInvitation_Refused);
    }
    // Nothing in the rules says which nations a full championship leaves out: the choice above
    // is ours, told once a race.
    VZ_WARNING(aiLeftOut.empty(), Basic_fnFormat("world championship %d starts %d of its %zu national teams (%d riders): "
                                                 "the race holds %d teams and %d riders",
                                                 _iRace, iTeams, aoNations.size(), iRiders, _iMaxTeams, _iMaxCyclists));
    Log_fnPrintf("[world championship] race %d: %d national teams start, left out:%s\n", _iRace, iTeams,
                 strLeftOut.c_str());
    return aiLeftOut;
}
