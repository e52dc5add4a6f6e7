// The roads of a stage file: the road the race follows through its waypoints, with the start
// and finish towns and the villages it passes, and the Nationale it may cross at a village.
#pragma once

#include "CityMaps.h"

#include <string>
#include <utility>
#include <vector>

class CRandomUnique;

// What the roads of a stage need beyond its top view.
struct Vzr_SStageTowns
{
    std::string m_strStart;  // the start town's name, empty for none
    std::string m_strFinish; // the finish town's name (a summit finish has none)
    bool m_bLocale = false;  // the race rides small roads (cobbled stages)
    // The monument the race finishes at (stage/Monument.h), 0 for none: the finish point
    // carries it in place of a town, and the road the finish is on is of the monument's road
    // type.
    int m_iFinishMonument = 0;
    // The monument the race starts at, 0 for none: the start point carries it in place of a
    // town, and the road the start is on is of the monument's road type.
    int m_iStartMonument = 0;
};

// A text of a stage file with the XML escapes, its bytes kept (Windows-1252).
std::string Vzr_fnXmlText(const std::string& _strText);

// The `top` and `roads` elements of a stage file from the line of its top view (top-view
// units, in race order; a circuit's loop closes back to its first point). Villages are drawn
// along the line, one every 15 to 40 km, each a waypoint of its own where no corner of the
// line is near; the first waypoint is the start town, the last the finish town (a circuit's
// first is both), and a plain point of the line within reach of their streets is left out. About one stage in three crosses a Nationale at a village: straight on, or
// turning into it where the village lies on a corner of the line, the race then following the
// crossing road (the village asks for a roundabout). Towns take maps of their kind drawn from
// _roMaps; a kind without maps leaves the town to the stage reader's choice. Draws from
// _roRandom only.
std::string Vzr_fnTopAndRoads(const std::vector<std::pair<double, double>>& _vLine, bool _bCircuit, const Vzr_SStageTowns& _roTowns,
                              const Vzr_SCityMaps& _roMaps, CRandomUnique& _roRandom);
