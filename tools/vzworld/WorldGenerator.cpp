// The world generator. Every table draws from a generator of its own, seeded from the world's
// seed and the table, so that a change in how one table is drawn leaves the others as they
// were. The world is planned in memory (teams, riders, staff...), then written into a database
// that holds the world's tables, where the common services compute what the rules compute from
// it (potential, totals, salaries, dates); the database is then written as text.
#include "WorldGenerator.h"

#include "WorldLadder.h"
#include "WorldTables.h"

#include "DatabaseText.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/Table.h"
#include "gamedata/Registry.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "manager/base/GameManager_CommonValues.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <system_error>
#include <vector>

namespace {

// m_fn_bWrite passes this list to Vzw_fnMakeTables before a single row is written, and
// Vzw_fnWorldTables hands the same list to callers. A writer that is to fill a further table needs
// that table's name here.
constexpr const char* g_aszWorldTables[] = {
    "STA_licence",      "STA_industry_branch", "DYN_contract_cyclist", "DYN_contract_manager",
    "DYN_cyclist",      "DYN_equipment_set",   "DYN_manager",          "DYN_secondary_sponsor",
    "DYN_staff",        "DYN_team",            "GAM_user",             "STA_objectif_sponsor_info",
    "STA_ladder_cyclist",
};

// A database holds at most this many teams, and team keys stay below the limit.
constexpr int g_iMaxTeams = 256;
// The limit itself is excluded: m_fn_bCheck accepts a largest key of 999 and refuses 1000. With a
// national team base of 100, country keys up to 899 fit.
constexpr int g_iTeamKeyLimit = 1000;

// Real teams carry one of these two values. Pseudo teams and national teams keep division 0, so a
// test for one of these values also leaves them out.
constexpr int g_iDivision10 = 10;
constexpr int g_iDivision11 = 11;

// Values of the rows.
constexpr int g_iStateActive = 1;
constexpr int g_iCyclistFit = 3;
constexpr int g_iStatutDomestique = 8;
// The default portrait: a generated rider has no photo of his own.
constexpr int g_iDefaultPhoto = 74;
// Written both for the current season and for the last one, so a new rider starts without a good
// or a bad year behind him.
constexpr int g_iSeasonQualityAverage = 3;
// Used twice in m_fn_vDrawRider: as the upper bound of a drawn characteristic and as the starting
// value of its cap. A lowered cap is counted down from here.
constexpr int g_iCapDefault = 85;
constexpr float g_fMoralStart = 100.0f;
constexpr float g_fSeasonReserve = 50.0f;
// The training state a season starts from (the training's start of the year): a training form
// between 20 and 50 under a maximum of 80, no race form under a maximum of 10, training at 70 %.
constexpr float g_fLowestStartForm = 20.0f;
// fnStartForm spreads riders evenly between the lowest and this value, with both ends reachable.
constexpr float g_fHighestStartForm = 50.0f;
constexpr float g_fFullTrainingFormMax = 80.0f;
constexpr float g_fFreshRaceFormMax = 10.0f;
constexpr float g_fStartTrainingPercentage = 70.0f;
constexpr int g_iRaceLevelStart = 1;
// A staff member with no team, the pseudo carer of riders without injury.
constexpr int g_iNoCarer = 2117;
constexpr int g_iRoleCarer = 4;
constexpr int g_iRoleTrainer = 5;
constexpr int g_iRoleScout = 6;
constexpr int g_iRoleSupervisor = STA_staff_role_Supervisor;
// The Basque area: its riders count as regional riders.
constexpr int g_iRegionalArea = 21;
// The player's manager and user.
constexpr int g_iPlayerKey = 1;
constexpr int g_iDecisionDay = 8;
constexpr float g_fSponsorConfidence = 67.0f;
// Bound to the three sponsor columns of the team row: m_fn_vWriteTeams pads the sponsor list to
// this length and reads the elements 0 to 2, so a smaller value would make it read past the end.
constexpr int g_iMaxSponsorsPerTeam = 3;
// The state goes with the team key: a sponsor row with a team gets this one, a row without a team
// gets the free state below.
constexpr int g_iSponsorUnderContract = 5;
constexpr int g_iSponsorFree = 4;

// The rider types the transfer market ranks riders by (a team orientation is one of them).
constexpr int g_aiRankedTypes[] = {1, 4, 5, 6};
// Rider types per mille: 1 stage-race leader, 2 climber, 3 time-triallist, 4 sprinter,
// 5 puncheur, 6 cobble rider, 7 baroudeur.
constexpr int g_aiTypeShares[] = {80, 175, 90, 125, 180, 100, 250};
// Potential classes 1 to 8 in percent, by where a rider rides: the first division has the
// best riders, the teamless the weakest; class 8 is always the rarest.
constexpr int g_aiPotential10[] = {4, 8, 14, 20, 20, 16, 12, 6};
// Sums to 100, as do the rows above and below, so a weight reads as a percentage. fnDrawWeighted
// adds the weights up itself, so a changed row still works, only its numbers are no longer
// percentages.
constexpr int g_aiPotential11[] = {10, 16, 22, 22, 15, 9, 5, 1};
constexpr int g_aiPotentialTeamless[] = {16, 22, 22, 18, 12, 6, 3, 1};
// Ages of the professionals, from 19 on: most ride between 24 and 32.
constexpr int g_iFirstAge = 19;
// Twenty weights for the ages 19 to 38; the sum is 91. The ages 26 to 29 have the weight 8, a
// chance of about 8.8 % each. Adding an element at the end adds an age; adding one at the front
// shifts them all.
constexpr int g_aiAgeWeights[] = {1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8, 7, 6, 5, 4, 3, 2, 2, 1, 1};
// A rider's characteristics grow from the young riders' ranges until this age.
constexpr int g_iPeakAge = 28;

// The position in this table is the index of a characteristic in SRider::m_afCaracs,
// SRider::m_aiCaps and the type ranges. Loops over these arrays look the database column up here,
// so reordering the table stays consistent.
constexpr const auto& g_aoCaracDraws = Vzw_aoCaracDraws;
constexpr int g_iNumCaracs = static_cast<int>(std::size(g_aoCaracDraws));
// A characteristic's cap is the last column of its block.
constexpr int g_iCapOffset = 3;
// The caps a young rider may have lowered, and the weights of how far (1 to 15 below 85).
constexpr int g_aiLowerableCaps[] = {
    DYN_cyclist_charac_f_plain,  DYN_cyclist_charac_f_mountain,   DYN_cyclist_charac_f_timetrial,
    DYN_cyclist_charac_f_sprint, DYN_cyclist_charac_f_endurance,  DYN_cyclist_charac_f_resistance,
    DYN_cyclist_charac_f_recuperation, DYN_cyclist_charac_f_hill,
};
// The weights sum to 100, which matches the draw of 0 to 99 in m_fn_vDrawRider. The element at
// index n stands for a cap lowered by n + 1, so the first gives 84 and the last gives 70.
constexpr int g_aiCapLoweringWeights[] = {12, 12, 12, 10, 10, 8, 8, 6, 6, 4, 4, 2, 2, 2, 2};
// The characteristics lowered, in this order, while a rider is over his potential.
constexpr GM2_ECarac g_aeLoweringOrder[] = {eCarac_Endurance, eCarac_Resistance, eCarac_Recuperation,
                                            eCarac_Mountain,  eCarac_Hill,       eCarac_TimeTrial,
                                            eCarac_Sprint,    eCarac_Plain,      eCarac_Cobble};
// A strict bound: a characteristic at exactly 50 is passed over and the next one in the lowering
// order is tried.
constexpr float g_fLowerOnlyAbove = 50.0f;
// The floor a professional's characteristics come closer to when they are brought under his
// potential.
constexpr float g_fProfileFloor = 40.0f;

// Invented names: the sponsors of teams, the companies of secondary sponsors, and their
// industries (the industry branches the generator writes, in this order).
constexpr const char* g_aszTeamBrands[] = {
    "Arvella",  "Brisco",   "Caldera",  "Dornier",  "Elvaro",   "Fabrona",  "Galvani",  "Helmond",
    "Isotra",   "Jorvik",   "Kestrel",  "Lumina",   "Marvello", "Nordana",  "Ostrava",  "Pellico",
    "Quintana", "Rovella",  "Sabrano",  "Telvio",   "Ultrama",  "Valdoro",  "Wendel",   "Xantis",
    "Yverdo",   "Zambra",   "Altamira", "Belvento", "Corvani",  "Delmare",  "Estrada",  "Fiorenza",
    "Granvia",  "Halvorsen", "Iberra",  "Juventa",  "Korrado",  "Lavanto",  "Montego",  "Novalis",
};
// 24 words at two teams each serve 48 teams; from the 49th on m_fn_vPlanTeams uses a word a third
// time.
constexpr const char* g_aszTeamSecondBrands[] = {
    "Velox", "Cycles", "Bikes",  "Sport",  "Racing", "Pro",    "Energy", "Vital", "Nova",   "Stella", "Optima", "Prima",
    "Lux",   "Fidea", "Aqua",   "Terra",  "Solar",  "Tempo",  "Vega",   "Orion", "Alpina", "Corsa",  "Ventura", "Duo",
};
// A word of the second list names two teams at most, while the list lasts.
constexpr int g_iMostTeamsOfASecondBrand = 2;
constexpr const char* g_aszCompanies[] = {
    "Abrix",   "Belcor",  "Cintra",   "Davanti", "Emeric",  "Florin",  "Gasparo", "Hollis",  "Inverra",
    "Jaspel",  "Kalmar",  "Lorenzo",  "Mirabel", "Nexio",   "Orvala",  "Palladin", "Quarro", "Rimont",
    "Solvane", "Tarsis",  "Umbra",    "Varenne", "Wolstan", "Yarrow",  "Zenith",  "Aurel",   "Bastide",
    "Corbel",  "Dunmore", "Estoril",  "Fenwick", "Gorlan",  "Hestia",  "Idris",   "Jarnac",  "Kelmor",
    "Lusso",   "Medrano", "Norvik",   "Ottavio", "Parvis",  "Quillon", "Rosario", "Sarden",  "Trevi",
    "Ulster",  "Vantaggio", "Wexford", "Ysolde",  "Zaragon", "Amberly", "Brenta",  "Castell", "Delfin",
    "Elmsworth", "Farrago", "Gallant", "Harrow",  "Ivela",   "Jourdan",
};
// The key of an industry branch is its position here plus one. m_fn_vWriteSponsors draws a branch
// from 1 to the length of this list and reads the name at the key minus one.
constexpr const char* g_aszIndustries[] = {"Logistics", "Insurance", "Energy",       "Telecom",
                                           "Foods",     "Bank",      "Construction", "Retail"};

// A draw of an inclusive integer range.
int fnDraw(CRandom& _roRandom, int _iMin, int _iMax)
{
    // Both ends can come up, which is why callers that draw an index pass the size minus one. An
    // empty list would give the range 0 to -1, so callers must make sure there is something to
    // draw from.
    return _roRandom.m_fn_iGetIntRange(_iMin, _iMax);
}

// An index drawn by weights (none of them negative, their sum positive).
int fnDrawWeighted(CRandom& _roRandom, std::span<const int> _aiWeights)
{
    // Walks the weights and takes each off the draw until the rest falls inside one. With the
    // weights 2 and 3 the draw is 0 to 4: 0 and 1 give index 0; 3 becomes 1 after the first
    // weight, which is below 3, and gives index 1.
    int iSum = 0;
    for (int iWeight : _aiWeights)
        iSum += iWeight;
    int iDraw = fnDraw(_roRandom, 0, iSum - 1);
    for (std::size_t i = 0; i < _aiWeights.size(); ++i)
    {
        // The comparison is strict, so an entry of weight 0 cannot be chosen: the rest is never
        // negative here.
        if (iDraw < _aiWeights[i])
            return static_cast<int>(i);
        iDraw -= _aiWeights[i];
    }
    // A draw below the sum has returned inside the loop; this line gives the function a valid
    // index on its remaining path.
    return static_cast<int>(_aiWeights.size()) - 1;
}

// Swaps from the back, each element with one at or before its place. A list of n values takes n -
// 1 draws whatever it holds, so a change of content without a change of length leaves the later
// draws of the same generator alone. Lists of none or one take no draw.
template <typename T>
void fnShuffle(CRandom& _roRandom, std::vector<T>& _aoValues)
{
    for (int i = static_cast<int>(_aoValues.size()) - 1; i > 0; --i)
        std::swap(_aoValues[i], _aoValues[fnDraw(_roRandom, 0, i)]);
}


// ---- The reference ------------------------------------------------------------------------

struct SNames
{
    // The two lists are independent: a name is any first name with any last name of the same
    // country, so 50 and 80 entries give 4000 pairs.
    std::vector<std::string> m_astrFirst;
    std::vector<std::string> m_astrLast;
};

// One new-rider area as m_fn_vDrawRider and m_fn_vDrawClimate use it: it decides a young rider's
// country, potential and tastes in climate.
struct SArea
{
    int m_iKey = 0;
    std::vector<int> m_aiCountries;
    // The area's minimum of young riders, raised to at least 1, serves as its weight when an area
    // is drawn.
    int m_iWeight = 0;
    // Whole percentages of the classes 1 to 7. Class 8 is not stored; it gets what these leave of
    // 100.
    std::array<int, 7> m_aiPotential{};
    // Shares of the climate categories 1 to 6, on a scale of 0 to 1. What they leave of 1 falls to
    // category 7.
    std::array<float, 6> m_afClimate{};
};

// What the generator reads of the reference tables.
struct SReference
{
    // The known country keys. m_fn_bCheck tests the configured countries against this set, so the
    // later lookups with at() in the code and name maps find their entry.
    std::set<int> m_oCountries;
    std::map<int, std::string> m_oCountryCodes;
    // Several countries may share a group; the group and the rider type together select the lists
    // in m_oRaceFavourites.
    std::map<int, int> m_oRaceFavouriteGroups;
    std::map<int, SNames> m_oNames;
    std::vector<SArea> m_aoAreas;
    // Per rider type 1..7, the minimum and maximum of each draw.
    std::map<int, std::array<std::pair<float, float>, g_iNumCaracs>> m_oTypeRanges;
    // (country group, rider type) -> lists of races.
    std::map<std::pair<int, int>, std::vector<std::vector<int>>> m_oRaceFavourites;
    // Budget key to monthly amount, used for the sponsors that have a team.
    std::map<int, float> m_oBudgetAmounts;
    std::vector<int> m_aiObjectives;
    struct SLicence
    {
        int m_iKey;
        std::string m_strLicensed;
        std::string m_strUnlicensed;
        int m_iLicensed;
    };
    std::vector<SLicence> m_aoLicences;
};

// The value lists have no fixed length. A negative size from the accessor is taken as 0, because
// it would otherwise turn into a huge vector size.
std::vector<int> fnReadList(DBS_CAccessor& _roAccessor, int _iRow)
{
    std::vector<int> aiValues(std::max(0, _roAccessor.GetListSize(EROW_Index, _iRow)));
    for (std::size_t i = 0; i < aiValues.size(); ++i)
        aiValues[i] = _roAccessor.iListGet(EROW_Index, _iRow, static_cast<int>(i));
    return aiValues;
}

// Copies what the generator needs into plain containers, so the result holds no pointer into the
// reference database. The columns of a table are read side by side: element i of a key list
// belongs to row i of the other columns.
SReference fnReadReference(DBS_CDatabaseData& _roDatabase)
{
    SReference oReference;
    // Keys in row order, not sorted: callers use the position of a key as the row index for the
    // table's other columns.
    auto fnKeys = [&](int _iKeyColumn) {
        DBS_CAccessor oKey(&_roDatabase, _iKeyColumn);
        std::vector<int> aiKeys(std::max(0, oKey.GetNumRows()));
        for (std::size_t i = 0; i < aiKeys.size(); ++i)
            aiKeys[i] = oKey.iGet(EROW_Index, static_cast<int>(i));
        return aiKeys;
    };
    {
        DBS_CAccessor oCode(&_roDatabase, STA_country_gene_sz_jersey_code);
        DBS_CAccessor oGroup(&_roDatabase, STA_country_gene_i_racefavorite_group);
        const std::vector<int> aiKeys = fnKeys(STA_country_IDcountry);
        for (std::size_t i = 0; i < aiKeys.size(); ++i)
        {
            oReference.m_oCountries.insert(aiKeys[i]);
            oReference.m_oCountryCodes[aiKeys[i]] = oCode.szGet(EROW_Index, static_cast<int>(i));
            oReference.m_oRaceFavouriteGroups[aiKeys[i]] = oGroup.iGet(EROW_Index, static_cast<int>(i));
        }
    }
    // The two columns must belong to the same table, since one row index reads both. The map entry
    // is made on first sight, so a country with first names but no last names exists with one
    // empty list; m_fn_bHasNames therefore looks at both lists.
    auto fnNames = [&](int _iText, int _iCountry, bool _bFirst) {
        DBS_CAccessor oText(&_roDatabase, _iText);
        DBS_CAccessor oCountry(&_roDatabase, _iCountry);
        for (int i = 0; i < oText.GetNumRows(); ++i)
        {
            SNames& roNames = oReference.m_oNames[oCountry.iGet(EROW_Index, i)];
            (_bFirst ? roNames.m_astrFirst : roNames.m_astrLast).emplace_back(oText.szGet(EROW_Index, i));
        }
    };
    fnNames(STA_newrider_firstname_gene_sz_name, STA_newrider_firstname_fkIDcountry, true);
    fnNames(STA_newrider_lastname_gene_sz_name, STA_newrider_lastname_fkIDcountry, false);
    {
        DBS_CAccessor oCountries(&_roDatabase, STA_newrider_area_gene_li_countries);
        DBS_CAccessor oMin(&_roDatabase, STA_newrider_area_gene_i_young_riders_min);
        const std::vector<int> aiKeys = fnKeys(STA_newrider_area_IDnewrider_area);
        for (std::size_t i = 0; i < aiKeys.size(); ++i)
        {
            const int iRow = static_cast<int>(i);
            SArea oArea;
            oArea.m_iKey = aiKeys[i];
            oArea.m_aiCountries = fnReadList(oCountries, iRow);
            // An area whose minimum is 0 keeps a small chance, and the weights of the chosen areas
            // have a positive sum, which fnDrawWeighted requires.
            oArea.m_iWeight = std::max(1, oMin.iGet(EROW_Index, iRow));
            // Relies on the seven potential columns having consecutive numbers. The cast drops
            // fractions: a share of 12.5 counts as 12, and the lost half goes to class 8 when the
            // rest of 100 is worked out.
            for (int k = 0; k < 7; ++k)
                oArea.m_aiPotential[k] =
                    static_cast<int>(DBS_CAccessor(&_roDatabase, STA_newrider_area_gene_f_potential_1 + k).fGet(EROW_Index, iRow));
            // The six climate columns are consecutive in the same way; these shares keep their
            // fractions.
            for (int k = 0; k < 6; ++k)
                oArea.m_afClimate[k] = DBS_CAccessor(&_roDatabase, STA_newrider_area_gene_f_climate_1 + k).fGet(EROW_Index, iRow);
            oReference.m_aoAreas.push_back(oArea);
        }
    }
    {
        const std::vector<int> aiKeys = fnKeys(STA_type_cyclist_IDtype_cyclist);
        for (std::size_t i = 0; i < aiKeys.size(); ++i)
        {
            auto& raoRanges = oReference.m_oTypeRanges[aiKeys[i]];
            // The minimum and maximum columns come from the table of draws, so index c means the
            // same characteristic here as in SRider.
            for (int c = 0; c < g_iNumCaracs; ++c)
                raoRanges[c] = {DBS_CAccessor(&_roDatabase, g_aoCaracDraws[c].m_iMin).fGet(EROW_Index, static_cast<int>(i)),
                                DBS_CAccessor(&_roDatabase, g_aoCaracDraws[c].m_iMax).fGet(EROW_Index, static_cast<int>(i))};
        }
    }
    {
        DBS_CAccessor oGroup(&_roDatabase, STA_racefavorite_gene_i_country_group);
        DBS_CAccessor oType(&_roDatabase, STA_racefavorite_fkIDtype_cyclist);
        DBS_CAccessor oRaces(&_roDatabase, STA_racefavorite_gene_li_races);
        // Several rows may have the same group and type. Their lists are collected rather than
        // replaced, and m_fn_vDrawRider picks one of them for a rider.
        for (int i = 0; i < oGroup.GetNumRows(); ++i)
            oReference.m_oRaceFavourites[{oGroup.iGet(EROW_Index, i), oType.iGet(EROW_Index, i)}].push_back(fnReadList(oRaces, i));
    }
    {
        DBS_CAccessor oAmount(&_roDatabase, STA_budget_finan_f_monthly_amount);
        const std::vector<int> aiKeys = fnKeys(STA_budget_IDbudget);
        for (std::size_t i = 0; i < aiKeys.size(); ++i)
            oReference.m_oBudgetAmounts[aiKeys[i]] = oAmount.fGet(EROW_Index, static_cast<int>(i));
    }
    oReference.m_aiObjectives = fnKeys(STA_objectif_sponsor_IDobjectif_sponsor);
    {
        DBS_CAccessor oLicensed(&_roDatabase, STA_licence_gene_sz_licensed);
        DBS_CAccessor oUnlicensed(&_roDatabase, STA_licence_gene_sz_unlicensed);
        DBS_CAccessor oFlag(&_roDatabase, STA_licence_gene_i_licensed);
        const std::vector<int> aiKeys = fnKeys(STA_licence_IDlicence);
        for (std::size_t i = 0; i < aiKeys.size(); ++i)
        {
            const int iRow = static_cast<int>(i);
            oReference.m_aoLicences.push_back(
                {aiKeys[i], oLicensed.szGet(EROW_Index, iRow), oUnlicensed.szGet(EROW_Index, iRow), oFlag.iGet(EROW_Index, iRow)});
        }
    }
    return oReference;
}

// ---- The plan -------------------------------------------------------------------------------

enum ETeamKind
{
    eTeam_Real,
    eTeam_Teamless,
    eTeam_Young,
    eTeam_National,
};

// A team grows over the run: planning sets key, kind, size, names and riders; writing the staff
// adds the trainers, the contracts add up the wages, the sponsors add their keys, and
// m_fn_vWriteTeams finally works out the budget from these.
struct STeam
{
    int m_iKey = 0;
    ETeamKind m_eKind = eTeam_Real;
    int m_iDivision = 0;
    int m_iCountry = 0;
    // The number of rider slots m_fn_bPlanRiders opens for the team. National teams keep 0, as
    // their riders belong to another team.
    int m_iSize = 0;
    std::string m_strName;
    std::string m_strShortName;
    std::string m_strCode;
    std::array<int, 3> m_aiOrientations{};
    // Positions in CWorld::m_aoRiders, not rider keys. They are filled after the riders are sorted
    // and would point at other riders if that vector were sorted again.
    std::vector<int> m_aiRiders;
    // Staff keys; exactly two for a real team, none for the other kinds.
    std::vector<int> m_aiTrainers;
    std::vector<int> m_aiSponsors;
    // Twelve monthly salaries of each rider under contract, added up in m_fn_vWriteContracts.
    float m_fYearlyWages = 0.0f;
    float m_fBudget = 0.0f;
};

// A planned rider. Key, type, team and, outside the young free riders, the country are set by
// m_fn_bPlanRiders before m_fn_vDrawRider draws the rest.
struct SRider
{
    int m_iKey = 0;
    int m_iTeam = 0;
    int m_iCountry = 0;
    // Set for the young free riders alone. Elsewhere it stays 0, and m_fn_vWriteRiders uses that 0
    // to recognise a professional.
    int m_iArea = 0;
    int m_iType = 1;
    int m_iPotential = 1;
    int m_iAge = 0;
    int m_iBirthDay = 1;
    int m_iBirthMonth = 1;
    int m_iBirthYear = 0;
    std::string m_strFirstName;
    std::string m_strLastName;
    std::array<float, g_iNumCaracs> m_afCaracs{};
    // One cap per characteristic, written to the column g_iCapOffset after the characteristic's
    // own.
    std::array<int, g_iNumCaracs> m_aiCaps{};
    float m_fHeight = 0.0f;
    int m_iDeclineAge = 0;
    int m_iNationalism = 0;
    int m_iAmbition = 0;
    // Attitudes in the order of the columns they go to: pro, social, media; each from 1 to 3.
    std::array<int, 3> m_aiPress{};
    std::vector<int> m_aiFavouriteRaces;
    // In this order: temperatures liked, temperatures hated, weathers liked, weathers hated. An
    // empty list means no preference.
    std::array<std::vector<int>, 4> m_aaiClimate;
    // Replaced by m_fn_vWriteStaff when a trainer has room, so the staff must be written before
    // the riders' rows.
    int m_iTrainer = DYN_staff_NO_TRAINER;
    int m_iContract = 0;
};

// The full Gregorian rule: 2000 is a leap year, 1900 is not, 1984 is.
bool fnIsLeapYear(int _iYear)
{
    return (_iYear % 4 == 0 && _iYear % 100 != 0) || _iYear % 400 == 0;
}

// February has 28 days here because day and month are drawn before the year of birth is known.
// m_fn_bPlanRiders puts a single rider on the 29th afterwards.
int fnDaysInMonth(int _iMonth)
{
    switch (_iMonth)
    {
    case 2: return 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
    }
}

// Changes the letters a to z only; other bytes, accented letters among them, pass through as they
// are.
std::string fnUpper(std::string _strText)
{
    for (char& rcChar : _strText)
        if (rcChar >= 'a' && rcChar <= 'z')
            rcChar = static_cast<char>(rcChar - 'a' + 'A');
    return _strText;
}

// ---- Writing rows ---------------------------------------------------------------------------

using CRow = Vzw_CRow;

// Answers GetDatabase with the world database while the world is made, so that the common
// services work on it.
class CWorldDatabaseAnswer
{
public:
    // The slot's delegate points at this object, so the object has to stay where it is for as long
    // as the database may be asked for. m_fn_bWrite keeps it as a local from before the services'
    // first use to its end.
    explicit CWorldDatabaseAnswer(DBS_CDatabaseData* _poDatabase) : m_poDatabase(_poDatabase)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CWorldDatabaseAnswer::m_fn_poGet);
        Reg_fnConnect(fn_poEvent_GetDatabase(), &m_oSlot);
    }
    DBS_CDatabaseData* m_fn_poGet() const { return m_poDatabase; }

