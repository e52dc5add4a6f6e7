// Forest placement and field cultures: where every tree of a stage stands and which model it
// uses (zones grown from the stage's seeds or drawn cell by cell, hedges in the hedged fields,
// live trees near the road and on forest edges), and the crops planted in rows in the hedged
// fields from the colour-coded culture map.
#include "world/landscape/Landscape.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "core/xml/XmlDocument.h"
#include "platform/FileSystem.h"
#include "render/GFContext.h"
#include "stage/StageBuilder.h"
#include "world/scenery/ForestController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>

namespace {

// Automatic forests grow only this near the road.
constexpr float s_fAutomaticRoadReach = 2000.0f;
// No forest this near the finish (squared).
constexpr float s_fReferenceClearanceSqr = 10000.0f;
// Upward part of a unit cell normal: below 0.8, a slope steeper than about 37 degrees, a cell
// carries no trees.
constexpr float s_fForestNormalMin = 0.8f;
constexpr int s_iHedgeAttempts = 15;
// Hedges and crops keep 3 from the road (squared).
constexpr float s_fHedgeRoadDistSqr = 9.0f;
// Failures in a row; a spot that passes the ground tests sets the count back to 0.
constexpr int s_iZoneFailures = 10;
// A zone whose trees never cover it gives up after this many attempts.
constexpr int s_iZoneAttempts = 100000;

// Swaps the last four characters for the suffix, so "Field.dds" with "_Grass.dds" gives
// "Field_Grass.dds". A name shorter than four characters is dropped whole, leaving the suffix
// alone.
std::string fnSideFile(const std::string& _strTexture, const char* _szSuffix)
{
    return _strTexture.substr(0, _strTexture.size() >= 4 ? _strTexture.size() - 4 : 0) + _szSuffix;
}

bool fnCanRead(const std::string& _strPath)
{
    return std::ifstream(Plat_fnResolvePath(_strPath), std::ios::binary).is_open();
}

// The children of a section, at most _iCount; false (reported) when the section is missing, empty
// where something is announced, or holds fewer than announced.
template <typename FnRead>
void fnReadSection(const TiXmlElement& _roSection, int _iCount, const std::string& _strFile, FnRead&& _rfnRead)
{
    if (!_roSection || _iCount <= 0)
    {
        VZ_REPORT("0", Basic_fnFormat("Error in %s", _strFile.c_str()));
        return;
    }
    TiXmlElement oChild = _roSection.FirstChildElement();
    // Children past the announced count are ignored. When the list runs short, the entries already
    // handed to the callback stay stored.
    for (int iRead = 0; iRead < _iCount; ++iRead, oChild = oChild.NextSiblingElement())
    {
        if (!oChild)
        {
            VZ_REPORT("0", Basic_fnFormat("Error in %s", _strFile.c_str()));
            return;
        }
        _rfnRead(oChild);
    }
}

std::string fnName(const TiXmlElement& _roElement)
{
    const char* szName = _roElement.Attribute("name");
    return szName != nullptr ? szName : "";
}

// A missing or unreadable attribute leaves the 0 set here, so callers cannot tell it from a
// written 0.
float fnFloat(const TiXmlElement& _roElement, const char* _szName)
{
    double dValue = 0.0;
    _roElement.QueryDoubleAttribute(_szName, &dValue);
    return static_cast<float>(dValue);
}

int fnInt(const TiXmlElement& _roElement, const char* _szName)
{
    int iValue = 0;
    _roElement.QueryIntAttribute(_szName, &iValue);
    return iValue;
}

// The last entry of that name.
template <typename T>
int fnFindLast(const std::vector<T>& _rvecList, const std::string& _strName)
{
    for (int iIndex = static_cast<int>(_rvecList.size()) - 1; iIndex >= 0; --iIndex)
        if (_rvecList[static_cast<std::size_t>(iIndex)].m_strName == _strName)
            return iIndex;
    return -1;
}

double fnSeconds(std::chrono::steady_clock::time_point _oStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _oStart).count();
}

} // namespace

// --- The forest controller's models --------------------------------------------------------------

int LandscapeControllerModels::GetNumSeedsByTree() const
{
    return m_roController.GetNumSeedsByTree();
}

int LandscapeControllerModels::GetNumModels() const
{
    return static_cast<int>(m_roController.GetModels().size());
}

// Covers an index out of range as well as an empty slot; the getters below rely on it before they
// index the list.
bool LandscapeControllerModels::HasModel(int _iModel) const
{
    return _iModel >= 0 && _iModel < GetNumModels() && m_roController.GetModels()[static_cast<std::size_t>(_iModel)] != nullptr;
}

float LandscapeControllerModels::GetFootprintSize(int _iModel) const
{
    return HasModel(_iModel) ? m_roController.GetModels()[static_cast<std::size_t>(_iModel)]->TreeFootprintSize : 0.0f;
}

// The first wrapper stands for the whole model. Without one the box is zero, so the tree keeps
// just the fixed clearance from the road.
Scene_CPoint3 LandscapeControllerModels::GetBoundingBoxSize(int _iModel) const
{
    if (!HasModel(_iModel))
        return {0.0f, 0.0f, 0.0f};
    const ForestTreeModel& roModel = *m_roController.GetModels()[static_cast<std::size_t>(_iModel)];
    return roModel.m_vecWrappers.empty() ? Scene_CPoint3(0.0f, 0.0f, 0.0f) : roModel.m_vecWrappers.front()->GetBoundingBoxSize();
}

