/*
 * Moves a tour between three forms: one race row with its stage rows in the editing tables, an XML
 * file, and playable race and stage rows copied from templates. SRace and SStage parse the XML for
 * both readers: fnLoadTour, which fills the editing tables, and fnLoadAllTours, which goes through
 * fnAddTour and fnAddStage. The custom flag that fnAddTour sets on a race is what fnRemoveTours
 * and fnCopyTours later recognise it by. Nothing is rolled back on failure, so a caller that wants
 * no half-added tours must call fnRemoveTours itself.
 */
#include "natives/manager/CustomTour.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/xml/XmlDocument.h"
#include "database/Accessor.h"
#include "database/Database.h"
#include "gamedata/Schema.h"
#include "stage/StageData.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace GameManager_CustomTour {

namespace {

// The default tour: its race and the stage every slot holds.
constexpr const char* g_szDefaultFile = "CustomTour.xml";
constexpr const char* g_szDefaultName = "CustomTour";
// Counts the stages in use, not the slots: fnInitTour still fills s_iMaxStages rows, and
// fnSaveTour writes only the first two of them.
constexpr int g_iDefaultNumStages = 2;
constexpr int g_iDefaultCountry = 3;
constexpr int g_iDefaultClass = 20;
constexpr const char* g_szDefaultStageFile = "top_france_grandtour_stage_10.xml";
constexpr int g_iDefaultRelief = 4;
constexpr int g_iDefaultStageType = 1;
constexpr int g_iDefaultSupplies = 4;
constexpr float g_fDefaultMountain = 1.0f;
constexpr int g_iDefaultTimeGap = 20;

// The stage library, relative to the program's folder.
constexpr const char* g_szStageFolder = "TQ_Stages/";
// The time trials: their stages have no time gap.
constexpr int g_iTimeTrial = 2;
constexpr int g_iTeamTimeTrial = 3;
constexpr int g_iSecondsPerDay = 86400;

// The text of an attribute; "" when it is missing.
std::string fnTextAttribute(const TiXmlElement& _roElement, const char* _szName)
{
    // A std::string must not be built from a null pointer, so a missing attribute is turned into
    // an empty text here; callers cannot tell it from an attribute that is present but empty.
    const char* szValue = _roElement.Attribute(_szName);
    return szValue != nullptr ? szValue : "";
}

// What a stage element of a tour file holds. An attribute that is missing keeps the value of
// the previous element, as the files were always read.
struct SStage
{
    std::string m_strName;
    // A bare file name inside the stage library; fnAddStage puts g_szStageFolder in front of it.
    std::string m_strFile;
    // Serves twice in fnAddStage: as the stage's number and as the count of days added to the
    // template's date.
    int m_iNumber = 0;
    int m_iRelief = 0;
    int m_iType = 0;
    int m_iSupplies = 0;
    // Whole number in the file and in the editing table, converted to float for the stage table.
    int m_iTimeGap = 0;
    double m_dMountain = 0.0;

    // Overwrites this object in place, so a caller must reuse one SStage for a whole file to get
    // the carry-over. If stage 1 has timegap 20 and stage 2 has no timegap, stage 2 gets 20 as
    // well. The name and the file do not carry over: they become empty when missing.
    void m_fn_vRead(const TiXmlElement& _roElement)
    {
        m_strName = fnTextAttribute(_roElement, "name");
        m_strFile = fnTextAttribute(_roElement, "file");
        _roElement.QueryIntAttribute("stagenumber", &m_iNumber);
        _roElement.QueryIntAttribute("IDrelief", &m_iRelief);
        _roElement.QueryIntAttribute("IDstage_type", &m_iType);
        _roElement.QueryIntAttribute("ravitos", &m_iSupplies);
        _roElement.QueryIntAttribute("timegap", &m_iTimeGap);
        _roElement.QueryDoubleAttribute("mountain", &m_dMountain);
    }
};

// The race element of a tour file.
struct SRace
{
    std::string m_strName;
    int m_iNumStages = 0;
    int m_iCountry = 0;
    int m_iClass = 0;

