// The leader types that follow a race programme: their leaders get a programme month by
// month, and the roster rules enter them through it rather than by their score.
#pragma once

inline bool GM2_fnFollowsProgram(int _iTypeLeader)
{
    switch (_iTypeLeader)
    {
    case 14: case 15: case 16: case 17: case 21: case 22: case 23: return true;
    default: return false;
    }
}