private:
    DBS_CDatabaseData* m_poDatabase;
    Reg_CSlot<DBS_CDatabaseData*()> m_oSlot;
};

// ---- The generator --------------------------------------------------------------------------

class CWorld
{
public:
    // Keeps references to the configuration and the reference data, so both must outlive the
    // world. Each table's generator is seeded here once and then runs on: the team generator, for
    // instance, is used in planning and again for the budgets.
    CWorld(const Vzw_SConfig& _roConfig, const SReference& _roReference)
        : m_roConfig(_roConfig), m_roRef(_roReference), m_oTeamRandom(Vzw_fnTableSeed(_roConfig.m_uiSeed, DYN_team)),
          m_oCyclistRandom(Vzw_fnTableSeed(_roConfig.m_uiSeed, DYN_cyclist)),
          m_oContractRandom(Vzw_fnTableSeed(_roConfig.m_uiSeed, DYN_contract_cyclist)),
          m_oStaffRandom(Vzw_fnTableSeed(_roConfig.m_uiSeed, DYN_staff)),
          m_oManagerRandom(Vzw_fnTableSeed(_roConfig.m_uiSeed, DYN_manager)),
          m_oSponsorRandom(Vzw_fnTableSeed(_roConfig.m_uiSeed, DYN_secondary_sponsor)),
          m_oObjectiveRandom(Vzw_fnTableSeed(_roConfig.m_uiSeed, STA_objectif_sponsor_info))
    {
    }

    // The three steps run in this order and once each. The check makes no draw and changes
    // nothing; the plan relies on the bounds it has confirmed, and the writing relies on the plan.
    bool m_fn_bCheck(std::string* _pstrError) const;
    bool m_fn_bPlan(std::string* _pstrError);
    bool m_fn_bWrite(DBS_CDatabaseData& _roDatabase, std::string* _pstrError);

private:
    // Both lists are needed, as the name draws take an index from each.
    bool m_fn_bHasNames(int _iCountry) const
    {
        const auto oFound = m_roRef.m_oNames.find(_iCountry);
        return oFound != m_roRef.m_oNames.end() && !oFound->second.m_astrFirst.empty() && !oFound->second.m_astrLast.empty();
    }
    std::set<int> m_fn_oPossibleCountries() const;
    // The new-rider areas the young free riders come from.
    std::vector<const SArea*> m_fn_apoYoungAreas() const
    {
        // The pointers lead into the reference data and keep its order, so the same areas give the
        // same weighted draw. An empty list of areas in the configuration selects them all.
        std::vector<const SArea*> apoAreas;
        for (const SArea& roArea : m_roRef.m_aoAreas)
            if (m_roConfig.m_aiYoungAreas.empty() ||
                std::find(m_roConfig.m_aiYoungAreas.begin(), m_roConfig.m_aiYoungAreas.end(), roArea.m_iKey) !=
                    m_roConfig.m_aiYoungAreas.end())
                apoAreas.push_back(&roArea);
        return apoAreas;
    }
    int m_fn_iDrawCountry(CRandom& _roRandom) const;
    void m_fn_vDrawName(CRandom& _roRandom, int _iCountry, std::string* _pstrFirst, std::string* _pstrLast) const;
    void m_fn_vDrawRiderName(CRandom& _roRandom, SRider& _roRider);
    void m_fn_vPlanTeams();
    bool m_fn_bPlanRiders(std::string* _pstrError);
    void m_fn_vDrawRider(SRider& _roRider, const STeam& _roTeam);
    void m_fn_vDrawClimate(SRider& _roRider, const SArea& _roArea);

