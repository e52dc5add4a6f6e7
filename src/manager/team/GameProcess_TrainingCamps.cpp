// The "Training Camps" process: the first day, the daily effects, the close of every camp, and
// the expiry of the characteristic bonuses that camps leave.
#include "manager/team/GameProcess_TrainingCamps.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Dates are counted in seconds: this turns them into day numbers, and the length of a bonus from
// days into seconds.
constexpr int g_iSecondsPerDay = 24 * 60 * 60;
// Rider states: m_fn_vStartCamp takes along the riders in the first one and puts them in the
// second.
constexpr int g_iFit = 3;
constexpr int g_iInCamp = 7;
constexpr int g_iFirstDivision = 10;

// Camp kinds.
constexpr int g_iMoralCamp = 1;
constexpr int g_iPreSeasonCamp = 2;

// The first day's percentage by training form: below each bound, its percentage; from 80 on
// the rider keeps his own.
struct SCampPercentage
{
    float m_fBelow;
    float m_fPercentage;
};
// The bounds must rise, as the search stops at the first one above the form. A form of 35 passes
// 10 and 30, stops at 40 and gives 30 percent.
constexpr SCampPercentage g_aoCampPercentages[] = {
    {10.0f, 10.0f}, {30.0f, 20.0f}, {40.0f, 30.0f}, {50.0f, 40.0f}, {60.0f, 50.0f}, {70.0f, 60.0f}, {80.0f, 70.0f},
};

// The star rider's news of a computer team: object and text ids drawn among these.
constexpr int g_aiStarObjects[] = {175, 383, 384, 385};
// The draws in m_fn_vStartCamp use fixed ranges, 0 to 3 for the objects and 0 to 6 for the texts,
// which must follow any change in the length of these lists.
constexpr int g_aiStarTexts[] = {176, 212, 213, 214, 224, 286, 325};

// The bonus of a characteristic camp: the characteristic (GetCyclistCarac index) of each kind
// 3 to 6 and its place among the bonus row's four amounts (time trial, mountain, hill, cobble).
struct SCampCarac
{
    // The value is read through the signal with m_iCarac and raised through the database column
    // m_iColumn, so both must mean the same characteristic. m_iSlot tells the bonus row where to
    // remember the amount.
    int m_iCarac;
    int m_iColumn;
    int m_iSlot;
};
// Found by position, kind minus 3, so the rows must stay in the order of the kinds. The slots do
// not follow that order: kind 3 fills slot 1 and kind 4 slot 0.
constexpr SCampCarac g_aoCampCaracs[] = {
    {0, DYN_cyclist_charac_f_mountain, 1},  // kind 3
    {7, DYN_cyclist_charac_f_timetrial, 0}, // kind 4
    {8, DYN_cyclist_charac_f_cobble, 3},    // kind 5
    {1, DYN_cyclist_charac_f_hill, 2},      // kind 6
};
constexpr int g_iFirstCaracKind = 3;
// The bonus row's amounts and the characteristics they were added to, in the row's order.
constexpr int g_aiBonusColumns[4] = {DYN_camp_bonus_gene_f_bonus_timetrial, DYN_camp_bonus_gene_f_bonus_mountain,
                                     DYN_camp_bonus_gene_f_bonus_hill, DYN_camp_bonus_gene_f_bonus_cobble};
// Runs parallel to g_aiBonusColumns: slot 1 is the mountain in both. If the orders differed, an
// expired bonus would be taken off another characteristic than the one it raised.
constexpr int g_aiBonusCaracColumns[4] = {DYN_cyclist_charac_f_timetrial, DYN_cyclist_charac_f_mountain,
                                          DYN_cyclist_charac_f_hill, DYN_cyclist_charac_f_cobble};
// The bonus lasts 42 days, and 14 more for every step of the type's duration factor.
constexpr int g_iBonusDays = 42;
constexpr int g_iBonusDaysPerStep = 14;

// The bonus rate of a camp of 3 to 10 days.
constexpr int g_iShortestCamp = 3;
// Indexed by the length minus 3: a camp of 3 days takes 0.07, one of 10 days 0.2.
constexpr float g_afBonusRate[] = {0.07f, 0.1f, 0.12f, 0.14f, 0.16f, 0.18f, 0.19f, 0.2f};