int LandscapeControllerModels::GetTreeShadeSize(int _iModel) const
{
    return HasModel(_iModel) ? static_cast<int>(m_roController.GetModels()[static_cast<std::size_t>(_iModel)]->TreeShadeSize) : 70;
}

// --- Forest placement ----------------------------------------------------------------------------

void CLandscape::BeginForestPlacement(const ForestDesc::KitDesc& _roKit, const LandscapeForestModels& _roModels)
{
    // The kit and the models are borrowed, not copied, so they must outlive the placement, until
    // EndForestPlacement drops the pointers.
    m_poForestKit = &_roKit;
    m_poForestModels = &_roModels;
    m_iNumSeedsByTree = std::max(1, _roModels.GetNumSeedsByTree());
    // One slot per tree type and seed variant, at type * variants + variant: with 3 types of 4
    // variants there are 12 slots and type 2 owns 8 to 11.
    const std::size_t uiSlots = _roKit.m_vecTrees.size() * static_cast<std::size_t>(std::max(1, _roModels.GetNumSeedsByTree()));
    m_vecStaticTrees.assign(uiSlots, {});
    m_vecLiveTrees.assign(uiSlots, {});
    m_vecGrassTrees.assign(uiSlots, {});
    m_vecGrassTreeDistances.assign(uiSlots, {});
    m_vecRateWarned.clear();
    m_vecFootprintWarned.clear();

    m_vecForestCells.assign(static_cast<std::size_t>(std::max(0, m_iNumCellsX * m_iNumCellsY)), 0);
    if (HasVertexInfo())
        for (int iX = 0; iX < m_iNumCellsX; ++iX)
            for (int iY = 0; iY < m_iNumCellsY; ++iY)
            {
                const int iKind = GetMapValue(iX, iY);
                // Bit 0 means claimed, bit 1 means hedged field. Sand and the first field start
                // out claimed, so no zone takes them; a hedged cell starts at 2, closed to forest
                // zones but open to a hedge zone.
                m_vecForestCells[static_cast<std::size_t>(iX * m_iNumCellsY + iY)] =
                    iKind == CLIMAT_SAND || iKind == CLIMAT_FIELD1 ? 1 : iKind == CLIMAT_FIELD2 ? 2 : 0;
            }
    if (GetCellNormals() == nullptr && m_spHeights != nullptr)
        ComputeCellNormals();

    ForestRoadClearance = 0.3f;
    LandscapeGrassParams oParams;
    oParams.Load();
    GrassRoadDistSqr = oParams.fGrassRoadDistMax > 0.0f ? oParams.fGrassRoadDistMax * oParams.fGrassRoadDistMax : FLT_MAX;
    ForestZoneArea = _roKit.m_fZoneArea;
    const CStageData* poStage = fnGetStage();
    // A stage density of 100 becomes 0.5; a negative one, or no stage, falls back to the kit's
    // own.
    m_fForestDensity = poStage != nullptr && poStage->fnGetForestDensity() >= 0 ? static_cast<float>(poStage->fnGetForestDensity()) * 0.005f
                                                                               : _roKit.m_fDensity;
    const float fFields = Math_fnGetRatio(m_fFieldRatio, 0.0f, 0.6f);
    // The more fields, the lower the factor, from 1.8 down to 1.4. A cell area of 2500 with
    // density 0.5 and no fields gives 0.025 * 1.8 = 0.045, about one cell in 22 passing the draw.
    ForestCellChance = m_fCellArea * m_fForestDensity / 50000.0f * (1.8f - 0.4f * fFields);
    m_poForestRandom = std::make_unique<CRandomUnique>(0);
}

// Goes over the grid once, then over the seeds. In automatic mode the grid pass starts forests and
// hedges alike; with seeds given it starts hedges alone, and the forests come from the second
// pass. The order matters because zones claim cells as they grow, so on a seeded stage the hedges
// take theirs first.
void CLandscape::RunForestPasses()
{
    if (!VZ_CHECK(m_poForestRandom != nullptr, "forest placement not begun"))
        return;
    VZ_ASSERT(m_ForestTreeType.size() == m_ForestSeeds.size(), "problem with forest vectors");
    const bool bAutomatic = m_ForestSeeds.empty();
    Log_fnText(Basic_fnFormat("bAutomaticForests=%d", bAutomatic ? 1 : 0));

    auto oStart = std::chrono::steady_clock::now();
    int iCounter = 0;
    for (int iX = 0; iX < m_iNumCellsX; ++iX)
    {
        for (int iY = 0; iY < m_iNumCellsY; ++iY)
            AddForestInTile(iX, iY, bAutomatic, false, iCounter++);
        // A column of cells is a slice of the build's work.
        RegFire1(BuildSlice(), "Landscape::Forests");
    }
    Log_fnText(Basic_fnFormat("AddforestinTile1:Time=%3.3f s", fnSeconds(oStart)));

    if (!bAutomatic)
    {
        oStart = std::chrono::steady_clock::now();
        // Seeds hold cell coordinates, not world positions, and the seed's index also finds its
        // entry in m_ForestTreeType.
        for (std::size_t uiSeed = 0; uiSeed < m_ForestSeeds.size(); ++uiSeed)
            AddForestInTile(static_cast<int>(m_ForestSeeds[uiSeed].x), static_cast<int>(m_ForestSeeds[uiSeed].y), false, true,
                            static_cast<int>(uiSeed));
        Log_fnText(Basic_fnFormat("AddforestinTile1:Time=%3.3f s", fnSeconds(oStart)));
    }
}

