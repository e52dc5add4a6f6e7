// The sizes of the world and the configuration file that changes them.
#include "WorldConfig.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace {

// Riders' countries of the full world: the nations of the road, weighted by how many riders
// they have among the professionals.
constexpr Vzw_SCountryWeight g_aoFullCountries[] = {
    {2, 140}, {1, 130}, {3, 120}, {4, 100}, {5, 70}, {7, 70}, {17, 30}, {6, 30}, {20, 30}, {38, 30},
    {29, 20}, {14, 20}, {10, 20}, {12, 20}, {37, 20}, {8, 20}, {30, 20}, {13, 10}, {35, 10}, {28, 10},
    {32, 10}, {19, 10}, {18, 10}, {31, 10}, {33, 10}, {11, 10}, {54, 10}, {45, 10}, {47, 10}, {24, 10},
    {44, 5}, {43, 5},
};
// Teams belong to the countries whose transport charges the reference data holds.
constexpr int g_aiTeamCountries[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13, 14, 17, 20, 29, 30, 37, 38};
// The countries whose national champion is drawn among their riders.
constexpr int g_aiChampionshipCountries[] = {37, 35, 12, 13, 14, 19, 28, 32, 18, 31};
// The riders the local database exports by key.
constexpr int g_aiFixedRiders[] = {13, 75, 437, 443, 524, 1244, 1350, 1395, 1455, 1590};

// Succeeds when the whole word is one decimal integer that fits an int. An empty word, a leading
// '+' or a value out of range fails and leaves the target as it was; "12x" fails too, but only
// after 12 has been stored, so the target counts only when the result is true.
bool fnParseInt(const std::string& _strWord, int* _piValue)
{
    const char* szEnd = _strWord.data() + _strWord.size();
    const auto oResult = std::from_chars(_strWord.data(), szEnd, *_piValue);
    // from_chars stops without an error at the first character that is no digit, so the end
    // pointer has to be compared as well to refuse "12x".
    return oResult.ec == std::errc() && oResult.ptr == szEnd;
}

} // namespace

// Builds the settings that Vzw_fnReadConfig may then change line by line. Both sizes start from
// the same fixed riders and team countries; a field that neither branch sets keeps the initial
// value of Vzw_SConfig.
Vzw_SConfig Vzw_fnDefaultConfig(Vzw_ESize _eSize)
{
    Vzw_SConfig oConfig;
    oConfig.m_aiFixedRiders.assign(std::begin(g_aiFixedRiders), std::end(g_aiFixedRiders));
    oConfig.m_aiTeamCountries.assign(std::begin(g_aiTeamCountries), std::end(g_aiTeamCountries));
    if (_eSize == Vzw_eSize_Full)
    {
        // Each range is a minimum followed by a maximum, the same order in which the configuration
        // file gives them.
        oConfig.m_oTeams10 = {18, 20};
        oConfig.m_oTeamSize10 = {28, 32};
        oConfig.m_oTeams11 = {12, 18};
        oConfig.m_oTeamSize11 = {24, 30};
        oConfig.m_oTeamlessRiders = {30, 50};
        oConfig.m_oYoungRiders = {60, 100};
        oConfig.m_aoCountries.assign(std::begin(g_aoFullCountries), std::end(g_aoFullCountries));
        oConfig.m_aiChampionshipCountries.assign(std::begin(g_aiChampionshipCountries), std::end(g_aiChampionshipCountries));
        oConfig.m_oStaffPool = {36, 44};
        oConfig.m_oFreeManagers = {3, 6};
        oConfig.m_oSponsors = {46, 54};
    }
    else
    {
        // The fixture world of the rule tests: two teams of each division, ten riders each,
        // all of one country (one national team).
        oConfig.m_oTeams10 = {2, 2};
        // Equal bounds pin each count: 2 x 10 riders in each of the two divisions make 40 in
        // teams, whatever the seed.
        oConfig.m_oTeamSize10 = {10, 10};
        oConfig.m_oTeams11 = {2, 2};
        oConfig.m_oTeamSize11 = {10, 10};
        oConfig.m_oTeamlessRiders = {4, 4};
        oConfig.m_oYoungRiders = {4, 4};
        oConfig.m_aoCountries = {{3, 1}};
        // Replaces the list assigned above for both sizes, so that the teams share the riders'
        // only country. The fixed riders are not replaced and stay those of the full world.
        oConfig.m_aiTeamCountries = {3};
        oConfig.m_aiYoungAreas = {4, 5};
        oConfig.m_oStaffPool = {4, 4};
        oConfig.m_oFreeManagers = {1, 1};
        oConfig.m_oSponsors = {8, 8};
    }
    return oConfig;
}

