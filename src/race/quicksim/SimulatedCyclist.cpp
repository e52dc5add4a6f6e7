// The riders, teams and groups of the full simulation.
#include "race/quicksim/SimulatedCyclist.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Saturate.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/checkpoints/SprintList.h"
#include "race/quicksim/SimulationLog.h"
#include "race/quicksim/SimulationStatus.h"
#include "race/quicksim/XmlFunction.h"
#include "race/quicksim/XmlFunctionContext.h"
#include "race/server/cyclist/AbstractCyclist.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns database rows into the simulation's riders, gathers them in scored groups and answers for
// the player's team. A rider reads his identity and orders once, when built; groups then score him
// by copying him into the context an XML formula reads, and store the negated result, so the
// lowest score is the best. Splitting takes riders by their place in the group, so score and sort
// come before it, and recording the finish gives a whole group one time. On the player's team
// every rider has to be added before the chiefs are linked, because the chase, helper and malus
// decisions follow those links.
constexpr int SIMCYCLIST_SECONDS_PER_DAY = 86400;
// How far (seconds) the breakaway may be from a chief's general-classification time before
// his team-mates defend the shirt, or chase a dangerous breakaway.
constexpr float SIMCYCLIST_DEFEND_SHIRT_WINDOW = 1800.0f;
// Half the shirt window, and exclusive like it: with a chief at 36000 s, a breakaway whose best
// overall time is 36899 s is dangerous and one at 36900 s is not.
constexpr float SIMCYCLIST_DANGEROUS_WINDOW = 900.0f;
// A favourite rank at or beyond this gives the team no interest in the breakaway.
constexpr int SIMCYCLIST_MAX_TEAM_RANK = 7;
// Rider type column values the status malus looks at.
constexpr int SIMCYCLIST_TYPE_LEADER = 1;
constexpr int SIMCYCLIST_TYPE_FREE = 4;

} // namespace

// The output is reset before anything else, so a rider without a race status row (ID 0 or below)
// ends with the default settings and not with what the caller's structure held before.
void IRS2_fnReadSimulationSettings(DBS_CDatabaseData& _roDatabase, int _iRaceStatusID, IRS2_CSimulationSettings* _poSettings)
{
    *_poSettings = IRS2_CSimulationSettings();
    if (_iRaceStatusID <= 0)
        return;
    _poSettings->m_iStatus = DBS_CAccessor(&_roDatabase, DYN_race_status_gene_i_status).iGet(EROW_Key, _iRaceStatusID);
    _poSettings->m_iPreviousStatus =
        DBS_CAccessor(&_roDatabase, DYN_race_status_gene_i_previous_status).iGet(EROW_Key, _iRaceStatusID);
    _poSettings->m_iTactic = DBS_CAccessor(&_roDatabase, DYN_race_status_gene_i_tactic).iGet(EROW_Key, _iRaceStatusID);
    _poSettings->m_iChief = DBS_CAccessor(&_roDatabase, DYN_race_status_gene_i_chief).iGet(EROW_Key, _iRaceStatusID);
    DBS_CAccessor oOrders(&_roDatabase, DYN_race_status_gene_li_orders);
    _poSettings->m_vecOrders.clear();
    const int iNumOrders = oOrders.GetListSize(EROW_Key, _iRaceStatusID);
    for (int i = 0; i < iNumOrders; ++i)
        _poSettings->m_vecOrders.push_back(oOrders.iListGet(EROW_Key, _iRaceStatusID, i));
}

// ---- riders ----

IRS2_CSimulatedCyclistBase::IRS2_CSimulatedCyclistBase(DBS_CDatabaseData& _roDatabase, IRS2_CAbstractCyclist* _poCyclist,
                                                       int _iRaceStatusID)
    : m_poCyclist(_poCyclist)
{
    // A rider without a race cyclist takes ID 0, and the column reads below use that key. The
    // later methods that need his classification or characteristics test m_poCyclist itself, not
    // the ID.
    m_iID = _poCyclist != nullptr ? _poCyclist->m_fn_iGetID() : 0;
    m_iTeamID = DBS_CAccessor(&_roDatabase, DYN_cyclist_fkIDteam).iGet(EROW_Key, m_iID);
    m_szName = DBS_CAccessor(&_roDatabase, DYN_cyclist_gene_sz_shortname).szGet(EROW_Key, m_iID);
    // The name goes straight into %s formats in the logs, where a null pointer would be undefined
    // behaviour.
    if (m_szName == nullptr)
        m_szName = "";
    m_iCountry = DBS_CAccessor(&_roDatabase, DYN_cyclist_fkIDcountry).iGet(EROW_Key, m_iID);
    // Having a race status row is what marks a player's rider. m_fn_iCountHelpers casts flagged
    // riders to IRS2_CSimulatedCyclist, so an object built with a positive status ID has to be of
    // that class.
    m_iPlayerCyclist = _iRaceStatusID > 0 ? 1 : 0;
    const int iToday = RegFire0(fn_poEvent_GetCurrentDate());
    // Dates are held in seconds, and the integer division drops the part of a day: 200000 s since
    // the last breakaway gives 2 days.
    m_iDaysSinceBreakAway =
        (iToday - DBS_CAccessor(&_roDatabase, DYN_cyclist_gene_i_last_breakaway_date).iGet(EROW_Key, m_iID)) /
        SIMCYCLIST_SECONDS_PER_DAY;
    m_iDaysSincePunchers =
        (iToday - DBS_CAccessor(&_roDatabase, DYN_cyclist_gene_i_last_punchers_date).iGet(EROW_Key, m_iID)) /
        SIMCYCLIST_SECONDS_PER_DAY;
    IRS2_fnReadSimulationSettings(_roDatabase, _iRaceStatusID, &m_oSettings);
}

