// The "Young Sponsor" process: offers, the computer teams' daily search and the signature of
// young riders' sponsorships.
#include "manager/team/GameProcess_YoungSponsor.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/team/GameProcess_Finance.h"
#include "manager/team/TeamManagerRows.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Levels run from 1 to this number; the arrays by level are read at level - 1.
constexpr int g_iNumPackLevels = 3;
// The pack's cost and its weight in the rider's score, by level.
constexpr float g_afPackCosts[g_iNumPackLevels] = {8000.0f, 15000.0f, 30000.0f};
// These points add to the manager's and the country's, and the sum is held against a draw from 0
// to 100. Each point is therefore worth about one percent of acceptance, and a negative sum is
// refused.
constexpr int g_aiPackScores[g_iNumPackLevels] = {-5, 0, 10};
// The manager's standing (characteristic 0 to 10) in the rider's score.
constexpr int g_aiManagerScores[] = {-40, -30, -20, -10, 0, 5, 10, 15, 20, 25, 30};
// Taken from the array itself, so the range test in s_fn_iScoreOffer follows when values are added
// or removed.
constexpr int g_iNumManagerScores = static_cast<int>(sizeof(g_aiManagerScores) / sizeof(g_aiManagerScores[0]));

// The countries in the rider's score: the rider's country, what the team's own country adds,
// up to two other team countries he favours, and what any other team country adds. A rider of
// a country not in the table adds g_iUnlistedCountryScore whatever the team.
struct SCountryBonus
{
    // A team country of 0 marks an unused bonus.
    int m_iTeamCountry;
    int m_iScore;
};
// Exactly one of the scores applies to an offer; they are not added together.
struct SCountryRule
{
    int m_iRiderCountry;
    int m_iSameCountry;
    SCountryBonus m_aoBonuses[2];
};
// This is for riders whose country is in the table, when the team's country is neither theirs nor
// a favoured one.
constexpr int g_iOtherCountryScore = 5;
constexpr int g_iUnlistedCountryScore = 15;
// For a rider of country 4, a team of country 4 adds 50, of 5 adds 40, of 3 adds 20 and of 7 adds
// 5. Country 20 is the exception among the rows: its own teams add just 5, fewer than the favoured
// 3 and 5.
const SCountryRule g_aoCountryRules[] = {
    {1, 50, {{29, 30}, {}}}, {2, 50, {{17, 30}, {}}},  {3, 50, {{4, 25}, {}}},       {4, 50, {{5, 40}, {3, 20}}},
    {5, 50, {{4, 40}, {}}},  {6, 50, {}},              {7, 50, {}},                  {10, 50, {{5, 20}, {7, 20}}},
    {17, 50, {{2, 20}, {7, 20}}}, {20, 5, {{3, 20}, {5, 10}}}, {29, 50, {{1, 40}, {}}},
};

// Uses the first row of the rider's country and tests the team's own country before the favoured
// ones.
int fnCountryScore(int _iRiderCountry, int _iTeamCountry)
{
    for (const SCountryRule& roRule : g_aoCountryRules)
    {
        if (roRule.m_iRiderCountry != _iRiderCountry)
            continue;
        if (_iTeamCountry == _iRiderCountry)
            return roRule.m_iSameCountry;
        // The test for 0 keeps a team without a country from matching an unused bonus, which would
        // score 0 instead of g_iOtherCountryScore.
        for (const SCountryBonus& roBonus : roRule.m_aoBonuses)
            if (roBonus.m_iTeamCountry != 0 && roBonus.m_iTeamCountry == _iTeamCountry)
                return roBonus.m_iScore;
        return g_iOtherCountryScore;
    }
    return g_iUnlistedCountryScore;
}

