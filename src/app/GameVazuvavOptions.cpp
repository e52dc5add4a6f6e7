// The game object's options: the options table of the local database read by number, saved and
// restored around the option screens, filled from the configuration files, adapted to the
// machine, written back to "Options.xml" and mirrored into the files the window, the renderer
// and the stage builder read.
#include "app/GameVazuvav.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/file/File.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/xml/XmlDocument.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/Table.h"
#include "devices/gl/GpuDevice.h"
#include "devices/gl/VideoMemory.h"
#include "framework/sound/SoundMultiApi.h"
#include "gamedata/Schema.h"
#include "gui/device/GameDevice.h"
#include "platform/System.h"
#include "services/ResourceManager.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

bool g_bUseXml = false;

namespace {

// The configuration files by kind.
enum EConfig
{
    eConfig_Graphic = 0,
    eConfig_Options = 1,
    eConfig_StageBuilder = 3,
};

// The build file: an XML document whose root's "language" element says which languages this
// build offers, and whose first element names the distributor.
constexpr const char* g_szBuildFile = "./DomeLights/DL_Average.nif";
// Our own distributor, when the build file names none.
constexpr const char* g_szOwnDistributor = "Vazuvav";
// The distributors that offer Portuguese (11); every distributor but the Nordic one loses
// Russian (12) and Danish (7). Other names are the builds' own.
constexpr const char* const g_aszPortugueseDistributors[] = {g_szOwnDistributor};
constexpr const char* g_szNordicDistributor = "VazuvavNordic";

constexpr const char* g_szDefaultDatabase = "OfficialRelease.cdb";
// The language of a machine whose language has no row available: English.
constexpr int g_iEnglish = 21;

// The options this pass names.
enum EOption
{
    eOption_Animation = 3,
    eOption_RiderDetail = 5,
    eOption_Border = 8,
    eOption_Audience = 9,
    eOption_Forests = 10,
    eOption_Width = 11,
    eOption_Height = 12,
    eOption_Bits = 13,
    eOption_City = 16,
    eOption_RaceSpeed = 17,
    eOption_VolumeFx = 23,
    eOption_VolumeMusic = 24,
    eOption_VolumeComment = 25,
    eOption_Language = 27,
    eOption_Autodetect = 29,
    eOption_Fullscreen = 30,
    eOption_Detail = 31,
    eOption_RiderTextures = 32,
    eOption_Antialiasing = 33,
    eOption_HardwareMouse = 34,
    eOption_Database = 37,
    eOption_NoVideoLimits = 39,
    eOption_VertexShader = 40,
    eOption_PixelShader = 41,
    eOption_Shadows = 43,
    eOption_PostProcessing = 44,
    eOption_Glow = 45,
};

// The on/off options and the value each gets when it holds neither 0 nor 1, in the pass's order.
struct SSwitch
{
    int m_iId;
    float m_fFallback;
};
constexpr SSwitch g_aoSwitches[] = {{19, 0.0f}, {42, 0.0f}, {20, 1.0f}, {18, 0.0f}, {35, 1.0f}};

// The options autodetection leaves as the player set them.
constexpr int g_aiKeptByDetection[] = {eOption_VolumeFx,     eOption_VolumeMusic,  eOption_VolumeComment, eOption_Language,
                                       eOption_Fullscreen,   eOption_Shadows,      eOption_HardwareMouse, eOption_Width,
                                       eOption_Height,       eOption_Bits,         eOption_Antialiasing,  eOption_PixelShader,
                                       eOption_VertexShader};

// An attribute of "Options.xml", the option it sets and the report when it is missing (null: an
// attribute the files written before it lack, whose option then keeps its value unreported).
struct SOptionAttribute
{
    const char* m_szName;
    int m_iOption;
    const char* m_szMissing;
};
// The integer attributes, in the file's order.
constexpr SOptionAttribute g_aoIntAttributes[] = {
    {"autodetect", eOption_Autodetect, "autodetect parameter not found in Options.xml"},
    {"fullscreen", eOption_Fullscreen, "fullscreen parameter not found in Options.xml"},
    {"shadows", eOption_Shadows, "Shadows parameter not found in Options.xml"},
    {"hardwaremouse", eOption_HardwareMouse, "hardwaremouse parameter not found in Options.xml"},
    {"width", eOption_Width, "width parameter not found in Options.xml"},
    {"height", eOption_Height, "height parameter not found in Options.xml"},
    {"bits", eOption_Bits, "bits parameter not found in Options.xml"},
    {"antialiasing", eOption_Antialiasing, "antialiasing parameter not found in Options.xml"},
    {"volmusic", eOption_VolumeMusic, "volmusic parameter not found in Options.xml"},
    {"volcomment", eOption_VolumeComment, "volcomment parameter not found in Options.xml"},
    {"volfx", eOption_VolumeFx, "volfx parameter not found in Options.xml"},
    {"postprocessing", eOption_PostProcessing, nullptr},
    {"glow", eOption_Glow, nullptr},
};

// The "generate" attributes of "StageBuilder.xml" and their options.
struct SStageAttribute
{
    const char* m_szName;
    int m_iOption;
};
constexpr SStageAttribute g_aoStageAttributes[] = {
    {"audience", eOption_Audience}, {"border", eOption_Border}, {"forests", eOption_Forests}, {"city", eOption_City}};

// The shader attributes and their options.
constexpr SOptionAttribute g_aoShaderAttributes[] = {
    {"vertex_shader", eOption_VertexShader, "vertex shader parameter not found in Options.xml"},
    {"pixel_shader", eOption_PixelShader, "pixel shader parameter not found in Options.xml"},
};
// The shader versions an option may hold; the files hold them as written by people, so they
// are compared in the options' own precision.
constexpr float g_afShaderVersions[] = {0.0f, 1.1f, 1.4f, 2.0f};
constexpr float g_fDefaultShader = 1.1f;
// The shaders an OpenGL 3.3 context runs at least: the best the options name.
constexpr float g_fBestShader = 2.0f;

// What each option read from a file may hold; a value outside is taken as the nearest bound.
// The window's size is bounded by the desktop as well, when a display tells its size.
struct SOptionRange
{
    int m_iId;
    const char* m_szName;
    float m_fLeast;
    float m_fMost;
};
constexpr SOptionRange g_aoOptionRanges[] = {
    {eOption_Autodetect, "autodetect", 0.0f, 1.0f},    {eOption_Fullscreen, "fullscreen", 0.0f, 1.0f},
    {eOption_Shadows, "shadows", 0.0f, 1.0f},          {eOption_HardwareMouse, "hardwaremouse", 0.0f, 1.0f},
    {eOption_Width, "width", 640.0f, 7680.0f},         {eOption_Height, "height", 480.0f, 4320.0f},
    {eOption_Bits, "bits", 16.0f, 32.0f},              {eOption_Antialiasing, "antialiasing", 0.0f, 16.0f},
    {eOption_VolumeMusic, "volmusic", 0.0f, 100.0f},   {eOption_VolumeComment, "volcomment", 0.0f, 100.0f},
    {eOption_VolumeFx, "volfx", 0.0f, 100.0f},         {eOption_Audience, "audience", 0.0f, 4.0f},
    {eOption_Border, "border", 0.0f, 1.0f},            {eOption_Forests, "forests", 0.0f, 3.0f},
    {eOption_City, "city", 0.0f, 1.0f},                {eOption_PostProcessing, "postprocessing", 0.0f, 1.0f},
    {eOption_Glow, "glow", 0.0f, 1.0f},
};

// Windows' primary language numbers as the platform's language codes, with their language ids.
struct SLanguageCode
{
    const char* m_szCode;
    int m_iLanguage;
};
constexpr SLanguageCode g_aoLanguageCodes[] = {{"da", 7}, {"de", 3}, {"es", 6}, {"fr", 22}, {"it", 5},
                                               {"nl", 4}, {"pl", 8}, {"pt", 11}};

// The processor speeds of the AMD processors of the days the detection was tuned for are worth
// that much more: the single-precision 1.3, multiplied in double precision.
constexpr double g_dAMDFactor = double(1.3f);
constexpr unsigned g_uiAMDThresholdMHz = 1420;

std::string fnConfigPath(int _iKind)
{
    const RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    return poResources != nullptr ? poResources->m_fn_szGetConfigPath(_iKind) : std::string();
}

// A document on a configuration file, loaded; false (silently) when missing or malformed.
bool fnLoadConfig(TiXmlDocument& _roDocument, int _iKind)
{
    const std::string strPath = fnConfigPath(_iKind);
    return !strPath.empty() && _roDocument.LoadFile(strPath.c_str());
}

bool fnIsShaderVersion(double _dValue)
{
    for (float fVersion : g_afShaderVersions)
        if (static_cast<float>(_dValue) == fVersion)
            return true;
    return false;
}

// A float as the shortest text that reads back to it: "1.1", not "1.100000023841858".
std::string fnFloatText(float _fValue)
{
    char acText[32];
    const auto oResult = std::to_chars(acText, acText + sizeof(acText), _fValue);
    return std::string(acText, oResult.ptr);
}

// "vs_" or "ps_" with the version printed with one decimal, its point turned into "_".
std::string fnShaderProfile(const char* _szPrefix, float _fVersion)
{
    std::string strProfile = Basic_fnFormatStd("%s%.1f", _szPrefix, static_cast<double>(_fVersion));
    if (strProfile.size() > 4)
        strProfile[4] = '_';
    return strProfile;
}

// The language of the user's environment ("fr_FR.UTF-8" is French).
int fnEnvironmentLanguage()
{
    const char* szLang = std::getenv("LANG");
    if (szLang == nullptr)
        return g_iEnglish;
    const std::string strCode(szLang, std::strcspn(szLang, "_.@"));
    for (const SLanguageCode& roCode : g_aoLanguageCodes)
        if (strCode == roCode.m_szCode)
            return roCode.m_iLanguage;
    return g_iEnglish;
}

// The processors the system has.
unsigned fnCountProcessors()
{
    std::uint64_t uiProcess = 0;
    std::uint64_t uiSystem = 0;
    const Plat_SSystemCalls& roCalls = Plat_fnGetSystemCalls();
    if (roCalls.m_pfnGetAffinity == nullptr || !roCalls.m_pfnGetAffinity(&uiProcess, &uiSystem) || uiSystem == 0)
        return 1;
    return static_cast<unsigned>(std::popcount(uiSystem));
}

// The availability of the language rows whose column is "gene_sz_" + the name.
void fnSetLanguageAvailable(DBS_CDatabaseData* _poLocal, const char* _szName, int _iAvailable)
{
    DBS_CAccessor oColumn(_poLocal, STA_language_gene_sz_column);
    DBS_CAccessor oAvailable(_poLocal, STA_language_gene_i_available);
    const std::string strColumn = std::string("gene_sz_") + _szName;
    const int iNumRows = oColumn.GetNumRows();
    for (int iRow = 0; iRow < iNumRows; ++iRow)
        if (strColumn == oColumn.szGet(EROW_Index, iRow))
            oAvailable.iSet(EROW_Index, iRow, _iAvailable);
}

void fnSetLanguageAvailableById(DBS_CDatabaseData* _poLocal, int _iLanguage, int _iAvailable)
{
    DBS_CAccessor oAvailable(_poLocal, STA_language_gene_i_available);
    if (oAvailable.IsKey(_iLanguage))
        oAvailable.iSet(EROW_Key, _iLanguage, _iAvailable);
}

// The language's name through its localized-name row; "" when it has none.
std::string fnLanguageName(DBS_CDatabaseData* _poLocal, int _iLanguage)
{
    DBS_CAccessor oNameKey(_poLocal, STA_language_fkIDlocalized_string);
    if (!oNameKey.IsKey(_iLanguage))
        return std::string();
    const int iNameKey = oNameKey.iGet(EROW_Key, _iLanguage);
    DBS_CAccessor oName(_poLocal, STA_localized_string_gene_sz_english);
    if (!oName.IsKey(iNameKey))
        return std::string();
    return oName.szGet(EROW_Key, iNameKey);
}

bool fnHasTable(DBS_CDatabaseData* _poDatabase, int _iConstant)
{
    return _poDatabase != nullptr && _poDatabase->GetTable(_iConstant) != nullptr;
}

// Copies every option's value and text from one pair of columns of the options table into the
// other: into the saved columns when the options screen opens, back when it is cancelled.
void fnCopyOptions(DBS_CDatabaseData* _poLocal, int _iValueFrom, int _iTextFrom, int _iValueTo, int _iTextTo,
                   const char* _szNoTable)
{
    if (!VZ_CHECK(fnHasTable(_poLocal, GAM_option), _szNoTable))
        return;
    DBS_CAccessor oValueFrom(_poLocal, _iValueFrom);
    DBS_CAccessor oTextFrom(_poLocal, _iTextFrom);
    DBS_CAccessor oValueTo(_poLocal, _iValueTo);
    DBS_CAccessor oTextTo(_poLocal, _iTextTo);
    const int iNumRows = oValueFrom.GetNumRows();
    for (int iRow = 0; iRow < iNumRows; ++iRow)
    {
        oValueTo.fSet(EROW_Index, iRow, oValueFrom.fGet(EROW_Index, iRow));
        const std::string strText = oTextFrom.szGet(EROW_Index, iRow);
        oTextTo.szSet(EROW_Index, iRow, strText.c_str());
    }
}

} // namespace