    void m_fn_vWriteRiders(DBS_CDatabaseData& _roDatabase, GM2_CGameManager_Common& _roCommon);
    void m_fn_vWriteStaff(DBS_CDatabaseData& _roDatabase, GM2_CGameManager_Common& _roCommon);
    void m_fn_vWriteContracts(DBS_CDatabaseData& _roDatabase, GM2_CGameManager_Common& _roCommon,
                              GM2_CGameManager_CommonValues& _roValues);
    void m_fn_vWriteTeams(DBS_CDatabaseData& _roDatabase);
    void m_fn_vWritePreviousRanks(DBS_CDatabaseData& _roDatabase);
    void m_fn_vWriteManagers(DBS_CDatabaseData& _roDatabase, GM2_CGameManager_Common& _roCommon);
    void m_fn_vWriteSponsors(DBS_CDatabaseData& _roDatabase);
    void m_fn_vWriteObjectives(DBS_CDatabaseData& _roDatabase);
    void m_fn_vWriteSoundNames(DBS_CDatabaseData& _roDatabase);

    // A key without a team throws. The reference is good only until m_aoTeams grows or is sorted.
    STeam& m_fn_roTeam(int _iKey) { return m_aoTeams[m_oTeamIndex.at(_iKey)]; }

    const Vzw_SConfig& m_roConfig;
    const SReference& m_roRef;
    CRandomUnique m_oTeamRandom;
    CRandomUnique m_oCyclistRandom;
    // The riders' full names drawn so far, first and last name joined by a tab.
    std::set<std::string> m_setstrRiderNames;
    CRandomUnique m_oContractRandom;
    CRandomUnique m_oStaffRandom;
    CRandomUnique m_oManagerRandom;
    CRandomUnique m_oSponsorRandom;
    CRandomUnique m_oObjectiveRandom;

    // Teams by key; riders by key.
    std::vector<STeam> m_aoTeams;
    // Positions in m_aoTeams. Sorting the teams makes it stale, so it is filled after the sort in
    // m_fn_bPlan and rebuilt after the one that ends m_fn_bPlanRiders.
    std::map<int, std::size_t> m_oTeamIndex;
    // In the order of the slots while being drawn, by key from the sort in m_fn_bPlanRiders on.
    std::vector<SRider> m_aoRiders;
    // The last licence number before the teams' own; set in m_fn_bWrite and needed by
    // m_fn_vWriteTeams.
    int m_iFirstTeamLicence = 0;
};

// The countries a rider could come from under this configuration, whether or not one is drawn. The
// check and the team plan both reserve national team keys from this set, so the keys of the real
// teams do not depend on which countries the riders turn out to have. Areas count only when young
// riders are possible.
std::set<int> CWorld::m_fn_oPossibleCountries() const
{
    std::set<int> oCountries;
    for (const Vzw_SCountryWeight& roWeight : m_roConfig.m_aoCountries)
        oCountries.insert(roWeight.m_iCountry);
    oCountries.insert(m_roConfig.m_aiChampionshipCountries.begin(), m_roConfig.m_aiChampionshipCountries.end());
    if (m_roConfig.m_oYoungRiders.m_iMax > 0)
        for (const SArea* poArea : m_fn_apoYoungAreas())
            oCountries.insert(poArea->m_aiCountries.begin(), poArea->m_aiCountries.end());
    return oCountries;
}

// Works with the ends of the configured ranges instead of drawn counts: maxima where something
// could run out, such as keys and teams, and minima where something must be held, such as the
// fixed riders. A configuration thus passes or fails whatever the seed. The first broken rule is
// the one reported.
bool CWorld::m_fn_bCheck(std::string* _pstrError) const
{
    const Vzw_SConfig& c = m_roConfig;
    auto fnFail = [_pstrError](const std::string& _strReason) {
        *_pstrError = _strReason;
        return false;
    };
    const std::pair<const char*, Vzw_SRange> aoRanges[] = {
        {"teams_10", c.m_oTeams10},           {"team_size_10", c.m_oTeamSize10}, {"teams_11", c.m_oTeams11},
        {"team_size_11", c.m_oTeamSize11},    {"teamless_riders", c.m_oTeamlessRiders},
        {"young_riders", c.m_oYoungRiders},   {"staff_pool", c.m_oStaffPool},    {"free_managers", c.m_oFreeManagers},
        {"sponsors", c.m_oSponsors},
    };
    // A range of 0 to 0 passes and leaves that kind out of the world. The kinds that cannot be
    // left out are tested next.
    for (const auto& [szName, oRange] : aoRanges)
        if (oRange.m_iMin < 0 || oRange.m_iMax < oRange.m_iMin)
            return fnFail(std::string(szName) + ": the range " + std::to_string(oRange.m_iMin) + " to " +
                          std::to_string(oRange.m_iMax) + " is empty or negative");
    // The last real team planned is the fixed one and must fall into the second division, which
    // needs at least one team there in any draw.
    if (c.m_oTeams11.m_iMin < 1 || c.m_oTeamSize10.m_iMin < 1 || c.m_oTeamSize11.m_iMin < 1)
        return fnFail("the world needs a second-division team (the fixed team) and riders in every team");
    if (c.m_iYear < 1971 || c.m_iYear > 2035)
        return fnFail("the year " + std::to_string(c.m_iYear) + " is outside the dates the game can hold");

    // Teams: the real ones, the two pseudo teams and one national team per country that may
    // have riders.
    const std::set<int> oCountries = m_fn_oPossibleCountries();
    // The 2 stands for the teamless riders' team and the young free riders' team. Possible
    // countries are counted in full, though a country without a rider gets no national team in the
    // end.
    const int iMaxTeams = c.m_oTeams10.m_iMax + c.m_oTeams11.m_iMax + 2 + static_cast<int>(oCountries.size());
    if (iMaxTeams > g_iMaxTeams)
        return fnFail("the world could hold " + std::to_string(iMaxTeams) + " teams, more than " + std::to_string(g_iMaxTeams));
    if (c.m_iFixedTeam < 1 || c.m_iFixedTeam == DYN_team_LOOSER_TEAM || c.m_iFixedTeam == DYN_team_YOUNG_FREE_RIDERS)
        return fnFail("the fixed team key " + std::to_string(c.m_iFixedTeam) + " is not a key of its own");
    // The set finds clashes by itself, since inserting a key that is there already fails. With a
    // base of 0, for example, country 30 would take the key of the default fixed team.
    std::set<int> oTeamKeys = {c.m_iFixedTeam, DYN_team_LOOSER_TEAM, DYN_team_YOUNG_FREE_RIDERS};
    for (int iCountry : oCountries)
        if (!oTeamKeys.insert(c.m_iNationalTeamKeyBase + iCountry).second || c.m_iNationalTeamKeyBase + iCountry < 1)
            return fnFail("the national team of country " + std::to_string(iCountry) + " would have the key " +
                          std::to_string(c.m_iNationalTeamKeyBase + iCountry) + ", which is not free");
    // The real teams take the free keys from 1 on.
    int iKey = 0;
    // Starts at 1 because the last real team takes the fixed key instead of a free one: at most
    // three real teams use two free keys. The search must step over the same reserved keys as the
    // one in m_fn_vPlanTeams, or the largest key worked out here would be wrong.
    for (int i = 1; i < c.m_oTeams10.m_iMax + c.m_oTeams11.m_iMax; ++i)
        do
            ++iKey;
        while (oTeamKeys.count(iKey) != 0);
    // The largest reserved key is at the end of the ordered set; a national team usually has it,
    // but many real teams can pass it.
    const int iLargestKey = std::max(iKey, *oTeamKeys.rbegin());
    if (iLargestKey >= g_iTeamKeyLimit)
        return fnFail("the team key " + std::to_string(iLargestKey) + " would be " + std::to_string(g_iTeamKeyLimit) +
                      " or more");

    // Countries and their names.
    for (int iCountry : oCountries)
        if (m_roRef.m_oCountries.count(iCountry) == 0)
            return fnFail("country " + std::to_string(iCountry) + " is not in the reference tables");
    for (int iCountry : c.m_aiTeamCountries)
        if (m_roRef.m_oCountries.count(iCountry) == 0)
            return fnFail("team country " + std::to_string(iCountry) + " is not in the reference tables");
    // Team countries need names too: the staff and the managers of a team are named after its
    // country, even if no rider comes from there.
    std::set<int> oNamed = oCountries;
    oNamed.insert(c.m_aiTeamCountries.begin(), c.m_aiTeamCountries.end());
    for (int iCountry : oNamed)
        if (!m_fn_bHasNames(iCountry))
            return fnFail("country " + std::to_string(iCountry) + " has no first names or no last names");
    if (c.m_aoCountries.empty() || c.m_aiTeamCountries.empty())
        return fnFail("the riders and the teams need countries");
    if (m_roRef.m_oTypeRanges.size() < std::size(g_aiTypeShares))
        return fnFail("the reference tables lack rider types");

    // Riders and their keys.
    const int iMaxRiders = c.m_oTeams10.m_iMax * c.m_oTeamSize10.m_iMax + c.m_oTeams11.m_iMax * c.m_oTeamSize11.m_iMax +
                           c.m_oTeamlessRiders.m_iMax + c.m_oYoungRiders.m_iMax;
    // Each rider needs a key of his own from 1 to the maximum. Because the largest possible world
    // fits, the list of free keys in m_fn_bPlanRiders cannot run out.
    if (c.m_iRiderKeyMax < 1 || iMaxRiders > c.m_iRiderKeyMax)
        return fnFail("the world could hold " + std::to_string(iMaxRiders) + " riders, more than the " +
                      std::to_string(std::max(0, c.m_iRiderKeyMax)) + " keys of their range");
    std::set<int> oFixed;
    for (int iRider : c.m_aiFixedRiders)
        if (iRider < 1 || iRider > c.m_iRiderKeyMax || !oFixed.insert(iRider).second)
            return fnFail("the fixed rider " + std::to_string(iRider) + " is outside the key range or given twice");
    // Compared with the smallest first division that can be drawn, as the fixed riders are placed
    // in its slots and two of them must not meet in one.
    if (static_cast<int>(oFixed.size()) > c.m_oTeams10.m_iMin * c.m_oTeamSize10.m_iMin)
        return fnFail("the fixed riders are more than the first division's riders");
    // Riders outside the young free riders in the smallest world. The championship countries are
    // served from these, so the need is measured against the minimum.
    const int iMinOwnRiders =
        c.m_oTeams10.m_iMin * c.m_oTeamSize10.m_iMin + c.m_oTeams11.m_iMin * c.m_oTeamSize11.m_iMin + c.m_oTeamlessRiders.m_iMin;
    // A country listed twice counts twice, here as in m_fn_bPlanRiders.
    const int iChampionshipRiders = static_cast<int>(c.m_aiChampionshipCountries.size()) * c.m_iChampionshipRiders;
    if (iChampionshipRiders > iMinOwnRiders)
        return fnFail("the championship countries need " + std::to_string(iChampionshipRiders) + " riders, more than the " +
                      std::to_string(iMinOwnRiders) + " the teams may hold");
    for (int iArea : c.m_aiYoungAreas)
        if (std::none_of(m_roRef.m_aoAreas.begin(), m_roRef.m_aoAreas.end(),
                         [iArea](const SArea& _roArea) { return _roArea.m_iKey == iArea; }))
            return fnFail("new-rider area " + std::to_string(iArea) + " is not in the reference tables");
    // A young rider's country is drawn from his area, so an area that can be chosen needs at least
    // one.
    if (c.m_oYoungRiders.m_iMax > 0)
        for (const SArea* poArea : m_fn_apoYoungAreas())
            if (poArea->m_aiCountries.empty())
                return fnFail("new-rider area " + std::to_string(poArea->m_iKey) + " has no country");
    if (c.m_oYoungRiders.m_iMax > 0 && m_fn_apoYoungAreas().empty())
        return fnFail("young riders need the new-rider areas");
    return true;
}

// The weights are copied in the order of m_aoCountries, so the drawn index is valid for both
// lists. It takes one draw from the generator passed in, which lets staff, managers, sponsors and
// riders use it without touching each other's draws.
int CWorld::m_fn_iDrawCountry(CRandom& _roRandom) const
{
    std::vector<int> aiWeights;
    for (const Vzw_SCountryWeight& roWeight : m_roConfig.m_aoCountries)
        aiWeights.push_back(roWeight.m_iWeight);
    return m_roConfig.m_aoCountries[fnDrawWeighted(_roRandom, aiWeights)].m_iCountry;
}

// Names of staff and managers, which may repeat. The country must have both kinds of names;
// m_fn_bCheck has made sure of that for the countries that can reach this point.
void CWorld::m_fn_vDrawName(CRandom& _roRandom, int _iCountry, std::string* _pstrFirst, std::string* _pstrLast) const
{
    const SNames& roNames = m_roRef.m_oNames.at(_iCountry);
    *_pstrFirst = roNames.m_astrFirst[fnDraw(_roRandom, 0, static_cast<int>(roNames.m_astrFirst.size()) - 1)];
    *_pstrLast = roNames.m_astrLast[fnDraw(_roRandom, 0, static_cast<int>(roNames.m_astrLast.size()) - 1)];
}

