// Which stages of a stage race can decide its general classification, and which of them are the
// last that still can.
#pragma once

class DBS_CDatabaseData;

// The last this many stages of a stage race that can decide its general classification (hilly
// and mountain road stages, individual time trials) are its final decisive stages.
constexpr int IRS2_GENERAL_FINAL_DECISIVE_STAGES = 2;

// Whether a stage is a hilly or mountain road stage or an individual time trial: a stage on
// which the overall contenders can take time out of each other.
bool IRS2_fnIsDecisiveStage(DBS_CDatabaseData* _poDatabase, int _iStageID);
// Whether a stage of a stage race is one of its final decisive stages: decisive itself, with
// fewer than IRS2_GENERAL_FINAL_DECISIVE_STAGES decisive stages after it in the race. A
// one-day race has none.
bool IRS2_fnIsFinalDecisiveStage(DBS_CDatabaseData* _poDatabase, int _iStageID);
