// The "Injuries" process: the daily exposure, healing and handicap fade, and the injuries and
// illnesses themselves with their news.
#include "manager/results/evolution/GameProcess_Injuries.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/Table.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Runs the riders' injuries and illnesses from the daily draw to recovery. A day turn first
// exposes a few riders, then counts down each running record, heals those that reach zero and
// fades the handicaps. Race injuries, training injuries and illnesses meet in m_fn_vCreateInjury,
// which adds one DYN_injury row, links it to the rider, sets his state and takes his form or stops
// his training. m_fn_vHeal undoes the link, the state and the stopped training. The draws of a
// race injury come from a generator of their own, selected through m_poDraws for the length of
// that call.
constexpr int g_iSecondsPerDay = 24 * 60 * 60;

// Origins (kinds) of a record.
constexpr int g_iInjury = 2;
constexpr int g_iIllness = 3;
// Rider states.
constexpr int g_iInjured = 2;
constexpr int g_iFit = 3;
constexpr int g_iIll = 4;

// Upper bound of the riders exposed in one day turn; the bound itself can be drawn, so a day
// exposes 0 to 4.
constexpr int g_iMaxExposed = 4;

// What mixes the run's seed into the race injuries' own generator.
constexpr std::uint32_t g_uiRaceInjurySalt = 0x52494A59u;
// Highest handicap key accepted by the fade; 0 stands for no handicap.
constexpr int g_iLastHandicap = 15;

// A level's form loss is drawn between its bounds.
struct SLoss
{
    float m_fLow;
    float m_fHigh;
};
// Indexed by level - 1. Its length must cover each illness level that still allows racing, which
// m_fn_vCreateIllness sets as the levels below 4.
constexpr SLoss g_aoIllnessLoss[] = {{5.0f, 10.0f}, {10.0f, 15.0f}, {20.0f, 25.0f}}; // levels 1 to 3
// Two entries only, because m_fn_vCreateTrainingInjury allows racing below level 3. Raising that
// limit needs another entry here, or the check in m_fn_vCreateInjury fails and the loss stays 0.
constexpr SLoss g_aoInjuryLoss[] = {{5.0f, 10.0f}, {10.0f, 15.0f}};                  // levels 1 and 2

// The training percentage a healed rider who was kept from training starts again with.
constexpr float g_fPercentageAfterHealing = 30.0f;

int fnGetTeam(DBS_CDatabaseData* _poDatabase, int _iCyclist)
{
    return DBS_CAccessor(_poDatabase, DYN_cyclist_fkIDteam).iGet(EROW_Key, _iCyclist);
}

// Decides whether a rider's injury or recovery makes news: only riders of a human team get any.
bool fnIsHuman(DBS_CDatabaseData* _poDatabase, int _iCyclist)
{
    return RegFire1(fn_poEvent_IsHumanTeam(), fnGetTeam(_poDatabase, _iCyclist)) != 0;
}

} // namespace

// Connects two day handlers and two requests that other code can fire. m_fn_vOnDayTurn already
// ends in the healing handler, so one date change must go to one of the two, not both, or the same
// days are taken off twice.
GM2_CGameProcess_Injuries::GM2_CGameProcess_Injuries()
{
    m_fn_vSetName("Injuries");
    // Seeded without a draw from the program-wide generator, whose sequence the manager's other
    // steps keep: from the run's seed mixed with the salt, or from the clock without one.
    m_oRaceRandom.m_fn_vSetSeedWide(CRandom_fnGetClockSeed() ^ ((g_uiRaceInjurySalt + 1u) * 0x9E3779B9u));
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oDayTurnHealingSlot, m_fn_vOnDayTurnHealing);
    using C = GM2_CGameProcess_Injuries;
    GM2_fnConnectAnswer(fn_poEvent_CreateRaceInjury(), m_oCreateRaceInjurySlot, this, &C::m_fn_vCreateRaceInjury);
    GM2_fnConnectAnswer(fn_poEvent_CreateTrainingInjury(), m_oCreateTrainingInjurySlot, this,
                        &C::m_fn_vCreateTrainingInjury);
}

