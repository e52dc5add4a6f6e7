// The sprint-bonus rules of a race: the name tables of the rules files, their reading, and the
// passes that add the bonuses to the classifications after a stage.
#include "rules/BonusSprint.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/InstallationFiles.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/Database.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ServiceSupport.h"
#include "rules/checkpoints/SprintList.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace {

// One row of a name table: the exact, case-sensitive spelling used in the rules files and the enum
// value it stands for.
struct SNamedValue
{
    const char* m_szName;
    int m_iValue;
};

// The values in these tables start at 1, which leaves 0 free to mean an absent or unknown name.
constexpr SNamedValue s_aoClassifSources[] = {
    {"SPRINT", eClassifSource_Sprint},
    {"STAGE", eClassifSource_Stage},
    {"RACE", eClassifSource_Race},
    {"RACE_FINAL", eClassifSource_RaceFinal},
};

constexpr SNamedValue s_aoClassifSourceTypes[] = {
    {"TIME", eClassifSourceType_Time},       {"MOUNTAIN", eClassifSourceType_Mountain},
    {"POINTS", eClassifSourceType_Points},   {"YOUNG", eClassifSourceType_Young},
    {"TEAM", eClassifSourceType_Team},       {"MONEY", eClassifSourceType_Money},
    {"LADDER", eClassifSourceType_Ladder},
};

// The rules files' names; "finish_classic" is 8 and "finish_flat" 9, "finish_ttt" 19 and
// "finish_itt_mountain" 20. Type 17 is the built-in ladder rule and has no name.
constexpr SNamedValue s_aoSprintTypes[] = {
    {"mountain_hc", eSprintType_MountainHC},
    {"mountain_1", eSprintType_Mountain1},
    {"mountain_2", eSprintType_Mountain2},
    {"mountain_3", eSprintType_Mountain3},
    {"mountain_4", eSprintType_Mountain4},
    {"sprint_bonif", eSprintType_SprintBonif},
    {"timetrial_split", eSprintType_TimetrialSplit},
    {"finish_classic", eSprintType_FinishClassic},
    {"finish_flat", eSprintType_FinishFlat},
    {"finish_hill", eSprintType_FinishHill},
    {"finish_mountainstage", eSprintType_FinishMountainStage},
    {"finish_mountain_hc", eSprintType_FinishMountainHC},
    {"finish_mountain_1", eSprintType_FinishMountain1},
    {"finish_mountain_2", eSprintType_FinishMountain2},
    {"finish_mountain_3", eSprintType_FinishMountain3},
    {"finish_race", eSprintType_FinishRace},
    {"finish_itt", eSprintType_FinishITT},
    {"finish_ttt", eSprintType_FinishTTT},
    {"finish_itt_mountain", eSprintType_FinishITTMountain},
};

// The value of a name in a table, -1 when absent.
template <std::size_t N>
int fn_iFindName(const SNamedValue (&_aoTable)[N], const char* _szName)
{
    // strcmp needs two real strings, and a missing XML attribute arrives here as null.
    if (_szName == nullptr)
        return -1;
    for (const SNamedValue& roEntry : _aoTable)
    {
        if (std::strcmp(roEntry.m_szName, _szName) == 0)
            return roEntry.m_iValue;
    }
    return -1;
}

// A name of the table, 0 (reported under the message) otherwise; an absent attribute gives 0.
template <std::size_t N>
int fn_iNamedValue(const SNamedValue (&_aoTable)[N], const char* _szName, const char* _szMessage)
{
    // An absent attribute is accepted silently, unlike a name that is present but unknown, which
    // is reported below.
    if (_szName == nullptr)
        return 0;
    const int iValue = fn_iFindName(_aoTable, _szName);
    if (iValue >= 0)
        return iValue;
    VZ_REPORT("falsex", Basic_fnFormat(_szMessage, _szName));
    return 0;
}

