// GM2_CGameManager_Common: the common services of the game's rules, which answer their
// global signals for as long as the object exists: a rider's form and characteristics, his
// potential and moral level, the ranks of teams, riders and countries, human and national
// teams, dates, the team history and the sprint types. The manager owns one; the database
// pre-process another (while both exist, the one built last answers).
//
// It also holds the answers that the manager connects to its own service slots: the
// criterion score, the race-day conditions and the salary from a team's salary scale.
//
// Every answer fires GetDatabase first and works on the database it answers.
#pragma once

#include "core/signal/Slot.h"
#include "rules/CyclistCarac.h"

class DBS_CDatabaseData;

// The DYN_cyclist column of a characteristic index below eCarac_Forme (the columns
// SetCyclistCarac may write); 0 for any other index.
int GM2_fnGetCaracColumn(int _iCarac);

// The day feeling of a draw from 0 to 100 (the rider's place in the race already counted):
// -spread for the worst days up to +spread for the best.
int GM2_fnGetDayFeelingOfDraw(float _fDraw, int _iSpread);

class GM2_CGameManager_Common
{
public:
    // Binds and connects the 35 answers.
    GM2_CGameManager_Common();
    GM2_CGameManager_Common(const GM2_CGameManager_Common&) = delete;
    GM2_CGameManager_Common& operator=(const GM2_CGameManager_Common&) = delete;

    // ---- Form: the total form moves by what the race or training form moves ----------------
    // A value above the form's maximum is reported and written all the same.
    int m_fn_iSetFormeRace(int _iCyclist, float _fValue);
    int m_fn_iSetFormeRaceMax(int _iCyclist, float _fValue);
    int m_fn_iSetFormeTraining(int _iCyclist, float _fValue);
    int m_fn_iSetFormeTrainingMax(int _iCyclist, float _fValue);
    int m_fn_iAddFormeRace(int _iCyclist, float _fDelta);
    int m_fn_iAddFormeTraining(int _iCyclist, float _fDelta);
    float m_fn_fGetFormeRace(int _iCyclist);
    float m_fn_fGetFormeRaceMax(int _iCyclist);
    float m_fn_fGetFormeTraining(int _iCyclist);
    float m_fn_fGetFormeTrainingMax(int _iCyclist);
    float m_fn_fGetForme(int _iCyclist);
    // 1 below 15 ... 7 from 90 on.
    int m_fn_iGetMoralLevel(float _fMoral);

    // ---- Characteristics and potential --------------------------------------------------
    // An unknown index is reported and answers 0.
    float m_fn_fGetCyclistCarac(int _iCarac, int _iCyclist);
    // The integer characteristics, in their own index order; an unknown index is reported and
    // answers 85.
    int m_fn_iGetCyclistCaracInt(int _iCarac, int _iCyclist);
    // The sum of the five best of the nine characteristics that count (baroudeur, acceleration
    // and downhilling do not). The database argument is not used.
    float m_fn_fGetCyclistTotalCarac(int _iCyclist, DBS_CDatabaseData* _poUnused);
    // The cap of the rider's potential level; a rider without level is warned about and
    // gets 350. The database argument is not used.
    float m_fn_fGetCyclistPotential(int _iCyclist, DBS_CDatabaseData* _poUnused);
    // Writes the rider's total characteristic, then answers whether it reached his cap.
    int m_fn_bIsPotentialReached(int _iCyclist, DBS_CDatabaseData* _poUnused);

    // ---- Ranks (column names of the ranked table; ranks 1, 2, ... by descending score) ------
    int m_fn_iComputeTeamRanksByDivision(const char* _szScore, const char* _szRank);
    int m_fn_iComputeTeamRanks(const char* _szScore, const char* _szRank);
    int m_fn_iComputeCyclistRanksByDivision(const char* _szScore, const char* _szRank);
    int m_fn_iComputeCyclistRanks(const char* _szScore, const char* _szRank);
    int m_fn_iComputeCountryRanks(const char* _szScore, const char* _szRank);

    // ---- Teams --------------------------------------------------------------------------
    int m_fn_bIsHumanCyclist(int _iCyclist);
    int m_fn_bIsHumanTeam(int _iTeam);
    // The stored flag, whatever integer it is.
    int m_fn_iIsNationalTeam(int _iTeam);
    int m_fn_iGetTeamManagerContract(int _iTeam);
    int m_fn_iAddCyclistTeamHistory(int _iCyclist);

    // ---- Dates (seconds, at noon) ---------------------------------------------------------
    int m_fn_iMakeDate(int _iDay, int _iMonth, int _iYear);
    int m_fn_iGetDateThisYear(int _iDay, int _iMonth);
    // After 14 October.
    int m_fn_bIsAfterSeasonEnd(int _iDate);