// Takes ownership and replaces the generator made by BeginForestPlacement, so to affect the passes
// it must be called after that method and before them. Passing null makes RunForestPasses refuse
// to run.
void CLandscape::SetForestRandom(std::unique_ptr<CRandomUnique> _poRandom)
{
    m_poForestRandom = std::move(_poRandom);
}

// Frees the working data but keeps the tree lists, which are the result. After this
// AddForestInTile does nothing until placement is begun again.
void CLandscape::EndForestPlacement()
{
    m_vecForestCells.clear();
    m_vecForestCells.shrink_to_fit();
    m_poForestRandom.reset();
    m_poForestKit = nullptr;
    m_poForestModels = nullptr;
}

// Measures from the cell's corner vertex to the whole list of road points and stops at the first
// one within reach. With no road points it answers true, so an automatic zone then loses all its
// cells.
bool CLandscape::IsFarFromRoadPoints(int _iX, int _iY, float _fDistance) const
{
    const Scene_CPoint3 oPosition = GetVertexPosition(_iX, _iY);
    const float fLimit = _fDistance * _fDistance;
    for (const Math_CPoint2D& roPoint : m_vecRoadPoints)
    {
        const float fDX = roPoint.x - oPosition.x;
        const float fDY = roPoint.y - oPosition.y;
        if (fDX * fDX + fDY * fDY < fLimit)
            return false;
    }
    return true;
}

// Looks at the road points recorded on the cell's four corner vertices instead of the full list
// used by IsFarFromRoadPoints. FLT_MAX means none is recorded there, and callers read it as far
// from the road; a point 3 and 4 units away gives 25.
float CLandscape::GetSqrDistanceToRoad(int _iX, int _iY, const Scene_CPoint3& _roPosition) const
{
    float fBest = FLT_MAX;
    if (!HasVertexInfo())
        return fBest;
    static const int s_aiCorners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto& raiCorner : s_aiCorners)
    {
        const int iX = _iX + raiCorner[0];
        const int iY = _iY + raiCorner[1];
        if (!VZ_CHECK(iX >= 0 && iX < m_iNumVertsX && iY >= 0 && iY < m_iNumVertsY, "Bad locals coords!!!"))
            continue;
        for (const Math_CPoint2D& roPoint : GetVertexInfo(iX, iY).m_vecRoadPoints)
        {
            const float fDX = roPoint.x - _roPosition.x;
            const float fDY = roPoint.y - _roPosition.y;
            fBest = std::min(fBest, fDX * fDX + fDY * fDY);
        }
    }
    return fBest;
}

