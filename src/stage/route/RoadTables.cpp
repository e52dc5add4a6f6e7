/*
 * Turns small integer codes into sizes, factors and name suffixes by reading constant arrays. Each
 * function tests its index with VZ_CHECK before reading, so a bad code is reported and answered
 * with a fallback instead of a read past the array. The fallback depends on the function: lookups
 * through fnLookUp give the table's first entry, the transitions 0, the mirrored corner 2 and the
 * suffix an empty string. Nothing here changes state, so the calls need no order.
 */
#include "stage/route/RoadTables.h"

#include "core/basic/Assert.h"

#include <array>
#include <cstddef>

namespace {

// Values are matched to types by position. Raising a count in the header without adding a value
// here still compiles, and the new last entry reads 0.
constexpr std::array<float, RoadTables_iNumRoadTypes> s_afRoadWidth = {9.0f, 7.5f, 6.5f, 5.0f, 60.0f, 24.0f, 8.0f};
constexpr std::array<float, RoadTables_iNumRoadTypes> s_afSurfaceWidth = {7.0f, 5.5f, 4.5f, 3.0f, 3.0f, 3.0f, 3.0f};
constexpr std::array<float, RoadTables_iNumCornerTypes> s_afTownTransition = {0.0f, 15.0f, 12.0f, 6.0f};
constexpr std::array<float, RoadTables_iNumCornerTypes> s_afVillageTransition = {0.0f, 80.0f, 32.0f, 34.0f};
constexpr std::array<float, RoadTables_iNumModules> s_afModuleWidth = {40.0f, 4.0f, 6.0f, 30.0f, 30.0f, 8.0f};
constexpr std::array<float, RoadTables_iNumTownKinds> s_afSidewalkFactor = {0.0f, 0.4f, 0.4f, 0.5f, 0.5f, 0.5f};

// The entry of a table, the first one for an index outside (reported).
template <std::size_t N>
float fnLookUp(const std::array<float, N>& _roTable, int _iIndex, const char* _szMessage)
{
    // The test for a negative index must stand before the cast, which would turn -1 into a huge
    // number. Road type 7 fails the upper bound and gets entry 0, a road 9 wide.
    if (!VZ_CHECK(_iIndex >= 0 && static_cast<std::size_t>(_iIndex) < N, _szMessage))
        return _roTable[0];
    return _roTable[static_cast<std::size_t>(_iIndex)];
}

} // namespace

float RoadTables_fnGetRoadWidth(int _iRoadType) { return fnLookUp(s_afRoadWidth, _iRoadType, "bad road type"); }
float RoadTables_fnGetSurfaceWidth(int _iRoadType) { return fnLookUp(s_afSurfaceWidth, _iRoadType, "bad road type"); }

float RoadTables_fnGetTownTransition(int _iCornerType)
{
    if (!VZ_CHECK(_iCornerType >= 0 && _iCornerType < RoadTables_iNumCornerTypes, "bad corner type"))
        return 0.0f;
    return s_afTownTransition[static_cast<std::size_t>(_iCornerType)];
}

float RoadTables_fnGetVillageTransition(int _iCornerType)
{
    if (!VZ_CHECK(_iCornerType >= 0 && _iCornerType < RoadTables_iNumCornerTypes, "bad corner type"))
        return 0.0f;
    return s_afVillageTransition[static_cast<std::size_t>(_iCornerType)];
}

float RoadTables_fnGetModuleWidth(int _iModuleIndex) { return fnLookUp(s_afModuleWidth, _iModuleIndex, "bad module index"); }
float RoadTables_fnGetSidewalkFactor(int _iTownKind) { return fnLookUp(s_afSidewalkFactor, _iTownKind, "bad town kind"); }

int CStageConstant::fnGetMirroredCornerType(int _iCornerType)
{
    // The table is its own inverse: 1 gives 3 and 3 gives 1, while 0 and 2 stay, so mirroring
    // twice restores the type.
    static constexpr std::array<int, RoadTables_iNumCornerTypes> s_aiMirrored = {0, 3, 2, 1};
    if (!VZ_CHECK(_iCornerType >= 0 && _iCornerType < RoadTables_iNumCornerTypes, "not coded"))
        return 2;
    return s_aiMirrored[static_cast<std::size_t>(_iCornerType)];
}

std::string CRoadItem_GetCornerSuffix(int _iKind)
{
    static const std::array<const char*, 3> s_aszSuffix = {"", "_primaire", "_secondaire"};
    // The literal 3 has to follow the array's size when a suffix is added.
    if (!VZ_CHECK(_iKind >= 0 && _iKind < 3, "not coded"))
        return "";
    return s_aszSuffix[static_cast<std::size_t>(_iKind)];
}
