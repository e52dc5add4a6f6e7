/*
 * Turns the outcome of a simulated stage into text ids, written as rows of three feedback tables
 * for riders, team and race. m_fn_vWrite drives it: it empties the tables, then handles the team's
 * work, each player rider and finally the race. Numbers such as a work difference, a score or a
 * malus are matched against ordered bounds, and the band they fall in selects the text id. The
 * result flags and the team's figures are only read here, so they must hold the final result
 * before m_fn_vWrite runs. In a career, a status malus can also create a news item.
 */
#include "race/quicksim/SimulatedFeedback.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "race/quicksim/SimulatedCyclist.h"
#include "race/quicksim/SimulationLog.h"

#include <cfloat>
#include <iterator>

namespace {

// The game mode of a career.
constexpr int SIMFEEDBACK_CAREER = 1;
// Tactics the rider feedback looks at.
constexpr int SIMFEEDBACK_TACTIC_TEAMMATE = 1;
constexpr int SIMFEEDBACK_TACTIC_FREE_RIDER = 4;
constexpr int SIMFEEDBACK_TACTIC_PUNCHER = 5;
// The status-malus news: its type, texts and sender.
constexpr int SIMFEEDBACK_NEWS_TYPE = 9;
// Base ids of the news text; the malus band's news offset is subtracted, so the two series
// interleave: 1065, 1063, 1061 on the first stage and 1066, 1064, 1062 for a changed status.
constexpr int SIMFEEDBACK_NEWS_FIRST_STAGE = 1065;
constexpr int SIMFEEDBACK_NEWS_STATUS_CHANGED = 1066;
constexpr int SIMFEEDBACK_NEWS_ARGUMENT = 1067;
constexpr int SIMFEEDBACK_NEWS_SENDER = 6;

// Team-work bands: upper bounds of the difference, inclusive; above the last, the last band.
constexpr float g_afTeamWorkBounds[] = {-0.2f, -0.16f, -0.1f, 0.09f, 0.15f, 0.2f};
// One more than the number of bounds above, because values past the last bound have a band of
// their own. The row tables below are indexed by band, so a new bound needs a new entry in each of
// them.
constexpr int SIMFEEDBACK_NUM_BANDS = 7;
// Team rows by band (0: no row): caught with a rank, caught without, succeeded without a
// rank, succeeded with one, the shirt kept and the shirt lost.
constexpr int g_aiCaughtRanked[SIMFEEDBACK_NUM_BANDS] = {5410, 5411, 5412, 5413, 5414, 5415, 5416};
// A 0 is dropped by m_fn_vAddTeamRow: a team without a rank gets a row here only in bands 0 to 2,
// that is for a difference of -0.1 or less.
constexpr int g_aiCaughtUnranked[SIMFEEDBACK_NUM_BANDS] = {5417, 5418, 5419, 0, 0, 0, 0};
constexpr int g_aiSucceededUnranked[SIMFEEDBACK_NUM_BANDS] = {5422, 5423, 5424, 5425, 0, 0, 0};
constexpr int g_aiSucceededRanked[SIMFEEDBACK_NUM_BANDS] = {5429, 5430, 5431, 5432, 5466, 5467, 5468};
// The two shirt tables are read only when the breakaway succeeded and the team owns the leader's
// shirt.
constexpr int g_aiShirtKept[SIMFEEDBACK_NUM_BANDS] = {5449, 5450, 5451, 5452, 5453, 5454, 5455};
constexpr int g_aiShirtLost[SIMFEEDBACK_NUM_BANDS] = {5456, 5457, 5458, 5459, 5460, 5461, 5462};

// Race rows.
constexpr int SIMFEEDBACK_NO_PUNCHERS = 5437;
constexpr int SIMFEEDBACK_BREAKAWAY_GROUPED = 5438;
constexpr int SIMFEEDBACK_BREAKAWAY_SPLIT = 5439;
constexpr int SIMFEEDBACK_PUNCHERS_SUCCEEDED = 5448;

// A value's row from the first threshold it reaches (at most, or at least, each bound
// inclusive), else the last row.
struct SThreshold
{
    float m_fBound;
    int m_iText;
};

// The first match wins, so the bounds must rise: with the breakaway scores, 65 misses 60, meets 70
// and gives 1011, while 85 meets none and gives the fallback.
template <std::size_t N>
int fnTextAtMost(float _fValue, const SThreshold (&_aoThresholds)[N], int _iElse)
{
    for (const SThreshold& roThreshold : _aoThresholds)
        if (_fValue <= roThreshold.m_fBound)
            return roThreshold.m_iText;
    return _iElse;
}

// The mirror case, whose bounds must fall: a chase value of 72 misses 75, reaches 70 and gives
// 1015. With rising bounds the lowest one would catch nearly everything.
template <std::size_t N>
int fnTextAtLeast(float _fValue, const SThreshold (&_aoThresholds)[N], int _iElse)
{
    for (const SThreshold& roThreshold : _aoThresholds)
        if (_fValue >= roThreshold.m_fBound)
            return roThreshold.m_iText;
    return _iElse;
}

constexpr SThreshold g_aoBreakAwayScore[] = {{60.0f, 1010}, {70.0f, 1011}, {80.0f, 1012}};
constexpr SThreshold g_aoChaseValue[] = {{75.0f, 1014}, {70.0f, 1015}, {65.0f, 1016}, {60.0f, 1017}};
constexpr SThreshold g_aoPuncherRatio[] = {{0.1f, 1020}, {0.2f, 1021}};
// A lead-out score may be negative: -7 misses -5, reaches -10 and gives 1033; anything below -10
// takes the fallback row.
constexpr SThreshold g_aoLeadOutScore[] = {{10.0f, 1029}, {5.0f, 1030}, {0.0f, 1031}, {-5.0f, 1032}, {-10.0f, 1033}};
// The status malus: its bounds, the rows when the status is unchanged or changed, and what
// the news text loses.
struct SMalusBand
{
    float m_fAtMost;
    int m_iUnchanged;
    int m_iChanged;
    int m_iNewsOffset;
};
// Ordered from the heaviest malus to the lightest, since the search stops at the first bound that
// holds. A malus of -8 misses -15 and meets -6, giving 1024 or 1027; one above -1 matches no band
// and is not mentioned to the player.
constexpr SMalusBand g_aoMalusBands[] = {{-15.0f, 1025, 1028, 4}, {-6.0f, 1024, 1027, 2}, {-1.0f, 1023, 1026, 0}}; // intended literal: text ids

constexpr int SIMFEEDBACK_IN_BREAKAWAY = 1006;
constexpr int SIMFEEDBACK_TOO_CLOSE = 1007;
constexpr int SIMFEEDBACK_REFUSED_BY_DRAW = 1008;
constexpr int SIMFEEDBACK_CHASE_WEAK = 1018;
constexpr int SIMFEEDBACK_IN_PUNCHERS = 1019;
constexpr int SIMFEEDBACK_PUNCHER_FAR = 1022;
// For a rider left out of the breakaway although his score was above the last bound, 80.
constexpr int SIMFEEDBACK_BREAKAWAY_STRONG = 1013;
constexpr int SIMFEEDBACK_LEAD_OUT_WEAK = 1034;

} // namespace

