// GM2_CBonusSprint: the sprint-bonus rules of one race, read from the race's rules file under
// "./Classifications/", and the passes that hand the bonuses out after a stage. The game object
// owns one instance, the race set-up and the script natives read it, and the Classification
// process runs its passes through GM2_ISprintBonusClassification.
#pragma once

#include "core/xml/XmlDocument.h"

#include <cstdint>
#include <map>
#include <vector>

class DBS_CDatabase;
class IRS2_CSprint;
class IRS2_CSprintList;

// The largest bonus a rules file may give either way (the prize money is the largest).
constexpr int GM2_iMaxSprintBonus = 10000000;

// Where a rule reads its ranking and which table receives the bonus (the values of the schema's
// classification sources).
enum EClassifSource
{
    eClassifSource_None = 0,
    eClassifSource_Sprint = 1,
    eClassifSource_Stage = 2,
    eClassifSource_Race = 3,
    eClassifSource_RaceFinal = 4,
};

// Which classification kind a rule reads or receives (or the team's prize money).
enum EClassifSourceType
{
    eClassifSourceType_None = 0,
    eClassifSourceType_Time = 1,
    eClassifSourceType_Mountain = 2,
    eClassifSourceType_Points = 3,
    eClassifSourceType_Young = 4,
    eClassifSourceType_Team = 5,
    eClassifSourceType_Money = 6,
    eClassifSourceType_Ladder = 11,
};

// The checkpoint kinds rules are filed under: the same numbers as the race's checkpoint records.
enum ESprintType
{
    eSprintType_None = 0,
    eSprintType_MountainHC = 1,
    eSprintType_Mountain1 = 2,
    eSprintType_Mountain2 = 3,
    eSprintType_Mountain3 = 4,
    eSprintType_Mountain4 = 5,
    eSprintType_SprintBonif = 6,
    eSprintType_TimetrialSplit = 7,
    eSprintType_FinishClassic = 8,
    eSprintType_FinishFlat = 9,
    eSprintType_FinishHill = 10,
    eSprintType_FinishMountainStage = 11,
    eSprintType_FinishMountainHC = 12,
    eSprintType_FinishMountain1 = 13,
    eSprintType_FinishMountain2 = 14,
    eSprintType_FinishMountain3 = 15,
    eSprintType_FinishRace = 16,
    eSprintType_LadderBonus = 17,
    eSprintType_FinishITT = 18,
    eSprintType_FinishTTT = 19,
    eSprintType_FinishITTMountain = 20,
};

struct GM2_SSprintBonus
{
    std::int32_t m_iSource_in = 0;
    std::int32_t m_iType_in = 0;
    std::int32_t m_iSource_out = 0;
    std::int32_t m_iType_out = 0;
    // Rank 1 first; milliseconds for the time kinds.
    std::vector<std::int32_t> m_vBonus;
};

// What a bonus pass reads and changes in the classifications of the stage being classified.
class GM2_ISprintBonusClassification
{
public:
    virtual ~GM2_ISprintBonusClassification() = default;
    // The rider at a rank (from 1) of the source's ranking of that kind (for "SPRINT", the
    // checkpoint's crossing order); 0 when there is none.
    virtual int m_fn_iGetRankedCyclist(int _iSource, int _iType, int _iRank, const IRS2_CSprint& _roSprint) = 0;
    // Adds the value to the rider's row among the stage rows ("STAGE") or the race rows (any
    // other source) of that kind; a rider without a row receives nothing.
    virtual void m_fn_vAddToCyclistRow(int _iSource_out, int _iType_out, int _iCyclist, int _iValue) = 0;
    // Ranks again the stage ("STAGE") or race classification of that kind.
    virtual void m_fn_vRankAgain(int _iSource_out, int _iType_out) = 0;
};

// Whether the race keeps the mountain, points and young classifications (its class's flag);
// false when the database does not say.
bool GM2_fnKeepsSecondaryClassifications(DBS_CDatabase* _poDatabase, int _iRace);

class GM2_CBonusSprint
{
public:
    // The name tables: 0, reported, for a name they do not hold (compared exactly).
    static int m_fn_iGetClassifSource(const char* _szName);
    static int m_fn_iGetClassifSourceType(const char* _szName);
    // The sprint type of a rules name; -1 for "ladder_bonus" (skipped), 0, reported, otherwise.
    static int m_fn_iGetSprintType(const char* _szName);

    // Loads the rules of a race from its rules file (STA_race column 32); the race whose rules
    // are loaded returns at once. A missing or broken file leaves the built-in ladder rule only,
    // and so does a file with a rule into the mountain, points or young classification of a
    // race whose class keeps none (reported once, with the file and the rule's line).
    void m_fn_vLoad(int _iRace, DBS_CDatabase* _poDatabase);
    // Loads the rules from a file name (relative to "./Classifications/"), for the race given;
    // _bSecondary says whether the race keeps the secondary classifications.
    void m_fn_vLoadFile(int _iRace, const char* _szFileName, bool _bSecondary = true);
    int m_fn_iGetLoadedRace() const { return m_iLoadedRace; }

    // 1 when some rule of the sprint type gives that kind.
    int m_fn_bIsValidSprintClassif(int _iSprintType, int _iType_out) const;
    // The first rule of the sprint type giving that kind: its bonus at the 0-based index (0
    // beyond its list); 0 without such a rule.
    int m_fn_iGetSprintBonusValue(int _iSprintType, int _iType_out, int _iIndex) const;
    // The rules filed under a sprint type, in file order (empty when none).
    const std::vector<GM2_SSprintBonus>& m_fn_roGetRules(int _iSprintType) const;

    // The rules of one sprint_type element.
    // A bonus that is not a whole number within GM2_iMaxSprintBonus either way is reported, with
    // the file _szPath and its line, and counts as 0.
    static std::vector<GM2_SSprintBonus> m_fn_vReadSprintBonuses(const TiXmlElement& _roSprintType, const char* _szPath = "");

    // One pass: applies the rules read from the source to the stage's classifications, for
    // every checkpoint of the stage in list order. "RACE_FINAL" acts on the race's last stage
    // only; "LADDER" rules only in a ladder game; "MONEY" goes to the rider's team's prize money
    // in the database and ranks nothing again.
    void m_fn_vApplySprintBonuses(int _iSource, const IRS2_CSprintList& _roSprints, bool _bIsLastStage,
                                  bool _bIsLadder, GM2_ISprintBonusClassification& _roClassification,
                                  DBS_CDatabase* _poDatabase) const;
    // The same, reading from the game database whether the stage is its race's last and from
    // the global query whether the game is a ladder game.
    void m_fn_vApplySprintBonuses(int _iSource, int _iStage, const IRS2_CSprintList& _roSprints,
                                  GM2_ISprintBonusClassification& _roClassification) const;

private:
    void m_fn_vResetToBuiltIn();

    std::map<int, std::vector<GM2_SSprintBonus>> m_mapRules;
    int m_iLoadedRace = 0;
};
