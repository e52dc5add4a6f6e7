// IRC2_CSprintList and IRC2_CSprint: the client's own table of the stage's sprint points
// (intermediate sprints, climbs, the finish). The riders read the next point's position and
// range to know whether they may sprint; the scripts record and read the order in which riders
// passed each point. The table is filled once when the race object is built; the results only
// grow, written by the script natives.
#pragma once

#include <map>

class IRC2_CCyclist;
class DBS_CDatabaseData;

class IRC2_CSprint
{
public:
    static constexpr int MAX_MANAGED_CYCLISTS = 200;
    // The sprint-type ids whose range is fixed whatever the point (the climbs' bonus sprints).
    static constexpr int s_iTypeBonusA = 6;
    static constexpr int s_iTypeBonusB = 17;
    static constexpr float s_fBonusRange = 150.0f;

    float m_fn_fGetRange() const { return m_fRange; }
    void m_fn_vSetRangeValue(float _fRange) { m_fRange = _fRange; }
    float m_fn_fGetPosition() const { return m_fPosition; }
    void m_fn_vSetPosition(float _fPosition) { m_fPosition = _fPosition; }
    int m_fn_iGetType() const { return m_iType; }
    void m_fn_vSetType(int _iType) { m_iType = _iType; }
    int m_fn_iGetNumCyclistRecorded() const { return m_iNumCyclistRecorded; }

    // The range from the point's type, whether it is the finish, the stage's terrain kind and
    // its time-gap value (the stage row's value, read as a float). An unknown terrain kind is
    // reported and leaves the range as it was.
    void m_fn_vSetRange(bool _bIsLast, int _iTerrainKind, float _fStageValue);
    // Inserts the rider after every entry of a time at most his (equal times keep the order of
    // recording); answers the number recorded before. A full result is reported and refused.
    int m_fn_iRecordCyclist(IRC2_CCyclist* _poCyclist, int _iTime);
    // Team time trial: the team's fifth rider past the point is recorded with his time.
    void m_fn_vRecordTeamTimeTrialCyclist(IRC2_CCyclist* _poCyclist, int _iTime);
    // The rider or the time of a 1-based rank; none or 0 outside the recorded ranks.
    IRC2_CCyclist* m_fn_poGetCyclistFromRank(int _iRank) const;
    int m_fn_iGetTimeFromRank(int _iRank) const;

private:
    float m_fRange = 0.0f;
    float m_fPosition = 0.0f;
    int m_iType = 0;
    int m_aiTimes[MAX_MANAGED_CYCLISTS] = {};
    IRC2_CCyclist* m_apoCyclists[MAX_MANAGED_CYCLISTS] = {};
    std::map<int, int> m_mapTeamCounters;
    int m_iNumCyclistRecorded = 0;
};

class IRC2_CSprintList
{
public:
    static constexpr int MAX_SPRINTS = 16;

    int m_fn_iGetNumSprints() const { return m_iNumSprints; }
    // Stores the count; a count of 16 or more is reported and kept at 15.
    void m_fn_vSetNumSprints(int _iNumSprints);
    // The record of a 0-based index; none (reported) outside the count.
    IRC2_CSprint* m_fn_poGetSprint(int _iIndex);
    const IRC2_CSprint* m_fn_poGetSprint(int _iIndex) const;

private:
    int m_iNumSprints = 0;
    IRC2_CSprint m_aoSprints[MAX_SPRINTS];
};

// The id of a sprint type by its name in the client database's sprint table (exact, byte for
// byte); 8, reported, when no row has that name.
int IRC2_fnGetSprintTypeByName(DBS_CDatabaseData* _poDatabase, const char* _szName);
