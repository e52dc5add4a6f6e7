// The buildings along a town section: rows of village buildings stretched to fill a side, with
// their dark low-detail footprints, and town buildings in runs of 6-unit modules.
#include "world/roads/RoadBuilderScene.h"

#include "core/basic/Assert.h"
#include "core/tools/Random.h"
#include "render/GFContext.h"
#include "scene/Color.h"
#include "scene/TriShape.h"
#include "scene/ValueExtraData.h"
#include "stage/StageBuilder.h"
#include "stage/route/BuildTimers.h"
#include "stage/route/RoadTables.h"
#include "world/roads/RoadBlocLibrary.h"
#include "world/scenery/BlocDeformer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>

namespace {

// Used when a bloc has no usable "width" of its own. The row planning and the bending both read
// the width through fnGetFloat with this default, so the two passes agree on it.
constexpr float s_fDefaultWidth = 20.0f;
constexpr float s_fDefaultLength = 32.0f;
// In modules. Village rows hand it to the library as it stands; town rows lower it on a slope.
constexpr int s_iLargestBuildingSize = 8;
// The low-detail footprints' texture repeats every 400 units.
constexpr float s_fLowDetailTexel = 1.0f / 400.0f;

bool fnCityOn() { return StageBuilder_GetGenerateOption(StageBuilder_eGenerate_City) != 0; }

// A float of the bloc's extra data, the default when missing; a frontage or depth that is not
// positive is reported and reads the default.
float fnGetFloat(const Scene_CObject& _roBloc, const char* _szName, float _fDefault)
{
    // The cast gives null for missing extra data and for extra data of another type alike, so both
    // read the default.
    const auto* poData = dynamic_cast<const Scene_CFloatExtraData*>(_roBloc.GetExtraData(_szName));
    if (poData == nullptr)
        return _fDefault;
    // The fill loop of fnBuildBuildingRow relies on this: a width of 0 would pass its W < R test
    // without shrinking R, and the loop could run forever.
    if (!VZ_CHECK(poData->GetValue() > 0.0f, "building without size"))
        return _fDefault;
    return poData->GetValue();
}

// Draws come from the road builder's generator, started here if there is none yet. One draw more
// or less shifts the values that later draws get, so reordering draws changes the town.
CRandom& fnRandom()
{
    CRandom* poRandom = RoadBuilder_fnGetRandom();
    return poRandom != nullptr ? *poRandom : *RoadBuilder_InitRandom();
}

// Gives 0 to _iModulo - 1, so fnDraw(3) is 0, 1 or 2. The remainder is taken unsigned to keep it
// from going negative; the modulo must be above 0.
int fnDraw(int _iModulo) { return static_cast<int>(fnRandom().m_fn_uiNext() % static_cast<std::uint32_t>(_iModulo)); }

} // namespace

