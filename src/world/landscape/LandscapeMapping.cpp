// The terrain's mapping on the other geometry that lies on the ground (road surroundings,
// transition pieces): the baked texture, the detail and field repeats, the sun's light in the
// vertex colours, and the terrain's material.
#include "world/landscape/Landscape.h"

#include "scene/Light.h"
#include "scene/TexturingProperty.h"
#include "scene/ValueExtraData.h"
#include "world/scenery/BlocPasses.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Gives one world point its three texture coordinates and its lit colour. The first set divides by
// the terrain's extent, so the bounds must be set and not flat in x or y; points outside them get
// coordinates outside 0 to 1.
void CLandscape::MapTerrainVertex(const Scene_CPoint3& _roWorld, const Scene_CPoint3& _roNormal, Scene_CTexCoord _aoUV[3],
                                  Scene_CColor& _roColour) const
{
    const LandscapeMappingSizes& roSizes = Landscape_fnGetMappingSizes();
    const float fDX = _roWorld.x - m_oBoundMin.x;
    const float fDY = _roWorld.y - m_oBoundMin.y;
    _aoUV[0] = {fDX / (m_oBoundMax.x - m_oBoundMin.x), fDY / (m_oBoundMax.y - m_oBoundMin.y)};
    // The detail texture repeats once per m_fDetail world units, counted from the terrain's
    // minimum corner, so neighbouring pieces line up with each other whatever their own origin.
    _aoUV[1] = {fDX / roSizes.m_fDetail, fDY / roSizes.m_fDetail};
    float fField = roSizes.m_fField2;
    if (HasVertexInfo())
    {
        int iX = 0;
        int iY = 0;
        GetNearestVertex(_roWorld.x, _roWorld.y, iX, iY);
        const LandscapeVertexInfo& roInfo = GetVertexInfo(iX, iY);
        // The field repeat depends on the nearest terrain vertex: a positive field extent on
        // either axis selects m_fField1, otherwise m_fField2 stays. Without vertex information the
        // second size applies everywhere.
        if (roInfo.m_fFieldExtentX > 0.0f || roInfo.m_fFieldExtentY > 0.0f)
            fField = roSizes.m_fField1;
    }
    _aoUV[2] = {fDX / fField, fDY / fField};

    _roColour = Scene_CColor();
    // Without a sun the colour keeps its default value, and the ambient light is not applied
    // either.
    if (m_spSun == nullptr)
        return;
    Scene_CPoint3 oAmbient(0.0f, 0.0f, 0.0f);
    if (m_spAmbient != nullptr)
        oAmbient = m_spAmbient->GetColor() * m_spAmbient->GetDimmer();
    const StageBuilder_SSun oSun = StageBuilder_SSun::s_fn_oFromLight(*m_spSun, oAmbient);
    // The direction runs from the sun toward the ground, so a surface facing the sun has a
    // negative dot product. Surfaces turned away are held at 0 and receive ambient light alone.
    const float fFacing = std::max(0.0f, -_roNormal.Dot(oSun.m_oDirection));
    const Scene_CPoint3 oLight = oSun.m_oAmbient + oSun.m_oDiffuse * fFacing;
    // Ambient and diffuse can add up beyond 1: 0.3 plus 0.9 at full facing is 1.2, which is stored
    // as 1.
    _roColour.r = std::clamp(oLight.x, 0.0f, 1.0f);
    _roColour.g = std::clamp(oLight.y, 0.0f, 1.0f);
    _roColour.b = std::clamp(oLight.z, 0.0f, 1.0f);
    _roColour.a = 1.0f;
}

// Replaces the texture coordinates, colours and material of one geometry. It returns true for
// objects without geometry data as well, so a tree visit gets the same answer from either kind.
bool CLandscape::MapTerrainTextures(Scene_CObject& _roObject)
{
    Scene_CGeometry* poGeometry = _roObject.AsGeometry();
    Scene_CGeometryData* poData = poGeometry != nullptr ? poGeometry->GetModelData() : nullptr;
    if (poData == nullptr)
        return true;
    // Brings the world placement up to date before the loop reads it; a stale one would map the
    // vertices to the wrong part of the terrain.
    poGeometry->Update(0.0f, false);
    const std::size_t uiCount = static_cast<std::size_t>(poData->GetVertexCount());
    poData->m_vecUVSets.assign(3, std::vector<Scene_CTexCoord>(uiCount));
    poData->m_vecColors.assign(uiCount, Scene_CColor());
    // Normals are used only when there is one per vertex; otherwise straight up stands in, which
    // also avoids reading past a shorter array.
    const bool bNormals = poData->m_vecNormals.size() == uiCount;
    for (std::size_t i = 0; i < uiCount; ++i)
    {
        // The whole world placement, its scale included.
        const Scene_CPoint3 oWorld =
            poGeometry->GetWorldRotate() * (poData->m_vecPositions[i] * poGeometry->GetWorldScale()) + poGeometry->GetWorldTranslate();
        const Scene_CPoint3 oNormal = bNormals ? poData->m_vecNormals[i] : Scene_CPoint3(0.0f, 0.0f, 1.0f);
        Scene_CTexCoord aoUV[3];
        MapTerrainVertex(oWorld, oNormal, aoUV, poData->m_vecColors[i]);
        for (std::size_t uiSet = 0; uiSet < 3; ++uiSet)
            poData->m_vecUVSets[uiSet][i] = aoUV[uiSet];
    }
    poData->MarkAsChanged(Scene_CGeometryData::eTexCoords | Scene_CGeometryData::eColors);
    // Must follow the coordinate loop, because the material's climate mask is worked out from the
    // first set just written.
    ApplyLandscapeMaterial(*poGeometry);
    return true;
}