int IRS2_fnGetTeamWorkBand(float _fDifference)
{
    for (int i = 0; i < static_cast<int>(std::size(g_afTeamWorkBounds)); ++i)
        if (_fDifference <= g_afTeamWorkBounds[i])
            return i;
    return SIMFEEDBACK_NUM_BANDS - 1;
}

// Keeps the team and log pointers without copying what they point to, so both must still exist
// when m_fn_vWrite runs.
IRS2_CSimulatedFeedback::IRS2_CSimulatedFeedback(CSimulatedPlayerTeam* _poTeam, IRS2_CSimulationLog* _poLog, int _iRaceID,
                                                 int _iStageID)
    : m_poTeam(_poTeam), m_poLog(_poLog), m_iRaceID(_iRaceID), m_iStageID(_iStageID)
{
    m_poDatabase = RegFire0(fn_poEvent_GetDatabase());
    // The race's first stage is remembered because the malus news follows another rule on that
    // day.
    if (m_poDatabase != nullptr)
        m_iFirstStage = DBS_CAccessor(m_poDatabase, STA_race_fkIDfirst_stage).iGet(EROW_Key, m_iRaceID) == m_iStageID ? 1 : 0;
    m_iCareer = RegFire0(fn_poEvent_GetGameMode()) == SIMFEEDBACK_CAREER ? 1 : 0;
}

