// The "Choose VariantStage" process: the yearly variant of the races whose course changes.
#include "manager/season/GameProcess_ChooseSingleStage.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "core/xml/XmlDocument.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/season/FederationNews.h"
#include "manager/season/StageFields.h"

#include <string>

namespace {

// The description files of a race are numbered from 1; no race has more variants than this.
constexpr int g_iMaxVariants = 999;
// A yearly choice falls on day 1 to 29 of its month (the first on the 3rd).
constexpr int g_iFirstChoiceDay = 3;
constexpr int g_iLastExtraDay = 28;
// Game dates are 32-bit seconds from 1970: the years a fixed choice may name.
constexpr int g_iFirstYear = 1970;
// Compared with "less than" in both places, so 2036 is the last year in which a choice can fall.
constexpr int g_iLastYear = 2037;
// In a rules file's year, this value asks for a new choice each year instead of a single one.
constexpr int g_iEveryYear = -1;
// The key of the GAM_option row whose value is the language's row index in STA_language.
constexpr int g_iLanguageOption = 27;

// The type, text and object templates that m_fn_bPostVariantNews hands to
// GM2_fnPostFederationNews.
constexpr int g_iNewsType = 1;
constexpr int g_iNewsText = 699;
constexpr int g_iNewsObject = 698;

// A variant-stage column and the stage field it is written into.
struct SVariantField
{
    int m_iVariantColumn;
    int m_iStageColumn;
    GM2_EFieldType m_eType;
};
// The whole list of what a variant changes on a stage; a stage column that is not here keeps its
// value. One type serves both columns of a pair, so they must hold the same kind of value.
constexpr SVariantField g_aoVariantFields[] = {
    {DYN_variant_stage_gene_sz_name, STA_stage_gene_sz_name, GM2_eField_String},
    {DYN_variant_stage_gene_sz_file, STA_stage_gene_sz_stage_xml, GM2_eField_String},
    {DYN_variant_stage_gene_i_relief, STA_stage_fkIDrelief, GM2_eField_Int},
    {DYN_variant_stage_gene_i_type, STA_stage_fkIDstage_type, GM2_eField_Int},
    {DYN_variant_stage_gene_i_ravitos, STA_stage_gene_i_ravitos, GM2_eField_Int},
    {DYN_variant_stage_gene_f_gap, STA_stage_gene_f_time_gap, GM2_eField_Float},
    {DYN_variant_stage_gene_f_mountain, STA_stage_gene_f_mountain, GM2_eField_Float},
    {DYN_variant_stage_gene_f_distance, STA_stage_gene_f_length, GM2_eField_Float},
    {DYN_variant_stage_gene_f_uphillsprint, STA_stage_gene_f_uphillsprint, GM2_eField_Float},
    {DYN_variant_stage_gene_f_dirWind, STA_stage_gene_f_dirWind, GM2_eField_Float},
};

// A description's stage attributes, by the column they fill.
struct SStageAttribute
{
    // The XML attribute's name, spelled as in the description files.
    const char* m_szName;
    int m_iColumn;
    GM2_EFieldType m_eType;
};
// The type chooses between szSet, iSet and fSet, so it must suit the column. The race, variant,
// weight and stage number are not here because m_fn_vReadVariantDescription writes them itself.
constexpr SStageAttribute g_aoStageAttributes[] = {
    {"name", DYN_variant_stage_gene_sz_name, GM2_eField_String},
    {"file", DYN_variant_stage_gene_sz_file, GM2_eField_String},
    {"distance", DYN_variant_stage_gene_f_distance, GM2_eField_Float},
    {"relief", DYN_variant_stage_gene_i_relief, GM2_eField_Int},
    {"type", DYN_variant_stage_gene_i_type, GM2_eField_Int},
    {"ravitos", DYN_variant_stage_gene_i_ravitos, GM2_eField_Int},
    {"gap", DYN_variant_stage_gene_f_gap, GM2_eField_Float},
    {"mountain", DYN_variant_stage_gene_f_mountain, GM2_eField_Float},
    {"uphillsprint", DYN_variant_stage_gene_f_uphillsprint, GM2_eField_Float},
    {"dirWind", DYN_variant_stage_gene_f_dirWind, GM2_eField_Float},
};

// For the two event handlers, which still test the result for null. The methods they call fetch
// the database again without a test and count on the handler's.
DBS_CDatabaseData* fnGetDatabase()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    VZ_ASSERT(poDatabase != nullptr, "no game database for the variant stages");
    return poDatabase;
}

