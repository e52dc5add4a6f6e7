// Test support of the road border builders: a road section laid from straights and arcs with its
// four splines, objects and their one-triangle models in a hand-made selection, and a builder set
// up on one side of the section as the road build leaves it.
#pragma once

#include "scene/TriShape.h"
#include "stage/Spline.h"
#include "support/LogCapture.h"
#include "world/roadside/RoadBorderBuilder.h"
#include "world/roadside/RoadBorderData.h"
#include "world/testkit/HandSetLandscape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

inline constexpr float s_fBorderTestPi = std::numbers::pi_v<float>;

// A leg of the road: a straight, or an arc of a radius turning left (counter-clockwise) or right.
struct BorderTestLeg
{
    float m_fLength = 0.0f;
    float m_fRadius = 0.0f;
    bool m_bLeft = true;
};

inline std::vector<BorderTestLeg> fnBorderTestStraight(float _fLength)
{
    return {BorderTestLeg{_fLength}};
}

// A section from the origin towards +x through its legs: profile (with heights), centre, left and
// right edges, 7.5 wide (a Departementale).
struct BorderTestRoad
{
    static constexpr float s_fHalfWidth = 3.75f;

    explicit BorderTestRoad(const std::vector<BorderTestLeg>& _vecLegs, const std::function<float(float)>& _rfnHeight = nullptr)
    {
        std::vector<Scene_CPoint3> vecCentre;
        std::vector<Scene_CPoint3> vecProfile;
        std::vector<Scene_CPoint3> vecLeft;
        std::vector<Scene_CPoint3> vecRight;
        float x = 0.0f;
        float y = 0.0f;
        float fHeading = 0.0f;
        float s = 0.0f;
        const auto fnAdd = [&] {
            const Scene_CPoint3 oLeft(-std::sin(fHeading), std::cos(fHeading), 0.0f);
            vecCentre.emplace_back(x, y, 0.0f);
            vecProfile.emplace_back(x, y, _rfnHeight ? _rfnHeight(s) : 0.0f);
            vecLeft.push_back(Scene_CPoint3(x, y, 0.0f) + oLeft * s_fHalfWidth);
            vecRight.push_back(Scene_CPoint3(x, y, 0.0f) - oLeft * s_fHalfWidth);
        };
        fnAdd();
        for (const BorderTestLeg& roLeg : _vecLegs)
        {
            const int n = static_cast<int>(std::ceil(roLeg.m_fLength));
            const float fStep = roLeg.m_fLength / static_cast<float>(n);
            for (int i = 0; i < n; ++i)
            {
                if (roLeg.m_fRadius > 0.0f)
                {
                    // Half the turn before the step and half after keeps the points on the arc's chords.
                    const float fTurn = (roLeg.m_bLeft ? 1.0f : -1.0f) * fStep / roLeg.m_fRadius;
                    fHeading += fTurn / 2.0f;
                    x += std::cos(fHeading) * fStep;
                    y += std::sin(fHeading) * fStep;
                    fHeading += fTurn / 2.0f;
                }
                else
                {
                    x += std::cos(fHeading) * fStep;
                    y += std::sin(fHeading) * fStep;
                }
                s += fStep;
                fnAdd();
            }
        }
        m_poProfile = std::make_unique<TQ_Spline>(3, 0.5f, vecProfile);
        m_poCentre = std::make_unique<TQ_Spline>(3, 0.5f, vecCentre);
        m_poLeft = std::make_unique<TQ_Spline>(3, 0.5f, vecLeft);
        m_poRight = std::make_unique<TQ_Spline>(3, 0.5f, vecRight);
    }
    float GetLength() const { return m_poCentre->GetLength(0.0f, 1.0f); }

    std::unique_ptr<TQ_Spline> m_poProfile;
    std::unique_ptr<TQ_Spline> m_poCentre;
    std::unique_ptr<TQ_Spline> m_poLeft;
    std::unique_ptr<TQ_Spline> m_poRight;
};