// A rider's name that no rider drawn before holds: when the drawn pair is taken, the next last
// names of the country are tried, then the next first names with each of them, without a
// further draw (the draws after it stay as they were).
void CWorld::m_fn_vDrawRiderName(CRandom& _roRandom, SRider& _roRider)
{
    // With three first and two last names and the drawn pair (2, 1), the pairs are tried in the
    // order (2, 1), (2, 0), (0, 1), (0, 0), (1, 1), (1, 0). The steps wrap around with the
    // remainder, so each pair of the country comes up once.
    const SNames& roNames = m_roRef.m_oNames.at(_roRider.m_iCountry);
    const int iNumFirst = static_cast<int>(roNames.m_astrFirst.size());
    const int iNumLast = static_cast<int>(roNames.m_astrLast.size());
    const int iFirst = fnDraw(_roRandom, 0, iNumFirst - 1);
    const int iLast = fnDraw(_roRandom, 0, iNumLast - 1);
    for (int iFirstStep = 0; iFirstStep < iNumFirst; ++iFirstStep)
        for (int iLastStep = 0; iLastStep < iNumLast; ++iLastStep)
        {
            const std::string& roFirst = roNames.m_astrFirst[static_cast<std::size_t>((iFirst + iFirstStep) % iNumFirst)];
            const std::string& roLast = roNames.m_astrLast[static_cast<std::size_t>((iLast + iLastStep) % iNumLast)];
            // Inserting is test and reservation in one: it fails when the name is taken. The tab
            // keeps two different pairs apart that would read the same when joined directly.
            if (m_setstrRiderNames.insert(roFirst + '\t' + roLast).second)
            {
                _roRider.m_strFirstName = roFirst;
                _roRider.m_strLastName = roLast;
                return;
            }
        }
    // Every pair of the country's names is taken: the drawn one is shared.
    _roRider.m_strFirstName = roNames.m_astrFirst[static_cast<std::size_t>(iFirst)];
    _roRider.m_strLastName = roNames.m_astrLast[static_cast<std::size_t>(iLast)];
}

// Plans the real teams and the two pseudo teams; national teams follow once the riders' countries
// are known. The draws come from one generator in a fixed order, so an added or removed draw
// changes what comes after it for the same seed.
void CWorld::m_fn_vPlanTeams()
{
    const Vzw_SConfig& c = m_roConfig;
    CRandom& r = m_oTeamRandom;
    const int iNum10 = fnDraw(r, c.m_oTeams10.m_iMin, c.m_oTeams10.m_iMax);
    const int iNum11 = fnDraw(r, c.m_oTeams11.m_iMin, c.m_oTeams11.m_iMax);
    // The same reserved keys as in m_fn_bCheck, built before the first key is handed out.
    std::set<int> oTaken = {c.m_iFixedTeam, DYN_team_LOOSER_TEAM, DYN_team_YOUNG_FREE_RIDERS};
    for (int iCountry : m_fn_oPossibleCountries())
        oTaken.insert(c.m_iNationalTeamKeyBase + iCountry);
    std::vector<std::string> astrBrands(std::begin(g_aszTeamBrands), std::end(g_aszTeamBrands));
    fnShuffle(r, astrBrands);
    // How many teams have each second word so far.
    std::vector<int> aiSecondUses(std::size(g_aszTeamSecondBrands), 0);
    int iKey = 0;
    for (int i = 0; i < iNum10 + iNum11; ++i)
    {
        STeam oTeam;
        const bool bFirst = i < iNum10;
        oTeam.m_iDivision = bFirst ? g_iDivision10 : g_iDivision11;
        // The last team of the loop takes the fixed key. The second division comes last and has at
        // least one team, so the fixed team is in it.
        if (i == iNum10 + iNum11 - 1)
            oTeam.m_iKey = c.m_iFixedTeam;
        else
        {
            do
                ++iKey;
            while (oTaken.count(iKey) != 0);
            oTeam.m_iKey = iKey;
        }
        const Vzw_SRange& roSize = bFirst ? c.m_oTeamSize10 : c.m_oTeamSize11;
        oTeam.m_iSize = fnDraw(r, roSize.m_iMin, roSize.m_iMax);
        oTeam.m_iCountry = c.m_aiTeamCountries[fnDraw(r, 0, static_cast<int>(c.m_aiTeamCountries.size()) - 1)];
        // The shuffled brands are dealt out in turn. After the 40 brands are used up the names
        // start again with a number: team index 40 gives 40 / 40 + 1, so the first brand returns
        // with a 2.
        std::string strBrand = astrBrands[i % astrBrands.size()];
        if (i >= static_cast<int>(astrBrands.size()))
            strBrand += " " + std::to_string(i / astrBrands.size() + 1);
        // Takes the drawn word or the next one in the list that fewer than two teams have,
        // wrapping at the end: a full word 23 leads to word 0. With all words full the loop runs
        // out and leaves the word just before the drawn one. One draw is made in each case.
        const int iNumSecond = static_cast<int>(std::size(g_aszTeamSecondBrands));
        const int iDrawn = fnDraw(r, 0, iNumSecond - 1);
        int iSecond = iDrawn;
        for (int iStep = 0; iStep < iNumSecond; ++iStep)
        {
            iSecond = (iDrawn + iStep) % iNumSecond;
            if (aiSecondUses[static_cast<std::size_t>(iSecond)] < g_iMostTeamsOfASecondBrand)
                break;
        }
        ++aiSecondUses[static_cast<std::size_t>(iSecond)];
        const std::string strSecond = g_aszTeamSecondBrands[iSecond];
        oTeam.m_strName = strBrand + " " + strSecond;
        oTeam.m_strShortName = strBrand;
        // Three capital letters and the key, such as ARV5 for Arvella with key 5. The key keeps
        // codes apart when two brands begin alike.
        oTeam.m_strCode = fnUpper(strBrand.substr(0, 3)) + std::to_string(oTeam.m_iKey);
        // The orientations are of the rider types the transfer market ranks riders by. The
        // shuffle still runs over every type so that the draws after it stay the same.
        std::vector<int> aiTypes = {1, 2, 3, 4, 5, 6, 7};
        fnShuffle(r, aiTypes);
        // Four types remain in shuffled order and the first three become the orientations, so they
        // differ from each other and one ranked type is left out. The list of ranked types must
        // keep at least three entries.
        std::erase_if(aiTypes, [](int _iType) {
            return std::find(std::begin(g_aiRankedTypes), std::end(g_aiRankedTypes), _iType) ==
                   std::end(g_aiRankedTypes);
        });
        oTeam.m_aiOrientations = {aiTypes[0], aiTypes[1], aiTypes[2]};
        m_aoTeams.push_back(oTeam);
    }
    // Pseudo teams have no country, division or orientations. Their sizes are drawn after the real
    // teams, so a change to these two ranges leaves the real teams as they were.
    STeam oTeamless;
    oTeamless.m_iKey = DYN_team_LOOSER_TEAM;
    oTeamless.m_eKind = eTeam_Teamless;
    oTeamless.m_iSize = fnDraw(r, c.m_oTeamlessRiders.m_iMin, c.m_oTeamlessRiders.m_iMax);
    oTeamless.m_strName = "Free riders";
    oTeamless.m_strShortName = "Free";
    oTeamless.m_strCode = "FREE";
    m_aoTeams.push_back(oTeamless);
    STeam oYoung;
    oYoung.m_iKey = DYN_team_YOUNG_FREE_RIDERS;
    oYoung.m_eKind = eTeam_Young;
    oYoung.m_iSize = fnDraw(r, c.m_oYoungRiders.m_iMin, c.m_oYoungRiders.m_iMax);
    oYoung.m_strName = "Young free riders";
    oYoung.m_strShortName = "Young";
    oYoung.m_strCode = "YOUNG";
    m_aoTeams.push_back(oYoung);
}

// Draws what a young rider likes and hates of temperature and weather from the climate shares of
// his area. The area gives a category, the category decides the liked temperatures and the odds of
// the other three lists.
void CWorld::m_fn_vDrawClimate(SRider& _roRider, const SArea& _roArea)
{
    CRandom& r = m_oCyclistRandom;
    // A first draw above 0.4 ends it here and leaves the four lists empty, so the larger part of
    // the young riders has no preference.
    if (r.m_fn_fGetFloat() > 0.4f)
        return;
    // Adds the shares up until they pass the draw. With shares of 0.2 and 0.3 a draw of 0.4 passes
    // at 0.5 and gives category 2. If the six shares do not reach the draw, category 7 stays.
    const float fDraw = r.m_fn_fGetFloat();
    float fSum = 0.0f;
    int iCategory = 7;
    for (int k = 0; k < 6; ++k)
    {
        fSum += _roArea.m_afClimate[k];
        if (fSum > fDraw)
        {
            iCategory = k + 1;
            break;
        }
    }
    auto& raaiClimate = _roRider.m_aaiClimate;
    // Neighbouring values that fall as the category rises: category 1 likes 6 and 7, category 6
    // likes 1 and 2. Category 7 has no liked temperature.
    if (iCategory <= 6)
        raaiClimate[0] = {7 - iCategory, 8 - iCategory};
    // Decides whether the rider has a liked weather at all: below 0.7 in the categories 1 to 6,
    // below 0.2 in category 7. The two draws after it are made even where the category ends up not
    // using them.
    const float fWeather = r.m_fn_fGetFloat();
    const bool bWeather = iCategory <= 6 ? fWeather < 0.7f : fWeather < 0.2f;
    const float fE = r.m_fn_fGetFloat();
    const float fG = r.m_fn_fGetFloat();
    bool bMild = false;
    bool bHot = false;
    // Does nothing for a rider without a liked weather, so the branches below need not test for
    // it. Otherwise it sets both flags anew, including back to false; they decide at the end
    // whether a hated weather is drawn.
    auto fnLiked = [&](std::vector<int> _aiWeathers, bool _bMild = false, bool _bHot = false) {
        if (!bWeather)
            return;
        raaiClimate[2] = std::move(_aiWeathers);
        bMild = _bMild;
        bHot = _bHot;
    };
    switch (iCategory)
    {
    case 1:
        // The flag is set here outside fnLiked, so a rider of category 1 without a liked weather
        // can still get a hated one if his draw was 0.2 or more.
        raaiClimate[1] = fE < 0.2f ? std::vector<int>{2, 3} : std::vector<int>{1, 2};
        bMild = fE >= 0.2f;
        if (fG < 0.2f)
            fnLiked({1, 2}, true);
        else
            fnLiked({1}, bMild, true);
        break;
    case 2:
        // Hated temperatures and liked weather use separate draws, so one does not follow from the
        // other.
        raaiClimate[1] = fE < 0.5f ? std::vector<int>{2, 3} : std::vector<int>{1, 2};
        if (fG < 0.1f)
            fnLiked({2, 3});
        else if (fG < 0.5f)
            fnLiked({1, 2}, true);
        else
            fnLiked({1}, false, true);
        break;
    // The two categories share their branches. The shift of 0.1 widens the first weather step for
    // category 4 and moves the later ones along: a draw of 0.3 gives weather 4 alone in category
    // 3, but 4 and 5 in category 4.
    case 3:
    case 4:
    {
        const float fShift = iCategory == 3 ? 0.0f : 0.1f;
        // Three outcomes: below the first bound 6 and 7 are hated, from there to 0.5 the values 1
        // and 2, and from 0.5 on no temperature.
        if (fE < (iCategory == 3 ? 0.2f : 0.3f))
            raaiClimate[1] = {6, 7};
        else if (fE < 0.5f)
            raaiClimate[1] = {1, 2};
        if (fG < 0.25f + fShift)
            fnLiked({4, 5});
        else if (fG < 0.35f + fShift)
            fnLiked({4});
        else if (fG < 0.45f + fShift)
            fnLiked({3, 4});
        else if (fG < 0.55f + fShift)
            fnLiked({2, 3});
        else if (fG < 0.65f + fShift)
            fnLiked({1, 2}, true);
        else
            fnLiked({1}, false, true);
        break;
    }
    case 5:
        raaiClimate[1] = fE < 0.5f ? std::vector<int>{6, 7} : std::vector<int>{5, 6};
        fnLiked(fG < 0.5f ? std::vector<int>{4, 5} : fG < 0.9f ? std::vector<int>{4} : std::vector<int>{3, 4});
        break;
    case 6:
        raaiClimate[1] = fE < 0.8f ? std::vector<int>{6, 7} : std::vector<int>{5, 6};
        fnLiked(fG < 0.8f ? std::vector<int>{4, 5} : std::vector<int>{4});
        break;
    default:
        if (fG < 0.2f)
            fnLiked({4, 5});
        else if (fG < 0.4f)
            fnLiked({4});
        else if (fG < 0.5f)
            fnLiked({3, 4});
        else if (fG < 0.6f)
            fnLiked({2, 3});
        else if (fG < 0.8f)
            fnLiked({1, 2}, true);
        else
            fnLiked({1}, false, true);
        break;
    }
    // Without a category and without a liked weather the flags are both false, so this case has
    // its own chance of a hated weather. The return keeps it apart from the draw below.
    if (iCategory == 7 && !bWeather)
    {
        if (r.m_fn_fGetFloat() < 0.3f)
            raaiClimate[3] = {4, 5};
        return;
    }
    // The mild flag is looked at first, so it decides when both are set. A draw of 0.2 gives
    // weather 5 alone for mild, since it is below 0.3, but 4 and 5 for hot alone, since it is not
    // below 0.1. From 0.7 or 0.5 on nothing is hated.
    if (bMild || bHot)
    {
        const float fY = r.m_fn_fGetFloat();
        if (fY < (bMild ? 0.3f : 0.1f))
            raaiClimate[3] = {5};
        else if (fY < (bMild ? 0.7f : 0.5f))
            raaiClimate[3] = {4, 5};
    }
}