// A result of 0 can mean no race cyclist, no time classification or a real time of 0. A group
// compares it like any other time, so a caller that must tell these cases apart needs another
// test.
float IRS2_CSimulatedCyclistBase::m_fn_fGetClassificationTime() const
{
    if (m_poCyclist == nullptr)
        return 0.0f;
    const IRS2_SClassificationValues* poTime =
        m_poCyclist->m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time);
    return poTime != nullptr ? poTime->m_fValue : 0.0f;
}

// Rank 0 means unranked, so leader tests have to compare with 1 exactly and not with "at most 1".
int IRS2_CSimulatedCyclistBase::m_fn_iGetClassificationRank() const
{
    if (m_poCyclist == nullptr)
        return 0;
    const IRS2_SClassificationValues* poTime =
        m_poCyclist->m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time);
    return poTime != nullptr ? poTime->m_iRank : 0;
}

// Overwrites the context's current rider, so the context describes one rider at a time and has to
// be filled again before each evaluation. The settings are copied only on request; otherwise the
// context keeps those it already had.
void IRS2_CSimulatedCyclistBase::m_fn_vCopyInto(XmlFunctionContext& _roLib, bool _bWithSettings) const
{
    XmlFunctionRider* poRider = _roLib.m_fn_poGetCurrentRider();
    if (m_poCyclist != nullptr)
    {
        poRider->m_oIdentity = m_poCyclist->m_fn_roGetIdentity();
        poRider->m_oCharacs = m_poCyclist->m_fn_roGetCharacs();
    }
    if (_bWithSettings)
        *_roLib.m_fn_poGetSettings() = m_oSettings;
}

// Links a team-mate to his chief, and back again when he has the lead-out order. A chief holds one
// lead-out man: if several of his riders have the order, the last one linked stays.
void IRS2_CSimulatedCyclist::m_fn_vSetChief(IRS2_CSimulatedCyclist* _poChief)
{
    VZ_ASSERT(m_oSettings.m_iTactic == STA_simulate_tactic_ETRE_EQUIPIER,
              "On donne un chef au cycliste, alors qu'il n'est pas \xe9quipier");
    m_poChief = _poChief;
    if (_poChief != nullptr && m_oSettings.m_fn_bHasOrder(IRS2_eSimulationOrder_LeadOut))
        _poChief->m_poLeadOutMan = this;
}

