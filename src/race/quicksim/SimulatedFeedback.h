// IRS2_CSimulatedFeedback: what the player is told after a simulated stage: whether the
// breakaway succeeded and what his team's work had to do with it, how each of his riders
// carried out his tactic and orders, and whether one resents his status. It rewrites the
// three feedback tables (race, rider and team rows of text identifiers); in career mode a
// status malus is news too.
#pragma once

class CSimulatedPlayerTeam;
class DBS_CDatabaseData;
class IRS2_CSimulatedCyclist;
class IRS2_CSimulationLog;

class IRS2_CSimulatedFeedback
{
public:
    IRS2_CSimulatedFeedback(CSimulatedPlayerTeam* _poTeam, IRS2_CSimulationLog* _poLog, int _iRaceID, int _iStageID);
    virtual ~IRS2_CSimulatedFeedback() = default;

    void m_fn_vAddCyclistRow(int _iText, int _iCyclist, int _iSecondCyclist);
    void m_fn_vAddStatusRow(int _iText, int _iCyclist, int _iStatus, int _iPreviousStatus);
    void m_fn_vAddTeamRow(int _iText);
    void m_fn_vAddRaceRow(int _iText);
    // Empties the three tables and writes the stage's feedback.
    void m_fn_vWrite();

    DBS_CDatabaseData* m_poDatabase = nullptr;
    CSimulatedPlayerTeam* m_poTeam; // not owned
    IRS2_CSimulationLog* m_poLog; // not owned
    int m_iRaceID;
    int m_iStageID;
    int m_iFirstStage = 0;
    int m_iNoPunchers = 0;
    int m_iBreakAwayCaught = 0;
    int m_iBreakAwaySplit = 0;
    int m_iPunchersCaught = 0;
    int m_iShirtLost = 0;
    int m_iCareer = 0;
    int m_iMassSprint = 0;

private:
    void m_fn_vWriteTeamWork();
    void m_fn_vWriteStatusMalus(const IRS2_CSimulatedCyclist& _roCyclist);
    void m_fn_vWriteCyclist(const IRS2_CSimulatedCyclist& _roCyclist);
};

// The band of the team's work against what was expected (0 to 6, each bound inclusive).
int IRS2_fnGetTeamWorkBand(float _fDifference);
