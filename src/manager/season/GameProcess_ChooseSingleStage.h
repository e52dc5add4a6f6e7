// GM2_CGameProcess_ChooseSingleStage ("Choose VariantStage"): the races whose course changes from
// year to year. For each such race the data holds a rules file (the day of the yearly choice
// and the variants fixed for some years) and one description file per variant; a career game
// reads them when it starts, and on the set day of each year picks a variant (the fixed one,
// or one drawn by weight that is not last year's), writes its stages into the race's stages
// and tells the player by news in the game's language.
#pragma once

#include "manager/base/GameProcess.h"

#include <string>
#include <vector>

class TiXmlElement;

class GM2_CGameProcess_ChooseSingleStage : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_ChooseSingleStage();

    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    void m_fn_vOnInit();

    // Builds the variant schedule (DYN_variant_race) and the variants' stages
    // (DYN_variant_stage) from the files of every race.
    void m_fn_vLoadVariantRules();
    // Adds the stages of the description of one variant of the race.
    void m_fn_vReadVariantDescription(const TiXmlElement& _roRoot, int _iVariant, int _iRace);
    // The variant the rules fix for the race in that year, drawn in their range; -1 when they
    // fix none.
    int m_fn_iGetDefinedVariant(int _iRace, int _iYear);
    // A variant drawn by weight among the variant-stage rows given (one per variant); 0 when
    // there is none.
    int m_fn_iDrawVariant(const std::vector<int>& _aiVariantRows);
    // The date of the schedule row's next choice: a random day of the same month next year for
    // a yearly row, none (0) for a row of a fixed year.
    void m_fn_vScheduleNextChoice(int _iRow, int _iMonth, int _iYear);
    // Writes the variant's stages into the race's stages.
    void m_fn_vApplyVariant(int _iVariant, int _iRace);
    void m_fn_vCopyVariantStage(int _iVariantStageRow, int _iStage);
    // Tells the player which variant the race takes, in the game's language; false when the
    // description has no text in that language.
    bool m_fn_bPostVariantNews(int _iRace, int _iVariant, const char* _szElement);

    // The files of a race's base name: "TQ_Stages/variant/<name>.rules.xml" and, for variant 9,
    // "TQ_Stages/variant/<name>_09.descr.xml", for variant 12 "TQ_Stages/variant/<name>_12.descr.xml".
    static std::string s_fn_strRulesPath(const std::string& _strBaseName);
    static std::string s_fn_strDescriptionPath(const std::string& _strBaseName, int _iVariant);
    // The language the game speaks: "English" without a local database or a language option.
    static std::string s_fn_strGetLanguage();

private:
    // The variant of the year for the schedule row, avoiding last year's when others can be drawn.
    int m_fn_iChooseVariant(int _iRace, int _iLastVariant, int _iYear);

    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
};
