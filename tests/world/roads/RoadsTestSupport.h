// Test support of the section scenes: small test blocs (road modules, cobbles, village and town
// buildings, street pieces) in a library of the test's own; the sections and reports are the
// section geometry's (stage/route/RouteTestSupport.h).
#pragma once

#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/TriShape.h"
#include "scene/ValueExtraData.h"
#include "stage/StageBuilder.h"
#include "stage/route/RouteTestSupport.h"
#include "world/roads/RoadBlocLibrary.h"
#include "world/scenery/BlocManager.h"

#include <array>
#include <map>
#include <string>
#include <vector>

// A flat rectangle x in [_fX0, _fX1], y in [_fY0, _fY1] cut into _iRows strips along y, in the
// colour given.
inline Scene_CTriShape* fnPlate(const std::string& _strName, float _fX0, float _fX1, float _fY0, float _fY1, int _iRows,
                                const Scene_CColor& _roColor = {0.3f, 0.3f, 0.3f, 1.0f}, float _fZ = 0.0f)
{
    std::vector<Scene_CPoint3> vecPositions;
    std::vector<std::array<std::uint16_t, 3>> vecTriangles;
    for (int i = 0; i <= _iRows; ++i)
    {
        const float y = _fY0 + (_fY1 - _fY0) * static_cast<float>(i) / static_cast<float>(_iRows);
        vecPositions.push_back({_fX0, y, _fZ});
        vecPositions.push_back({_fX1, y, _fZ});
        if (i > 0)
        {
            const auto v = static_cast<std::uint16_t>(2 * i);
            vecTriangles.push_back({static_cast<std::uint16_t>(v - 2), static_cast<std::uint16_t>(v - 1), v});
            vecTriangles.push_back({v, static_cast<std::uint16_t>(v - 1), static_cast<std::uint16_t>(v + 1)});
        }
    }
    const std::size_t uiCount = vecPositions.size();
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices(std::move(vecPositions), std::vector<Scene_CPoint3>(uiCount, {0.0f, 0.0f, 1.0f}),
                        std::vector<Scene_CColor>(uiCount, _roColor));
    poData->SetTriangles(vecTriangles);
    auto* poShape = new Scene_CTriShape(poData);
    poShape->SetName(_strName);
    return poShape;
}

// A node of that name holding one plate named after it.
inline Scene_CNode* fnPlateBloc(const std::string& _strName, float _fWidth, float _fLength, int _iRows,
                                const Scene_CColor& _roColor = {0.3f, 0.3f, 0.3f, 1.0f})
{
    auto* poNode = new Scene_CNode();
    poNode->SetName(_strName);
    poNode->AttachChild(fnPlate(_strName + "_shape", -_fWidth * 0.5f, _fWidth * 0.5f, -_fLength * 0.5f, _fLength * 0.5f, _iRows, _roColor));
    return poNode;
}

// A road-type bloc: "loop" (2 strips) and "loop_High" (8 strips) of a 9-wide, 40-long road.
inline Scene_TPointer<Scene_CNode> fnRoadBloc(const std::string& _strName, float _fWidth, bool _bCityVariant,
                                              const Scene_CColor& _roColor = {0.3f, 0.3f, 0.3f, 1.0f})
{
    Scene_TPointer<Scene_CNode> spBloc = new Scene_CNode();
    spBloc->SetName(_strName);
    spBloc->AttachChild(fnPlateBloc("loop", _fWidth, 40.0f, 2, _roColor));
    spBloc->AttachChild(fnPlateBloc("loop_High", _fWidth, 40.0f, 8, _roColor));
    if (_bCityVariant)
        spBloc->AttachChild(fnPlateBloc("loop_city", _fWidth, 40.0f, 4, _roColor));
    return spBloc;
}