// Fills in a rider whose type is set, and whose country is set unless he is a young free rider.
// The steps depend on each other: the area gives the country, the country the name, and potential
// and age the characteristics. For the same seed a new draw in the middle changes the rest of this
// rider and the riders after him.
void CWorld::m_fn_vDrawRider(SRider& _roRider, const STeam& _roTeam)
{
    CRandom& r = m_oCyclistRandom;
    const bool bYoung = _roTeam.m_eKind == eTeam_Young;
    const SArea* poArea = nullptr;
    if (bYoung)
    {
        // The weights are in the order of the area pointers. m_fn_bCheck has refused a world with
        // young riders but no area, and areas without a country.
        const std::vector<const SArea*> apoAreas = m_fn_apoYoungAreas();
        std::vector<int> aiWeights;
        for (const SArea* poYoungArea : apoAreas)
            aiWeights.push_back(poYoungArea->m_iWeight);
        poArea = apoAreas[fnDrawWeighted(r, aiWeights)];
        _roRider.m_iArea = poArea->m_iKey;
        _roRider.m_iCountry = poArea->m_aiCountries[fnDraw(r, 0, static_cast<int>(poArea->m_aiCountries.size()) - 1)];
    }
    if (bYoung)
    {
        // The eighth weight is what the seven shares leave of 100: shares that sum to 95 give
        // class 8 the weight 5. Shares above 100 would make it negative, hence the 0. The drawn
        // index plus one is the class.
        std::vector<int> aiPotential(poArea->m_aiPotential.begin(), poArea->m_aiPotential.end());
        int iRest = 100;
        for (int iShare : aiPotential)
            iRest -= iShare;
        aiPotential.push_back(std::max(0, iRest));
        _roRider.m_iPotential = fnDrawWeighted(r, aiPotential) + 1;
    }
    else
    {
        // The spans lead to constant tables of different teams' odds. The teamless are told by the
        // kind of team, because their division is 0.
        const std::span<const int> aiWeights = _roTeam.m_eKind == eTeam_Teamless ? std::span<const int>(g_aiPotentialTeamless)
                                               : _roTeam.m_iDivision == g_iDivision10 ? std::span<const int>(g_aiPotential10)
                                                                                      : std::span<const int>(g_aiPotential11);
        _roRider.m_iPotential = fnDrawWeighted(r, aiWeights) + 1;
    }

    // Birth and age: the young riders are 18 to 21, as the yearly generation makes them.
    _roRider.m_iBirthMonth = fnDraw(r, 1, 12);
    _roRider.m_iBirthDay = fnDraw(r, 1, fnDaysInMonth(_roRider.m_iBirthMonth));
    if (bYoung)
    {
        // Of the 101 possible values 71 give 18 years, 15 give 19, 10 give 20 and 5 give 21.
        const int iDraw = fnDraw(r, 0, 100);
        _roRider.m_iAge = iDraw <= 70 ? 18 : iDraw <= 85 ? 19 : iDraw <= 95 ? 20 : 21;
    }
    else
        _roRider.m_iAge = g_iFirstAge + fnDrawWeighted(r, g_aiAgeWeights);
    // The age is the one at the turn of the year, before the birthday of the season: a rider of 24
    // in the 2007 season was born in 1982 and becomes 25 during it. m_fn_vWriteRiders turns the
    // formula round to get the age back.
    _roRider.m_iBirthYear = m_roConfig.m_iYear - _roRider.m_iAge - 1;
    // Has to follow the country. Names are checked against those of the riders drawn before him,
    // so the order in which riders are drawn matters too.
    m_fn_vDrawRiderName(r, _roRider);

    // Characteristics: the young riders' ranges of the type, grown with age up to the peak and
    // by the potential, then kept below the potential's cap by the common services.
    const auto& raoRanges = m_roRef.m_oTypeRanges.at(_roRider.m_iType);
    // From 0 at 19 it rises evenly to 1 at 28, so 23 gives 4/9. After the peak it loses 0.04 a
    // year: 0.8 at 33 and 0.6 at 38, the oldest age drawn. The clamp covers the riders of 18, who
    // would come out below 0.
    const float fGrowth = _roRider.m_iAge <= g_iPeakAge
                              ? std::clamp((_roRider.m_iAge - g_iFirstAge) / float(g_iPeakAge - g_iFirstAge), 0.0f, 1.0f)
                              : std::max(0.6f, 1.0f - 0.04f * float(_roRider.m_iAge - g_iPeakAge));
    for (int c = 0; c < g_iNumCaracs; ++c)
    {
        // A uniform draw between the type's two bounds for this characteristic.
        const float fStart = raoRanges[c].first + r.m_fn_fGetFloat() * (raoRanges[c].second - raoRanges[c].first);
        // At the peak, potential 6 adds 9 and up to 3 more by chance. Young riders get no raise
        // and do not make the second draw.
        const float fRaise = bYoung ? 0.0f : fGrowth * (1.5f * float(_roRider.m_iPotential) + 3.0f * r.m_fn_fGetFloat());
        _roRider.m_afCaracs[c] = std::clamp(std::round(fStart + fRaise), 1.0f, float(g_iCapDefault));
    }
    // Lowest and highest height by rider type, in the order of the types 1 to 7; a climber, type
    // 2, is 160 to 177 tall. Whole numbers are drawn, both ends included.
    static constexpr float s_afHeights[][2] = {{172, 185}, {160, 177}, {180, 192}, {170, 192},
                                               {165, 185}, {180, 192}, {176, 192}};
    const int iType = std::clamp(_roRider.m_iType, 1, 7) - 1;
    _roRider.m_fHeight = float(fnDraw(r, int(s_afHeights[iType][0]), int(s_afHeights[iType][1])));
    _roRider.m_iDeclineAge = fnDraw(r, 28, 35);

    // The traits the random initialisation draws.
    const float fAmbition = r.m_fn_fGetFloat();
    _roRider.m_iAmbition = fAmbition < 0.1f ? 1 : fAmbition < 0.3f ? 2 : fAmbition < 0.7f ? 3 : fAmbition < 0.9f ? 4 : 5;
    for (int& riPress : _roRider.m_aiPress)
    {
        const float fDraw = r.m_fn_fGetFloat();
        riPress = fDraw < 0.2f ? 1 : fDraw < 0.8f ? 2 : 3;
    }
    const float fNationalism = r.m_fn_fGetFloat();
    _roRider.m_iNationalism = fNationalism < 0.2f ? 1 : fNationalism < 0.8f ? 2 : 3;
    // The area pointer is set for young riders only, so the call must stay behind this test.
    if (bYoung)
        m_fn_vDrawClimate(_roRider, *poArea);
    _roRider.m_aiCaps.fill(g_iCapDefault);
    // About a third of the young riders get one lowered cap. For a professional the first
    // condition is false, so no draw is made.
    if (bYoung && r.m_fn_fGetFloat() <= 0.33f)
    {
        const int iCapped = g_aiLowerableCaps[fnDraw(r, 0, static_cast<int>(std::size(g_aiLowerableCaps)) - 1)];
        int iDraw = fnDraw(r, 0, 99);
        int iSteps = 0;
        // Counts how many weights it takes to bring the draw below 0. A draw of 11 needs one step,
        // cap 84; 12 is at 0 after the first weight and needs two, cap 83; 99 needs all fifteen,
        // cap 70.
        while (iDraw >= 0 && iSteps < static_cast<int>(std::size(g_aiCapLoweringWeights)))
            iDraw -= g_aiCapLoweringWeights[iSteps++];
        // The cap list names columns, while the rider's caps go by position in the table of draws,
        // so the position is searched for.
        for (int c = 0; c < g_iNumCaracs; ++c)
            if (g_aoCaracDraws[c].m_iColumn == iCapped)
                _roRider.m_aiCaps[c] = g_iCapDefault - iSteps;
    }
    const int iGroup = m_roRef.m_oRaceFavouriteGroups.count(_roRider.m_iCountry) != 0
                           ? m_roRef.m_oRaceFavouriteGroups.at(_roRider.m_iCountry)
                           : 0;
    // Climbers, type 2, use the race lists of type 1. A rider whose group and type have no list
    // keeps no favourite races and takes no draw.
    const auto oLists = m_roRef.m_oRaceFavourites.find({iGroup, _roRider.m_iType == 2 ? 1 : _roRider.m_iType});
    if (oLists != m_roRef.m_oRaceFavourites.end() && !oLists->second.empty())
        _roRider.m_aiFavouriteRaces = oLists->second[fnDraw(r, 0, static_cast<int>(oLists->second.size()) - 1)];
}

// Deals countries, keys and types out to the rider slots first, then draws the riders one by one,
// sorts them by key and adds the national teams. Needs the teams in the order m_fn_bPlan has put
// them in, and the key index filled.
bool CWorld::m_fn_bPlanRiders(std::string* _pstrError)
{
    const Vzw_SConfig& c = m_roConfig;
    CRandom& r = m_oCyclistRandom;
    // The slots: the riders of each team, first division first, the pseudo teams last.
    std::vector<int> aiSlotTeams;
    // One entry with the team key per rider. Because the teams are sorted, the first-division
    // slots fill the front of the list, which the placing of the fixed riders relies on.
    for (const STeam& roTeam : m_aoTeams)
        for (int i = 0; i < roTeam.m_iSize; ++i)
            aiSlotTeams.push_back(roTeam.m_iKey);
    const int iNumRiders = static_cast<int>(aiSlotTeams.size());

    // Countries of the riders outside the young free riders: the championship countries'
    // riders first, then by weight, dealt out in a shuffled order.
    std::vector<int> aiCountries;
    // These come first so that they are certain to be in the list; the weighted draws below fill
    // up the rest.
    for (int iCountry : c.m_aiChampionshipCountries)
        aiCountries.insert(aiCountries.end(), c.m_iChampionshipRiders, iCountry);
    int iNumOwn = 0;
    for (int iTeam : aiSlotTeams)
        if (iTeam != DYN_team_YOUNG_FREE_RIDERS)
            ++iNumOwn;
    if (static_cast<int>(aiCountries.size()) > iNumOwn)
    {
        *_pstrError = "the championship countries need more riders than the teams drawn hold";
        return false;
    }
    while (static_cast<int>(aiCountries.size()) < iNumOwn)
        aiCountries.push_back(m_fn_iDrawCountry(r));
    // Without this the championship countries' riders would all sit in the first teams of the
    // list.
    fnShuffle(r, aiCountries);

    // Keys: the fixed riders spread over the first division, the others drawn over the range.
    std::set<int> oFixed(c.m_aiFixedRiders.begin(), c.m_aiFixedRiders.end());
    // The fixed keys are left out, so a drawn rider cannot get one. Shuffling the rest once gives
    // keys without repeats.
    std::vector<int> aiFree;
    for (int iKey = 1; iKey <= c.m_iRiderKeyMax; ++iKey)
        if (oFixed.count(iKey) == 0)
            aiFree.push_back(iKey);
    fnShuffle(r, aiFree);
    int iNum10 = 0;
    for (int iTeam : aiSlotTeams)
        if (m_fn_roTeam(iTeam).m_iDivision == g_iDivision10)
            ++iNum10;
    // 0 marks a slot without a key; real keys start at 1.
    std::vector<int> aiKeys(iNumRiders, 0);
    const int iNumFixed = static_cast<int>(c.m_aiFixedRiders.size());
    // Spaces the fixed riders evenly over the first division: with 280 slots and 4 fixed riders
    // they take the slots 0, 70, 140 and 210. The slots differ as long as there are no more fixed
    // riders than slots, which m_fn_bCheck demands.
    for (int i = 0; i < iNumFixed; ++i)
        aiKeys[i * iNum10 / iNumFixed] = c.m_aiFixedRiders[i];
    std::size_t uiFree = 0;
    for (int& riKey : aiKeys)
        if (riKey == 0)
            riKey = aiFree[uiFree++];

    // Rider types by their shares, dealt out in a shuffled order.
    std::vector<int> aiTypes(iNumRiders);
    int iShareSum = 0;
    for (int iShare : g_aiTypeShares)
        iShareSum += iShare;
    // Sets the number of riders of each type by share instead of by chance. Rider i stands at the
    // middle of his part of 0 to 1000: with four riders the points are 125, 375, 625 and 875,
    // which fall into the types 2, 4, 5 and 7. The point stays below the sum, so the inner loop
    // ends within the list.
    for (int i = 0; i < iNumRiders; ++i)
    {
        const int iAt = static_cast<int>((2LL * i + 1) * iShareSum / (2LL * iNumRiders));
        int iType = 0;
        for (int iBelow = g_aiTypeShares[0]; iBelow <= iAt; iBelow += g_aiTypeShares[++iType])
        {
        }
        aiTypes[i] = iType + 1;
    }
    fnShuffle(r, aiTypes);

    // Runs over the dealt countries separately from the slot number, since young free riders take
    // none and get theirs from their area.
    int iOwn = 0;
    for (int i = 0; i < iNumRiders; ++i)
    {
        SRider oRider;
        oRider.m_iKey = aiKeys[i];
        oRider.m_iType = aiTypes[i];
        oRider.m_iTeam = aiSlotTeams[i];
        if (oRider.m_iTeam != DYN_team_YOUNG_FREE_RIDERS)
            oRider.m_iCountry = aiCountries[iOwn++];
        m_fn_vDrawRider(oRider, m_fn_roTeam(oRider.m_iTeam));
        m_aoRiders.push_back(oRider);
    }
    // Writers go through the riders in key order from here on, and the positions stored in the
    // teams below refer to this order.
    std::sort(m_aoRiders.begin(), m_aoRiders.end(), [](const SRider& _roA, const SRider& _roB) { return _roA.m_iKey < _roB.m_iKey; });

    // One rider is born on 29 February: the first whose birth year has one.
    for (SRider& roRider : m_aoRiders)
        if (fnIsLeapYear(roRider.m_iBirthYear))
        {
            // Only day and month change; the year, and so the age, stays. If nobody was born in a
            // leap year, no rider gets this date.
            roRider.m_iBirthDay = 29;
            roRider.m_iBirthMonth = 2;
            break;
        }
    // Must come after the sort of the riders. Each team's list is in key order as a result, which
    // decides ties for the star rider and the turns of the trainers.
    for (std::size_t i = 0; i < m_aoRiders.size(); ++i)
        m_fn_roTeam(m_aoRiders[i].m_iTeam).m_aiRiders.push_back(static_cast<int>(i));

    // One national team for every country with riders.
    std::set<int> oCountries;
    // Taken from the riders themselves, so a country that was merely possible gets no national
    // team and its reserved key stays unused.
    for (const SRider& roRider : m_aoRiders)
        oCountries.insert(roRider.m_iCountry);
    for (int iCountry : oCountries)
    {
        STeam oNational;
        // Free for certain: m_fn_vPlanTeams kept the keys of the possible countries away from the
        // real teams.
        oNational.m_iKey = c.m_iNationalTeamKeyBase + iCountry;
        oNational.m_eKind = eTeam_National;
        oNational.m_iCountry = iCountry;
        const std::string strCode = fnUpper(m_roRef.m_oCountryCodes.at(iCountry));
        oNational.m_strName = "National team " + strCode;
        oNational.m_strShortName = strCode;
        oNational.m_strCode = "NAT" + strCode;
        m_aoTeams.push_back(oNational);
    }
    // The order by division has served for the slots; from now on teams are written by key. The
    // index must be rebuilt with it.
    std::sort(m_aoTeams.begin(), m_aoTeams.end(), [](const STeam& _roA, const STeam& _roB) { return _roA.m_iKey < _roB.m_iKey; });
    m_oTeamIndex.clear();
    for (std::size_t i = 0; i < m_aoTeams.size(); ++i)
        m_oTeamIndex[m_aoTeams[i].m_iKey] = i;
    return true;
}

