// The season's geography: where each stage of a race starts and finishes. Roads are the great
// circle between two places lengthened by a detour factor; a point-to-point stage joins towns
// whose road is within a quarter of its length, and each stage starts near where the one before
// finished (the same town, or one a short ride from a summit finish) unless a rest day lets the
// race transfer.
#pragma once

#include "RouteOutline.h"

#include <string>
#include <vector>

class CRandomUnique;

// A road is the great circle this much longer.
constexpr double VZR_ROAD_DETOUR = 1.2;
// A point-to-point stage's road between its towns differs from its length by this share at most.
constexpr double VZR_ROAD_TOLERANCE = 0.25;
// A start at most this far by road from the previous stage's finish needs no transfer (km).
constexpr double VZR_NEAR_KM = 80.0;

double Vzr_fnGreatCircleKm(const Vzr_SPosition& _roFrom, const Vzr_SPosition& _roTo);
double Vzr_fnRoadKm(const Vzr_SPosition& _roFrom, const Vzr_SPosition& _roTo);
// Whether a road of that many km suits a stage of that length (tenths of a kilometre).
bool Vzr_fnRoadSuits(double _dRoadKm, int _iLength);

// Where one stage lies: its start town; its finish town (a road stage's; a time trial's is its
// start, a summit finish has none); the range of its summit finish (mountain stages and uphill
// time trials); whether the race transferred to its start after a rest day.
struct Vzr_SStagePlaces
{
    int m_iStart = -1;
    int m_iFinish = -1;
    std::string m_strRange;
    bool m_bTransfer = false;
};

// The places of every stage of a race in the country's places, drawn from _roRandom. A one-day
// race may fix its start and finish towns (-1: free); a start equal to the finish is a loop and
// keeps no distance. False, with the stage, its length and the town it could not leave named, when
// no plan meets the rules: a fixed pair too far apart or too close, or a stage longer than any
// road from its start town.
bool Vzr_fnPlanRace(const Vzr_SRaceOutline& _roRace, const Vzr_SPlaces& _roPlaces, int _iFixedStart, int _iFixedFinish,
                    CRandomUnique& _roRandom, std::vector<Vzr_SStagePlaces>* _pvPlaces, std::string* _pstrError);
