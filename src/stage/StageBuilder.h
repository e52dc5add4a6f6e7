// The stage builder's process-wide settings: the generate and debug options read from the
// options file, the data root path, the batch-log switch, the key naming built parts in the
// hard-drive cache, the shared texture cache, and the release of all it holds at shutdown.
#pragma once

#include "core/signal/Mutex.h"
#include "scene/Node.h"
#include "scene/TexturePalette.h"

#include <string>

// The generate options (indices 0 and 5 carry nothing). A value other than 0 switches the
// part on.
enum StageBuilder_EGenerate
{
    StageBuilder_eGenerate_Landscape = 1,
    StageBuilder_eGenerate_Border = 2,
    StageBuilder_eGenerate_City = 3,
    StageBuilder_eGenerate_Sky = 4,
    StageBuilder_eGenerate_Forests = 6,
    StageBuilder_eGenerate_Isolated = 7,
    StageBuilder_eGenerate_Audience = 8, // density 0 to 5
    StageBuilder_eGenerate_Clouds = 9,
    StageBuilder_eNumGenerateOptions = 10,
};

// The debug options (index 0 carries nothing; 7 is not in the file and survives every reread).
enum StageBuilder_EDebug
{
    StageBuilder_eDebug_SaveAsNif = 1,
    StageBuilder_eDebug_Wireframe = 2,
    StageBuilder_eDebug_NoCloning = 3,
    StageBuilder_eDebug_SaveXml = 4,
    StageBuilder_eDebug_NoPreload = 5,
    StageBuilder_eDebug_NoOptimize = 6,
    StageBuilder_eDebug_KeptByTheBuild = 7,
    StageBuilder_eDebug_NoCache = 8,
    StageBuilder_eDebug_NoRandomWeather = 9,
    StageBuilder_eDebug_DebugSprint = 10,
    StageBuilder_eDebug_DebugReview = 11,
    StageBuilder_eDebug_DebugPodium = 12,
    StageBuilder_eDebug_Skylight = 13,
    StageBuilder_eDebug_DebugAudience = 14,
    StageBuilder_eDebug_DebugCloud = 15,
    StageBuilder_eDebug_DebugGrass = 16,
    StageBuilder_eDebug_DebugBoolean = 17,
    StageBuilder_eNumDebugOptions = 18,
};

// The options file: the game's root folder followed by "/Config/StageBuilder.xml".
void StageBuilder_SetOptionsFile(const std::string& _strPath);
std::string StageBuilder_GetOptionsFile();
std::string StageBuilder_GetOptionsFileBelow(const std::string& _strRoot);
// Reads the options file, again at every stage build: both arrays cleared (debug option 7 kept),
// then the `generate` and `debug` elements in file order, each attribute present overwriting its
// option (as atoi reads it), the `weather` text replaced only by a file that gives one; at last
// `no_preload` forced to 1 and the audience turned off when `save_as_nif` is set. A file that
// does not load leaves every option 0 but `no_preload`, without a message; false then.
bool StageBuilder_ReadOptions();

// Plain access; an index outside the array is reported (0 read, nothing written).
int StageBuilder_GetGenerateOption(int _iIndex);
void StageBuilder_SetGenerateOption(int _iIndex, int _iValue);
int StageBuilder_GetDebugOption(int _iIndex);
void StageBuilder_SetDebugOption(int _iIndex, int _iValue);
// The `weather` of the `debug` element: for `no_random_weather` and stages without weather.
const std::string& StageBuilder_GetForcedWeather();

// The folder below which the stage builder finds its data, always ending with '/' (empty for
// the current folder).
void StageBuilder_SetDataPath(const std::string& _strPath);
std::string StageBuilder_GetDataPath();

void StageBuilder_SetBatchLog(bool _bOn);
bool StageBuilder_IsBatchLog();
// Appends the text and a line end to "batch.log" below the data path while the switch is on.
void StageBuilder_BatchLog(const char* _szText);

// The cache key: "InvalidKey" at program start, "Invalid" whenever a stage object is made.
const std::string& StageBuilder_GetCacheKey();
void StageBuilder_SetCacheKey(const std::string& _strKey);
// Builds the key from the generate options and the renderer's shader versions, stores it as
// the current key and returns it.
std::string StageBuilder_BuildCacheKey();

// The texture palette every scene stream of the stage builder shares (set once at start by the
// bloc library's resources; null before). Setting one releases the one held.
void StageBuilder_SetTexturePalette(Scene_CTexturePalette* _poPalette);
Scene_CTexturePalette* StageBuilder_GetTexturePalette();

// The texture of that file below the data path, read once and then shared: from the shared
// palette (registered there under that name) when there is one, else from a cache of its own.
Scene_TPointer<Scene_CSourceTexture> StageBuilder_LoadTexture(const std::string& _strFile);
int StageBuilder_GetNumCachedTextures();

// At shutdown: the texture cache, the hard-drive cache, the list of leaning buildings and the
// spectators' animation sets go, and the animation sets' shared geometry is released.
void StageBuilder_Release();
// The program-wide stage-build critical section: held around each progress report of the
// build and around engine work of the builders, so that a progress display running elsewhere
// sees consistent values.
CMutex& StageBuilder_GetCriticalSection();

// The road-border builder's random generator (made by RoadBorderBuilder_InitRandom).
void StageBuilder_ReleaseBorderRandom();

// A text formatted with two integers.
std::string FormatStdString(const char* _szFormat, int _iFirst, int _iSecond);