// ---- The table ------------------------------------------------------------------------------

void Game_Vazuvav::m_fn_vConnectOptionSlots()
{
    m_oGetOptionSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_fOnGetOption);
    m_oPushOptionsSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnPushOptions);
    m_oPopOptionsSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnPopOptions);
    Reg_fnConnect(GetOption(), &m_oGetOptionSlot);
    Reg_fnConnect(PushOptions(), &m_oPushOptionsSlot);
    Reg_fnConnect(PopOptions(), &m_oPopOptionsSlot);
}

float Game_Vazuvav::m_fn_fGetOption(int _iId)
{
    DBS_CDatabaseData* poLocal = m_oServices.m_poLocalDatabase;
    if (!VZ_CHECK(fnHasTable(poLocal, GAM_option), Basic_fnFormat("no options table to read option %d from", _iId)))
        return 0.0f;
    const float fValue = DBS_CAccessor(poLocal, GAM_option_gene_f_value).fGet(EROW_Key, _iId);
    if (fValue >= 0.0f)
        return fValue;
    return DBS_CAccessor(poLocal, GAM_option_gene_f_default).fGet(EROW_Key, _iId);
}

void Game_Vazuvav::m_fn_vSetOption(int _iId, float _fValue)
{
    DBS_CDatabaseData* poLocal = m_oServices.m_poLocalDatabase;
    if (fnHasTable(poLocal, GAM_option))
        DBS_CAccessor(poLocal, GAM_option_gene_f_value).fSet(EROW_Key, _iId, _fValue);
}