bool CWorld::m_fn_bPlan(std::string* _pstrError)
{
    m_fn_vPlanTeams();
    // Pseudo teams rank at 100 plus their key and thus behind the divisions 10 and 11.
    // m_fn_bPlanRiders needs the first division in front.
    std::sort(m_aoTeams.begin(), m_aoTeams.end(), [](const STeam& _roA, const STeam& _roB) {
        // First division, second division, then the pseudo teams; by key within each.
        auto fnRank = [](const STeam& _roTeam) { return _roTeam.m_eKind == eTeam_Real ? _roTeam.m_iDivision : 100 + _roTeam.m_iKey; };
        return std::make_pair(fnRank(_roA), _roA.m_iKey) < std::make_pair(fnRank(_roB), _roB.m_iKey);
    });
    for (std::size_t i = 0; i < m_aoTeams.size(); ++i)
        m_oTeamIndex[m_aoTeams[i].m_iKey] = i;
    return m_fn_bPlanRiders(_pstrError);
}

// A rider's training form at the season's start, drawn from his key alone: the world's own
// draws, and so every other value of the world, stay as they were.
float fnStartForm(int _iRider)
{
    // Mixes the key with unsigned arithmetic, which wraps in a defined way, so a key gives the
    // same form on each platform and for each seed.
    std::uint32_t uiHash = static_cast<std::uint32_t>(_iRider) * 2654435761u;
    uiHash ^= uiHash >> 16;
    uiHash *= 0x45d9f3bu;
    uiHash ^= uiHash >> 16;
    // The remainder is 0 to 10000, the share 0 to 1 with both ends. A remainder of 5000 gives the
    // share 0.5 and the form 35.
    const float fShare = static_cast<float>(uiHash % 10001u) / 10000.0f;
    return g_fLowestStartForm + fShare * (g_fHighestStartForm - g_fLowestStartForm);
}

// Writes the riders and then brings those who are too strong under the limit of their potential.
// The services read the rider's row, so his characteristics have to be in the database before they
// are asked.
void CWorld::m_fn_vWriteRiders(DBS_CDatabaseData& _roDatabase, GM2_CGameManager_Common& _roCommon)
{
    const int iNational = m_roConfig.m_iNationalTeamKeyBase;
    for (SRider& roRider : m_aoRiders)
    {
        CRow oRow(_roDatabase, DYN_cyclist_IDcyclist, roRider.m_iKey);
        // Both form columns get the same value, as the hash gives the same result for a key. The
        // year column is the one in which the rider becomes 22, but not later than the season: in
        // 2007 a rider born in 1982 gets 2004, one born in 1988 gets 2007.
        oRow.s(DYN_cyclist_gene_sz_lastname, roRider.m_strLastName)
            .s(DYN_cyclist_gene_sz_firstname, roRider.m_strFirstName)
            .s(DYN_cyclist_gene_sz_shortname, roRider.m_strFirstName.substr(0, 1) + "." + roRider.m_strLastName)
            .i(DYN_cyclist_fkIDteam, roRider.m_iTeam)
            .i(DYN_cyclist_fkIDphoto, g_iDefaultPhoto)
            .i(DYN_cyclist_gene_i_birth_day, roRider.m_iBirthDay)
            .i(DYN_cyclist_gene_i_birth_month, roRider.m_iBirthMonth)
            .i(DYN_cyclist_gene_i_birth_year, roRider.m_iBirthYear)
            .i(DYN_cyclist_gene_i_potential, roRider.m_iPotential)
            .i(DYN_cyclist_fkIDcountry, roRider.m_iCountry)
            .i(DYN_cyclist_fkIDcyclist_state, g_iCyclistFit)
            .i(DYN_cyclist_fkIDstatut, g_iStatutDomestique)
            .i(DYN_cyclist_gene_i_nationalism, roRider.m_iNationalism)
            .i(DYN_cyclist_gene_i_ambition, roRider.m_iAmbition)
            .f(DYN_cyclist_gene_f_height, roRider.m_fHeight)
            .i(DYN_cyclist_gene_i_age, m_roConfig.m_iYear - roRider.m_iBirthYear - 1)
            .i(DYN_cyclist_gene_i_decline_age, roRider.m_iDeclineAge)
            .i(DYN_cyclist_gene_i_year, std::min(m_roConfig.m_iYear, roRider.m_iBirthYear + 22))
            .i(DYN_cyclist_prerace_i_cyclist, -1)
            .i(DYN_cyclist_fkIDstaff_trainer, roRider.m_iTrainer)
            .i(DYN_cyclist_fkIDnationalteam, iNational + roRider.m_iCountry)
            .f(DYN_cyclist_fitness_f_season_reserve, g_fSeasonReserve)
            .f(DYN_cyclist_fitness_f_forme, fnStartForm(roRider.m_iKey))
            .f(DYN_cyclist_fitness_f_forme_training, fnStartForm(roRider.m_iKey))
            .f(DYN_cyclist_fitness_f_forme_training_max, g_fFullTrainingFormMax)
            .f(DYN_cyclist_fitness_f_forme_race_max, g_fFreshRaceFormMax)
            .f(DYN_cyclist_fitness_f_training_percentage, g_fStartTrainingPercentage)
            .f(DYN_cyclist_gene_f_moral, g_fMoralStart)
            .f(DYN_cyclist_gene_f_moral_2, g_fMoralStart)
            .i(DYN_cyclist_fkIDtype_cyclist, roRider.m_iType)
            .i(DYN_cyclist_gene_i_race_level, g_iRaceLevelStart)
            .i(DYN_cyclist_gene_i_press_pro, roRider.m_aiPress[0])
            .i(DYN_cyclist_gene_i_press_social, roRider.m_aiPress[1])
            .i(DYN_cyclist_gene_i_press_media, roRider.m_aiPress[2])
            .i(DYN_cyclist_fkIDseason_quality_last_year, g_iSeasonQualityAverage)
            .i(DYN_cyclist_fkIDseason_quality, g_iSeasonQualityAverage)
            .l(DYN_cyclist_gene_li_favourite_races, roRider.m_aiFavouriteRaces)
            .l(DYN_cyclist_gene_li_temperature_liked, roRider.m_aaiClimate[0])
            .l(DYN_cyclist_gene_li_temperature_hated, roRider.m_aaiClimate[1])
            .l(DYN_cyclist_gene_li_weather_liked, roRider.m_aaiClimate[2])
            .l(DYN_cyclist_gene_li_weather_hated, roRider.m_aaiClimate[3]);
        // Professionals have no area, and their row is left without these columns.
        if (roRider.m_iArea != 0)
        {
            oRow.i(DYN_cyclist_fkIDnewrider_area, roRider.m_iArea);
            if (roRider.m_iArea == g_iRegionalArea)
                oRow.i(DYN_cyclist_gene_i_regional, 1);
        }
        for (int c = 0; c < g_iNumCaracs; ++c)
        {
            oRow.f(g_aoCaracDraws[c].m_iColumn, roRider.m_afCaracs[c]);
            oRow.i(g_aoCaracDraws[c].m_iColumn + g_iCapOffset, roRider.m_aiCaps[c]);
        }
        // A professional over his potential keeps his profile: every characteristic comes
        // closer to a floor, by the share that puts his total under the cap.
        const float fCap = _roCommon.m_fn_fGetCyclistPotential(roRider.m_iKey, &_roDatabase);
        const float fTotal = _roCommon.m_fn_fGetCyclistTotalCarac(roRider.m_iKey, &_roDatabase);
        // The total of a rider whose characteristics are at the floor; the factor 5 matches the
        // five characteristics that make up a total.
        const float fFloorTotal = g_fProfileFloor * 5.0f;
        // Leaves out the young riders and those already under the cap. The last two conditions
        // keep the divisor and the share above 0: the cap must be more than 201.
        if (roRider.m_iArea == 0 && fTotal >= fCap && fTotal > fFloorTotal && fCap > fFloorTotal + 1.0f)
        {
            // With a cap of 361 and a total of 400 the share is 160 / 200 = 0.8, so a
            // characteristic of 75 becomes 40 + 35 * 0.8 = 68. The 1 taken off aims below the cap,
            // as a total equal to the cap counts as reached.
            const float fShare = (fCap - 1.0f - fFloorTotal) / (fTotal - fFloorTotal);
            for (int c = 0; c < g_iNumCaracs; ++c)
            {
                float& rfCarac = roRider.m_afCaracs[c];
                // Characteristics at or under the floor stay. The others are rounded down, and
                // whatever is still over is left to the loop that follows.
                if (rfCarac > g_fProfileFloor)
                    rfCarac = std::floor(g_fProfileFloor + (rfCarac - g_fProfileFloor) * fShare);
                oRow.f(g_aoCaracDraws[c].m_iColumn, rfCarac);
            }
        }
        // Below the potential: the first of the characteristics in the lowering order that is
        // above 50 loses a point until the total is under the cap (five characteristics at
        // 50 are below every cap).
        while (_roCommon.m_fn_bIsPotentialReached(roRider.m_iKey, &_roDatabase) != 0)
        {
            // Starts from the front of the order on each pass, so endurance goes down until it is
            // no longer above 50 before resistance loses a point. The new value goes to the
            // database only; m_afCaracs keeps the earlier one.
            for (GM2_ECarac eCarac : g_aeLoweringOrder)
            {
                DBS_CAccessor oCarac(&_roDatabase, GM2_fnGetCaracColumn(eCarac));
                const float fValue = oCarac.fGet(EROW_Key, roRider.m_iKey);
                if (fValue > g_fLowerOnlyAbove)
                {
                    oCarac.fSet(EROW_Key, roRider.m_iKey, fValue - 1.0f);
                    break;
                }
            }
        }
    }
}

// Writes two trainers, a carer, a supervisor and one or two scouts for each real team, then the
// pool without a team. It also gives the riders their trainers, which m_fn_vWriteRiders puts in
// their rows, so it has to run first.
void CWorld::m_fn_vWriteStaff(DBS_CDatabaseData& _roDatabase, GM2_CGameManager_Common& _roCommon)
{
    CRandom& r = m_oStaffRandom;
    const int iYear = m_roConfig.m_iYear;
    int iKey = 0;
    // Writes one member and returns his key; keys count up from 1 in the order of the calls. The
    // draws inside are part of the staff's sequence, so the order of the calls decides who gets
    // which values.
    auto fnAdd = [&](int _iTeam, int _iRole, int _iCountry, float _fMinRating, float _fMaxRating, bool _bContract) {
        ++iKey;
        const float fRating = std::round(r.m_fn_fGetFloatRange(_fMinRating, _fMaxRating));
        // A whole-number division: ratings below 32 give fame 1, from 32 on 2, from 64 on 3 and
        // from 96 on 4.
        const int iFame = static_cast<int>(std::floor(fRating)) / 32 + 1;
        const bool bTrainer = _iRole == g_iRoleTrainer;
        // Rounded to steps of 50. A trainer rated 80 earns 1500 + 3200 = 4700; a carer rated 61
        // comes to 3025, which is 60.5 steps and becomes 3050.
        const float fWage = std::round((1500.0f + fRating * (bTrainer ? 40.0f : 25.0f)) / 50.0f) * 50.0f;
        std::string strFirst;
        std::string strLast;
        m_fn_vDrawName(r, _iCountry, &strFirst, &strLast);
        // Contracts end on 31 October of this season or one of the next two. Without a contract
        // the date is 0 and no draw is made.
        const int iEnd = _bContract ? _roCommon.m_fn_iMakeDate(31, 10, iYear + fnDraw(r, 0, 2)) : 0;
        // Capacity is the number of riders a trainer can take: 10 with fame 1, 16 with fame 4.
        // Other roles have 0.
        CRow(_roDatabase, DYN_staff_IDstaff, iKey)
            .i(DYN_staff_fkIDteam, _iTeam)
            .i(DYN_staff_fkIDstaff_role, _iRole)
            .i(DYN_staff_gene_i_fame, iFame)
            .i(DYN_staff_gene_i_speciality, fnDraw(r, 1, 5))
            .i(DYN_staff_gene_i_capacity, bTrainer ? 8 + 2 * iFame : 0)
            .i(DYN_staff_fkIDcountry, _iCountry)
            .s(DYN_staff_gene_sz_name, strFirst + " " + strLast)
            .f(DYN_staff_gene_f_rating, fRating)
            .f(DYN_staff_finan_f_initial_amount, fWage * 12.0f)
            .f(DYN_staff_finan_f_wage, fWage)
            .i(DYN_staff_finan_i_period_date_end, iEnd);
        return iKey;
    };
    for (STeam& roTeam : m_aoTeams)
    {
        if (roTeam.m_eKind != eTeam_Real)
            continue;
        const int iNumScouts = fnDraw(r, 1, 2);
        // Exactly two, as the assignment below alternates between the elements 0 and 1.
        for (int i = 0; i < 2; ++i)
            roTeam.m_aiTrainers.push_back(fnAdd(roTeam.m_iKey, g_iRoleTrainer, roTeam.m_iCountry, 30.0f, 98.0f, true));
        fnAdd(roTeam.m_iKey, g_iRoleCarer, roTeam.m_iCountry, 25.0f, 95.0f, true);
        fnAdd(roTeam.m_iKey, g_iRoleSupervisor, roTeam.m_iCountry, 25.0f, 95.0f, true);
        for (int i = 0; i < iNumScouts; ++i)
            fnAdd(roTeam.m_iKey, g_iRoleScout, roTeam.m_iCountry, 25.0f, 95.0f, true);
        // The riders, in key order, go to the trainers in turn while they have room.
        std::array<int, 2> aiAssigned{};
        DBS_CAccessor oCapacity(&_roDatabase, DYN_staff_gene_i_capacity);
        for (std::size_t i = 0; i < roTeam.m_aiRiders.size(); ++i)
        {
            // Riders at even places go to the first trainer, the others to the second. A rider
            // whose trainer is full is not passed on and keeps no trainer: 30 riders with
            // capacities of 10 and 14 leave 5 and 1 without one.
            const int iTrainer = roTeam.m_aiTrainers[i % 2];
            if (aiAssigned[i % 2] < oCapacity.iGet(EROW_Key, iTrainer))
            {
                m_aoRiders[roTeam.m_aiRiders[i]].m_iTrainer = iTrainer;
                ++aiAssigned[i % 2];
            }
        }
        // The numbers are known only after the riders are dealt out, when the trainers' rows
        // already exist, so they are set afterwards.
        for (int i = 0; i < 2; ++i)
            DBS_CAccessor(&_roDatabase, DYN_staff_gene_i_riders_assigned).iSet(EROW_Key, roTeam.m_aiTrainers[i], aiAssigned[i]);
    }
    const int iPool = fnDraw(r, m_roConfig.m_oStaffPool.m_iMin, m_roConfig.m_oStaffPool.m_iMax);
    // Repeated entries act as weights: of ten, four are trainers and two each are carers,
    // supervisors and scouts.
    static constexpr int s_aiPoolRoles[] = {g_iRoleTrainer, g_iRoleTrainer, g_iRoleTrainer, g_iRoleTrainer, g_iRoleCarer,
                                            g_iRoleCarer,   g_iRoleSupervisor, g_iRoleScout, g_iRoleScout, g_iRoleSupervisor};
    for (int i = 0; i < iPool; ++i)
    {
        const int iRole = s_aiPoolRoles[fnDraw(r, 0, static_cast<int>(std::size(s_aiPoolRoles)) - 1)];
        // The country comes from the riders' weighted list, which m_fn_bCheck has tested for
        // names. Pool members have lower ratings than team staff and no contract end.
        fnAdd(DYN_team_LOOSER_TEAM, iRole, m_fn_iDrawCountry(r), 15.0f, 80.0f, false);
    }
    // The two pseudo members: no trainer, and the carer of the riders without injury.
    for (int iPseudo : {DYN_staff_NO_TRAINER, g_iNoCarer})
        CRow(_roDatabase, DYN_staff_IDstaff, iPseudo).i(DYN_staff_fkIDteam, 0).i(DYN_staff_fkIDstaff_role, 0);
}