// The orders are tried in a fixed sequence and the first that applies settles the answer, so a
// rider with several is logged for one reason only. With a chief at 36000 s outside the breakaway
// and its best rider at 37000 s, the shirt order makes him work (below 37800), while the
// dangerous-breakaway order would not on time alone (limit 36900). The log may be null.
bool IRS2_CSimulatedCyclist::m_fn_bWorksOnChase(const IRS2_CSimulatedGroup& _roBreakAway, int _iNumStages,
                                                int _iStageNumber, IRS2_CSimulationLog* _poLog)
{
    if (!m_fn_bIsTeammateTactic() || _roBreakAway.m_fn_bContains(this))
        return false;
    const bool bChiefOutside = m_poChief != nullptr && !_roBreakAway.m_fn_bContains(m_poChief);
    // The 0 used without a chief is never compared: both time tests first require bChiefOutside,
    // which is false when there is no chief.
    const float fChiefTime = m_poChief != nullptr ? m_poChief->m_fn_fGetClassificationTime() : 0.0f;
    if (m_oSettings.m_fn_bHasOrder(IRS2_eSimulationOrder_DefendLeaderShirt) && bChiefOutside &&
        _roBreakAway.m_fBestTime < fChiefTime + SIMCYCLIST_DEFEND_SHIRT_WINDOW)
    {
        if (_poLog != nullptr)
            IRS2_SIMLOG(*_poLog, "  %s travaille avec l'ordre DEFENDRE_MAILLOT_LEADER", m_szName);
        return true;
    }
    // This order needs no chief and looks at no times; one rider of the team in the breakaway is
    // enough to cancel it.
    if (m_oSettings.m_fn_bHasOrder(IRS2_eSimulationOrder_Chase) && _roBreakAway.m_fn_iCountTeam(m_iTeamID) == 0)
    {
        if (_poLog != nullptr)
            IRS2_SIMLOG(*_poLog, "  %s travaille avec l'ordre PARTICIPER_POURSUITE_ECHAPPEES", m_szName);
        return true;
    }
    if (m_oSettings.m_fn_bHasOrder(IRS2_eSimulationOrder_ChaseIfDangerous) && bChiefOutside)
    {
        // INT_MAX means a rider is no race favourite. A single favourite in front makes the
        // breakaway dangerous whatever his time, and this comes before the early-stage test so
        // that it holds from the first stage on.
        for (const IRS2_CSimulatedGroup::SEntry& roEntry : _roBreakAway.m_vecEntries)
            if (roEntry.first->m_iRaceFavouriteRank != INT_MAX)
            {
                if (_poLog != nullptr)
                    IRS2_SIMLOG(*_poLog,
                                "  %s travaille avec l'ordre PARTICIPER_POURSUITE_ECHAPPEES_SI_COUREUR_DANGEREUX car il y "
                                "a un favoris de la course",
                                m_szName);
                return true;
            }
        // Early in a stage race a breakaway is let go.
        if (_iNumStages / 3 >= _iStageNumber - 1)
            return false;
        // With 21 stages, 21 / 3 = 7, so stages 1 to 8 have already returned and the time gap
        // counts from stage 9. A one-day race does not get here either, as 0 >= 0 returns on its
        // only stage.
        if (_roBreakAway.m_fBestTime < fChiefTime + SIMCYCLIST_DANGEROUS_WINDOW)
        {
            if (_poLog != nullptr)
                IRS2_SIMLOG(*_poLog,
                            "  %s travaille avec l'ordre PARTICIPER_POURSUITE_ECHAPPEES_SI_COUREUR_DANGEREUX car l'\xe9"
                            "chapp\xe9"
                            "e est a moins de 15 minutes de son chef",
                            m_szName);
            return true;
        }
    }
    return false;
}

namespace {

// Gives an empty text for a missing label, since the results are printed with %s.
const char* fnLabel(DBS_CDatabaseData& _roDatabase, int _iColumn, int _iKey)
{
    const char* szLabel = DBS_CAccessor(&_roDatabase, _iColumn).szGet(EROW_Key, _iKey);
    return szLabel != nullptr ? szLabel : "";
}

} // namespace

// Leaving early also spares the label lookups in the database when nothing would be printed.
void IRS2_CSimulatedCyclist::m_fn_vLog(IRS2_CSimulationLog& _roLog, DBS_CDatabaseData& _roDatabase) const
{
    if (!_roLog.m_fn_bIsLogOn())
        return;
    IRS2_SIMLOG(_roLog, "%s :", m_szName);
    IRS2_SIMLOG(_roLog, "  - statut: %s", fnLabel(_roDatabase, STA_simulate_status_gene_sz_label, m_oSettings.m_iStatus));
    IRS2_SIMLOG(_roLog, "  - tactique: %s",
                fnLabel(_roDatabase, STA_simulate_tactic_gene_sz_label, m_oSettings.m_iTactic));
    IRS2_SIMLOG(_roLog, "  - ordres:");
    for (const int iOrder : m_oSettings.m_vecOrders)
        IRS2_SIMLOG(_roLog, "    . %s", fnLabel(_roDatabase, STA_simulate_order_gene_sz_name, iOrder));
    if (m_poChief != nullptr)
        IRS2_SIMLOG(_roLog, "  - chef: %s", m_poChief->m_szName);
}

// ---- groups ----

void IRS2_CSimulatedGroup::m_fn_vAddCyclist(IRS2_CSimulatedCyclistBase* _poCyclist, float _fScore)
{
    m_vecEntries.emplace_back(_poCyclist, _fScore);
    const float fTime = _poCyclist->m_fn_fGetClassificationTime();
    // The lowest overall time is the best placed, and on equal times the rider added first stays.
    // The null test lets the first rider in whatever m_fBestTime holds.
    if (m_poBestPlaced == nullptr || fTime < m_fBestTime)
    {
        m_poBestPlaced = _poCyclist;
        m_fBestTime = fTime;
    }
}

