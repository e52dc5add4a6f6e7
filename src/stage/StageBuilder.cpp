// The stage builder's process-wide settings.
#include "stage/StageBuilder.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/File.h"
#include "core/xml/XmlDocument.h"
#include "platform/FileSystem.h"
#include "stage/IsolatedBuilding.h"
#include "stage/StageServices.h"

#include <clocale>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace {

// The attributes of the options file, by option index (null: not in the file).
const char* const g_aszGenerateAttributes[StageBuilder_eNumGenerateOptions] = {
    nullptr, "landscape", "border", "city", "sky", nullptr, "forests", "isolated", "audience", "clouds",
};
// The position of a name is its option index, so the list must keep the order of
// StageBuilder_EDebug: "skylight" stands at 13 because StageBuilder_eDebug_Skylight is 13. A name
// missing in the middle would shift every later option by one.
const char* const g_aszDebugAttributes[StageBuilder_eNumDebugOptions] = {
    nullptr,         "save_as_nif",       "wireframe",    "no_cloning",   "save_xml",      "no_preload",
    "no_optimize",   nullptr,             "no_cache",     "no_random_weather", "debug_sprint", "debug_review",
    "debug_podium",  "skylight",          "debug_audience", "debug_cloud", "debug_grass",   "debug_boolean",
};

struct SSettings
{
    // Stays empty until StageBuilder_SetOptionsFile is called, so that call has to come before
    // StageBuilder_ReadOptions.
    std::string m_strOptionsFile;
    int m_aiGenerate[StageBuilder_eNumGenerateOptions] = {};
    int m_aiDebug[StageBuilder_eNumDebugOptions] = {};
    std::string m_strForcedWeather;
    std::string m_strDataPath;
    bool m_bBatchLog = false;
    std::string m_strCacheKey = "InvalidKey";
    // Keyed by the name as the caller gave it, without the data path: a texture loaded before the
    // data path changes goes on being served under its name afterwards.
    std::map<std::string, Scene_TPointer<Scene_CSourceTexture>> m_mapTextures;
    Scene_TPointer<Scene_CTexturePalette> m_spPalette;
};

SSettings& fnSettings()
{
    // Never destroyed: stage objects may set the cache key until the very end.
    static SSettings* const s_poSettings = new SSettings();
    return *s_poSettings;
}

// N is deduced from the array, so the bound follows each enum's count: index 10 is refused for the
// generate options but valid among the 18 debug options. The pointer leads straight into the
// settings, for reading and writing alike.
template <std::size_t N>
int* fnOption(int (&_aiOptions)[N], int _iIndex, const char* _szArray)
{
    if (!VZ_CHECK(_iIndex >= 0 && static_cast<std::size_t>(_iIndex) < N, Basic_fnFormat("%s option %d", _szArray, _iIndex)))
        return nullptr;
    return &_aiOptions[_iIndex];
}

// Every attribute of the table the element has: its integer as atoi reads it (0 for a text
// that is no number); the others keep their values.
template <std::size_t N>
void fnReadOptions(const TiXmlElement& _roElement, const char* const (&_aszAttributes)[N], int (&_aiOptions)[N])
{
    // The first call only asks whether the attribute is there and the second stores its number.
    // With two `generate` elements, the second giving only "city", the "sky" of the first
    // therefore survives.
    for (std::size_t i = 0; i < N; ++i)
        if (_aszAttributes[i] != nullptr && _roElement.Attribute(_aszAttributes[i]) != nullptr)
            _roElement.Attribute(_aszAttributes[i], &_aiOptions[i]);
}

// The isolated-building folders whose buildings lean with the ground, read on first use.
std::unique_ptr<std::set<std::string>>& fnNotVerticalFolders()
{
    // The outer pointer lives until the process ends, while the inner one can be emptied and
    // filled again. A null inner pointer means not read yet; an empty set means read, with nothing
    // listed.
    static std::unique_ptr<std::set<std::string>>* const s_ppoFolders = new std::unique_ptr<std::set<std::string>>();
    return *s_ppoFolders;
}

} // namespace