// Works in two passes: first buildings are picked by their own widths until the side is used up,
// then all are scaled by one factor k so that together they cover the side exactly. Each is bent
// into the detailed node and leaves its footprint in the low-detail one.
void RoadBuilderScene::fnBuildBuildingRow(RoadBuilder& _roBuilder, Scene_CNode* _poDetailed, Scene_CNode* _poLowDetail,
                                          RoadBlocLibrary& _roLibrary, RoadBuilder_SBuildingRequest& _roRequest,
                                          float _fLateralOffset, float _fStartOffset, float _fEndOffset, int _iSide)
{
    if (!fnCityOn())
        return;
    if (!VZ_CHECK(_roBuilder.HasSplines() && _poDetailed != nullptr && _poLowDetail != nullptr, "section without splines"))
        return;
    const SSide oSide = m_fn_oSide(_roBuilder, _fStartOffset, _fEndOffset, _iSide);
    const float l = oSide.m_fLength;
    if (!VZ_CHECK(l > 0.0f, "negative length"))
        return;
    _roRequest.m_fSectionLength = l;
    _roRequest.m_fRemainingLength = l;

    float fLargest = 0.0f;
    float fSmallest = 0.0f;
    // One slope sample per 10 units, rounded: a side of 128 gives 13, one of 4 gives 0. Only the
    // largest slope is used further on, as a limit for the library's choice.
    m_fn_vSlopes(_roBuilder, std::max(0, static_cast<int>(std::lround(l / 10.0f))), fLargest, fSmallest);

    // Buildings while they fit; the last one only when more than half of it does.
    std::vector<Scene_CNode*> vecRow;
    // The length still free. It ends below 0 when the last building overhangs, and k relies on
    // that sign.
    float R = l;
    const Scene_CNode* poPrevious = nullptr;
    for (;;)
    {
        _roRequest.m_fOffset = 0.0f;
        _roRequest.m_iSide = _iSide;
        // A null answer ends the row early; what was picked so far is then stretched over the
        // whole side.
        Scene_CNode* poBuilding = _roLibrary.ChooseBuilding(poPrevious, 0, s_iLargestBuildingSize, fLargest);
        if (poBuilding == nullptr)
            break;
        const float W = fnGetFloat(*poBuilding, "width", s_fDefaultWidth);
        if (W < R)
        {
            vecRow.push_back(poBuilding);
            R -= W;
            poPrevious = poBuilding;
            continue;
        }
        // True while W is below twice R. With widths of 30, a side of 110 has 20 left after three
        // buildings: 20 - 10 is above 0, a fourth goes in, R becomes -10 and k is 110 / 120. A
        // side of 100 has 10 left: 10 - 20 fails, and three buildings are stretched by 100 / 90.
        // An exact fit also lands here and gives k = 1.
        if (R - (W - R) > 0.0f)
        {
            vecRow.push_back(poBuilding);
            R -= W;
        }
        break;
    }
    if (vecRow.empty())
        return;
    // Below 1 when the last building overhangs, above 1 when a gap was left.
    const float k = l / (l - R);

    const float fWidth = _roBuilder.GetRoadWidth();
    // Position in unstretched widths; k turns it into a distance along the side.
    float P = 0.0f;
    for (Scene_CNode* poBuilding : vecRow)
    {
        const float W = fnGetFloat(*poBuilding, "width", s_fDefaultWidth);
        const float fDepth = fnGetFloat(*poBuilding, "length", s_fDefaultLength);
        // The bending works on a copy because the same library building can occur several times in
        // a row.
        Scene_TPointer<Scene_CNode> spClone = m_fn_spClone(*poBuilding);
        if (spClone)
        {
            StageBuilder_ScopedTimer oTimer(2);
            // With k = 110 / 120 and widths of 30, the second building runs from 27.5 to 55.
            const float t0 = oSide.fnFraction(k * P);
            const float t1 = oSide.fnFraction(k * (P + W));
            BlocDeformer oDeformer;
            oDeformer.InitAlongRoad(t0, t1, W, _roBuilder.GetSpline(RoadBuilder::eSpline_Profile),
                                    _roBuilder.GetSpline(RoadBuilder::eSpline_Centre), *oSide.m_poNear, *oSide.m_poFar, fWidth,
                                    _fLateralOffset, EDeformType_BUILDING);
            std::vector<Scene_CPoint3> vecQuads;
            // The footprint comes from the same deformer as the building, so both follow the same
            // stretch of road.
            oDeformer.fnMakeFootprintQuads(_roBuilder.m_vecStripPoints, W, fDepth, vecQuads);
            fnBuildLowDetailMesh(_poLowDetail, vecQuads);
            oDeformer.ProcessInstances(*spClone);
            fnAttachParts(*_poDetailed, *spClone);
        }
        // Advances even when the clone failed, so the buildings after it keep their places.
        P += W;
    }
    _poLowDetail->Update(0.0f);
    _poLowDetail->UpdateProperties();
    _poDetailed->Update(0.0f);
}