// Pre-season programmes 1 to 6: the evaluation's bounds (none for programme 1), the training
// form gain by form band (below 15, 30, 45, 60, 75, 90; 0 where none), and the daily load.
struct SProgramme
{
    float m_fGood;
    float m_fPoor;
    float m_afGain[6];
    float m_fLoad;
};
// Programme n is row n - 1. A rider with a form of 50 in programme 4 falls in band 3 (50 / 15, cut
// to a whole number) and gains 2.25 before the manager's multiplier.
constexpr SProgramme g_aoProgrammes[] = {
    {0.0f, 0.0f, {1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f}, 0.0f},
    {55.0f, 17.0f, {2.0f, 1.75f, 1.5f, 1.25f, 1.0f, 0.75f}, 0.0f},
    {60.0f, 25.0f, {2.5f, 2.25f, 2.0f, 1.75f, 1.5f, 1.25f}, 0.0f},
    {65.0f, 35.0f, {3.0f, 2.75f, 2.5f, 2.25f, 2.0f, 1.75f}, 50.0f},
    {70.0f, 45.0f, {3.5f, 3.25f, 3.0f, 2.75f, 2.5f, 2.25f}, 75.0f},
    {75.0f, 55.0f, {5.0f, 4.75f, 4.5f, 4.25f, 4.0f, 3.75f}, 100.0f},
};
constexpr float g_fFormBand = 15.0f;
// Just under 90, where the bands end: a gain can bring a rider to the top of the last band but not
// out of it.
constexpr float g_fHighestProgrammeForm = 89.9f;
// The news text of each programme's day.
constexpr int g_aiProgrammeTexts[] = {668, 596, 595, 594, 593, 592};

// The day number of a date, to compare dates by day.
int fnDay(int _iDate)
{
    // The division drops the time of day: second 86399 is still day 0, second 86400 is day 1.
    return _iDate / g_iSecondsPerDay;
}

// A news of the camp, private to its team.
int fnTeamNews(int _iText, int _iObject, int _iFlag, int _iTeam)
{
    // The key is returned so that the caller can go on to fill in fields and riders.
    const int iNews = RegFire4(CreateNews(), 5, _iText, _iObject, _iFlag);
    RegFire3(SetNewsSender(), iNews, 1, _iTeam);
    RegFire3(SetNewsPrivateTeam(), iNews, 1, _iTeam);
    return iNews;
}

std::vector<int> fnReadList(DBS_CAccessor& _roList, int _iRow)
{
    // The size is held at 0 or more before the cast, since a negative one would turn into a huge
    // unsigned size.
    std::vector<int> aiList(static_cast<std::size_t>(std::max(0, _roList.GetListSize(EROW_Index, _iRow))));
    for (std::size_t i = 0; i < aiList.size(); ++i)
        aiList[i] = _roList.iListGet(EROW_Index, _iRow, static_cast<int>(i));
    return aiList;
}

} // namespace

GM2_CGameProcess_TrainingCamps::GM2_CGameProcess_TrainingCamps()
{
    m_fn_vSetName("Training Camps");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
}

