// The "Sponsor" process: requests, agreements, signatures, monthly payments and the drift of
// the secondary sponsors' financial situations.
#include "manager/team/GameProcess_Sponsor.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Runs the market of secondary sponsors: it scores a team's request against a random draw, signs
// contracts, pays them month by month and ends them. A day turn first lets old agreements lapse,
// then judges queued requests, then lets computer teams sign. The month turn pays or closes
// contracts and moves the sponsors' situations; the year turn wipes refusals. The shared state is
// in the database, where a contract is written twice, on the sponsor's row and in one of the
// team's three slots, and both must change together. Handlers check that the sponsor tables exist
// before they touch them.
constexpr int g_iFirstDivision = 10;
constexpr int g_iSecondDivision = 11;
constexpr int g_iActiveTeamState = 1;
constexpr int g_iMaxSponsors = 3;
// Dates are kept in seconds, so the seven days of an agreement are 7 * 86400 = 604800.
constexpr int g_iDaySeconds = 24 * 60 * 60;
constexpr int g_iAgreementDays = 7;
// From this month on a team is judged on the running season's rank.
constexpr int g_iRunningRankMonth = 5;

// Sponsor states.
constexpr int g_iStateAgreed = 2;
// Set when a queued request fails or an agreement lapses. The year turn changes it back to free.
constexpr int g_iStateRefused = 3;
constexpr int g_iStateFree = 4;
// The state that counts towards a team's three sponsors; an agreed sponsor already names the team
// but does not count yet.
constexpr int g_iStateContract = 5;

constexpr int g_iNewsKind = 5;
// The order matters: signing fills the first empty slot, and the day turn looks at the slots in
// this order to choose a computer team's chance.
constexpr int g_aiTeamSlots[g_iMaxSponsors] = {DYN_team_fkIDsecondary_sponsor_1, DYN_team_fkIDsecondary_sponsor_2,
                                               DYN_team_fkIDsecondary_sponsor_3};

float fnDraw(float _fA, float _fB)
{
    return fn_poGetRandom()->m_fn_fGetFloatRange(_fA, _fB);
}

// Whether the database holds the sponsors: one without them (a mode without a sponsor
// market, a test calendar) has none to run, which the run log says once per call.
bool fnHasSponsorTables(DBS_CDatabaseData* _poDatabase)
{
    if (!VZ_CHECK(_poDatabase != nullptr, "no game database to run the sponsors in"))
        return false;
    // A selection of the columns used here, enough to tell whether the tables are there. One
    // missing column is enough to stop, and the first one missing is the one logged.
    const int aiColumns[] = {DYN_secondary_sponsor_fkIDteam, DYN_secondary_sponsor_fkIDsecondary_sponsor_state,
                             DYN_secondary_sponsor_negociation_fkIDteam, DYN_team_fkIDsecondary_sponsor_1,
                             DYN_team_fkIDcountry, DYN_cyclist_fkIDcountry, STA_budget_finan_f_monthly_amount};
    for (int iColumn : aiColumns)
        if (!_poDatabase->IsValidId(iColumn))
        {
            Log_fnWriteLine("[Sponsor] the database has no column %d: no sponsors", iColumn);
            return false;
        }
    return true;
}

// Reads by row key, not by row index; the same holds for fnSet. Both look up the current database
// on each call, so callers pass keys such as those fnKeys returns.
int fnGet(int _iColumn, int _iKey)
{
    return DBS_CAccessor(GM2_fnGetDatabase(), _iColumn).iGet(EROW_Key, _iKey);
}

void fnSet(int _iColumn, int _iKey, int _iValue)
{
    DBS_CAccessor(GM2_fnGetDatabase(), _iColumn).iSet(EROW_Key, _iKey, _iValue);
}

// The test for a positive key comes first because 0 stands for "no team" in the foreign keys, so
// an unset link is turned down without a lookup.
bool fnIsKey(int _iKeyColumn, int _iKey)
{
    return _iKey > 0 && DBS_CAccessor(GM2_fnGetDatabase(), _iKeyColumn).IsKey(_iKey);
}

// A copy of the keys in table order, so callers can change the rows while they loop over it.
std::vector<int> fnKeys(int _iKeyColumn)
{
    DBS_CAccessor oKey(GM2_fnGetDatabase(), _iKeyColumn);
    std::vector<int> aiKeys;
    const int iNumRows = oKey.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
        aiKeys.push_back(oKey.iGet(EROW_Index, i));
    return aiKeys;
}

// The sponsors under contract with the team, in table order.
std::vector<int> fnContractedSponsors(int _iTeam)
{
    // Counted from the sponsors' rows, not from the team's slots. Both state and team are tested,
    // since a sponsor that has merely agreed carries the team too.
    std::vector<int> aiSponsors;
    for (int iSponsor : fnKeys(DYN_secondary_sponsor_IDsecondary_sponsor))
        if (fnGet(DYN_secondary_sponsor_fkIDsecondary_sponsor_state, iSponsor) == g_iStateContract &&
            fnGet(DYN_secondary_sponsor_fkIDteam, iSponsor) == _iTeam)
            aiSponsors.push_back(iSponsor);
    return aiSponsors;
}