// A bonus as the rule keeps it: seconds become milliseconds for the time kinds (kept within
// 32 bits), the first five ladder places pay 5 to 1 whatever the file says.
std::int32_t fn_iStoredBonus(int _iType_out, int _iIndex, int _iValue)
{
    // Tested before the time kinds and without looking at the value: index 0 gives 5, index 4
    // gives 1. From index 5 on, the file's own value is returned unchanged.
    if (_iType_out == eClassifSourceType_Ladder && _iIndex < 5)
        return 5 - _iIndex;
    if (_iType_out == eClassifSourceType_Time || _iType_out == eClassifSourceType_Team)
    {
        // Multiplied in 64 bits because the largest accepted bonus overflows 32: 10000000 s is
        // 10000000000 ms and is cut to 2147483647, while 10 s simply becomes 10000.
        const std::int64_t lValue = static_cast<std::int64_t>(_iValue) * 1000;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(lValue, std::numeric_limits<std::int32_t>::min(),
                                                                   std::numeric_limits<std::int32_t>::max()));
    }
    return _iValue;
}

// Lets m_fn_roGetRules return a reference even for a sprint type without rules; it has to outlive
// the call, hence a constant at file level.
const std::vector<GM2_SSprintBonus> s_vNoRules;

} // namespace

int GM2_CBonusSprint::m_fn_iGetClassifSource(const char* _szName)
{
    return fn_iNamedValue(s_aoClassifSources, _szName, "Unknow classif source = %s");
}

int GM2_CBonusSprint::m_fn_iGetClassifSourceType(const char* _szName)
{
    return fn_iNamedValue(s_aoClassifSourceTypes, _szName, "Unknow classif source type = %s");
}

int GM2_CBonusSprint::m_fn_iGetSprintType(const char* _szName)
{
    // Caught before the table search so that the name is skipped without a report. As no table
    // name gives type 17 either, a file cannot replace the built-in ladder rule.
    if (_szName != nullptr && std::strcmp(_szName, "ladder_bonus") == 0)
        return -1;
    const int iType = fn_iFindName(s_aoSprintTypes, _szName);
    if (iType >= 0)
        return iType;
    VZ_REPORT("falsex", Basic_fnFormat("Invalid sprint type in XML : %s", _szName != nullptr ? _szName : "(none)"));
    return eSprintType_None;
}

void GM2_CBonusSprint::m_fn_vResetToBuiltIn()
{
    // Drops the rules of the race loaded before, so that nothing of them is paid in the next one.
    m_mapRules.clear();
    // The ladder points of the ladder checkpoints: the first five riders earn 5 to 1 in the
    // stage's ladder classification.
    GM2_SSprintBonus stLadder;
    // Has the same form as a rule read from a file, so the bonus passes need no special case for
    // it: it is met in the pass for the sprint source, which reads the checkpoint's own ranking.
    stLadder.m_iSource_in = eClassifSource_Sprint;
    stLadder.m_iType_in = eClassifSourceType_Time;
    stLadder.m_iSource_out = eClassifSource_Stage;
    stLadder.m_iType_out = eClassifSourceType_Ladder;
    stLadder.m_vBonus = {5, 4, 3, 2, 1};
    m_mapRules[eSprintType_LadderBonus].push_back(stLadder);
}

