// GM2_CGameProcess_FindLeaderSpecialisation ("Find Leader Specialisation", career only): on top
// of his leader type, each rider of a computer team gets a specialisation, the variant of his
// type's race programme. A team's grand-tour leaders (types 15, 16, 17) are specialised
// together, so that two of them do not aim at the same races; the other types draw from the
// rider's characteristics, his country and chance. Both handlers start from no specialisation.
#pragma once

#include "manager/base/GameProcess.h"

class CRandom;

// One grand-tour leader of a team while the team's leaders are specialised.
struct GrandTourLeaderRecord
{
    int m_iCyclist = 0;
    int m_iTypeLeader = 0;
    int m_iCountry = 0;
    float m_fTotalCarac = 0.0f;
    int m_iSpecialisation = 0;
};

// What the rules of the other leader types read of a rider.
struct GM2_SSpecialisationRider
{
    int m_iCyclist = 0;
    int m_iTypeLeader = 0;
    int m_iCountry = 0;
    int m_iSpecialisation = 0;
    float m_fMountain = 0.0f;
    float m_fRecuperation = 0.0f;
    float m_fTimeTrial = 0.0f;
    float m_fEndurance = 0.0f;
    float m_fCobble = 0.0f;
};

class GM2_CGameProcess_FindLeaderSpecialisation : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_FindLeaderSpecialisation();

    void m_fn_vOnInit();
    void m_fn_vOnInterSeason();
    // Not a handler: the specialisations of every team but the two pseudo teams.
    void m_fn_vAssignSpecialisations();

    // The rules, each drawing from the generator given (the process gives the program-wide one).

    // a with probability pa, b with pb, c with pc, from one draw in [0, 1]. Probabilities whose
    // sum is off 1 by more than 1e-4 are reported (the choice is made all the same).
    static int m_fn_iChooseAmongThree(CRandom& _roRandom, int _iA, double _dPA, int _iB, double _dPB, int _iC,
                                      double _dPC);
    static int m_fn_iChooseAmongTwo(CRandom& _roRandom, int _iA, double _dPA, int _iB, double _dPB);
    // Type 23: 22 with probability p, else a specialisation by the rider's country.
    static int m_fn_iDrawSpecialisationByNationality(CRandom& _roRandom, float _fProbability, int _iCountry);
    // The grand-tour leaders of one team: one (by his type and the team's country), two (the
    // first decided first, the second by the first's), or three and more (the best apart).
    static void m_fn_vSpecialiseOneGrandTourLeader(CRandom& _roRandom, GrandTourLeaderRecord& _roRecord,
                                                   int _iTeamCountry);
    static void m_fn_vSpecialiseTwoGrandTourLeaders(CRandom& _roRandom, GrandTourLeaderRecord& _roA,
                                                    GrandTourLeaderRecord& _roB);
    static void m_fn_vSpecialiseGrandTourLeaders(CRandom& _roRandom, GrandTourLeaderRecord* _aoRecords, int _iCount);
    // The specialisation of a rider of another leader type, from his characteristics and
    // country; the one he has when his type gives none. A leader type the game does not know
    // is reported and keeps it.
    static int m_fn_iGetTypeSpecialisation(CRandom& _roRandom, const GM2_SSpecialisationRider& _roRider);

private:
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInterSeasonSlot;
};