// Exposure runs before healing, so a rider hurt in this call is already counted down by it: a
// duration of 3.0 drawn today stands at 2.0 after a one-day turn. The database check here also
// covers m_fn_vExpose, which makes none itself.
void GM2_CGameProcess_Injuries::m_fn_vOnDayTurn(const SystemTime& _roNewDate)
{
    if (!VZ_CHECK(GM2_fnGetDatabase() != nullptr, "no game database for the injuries"))
        return;
    m_fn_vExpose();
    m_fn_vOnDayTurnHealing(_roNewDate);
}

// Picks 0 to 4 riders and gives each one a risk. With the chances inside the two create methods,
// an exposed rider ends with a training injury in 0.5 * 0.4 = 20 % of cases, an illness in 0.5 *
// 0.5 = 25 %, and nothing in the remaining 55 %.
void GM2_CGameProcess_Injuries::m_fn_vExpose()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    CRandomUnique* poRandom = fn_poGetRandom();

    // 1. A few riders, in random order, among those whose state exposes them.
    const int iToExpose = poRandom->m_fn_iGetIntRange(0, g_iMaxExposed);
    DBS_CAccessor oKeys(poDatabase, DYN_cyclist_IDcyclist);
    const int iNumCyclists = oKeys.GetNumRows();
    if (iToExpose > 0)
    {
        // Two linked columns: the rider's state key leads to that state's exposure flag, so the
        // read by rider gives the flag directly.
        DBS_CAccessor oExposed(poDatabase, DYN_cyclist_fkIDcyclist_state, STA_cyclist_state_gene_i_injury_exposure);
        // The loop below reads both accessors by sorted index and relies on this shuffle to make
        // the pick random; in table order the first exposed rows would be picked day after day.
        oKeys.Sort(DBS_CTable::SORT_RANDOM);
        // The riders are collected before any of them is hurt, because m_fn_vCreateInjury rewrites
        // the state column that the exposure is read through.
        std::vector<int> aiExposed;
        for (int i = 0; i < iNumCyclists && static_cast<int>(aiExposed.size()) < iToExpose; ++i)
            if (oExposed.iGet(EROW_SortedIndex, i) != 0)
                aiExposed.push_back(oKeys.iGet(EROW_SortedIndex, i));
        // 2. Half of the exposures risk a training injury, half an illness.
        for (int iCyclist : aiExposed)
        {
            if (poRandom->m_fn_fGetFloatRange(0.0f, 100.0f) < 50.0f)
                m_fn_vCreateTrainingInjury(iCyclist);
            else
                m_fn_vCreateIllness(iCyclist, 0.5f);
        }
    }
}