// The rider removed may be the best placed, so the best time is searched again from scratch among
// those left. A rider who is not in the group changes nothing, and the others keep their order.
void IRS2_CSimulatedGroup::m_fn_vRemoveCyclist(const IRS2_CSimulatedCyclistBase* _poCyclist)
{
    const int iAt = m_fn_iFindCyclist(_poCyclist);
    if (iAt < 0)
        return;
    m_vecEntries.erase(m_vecEntries.begin() + iAt);
    m_poBestPlaced = nullptr;
    m_fBestTime = FLT_MAX;
    for (const SEntry& roEntry : m_vecEntries)
    {
        const float fTime = roEntry.first->m_fn_fGetClassificationTime();
        if (m_poBestPlaced == nullptr || fTime < m_fBestTime)
        {
            m_poBestPlaced = roEntry.first;
            m_fBestTime = fTime;
        }
    }
}

// The common guard of the indexed accessors: a bad index is reported, then the reader returns null
// or 0 and the setter does nothing.
bool IRS2_CSimulatedGroup::m_fn_bCheckIndex(int _iIndex) const
{
    const int iNumCyclists = m_fn_iGetNumCyclists();
    return VZ_CHECK(_iIndex >= 0 && _iIndex < iNumCyclists, "Index incorrect dans le tableau des cyclistes");
}

IRS2_CSimulatedCyclistBase* IRS2_CSimulatedGroup::m_fn_poGetCyclist(int _iIndex) const
{
    return m_fn_bCheckIndex(_iIndex) ? m_vecEntries[_iIndex].first : nullptr;
}

float IRS2_CSimulatedGroup::m_fn_fGetScore(int _iIndex) const
{
    return m_fn_bCheckIndex(_iIndex) ? m_vecEntries[_iIndex].second : 0.0f;
}

void IRS2_CSimulatedGroup::m_fn_vSetScore(int _iIndex, float _fScore)
{
    if (m_fn_bCheckIndex(_iIndex))
        m_vecEntries[_iIndex].second = _fScore;
}

int IRS2_CSimulatedGroup::m_fn_iFindCyclist(const IRS2_CSimulatedCyclistBase* _poCyclist) const
{
    for (std::size_t i = 0; i < m_vecEntries.size(); ++i)
        if (m_vecEntries[i].first == _poCyclist)
            return static_cast<int>(i);
    return -1;
}

int IRS2_CSimulatedGroup::m_fn_iCountTeam(int _iTeamID) const
{
    return static_cast<int>(std::count_if(m_vecEntries.begin(), m_vecEntries.end(),
                                          [&](const SEntry& _roEntry) { return _roEntry.first->m_iTeamID == _iTeamID; }));
}

// Counts the player's riders in this group who have the given rider as chief. A rider who has a
// chief of his own counts as having no helpers.
int IRS2_CSimulatedGroup::m_fn_iCountHelpers(const IRS2_CSimulatedCyclistBase* _poCyclist) const
{
    if (_poCyclist->m_oSettings.m_iChief != 0)
        return 0;
    int iCount = 0;
    for (const SEntry& roEntry : m_vecEntries)
    {
        if (roEntry.first == _poCyclist || roEntry.first->m_iPlayerCyclist == 0)
            continue;
        // The cast is valid only for player's riders, the class that has m_poChief, so the flag
        // test above has to come first.
        if (static_cast<const IRS2_CSimulatedCyclist*>(roEntry.first)->m_poChief == _poCyclist)
            ++iCount;
    }
    return iCount;
}

// Moves _iNum riders from one end of the group, in its current order, into a new group that the
// caller owns. An invalid number is reported and gives an empty group, not null, and this group
// stays as it was. With 10 riders and _iNum 3, the last are entries 7 to 9 and the first are
// entries 0 to 2.
IRS2_CSimulatedGroup* IRS2_CSimulatedGroup::m_fn_poSplitOff(int _iNum, bool _bLast)
{
    auto* poGroup = new IRS2_CSimulatedGroup(m_poLog, m_iKind);
    const int iSize = m_fn_iGetNumCyclists();
    if (!VZ_CHECK(_iNum >= 0 && _iNum <= iSize, "Le nombre de cyclistes \xe0 enlever du groupe est invalide"))
        return poGroup;
    const auto itBegin = _bLast ? m_vecEntries.end() - _iNum : m_vecEntries.begin();
    const auto itEnd = itBegin + _iNum;
    // The riders are copied before the erase, which would invalidate both iterators. Going through
    // m_fn_vAddCyclist works out the new group's best-placed rider on the way.
    for (auto it = itBegin; it != itEnd; ++it)
        poGroup->m_fn_vAddCyclist(it->first, it->second);
    m_vecEntries.erase(itBegin, itEnd);
    return poGroup;
}