// Applies the file on top of the settings already in _poConfig: a setting that is not named keeps
// its value, and one named twice takes the later line. The first bad line ends the reading with
// its file and line number in _pstrError; the lines before it have been applied by then, so the
// caller should drop the configuration on false.
bool Vzw_fnReadConfig(const std::string& _strFile, Vzw_SConfig* _poConfig, std::string* _pstrError)
{
    std::ifstream oFile(_strFile);
    if (!oFile)
    {
        *_pstrError = _strFile + ": cannot be read";
        return false;
    }
    std::string strLine;
    int iLine = 0;
    while (std::getline(oFile, strLine))
    {
        ++iLine;
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        // Everything from '#' on is cut, even in the middle of a word. A line left with no word is
        // skipped but still counted, so that messages give the line's real number.
        const std::size_t uiComment = strLine.find('#');
        if (uiComment != std::string::npos)
            strLine.erase(uiComment);
        std::istringstream oWords(strLine);
        std::string strName;
        if (!(oWords >> strName))
            continue;
        std::vector<std::string> astrValues;
        for (std::string strWord; oWords >> strWord;)
            astrValues.push_back(strWord);
        // Returns false so that a caller can report and leave in one statement.
        auto fnFail = [&](const std::string& _strReason) {
            *_pstrError = _strFile + ":" + std::to_string(iLine) + ": " + _strReason;
            return false;
        };
        // Integers, each given once; "c:w" pairs for the countries.
        std::vector<int> aiValues;
        std::vector<Vzw_SCountryWeight> aoPairs;
        for (const std::string& strValue : astrValues)
        {
            // "3:120" becomes country 3 with weight 120. "3:" fails on its empty second half, and
            // "1:2:3" fails because "2:3" is no whole integer.
            const std::size_t uiColon = strValue.find(':');
            int iValue = 0;
            if (uiColon != std::string::npos)
            {
                Vzw_SCountryWeight oPair;
                if (!fnParseInt(strValue.substr(0, uiColon), &oPair.m_iCountry) ||
                    !fnParseInt(strValue.substr(uiColon + 1), &oPair.m_iWeight) || oPair.m_iWeight < 1)
                    return fnFail("bad country weight '" + strValue + "'");
                aoPairs.push_back(oPair);
            }
            else if (!fnParseInt(strValue, &iValue))
                return fnFail("bad number '" + strValue + "'");
            else
                aiValues.push_back(iValue);
        }
        // The three helpers below check the shape of the values before they store anything, so a
        // refused line leaves its setting untouched. "teams_10 12 16" stores {12, 16}; a single
        // number or a pair with a colon is refused.
        auto fnRange = [&](Vzw_SRange* _poRange) {
            if (aiValues.size() != 2 || !aoPairs.empty())
                return fnFail(strName + " takes a minimum and a maximum");
            *_poRange = {aiValues[0], aiValues[1]};
            return true;
        };
        auto fnOne = [&](int* _piValue) {
            if (aiValues.size() != 1 || !aoPairs.empty())
                return fnFail(strName + " takes one number");
            *_piValue = aiValues[0];
            return true;
        };
        // A name with no values after it is accepted here and empties the list.
        auto fnList = [&](std::vector<int>* _paiValues) {
            if (!aoPairs.empty())
                return fnFail(strName + " takes numbers");
            *_paiValues = aiValues;
            return true;
        };
        bool bRead = false;
        if (strName == "teams_10")
            bRead = fnRange(&_poConfig->m_oTeams10);
        else if (strName == "team_size_10")
            bRead = fnRange(&_poConfig->m_oTeamSize10);
        else if (strName == "teams_11")
            bRead = fnRange(&_poConfig->m_oTeams11);
        else if (strName == "team_size_11")
            bRead = fnRange(&_poConfig->m_oTeamSize11);
        else if (strName == "teamless_riders")
            bRead = fnRange(&_poConfig->m_oTeamlessRiders);
        else if (strName == "young_riders")
            bRead = fnRange(&_poConfig->m_oYoungRiders);
        else if (strName == "staff_pool")
            bRead = fnRange(&_poConfig->m_oStaffPool);
        else if (strName == "free_managers")
            bRead = fnRange(&_poConfig->m_oFreeManagers);
        else if (strName == "sponsors")
            bRead = fnRange(&_poConfig->m_oSponsors);
        else if (strName == "fixed_team")
            bRead = fnOne(&_poConfig->m_iFixedTeam);
        else if (strName == "national_team_key_base")
            bRead = fnOne(&_poConfig->m_iNationalTeamKeyBase);
        else if (strName == "rider_key_max")
            bRead = fnOne(&_poConfig->m_iRiderKeyMax);
        else if (strName == "championship_riders")
            bRead = fnOne(&_poConfig->m_iChampionshipRiders);
        else if (strName == "fixed_riders")
            bRead = fnList(&_poConfig->m_aiFixedRiders);
        else if (strName == "team_countries")
            bRead = fnList(&_poConfig->m_aiTeamCountries);
        else if (strName == "young_areas")
            bRead = fnList(&_poConfig->m_aiYoungAreas);
        else if (strName == "championship_countries")
            bRead = fnList(&_poConfig->m_aiChampionshipCountries);
        else if (strName == "countries")
        {
            // Unlike the plain lists, the countries cannot be emptied: at least one pair is
            // needed, and plain numbers may not be mixed in.
            if (!aiValues.empty() || aoPairs.empty())
                return fnFail("countries takes country:weight pairs");
            // The pairs replace the whole default table and are not merged into it.
            _poConfig->m_aoCountries = aoPairs;
            bRead = true;
        }
        else
            return fnFail("unknown setting '" + strName + "'");
        // The helper that refused the values has already written the message.
        if (!bRead)
            return false;
    }
    return true;
}