// Grows one zone from a starting cell: checks whether the cell may start one, collects and claims
// the cells around it, picks a tree type, then plants. Hedged fields get hedges and crops;
// elsewhere trees are scattered until their footprints add up to the zone's area. Claims are made
// before planting, so a zone that ends up empty still keeps its cells.
void CLandscape::AddForestInTile(int _iX, int _iY, bool _bAutomatic, bool _bSeed, int _iIndex)
{
    if (m_poForestRandom == nullptr || m_poForestKit == nullptr || m_poForestModels == nullptr || !HasVertexInfo())
        return;
    // A seed outside the grid plants nothing.
    if (_iX < 0 || _iX >= m_iNumCellsX || _iY < 0 || _iY >= m_iNumCellsY)
        return;
    CRandom& roRandom = *m_poForestRandom;
    const auto fnCell = [this](int _iCX, int _iCY) -> std::uint8_t& {
        return m_vecForestCells[static_cast<std::size_t>(_iCX * m_iNumCellsY + _iCY)];
    };

    const bool bHedge = GetMapValue(_iX, _iY) == CLIMAT_FIELD2;
    // On a seeded stage the grid pass goes on just for hedged cells, and seed calls are refused in
    // automatic mode.
    if ((!_bAutomatic && !_bSeed && !bHedge) || (_bAutomatic && _bSeed))
        return;
    bool bNearField = false;
    if (bHedge)
    {
        if ((fnCell(_iX, _iY) & 1) != 0)
            return;
    }
    else
    {
        if (fnCell(_iX, _iY) != 0)
            return;
        static const int s_aiNeighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& raiStep : s_aiNeighbours)
        {
            const int iKind = GetMapValue(std::clamp(_iX + raiStep[0], 0, m_iNumCellsX - 1), std::clamp(_iY + raiStep[1], 0, m_iNumCellsY - 1));
            bNearField = bNearField || iKind == CLIMAT_FIELD1 || iKind == CLIMAT_FIELD2;
        }
    }
    // Hedged cells and cells beside a field skip the draw and go straight on, so forests gather
    // along fields.
    if (_bAutomatic && !bHedge && !bNearField && ForestCellChance < roRandom.m_fn_fGetFloatRange(0.0f, 1.0f))
        return;

    Scene_CPoint3 oStart = GetVertexPosition(_iX, _iY);
    const ForestDesc::KitClimat* poBand = nullptr;
    // The first band high enough wins, so bands must be listed from low to high: with limits 500
    // and 1500, a height of 800 takes the second. Ground above all the limits grows nothing.
    for (const ForestDesc::KitClimat& roBand : m_poForestKit->m_vecClimats)
        if (roBand.m_fAltitudeMax >= oStart.z)
        {
            poBand = &roBand;
            break;
        }
    if (poBand == nullptr)
        return;

    // The zone: the cells around, filtered and claimed.
    // A zone smaller than a cell still takes its own cell.
    const unsigned uiMaxCells = m_fCellArea > 0.0f && ForestZoneArea > 0.0f ? std::max(1u, static_cast<unsigned>(ForestZoneArea / m_fCellArea)) : 0u;
    // Zero here means that one of the two areas is 0 or less. A zone area of 10000 over cells of
    // 2500 gives 4 cells, and one of 1000 is raised to 1.
    if (uiMaxCells == 0)
        return;
    oStart.z = FLT_MAX;
    LandscapeCellSet setZone;
    CollectQuads(oStart, setZone, uiMaxCells);
    const Scene_CPoint3* poNormals = GetCellNormals();
    for (auto itCell = setZone.begin(); itCell != setZone.end();)
    {
        const auto [iCX, iCY] = *itCell;
        const std::uint8_t ui8Cell = fnCell(iCX, iCY);
        const Scene_CPoint3 oVertex = GetVertexPosition(iCX, iCY);
        const float fDX = oVertex.x - m_oReferencePoint.x;
        const float fDY = oVertex.y - m_oReferencePoint.y;
        // A hedge zone may take free cells as well as hedged ones; a forest zone takes cells that
        // are neither claimed nor hedged.
        const bool bTaken = bHedge ? (ui8Cell & 1) != 0 : ui8Cell != 0;
        const bool bSteep = poNormals != nullptr && poNormals[iCY + iCX * m_iNumCellsY].z < s_fForestNormalMin;
        if (bTaken || fDX * fDX + fDY * fDY < s_fReferenceClearanceSqr || bSteep || oVertex.z > poBand->m_fAltitudeMax)
            itCell = setZone.erase(itCell);
        else
            ++itCell;
    }
    for (auto itCell = setZone.begin(); itCell != setZone.end();)
    {
        std::uint8_t& rui8Cell = fnCell(itCell->first, itCell->second);
        if ((rui8Cell & 1) != 0)
        {
            itCell = setZone.erase(itCell);
            continue;
        }
        // Setting bit 0 keeps the hedge mark, so 2 becomes 3 and the cell is closed to hedge and
        // forest zones alike.
        rui8Cell |= 1;
        ++itCell;
    }
    // Runs after the claim, so cells dropped here for lying too far from the road stay claimed and
    // no later zone starts from them.
    if (_bAutomatic)
        std::erase_if(setZone, [this](const std::pair<int, int>& _roCell) {
            return IsFarFromRoadPoints(_roCell.first, _roCell.second, s_fAutomaticRoadReach);
        });
    const std::vector<std::pair<int, int>> vecCells(setZone.begin(), setZone.end());

    // The zone's tree type.
    const int iPerType = std::max(1, m_poForestModels->GetNumSeedsByTree());
    const int iNumModels = m_poForestModels->GetNumModels();
    int iType = -1;
    // A seed's own type counts if it is within the model range; otherwise the type is drawn from
    // the band, as for automatic zones.
    if (_bSeed && _iIndex >= 0 && static_cast<std::size_t>(_iIndex) < m_ForestTreeType.size() && m_ForestTreeType[static_cast<std::size_t>(_iIndex)] >= 0 &&
        m_ForestTreeType[static_cast<std::size_t>(_iIndex)] < iNumModels)
        iType = m_ForestTreeType[static_cast<std::size_t>(_iIndex)];
    else
    {
        if (poBand->m_vecTrees.empty())
            return;
        const float fDraw = roRandom.m_fn_fGetFloat();
        // Rates are read as running totals: with 0.3, 0.7 and 1.0 a draw of 0.5 takes the second
        // tree. If none exceeds the draw, the first tree stands in after a report.
        for (std::size_t uiTree = 0; uiTree < poBand->m_vecTrees.size() && uiTree < poBand->m_vecRates.size(); ++uiTree)
            if (poBand->m_vecRates[uiTree] > fDraw)
            {
                iType = poBand->m_vecTrees[uiTree];
                break;
            }
        if (iType < 0)
        {
            VZ_REPORT("0", "Pb de rates");
            iType = poBand->m_vecTrees.front();
        }
    }
    const int iFirstModel = iType * iPerType;
    if (!m_poForestModels->HasModel(iFirstModel))
    {
        VZ_REPORT("m_pkForestController->m_vecLiveTrees[iTreeIndex]", "Tree type not loaded");
        return;
    }
    const float fSize = m_poForestModels->GetFootprintSize(iFirstModel);
    const auto fnDrawModel = [&](int _iSlots) {
        // Picks one of the type's variants: with first model 8 and 4 variants, a draw of 0.6 adds
        // 2 and gives 10. The clamp keeps the index below the caller's slot count.
        const int iModel = iFirstModel + static_cast<int>(roRandom.m_fn_fGetFloat() * static_cast<float>(iPerType));
        return std::clamp(iModel, 0, std::max(0, _iSlots - 1));
    };
    const float fSpanX = (m_oBoundMax.x - m_oBoundMin.x) / static_cast<float>(m_iNumCellsX);
    const float fSpanY = (m_oBoundMax.y - m_oBoundMin.y) / static_cast<float>(m_iNumCellsY);
    // The ground under a spot of the cell at local offset (fx, fy); FLT_MAX when nothing is there.
    const auto fnGround = [this](int _iCX, int _iCY, float _fFX, float _fFY, const Scene_CPoint3& _roPosition) {
        if (m_fn_bIsVertex(_iCX, _iCY) && GetVertexInfo(_iCX, _iCY).m_ui8QuadRemoved == 0)
        {
            Math_CPoint2D oLocal(static_cast<float>(_iCX) + _fFX, static_cast<float>(_iCY) + _fFY);
            ClampLocal(oLocal);
            return InterpolateHeight(oLocal);
        }
        return PickHeight(_roPosition);
    };

    if (bHedge)
    {
        const int iSlots = static_cast<int>(m_vecLiveTrees.size());
        for (auto itCell = vecCells.rbegin(); itCell != vecCells.rend(); ++itCell)
        {
            const auto [iCX, iCY] = *itCell;
            // There is no stop at the first success, so a cell can receive up to 15 trees.
            for (int iAttempt = 0; iAttempt < s_iHedgeAttempts; ++iAttempt)
            {
                const float fR1 = roRandom.m_fn_fGetFloat();
                const float fR2 = roRandom.m_fn_fGetFloat();
                Scene_CPoint3 oPosition = GetVertexPosition(iCX, iCY);
                oPosition.x += fSpanX * fR1;
                oPosition.y += fSpanY * fR2;
                // Field type 0 marks the hedges on the culture map. Crops, unmatched colours (-1)
                // and a missing map are passed over, which keeps hedges apart from what
                // PlantFieldCultures sows on types 1 and up.
                if (GetFieldCultureAt(oPosition) != 0)
                    continue;
                const float fDistance = GetSqrDistanceToRoad(iCX, iCY, oPosition);
                if (fDistance < s_fHedgeRoadDistSqr)
                    continue;
                const int iModel = fnDrawModel(iSlots);
                oPosition.z = fnGround(iCX, iCY, fR1, fR2, oPosition);
                if (oPosition.z == FLT_MAX || iSlots == 0)
                    continue;
                m_vecLiveTrees[static_cast<std::size_t>(iModel)].push_back(oPosition);
                m_vecGrassTrees[static_cast<std::size_t>(iModel)].push_back(oPosition);
                // Stays parallel to m_vecGrassTrees, as a plain rather than squared distance.
                // Hedge trees are listed whatever GrassRoadDistSqr says.
                m_vecGrassTreeDistances[static_cast<std::size_t>(iModel)].push_back(std::sqrt(fDistance));
            }
        }
        PlantFieldCultures(vecCells);
        return;
    }

    // Area to cover: 4 cells of 2500 make 10000, and a footprint size of 5 adds about 78.5 a tree,
    // so 128 trees fill it.
    const float fTarget = static_cast<float>(vecCells.size()) * m_fCellArea;
    if (fTarget <= 0.0f)
        return;
    if (fSize <= 0.0f)
    {
        // Trees that cover nothing would never fill the zone.
        if (std::find(m_vecFootprintWarned.begin(), m_vecFootprintWarned.end(), iFirstModel) == m_vecFootprintWarned.end())
        {
            m_vecFootprintWarned.push_back(iFirstModel);
            VZ_REPORT("TreeFootprintSize > 0", Basic_fnFormat("Tree model %d has no footprint: its zones stay empty", iFirstModel));
        }
        return;
    }
    const float fRange = m_fLiveTreeRangeFactor;
    float fCovered = 0.0f;
    int iFailures = 0;
    for (int iAttempt = 0; fCovered < fTarget && iAttempt < s_iZoneAttempts; ++iAttempt)
    {
        if (iFailures >= s_iZoneFailures)
            break;
        // Counted before the tests, so each test up to the ground height can simply continue; a
        // good spot clears the count.
        ++iFailures;
        const auto [iCX, iCY] = vecCells[static_cast<std::size_t>(roRandom.m_fn_iGetIntRange(0, static_cast<int>(vecCells.size()) - 1))];
        const int iModel = fnDrawModel(iNumModels);
        if (!m_poForestModels->HasModel(iModel))
        {
            VZ_REPORT("m_pkForestController->m_vecLiveTrees[iTreeIndex]", "Tree type not loaded");
            return;
        }
        const Scene_CPoint3 oBox = m_poForestModels->GetBoundingBoxSize(iModel);
        // The wider side of the tree keeps it off the road: a box 4 wide with clearance 0.3 needs
        // 2.3, or 5.29 squared.
        const float fHalf = 0.5f * std::max(oBox.x, oBox.y);
        const float fR1 = roRandom.m_fn_fGetFloat();
        const float fR2 = roRandom.m_fn_fGetFloat();
        Scene_CPoint3 oPosition = GetVertexPosition(iCX, iCY);
        oPosition.x += fSpanX * fR1;
        oPosition.y += fSpanY * fR2;
        if (m_fn_bIsVertex(iCX, iCY) && GetVertexInfo(iCX, iCY).m_ui8BuiltUp != 0)
            continue;
        const float fDistance = GetSqrDistanceToRoad(iCX, iCY, oPosition);
        const float fClear = ForestRoadClearance + fHalf;
        if (fDistance < fClear * fClear)
            continue;
        oPosition.z = fnGround(iCX, iCY, fR1, fR2, oPosition);
        if (oPosition.z == FLT_MAX)
            continue;
        iFailures = 0;

        bool bLive = false;
        // Live when close to the road: size 6 and range 50 give 100 units. Out to about 158 units
        // (10 * 50 * 50 = 25000 squared) a tree is live as well if a side neighbour of its cell is
        // still free, which is the forest's edge.
        const float fNear = fSize * fRange / 3.0f;
        if (fDistance < fNear * fNear)
            bLive = true;
        else if (fDistance < 10.0f * fRange * fRange)
        {
            static const int s_aiNeighbours[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
            for (const auto& raiStep : s_aiNeighbours)
            {
                const int iNX = iCX + raiStep[0];
                const int iNY = iCY + raiStep[1];
                if (iNX >= 0 && iNX < m_iNumCellsX && iNY >= 0 && iNY < m_iNumCellsY && fnCell(iNX, iNY) == 0)
                    bLive = true;
            }
        }
        const std::size_t uiModel = static_cast<std::size_t>(iModel);
        if (uiModel >= m_vecLiveTrees.size())
            continue;
        if (bLive)
        {
            m_vecLiveTrees[uiModel].push_back(oPosition);
            if (fDistance < GrassRoadDistSqr)
            {
                m_vecGrassTrees[uiModel].push_back(oPosition);
                m_vecGrassTreeDistances[uiModel].push_back(std::sqrt(fDistance));
            }
        }
        else
            m_vecStaticTrees[uiModel].push_back(oPosition);
        // The zone's first model supplies the footprint for all variants, and live and static
        // trees count alike.
        fCovered += 3.14159265f * fSize * fSize;
    }
}

