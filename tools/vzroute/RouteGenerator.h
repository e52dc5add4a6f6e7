// The route generator: from the calendar's outlines and a seed, the races, stages and
// world-championship courses of the season as vzdb sources, and one description file per stage
// (its altitude profile with climbs, sprints, cobbles and finish, and its top view). The same
// outlines, seed and teams always give the same files.
#pragma once

#include "RouteOutline.h"

#include <cstdint>
#include <string>
#include <vector>

// The teams an invited list is drawn from: the active first- and second-division teams.
struct Vzr_STeams
{
    std::vector<int> m_vFirstDivision;
    std::vector<int> m_vSecondDivision;
};

// The teams of a world written by vzworld (its DYN_team.txt). False, with the reason, when the
// file cannot be read.
bool Vzr_fnReadWorldTeams(const std::string& _strWorldFolder, Vzr_STeams* _poTeams, std::string* _pstrError);

// Generates the season and writes it into the folder (created when missing): "_database.txt",
// "STA_race.txt", "STA_stage.txt", "STA_worldch_parcours.txt" and the stage files below
// "TQ_Stages/"; files of those names are replaced, others left alone. False, with the reason,
// when the outlines ask for what cannot be made (a mountain stage in a country without passes,
// two stages on one key, a climb that no stage length can hold, no course named "Varese"...) or
// the folder cannot be written: nothing is written then. With _bMap each race's stages are laid
// out on its country's map (towns and ranges by their coordinates); without, their towns are
// drawn from the country's list. Both make the same profiles, weather and invited lists.
bool Vzr_fnGenerate(const Vzr_SCalendar& _roCalendar, std::uint32_t _uiSeed, const Vzr_STeams& _roTeams,
                    const std::string& _strFolder, std::string* _pstrError, bool _bMap = true);