// Needs the current date to be still the old one, since the days to heal are the difference
// between it and the new date. Part days are dropped: 36 hours count as 1 day.
void GM2_CGameProcess_Injuries::m_fn_vOnDayTurnHealing(const SystemTime& _roNewDate)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the injuries"))
        return;
    const int iNumCyclists = DBS_CAccessor(poDatabase, DYN_cyclist_IDcyclist).GetNumRows();

    // 3. Healing, by the days since the current date (none when the date went back).
    const int iDays = std::max(0, _roNewDate.m_fn_iGetTime() - RegFire0(fn_poEvent_GetCurrentDate())) / g_iSecondsPerDay;
    DBS_CAccessor oInjury(poDatabase, DYN_cyclist_fkIDinjury);
    DBS_CAccessor oCarer(poDatabase, DYN_cyclist_fkIDstaff_carer);
    DBS_CAccessor oRemaining(poDatabase, DYN_injury_gene_f_remaining_days);
    DBS_CAccessor oState(poDatabase, DYN_cyclist_fkIDcyclist_state);
    // Descending order puts the riders with a record first, so the loop can stop at the first 0
    // instead of reading every rider.
    oInjury.Sort(-1);
    // The rider keys are copied out because healing sets the very column that was sorted to 0.
    std::vector<int> aiInjured;
    for (int i = 0; i < iNumCyclists && oInjury.iGet(EROW_SortedIndex, i) != 0; ++i)
        aiInjured.push_back(oInjury.GetRow(i, EROW_SortedIndex, EROW_Key));
    for (int iCyclist : aiInjured)
    {
        const int iRecord = oInjury.iGet(EROW_Key, iCyclist);
        if (!oRemaining.IsKey(iRecord))
        {
            // His record is gone (healed through another rider who named it too, or lost):
            // nothing is left to heal.
            oInjury.iSet(EROW_Key, iCyclist, 0);
            oState.iSet(EROW_Key, iCyclist, g_iFit);
            continue;
        }
        // Example for one day with a carer rated 60: 2.0 days left become 2.0 - 1 - 0.30 = 0.70,
        // which is stored; the next such turn goes below 0 and heals him.
        float fRemaining = oRemaining.fGet(EROW_Key, iRecord) - static_cast<float>(iDays);
        const int iCarer = oCarer.iGet(EROW_Key, iCyclist);
        if (iCarer != 0)
        {
            // The carer's help goes from 0.15 day at rating 0 to 0.40 at rating 100. It is taken
            // once per call, whatever iDays is.
            const float fRating = DBS_CAccessor(poDatabase, DYN_staff_gene_f_rating).fGet(EROW_Key, iCarer);
            fRemaining -= (fRating * 25.0f / 100.0f + 15.0f) / 100.0f;
        }
        if (fRemaining <= 0.0f)
            m_fn_vHeal(iCyclist);
        else
            oRemaining.fSet(EROW_Key, iRecord, fRemaining);
    }

    // 4. The records of the healed riders go.
    poDatabase->DeleteNow();

    // 5. Every handicap fades by its table.
    DBS_CAccessor oHandicap(poDatabase, DYN_cyclist_fkIDhandicap);
    // Each handicap row names the one that follows it, so the fade moves one step per call and its
    // length is set by the data, not by the code.
    DBS_CAccessor oNext(poDatabase, STA_handicap_fkIDhandicap_next);
    for (int i = 0; i < iNumCyclists; ++i)
    {
        const int iPreviousHandicap = oHandicap.iGet(EROW_Index, i);
        if (iPreviousHandicap == 0)
            continue;
        if (!VZ_CHECK(0 <= iPreviousHandicap && iPreviousHandicap <= g_iLastHandicap, "Unknown handicap!!"))
        {
            // No row knows it: it fades at once.
            oHandicap.iSet(EROW_Index, i, 0);
            continue;
        }
        oHandicap.iSet(EROW_Index, i, oNext.iGet(EROW_Key, iPreviousHandicap));
    }
    GM2_fnSynchronize(poDatabase);
}

// Answers the race injury request. Race injuries are level 3 or 4, and the rider may not race with
// them. The return value is 0 on each path and says nothing about success.
int GM2_CGameProcess_Injuries::m_fn_vCreateRaceInjury(int _iCyclist, int _iRace, int _iStage)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for a race injury"))
        return 0;
    const bool bKnown = DBS_CAccessor(poDatabase, DYN_cyclist_IDcyclist).IsKey(_iCyclist) &&
                        DBS_CAccessor(poDatabase, STA_race_IDrace).IsKey(_iRace) &&
                        DBS_CAccessor(poDatabase, STA_stage_ID).IsKey(_iStage);
    // All three keys are checked before m_poDraws is set, so a refused request leaves the choice
    // of generator untouched.
    if (!VZ_CHECK(bKnown, Basic_fnFormat("CreateRaceInjury: rider %d, race %d or stage %d is unknown", _iCyclist,
                                         _iRace, _iStage)))
        return 0;
    // Must come before the first m_fn_roRandom call and stay set until m_fn_vCreateInjury returns:
    // the injury, the duration and the news text are drawn through m_fn_roRandom too. An early
    // return added below would have to reset it.
    m_poDraws = &m_oRaceRandom;
    CRandomUnique& roRandom = m_fn_roRandom();
    const int iLevel = roRandom.m_fn_iGetIntRange(3, 4);
    const int iInjury = m_fn_iPickInjury(g_iInjury, iLevel);
    const float fDuration = m_fn_fDrawDuration(iInjury);
    // One of the three labels 360 to 362, drawn evenly instead of through the label table that
    // m_fn_iPickLabel reads.
    const int iLabel = 360 + roRandom.m_fn_iGetIntRange(0, 2);
    // The level is passed as 0 because m_fn_vCreateInjury reads it only when racing is allowed,
    // which is not the case here.
    m_fn_vCreateInjury(_iCyclist, iInjury, fDuration, iLabel, g_iInjury, false, _iRace, _iStage, 0);
    m_poDraws = nullptr;
    return 0;
}