int Game_Vazuvav::m_fn_iOnPushOptions()
{
    m_fn_vPushOptions();
    return 0;
}

int Game_Vazuvav::m_fn_iOnPopOptions()
{
    m_fn_vPopOptions();
    return 0;
}

void Game_Vazuvav::m_fn_vKeepWindowSize(int _iWidth, int _iHeight)
{
    if (static_cast<int>(m_fn_fGetOption(eOption_Width)) == _iWidth && static_cast<int>(m_fn_fGetOption(eOption_Height)) == _iHeight)
        return;
    m_fn_vSetOption(eOption_Width, static_cast<float>(_iWidth));
    m_fn_vSetOption(eOption_Height, static_cast<float>(_iHeight));
    // The options the options screen set aside while it is open keep the new size too: leaving
    // it with "Cancel" does not take the window back to a size it no longer has.
    DBS_CDatabaseData* poLocal = m_oServices.m_poLocalDatabase;
    if (!fnHasTable(poLocal, GAM_option))
        return;
    for (const int iOption : {eOption_Width, eOption_Height})
        DBS_CAccessor(poLocal, GAM_option_gene_f_saved_value).fSet(EROW_Key, iOption, m_fn_fGetOption(iOption));
    m_fn_vWriteOptions();
}

void Game_Vazuvav::m_fn_vPushOptions()
{
    fnCopyOptions(m_oServices.m_poLocalDatabase, GAM_option_gene_f_value, GAM_option_gene_sz_text,
                  GAM_option_gene_f_saved_value, GAM_option_gene_sz_saved_text, "no options table to save");
}

void Game_Vazuvav::m_fn_vPopOptions()
{
    fnCopyOptions(m_oServices.m_poLocalDatabase, GAM_option_gene_f_saved_value, GAM_option_gene_sz_saved_text,
                  GAM_option_gene_f_value, GAM_option_gene_sz_text, "no options table to restore");
}

// ---- The files ------------------------------------------------------------------------------