    // ---- Sprint types ---------------------------------------------------------------------
    // The key of the sprint type of that name (exact bytes); an unknown name is reported and
    // answers 8.
    int m_fn_iGetSprintTypeByName(const char* _szName);

    // ---- Answers of the manager's service slots -------------------------------------------
    // A characteristic scaled by the rider's form: unchanged at form 90, down to 82 % (88 %
    // for recuperation, endurance and resistance) at form 0, up to 103 % (102 %) at 100.
    float m_fn_fGetCriteriumScore(int _iCriterion, int _iCyclist);
    // The salary from the team's salary scale, interpolated on the rider's total
    // characteristic between 300 and 420.
    float m_fn_fGetCyclistSalaryFromBMSC(int _iCyclist, int _iTeam);
    // Race day: the motivation bonus of a rider for a stage.
    float m_fn_fGetHomeBonus(DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iStage);
    // Race day: how the rider feels, -spread .. +spread.
    int m_fn_iGetCyclistDayFeeling(DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iStage, int _iSpread);
    // A characteristic times the rendement / 100, at most 100.
    float m_fn_fGetEffectiveCarac(float _fCarac, float _fRendement);
    // A characteristic that a low moral may lower on the day.
    float m_fn_fGetCaracWithMoral(float _fCarac, float _fMoral);

private:
    // Answers that do nothing, kept for signals nothing uses.
    int m_fn_iEmptyHook2(int, int) { return 0; }
    int m_fn_iEmptyHook1(int) { return 0; }
    int m_fn_iEmptyHook0() { return 0; }

    // The slots, in the order they are connected.
    Reg_CSlot<int(int, float)> m_oSetFormeRaceSlot;
    Reg_CSlot<int(int, float)> m_oSetFormeRaceMaxSlot;
    Reg_CSlot<int(int, float)> m_oSetFormeTrainingSlot;
    Reg_CSlot<int(int, float)> m_oSetFormeTrainingMaxSlot;
    Reg_CSlot<int(int, float)> m_oAddFormeRaceSlot;
    Reg_CSlot<int(int, float)> m_oAddFormeTrainingSlot;
    Reg_CSlot<float(int)> m_oGetFormeRaceSlot;
    Reg_CSlot<float(int)> m_oGetFormeRaceMaxSlot;
    Reg_CSlot<float(int)> m_oGetFormeTrainingSlot;
    Reg_CSlot<float(int)> m_oGetFormeTrainingMaxSlot;
    Reg_CSlot<float(int)> m_oGetFormeSlot;
    Reg_CSlot<int(float)> m_oGetMoralLevelSlot;
    Reg_CSlot<int(const char*, const char*)> m_oComputeTeamRanksByDivisionSlot;
    Reg_CSlot<int(const char*, const char*)> m_oComputeTeamRanksSlot;
    Reg_CSlot<int(const char*, const char*)> m_oComputeCyclistRanksByDivisionSlot;
    Reg_CSlot<int(const char*, const char*)> m_oComputeCyclistRanksSlot;
    Reg_CSlot<int(const char*, const char*)> m_oComputeCountryRanksSlot;
    Reg_CSlot<int(int, int)> m_oEmptyHook2aSlot;
    Reg_CSlot<int(int, int)> m_oEmptyHook2bSlot;
    Reg_CSlot<int(int)> m_oEmptyHook1Slot;
    Reg_CSlot<int()> m_oEmptyHook0Slot;
    Reg_CSlot<int(int)> m_oIsHumanCyclistSlot;
    Reg_CSlot<int(int)> m_oIsHumanTeamSlot;
    Reg_CSlot<int(int)> m_oIsNationalTeamSlot;
    Reg_CSlot<int(int)> m_oGetTeamManagerContractSlot;
    Reg_CSlot<int(int, int)> m_oGetDateThisYearSlot;
    Reg_CSlot<int(int, int, int)> m_oMakeDateSlot;
    Reg_CSlot<int(int)> m_oIsAfterSeasonEndSlot;
    Reg_CSlot<int(int, DBS_CDatabaseData*)> m_oIsPotentialReachedSlot;
    Reg_CSlot<float(int, DBS_CDatabaseData*)> m_oGetCyclistTotalCaracSlot;
    Reg_CSlot<float(int, DBS_CDatabaseData*)> m_oGetCyclistPotentialSlot;
    Reg_CSlot<int(const char*)> m_oGetSprintTypeByNameSlot;
    Reg_CSlot<float(int, int)> m_oGetCyclistCaracSlot;
    Reg_CSlot<int(int, int)> m_oGetCyclistCaracIntSlot;
    Reg_CSlot<int(int)> m_oAddCyclistTeamHistorySlot;
};
