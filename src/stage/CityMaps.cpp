// The city-map files of each city kind.
#include "stage/CityMaps.h"

#include "core/file/FileIterator.h"
#include "stage/StageBuilder.h"

namespace {

// Turns a city kind into its folder name and lists the XML files found there. The name becomes
// part of the path, so a table entry and its folder must match.
const char* const g_aszCityKindNames[] = {nullptr, "Locality", "Village", "Small", "Medium", "Large"};
constexpr int g_iNumCityKinds = 6;

} // namespace

const char* Stage_fnGetCityKindName(int _iCityKind)
{
    // The range is tested before the table is read; kind 0 passes it and gets the null entry.
    return _iCityKind >= 0 && _iCityKind < g_iNumCityKinds ? g_aszCityKindNames[_iCityKind] : nullptr;
}

std::vector<std::string> Stage_fnGetCityMaps(int _iCityKind)
{
    std::vector<std::string> vecFiles;
    const char* szKind = Stage_fnGetCityKindName(_iCityKind);
    if (szKind == nullptr)
        return vecFiles;
    const FileIterator oFiles((StageBuilder_GetDataPath() + "Blocs/CityMap/" + szKind + "/*.xml").c_str(), FileIterator_eKind_Files);
    for (int i = 0; i < oFiles.m_fn_iGetNumFile(); ++i)
        vecFiles.emplace_back(oFiles.m_fn_szGetFile(i));
    return vecFiles;
}
