// The grass the landscape plants: tufts under the trees that stand near the road, and bands of
// blades beside the race road alternating with gaps. Both read their numbers from the grass
// parameter file and hand their blades to one grass scene of the landscape.
#include "world/landscape/Landscape.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "core/xml/XmlDocument.h"
#include "framework/grass/GFWindController.h"
#include "framework/grass/GrassScene.h"
#include "platform/FileSystem.h"
#include "render/GFContext.h"
#include "render/Renderer.h"
#include "stage/StageBuilder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <span>
#include <utility>

namespace {

constexpr float s_fTwoPi = 6.28318530718f;
// The grass engine's time factor after a build.
constexpr float s_fGrassTimeFactor = 2.0f;
// Bytes a blade costs, as the logs count them.
constexpr int s_iTreeBladeBytes = 100;
// Used only for the megabyte figure that BuildGrassNearSpline logs; no allocation depends on it.
constexpr int s_iRoadBladeBytes = 244;
// Sector length for the road bands. BuildGrassNearSpline passes this constant, while BuildGrass
// passes fGrassSectorLength from the parameters.
constexpr float s_fRoadSectorLength = 100.0f;

// Writes the target only when the attribute exists and parses as a number, so a missing or
// malformed attribute leaves the value the caller had put there. LoadText relies on this to keep
// defaults.
void fnRead(const TiXmlElement& _roElement, const char* _szName, float& _rfValue)
{
    double dValue = 0.0;
    if (_roElement.QueryDoubleAttribute(_szName, &dValue) == TIXML_SUCCESS)
        _rfValue = static_cast<float>(dValue);
}

// Gate for the road bands. BuildGrass makes the same two tests inline and adds the forest option
// to them.
bool fnGrassAllowed()
{
    const GFContext& roContext = GFContext::GetInstance();
    return roContext.m_iPixelShaderProfile >= 2 && roContext.m_ucGrass != 0;
}

} // namespace

// --- The parameter file ------------------------------------------------------------------------

bool LandscapeGrassParams::Load()
{
    const std::string strPath = StageBuilder_GetDataPath() + s_szFileName;
    std::ifstream oStream(Plat_fnResolvePath(strPath), std::ios::binary);
    // A file that can't be opened leaves the object as it was. Both builders ignore the result and
    // go on with the default values.
    if (!oStream.is_open())
        return false;
    const std::string strText((std::istreambuf_iterator<char>(oStream)), std::istreambuf_iterator<char>());
    return LoadText(strText.c_str(), strPath);
}