// AddRow's result addresses the same new row in the other columns, so the row has to be added
// before they are set. A second rider of 0 means that none is involved.
void IRS2_CSimulatedFeedback::m_fn_vAddCyclistRow(int _iText, int _iCyclist, int _iSecondCyclist)
{
    DBS_CAccessor oText(m_poDatabase, DYN_simulation_feedback_cyclist_gene_i_text);
    const int iRow = oText.AddRow(EROW_Key, 0);
    oText.iSet(EROW_Key, iRow, _iText);
    DBS_CAccessor(m_poDatabase, DYN_simulation_feedback_cyclist_fkIDcyclist).iSet(EROW_Key, iRow, _iCyclist);
    DBS_CAccessor(m_poDatabase, DYN_simulation_feedback_cyclist_fkIDcyclist_second).iSet(EROW_Key, iRow, _iSecondCyclist);
}

void IRS2_CSimulatedFeedback::m_fn_vAddStatusRow(int _iText, int _iCyclist, int _iStatus, int _iPreviousStatus)
{
    DBS_CAccessor oText(m_poDatabase, DYN_simulation_feedback_cyclist_gene_i_text);
    const int iRow = oText.AddRow(EROW_Key, 0);
    oText.iSet(EROW_Key, iRow, _iText);
    DBS_CAccessor(m_poDatabase, DYN_simulation_feedback_cyclist_fkIDcyclist).iSet(EROW_Key, iRow, _iCyclist);
    DBS_CAccessor(m_poDatabase, DYN_simulation_feedback_cyclist_gene_i_status).iSet(EROW_Key, iRow, _iStatus);
    DBS_CAccessor(m_poDatabase, DYN_simulation_feedback_cyclist_gene_i_previous_status).iSet(EROW_Key, iRow, _iPreviousStatus);
}

void IRS2_CSimulatedFeedback::m_fn_vAddTeamRow(int _iText)
{
    // 0 is the tables' mark for "no row", so callers can pass a looked-up id without testing it.
    if (_iText <= 0)
        return;
    DBS_CAccessor oText(m_poDatabase, DYN_simulation_feedback_team_gene_i_text);
    oText.iSet(EROW_Key, oText.AddRow(EROW_Key, 0), _iText);
}

void IRS2_CSimulatedFeedback::m_fn_vAddRaceRow(int _iText)
{
    if (_iText <= 0)
        return;
    DBS_CAccessor oText(m_poDatabase, DYN_simulation_feedback_race_gene_i_text);
    oText.iSet(EROW_Key, oText.AddRow(EROW_Key, 0), _iText);
}

void IRS2_CSimulatedFeedback::m_fn_vWrite()
{
    // The one check of these pointers: the methods called from here use them untested.
    if (!VZ_CHECK(m_poDatabase != nullptr && m_poTeam != nullptr && m_poLog != nullptr, "no database for the simulation feedback"))
        return;
    // All three tables are emptied before anything is added, so rows of an earlier simulation
    // can't mix with this one's.
    for (const int iTable : {DYN_simulation_feedback_cyclist, DYN_simulation_feedback_team, DYN_simulation_feedback_race})
    {
        DBS_CAccessor oTable(m_poDatabase, iTable);
        oTable.DeleteAllRows();
        oTable.DeleteNow();
    }
    IRS2_CSimulationLog& roLog = *m_poLog;
    // Without player riders there are no team or rider rows, but the race rows below are still
    // written.
    if (!m_poTeam->m_vecCyclists.empty())
    {
        IRS2_SIMLOG(roLog, "* retour sur l'\xe9quipe");
        m_fn_vWriteTeamWork();
        for (const IRS2_CSimulatedCyclist* poCyclist : m_poTeam->m_vecCyclists)
        {
            IRS2_SIMLOG(roLog, "* retour sur %s", poCyclist->m_szName);
            m_fn_vWriteStatusMalus(*poCyclist);
            m_fn_vWriteCyclist(*poCyclist);
        }
    }
    if (m_iBreakAwayCaught == 0)
    {
        // The literals are split because a hex escape takes in every hex digit that follows:
        // unsplit, the c and e after \xe9 would become part of the escape.
        IRS2_SIMLOG(roLog, "* retour sur le succ\xe8s de l'\xe9" "chapp\xe9" "e");
        m_fn_vAddRaceRow(m_iBreakAwaySplit != 0 ? SIMFEEDBACK_BREAKAWAY_SPLIT : SIMFEEDBACK_BREAKAWAY_GROUPED);
    }
    // Tested first, as a stage without punchers must not be reported as their success when the
    // caught flag is 0.
    if (m_iNoPunchers != 0)
        m_fn_vAddRaceRow(SIMFEEDBACK_NO_PUNCHERS);
    else if (m_iPunchersCaught == 0)
    {
        IRS2_SIMLOG(roLog, "* retour sur le succ\xe8s des punchers");
        m_fn_vAddRaceRow(SIMFEEDBACK_PUNCHERS_SUCCEEDED);
    }
}