std::vector<GM2_SSprintBonus> GM2_CBonusSprint::m_fn_vReadSprintBonuses(const TiXmlElement& _roSprintType, const char* _szPath)
{
    std::vector<GM2_SSprintBonus> vRules;
    for (TiXmlElement oBonus = _roSprintType.FirstChildElement("sprint_bonus"); oBonus;
         oBonus = oBonus.NextSiblingElement("sprint_bonus"))
    {
        GM2_SSprintBonus stSprintBonus;
        // The four names are read before the bonuses because the conversion of each bonus depends
        // on m_iType_out.
        stSprintBonus.m_iSource_in = m_fn_iGetClassifSource(oBonus.Attribute("source_in"));
        stSprintBonus.m_iType_in = m_fn_iGetClassifSourceType(oBonus.Attribute("type_in"));
        stSprintBonus.m_iSource_out = m_fn_iGetClassifSource(oBonus.Attribute("source_out"));
        stSprintBonus.m_iType_out = m_fn_iGetClassifSourceType(oBonus.Attribute("type_out"));
        // Kept all the same: a checkpoint ranking has no row a bonus could be added to.
        VZ_ASSERT(stSprintBonus.m_iSource_out != eClassifSource_Sprint,
                  "A sprint bonus is giving bonus on a sprint classification");
        // The place of a value is its position among the child elements, whatever their names: the
        // first is index 0 and pays rank 1.
        int iIndex = 0;
        for (TiXmlElement oValue = oBonus.FirstChildElement(); oValue; oValue = oValue.NextSiblingElement())
        {
            int iValue = 0;
            const int iRead = oValue.QueryIntAttribute("bonus", &iValue);
            // A missing attribute counts as 0 without a report. A bad value also becomes 0 but is
            // still pushed below, since leaving it out would move every later bonus up one rank.
            if (!VZ_CHECK(iRead == TIXML_NO_ATTRIBUTE || (iRead == TIXML_SUCCESS && iValue >= -GM2_iMaxSprintBonus && iValue <= GM2_iMaxSprintBonus),
                          Basic_fnFormat("%s(%d): the bonus \"%s\" is not a whole number from %d to %d: 0 is given",
                                         _szPath, oValue.LineNum(), oValue.Attribute("bonus") != nullptr ? oValue.Attribute("bonus") : "",
                                         -GM2_iMaxSprintBonus, GM2_iMaxSprintBonus)))
                iValue = 0;
            // For a time rule whose values are 10, 6 and 4, the list becomes 10000, 6000, 4000;
            // for a points rule it stays 10, 6, 4.
            stSprintBonus.m_vBonus.push_back(fn_iStoredBonus(stSprintBonus.m_iType_out, iIndex, iValue));
            ++iIndex;
        }
        vRules.push_back(std::move(stSprintBonus));
    }
    return vRules;
}

bool GM2_fnKeepsSecondaryClassifications(DBS_CDatabase* _poDatabase, int _iRace)
{
    // Answers false when the class table is absent, which is why m_fn_vLoad looks for the table
    // itself before trusting the answer.
    if (_poDatabase == nullptr || _poDatabase->GetTable(STA_UCI_class) == nullptr)
        return false;
    // Follows the race's link to its class and reads the flag there, so the key given is the
    // race's and not the class's.
    DBS_CAccessor oFlag(_poDatabase, STA_race_fkIDnewUCI_class, STA_UCI_class_gene_i_secondary_classifications);
    return oFlag.iGet(EROW_Key, _iRace) != 0;
}

void GM2_CBonusSprint::m_fn_vLoad(int _iRace, DBS_CDatabase* _poDatabase)
{
    if (_iRace == m_iLoadedRace)
        return;
    const char* szFile = nullptr;
    // A database without the classes cannot say what the race keeps: the file decides.
    bool bSecondary = true;
    if (_poDatabase != nullptr)
    {
        szFile = DBS_CAccessor(_poDatabase, STA_race_gene_sz_sprint_bonus_file).szGet(EROW_Key, _iRace);
        // Asked only when the table exists: the function's false for a missing table would
        // otherwise refuse any file with a mountain, points or young rule.
        if (_poDatabase->GetTable(STA_UCI_class) != nullptr)
            bSecondary = GM2_fnKeepsSecondaryClassifications(_poDatabase, _iRace);
    }
    // Without a database or a file name, an empty name is passed on; the load then fails and the
    // race is left with the built-in rule.
    m_fn_vLoadFile(_iRace, szFile != nullptr ? szFile : "", bSecondary);
}

