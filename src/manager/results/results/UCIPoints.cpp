// The UCI and super-prestige points: the walk of the points lists over a classification, the
// caps per team and per country, and the team time trial of race 84 that pays teams.
#include "manager/results/results/UCIPoints.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/Database.h"
#include "gamedata/Schema.h"
#include "manager/results/results/ClassificationRows.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The division key that splits riders in two groups: a team whose fkIDdivision is 10 is first
// division, a team with another value counts as lower.
constexpr int s_iFirstDivision = 10;
// The race whose riders of one team share one entry of the lists (a team time trial).
constexpr int s_iTeamTimeTrialRace = 84;
// Scorers that count for a team and for a country, per bonus row.
constexpr int s_iMaxTeamScorers = 3;
constexpr int s_iMaxCountryScorers = 5;
// An award of 999 points passes without a word; from 1000 on it is reported.
constexpr int s_iPointsWarning = 1000;

// One STA_UCI_bonus row, copied out of the database. Entry 0 of either list belongs to rank 1,
// entry 1 to rank 2, and so on; the two lists may differ in length.
struct SBonusRow
{
    // 2 pays on the stage's classification; 3 and 4 pay on the race's, 4 only after the last
    // stage. Rows with another value are passed over.
    int m_iSource = 0;
    int m_iClassification = 0;
    std::vector<int> m_viUCI;
    std::vector<int> m_viSuperPrestige;
};

std::vector<int> fn_viReadList(DBS_CAccessor& _roList, int _iRow)
{
    std::vector<int> viList;
    const int iSize = _roList.GetListSize(EROW_Index, _iRow);
    for (int iIndex = 0; iIndex < iSize; ++iIndex)
        viList.push_back(_roList.iListGet(EROW_Index, _iRow, iIndex));
    return viList;
}

// Scans the whole table and keeps the rows of the class in table order. An empty answer is how
// GM2_fnAwardUCIPoints knows that the class pays nothing.
std::vector<SBonusRow> fn_vReadBonusRows(DBS_CDatabase* _poDatabase, int _iClass)
{
    DBS_CAccessor oClass(_poDatabase, STA_UCI_bonus_fkIDUCI_class);
    DBS_CAccessor oSource(_poDatabase, STA_UCI_bonus_gene_i_source);
    DBS_CAccessor oKind(_poDatabase, STA_UCI_bonus_gene_i_classification);
    DBS_CAccessor oUCI(_poDatabase, STA_UCI_bonus_gene_li_points_UCI);
    DBS_CAccessor oSuperPrestige(_poDatabase, STA_UCI_bonus_gene_li_points_superprestige);
    std::vector<SBonusRow> vRows;
    const int iNumRows = oClass.GetNumRows();
    for (int iRow = 0; iRow < iNumRows; ++iRow)
    {
        if (oClass.iGet(EROW_Index, iRow) != _iClass)
            continue;
        // The initialiser is positional, so its order must follow the fields of SBonusRow:
        // swapping the two lists would compile and pay the wrong points.
        vRows.push_back({oSource.iGet(EROW_Index, iRow), oKind.iGet(EROW_Index, iRow), fn_viReadList(oUCI, iRow),
                         fn_viReadList(oSuperPrestige, iRow)});
    }
    return vRows;
}

// One bonus row's award: who has scored for which team and country.
class CBonusWalk
{
public:
    // The callback is kept by reference, so it must outlive the walk; the base award is copied.
    CBonusWalk(DBS_CDatabase* _poDatabase, const GM2_SPointsAward& _roBase, bool _bFlag, int _iDivisor,
               const GM2_tdfnPointsAwarded& _rfnOnAward)
        : m_poDatabase(_poDatabase), m_stBase(_roBase), m_bFlag(_bFlag), m_iDivisor(_iDivisor), m_rfnOnAward(_rfnOnAward)
    {
    }