// Goes through the camps, then the bonuses. A camp is skipped before its first day and opened on
// it; on later days its riders get the daily effect and, once the end has passed, the closing one.
// Rows are deleted by index while the loops run on with the count read at the start, so DeleteNow
// is called after each loop and not inside it.
void GM2_CGameProcess_TrainingCamps::m_fn_vOnDayTurn(const SystemTime& _roNewDate)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the training camps"))
        return;
    const int iDate = _roNewDate.m_fn_iGetTime();
    const int iToday = fnDay(iDate);
    DBS_CAccessor oCamps(poDatabase, DYN_training_camp);
    DBS_CAccessor oKeys(poDatabase, DYN_training_camp_IDtraining_camp);
    // Goes through the camp's type key to the kind held by the type table, so a camp's row index
    // is enough to read its kind.
    DBS_CAccessor oKind(poDatabase, DYN_training_camp_fkIDtraining_camp_type, STA_training_camp_type_gene_i_kind);
    DBS_CAccessor oType(poDatabase, DYN_training_camp_fkIDtraining_camp_type);
    DBS_CAccessor oStart(poDatabase, DYN_training_camp_gene_i_date_start);
    DBS_CAccessor oEnd(poDatabase, DYN_training_camp_gene_i_date_end);
    DBS_CAccessor oLength(poDatabase, DYN_training_camp_gene_i_length);
    DBS_CAccessor oRiders(poDatabase, DYN_training_camp_gene_li_cyclists);
    DBS_CAccessor oTeam(poDatabase, DYN_training_camp_fkIDteam);
    DBS_CAccessor oProgramme(poDatabase, DYN_training_camp_gene_i_preseason_program);
    DBS_CAccessor oPercentage(poDatabase, DYN_cyclist_fitness_f_training_percentage);
    DBS_CAccessor oSaved(poDatabase, DYN_cyclist_fitness_f_training_percentage_saved);
    DBS_CAccessor oCamp(poDatabase, DYN_cyclist_fkIDtraining_camp);

    const int iNumCamps = oKeys.GetNumRows();
    for (int i = 0; i < iNumCamps; ++i)
    {
        const int iStartDay = fnDay(oStart.iGet(EROW_Index, i));
        if (iStartDay > iToday)
            continue;
        const int iCampKey = oKeys.iGet(EROW_Index, i);
        const int iTeam = oTeam.iGet(EROW_Index, i);
        const int iKind = oKind.iGet(EROW_Index, i);
        // The opening takes the place of the daily effect, which therefore begins on the second
        // day. It is tied to this exact day: later turns treat the camp as already open.
        if (iStartDay == iToday)
        {
            m_fn_vStartCamp(iCampKey, iTeam, iKind);
            continue;
        }

        // -1 stands for no news and is tested before a rider is added. A pre-season camp makes one
        // news for the day here, ahead of the loop, and its riders are gathered in it.
        int iNews = -1;
        if (iKind == g_iPreSeasonCamp)
        {
            const int iProgramme = oProgramme.iGet(EROW_Index, i);
            // With a programme outside the table there is no news, and m_fn_vRunPreSeasonProgramme
            // warns and does nothing for the riders.
            if (iProgramme >= 1 && iProgramme <= static_cast<int>(std::size(g_aiProgrammeTexts)))
                iNews = fnTeamNews(g_aiProgrammeTexts[iProgramme - 1], 591, 1, iTeam);
        }
        // Copied once and used for both the daily effect and the close. Places emptied by
        // m_fn_vStartCamp are still in it as 0, which is why both loops test for 0.
        const std::vector<int> aiRiders = fnReadList(oRiders, i);
        for (int iCyclist : aiRiders)
            if (iCyclist != 0)
                m_fn_vApplyCampDay(iDate, iCampKey, iCyclist, iNews, false);

        // The end date is read as a UTC time: the camp closes the day after it.
        if (iToday >= fnDay(oEnd.iGet(EROW_Index, i)) + 1)
        {
            // A camp starting on day 98 and ending on day 100 has its daily effect on days 99, 100
            // and 101, and closes on day 101 after that last effect.
            const int iCloseNews = fnTeamNews(422, 423, 1, iTeam);
            RegFire2(SetNewsField25(), iCloseNews, oLength.iGet(EROW_Index, i));
            RegFire2(SetNewsField17(), iCloseNews, oType.iGet(EROW_Index, i));
            for (int iCyclist : aiRiders)
            {
                if (iCyclist == 0)
                    continue;
                // Gives back the percentage that m_fn_vStartCamp saved before it set the one for
                // the camp.
                oPercentage.fSet(EROW_Key, iCyclist, oSaved.fGet(EROW_Key, iCyclist));
                oCamp.iSet(EROW_Key, iCyclist, 0);
                // Must come before the row is deleted, because the closing effect reads the camp's
                // type and length by its key.
                m_fn_vApplyCampDay(iDate, iCampKey, iCyclist, -1, true);
            }
            oCamps.DeleteRow(i, EROW_Index);
        }
        else if (iKind == g_iPreSeasonCamp)
        {
            // Asked again on each day the pre-season camp goes on, but not on the closing day.
            // Field 25 carries the camp's key here, and the length in days in the opening and
            // closing news.
            const int iDayNews = fnTeamNews(590, 589, 14, iTeam);
            RegFire2(SetNewsField25(), iDayNews, iCampKey);
        }
    }
    poDatabase->DeleteNow();

    // Bonuses whose expiry date has passed are taken back.
    DBS_CAccessor oBonuses(poDatabase, DYN_camp_bonus);
    DBS_CAccessor oBonusKeys(poDatabase, DYN_camp_bonus_IDcamp_bonus);
    DBS_CAccessor oExpiry(poDatabase, DYN_camp_bonus_gene_i_date_expiry);
    const int iNumBonuses = oBonusKeys.GetNumRows();
    for (int i = 0; i < iNumBonuses; ++i)
    {
        const int iExpiry = oExpiry.iGet(EROW_Index, i);
        // An expiry of 0 or less is left alone. The comparison is strict and in seconds, so a
        // bonus expiring at this very moment stays until a later turn.
        if (iExpiry > 0 && iExpiry < iDate)
        {
            // The amounts are read from the bonus row, so they must be taken back before the row
            // is deleted.
            m_fn_vRemoveCampBonus(oBonusKeys.iGet(EROW_Index, i));
            oBonuses.DeleteRow(i, EROW_Index);
        }
    }
    poDatabase->DeleteNow();
    GM2_fnSynchronize(poDatabase);
}