// A folder is vertical unless the list names it, so an unknown folder counts as vertical. Names
// must match exactly, upper and lower case included. Only the first call touches the disk; later
// ones just look in the set until StageBuilder_ReleaseIsolatedConfig.
bool StageBuilder_IsVerticalBuilding(const std::string& _strFolder)
{
    // Must be a reference: the set made below has to land in the static pointer, or each call
    // would read the file again.
    std::unique_ptr<std::set<std::string>>& rpoFolders = fnNotVerticalFolders();
    if (rpoFolders == nullptr)
    {
        // Made once even when the file is missing or unreadable: such a list lists nothing.
        rpoFolders = std::make_unique<std::set<std::string>>();
        // The data path counts as it is at this first call, so it has to be set before. A later
        // change has no effect on the list until it is released.
        const std::string strFile = Plat_fnResolvePath(StageBuilder_GetDataPath() + "Blocs/IsolatedBuildings/IsolatedConfig.xml");
        std::error_code oError;
        // With the error code argument a failing query throws nothing and counts as a missing
        // file, which is passed over without a report.
        if (std::filesystem::exists(strFile, oError))
        {
            // Read with the program's own numbers, whatever the user's locale.
            const char* szLocale = std::setlocale(LC_NUMERIC, nullptr);
            // Copied because the text setlocale returns may be overwritten by the next setlocale
            // call, the one just below.
            const std::string strLocale = szLocale != nullptr ? szLocale : "C";
            std::setlocale(LC_NUMERIC, "C");
            TiXmlDocument oConfig;
            if (oConfig.LoadFile(strFile.c_str()) && oConfig.RootElement())
            {
                // The folder names are the tag names of the children, not their text or
                // attributes. Several `not_vertical` lists add up, and a folder named twice is
                // kept once.
                for (TiXmlElement oList = oConfig.RootElement().FirstChildElement("not_vertical"); oList;
                     oList = oList.NextSiblingElement("not_vertical"))
                    for (TiXmlElement oFolder = oList.FirstChildElement(); oFolder; oFolder = oFolder.NextSiblingElement())
                        rpoFolders->insert(oFolder.Value());
            }
            else
                VZ_REPORT("bLoaded", Basic_fnFormat("Unable to read %s", strFile.c_str()));
            // Reached after a good and a failed load alike. The locale belongs to the whole
            // process, so leaving it at "C" would change number formatting elsewhere.
            std::setlocale(LC_NUMERIC, strLocale.c_str());
        }
    }
    return rpoFolders->count(_strFolder) == 0;
}

// Back to null rather than to an empty set, so the next query reads the file again.
void StageBuilder_ReleaseIsolatedConfig() { fnNotVerticalFolders().reset(); }

// Only remembers the path; nothing is read before StageBuilder_ReadOptions.
void StageBuilder_SetOptionsFile(const std::string& _strPath) { fnSettings().m_strOptionsFile = _strPath; }

std::string StageBuilder_GetOptionsFile() { return fnSettings().m_strOptionsFile; }

std::string StageBuilder_GetOptionsFileBelow(const std::string& _strRoot) { return _strRoot + "/Config/StageBuilder.xml"; }

// Values given through the setters last only until the next call, debug option 7 excepted.
bool StageBuilder_ReadOptions()
{
    SSettings& roSettings = fnSettings();
    // Saved first because the fill below clears the whole array. The file cannot bring the value
    // back, since its entry in the attribute table is null.
    const int iKept = roSettings.m_aiDebug[StageBuilder_eDebug_KeptByTheBuild];
    std::fill(std::begin(roSettings.m_aiGenerate), std::end(roSettings.m_aiGenerate), 0);
    std::fill(std::begin(roSettings.m_aiDebug), std::end(roSettings.m_aiDebug), 0);
    roSettings.m_aiDebug[StageBuilder_eDebug_KeptByTheBuild] = iKept;

    // A missing or broken file switches every optional part off, silently.
    TiXmlDocument oOptions;
    const bool bLoaded = oOptions.LoadFile(roSettings.m_strOptionsFile.c_str());
    if (bLoaded)
    {
        // Later elements overwrite what earlier ones set.
        for (TiXmlElement oElement = oOptions.RootElement().FirstChildElement(); oElement; oElement = oElement.NextSiblingElement())
        {
            // Names are compared exactly; an element that is neither of the two is skipped without
            // a report.
            const std::string strName = oElement.Value();
            if (strName == "generate")
                fnReadOptions(oElement, g_aszGenerateAttributes, roSettings.m_aiGenerate);
            else if (strName == "debug")
            {
                fnReadOptions(oElement, g_aszDebugAttributes, roSettings.m_aiDebug);
                // Read apart because it is text and the table handles integers only. An attribute
                // that is present but empty replaces the kept weather by an empty one.
                if (const char* szWeather = oElement.Attribute("weather"))
                    roSettings.m_strForcedWeather = szWeather;
            }
        }
    }
    // Set after the file so that a "no_preload" of 0 there cannot win, and outside the branch so
    // that it also holds when the load failed.
    roSettings.m_aiDebug[StageBuilder_eDebug_NoPreload] = 1;
    // A scene saved to a file carries no spectators.
    if (roSettings.m_aiDebug[StageBuilder_eDebug_SaveAsNif] != 0)
        roSettings.m_aiGenerate[StageBuilder_eGenerate_Audience] = 0;
    return bLoaded;
}