// The countries of the team's riders.
std::vector<int> fnRiderCountries(int _iTeam)
{
    DBS_CAccessor oTeam(GM2_fnGetDatabase(), DYN_cyclist_fkIDteam);
    DBS_CAccessor oCountry(GM2_fnGetDatabase(), DYN_cyclist_fkIDcountry);
    // One entry per rider, with repeats: the score and the sponsor search both count how often a
    // country occurs.
    std::vector<int> aiCountries;
    const int iNumRows = oTeam.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
        if (oTeam.iGet(EROW_Index, i) == _iTeam)
            aiCountries.push_back(oCountry.iGet(EROW_Index, i));
    return aiCountries;
}

// Points for W riders from a country of interest: the first step whose floor W reaches.
struct SRiderStep
{
    int m_iFloor;
    int m_iPoints;
};
// The floors must fall from line to line, as the first one reached wins: 5 riders pass over 10 and
// 7, reach 4 and earn 30 points, or 15 in the table for the other countries.
const SRiderStep g_aoMainCountrySteps[] = {{10, 45}, {7, 40}, {4, 30}, {3, 20}, {2, 10}, {1, 5}};
const SRiderStep g_aoOtherCountrySteps[] = {{10, 25}, {7, 20}, {4, 15}, {3, 10}, {2, 5}, {1, 3}};

template <std::size_t N>
int fnRiderPoints(const SRiderStep (&_raoSteps)[N], int _iRiders)
{
    for (const SRiderStep& roStep : _raoSteps)
        if (_iRiders >= roStep.m_iFloor)
            return roStep.m_iPoints;
    // Reached with no rider from the country, as the lowest floor is 1.
    return 0;
}

// The sponsor's financial situation: its points and the range of its monthly amount, as
// factors of its base amount.
struct SSituation
{
    int m_iPoints;
    float m_fLow;
    float m_fHigh;
};
// Situation 1, the first line, is the best and 7 the worst. The points go into the score of a
// request, the two factors into the monthly amount: situation 4 adds 0 points and pays 0.85 to
// 0.95 of the base.
const SSituation g_aoSituations[] = {{30, 1.15f, 1.3f},  {20, 1.05f, 1.15f}, {10, 0.95f, 1.05f}, {0, 0.85f, 0.95f},
                                     {-15, 0.75f, 0.85f}, {-30, 0.65f, 0.75f}, {-45, 0.55f, 0.65f}};
// Taken from the table, so a line added there also widens the check in fnSituation and the limits
// of the monthly drift.
constexpr int g_iNumSituations = static_cast<int>(sizeof(g_aoSituations) / sizeof(g_aoSituations[0]));

// Situations count from 1 and the table from 0, hence the - 1. An unknown one is reported and
// gives null, which callers must test.
const SSituation* fnSituation(int _iSituation)
{
    if (_iSituation < 1 || _iSituation > g_iNumSituations)
    {
        VZ_REPORT("situation", Basic_fnFormat("Unknown financial situation : %d", _iSituation));
        return nullptr;
    }
    return &g_aoSituations[_iSituation - 1];
}

// The monthly amount the sponsor offers: drawn in its situation's range, truncated and
// rounded down to a multiple of 250; 0 for an unknown situation.
int fnDrawAmount(int _iSponsor)
{
    // Looked up before the draw, so an unknown situation uses no random number. Its 0 is an amount
    // m_fn_vSignSponsor turns down.
    const SSituation* poSituation = fnSituation(fnGet(DYN_secondary_sponsor_gene_i_financial_situation, _iSponsor));
    if (poSituation == nullptr)
        return 0;
    const float fBase = DBS_CAccessor(GM2_fnGetDatabase(), STA_budget_finan_f_monthly_amount)
                            .fGet(EROW_Key, fnGet(DYN_secondary_sponsor_fkIDbudget, _iSponsor));
    const float fAmount =
        Math_fnInterpolate(fnDraw(0.0f, 1.0f), poSituation->m_fLow * fBase, poSituation->m_fHigh * fBase);
    // With a base of 10000 in situation 3 the range is 9500 to 10500; a drawn 9873.6 is cut to
    // 9873, and taking off 9873 % 250 = 123 leaves 9750. Anything under 250 becomes 0.
    const int iAmount = static_cast<int>(fAmount);
    return iAmount - iAmount % 250;
}

int fnDrawLength()
{
    // Four equal parts of 0 to 100, giving 6, 12, 18 or 24 months; a draw of 60 gives 18.
    const float fDraw = fnDraw(0.0f, 100.0f);
    if (fDraw < 25.0f)
        return 6;
    if (fDraw < 50.0f)
        return 12;
    if (fDraw < 75.0f)
        return 18;
    return 24;
}

// The first rank step whose ceiling R does not pass; the last step holds every rank above.
struct SRankStep
{
    int m_iMaxRank;
    int m_iPoints;
};
struct SBudgetCase
{
    std::vector<SRankStep> m_aoFirstDivision;
    std::vector<SRankStep> m_aoSecondDivision;
};
// Large enough to stand above real ranks and still fit an int; it closes each list so that a rank
// past the last ceiling finds a line.
constexpr int g_iAnyRank = 1 << 30;
// One line per budget case from 1 to 5. The points are 0 or negative, so rank and division can
// only lower a score, and the low cases are the harshest: rank 8 in the first division costs 40 in
// case 1 and 5 in case 3.
const SBudgetCase g_aoBudgetCases[] = {
    {{{3, -10}, {6, -20}, {10, -40}, {15, -60}, {g_iAnyRank, -80}}, {{g_iAnyRank, -100}}},
    {{{3, -5}, {6, -10}, {10, -15}, {15, -40}, {g_iAnyRank, -60}}, {{5, -80}, {g_iAnyRank, -100}}},
    {{{6, 0}, {10, -5}, {15, -10}, {g_iAnyRank, -15}}, {{5, -30}, {10, -40}, {g_iAnyRank, -50}}},
    {{{10, 0}, {15, -5}, {g_iAnyRank, -10}}, {{5, -15}, {10, -20}, {g_iAnyRank, -40}}},
    {{{g_iAnyRank, 0}}, {{5, 0}, {10, -5}, {g_iAnyRank, -10}}},
};
constexpr int g_iNumBudgetCases = static_cast<int>(sizeof(g_aoBudgetCases) / sizeof(g_aoBudgetCases[0]));

