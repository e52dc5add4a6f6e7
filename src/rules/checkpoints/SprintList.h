// IRS2_CSprint, IRS2_CSprintList and IRS2_CClassificationTable: the checkpoints of a stage
// (intermediate sprints, mountain summits, time-trial splits and, always last, the finish),
// each with what its places pay in every classification and the riders that crossed it in
// time order, and the race's copy of the current classifications. The race server records
// crossings in ten-thousandths of a second, the quick simulation in milliseconds; the game
// manager reads the records after the stage to hand out the bonuses.
#pragma once

#include <cstdint>

class IRS2_CAbstractCyclist;

// The classification kinds the records know (the race classification table's kinds).
enum IRS2_EClassificationKind
{
    IRS2_eClassificationKind_Time = 1,
    IRS2_eClassificationKind_Mountain = 2,
    IRS2_eClassificationKind_Points = 3,
    IRS2_eClassificationKind_Team = 5,
};

// The array index of a classification kind: 1, 2, 3 and 5 give 0 to 3, any other kind -1
// (which, compared unsigned, is beyond every index).
unsigned fn_uClassificationKindIndex(int _iKind);

// Checkpoint kinds of the sprint-type table that the checkpoint logic tells apart (7, the
// time-trial split, is STA_type_sprint_vab5_timetrial_split of the schema).
enum IRS2_ESprintType
{
    IRS2_eSprintType_MountainHC = 1,
    IRS2_eSprintType_Mountain4 = 5,
    IRS2_eSprintType_SprintBonif = 6,
    IRS2_eSprintType_LadderBonus = 17,
};

constexpr int MAX_SPRINTS = 16;

class IRS2_CSprint
{
public:
    // Riders recorded per checkpoint (the cyclist manager's limit).
    static constexpr int s_iMaxRecorded = 200;
    // Classification kinds with bonus values (time, mountain, points), places paid per kind.
    static constexpr int s_iNumBonusKinds = 3;
    static constexpr int s_iMaxBonusPlaces = 20;

    int m_fn_iGetSprintType() const { return m_iSprintType; }
    float m_fn_fGetPosition() const { return m_fPosition; }
    float m_fn_fGetSprintZoneLength() const { return m_fSprintZoneLength; }
    // Types 1 to 5.
    bool m_fn_bIsMountain() const;
    // The zone length from the kind, whether it ends the stage, the stage's rule type
    // (eAIRuleType_Stage_*) and, for a hilly or mountain finish, the stage's time-gap value
    // read from the game database by the stage id.
    void m_fn_vSetSprintZoneLength(bool _bIsLast, int _iStageRuleType, int _iStageID);
    // The same with the time-gap value given.
    void m_fn_vSetSprintZoneLengthForTimeGap(bool _bIsLast, int _iStageRuleType, float _fTimeGap);
    // Where a sprint for the line starts (1.5 zone lengths before it), where its incentive is
    // full (0.8 of a zone length) and how strong it is (0 at a mountain summit, 3 elsewhere).
    void m_fn_vGetSprintZone(float* _pfStartDistance, float* _pfFullDistance, float* _pfWeight) const;

    void m_fn_vResetBonusValues();
    // The value of a place for a kind; places from 20 and kinds other than 1..3 are ignored.
    void m_fn_vSetBonusValue(int _iKind, int _iIndex, float _fValue);
    // 0 for an invalid kind or a place not paid.
    float m_fn_fGetBonusValue(int _iKind, int _iIndex) const;
    int m_fn_iGetNumBonusValues(int _iKind) const;
    void m_fn_vSetClassificationValue(int _iKind, float _fValue);
    float m_fn_fGetClassificationValue(int _iKind) const;
    // Places that score for the rider who contests: mountain places at a summit, points
    // places elsewhere.
    int m_fn_iGetNumContestPlaces() const;