int StageBuilder_GetGenerateOption(int _iIndex)
{
    const int* piOption = fnOption(fnSettings().m_aiGenerate, _iIndex, "generate");
    return piOption != nullptr ? *piOption : 0;
}

// The value is stored as given, without clamping, even for the audience density.
void StageBuilder_SetGenerateOption(int _iIndex, int _iValue)
{
    if (int* piOption = fnOption(fnSettings().m_aiGenerate, _iIndex, "generate"))
        *piOption = _iValue;
}

int StageBuilder_GetDebugOption(int _iIndex)
{
    const int* piOption = fnOption(fnSettings().m_aiDebug, _iIndex, "debug");
    return piOption != nullptr ? *piOption : 0;
}

// Setting StageBuilder_eDebug_NoPreload to 0 here holds only until the next
// StageBuilder_ReadOptions, which puts it back to 1.
void StageBuilder_SetDebugOption(int _iIndex, int _iValue)
{
    if (int* piOption = fnOption(fnSettings().m_aiDebug, _iIndex, "debug"))
        *piOption = _iValue;
}

// A reference into the settings: its text can change with the next StageBuilder_ReadOptions, so
// copy it to keep it.
const std::string& StageBuilder_GetForcedWeather() { return fnSettings().m_strForcedWeather; }

// Callers append relative names directly, hence the closing slash: "D:\Data" is stored as
// "D:/Data/", and the log then becomes "D:/Data/batch.log".
void StageBuilder_SetDataPath(const std::string& _strPath)
{
    std::string strPath = _strPath;
    for (char& c : strPath)
        if (c == '\\')
            c = '/';
    // An empty path is the current folder, never the root of the file system.
    if (!strPath.empty() && strPath.back() != '/')
        strPath += '/';
    fnSettings().m_strDataPath = strPath;
}

std::string StageBuilder_GetDataPath() { return fnSettings().m_strDataPath; }

void StageBuilder_SetBatchLog(bool _bOn) { fnSettings().m_bBatchLog = _bOn; }

bool StageBuilder_IsBatchLog() { return fnSettings().m_bBatchLog; }

// The file is opened and closed for each line, so it is not held between calls. A failure to open
// drops the line without telling the caller.
void StageBuilder_BatchLog(const char* _szText)
{
    // The null test also protects the string built below, which must not be made from a null
    // pointer.
    if (!fnSettings().m_bBatchLog || _szText == nullptr)
        return;
    C_File oFile(nullptr);
    if (oFile.m_fn_eOpen((fnSettings().m_strDataPath + "batch.log").c_str(), C_File_eMode_WRITE_APPEND_TEXT) != C_File_eError_OK)
        return;
    const std::string strLine = std::string(_szText) + "\n";
    // The size counts the line end but not the terminating zero, which must stay out of a text
    // file.
    oFile.m_fn_iWrite(strLine.data(), 1, static_cast<int>(strLine.size()));
    oFile.m_fn_eClose();
}

const std::string& StageBuilder_GetCacheKey() { return fnSettings().m_strCacheKey; }

void StageBuilder_SetCacheKey(const std::string& _strKey) { fnSettings().m_strCacheKey = _strKey; }