int fnRankPoints(const std::vector<SRankStep>& _raoSteps, int _iRank)
{
    // The first ceiling not passed decides, so the steps must be listed from the best rank to the
    // worst.
    for (const SRankStep& roStep : _raoSteps)
        if (_iRank <= roStep.m_iMaxRank)
            return roStep.m_iPoints;
    return 0;
}

int fnBudgetPoints(int _iBudgetCase, int _iDivision, int _iRank)
{
    // An unknown case is reported and costs nothing. A division other than the two known ones also
    // gives 0, but without a report.
    if (_iBudgetCase < 1 || _iBudgetCase > g_iNumBudgetCases)
    {
        VZ_REPORT("budget case", Basic_fnFormat("Unknown budget case : %d", _iBudgetCase));
        return 0;
    }
    const SBudgetCase& roCase = g_aoBudgetCases[_iBudgetCase - 1];
    if (_iDivision == g_iFirstDivision)
        return fnRankPoints(roCase.m_aoFirstDivision, _iRank);
    if (_iDivision == g_iSecondDivision)
        return fnRankPoints(roCase.m_aoSecondDivision, _iRank);
    return 0;
}

// One of the consecutive texts, by a draw cut into equal parts.
int fnDrawText(int _iFirstText, int _iNumTexts)
{
    // Three texts are cut in thirds, and any other count is treated as four. A draw of 40 with
    // first text 56 of three gives 57; a draw of 80 with first text 51 of four gives 54.
    const float fDraw = fnDraw(0.0f, 100.0f);
    if (_iNumTexts == 3)
        return _iFirstText + (fDraw < 33.3f ? 0 : fDraw < 66.6f ? 1 : 2);
    return _iFirstText + (fDraw < 25.0f ? 0 : fDraw < 50.0f ? 1 : fDraw < 75.0f ? 2 : 3);
}

// Sets what the sponsor news have in common, with the team as sender, and returns the id so that
// the caller can add the amount, the length or the team.
int fnCreateNews(int _iText, int _iObject, int _iLast, int _iTeam, bool _bPrivate, int _iSponsor)
{
    const int iNews = RegFire4(CreateNews(), g_iNewsKind, _iText, _iObject, _iLast);
    RegFire3(SetNewsSender(), iNews, 1, _iTeam);
    RegFire3(SetNewsPrivateTeam(), iNews, _bPrivate ? 1 : 0, _iTeam);
    RegFire2(SetNewsSponsor(), iNews, _iSponsor);
    return iNews;
}

void fnAddRefused(int _iSponsor, int _iTeam)
{
    if (_iTeam <= 0)
        return;
    DBS_CAccessor oRefused(GM2_fnGetDatabase(), DYN_secondary_sponsor_gene_li_teams_refused);
    // Keeps a team from being listed twice by one sponsor, however many times it is refused.
    if (oRefused.FindInList(EROW_Key, _iSponsor, _iTeam) >= 0)
        return;
    const int iSize = oRefused.GetListSize(EROW_Key, _iSponsor);
    // The list grows by one first; the old size is then the index of the new last place.
    oRefused.SetListSize(EROW_Key, _iSponsor, iSize + 1);
    oRefused.iListSet(EROW_Key, _iSponsor, iSize, _iTeam);
}

// FindInList gives a position, so 0 is a hit and a negative value means the team is not in the
// list.
bool fnHasRefused(int _iSponsor, int _iTeam)
{
    return DBS_CAccessor(GM2_fnGetDatabase(), DYN_secondary_sponsor_gene_li_teams_refused)
               .FindInList(EROW_Key, _iSponsor, _iTeam) >= 0;
}

SystemTime fnCurrentDate()
{
    SystemTime oDate;
    oDate.m_fn_vSetTime(RegFire0(fn_poEvent_GetCurrentDate()));
    return oDate;
}

} // namespace

GM2_CGameProcess_Sponsor::GM2_CGameProcess_Sponsor()
{
    m_fn_vSetName("Sponsor");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oMonthTurnSlot, m_fn_vOnMonthTurn);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    // The two requests from outside are connected as answers, so the asker gets an int back: the
    // decision for an asking, a constant 0 for a signature.
    GM2_fnConnectAnswer(AskingForSecondarySponsor(), m_oAskingSlot, this, &GM2_CGameProcess_Sponsor::m_fn_iAnswerAsking);
    GM2_fnConnectAnswer(SignASponsorWithTeam(), m_oSignSlot, this, &GM2_CGameProcess_Sponsor::m_fn_iAnswerSign);
}

int GM2_CGameProcess_Sponsor::m_fn_iAnswerAsking(int _iTeam, int _iSponsor)
{
    return m_fn_vAskingForSecondarySponsor(_iTeam, _iSponsor);
}