// Expects four points per quad, in order round its edge, and turns them into flat black shapes
// below the parent.
void RoadBuilderScene::fnBuildLowDetailMesh(Scene_CNode* _poParent, const std::vector<Scene_CPoint3>& _vecQuads)
{
    if (_poParent == nullptr)
        return;
    VZ_ASSERT(_vecQuads.size() > 0 && _vecQuads.size() % 4 == 0, "bad quads to create City Lod");
    // Drops an incomplete last quad: 10 points leave 8. An empty list leaves 0 and no shape is
    // made.
    const std::size_t uiWhole = _vecQuads.size() - _vecQuads.size() % 4;
    const bool bNormals = GFContext::HasInstance() && GFContext::GetInstance().m_bDomeLightSupport;
    // A 16-bit vertex count: a longer list makes several shapes rather than wrap.
    for (std::size_t uiFirst = 0; uiFirst < uiWhole; uiFirst += s_iMaxLowDetailVertices)
    {
        // The vertex limit has to be a multiple of 4, or a quad would be split between two shapes,
        // and small enough for 16-bit indices.
        const std::size_t uiCount = std::min<std::size_t>(s_iMaxLowDetailVertices, uiWhole - uiFirst);
        std::vector<Scene_CPoint3> vecPositions(_vecQuads.begin() + static_cast<std::ptrdiff_t>(uiFirst),
                                                _vecQuads.begin() + static_cast<std::ptrdiff_t>(uiFirst + uiCount));
        std::vector<Scene_CPoint3> vecNormals;
        if (bNormals)
            vecNormals.assign(uiCount, Scene_CPoint3(0.0f, 0.0f, 1.0f));
        std::vector<Scene_CColor> vecColors(uiCount, Scene_CColor{0.0f, 0.0f, 0.0f, 1.0f});
        std::vector<std::vector<Scene_CTexCoord>> vecUVs(1);
        vecUVs[0].reserve(uiCount);
        // The texture is laid flat by x and y rather than per quad, so it runs on from one
        // footprint to the next; x = 100 gives 0.25.
        for (const Scene_CPoint3& roPoint : vecPositions)
            vecUVs[0].push_back({roPoint.x * s_fLowDetailTexel, roPoint.y * s_fLowDetailTexel});
        std::vector<std::array<std::uint16_t, 3>> vecTriangles;
        vecTriangles.reserve(uiCount / 2);
        for (std::size_t q = 0; q < uiCount; q += 4)
        {
            const auto i = static_cast<std::uint16_t>(q);
            // Each quad is cut along the diagonal from its second to its fourth corner: corners 4
            // to 7 give 4, 5, 7 and 7, 5, 6. Both triangles keep the same winding, so they face
            // the same way.
            vecTriangles.push_back({i, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 3)});
            vecTriangles.push_back({static_cast<std::uint16_t>(i + 3), static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 2)});
        }
        auto* poData = new Scene_CTriShapeData();
        poData->SetVertices(std::move(vecPositions), std::move(vecNormals), std::move(vecColors), std::move(vecUVs));
        poData->SetTriangles(vecTriangles);
        _poParent->AttachChild(new Scene_CTriShape(poData));
    }
}