// When computer-run teams look for a rider: the chance (of 100) by the number they sponsor
// already (none look with five or more), and the pack they offer by a second draw.
struct SSearchRule
{
    int m_iDivision;
    // Indexed by the number of riders already sponsored, from 0 to 4.
    float m_afChances[5];
    float m_fLevel3Below; // a draw at most this offers level 3
    float m_fLevel2Below; // at most this level 2, else level 1
};
// Both pack limits are cumulative. In the first division 60 of 100 draws give level 3, the next 30
// level 2 and the last 10 level 1; in the second division the shares are 10, 50 and 40.
const SSearchRule g_aoSearchRules[] = {
    {GM2_TeamManager::g_iFirstDivision, {40.0f, 25.0f, 15.0f, 15.0f, 10.0f}, 60.0f, 90.0f},
    {GM2_TeamManager::g_iSecondDivision, {30.0f, 20.0f, 12.0f, 12.0f, 7.5f}, 10.0f, 60.0f},
};
// Has to equal the length of m_afChances, since it is the bound that s_fn_bLooksForRider checks
// before indexing.
constexpr int g_iMaxSponsoredByComputer = 5;

// The rule of the division; null for any other division, whose teams never look.
const SSearchRule* fnSearchRule(int _iDivision)
{
    for (const SSearchRule& roRule : g_aoSearchRules)
        if (roRule.m_iDivision == _iDivision)
            return &roRule;
    return nullptr;
}

// Whether a computer-run team signs the rider it found, by his potential class: the classes 7
// and 8 always, the others when a draw is at most their chance.
constexpr float g_afSignChances[] = {2.0f, 10.0f, 20.0f, 35.0f, 70.0f, 90.0f, 100.0f, 100.0f};
// Whether the signature of a computer-run team makes the news, by the same classes.
constexpr float g_afPublishChances[] = {1.0f, 1.0f, 2.0f, 5.0f, 15.0f, 40.0f, 60.0f, 100.0f};
// fnClassChance takes its array by reference with this exact length, so a chance table of another
// size does not compile.
constexpr int g_iNumPotentialClasses = 8;

// Class n reads entry n - 1. Classes below 1 use the first chance and those above 8 the last, so
// an odd value in the database cannot index outside the table.
float fnClassChance(const float (&_rafChances)[g_iNumPotentialClasses], int _iClass)
{
    if (_iClass < 1)
        return _rafChances[0];
    return _rafChances[std::min(_iClass, g_iNumPotentialClasses) - 1];
}

// The player's experience for a signature: the pack's part, then the rider's class.
constexpr int g_iTopPackExperience = 25;
// Levels 1 and 2 both give this; only level 3 gives the top amount.
constexpr int g_iPackExperience = 10;
struct SClassExperience
{
    int m_iClass;
    int m_iExperience;
};
// Classes not listed here, 3 and below, give g_iOtherClassExperience.
const SClassExperience g_aoClassExperience[] = {{8, 30}, {7, 28}, {6, 26}, {5, 24}, {4, 22}};
constexpr int g_iOtherClassExperience = 20;

// The news: kind, texts and objects; the sender kinds of a rider and of the game.
constexpr int g_iNewsKind = 7;
// The first of a run of neighbouring texts; a small draw is added to pick one. The same goes for
// the signed and public texts.
constexpr int g_iRefusedText = 553;
constexpr int g_iRefusedObject = 689;
constexpr int g_iSignedText = 544;
constexpr int g_iSignedObject = 181;
constexpr int g_iPublicText = 517;
constexpr int g_iPublicObject = 512;
constexpr int g_iSenderRider = 2;

// The sponsorship season of the computer-run teams, both days included.
constexpr int g_iSearchStartMonth = 2;
constexpr int g_iSearchStartDay = 12;
constexpr int g_iSearchEndMonth = 6;
constexpr int g_iSearchEndDay = 15;

// Chances are in percent and tested as draw <= chance, so 100 always succeeds.
float fnDraw()
{
    return fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 100.0f);
}

// A text choice restarts the runtime library's generator from 0, so that its first draw is
// always the same; the generator it returns goes on from there.
CRandom fnTextRandom()
{
    return CRandom(0);
}