// Only a risk, not a certain injury: a first draw below 0.6 ends the call, so 40 % of the calls
// hurt the rider.
int GM2_CGameProcess_Injuries::m_fn_vCreateTrainingInjury(int _iCyclist)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for a training injury"))
        return 0;
    if (!VZ_CHECK(DBS_CAccessor(poDatabase, DYN_cyclist_IDcyclist).IsKey(_iCyclist),
                  Basic_fnFormat("CreateTrainingInjury: unknown rider %d", _iCyclist)))
        return 0;
    CRandomUnique* poRandom = fn_poGetRandom();
    if (poRandom->m_fn_fGetFloatRange(0.0f, 1.0f) < 0.6f)
        return 0;
    const float fDraw = poRandom->m_fn_fGetFloatRange(0.0f, 100.0f);
    // Each comparison passed adds one level: 40 % level 1, 30 % level 2, 20 % level 3 and 10 %
    // level 4. A draw of 75 passes 40 and 70 and gives level 3.
    const int iLevel = 1 + (fDraw > 40.0f) + (fDraw > 70.0f) + (fDraw > 90.0f);
    const int iInjury = m_fn_iPickInjury(g_iInjury, iLevel);
    const int iLabel = m_fn_iPickLabel(g_iInjury, iLevel);
    const float fDuration = m_fn_fDrawDuration(iInjury);
    // Levels 1 and 2 let him race on at the cost of form; 3 and 4 stop his training. The zeros
    // mean no race and no stage.
    m_fn_vCreateInjury(_iCyclist, iInjury, fDuration, iLabel, g_iInjury, iLevel < 3, 0, 0, iLevel);
    return 0;
}

// _fThreshold is the chance of staying healthy, so a higher value means fewer illnesses. The
// rider's key is not checked here; m_fn_vExpose passes keys read from the table.
void GM2_CGameProcess_Injuries::m_fn_vCreateIllness(int _iCyclist, float _fThreshold)
{
    CRandomUnique* poRandom = fn_poGetRandom();
    if (poRandom->m_fn_fGetFloatRange(0.0f, 1.0f) < _fThreshold)
        return;
    const float fDraw = poRandom->m_fn_fGetFloatRange(0.0f, 100.0f);
    // Much steeper than for injuries: 72 % level 1, 25 % level 2, 2.8 % level 3 and 0.2 % level 4.
    // A draw of 98 gives level 3.
    const int iLevel = 1 + (fDraw > 72.0f) + (fDraw > 97.0f) + (fDraw > 99.8f);
    const int iInjury = m_fn_iPickInjury(g_iIllness, iLevel);
    const float fDuration = m_fn_fDrawDuration(iInjury);
    const int iLabel = m_fn_iPickLabel(g_iIllness, iLevel);
    m_fn_vCreateInjury(_iCyclist, iInjury, fDuration, iLabel, g_iIllness, iLevel < 4, 0, 0, iLevel);
}