// Sorts the riders into those who leave and those left behind. A rider who leaves gets the camp
// state, the camp's key and a training percentage set by his form; the others are moved to the
// camp's second list. The news come last, as the human team's text depends on whether anyone was
// left behind.
void GM2_CGameProcess_TrainingCamps::m_fn_vStartCamp(int _iCamp, int _iTeam, int _iKind)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oRiders(poDatabase, DYN_training_camp_gene_li_cyclists);
    DBS_CAccessor oBehind(poDatabase, DYN_training_camp_gene_li_cyclists_behind);
    DBS_CAccessor oState(poDatabase, DYN_cyclist_fkIDcyclist_state);
    DBS_CAccessor oPercentage(poDatabase, DYN_cyclist_fitness_f_training_percentage);
    DBS_CAccessor oSaved(poDatabase, DYN_cyclist_fitness_f_training_percentage_saved);
    DBS_CAccessor oCamp(poDatabase, DYN_cyclist_fkIDtraining_camp);
    const int iType = DBS_CAccessor(poDatabase, DYN_training_camp_fkIDtraining_camp_type).iGet(EROW_Key, _iCamp);
    const int iStar = DBS_CAccessor(poDatabase, DYN_team_fkIDcyclist_star).iGet(EROW_Key, _iTeam);
    const bool bHuman = RegFire1(fn_poEvent_IsHumanTeam(), _iTeam) != 0;
    const bool bFirstDivision = DBS_CAccessor(poDatabase, DYN_team_fkIDdivision).iGet(EROW_Key, _iTeam) == g_iFirstDivision;
    CRandomUnique* poRandom = fn_poGetRandom();

    std::vector<int> aiBehind;
    const int iNumPlaces = oRiders.GetListSize(EROW_Key, _iCamp);
    for (int j = 0; j < iNumPlaces; ++j)
    {
        const int iCyclist = oRiders.iListGet(EROW_Key, _iCamp, j);
        // An empty place holds nobody.
        if (iCyclist == 0)
            continue;
        if (oState.iGet(EROW_Key, iCyclist) != g_iFit)
        {
            aiBehind.push_back(iCyclist);
            // The place is emptied and not removed, so the indices of this loop stay valid and the
            // list keeps its length.
            oRiders.iListSet(EROW_Key, _iCamp, j, 0);
            continue;
        }
        oState.iSet(EROW_Key, iCyclist, g_iInCamp);
        oCamp.iSet(EROW_Key, iCyclist, _iCamp);
        const float fPercentage = oPercentage.fGet(EROW_Key, iCyclist);
        // Saved for all who leave, even those whose form of 80 or more leaves the percentage
        // unchanged: the close restores the saved value without asking which case it was.
        oSaved.fSet(EROW_Key, iCyclist, fPercentage);
        const float fForm = RegFire1(GetFormeTraining(), iCyclist);
        for (const SCampPercentage& roBand : g_aoCampPercentages)
        {
            if (fForm < roBand.m_fBelow)
            {
                oPercentage.fSet(EROW_Key, iCyclist, roBand.m_fPercentage);
                break;
            }
        }
        if (iCyclist == iStar)
        {
            // Both draws are made before the test on the team, so the generator advances by the
            // same number of draws whether or not the news is made. Moving them inside would
            // change the draws that follow.
            const int iObject = g_aiStarObjects[poRandom->m_fn_iGetIntRange(0, 3)];
            const int iText = g_aiStarTexts[poRandom->m_fn_iGetIntRange(0, 6)];
            if (!bHuman && bFirstDivision)
            {
                const int iNews = RegFire4(CreateNews(), 5, iText, iObject, 1);
                RegFire3(SetNewsSender(), iNews, 6, 1);
                RegFire2(SetNewsTeam(), iNews, _iTeam);
                RegFire2(SetNewsField10(), iNews, iCyclist);
                RegFire2(SetNewsField17(), iNews, iType);
            }
        }
    }
    if (!aiBehind.empty())
    {
        // New names go after those already in the list: with 2 old ones and 3 new, the size
        // becomes 5 and places 2 to 4 are filled.
        const int iOld = oBehind.GetListSize(EROW_Key, _iCamp);
        oBehind.SetListSize(EROW_Key, _iCamp, iOld + static_cast<int>(aiBehind.size()));
        for (std::size_t j = 0; j < aiBehind.size(); ++j)
            oBehind.iListSet(EROW_Key, _iCamp, iOld + static_cast<int>(j), aiBehind[j]);
    }

    if (bHuman)
    {
        // Text 431 replaces 495 when riders were left behind, and their names are then attached to
        // it.
        const int iNews = fnTeamNews(aiBehind.empty() ? 495 : 431, 432, 1, _iTeam);
        RegFire2(SetNewsField25(), iNews, DBS_CAccessor(poDatabase, DYN_training_camp_gene_i_length).iGet(EROW_Key, _iCamp));
        RegFire2(SetNewsField17(), iNews, iType);
        for (int iCyclist : aiBehind)
            RegFire2(AddNewsCyclist(), iNews, iCyclist);
        if (_iKind == g_iPreSeasonCamp)
        {
            const int iProgrammeNews = fnTeamNews(590, 589, 14, _iTeam);
            RegFire2(SetNewsField25(), iProgrammeNews, _iCamp);
        }
    }
}

