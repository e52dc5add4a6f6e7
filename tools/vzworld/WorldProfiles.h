// The profiles world: the fixture of the race and simulation tests. N teams of M riders drawn
// from chosen rider types of the rider-type table at a chosen level, with the game's starting
// equipment, races and stages of each relief and kind, the race classifications before the next
// stage, the game's settings and user, the label tables the race reads names through and the
// reference rows it reads (equipment, handicaps, temperature classes). The same settings always
// give the same sources.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class DBS_CDatabaseData;

struct Vzw_SProfiles
{
    std::uint32_t m_uiSeed = 1;
    int m_iNumTeams = 20;
    int m_iRidersPerTeam = 8;
    // Keys of the rider-type table (1 stage-race leader .. 7 baroudeur), dealt out in turn.
    std::vector<int> m_vecTypes = {1, 2, 3, 4, 5, 6, 7};
    // Where a team's leader lies in his type's ranges: 0 the low end, 1 the high end. The
    // others of the team are domestiques, drawn in the lowest quarter of their ranges.
    float m_fLevel = 0.75f;
};

// The races and stages the world holds (keys), for the tests that pick them.
enum Vzw_EProfileKeys
{
    Vzw_eProfile_StageRace = 1,  // stages 1 (flat), 2 (hilly), 3 (mountain), 4 (time trial), 5 (team time trial)
    Vzw_eProfile_Classic = 2,    // stage 6 (hilly, one day)
    Vzw_eProfile_Nations = 3,    // stage 7 (flat, one day, between national teams)
    Vzw_eProfile_NumStages = 7,
    Vzw_eProfile_FirstNationalTeam = 101,
    Vzw_eProfile_NumNationalTeams = 4,
};

// Parses a list of rider types ("1,4,7"); false for anything else.
bool Vzw_fnParseTypes(const std::string& _strText, std::vector<int>* _pvecTypes);

// Generates the profiles world and writes it into the folder (created when missing) in vzdb
// dump's form. False, with the reason, when the settings cannot be met (no team, no rider, more
// than 25 teams or 10 riders a team, a type the reference lacks, a level outside 0..1) or the
// folder cannot be written: nothing is written then. With _fnNumReports (the number of reports
// made so far), a world whose making raised a report is refused as well.
bool Vzw_fnGenerateProfiles(const Vzw_SProfiles& _roProfiles, DBS_CDatabaseData& _roReference, const std::string& _strFolder,
                            std::string* _pstrError, const std::function<int()>& _fnNumReports = nullptr);