// Writes the new record and all its effects on the rider. _iInjury is a key of STA_injury, while
// the rider is linked to the new DYN_injury row. _iLevel matters only with _bAllowRace and must
// then lie within the loss table of that kind. The news comes last because it reads the record
// back through the rider.
void GM2_CGameProcess_Injuries::m_fn_vCreateInjury(int _iCyclist, int _iInjury, float _fDuration, int _iLabel,
                                                   int _iKind, bool _bAllowRace, int _iRace, int _iStage, int _iLevel)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    // Checked before anything changes, so an unknown kind leaves the rider and his earlier record
    // as they were.
    if (!VZ_CHECK(_iKind == g_iInjury || _iKind == g_iIllness, "Type de blessure inconnu !?"))
        return;
    DBS_CAccessor oRecords(poDatabase, DYN_injury);
    DBS_CAccessor oRecord(poDatabase, DYN_cyclist_fkIDinjury);
    // The record a new injury replaces would be counted down by nobody: it goes.
    const int iPrevious = oRecord.iGet(EROW_Key, _iCyclist);
    if (iPrevious != 0 && oRecords.IsKey(iPrevious))
        oRecords.DeleteRow(iPrevious, EROW_Key);
    const int iRow = oRecords.AddRow(EROW_Index, 0);
    if (!VZ_CHECK(iRow >= 0, "no injury record added"))
        return;
    // AddRow gives a row index, but the rider's link holds a key, so the key is read back. The
    // record's columns below are written by index, the rider's by key.
    const int iRecord = DBS_CAccessor(poDatabase, DYN_injury_IDinjury).iGet(EROW_Index, iRow);
    oRecord.iSet(EROW_Key, _iCyclist, iRecord);
    DBS_CAccessor(poDatabase, DYN_injury_fkIDinjury).iSet(EROW_Index, iRow, _iInjury);
    DBS_CAccessor(poDatabase, DYN_injury_gene_f_total_duration).fSet(EROW_Index, iRow, _fDuration);
    // Remaining days start equal to the total; healing lowers only this column, so the total keeps
    // the length first drawn.
    DBS_CAccessor(poDatabase, DYN_injury_gene_f_remaining_days).fSet(EROW_Index, iRow, _fDuration);
    DBS_CAccessor(poDatabase, DYN_injury_gene_i_label).iSet(EROW_Index, iRow, _iLabel);
    DBS_CAccessor(poDatabase, DYN_injury_gene_i_allow_race).iSet(EROW_Index, iRow, _bAllowRace ? 1 : 0);
    DBS_CAccessor(poDatabase, DYN_injury_fkIDrace).iSet(EROW_Index, iRow, _iRace);

    DBS_CAccessor oState(poDatabase, DYN_cyclist_fkIDcyclist_state);
    DBS_CAccessor oEffect(poDatabase, DYN_injury_gene_f_form_effect);
    DBS_CAccessor oPercentage(poDatabase, DYN_cyclist_fitness_f_training_percentage);
    CRandomUnique* poRandom = &m_fn_roRandom();
    if (_iKind == g_iIllness)
    {
        oState.iSet(EROW_Key, _iCyclist, g_iIll);
        if (_bAllowRace)
        {
            float fLoss = 0.0f;
            const float fDraw = poRandom->m_fn_fGetFloatRange(0.0f, 1.0f);
            if (VZ_CHECK(_iLevel >= 1 && _iLevel <= static_cast<int>(std::size(g_aoIllnessLoss)),
                         "Level de maladie pas compatible avec _bAllowRace"))
            {
                // Example: level 2 with a draw of 0.4 gives 10 + 0.4 * (15 - 10) = 12 points.
                const SLoss& roLoss = g_aoIllnessLoss[_iLevel - 1];
                fLoss = roLoss.m_fLow + fDraw * (roLoss.m_fHigh - roLoss.m_fLow);
            }
            // An illness never takes more than the training form there is.
            fLoss = std::min(fLoss, RegFire1(GetFormeTraining(), _iCyclist));
            oEffect.fSet(EROW_Index, iRow, -fLoss);
            RegFire2(AddFormeTraining(), _iCyclist, -fLoss);
        }
        else
        {
            // An illness too heavy to race with takes no form directly but stops the training. The
            // exact 0 is also what m_fn_vHeal looks for to start it again.
            oPercentage.fSet(EROW_Key, _iCyclist, 0.0f);
        }
    }
    else
    {
        oState.iSet(EROW_Key, _iCyclist, g_iInjured);
        if (_bAllowRace)
        {
            float fLoss = 0.0f;
            const float fDraw = poRandom->m_fn_fGetFloatRange(0.0f, 1.0f);
            if (VZ_CHECK(_iLevel >= 1 && _iLevel <= static_cast<int>(std::size(g_aoInjuryLoss)),
                         "Level de blessure pas compatible avec _bAllowRace"))
            {
                // Example: level 1 with a draw of 0.5 gives 7.5 points; a rider with a training
                // form of 6 then loses just 6.
                const SLoss& roLoss = g_aoInjuryLoss[_iLevel - 1];
                fLoss = roLoss.m_fLow + fDraw * (roLoss.m_fHigh - roLoss.m_fLow);
            }
            // Nor does an injury: taken below nothing, the training form would leave the
            // training's tables, and the days of the injury would give back form never lost.
            fLoss = std::min(fLoss, std::max(0.0f, RegFire1(GetFormeTraining(), _iCyclist)));
            oEffect.fSet(EROW_Index, iRow, fLoss);
            RegFire2(AddFormeTraining(), _iCyclist, -fLoss);
        }
        else
        {
            // Same mark as for a heavy illness: m_fn_vHeal turns this 0 back into the starting
            // percentage.
            oPercentage.fSet(EROW_Key, _iCyclist, 0.0f);
        }
        // A training injury names no race: the rider leaves the race he is registered in, or
        // he would keep his roster place and a race row ranked among the riders still in it.
        // No stage is named then: the stages he rode stand as he rode them.
        const int iRegisteredRace = DBS_CAccessor(poDatabase, DYN_cyclist_fkIDrace).iGet(EROW_Key, _iCyclist);
        // A rider registered nowhere has nothing to leave. Otherwise the race given by the caller
        // wins over the registered one, and a training injury, which passes 0, falls back to the
        // registered one.
        if (iRegisteredRace != 0)
            RegFire3(fn_poEvent_WithdrawCyclist(), _iCyclist, _iRace != 0 ? _iRace : iRegisteredRace, _iStage);
    }
    if (fnIsHuman(poDatabase, _iCyclist))
        m_fn_vNewsInjury(_iCyclist, _iKind, _iRace);
}