// Plans in whole modules before building anything: the side is divided into n modules, vecEntries
// lists buildings and gaps, and the last loop bends each building over its modules.
void RoadBuilderScene::fnBuildTownBuildings(RoadBuilder& _roBuilder, Scene_CNode* _poParent, RoadBlocLibrary& _roLibrary,
                                            int _iTownKind, int _iModuleIndex, float _fLateralOffset, float _fStartOffset,
                                            float _fEndOffset, int _iSide)
{
    if (!fnCityOn())
        return;
    if (!VZ_CHECK(_roBuilder.HasSplines() && _poParent != nullptr, "section without splines"))
        return;
    const SSide oSide = m_fn_oSide(_roBuilder, _fStartOffset, _fEndOffset, _iSide);
    const float M = RoadTables_fnGetModuleWidth(_iModuleIndex);
    // A side of 100 with modules of 6 gives 16.67, so 17 modules of about 5.88 each. A side under
    // half a module gets none.
    const int n = static_cast<int>(std::lround(oSide.m_fLength / M));
    if (n <= 0)
        return;
    const float m = oSide.m_fLength / static_cast<float>(n);

    float S = 0.0f;
    float fSmallest = 0.0f;
    m_fn_vSlopes(_roBuilder, n, S, fSmallest);
    int z = s_iLargestBuildingSize;
    if (S != 0.0f)
    {
        // The number of modules over which the slope S climbs 2 units, the longest building
        // allowed there. With S = 0.1 and M = 6 it is 3.33, so 3; with S = 0.5 it is 0.67, raised
        // to 1.
        const float fV = 2.0f / S / M;
        // Compared as a float first, since a tiny slope gives a value too large to convert to int.
        const int v = fV < static_cast<float>(s_iLargestBuildingSize) ? static_cast<int>(fV) : s_iLargestBuildingSize;
        z = v <= 1 ? 1 : v;
    }

    // Runs of 2 to 4 buildings, one-module gaps between them; the last two modules never stay empty.
    struct SEntry
    {
        // Null for a stretch left empty, which still takes up its m_iSize modules.
        Scene_CNode* m_poBuilding;
        int m_iSize;
    };
    std::vector<SEntry> vecEntries;
    // Buildings left in the current run, 2 to 4.
    int B = fnDraw(3) + 2;
    int r = n;
    const Scene_CNode* poPrevious = nullptr;
    while (r > 0)
    {
        // With 8 modules and buildings of size 1, a run of 2 leaves 6, a gap leaves 5, and a run
        // of 3 leaves 2. No gap may start there, so two more buildings follow although B is
        // already 0.
        if (B > 0 || r < 3)
        {
            Scene_CNode* poBuilding = _roLibrary.ChooseBuilding(poPrevious, _iTownKind, std::min(r, z), S);
            if (poBuilding == nullptr)
                break;
            const auto* poSize = dynamic_cast<const Scene_CIntegerExtraData*>(poBuilding->GetExtraData("building size"));
            // A size below 1 has to count as 1, or r would not shrink and the loop might not end.
            int e = 1;
            if (!VZ_CHECK(poSize != nullptr, "building sans extra data size"))
                poBuilding = nullptr; // left out: its module stays empty
            else if (!VZ_CHECK(poSize->GetValue() >= 1, "building size below 1"))
                e = 1;
            else
                e = poSize->GetValue();
            vecEntries.push_back({poBuilding, e});
            r -= e;
            poPrevious = poBuilding;
            if (B > 0)
                --B;
        }
        else
        {
            vecEntries.push_back({nullptr, 1});
            --r;
            B = fnDraw(3) + 2;
        }
    }

    const float fWidth = _roBuilder.GetRoadWidth();
    // Counted in whole modules, so the end of one entry and the start of the next come from the
    // same product and meet without a crack.
    int D = 0;
    for (const SEntry& roEntry : vecEntries)
    {
        const int e = roEntry.m_iSize;
        if (roEntry.m_poBuilding != nullptr)
        {
            Scene_TPointer<Scene_CNode> spClone = m_fn_spClone(*roEntry.m_poBuilding);
            if (spClone)
            {
                StageBuilder_ScopedTimer oTimer(2);
                const float t0 = oSide.fnFraction(static_cast<float>(D) * m);
                const float t1 = oSide.fnFraction(static_cast<float>(D + e) * m);
                // The random setback of 0 to 2 units is drawn only for rows already set off from
                // the road; at offset 0 no draw is made and the building stays on the line.
                const float fSetback = _fLateralOffset != 0.0f ? static_cast<float>(fnDraw(3)) : 0.0f;
                BlocDeformer oDeformer;
                // The nominal width goes in, not the real one: a building of size 2 is modelled 12
                // wide and squeezed into 11.76 when m is 5.88.
                oDeformer.InitAlongRoad(t0, t1, M * static_cast<float>(e), _roBuilder.GetSpline(RoadBuilder::eSpline_Profile),
                                        _roBuilder.GetSpline(RoadBuilder::eSpline_Centre), *oSide.m_poNear, *oSide.m_poFar,
                                        fWidth, _fLateralOffset + fSetback, EDeformType_BUILDING);
                oDeformer.ProcessInstances(*spClone);
                _poParent->AttachChild(spClone.get());
            }
        }
        D += e;
    }
    _poParent->Update(0.0f);
    _poParent->UpdateProperties();
    StageBuilder_ResetTimer(StageBuilder_iAllTimers);
}