// A missing attribute reads as 0, which the callers rely on: month 0 and variantMin 0 fail their
// range checks, and a weight element without a value weighs nothing.
int fnGetInt(const TiXmlElement& _roElement, const char* _szName)
{
    int iValue = 0;
    _roElement.Attribute(_szName, &iValue);
    return iValue;
}

// The base name of the race's files, which comes with the database: a file name, never a
// path. Empty for a race without variant files.
std::string fnGetBaseName(DBS_CDatabaseData* _poDatabase, int _iRace)
{
    const char* szName = DBS_CAccessor(_poDatabase, STA_race_gene_sz_base_name).szGet(EROW_Key, _iRace);
    const std::string strName = szName != nullptr ? szName : "";
    // The name is put into the paths under TQ_Stages/variant, so a separator, a colon or ".."
    // would lead to another folder. Such a name is reported, and the race is then treated as one
    // without variants.
    const bool bPlainName = strName.find_first_of("/\\:") == std::string::npos && strName.find("..") == std::string::npos;
    if (!VZ_CHECK(bPlainName, Basic_fnFormat("race %d: variant base name \"%s\" is not a plain file name", _iRace,
                                             strName.c_str())))
        return "";
    return strName;
}

// A stage file that a description names lies below the stages folder.
bool fnIsStageFileName(const std::string& _strFile)
{
    // Subfolders are allowed, as in "a/b"; refused are "..", a colon and a leading slash of either
    // kind. An empty name passes, for a stage that names no file.
    return _strFile.find("..") == std::string::npos && _strFile.find(':') == std::string::npos &&
           (_strFile.empty() || (_strFile[0] != '/' && _strFile[0] != '\\'));
}

// Loads a rules or description file. A file that is missing is no fault (a race without
// variants, the end of the numbered descriptions); one that is there but no XML is reported.
bool fnLoadFile(TiXmlDocument& _roDocument, const std::string& _strPath)
{
    if (_roDocument.LoadFile(_strPath.c_str()))
        return true;
    VZ_CHECK(_roDocument.ErrorId() == TIXML_ERROR_OPENING_FILE,
             Basic_fnFormat("%s is no XML file: %s", _strPath.c_str(), _roDocument.ErrorDesc()));
    return false;
}

// The rules file of the race, loaded; false when the race has none.
bool fnLoadRules(DBS_CDatabaseData* _poDatabase, int _iRace, TiXmlDocument& _roDocument)
{
    const std::string strBaseName = fnGetBaseName(_poDatabase, _iRace);
    // The empty name is tested first, so that no path is built from it.
    return !strBaseName.empty() && fnLoadFile(_roDocument, GM2_CGameProcess_ChooseSingleStage::s_fn_strRulesPath(strBaseName));
}

// The variant-stage rows (keys) of the race's first stages: one per variant.
std::vector<int> fnGetVariantRows(DBS_CDatabaseData* _poDatabase, int _iRace)
{
    // Looking at stage number 1 alone makes a variant of several stages count once in the draw. A
    // variant with no stage of that number gives no row here and cannot be drawn.
    DBS_CAccessor oKey(_poDatabase, DYN_variant_stage_IDvariant_stage);
    DBS_CAccessor oRace(_poDatabase, DYN_variant_stage_fkIDrace);
    DBS_CAccessor oNumber(_poDatabase, DYN_variant_stage_gene_i_num_stage);
    std::vector<int> aiRows;
    for (int i = 0; i < oKey.GetNumRows(); ++i)
        if (oRace.iGet(EROW_Index, i) == _iRace && oNumber.iGet(EROW_Index, i) == 1)
            aiRows.push_back(oKey.iGet(EROW_Index, i));
    return aiRows;
}

// Weights are stored as 0 or more, so a total of 0 means that none of the rows can win a weighted
// draw. An empty list also gives 0.
double fnTotalWeight(DBS_CDatabaseData* _poDatabase, const std::vector<int>& _aiRows)
{
    DBS_CAccessor oWeight(_poDatabase, DYN_variant_stage_gene_i_weight);
    double dTotal = 0.0;
    for (int iRow : _aiRows)
        dTotal += oWeight.iGet(EROW_Key, iRow);
    return dTotal;
}

} // namespace