    // Pays the entry x of both lists to a rider placed at a rank.
    void m_fn_vAward(const SBonusRow& _roRow, std::size_t _uiIndex, int _iCyclist, int _iRank)
    {
        const int iTeam = DBS_CAccessor(m_poDatabase, DYN_cyclist_fkIDteam).iGet(EROW_Key, _iCyclist);
        const int iCountry = DBS_CAccessor(m_poDatabase, DYN_cyclist_fkIDcountry).iGet(EROW_Key, _iCyclist);
        const bool bFirstDivision = DBS_CAccessor(m_poDatabase, DYN_team_fkIDdivision).iGet(EROW_Key, iTeam) == s_iFirstDivision;
        // A rider paid from both lists is one scorer, not two: the super-prestige part counts him
        // first and the UCI part then leaves the counters alone.
        bool bCounted = false;
        if (_uiIndex < _roRow.m_viSuperPrestige.size())
        {
            const int iPoints = m_fn_iPoints(_roRow.m_viSuperPrestige[_uiIndex], "SuperPrestige");
            m_fn_vFire(GM2_ePointsKind_SuperPrestige, _iCyclist, _iRank, iPoints);
            DBS_CAccessor(m_poDatabase, DYN_cyclist_score_f_superprestige).fAdd(EROW_Key, _iCyclist, static_cast<float>(iPoints));
            // Counting comes before the cap tests, so the counters include this rider: a team's
            // third scorer reads 3 and still pays his team, the fourth reads 4 and scores for
            // himself alone.
            m_fn_vCount(iTeam, iCountry, bFirstDivision);
            bCounted = true;
            if (m_mapTeamScorers[iTeam] <= s_iMaxTeamScorers)
                DBS_CAccessor(m_poDatabase, DYN_team_score_i_superprestige).iAdd(EROW_Key, iTeam, iPoints);
            // Super-prestige has one country cap for all divisions, hence the sum: after three
            // first-division and two lower riders the total is 5, and the sixth scorer adds
            // nothing to the country.
            if (m_mapCountryScorers[0][iCountry] + m_mapCountryScorers[1][iCountry] <= s_iMaxCountryScorers)
                DBS_CAccessor(m_poDatabase, STA_country_score_f_superprestige).fAdd(EROW_Key, iCountry, static_cast<float>(iPoints));
        }
        // A class with the flag pays UCI points to the first division only, one without to the others.
        if (_uiIndex < _roRow.m_viUCI.size() && bFirstDivision == m_bFlag)
        {
            const int iPoints = m_fn_iPoints(_roRow.m_viUCI[_uiIndex], "UCI");
            m_fn_vFire(GM2_ePointsKind_UCI, _iCyclist, _iRank, iPoints);
            DBS_CAccessor(m_poDatabase, DYN_cyclist_score_f_UCI).fAdd(EROW_Key, _iCyclist, static_cast<float>(iPoints));
            if (!bCounted)
                m_fn_vCount(iTeam, iCountry, bFirstDivision);
            if (m_mapTeamScorers[iTeam] <= s_iMaxTeamScorers)
                DBS_CAccessor(m_poDatabase, DYN_team_score_i_UCI).iAdd(EROW_Key, iTeam, iPoints);
            // Here each division group has its own cap of five, because the two groups feed
            // different country columns.
            if (m_mapCountryScorers[bFirstDivision ? 1 : 0][iCountry] <= s_iMaxCountryScorers)
            {
                // First-division riders feed the country's score_f_UCI, the others its
                // score_f_UCI_CT; GM2_fnComputeUCIRanks ranks the two columns separately.
                const int iColumn = bFirstDivision ? STA_country_score_f_UCI : STA_country_score_f_UCI_CT;
                DBS_CAccessor(m_poDatabase, iColumn).fAdd(EROW_Key, iCountry, static_cast<float>(iPoints));
            }
        }
    }

private:
    // Integer division drops the remainder: an entry of 100 shared by 6 riders gives 16 each, 96
    // in all. The threshold is tested on the share, not on the entry.
    int m_fn_iPoints(int _iEntry, const char* _szKind) const
    {
        const int iValue = m_iDivisor > 0 ? _iEntry / m_iDivisor : _iEntry;
        // Reported and paid all the same: a points table that large is likely a typing slip.
        VZ_ASSERT(iValue < s_iPointsWarning,
                  Basic_fnFormat("On va lui donner BEAUCOUP de points %s \xe0 celui-ci (%d points)", _szKind, iValue));
        return iValue;
    }