// Parses into a copy and commits it in one assignment at the end, so text that fails to parse
// changes nothing. Text that parses but has neither GrassTree nor GrassRoad still succeeds, with
// the values unchanged.
bool LandscapeGrassParams::LoadText(const char* _szText, const std::string& _strName)
{
    TiXmlDocument oDocument;
    if (_szText == nullptr || !oDocument.Parse(_szText) || !oDocument.RootElement())
    {
        VZ_REPORT("LoadFile", Basic_fnFormat("%s: %s", _strName.c_str(), oDocument.ErrorDesc()));
        return false;
    }
    // The copy starts from the current values, which serve as defaults twice: for attributes the
    // text omits, and for values refused by the checks further down.
    LandscapeGrassParams oRead = *this;
    using Field = float LandscapeGrassParams::*;
    static const std::pair<const char*, Field> s_aoTree[] = {
        {"fGrassRoadDistMin", &LandscapeGrassParams::fGrassRoadDistMin}, {"fGrassRoadDistMax", &LandscapeGrassParams::fGrassRoadDistMax},
        {"fGrassSectorLength", &LandscapeGrassParams::fGrassSectorLength}, {"fGrassNormalMin", &LandscapeGrassParams::fGrassNormalMin},
        {"fGrassRadiusTronc", &LandscapeGrassParams::fGrassRadiusTronc},   {"fGrassRadiusHigh", &LandscapeGrassParams::fGrassRadiusHigh},
        {"fGrassRadiusLow", &LandscapeGrassParams::fGrassRadiusLow},       {"fGrassSizeTronc", &LandscapeGrassParams::fGrassSizeTronc},
        {"fGrassSizeHigh", &LandscapeGrassParams::fGrassSizeHigh},         {"fGrassSizeLow", &LandscapeGrassParams::fGrassSizeLow},
    };
    static const std::pair<const char*, Field> s_aoRoad[] = {
        {"fStepMin", &LandscapeGrassParams::fStepMin},     {"fStepMax", &LandscapeGrassParams::fStepMax},
        {"fGapMin", &LandscapeGrassParams::fGapMin},       {"fGapMax", &LandscapeGrassParams::fGapMax},
        {"fZoneMin", &LandscapeGrassParams::fZoneMin},     {"fZoneMax", &LandscapeGrassParams::fZoneMax},
        {"fBorderMin", &LandscapeGrassParams::fBorderMin}, {"fBorderMax", &LandscapeGrassParams::fBorderMax},
        {"fSizeMin", &LandscapeGrassParams::fSizeMin},     {"fSizeMax", &LandscapeGrassParams::fSizeMax},
    };
    // Elements are applied in document order, so when GrassTree or GrassRoad occurs more than
    // once, the later element overrides the attributes it repeats.
    for (TiXmlElement oChild = oDocument.RootElement().FirstChildElement(); oChild; oChild = oChild.NextSiblingElement())
    {
        const std::string strName = oChild.Value();
        const bool bTree = strName == "GrassTree";
        if (!bTree && strName != "GrassRoad")
            continue;
        // Both tables hold ten rows, so both spans have the same fixed extent and therefore the
        // same type. Adding a row to one table alone gives the conditional two unrelated types and
        // stops it compiling; a dynamic extent would then be needed.
        for (const auto& [rszName, rpField] : bTree ? std::span(s_aoTree) : std::span(s_aoRoad))
            fnRead(oChild, rszName, oRead.*rpField);
        // The one integer among the parameters can't go through the float member pointers, so it
        // is read on its own.
        if (bTree)
            oChild.QueryIntAttribute("iNumGrassPerTree", &oRead.iNumGrassPerTree);
    }
    // Values that would stall a build keep their defaults.
    const auto fnKeep = [&](bool _bBad, const char* _szWhat, auto& _rValue, auto _Default) {
        if (_bBad)
        {
            VZ_REPORT(_szWhat, Basic_fnFormat("%s: %s refused, default kept", _strName.c_str(), _szWhat));
            _rValue = _Default;
        }
    };
    // BuildGrassNearSpline advances by a draw between these two values, so a zero or negative step
    // could keep its loop from ending. The negated comparison also refuses a minimum that is NaN.
    fnKeep(!(oRead.fStepMin > 0.0f) || !(oRead.fStepMax >= oRead.fStepMin), "fStepMin > 0 && fStepMax >= fStepMin", oRead.fStepMin, fStepMin);
    // A refused pair resets only the minimum, so the maximum may still lie below it. With a
    // default minimum of 2 and a file giving 5 and 3, the minimum becomes 2 and 3 stays; a file
    // maximum of 1 would be raised to 2.
    if (oRead.fStepMin == fStepMin)
        oRead.fStepMax = std::max(oRead.fStepMax, fStepMin);
    // Zero is accepted and simply plants nothing under the trees. The upper bound limits the tuft
    // loop that BuildGrass runs for each tree.
    fnKeep(oRead.iNumGrassPerTree < 0 || oRead.iNumGrassPerTree > 100000, "iNumGrassPerTree", oRead.iNumGrassPerTree, iNumGrassPerTree);
    // BuildGrass divides by this radius when it turns probe heights into slopes, so zero must not
    // get through.
    fnKeep(!(oRead.fGrassRadiusLow > 0.0f), "fGrassRadiusLow > 0", oRead.fGrassRadiusLow, fGrassRadiusLow);
    fnKeep(!(oRead.fGrassSectorLength > 0.0f), "fGrassSectorLength > 0", oRead.fGrassSectorLength, fGrassSectorLength);
    *this = oRead;
    return true;
}

// Swaps the last three characters of the land climate's texture name for xml, so "meadow.dds"
// gives "meadow.xml". The dot is kept, which is why the extension must have three letters; names
// shorter than four characters pass unchanged.
std::string CLandscape::GetGrassLayerFile() const
{
    std::string strName = m_aszClimateTextures[CLIMAT_LAND];
    if (strName.size() >= 4)
        strName.replace(strName.size() - 3, 3, "xml");
    return "GamePlay\\StageBuilder\\Grass\\" + strName;
}