// --- Field cultures ------------------------------------------------------------------------------

std::string CLandscape::GetGrassTextureName(int _iKind) const
{
    return fnSideFile(GetClimateTexturePath(_iKind), "_Grass.dds");
}

std::string CLandscape::GetFieldGrassMapName(int _iKind) const
{
    return fnSideFile(GetClimateTexturePath(_iKind), "_FieldGrass.bmp");
}

std::string CLandscape::GetFieldGrassXml(int _iKind) const
{
    return fnSideFile(GetClimateTexturePath(_iKind), "_FieldGrass.xml");
}

// Loads once: later calls return while any culture is held. The text is parsed here as a check and
// again by LoadFieldCulturesText, which fills the lists.
void CLandscape::LoadFieldCultures()
{
    if (!m_vecCultures.empty())
        return;
    const std::string strFile = GetFieldGrassXml(CLIMAT_FIELD2);
    std::string strText;
    if (fnCanRead(strFile))
    {
        std::ifstream oStream(Plat_fnResolvePath(strFile), std::ios::binary);
        strText.assign(std::istreambuf_iterator<char>(oStream), std::istreambuf_iterator<char>());
    }
    TiXmlDocument oDocument;
    if (strText.empty() || !oDocument.Parse(strText.c_str()) || !oDocument.RootElement())
    {
        VZ_REPORT("0", Basic_fnFormat("Error cannot load %s", strFile.c_str()));
        return;
    }
    LoadFieldCulturesText(strText.c_str(), strFile);
}

