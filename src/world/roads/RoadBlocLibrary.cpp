/*
 * Passes the section builders' requests on to the bloc manager, which is held by reference and has
 * to outlive this object. Answers come back unchanged. Only banners get a check of their own: the
 * name is looked up here before the manager is asked.
 */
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

Scene_CNode* RoadBlocLibrary_CManager::GetRoadBloc(const std::string& _strName, int _iRoadType)
{
    // The check ignores the road type, so a known name can still go on to a manager lookup for a
    // type without a banner.
    return IsDefaultBloc(_strName) ? m_roManager.GetRoadBloc(_strName, _iRoadType) : nullptr;
}

bool RoadBlocLibrary_CManager::IsDefaultBloc(const std::string& _strName)
{
    const auto oKind = m_roManager.GetBannerKinds().find(_strName);
    if (oKind == m_roManager.GetBannerKinds().end() || oKind->second.empty())
        return false;
    // A finish gantry is indexed under its prefix and the road type's letter.
    const CBlocManager::BlocIndex& roIndex = m_roManager.GetSprintIndex();
    // In a sorted index, the first key not below the prefix is the only one that needs testing:
    // with keys "aa", "abX" and "b", prefix "ab" lands on "abX". An empty prefix would match any
    // key, hence the refusal above.
    const auto oFirst = roIndex.lower_bound(oKind->second);
    return oFirst != roIndex.end() && oFirst->first.compare(0, oKind->second.size(), oKind->second) == 0;
}

Scene_CNode* RoadBlocLibrary_CManager::ChooseCornerBloc(const std::string& _strName, int _iTownKind)
{
    return m_roManager.ChooseCornerBloc(_strName, _iTownKind);
}

Scene_CNode* RoadBlocLibrary_CManager::GetCornerLodBloc(int _iTownKind, const std::string& _strName)
{
    return m_roManager.GetCornerLodBloc(_iTownKind, _strName);
}

Scene_TPointer<Scene_CNode> RoadBlocLibrary_CManager::GetIntersectionBloc(int _iRoadType1, int _iRoadType2)
{
    return m_roManager.GetIntersectionBloc(_iRoadType1, _iRoadType2);
}