void CLandscape::MapTerrainTexturesTree(Scene_CObject* _poTree)
{
    auto fnVisit = [this](Scene_CObject& _roObject) { return MapTerrainTextures(_roObject); };
    VisitNodes(_poTree, fnVisit);
}

void CLandscape::MapTerrainTexturesOfNodes(const std::map<std::string, Scene_TPointer<Scene_CNode>>& _rmapNodes)
{
    for (const auto& [rstrName, rspNode] : _rmapNodes)
        MapTerrainTexturesTree(rspNode.get());
}

// Collects the climate bits of the blocks lying under the geometry's first texture set. It works
// on the bounding rectangle of the coordinates, so the mask may include climates the geometry
// doesn't touch. When the blocks or coordinates can't be used, it returns the terrain's whole
// m_uiClimatesUsed.
std::uint32_t CLandscape::m_fn_uiClimatesUnder(const Scene_CGeometry& _roGeometry) const
{
    const Scene_CGeometryData* poData = _roGeometry.GetModelData();
    const std::size_t uiBlocks = static_cast<std::size_t>(m_iClimateBlocks) * static_cast<std::size_t>(m_iClimateBlocks);
    if (poData == nullptr || poData->m_vecUVSets.empty() || poData->m_vecUVSets[0].empty() || uiBlocks == 0 ||
        m_vecClimateBlocks.size() != uiBlocks)
        return m_uiClimatesUsed;
    float afMin[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float afMax[2] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (const Scene_CTexCoord& roUV : poData->m_vecUVSets[0])
    {
        // A NaN or infinite coordinate would make the rectangle meaningless and the conversion to
        // a block index undefined, so the full mask is returned instead.
        if (!std::isfinite(roUV.u) || !std::isfinite(roUV.v))
            return m_uiClimatesUsed;
        afMin[0] = std::min(afMin[0], roUV.u);
        afMin[1] = std::min(afMin[1], roUV.v);
        afMax[0] = std::max(afMax[0], roUV.u);
        afMax[1] = std::max(afMax[1], roUV.v);
    }
    // The texels a bilinear filter reads for those coordinates, two beside them for safety; the
    // edge's texels beyond the layers (their texture clamps).
    const float fTexels = static_cast<float>(m_iClimateTexels);
    // Turns a coordinate into a block index, widened by the side offset. With 256 texels, 0.5
    // gives texel 128, and an offset of -2 gives 126, which is then divided by the block size.
    const auto fnBlock = [&](float _fUV, float _fSide) {
        const float fTexel = std::clamp(std::floor(_fUV * fTexels) + _fSide, 0.0f, fTexels - 1.0f);
        return static_cast<int>(fTexel) / s_iClimateBlock;
    };
    std::uint32_t uiClimates = 0;
    // Blocks are stored row by row, with y choosing the row. Both ends are inclusive, so even a
    // single point reads at least one block.
    for (int iY = fnBlock(afMin[1], -2.0f); iY <= fnBlock(afMax[1], 2.0f); ++iY)
        for (int iX = fnBlock(afMin[0], -2.0f); iX <= fnBlock(afMax[0], 2.0f); ++iX)
            uiClimates |= m_vecClimateBlocks[static_cast<std::size_t>(iY) * static_cast<std::size_t>(m_iClimateBlocks) + static_cast<std::size_t>(iX)];
    return uiClimates;
}

// Strips the geometry's own properties and attaches the terrain's, which are shared by pointer
// with the other geometries mapped this way. A change to one of those properties therefore shows
// on all of them.
void CLandscape::ApplyLandscapeMaterial(Scene_CGeometry& _roGeometry) const
{
    _roGeometry.SetShaderName("LandscapeLayers");
    while (!_roGeometry.GetProperties().empty())
        _roGeometry.DetachProperty(_roGeometry.GetProperties().front().get());
    bool bLayers = false;
    for (const Scene_TPointer<Scene_CProperty>& rspProperty : m_vecTerrainProperties)
    {
        _roGeometry.AttachProperty(rspProperty.get());
        if (const auto* poTexturing = dynamic_cast<const Scene_CTexturingProperty*>(rspProperty.get()))
            if (const Scene_CTextureMap* poAtlas = poTexturing->GetShaderMap(s_iClimateAtlasShaderMap); poAtlas != nullptr)
                bLayers = poAtlas->m_spTexture != nullptr;
    }
    // The old entry is removed before the new one is added, so applying the material again doesn't
    // pile up values under the same name.
    _roGeometry.RemoveExtraData("uLayers");
    _roGeometry.AddExtraData(new Scene_CFloatExtraData("uLayers", bLayers ? 1.0f : 0.0f));
    // Built into the program: the climates no layer weighs anywhere are not read.
    _roGeometry.RemoveExtraData("VZ_CLIMATES");
    // The bit mask travels as a float, which holds whole numbers exactly up to 2 to the power 24,
    // so masks of up to 24 bits arrive intact.
    if (bLayers)
        _roGeometry.AddExtraData(new Scene_CFloatExtraData("VZ_CLIMATES", static_cast<float>(m_fn_uiClimatesUnder(_roGeometry))));
    ShaderMapSetter oSetter{false};
    VisitNodes(&_roGeometry, oSetter);
}