// Draws evenly among the rows of this kind and level. When none fits, it warns and takes any row
// of the table, so the result may be of another kind or level; 0 comes back only from an empty
// table.
int GM2_CGameProcess_Injuries::m_fn_iPickInjury(int _iKind, int _iLevel)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oKeys(poDatabase, STA_injury_IDinjury);
    DBS_CAccessor oOrigin(poDatabase, STA_injury_fkIDtype_injury_origin);
    DBS_CAccessor oLevel(poDatabase, STA_injury_gene_i_level);
    const int iNumRows = oKeys.GetNumRows();
    std::vector<int> aiMatches;
    for (int i = 0; i < iNumRows; ++i)
        if (oOrigin.iGet(EROW_Index, i) == _iKind && oLevel.iGet(EROW_Index, i) == _iLevel)
            aiMatches.push_back(oKeys.iGet(EROW_Index, i));
    CRandomUnique* poRandom = &m_fn_roRandom();
    if (aiMatches.empty())
    {
        VZ_WARNING(false, Basic_fnFormat("no injury found with origin=%i and level=%i", _iKind, _iLevel));
        if (!VZ_CHECK(iNumRows > 0, "no injury in the injury table"))
            return 0;
        return oKeys.iGet(EROW_Index, poRandom->m_fn_iGetIntRange(0, iNumRows - 1));
    }
    return aiMatches[static_cast<std::size_t>(poRandom->m_fn_iGetIntRange(0, static_cast<int>(aiMatches.size()) - 1))];
}