// Sets the process name and ties the two handlers to their slots: init loads and dates the
// schedule, each day turn then looks for choices that are due.
GM2_CGameProcess_ChooseSingleStage::GM2_CGameProcess_ChooseSingleStage()
{
    m_fn_vSetName("Choose VariantStage");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
}

std::string GM2_CGameProcess_ChooseSingleStage::s_fn_strRulesPath(const std::string& _strBaseName)
{
    return Basic_fnFormat("TQ_Stages/variant/%s.rules.xml", _strBaseName.c_str());
}

std::string GM2_CGameProcess_ChooseSingleStage::s_fn_strDescriptionPath(const std::string& _strBaseName, int _iVariant)
{
    // Numbers below 10 get a leading zero: variant 7 of "x" is x_07.descr.xml, variant 12 is
    // x_12.descr.xml.
    if (_iVariant < 10)
        return Basic_fnFormat("TQ_Stages/variant/%s_0%d.descr.xml", _strBaseName.c_str(), _iVariant);
    return Basic_fnFormat("TQ_Stages/variant/%s_%d.descr.xml", _strBaseName.c_str(), _iVariant);
}

void GM2_CGameProcess_ChooseSingleStage::m_fn_vOnInit()
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = fnGetDatabase();
    if (poDatabase != nullptr)
    {
        // Must come before the loop below, which dates the schedule rows that this call adds.
        m_fn_vLoadVariantRules();
        const int iStartYear = DBS_CAccessor(poDatabase, GAM_config_gene_i_year).iGet(EROW_Index, 0);
        DBS_CAccessor oMonth(poDatabase, DYN_variant_race_gene_i_month);
        DBS_CAccessor oYear(poDatabase, DYN_variant_race_gene_i_year);
        DBS_CAccessor oDate(poDatabase, DYN_variant_race_gene_i_next_choice_date);
        for (int i = 0; i < oDate.GetNumRows(); ++i)
        {
            const int iYear = oYear.iGet(EROW_Index, i);
            // The first choice of a yearly race falls in the year after the start: with a start in
            // 2020 and month 5, on 3 May 2021. A race with a fixed year is dated in that year.
            oDate.iSet(EROW_Index, i,
                       SystemTime::s_fn_iMakeTime(iYear == g_iEveryYear ? iStartYear + 1 : iYear, oMonth.iGet(EROW_Index, i),
                                                  g_iFirstChoiceDay));
        }
        GM2_fnSynchronize(poDatabase);
    }
    m_fn_vLogEnd();
}

// Turns the XML files into rows: for each race with a valid rules file, the stages of its variants
// go to DYN_variant_stage and one schedule row to DYN_variant_race. A race that fails a check is
// left without a schedule row, so no day turn will choose for it.
void GM2_CGameProcess_ChooseSingleStage::m_fn_vLoadVariantRules()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oRaceKey(poDatabase, STA_race_IDrace);
    for (int i = 0; i < oRaceKey.GetNumRows(); ++i)
    {
        const int iRace = oRaceKey.iGet(EROW_Index, i);
        const std::string strBaseName = fnGetBaseName(poDatabase, iRace);
        if (strBaseName.empty())
            continue;
        const std::string strRules = s_fn_strRulesPath(strBaseName);
        TiXmlDocument oRules;
        if (!fnLoadFile(oRules, strRules))
            continue;
        // Month and year are read from the root's first child element, whatever its name.
        const TiXmlElement oDate = oRules.RootElement().FirstChildElement();
        if (!VZ_CHECK(oDate, Basic_fnFormat("Erreur lors du chargement de %s", strRules.c_str())))
            continue;
        const int iMonth = fnGetInt(oDate, "month");
        const int iYear = fnGetInt(oDate, "year");
        // A choice must fall on a game date.
        if (!VZ_CHECK(iMonth >= 1 && iMonth <= 12 && (iYear == g_iEveryYear || (iYear >= g_iFirstYear && iYear < g_iLastYear)),
                      Basic_fnFormat("%s: no yearly choice on month %d of year %d", strRules.c_str(), iMonth, iYear)))
            continue;

        int iNumRead = 0;
        // The first number that does not load ends the search, so the files must be numbered
        // without a gap: with 01, 02 and 04 present, only two variants are read.
        for (int j = 1; j <= g_iMaxVariants; ++j)
        {
            TiXmlDocument oDescription;
            if (!fnLoadFile(oDescription, s_fn_strDescriptionPath(strBaseName, j)))
                break;
            // The file number becomes the variant number in the database. m_fn_bPostVariantNews
            // later turns it back into the file name, so the two must stay the same.
            m_fn_vReadVariantDescription(oDescription.RootElement(), j, iRace);
            ++iNumRead;
        }
        if (!VZ_CHECK(iNumRead > 0, Basic_fnFormat("Aucun fichier .descr.xml n'a \xe9t\xe9 trouv\xe9 pour %s.rules.xml",
                                                   strBaseName.c_str())))
            continue;
        DBS_CAccessor oSchedule(poDatabase, DYN_variant_race_IDvariant_race);
        // AddRow's answer is used as the key of the new row in the writes that follow.
        const int iRow = oSchedule.AddRow(EROW_Key, 0);
        DBS_CAccessor(poDatabase, DYN_variant_race_fkIDrace).iSet(EROW_Key, iRow, iRace);
        DBS_CAccessor(poDatabase, DYN_variant_race_gene_i_month).iSet(EROW_Key, iRow, iMonth);
        DBS_CAccessor(poDatabase, DYN_variant_race_gene_i_year).iSet(EROW_Key, iRow, iYear);
        // Variants are numbered from 1, so 0 matches none and the first draw leaves no variant
        // out.
        DBS_CAccessor(poDatabase, DYN_variant_race_gene_i_last_variant).iSet(EROW_Key, iRow, 0);
    }
}

