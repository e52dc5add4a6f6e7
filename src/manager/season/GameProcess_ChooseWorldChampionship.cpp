// The "Choose WorldChampionship" process: the yearly shortlist and choice of the world
// championships' course.
#include "manager/season/GameProcess_ChooseWorldChampionship.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/Table.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/season/FederationNews.h"
#include "manager/season/StageFields.h"

#include <limits>

namespace {

// Runs the yearly cycle that gives two fixed races their course and host country. The day turn
// acts when the date matches a decision day stored in the database, and the month turn redraws
// that day once a decision month is past. The June step draws countries, then a course in each,
// and flags those courses in the course table; the November step reads the flags back, so the
// table, not the object's members, links the two. The chosen course is written to the races before
// it is announced. The first calendar year has no shortlist and takes a course found by name.
constexpr int g_iRoadRace = 175;
constexpr int g_iTimeTrialRace = 248;
// The day in force from the start of a game until the first month turn that redraws it.
constexpr int g_iFirstDecisionDay = 8;
constexpr int g_iLastDecisionDay = 30;

// The news: a shortlist (type 5, one of three texts) and a choice (type 1).
constexpr int g_iShortlistNewsType = 5;
// The draw in m_fn_vDrawShortlist takes an index from 0 to 2, so its range must follow the size of
// this array.
constexpr int g_aiShortlistTexts[] = {693, 694, 695};
constexpr int g_iShortlistObject = 692;
constexpr int g_iChoiceNewsType = 1;
constexpr int g_iChoiceText = 697;
constexpr int g_iChoiceObject = 696;

// A course field and the columns it comes from for each championship (0: not copied).
struct SCourseField
{
    int m_iStageColumn;
    // The one type serves the stage column and both source columns, so the three must agree.
    GM2_EFieldType m_eType;
    // m_fn_vApplyCourse does not test this column for 0, so each entry needs a real one.
    int m_iRoadRaceColumn;
    // With 0 here the time trial's stage keeps the value it already has in that field.
    int m_iTimeTrialColumn;
};
constexpr SCourseField g_aoCourseFields[] = {
    {STA_stage_gene_sz_name, GM2_eField_String, STA_worldch_parcours_gene_sz_s1_name, STA_worldch_parcours_gene_sz_s2_name},
    {STA_stage_gene_sz_stage_xml, GM2_eField_String, STA_worldch_parcours_gene_sz_s1_file, STA_worldch_parcours_gene_sz_s2_file},
    {STA_stage_fkIDrelief, GM2_eField_Int, STA_worldch_parcours_gene_i_s1_relief, STA_worldch_parcours_gene_i_s2_relief},
    {STA_stage_gene_f_time_gap, GM2_eField_Float, STA_worldch_parcours_gene_f_s1_gap, 0},
    {STA_stage_gene_i_ravitos, GM2_eField_Int, STA_worldch_parcours_gene_i_s1_ravitos, STA_worldch_parcours_gene_i_s2_ravitos},
    {STA_stage_gene_f_mountain, GM2_eField_Float, STA_worldch_parcours_gene_f_s1_mountain, STA_worldch_parcours_gene_f_s2_mountain},
    {STA_stage_gene_f_length, GM2_eField_Float, STA_worldch_parcours_gene_f_s1_distance, STA_worldch_parcours_gene_f_s2_distance},
    {STA_stage_gene_f_dirWind, GM2_eField_Float, STA_worldch_parcours_gene_f_s1_dirWind, 0},
    {STA_stage_gene_f_uphillsprint, GM2_eField_Float, STA_worldch_parcours_gene_f_s1_uphillsprint, 0},
};

// The result can still be null after the assertion, which is why the handlers test it before use.
DBS_CDatabaseData* fnGetDatabase()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    VZ_ASSERT(poDatabase != nullptr, "no game database to choose the world championships in");
    return poDatabase;
}

int fnGetDecisionDay(DBS_CDatabaseData* _poDatabase)
{
    return DBS_CAccessor(_poDatabase, DYN_manager_gene_i_decision_day).iGet(EROW_Index, 0);
}

