// The game-manager factory: the manager of a game mode over the game's database.
#pragma once

#include "manager/base/GameManager_Abstract.h"

#include <memory>

class DBS_CDatabaseData;

// 1 career, 2 race, 3, 5 and 6 classic, 4 season. Any other mode, or no database, is reported
// and gives no manager.
std::unique_ptr<GM2_CGameManager_Abstract> GM2_fnNewGameManager(int _iMode, DBS_CDatabaseData* _poDatabase);