// Expects four sections in order under the root: header with counts, maps, cultures, field types.
// They are taken by position, not by tag. The order is needed because cultures store indices into
// the maps and field types store indices into the cultures. The old lists are emptied first, so a
// failed parse leaves none.
void CLandscape::LoadFieldCulturesText(const char* _szText, const std::string& _strName)
{
    m_vecFieldMaps.clear();
    m_vecCultures.clear();
    m_vecFieldTypes.clear();
    TiXmlDocument oDocument;
    if (_szText == nullptr || !oDocument.Parse(_szText) || !oDocument.RootElement())
    {
        VZ_REPORT("0", Basic_fnFormat("Error cannot load %s", _strName.c_str()));
        return;
    }
    const TiXmlElement oHeader = oDocument.RootElement().FirstChildElement();
    if (!oHeader)
    {
        VZ_REPORT("0", Basic_fnFormat("Error in %s", _strName.c_str()));
        return;
    }
    const int iNumMaps = fnInt(oHeader, "nummap");
    const int iNumCultures = fnInt(oHeader, "numculture");
    const int iNumFieldTypes = fnInt(oHeader, "numfieldtype");
    const TiXmlElement oMaps = oHeader.NextSiblingElement();
    const TiXmlElement oCultures = oMaps ? oMaps.NextSiblingElement() : TiXmlElement();
    const TiXmlElement oFieldTypes = oCultures ? oCultures.NextSiblingElement() : TiXmlElement();

    fnReadSection(oMaps, iNumMaps, _strName, [this](const TiXmlElement& _roMap) {
        m_vecFieldMaps.push_back({fnName(_roMap), fnFloat(_roMap, "minwidth"), fnFloat(_roMap, "maxwidth"), fnFloat(_roMap, "minheight"),
                                  fnFloat(_roMap, "maxheight"), fnFloat(_roMap, "minwind"), fnFloat(_roMap, "maxwind")});
    });
    fnReadSection(oCultures, iNumCultures, _strName, [this, &_strName](const TiXmlElement& _roCulture) {
        LandscapeCulture oCulture;
        oCulture.m_strName = fnName(_roCulture);
        oCulture.m_iRowX = fnInt(_roCulture, "iRowX");
        // At least 1, because PlantFieldCultures takes the row counters modulo this value.
        Math_fnClampInt(oCulture.m_iRowX, 1, 10);
        oCulture.m_iRowY = fnInt(_roCulture, "iRowY");
        Math_fnClampInt(oCulture.m_iRowY, 1, 10);
        const int iNumRefs = fnInt(_roCulture, "nummap");
        if (!VZ_CHECK(iNumRefs >= 1, Basic_fnFormat("Error in %s culture %s must have map", _strName.c_str(), oCulture.m_strName.c_str())))
        {
            // Kept without maps so that field types can still find it by name; PlantFieldCultures
            // skips it.
            m_vecCultures.push_back(std::move(oCulture));
            return;
        }
        TiXmlElement oRef = _roCulture.FirstChildElement();
        for (int iRef = 0; iRef < iNumRefs && oRef; ++iRef, oRef = oRef.NextSiblingElement())
        {
            const std::string strMap = fnName(oRef);
            const int iMap = fnFindLast(m_vecFieldMaps, strMap);
            const bool bfound = iMap >= 0;
            // An unknown name is reported and left out, so the stored indices can be used without
            // another check.
            if (VZ_CHECK(bfound, Basic_fnFormat("Error in %s : Map %s not found", _strName.c_str(), strMap.c_str())))
                oCulture.m_vecMaps.push_back(iMap);
        }
        m_vecCultures.push_back(std::move(oCulture));
    });
    fnReadSection(oFieldTypes, iNumFieldTypes, _strName, [this, &_strName](const TiXmlElement& _roType) {
        LandscapeFieldType oType;
        oType.m_strName = fnName(_roType);
        oType.m_fR = fnFloat(_roType, "r");
        oType.m_fG = fnFloat(_roType, "g");
        oType.m_fB = fnFloat(_roType, "b");
        const int iNumRefs = fnInt(_roType, "numculture");
        TiXmlElement oRef = _roType.FirstChildElement();
        for (int iRef = 0; iRef < iNumRefs && oRef; ++iRef, oRef = oRef.NextSiblingElement())
        {
            const std::string strCulture = fnName(oRef);
            const int iCulture = fnFindLast(m_vecCultures, strCulture);
            const bool bfound = iCulture >= 0;
            if (VZ_CHECK(bfound, Basic_fnFormat("Error in %s : Culture %s not found", _strName.c_str(), strCulture.c_str())))
                oType.m_vecCultures.push_back(iCulture);
        }
        // The position in the list has meaning: type 0 is where hedges stand, the others carry
        // crops.
        m_vecFieldTypes.push_back(std::move(oType));
    });
}