void GM2_CBonusSprint::m_fn_vLoadFile(int _iRace, const char* _szFileName, bool _bSecondary)
{
    // Repeated from m_fn_vLoad because this method can also be called directly. A second call for
    // the same race is ignored even if it names another file or another _bSecondary.
    if (_iRace == m_iLoadedRace)
        return;
    // Done before the file is opened, so each early return below leaves exactly the built-in rule.
    m_fn_vResetToBuiltIn();
    // Remembered whether the file is read or not: a race without rules asks no second time.
    m_iLoadedRace = _iRace;

    const std::string strPath = Basic_fnFormat("./Classifications/%s", _szFileName);
    TiXmlDocument oDocument(strPath.c_str());
    // An empty name fails here too, but it is not noted as a file of the installation that could
    // not be loaded, since the race names none.
    if (!VZ_CHECK(oDocument.LoadFile(), Basic_fnFormat("Failed to load classification xml file %s", strPath.c_str())))
    {
        // The race pays the built-in rule only: not the race of the calendar.
        if (*_szFileName != '\0')
            File_fnNoteUnloadedInstallationFile(strPath, "race rules");
        return;
    }

    const TiXmlElement oRoot = oDocument.RootElement();
    for (TiXmlElement oType = oRoot.FirstChildElement("sprint_type"); oType;
         oType = oType.NextSiblingElement("sprint_type"))
    {
        // Only the -1 of "ladder_bonus" is skipped. An unknown name gives 0, so its rules are
        // filed under type 0. The emplace below keeps the first entry of a type, yet a repeated
        // element is still read, so its bad values are reported as well.
        const int iType = m_fn_iGetSprintType(oType.Attribute("type"));
        if (iType < 0)
            continue;
        // The first element of a type counts; a later one of the same type is ignored.
        m_mapRules.emplace(iType, m_fn_vReadSprintBonuses(oType, strPath.c_str()));
    }

    // A rule into a classification the race does not keep would add to rows that do not exist:
    // the file was written for another kind of race, and none of it is played.
    if (_bSecondary)
        return;
    // Walks the document again instead of m_mapRules, because the report needs the line of the
    // element. It therefore also sees elements that were not filed, such as a second one of the
    // same type, and a forbidden rule in one of those refuses the file too.
    for (TiXmlElement oType = oRoot.FirstChildElement("sprint_type"); oType; oType = oType.NextSiblingElement("sprint_type"))
        for (TiXmlElement oBonus = oType.FirstChildElement("sprint_bonus"); oBonus;
             oBonus = oBonus.NextSiblingElement("sprint_bonus"))
        {
            const char* szKind = oBonus.Attribute("type_out");
            // Searched without reporting: an unknown name gives -1, matches none of the three
            // kinds and is passed over. When a kind does match, szKind cannot be null.
            const int iKind = fn_iFindName(s_aoClassifSourceTypes, szKind);
            if (iKind != eClassifSourceType_Mountain && iKind != eClassifSourceType_Points && iKind != eClassifSourceType_Young)
                continue;
            VZ_REPORT("bSecondary", Basic_fnFormat("%s(%d): a rule gives %s, a classification race %d does not keep: the file is "
                                                   "refused and the race keeps the built-in rule only",
                                                   strPath.c_str(), oBonus.LineNum(), szKind, _iRace));
            // Throws away every rule read above, not just the offending one. m_iLoadedRace stays
            // set, so the file is not read or reported again for this race.
            m_fn_vResetToBuiltIn();
            return;
        }
}

const std::vector<GM2_SSprintBonus>& GM2_CBonusSprint::m_fn_roGetRules(int _iSprintType) const
{
    // Uses find because operator[] would insert an empty list and cannot be called on a const
    // object. The reference returned points into the map, so it must not be kept across a load of
    // another race, which clears it.
    const auto itRules = m_mapRules.find(_iSprintType);
    return itRules != m_mapRules.end() ? itRules->second : s_vNoRules;
}

int GM2_CBonusSprint::m_fn_bIsValidSprintClassif(int _iSprintType, int _iType_out) const
{
    // Looks at the kind alone: a rule counts even if its bonus list is empty or holds only zeros.
    for (const GM2_SSprintBonus& roRule : m_fn_roGetRules(_iSprintType))
    {
        if (roRule.m_iType_out == _iType_out)
            return 1;
    }
    return 0;
}

int GM2_CBonusSprint::m_fn_iGetSprintBonusValue(int _iSprintType, int _iType_out, int _iIndex) const
{
    for (const GM2_SSprintBonus& roRule : m_fn_roGetRules(_iSprintType))
    {
        if (roRule.m_iType_out != _iType_out)
            continue;
        // The first rule of the kind decides, even when its list is too short; later rules of that
        // kind are not consulted. With the built-in ladder rule, index 4 gives 1 and index 5 gives
        // 0.
        if (_iIndex < 0 || static_cast<std::size_t>(_iIndex) >= roRule.m_vBonus.size())
            return 0;
        return roRule.m_vBonus[static_cast<std::size_t>(_iIndex)];
    }
    return 0;
}