int GM2_CGameProcess_Sponsor::m_fn_iAnswerSign(int _iTeam, int _iSponsor, int _iLength, int _iAmount)
{
    // The signature reports its own failures, and the 0 returned here says nothing about whether
    // the contract was made.
    m_fn_vSignASponsorWithTeam(_iTeam, _iSponsor, _iLength, _iAmount);
    return 0;
}

// Judges a request at once, dated today, and returns 1 for yes and 0 for no. A yes sends the news
// but leaves the sponsor's state and team as they were; binding them is done by the day turn for
// queued requests, or by the signature.
int GM2_CGameProcess_Sponsor::m_fn_vAskingForSecondarySponsor(int _iTeam, int _iSponsor)
{
    if (!fnHasSponsorTables(GM2_fnGetDatabase()))
        return 0;
    return m_fn_iEvaluate(_iTeam, _iSponsor, fnCurrentDate());
}

// The decision shared by direct and queued requests. It sends the news of the answer and, on a no,
// records the refusal; the caller stores the agreement. Unknown ids give 0 without news or
// refusal.
int GM2_CGameProcess_Sponsor::m_fn_iEvaluate(int _iTeam, int _iSponsor, const SystemTime& _roDate)
{
    if (!VZ_CHECK(fnIsKey(DYN_team_IDteam, _iTeam), Basic_fnFormat("a sponsor asked by unknown team %d", _iTeam)) ||
        !VZ_CHECK(fnIsKey(DYN_secondary_sponsor_IDsecondary_sponsor, _iSponsor),
                  Basic_fnFormat("unknown sponsor %d asked", _iSponsor)))
        return 0;

    // A team that already has three contracts is turned down without a score or a decision draw,
    // but goes through the same refusal steps at the end.
    const bool bFull = static_cast<int>(fnContractedSponsors(_iTeam).size()) >= g_iMaxSponsors;
    const int iScore = bFull ? 0 : s_fn_iScoreRequest(_iTeam, _iSponsor, _roDate);
    // Amount and length are drawn before the answer is known, so a refusal uses these random
    // numbers too. They are the offer shown in the news and are not stored here.
    const int iAmount = fnDrawAmount(_iSponsor);
    const int iLength = fnDrawLength();

    bool bAgrees = false;
    if (!bFull)
    {
        const float fDraw = fnDraw(0.0f, 100.0f);
        // The score works as a percentage: 65 agrees to draws up to 65, 100 or more agrees to
        // every draw, and a negative score to none. A team on the sponsor's refused list gets a no
        // whatever its score.
        bAgrees = static_cast<float>(iScore) >= fDraw && !fnHasRefused(_iSponsor, _iTeam);
    }

    if (bAgrees)
    {
        const int iNews = fnCreateNews(fnDrawText(56, 3), 59, 4, _iTeam, true, _iSponsor);
        RegFire2(SetNewsField27(), iNews, iAmount);
        RegFire2(SetNewsField25(), iNews, iLength);
        return 1;
    }
    fnCreateNews(fnDrawText(51, 4), 55, 1, _iTeam, true, _iSponsor);
    // From now on this sponsor says no to this team until the year turn empties the list.
    fnAddRefused(_iSponsor, _iTeam);
    return 0;
}

// Adds up bonuses and penalties, without limits at 0 or 100. Example: one contract already (-10),
// same country as the sponsor (+50), 5 riders from its further countries (+15), another industry
// branch, situation 2 (+20) and budget case 2 at rank 5 of the first division (-10) make 65.
int GM2_CGameProcess_Sponsor::s_fn_iScoreRequest(int _iTeam, int _iSponsor, const SystemTime& _roDate)
{
    const std::vector<int> aiContracted = fnContractedSponsors(_iTeam);
    const int iNumContracted = static_cast<int>(aiContracted.size());
    // Three contracts need no case, since m_fn_iEvaluate does not ask for a score then.
    int iScore = iNumContracted == 1 ? -10 : iNumContracted == 2 ? -30 : 0;

    const int iTeamCountry = fnGet(DYN_team_fkIDcountry, _iTeam);
    const int iMainCountry = fnGet(DYN_secondary_sponsor_fkIDcountry, _iSponsor);
    const int iFurther1 = fnGet(DYN_secondary_sponsor_fkIDcountry_further_1, _iSponsor);
    const int iFurther2 = fnGet(DYN_secondary_sponsor_fkIDcountry_further_2, _iSponsor);
    const std::vector<int> aiCountries = fnRiderCountries(_iTeam);
    // The team's own country replaces the count of riders instead of adding to it; 50 is above the
    // 45 that riders can bring.
    if (iTeamCountry == iMainCountry)
        iScore += 50;
    else
        iScore += fnRiderPoints(g_aoMainCountrySteps,
                                static_cast<int>(std::count(aiCountries.begin(), aiCountries.end(), iMainCountry)));
    if (iTeamCountry == iFurther1 || iTeamCountry == iFurther2)
        iScore += 30;
    else
    {
        // Riders from the main country are left out even if it is also listed as a further
        // country, so that they do not earn points twice.
        const int iOthers = static_cast<int>(std::count_if(aiCountries.begin(), aiCountries.end(), [&](int _iCountry) {
            return _iCountry != iMainCountry && (_iCountry == iFurther1 || _iCountry == iFurther2);
        }));
        iScore += fnRiderPoints(g_aoOtherCountrySteps, iOthers);
    }

    const int iBranch = fnGet(DYN_secondary_sponsor_fkIDindustry_branch, _iSponsor);
    // The contract counts guard the indices 0 and 1. The penalty is taken once, even when both
    // present sponsors are in the same branch as this one.
    if ((iNumContracted > 0 && iBranch == fnGet(DYN_secondary_sponsor_fkIDindustry_branch, aiContracted[0])) ||
        (iNumContracted == 2 && iBranch == fnGet(DYN_secondary_sponsor_fkIDindustry_branch, aiContracted[1])))
        iScore -= 50;

    const int iSituation = fnGet(DYN_secondary_sponsor_gene_i_financial_situation, _iSponsor);
    if (const SSituation* poSituation = fnSituation(iSituation))
        iScore += poSituation->m_iPoints;

    // Before May the rank of the previous season is used; from May on, the running one.
    const int iRank = fnGet(_roDate.m_fn_iGetMonth() >= g_iRunningRankMonth ? DYN_team_rank_i_UCI
                                                                            : DYN_team_rank_i_UCI_previous,
                            _iTeam);
    iScore += fnBudgetPoints(fnGet(DYN_secondary_sponsor_fkIDbudget, _iSponsor), fnGet(DYN_team_fkIDdivision, _iTeam),
                             iRank);
    return iScore;
}