// Returns the index of the field type whose colour matches the map at this position, or -1 when
// there is no map or no match. The map repeats across the landscape.
int CLandscape::GetFieldCultureAt(const Scene_CPoint3& _roPosition) const
{
    if (m_vclimats.size() <= CLIMAT_FIELD2 || m_vclimats[CLIMAT_FIELD2].m_spFieldMapImage == nullptr)
        return -1;
    const Render_CPixelData* poMap = m_vclimats[CLIMAT_FIELD2].m_spFieldMapImage.get();
    if (poMap->m_fn_uiGetWidth() == 0 || poMap->m_fn_uiGetHeight() == 0)
        return -1;
    const float fRepeat = Landscape_fnGetMappingSizes().m_fField2 > 0.0f ? Landscape_fnGetMappingSizes().m_fField2 : 150.0f;
    float fU = (_roPosition.x - m_oBoundMin.x) / fRepeat;
    float fV = (_roPosition.y - m_oBoundMin.y) / fRepeat;
    // Keeps the fraction, also for negative values: 400 units in with a repeat of 150 gives 2.667,
    // so 0.667.
    fU -= std::floor(fU);
    fV -= std::floor(fV);
    const std::uint32_t uiTexel = SampleTexel(fU, fV, poMap);
    const float fR = static_cast<float>(uiTexel & 0xFF);
    const float fG = static_cast<float>(uiTexel >> 8 & 0xFF);
    const float fB = static_cast<float>(uiTexel >> 16 & 0xFF);
    for (int iType = static_cast<int>(m_vecFieldTypes.size()) - 1; iType >= 0; --iType)
    {
        const LandscapeFieldType& roType = m_vecFieldTypes[static_cast<std::size_t>(iType)];
        // Colours must match exactly on the 0 to 255 scale, so a texel of an in-between shade
        // belongs to no type.
        if (roType.m_fR == fR && roType.m_fG == fG && roType.m_fB == fB)
            return iType;
    }
    return -1;
}