void GM2_CBonusSprint::m_fn_vApplySprintBonuses(int _iSource, const IRS2_CSprintList& _roSprints, bool _bIsLastStage,
                                                bool _bIsLadder, GM2_ISprintBonusClassification& _roClassification,
                                                DBS_CDatabase* _poDatabase) const
{
    // Rules that read the final race ranking must pay once per race, so this pass does nothing on
    // earlier stages.
    if (_iSource == eClassifSource_RaceFinal && !_bIsLastStage)
        return;
    for (int iSprint = 0; iSprint < _roSprints.m_fn_iGetNumSprints(); ++iSprint)
    {
        const IRS2_CSprint* poSprint = _roSprints.m_fn_poGetSprint(iSprint);
        if (poSprint == nullptr)
            continue;
        // A checkpoint type without rules gives the empty list and so costs nothing here.
        for (const GM2_SSprintBonus& roRule : m_fn_roGetRules(poSprint->m_fn_iGetSprintType()))
        {
            // A pass handles one source only, so the caller needs one pass for each source it
            // wants paid. A rule whose source name was unknown carries 0 and matches none of the
            // named sources.
            if (roRule.m_iSource_in != _iSource)
                continue;
            if (roRule.m_iType_out == eClassifSourceType_Ladder && !_bIsLadder)
                continue;
            const bool bMoney = roRule.m_iType_out == eClassifSourceType_Money;
            for (std::size_t uiIndex = 0; uiIndex < roRule.m_vBonus.size(); ++uiIndex)
            {
                // Ranks count from 1 and the list from 0: for 5, 4, 3, 2, 1 the first turn asks
                // for rank 1 and pays 5, the last asks for rank 5 and pays 1.
                const int iCyclist = _roClassification.m_fn_iGetRankedCyclist(
                    roRule.m_iSource_in, roRule.m_iType_in, static_cast<int>(uiIndex) + 1, *poSprint);
                // Only this place goes unpaid; the loop carries on, so a gap in the ranking does
                // not cost the riders behind it their bonus.
                if (iCyclist <= 0)
                    continue;
                const std::int32_t iBonus = roRule.m_vBonus[uiIndex];
                if (bMoney)
                {
                    // The month's and the season's race prize money of the rider's team.
                    const float fBonus = static_cast<float>(iBonus);
                    // The accessor goes from the rider through the team link to the team's column,
                    // so the key is the rider's and the sum lands on the team. Both totals get the
                    // same amount.
                    DBS_CAccessor(_poDatabase, DYN_cyclist_fkIDteam, DYN_team_finan_f_prize_money_month)
                        .fAdd(EROW_Key, iCyclist, fBonus);
                    DBS_CAccessor(_poDatabase, DYN_cyclist_fkIDteam, DYN_team_finan_f_prize_money_season)
                        .fAdd(EROW_Key, iCyclist, fBonus);
                }
                else
                {
                    _roClassification.m_fn_vAddToCyclistRow(roRule.m_iSource_out, roRule.m_iType_out, iCyclist, iBonus);
                }
            }
            // Done once the whole list is paid, so that the ranks being read do not shift between
            // two places of one rule. It comes before the next rule, which may read the ranking
            // just changed.
            if (!bMoney)
                _roClassification.m_fn_vRankAgain(roRule.m_iSource_out, roRule.m_iType_out);
        }
    }
}

void GM2_CBonusSprint::m_fn_vApplySprintBonuses(int _iSource, int _iStage, const IRS2_CSprintList& _roSprints,
                                                GM2_ISprintBonusClassification& _roClassification) const
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    // Goes from the stage to its race and reads that race's last stage; comparing the result with
    // _iStage tells whether this is the final one.
    const int iLastStage =
        DBS_CAccessor(poDatabase, STA_stage_fkIDrace, STA_race_fkIDlast_stage).iGet(EROW_Key, _iStage);
    // Asked through a global signal, so this class needs no link to the game mode; any answer
    // other than 0 means a ladder game.
    const bool bIsLadder = RegFire0(IsLadderSignal()) != 0;
    m_fn_vApplySprintBonuses(_iSource, _roSprints, iLastStage == _iStage, bIsLadder, _roClassification,
                             poDatabase);
}