// Adds one DYN_variant_stage row per stage of the description, each carrying the race, the variant
// and its weight.
void GM2_CGameProcess_ChooseSingleStage::m_fn_vReadVariantDescription(const TiXmlElement& _roRoot, int _iVariant, int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    // A description without a weight element weighs 1, so files that give no weights are drawn
    // evenly.
    int iWeight = 1;
    if (const TiXmlElement oWeight = _roRoot.FirstChildElement("weight"))
        iWeight = fnGetInt(oWeight, "value");
    // A negative weight would lower the total and raise the draw as it is subtracted in
    // m_fn_iDrawVariant, so it is stored as 0.
    if (!VZ_CHECK(iWeight >= 0, Basic_fnFormat("race %d, variant %d: weight %d counts as 0", _iRace, _iVariant, iWeight)))
        iWeight = 0;

    for (TiXmlElement oStage = _roRoot.FirstChildElement("stage"); oStage; oStage = oStage.NextSiblingElement())
    {
        // No file attribute is accepted and stored as an empty text. A refused name drops this
        // stage alone; the variant's other stages are still read.
        const char* szFile = oStage.Attribute("file");
        if (!VZ_CHECK(szFile == nullptr || fnIsStageFileName(szFile),
                      Basic_fnFormat("race %d, variant %d: stage file \"%s\" lies outside the stages folder", _iRace,
                                     _iVariant, szFile != nullptr ? szFile : "")))
            continue;
        DBS_CAccessor oKey(poDatabase, DYN_variant_stage_IDvariant_stage);
        const int iRow = oKey.AddRow(EROW_Key, 0);
        DBS_CAccessor(poDatabase, DYN_variant_stage_fkIDrace).iSet(EROW_Key, iRow, _iRace);
        DBS_CAccessor(poDatabase, DYN_variant_stage_gene_i_variant).iSet(EROW_Key, iRow, _iVariant);
        // The weight is repeated on each stage row of the variant, but the draw reads it from the
        // row of stage 1 only.
        DBS_CAccessor(poDatabase, DYN_variant_stage_gene_i_weight).iSet(EROW_Key, iRow, iWeight);
        // This number is what m_fn_vApplyVariant later uses to find the race's own stage.
        DBS_CAccessor(poDatabase, DYN_variant_stage_gene_i_num_stage).iSet(EROW_Key, iRow, fnGetInt(oStage, "number"));
        for (const SStageAttribute& roAttribute : g_aoStageAttributes)
        {
            DBS_CAccessor oColumn(poDatabase, roAttribute.m_iColumn);
            if (roAttribute.m_eType == GM2_eField_String)
            {
                const char* szText = oStage.Attribute(roAttribute.m_szName);
                oColumn.szSet(EROW_Key, iRow, szText != nullptr ? szText : "");
            }
            else if (roAttribute.m_eType == GM2_eField_Int)
                oColumn.iSet(EROW_Key, iRow, fnGetInt(oStage, roAttribute.m_szName));
            else
            {
                // Stays 0 when the attribute is missing; the value is read as a double and
                // narrowed for the float column.
                double dValue = 0.0;
                oStage.Attribute(roAttribute.m_szName, &dValue);
                oColumn.fSet(EROW_Key, iRow, static_cast<float>(dValue));
            }
        }
    }
}