// Has two separate uses. On a day of the camp it works on moral, form or the pre-season programme,
// and camps for a characteristic do nothing. At the close it skips all that, raises the
// characteristic if the kind has one, and records the bonus with its expiry date.
void GM2_CGameProcess_TrainingCamps::m_fn_vApplyCampDay(int _iDate, int _iCamp, int _iCyclist, int _iNews, bool _bClosing)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iType = DBS_CAccessor(poDatabase, DYN_training_camp_fkIDtraining_camp_type).iGet(EROW_Key, _iCamp);
    const int iKind = DBS_CAccessor(poDatabase, STA_training_camp_type_gene_i_kind).iGet(EROW_Key, iType);
    if (!_bClosing)
    {
        if (iKind == g_iMoralCamp)
        {
            DBS_CAccessor oMoral(poDatabase, DYN_cyclist_gene_f_moral);
            const float fMoral = oMoral.fGet(EROW_Key, _iCyclist);
            // The gain shrinks by 0.25 for every 15 points of moral: 2.75 from 0, 2.0 at 50 (level
            // 3), 1.5 at 80 (level 5), and a flat 1.0 from 90 on.
            const int iLevel = static_cast<int>(fMoral) / 15;
            const float fGain = iLevel > 5 ? 1.0f : 2.75f - 0.25f * static_cast<float>(iLevel);
            oMoral.fSet(EROW_Key, _iCyclist, std::min(100.0f, fMoral + fGain));
            // From 80 on the form stays as it is.
            const float fForm = RegFire1(GetFormeTraining(), _iCyclist);
            // Rest costs form: 1 point a day below 30 and 1.5 from there on. A form of 0.5 ends at
            // 0 and not below, and a form of 0 is not written at all.
            if (fForm > 0.0f && fForm < 80.0f)
                RegFire2(SetFormeTraining(), _iCyclist, std::max(0.0f, fForm + (fForm < 30.0f ? -1.0f : -1.5f)));
        }
        else if (iKind == g_iPreSeasonCamp)
        {
            m_fn_vRunPreSeasonProgramme(_iCamp, _iCyclist, _iNews);
        }
        return;
    }

    // All four amounts start at 0 and at most one is filled. A moral or pre-season camp has no
    // place in the table (kind 1 gives -2, kind 2 gives -1), so its row keeps four zeros and
    // taking it back changes nothing.
    float afBonus[4] = {};
    const int iCaracKind = iKind - g_iFirstCaracKind;
    if (iCaracKind >= 0 && iCaracKind < static_cast<int>(std::size(g_aoCampCaracs)))
    {
        const SCampCarac& roCarac = g_aoCampCaracs[iCaracKind];
        const float fValue = RegFire2(GetCyclistCarac(), roCarac.m_iCarac, _iCyclist);
        const int iLength = DBS_CAccessor(poDatabase, DYN_training_camp_gene_i_length).iGet(EROW_Key, _iCamp);
        const float fBonus = m_fn_fGetCampBonus(fValue, iLength);
        // The same amount goes to the characteristic and to the bonus row, so the later removal
        // subtracts exactly what was added, even if the characteristic has changed since.
        DBS_CAccessor(poDatabase, roCarac.m_iColumn).fAdd(EROW_Key, _iCyclist, fBonus);
        afBonus[roCarac.m_iSlot] = fBonus;
    }
    // A duration factor of 1 means no extra step: 42 days. A factor of 3 means two steps: 42 + 2 *
    // 14 = 70 days. The period runs from the closing day.
    const int iSteps = DBS_CAccessor(poDatabase, STA_training_camp_type_gene_i_duration_factor).iGet(EROW_Key, iType) - 1;
    m_fn_vAddCampBonus(_iCyclist, _iDate + (g_iBonusDays + g_iBonusDaysPerStep * iSteps) * g_iSecondsPerDay, afBonus);
}