    void m_fn_vCount(int _iTeam, int _iCountry, bool _bFirstDivision)
    {
        ++m_mapTeamScorers[_iTeam];
        ++m_mapCountryScorers[_bFirstDivision ? 1 : 0][_iCountry];
    }

    // Announces one award. It runs before the scores are added, so a listener that reads the
    // rider's score still finds the old total. An empty callback must be skipped, since calling an
    // empty std::function throws.
    void m_fn_vFire(int _iKind, int _iCyclist, int _iRank, int _iPoints)
    {
        if (!m_rfnOnAward)
            return;
        GM2_SPointsAward stAward = m_stBase;
        stAward.m_iPointsKind = _iKind;
        stAward.m_iCyclist = _iCyclist;
        stAward.m_iRank = _iRank;
        stAward.m_iPoints = _iPoints;
        m_rfnOnAward(stAward);
    }

    DBS_CDatabase* m_poDatabase;
    GM2_SPointsAward m_stBase;
    bool m_bFlag;
    // 0 outside the team time trial: the entries are paid whole.
    int m_iDivisor;
    const GM2_tdfnPointsAwarded& m_rfnOnAward;
    // Scorers per team. A key not met before starts at 0 through operator[], so no set-up is
    // needed.
    std::map<int, int> m_mapTeamScorers;
    // Scorers per country: [0] riders of the lower divisions, [1] of the first.
    std::map<int, int> m_mapCountryScorers[2];
};

// The first row of a rank, null when none holds it.
const GM2_SClassificationRow* fn_poFindRank(const std::vector<GM2_SClassificationRow>& _roRows, int _iRank)
{
    // When several rows hold the same rank, the first in row order is taken and the others get no
    // award for that rank.
    const auto itRow = std::find_if(_roRows.begin(), _roRows.end(),
                                    [_iRank](const GM2_SClassificationRow& _roRow) { return _roRow.m_iRank == _iRank; });
    return itRow != _roRows.end() ? &*itRow : nullptr;
}

} // namespace