void fnSetDecisionDay(DBS_CDatabaseData* _poDatabase, int _iDay)
{
    DBS_CAccessor(_poDatabase, DYN_manager_gene_i_decision_day).iSet(EROW_Index, 0, _iDay);
}

// Flags that course alone as the chosen one.
void fnFlagAlone(DBS_CDatabaseData* _poDatabase, int _iCourse)
{
    // The clearing must come before the set, or it would wipe the new flag as well.
    DBS_CAccessor oFlag(_poDatabase, STA_worldch_parcours_gene_i_shortlist);
    oFlag.iSetAllRows(0);
    oFlag.iSet(EROW_Key, _iCourse, 1);
}

} // namespace

GM2_CGameProcess_ChooseWorldChampionship::GM2_CGameProcess_ChooseWorldChampionship()
{
    m_fn_vSetName("Choose WorldChampionship");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oMonthTurnSlot, m_fn_vOnMonthTurn);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
}

void GM2_CGameProcess_ChooseWorldChampionship::m_fn_vOnInit()
{
    m_fn_vLogStart();
    if (DBS_CDatabaseData* poDatabase = fnGetDatabase())
    {
        fnSetDecisionDay(poDatabase, g_iFirstDecisionDay);
        GM2_fnSynchronize(poDatabase);
    }
    m_fn_vLogEnd();
}

// With the default months the redraw happens in months 7 and 12: the July draw sets the day for
// November, the December one the day for the following June. Redrawing outside the decision months
// keeps the day from moving while it is being waited for.
void GM2_CGameProcess_ChooseWorldChampionship::m_fn_vOnMonthTurn(const SystemTime& _roNewDate)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = fnGetDatabase();
    const int iMonth = _roNewDate.m_fn_iGetMonth();
    // Drawn up to the 30th, so that the day exists in both June and November.
    if (poDatabase != nullptr && (iMonth == m_iShortlistMonth + 1 || iMonth == m_iFinalChoiceMonth + 1))
    {
        fnSetDecisionDay(poDatabase, fn_poGetRandom()->m_fn_iGetIntRange(1, g_iLastDecisionDay));
        GM2_fnSynchronize(poDatabase);
    }
    m_fn_vLogEnd();
}

void GM2_CGameProcess_ChooseWorldChampionship::m_fn_vOnDayTurn(const SystemTime& _roNewDate)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = fnGetDatabase();
    if (poDatabase != nullptr)
    {
        const int iYear = _roNewDate.m_fn_iGetYear();
        const int iMonth = _roNewDate.m_fn_iGetMonth();
        const bool bDecisionDay = _roNewDate.m_fn_iGetMDay() == fnGetDecisionDay(poDatabase);
        // This test comes first, so no shortlist is drawn in the first year, even on the June
        // decision day.
        if (iYear == s_iFirstYear)
            m_fn_vChooseFirstYearCourse(_roNewDate);
        else if (bDecisionDay && iMonth == m_iShortlistMonth)
            m_fn_vDrawShortlist(iYear);
        else if (bDecisionDay && iMonth == m_iFinalChoiceMonth)
            m_fn_vMakeFinalChoice(iYear);
        GM2_fnSynchronize(poDatabase);
    }
    m_fn_vLogEnd();
}