// Gives a share of the distance to 95: a value of 75 after 10 days gains (95 - 75) * 0.2 = 4. The
// rates are all below 1, so a bonus never carries a value past 95, and from 95 on it is 0.
float GM2_CGameProcess_TrainingCamps::m_fn_fGetCampBonus(float _fValue, int _iLength)
{
    const int iRate = _iLength - g_iShortestCamp;
    // Checked before the table is read. A camp shorter than 3 days or longer than 10 leaves a
    // warning and no bonus.
    if (iRate < 0 || iRate >= static_cast<int>(std::size(g_afBonusRate)))
    {
        VZ_WARNING(false, Basic_fnFormat("Invalid training camp length : %d", _iLength));
        return 0.0f;
    }
    // Above 95 the rate would take points off: a camp never lowers a characteristic, nor
    // raises one above 100.
    float fBonus = std::max(0.0f, (95.0f - _fValue) * g_afBonusRate[iRate]);
    if (_fValue + fBonus >= 100.0f)
        fBonus = std::max(0.0f, 100.0f - _fValue);
    return fBonus;
}

// The amounts must be in the order of g_aiBonusColumns. The parameter is a reference to an array
// of exactly four, so one of another size does not compile.
void GM2_CGameProcess_TrainingCamps::m_fn_vAddCampBonus(int _iCyclist, int _iExpiry, const float (&_afBonus)[4])
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    // AddRow gives an index here, and a negative one means failure. The fields are therefore
    // written by index and not by key.
    const int iRow = DBS_CAccessor(poDatabase, DYN_camp_bonus).AddRow(EROW_Index, 0);
    if (!VZ_CHECK(iRow >= 0, "no camp bonus row added"))
        return;
    DBS_CAccessor(poDatabase, DYN_camp_bonus_fkIDcyclist).iSet(EROW_Index, iRow, _iCyclist);
    DBS_CAccessor(poDatabase, DYN_camp_bonus_gene_i_date_expiry).iSet(EROW_Index, iRow, _iExpiry);
    for (int i = 0; i < 4; ++i)
        DBS_CAccessor(poDatabase, g_aiBonusColumns[i]).fSet(EROW_Index, iRow, _afBonus[i]);
}