// Last step of both builders. With no blades it returns before creating a scene, so the caller's
// pointer stays null and a later build is not blocked by it.
void CLandscape::m_fn_vMakeGrassScene(std::unique_ptr<GrassScene>& _rpoGrass, std::vector<GrassLayer>& _rvecBlades,
                                      const std::string& _strFile, float _fSectorLength)
{
    // Without a speed grass node the grass hangs directly under the scene. An existing node is
    // attached only while it has no parent, so repeated calls don't attach it again, and this
    // happens even when there are no blades.
    Scene_CNode* poNode = m_pSpeedGrassNode != nullptr ? m_pSpeedGrassNode.get() : m_pScene;
    if (m_pSpeedGrassNode != nullptr && m_pScene != nullptr && m_pSpeedGrassNode->GetParent() == nullptr)
        m_pScene->AttachChild(m_pSpeedGrassNode.get());
    if (_rvecBlades.empty())
        return;
    // FNV-1a over each blade's fields, written one by one.
    std::uint64_t uiDigest = 14695981039346656037ull;
    const auto fnFold = [&uiDigest](const void* _pvBytes, std::size_t _uiCount) {
        for (const std::uint8_t ui8Byte : std::span(static_cast<const std::uint8_t*>(_pvBytes), _uiCount))
            uiDigest = (uiDigest ^ ui8Byte) * 1099511628211ull;
    };
    for (const GrassLayer& roBlade : _rvecBlades)
    {
        // Folding field by field keeps padding bytes, whose content is not defined, out of the
        // digest. The order of fields and blades matters: equal blades in another order give
        // another digest.
        fnFold(roBlade.m_afPosition, sizeof(roBlade.m_afPosition));
        fnFold(roBlade.m_aucColor, sizeof(roBlade.m_aucColor));
        const std::uint8_t aui8Bytes[5] = {roBlade.m_ucMap, roBlade.m_ucWidth, roBlade.m_ucHeight, roBlade.m_ucNoise, roBlade.m_ucWind};
        fnFold(aui8Bytes, sizeof(aui8Bytes));
    }
    // The count and digest are recorded before LoadConfig receives the vector by a path that may
    // modify it.
    m_vecGrassBladePrints.emplace_back(_rvecBlades.size(), uiDigest);
    _rpoGrass = std::make_unique<GrassScene>(Render_CRenderer::GetCurrent(), poNode, 1);
    const std::string strData = StageBuilder_GetDataPath();
    _rpoGrass->LoadConfig(Plat_fnResolvePath(strData + _strFile), Plat_fnResolvePath(strData), _rvecBlades, _fSectorLength);
    GFWindController::s_fn_vSetWindSpeed(s_fGrassTimeFactor);
}