// Both entry points, the offer and the day turn, call this before they touch the tables. A
// database without these columns thus switches the process off with a log line instead of failing
// halfway through a signature.
bool fnHasYoungSponsorColumns(DBS_CDatabaseData* _poDatabase)
{
    if (!VZ_CHECK(_poDatabase != nullptr, "no game database to sponsor young riders in"))
        return false;
    const int aiColumns[] = {DYN_cyclist_fkIDteam_young_sponsor, DYN_cyclist_gene_i_young_sponsor_level,
                             DYN_cyclist_fkIDnewrider_area,       DYN_cyclist_fkIDcountry,
                             DYN_cyclist_gene_i_potential,        DYN_team_gene_li_young_rider_areas,
                             DYN_team_fkIDcountry,                DYN_team_fkIDdivision,
                             DYN_team_finan_f_rider_wages_month,  DYN_team_finan_f_rider_wages_season,
                             DYN_manager_gene_i_experience,       DYN_manager_gene_i_charac_0};
    for (int iColumn : aiColumns)
        if (!_poDatabase->IsValidId(iColumn))
        {
            Log_fnWriteLine("[Young Sponsor] the database has no column %d: no young riders' sponsors", iColumn);
            return false;
        }
    return true;
}

// The sign is tested first, so 0 and negative ids are turned down without a lookup.
bool fnIsKey(int _iKeyColumn, int _iKey)
{
    return _iKey > 0 && DBS_CAccessor(GM2_fnGetDatabase(), _iKeyColumn).IsKey(_iKey);
}

int fnGet(int _iColumn, int _iKey)
{
    return DBS_CAccessor(GM2_fnGetDatabase(), _iColumn).iGet(EROW_Key, _iKey);
}

// The characteristic of the team's manager, -1 when the team has none.
int fnManagerCharacteristic(int _iTeam)
{
    // The manager is not stored with the team: the team gives a contract, and the manager is the
    // one whose exchange column holds that contract.
    const int iContract = RegFire1(fn_poEvent_GetTeamManagerContract(), _iTeam);
    if (iContract <= 0)
        return -1;
    const int iManager = DBS_CAccessor(GM2_fnGetDatabase(), DYN_manager_fkIDxchange_manager).iFind(EROW_Key, iContract, 0);
    return iManager > 0 ? fnGet(DYN_manager_gene_i_charac_0, iManager) : -1;
}

} // namespace

// The process is entered in two ways: by the day turn, for the computer teams' search, and by the
// MakeOfferYoungSponsor signal, for a direct offer. Both end in m_fn_vSignYoungSponsor.
GM2_CGameProcess_YoungSponsor::GM2_CGameProcess_YoungSponsor()
{
    m_fn_vSetName("Young Sponsor");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    m_oMakeOfferSlot.m_fn_vBind(this, &GM2_CGameProcess_YoungSponsor::m_fn_vMakeOfferYoungSponsor);
    Reg_fnConnect(MakeOfferYoungSponsor(), &m_oMakeOfferSlot);
}

int GM2_CGameProcess_YoungSponsor::s_fn_iScoreOffer(int _iCyclist, int _iTeam, int _iPackLevel)
{
    const int iCharacteristic = fnManagerCharacteristic(_iTeam);
    // A team without a manager, or a characteristic above 10, adds 0, the same as a characteristic
    // of 4.
    int iScore = iCharacteristic >= 0 && iCharacteristic < g_iNumManagerScores ? g_aiManagerScores[iCharacteristic] : 0;
    if (_iPackLevel >= 1 && _iPackLevel <= g_iNumPackLevels)
        iScore += g_aiPackScores[_iPackLevel - 1];
    // For example, characteristic 7 (15), pack level 3 (10) and a rider of country 4 with a team
    // of country 5 (40) make 65, so draws up to 65 accept.
    return iScore + fnCountryScore(fnGet(DYN_cyclist_fkIDcountry, _iCyclist), fnGet(DYN_team_fkIDcountry, _iTeam));
}