// Subtracts the recorded amounts from the rider but leaves the bonus row in place: deleting it is
// the caller's part, and without that the same bonus would be taken off again at the next turn.
void GM2_CGameProcess_TrainingCamps::m_fn_vRemoveCampBonus(int _iBonus)
{
    if (!VZ_CHECK(_iBonus > 0, "invalid bonus ID"))
        return;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iCyclist = DBS_CAccessor(poDatabase, DYN_camp_bonus_fkIDcyclist).iGet(EROW_Key, _iBonus);
    for (int i = 0; i < 4; ++i)
    {
        const float fBonus = DBS_CAccessor(poDatabase, g_aiBonusColumns[i]).fGet(EROW_Key, _iBonus);
        // Camps fill at most one amount, so this spares needless writes to the other
        // characteristics.
        if (fBonus != 0.0f)
            DBS_CAccessor(poDatabase, g_aiBonusCaracColumns[i]).fAdd(EROW_Key, iCyclist, -fBonus);
    }
}

// One rider's day in a pre-season camp. The score is worked out first, from the form he arrives
// with; then come the form gain and the load, whatever the score; last, a good or poor score moves
// his moral and puts him on the day's news. A score between the bounds has no further effect.
void GM2_CGameProcess_TrainingCamps::m_fn_vRunPreSeasonProgramme(int _iCamp, int _iCyclist, int _iNews)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iProgramme = DBS_CAccessor(poDatabase, DYN_training_camp_gene_i_preseason_program).iGet(EROW_Key, _iCamp);
    if (iProgramme < 1 || iProgramme > static_cast<int>(std::size(g_aoProgrammes)))
    {
        VZ_WARNING(false, Basic_fnFormat("Invalid program for pre-season stage : %d", iProgramme));
        return;
    }
    const SProgramme& roProgramme = g_aoProgrammes[iProgramme - 1];
    CRandomUnique* poRandom = fn_poGetRandom();
    // Read once, before the gain is written, so the score and the band both rest on the same form.
    const float fForm = RegFire1(GetFormeTraining(), _iCyclist);
    const float fDraw = static_cast<float>(poRandom->m_fn_iGetIntRange(1, 10));
    const float fC1 = RegFire2(GetCyclistCarac(), 1, _iCyclist);
    const float fC3 = RegFire2(GetCyclistCarac(), 3, _iCyclist);
    const float fC4 = RegFire2(GetCyclistCarac(), 4, _iCyclist);
    DBS_CAccessor oCoaching(poDatabase, DYN_manager_gene_i_charac_3);
    const int iCoaching = oCoaching.GetNumRows() > 0 ? oCoaching.iGet(EROW_Index, 0) : 1;
    // Level 1 gives 1.0 and each further level 0.05 more, up to 1.4 at level 9; level 10 jumps to
    // 1.5 in place of 1.45. Without a manager row the level is taken as 1, which leaves the gain
    // as in the table.
    const float fMultiplier = iCoaching == 10 ? 1.5f : 1.0f + static_cast<float>(iCoaching - 1) * 0.05f;

    // 1. The evaluation (none for the first programme).
    float fScore = 0.0f;
    switch (iProgramme)
    {
    // With a characteristic of 70, a form of 40 and a draw of 5 the score is 17.5 + 26 + 5 = 48.5,
    // between the bounds 17 and 55 of programme 2, so the moral stays as it is.
    case 2: fScore = 0.25f * fC3 + 0.65f * fForm + fDraw; break;
    case 3:
    case 4: fScore = 0.25f * fC4 + 0.65f * fForm + fDraw; break;
    // Serves programmes 5 and 6. Programme 1 also lands here, but its score is not used.
    default: fScore = 0.65f * fForm + 0.15f * fC1 + 0.1f * fC4 + fDraw; break;
    }
    const bool bEvaluated = iProgramme != 1;

    // 2. The training form gain of the rider's band.
    const int iBand = static_cast<int>(std::max(fForm, 0.0f) / g_fFormBand);
    if (iBand < static_cast<int>(std::size(roProgramme.m_afGain)) && roProgramme.m_afGain[iBand] > 0.0f)
        RegFire2(SetFormeTraining(), _iCyclist,
                 std::min(g_fHighestProgrammeForm, fForm + fMultiplier * roProgramme.m_afGain[iBand]));

    // 3. The load of the harder programmes.
    if (roProgramme.m_fLoad > 0.0f)
        DBS_CAccessor(poDatabase, DYN_cyclist_fitness_f_training_load).fAdd(EROW_Key, _iCyclist, roProgramme.m_fLoad);

    // Programme 1 ends here: its riders gain form without any risk or reward for their moral.
    if (!bEvaluated)
        return;
    // Both comparisons are strict, so a score equal to a bound is neither good nor poor. The good
    // bound lies above the poor one in every evaluated programme, so the two cannot hold together.
    const bool bGood = fScore > roProgramme.m_fGood;
    const bool bPoor = fScore < roProgramme.m_fPoor;
    if (!bGood && !bPoor)
        return;
    const int iTeam = DBS_CAccessor(poDatabase, DYN_cyclist_fkIDteam).iGet(EROW_Key, _iCyclist);
    DBS_CAccessor oMoral(poDatabase, DYN_cyclist_gene_f_moral);
    const float fMoral = oMoral.fGet(EROW_Key, _iCyclist);
    const int iManager = RegFire2(GetManagerCarac(), 3, iTeam);
    // Drawn for judged riders only, and compared below with a chance in percent.
    const float fDraw100 = poRandom->m_fn_fGetFloatRange(0.0f, 100.0f);
    if (bGood)
    {
        if (_iNews >= 0)
            RegFire2(AddNewsCyclist(), _iNews, _iCyclist);
        // The manager's level doubles into the chance of the large gain: level 5 gives 10 percent.
        // That case brings 15 points of moral and its own news, the usual one 5 points, neither
        // going above 100.
        if (fDraw100 < static_cast<float>(2 * iManager))
        {
            oMoral.fSet(EROW_Key, _iCyclist, std::min(100.0f, fMoral + 15.0f));
            // The draw chooses one of three neighbouring texts, 602 to 604.
            const int iNews = fnTeamNews(602 + poRandom->m_fn_iGetIntRange(0, 2), 601, 1, iTeam);
            RegFire2(SetNewsField10(), iNews, _iCyclist);
        }
        else
        {
            oMoral.fSet(EROW_Key, _iCyclist, std::min(100.0f, fMoral + 5.0f));
        }
        return;
    }
    // Poor riders go to the second list of the same news that holds the good ones in its first.
    if (_iNews >= 0)
        RegFire2(AddNewsCyclistToList2(), _iNews, _iCyclist);
    // Here a better manager lowers the chance: 20 percent at level 1, 2 percent at level 10. The
    // heavy loss is 20 points with its own news, the usual one 5, and the moral stops at 0.
    if (fDraw100 < static_cast<float>(22 - 2 * iManager))
    {
        oMoral.fSet(EROW_Key, _iCyclist, std::max(0.0f, fMoral - 20.0f));
        const int iNews = fnTeamNews(598 + poRandom->m_fn_iGetIntRange(0, 2), 597, 1, iTeam);
        RegFire2(SetNewsField10(), iNews, _iCyclist);
    }
    else
    {
        oMoral.fSet(EROW_Key, _iCyclist, std::max(0.0f, fMoral - 5.0f));
    }
}