void Game_Vazuvav::m_fn_vReadOptions()
{
    DBS_CDatabaseData* poLocal = m_oServices.m_poLocalDatabase;
    if (!VZ_CHECK(fnHasTable(poLocal, GAM_option), "no options table to read the options into"))
        return;
    // The build file's path is relative to the program's folder.
    File_fnChangeToRoot();
    const bool bLanguages = fnHasTable(poLocal, STA_language);

    TiXmlDocument oBuild(g_szBuildFile);
    std::string strDistributor = g_szOwnDistributor;
    if (oBuild.LoadFile())
    {
        if (const char* szDistributor = oBuild.RootElement().FirstChildElement().Attribute("distributor"))
            strDistributor = szDistributor;
        const TiXmlElement oLanguages = oBuild.RootElement().FirstChildElement("language");
        if (oLanguages && bLanguages)
        {
            for (const auto& [strName, strValue] : oLanguages.Attributes())
            {
                int iAvailable = 0;
                oLanguages.QueryIntAttribute(strName.c_str(), &iAvailable);
                fnSetLanguageAvailable(poLocal, strName.c_str(), iAvailable);
            }
        }
    }
    if (bLanguages)
    {
        for (const char* szName : g_aszPortugueseDistributors)
            if (strDistributor == szName)
                fnSetLanguageAvailableById(poLocal, 11, 1);
        if (strDistributor != g_szNordicDistributor)
        {
            fnSetLanguageAvailableById(poLocal, 12, 0);
            fnSetLanguageAvailableById(poLocal, 7, 0);
        }
    }

    TiXmlDocument oStageBuilder;
    if (fnLoadConfig(oStageBuilder, eConfig_StageBuilder))
    {
        const TiXmlElement oGenerate = oStageBuilder.RootElement().FirstChildElement("generate");
        for (const SStageAttribute& roAttribute : g_aoStageAttributes)
        {
            int iValue = 0;
            if (oGenerate.QueryIntAttribute(roAttribute.m_szName, &iValue) == TIXML_SUCCESS)
                m_fn_vSetOption(roAttribute.m_iOption, static_cast<float>(iValue));
        }
    }

    TiXmlDocument oOptions;
    if (!fnLoadConfig(oOptions, eConfig_Options))
        return;
    const TiXmlElement oParam = oOptions.RootElement().FirstChildElement();
    if (!oParam)
        return;
    for (const SOptionAttribute& roAttribute : g_aoIntAttributes)
    {
        int iValue = 0;
        const bool bFound = oParam.QueryIntAttribute(roAttribute.m_szName, &iValue) == TIXML_SUCCESS;
        VZ_CHECK(bFound || roAttribute.m_szMissing == nullptr, roAttribute.m_szMissing);
        if (bFound)
            m_fn_vSetOption(roAttribute.m_iOption, static_cast<float>(iValue));
    }
    m_fn_vChooseLanguage(oParam.Attribute("language"));
    for (const SOptionAttribute& roAttribute : g_aoShaderAttributes)
    {
        double dValue = g_fDefaultShader;
        if (!VZ_CHECK(oParam.QueryDoubleAttribute(roAttribute.m_szName, &dValue) == TIXML_SUCCESS, roAttribute.m_szMissing))
            dValue = g_fDefaultShader;
        else if (!VZ_CHECK(fnIsShaderVersion(dValue), Basic_fnFormat("bad shader parameter in Options.xml:%f", dValue)))
            dValue = 0.0;
        m_fn_vSetOption(roAttribute.m_iOption, static_cast<float>(dValue));
    }
    // Files written before the figure was kept lack it: the card is then unknown.
    int iVideoMemory = 0;
    m_uiOptionsVideoMemoryMB = oParam.QueryIntAttribute("videomemory", &iVideoMemory) == TIXML_SUCCESS && iVideoMemory > 0
                                   ? static_cast<unsigned>(iVideoMemory)
                                   : 0;
    const char* szDatabase = oParam.Attribute("database");
    if (!VZ_CHECK(szDatabase != nullptr, "database parameter not found in Options.xml"))
        szDatabase = g_szDefaultDatabase;
    DBS_CAccessor(poLocal, GAM_option_gene_sz_text).szSet(EROW_Key, eOption_Database, szDatabase);
}

void Game_Vazuvav::m_fn_vChooseLanguage(const char* _szName)
{
    DBS_CDatabaseData* poLocal = m_oServices.m_poLocalDatabase;
    int iLanguage = -1;
    if (fnHasTable(poLocal, STA_language))
    {
        DBS_CAccessor oId(poLocal, STA_language_IDlanguage);
        DBS_CAccessor oAvailable(poLocal, STA_language_gene_i_available);
        const int iNumRows = oId.GetNumRows();
        int iFirstAvailable = -1;
        for (int iRow = 0; iRow < iNumRows; ++iRow)
        {
            if (oAvailable.iGet(EROW_Index, iRow) == 0)
                continue;
            const int iId = oId.iGet(EROW_Index, iRow);
            if (iFirstAvailable < 0)
                iFirstAvailable = iId;
            if (_szName != nullptr && iId != 0 && fnLanguageName(poLocal, iId) == _szName)
            {
                iLanguage = iId;
                break;
            }
        }
        if (iLanguage < 0)
            iLanguage = iFirstAvailable;
    }
    if (iLanguage < 0)
    {
        // No language available: the user's own, when this build has it. A language the table
        // has no row for is taken as it is.
        iLanguage = fnEnvironmentLanguage();
        if (fnHasTable(poLocal, STA_language))
        {
            DBS_CAccessor oAvailable(poLocal, STA_language_gene_i_available);
            if (oAvailable.IsKey(iLanguage) && oAvailable.iGet(EROW_Key, iLanguage) == 0)
                iLanguage = g_iEnglish;
        }
    }
    m_fn_vSetOption(eOption_Language, static_cast<float>(iLanguage));
}

void Game_Vazuvav::m_fn_vWriteOptions()
{
    DBS_CDatabaseData* poLocal = m_oServices.m_poLocalDatabase;
    const std::string strPath = fnConfigPath(eConfig_Options);
    if (!VZ_CHECK(fnHasTable(poLocal, GAM_option) && !strPath.empty(), "no options table or no options file to write"))
        return;
    File_fnChangeToRoot();
    TiXmlDocument oDocument(strPath.c_str());
    TiXmlElement oParam;
    if (oDocument.LoadFile())
        oParam = oDocument.RootElement().FirstChildElement();
    if (!oParam)
    {
        oDocument.Clear();
        oParam = oDocument.InsertNewChildElement("Options").InsertNewChildElement("param");
    }
    const auto fnInt = [this](int _iId) { return static_cast<int>(m_fn_fGetOption(_iId)); };
    oParam.SetAttribute("autodetect", fnInt(eOption_Autodetect));
    oParam.SetAttribute("language", fnLanguageName(poLocal, fnInt(eOption_Language)).c_str());
    for (const SOptionAttribute& roAttribute : g_aoIntAttributes)
        if (roAttribute.m_iOption != eOption_Autodetect)
            oParam.SetAttribute(roAttribute.m_szName, fnInt(roAttribute.m_iOption));
    for (const SOptionAttribute& roAttribute : g_aoShaderAttributes)
        oParam.SetAttribute(roAttribute.m_szName, fnFloatText(m_fn_fGetOption(roAttribute.m_iOption)).c_str());
    const std::string strDatabase = DBS_CAccessor(poLocal, GAM_option_gene_sz_text).szGet(EROW_Key, eOption_Database);
    oParam.SetAttribute("database", strDatabase.c_str());
    if (m_uiOptionsVideoMemoryMB != 0)
        oParam.SetAttribute("videomemory", static_cast<int>(m_uiOptionsVideoMemoryMB));
    else
        oParam.RemoveAttribute("videomemory");
    VZ_CHECK(oDocument.SaveFile(), Basic_fnFormat("the options could not be saved to %s", strPath.c_str()));
}