// Goes from the stage to its race, from the race to its UCI class and from there to the bonus
// rows, each paid on its own classification. Scores are added to, not set, so a second call for
// the same stage would pay it twice.
bool GM2_fnAwardUCIPoints(DBS_CDatabase* _poDatabase, int _iStage, const GM2_tdfnPointsAwarded& _rfnOnAward)
{
    const int iRace = DBS_CAccessor(_poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    const int iClass = DBS_CAccessor(_poDatabase, STA_race_fkIDnewUCI_class).iGet(EROW_Key, iRace);
    const bool bFlag = DBS_CAccessor(_poDatabase, STA_race_fkIDnewUCI_class, STA_UCI_class_gene_i_pro_tour).iGet(EROW_Key, iRace) != 0;
    const bool bLastStage = DBS_CAccessor(_poDatabase, STA_race_fkIDlast_stage).iGet(EROW_Key, iRace) == _iStage;
    const bool bTeamTimeTrial = iRace == s_iTeamTimeTrialRace;
    int iDivisor = 0;
    if (bTeamTimeTrial)
    {
        iDivisor = DBS_CAccessor(_poDatabase, STA_race_gene_i_riders_per_team).iGet(EROW_Key, iRace);
        // A divisor of 0 would stop the game: the entries are then paid whole.
        if (!VZ_CHECK(iDivisor > 0, Basic_fnFormat("race %d: riders per team %d cannot divide its points", iRace, iDivisor)))
            iDivisor = 1;
    }

    const std::vector<SBonusRow> vBonusRows = fn_vReadBonusRows(_poDatabase, iClass);
    // Leaves before any score is touched, which lets the caller skip the ranking on false.
    if (vBonusRows.empty())
    {
        VZ_REPORT("falsex", Basic_fnFormat("No UCI bonus for a race with UCI_class = %d", iClass));
        return false;
    }
    for (const SBonusRow& roRow : vBonusRows)
    {
        if (roRow.m_iSource == 4 && !bLastStage)
            continue;
        if (roRow.m_iSource < 2 || roRow.m_iSource > 4)
            continue;
        // Source 2 selects its classification rows by the stage key, 3 and 4 by the race key.
        const bool bStageRows = roRow.m_iSource == 2;
        const std::vector<GM2_SClassificationRow> vRows =
            GM2_fnSelectClassificationRows(_poDatabase, bStageRows, bStageRows ? _iStage : iRace, roRow.m_iClassification);
        // The longer list sets how many ranks are walked: with 10 UCI and 15 super-prestige
        // entries, ranks 11 to 15 still earn super-prestige. m_fn_vAward checks each list's own
        // length.
        const std::size_t uiNum = std::max(roRow.m_viUCI.size(), roRow.m_viSuperPrestige.size());
        GM2_SPointsAward stBase;
        stBase.m_iRace = iRace;
        stBase.m_iStage = _iStage;
        stBase.m_iSource = roRow.m_iSource;
        stBase.m_iClassification = roRow.m_iClassification;
        // A fresh walk for each bonus row, so the team and country caps start again from zero with
        // it.
        CBonusWalk oWalk(_poDatabase, stBase, bFlag, iDivisor, _rfnOnAward);
        if (!bTeamTimeTrial)
        {
            for (std::size_t uiIndex = 0; uiIndex < uiNum; ++uiIndex)
            {
                const int iRank = static_cast<int>(uiIndex) + 1;
                // A rank that no row holds is skipped and the walk goes on to the next one.
                if (const GM2_SClassificationRow* poRow = fn_poFindRank(vRows, iRank))
                    oWalk.m_fn_vAward(roRow, uiIndex, poRow->m_iCyclist, iRank);
            }
            continue;
        }
        // The riders of one team finish together and share their team's entry.
        std::size_t uiIndex = 0;
        // The index moves on when the team changes from one rank to the next. Ranks held by teams
        // A, A, B, B take entries 0, 0, 1, 1.
        int iPreviousTeam = -1;
        // Keeps the first rider on entry 0; without it his team would differ from -1 and the
        // winners would be paid the second entry.
        bool bFirst = true;
        for (int iRank = 1;; ++iRank)
        {
            const GM2_SClassificationRow* poRow = fn_poFindRank(vRows, iRank);
            // Unlike the individual walk, this one has no fixed number of ranks, so the first rank
            // without a row ends it.
            if (poRow == nullptr)
                break;
            const int iTeam = DBS_CAccessor(_poDatabase, DYN_cyclist_fkIDteam).iGet(EROW_Key, poRow->m_iCyclist);
            if (!bFirst && iTeam != iPreviousTeam)
                ++uiIndex;
            if (uiIndex >= uiNum)
                break;
            bFirst = false;
            iPreviousTeam = iTeam;
            // The rank announced is the team's place, not the rider's: both riders of the second
            // team get 2.
            oWalk.m_fn_vAward(roRow, uiIndex, poRow->m_iCyclist, static_cast<int>(uiIndex) + 1);
        }
    }
    return true;
}

namespace {

// The game manager's ranking services, as the global signals answer them.
struct SRankSignals
{
    // The member names and parameters must match what GM2_fnComputeUCIRanks calls, since the
    // template binds to them by name.
    int m_fn_iComputeCyclistRanksByDivision(const char* _szScore, const char* _szRank)
    {
        return RegFire2(fn_poEvent_ComputeCyclistRanksByDivision(), _szScore, _szRank);
    }
    int m_fn_iComputeCyclistRanks(const char* _szScore, const char* _szRank)
    {
        return RegFire2(fn_poEvent_ComputeCyclistRanks(), _szScore, _szRank);
    }
    int m_fn_iComputeTeamRanksByDivision(const char* _szScore, const char* _szRank)
    {
        return RegFire2(fn_poEvent_ComputeTeamRanksByDivision(), _szScore, _szRank);
    }
    int m_fn_iComputeTeamRanks(const char* _szScore, const char* _szRank)
    {
        return RegFire2(fn_poEvent_ComputeTeamRanks(), _szScore, _szRank);
    }
    int m_fn_iComputeCountryRanks(const char* _szScore, const char* _szRank)
    {
        return RegFire2(fn_poEvent_ComputeCountryRanks(), _szScore, _szRank);
    }
};

} // namespace

void GM2_fnFireUCIRankServices()
{
    // The adapter holds no state, so a temporary one is enough for a single pass over the
    // rankings.
    SRankSignals oSignals;
    GM2_fnComputeUCIRanks(oSignals);
}