// Finds the first row for the kind and level, then draws one of its labels by their probabilities.
// Further rows with the same pair are never reached. Without a row it returns 0.
int GM2_CGameProcess_Injuries::m_fn_iPickLabel(int _iKind, int _iLevel)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oOrigin(poDatabase, STA_injury_label_fkIDtype_injury_origin);
    DBS_CAccessor oLevel(poDatabase, STA_injury_label_gene_i_level);
    int iRow = -1;
    for (int i = 0; i < oOrigin.GetNumRows() && iRow < 0; ++i)
        if (oOrigin.iGet(EROW_Index, i) == _iKind && oLevel.iGet(EROW_Index, i) == _iLevel)
            iRow = i;
    if (!VZ_CHECK(iRow >= 0, Basic_fnFormat("couldn't find string for type=%i level=%i", _iKind, _iLevel)))
        return 0;
    DBS_CAccessor oLabels(poDatabase, STA_injury_label_gene_li_labels);
    DBS_CAccessor oProbabilities(poDatabase, STA_injury_label_gene_lf_probabilities);
    const int iNumStrings = oLabels.GetListSize(EROW_Index, iRow);
    const int iNumProbabilities = oProbabilities.GetListSize(EROW_Index, iRow);
    VZ_ASSERT(iNumStrings == iNumProbabilities, "not the same size");
    // Lists of unequal length are read up to the shorter one, so no index runs past either.
    const int iNumEntries = std::min(iNumStrings, iNumProbabilities);
    float fDraw = m_fn_roRandom().m_fn_fGetFloatRange(0.0f, 1.0f);
    // The last label is the default, used when no share exceeds what is left of the draw, for
    // example when the shares add up to less than 1 or rounding leaves a rest.
    int iIdFormatedString = iNumStrings > 0 ? oLabels.iListGet(EROW_Index, iRow, iNumStrings - 1) : 0;
    for (int i = 0; i < iNumEntries; ++i)
    {
        const float fProbability = oProbabilities.fListGet(EROW_Index, iRow, i);
        if (fProbability > fDraw)
        {
            iIdFormatedString = oLabels.iListGet(EROW_Index, iRow, i);
            break;
        }
        // The draw is reduced by each share passed over. With shares 0.5, 0.3, 0.2 and a draw of
        // 0.6, the first fails, 0.1 is left, and 0.3 exceeds it: the second label.
        fDraw -= fProbability;
    }
    VZ_WARNING(iIdFormatedString > 0, "invalid formated");
    return iIdFormatedString;
}

// Spreads the duration evenly between the injury's two bounds, fractions included: bounds 4 and 10
// with a draw of 0.25 give 4 + 0.25 * 6 = 5.5 days.
float GM2_CGameProcess_Injuries::m_fn_fDrawDuration(int _iInjury)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const float fShortest = DBS_CAccessor(poDatabase, STA_injury_gene_f_duration_min).fGet(EROW_Key, _iInjury);
    const float fLongest = DBS_CAccessor(poDatabase, STA_injury_gene_f_duration_max).fGet(EROW_Key, _iInjury);
    return fShortest + m_fn_roRandom().m_fn_fGetFloatRange(0.0f, 1.0f) * (fLongest - fShortest);
}