// Sows crop blades over the hedged cells of one zone, trying a jittered grid of spots and keeping
// those on a crop colour, on the culture's rows and off the road. The blades are added to
// m_vecFieldGrassBlades.
void CLandscape::PlantFieldCultures(const std::vector<std::pair<int, int>>& _rvecCells)
{
    if (GFContext::GetInstance().m_ucGrass == 0 || StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Forests) < 2 ||
        m_poForestRandom == nullptr)
        return;
    CRandom& roRandom = *m_poForestRandom;
    const float fShare = Math_fnGetRatio(m_fTileSizeX * m_fTileSizeY, 4000000.0f, 16000000.0f);
    // The chance of leaving a field type out grows with the tile: 0.3 at an area of 4,000,000 and
    // 0.85 at 16,000,000.
    const float fLeftOut = 0.55f * fShare + 0.3f;
    // Drawn anew in each call, so a crop left out of one zone may grow in the next.
    for (auto itType = m_vecFieldTypes.rbegin(); itType != m_vecFieldTypes.rend(); ++itType)
        itType->m_iLeftOut = fLeftOut > roRandom.m_fn_fGetFloatRange(0.0f, 1.0f) ? 1 : 0;

    // Two spots per unit: a cell of 50 gives 100 steps of 0.5. A cell under half a unit gives 0
    // and is refused before the division.
    const int iNX = static_cast<int>(2.0f * m_fCellSizeX);
    const int iNY = static_cast<int>(2.0f * m_fCellSizeY);
    if (iNX <= 0 || iNY <= 0)
        return;
    const float fStepX = m_fCellSizeX / static_cast<float>(iNX);
    const float fStepY = m_fCellSizeY / static_cast<float>(iNY);
    for (auto itCell = _rvecCells.rbegin(); itCell != _rvecCells.rend(); ++itCell)
    {
        const auto [iCX, iCY] = *itCell;
        if (GetMapValue(iCX, iCY) != CLIMAT_FIELD2)
            continue;
        const Scene_CPoint3 oVertex = GetVertexPosition(iCX, iCY);
        for (int iI = 0; iI < iNX; ++iI)
            for (int iJ = 0; iJ < iNY; ++iJ)
            {
                const float fOffX = static_cast<float>(iI) * fStepX + roRandom.m_fn_fGetFloatRange(-0.55f, 0.55f);
                const float fOffY = static_cast<float>(iJ) * fStepY + roRandom.m_fn_fGetFloatRange(-0.35f, 0.35f);
                Scene_CPoint3 oPosition(oVertex.x + fOffX, oVertex.y + fOffY, oVertex.z);
                const int iType = GetFieldCultureAt(oPosition);
                if (iType < 1)
                    continue;
                const LandscapeFieldType& roType = m_vecFieldTypes[static_cast<std::size_t>(iType)];
                if (roType.m_iLeftOut != 0 || roType.m_vecCultures.empty())
                    continue;
                // The cell's iCY chooses the culture, so neighbours along X share it: with 3
                // cultures, iCY 7 takes entry 1.
                const LandscapeCulture& roCulture =
                    m_vecCultures[static_cast<std::size_t>(roType.m_vecCultures[static_cast<std::size_t>(iCY) % roType.m_vecCultures.size()])];
                // An m_iRowX of 4 keeps every fourth spot, 2 units apart when the step is 0.5.
                if (roCulture.m_vecMaps.empty() || iI % roCulture.m_iRowX != 0 || iJ % roCulture.m_iRowY != 0)
                    continue;
                if (GetSqrDistanceToRoad(iCX, iCY, oPosition) < s_fHedgeRoadDistSqr)
                    continue;
                if (m_fn_bIsVertex(iCX, iCY) && GetVertexInfo(iCX, iCY).m_ui8QuadRemoved == 0)
                {
                    Math_CPoint2D oLocal(static_cast<float>(iCX) + fOffX / m_fCellSizeX, static_cast<float>(iCY) + fOffY / m_fCellSizeY);
                    // Jitter can push the first spot of a cell below its corner, which at the
                    // border lies outside the grid.
                    ClampLocal(oLocal);
                    oPosition.z = InterpolateHeight(oLocal);
                }
                else
                {
                    oPosition.z = PickHeight(oPosition);
                    if (oPosition.z == FLT_MAX)
                        continue;
                }
                const int iMap = roCulture.m_vecMaps[static_cast<std::size_t>(
                    roRandom.m_fn_iGetIntRange(0, static_cast<int>(roCulture.m_vecMaps.size()) - 1))];
                const LandscapeFieldMap& roMap = m_vecFieldMaps[static_cast<std::size_t>(iMap)];
                const float fWidth = roRandom.m_fn_fGetFloatRange(roMap.m_fMinWidth, roMap.m_fMaxWidth);
                const float fHeight = roRandom.m_fn_fGetFloatRange(roMap.m_fMinHeight, roMap.m_fMaxHeight);
                const float fSway = roRandom.m_fn_fGetFloatRange(roMap.m_fMinWind, roMap.m_fMaxWind);
                std::uint8_t aucColour[3];
                // Stays between 231 and 255, so the cast to a byte cannot wrap.
                for (std::uint8_t& rucChannel : aucColour)
                    rucChannel = static_cast<std::uint8_t>(static_cast<int>(243.0f + roRandom.m_fn_fGetFloatRange(-12.0f, 12.0f)));
                // The byte carries the map index and the mirror flag together, so the index is
                // masked before the flag is added.
                int iMapByte = iMap & GrassLayer::s_ucMapIndex;
                if (roRandom.m_fn_iGetIntRange(0, 100) <= 30)
                    iMapByte |= GrassLayer::s_ucMirror;
                GrassLayer oBlade;
                oBlade.Set(oPosition.x, oPosition.y, oPosition.z, aucColour[0], aucColour[1], aucColour[2], fWidth, fHeight,
                           static_cast<std::uint8_t>(iMapByte), fSway, 1.0f);
                m_vecFieldGrassBlades.push_back(oBlade);
            }
    }
}