// ---- The machine ----------------------------------------------------------------------------

unsigned App_fnRoundVideoMemoryMB(std::uint64_t _uiBytes)
{
    constexpr std::uint64_t uiMB = std::uint64_t(1) << 20;
    if (_uiBytes == 0)
        return 0;
    const std::uint64_t uiStep = _uiBytes > 64 * uiMB ? 64 * uiMB : _uiBytes > 16 * uiMB ? 32 * uiMB : 8 * uiMB;
    const std::uint64_t uiRounded = (_uiBytes + uiStep - 1) / uiStep * uiStep;
    return static_cast<unsigned>(uiRounded >> 20);
}

// Sizes of 4:3, 16:10 and 5:4 desktops first, then the wide ones of later desktops.
const App_SScreenSize g_aoScreenSizes[14] = {
    {800, 600},   {1024, 768},  {1280, 800},  {1280, 960},  {1280, 1024}, // intended literal: screen sizes
    {1400, 1050}, {1680, 1050}, {1440, 900},  {1600, 1200}, {1600, 1024},
    {1280, 720},  {1366, 768},  {1600, 900},  {1920, 1080}, // intended literal: screen sizes
};

App_SScreenSize App_fnChooseWindowSize(int _iDesktopWidth, int _iDesktopHeight)
{
    App_SScreenSize oChosen = g_aoScreenSizes[0];
    if (_iDesktopWidth <= 0 || _iDesktopHeight <= 0)
        return oChosen;
    // A size is of the desktop's shape when the two proportions differ by less than 5 %.
    const double dShape = double(_iDesktopWidth) / double(_iDesktopHeight);
    const auto fnIsOfShape = [dShape](const App_SScreenSize& _roSize) {
        const double dRatio = double(_roSize.m_iWidth) / double(_roSize.m_iHeight) / dShape;
        return dRatio > 0.95 && dRatio < 1.05;
    };
    // The best size within a room: of the desktop's shape first, then the largest.
    const auto fnChooseWithin = [&](int _iRoomWidth, int _iRoomHeight, bool _bPlayableOnly, App_SScreenSize& _roChosen) {
        bool bFound = false;
        bool bOfShape = false;
        long lArea = 0;
        for (const App_SScreenSize& roSize : g_aoScreenSizes)
        {
            if (roSize.m_iWidth > _iRoomWidth || roSize.m_iHeight > _iRoomHeight)
                continue;
            if (_bPlayableOnly && (roSize.m_iWidth < g_iPlayableWindowWidth || roSize.m_iHeight < g_iPlayableWindowHeight))
                continue;
            const bool bSizeOfShape = fnIsOfShape(roSize);
            const long lSizeArea = long(roSize.m_iWidth) * roSize.m_iHeight;
            if (!bFound || (bSizeOfShape && !bOfShape) || (bSizeOfShape == bOfShape && lSizeArea > lArea))
            {
                _roChosen = roSize;
                bFound = true;
                bOfShape = bSizeOfShape;
                lArea = lSizeArea;
            }
        }
        return bFound;
    };
    // A window with its frame (title bar and borders) inside the desktop, where the desktop
    // leaves room for one that shows the menus near their design size; on a smaller desktop the
    // frame may be cut rather than the game shrunk below it.
    if (fnChooseWithin(_iDesktopWidth - g_iWindowFrameWidth, _iDesktopHeight - g_iWindowFrameHeight, true, oChosen))
        return oChosen;
    fnChooseWithin(_iDesktopWidth, _iDesktopHeight, false, oChosen);
    return oChosen;
}

bool App_fnIsSoftwareRenderer(const std::string& _strRenderer) { return Plat_fnIsSoftwareRenderer(_strRenderer); }

const Plat_SDisplayProbe& Game_Vazuvav::m_fn_roProbeDisplay()
{
    if (!m_bDisplayProbed && m_oRendererServices.m_fnProbeDisplay)
    {
        m_oDisplayProbe = m_oRendererServices.m_fnProbeDisplay();
        if (m_oDisplayProbe.m_bProbed)
            Log_fnText(Basic_fnFormat("[game] the display: desktop %d x %d (windows %d x %d), OpenGL %d.%d on \"%s\", video memory %u MB",
                                      m_oDisplayProbe.m_iDesktopWidth, m_oDisplayProbe.m_iDesktopHeight,
                                      m_oDisplayProbe.m_iUsableWidth, m_oDisplayProbe.m_iUsableHeight,
                                      m_oDisplayProbe.m_iGlVersion / 10, m_oDisplayProbe.m_iGlVersion % 10,
                                      m_oDisplayProbe.m_strRenderer.c_str(),
                                      static_cast<unsigned>(m_oDisplayProbe.m_uiVideoMemoryBytes >> 20)));
    }
    m_bDisplayProbed = true;
    return m_oDisplayProbe;
}

