// The player's team as the career's press and organisers see it: the team of the first user
// row, read afresh at each use (the player may change teams).
#pragma once

#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"

inline int GM2_fnGetPlayerTeamOfFirstUser(DBS_CDatabaseData* _poDatabase)
{
    return DBS_CAccessor(_poDatabase, GAM_user_fkIDteam).iGet(EROW_Index, 0);
}
