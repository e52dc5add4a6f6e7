// The team-race rows of a race as the inscription rules read them.
#include "manager/season/InscriptionSupport.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"

// Answers questions about a race's entries and its class straight from the database, keeping
// nothing between calls. The riding test fills the flag of each entry, and the count of riding
// teams adds up those flags, so both agree on which states ride. The class value builds on the
// class lookup, where 0 stands for no class.
bool GM2_fnIsRidingState(DBS_CDatabase* _poDatabase, int _iState)
{
    DBS_CAccessor oRides(_poDatabase, STA_invitation_state_gene_b_dorace);
    // State 0 is "not listed": no row, never a key to read through.
    return _iState > 0 && oRides.IsKey(_iState) && oRides.iGet(EROW_Key, _iState) != 0;
}

std::vector<GM2_SRaceEntry> GM2_fnGetRaceEntries(DBS_CDatabase* _poDatabase, int _iRace)
{
    std::vector<GM2_SRaceEntry> aoEntries;
    DBS_CAccessor oTeam(_poDatabase, DYN_team_race_fkIDteam);
    DBS_CAccessor oRace(_poDatabase, DYN_team_race_fkIDrace);
    DBS_CAccessor oState(_poDatabase, DYN_team_race_fkIDinvitation_state);
    const int iNumRows = oRace.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
    {
        if (oRace.iGet(EROW_Index, i) != _iRace)
            continue;
        const int iState = oState.iGet(EROW_Index, i);
        aoEntries.push_back({oTeam.iGet(EROW_Index, i), iState, GM2_fnIsRidingState(_poDatabase, iState)});
    }
    return aoEntries;
}

int GM2_fnCountRidingTeams(DBS_CDatabase* _poDatabase, int _iRace)
{
    int iRiding = 0;
    for (const GM2_SRaceEntry& roEntry : GM2_fnGetRaceEntries(_poDatabase, _iRace))
        iRiding += roEntry.m_bRiding ? 1 : 0;
    return iRiding;
}

int GM2_fnGetRaceClass(DBS_CDatabase* _poDatabase, int _iRace)
{
    DBS_CAccessor oClass(_poDatabase, STA_race_fkIDnewUCI_class);
    return oClass.IsKey(_iRace) ? oClass.iGet(EROW_Key, _iRace) : 0;
}

int GM2_fnGetRaceClassValue(DBS_CDatabase* _poDatabase, int _iRace, int _iClassColumn)
{
    const int iClass = GM2_fnGetRaceClass(_poDatabase, _iRace);
    DBS_CAccessor oValue(_poDatabase, _iClassColumn);
    // Class 0 stops at the first test, so the class table is read only with a key it holds.
    return iClass > 0 && oValue.IsKey(iClass) ? oValue.iGet(EROW_Key, iClass) : 0;
}

bool GM2_fnIsStateInMask(int _iState, std::uint32_t _uiMask)
{
    // The range test must come first: shifting a 32-bit value by a negative count or by 32 or more
    // is undefined. With mask 5, state 2 gives 5 >> 2 = 1 and belongs, state 1 gives 2, whose
    // lowest bit is 0.
    return _iState >= 0 && _iState < 32 && (_uiMask >> _iState & 1u) != 0;
}
