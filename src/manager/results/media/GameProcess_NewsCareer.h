// GM2_CGameProcess_NewsCareer ("News Career"): early in the season, the news of the big races
// the computer teams' star riders aim at, and of the three favourites of each big race, as the
// leaders' race programmes are chosen.
#pragma once

#include "manager/base/GameProcess.h"
#include "manager/base/SortedList.h"

#include <map>
#include <memory>

class CRandom;

class GM2_CGameProcess_NewsCareer : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_NewsCareer();

    // Draws through this generator instead of the program's (null: the program's again).
    void m_fn_vSetRandom(CRandom* _poRandom) { m_poRandom = _poRandom; }

    // Perhaps a news of the race a star rider of a computer team aims at (months 1 to 3).
    void m_fn_vNewsStarRiderProgram(int _iCyclist, int _iRace, int _iMonth);
    // Keeps the rider among the race's three best-rated favourites (races of classes 25, 26).
    void m_fn_vAddBigRaceFavourite(int _iCyclist, int _iRace, int _iMonth);
    // A news of the favourites of every race that has three.
    void m_fn_vPublishBigRaceFavourites(int _iMonth);
    void m_fn_vClearBigRaceFavourites();

    // The favourites of the race, null when it has none.
    const GM2_CSortedList* m_fn_poGetFavourites(int _iRace) const;

private:
    CRandom& m_fn_roRandom() const;

    GM2_CHandlerSlot<int(int, int, int)> m_oStarRiderProgramSlot;
    GM2_CHandlerSlot<int(int, int, int)> m_oAddFavouriteSlot;
    GM2_CHandlerSlot<int(int)> m_oPublishFavouritesSlot;
    GM2_CHandlerSlot<int()> m_oClearFavouritesSlot;

    // The favourites by race, in race order.
    std::map<int, std::unique_ptr<GM2_CSortedList>> m_oFavourites;
    CRandom* m_poRandom = nullptr;
};