// Works in two passes: all host countries first, then one course for each, with the old flags
// cleared in between.
void GM2_CGameProcess_ChooseWorldChampionship::m_fn_vDrawShortlist(int _iYear)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oWeight(poDatabase, STA_country_gene_f_hosting_weight);
    float fTotalWeight = 0.0f;
    for (int i = 0; i < oWeight.GetNumRows(); ++i)
        fTotalWeight += oWeight.fGet(EROW_Index, i);
    // Last year's candidates must be forgotten before the first draw, because m_fn_bIsCandidate
    // would otherwise bar them.
    for (int& riCountry : m_aiCandidateCountry)
        riCountry = -1;
    // Each country drawn leaves the draw, and its weight the total.
    for (int i = 0; i < s_iNumCandidates; ++i)
    {
        // The course is for next year's championships, so a country is tested against _iYear + 1:
        // a shortlist drawn in 2008 asks who may host in 2009.
        m_aiCandidateCountry[i] = m_fn_iDrawHostCountry(fTotalWeight, _iYear + 1);
        // The walk in m_fn_iDrawHostCountry skips the weights of countries already drawn, so the
        // total has to shrink by the same amount to match the sum it can reach.
        fTotalWeight -= oWeight.fGet(EROW_Key, m_aiCandidateCountry[i]);
    }

    DBS_CAccessor oFlag(poDatabase, STA_worldch_parcours_gene_i_shortlist);
    oFlag.iSetAllRows(0);
    for (int i = 0; i < s_iNumCandidates; ++i)
    {
        m_aiCandidateCourse[i] = m_fn_iDrawCourseInCountry(m_aiCandidateCountry[i]);
        oFlag.iSet(EROW_Key, m_aiCandidateCourse[i], 1);
    }
    const int iText = g_aiShortlistTexts[fn_poGetRandom()->m_fn_iGetIntRange(0, 2)];
    GM2_fnPostFederationNews(g_iShortlistNewsType, iText, g_iShortlistObject);
}

// Picks the n-th flagged course in table order. With rows 4, 9 and 12 flagged and 2 drawn, row 9
// is chosen.
void GM2_CGameProcess_ChooseWorldChampionship::m_fn_vMakeFinalChoice(int _iYear)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oKey(poDatabase, STA_worldch_parcours_IDworldch_parcours);
    DBS_CAccessor oFlag(poDatabase, STA_worldch_parcours_gene_i_shortlist);
    const int iChosen = fn_poGetRandom()->m_fn_iGetIntRange(1, s_iNumCandidates);
    // The first course of the table stands in when fewer courses are flagged than the number
    // drawn; 0 marks an empty table.
    int iCourse = oKey.GetNumRows() > 0 ? oKey.iGet(EROW_Index, 0) : 0;
    int iNumFlagged = 0;
    for (int i = 0; i < oKey.GetNumRows(); ++i)
    {
        // The counter goes up only on flagged rows, since the left test skips the others before
        // the increment is reached.
        if (oFlag.iGet(EROW_Index, i) == 0 || ++iNumFlagged != iChosen)
            continue;
        iCourse = oKey.iGet(EROW_Index, i);
        fnFlagAlone(poDatabase, iCourse);
        break;
    }
    if (!VZ_CHECK(iCourse != 0, "no world-championship course to choose from"))
        return;
    m_fn_vApplyCourse(iCourse);
    m_fn_vAnnounceChoice(iCourse, _iYear);
}

// Called on each day of the first year, so it filters the date itself. The day comes from the same
// stored value as in later years.
void GM2_CGameProcess_ChooseWorldChampionship::m_fn_vChooseFirstYearCourse(const SystemTime& _roDate)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (_roDate.m_fn_iGetMonth() != m_iFinalChoiceMonth || _roDate.m_fn_iGetMDay() != fnGetDecisionDay(poDatabase))
        return;
    DBS_CAccessor oName(poDatabase, STA_worldch_parcours_gene_sz_name);
    const int iRow = oName.szFind(EROW_Index, s_szFirstYearCourse, 0);
    if (!VZ_CHECK(iRow >= 0, "the course of the first world championships, Varese, is missing"))
        return;
    // The search gives a row position, while the calls below need the course's key.
    const int iCourse = DBS_CAccessor(poDatabase, STA_worldch_parcours_IDworldch_parcours).iGet(EROW_Index, iRow);
    m_fn_vApplyCourse(iCourse);
    fnFlagAlone(poDatabase, iCourse);
    m_fn_vAnnounceChoice(iCourse, _roDate.m_fn_iGetYear());
}