// Gives the riders of real teams their contracts; teamless and young riders get none. The salary
// comes from the rider's written row, so it must run after m_fn_vWriteRiders has settled the
// characteristics.
void CWorld::m_fn_vWriteContracts(DBS_CDatabaseData& _roDatabase, GM2_CGameManager_Common& _roCommon,
                                  GM2_CGameManager_CommonValues& _roValues)
{
    CRandom& r = m_oContractRandom;
    const int iYear = m_roConfig.m_iYear;
    const int iStart = _roCommon.m_fn_iMakeDate(1, 12, iYear - 1);
    int iKey = 0;
    for (SRider& roRider : m_aoRiders)
    {
        STeam& roTeam = m_fn_roTeam(roRider.m_iTeam);
        if (roTeam.m_eKind != eTeam_Real)
            continue;
        const float fSalary = _roValues.m_fn_fGetCyclistSalary(roRider.m_iKey);
        // Contract keys count up in rider order without gaps, as riders without a contract are
        // skipped before this.
        roRider.m_iContract = ++iKey;
        CRow(_roDatabase, DYN_contract_cyclist_IDcontract_cyclist, iKey)
            .i(DYN_contract_cyclist_fkIDcyclist, roRider.m_iKey)
            .i(DYN_contract_cyclist_fkIDteam, roTeam.m_iKey)
            .f(DYN_contract_cyclist_finan_f_salary_band, _roValues.m_fn_fGetCyclistSalaryBand(roRider.m_iKey))
            .f(DYN_contract_cyclist_finan_f_salary, fSalary)
            .i(DYN_contract_cyclist_gene_i_date_end, _roCommon.m_fn_iMakeDate(31, 10, iYear + fnDraw(r, 0, 2)))
            .i(DYN_contract_cyclist_gene_i_date_start, iStart)
            .i(DYN_contract_cyclist_gene_i_flag, 1);
        // The link is kept on both sides: the contract names the rider and the rider's row names
        // the contract.
        DBS_CAccessor(&_roDatabase, DYN_cyclist_fkIDcontract_cyclist).iSet(EROW_Key, roRider.m_iKey, iKey);
        // Salaries are monthly. m_fn_vWriteTeams works the budget out from this sum, so it has to
        // be complete before then.
        roTeam.m_fYearlyWages += 12.0f * fSalary;
    }
}

// Writes teams of all kinds, the money and roster columns for real teams only. It needs the wages
// from the contracts and the sponsor keys, so both must have been written.
void CWorld::m_fn_vWriteTeams(DBS_CDatabaseData& _roDatabase)
{
    CRandom& r = m_oTeamRandom;
    // Raised before use, so after a base of 300 the first team takes the licences 301, 302 and
    // 303. Running on across teams keeps the numbers unique.
    int iLicence = m_iFirstTeamLicence;
    int iEquipment = 0;
    for (std::size_t t = 0; t < m_aoTeams.size(); ++t)
    {
        STeam& roTeam = m_aoTeams[t];
        CRow oRow(_roDatabase, DYN_team_IDteam, roTeam.m_iKey);
        Vzw_fnWriteTeamEquipment(_roDatabase, oRow, static_cast<int>(t), &iEquipment);
        const std::string astrNames[] = {roTeam.m_strName, roTeam.m_strShortName, roTeam.m_strCode};
        const int aiNameColumns[] = {DYN_team_gene_sz_name, DYN_team_gene_sz_name_2, DYN_team_gene_sz_name_3};
        const int aiLicenceColumns[] = {DYN_team_fkIDlicence_1, DYN_team_fkIDlicence_2, DYN_team_fkIDlicence_3};
        // One licence for each of the three names. Licensed and unlicensed text are the same, so
        // the name shown does not depend on the flag.
        for (int k = 0; k < 3; ++k)
        {
            ++iLicence;
            CRow(_roDatabase, STA_licence_IDlicence, iLicence)
                .s(STA_licence_gene_sz_licensed, astrNames[k])
                .s(STA_licence_gene_sz_unlicensed, astrNames[k])
                .i(STA_licence_gene_i_licensed, 1);
            oRow.s(aiNameColumns[k], astrNames[k]).i(aiLicenceColumns[k], iLicence);
        }
        oRow.i(DYN_team_fkIDcountry, roTeam.m_iCountry)
            .i(DYN_team_fkIDteam_state, g_iStateActive)
            .i(DYN_team_gene_i_active, 1)
            .s(DYN_team_gene_sz_texture, roTeam.m_strCode)
            .i(DYN_team_prerace_i_team, -1)
            .i(DYN_team_gene_b_national, roTeam.m_eKind == eTeam_National ? 1 : 0);
        // Skipped teams take no budget draw, so the number of national teams does not affect the
        // budgets.
        if (roTeam.m_eKind != eTeam_Real)
            continue;
        // The budget follows the roster: the riders' yearly wages are 42 to 53 % of it.
        const float fShare = r.m_fn_fGetFloatRange(0.42f, 0.53f);
        // Wages of 4,700,000 and a share of 0.47 give 10,000,000. Rounded to full thousands.
        const float fBudget = std::round(roTeam.m_fYearlyWages / fShare / 1000.0f) * 1000.0f;
        roTeam.m_fBudget = fBudget;
        // The comparison is strict and the riders are in key order, so the lower key wins among
        // equal totals. The total is read from the database, where the services have computed it.
        int iStar = 0;
        float fBest = -1.0f;
        DBS_CAccessor oTotal(&_roDatabase, DYN_cyclist_gene_f_total_carac);
        for (int iRider : roTeam.m_aiRiders)
            if (oTotal.fGet(EROW_Key, m_aoRiders[iRider].m_iKey) > fBest)
            {
                fBest = oTotal.fGet(EROW_Key, m_aoRiders[iRider].m_iKey);
                iStar = m_aoRiders[iRider].m_iKey;
            }
        // Padded with 0 for the places without a sponsor. The copy leaves the team's own list as
        // it is.
        std::vector<int> aiSlots = roTeam.m_aiSponsors;
        aiSlots.resize(g_iMaxSponsorsPerTeam, 0);
        // The derived sums are cut down, not rounded: a budget of 9,870,000 gives a salary mass of
        // 410,000, from 411,250 a month, and 3,900,000 for buying riders, from 3,948,000. A new
        // team counts as having been in its present division the year before.
        oRow.i(DYN_team_fkIDdivision, roTeam.m_iDivision)
            .i(DYN_team_gene_i_division_previous, roTeam.m_iDivision)
            .f(DYN_team_finan_f_budget, fBudget)
            .f(DYN_team_gene_f_budget_copy_1, fBudget)
            .f(DYN_team_gene_f_budget_copy_2, fBudget)
            .f(DYN_team_finan_f_funds_season_start, fBudget)
            .f(DYN_team_finan_f_funds_month_start, fBudget)
            .i(DYN_team_fkIDsalary_scale, Vzw_fnGetBudgetClass(roTeam.m_iDivision, fBudget))
            .f(DYN_team_finan_f_salary_mass, std::trunc(fBudget / 12.0f * 0.5f / 10000.0f) * 10000.0f)
            .f(DYN_team_finan_f_to_buy_cyclists, std::trunc(fBudget * 0.4f / 100000.0f) * 100000.0f)
            .i(DYN_team_gene_i_team_state, 1)
            .i(DYN_team_fkIDcyclist_star, iStar)
            .i(DYN_team_gene_i_orientation_type_1, roTeam.m_aiOrientations[0])
            .i(DYN_team_gene_i_orientation_type_2, roTeam.m_aiOrientations[1])
            .i(DYN_team_gene_i_orientation_type_3, roTeam.m_aiOrientations[2])
            .i(DYN_team_fkIDsecondary_sponsor_1, aiSlots[0])
            .i(DYN_team_fkIDsecondary_sponsor_2, aiSlots[1])
            .i(DYN_team_fkIDsecondary_sponsor_3, aiSlots[2])
            .l(DYN_team_gene_li_favoured_countries, {roTeam.m_iCountry});
        // Ties the player's user to the team; m_fn_vWriteManagers writes the other side in the
        // user's row.
        if (roTeam.m_iKey == m_roConfig.m_iFixedTeam)
            oRow.i(DYN_team_fkIDuser, g_iPlayerKey).i(DYN_team_fkIDuser_duplicate, g_iPlayerKey);
    }
    // Has to wait until the loop is through, because the ranking compares the budgets of all real
    // teams.
    m_fn_vWritePreviousRanks(_roDatabase);
}

void CWorld::m_fn_vWritePreviousRanks(DBS_CDatabaseData& _roDatabase)
{
    // The season before, as the rules read it at the first inter-season and in the sponsors'
    // judgements: each division's teams ranked by their budget, the richest first (ties by key).
    std::map<int, std::vector<const STeam*>> mapapoByDivision;
    for (const STeam& roTeam : m_aoTeams)
        if (roTeam.m_eKind == eTeam_Real)
            mapapoByDivision[roTeam.m_iDivision].push_back(&roTeam);
    // Each division is ranked by itself, so both have a first place.
    for (auto& [iDivision, apoTeams] : mapapoByDivision)
    {
        std::stable_sort(apoTeams.begin(), apoTeams.end(), [](const STeam* _poA, const STeam* _poB) {
            // The key settles equal budgets, which makes the order complete and the same in each
            // run.
            return _poA->m_fBudget > _poB->m_fBudget || (_poA->m_fBudget == _poB->m_fBudget && _poA->m_iKey < _poB->m_iKey);
        });
        // Ranks start at 1. The UCI and the superprestige column get the same rank.
        for (std::size_t i = 0; i < apoTeams.size(); ++i)
            for (int iColumn : {DYN_team_rank_i_UCI_previous, DYN_team_rank_i_superprestige_previous})
                DBS_CAccessor(&_roDatabase, iColumn).iSet(EROW_Key, apoTeams[i]->m_iKey, static_cast<int>(i) + 1);
    }
}

// Writes one manager per real team, then the free ones, and the player's user. Manager keys follow
// the list of teams.
void CWorld::m_fn_vWriteManagers(DBS_CDatabaseData& _roDatabase, GM2_CGameManager_Common& _roCommon)
{
    CRandom& r = m_oManagerRandom;
    const int iYear = m_roConfig.m_iYear;
    // The player's team first, then the others by key.
    std::vector<const STeam*> apoTeams;
    // First place gives this team the manager key 1, which is g_iPlayerKey. The tests for the
    // player's key below and the user's row depend on it.
    apoTeams.push_back(&m_fn_roTeam(m_roConfig.m_iFixedTeam));
    for (const STeam& roTeam : m_aoTeams)
        if (roTeam.m_eKind == eTeam_Real && roTeam.m_iKey != m_roConfig.m_iFixedTeam)
            apoTeams.push_back(&roTeam);
    const int iNumFree = fnDraw(r, m_roConfig.m_oFreeManagers.m_iMin, m_roConfig.m_oFreeManagers.m_iMax);
    const int iNumManagers = static_cast<int>(apoTeams.size()) + iNumFree;
    for (int iKey = 1; iKey <= iNumManagers; ++iKey)
    {
        // Keys past the number of teams belong to free managers, who have no team and get no
        // contract.
        const STeam* poTeam = iKey <= static_cast<int>(apoTeams.size()) ? apoTeams[iKey - 1] : nullptr;
        std::string strFirst;
        std::string strLast;
        // A country is drawn for free managers only; the others take their team's, without a draw.
        m_fn_vDrawName(r, poTeam != nullptr ? poTeam->m_iCountry : m_fn_iDrawCountry(r), &strFirst, &strLast);
        CRow oRow(_roDatabase, DYN_manager_IDmanager, iKey);
        oRow.s(DYN_manager_gene_sz_text, strFirst + " " + strLast);
        // The player starts with 5 in all four characteristics; the others draw 2 to 9. The
        // player's values take no draws.
        for (int iColumn : {DYN_manager_gene_i_charac_0, DYN_manager_gene_i_charac_1, DYN_manager_gene_i_charac_2,
                            DYN_manager_gene_i_charac_3})
            oRow.i(iColumn, iKey == g_iPlayerKey ? 5 : fnDraw(r, 2, 9));
        oRow.i(DYN_manager_gene_i_level, iKey == g_iPlayerKey ? 1 : fnDraw(r, 1, 3))
            .i(DYN_manager_gene_i_proposed_objective_level, 2);
        if (iKey == g_iPlayerKey)
            oRow.i(DYN_manager_gene_i_decision_day, g_iDecisionDay);
        if (poTeam == nullptr)
            continue;
        oRow.i(DYN_manager_fkIDxchange_manager, iKey).f(DYN_manager_gene_f_sponsor_confidence, g_fSponsorConfidence);
        // The contract has the same key as its manager, which works because the managers with a
        // team have the first keys. It ends on 1 February two years after the season's year, so in
        // 2009 for 2007.
        CRow(_roDatabase, DYN_contract_manager_IDcontract_manager, iKey)
            .i(DYN_contract_manager_gene_i_season, iYear)
            .i(DYN_contract_manager_fkIDteam, poTeam->m_iKey)
            .i(DYN_contract_manager_gene_i_division, poTeam->m_iDivision)
            .i(DYN_contract_manager_fkIDmanager, iKey)
            .i(DYN_contract_manager_gene_i_date_end, _roCommon.m_fn_iMakeDate(1, 2, iYear + 2));
    }
    CRow(_roDatabase, GAM_user_ID, g_iPlayerKey)
        .s(GAM_user_game_sz_login, "Player")
        .i(GAM_user_game_i_active, 1)
        .i(GAM_user_fkIDteam, m_roConfig.m_iFixedTeam)
        .i(GAM_user_fkIDmanager, g_iPlayerKey);
}