// One bit per part on top of 64, then the audience density, then the shader versions. City and
// landscape on with density 3 give 64 + 32 + 4 = 100, so "1003"; with both shader versions at
// 0x0300 the key is "10033030". Sky and clouds do not enter it.
std::string StageBuilder_BuildCacheKey()
{
    // Folded to 0 or 1 because the file may hold any integer: a border of 2 would otherwise add 16
    // and pass for the forests.
    auto fnOn = [](int _iIndex) { return StageBuilder_GetGenerateOption(_iIndex) != 0 ? 1 : 0; };
    const int n = 64 + 32 * fnOn(StageBuilder_eGenerate_City) + 16 * fnOn(StageBuilder_eGenerate_Forests) +
                  8 * fnOn(StageBuilder_eGenerate_Border) + 4 * fnOn(StageBuilder_eGenerate_Landscape) +
                  2 * fnOn(StageBuilder_eGenerate_Isolated);
    std::string strKey = std::to_string(n) + std::to_string(StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Audience));
    const StageRenderHooks& roHooks = StageRenderHooks_fnGet();
    if (roHooks.HasShaderLibrary())
        // Major and minor of the pixel shader, then of the vertex shader: the high and low byte.
        for (const unsigned uiVersion : {roHooks.GetPixelShaderVersion(), roHooks.GetVertexShaderVersion()})
            strKey += std::to_string((uiVersion >> 8) & 0xFFu) + std::to_string(uiVersion & 0xFFu);
    // Stays current until a newly constructed stage object resets the key to "Invalid", so build
    // it after making the stage.
    fnSettings().m_strCacheKey = strKey;
    return strKey;
}

void StageBuilder_SetTexturePalette(Scene_CTexturePalette* _poPalette) { fnSettings().m_spPalette = _poPalette; }

Scene_CTexturePalette* StageBuilder_GetTexturePalette() { return fnSettings().m_spPalette.get(); }

Scene_TPointer<Scene_CSourceTexture> StageBuilder_LoadTexture(const std::string& _strFile)
{
    if (Scene_CTexturePalette* poPalette = fnSettings().m_spPalette.get())
        return poPalette->GetTexture(_strFile, fnSettings().m_strDataPath);
    // The lookup inserts an empty pointer for a new name, and the reference lets the line below
    // fill that very entry.
    Scene_TPointer<Scene_CSourceTexture>& rspTexture = fnSettings().m_mapTextures[_strFile];
    if (!rspTexture)
        rspTexture = new Scene_CSourceTexture(fnSettings().m_strDataPath + _strFile);
    return rspTexture;
}

// Both counts are added because textures loaded before a palette was set stay in the map.
int StageBuilder_GetNumCachedTextures()
{
    const Scene_CTexturePalette* poPalette = fnSettings().m_spPalette.get();
    return static_cast<int>(fnSettings().m_mapTextures.size()) + (poPalette != nullptr ? poPalette->GetTextureCount() : 0);
}

// Lets go of caches only: options, paths, the batch-log switch and the cache key keep their
// values.
void StageBuilder_Release()
{
    fnSettings().m_mapTextures.clear();
    fnSettings().m_spPalette = nullptr;
    StageRenderHooks_fnGet().ReleaseCache();
    StageBuilder_ReleaseIsolatedConfig();
    // The audience is reached through a hook that may be unset, hence the test.
    if (StageAudienceHooks_fnGet().m_pfnRelease != nullptr)
        StageAudienceHooks_fnGet().m_pfnRelease();
}

// StageBuilder_Release does not call this itself, so shutdown needs both calls.
void StageBuilder_ReleaseBorderRandom() { RoadBorderBuilder_fnDeleteRandom(); }

CMutex& StageBuilder_GetCriticalSection()
{
    // Made at the first call, which the language guards against concurrent callers. Unlike the
    // settings it is destroyed at exit.
    static CMutex s_oSection;
    return s_oSection;
}

// The format must take exactly two integers, in that order: "%d/%d" with 3 and 21 gives "3/21".
std::string FormatStdString(const char* _szFormat, int _iFirst, int _iSecond)
{
    return Basic_fnFormat(_szFormat, _iFirst, _iSecond);
}
