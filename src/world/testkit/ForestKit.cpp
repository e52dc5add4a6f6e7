// Forest placement's inputs for tests and benchmarks.
#include "world/testkit/ForestKit.h"

#include <cmath>

ForestDesc::KitDesc WorldTestkit_fnMakeForestKit(int _iTrees, float _fAltitudeMax, float _fDensity)
{
    ForestDesc::KitDesc oKit;
    oKit.m_strName = "Test";
    oKit.m_fDensity = _fDensity;
    ForestDesc::KitClimat oBand;
    oBand.m_fAltitudeMax = _fAltitudeMax;
    for (int iTree = 0; iTree < _iTrees; ++iTree)
    {
        oKit.m_vecTrees.push_back("Tree" + std::to_string(iTree));
        oBand.m_vecTrees.push_back(iTree);
        oBand.m_vecRates.push_back(static_cast<float>(iTree + 1) / static_cast<float>(_iTrees));
    }
    oKit.m_vecClimats.push_back(oBand);
    return oKit;
}

void WorldTestkit_fnAddStraightRoad(CLandscape& _roLandscape, const Scene_CPoint3& _roA, const Scene_CPoint3& _roB, float _fStep)
{
    const Scene_CPoint3 oSpan = _roB - _roA;
    const int iSteps = std::max(1, static_cast<int>(oSpan.Length() / _fStep));
    const float fReach = std::sqrt(_roLandscape.m_fCellSizeX * _roLandscape.m_fCellSizeX + _roLandscape.m_fCellSizeY * _roLandscape.m_fCellSizeY) +
                         LANDSCAPE_ROAD_REACH;
    for (int iStep = 0; iStep <= iSteps; ++iStep)
    {
        const Scene_CPoint3 oPoint = _roA + oSpan * (static_cast<float>(iStep) / static_cast<float>(iSteps));
        _roLandscape.m_vecRoadPoints.push_back({oPoint.x, oPoint.y});
        for (int iX = 0; iX < _roLandscape.m_iNumVertsX; ++iX)
            for (int iY = 0; iY < _roLandscape.m_iNumVertsY; ++iY)
            {
                const Scene_CPoint3 oVertex = _roLandscape.GetVertexPosition(iX, iY);
                const float fDX = oVertex.x - oPoint.x;
                const float fDY = oVertex.y - oPoint.y;
                if (fDX * fDX + fDY * fDY <= fReach * fReach)
                    _roLandscape.GetVertexInfo(iX, iY).m_vecRoadPoints.push_back({oPoint.x, oPoint.y});
            }
    }
}

Render_PPixelData WorldTestkit_fnMakeCultureMap(int _iWidth, int _iHeight, const std::function<std::uint32_t(int, int)>& _rfnColour)
{
    auto spMap = std::make_shared<Render_CPixelData>(static_cast<std::uint32_t>(_iWidth), static_cast<std::uint32_t>(_iHeight),
                                                     Render_SPixelFormat::m_fn_oRGB24());
    std::uint8_t* pui8Pixels = spMap->m_fn_pui8GetPixels();
    for (int iY = 0; iY < _iHeight; ++iY)
        for (int iX = 0; iX < _iWidth; ++iX)
        {
            const std::uint32_t uiColour = _rfnColour(iX, iY);
            std::uint8_t* pui8Texel = pui8Pixels + (static_cast<std::size_t>(iY) * static_cast<std::size_t>(_iWidth) + static_cast<std::size_t>(iX)) * 3;
            // Blue, green, red.
            pui8Texel[0] = static_cast<std::uint8_t>(uiColour & 0xFF);
            pui8Texel[1] = static_cast<std::uint8_t>(uiColour >> 8 & 0xFF);
            pui8Texel[2] = static_cast<std::uint8_t>(uiColour >> 16 & 0xFF);
        }
    return spMap;
}

void WorldTestkit_fnSetCultureMap(CLandscape& _roLandscape, Render_PPixelData _spMap)
{
    if (_roLandscape.GetClimates().size() > CLIMAT_FIELD2)
        _roLandscape.GetClimates()[CLIMAT_FIELD2].m_spFieldMapImage = std::move(_spMap);
}
