// City maps: the street layouts the stage build puts in place of a town of a stage file, made
// from one table per town kind ("Locality.tsv" ... "Large.tsv"), and written as the small stage
// files of the installation's "Blocs/CityMap/".
#pragma once

#include <array>
#include <string>
#include <vector>

// A side street: where it leaves the through road (metres from the town's middle, negative
// before it), to which side, how long and at what angle to the road (degrees).
struct Vzr_SSideStreet
{
    int m_iOffset = 0;
    bool m_bLeft = true;
    int m_iLength = 0;
    int m_iAngle = 90;
};

// One city map of a table line.
struct Vzr_SCityMap
{
    std::string m_strName;
    int m_iLength = 0; // of the through road, metres
    std::vector<Vzr_SSideStreet> m_vStreets;
    // The corner buildings at every junction of the through road: left0, right0, left1, right1.
    std::array<bool, 4> m_abCorners = {};
    // Where the town's buildings stand: "" both sides, "left" or "right".
    std::string m_strSide;
};

// The maps of the town kinds 1 to 5 (index 0 unused), in table order.
struct Vzr_SCityMaps
{
    std::array<std::vector<Vzr_SCityMap>, 6> m_avKinds;
};

// The folder name of a town kind: "Locality", "Village", "Small", "Medium", "Large" for 1 to 5.
const char* Vzr_fnCityKindName(int _iKind);

// Reads "<kind>.tsv" of the folder for every kind: "name	length	streets	corners	side", a
// street "offset:left|right:length:angle" (several comma-separated, or "-"), the corners a
// comma-separated choice of left0, right0, left1, right1 (or "-"), the side "both", "left" or
// "right". False, with "file:line: reason", on a line it refuses: a name that is no plain file
// name or is given twice, a through road of under 200 m, a street outside the road or too
// close to another, an angle outside 20 to 160 degrees, or under three maps for a kind.
bool Vzr_fnReadCityMaps(const std::string& _strFolder, Vzr_SCityMaps* _poMaps, std::string* _pstrError);

// Writes every map into the folder: "<kind>/<name>.xml", the crossing maps
// "CityMap_Intersect_N/<kind>/<name>.xml" (the race goes straight on) and
// "CityMap_Intersect_W/<kind>/<name>.xml" (the race turns left into the crossing road), and for
// kinds 2 to 5 "Finish_City/<kind>/<name>.xml". False, with the reason, when a file cannot be
// written.
bool Vzr_fnWriteCityMaps(const Vzr_SCityMaps& _roMaps, const std::string& _strFolder, std::string* _pstrError);

// The tool's command "citymaps [--tables <folder>] <folder>" (the arguments from "citymaps"
// on): reads the tables (by default from _szDefaultTables) and writes the maps. The exit
// status: 0 done, 1 a table refused or a file not written (the reason on the standard error
// stream), 2 a wrong command line.
int Vzr_fnRunCityMaps(const std::vector<std::string>& _vArgs, const char* _szDefaultTables);