unsigned Game_Vazuvav::m_fn_uGetVideoMemoryMB()
{
    if (m_bMachineFiguresGiven)
        return m_oMachineFigures.m_uiVideoMemoryMB;
    // A renderer that draws on the processor has no video memory of its own, whatever it says:
    // it counts as a small card, whose levels it draws at a speed that can be played.
    const Plat_SDisplayProbe& roProbe = m_fn_roProbeDisplay();
    if (App_fnIsSoftwareRenderer(roProbe.m_strRenderer))
        return g_uiSoftwareVideoMemoryMB;
    // The driver's answer on the probe's context, else on the renderer's, else the cards' files.
    std::uint64_t uiBytes = roProbe.m_uiVideoMemoryBytes;
    if (uiBytes == 0)
        uiBytes = Plat_fnGetVideoMemoryBytes();
    if (uiBytes != 0)
        return App_fnRoundVideoMemoryMB(uiBytes);
    Log_fnText(Basic_fnFormat("[game] the driver tells no video memory: %u MB are taken", g_uiDefaultVideoMemoryMB));
    return g_uiDefaultVideoMemoryMB;
}

App_SMachineFigures Game_Vazuvav::m_fn_oGetMachineFigures()
{
    if (m_bMachineFiguresGiven)
        return m_oMachineFigures;
    App_SMachineFigures oFigures;
    // The window measures the machine when it is made; the first pass runs before it is.
    oFigures.m_uiProcessorMHz = m_oWindow.GetProcessorMHz();
    if (oFigures.m_uiProcessorMHz == 0)
        oFigures.m_uiProcessorMHz = Plat_fnMeasureProcessorMHz();
    oFigures.m_uiNumProcessors = fnCountProcessors();
    oFigures.m_uiMemoryMB = m_oWindow.GetTotalMemoryMB();
    if (oFigures.m_uiMemoryMB == 0)
        oFigures.m_uiMemoryMB = Plat_fnGetTotalMemoryMB();
    char szVendor[13];
    Plat_fnGetProcessorVendor(szVendor);
    oFigures.m_bAMDProcessor = std::strcmp(szVendor, "AuthenticAMD") == 0;
    oFigures.m_uiVideoMemoryMB = m_fn_uGetVideoMemoryMB();
    const Plat_SDisplayProbe& roProbe = m_fn_roProbeDisplay();
    oFigures.m_iGlVersion = roProbe.m_iGlVersion;
    oFigures.m_iDesktopWidth = roProbe.m_iUsableWidth;
    oFigures.m_iDesktopHeight = roProbe.m_iUsableHeight;
    return oFigures;
}

void Game_Vazuvav::m_fn_vSetMachineFigures(const App_SMachineFigures* _poFigures)
{
    m_bMachineFiguresGiven = _poFigures != nullptr;
    if (_poFigures != nullptr)
        m_oMachineFigures = *_poFigures;
}

bool Game_Vazuvav::m_fn_bHasRenderer() const
{
    return m_oServices.m_poDrawDevice != nullptr && m_oServices.m_poDrawDevice->m_fn_poGetRenderer() != nullptr;
}

// ---- The option pass ------------------------------------------------------------------------

