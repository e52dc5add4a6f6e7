// How the general classification of a stage race acts on a simulated stage: the time the
// contenders close on time take out of each other on its final decisive stages.
#pragma once

#include "race/server/kinds/DecisiveStages.h"

#include <vector>

class CRandom;
class DBS_CDatabaseData;

// A general classification whose first riders are fewer seconds apart than this at the end of
// a final decisive day is decided by seconds: those riders race each other to the line.
constexpr float IRS2_GENERAL_CLOSE = 30.0f;

// A rider of the general classification on a final decisive stage: his overall time with the
// stage's time as the stage gave it (seconds), and his strength on the day's terrain (a
// characteristic, 0 to 100).
struct IRS2_SGeneralContender
{
    float m_fOverall = 0.0f;
    float m_fStrength = 0.0f;
};

// When the first riders of the overall classification are within IRS2_GENERAL_CLOSE of each
// other, those within it of the first race each other to the line: each draws his form of the
// day; the best of them keeps his time, and each other cracks: he ends overall at least a
// crack (drawn between 30 and 90 s) plus _fSecondsPerPoint per point of form he lacks (at most
// _fMostLost more) behind him, never earlier than the stage gave him. The overall times are
// updated in place; true when the riders raced (one draw per contender for his form, one per
// rider who cracks).
bool IRS2_fnRaceForTheGeneral(std::vector<IRS2_SGeneralContender>& _roRiders, CRandom& _roRandom, float _fSecondsPerPoint,
                              float _fMostLost);

struct IRS2_CCheckpointCyclist;

// An individual time trial among a stage race's final decisive stages: when it leaves the
// overall classification decided by seconds, its first riders race each other (see
// IRS2_fnRaceForTheGeneral) on their time-trial value (their climbing on a mountain time
// trial), the more the longer the course. The ranked entries' gaps are read as times, the
// times of those who crack raised, and the entries ranked again with their gaps.
void IRS2_fnRaceForTheGeneralTimeTrial(IRS2_CCheckpointCyclist* _aoRanked, int _iCount, bool _bMountain, float _fLength,
                                       CRandom& _roRandom);