IRS2_CSimulatedGroup* IRS2_CSimulatedGroup::m_fn_poSplitOffLast(int _iNum)
{
    return m_fn_poSplitOff(_iNum, true);
}

IRS2_CSimulatedGroup* IRS2_CSimulatedGroup::m_fn_poSplitOffFirst(int _iNum)
{
    return m_fn_poSplitOff(_iNum, false);
}

// Cuts the group wherever a score lies _fGap or more from the first score of the current part, not
// from the rider just before. With a gap of 5, scores 0, 3, 6, 9, 12 give {0, 3}, {6, 9} and {12}.
// The entries should be sorted, or riders with close scores can land in different parts. The first
// part stays in this group; the others are appended to the output, and the caller owns them. An
// empty group keeps its name and adds nothing.
void IRS2_CSimulatedGroup::m_fn_vSplitByScoreGap(float _fGap, std::vector<IRS2_CSimulatedGroup*>* _pvecOutput)
{
    if (m_vecEntries.empty())
        return;
    std::vector<SEntry> vecEntries;
    // The entries move to a local list because the loop refills m_vecEntries, and appending to a
    // vector while walking it would invalidate the iteration.
    vecEntries.swap(m_vecEntries);
    const std::string strName = m_strName;
    float fReference = vecEntries.front().second;
    IRS2_CSimulatedGroup* poCurrent = this;
    int iCounter = 2;
    for (const SEntry& roEntry : vecEntries)
    {
        if (std::fabs(roEntry.second - fReference) >= _fGap)
        {
            poCurrent = new IRS2_CSimulatedGroup(m_poLog, m_iKind);
            poCurrent->m_strName = Basic_fnFormat("%s.%d", strName.c_str(), iCounter++);
            _pvecOutput->push_back(poCurrent);
            fReference = roEntry.second;
        }
        if (poCurrent == this)
            m_vecEntries.push_back(roEntry);
        else
            poCurrent->m_fn_vAddCyclist(roEntry.first, roEntry.second);
    }
    // The suffix is added even when nothing was cut off: a group "P" becomes "P.1", and its
    // further parts are "P.2", "P.3" and so on.
    m_strName = Basic_fnFormat("%s.1", strName.c_str());
}

// The common body of m_fn_vScore, which replaces each score, and m_fn_vAddScore, which adds to it.
// Entries keep their order here, so m_fn_vSort has to follow before anything relies on places.
void IRS2_CSimulatedGroup::m_fn_vScoreEntries(XmlFunction* _poFormula, bool _bAdd, bool _bUseFailedFlags,
                                              bool _bBreakAwayCaught, bool _bPunchersCaught)
{
    if (!VZ_CHECK(_poFormula != nullptr, "no formula to score the group"))
        return;
    XmlFunctionContext& roLib = *_poFormula->m_fn_poGetLib();
    // Both variables are looked up by name once and written through their pointers for each rider.
    // They are set to 0 before every evaluation, so one rider's failed attempt does not carry over
    // to the next.
    float* pfFailedBreakAway = roLib.m_fn_pfGetVariable("WasInFailedBreakAway");
    float* pfFailedPunchers = roLib.m_fn_pfGetVariable("WasInFailedPunchers");
    for (SEntry& roEntry : m_vecEntries)
    {
        IRS2_CSimulatedCyclistBase& roCyclist = *roEntry.first;
        // Has to come before the evaluation, which takes its rider from the context; without it
        // the formula would score the previous rider again.
        roCyclist.m_fn_vCopyInto(roLib, true);
        *pfFailedBreakAway = 0.0f;
        *pfFailedPunchers = 0.0f;
        // Having been in front counts as a failed attempt only when the caller says that move was
        // caught; a rider whose breakaway is still clear keeps 0.
        if (_bUseFailedFlags)
        {
            if (_bBreakAwayCaught)
                *pfFailedBreakAway = static_cast<float>(roCyclist.m_iInBreakAway);
            if (_bPunchersCaught)
                *pfFailedPunchers = static_cast<float>(roCyclist.m_iInPunchers);
        }
        roLib.m_fn_vLog(1, roCyclist.m_szName);
        roLib.m_fn_vNewLine(1);
        // Negated so that the ascending sort puts the strongest first: formula values 72 and 65
        // become -72 and -65, and -72 comes first. When adding, a score of 10 and a formula value
        // of 4 give 6.
        const float fScore = -_poFormula->m_fn_fEvaluate();
        roEntry.second = _bAdd ? roEntry.second + fScore : fScore;
    }
}