void GM2_CGameProcess_ChooseWorldChampionship::m_fn_vAnnounceChoice(int _iCourse, int _iYear)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    GM2_fnPostFederationNews(g_iChoiceNewsType, g_iChoiceText, g_iChoiceObject);
    const int iCountry = DBS_CAccessor(poDatabase, STA_worldch_parcours_fkIDcountry).iGet(EROW_Key, _iCourse);
    const int iWait = DBS_CAccessor(poDatabase, STA_country_gene_i_wait_years).iGet(EROW_Key, iCountry);
    // The wait counts from the year of the choice: chosen in 2007 with 4 years to wait, the
    // country may host again from 2011.
    DBS_CAccessor(poDatabase, STA_country_gene_i_first_year_allowed).iSet(EROW_Key, iCountry, _iYear + iWait);
}

// Two comparisons are enough for three candidates: while the third is being drawn, only the first
// two are set.
bool GM2_CGameProcess_ChooseWorldChampionship::m_fn_bIsCandidate(int _iCountry) const
{
    return _iCountry == m_aiCandidateCountry[0] || _iCountry == m_aiCandidateCountry[1];
}

// Draws in proportion to weight, then refuses a country that is already shortlisted or still
// waiting and draws again. _fTotalWeight must be the sum of the weights of the countries not yet
// shortlisted.
int GM2_CGameProcess_ChooseWorldChampionship::m_fn_iDrawHostCountry(float _fTotalWeight, int _iYear)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oKey(poDatabase, STA_country_IDcountry);
    DBS_CAccessor oWeight(poDatabase, STA_country_gene_f_hosting_weight);
    DBS_CAccessor oWait(poDatabase, STA_country_gene_i_wait_years);
    DBS_CAccessor oFirstYear(poDatabase, STA_country_gene_i_first_year_allowed);
    const int iNumCountries = oKey.GetNumRows();
    if (!VZ_CHECK(iNumCountries > 0, "no country to hold the world championships"))
        return 0;
    VZ_ASSERT(_fTotalWeight > 0.0f, "Somme des poids n\xe9gative dans le choix du parcours");

    for (int iDraw = 0; iDraw < s_iMaxRefusedCountries; ++iDraw)
    {
        const float fDraw = fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, _fTotalWeight);
        float fSum = 0.0f;
        int iRow = 0;
        int iReached = 0;
        // Adds up weights until the sum reaches the draw. With weights 2, 3 and 5 and a draw of 4,
        // the sums 2 and 5 stop the walk at row 1; if row 1 is already shortlisted it adds nothing
        // and the walk goes on to row 2. The row bound ends the walk should rounding leave the sum
        // just short of the draw.
        while (fDraw > fSum && iRow < iNumCountries)
        {
            if (!m_fn_bIsCandidate(oKey.iGet(EROW_Index, iRow)))
                fSum += oWeight.fGet(EROW_Index, iRow);
            // Keeps the last row visited, as iRow is already one past it. A draw of 0 never enters
            // the loop and leaves row 0.
            iReached = iRow++;
        }
        const int iCountry = oKey.iGet(EROW_Index, iReached);
        // A country already shortlisted is not shortlisted twice, whatever the walk reached.
        if (m_fn_bIsCandidate(iCountry) || _iYear < oFirstYear.iGet(EROW_Index, iReached))
            continue;
        // The wait starts at the shortlisting and is not undone for a country whose course then
        // loses in November.
        oFirstYear.iSet(EROW_Index, iReached, _iYear + oWait.iGet(EROW_Index, iReached));
        return iCountry;
    }
    return m_fn_iFallbackHostCountry(_iYear);
}