void Game_Vazuvav::m_fn_vAutodetectOptions(bool _bReadXml)
{
    if (!VZ_CHECK(fnHasTable(m_oServices.m_poLocalDatabase, GAM_option), "no options table: the options stay as they are"))
        return;
    for (const SSwitch& roSwitch : g_aoSwitches)
    {
        const float fValue = m_fn_fGetOption(roSwitch.m_iId);
        if (fValue != 0.0f && fValue != 1.0f)
            m_fn_vSetOption(roSwitch.m_iId, roSwitch.m_fFallback);
    }
    bool bWrite = !_bReadXml;
    if (_bReadXml)
    {
        m_fn_vReadOptions();
        bWrite = m_fn_bBoundOptions() || bWrite;
    }
    if (!g_bUseXml)
    {
        const App_SMachineFigures oMachine = m_fn_oGetMachineFigures();
        unsigned uiProcessor = oMachine.m_uiProcessorMHz;
        if (oMachine.m_bAMDProcessor && uiProcessor > g_uiAMDThresholdMHz)
            uiProcessor = static_cast<unsigned>(static_cast<double>(uiProcessor) * g_dAMDFactor);
        const unsigned uiPower = uiProcessor * oMachine.m_uiNumProcessors;
        const unsigned uiMemory = oMachine.m_uiMemoryMB;
        const unsigned uiVram = oMachine.m_uiVideoMemoryMB;
        Log_fnText(Basic_fnFormat("[game] options for power %u, memory %u MB, video memory %u MB", uiPower, uiMemory, uiVram));

        if (m_fn_fGetOption(eOption_Autodetect) != 0.0f)
        {
            DBS_CDatabaseData* poLocal = m_oServices.m_poLocalDatabase;
            DBS_CAccessor oId(poLocal, GAM_option_IDoption);
            DBS_CAccessor oValue(poLocal, GAM_option_gene_f_value);
            DBS_CAccessor oDefault(poLocal, GAM_option_gene_f_default);
            const int iNumRows = oId.GetNumRows();
            for (int iRow = 0; iRow < iNumRows; ++iRow)
            {
                const int iId = oId.iGet(EROW_Index, iRow);
                bool bKept = false;
                for (int iKept : g_aiKeptByDetection)
                    bKept = bKept || iKept == iId;
                if (!bKept)
                    oValue.fSet(EROW_Index, iRow, oDefault.fGet(EROW_Index, iRow));
            }
            m_fn_vSetOption(eOption_RaceSpeed, 2.0f);

            // Each level is reached only through the one below it.
            int iForests = 0;
            if (uiPower >= 1481 && uiMemory >= 508 && uiVram >= 124)
            {
                iForests = 1;
                if (uiPower >= 1981 && uiMemory >= 1020 && uiVram >= 252)
                {
                    iForests = 2;
                    if (uiPower >= 2981 && uiMemory >= 1532)
                        iForests = 3;
                }
            }
            m_fn_vSetOption(eOption_Forests, static_cast<float>(iForests));
            int iAudience = 0;
            if (uiPower >= 1381 && uiMemory >= 508)
            {
                iAudience = 1;
                if (uiPower >= 1981 && uiMemory >= 764 && uiVram >= 60)
                {
                    iAudience = 2;
                    if (uiPower >= 2581 && uiMemory >= 1020 && uiVram >= 124)
                    {
                        iAudience = 3;
                        if (uiPower >= 2981 && uiMemory >= 1532 && uiVram >= 252)
                            iAudience = 4;
                    }
                }
            }
            m_fn_vSetOption(eOption_Audience, static_cast<float>(iAudience));
            m_fn_vSetOption(eOption_Animation, uiMemory >= 1020 ? 2.0f : uiMemory >= 508 ? 1.0f : 0.0f);
            m_fn_vSetOption(eOption_RiderDetail, uiMemory >= 636 ? 2.0f : uiMemory >= 508 ? 1.0f : 0.0f);
            m_fn_vSetOption(eOption_RiderTextures, 0.0f);
            m_fn_vSetOption(eOption_City, uiPower >= 2381 && uiMemory >= 1020 && uiVram >= 124 ? 1.0f : 0.0f);
            float fDetail = 2.0f;
            if (uiMemory >= 764 && uiVram >= 124)
                fDetail = uiMemory >= 1020 && uiVram >= 252 ? 0.0f : 1.0f;
            m_fn_vSetOption(eOption_Detail, fDetail);
            // The adapters of one family that ran version 1.4 pixel shaders far better than 2.0 are
            // not told apart on this platform: no adapter is of that family.
            if (uiMemory < 764 || uiPower < 2581 || uiVram < 124)
            {
                m_fn_vSetOption(eOption_Bits, 32.0f);
                m_fn_vSetOption(eOption_Width, 800.0f);
                m_fn_vSetOption(eOption_Height, 600.0f);
                m_fn_vSetOption(eOption_VertexShader, g_fDefaultShader);
                m_fn_vSetOption(eOption_PixelShader, g_fDefaultShader);
            }
            else
            {
                // A machine that runs the game well gets the window its desktop holds with its
                // frame, and the shaders its driver's context runs.
                if (oMachine.m_iDesktopWidth > 0 && oMachine.m_iDesktopHeight > 0)
                {
                    const App_SScreenSize oSize = App_fnChooseWindowSize(oMachine.m_iDesktopWidth, oMachine.m_iDesktopHeight);
                    m_fn_vSetOption(eOption_Width, static_cast<float>(oSize.m_iWidth));
                    m_fn_vSetOption(eOption_Height, static_cast<float>(oSize.m_iHeight));
                }
                if (oMachine.m_iGlVersion >= 33)
                {
                    m_fn_vSetOption(eOption_VertexShader, g_fBestShader);
                    m_fn_vSetOption(eOption_PixelShader, g_fBestShader);
                }
            }
            // The card's limits are part of the choice: what is chosen is what is used and written.
            if (m_fn_fGetOption(eOption_NoVideoLimits) == 0.0f)
                m_fn_strLimitToVideoMemory(uiVram);
            Log_fnText(Basic_fnFormat("[game] options detected: window %d x %d, shaders %.1f, forests %d, audience %d, towns %d",
                                      static_cast<int>(m_fn_fGetOption(eOption_Width)),
                                      static_cast<int>(m_fn_fGetOption(eOption_Height)),
                                      static_cast<double>(m_fn_fGetOption(eOption_PixelShader)),
                                      static_cast<int>(m_fn_fGetOption(eOption_Forests)),
                                      static_cast<int>(m_fn_fGetOption(eOption_Audience)),
                                      static_cast<int>(m_fn_fGetOption(eOption_City))));
            m_fn_vSetOption(eOption_Autodetect, 0.0f);
            m_uiOptionsVideoMemoryMB = uiVram;
            bWrite = true;
        }
        else if (m_uiOptionsVideoMemoryMB != uiVram)
        {
            // The player's levels were set on this card and stay as he set them; a card with less
            // video memory than they were chosen for (or an unknown one) brings them within its
            // limits, once: the figure is written with them.
            if (m_fn_fGetOption(eOption_NoVideoLimits) == 0.0f &&
                (m_uiOptionsVideoMemoryMB == 0 || uiVram < m_uiOptionsVideoMemoryMB))
            {
                const std::string strCut = m_fn_strLimitToVideoMemory(uiVram);
                if (!strCut.empty())
                    Log_fnText(Basic_fnFormat("[game] the options were set for %u MB of video memory, the card has %u MB: %s",
                                              m_uiOptionsVideoMemoryMB, uiVram, strCut.c_str()));
            }
            m_uiOptionsVideoMemoryMB = uiVram;
            bWrite = true;
        }
    }
    // Shadows are drawn with the 2.0 pixel shaders only: the options say so rather than show
    // shadows that never appear.
    if (!g_bUseXml && m_fn_fGetOption(eOption_Shadows) != 0.0f && m_fn_fGetOption(eOption_PixelShader) < g_fBestShader)
    {
        Log_fnText("[game] no shadows without the 2.0 pixel shaders: the shadows option is taken off");
        m_fn_vSetOption(eOption_Shadows, 0.0f);
        bWrite = true;
    }
    if (bWrite)
        m_fn_vWriteOptions();
    m_fn_vApplyVolumes();
}

std::string Game_Vazuvav::m_fn_strLimitToVideoMemory(unsigned _uiVram)
{
    std::string strCut;
    const auto fnTake = [this, &strCut](int _iId, const char* _szName, float _fValue) {
        const float fValue = m_fn_fGetOption(_iId);
        if (fValue == _fValue)
            return;
        m_fn_vSetOption(_iId, _fValue);
        strCut += Basic_fnFormat("%s%s %g taken as %g", strCut.empty() ? "" : ", ", _szName, static_cast<double>(fValue),
                                 static_cast<double>(_fValue));
    };
    const auto fnAtMost = [this, &fnTake](int _iId, const char* _szName, float _fMost) {
        if (m_fn_fGetOption(_iId) > _fMost)
            fnTake(_iId, _szName, _fMost);
    };
    if (_uiVram >= 252)
        return strCut;
    fnAtMost(eOption_RiderTextures, "rider textures", 0.0f);
    if (_uiVram < 124)
    {
        fnTake(eOption_VertexShader, "vertex shader", g_fDefaultShader);
        fnTake(eOption_PixelShader, "pixel shader", g_fDefaultShader);
    }
    const float fMost = _uiVram < 60 ? 0.0f : _uiVram < 124 ? 1.0f : 2.0f;
    fnAtMost(eOption_Audience, "audience", fMost);
    if (_uiVram < 124)
        fnAtMost(eOption_Forests, "forests", fMost);
    return strCut;
}