// Handles the schedule rows whose date equals the new day's time exactly. Each one gets a variant,
// its next date, the new course on the race's stages and, where the description has a text, a news
// item.
void GM2_CGameProcess_ChooseSingleStage::m_fn_vOnDayTurn(const SystemTime& _roNewDate)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = fnGetDatabase();
    if (poDatabase != nullptr)
    {
        const int iTime = _roNewDate.m_fn_iGetTime();
        DBS_CAccessor oKey(poDatabase, DYN_variant_race_IDvariant_race);
        DBS_CAccessor oDate(poDatabase, DYN_variant_race_gene_i_next_choice_date);
        DBS_CAccessor oRace(poDatabase, DYN_variant_race_fkIDrace);
        DBS_CAccessor oLast(poDatabase, DYN_variant_race_gene_i_last_variant);
        // Each choice moves its row's date away from today, so every row is handled once.
        const int iNumRows = oKey.GetNumRows();
        // The row count bounds the loop, so it ends even if a date should stay on today.
        for (int iHandled = 0; iHandled < iNumRows; ++iHandled)
        {
            // The search restarts at the top each time, since a handled row no longer carries
            // today's date.
            const int iIndex = oDate.iFind(EROW_Index, iTime, 0);
            if (iIndex < 0)
                break;
            const int iRow = oKey.iGet(EROW_Index, iIndex);
            const int iRace = oRace.iGet(EROW_Key, iRow);
            // The last variant must be read before the next line overwrites it, as the draw has to
            // leave it out.
            const int iVariant = m_fn_iChooseVariant(iRace, oLast.iGet(EROW_Key, iRow), _roNewDate.m_fn_iGetYear());
            oLast.iSet(EROW_Key, iRow, iVariant);
            m_fn_vScheduleNextChoice(iRow, _roNewDate.m_fn_iGetMonth(), _roNewDate.m_fn_iGetYear());
            // A row whose next date cannot move off today ends here, not in a loop.
            if (oDate.iGet(EROW_Key, iRow) == iTime)
                oDate.iSet(EROW_Key, iRow, 0);
            m_fn_vApplyVariant(iVariant, iRace);
            // The answer is ignored: a variant without a news text changes the course all the
            // same.
            m_fn_bPostVariantNews(iRace, iVariant, "news");
        }
        GM2_fnSynchronize(poDatabase);
    }
    m_fn_vLogEnd();
}

// Tries three ways in order: a variant fixed for this year by the rules file, then the plain draw
// when there is at most one row, then a weighted draw without last year's variant.
int GM2_CGameProcess_ChooseSingleStage::m_fn_iChooseVariant(int _iRace, int _iLastVariant, int _iYear)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const std::vector<int> aiRows = fnGetVariantRows(poDatabase, _iRace);
    const int iNumRows = static_cast<int>(aiRows.size());
    VZ_ASSERT(iNumRows != 1, Basic_fnFormat("Attention, il n'y a qu'une seule variante disponible pour la course %s",
                                            DBS_CAccessor(poDatabase, STA_race_gene_sz_name).szGet(EROW_Key, _iRace)));
    // A choice fixed by the rules comes first and may repeat last year's variant; -1 means that
    // none is fixed.
    const int iDefined = m_fn_iGetDefinedVariant(_iRace, _iYear);
    if (iDefined != -1)
        return iDefined;
    // One row is returned even if it was last year's; no row makes m_fn_iDrawVariant report and
    // answer 0.
    if (iNumRows <= 1)
        return m_fn_iDrawVariant(aiRows);

    // Last year's variant is left out of the draw; when the others cannot be drawn (they
    // weigh nothing), it is kept rather than drawn again and again.
    DBS_CAccessor oVariant(poDatabase, DYN_variant_stage_gene_i_variant);
    // With variants 1, 2 and 3 and last year's 2, the draw is between 1 and 3.
    std::vector<int> aiOthers;
    for (int iRow : aiRows)
        if (oVariant.iGet(EROW_Key, iRow) != _iLastVariant)
            aiOthers.push_back(iRow);
    // The size test is true only when a variant was left out. With weights 5 and 0 for variants 1
    // and 2 and last year's 1, the rest weighs 0 and 1 stays.
    if (static_cast<int>(aiOthers.size()) < iNumRows && fnTotalWeight(poDatabase, aiOthers) <= 0.0)
        return _iLastVariant;
    return m_fn_iDrawVariant(aiOthers);
}