void GM2_CGameProcess_Sponsor::m_fn_vSignASponsorWithTeam(int _iTeam, int _iSponsor, int _iLength, int _iAmount)
{
    if (!fnHasSponsorTables(GM2_fnGetDatabase()))
        return;
    m_fn_vSignSponsor(_iTeam, _iSponsor, _iLength, _iAmount, false);
}

// Checks everything first, then writes the contract on the sponsor's row, places the sponsor in a
// team slot and, if asked, announces it. Script signatures come with _bAnnounce false, those of
// computer teams with true.
void GM2_CGameProcess_Sponsor::m_fn_vSignSponsor(int _iTeam, int _iSponsor, int _iLength, int _iAmount, bool _bAnnounce)
{
    // A signature from the scripts can name anything: unknown teams or sponsors and empty
    // contracts change nothing.
    if (!VZ_CHECK(fnIsKey(DYN_team_IDteam, _iTeam), "Wrong Team ID") ||
        !VZ_CHECK(fnIsKey(DYN_secondary_sponsor_IDsecondary_sponsor, _iSponsor), "Wrong Sponsor ID") ||
        !VZ_CHECK(_iLength > 0, "Wrong Contract length") || !VZ_CHECK(_iAmount > 0, "Wrong Amount"))
        return;
    // A sponsor bound to this same team passes: that is the normal case after an agreement, which
    // already stored the team.
    const int iBoundTeam = fnGet(DYN_secondary_sponsor_fkIDteam, _iSponsor);
    if (iBoundTeam != 0 && iBoundTeam != _iTeam)
    {
        VZ_REPORT("bound sponsor", Basic_fnFormat("ATTENTION, le sponsor ID %d a d\xe9j\xe0 un contrat avec la team ID %d", _iSponsor, iBoundTeam));
        return;
    }

    // The count is taken again because other contracts may have been signed since the sponsor
    // agreed. The sponsor is then released for other teams, and the team gets a news instead of a
    // contract.
    if (static_cast<int>(fnContractedSponsors(_iTeam).size()) >= g_iMaxSponsors)
    {
        const int iNews = fnCreateNews(92, 93, 1, _iTeam, true, _iSponsor);
        RegFire2(SetNewsTeam(), iNews, _iTeam);
        fnSet(DYN_secondary_sponsor_fkIDsecondary_sponsor_state, _iSponsor, g_iStateFree);
        fnSet(DYN_secondary_sponsor_fkIDteam, _iSponsor, 0);
        return;
    }

    const SystemTime oDate = fnCurrentDate();
    // The months beyond whole years are added here and whole years below. Signed in October for 18
    // months: 10 + 6 = 16 becomes month 4, and the year grows by 1 for the 18 / 12 and by 1 for
    // the wrap, so April two years on.
    const int iMonth = oDate.m_fn_iGetMonth() + _iLength % 12;
    fnSet(DYN_secondary_sponsor_gene_i_contract_end_month, _iSponsor, iMonth <= 12 ? iMonth : iMonth - 12);
    fnSet(DYN_secondary_sponsor_gene_i_contract_end_year, _iSponsor,
          oDate.m_fn_iGetYear() + _iLength / 12 + (iMonth > 12 ? 1 : 0));
    // The agreement is over once it is signed, so its date goes back to 0.
    fnSet(DYN_secondary_sponsor_gene_i_agreement_date, _iSponsor, 0);
    fnSet(DYN_secondary_sponsor_fkIDteam, _iSponsor, _iTeam);
    fnSet(DYN_secondary_sponsor_fkIDsecondary_sponsor_state, _iSponsor, g_iStateContract);
    fnSet(DYN_secondary_sponsor_finan_i_monthly_amount, _iSponsor, _iAmount);

    // Takes the first empty slot. The assertion ties the two records together: fewer than three
    // contracts on the sponsors' rows must mean a free slot on the team's row.
    bool bPlaced = false;
    for (int iSlot : g_aiTeamSlots)
        if (fnGet(iSlot, _iTeam) == 0)
        {
            fnSet(iSlot, _iTeam, _iSponsor);
            bPlaced = true;
            break;
        }
    VZ_ASSERT(bPlaced, "Already 3 secondary sponsors. How can it get one more ?");

    const int iBudgetCase = fnGet(DYN_secondary_sponsor_fkIDbudget, _iSponsor);
    // Among announced signatures, those of budget cases 1 and 2 outside the second division make a
    // news, and it is not private to the team.
    if (_bAnnounce && (iBudgetCase == 1 || iBudgetCase == 2) &&
        fnGet(DYN_team_fkIDdivision, _iTeam) != g_iSecondDivision)
    {
        const int iNews = fnCreateNews(fnDrawText(86, 4), 90, 1, _iTeam, false, _iSponsor);
        RegFire2(SetNewsTeam(), iNews, _iTeam);
        RegFire2(SetNewsField27(), iNews, _iAmount);
        RegFire2(SetNewsField25(), iNews, _iLength);
    }
    GM2_fnSynchronize(GM2_fnGetDatabase());
}

