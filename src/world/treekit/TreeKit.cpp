// Our tree kit: growing a tree from its species and seed, its levels of detail, wind and leaf table.
#include "world/treekit/TreeKit.h"

#include "core/basic/Assert.h"
#include "core/tools/Random.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>

namespace {

constexpr float s_fPi = std::numbers::pi_v<float>;
// Below this level of detail the model fades into its billboards.
constexpr float s_fBillboardBand = 0.15f;
// One MiB; LoadTree refuses a larger file.
constexpr std::size_t s_uiMaxFileBytes = 1 << 20;

// State common to all trees: the light baked into vertex colours, the camera used for levels,
// billboards and leaf cards, and the last error. fnStaticLight reads 0 to 2 of the light as its
// direction, 3 to 5 as diffuse and 7 to 9 as ambient.
struct SShared
{
    // Light 0: position, diffuse, ambient, specular, flag.
    std::array<float, 16> m_afLight{0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    bool m_bLightOn = false;
    Basic_CVector m_oCameraPosition{0.0f, 0.0f, 0.0f};
    Basic_CVector m_oCameraDirection{0.0f, 1.0f, 0.0f};
    std::string m_strError;
};

SShared& fnShared()
{
    // Made on first use, so a caller running during static initialisation still finds it built.
    static SShared s_oShared;
    return s_oShared;
}

void fnSetError(const std::string& _strError)
{
    fnShared().m_strError = _strError;
}

Basic_CVector fnUnit(const Basic_CVector& _roVector)
{
    Basic_CVector oUnit = _roVector;
    oUnit.m_fn_vNormalize();
    return oUnit;
}

// Two unit vectors that make a right-handed frame (u, v, axis) with the axis.
void fnFrame(const Basic_CVector& _roAxis, Basic_CVector& _roU, Basic_CVector& _roV)
{
    // Crossing with z fails for an axis along z, so an axis within about 18 degrees of vertical
    // uses x instead. For a trunk straight up this gives u = +y and v = -x. The axis must be a
    // unit vector, since v is not normalised afterwards.
    const Basic_CVector oRef = std::fabs(_roAxis.z) < 0.95f ? Basic_CVector(0.0f, 0.0f, 1.0f) : Basic_CVector(1.0f, 0.0f, 0.0f);
    _roU = fnUnit(_roAxis.m_fn_oCross(oRef));
    _roV = _roAxis.m_fn_oCross(_roU);
}

std::uint8_t fnByte(float _fValue)
{
    // Clamping first keeps an over-bright sum at 255 instead of wrapping round in the byte.
    return static_cast<std::uint8_t>(std::lround(std::clamp(_fValue, 0.0f, 1.0f) * 255.0f));
}

// The light a surface of that normal gets from light 0: white when the light is off.
std::array<std::uint8_t, 4> fnStaticLight(const Basic_CVector& _roNormal)
{
    const SShared& roShared = fnShared();
    // The light is read when Compute runs and stored in the vertices, so switching or moving it
    // later changes nothing until the next Compute.
    if (!roShared.m_bLightOn)
        return {255, 255, 255, 255};
    const std::array<float, 16>& raf = roShared.m_afLight;
    // A surface turned away gets 0 here and keeps only the ambient part. With ambient 0.2, diffuse
    // 0.8 and fLit 0.5 a channel is 0.6, stored as 153.
    const float fLit = std::max(0.0f, _roNormal.m_fn_fDot(fnUnit(Basic_CVector(raf[0], raf[1], raf[2]))));
    return {fnByte(raf[7] + raf[3] * fLit), fnByte(raf[8] + raf[4] * fLit), fnByte(raf[9] + raf[5] * fLit), 255};
}

// A branch grown: its centre line and radius per ring, the frame of each ring.
struct SBranch
{
    int m_iGeneration = 0;
    std::vector<Basic_CVector> m_vecCenters;
    std::vector<Basic_CVector> m_vecAxes;
    std::vector<float> m_vecRadii;
    // Stays in the units of growth: Compute later scales the centres and radii but not this, so
    // users of it multiply by the scale themselves.
    float m_fLength = 0.0f;
    // The parent's weight at the joint, so that a child starts from its parent's sway and only
    // adds to it.
    float m_fBaseWeight = 0.0f;
    std::uint8_t m_ucWindIndex = 0;