// A building bloc: a box-less footprint plate behind its frontage, with its extra data.
inline Scene_TPointer<Scene_CNode> fnBuilding(const std::string& _strName, float _fWidth, int _iSize)
{
    Scene_TPointer<Scene_CNode> spBloc = new Scene_CNode();
    spBloc->SetName(_strName);
    spBloc->AttachChild(fnPlate(_strName + "_shape", -10.0f, 0.0f, -_fWidth * 0.5f, _fWidth * 0.5f, 1));
    if (_fWidth > 0.0f)
        spBloc->AddExtraData(new Scene_CFloatExtraData("width", _fWidth));
    if (_iSize != 0)
        spBloc->AddExtraData(new Scene_CIntegerExtraData("building size", _iSize));
    return spBloc;
}

// A library of test blocs; the chooser hands out its buildings in turn, avoiding the previous
// one, and keeps the size limits it was asked for.
class TestBlocLibrary : public RoadBlocLibrary
{
public:
    Scene_TPointer<Scene_CNode> GetPaveBloc(int _iRoadType, bool _bPavement) override
    {
        if (_bPavement)
            return m_spPave;
        const auto oIt = m_mapRoads.find(_iRoadType);
        return oIt != m_mapRoads.end() ? oIt->second : nullptr;
    }
    Scene_CNode* ChooseBuilding(const Scene_CNode* _poAvoid, int /*_iTownSize*/, int _iLargestSize, float /*_fSlope*/) override
    {
        m_vecLimits.push_back(_iLargestSize);
        if (m_vecBuildings.empty())
            return nullptr;
        Scene_CNode* poBuilding = m_vecBuildings[m_uiNext++ % m_vecBuildings.size()].get();
        if (poBuilding == _poAvoid && m_vecBuildings.size() > 1)
            poBuilding = m_vecBuildings[m_uiNext++ % m_vecBuildings.size()].get();
        return poBuilding;
    }
    Scene_CNode* GetStreetBloc(int /*_iTownKind*/, int _iVariant) override
    {
        return _iVariant >= 0 && _iVariant < 3 ? m_aspStreets[static_cast<std::size_t>(_iVariant)].get() : nullptr;
    }
    Scene_CNode* GetRoadBloc(const std::string& _strName, int /*_iRoadType*/) override
    {
        const auto oIt = m_mapBanners.find(_strName);
        return oIt != m_mapBanners.end() ? oIt->second.get() : nullptr;
    }
    bool IsDefaultBloc(const std::string& _strName) override { return m_mapBanners.count(_strName) != 0; }

    std::map<int, Scene_TPointer<Scene_CNode>> m_mapRoads;
    Scene_TPointer<Scene_CNode> m_spPave;
    std::vector<Scene_TPointer<Scene_CNode>> m_vecBuildings;
    std::array<Scene_TPointer<Scene_CNode>, 3> m_aspStreets;
    std::map<std::string, Scene_TPointer<Scene_CNode>> m_mapBanners;
    std::vector<int> m_vecLimits;
    std::size_t m_uiNext = 0;
};

// Turns the `city` option on for the life of the scope, and forgets the town variants made.
class CityOption
{
public:
    explicit CityOption(int _iValue = 1) { StageBuilder_SetGenerateOption(StageBuilder_eGenerate_City, _iValue); }
    ~CityOption()
    {
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_City, 0);
        CBlocManager::GetCreatedBlocs().clear();
    }
};

// An orthographic camera 100 above the point, looking straight down (north up) over a square
// of that half width.
inline Scene_TPointer<Scene_CCamera> fnTopCamera(float _fX, float _fY, float _fHalfWidth)
{
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    Scene_CFrustum oFrustum;
    oFrustum.m_fLeft = oFrustum.m_fBottom = -_fHalfWidth;
    oFrustum.m_fRight = oFrustum.m_fTop = _fHalfWidth;
    oFrustum.m_fNear = 1.0f;
    oFrustum.m_fFar = 300.0f;
    oFrustum.m_bOrtho = true;
    spCamera->SetViewFrustum(oFrustum);
    spCamera->SetTranslate({_fX, _fY, 100.0f});
    spCamera->Update();
    spCamera->LookAtWorldPoint({_fX, _fY, 0.0f}, {0.0f, 1.0f, 0.0f});
    return spCamera;
}