// Writes the branches and the secondary sponsors and adds each sponsor with a contract to its
// team's plan. The team rows read that list, so this runs before m_fn_vWriteTeams.
void CWorld::m_fn_vWriteSponsors(DBS_CDatabaseData& _roDatabase)
{
    CRandom& r = m_oSponsorRandom;
    // The branch rows need a key only; the names of the industries go into the sponsors' names.
    for (int i = 0; i < static_cast<int>(std::size(g_aszIndustries)); ++i)
        CRow(_roDatabase, STA_industry_branch_IDindustry_branch, i + 1);
    std::vector<std::string> astrCompanies(std::begin(g_aszCompanies), std::end(g_aszCompanies));
    fnShuffle(r, astrCompanies);
    const int iNumSponsors = fnDraw(r, m_roConfig.m_oSponsors.m_iMin, m_roConfig.m_oSponsors.m_iMax);
    for (int iKey = 1; iKey <= iNumSponsors; ++iKey)
    {
        // Collected anew for each sponsor, because the one before may have filled the last place
        // of a team. Full teams are thus out of the draw.
        std::vector<STeam*> apoOpen;
        for (STeam& roTeam : m_aoTeams)
            if (roTeam.m_eKind == eTeam_Real && static_cast<int>(roTeam.m_aiSponsors.size()) < g_iMaxSponsorsPerTeam)
                apoOpen.push_back(&roTeam);
        STeam* poTeam = nullptr;
        // A sponsor gets a team with a chance of 65 %. Once no team has room the rest stay free,
        // and the chance is not drawn.
        if (!apoOpen.empty() && r.m_fn_fGetFloat() < 0.65f)
            poTeam = apoOpen[fnDraw(r, 0, static_cast<int>(apoOpen.size()) - 1)];
        const int iBranch = fnDraw(r, 1, static_cast<int>(std::size(g_aszIndustries)));
        // The 60 shuffled companies are used in turn; sponsor 61 starts again with the first one
        // and the number 2. The industry is added after the number.
        std::string strName = astrCompanies[(iKey - 1) % astrCompanies.size()];
        if (iKey > static_cast<int>(astrCompanies.size()))
            strName += " " + std::to_string((iKey - 1) / astrCompanies.size() + 1);
        strName += std::string(" ") + g_aszIndustries[iBranch - 1];
        // First-division sponsors have the budget keys 1 to 3, second-division ones 3 to 5 and
        // free ones the whole span.
        const int iBudget = poTeam == nullptr ? fnDraw(r, 1, 5) : poTeam->m_iDivision == g_iDivision10 ? fnDraw(r, 1, 3) : fnDraw(r, 3, 5);
        CRow oRow(_roDatabase, DYN_secondary_sponsor_IDsecondary_sponsor, iKey);
        oRow.s(DYN_secondary_sponsor_gene_sz_name, strName)
            .i(DYN_secondary_sponsor_fkIDcountry, poTeam != nullptr ? poTeam->m_iCountry : m_fn_iDrawCountry(r))
            .i(DYN_secondary_sponsor_fkIDbudget, iBudget)
            .i(DYN_secondary_sponsor_gene_i_financial_situation, fnDraw(r, 1, 7))
            .i(DYN_secondary_sponsor_fkIDindustry_branch, iBranch)
            .i(DYN_secondary_sponsor_fkIDsecondary_sponsor_state, poTeam != nullptr ? g_iSponsorUnderContract : g_iSponsorFree);
        if (poTeam == nullptr)
            continue;
        // A budget key the reference does not have gives an amount of 0 instead of an error.
        const auto oAmount = m_roRef.m_oBudgetAmounts.find(iBudget);
        poTeam->m_aiSponsors.push_back(iKey);
        // Written for sponsors with a team only; the contract runs to December of this season or
        // the next.
        oRow.i(DYN_secondary_sponsor_fkIDteam, poTeam->m_iKey)
            .i(DYN_secondary_sponsor_finan_i_monthly_amount,
               oAmount != m_roRef.m_oBudgetAmounts.end() ? static_cast<int>(oAmount->second) : 0)
            .i(DYN_secondary_sponsor_gene_i_contract_end_month, 12)
            .i(DYN_secondary_sponsor_gene_i_contract_end_year, m_roConfig.m_iYear + fnDraw(r, 0, 1));
    }
}

// A Windows-1252 name in the letters a file name keeps everywhere: accented letters lose their
// accents, other characters go.
std::string fnAsciiLetters(const std::string& _strName)
{
    // The result may be empty when no character has a plain letter, and callers have to allow for
    // that.
    std::string strOut;
    for (const char c : _strName)
        if (const char cPlain = Vzdb_fnPlainLetter(c); cPlain != '\0')
            strOut += cPlain;
    return strOut;
}

// The race's commentator says the names of the world's best riders, those of the highest
// totals (the key first among equals): each gets the sound name his name remarks are filed
// under, his last name in plain letters (with his first name when another rider has it).
void CWorld::m_fn_vWriteSoundNames(DBS_CDatabaseData& _roDatabase)
{
    // The totals are read from the database, because lowering the characteristics to the potential
    // has changed them since the plan.
    DBS_CAccessor oTotal(&_roDatabase, DYN_cyclist_gene_f_total_carac);
    std::vector<std::pair<float, int>> vecRated;
    for (const SRider& roRider : m_aoRiders)
        vecRated.emplace_back(oTotal.fGet(EROW_Key, roRider.m_iKey), roRider.m_iKey);
    std::sort(vecRated.begin(), vecRated.end(),
              [](const auto& _roA, const auto& _roB) { return _roA.first != _roB.first ? _roA.first > _roB.first : _roA.second < _roB.second; });
    // A world with fewer riders than are to be named keeps them all; the vector must not grow, or
    // riders with key 0 would appear.
    vecRated.resize(std::min(vecRated.size(), static_cast<std::size_t>(VZW_NAMED_RIDERS)));
    // A rider without a sound name is looked for under his last name: a best rider whose last
    // name another rider shares is filed under both his names, so that no other rider's remarks
    // say his first name.
    std::map<std::string, int> mapLastNames;
    // Counts over all riders, not just the best ones, and in plain letters, so two last names that
    // differ in an accent alone count as the same.
    for (const SRider& roRider : m_aoRiders)
        ++mapLastNames[fnAsciiLetters(roRider.m_strLastName)];
    std::set<std::string> setTaken;
    DBS_CAccessor oSoundName(&_roDatabase, DYN_cyclist_gene_sz_sound_name);
    for (const auto& [fTotal, iKey] : vecRated)
    {
        const auto itRider = std::find_if(m_aoRiders.begin(), m_aoRiders.end(), [iKey = iKey](const SRider& _roRider) { return _roRider.m_iKey == iKey; });
        std::string strName = fnAsciiLetters(itRider->m_strLastName);
        // The first name is added when the last name has no plain letters, is taken already or
        // belongs to a second rider in the world.
        if (strName.empty() || setTaken.count(strName) != 0 || mapLastNames[strName] > 1)
            strName += fnAsciiLetters(itRider->m_strFirstName);
        // Last resort when even both names are taken: the last name with a number from 2 on, so
        // MartinPaul gives way to Martin2, then Martin3. A rider with no plain letters at all ends
        // up with the number alone. The number changes on each pass, so the loop ends.
        for (int n = 2; strName.empty() || setTaken.count(strName) != 0; ++n)
            strName = fnAsciiLetters(itRider->m_strLastName) + std::to_string(n);
        setTaken.insert(strName);
        oSoundName.szSet(EROW_Key, iKey, strName.c_str());
    }
}

// Gives each real team three to five different sponsor objectives.
void CWorld::m_fn_vWriteObjectives(DBS_CDatabaseData& _roDatabase)
{
    CRandom& r = m_oObjectiveRandom;
    int iKey = 0;
    for (const STeam& roTeam : m_aoTeams)
    {
        if (roTeam.m_eKind != eTeam_Real)
            continue;
        std::vector<int> aiObjectives = m_roRef.m_aiObjectives;
        fnShuffle(r, aiObjectives);
        // Cutting a shuffled list draws without repeats. If the reference has fewer objectives
        // than drawn, the team gets them all.
        aiObjectives.resize(std::min<std::size_t>(aiObjectives.size(), fnDraw(r, 3, 5)));
        std::sort(aiObjectives.begin(), aiObjectives.end());
        CRow(_roDatabase, STA_objectif_sponsor_info_IDobjectif_sponsor_info, ++iKey)
            .l(STA_objectif_sponsor_info_gene_li_objectives, aiObjectives)
            .i(STA_objectif_sponsor_info_fkIDteam, roTeam.m_iKey);
    }
}

// Fills the database in the order the steps need each other's results. It fails only when the
// tables cannot be made.
bool CWorld::m_fn_bWrite(DBS_CDatabaseData& _roDatabase, std::string* _pstrError)
{
    if (!Vzw_fnMakeTables(_roDatabase, g_aszWorldTables, _pstrError))
        return false;
    // Has to exist before the services are used: they ask for the current database through the
    // signal and get this one. It stays until the function returns.
    const CWorldDatabaseAnswer oAnswer(&_roDatabase);
    GM2_CGameManager_Common oCommon;
    GM2_CGameManager_CommonValues oValues;

    // The reference licences stay; the teams' follow from the next hundred on.
    int iLargest = 0;
    for (const SReference::SLicence& roLicence : m_roRef.m_aoLicences)
    {
        CRow(_roDatabase, STA_licence_IDlicence, roLicence.m_iKey)
            .s(STA_licence_gene_sz_licensed, roLicence.m_strLicensed)
            .s(STA_licence_gene_sz_unlicensed, roLicence.m_strUnlicensed)
            .i(STA_licence_gene_i_licensed, roLicence.m_iLicensed);
        iLargest = std::max(iLargest, roLicence.m_iKey);
    }
    // Rounds up to a full hundred strictly above the largest key: 250 gives 300, and 300 gives
    // 400. Without reference licences it is 100.
    m_iFirstTeamLicence = (iLargest / 100 + 1) * 100;

    // Staff first: the riders are written with their trainers.
    m_fn_vWriteStaff(_roDatabase, oCommon);
    // The order from here: contracts need the riders' final characteristics, teams need the wages
    // and the sponsor keys, and the sound names need the riders' totals.
    m_fn_vWriteRiders(_roDatabase, oCommon);
    m_fn_vWriteContracts(_roDatabase, oCommon, oValues);
    m_fn_vWriteSponsors(_roDatabase);
    m_fn_vWriteTeams(_roDatabase);
    m_fn_vWriteManagers(_roDatabase, oCommon);
    m_fn_vWriteObjectives(_roDatabase);
    m_fn_vWriteSoundNames(_roDatabase);
    // The season's UCI ranks as the rules give them, by division: the database pre-process
    // ranks so before it ships the world, and finds them so.
    oCommon.m_fn_iComputeTeamRanksByDivision("score_i_UCI", "rank_i_UCI");
    // Like the team ranks, this finds the database through the answer object above, as no database
    // is passed.
    oCommon.m_fn_iComputeCyclistRanksByDivision("score_f_UCI", "rank_i_UCI");
    // The ladder season is ridden by the first division's riders, as they start the year.
    std::vector<int> aiLadderTeams;
    // The teams are in key order here, so the list is too.
    for (const STeam& roTeam : m_aoTeams)
        if (roTeam.m_eKind == eTeam_Real && roTeam.m_iDivision == g_iDivision10)
            aiLadderTeams.push_back(roTeam.m_iKey);
    Vzw_fnWriteLadderRiders(_roDatabase, aiLadderTeams);
    return true;
}

} // namespace

// The span refers to a constant of static lifetime, so callers may keep it.
std::span<const char* const> Vzw_fnWorldTables()
{
    return g_aszWorldTables;
}

// Accepts either a folder of text tables or a database file. A path that is neither, a missing one
// included, ends in the error message.
bool Vzw_fnLoadReference(const std::string& _strPath, DBS_CDatabaseData& _roReference, std::string* _pstrError)
{
    // With an error code the file system calls report a failure as false instead of throwing.
    std::error_code oError;
    if (std::filesystem::is_directory(_strPath, oError))
        return Vzdb_fnReadFolder(_strPath, _roReference, _pstrError);
    if (!std::filesystem::is_regular_file(_strPath, oError) || !_roReference.Load(_strPath.c_str()))
    {
        *_pstrError = _strPath + ": not a database the game can load";
        return false;
    }
    return true;
}

// Runs the whole generation: read the reference, check, plan, write into memory, then write the
// folder. Nothing is written to the folder unless the earlier steps succeed.
bool Vzw_fnGenerate(const Vzw_SConfig& _roConfig, DBS_CDatabaseData& _roReference, const std::string& _strFolder,
                    std::string* _pstrError, const std::function<int()>& _fnNumReports)
{
    // Remembers the count so that reports from before the run are not held against it. Without a
    // counting function the comparison is left out.
    const int iReportsBefore = _fnNumReports ? _fnNumReports() : 0;
    const SReference oReference = fnReadReference(_roReference);
    // The world keeps a reference to oReference, which therefore has to be declared before it and
    // live as long.
    CWorld oWorld(_roConfig, oReference);
    if (!oWorld.m_fn_bCheck(_pstrError) || !oWorld.m_fn_bPlan(_pstrError))
        return false;
    DBS_CDatabaseData oDatabase(nullptr);
    if (!oWorld.m_fn_bWrite(oDatabase, _pstrError))
        return false;
    // A report made while the world was planned or written counts as a failure, even though the
    // steps themselves returned true.
    if (_fnNumReports && _fnNumReports() != iReportsBefore)
    {
        *_pstrError = "the world was made with reports";
        return false;
    }
    return Vzdb_fnWriteFolder(oDatabase, _strFolder, _pstrError, _fnNumReports);
}

// Turns a budget into a class from 2, the richest, to 6, with higher bounds for the first
// division. 9,500,000 gives class 3 there, but class 2 in the second division.
int Vzw_fnGetBudgetClass(int _iDivision, float _fBudget)
{
    static constexpr float s_afFirst[] = {12000000.0f, 9000000.0f, 6000000.0f, 4800000.0f};
    static constexpr float s_afOther[] = {5500000.0f, 4200000.0f, 3200000.0f, 2600000.0f};
    const float* pfBounds = _iDivision == g_iDivision10 ? s_afFirst : s_afOther;
    // The bounds fall, so the first one reached decides. A budget exactly on a bound belongs to
    // the better class: 4,200,000 in the second division gives 3.
    for (int i = 0; i < 4; ++i)
        if (_fBudget >= pfBounds[i])
            return 2 + i;
    return 6;
}