    // Inserts a crossing by time (an equal time goes after the earlier recording) and answers
    // how many riders were recorded before it: the crossing order, which pays the bonuses. A
    // checkpoint already holding 200 riders is reported and answers 200, left as it was.
    int m_fn_iRecordCyclist(IRS2_CAbstractCyclist* _poCyclist, int _iCyclistID, int _iTime);
    int m_fn_iGetNumCyclistRecorded() const { return m_iNumCyclistRecorded; }
    // The entry of a rank (0-based) in time order; null and 0 outside the recorded ones.
    IRS2_CAbstractCyclist* m_fn_poGetCyclist(int _iIndex) const;
    int m_fn_iGetCyclistID(int _iIndex) const;
    int m_fn_iGetTime(int _iIndex) const;

private:
    friend class IRS2_CSprintList;

    std::int32_t m_iNumCyclistRecorded = 0;
    std::int32_t m_aiTime[s_iMaxRecorded] = {};
    IRS2_CAbstractCyclist* m_apoCyclist[s_iMaxRecorded] = {};
    std::int32_t m_aiCyclistID[s_iMaxRecorded] = {};
    std::int32_t m_aiNumBonusValues[s_iNumBonusKinds] = {};
    float m_afBonusValues[s_iNumBonusKinds][s_iMaxBonusPlaces] = {};
    float m_afClassificationValue[s_iNumBonusKinds] = {};
    float m_fSprintZoneLength = 0.0f;
    float m_fPosition = 0.0f;
    std::int32_t m_iSprintType = 0;
};

class IRS2_CSprintList
{
public:
    // Checkpoints a stage keeps at most: the first 14 and its finish.
    static constexpr int s_iMaxKept = MAX_SPRINTS - 1;

    // Stores the count; 16 or more is reported ("too many sprints") and 15 are kept.
    void m_fn_vSetNumSprints(int _iNumSprints);
    // The stage's checkpoint that fills a record: the same index, except that a stage with
    // too many checkpoints gives its finish to the last record kept.
    static int s_fn_iGetStageSprintIndex(int _iIndex, int _iNumStageSprints);
    int m_fn_iGetNumSprints() const { return m_iNumSprints; }
    // The record of an index, null (reported from the count on) outside the stage's.
    IRS2_CSprint* m_fn_poGetSprint(int _iIndex);
    const IRS2_CSprint* m_fn_poGetSprint(int _iIndex) const;
    // Places a checkpoint and answers its record (null, reported, outside the records).
    IRS2_CSprint* m_fn_poSetSprint(int _iIndex, float _fPosition, int _iSprintType);
    // The mountain points of all summits' first places (once every record is filled).
    void m_fn_vComputeTotalMountainPoints();
    float m_fn_fGetTotalMountainPoints() const { return m_fTotalMountainPoints; }
    // Once per tick of the normal race: nothing to do.
    void m_fn_vUpdate() {}

private:
    std::int32_t m_iNumSprints = 0;
    IRS2_CSprint m_aoSprints[MAX_SPRINTS];
    float m_fTotalMountainPoints = 0.0f;
};

// The race's copy of its current classifications: kinds 1, 2, 3 and 5, each in rank order.
class IRS2_CClassificationTable
{
public:
    static constexpr int s_iMaxEntries = 200;
    static constexpr int s_iNumKinds = 4;

    void m_fn_vClear();
    // Appends an entry to a kind's classification; a full one or a kind without a table is
    // reported and left as it is.
    void m_fn_vAddEntry(int _iKind, int _iCyclistID, float _fValue);
    // Entries of a kind, 0 for a kind without a table.
    int m_fn_iGetNumEntries(int _iKind) const;
    int m_fn_iGetCyclistID(int _iKind, int _iIndex) const;
    // The value of an entry (0 the leader) of a kind; 0 for kind 4, a kind outside 1..5 or an
    // entry not held.
    float m_fn_fGetValue(int _iKind, int _iIndex) const;

private:
    struct SKind
    {
        std::int32_t m_iNumEntries = 0;
        float m_afValues[s_iMaxEntries] = {};
        std::int32_t m_aiIDs[s_iMaxEntries] = {};
    };
    // The classification of a kind, null for a kind without one.
    const SKind* m_fn_poGetKind(int _iKind) const;

    SKind m_aoKinds[s_iNumKinds];
};