// Loads the rules file again at each choice, as the defined years are not kept in the database.
// Answers -1 when there is no file or no usable entry for the year.
int GM2_CGameProcess_ChooseSingleStage::m_fn_iGetDefinedVariant(int _iRace, int _iYear)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    TiXmlDocument oRules;
    if (!fnLoadRules(poDatabase, _iRace, oRules))
        return -1;
    for (TiXmlElement oDefined = oRules.RootElement().FirstChildElement("defined"); oDefined;
         oDefined = oDefined.NextSiblingElement())
    {
        if (fnGetInt(oDefined, "year") != _iYear)
            continue;
        const int iNumVariantMin = fnGetInt(oDefined, "variantMin");
        const int iNumVariantMax = fnGetInt(oDefined, "variantMax");
        // An entry whose bounds make no range is reported and the search goes on, so a later entry
        // for the same year can still serve.
        if (VZ_CHECK(iNumVariantMin > 0 && iNumVariantMin <= iNumVariantMax,
                     Basic_fnFormat("Erreur de d\xe9" "finition des num\xe9ros de variantes dans le fichier %s", oRules.Value())))
            return fn_poGetRandom()->m_fn_iGetIntRange(iNumVariantMin, iNumVariantMax);
    }
    return -1;
}

int GM2_CGameProcess_ChooseSingleStage::m_fn_iDrawVariant(const std::vector<int>& _aiVariantRows)
{
    const int iNumRows = static_cast<int>(_aiVariantRows.size());
    if (!VZ_CHECK(iNumRows > 0, "Pas de variantes possible pour cette course ! parcours d'index 0 donn\xe9 par defaut "
                                "(risque de boucle infinie pour changer le parcours)"))
        return 0;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oWeight(poDatabase, DYN_variant_stage_gene_i_weight);
    const float fTotal = static_cast<float>(fnTotalWeight(poDatabase, _aiVariantRows));
    float fDraw = fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, fTotal);
    int i = -1;
    // The index bound stops at the last row, should float rounding leave a small remainder after
    // all the weights.
    while (fDraw > 0.0f && i < iNumRows - 1)
    {
        ++i;
        fDraw -= static_cast<float>(oWeight.iGet(EROW_Key, _aiVariantRows[static_cast<std::size_t>(i)]));
    }
    // The index is still -1 when the draw was 0, as it is when all weights are 0; the first row is
    // then taken.
    const int iRow = _aiVariantRows[static_cast<std::size_t>(i < 0 ? 0 : i)];
    return DBS_CAccessor(poDatabase, DYN_variant_stage_gene_i_variant).iGet(EROW_Key, iRow);
}

// Writes the date of the row's next choice. A yearly race is put in the same month of the next
// year, on a random day; a race with a fixed year has had its only choice.
void GM2_CGameProcess_ChooseSingleStage::m_fn_vScheduleNextChoice(int _iRow, int _iMonth, int _iYear)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    // 0 marks a row with no further choice. In 2036 a yearly race gets it too, because 2037 is not
    // below the last year.
    int iNext = 0;
    if (DBS_CAccessor(poDatabase, DYN_variant_race_gene_i_year).iGet(EROW_Key, _iRow) == g_iEveryYear && _iYear + 1 < g_iLastYear)
        iNext = SystemTime::s_fn_iMakeTime(_iYear + 1, _iMonth, 1 + fn_poGetRandom()->m_fn_iGetIntRange(0, g_iLastExtraDay));
    DBS_CAccessor(poDatabase, DYN_variant_race_gene_i_next_choice_date).iSet(EROW_Key, _iRow, iNext);
}

