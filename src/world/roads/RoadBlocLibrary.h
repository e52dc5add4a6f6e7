// What the section builders take from the bloc library: the road and cobble blocs, the
// buildings of villages and towns, the street pieces and the sprint and mark banners. CBlocManager answers it in the game;
// tests hand in small libraries of their own.
#pragma once

#include "scene/Node.h"

#include <string>

class CBlocManager;

class RoadBlocLibrary
{
public:
    virtual ~RoadBlocLibrary() = default;
    // The bloc of a road type, or the "Pave" bloc with the pavement flag; null when missing.
    virtual Scene_TPointer<Scene_CNode> GetPaveBloc(int _iRoadType, bool _bPavement) = 0;
    // A building for a town size (0 to 2 villages, 3 to 5 towns) of at most _iLargestSize
    // modules whose slope limit covers _fSlope, another than _poAvoid when possible; null when
    // there is none.
    virtual Scene_CNode* ChooseBuilding(const Scene_CNode* _poAvoid, int _iTownSize, int _iLargestSize, float _fSlope) = 0;
    // The street piece "streeta", "street" or "streetb" (variants 0 to 2) of the village (town
    // kinds 0 to 2) or town list; null when missing.
    virtual Scene_CNode* GetStreetBloc(int _iTownKind, int _iVariant) = 0;
    // The banner of a sprint type or mark ("last_km") for a road type; null when missing.
    virtual Scene_CNode* GetRoadBloc(const std::string& _strName, int _iRoadType) = 0;
    // Whether the library has a banner of that name.
    virtual bool IsDefaultBloc(const std::string& _strName) = 0;
    // A corner bloc under a name ("corner90N_primaire") for a town kind, and its low-detail
    // twin; null when missing.
    virtual Scene_CNode* ChooseCornerBloc(const std::string& /*_strName*/, int /*_iTownKind*/) { return nullptr; }
    virtual Scene_CNode* GetCornerLodBloc(int /*_iTownKind*/, const std::string& /*_strName*/) { return nullptr; }
    // The crossing bloc of two road types, the lower first; null when missing.
    virtual Scene_TPointer<Scene_CNode> GetIntersectionBloc(int /*_iRoadType1*/, int /*_iRoadType2*/) { return nullptr; }
};

// The game's bloc manager seen as a road bloc library.
class RoadBlocLibrary_CManager : public RoadBlocLibrary
{
public:
    explicit RoadBlocLibrary_CManager(CBlocManager& _roManager) : m_roManager(_roManager) {}
    Scene_TPointer<Scene_CNode> GetPaveBloc(int _iRoadType, bool _bPavement) override;
    Scene_CNode* ChooseBuilding(const Scene_CNode* _poAvoid, int _iTownSize, int _iLargestSize, float _fSlope) override;
    Scene_CNode* GetStreetBloc(int _iTownKind, int _iVariant) override;
    Scene_CNode* GetRoadBloc(const std::string& _strName, int _iRoadType) override;
    bool IsDefaultBloc(const std::string& _strName) override;
    Scene_CNode* ChooseCornerBloc(const std::string& _strName, int _iTownKind) override;
    Scene_CNode* GetCornerLodBloc(int _iTownKind, const std::string& _strName) override;
    Scene_TPointer<Scene_CNode> GetIntersectionBloc(int _iRoadType1, int _iRoadType2) override;

private:
    CBlocManager& m_roManager;
};