void IRS2_CSimulatedFeedback::m_fn_vWriteTeamWork()
{
    IRS2_CSimulationLog& roLog = *m_poLog;
    const CSimulatedPlayerTeam& roTeam = *m_poTeam;
    // The gap between the two base probabilities is the work expected of the team, and the work
    // done is taken off it. With 0.50, 0.30 and 0.35 the result is -0.15, band 2: a negative value
    // means more work than expected, a positive one less.
    const float D = roTeam.m_fBaseProbabilityRank0 - roTeam.m_fBaseProbability - roTeam.m_fTeamWork;
    IRS2_SIMLOG(roLog, "iTeamRank          = %d", roTeam.m_iTeamRank);
    IRS2_SIMLOG(roLog, "fTeamWork          = %f", roTeam.m_fTeamWork);
    IRS2_SIMLOG(roLog, "fProbaBase         = %f", roTeam.m_fBaseProbability);
    IRS2_SIMLOG(roLog, "fRankZeroProbaBase = %f", roTeam.m_fBaseProbabilityRank0);
    IRS2_SIMLOG(roLog, " ");
    IRS2_SIMLOG(roLog, "-> Difference de travail avec ce qui \xe9tait attendu, fDiff=%.2f", D);
    const int iBand = IRS2_fnGetTeamWorkBand(D);
    const bool bRanked = roTeam.m_iTeamRank > 0;
    int iText = 0;
    if (m_iBreakAwayCaught != 0)
    {
        IRS2_SIMLOG(roLog, "L'\xe9" "chapp\xe9" "e a \xe9t\xe9 reprise");
        // A team owning the leader's shirt keeps text 0 here, so a caught breakaway gives it no
        // team row.
        if (roTeam.m_iOwnsLeaderShirt == 0)
            iText = bRanked ? g_aiCaughtRanked[iBand] : g_aiCaughtUnranked[iBand];
    }
    else
    {
        IRS2_SIMLOG(roLog, "L'\xe9" "chapp\xe9" "e a r\xe9ussi");
        if (roTeam.m_iOwnsLeaderShirt != 0)
            iText = m_iShirtLost != 0 ? g_aiShirtLost[iBand] : g_aiShirtKept[iBand];
        else
            iText = bRanked ? g_aiSucceededRanked[iBand] : g_aiSucceededUnranked[iBand];
    }
    m_fn_vAddTeamRow(iText);
}

void IRS2_CSimulatedFeedback::m_fn_vWriteStatusMalus(const IRS2_CSimulatedCyclist& _roCyclist)
{
    const float x = _roCyclist.m_fStatusMalus;
    const int s = _roCyclist.m_oSettings.m_iStatus;
    const int p = _roCyclist.m_oSettings.m_iPreviousStatus;
    const SMalusBand* poBand = nullptr;
    for (const SMalusBand& roBand : g_aoMalusBands)
        if (x <= roBand.m_fAtMost)
        {
            poBand = &roBand;
            break;
        }
    if (poBand == nullptr)
        return;
    // The rider's row is written in every game mode; only the news below is limited to a career.
    m_fn_vAddStatusRow(s == p ? poBand->m_iUnchanged : poBand->m_iChanged, _roCyclist.m_iID, s, p);
    if (m_iCareer == 0)
        return;
    int e = SIMFEEDBACK_NEWS_FIRST_STAGE;
    if (m_iFirstStage == 0)
    {
        // After the first stage, news is sent only if the status changed; on the first stage an
        // unchanged status is announced too.
        if (s == p)
            return;
        e = SIMFEEDBACK_NEWS_STATUS_CHANGED;
    }
    e -= poBand->m_iNewsOffset;
    const int iNews = RegFire4(CreateNews(), SIMFEEDBACK_NEWS_TYPE, e, SIMFEEDBACK_NEWS_ARGUMENT, 1);
    RegFire3(SetNewsSender(), iNews, SIMFEEDBACK_NEWS_SENDER, 1);
    RegFire2(SetNewsField10(), iNews, _roCyclist.m_iID);
}

