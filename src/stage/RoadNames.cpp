// The road-marking name of a road, from the word tables.
#include "stage/RoadNames.h"

#include "stage/Road.h"

const char* CRoad::fnGetMarkingName(bool _bTown) const
{
    // Road types 0 (in town or not), 1, 2 and 3; rivers carry no marking.
    const char* const* aszTable = nullptr;
    switch (m_iRoadType)
    {
    case 0: aszTable = _bTown ? g_LateralMarkingNamesN1 : g_LateralMarkingNamesN2; break;
    case 1: aszTable = g_LateralMarkingNamesD; break;
    case 2: aszTable = g_LateralMarkingNamesL; break;
    case 3: aszTable = g_LateralMarkingNamesS; break;
    default: return nullptr;
    }
    // Ids are positive; the absolute value keeps a stray negative one inside the table.
    const int iID = fnGetID();
    return aszTable[(iID < 0 ? -(iID % STAGE_NUM_LATERAL_MARKING_NAMES) : iID % STAGE_NUM_LATERAL_MARKING_NAMES)];
}