// Finds a sponsor for a computer team: one from the countries its riders come from most, else one
// from anywhere, and a random one among those found. Returns 0 when no sponsor fits or the
// division has none. Nothing is reserved, so the caller signs at once.
int GM2_CGameProcess_Sponsor::m_fn_iFindSponsorForTeam(int _iTeam)
{
    // The countries by the number of the team's riders, most first.
    std::vector<std::pair<int, int>> aoCountries; // (riders, country)
    for (int iCountry : fnRiderCountries(_iTeam))
    {
        auto itCountry = std::find_if(aoCountries.begin(), aoCountries.end(),
                                      [iCountry](const std::pair<int, int>& _roEntry) { return _roEntry.second == iCountry; });
        if (itCountry == aoCountries.end())
            aoCountries.emplace_back(1, iCountry);
        else
            ++itCountry->first;
    }
    // The sort is stable, so countries with equally many riders stay in the order in which the
    // riders' rows brought them up.
    std::stable_sort(aoCountries.begin(), aoCountries.end(),
                     [](const std::pair<int, int>& _roA, const std::pair<int, int>& _roB) { return _roA.first > _roB.first; });

    std::vector<int> aiCases;
    const int iDivision = fnGet(DYN_team_fkIDdivision, _iTeam);
    // The division limits the budget cases: 1 to 3 for the first, 3 to 5 for the second, with case
    // 3 open to both.
    if (iDivision == g_iFirstDivision)
        aiCases = {1, 2, 3};
    else if (iDivision == g_iSecondDivision)
        aiCases = {3, 4, 5};
    else
        VZ_REPORT("division", Basic_fnFormat("No sponsor for this team division : %d", iDivision));
    if (aiCases.empty())
        return 0;

    // Collects the sponsors that are free to sign and have a suitable budget case, optionally from
    // one main country; the further countries are not considered.
    auto fnQuery = [&aiCases](bool _bByCountry, int _iCountry) {
        std::vector<int> aiFound;
        for (int iSponsor : fnKeys(DYN_secondary_sponsor_IDsecondary_sponsor))
        {
            const int iState = fnGet(DYN_secondary_sponsor_fkIDsecondary_sponsor_state, iSponsor);
            // A sponsor in the refused state is still a candidate here, as long as it has no team.
            if (iState == g_iStateAgreed || iState == g_iStateContract || fnGet(DYN_secondary_sponsor_fkIDteam, iSponsor) != 0)
                continue;
            const int iCase = fnGet(DYN_secondary_sponsor_fkIDbudget, iSponsor);
            if (std::find(aiCases.begin(), aiCases.end(), iCase) == aiCases.end())
                continue;
            if (_bByCountry && fnGet(DYN_secondary_sponsor_fkIDcountry, iSponsor) != _iCountry)
                continue;
            aiFound.push_back(iSponsor);
        }
        return aiFound;
    };

    std::vector<int> aiFound;
    const int iNumCountries = static_cast<int>(aoCountries.size());
    // Tries up to three countries and stops at the first that yields a sponsor. With fewer than
    // three, std::min repeats the last one, which keeps the index in range and finds nothing new.
    for (int iPass = 0; iPass < 3 && aiFound.empty() && iNumCountries > 0; ++iPass)
        aiFound = fnQuery(true, aoCountries[static_cast<std::size_t>(std::min(iPass, iNumCountries - 1))].second);
    if (aiFound.empty())
        aiFound = fnQuery(false, 0);
    if (aiFound.empty())
        return 0;
    // A full shuffle from the end, swapping each place with one at or before it; the front then
    // serves as the random pick. A single candidate uses no draw.
    for (int i = static_cast<int>(aiFound.size()) - 1; i > 0; --i)
        std::swap(aiFound[static_cast<std::size_t>(i)],
                  aiFound[static_cast<std::size_t>(fn_poGetRandom()->m_fn_iGetIntRange(0, i))]);
    return aiFound.front();
}