void IRS2_CSimulatedFeedback::m_fn_vWriteCyclist(const IRS2_CSimulatedCyclist& _roCyclist)
{
    IRS2_CSimulationLog& roLog = *m_poLog;
    const IRS2_CSimulationSettings& roSettings = _roCyclist.m_oSettings;
    const int t = roSettings.m_iTactic;
    const int iID = _roCyclist.m_iID;
    if (t == SIMFEEDBACK_TACTIC_FREE_RIDER || roSettings.m_fn_bHasOrder(IRS2_eSimulationOrder_BreakAway))
    {
        int iText = SIMFEEDBACK_IN_BREAKAWAY;
        // The reasons are tried in order: too close comes before the draw, and the score is used
        // only when neither flag is set.
        if (_roCyclist.m_iInBreakAway == 0)
            iText = _roCyclist.m_iTooClose != 0       ? SIMFEEDBACK_TOO_CLOSE
                    : _roCyclist.m_iRefusedByDraw != 0 ? SIMFEEDBACK_REFUSED_BY_DRAW
                                                       : fnTextAtMost(_roCyclist.m_fBreakAwayScore, g_aoBreakAwayScore,
                                                                      SIMFEEDBACK_BREAKAWAY_STRONG);
        m_fn_vAddCyclistRow(iText, iID, 0);
    }
    // A team-mate whose chase value is 0 did no work on the breakaway and gets no row from this
    // block.
    if (t == SIMFEEDBACK_TACTIC_TEAMMATE && _roCyclist.m_fChaseValue > 0.0f)
    {
        IRS2_SIMLOG(roLog, "%s a travaill\xe9 sur l'\xe9" "chapp\xe9" "e : fWork=%f", _roCyclist.m_szName, _roCyclist.m_fChaseValue);
        m_fn_vAddCyclistRow(fnTextAtLeast(_roCyclist.m_fChaseValue, g_aoChaseValue, SIMFEEDBACK_CHASE_WEAK), iID, 0);
    }
    else if (t == SIMFEEDBACK_TACTIC_PUNCHER)
    {
        IRS2_SIMLOG(roLog, "%s avait pour ordre de faire partie des punchers", _roCyclist.m_szName);
        // FLT_MAX is the field's initial value and means that no ratio was set, so there is
        // nothing to tell the player.
        if (_roCyclist.m_fPuncherRankRatio != FLT_MAX)
        {
            if (_roCyclist.m_iInPunchers != 0)
            {
                IRS2_SIMLOG(roLog, "  - R\xe9ussi !");
                m_fn_vAddCyclistRow(SIMFEEDBACK_IN_PUNCHERS, iID, 0);
            }
            else
            {
                IRS2_SIMLOG(roLog, "  - Rat\xe9 : puncher rank ratio=%.2f", _roCyclist.m_fPuncherRankRatio);
                m_fn_vAddCyclistRow(fnTextAtMost(_roCyclist.m_fPuncherRankRatio, g_aoPuncherRatio, SIMFEEDBACK_PUNCHER_FAR), iID, 0);
            }
        }
    }
    // Independent of the tactic, so a rider can get this row as well as those above; without a
    // mass sprint the lead-out is not judged.
    if (m_iMassSprint != 0 && roSettings.m_fn_bHasOrder(IRS2_eSimulationOrder_LeadOut))
    {
        const IRS2_CSimulatedCyclist* poChief = _roCyclist.m_poChief;
        if (poChief == nullptr)
        {
            VZ_REPORT("_poCyclist->m_fn_poGetChief()", Basic_fnFormat("%s est poisson pilote mais n'a pas de chef", _roCyclist.m_szName));
            return;
        }
        IRS2_SIMLOG(roLog, "%s a obtenu un score de poisson pilote de %f pour emmener %s", _roCyclist.m_szName,
                    _roCyclist.m_fLeadOutScore, poChief->m_szName);
        // The chief goes into the second rider column, so that the row names both men.
        m_fn_vAddCyclistRow(fnTextAtLeast(_roCyclist.m_fLeadOutScore, g_aoLeadOutScore, SIMFEEDBACK_LEAD_OUT_WEAK), iID,
                            poChief->m_iID);
    }
}