// Takes the country with the earliest allowed year, even if that year is after _iYear. On equal
// years the first in table order wins, because the comparison is strict.
int GM2_CGameProcess_ChooseWorldChampionship::m_fn_iFallbackHostCountry(int _iYear)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oKey(poDatabase, STA_country_IDcountry);
    DBS_CAccessor oWait(poDatabase, STA_country_gene_i_wait_years);
    DBS_CAccessor oFirstYear(poDatabase, STA_country_gene_i_first_year_allowed);
    int iBest = -1;
    for (int i = 0; i < oKey.GetNumRows(); ++i)
        if (!m_fn_bIsCandidate(oKey.iGet(EROW_Index, i)) &&
            (iBest < 0 || oFirstYear.iGet(EROW_Index, i) < oFirstYear.iGet(EROW_Index, iBest)))
            iBest = i;
    int iCountry = 0;
    if (iBest >= 0)
    {
        iCountry = oKey.iGet(EROW_Index, iBest);
        oFirstYear.iSet(EROW_Index, iBest, _iYear + oWait.iGet(EROW_Index, iBest));
    }
    else
        iCountry = DBS_CAccessor(poDatabase, STA_worldch_parcours_fkIDcountry).iGet(EROW_Index, 0);
    VZ_REPORT("iDraw < s_iMaxRefusedCountries",
              Basic_fnFormat("no country drawn may hold the world championships of %d after %d draws: country %d "
                             "stands in",
                             _iYear, s_iMaxRefusedCountries, iCountry));
    return iCountry;
}

int GM2_CGameProcess_ChooseWorldChampionship::m_fn_iDrawCourseInCountry(int _iCountry)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oCountry(poDatabase, STA_worldch_parcours_fkIDcountry);
    // The random order makes the first match below a random course of the country, without
    // counting its courses first.
    oCountry.Sort(DBS_CTable::SORT_RANDOM);
    const int iNumCourses = oCountry.GetNumRows();
    for (int i = 0; i < iNumCourses; ++i)
        if (oCountry.iGet(EROW_SortedIndex, i) == _iCountry)
            return oCountry.GetRow(i, EROW_SortedIndex, EROW_Key);
    VZ_REPORT("oSubset.Join(STA_worldch_parcours_IDworldch_parcours)->GetNumRows()",
              "Pas de villes disponibles dans le pays choisi pour le championnat du monde");
    // A country without courses gets the first course of the table, whatever its country; 0 means
    // that there is no course at all.
    return iNumCourses > 0 ? DBS_CAccessor(poDatabase, STA_worldch_parcours_IDworldch_parcours).iGet(EROW_Index, 0) : 0;
}

void GM2_CGameProcess_ChooseWorldChampionship::m_fn_vApplyCourse(int _iCourse)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    // Both lookups give 0 for a race without a stage; its copy loop then does nothing, while the
    // other race still gets its fields.
    const int iRoadStage = GM2_fnFindFirstStageOfRace(poDatabase, g_iRoadRace);
    const int iTimeTrialStage = GM2_fnFindFirstStageOfRace(poDatabase, g_iTimeTrialRace);
    VZ_ASSERT(iRoadStage != 0 && iTimeTrialStage != 0, "a world championship has no stage to hold the course");
    for (const SCourseField& roField : g_aoCourseFields)
        if (iRoadStage != 0)
            GM2_fnCopyField(poDatabase, roField.m_eType, roField.m_iRoadRaceColumn, _iCourse, roField.m_iStageColumn, iRoadStage);
    for (const SCourseField& roField : g_aoCourseFields)
        if (iTimeTrialStage != 0 && roField.m_iTimeTrialColumn != 0)
            GM2_fnCopyField(poDatabase, roField.m_eType, roField.m_iTimeTrialColumn, _iCourse, roField.m_iStageColumn,
                            iTimeTrialStage);
    // The host country belongs to the race, not the stage, so it is set apart from the copied
    // fields and for both races.
    const int iCountry = DBS_CAccessor(poDatabase, STA_worldch_parcours_fkIDcountry).iGet(EROW_Key, _iCourse);
    DBS_CAccessor oRaceCountry(poDatabase, STA_race_fkIDcountry);
    oRaceCountry.iSet(EROW_Key, g_iRoadRace, iCountry);
    oRaceCountry.iSet(EROW_Key, g_iTimeTrialRace, iCountry);
}