// Answers an offer at once: either the rider is signed, or the offering team gets a refusal as
// private news.
void GM2_CGameProcess_YoungSponsor::m_fn_vMakeOfferYoungSponsor(int _iCyclist, int _iTeam, int _iPackLevel)
{
    if (!fnHasYoungSponsorColumns(GM2_fnGetDatabase()))
        return;
    // Each failed check is reported and ends the offer with nothing written. The level test also
    // keeps an unknown pack from being stored with the rider.
    if (!VZ_CHECK(fnIsKey(DYN_cyclist_IDcyclist, _iCyclist), Basic_fnFormat("young sponsor offer to unknown rider %d", _iCyclist)) ||
        !VZ_CHECK(fnIsKey(DYN_team_IDteam, _iTeam), Basic_fnFormat("young sponsor offer by unknown team %d", _iTeam)) ||
        !VZ_CHECK(_iPackLevel >= 1 && _iPackLevel <= g_iNumPackLevels,
                  Basic_fnFormat("young sponsor offer with unknown pack level %d", _iPackLevel)))
        return;
    const int iScore = s_fn_iScoreOffer(_iCyclist, _iTeam, _iPackLevel);
    // A rider who already has a sponsor refuses whatever the score, and the team gets the same
    // news as for a failed draw. This test is what keeps an offer from replacing an existing
    // sponsor, since m_fn_vSignYoungSponsor does not look.
    if (static_cast<float>(iScore) >= fnDraw() && fnGet(DYN_cyclist_fkIDteam_young_sponsor, _iCyclist) == 0)
    {
        m_fn_vSignYoungSponsor(_iCyclist, _iTeam, _iPackLevel);
        return;
    }
    CRandom oText = fnTextRandom();
    const int iNews = RegFire4(CreateNews(), g_iNewsKind, g_iRefusedText + oText.m_fn_iGetInt(2), g_iRefusedObject, 1);
    RegFire3(SetNewsSender(), iNews, g_iSenderRider, _iCyclist);
    RegFire3(SetNewsPrivateTeam(), iNews, 1, _iTeam);
    RegFire2(SetNewsTeam(), iNews, _iTeam);
    RegFire2(SetNewsField10(), iNews, _iCyclist);
}

// Goes through the whole rider table at each call, as no count is stored; signatures made earlier
// on the same day are therefore included. A team of 0 would count the riders without a sponsor.
int GM2_CGameProcess_YoungSponsor::m_fn_iCountSponsoredRiders(int _iTeam)
{
    DBS_CAccessor oSponsor(GM2_fnGetDatabase(), DYN_cyclist_fkIDteam_young_sponsor);
    int iCount = 0;
    const int iNumRows = oSponsor.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
        if (oSponsor.iGet(EROW_Index, i) == _iTeam)
            ++iCount;
    return iCount;
}

// Returns the key of a random rider the team may sponsor, or -1 when there is none. Candidates
// have no sponsor, belong to the young free riders' team and come from an area in the team's list.
int GM2_CGameProcess_YoungSponsor::m_fn_iPickYoungFreeRider(int _iTeam)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oAreas(poDatabase, DYN_team_gene_li_young_rider_areas);
    DBS_CAccessor oKey(poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oSponsor(poDatabase, DYN_cyclist_fkIDteam_young_sponsor);
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oArea(poDatabase, DYN_cyclist_fkIDnewrider_area);
    std::vector<int> aiRiders;
    const int iNumRows = oKey.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
        if (oSponsor.iGet(EROW_Index, i) == 0 && oTeam.iGet(EROW_Index, i) == DYN_team_YOUNG_FREE_RIDERS &&
            oAreas.FindInList(EROW_Key, _iTeam, oArea.iGet(EROW_Index, i)) >= 0)
            aiRiders.push_back(oKey.iGet(EROW_Index, i));
    if (aiRiders.empty())
        return -1;
    // Shuffles from the end, swapping each place with one at or before it, then takes the first. A
    // list of n riders uses n - 1 draws, so a single candidate uses none.
    for (int i = static_cast<int>(aiRiders.size()) - 1; i > 0; --i)
        std::swap(aiRiders[static_cast<std::size_t>(i)],
                  aiRiders[static_cast<std::size_t>(fn_poGetRandom()->m_fn_iGetIntRange(0, i))]);
    return aiRiders.front();
}