void CLandscape::BuildGrass()
{
    // Both builders fill m_poGrass, so once either has made a scene the other returns here or at
    // its own test. The tufts also need a forest option of at least 3, which the road bands don't
    // ask for.
    if (GFContext::GetInstance().m_iPixelShaderProfile < 2 || StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Forests) < 3 ||
        m_poGrass != nullptr || GFContext::GetInstance().m_ucGrass == 0)
        return;
    const auto oStart = std::chrono::steady_clock::now();
    LandscapeGrassParams oParams;
    oParams.Load();
    CRandomUnique oRandom;
    // The fixed seed makes the planting repeatable for the same trees, ground and parameters.
    // Draws are consumed in sequence, so adding, removing or reordering one shifts the tufts that
    // follow.
    oRandom.m_fn_vSetSeed(0);
    const LandscapeGrassParams& P = oParams;

    std::vector<GrassLayer> vecBlades;
    for (std::size_t uiSlot = 0; uiSlot < m_vecStaticTrees.size() && uiSlot < m_vecGrassTrees.size(); ++uiSlot)
    {
        const std::vector<Scene_CPoint3>& rvecTrees = m_vecGrassTrees[uiSlot];
        for (std::size_t uiTree = 0; uiTree < rvecTrees.size(); ++uiTree)
        {
            const Scene_CPoint3& roTree = rvecTrees[uiTree];
            // A tree without a recorded distance gets 0, which turns off the road test in the tuft
            // loop instead of rejecting its tufts.
            const float fRoad = uiTree < m_vecGrassTreeDistances[uiSlot].size() ? m_vecGrassTreeDistances[uiSlot][uiTree] : 0.0f;
            // The slope around the tree from four probes: +x, -x, +y, -y.
            const float fR = P.fGrassRadiusLow;
            // The probes sit at the outermost radius and start 4 units above the tree's base, so
            // ground that rises by less than that is still beneath them.
            const Scene_CPoint3 aoProbes[4] = {{roTree.x + fR, roTree.y, roTree.z + 4.0f},
                                               {roTree.x - fR, roTree.y, roTree.z + 4.0f},
                                               {roTree.x, roTree.y + fR, roTree.z + 4.0f},
                                               {roTree.x, roTree.y - fR, roTree.z + 4.0f}};
            float afSlope[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            Scene_CPoint3 aoNormals[4];
            bool bEven = true;
            float fNZ = 1.0f;
            // FLT_MAX is the answer for no ground. One such probe ends the loop and marks the tree
            // uneven, so each tuft then looks up its own height instead of using the slopes.
            for (int iProbe = 0; iProbe < 4 && bEven; ++iProbe)
            {
                aoNormals[iProbe] = Scene_CPoint3(0.0f, 0.0f, 1.0f);
                const float fHeight = PickHeight(aoProbes[iProbe], &aoNormals[iProbe]);
                if (fHeight == FLT_MAX)
                    bEven = false;
                else
                    afSlope[iProbe] = (fHeight - roTree.z) / fR;
            }
            if (bEven)
            {
                fNZ = (aoNormals[0].z + aoNormals[1].z + aoNormals[2].z + aoNormals[3].z) / 4.0f;
                // The tree is skipped only when the ground is too steep at all four probes; one
                // gentle side is enough to go on.
                if (aoNormals[0].z <= P.fGrassNormalMin && aoNormals[1].z <= P.fGrassNormalMin && aoNormals[2].z <= P.fGrassNormalMin &&
                    aoNormals[3].z <= P.fGrassNormalMin)
                    continue;
                // The limit compares squared lengths, so 0.16 means normals at most 0.4 apart.
                // Beyond it the ground bends too much for the slope estimate and tufts are picked
                // one by one.
                bEven = (aoNormals[1] - aoNormals[0]).SqrLength() <= 0.16f && (aoNormals[2] - aoNormals[0]).SqrLength() <= 0.16f;
            }
            for (int iTuft = 0; iTuft < P.iNumGrassPerTree; ++iTuft)
            {
                float fRadius = 0.0f;
                float fSize = 0.0f;
                // About 40 percent of the tufts go to the inner ring, between the trunk radius and
                // the high radius; the rest go to the outer ring, up to the low radius.
                if (oRandom.m_fn_fGetFloatRange(0.0f, 100.0f) <= 40.0f)
                {
                    fRadius = oRandom.m_fn_fGetFloatRange(P.fGrassRadiusTronc, P.fGrassRadiusHigh);
                    fSize = oRandom.m_fn_fGetFloatRange(P.fGrassSizeTronc, P.fGrassSizeHigh);
                }
                else
                {
                    fRadius = oRandom.m_fn_fGetFloatRange(P.fGrassRadiusHigh, P.fGrassRadiusLow);
                    const float fT = Math_fnGetRatio(fRadius, P.fGrassRadiusHigh, P.fGrassRadiusLow);
                    // The outer size is 70 percent a ramp along the radius and 30 percent chance.
                    // With sizes 1.0 and 0.5 and fT at 0.5, the ramp gives 0.525 and the draw adds
                    // 0.15 to 0.3.
                    fSize = oRandom.m_fn_fGetFloatRange(P.fGrassSizeHigh, P.fGrassSizeLow) * 0.3f +
                            (P.fGrassSizeHigh + (P.fGrassSizeLow - P.fGrassSizeHigh) * fT) * 0.7f;
                }
                // The test takes the tuft's radius as if it pointed at the road, since the angle
                // isn't drawn yet. With a road distance of 5, a minimum of 3 and a radius of 2.5,
                // 5 is below 5.5 and the tuft is dropped.
                if (fRoad > 0.0f && P.fGrassRoadDistMin > 0.0f && fRoad < P.fGrassRoadDistMin + fRadius)
                    continue;
                const float fAngle = oRandom.m_fn_fGetFloatRange(0.0f, s_fTwoPi);
                const float fOX = std::cos(fAngle) * fRadius;
                const float fOY = std::sin(fAngle) * fRadius;
                float fZ = 0.0f;
                float fTuftNZ = fNZ;
                // Each axis uses the slope of the side the tuft lies on. Slopes are measured
                // outward, hence the sign change: an offset of -1 in x with a slope of 0.2 toward
                // -x raises the tuft by 0.2.
                if (bEven)
                    fZ = roTree.z + (fOX >= 0.0f ? fOX * afSlope[0] : -fOX * afSlope[1]) + (fOY >= 0.0f ? fOY * afSlope[2] : -fOY * afSlope[3]);
                else
                {
                    Scene_CPoint3 oNormal(0.0f, 0.0f, 1.0f);
                    fZ = PickHeight(Scene_CPoint3(roTree.x + fOX, roTree.y + fOY, roTree.z + 4.0f), &oNormal);
                    if (fZ == FLT_MAX || oNormal.z <= P.fGrassNormalMin)
                        continue;
                    fTuftNZ = oNormal.z;
                }
                // Tilted ground gets larger tufts set deeper. At a normal z of 1 nothing changes;
                // at 0.8 a size of 1 becomes 1.09 and the tuft sinks by 0.09 of that, about 0.098.
                fSize *= 1.45f - 0.45f * fTuftNZ;
                fZ -= (0.45f - 0.45f * fTuftNZ) * fSize;
                GrassLayer oBlade;
                oBlade.Set(roTree.x + fOX, roTree.y + fOY, fZ, 255, 255, 255, 1.5f, fSize, 0, oRandom.m_fn_fGetFloatRange(0.15f, 0.35f),
                           1.0f);
                vecBlades.push_back(oBlade);
            }
        }
    }

    // Only a report: the build goes on, and m_fn_vMakeGrassScene then uses the scene itself as
    // parent.
    if (m_pSpeedGrassNode == nullptr)
        VZ_REPORT("m_pSpeedGrassNode", "No speed Grass node yet created !");
    m_vecLastGrassBlades = vecBlades;
    const int iCount = static_cast<int>(vecBlades.size());
    m_fn_vMakeGrassScene(m_poGrass, vecBlades, GetGrassLayerFile(), P.fGrassSectorLength);
    // The product is formed in 64 bits because it can pass the int range: 30 million blades make 3
    // billion bytes. The division drops fractions, so 10000 blades log as 0.
    Log_fnText(Basic_fnFormat("BuildGrass:Num Blades under trees=%d=%dMb in memory", iCount,
                              static_cast<int>(static_cast<long long>(iCount) * s_iTreeBladeBytes / 1048576)));
    Log_fnText(Basic_fnFormat("BuildGrass:Time=%3.3f s", std::chrono::duration<double>(std::chrono::steady_clock::now() - oStart).count()));
}