    // Rings are one more than segments, and ring indices run from 0 to this value inclusive.
    int m_fn_iSegments() const { return static_cast<int>(m_vecCenters.size()) - 1; }
    // The ring nearest a place along the branch (0 foot, 1 tip).
    int m_fn_iRingAt(float _fT) const { return std::clamp(static_cast<int>(std::lround(_fT * m_fn_iSegments())), 0, m_fn_iSegments()); }
    // Climbs over 80% of what is left up to 1: a branch starting at 0.4 has 0.88 at its tip.
    float m_fn_fWeightAt(float _fT) const { return std::min(1.0f, m_fBaseWeight + (1.0f - m_fBaseWeight) * 0.8f * _fT); }
};

// How long a first-generation branch grows at a place up the trunk (0 lowest, 1 top).
float fnCrownProfile(TreeKit_ECrown _eCrown, float _fS)
{
    switch (_eCrown)
    {
    case TreeKit_ECrown::eCone:
        return 1.0f - 0.9f * _fS;
    case TreeKit_ECrown::eSphere:
        // Longest a little below the middle, at about 0.47, with a floor of 0.2 so that the
        // topmost branches do not vanish.
        return std::max(0.2f, std::sin(s_fPi * (0.1f + 0.85f * _fS)));
    case TreeKit_ECrown::eUmbrella:
        return 0.3f + 0.7f * std::sin(0.5f * s_fPi * _fS);
    case TreeKit_ECrown::eColumn:
        return 0.75f + 0.25f * std::sin(s_fPi * _fS);
    case TreeKit_ECrown::eFlame:
        // The power moves the longest branches down to about 0.3 of the way up; at the top the
        // sine reaches 0 and the floor of 0.2 takes over.
        return std::max(0.2f, std::sin(s_fPi * std::pow(0.1f + 0.9f * _fS, 0.7f)));
    }
    return 1.0f;
}

// Joins a run of strip indices to a composite strip with two repeated indices (two empty
// triangles), keeping every run's first triangle turned the same way.
void fnAppendRun(std::vector<std::uint16_t>& _rvecStrip, const std::vector<std::uint16_t>& _rvecRun)
{
    // An empty run has no first index to repeat. Runs must hold an even number of indices, as the
    // bands and ribbons do, because the strip's winding alternates: an odd run would turn the next
    // one inside out.
    if (_rvecRun.empty())
        return;
    if (!_rvecStrip.empty())
    {
        // Joining 0 1 2 3 and 4 5 6 7 gives 0 1 2 3 3 4 4 5 6 7. Every bridging triangle repeats
        // an index and so has no area, and the second run starts at an even place.
        _rvecStrip.push_back(_rvecStrip.back());
        _rvecStrip.push_back(_rvecRun.front());
    }
    _rvecStrip.insert(_rvecStrip.end(), _rvecRun.begin(), _rvecRun.end());
}

} // namespace

// The finished result of Compute, held by shared pointer so that instances use one copy. Nothing
// here writes to it once it is published; each tree keeps its wind-bent positions and leaf table
// to itself.
struct TreeKit_CTree::SModel
{
    // A copy, so that levels, materials and texture names still work after DeleteTransientData has
    // let go of the loaded species.
    TreeKit_SSpecies m_oSpecies;
    TreeKit_SVertices m_oBranches;
    TreeKit_SVertices m_oFronds;
    std::vector<std::vector<std::uint16_t>> m_vecBranchStrips;
    std::vector<std::vector<std::uint16_t>> m_vecFrondStrips;
    std::vector<std::vector<TreeKit_SLeafCard>> m_vecLeafLevels;
    // One size factor per leaf level, in step with m_vecLeafLevels.
    std::vector<float> m_vecLeafSizes;
    float m_fLeafSize = 0.0f;
    float m_fHeight = 0.0f;
    // Lowest x, y, z, then highest x, y, z.
    std::array<float, 6> m_afBox{};
};

// The table has its full size from the start, so GetLeafCorner can index it before any Compute and
// simply returns the card's centre.
TreeKit_CTree::TreeKit_CTree() : m_vecLeafTable(s_iLeafTableFloats, 0.0f) {}

TreeKit_CTree::~TreeKit_CTree() = default;

const std::string& TreeKit_CTree::GetCurrentError() { return fnShared().m_strError; }

void TreeKit_CTree::SetLightAttributes(int _iLight, const float* _pfAttributes)
{
    // Lights other than 0 are ignored, as is a null pointer; otherwise 16 floats are read.
    if (_iLight == 0 && _pfAttributes != nullptr)
        std::copy(_pfAttributes, _pfAttributes + 16, fnShared().m_afLight.begin());
}

void TreeKit_CTree::SetLightState(int _iLight, bool _bOn)
{
    if (_iLight == 0)
        fnShared().m_bLightOn = _bOn;
}

void TreeKit_CTree::SetCamera(const Basic_CVector& _roPosition, const Basic_CVector& _roDirection)
{
    fnShared().m_oCameraPosition = _roPosition;
    // A zero direction has no heading, so the former one is kept while the position still changes.
    // Leaf tables already filled go on facing the old direction until their tree next updates
    // them.
    if (_roDirection.m_fn_fNorme() > 0.0f)
        fnShared().m_oCameraDirection = fnUnit(_roDirection);
}

Basic_CVector TreeKit_CTree::GetCameraPosition() { return fnShared().m_oCameraPosition; }
Basic_CVector TreeKit_CTree::GetCameraDirection() { return fnShared().m_oCameraDirection; }

void TreeKit_CTree::ResetShared()
{
    // The last error survives the reset, so a failure can still be read afterwards.
    const std::string strError = fnShared().m_strError;
    fnShared() = SShared();
    fnShared().m_strError = strError;
}

bool TreeKit_CTree::LoadTree(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    std::string strText;
    if (oFile)
    {
        std::ostringstream oBuffer;
        oBuffer << oFile.rdbuf();
        strText = oBuffer.str();
    }
    // An empty file counts as unreadable, and all three cases give the same message.
    if (!oFile || strText.empty() || strText.size() > s_uiMaxFileBytes)
    {
        fnSetError("cannot read the tree file " + _strPath);
        VZ_REPORT("bLoaded", GetCurrentError().c_str());
        return false;
    }
    if (!LoadTreeFromText(strText))
    {
        // Puts the path in front of the parser's message, which LoadTreeFromText has just stored.
        fnSetError(_strPath + ": " + GetCurrentError());
        VZ_REPORT("bLoaded", GetCurrentError().c_str());
        return false;
    }
    return true;
}

bool TreeKit_CTree::LoadTreeFromText(const std::string& _strText)
{
    auto spSpecies = std::make_shared<TreeKit_SSpecies>();
    std::string strError;
    // The text is parsed into a fresh species, so a failure leaves the tree with the species and
    // model it had.
    if (!TreeKit_fnParseSpecies(_strText, spSpecies.get(), &strError))
    {
        fnSetError(strError);
        return false;
    }
    m_spSpecies = spSpecies;
    // The old model belongs to the former species. Until Compute runs again the tree has no
    // geometry, though instances made earlier keep theirs.
    m_spModel.reset();
    return true;
}

const TreeKit_SSpecies& TreeKit_CTree::GetSpecies() const
{
    static const TreeKit_SSpecies s_oNone;
    // The model's copy comes first, since the loaded species may have been released. With neither,
    // a static empty species is returned, so the reference stays valid in every case.
    if (m_spModel)
        return m_spModel->m_oSpecies;
    return m_spSpecies ? *m_spSpecies : s_oNone;
}

void TreeKit_CTree::SetWindStrength(float _fStrength, float /*_fLeaderOscillation*/, float /*_fBranchOscillation*/)
{
    // Our wind has one strength; the two oscillations of the call are the caller's "no change".
    m_fWindStrength = std::clamp(_fStrength, 0.0f, 1.0f);
    // The rocking of the cards depends on the strength, so the table is refilled at once; bent
    // branches and fronds wait for ComputeWindEffects.
    fn_vUpdateLeafTable();
}

void TreeKit_CTree::SetLocalMatrices(int _iStart, int _iCount)
{
    m_iMatrixStart = std::max(0, _iStart);
    // At least one matrix, because wind indices are taken modulo this count.
    m_iMatrixCount = std::clamp(_iCount, 1, 64);
}

void TreeKit_CTree::SetTreeSize(float _fSize, float _fVariance)
{
    // Compute takes a negative size or variance as "use the species' own", so a negative value is
    // not accepted here. A size set here counts from the next Compute on.
    if (_fSize < 0.0f || _fVariance < 0.0f)
        return;
    m_fSize = _fSize;
    m_fVariance = _fVariance;
}

void TreeKit_CTree::SetNumLeafRockingGroups(int _iGroups) { m_iRockingGroups = std::clamp(_iGroups, 1, s_iLeafTableEntries); }

// Grows a skeleton and its leaf cards, scales them to the drawn height, builds tubes, ribbons and
// levels from them, then corrects the scale against the real box. All of it goes into a new model
// that replaces the old one at the end. It fails only without a loaded species, which is also the
// case after DeleteTransientData on a computed tree.
bool TreeKit_CTree::Compute(const float* /*_pfTransform*/, std::uint32_t _uiSeed, bool /*_bCompositeStrips*/)
{
    // Our strips are always composite: one strip per level.
    if (!m_spSpecies)
    {
        fnSetError("no species loaded before computing");
        return false;
    }
    const TreeKit_SSpecies& roSpecies = *m_spSpecies;
    auto spModel = std::make_shared<SModel>();
    SModel& roModel = *spModel;
    roModel.m_oSpecies = roSpecies;

    CRandomUnique oRandom;
    oRandom.m_fn_vSetSeedWide(_uiSeed);
    // All draws come from one generator seeded above, so adding, dropping or moving a draw changes
    // everything grown after it for the same seed.
    auto fnRandom = [&oRandom](float _fMin, float _fMax) { return _fMin + (_fMax - _fMin) * oRandom.m_fn_fGetFloat(); };

    const bool bOwnSize = m_fSize >= 0.0f && m_fVariance >= 0.0f;
    const float fBaseHeight = bOwnSize ? m_fSize : roSpecies.m_fHeight;
    // A caller's variance is held to 90% of the size so that the height stays positive: size 10
    // with variance 20 becomes 9, for heights from 1 to 19.
    const float fVariance = bOwnSize ? std::min(m_fVariance, fBaseHeight * 0.9f) : roSpecies.m_fHeightVariance;
    const float fHeight = std::max(0.1f, fBaseHeight + fnRandom(-fVariance, fVariance));
    const int iMatrices = std::min(m_iMatrixCount, 255);

    // The skeleton: the trunk, then each generation from the one before.
    std::vector<SBranch> vecBranches;
    {
        SBranch oTrunk;
        const float fLean = roSpecies.m_fTrunkLean * s_fPi / 180.0f * fnRandom(0.0f, 1.0f);
        const float fHeading = fnRandom(0.0f, 2.0f * s_fPi);
        const Basic_CVector oAxis = fnUnit(Basic_CVector(std::sin(fLean) * std::cos(fHeading), std::sin(fLean) * std::sin(fHeading), std::cos(fLean)));
        oTrunk.m_fLength = roSpecies.m_fTrunkLength * fHeight;
        for (int j = 0; j <= roSpecies.m_iTrunkSegments; ++j)
        {
            const float fT = static_cast<float>(j) / static_cast<float>(roSpecies.m_iTrunkSegments);
            oTrunk.m_vecCenters.push_back(oAxis * (fT * oTrunk.m_fLength));
            oTrunk.m_vecAxes.push_back(oAxis);
            // The trunk narrows to a quarter of its radius at the top.
            oTrunk.m_vecRadii.push_back(roSpecies.m_fTrunkRadius * (1.0f - 0.75f * fT));
        }
        vecBranches.push_back(oTrunk);
    }
    std::size_t uiParentsBegin = 0;
    for (std::size_t uiLevel = 0; uiLevel < roSpecies.m_vecBranchLevels.size(); ++uiLevel)
    {
        const TreeKit_SBranchLevel& roLevel = roSpecies.m_vecBranchLevels[uiLevel];
        // Generations lie one after another in vecBranches, and begin and end mark the last one.
        // The end is fixed before children are appended, so the loop does not take them for
        // parents too.
        const std::size_t uiParentsEnd = vecBranches.size();
        for (std::size_t uiParent = uiParentsBegin; uiParent < uiParentsEnd; ++uiParent)
            for (int k = 0; k < roLevel.m_iCount; ++k)
            {
                // Fetched again for each child, because the push_back at the end of the loop may
                // move the vector's storage.
                const SBranch& roParent = vecBranches[uiParent];
                // Each child keeps to its own slot along the parent: with four children the first
                // falls between 0.075 and 0.175. The next line maps this onto the part above
                // m_fStart, so 0.5 with a start of 0.4 becomes 0.7.
                const float fS = (static_cast<float>(k) + fnRandom(0.3f, 0.7f)) / static_cast<float>(roLevel.m_iCount);
                const float fT = roLevel.m_fStart + (1.0f - roLevel.m_fStart) * fS;
                const int iRing = roParent.m_fn_iRingAt(fT);
                Basic_CVector oU;
                Basic_CVector oV;
                fnFrame(roParent.m_vecAxes[iRing], oU, oV);
                // About 137.5 degrees from one sibling to the next, with a little jitter, so that
                // neighbours do not line up around the parent.
                const float fHeading = static_cast<float>(k) * 2.39996f + fnRandom(-0.25f, 0.25f);
                const Basic_CVector oOut = oU * std::cos(fHeading) + oV * std::sin(fHeading);
                const float fAngle = roLevel.m_fAngle * s_fPi / 180.0f * fnRandom(0.9f, 1.1f);
                const Basic_CVector oAxis = fnUnit(roParent.m_vecAxes[iRing] * std::cos(fAngle) + oOut * std::sin(fAngle));
                SBranch oBranch;
                oBranch.m_iGeneration = static_cast<int>(uiLevel) + 1;
                // Dividing by the sine makes the sideways reach, not the length, half the crown
                // width: width 0.6, height 10 and 30 degrees give 6 before the profile. The floor
                // of 0.3 limits how long steep branches get. Later generations take a share of
                // their parent, down to half of it at the tip.
                oBranch.m_fLength = uiLevel == 0 ? roSpecies.m_fCrownWidth * fHeight * 0.5f / std::max(0.3f, std::sin(fAngle)) *
                                                       fnCrownProfile(roSpecies.m_eCrown, fS) * roLevel.m_fLength
                                                 : roParent.m_fLength * roLevel.m_fLength * (1.0f - 0.5f * fT);
                oBranch.m_fLength *= fnRandom(0.85f, 1.15f);
                oBranch.m_fBaseWeight = roParent.m_fn_fWeightAt(fT);
                oBranch.m_ucWindIndex = static_cast<std::uint8_t>((vecBranches.size() + k) % static_cast<std::size_t>(iMatrices));
                const float fRadius = roParent.m_vecRadii[iRing] * roLevel.m_fRadius;
                Basic_CVector oPoint = roParent.m_vecCenters[iRing];
                const float fStep = oBranch.m_fLength / static_cast<float>(roLevel.m_iSegments);
                for (int j = 0; j <= roLevel.m_iSegments; ++j)
                {
                    const float fAlong = static_cast<float>(j) / static_cast<float>(roLevel.m_iSegments);
                    // A positive bend lifts the branch towards its tip and a negative one lets it
                    // droop; ring 0 keeps the plain axis.
                    const Basic_CVector oBent = fnUnit(oAxis + Basic_CVector(0.0f, 0.0f, roLevel.m_fBend * fAlong));
                    oBranch.m_vecCenters.push_back(oPoint);
                    oBranch.m_vecAxes.push_back(oBent);
                    oBranch.m_vecRadii.push_back(fRadius * (1.0f - 0.8f * fAlong));
                    // Moved on only after the ring is stored, so the first ring sits on the
                    // parent's centre line and the joint stays closed.
                    oPoint += oBent * fStep;
                }
                vecBranches.push_back(oBranch);
            }
        uiParentsBegin = uiParentsEnd;
    }
    const int iGenerations = static_cast<int>(roSpecies.m_vecBranchLevels.size());

    // Leaf cards on the outer part of the last generation.
    std::vector<TreeKit_SLeafCard> vecCards;
    // The loop above leaves uiParentsBegin at the last generation. A species without branch levels
    // leaves it at 0, and the trunk itself carries the leaves.
    for (std::size_t uiBranch = uiParentsBegin; uiBranch < vecBranches.size(); ++uiBranch)
        for (int k = 0; k < roSpecies.m_iLeavesPerBranch; ++k)
        {
            const SBranch& roBranch = vecBranches[uiBranch];
            const float fT = fnRandom(0.35f, 1.0f);
            TreeKit_SLeafCard oCard;
            const Basic_CVector oScatter(fnRandom(-1.0f, 1.0f), fnRandom(-1.0f, 1.0f), fnRandom(-1.0f, 1.0f));
            oCard.m_oCenter = roBranch.m_vecCenters[roBranch.m_fn_iRingAt(fT)] + oScatter * roSpecies.m_fLeafSpread;
            oCard.m_ucWindIndex = roBranch.m_ucWindIndex;
            // Cards sway a little more than the wood they hang on, up to the full weight.
            oCard.m_fWindWeight = std::min(1.0f, roBranch.m_fn_fWeightAt(fT) + 0.2f);
            oCard.m_ucTableIndex = static_cast<std::uint8_t>(oRandom.m_fn_iGetInt(s_iLeafTableEntries - 1));
            // Two leaf pictures in the left half of the composite map, one above the other.
            const float fV0 = (vecCards.size() % 2) * 0.5f;
            // The corners follow the order of the leaf table: lower left, lower right, upper
            // right, upper left, with V growing downward. Even cards take V from 0 to 0.5, odd
            // ones from 0.5 to 1.
            oCard.m_aTexCoords = {{{0.0f, fV0 + 0.5f}, {0.5f, fV0 + 0.5f}, {0.5f, fV0}, {0.0f, fV0}}};
            vecCards.push_back(oCard);
        }

    // Everything grown is scaled to the height drawn for this seed, foot at 0.
    float fLow = 0.0f;
    float fHigh = 0.0f;
    for (const SBranch& roBranch : vecBranches)
        for (const Basic_CVector& roCenter : roBranch.m_vecCenters)
        {
            fLow = std::min(fLow, roCenter.z);
            fHigh = std::max(fHigh, roCenter.z);
        }
    for (const TreeKit_SLeafCard& roCard : vecCards)
    {
        fLow = std::min(fLow, roCard.m_oCenter.z - roSpecies.m_fLeafSize * 0.5f);
        fHigh = std::max(fHigh, roCard.m_oCenter.z + roSpecies.m_fLeafSize * 0.5f);
    }
    // A skeleton from -1 to 15 with a drawn height of 12 is scaled by 0.75. Radii, card centres
    // and leaf size take the same factor, so the proportions hold.
    const float fScale = fHeight / std::max(0.01f, fHigh - fLow);
    for (SBranch& roBranch : vecBranches)
    {
        for (Basic_CVector& roCenter : roBranch.m_vecCenters)
            roCenter = roCenter * fScale;
        for (float& rfRadius : roBranch.m_vecRadii)
            rfRadius *= fScale;
    }
    Basic_CVector oCrownCenter;
    for (TreeKit_SLeafCard& roCard : vecCards)
    {
        roCard.m_oCenter = roCard.m_oCenter * fScale;
        oCrownCenter += roCard.m_oCenter;
    }
    if (!vecCards.empty())
        oCrownCenter = oCrownCenter / static_cast<float>(vecCards.size());
    roModel.m_fLeafSize = roSpecies.m_fLeafSize * fScale;
    roModel.m_fHeight = fHeight;

    // Branch tubes: (segments + 1) rings of (sides + 1) vertices, the seam twice for its texture.
    TreeKit_SVertices& roVertices = roModel.m_oBranches;
    // One strip per branch, built once and then joined into every level that shows the branch.
    std::vector<std::vector<std::uint16_t>> vecRuns(vecBranches.size());
    for (std::size_t uiBranch = 0; uiBranch < vecBranches.size(); ++uiBranch)
    {
        const SBranch& roBranch = vecBranches[uiBranch];
        const int iSides = roBranch.m_iGeneration == 0 ? roSpecies.m_iTrunkSides : roSpecies.m_vecBranchLevels[roBranch.m_iGeneration - 1].m_iSides;
        const int iFirst = static_cast<int>(roVertices.m_vecPositions.size());
        // The foot's circumference is the texture's unit along the branch, so bark is not
        // stretched on thick or thin wood: radius 0.1 and a scaled length of 3.14 give V up to 5.
        const float fRoundV = 2.0f * s_fPi * std::max(0.001f, roBranch.m_vecRadii.front());
        for (int j = 0; j <= roBranch.m_fn_iSegments(); ++j)
        {
            Basic_CVector oU;
            Basic_CVector oV;
            fnFrame(roBranch.m_vecAxes[j], oU, oV);
            const float fAlong = static_cast<float>(j) / static_cast<float>(roBranch.m_fn_iSegments());
            for (int c = 0; c <= iSides; ++c)
            {
                const float fTheta = 2.0f * s_fPi * static_cast<float>(c) / static_cast<float>(iSides);
                const Basic_CVector oNormal = oU * std::cos(fTheta) + oV * std::sin(fTheta);
                roVertices.m_vecPositions.push_back(roBranch.m_vecCenters[j] + oNormal * roBranch.m_vecRadii[j]);
                roVertices.m_vecNormals.push_back(oNormal);
                roVertices.m_vecColors.push_back(fnStaticLight(oNormal));
                roVertices.m_vecTexCoords.push_back({static_cast<float>(c) / static_cast<float>(iSides), fAlong * roBranch.m_fLength * fScale / fRoundV});
                roVertices.m_vecWindIndices.push_back(roBranch.m_ucWindIndex);
                const float fHeightShare = std::clamp(roBranch.m_vecCenters[j].z / fHeight, 0.0f, 1.0f);
                // The trunk bends with the square of the height, from 0 at the ground to 0.3 at
                // full height, 0.075 half way up, so its foot stays planted.
                roVertices.m_vecWindWeights.push_back(roBranch.m_iGeneration == 0 ? 0.3f * fHeightShare * fHeightShare : roBranch.m_fn_fWeightAt(fAlong));
            }
        }
        // Each band between two rings runs up and down the sides: the ring above first, so
        // that the tube faces out.
        for (int j = 0; j < roBranch.m_fn_iSegments(); ++j)
        {
            std::vector<std::uint16_t> vecBand;
            for (int c = 0; c <= iSides; ++c)
            {
                // Ring j starts at iFirst + j * (iSides + 1). Three sides and iFirst 0 give the
                // first band as 4 0 5 1 6 2 7 3.
                vecBand.push_back(static_cast<std::uint16_t>(iFirst + (j + 1) * (iSides + 1) + c));
                vecBand.push_back(static_cast<std::uint16_t>(iFirst + j * (iSides + 1) + c));
            }
            fnAppendRun(vecRuns[uiBranch], vecBand);
        }
    }
    // Level k leaves out the k finest generations (the trunk always stays).
    for (int iLevel = 0; iLevel < roSpecies.m_iBranchLods; ++iLevel)
    {
        // With three generations level 0 shows all, level 1 stops at the second, level 2 at the
        // first, and any level beyond holds the trunk alone.
        std::vector<std::uint16_t>& rvecStrip = roModel.m_vecBranchStrips.emplace_back();
        for (std::size_t uiBranch = 0; uiBranch < vecBranches.size(); ++uiBranch)
            if (vecBranches[uiBranch].m_iGeneration == 0 || vecBranches[uiBranch].m_iGeneration <= iGenerations - iLevel)
                fnAppendRun(rvecStrip, vecRuns[uiBranch]);
    }

    // Fronds: ribbons along the first generation, turned about it, drawn on both faces.
    TreeKit_SVertices& roFronds = roModel.m_oFronds;
    std::vector<std::vector<std::uint16_t>> vecRibbons;
    if (roSpecies.m_iFrondsPerBranch > 0)
        for (const SBranch& roBranch : vecBranches)
        {
            if (roBranch.m_iGeneration != 1)
                continue;
            for (int f = 0; f < roSpecies.m_iFrondsPerBranch; ++f)
            {
                // Ribbons are seen from both faces, so half a turn is enough to share out: three
                // of them stand at 0, 60 and 120 degrees.
                const float fTurn = s_fPi * static_cast<float>(f) / static_cast<float>(roSpecies.m_iFrondsPerBranch);
                std::vector<std::uint16_t>& rvecRibbon = vecRibbons.emplace_back();
                for (int j = 0; j <= roBranch.m_fn_iSegments(); ++j)
                {
                    Basic_CVector oU;
                    Basic_CVector oV;
                    fnFrame(roBranch.m_vecAxes[j], oU, oV);
                    const float fAlong = static_cast<float>(j) / static_cast<float>(roBranch.m_fn_iSegments());
                    const Basic_CVector oAcross = oU * std::cos(fTurn) + oV * std::sin(fTurn);
                    // The ribbon starts at about 0.45 of its width, is widest some 0.41 along and
                    // closes to a point at the tip.
                    const float fHalf = 0.5f * roSpecies.m_fFrondWidth * fScale * std::sin(s_fPi * (0.15f + 0.85f * fAlong));
                    const Basic_CVector oNormal = fnUnit(roBranch.m_vecAxes[j].m_fn_oCross(oAcross));
                    for (int iSide = 0; iSide < 2; ++iSide)
                    {
                        rvecRibbon.push_back(static_cast<std::uint16_t>(roFronds.m_vecPositions.size()));
                        roFronds.m_vecPositions.push_back(roBranch.m_vecCenters[j] + oAcross * (iSide == 0 ? -fHalf : fHalf));
                        roFronds.m_vecNormals.push_back(oNormal);
                        roFronds.m_vecColors.push_back(fnStaticLight(oNormal));
                        // The frond picture fills the right half of the composite map.
                        roFronds.m_vecTexCoords.push_back({iSide == 0 ? 0.5f : 1.0f, 1.0f - fAlong});
                        roFronds.m_vecWindIndices.push_back(roBranch.m_ucWindIndex);
                        roFronds.m_vecWindWeights.push_back(roBranch.m_fn_fWeightAt(fAlong));
                    }
                }
            }
        }
    // Without ribbons no frond level is made at all, so GetNumFrondLods gives 0 rather than a
    // count of empty strips.
    if (!vecRibbons.empty())
        for (int iLevel = 0; iLevel < roSpecies.m_iFrondLods; ++iLevel)
        {
            std::vector<std::uint16_t>& rvecStrip = roModel.m_vecFrondStrips.emplace_back();
            // The step doubles per level: level 2 keeps ribbons 0, 4, 8 and so on.
            const std::size_t uiStep = std::size_t{1} << iLevel;
            for (std::size_t uiRibbon = 0; uiRibbon < vecRibbons.size(); uiRibbon += uiStep)
                fnAppendRun(rvecStrip, vecRibbons[uiRibbon]);
        }

    // Leaves: their light from the crown's centre outward; level k keeps every 2^k-th card, grown
    // so that the crown stays as full.
    for (TreeKit_SLeafCard& roCard : vecCards)
    {
        roCard.m_oNormal = fnUnit(roCard.m_oCenter - oCrownCenter);
        // A card right at the crown's centre, such as the only card of a tree, has no outward
        // direction and is lit as if facing up.
        if (roCard.m_oNormal.m_fn_fNorme() == 0.0f)
            roCard.m_oNormal = Basic_CVector(0.0f, 0.0f, 1.0f);
        roCard.m_aColor = fnStaticLight(roCard.m_oNormal);
    }
    for (int iLevel = 0; iLevel < roSpecies.m_iLeafLods; ++iLevel)
    {
        const std::size_t uiStep = std::size_t{1} << iLevel;
        std::vector<TreeKit_SLeafCard>& rvecLevel = roModel.m_vecLeafLevels.emplace_back();
        for (std::size_t uiCard = 0; uiCard < vecCards.size(); uiCard += uiStep)
            rvecLevel.push_back(vecCards[uiCard]);
        // The factor applies to lengths, so its square makes up for the missing cards: level 2
        // keeps a quarter of them at twice the size, the same total area.
        roModel.m_vecLeafSizes.push_back(std::sqrt(static_cast<float>(uiStep)));
    }

    // The box of everything drawn, leaf corners as far as the largest table entry reaches.
    std::array<float, 6>& rafBox = roModel.m_afBox;
    rafBox = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    bool bFirst = true;
    auto fnWiden = [&rafBox, &bFirst](const Basic_CVector& _roPoint, float _fReach) {
        const float afLow[3] = {_roPoint.x - _fReach, _roPoint.y - _fReach, _roPoint.z - _fReach};
        const float afHigh[3] = {_roPoint.x + _fReach, _roPoint.y + _fReach, _roPoint.z + _fReach};
        for (int i = 0; i < 3; ++i)
        {
            // The first point sets both ends, so the box does not reach to the origin unless the
            // tree does.
            rafBox[i] = bFirst ? afLow[i] : std::min(rafBox[i], afLow[i]);
            rafBox[i + 3] = bFirst ? afHigh[i] : std::max(rafBox[i + 3], afHigh[i]);
        }
        bFirst = false;
    };
    for (const Basic_CVector& roPoint : roVertices.m_vecPositions)
        fnWiden(roPoint, 0.0f);
    for (const Basic_CVector& roPoint : roFronds.m_vecPositions)
        fnWiden(roPoint, 0.0f);
    // The largest table entry has a half side of 0.5 * 1.15 of the leaf size, and its corner lies
    // 1.414 times that away, 0.813 in all. Larger entries in fn_vUpdateLeafTable would need a
    // larger number here.
    for (const TreeKit_SLeafCard& roCard : vecCards)
        fnWiden(roCard.m_oCenter, roModel.m_fLeafSize * 0.82f);
    // The skeleton was scaled by its centre lines: the surfaces and cards reach a little
    // further, so everything is scaled once more to the exact height.
    const float fFix = fHeight / std::max(0.01f, rafBox[5] - rafBox[2]);
    for (TreeKit_SVertices* poVertices : {&roVertices, &roFronds})
        for (Basic_CVector& roPoint : poVertices->m_vecPositions)
            roPoint = roPoint * fFix;
    // The levels hold copies of vecCards, so each copy is scaled. Normals, colours and texture
    // coordinates do not change under an even scale.
    for (std::vector<TreeKit_SLeafCard>& rvecLevel : roModel.m_vecLeafLevels)
        for (TreeKit_SLeafCard& roCard : rvecLevel)
            roCard.m_oCenter = roCard.m_oCenter * fFix;
    roModel.m_fLeafSize *= fFix;
    for (float& rfBound : rafBox)
        rfBound *= fFix;

    // Published only when complete; instances of the previous model hold on to it. The bent
    // positions fit the old vertices and are dropped, and the leaf table comes after because it
    // needs the new leaf size.
    m_spModel = spModel;
    m_vecBentBranches.clear();
    m_vecBentFronds.clear();
    fn_vUpdateLeafTable();
    fnSetError("");
    return true;
}

TreeKit_CTree* TreeKit_CTree::MakeInstance()
{
    if (!m_spModel)
    {
        fnSetError("an instance needs a computed tree with its geometry");
        return nullptr;
    }
    // The instance shares the model and copies the wind and drawing settings with the current leaf
    // table. Its position, level of detail, tree size and bent vertices are not copied. The caller
    // owns the pointer.
    auto* poInstance = new TreeKit_CTree();
    poInstance->m_spSpecies = m_spSpecies;
    poInstance->m_spModel = m_spModel;
    poInstance->m_fWindStrength = m_fWindStrength;
    poInstance->m_fWindTime = m_fWindTime;
    poInstance->m_iMatrixStart = m_iMatrixStart;
    poInstance->m_iMatrixCount = m_iMatrixCount;
    poInstance->m_aeLighting = m_aeLighting;
    poInstance->m_aeWind = m_aeWind;
    poInstance->m_iRockingGroups = m_iRockingGroups;
    poInstance->m_bDropToBillboard = m_bDropToBillboard;
    poInstance->m_vecLeafTable = m_vecLeafTable;
    return poInstance;
}

void TreeKit_CTree::DeleteTransientData()
{
    // Kept while there is no model, since nothing else would then hold the species. Once it is
    // released, Compute fails until a tree is loaded again.
    if (m_spModel)
        m_spSpecies.reset();
    // Swapping with an empty vector gives the memory back, which clear would not. The tree shows
    // its still shape until wind is computed again.
    std::vector<Basic_CVector>().swap(m_vecBentBranches);
    std::vector<Basic_CVector>().swap(m_vecBentFronds);
}

void TreeKit_CTree::DeleteBranchGeometry()
{
    // Lets go of the whole model, not just the branches: the level counts fall to 0 and the box to
    // zeros. Instances keep it alive for themselves.
    m_spModel.reset();
    m_vecBentBranches.clear();
    m_vecBentFronds.clear();
}

std::array<float, 6> TreeKit_CTree::GetBoundingBox() const { return m_spModel ? m_spModel->m_afBox : std::array<float, 6>{}; }

TreeKit_STextures TreeKit_CTree::GetTextures() const
{
    const std::string& rstrName = GetSpecies().m_strName;
    return {rstrName + "Bark.dds", rstrName + "CompositeMap.dds", rstrName + "Billboard.dds"};
}

const std::vector<float>& TreeKit_CTree::GetBranchMaterial() const { return GetSpecies().m_vecBranchMaterial; }
const std::vector<float>& TreeKit_CTree::GetLeafMaterial() const { return GetSpecies().m_vecLeafMaterial; }
const std::vector<float>& TreeKit_CTree::GetFrondMaterial() const { return GetSpecies().m_vecFrondMaterial; }

const std::vector<float>& TreeKit_CTree::GetLeafLodSizeAdjustments() const
{
    static const std::vector<float> s_vecNone;
    return m_spModel ? m_spModel->m_vecLeafSizes : s_vecNone;
}

int TreeKit_CTree::GetNumBranchLods() const { return m_spModel ? static_cast<int>(m_spModel->m_vecBranchStrips.size()) : 0; }
int TreeKit_CTree::GetNumFrondLods() const { return m_spModel ? static_cast<int>(m_spModel->m_vecFrondStrips.size()) : 0; }
int TreeKit_CTree::GetNumLeafLods() const { return m_spModel ? static_cast<int>(m_spModel->m_vecLeafLevels.size()) : 0; }

TreeKit_SStripGeometry TreeKit_CTree::GetBranchGeometry(int _iLevel) const
{
    // The count is 0 without a model, so this test also guards the dereference below.
    if (_iLevel < 0 || _iLevel >= GetNumBranchLods())
        return {};
    const SModel& roModel = *m_spModel;
    // An empty bent buffer means no wind has been computed, and the still positions are used. The
    // pointers lead into the model and this tree's buffer, so they must be fetched again after
    // Compute or a delete.
    return {&roModel.m_oBranches, m_vecBentBranches.empty() ? &roModel.m_oBranches.m_vecPositions : &m_vecBentBranches,
            &roModel.m_vecBranchStrips[static_cast<std::size_t>(_iLevel)], nullptr};
}

TreeKit_SStripGeometry TreeKit_CTree::GetFrondGeometry(int _iLevel) const
{
    if (_iLevel < 0 || _iLevel >= GetNumFrondLods())
        return {};
    const SModel& roModel = *m_spModel;
    return {&roModel.m_oFronds, m_vecBentFronds.empty() ? &roModel.m_oFronds.m_vecPositions : &m_vecBentFronds,
            &roModel.m_vecFrondStrips[static_cast<std::size_t>(_iLevel)], nullptr};
}

TreeKit_SLeafGeometry TreeKit_CTree::GetLeafGeometry(int _iLevel) const
{
    if (_iLevel < 0 || _iLevel >= GetNumLeafLods())
        return {};
    const std::size_t uiLevel = static_cast<std::size_t>(_iLevel);
    return {&m_spModel->m_vecLeafLevels[uiLevel], m_spModel->m_vecLeafSizes[uiLevel]};
}

Basic_CVector TreeKit_CTree::GetLeafCorner(const TreeKit_SLeafCard& _roCard, int _iCorner, float _fSizeAdjustment) const
{
    // An entry is 16 floats, four per corner: entry 2, corner 3 starts at 44. The modulo and the
    // mask keep any index inside the table.
    const std::size_t uiAt = static_cast<std::size_t>(_roCard.m_ucTableIndex % s_iLeafTableEntries) * 16 + static_cast<std::size_t>(_iCorner & 3) * 4;
    const Basic_CVector oOffset(m_vecLeafTable[uiAt], m_vecLeafTable[uiAt + 1], m_vecLeafTable[uiAt + 2]);
    return _roCard.m_oCenter + oOffset * _fSizeAdjustment;
}

TreeKit_SBillboardGeometry TreeKit_CTree::GetBillboardGeometry() const
{
    TreeKit_SBillboardGeometry oGeometry;
    if (!m_spModel)
        return oGeometry;
    const std::array<float, 6>& raf = m_spModel->m_afBox;
    // The farthest reach from the trunk's axis, used on both sides, so the picture stays centred
    // on the trunk even when the crown is not.
    const float fHalf = std::max({std::fabs(raf[0]), std::fabs(raf[1]), std::fabs(raf[3]), std::fabs(raf[4])});
    oGeometry.m_aoVerticalCorners = {{{0.0f, -fHalf, raf[2]}, {0.0f, fHalf, raf[2]}, {0.0f, fHalf, raf[5]}, {0.0f, -fHalf, raf[5]}}};
    const float fLevel = raf[2] + 0.6f * (raf[5] - raf[2]);
    oGeometry.m_aoHorizontalCorners = {{{-fHalf, -fHalf, fLevel}, {fHalf, -fHalf, fLevel}, {fHalf, fHalf, fLevel}, {-fHalf, fHalf, fLevel}}};

    // The counterpart of fn_iModelFade: the billboard comes in as the model goes out. At level
    // 0.05 it is two thirds of the way to shown and the model two thirds of the way to gone.
    const int iBase = m_fLod >= s_fBillboardBand ? s_iFadeGone
                                                 : s_iFadeGone - static_cast<int>(std::lround((s_fBillboardBand - m_fLod) / s_fBillboardBand * (s_iFadeGone - s_iFadeShown)));
    // The view of the image nearest the camera's heading (view 0 looks along -y, each next one
    // a quarter turn on), blended with the following one.
    const Basic_CVector oLook = GetCameraDirection();
    // Looking along -y gives 0, +x gives 1, +y gives 2 and -x gives 3.
    float fView = (std::atan2(oLook.y, oLook.x) + 0.5f * s_fPi) / (0.5f * s_fPi);
    // A heading along a view is that view, whatever the last bit of the angle.
    if (std::fabs(fView - std::round(fView)) < 1e-4f)
        fView = std::round(fView);
    // Angles between -x and -y come out between -1 and 0, and fmod keeps the sign, so a full round
    // is added: with four views -0.5 becomes 3.5, an even blend of views 3 and 0.
    fView = std::fmod(fView, static_cast<float>(s_iBillboardViews));
    if (fView < 0.0f)
        fView += static_cast<float>(s_iBillboardViews);
    const int iView = std::min(s_iBillboardViews - 1, static_cast<int>(fView));
    const float fBlend = fView - static_cast<float>(iView);
    const int aiFades[2] = {s_iFadeShown + static_cast<int>(std::lround(fBlend * (s_iFadeGone - s_iFadeShown))),
                            s_iFadeGone - static_cast<int>(std::lround(fBlend * (s_iFadeGone - s_iFadeShown)))};
    for (int i = 0; i < 2; ++i)
    {
        TreeKit_SBillboard& roBillboard = oGeometry.m_aoVertical[static_cast<std::size_t>(i)];
        const int iCell = (iView + i) % s_iBillboardViews;
        const float fU0 = static_cast<float>(iCell) / static_cast<float>(s_iBillboardViews);
        const float fU1 = static_cast<float>(iCell + 1) / static_cast<float>(s_iBillboardViews);
        roBillboard.m_aTexCoords = {{{fU0, 0.5f}, {fU1, 0.5f}, {fU1, 0.0f}, {fU0, 0.0f}}};
        // The stronger of the two fades wins, so a view is never plainer than the distance allows.
        // On an exact heading the second view is gone and thus inactive.
        roBillboard.m_iFade = std::max(iBase, aiFades[i]);
        roBillboard.m_bActive = roBillboard.m_iFade < s_iFadeGone;
    }
    TreeKit_SBillboard& roTop = oGeometry.m_oHorizontal;
    const float fU1 = 1.0f / static_cast<float>(s_iBillboardViews);
    roTop.m_aTexCoords = {{{0.0f, 1.0f}, {fU1, 1.0f}, {fU1, 0.5f}, {0.0f, 0.5f}}};
    // The picture from above joins in only when the camera looks down by more than about 44
    // degrees.
    roTop.m_iFade = oLook.z < -0.7f ? iBase : s_iFadeGone;
    roTop.m_bActive = roTop.m_iFade < s_iFadeGone;
    return oGeometry;
}

void TreeKit_CTree::ComputeLodLevel()
{
    if (!m_spModel)
        return;
    const TreeKit_SSpecies& roSpecies = m_spModel->m_oSpecies;
    const float fDistance = (GetCameraPosition() - m_oPosition).m_fn_fNorme();
    // Between near 50 and far 250 a distance of 100 gives 0.25, hence level 0.75.
    const float fFar = (fDistance - roSpecies.m_fLodNear) / (roSpecies.m_fLodFar - roSpecies.m_fLodNear);
    SetLodLevel(1.0f - fFar);
    // Held at the edge of the band, the model stays fully shown and its billboards stay gone at
    // any distance.
    if (!m_bDropToBillboard)
        m_fLod = std::max(m_fLod, s_fBillboardBand);
}

int TreeKit_CTree::fn_iDiscreteLevel(int _iLevels) const
{
    if (_iLevels <= 0)
        return -1;
    if (m_fLod < s_fBillboardBand)
        return _iLevels - 1;
    // Spreads the levels evenly over the range above the billboard band: at 0.5 with three levels
    // the place is 1.76, so level 1. Right at the band's edge the place equals the count, and the
    // min brings it back to the last level.
    const float fFar = (1.0f - m_fLod) / (1.0f - s_fBillboardBand);
    return std::min(_iLevels - 1, static_cast<int>(fFar * static_cast<float>(_iLevels)));
}

int TreeKit_CTree::fn_iModelFade() const
{
    if (m_fLod >= s_fBillboardBand)
        return s_iFadeShown;
    return s_iFadeShown + static_cast<int>(std::lround((s_fBillboardBand - m_fLod) / s_fBillboardBand * (s_iFadeGone - s_iFadeShown)));
}

TreeKit_SLeafLod TreeKit_CTree::GetLeafLod() const
{
    TreeKit_SLeafLod oLod;
    const int iLevels = GetNumLeafLods();
    const int iFade = fn_iModelFade();
    if (iLevels == 0 || iFade >= s_iFadeGone)
        return oLod;
    // Inside the band the coarsest level stands alone and fades with the rest of the model.
    if (m_fLod < s_fBillboardBand)
    {
        oLod.m_iNumActive = 1;
        oLod.m_aiLevels[0] = iLevels - 1;
        oLod.m_aiFades[0] = iFade;
        return oLod;
    }
    // The last quarter of each level's band blends it into the next.
    const float fPlace = (1.0f - m_fLod) / (1.0f - s_fBillboardBand) * static_cast<float>(iLevels);
    const int iLevel = std::min(iLevels - 1, static_cast<int>(fPlace));
    const float fInto = fPlace - static_cast<float>(iLevel);
    oLod.m_iNumActive = 1;
    oLod.m_aiLevels[0] = iLevel;
    oLod.m_aiFades[0] = s_iFadeShown;
    // The last level has none to blend into. At place 1.875 levels 1 and 2 are both half faded,
    // and the two fades always add up to shown plus gone.
    if (iLevel + 1 < iLevels && fInto > 0.75f)
    {
        const int iBlend = static_cast<int>(std::lround((fInto - 0.75f) / 0.25f * (s_iFadeGone - s_iFadeShown)));
        oLod.m_iNumActive = 2;
        oLod.m_aiFades[0] = s_iFadeShown + iBlend;
        oLod.m_aiLevels[1] = iLevel + 1;
        oLod.m_aiFades[1] = s_iFadeGone - iBlend;
    }
    return oLod;
}

void TreeKit_CTree::SetWindTime(float _fTime)
{
    // Only the leaf table follows at once. Set the time before ComputeWindEffects, which reads it
    // for the branches and fronds.
    m_fWindTime = _fTime;
    fn_vUpdateLeafTable();
}

void TreeKit_CTree::ComputeWindEffects(bool _bBranches, bool _bLeaves, bool _bFronds)
{
    if (!m_spModel)
        return;
    std::vector<Basic_CVector> vecOffsets;
    for (int i = 0; i < m_iMatrixCount; ++i)
        vecOffsets.push_back(fn_oWindOffset(i));
    auto fnBend = [&vecOffsets](const TreeKit_SVertices& _roVertices, std::vector<Basic_CVector>& _rvecBent) {
        _rvecBent.resize(_roVertices.m_vecPositions.size());
        // Starts from the still positions each time, so the sway does not build up over calls. The
        // modulo covers a matrix count lowered since Compute gave out the indices. Parts not asked
        // for keep their last bend.
        for (std::size_t i = 0; i < _rvecBent.size(); ++i)
            _rvecBent[i] = _roVertices.m_vecPositions[i] + vecOffsets[_roVertices.m_vecWindIndices[i] % vecOffsets.size()] * _roVertices.m_vecWindWeights[i];
    };
    if (_bBranches)
        fnBend(m_spModel->m_oBranches, m_vecBentBranches);
    if (_bFronds)
        fnBend(m_spModel->m_oFronds, m_vecBentFronds);
    if (_bLeaves)
        fn_vUpdateLeafTable();
}

Basic_CVector TreeKit_CTree::fn_oWindOffset(int _iMatrix) const
{
    if (!m_spModel)
        return Basic_CVector();
    // Each matrix sways at a pace and phase of its own, as far as the strength lets it.
    const float fReach = m_fWindStrength * m_spModel->m_fHeight * 0.03f;
    const float fIndex = static_cast<float>(_iMatrix);
    // The reach is 3% of the height at full strength: a tree of 10 sways up to 0.3 in x and half
    // that in y, never in z.
    return Basic_CVector(std::sin(m_fWindTime * (0.9f + 0.23f * fIndex) + 1.7f * fIndex),
                         0.5f * std::cos(m_fWindTime * (1.3f + 0.17f * fIndex) + 0.9f * fIndex), 0.0f) *
           fReach;
}

std::vector<float> TreeKit_CTree::GetLocalWindOffsets() const
{
    std::vector<float> vecOffsets;
    for (int i = 0; i < m_iMatrixCount; ++i)
    {
        const Basic_CVector oOffset = fn_oWindOffset(i);
        // Four floats per matrix, from the same offsets ComputeWindEffects uses, so a caller that
        // bends the vertices itself gets the same sway.
        vecOffsets.insert(vecOffsets.end(), {oOffset.x, oOffset.y, oOffset.z, 0.0f});
    }
    return vecOffsets;
}

void TreeKit_CTree::fn_vUpdateLeafTable()
{
    m_vecLeafTable.assign(s_iLeafTableFloats, 0.0f);
    if (!m_spModel)
        return;
    // The cards face the kit's camera: its right and up across the view.
    const Basic_CVector oLook = GetCameraDirection();
    Basic_CVector oRight = fnUnit(oLook.m_fn_oCross(Basic_CVector(0.0f, 0.0f, 1.0f)));
    // A camera looking straight up or down has no right-hand side from this product, so x stands
    // in.
    if (oRight.m_fn_fNorme() == 0.0f)
        oRight = Basic_CVector(1.0f, 0.0f, 0.0f);
    const Basic_CVector oUp = fnUnit(oRight.m_fn_oCross(oLook));
    static constexpr float s_afCorners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    for (int e = 0; e < s_iLeafTableEntries; ++e)
    {
        const int iGroup = e % m_iRockingGroups;
        // Entries grow from 0.85 to 1.15 of the leaf size, so cards sharing one size do not look
        // alike.
        const float fHalf = 0.5f * m_spModel->m_fLeafSize * (0.85f + 0.3f * static_cast<float>(e) / (s_iLeafTableEntries - 1));
        // At most 0.25 radians either way at full strength. Entries of one group rock together,
        // while each keeps its own resting angle of 0.7 times its number.
        const float fRock = m_fWindStrength * 0.25f * std::sin(m_fWindTime * (1.5f + 0.35f * static_cast<float>(iGroup)) + 2.1f * static_cast<float>(iGroup));
        const float fAngle = 0.7f * static_cast<float>(e) + fRock;
        const float fCos = std::cos(fAngle);
        const float fSin = std::sin(fAngle);
        for (int k = 0; k < 4; ++k)
        {
            const float fX = (s_afCorners[k][0] * fCos - s_afCorners[k][1] * fSin) * fHalf;
            const float fY = (s_afCorners[k][0] * fSin + s_afCorners[k][1] * fCos) * fHalf;
            const Basic_CVector oOffset = oRight * fX + oUp * fY;
            // The layout GetLeafCorner reads: 16 floats per entry, 4 per corner.
            float* pfCorner = &m_vecLeafTable[static_cast<std::size_t>(e * 16 + k * 4)];
            pfCorner[0] = oOffset.x;
            pfCorner[1] = oOffset.y;
            pfCorner[2] = oOffset.z;
            pfCorner[3] = 0.0f;
        }
    }
}