void IRS2_CSimulatedGroup::m_fn_vScore(XmlFunction* _poFormula, bool _bUseFailedFlags, bool _bBreakAwayCaught,
                                       bool _bPunchersCaught)
{
    m_fn_vScoreEntries(_poFormula, false, _bUseFailedFlags, _bBreakAwayCaught, _bPunchersCaught);
}

void IRS2_CSimulatedGroup::m_fn_vAddScore(XmlFunction* _poFormula, bool _bUseFailedFlags, bool _bBreakAwayCaught,
                                          bool _bPunchersCaught)
{
    m_fn_vScoreEntries(_poFormula, true, _bUseFailedFlags, _bBreakAwayCaught, _bPunchersCaught);
}

// Lowest score first. std::sort is not stable, so riders with equal scores may change places.
void IRS2_CSimulatedGroup::m_fn_vSort()
{
    std::sort(m_vecEntries.begin(), m_vecEntries.end(),
              [](const SEntry& _roA, const SEntry& _roB) { return _roA.second < _roB.second; });
}

void IRS2_CSimulatedGroup::m_fn_vLog() const
{
    if (m_poLog == nullptr || !m_poLog->m_fn_bIsLogOn())
        return;
    IRS2_SIMLOG(*m_poLog, "  ==> Groupe %s (temps final:%s)", m_strName.c_str(), fn_szFormatSimulationTime(m_fTime));
    for (const SEntry& roEntry : m_vecEntries)
        IRS2_SIMLOG(*m_poLog, "    \xa4 %s %.2f", roEntry.first->m_szName, roEntry.second);
}

// Every rider of the group gets the group's time, and they are handed to the finish in entry
// order. Riders out of the stage are skipped and keep their former stage time. Without a finish
// the stage times are still set.
void IRS2_CSimulatedGroup::m_fn_vRecordFinish(IRS2_CSprint* _poFinish)
{
    for (SEntry& roEntry : m_vecEntries)
    {
        IRS2_CSimulatedCyclistBase& roCyclist = *roEntry.first;
        if (roCyclist.m_fn_bIsOutOfTheStage())
            continue;
        // The group's time is in seconds and the finish takes whole milliseconds: 14400.5 s is
        // recorded as 14400500.
        if (_poFinish != nullptr)
            _poFinish->m_fn_iRecordCyclist(roCyclist.m_poCyclist, roCyclist.m_iID, Basic_fnSaturateToInt32(m_fTime * 1000.0));
        roCyclist.m_fStageTime = m_fTime;
    }
}

// ---- the player's team ----

void CSimulatedPlayerTeam::m_fn_vAddCyclist(IRS2_CSimulatedCyclist* _poCyclist)
{
    m_vecCyclists.push_back(_poCyclist);
    // A first place with an overall time of 0 does not count as owning the shirt. Later riders
    // never clear the flag, so the order in which they are added does not matter.
    if (_poCyclist->m_fn_fGetClassificationTime() > 0.0f && _poCyclist->m_fn_iGetClassificationRank() == 1)
        m_iOwnsLeaderShirt = 1;
}

IRS2_CSimulatedCyclist* CSimulatedPlayerTeam::m_fn_poGetCyclist(int _iIndex) const
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < m_fn_iGetNumCyclists(), "Mauvais index de cycliste dans CSimulatedPlayerTeam"))
        return nullptr;
    return m_vecCyclists[_iIndex];
}

// The settings name a chief by ID, and this turns the ID into a pointer by searching the team. It
// has to run after all riders are added: a chief who is not in the list leaves his rider without
// one.
void CSimulatedPlayerTeam::m_fn_vSetChiefs()
{
    for (IRS2_CSimulatedCyclist* poCyclist : m_vecCyclists)
    {
        const int iChief = poCyclist->m_oSettings.m_iChief;
        if (iChief <= 0)
            continue;
        for (IRS2_CSimulatedCyclist* poChief : m_vecCyclists)
            if (poChief->m_iID == iChief)
            {
                poCyclist->m_fn_vSetChief(poChief);
                break;
            }
    }
}