void CLandscape::BuildGrassNearSpline()
{
    const CStageData* poStage = fnGetStage();
    // An empty spline must stop here, because the walk indexes the samples. A path of one or two
    // samples passes but plants nothing, as the end of the walk is then not above 0.
    if (!fnGrassAllowed() || m_poGrass != nullptr || poStage == nullptr || poStage->fnGetSpline().empty())
        return;
    const auto oStart = std::chrono::steady_clock::now();
    LandscapeGrassParams oParams;
    oParams.Load();
    const LandscapeGrassParams& P = oParams;
    CRandomUnique oRandom;
    const std::vector<CSplineSample>& rvecPath = poStage->fnGetSpline();

    // State of one road side; start and length are measured in g. Both sides open in a band of
    // length 20000, so the first change to a gap needs g to pass 20000, which is sample 200000.
    struct SSide
    {
        bool m_bBand = true;
        float m_fStart = 0.0f;
        float m_fLength = 20000.0f;
    };
    SSide aoSides[2];
    std::vector<GrassLayer> vecBlades;
    // The walk's parameter g counts tenths of the path: g runs to (samples - 2) / 10 and stands at
    // sample 10 g, so the bands line the whole road while the steps, gaps and bands keep their
    // lengths in g (and the blade count its size).
    const float fEnd = (static_cast<float>(rvecPath.size()) - 2.0f) * 0.1f;
    for (float fG = 0.0f; fG < fEnd;)
    {
        // For g = 1.25 the position is sample 12.5, so samples 12 and 13 are blended half and
        // half. The cap at size minus 2 keeps the following sample within the path.
        const float fSample = std::min(fG * 10.0f, static_cast<float>(rvecPath.size()) - 2.0f);
        const std::size_t uiI = static_cast<std::size_t>(fSample);
        const float fF = fSample - static_cast<float>(uiI);
        const CSplineSample& roS0 = rvecPath[uiI];
        const CSplineSample& roS1 = rvecPath[std::min(uiI + 1, rvecPath.size() - 1)];
        const Scene_CPoint3 oA = roS0.m_oLeft + (roS1.m_oLeft - roS0.m_oLeft) * fF;
        const Scene_CPoint3 oB = roS0.m_oRight + (roS1.m_oRight - roS0.m_oRight) * fF;
        // Points from the right edge to the left one, flattened so that the border distance is
        // measured horizontally. Where the edges coincide it stays zero, which avoids a division
        // by zero and leaves the blade on the edge.
        Scene_CPoint3 oU = oA - oB;
        oU.z = 0.0f;
        const float fLength = oU.Length();
        if (fLength > 0.0f)
            oU = oU * (1.0f / fLength);
        for (int iSide = 0; iSide < 2; ++iSide)
        {
            SSide& roSide = aoSides[iSide];
            if (roSide.m_bBand)
            {
                // One draw sets both distance and size, so blades shrink away from the road: 0
                // gives fBorderMin with fSizeMax, and 1 gives fBorderMax with fSizeMin.
                const float fR = oRandom.m_fn_fGetFloatRange(0.0f, 1.0f);
                const float fDistance = P.fBorderMin + fR * (P.fBorderMax - P.fBorderMin);
                Scene_CPoint3 oPosition = iSide == 0 ? oB - oU * fDistance : oA + oU * fDistance;
                Scene_CPoint3 oNormal(0.0f, 0.0f, 0.0f);
                const float fHeight = PickHeight(oPosition, &oNormal);
                // The normal was initialised to zero, so a pick that finds a height but writes no
                // normal is rejected too. The slope limit here is fixed and independent of
                // fGrassNormalMin.
                if (fHeight != FLT_MAX && oNormal.z > 0.8f)
                {
                    GrassLayer oBlade;
                    oBlade.Set(oPosition.x, oPosition.y, fHeight, 255, 255, 255, 1.5f, P.fSizeMax + fR * (P.fSizeMin - P.fSizeMax), 0,
                               oRandom.m_fn_fGetFloatRange(0.15f, 0.35f), 1.0f);
                    vecBlades.push_back(oBlade);
                }
            }
            if (fG > roSide.m_fStart + roSide.m_fLength)
            {
                roSide.m_fStart = fG;
                // The flag still holds the state that is ending, so a finished band draws a gap
                // length and a finished gap draws a band length. Flipping it first would swap the
                // two ranges.
                roSide.m_fLength = roSide.m_bBand ? oRandom.m_fn_fGetFloatRange(P.fGapMin, P.fGapMax)
                                                  : oRandom.m_fn_fGetFloatRange(P.fZoneMin, P.fZoneMax);
                roSide.m_bBand = !roSide.m_bBand;
            }
        }
        // Both sides share this step, so they are sampled at the same places on the path while
        // their bands and gaps change independently.
        fG += oRandom.m_fn_fGetFloatRange(P.fStepMin, P.fStepMax);
    }

    m_vecLastGrassBlades = vecBlades;
    const int iCount = static_cast<int>(vecBlades.size());
    m_fn_vMakeGrassScene(m_poGrass, vecBlades, GetGrassLayerFile(), s_fRoadSectorLength);
    Log_fnText(Basic_fnFormat("BuildGrassNearSpline:Num Blades=%d=%dMb in memory", iCount,
                              static_cast<int>(static_cast<long long>(iCount) * s_iRoadBladeBytes / 1048576)));
    Log_fnText(Basic_fnFormat("BuildGrassNearSpline:Process Time=%ds",
                              static_cast<int>(std::chrono::duration<double>(std::chrono::steady_clock::now() - oStart).count())));
}
