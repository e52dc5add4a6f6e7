// What the world generator makes: how many teams of each kind, how many riders, staff,
// managers and sponsors, where riders come from and which keys are reserved. The two sizes
// have their defaults; a configuration file may change any of them (README.md).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An inclusive range the generator draws a count from.
struct Vzw_SRange
{
    int m_iMin = 0;
    int m_iMax = 0;
};

// A country riders are drawn from, with its weight.
struct Vzw_SCountryWeight
{
    int m_iCountry = 0;
    int m_iWeight = 0;
};

enum Vzw_ESize
{
    Vzw_eSize_Full,
    Vzw_eSize_Small,
};

struct Vzw_SConfig
{
    std::uint32_t m_uiSeed = 1;
    int m_iYear = 2007;

    // Real teams of the first (10) and second (11) divisions and their numbers of riders.
    Vzw_SRange m_oTeams10;
    Vzw_SRange m_oTeamSize10;
    Vzw_SRange m_oTeams11;
    Vzw_SRange m_oTeamSize11;
    // Riders of the pseudo teams: the teamless riders (61) and the young free riders (62).
    Vzw_SRange m_oTeamlessRiders;
    Vzw_SRange m_oYoungRiders;
    // The second-division team that is always there (its wildcard bonus needs it); the
    // player's team.
    int m_iFixedTeam = 30;
    // A country's national team has this key plus the country's key.
    int m_iNationalTeamKeyBase = 100;

    // Rider keys are drawn over 1 to this; the fixed riders are first-division riders.
    int m_iRiderKeyMax = 1700;
    std::vector<int> m_aiFixedRiders;

    // Where the riders of real and teamless teams come from, and the countries teams belong to.
    std::vector<Vzw_SCountryWeight> m_aoCountries;
    std::vector<int> m_aiTeamCountries;
    // Countries whose championship needs riders: each gets at least this many fit riders
    // outside the young free riders.
    std::vector<int> m_aiChampionshipCountries;
    int m_iChampionshipRiders = 10;
    // The new-rider areas the young free riders come from; all when empty.
    std::vector<int> m_aiYoungAreas;

    // Staff of the pool (team 61), free managers, secondary sponsors.
    Vzw_SRange m_oStaffPool;
    Vzw_SRange m_oFreeManagers;
    Vzw_SRange m_oSponsors;
};

// The defaults of a size.
Vzw_SConfig Vzw_fnDefaultConfig(Vzw_ESize _eSize);

// Applies a configuration file to the configuration: one setting a line, "name value...";
// '#' starts a comment. False, with "file:line: reason", for an unknown name, a missing or bad
// number or a file that cannot be read; the configuration is then unspecified.
bool Vzw_fnReadConfig(const std::string& _strFile, Vzw_SConfig* _poConfig, std::string* _pstrError);
