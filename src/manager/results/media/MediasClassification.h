// What the media read of a classification: the rider at a rank of a stage's or a race's time
// classification.
#pragma once

class DBS_CDatabaseData;

// The rider of the first time-classification row at that rank of the stage (of the race, when
// _bRace); -1 when there is none.
int GM2_fnGetTimeClassifiedRider(DBS_CDatabaseData* _poDatabase, int _iOwner, bool _bRace, int _iRank);