// Writes the sponsor and level, books the cost, then makes the news and, for a human team, adds
// experience. Callers must have made sure that the rider has no sponsor yet: the offer tests it
// and the daily search picks only such riders.
void GM2_CGameProcess_YoungSponsor::m_fn_vSignYoungSponsor(int _iCyclist, int _iTeam, int _iPackLevel)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor(poDatabase, DYN_cyclist_fkIDteam_young_sponsor).iSet(EROW_Key, _iCyclist, _iTeam);
    DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_young_sponsor_level).iSet(EROW_Key, _iCyclist, _iPackLevel);
    Log_fnWriteLine("%s is sponsorizing %s %s with a pack of level %d",
                    DBS_CAccessor(poDatabase, DYN_team_gene_sz_name).szGet(EROW_Key, _iTeam),
                    DBS_CAccessor(poDatabase, DYN_cyclist_gene_sz_firstname).szGet(EROW_Key, _iCyclist),
                    DBS_CAccessor(poDatabase, DYN_cyclist_gene_sz_lastname).szGet(EROW_Key, _iCyclist), _iPackLevel);

    // The clamp only protects the array index; the level has already been stored as given.
    const float fCost = g_afPackCosts[std::clamp(_iPackLevel, 1, g_iNumPackLevels) - 1];
    // Booked as a negative amount under the riders' wages of the month and the season: level 2
    // books -15000.
    GM2_CGameProcess_Finance::s_fn_vBook(_iTeam, DYN_team_finan_f_rider_wages_month, DYN_team_finan_f_rider_wages_season,
                                         -fCost);
    Log_fnWriteLine("    %f euros en moins dans le budget", static_cast<double>(fCost));

    const int iClass = fnGet(DYN_cyclist_gene_i_potential, _iCyclist);
    // A human team gets private news and experience. A computer team gets no experience, and its
    // signature becomes public news only for some riders.
    if (RegFire1(fn_poEvent_IsHumanTeam(), _iTeam) != 0)
    {
        CRandom oText = fnTextRandom();
        const int iNews = RegFire4(CreateNews(), g_iNewsKind, g_iSignedText + oText.m_fn_iGetInt(2), g_iSignedObject, 1);
        RegFire3(SetNewsSender(), iNews, g_iSenderRider, _iCyclist);
        RegFire3(SetNewsPrivateTeam(), iNews, 1, _iTeam);
        RegFire2(SetNewsTeam(), iNews, _iTeam);
        RegFire2(SetNewsField10(), iNews, _iCyclist);
        // The experience draw goes on from the generator the text choice restarted.
        int iExperience = (_iPackLevel == g_iNumPackLevels ? g_iTopPackExperience : g_iPackExperience) + oText.m_fn_iGetInt(5);
        int iClassExperience = g_iOtherClassExperience;
        for (const SClassExperience& roClass : g_aoClassExperience)
            if (roClass.m_iClass == iClass)
                iClassExperience = roClass.m_iExperience;
        // With the top pack and a class 8 rider this is 25 + 30 = 55 plus the draw; with level 1
        // and class 3 it is 10 + 20 = 30 plus the draw.
        iExperience += iClassExperience;
        // Added to the player's fixed row by index, not to a manager looked up through the team.
        DBS_CAccessor(poDatabase, DYN_manager_gene_i_experience).iAdd(EROW_Index, GM2_TeamManager::g_iPlayerRow, iExperience);
    }
    else if (iClass >= g_iNumPotentialClasses || fnDraw() <= fnClassChance(g_afPublishChances, iClass))
    {
        CRandom oText = fnTextRandom();
        const int iText = g_iPublicText + oText.m_fn_iGetInt(4);
        // Restarting again before the second choice makes both first draws equal, so text and
        // object get the same offset and stay paired.
        CRandom oObject = fnTextRandom();
        const int iNews = RegFire4(CreateNews(), g_iNewsKind, iText, g_iPublicObject + oObject.m_fn_iGetInt(4), 1);
        RegFire3(SetNewsSender(), iNews, GM2_TeamManager::g_iSenderGame, 1);
        RegFire3(SetNewsPrivateTeam(), iNews, 0, _iTeam);
        RegFire2(SetNewsTeam(), iNews, _iTeam);
        RegFire2(SetNewsField10(), iNews, _iCyclist);
    }
    // Comes last, after the rider, the finances and the experience have all been written.
    GM2_fnSynchronize(poDatabase);
}

