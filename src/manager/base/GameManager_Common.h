// GM2_CGameManager_Common: the common services of the game's rules (a rider's form and
// characteristics, ranks, dates, human and national teams), which answer their global
// signals for as long as the object exists. The manager owns one; the database pre-process
// another. The services come with their rules: until then it answers nothing, and their
// signals answer 0.
#pragma once

class GM2_CGameManager_Common
{
public:
    GM2_CGameManager_Common() = default;
    GM2_CGameManager_Common(const GM2_CGameManager_Common&) = delete;
    GM2_CGameManager_Common& operator=(const GM2_CGameManager_Common&) = delete;
};
