// The tables the road builders size a section with: widths by road type, the flat transition
// lengths by corner type, the module widths of the town pieces and the sidewalk factors and
// widenings by town kind; the mirrored corner type and the corner-building name suffix.
#pragma once

#include <string>

// Road types 0 to 6: Nationale, Departementale, Locale, Speciale and the three river kinds.
constexpr int RoadTables_iNumRoadTypes = 7;
// Width of the whole road and of its asphalt; an unknown type is reported and reads type 0.
float RoadTables_fnGetRoadWidth(int _iRoadType);
float RoadTables_fnGetSurfaceWidth(int _iRoadType);

// Corner types 0 (none), 1 (45 degrees), 2 (90 degrees), 3 (135 degrees).
constexpr int RoadTables_iNumCornerTypes = 4;
// The flat piece a section keeps at an intersection, for a town (3 and above) or a village
// (1 and 2); an unknown corner type is reported and reads 0.
float RoadTables_fnGetTownTransition(int _iCornerType);
float RoadTables_fnGetVillageTransition(int _iCornerType);

// The module widths of the town pieces by module index 0 to 5 (40, 4, 6, 30, 30, 8); an unknown
// index is reported and reads index 0.
constexpr int RoadTables_iNumModules = 6;
float RoadTables_fnGetModuleWidth(int _iModuleIndex);

// Town kinds 0 (field) to 5 (large city).
constexpr int RoadTables_iNumTownKinds = 6;
// The share of the road width a street bloc takes with a sidewalk (0, 0.4, 0.4, 0.5, 0.5, 0.5).
float RoadTables_fnGetSidewalkFactor(int _iTownKind);

// The corner type seen from the other side of the road: 45 and 135 degrees swap. Another value
// is reported ("not coded") and gives 2.
struct CStageConstant
{
    static constexpr float m_fEpsilon = 0.01f;
    static int fnGetMirroredCornerType(int _iCornerType);
};

// The name suffix of a corner building: "" (0), "_primaire" (1), "_secondaire" (2); another
// value is reported ("not coded") and gives "".
std::string CRoadItem_GetCornerSuffix(int _iKind);