// Gives the team's interest in chasing: 0 is none, 1 the strongest. The cases are tried in order,
// so a team with a rider in the breakaway gets 0 even if it has the leader. Otherwise the best
// favourite rank of its riders, for the race or the stage, decides. Those ranks count from 0: rank
// 0 gives 1, rank 5 gives 6, and rank 6 gives 7, which is cut to 0.
int CSimulatedPlayerTeam::m_fn_iGetTeamRank(const IRS2_CSimulatedGroup& _roBreakAway, int _iStageNumber) const
{
    IRS2_CSimulationLog* poLog = m_poLog;
    if (m_vecCyclists.empty())
    {
        if (poLog != nullptr)
            IRS2_SIMLOG(*poLog, " - l'\xe9quipe du joueur n'est pas dans la course -> rang = 0");
        return 0;
    }
    if (_roBreakAway.m_fn_iCountTeam(m_iTeamID) > 0)
    {
        if (poLog != nullptr)
            IRS2_SIMLOG(*poLog, " - l'\xe9quipe est dans l'\xe9" "chapp\xe9" "e -> rang = 0");
        return 0;
    }
    // On the first stage a classification rank of 1 is not taken as the shirt, and the favourite
    // ranks decide.
    if (_iStageNumber >= 2)
        for (const IRS2_CSimulatedCyclist* poCyclist : m_vecCyclists)
            if (poCyclist->m_fn_iGetClassificationRank() == 1)
            {
                if (poLog != nullptr)
                    IRS2_SIMLOG(*poLog, " - l'\xe9quipe poss\xe8" "de le maillot de leader -> rang = 1");
                return 1;
            }
    // Wider than int because a rider who is no favourite has rank INT_MAX, and adding 1 to that
    // would overflow an int.
    long long llBest = INT_MAX;
    for (const IRS2_CSimulatedCyclist* poCyclist : m_vecCyclists)
    {
        llBest = std::min(llBest, static_cast<long long>(poCyclist->m_iRaceFavouriteRank) + 1);
        llBest = std::min(llBest, static_cast<long long>(poCyclist->m_iStageFavouriteRank) + 1);
    }
    return llBest < SIMCYCLIST_MAX_TEAM_RANK ? static_cast<int>(llBest) : 0;
}

// The chance rises with form in two straight pieces, 65 to 70 and 70 to 80, that meet at 70. At
// form 75 the ratio is 0.5, which gives 0.75 for a leader, 0.65 for a free rider in a team with a
// leader and 0.5 for one without. Changing one piece means changing the other, or the chance jumps
// at 70.
float IRS2_fnGetStatusMalusProbability(int _iRiderType, bool _bTeamHasLeader, float _fForm)
{
    const bool bHigh = _fForm >= 70.0f;
    const float t = bHigh ? Math_fnGetRatioFloatInt(_fForm, 70, 80) : Math_fnGetRatioFloatInt(_fForm, 65, 70);
    if (_iRiderType == SIMCYCLIST_TYPE_LEADER)
        return bHigh ? 0.5f + 0.5f * t : 0.1f + 0.4f * t;
    if (_iRiderType == SIMCYCLIST_TYPE_FREE && _bTeamHasLeader)
        return bHigh ? 0.5f + 0.3f * t : 0.1f + 0.4f * t;
    if (_iRiderType == SIMCYCLIST_TYPE_FREE)
        return bHigh ? 0.25f + 0.5f * t : 0.25f * t;
    return 0.0f;
}