// The bounds are tested before the chance is read, as the count is the index. A first-division
// team with two riders reads the third chance and looks on draws up to 15.
bool GM2_CGameProcess_YoungSponsor::s_fn_bLooksForRider(int _iDivision, int _iSponsored, float _fDraw)
{
    const SSearchRule* poRule = fnSearchRule(_iDivision);
    return poRule != nullptr && _iSponsored >= 0 && _iSponsored < g_iMaxSponsoredByComputer &&
           _fDraw <= poRule->m_afChances[static_cast<std::size_t>(_iSponsored)];
}

// The limits are tested from the best pack down. In the second division a draw of 45 is above 10
// but not above 60, which gives level 2.
int GM2_CGameProcess_YoungSponsor::s_fn_iPackLevel(int _iDivision, float _fDraw)
{
    const SSearchRule* poRule = fnSearchRule(_iDivision);
    if (poRule == nullptr)
        return 1;
    return _fDraw <= poRule->m_fLevel3Below ? 3 : _fDraw <= poRule->m_fLevel2Below ? 2 : 1;
}

bool GM2_CGameProcess_YoungSponsor::s_fn_bSignsFoundRider(int _iClass, float _fDraw)
{
    // Classes 7 and up pass whatever the draw; class 4 signs on draws up to 35.
    return _iClass >= 7 || _fDraw <= fnClassChance(g_afSignChances, _iClass);
}

// Each computer team gets at most one rider a day, after three hurdles: it must look, find a
// candidate, and sign him. The sponsor is written at once, so teams later in the table no longer
// find that rider.
void GM2_CGameProcess_YoungSponsor::m_fn_vOnDayTurn(const SystemTime& _roNewDate)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!fnHasYoungSponsorColumns(poDatabase))
        return;
    const std::pair<int, int> oDay = {_roNewDate.m_fn_iGetMonth(), _roNewDate.m_fn_iGetMDay()};
    // Pairs compare the month first and the day only when months are equal: 11 February is too
    // early, 12 February and 15 June are in, and 1 March passes although its day is below 12.
    if (oDay < std::pair(g_iSearchStartMonth, g_iSearchStartDay) || oDay > std::pair(g_iSearchEndMonth, g_iSearchEndDay))
        return;
    DBS_CAccessor oKey(poDatabase, DYN_team_IDteam);
    const int iNumTeams = oKey.GetNumRows();
    for (int i = 0; i < iNumTeams; ++i)
    {
        const int iTeam = oKey.iGet(EROW_Index, i);
        // Human teams are left out because they make their own offers; pseudo teams and national
        // teams do not sponsor here.
        if (iTeam <= 0 || GM2_TeamManager::fnIsPseudoTeam(iTeam) || RegFire1(fn_poEvent_IsHumanTeam(), iTeam) != 0 ||
            RegFire1(fn_poEvent_IsNationalTeam(), iTeam) != 0)
            continue;
        const int iDivision = fnGet(DYN_team_fkIDdivision, iTeam);
        if (!s_fn_bLooksForRider(iDivision, m_fn_iCountSponsoredRiders(iTeam), fnDraw()))
            continue;
        // The pack is drawn before a rider is sought, so it does not depend on who is found, and
        // the draw is used even when nobody is.
        const int iPackLevel = s_fn_iPackLevel(iDivision, fnDraw());
        const int iCyclist = m_fn_iPickYoungFreeRider(iTeam);
        // The test for -1 must come first, or the potential of a rider that does not exist would
        // be read.
        if (iCyclist >= 0 && s_fn_bSignsFoundRider(fnGet(DYN_cyclist_gene_i_potential, iCyclist), fnDraw()))
            m_fn_vSignYoungSponsor(iCyclist, iTeam, iPackLevel);
    }
}