// The three steps run in this order on purpose of their data: a sponsor whose agreement lapses is
// unbound before the requests are judged, and those the player's requests win are marked as agreed
// before computer teams search.
void GM2_CGameProcess_Sponsor::m_fn_vOnDayTurn(const SystemTime& _roNewDate)
{
    if (!fnHasSponsorTables(GM2_fnGetDatabase()))
        return;
    const int iToday = _roNewDate.m_fn_iGetTime();

    // Agreements the player left unsigned for a week lapse.
    const int iPlayerTeam = DBS_CAccessor(GM2_fnGetDatabase(), GAM_user_fkIDteam).iGet(EROW_Index, 0);
    for (int iSponsor : fnKeys(DYN_secondary_sponsor_IDsecondary_sponsor))
    {
        // The comparison leaves out the exact limit: an agreement dated the 1st still stands on
        // the 7th and lapses at the turn to the 8th.
        if (fnGet(DYN_secondary_sponsor_fkIDsecondary_sponsor_state, iSponsor) != g_iStateAgreed ||
            fnGet(DYN_secondary_sponsor_gene_i_agreement_date, iSponsor) + g_iAgreementDays * g_iDaySeconds > iToday)
            continue;
        fnCreateNews(29, 62, 1, iPlayerTeam, true, iSponsor);
        // Must come before the team is cleared on the next line, since the refusal is recorded for
        // the team still stored there.
        fnAddRefused(iSponsor, fnGet(DYN_secondary_sponsor_fkIDteam, iSponsor));
        fnSet(DYN_secondary_sponsor_fkIDteam, iSponsor, 0);
        fnSet(DYN_secondary_sponsor_gene_i_agreement_date, iSponsor, 0);
        fnSet(DYN_secondary_sponsor_fkIDsecondary_sponsor_state, iSponsor, g_iStateRefused);
    }

    // The requests the scripts queued.
    DBS_CAccessor oRequests(GM2_fnGetDatabase(), DYN_secondary_sponsor_negociation_fkIDsecondary_sponsor);
    DBS_CAccessor oRequestTeams(GM2_fnGetDatabase(), DYN_secondary_sponsor_negociation_fkIDteam);
    const int iNumRequests = oRequests.GetNumRows();
    for (int i = 0; i < iNumRequests; ++i)
    {
        const int iSponsor = oRequests.iGet(EROW_Index, i);
        const int iTeam = oRequestTeams.iGet(EROW_Index, i);
        if (m_fn_iEvaluate(iTeam, iSponsor, _roNewDate) != 0)
        {
            Log_fnWriteLine("Sponsor ID %d has agreed to sponsorize player's team ID %d", iSponsor, iTeam);
            // State, team and date are set together: the team lets the later signature pass the
            // bound check, and the date starts the week the player has to sign.
            fnSet(DYN_secondary_sponsor_fkIDsecondary_sponsor_state, iSponsor, g_iStateAgreed);
            fnSet(DYN_secondary_sponsor_fkIDteam, iSponsor, iTeam);
            fnSet(DYN_secondary_sponsor_gene_i_agreement_date, iSponsor, iToday);
        }
        else if (fnIsKey(DYN_secondary_sponsor_IDsecondary_sponsor, iSponsor) && fnIsKey(DYN_team_IDteam, iTeam))
            fnSet(DYN_secondary_sponsor_fkIDsecondary_sponsor_state, iSponsor, g_iStateRefused);
    }
    // Emptied after the loop, so a request is judged on one day turn and the row indices stay
    // valid while it is read.
    oRequests.DeleteAllRows();

    // Computer-run teams look for sponsors by chance.
    for (int iTeam : fnKeys(DYN_team_IDteam))
    {
        const int iDivision = fnGet(DYN_team_fkIDdivision, iTeam);
        // Leaves the teams of human players to sign for themselves, and passes over teams outside
        // the two divisions or not active before a number is drawn for them.
        if ((iDivision != g_iFirstDivision && iDivision != g_iSecondDivision) ||
            RegFire1(fn_poEvent_IsHumanTeam(), iTeam) != 0 || fnGet(DYN_team_fkIDteam_state, iTeam) != g_iActiveTeamState)
            continue;
        const float fDraw = fnDraw(0.0f, 100.0f);
        const bool bSlot1 = fnGet(g_aiTeamSlots[0], iTeam) != 0;
        const bool bSlot2 = fnGet(g_aiTeamSlots[1], iTeam) != 0;
        const bool bSlot3 = fnGet(g_aiTeamSlots[2], iTeam) != 0;
        // The fewer slots filled, the better the chance per day: 30 per cent while the first is
        // empty, 10 while the second is, 1 for the third. Slot 1 decides first, so a team that
        // lost the sponsor there is back at 30.
        const bool bLooks = (!bSlot1 && fDraw < 30.0f) || (bSlot1 && !bSlot2 && fDraw < 10.0f) ||
                            (bSlot1 && bSlot2 && !bSlot3 && fDraw < 1.0f);
        if (!bLooks)
            continue;
        const int iSponsor = m_fn_iFindSponsorForTeam(iTeam);
        if (iSponsor == 0)
            continue;
        const int iLength = fnDrawLength();
        const int iAmount = fnDrawAmount(iSponsor);
        m_fn_vSignSponsor(iTeam, iSponsor, iLength, iAmount, true);
        Log_fnWriteLine("%s is signing with %s for %d months with %d euros/month",
                        DBS_CAccessor(GM2_fnGetDatabase(), DYN_team_gene_sz_name).szGet(EROW_Key, iTeam),
                        DBS_CAccessor(GM2_fnGetDatabase(), DYN_secondary_sponsor_gene_sz_name).szGet(EROW_Key, iSponsor),
                        iLength, iAmount);
    }
}