// A model: a node holding a thin triangle that points along local y.
inline Scene_CNode* fnBorderTestModel(const std::string& _strName)
{
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices({{0, 0, 0}, {0.1f, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    poData->SetTriangles({{0, 1, 2}});
    auto* poShape = new Scene_CTriShape(poData);
    poShape->SetName(_strName + "_shape");
    auto* poModel = new Scene_CNode();
    poModel->SetName(_strName);
    poModel->AttachChild(poShape);
    return poModel;
}

// An object with the values placements read; the rest as a new object has them.
inline RoadBorderObject fnBorderTestObject(const std::string& _strName, RoadBorderObject::EPlacement _ePlacement, float _fDistance,
                                           float _fSize = 1.0f)
{
    RoadBorderObject oObject;
    oObject.m_strName = _strName;
    oObject.m_strModelName = _strName;
    oObject.m_fSize = _fSize;
    oObject.m_iPriority = 1;
    oObject.m_fFrequencyStreet = 1.0f;
    oObject.m_ePlacement = _ePlacement;
    oObject.m_fDistance = _fDistance;
    return oObject;
}

// The ranked stage a selection would give: each object with its rank (-1: none) and skins.
class BorderTestSelection
{
public:
    BorderTestSelection() { m_oStage.m_uiNumRang = 5; }
    // The first template of the object.
    RoadBorderObjectTemplate* Add(const RoadBorderObject& _roObject, int _iRank, int _iSkins = 1, RoadBorderData* _poData = nullptr)
    {
        m_oStage.m_oTemplateMap[_roObject.m_strName] = new RoadBorderObject(_roObject);
        if (_iRank >= 0)
            m_oStage.m_oRankMap[_roObject.m_strName] = _iRank;
        RoadBorderObjectTemplate* poFirst = nullptr;
        for (int i = 0; i < _iSkins; ++i)
        {
            Scene_TPointer<RoadBorderObjectTemplate> spTemplate = new RoadBorderObjectTemplate(_roObject);
            spTemplate->m_strSkinName = std::to_string(i);
            spTemplate->m_spModel = fnBorderTestModel(_roObject.m_strName + spTemplate->m_strSkinName);
            if (_poData != nullptr)
                spTemplate->m_uiAudienceModelId = _poData->GetAudienceObjectID(spTemplate->m_strSkinName, spTemplate->m_spModel.get());
            m_oStage.m_oModelMap.emplace(_roObject.m_strName, spTemplate);
            if (poFirst == nullptr)
                poFirst = spTemplate.get();
        }
        return poFirst;
    }
    RoadBorderRankedStage m_oStage;
};

// A builder on one side of a road, with its output node.
struct BorderTestBuilder
{
    BorderTestBuilder(const BorderTestRoad& _roRoad, int _iSide, int _iKind = 0, bool _bSprint = false, float _fSprintFraction = 0.0f,
                      float _fStart = 0.0f, float _fEnd = 0.0f)
        : m_spBuilder(new RoadBorderBuilder()), m_spNode(new Scene_CNode())
    {
        const TQ_Spline* poNear = _iSide == 1 ? _roRoad.m_poLeft.get() : _roRoad.m_poRight.get();
        const TQ_Spline* poFar = _iSide == 1 ? _roRoad.m_poRight.get() : _roRoad.m_poLeft.get();
        m_spBuilder->Init(_iKind, _iSide, _fStart, _fEnd, _roRoad.m_poProfile.get(), _roRoad.m_poCentre.get(), poNear, poFar,
                          BorderTestRoad::s_fHalfWidth, 1, true, m_spNode.get(), _bSprint, _fSprintFraction);
    }
    RoadBorderBuilder* operator->() const { return m_spBuilder.get(); }

    Scene_TPointer<RoadBorderBuilder> m_spBuilder;
    Scene_TPointer<Scene_CNode> m_spNode;
};

// Positions of a rank's copies, in order.
inline std::vector<float> fnBorderTestPositions(const RoadBorderRankContainer& _roRank)
{
    std::vector<float> vecPositions;
    for (const auto& [fPosition, oPlacement] : _roRank)
        vecPositions.push_back(fPosition);
    return vecPositions;
}

// A flat landscape at one height over the test roads.
struct BorderTestGround
{
    explicit BorderTestGround(float _fHeight)
    {
        WorldTestkit_SLandscapeShape oShape;
        oShape.m_fMinX = -100.0f;
        oShape.m_fMinY = -100.0f;
        oShape.m_fMaxX = 400.0f;
        oShape.m_fMaxY = 400.0f;
        oShape.m_fMinZ = -10.0f;
        oShape.m_fMaxZ = 10.0f;
        oShape.m_bClimates = false;
        m_spScene = WorldTestkit_fnMakeScene();
        m_poLandscape = WorldTestkit_fnMakeLandscape(oShape, m_spScene.get());
        WorldTestkit_fnSetHeights(*m_poLandscape, [_fHeight](int, int) { return _fHeight; });
    }
    Scene_TPointer<Scene_CNode> m_spScene;
    std::unique_ptr<CLandscape> m_poLandscape;
};