// Copies each stage of the chosen variant over the race's stage of the same number. Variant 0
// matches no loaded row, so the race then keeps the course it has.
void GM2_CGameProcess_ChooseSingleStage::m_fn_vApplyVariant(int _iVariant, int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oKey(poDatabase, DYN_variant_stage_IDvariant_stage);
    DBS_CAccessor oRace(poDatabase, DYN_variant_stage_fkIDrace);
    DBS_CAccessor oVariant(poDatabase, DYN_variant_stage_gene_i_variant);
    DBS_CAccessor oNumber(poDatabase, DYN_variant_stage_gene_i_num_stage);
    for (int i = 0; i < oKey.GetNumRows(); ++i)
    {
        if (oRace.iGet(EROW_Index, i) != _iRace || oVariant.iGet(EROW_Index, i) != _iVariant)
            continue;
        const int iStage = GM2_fnFindStageByNumber(poDatabase, _iRace, oNumber.iGet(EROW_Index, i));
        // A number that the race does not have is reported and passed over; the variant's other
        // stages are still applied.
        if (VZ_CHECK(iStage != 0, "L'\xe9tape sp\xe9" "cifi\xe9" "e dans le XML de a variante n'\xe9xiste pas !"))
            m_fn_vCopyVariantStage(oKey.iGet(EROW_Index, i), iStage);
    }
}

// Overwrites the stage in place: its key stays, so whatever refers to the stage now meets the new
// course. The former values are not saved.
void GM2_CGameProcess_ChooseSingleStage::m_fn_vCopyVariantStage(int _iVariantStageRow, int _iStage)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    for (const SVariantField& roField : g_aoVariantFields)
        GM2_fnCopyField(poDatabase, roField.m_eType, roField.m_iVariantColumn, _iVariantStageRow, roField.m_iStageColumn,
                        _iStage);
}

// Gives the language's name, which m_fn_bPostVariantNews uses as an XML element name. Without a
// local database, an option table, the option's row or a chosen language (-1) it is "English"; an
// index out of range gives an empty text, and so no news.
std::string GM2_CGameProcess_ChooseSingleStage::s_fn_strGetLanguage()
{
    static const std::string s_strDefault = "English";
    DBS_CDatabaseData* poLocal = RegFire0(GetLocalDatabase());
    if (poLocal == nullptr || poLocal->GetTable(GAM_option) == nullptr)
        return s_strDefault;
    DBS_CAccessor oOption(poLocal, GAM_option_gene_f_value);
    if (!oOption.IsKey(g_iLanguageOption))
        return s_strDefault;
    // The option is stored as a float, so it is cut to a whole number before it serves as a row
    // index.
    const int iLanguage = static_cast<int>(oOption.fGet(EROW_Key, g_iLanguageOption));
    if (iLanguage == -1)
        return s_strDefault;
    DBS_CAccessor oLanguage(GM2_fnGetDatabase(), STA_language_fkIDlocalized_string);
    if (!VZ_CHECK(iLanguage >= 0 && iLanguage < oLanguage.GetNumRows(),
                  Basic_fnFormat("language option %d names no language", iLanguage)))
        return "";
    // Two steps: the row index gives the key of a localized string, and that string's English
    // column gives the name.
    const char* szName =
        DBS_CAccessor(poLocal, STA_localized_string_gene_sz_english).szGet(EROW_Key, oLanguage.iGet(EROW_Index, iLanguage));
    return szName != nullptr ? szName : "";
}

// Looks for the text first and creates the news last, so that a description without a text in the
// player's language leaves no empty news behind.
bool GM2_CGameProcess_ChooseSingleStage::m_fn_bPostVariantNews(int _iRace, int _iVariant, const char* _szElement)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const std::string strBaseName = fnGetBaseName(poDatabase, _iRace);
    // Variant 0 stands for none: no file, no news.
    if (strBaseName.empty() || _iVariant < 1)
        return false;
    // The texts are not copied to the database, so the description is read from disk again.
    TiXmlDocument oDescription;
    if (!fnLoadFile(oDescription, s_fn_strDescriptionPath(strBaseName, _iVariant)))
        return false;
    const std::string strLanguage = s_fn_strGetLanguage();
    if (strLanguage.empty())
        return false;
    // The path is root, then the element asked for, then the language, as in news and English.
    const TiXmlElement oText = oDescription.RootElement().FirstChildElement(_szElement).FirstChildElement(strLanguage.c_str());
    if (!oText)
        return false;
    const char* szText = oText.Attribute("text");
    const int iNews = GM2_fnPostFederationNews(g_iNewsType, g_iNewsText, g_iNewsObject);
    // The news is created without its race and text, so both are set here on the key just
    // returned.
    RegFire2(SetNewsRace(), iNews, _iRace);
    RegFire2(SetNewsText(), iNews, szText != nullptr ? szText : "");
    return true;
}