// Ends the rider's injury or illness and frees his carer. The form taken by m_fn_vCreateInjury is
// not given back here.
void GM2_CGameProcess_Injuries::m_fn_vHeal(int _iCyclist)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oRecord(poDatabase, DYN_cyclist_fkIDinjury);
    const int iRecord = oRecord.iGet(EROW_Key, _iCyclist);
    // Read before the record is deleted, because the news at the end needs to know whether it was
    // an injury or an illness.
    const int iOrigin =
        DBS_CAccessor(poDatabase, DYN_injury_fkIDinjury, STA_injury_fkIDtype_injury_origin).iGet(EROW_Key, iRecord);
    DBS_CAccessor oRecords(poDatabase, DYN_injury);
    if (oRecords.IsKey(iRecord))
        oRecords.DeleteRow(iRecord, EROW_Key);
    oRecord.iSet(EROW_Key, _iCyclist, 0);
    DBS_CAccessor(poDatabase, DYN_cyclist_fkIDstaff_carer).iSet(EROW_Key, _iCyclist, 0);
    DBS_CAccessor(poDatabase, DYN_cyclist_fkIDcyclist_state).iSet(EROW_Key, _iCyclist, g_iFit);
    DBS_CAccessor oPercentage(poDatabase, DYN_cyclist_fitness_f_training_percentage);
    // Exactly 0 marks a stopped training; the comparison holds because 0.0f itself was stored. A
    // rider who trained on through a light injury keeps his percentage and his manual setting.
    if (oPercentage.fGet(EROW_Key, _iCyclist) == 0.0f)
    {
        oPercentage.fSet(EROW_Key, _iCyclist, g_fPercentageAfterHealing);
        DBS_CAccessor(poDatabase, DYN_cyclist_fitness_b_forme_training_manual).iSet(EROW_Key, _iCyclist, 0);
    }
    if (fnIsHuman(poDatabase, _iCyclist))
        m_fn_vNewsRecovery(_iCyclist, iOrigin);
}

// Sends the news to the rider's own team. An injury with a race gets one of three texts, 332 to
// 334, and names the race; one without gets a fixed text. The rider must already be linked to his
// new record.
void GM2_CGameProcess_Injuries::m_fn_vNewsInjury(int _iCyclist, int _iKind, int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    int iNews = 0;
    if (_iKind == g_iIllness)
    {
        iNews = RegFire4(CreateNews(), 4, 240, 236, 10);
    }
    else if (_iRace != 0)
    {
        iNews = RegFire4(CreateNews(), 4, 332 + m_fn_roRandom().m_fn_iGetIntRange(0, 2), 183, 10);
        RegFire2(SetNewsRace(), iNews, _iRace);
    }
    else
    {
        iNews = RegFire4(CreateNews(), 4, 61, 183, 10);
    }
    const int iIDInjury = DBS_CAccessor(poDatabase, DYN_cyclist_fkIDinjury).iGet(EROW_Key, _iCyclist);
    VZ_ASSERT(iIDInjury != 0, "error in DYN_injury!");
    const int iTeam = fnGetTeam(poDatabase, _iCyclist);
    RegFire3(SetNewsSender(), iNews, 1, iTeam);
    RegFire2(SetNewsField10(), iNews, _iCyclist);
    RegFire3(SetNewsPrivateTeam(), iNews, 1, iTeam);
    // Passes the STA_injury key, the type of injury, not the key of the rider's own record, which
    // is deleted when he heals.
    RegFire2(SetNewsField16(), iNews, DBS_CAccessor(poDatabase, DYN_injury_fkIDinjury).iGet(EROW_Key, iIDInjury));
}

// Takes the origin as a parameter because the record is already gone when this runs. Any origin
// other than an injury gets the illness variant.
void GM2_CGameProcess_Injuries::m_fn_vNewsRecovery(int _iCyclist, int _iKind)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iNews = RegFire4(CreateNews(), 4, 65, _iKind == g_iInjury ? 184 : 238, 1);
    const int iTeam = fnGetTeam(poDatabase, _iCyclist);
    RegFire3(SetNewsSender(), iNews, 1, iTeam);
    RegFire2(SetNewsField10(), iNews, _iCyclist);
    RegFire3(SetNewsPrivateTeam(), iNews, 1, iTeam);
}
