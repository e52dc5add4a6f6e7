#include "world/roads/RoadBlocLibrary.h"

#include "world/scenery/BlocManager.h"

Scene_TPointer<Scene_CNode> RoadBlocLibrary_CManager::GetPaveBloc(int _iRoadType, bool _bPavement)
{
    return m_roManager.GetPaveBloc(_iRoadType, _bPavement);
}

Scene_CNode* RoadBlocLibrary_CManager::ChooseBuilding(const Scene_CNode* _poAvoid, int _iTownSize, int _iLargestSize,
                                                      float _fSlope)
{
    return m_roManager.ChooseBuilding(_poAvoid, _iTownSize, _iLargestSize, _fSlope);
}

Scene_CNode* RoadBlocLibrary_CManager::GetStreetBloc(int _iTownKind, int _iVariant)
{
    return m_roManager.GetStreetBloc(_iTownKind, _iVariant);
}