bool Game_Vazuvav::m_fn_bBoundOptions()
{
    const App_SMachineFigures oMachine = g_bUseXml ? App_SMachineFigures() : m_fn_oGetMachineFigures();
    std::string strTaken;
    for (const SOptionRange& roRange : g_aoOptionRanges)
    {
        float fMost = roRange.m_fMost;
        if (roRange.m_iId == eOption_Width && oMachine.m_iDesktopWidth > 0)
            fMost = std::max(roRange.m_fLeast, static_cast<float>(oMachine.m_iDesktopWidth));
        else if (roRange.m_iId == eOption_Height && oMachine.m_iDesktopHeight > 0)
            fMost = std::max(roRange.m_fLeast, static_cast<float>(oMachine.m_iDesktopHeight));
        const float fValue = m_fn_fGetOption(roRange.m_iId);
        // A value that is no number at all is taken as the least.
        const float fBound = std::isnan(fValue) ? roRange.m_fLeast : std::clamp(fValue, roRange.m_fLeast, fMost);
        if (fBound == fValue)
            continue;
        m_fn_vSetOption(roRange.m_iId, fBound);
        strTaken += Basic_fnFormat("%s%s %g taken as %g", strTaken.empty() ? "" : ", ", roRange.m_szName,
                                   static_cast<double>(fValue), static_cast<double>(fBound));
    }
    if (strTaken.empty())
        return false;
    VZ_REPORT("options within their range", ("options out of range: " + strTaken + " (written back)").c_str());
    return true;
}

void Game_Vazuvav::m_fn_vApplyVolumes()
{
    Sound_Multi_API* poSound = m_oServices.m_poSound;
    if (poSound == nullptr || !fnHasTable(m_oServices.m_poLocalDatabase, GAM_option))
        return;
    // The options hold percents.
    const float fMusic = m_fn_fGetOption(eOption_VolumeMusic) * 0.01f;
    poSound->SetSoundVolume(m_fn_fGetOption(eOption_VolumeFx) * 0.01f);
    poSound->SetTalkVolume(m_fn_fGetOption(eOption_VolumeComment) * 0.01f);
    poSound->SetMusicVolume(fMusic);
    poSound->SetMusicPlayerVolume(fMusic);
}

// ---- The mirror -----------------------------------------------------------------------------

void Game_Vazuvav::m_fn_vReadGraphicConfig(bool _bReadXml)
{
    m_fn_vAutodetectOptions(_bReadXml);
    m_fn_vMirrorGraphicConfig();
}

void Game_Vazuvav::m_fn_vMirrorGraphicConfig()
{
    if (!fnHasTable(m_oServices.m_poLocalDatabase, GAM_option))
        return;
    const auto fnInt = [this](int _iId) { return static_cast<int>(m_fn_fGetOption(_iId)); };
    // Only the attributes the file has are written again: the installed file has them all.
    const auto fnRewrite = [](TiXmlElement _oElement, const char* _szName, const std::string& _strValue) {
        if (_oElement.Attribute(_szName) != nullptr)
            _oElement.SetAttribute(_szName, _strValue.c_str());
    };
    TiXmlDocument oGraphic;
    if (fnLoadConfig(oGraphic, eConfig_Graphic))
    {
        const TiXmlElement oRoot = oGraphic.RootElement();
        fnRewrite(oRoot.FirstChildElement("shadows"), "enabled", std::to_string(fnInt(eOption_Shadows)));
        fnRewrite(oRoot.FirstChildElement("postprocessing"), "enabled", std::to_string(fnInt(eOption_PostProcessing)));
        fnRewrite(oRoot.FirstChildElement("postprocessing"), "glow", std::to_string(fnInt(eOption_Glow)));
        const TiXmlElement oContext = oRoot.FirstChildElement("context");
        fnRewrite(oContext, "fullscreen", std::to_string(fnInt(eOption_Fullscreen)));
        fnRewrite(oContext, "width", std::to_string(fnInt(eOption_Width)));
        fnRewrite(oContext, "height", std::to_string(fnInt(eOption_Height)));
        fnRewrite(oContext, "bitdepth", std::to_string(fnInt(eOption_Bits)));
        fnRewrite(oContext, "multisamples", std::to_string(fnInt(eOption_Antialiasing)));
        const TiXmlElement oShaders = oRoot.FirstChildElement("shadermodel");
        fnRewrite(oShaders, "vsprofile", fnShaderProfile("vs_", m_fn_fGetOption(eOption_VertexShader)));
        fnRewrite(oShaders, "psprofile", fnShaderProfile("ps_", m_fn_fGetOption(eOption_PixelShader)));
        fnRewrite(oShaders, "gf5usesps14", m_fn_bHasRenderer() ? "0" : "1");
        VZ_CHECK(oGraphic.SaveFile(), "the graphic configuration could not be saved");
    }
    TiXmlDocument oStageBuilder;
    if (fnLoadConfig(oStageBuilder, eConfig_StageBuilder))
    {
        TiXmlElement oGenerate = oStageBuilder.RootElement().FirstChildElement("generate");
        if (oGenerate)
        {
            for (const SStageAttribute& roAttribute : g_aoStageAttributes)
                oGenerate.SetAttribute(roAttribute.m_szName, fnInt(roAttribute.m_iOption));
            VZ_CHECK(oStageBuilder.SaveFile(), "the stage builder's settings could not be saved");
        }
    }
}
