// GM2_CGameProcess_CyclistRandomInit ("Random Init"): the traits of a rider that no reference
// data holds, drawn at random: ambition, nationalism, the three press personality traits, the
// caps of his characteristics, his favourite races and, for a young rider, the temperatures and
// weathers he likes or hates. A career's start draws what is still unset for every rider; each
// new young rider gets everything.
#pragma once

#include "manager/base/GameProcess.h"

#include <span>

class CRandom;

// The entry (1 to n + 1) that a draw picks in a table of n shares, walked with a running
// remainder: entry k when its share exceeds what is left of the draw, n + 1 (the rest) when
// none does. Shares that are negative or add up to more than the whole are reported.
int GM2_fnPickShare(std::span<const float> _afShares, float _fDraw, float _fWhole);

class GM2_CGameProcess_CyclistRandomInit : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_CyclistRandomInit();

    // Every rider: the traits still at 0, the caps back to 85, favourite races if he has none.
    void m_fn_vOnInit();
    // A new young rider of that area: everything, his climate preferences and one possible
    // lowered cap included.
    void m_fn_vRandomInitYoungCyclist(int _iCyclist, int _iArea);

    // Each draw writes the rider's columns; _roRandom gives the draws (the program-wide
    // generator in the game).
    void m_fn_vDrawAmbition(int _iCyclist, CRandom& _roRandom);
    void m_fn_vDrawPersonality(int _iCyclist, CRandom& _roRandom);
    void m_fn_vDrawNationalism(int _iCyclist, CRandom& _roRandom);
    // None for 60 % of the riders; else a climate category by the area's shares gives the
    // liked and hated temperature classes and weathers.
    void m_fn_vDrawClimatePreferences(int _iCyclist, int _iArea, CRandom& _roRandom);
    // Every cap at 85; a young rider has a one-in-three chance of one cap lowered to 84..70.
    void m_fn_vInitCaps(int _iCyclist, bool _bYoung, CRandom& _roRandom);
    // One of the lists of his country's group and his type (type 2 takes type 1's); nothing for
    // a rider who has some already. No list is reported.
    void m_fn_vDrawFavouriteRaces(int _iCyclist, CRandom& _roRandom);

    // The rider's list in that DYN_cyclist column becomes exactly [a, b], or [a].
    static void SetIntList2(int _iColumn, int _iCyclist, int _iA, int _iB);
    static void SetIntList1(int _iColumn, int _iCyclist, int _iA);

private:
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    GM2_CHandlerSlot<int(int, int)> m_oRandomInitYoungCyclistSlot;
};