// Penalises riders whose role in the simulation falls short of their standing in the team. It
// needs the log object even when logging is off: without one it returns before any draw. The
// chiefs have to be linked first, as one case looks at the chief's standing.
void CSimulatedPlayerTeam::m_fn_vApplyStatusMalus(int _iTypeTour, DBS_CDatabaseData& _roDatabase)
{
    if (m_vecCyclists.empty() || m_poLog == nullptr)
        return;
    IRS2_CSimulationLog& roLog = *m_poLog;
    IRS2_SIMLOG(roLog, "===== Test de malus sur les cyclistes par rapport a leurs statuts de  ====");
    // The leader and free-rider values are compared with this column. The rider type read through
    // oRiderType is a different one and serves only the test against the tour's type.
    DBS_CAccessor oType(&_roDatabase, DYN_cyclist_fkIDstatut);
    DBS_CAccessor oFlag(&_roDatabase, DYN_cyclist_gene_i_sprinter);
    DBS_CAccessor oForm(&_roDatabase, DYN_cyclist_fitness_f_forme);
    DBS_CAccessor oRiderType(&_roDatabase, DYN_cyclist_fkIDtype_cyclist);
    // Worked out over the whole team before the main loop, since a leader listed last still
    // changes the case of the free riders before him.
    bool bHasLeader = false;
    for (const IRS2_CSimulatedCyclist* poCyclist : m_vecCyclists)
        bHasLeader = bHasLeader || oType.iGet(EROW_Key, poCyclist->m_iID) == SIMCYCLIST_TYPE_LEADER;
    CRandom& roRandom = *fn_poGetRandom();
    for (IRS2_CSimulatedCyclist* poCyclist : m_vecCyclists)
    {
        const int iType = oType.iGet(EROW_Key, poCyclist->m_iID);
        const int iFlag = oFlag.iGet(EROW_Key, poCyclist->m_iID);
        const float fForm = oForm.fGet(EROW_Key, poCyclist->m_iID);
        const int m = poCyclist->m_oSettings.m_iStatus;
        IRS2_SIMLOG(roLog, " - %s (%s / %s)  forme=%.2f", poCyclist->m_szName,
                    fnLabel(_roDatabase, STA_cyclist_statut_gene_sz_name, iType),
                    fnLabel(_roDatabase, STA_simulate_status_gene_sz_label, m), fForm);
        if (!fn_bIsRiderTypeSuitedToTour(_iTypeTour, oRiderType.iGet(EROW_Key, poCyclist->m_iID)))
            continue;
        // Drawn before the role is looked at, so each rider suited to the tour uses up one number
        // whatever his case. Moving it below the tests would shift every later draw and change the
        // outcome of a given seed.
        const float d = roRandom.m_fn_fGetFloatRange(0.0f, 1.0f);
        if (iFlag != 0 && m == IRS2_eSimulationStatus_SecondLeader)
            continue;
        // A combination of standing and role without a case below keeps the range 0 to 0.
        float fFrom = 0.0f;
        float fTo = 0.0f;
        if (iType == SIMCYCLIST_TYPE_LEADER)
        {
            if (m == IRS2_eSimulationStatus_Leader)
                continue;
            switch (m)
            {
            case IRS2_eSimulationStatus_FreeRider: fFrom = -5.0f, fTo = -20.0f; break;
            case IRS2_eSimulationStatus_Teammate: fFrom = -10.0f, fTo = -30.0f; break;
            case IRS2_eSimulationStatus_SecondLeader: fFrom = -5.0f, fTo = -25.0f; break;
            default: break;
            }
        }
        else if (iType == SIMCYCLIST_TYPE_FREE && bHasLeader)
        {
            if (m == IRS2_eSimulationStatus_FreeRider)
                continue;
            if (m == IRS2_eSimulationStatus_Teammate)
            {
                // A free rider may work for a real leader without penalty; the range is set only
                // when his chief has another standing.
                const IRS2_CSimulatedCyclist* poChief = poCyclist->m_poChief;
                if (poChief != nullptr && oType.iGet(EROW_Key, poChief->m_iID) != SIMCYCLIST_TYPE_LEADER)
                    fFrom = -5.0f, fTo = -10.0f;
            }
            else if (m == IRS2_eSimulationStatus_SecondLeader)
                fFrom = -5.0f, fTo = -20.0f;
        }
        else if (iType == SIMCYCLIST_TYPE_FREE)
        {
            if (m == IRS2_eSimulationStatus_Leader)
                continue;
            if (m == IRS2_eSimulationStatus_Teammate || m == IRS2_eSimulationStatus_SecondLeader)
                fFrom = -5.0f, fTo = -15.0f;
            else if (m == IRS2_eSimulationStatus_FreeRider)
                fFrom = -2.0f, fTo = -5.0f;
        }
        else
            continue;
        const float p = IRS2_fnGetStatusMalusProbability(iType, bHasLeader, fForm);
        if (p > 0.0f)
            IRS2_SIMLOG(roLog, "Proba de malus = %.2f, random=%.2f", p, d);
        // At a chance of 0.75 a draw of 0.60 brings the malus and one of 0.80 does not. A chance
        // of 0 never does, as the draw is not below 0. Only a hit takes the second draw, for the
        // size of the malus.
        if (p > d)
        {
            poCyclist->m_fStatusMalus = roRandom.m_fn_fGetFloatRange(fFrom, fTo);
            IRS2_SIMLOG(roLog, "Malus = GetBetween(%.2f,%.2f) = %.2f", fFrom, fTo, poCyclist->m_fStatusMalus);
        }
    }
}

// The heading depends on the team having riders, not scores, so it can be printed with no lines
// under it.
void CSimulatedPlayerTeam::m_fn_vLogTeammateScores() const
{
    if (m_poLog == nullptr || !m_poLog->m_fn_bIsLogOn() || m_vecCyclists.empty())
        return;
    IRS2_SIMLOG(*m_poLog, "    \xa4 Scores des equipiers de l'\xe9quipe:");
    for (const auto& [poCyclist, fScore] : m_vecTeammateScores)
        IRS2_SIMLOG(*m_poLog, "    \xa4 %s - %.2f", poCyclist->m_szName, fScore);
}