    // Meant for a fresh object: a number missing from the file then stays 0, and a race without
    // numStages is skipped by fnAddTour as having no stages.
    void m_fn_vRead(const TiXmlElement& _roElement)
    {
        m_strName = fnTextAttribute(_roElement, "name");
        _roElement.QueryIntAttribute("numStages", &m_iNumStages);
        _roElement.QueryIntAttribute("IDcountry", &m_iCountry);
        _roElement.QueryIntAttribute("IDnewUCI_class", &m_iClass);
    }
};

// The null test comes first, so callers may pass a database that does not exist. Use it before
// building accessors on a table.
bool fnHasTable(DBS_CDatabase* _poDatabase, int _iTable)
{
    return _poDatabase != nullptr && _poDatabase->GetTable(_iTable) != nullptr;
}

// A failure of the loads: reported and logged with the same text.
void fnFail(const char* _szCondition, const std::string& _strText)
{
    VZ_REPORT(_szCondition, _strText.c_str());
    Log_fnText(_strText);
}

// The tour file's path in the folder; "" (reported) for a name that is not a plain file name.
std::string fnTourPath(const std::string& _strFolder, const std::string& _strName)
{
    // Folder and name are joined as they are, so the folder must already end with a separator. The
    // empty result is the failure signal that fnSaveTour and fnLoadTour test for.
    if (!VZ_CHECK(fnIsPlainFileName(_strName), Basic_fnFormat("custom tour \"%s\" is not a plain file name", _strName.c_str())))
        return "";
    return _strFolder + _strName;
}

// The tour files of the folder, in name order.
std::vector<std::string> fnListTourFiles(const std::string& _strFolder)
{
    std::vector<std::string> astrNames;
    std::error_code oError;
    // The error_code overloads keep the file system from throwing: a folder that is missing or
    // cannot be opened gives an empty list, and an error while advancing ends the walk with the
    // names found so far.
    for (std::filesystem::directory_iterator oEntry(_strFolder, oError); !oError && oEntry != std::filesystem::directory_iterator();
         oEntry.increment(oError))
    {
        const std::string strName = oEntry->path().filename().string();
        std::string strExtension = oEntry->path().extension().string();
        // Lower-casing lets "Tour.XML" match too. The lambda takes unsigned char because
        // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
        // letters.
        std::transform(strExtension.begin(), strExtension.end(), strExtension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // A failed type query only skips this entry, since the increment that follows sets oError
        // anew.
        if (strExtension == ".xml" && oEntry->is_regular_file(oError))
            astrNames.push_back(strName);
    }
    // Directory order is unspecified; sorting makes the races get added in the same order on each
    // run over the same files.
    std::sort(astrNames.begin(), astrNames.end());
    return astrNames;
}

// 12:00 of the day and month in the year, plus _iDays days, in seconds.
std::int64_t fnStageDate(int _iDay, int _iMonth, int _iYear, int _iDays)
{
    std::tm oDate{};
    // std::tm counts months from 0 and years from 1900, so June 2024 is stored as 5 and 124.
    oDate.tm_mday = _iDay;
    oDate.tm_mon = _iMonth - 1;
    oDate.tm_year = _iYear - 1900;
    oDate.tm_hour = 12;
    // The day count is widened before the multiplication, so the product is computed in 64 bits
    // and cannot overflow an int.
    return static_cast<std::int64_t>(timegm(&oDate)) + static_cast<std::int64_t>(_iDays) * g_iSecondsPerDay;
}

// The stage of a tour file added to the database as a copy of the template stage; its key, or
// -1 after a report.
int fnAddStage(DBS_CDatabase* _poDatabase, int _iRace, const SStage& _roStage)
{
    DBS_CAccessor oStages(_poDatabase, STA_stage);
    DBS_CAccessor oTemplate(_poDatabase, STA_stage);
    // Checking the key first turns a database without the template stage into the same -1 path as
    // a failed copy.
    const int iStageIndex = oTemplate.IsKey(s_iTemplateStage) ? oStages.AddAndCopyRow(&oTemplate, EROW_Key, s_iTemplateStage) : -1;
    if (iStageIndex < 0)
    {
        fnFail("iStageIndex>=0", "AddAndCopyRow failed on STA_stage");
        return -1;
    }
    // The row index addresses the new row for the writes below, while the key is what other rows
    // store to refer to it; the caller needs the key for the race's first and last stage.
    const int iKey = DBS_CAccessor(_poDatabase, STA_stage_ID).iGet(EROW_Index, iStageIndex);
    DBS_CAccessor(_poDatabase, STA_stage_fkIDrace).iSet(EROW_Index, iStageIndex, _iRace);
    DBS_CAccessor(_poDatabase, STA_stage_gene_sz_name).szSet(EROW_Index, iStageIndex, _roStage.m_strName.c_str());
    DBS_CAccessor(_poDatabase, STA_stage_fkIDstage_type).iSet(EROW_Index, iStageIndex, _roStage.m_iType);
    DBS_CAccessor(_poDatabase, STA_stage_fkIDrelief).iSet(EROW_Index, iStageIndex, _roStage.m_iRelief);
    DBS_CAccessor(_poDatabase, STA_stage_gene_i_stage_number).iSet(EROW_Index, iStageIndex, _roStage.m_iNumber);

    // The stage file, read into a stage of its own: the name comes from a file the player may
    // have been given, so it must name a file of the stage library.
    const std::string strPath = g_szStageFolder + _roStage.m_strFile;
    Scene_TPointer<CStageData> spStage = new CStageData();
    // The stage's reader answers true when it could not read the file.
    if (!fnIsPlainFileName(_roStage.m_strFile) || spStage->fnLoadXml(strPath.c_str()))
    {
        VZ_REPORT("0", Basic_fnFormat("Unable to read %s", strPath.c_str()));
        Log_fnText(Basic_fnFormat("Unable to read file %s", strPath.c_str()));
        return -1;
    }
    // The length comes from the last sprint in the list, its profile distance divided by 100: a
    // distance of 18000 gives 180.0.
    const auto& avecSprints = spStage->fnGetSprints();
    if (VZ_CHECK(!avecSprints.empty(), Basic_fnFormat("%s has no sprint: the stage keeps the template's length", strPath.c_str())))
        DBS_CAccessor(_poDatabase, STA_stage_gene_f_length)
            .fSet(EROW_Index, iStageIndex, avecSprints.back()->fnGetProfileDistance() / 100.0f);
    DBS_CAccessor(_poDatabase, STA_stage_gene_b_HasCobble).iSet(EROW_Index, iStageIndex, spStage->fnHasPavement() ? 1 : 0);
    DBS_CAccessor(_poDatabase, STA_stage_gene_i_ravitos).iSet(EROW_Index, iStageIndex, _roStage.m_iSupplies);
    DBS_CAccessor(_poDatabase, STA_stage_gene_f_time_gap).fSet(EROW_Index, iStageIndex, static_cast<float>(_roStage.m_iTimeGap));
    DBS_CAccessor(_poDatabase, STA_stage_gene_f_mountain).fSet(EROW_Index, iStageIndex, static_cast<float>(_roStage.m_dMountain));
    // Added to the value copied from the template rather than replacing it: a copied base of 500
    // and stage number 3 would give 503.
    DBS_CAccessor(_poDatabase, STA_stage_gene_i_stage_number_base).iAdd(EROW_Index, iStageIndex, _roStage.m_iNumber);

    // The date: the template's day, in the game's year, as many days on as the stage's number.
    DBS_CAccessor oDay(_poDatabase, STA_stage_gene_i_day);
    DBS_CAccessor oMonth(_poDatabase, STA_stage_gene_i_month);
    // Zero stands for no known year; the dating below is then skipped and the stage keeps the
    // template's day and month, but it is still added.
    int iYear = 0;
    if (VZ_CHECK(fnHasTable(_poDatabase, GAM_config) && DBS_CAccessor(_poDatabase, GAM_config_gene_i_year).GetNumRows() > 0,
                 "no game year to date the custom stages in"))
        iYear = DBS_CAccessor(_poDatabase, GAM_config_gene_i_year).iGet(EROW_Index, 0);
    if (iYear > 0)
    {
        // Day and month must be read before they are overwritten below. Each stage starts from a
        // fresh copy of the template, so offsets do not pile up: stage 1 falls one day after the
        // template's day, stage 5 five days after it.
        const std::time_t iDate = static_cast<std::time_t>(
            fnStageDate(oDay.iGet(EROW_Index, iStageIndex), oMonth.iGet(EROW_Index, iStageIndex), iYear, _roStage.m_iNumber));
        std::tm oDate{};
        // gmtime_r is the UTC counterpart of timegm, so the day and month written back agree with
        // the computed date.
        gmtime_r(&iDate, &oDate);
        DBS_CAccessor(_poDatabase, STA_stage_gene_i_computed_date).iSet(EROW_Index, iStageIndex, static_cast<std::int32_t>(iDate));
        oDay.iSet(EROW_Index, iStageIndex, oDate.tm_mday);
        oMonth.iSet(EROW_Index, iStageIndex, oDate.tm_mon + 1);
    }
    // Stored without the library folder, just as the tour file gives it.
    DBS_CAccessor(_poDatabase, STA_stage_gene_sz_stage_xml).szSet(EROW_Index, iStageIndex, _roStage.m_strFile.c_str());
    DBS_CAccessor(_poDatabase, STA_stage_gene_sz_stage_xml_ladder).szSet(EROW_Index, iStageIndex, "");
    return iKey;
}

// One tour file added to the database as a race and its stages; false after a report.
bool fnAddTour(DBS_CDatabase* _poDatabase, const std::string& _strPath)
{
    Log_fnText(Basic_fnFormat("Parsing Custom Tour File %s", _strPath.c_str()));
    TiXmlDocument oDocument(_strPath.c_str());
    if (!oDocument.LoadFile())
    {
        fnFail("(0)", Basic_fnFormat("Unable to load file: %s", _strPath.c_str()));
        return false;
    }
    // The race is found by position, as the first element under the root, whatever its tag is
    // called; the stages are its child elements in the same way.
    const TiXmlElement oRaceElement = oDocument.RootElement().FirstChildElement();
    SRace oRace;
    oRace.m_fn_vRead(oRaceElement);
    // A tour without stages is no tour: it is left out, and the others load.
    if (oRace.m_iNumStages <= 0)
        return true;

    Log_fnText(Basic_fnFormat("Add Custom Tour Race %s", oRace.m_strName.c_str()));
    DBS_CAccessor oRaces(_poDatabase, STA_race);
    DBS_CAccessor oTemplate(_poDatabase, STA_race);
    const int iRaceIndex = oTemplate.IsKey(s_iTemplateRace) ? oRaces.AddAndCopyRow(&oTemplate, EROW_Key, s_iTemplateRace) : -1;
    if (iRaceIndex < 0)
    {
        fnFail("iRaceIndex>=0", "AddAndCopyRow failed on STA_race");
        return false;
    }
    // The race has three name columns, and one left out here would still show the template's name.
    for (int iColumn : {STA_race_gene_sz_name, STA_race_gene_sz_name_2, STA_race_gene_sz_base_name})
        DBS_CAccessor(_poDatabase, iColumn).szSet(EROW_Index, iRaceIndex, oRace.m_strName.c_str());
    DBS_CAccessor(_poDatabase, STA_race_fkIDcountry).iSet(EROW_Index, iRaceIndex, oRace.m_iCountry);
    DBS_CAccessor(_poDatabase, STA_race_gene_i_num_stages).iSet(EROW_Index, iRaceIndex, oRace.m_iNumStages);
    // Marks the race as custom, which is how fnRemoveTours and fnCopyTours find it. It is set
    // before any stage is added, so a tour that fails halfway can still be removed.
    DBS_CAccessor(_poDatabase, STA_race_gene_i_custom).iSet(EROW_Index, iRaceIndex, 1);
    const int iRace = DBS_CAccessor(_poDatabase, STA_race_IDrace).iGet(EROW_Index, iRaceIndex);

    int iNumStages = 0;
    int iFirstStage = -1;
    int iLastStage = -1;
    int aiReliefs[3] = {};
    // Declared outside the loop on purpose: numbers missing from one stage element are inherited
    // from the one before.
    SStage oStage;
    for (TiXmlElement oElement = oRaceElement.FirstChildElement(); oElement; oElement = oElement.NextSiblingElement())
    {
        // No tour has more stages: a file that says otherwise is refused below, not followed.
        if (iNumStages == s_iMaxStages)
        {
            ++iNumStages;
            break;
        }
        oStage.m_fn_vRead(oElement);
        const int iStage = fnAddStage(_poDatabase, iRace, oStage);
        if (iStage < 0)
            return false;
        ++iNumStages;
        iLastStage = iStage;
        if (iFirstStage < 0)
            iFirstStage = iStage;
        // Slot 0 counts relief 1, slot 1 relief 2 and slot 2 all other values: stages with reliefs
        // 1, 2, 4 and 4 give 1, 1 and 2.
        ++aiReliefs[oStage.m_iRelief == 1 ? 0 : oStage.m_iRelief == 2 ? 1 : 2];
    }
    // Reached with no key when the race declares stages but has no child elements.
    if (iFirstStage < 0)
    {
        fnFail("0", "First stage not found");
        return false;
    }
    if (iLastStage < 0)
    {
        fnFail("0", "Last stage not found");
        return false;
    }
    // The declared count can only be compared after the elements were walked, so by now the race
    // and its stages are already in the database.
    if (iNumStages != oRace.m_iNumStages)
    {
        fnFail("0", "Wrong number of stages");
        return false;
    }
    // First and last follow the order of the elements in the file, not their stagenumber
    // attributes, and are stored as keys rather than row indexes.
    DBS_CAccessor(_poDatabase, STA_race_fkIDfirst_stage).iSet(EROW_Index, iRaceIndex, iFirstStage);
    DBS_CAccessor(_poDatabase, STA_race_fkIDlast_stage).iSet(EROW_Index, iRaceIndex, iLastStage);
    DBS_CAccessor(_poDatabase, STA_race_gene_i_stages_relief_1).iSet(EROW_Index, iRaceIndex, aiReliefs[0]);
    DBS_CAccessor(_poDatabase, STA_race_gene_i_stages_relief_2).iSet(EROW_Index, iRaceIndex, aiReliefs[1]);
    DBS_CAccessor(_poDatabase, STA_race_gene_i_stages_relief_other).iSet(EROW_Index, iRaceIndex, aiReliefs[2]);
    return true;
}

} // namespace

// Refuses ".." anywhere, not only as a path step: "Tour.xml" passes, while "../Tour.xml",
// "C:Tour.xml" and "My..Tour.xml" do not. The folder is put in front of the name by the callers,
// so the name alone must not lead out of it.
bool fnIsPlainFileName(const std::string& _strName)
{
    return !_strName.empty() && _strName.find_first_of("/\\:") == std::string::npos && _strName.find("..") == std::string::npos;
}

// Replaces whatever tour was being edited. A failed row addition stops it partway, leaving the
// rows written before; fnLoadTour later adds slots that are lacking.
void fnInitTour(DBS_CDatabase* _poLocal)
{
    if (!VZ_CHECK(fnHasTable(_poLocal, DYN_race_temp) && fnHasTable(_poLocal, DYN_stage_temp),
                  "no custom tour tables in the local database"))
        return;
    DBS_CAccessor oRace(_poLocal, DYN_race_temp);
    DBS_CAccessor oStages(_poLocal, DYN_stage_temp);
    // The race table must end up with a single row, since fnSaveTour and fnLoadTour work on row 0
    // without searching for a race.
    oRace.DeleteAllRows();
    oRace.DeleteNow();
    oStages.DeleteAllRows();
    oStages.DeleteNow();
    const int iRace = oRace.AddRow(EROW_Index, 0);
    if (!VZ_CHECK(iRace >= 0, "the default custom race could not be added"))
        return;
    DBS_CAccessor(_poLocal, DYN_race_temp_gene_sz_name).szSet(EROW_Index, iRace, g_szDefaultName);
    DBS_CAccessor(_poLocal, DYN_race_temp_gene_sz_filename).szSet(EROW_Index, iRace, g_szDefaultFile);
    DBS_CAccessor(_poLocal, DYN_race_temp_gene_i_num_stages).iSet(EROW_Index, iRace, g_iDefaultNumStages);
    DBS_CAccessor(_poLocal, DYN_race_temp_gene_i_country).iSet(EROW_Index, iRace, g_iDefaultCountry);
    DBS_CAccessor(_poLocal, DYN_race_temp_gene_i_class).iSet(EROW_Index, iRace, g_iDefaultClass);
    // All 21 slots are filled although the default tour uses two, so raising the number of stages
    // finds rows with usable values.
    for (int i = 0; i < s_iMaxStages; ++i)
    {
        const int iRow = oStages.AddRow(EROW_Index, 0);
        if (!VZ_CHECK(iRow >= 0, "a default custom stage could not be added"))
            return;
        // Names and numbers count from 1 while the loop counts from 0: the first slot is "Stage 1"
        // with stage number 1.
        DBS_CAccessor(_poLocal, DYN_stage_temp_gene_sz_name).szSet(EROW_Index, iRow, Basic_fnFormat("Stage %d", i + 1));
        DBS_CAccessor(_poLocal, DYN_stage_temp_gene_sz_file).szSet(EROW_Index, iRow, g_szDefaultStageFile);
        DBS_CAccessor(_poLocal, DYN_stage_temp_gene_i_relief).iSet(EROW_Index, iRow, g_iDefaultRelief);
        DBS_CAccessor(_poLocal, DYN_stage_temp_gene_i_stage_type).iSet(EROW_Index, iRow, g_iDefaultStageType);
        DBS_CAccessor(_poLocal, DYN_stage_temp_gene_i_ravitos).iSet(EROW_Index, iRow, g_iDefaultSupplies);
        DBS_CAccessor(_poLocal, DYN_stage_temp_gene_f_mountain).fSet(EROW_Index, iRow, g_fDefaultMountain);
        DBS_CAccessor(_poLocal, DYN_stage_temp_gene_i_timegap).iSet(EROW_Index, iRow, g_iDefaultTimeGap);
        DBS_CAccessor(_poLocal, DYN_stage_temp_gene_i_stage_number).iSet(EROW_Index, iRow, i + 1);
    }
}

// Reads row 0 of the race table and the first stage rows in table order. The document is built in
// memory and the file is written only by the final SaveFile, so the early returns leave an
// existing file alone.
bool fnSaveTour(DBS_CDatabase* _poLocal, const std::string& _strFolder)
{
    if (!VZ_CHECK(fnHasTable(_poLocal, DYN_race_temp) && fnHasTable(_poLocal, DYN_stage_temp) &&
                      DBS_CAccessor(_poLocal, DYN_race_temp).GetNumRows() > 0,
                  "no custom tour in the local database to save"))
        return false;
    std::string strName = DBS_CAccessor(_poLocal, DYN_race_temp_gene_sz_filename).szGet(EROW_Index, 0);
    // A name made of the extension alone would pass the plain-name test, but std::filesystem sees
    // no extension in ".xml", so fnListTourFiles would not pick that file up.
    if (strName == ".xml")
        strName = g_szDefaultFile;
    const std::string strPath = fnTourPath(_strFolder, strName);
    if (strPath.empty())
        return false;

    TiXmlDocument oDocument(strPath.c_str());
    // This nesting is what the readers rely on: root, then the race as its first child, then one
    // child per stage.
    TiXmlElement oRace = oDocument.InsertNewChildElement("CustomTour").InsertNewChildElement("race");
    const int iNumStages = DBS_CAccessor(_poLocal, DYN_race_temp_gene_i_num_stages).iGet(EROW_Index, 0);
    // Not used when loading: SRace does not read it, and fnLoadTour stores the name it was called
    // with.
    oRace.SetAttribute("filename", DBS_CAccessor(_poLocal, DYN_race_temp_gene_sz_filename).szGet(EROW_Index, 0));
    oRace.SetAttribute("name", DBS_CAccessor(_poLocal, DYN_race_temp_gene_sz_name).szGet(EROW_Index, 0));
    oRace.SetAttribute("numStages", iNumStages);
    oRace.SetAttribute("IDcountry", DBS_CAccessor(_poLocal, DYN_race_temp_gene_i_country).iGet(EROW_Index, 0));
    oRace.SetAttribute("IDnewUCI_class", DBS_CAccessor(_poLocal, DYN_race_temp_gene_i_class).iGet(EROW_Index, 0));
    // Unused slots stay out of the file: 21 rows and a tour of 2 stages write 2 elements.
    const int iNumRows = std::min(DBS_CAccessor(_poLocal, DYN_stage_temp).GetNumRows(), iNumStages);
    for (int iRow = 0; iRow < iNumRows; ++iRow)
    {
        TiXmlElement oStage = oRace.InsertNewChildElement("stage");
        const int iType = DBS_CAccessor(_poLocal, DYN_stage_temp_gene_i_stage_type).iGet(EROW_Index, iRow);
        // Only the file gets a gap of 0 for time trials; the editing table keeps its own value
        // until the file is loaded back.
        const bool bTimeTrial = iType == g_iTimeTrial || iType == g_iTeamTimeTrial;
        oStage.SetAttribute("name", DBS_CAccessor(_poLocal, DYN_stage_temp_gene_sz_name).szGet(EROW_Index, iRow));
        oStage.SetAttribute("stagenumber", DBS_CAccessor(_poLocal, DYN_stage_temp_gene_i_stage_number).iGet(EROW_Index, iRow));
        oStage.SetAttribute("file", DBS_CAccessor(_poLocal, DYN_stage_temp_gene_sz_file).szGet(EROW_Index, iRow));
        oStage.SetAttribute("IDrelief", DBS_CAccessor(_poLocal, DYN_stage_temp_gene_i_relief).iGet(EROW_Index, iRow));
        oStage.SetAttribute("IDstage_type", iType);
        oStage.SetAttribute("ravitos", DBS_CAccessor(_poLocal, DYN_stage_temp_gene_i_ravitos).iGet(EROW_Index, iRow));
        oStage.SetAttribute("timegap", bTimeTrial ? 0 : DBS_CAccessor(_poLocal, DYN_stage_temp_gene_i_timegap).iGet(EROW_Index, iRow));
        const float fMountain = DBS_CAccessor(_poLocal, DYN_stage_temp_gene_f_mountain).fGet(EROW_Index, iRow);
        // Written as text with six decimals, so 1.0 becomes "1.000000", which SStage reads back as
        // a double.
        oStage.SetAttribute("mountain", Basic_fnFormat("%f", static_cast<double>(fMountain)));
    }
    return VZ_CHECK(oDocument.SaveFile(), Basic_fnFormat("the custom tour could not be saved to %s", strPath.c_str()));
}

// Path, file and tables are checked before anything is written. After that the tables are changed
// as the file is read, so a false return from the stage loop or the final count leaves them
// holding part of the new tour.
bool fnLoadTour(DBS_CDatabase* _poLocal, const std::string& _strFolder, const std::string& _strName)
{
    const std::string strPath = fnTourPath(_strFolder, _strName);
    if (strPath.empty())
        return false;
    Log_fnText(Basic_fnFormat("Loading Custom Tour File %s", strPath.c_str()));
    TiXmlDocument oDocument(strPath.c_str());
    if (!oDocument.LoadFile())
    {
        fnFail("(0)", Basic_fnFormat("Unable to load file: %s", strPath.c_str()));
        return false;
    }
    if (!VZ_CHECK(fnHasTable(_poLocal, DYN_race_temp) && fnHasTable(_poLocal, DYN_stage_temp) &&
                      DBS_CAccessor(_poLocal, DYN_race_temp).GetNumRows() > 0,
                  "no custom tour tables in the local database to load into"))
        return false;
    const TiXmlElement oRaceElement = oDocument.RootElement().FirstChildElement();
    SRace oRace;
    oRace.m_fn_vRead(oRaceElement);
    // The race row is overwritten in place and never added, which is why at least one row is
    // required above.
    DBS_CAccessor(_poLocal, DYN_race_temp_gene_sz_filename).szSet(EROW_Index, 0, _strName.c_str());
    DBS_CAccessor(_poLocal, DYN_race_temp_gene_sz_name).szSet(EROW_Index, 0, oRace.m_strName.c_str());
    DBS_CAccessor(_poLocal, DYN_race_temp_gene_i_num_stages).iSet(EROW_Index, 0, oRace.m_iNumStages);
    DBS_CAccessor(_poLocal, DYN_race_temp_gene_i_country).iSet(EROW_Index, 0, oRace.m_iCountry);
    DBS_CAccessor(_poLocal, DYN_race_temp_gene_i_class).iSet(EROW_Index, 0, oRace.m_iClass);

    DBS_CAccessor oStages(_poLocal, DYN_stage_temp);
    int iNumStages = 0;
    SStage oStage;
    // Stops after 21 stages, so a file declaring more fails the count below. Rows beyond the tour
    // keep their old contents: a 5-stage tour leaves rows 5 to 20 as they were, and fnSaveTour
    // ignores them because the race says 5.
    for (TiXmlElement oElement = oRaceElement.FirstChildElement(); oElement && iNumStages < s_iMaxStages;
         oElement = oElement.NextSiblingElement())
    {
        oStage.m_fn_vRead(oElement);
        // A table shorter than the tour gets the rows it lacks.
        const int iRow = iNumStages < oStages.GetNumRows() ? iNumStages : oStages.AddRow(EROW_Index, 0);
        if (!VZ_CHECK(iRow >= 0, "a custom stage slot could not be added"))
            return false;
        DBS_CAccessor(_poLocal, DYN_stage_temp_gene_sz_name).szSet(EROW_Index, iRow, oStage.m_strName.c_str());
        DBS_CAccessor(_poLocal, DYN_stage_temp_gene_i_stage_number).iSet(EROW_Index, iRow, oStage.m_iNumber);
        DBS_CAccessor(_poLocal, DYN_stage_temp_gene_sz_file).szSet(EROW_Index, iRow, oStage.m_strFile.c_str());
        DBS_CAccessor(_poLocal, DYN_stage_temp_gene_i_relief).iSet(EROW_Index, iRow, oStage.m_iRelief);
        DBS_CAccessor(_poLocal, DYN_stage_temp_gene_i_stage_type).iSet(EROW_Index, iRow, oStage.m_iType);
        DBS_CAccessor(_poLocal, DYN_stage_temp_gene_i_ravitos).iSet(EROW_Index, iRow, oStage.m_iSupplies);
        DBS_CAccessor(_poLocal, DYN_stage_temp_gene_i_timegap).iSet(EROW_Index, iRow, oStage.m_iTimeGap);
        DBS_CAccessor(_poLocal, DYN_stage_temp_gene_f_mountain).fSet(EROW_Index, iRow, static_cast<float>(oStage.m_dMountain));
        ++iNumStages;
    }
    if (iNumStages != oRace.m_iNumStages)
    {
        fnFail("0", "Wrong number of stage");
        return false;
    }
    return true;
}

// Only adds: calling it twice on the same database gives every race twice unless fnRemoveTours
// runs in between. A folder with no tour files counts as success.
bool fnLoadAllTours(DBS_CDatabase* _poDatabase, const std::string& _strFolder)
{
    Log_fnText("LoadAllCustomTourXMLInDB...");
    if (_poDatabase == nullptr)
    {
        VZ_REPORT("_poDB", "ServerDB is NULL");
        return false;
    }
    if (!VZ_CHECK(fnHasTable(_poDatabase, STA_race) && fnHasTable(_poDatabase, STA_stage), "no races or stages to add the custom tours to"))
        return false;
    // The folder must end with a separator here as well. The first file that fails ends the loop,
    // so files later in name order are not tried.
    for (const std::string& strName : fnListTourFiles(_strFolder))
        if (!fnAddTour(_poDatabase, _strFolder + strName))
            return false;
    Log_fnText("LoadAllCustomTourXMLInDB...OK");
    return true;
}

// Works in three passes whose order matters: stages without a race, stages of custom races, then
// the custom races. Missing tables are passed over without a report.
void fnRemoveTours(DBS_CDatabase* _poDatabase)
{
    if (!fnHasTable(_poDatabase, STA_race) || !fnHasTable(_poDatabase, STA_stage))
        return;
    DBS_CAccessor oStages(_poDatabase, STA_stage);
    DBS_CAccessor oStageRace(_poDatabase, STA_stage_fkIDrace);
    DBS_CAccessor oRaces(_poDatabase, STA_race);
    DBS_CAccessor oCustom(_poDatabase, STA_race_gene_i_custom);
    // The row count is taken once and the rows are walked forward while being deleted, so the loop
    // depends on rows keeping their indexes until DeleteNow runs after it.
    const auto fnDeleteStages = [&](auto _fnWhether) {
        const int iNumStages = oStages.GetNumRows();
        for (int iRow = 0; iRow < iNumStages; ++iRow)
            if (_fnWhether(oStageRace.iGet(EROW_Index, iRow)))
                oStages.DeleteRow(iRow, EROW_Index);
        oStages.DeleteNow();
    };
    // Orphans go first because the next pass looks up each stage's race by key, and that lookup
    // needs the race to exist.
    fnDeleteStages([&](int _iRace) { return !oRaces.IsKey(_iRace); });
    // Must run before the races are deleted, since the custom flag that selects these stages is
    // stored on the race.
    fnDeleteStages([&](int _iRace) { return oCustom.iGet(EROW_Key, _iRace) == 1; });
    const int iNumRaces = oRaces.GetNumRows();
    for (int iRow = 0; iRow < iNumRaces; ++iRow)
        if (oCustom.iGet(EROW_Index, iRow) == 1)
            oRaces.DeleteRow(iRow, EROW_Index);
    oRaces.DeleteNow();
}

// Rebuilds each local custom race in the server database under new keys and then rewires the links
// between race and stages. The local database is only read. A failure partway returns at once,
// with the server's earlier custom races already removed and the copies made so far left in place.
bool fnCopyTours(DBS_CDatabase* _poLocal, DBS_CDatabase* _poServer)
{
    if (!fnHasTable(_poLocal, STA_race) || !fnHasTable(_poLocal, STA_stage) || !fnHasTable(_poServer, STA_race) ||
        !fnHasTable(_poServer, STA_stage))
        return false;
    DBS_CAccessor oLocalCustom(_poLocal, STA_race_gene_i_custom);
    const int iNumLocalRaces = oLocalCustom.GetNumRows();
    // Settled before the server is touched: without a local custom race the function returns here
    // and the server keeps the custom races it has.
    bool bAny = false;
    for (int iRow = 0; iRow < iNumLocalRaces && !bAny; ++iRow)
        bAny = oLocalCustom.iGet(EROW_Index, iRow) == 1;
    if (!bAny)
        return false;
    fnRemoveTours(_poServer);
    DBS_CAccessor oLocalRaces(_poLocal, STA_race);
    DBS_CAccessor oLocalRaceKey(_poLocal, STA_race_IDrace);
    DBS_CAccessor oLocalStages(_poLocal, STA_stage);
    DBS_CAccessor oLocalStageRace(_poLocal, STA_stage_fkIDrace);
    DBS_CAccessor oServerRaces(_poServer, STA_race);
    DBS_CAccessor oServerStages(_poServer, STA_stage);
    for (int iRow = 0; iRow < iNumLocalRaces; ++iRow)
    {
        if (oLocalCustom.iGet(EROW_Index, iRow) != 1)
            continue;
        const int iRaceIndex = oServerRaces.AddRow(EROW_Index, 0);
        if (!VZ_CHECK(iRaceIndex >= 0, "a custom race could not be added to the game database"))
            return false;
        oServerRaces.CopyRow(&oLocalRaces, EROW_Index, iRow, EROW_Index, iRaceIndex);
        // Read back from the server's row after the copy, because the same race can have a
        // different key in each database.
        const int iServerRace = DBS_CAccessor(_poServer, STA_race_IDrace).iGet(EROW_Index, iRaceIndex);
        const int iLocalRace = oLocalRaceKey.iGet(EROW_Index, iRow);
        // The copies of the stages get keys of the game database: the race's first and last
        // stage follow them.
        std::map<int, int> mapStageKeys;
        const int iNumLocalStages = oLocalStages.GetNumRows();
        for (int iStage = 0; iStage < iNumLocalStages; ++iStage)
        {
            // The whole local stage table is scanned once per custom race, and the link to the
            // race picks out its stages.
            if (oLocalStageRace.iGet(EROW_Index, iStage) != iLocalRace)
                continue;
            const int iStageIndex = oServerStages.AddRow(EROW_Index, 0);
            if (!VZ_CHECK(iStageIndex >= 0, "a custom stage could not be added to the game database"))
                return false;
            oServerStages.CopyRow(&oLocalStages, EROW_Index, iStage, EROW_Index, iStageIndex);
            // The copied row still carries the local race's key, which could mean another race on
            // the server.
            DBS_CAccessor(_poServer, STA_stage_fkIDrace).iSet(EROW_Index, iStageIndex, iServerRace);
            // Maps local key to server key: if local stages 5001 and 5002 become 7001 and 7002, a
            // race whose first stage was 5001 is pointed to 7001 below.
            mapStageKeys[DBS_CAccessor(_poLocal, STA_stage_ID).iGet(EROW_Index, iStage)] =
                DBS_CAccessor(_poServer, STA_stage_ID).iGet(EROW_Index, iStageIndex);
        }
        for (int iColumn : {STA_race_fkIDfirst_stage, STA_race_fkIDlast_stage})
        {
            DBS_CAccessor oStage(_poServer, iColumn);
            // At this point the column still holds the local key brought over by CopyRow, which is
            // what the map is searched by. A key that matches none of the copied stages is left
            // unchanged.
            const auto oFound = mapStageKeys.find(oStage.iGet(EROW_Index, iRaceIndex));
            if (oFound != mapStageKeys.end())
                oStage.iSet(EROW_Index, iRaceIndex, oFound->second);
        }
    }
    return true;
}

} // namespace GameManager_CustomTour