// For each sponsor, pays a running contract or clears an ended one, then moves its financial
// situation. Sponsors without a contract go through the second branch too, as their end month and
// year are 0.
void GM2_CGameProcess_Sponsor::m_fn_vOnMonthTurn(const SystemTime& _roNewDate)
{
    if (!fnHasSponsorTables(GM2_fnGetDatabase()))
        return;
    const int iYear = _roNewDate.m_fn_iGetYear();
    const int iMonth = _roNewDate.m_fn_iGetMonth();
    for (int iSponsor : fnKeys(DYN_secondary_sponsor_IDsecondary_sponsor))
    {
        const int iEndMonth = fnGet(DYN_secondary_sponsor_gene_i_contract_end_month, iSponsor);
        const int iEndYear = fnGet(DYN_secondary_sponsor_gene_i_contract_end_year, iSponsor);
        const int iTeam = fnGet(DYN_secondary_sponsor_fkIDteam, iSponsor);
        // The end month itself is not paid: a contract ending in April is paid for the last time
        // at the turn to March and closed at the turn to April.
        if (iYear < iEndYear || (iYear == iEndYear && iMonth < iEndMonth))
        {
            // Every team under contract is paid, the computer's as the player's: a contract
            // that pays nothing would leave the computer teams' sponsor accounts at 0 and their
            // funds without the income their sponsors stand for.
            if (iEndMonth != 0 && iEndYear != 0 && fnIsKey(DYN_team_IDteam, iTeam))
            {
                const int iAmount = fnGet(DYN_secondary_sponsor_finan_i_monthly_amount, iSponsor);
                if (VZ_CHECK(iAmount > 0, Basic_fnFormat("Problem with sponsor ID %d : Amount<0 (=%f)", iSponsor,
                                                         static_cast<double>(iAmount))))
                {
                    // The amount goes into both the month's and the season's totals of the team,
                    // which are added to and not replaced, since a team can have up to three
                    // sponsors.
                    DBS_CAccessor oMonth(GM2_fnGetDatabase(), DYN_team_finan_f_secondary_sponsors_month);
                    DBS_CAccessor oSeason(GM2_fnGetDatabase(), DYN_team_finan_f_secondary_sponsors_season);
                    oMonth.fAdd(EROW_Key, iTeam, static_cast<float>(iAmount));
                    oSeason.fAdd(EROW_Key, iTeam, static_cast<float>(iAmount));
                }
            }
            else
                VZ_ASSERT(iTeam != 0 || iEndMonth == 0, Basic_fnFormat("Problem with sponsor ID %d : iTeamID = 0", iSponsor));
        }
        else
        {
            // An end month other than 0 shows that a contract really ran out. Without this test a
            // refused sponsor would become free at the next month turn instead of the next year
            // turn.
            if (iEndMonth != 0)
                fnSet(DYN_secondary_sponsor_fkIDsecondary_sponsor_state, iSponsor, g_iStateFree);
            fnSet(DYN_secondary_sponsor_gene_i_contract_end_month, iSponsor, 0);
            fnSet(DYN_secondary_sponsor_gene_i_contract_end_year, iSponsor, 0);
            fnSet(DYN_secondary_sponsor_finan_i_monthly_amount, iSponsor, 0);
            fnSet(DYN_secondary_sponsor_fkIDteam, iSponsor, 0);
            fnSet(DYN_secondary_sponsor_gene_i_agreement_date, iSponsor, 0);
            // Uses the team read at the top of the loop, as the sponsor's own link is already 0.
            // Clearing the slot lets the team take a new sponsor there.
            if (fnIsKey(DYN_team_IDteam, iTeam))
                for (int iSlot : g_aiTeamSlots)
                    if (fnGet(iSlot, iTeam) == iSponsor)
                        fnSet(iSlot, iTeam, 0);
        }

        // The sponsor's financial situation drifts.
        const float fDraw = fnDraw(0.0f, 100.0f);
        // The odds are 26 per cent each for no change, -1 and +1, and 11 each for -2 and +2. As 1
        // is the best situation, -1 is an improvement; a draw of 80 gives -2.
        const int iChange = fDraw < 26.0f ? 0 : fDraw < 52.0f ? -1 : fDraw < 78.0f ? 1 : fDraw < 89.0f ? -2 : 2;
        // The clamp keeps the value a valid line of the situations table: 2 with a change of -2
        // gives 0 and is held at 1. Contracts already signed keep their stored amount.
        fnSet(DYN_secondary_sponsor_gene_i_financial_situation, iSponsor,
              std::clamp(fnGet(DYN_secondary_sponsor_gene_i_financial_situation, iSponsor) + iChange, 1,
                         g_iNumSituations));
    }
}

// Gives teams a fresh start with the sponsors: refused lists are emptied, and sponsors in the
// refused state become free again. Running contracts keep their state, team and end date.
void GM2_CGameProcess_Sponsor::m_fn_vOnYearTurn(const SystemTime&)
{
    if (!fnHasSponsorTables(GM2_fnGetDatabase()))
        return;
    DBS_CAccessor oRefused(GM2_fnGetDatabase(), DYN_secondary_sponsor_gene_li_teams_refused);
    for (int iSponsor : fnKeys(DYN_secondary_sponsor_IDsecondary_sponsor))
    {
        fnSet(DYN_secondary_sponsor_gene_i_agreement_date, iSponsor, 0);
        oRefused.SetListSize(EROW_Key, iSponsor, 0);
        if (fnGet(DYN_secondary_sponsor_fkIDsecondary_sponsor_state, iSponsor) == g_iStateRefused)
            fnSet(DYN_secondary_sponsor_fkIDsecondary_sponsor_state, iSponsor, g_iStateFree);
    }
}
