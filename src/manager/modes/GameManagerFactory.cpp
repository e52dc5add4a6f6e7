// The game-manager factory.
#include "manager/modes/GameManagerFactory.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "manager/modes/GameManager_Career.h"
#include "manager/modes/GameManager_Classic.h"
#include "manager/modes/GameManager_Race.h"
#include "manager/modes/GameManager_Season.h"

// Checks the database, then maps the mode number to a manager class built on it. The caller owns
// the result and has to test it for null, since both failures end that way.
std::unique_ptr<GM2_CGameManager_Abstract> GM2_fnNewGameManager(int _iMode, DBS_CDatabaseData* _poDatabase)
{
    if (!VZ_CHECK(_poDatabase != nullptr, "no game database to build the game manager on"))
        return nullptr;
    switch (_iMode)
    {
    case GM2_eGameMode_Career: return std::make_unique<GM2_CGameManager_Career>(_poDatabase);
    case GM2_eGameMode_Race: return std::make_unique<GM2_CGameManager_Race>(_poDatabase);
    // Three modes share this manager, and the mode itself is not passed on to it.
    case GM2_eGameMode_Classic:
    case GM2_eGameMode_SingleStage:
    case GM2_eGameMode_ClassicKind: return std::make_unique<GM2_CGameManager_Classic>(_poDatabase);
    case GM2_eGameMode_Season: return std::make_unique<GM2_CGameManager_Season>(_poDatabase);
    default: break;
    }
    // Reached only through the default case, as every known mode has returned by now.
    VZ_REPORT("0", Basic_fnFormat("unknown game mode %d: no game manager", _iMode));
    return nullptr;
}
