// The race side of the stage runner: the race object of a stage, built simulation-only so that
// its constructor resolves the whole stage by the quick simulation.
#pragma once

#include <memory>

class DBS_CDatabaseData;
class GM2_CBonusSprint;
class IRS2_CAbstractRace;

// Registers the quick simulation for the races when none is registered yet.
void App_fnUseQuickSimulation();

// Loads the stage's file and builds its race object of the stage's kind (normal race, time
// trial or team time trial) with the rules given, already resolved. Null, reported, for a
// stage of no race kind.
std::unique_ptr<IRS2_CAbstractRace> App_fnNewResolvedRace(DBS_CDatabaseData* _poDatabase, int _iStage,
                                                          GM2_CBonusSprint& _roSprintBonus);

// Lets go of the stage file the last race loaded.
void App_fnReleaseStageFile();
