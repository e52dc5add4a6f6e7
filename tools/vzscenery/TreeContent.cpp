// The game's tree species: descriptions read, pictures painted, billboards drawn from the tree.
#include "TreeContent.h"

#include "picture/DdsPicture.h"
#include "world/treekit/TreeKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <numbers>
#include <sstream>

namespace {

constexpr float s_fPi = std::numbers::pi_v<float>;

// Packs the colour as 0xAARRGGBB, adding the shade to each colour channel but not to alpha. The
// sum is made as an int and clamped, so 250 with shade 10 gives 255 and 3 with shade -5 gives 0
// instead of wrapping round.
std::uint32_t fnArgb(const TreeKit_SColor& _roColor, int _iShade, std::uint32_t _uiAlpha = 255)
{
    auto fnChannel = [_iShade](std::uint8_t _ucValue) { return static_cast<std::uint32_t>(std::clamp(_ucValue + _iShade, 0, 255)); };
    return _uiAlpha << 24 | fnChannel(_roColor.r) << 16 | fnChannel(_roColor.g) << 8 | fnChannel(_roColor.b);
}

// A small hash of a place, the same every run.
int fnShade(int _iX, int _iY, int _iRange)
{
    // The arithmetic is unsigned on purpose: overflow then wraps in a defined way, and negative
    // places hash as well as positive ones.
    std::uint32_t uiHash = static_cast<std::uint32_t>(_iX) * 73856093u ^ static_cast<std::uint32_t>(_iY) * 19349663u;
    uiHash ^= uiHash >> 13;
    uiHash *= 0x5bd1e995u;
    uiHash ^= uiHash >> 15;
    // The remainder covers 2 * range + 1 values, so both ends are reachable: range 4 gives 0 to 8,
    // less 4, hence -4 to 4. The range must not be negative.
    return static_cast<int>(uiHash % static_cast<std::uint32_t>(2 * _iRange + 1)) - _iRange;
}

// The numbers of a statement, all of them required.
bool fnNumbers(std::istringstream& _roLine, std::vector<float>& _rvecValues, std::size_t _uiCount)
{
    // Clears what an earlier statement left, since the reader passes the same vector for each
    // line.
    _rvecValues.clear();
    float fValue = 0.0f;
    while (_roLine >> fValue)
        _rvecValues.push_back(fValue);
    // The loop ends on the first thing that is not a number. Only the end of the line sets eof, so
    // "height 12 2 # tall" fails at the "#" although two numbers were read, while trailing blanks
    // do no harm.
    return _roLine.eof() && _rvecValues.size() == _uiCount;
}

// Needs at least three values; the reader has made sure of them with fnNumbers before it calls
// this.
TreeKit_SColor fnColorOf(const std::vector<float>& _rvecValues)
{
    // Rounds before clamping, so 254.6 becomes 255 and -3 becomes 0.
    auto fnByte = [](float _fValue) { return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(_fValue)), 0, 255)); };
    return {fnByte(_rvecValues[0]), fnByte(_rvecValues[1]), fnByte(_rvecValues[2])};
}

// Diffuse the colour, ambient half of it, no specular or emission, shininess 5.
std::vector<float> fnMaterialOf(const TreeKit_SColor& _roColor)
{
    // The result is 17 floats: four groups of red, green, blue and alpha, each with alpha 1, then
    // the shininess. A channel of 102 gives 0.4 diffuse and 0.2 ambient.
    const float afColor[3] = {_roColor.r / 255.0f, _roColor.g / 255.0f, _roColor.b / 255.0f};
    return {afColor[0], afColor[1], afColor[2], 1.0f, afColor[0] * 0.5f, afColor[1] * 0.5f, afColor[2] * 0.5f, 1.0f, 0.0f,
            0.0f,       0.0f,       1.0f,       0.0f, 0.0f,               0.0f,               1.0f,               5.0f};
}

// A canvas with depth: triangles drawn nearest first win.
class CCanvas
{
public:
    // Each pixel starts at the greatest depth, so the first triangle over it wins. The canvas
    // keeps a reference, so the picture must outlive it and its pixel vector must keep its size,
    // which the depth vector copies here.
    CCanvas(Vzscn_STreePicture& _roPicture) : m_roPicture(_roPicture), m_vecDepth(_roPicture.m_vecPixels.size(), std::numeric_limits<float>::max()) {}

    struct SCorner
    {
        float m_fX;
        float m_fY;
        float m_fDepth;
        float m_fU;
        float m_fV;
    };

    // A triangle in pixels of a cell; a pixel takes the colour _rfnTexel answers, or nothing when
    // it answers 0 alpha.
    template <class TTexel>
    void m_fn_vTriangle(const SCorner& _roA, const SCorner& _roB, const SCorner& _roC, int _iCellX, int _iCellY, int _iCell, const TTexel& _rfnTexel)
    {
        // Twice the triangle's signed area. Dividing the weights by it cancels the sign, so
        // triangles of either winding are drawn; one with almost no area is dropped before it can
        // be a divisor.
        const float fArea = (_roB.m_fX - _roA.m_fX) * (_roC.m_fY - _roA.m_fY) - (_roC.m_fX - _roA.m_fX) * (_roB.m_fY - _roA.m_fY);
        if (std::fabs(fArea) < 1e-9f)
            return;
        // The bounding box is cut to the cell, so a triangle reaching past its edge cannot paint
        // into the neighbouring view. The cell itself must lie inside the picture, as the pixel
        // index is not checked again.
        const int iX0 = std::max(_iCellX, static_cast<int>(std::floor(std::min({_roA.m_fX, _roB.m_fX, _roC.m_fX}))));
        const int iX1 = std::min(_iCellX + _iCell - 1, static_cast<int>(std::ceil(std::max({_roA.m_fX, _roB.m_fX, _roC.m_fX}))));
        const int iY0 = std::max(_iCellY, static_cast<int>(std::floor(std::min({_roA.m_fY, _roB.m_fY, _roC.m_fY}))));
        const int iY1 = std::min(_iCellY + _iCell - 1, static_cast<int>(std::ceil(std::max({_roA.m_fY, _roB.m_fY, _roC.m_fY}))));
        for (int iY = iY0; iY <= iY1; ++iY)
            for (int iX = iX0; iX <= iX1; ++iX)
            {
                // The pixel is tested at its centre, not its corner.
                const float fX = static_cast<float>(iX) + 0.5f;
                const float fY = static_cast<float>(iY) + 0.5f;
                // The weights of the three corners at this pixel, summing to 1. With A (0,0), B
                // (4,0), C (0,4) the area is 16, and the centre (0.5,0.5) gives 0.75 for A and
                // 0.125 each for B and C. A negative weight means the pixel lies outside.
                const float fWa = ((_roB.m_fX - fX) * (_roC.m_fY - fY) - (_roC.m_fX - fX) * (_roB.m_fY - fY)) / fArea;
                const float fWb = ((_roC.m_fX - fX) * (_roA.m_fY - fY) - (_roA.m_fX - fX) * (_roC.m_fY - fY)) / fArea;
                const float fWc = 1.0f - fWa - fWb;
                if (fWa < 0.0f || fWb < 0.0f || fWc < 0.0f)
                    continue;
                const float fDepth = fWa * _roA.m_fDepth + fWb * _roB.m_fDepth + fWc * _roC.m_fDepth;
                const std::size_t uiAt = static_cast<std::size_t>(iY) * static_cast<std::size_t>(m_roPicture.m_iWidth) + static_cast<std::size_t>(iX);
                // At equal depth the pixel drawn earlier stays, so the order of drawing matters
                // only for ties.
                if (fDepth >= m_vecDepth[uiAt])
                    continue;
                const std::uint32_t uiTexel = _rfnTexel(fWa * _roA.m_fU + fWb * _roB.m_fU + fWc * _roC.m_fU, fWa * _roA.m_fV + fWb * _roB.m_fV + fWc * _roC.m_fV);
                // The alpha must exceed s_iFadeShown to count. This test comes before the depth is
                // stored; otherwise the empty parts of a leaf card would hide whatever stands
                // behind them.
                if ((uiTexel >> 24) <= static_cast<std::uint32_t>(TreeKit_CTree::s_iFadeShown))
                    continue;
                m_vecDepth[uiAt] = fDepth;
                // Shown pixels are made fully opaque, so the picture holds either alpha 255 or the
                // untouched background.
                m_roPicture.m_vecPixels[uiAt] = uiTexel | 0xFF000000u;
            }
    }

private:
    Vzscn_STreePicture& m_roPicture;
    std::vector<float> m_vecDepth;
};

} // namespace

// Collects the statements in a local species and hands it over through the kit's parser at the
// end, so a bad line leaves _poSpecies untouched. Each failure writes its reason through
// _pstrError, which must not be null.
bool Vzscn_fnReadTreeDescription(const std::string& _strPath, TreeKit_SSpecies* _poSpecies, std::string* _pstrError)
{
    std::ifstream oFile(_strPath);
    if (!oFile)
    {
        *_pstrError = "cannot read " + _strPath;
        return false;
    }
    TreeKit_SSpecies oSpecies;
    // Remembers which statements were given, both to refuse a second one and to tell after the
    // loop whether "frond" was there.
    std::map<std::string, bool> mapSeen;
    std::string strLine;
    int iLine = 0;
    // Captures iLine by reference, so the message names the line being read at the time of the
    // failure. It returns false so that a caller can return its result directly.
    auto fnFail = [&](const std::string& _strWhy) {
        *_pstrError = _strPath + ":" + std::to_string(iLine) + ": " + _strWhy;
        return false;
    };
    std::vector<float> vecValues;
    while (std::getline(oFile, strLine))
    {
        // Counted before blank lines and "#" lines are skipped, so that messages carry the true
        // line number of the file.
        ++iLine;
        std::istringstream oLine(strLine);
        // Fixes the decimal point as ".", whatever global locale the program runs under.
        oLine.imbue(std::locale::classic());
        std::string strWord;
        if (!(oLine >> strWord) || strWord[0] == '#')
            continue;
        // "branches" may be repeated because each one adds a further level; any other statement
        // may stand once.
        if (strWord != "branches" && mapSeen[strWord])
            return fnFail("\"" + strWord + "\" given twice");
        mapSeen[strWord] = true;
        if (strWord == "species")
        {
            // The second read has to fail: a species name is a single word with nothing after it.
            if (!(oLine >> oSpecies.m_strName) || (oLine >> strWord))
                return fnFail("species <Name>");
        }
        else if (strWord == "crown")
        {
            std::string strShape;
            float fWidth = 0.0f;
            if (!(oLine >> strShape >> fWidth))
                return fnFail("crown <Cone|Sphere|Umbrella|Column|Flame> <width>");
            static const std::map<std::string, TreeKit_ECrown> s_mapShapes = {{"Cone", TreeKit_ECrown::eCone},
                                                                              {"Sphere", TreeKit_ECrown::eSphere},
                                                                              {"Umbrella", TreeKit_ECrown::eUmbrella},
                                                                              {"Column", TreeKit_ECrown::eColumn},
                                                                              {"Flame", TreeKit_ECrown::eFlame}};
            const auto itShape = s_mapShapes.find(strShape);
            if (itShape == s_mapShapes.end())
                return fnFail("unknown crown shape " + strShape);
            oSpecies.m_eCrown = itShape->second;
            oSpecies.m_fCrownWidth = fWidth;
        }
        else if (strWord == "height")
        {
            if (!fnNumbers(oLine, vecValues, 2))
                return fnFail("height <metres> <variance>");
            oSpecies.m_fHeight = vecValues[0];
            oSpecies.m_fHeightVariance = vecValues[1];
        }
        else if (strWord == "trunk")
        {
            if (!fnNumbers(oLine, vecValues, 5))
                return fnFail("trunk <length> <radius> <sides> <segments> <lean>");
            oSpecies.m_fTrunkLength = vecValues[0];
            oSpecies.m_fTrunkRadius = vecValues[1];
            // All numbers are read as floats, so counts are cut towards zero: 6.7 sides become 6.
            oSpecies.m_iTrunkSides = static_cast<int>(vecValues[2]);
            oSpecies.m_iTrunkSegments = static_cast<int>(vecValues[3]);
            oSpecies.m_fTrunkLean = vecValues[4];
        }
        else if (strWord == "branches")
        {
            if (!fnNumbers(oLine, vecValues, 8))
                return fnFail("branches <count> <length> <angle> <start> <radius> <bend> <sides> <segments>");
            // Levels are appended, so their order in the file is their order in the species.
            oSpecies.m_vecBranchLevels.push_back({static_cast<int>(vecValues[0]), vecValues[1], vecValues[2], vecValues[3], vecValues[4], vecValues[5],
                                                  static_cast<int>(vecValues[6]), static_cast<int>(vecValues[7])});
        }
        else if (strWord == "leaves")
        {
            if (!fnNumbers(oLine, vecValues, 3))
                return fnFail("leaves <per branch> <size> <spread>");
            oSpecies.m_iLeavesPerBranch = static_cast<int>(vecValues[0]);
            oSpecies.m_fLeafSize = vecValues[1];
            oSpecies.m_fLeafSpread = vecValues[2];
        }
        else if (strWord == "fronds")
        {
            if (!fnNumbers(oLine, vecValues, 2))
                return fnFail("fronds <per branch> <width>");
            oSpecies.m_iFrondsPerBranch = static_cast<int>(vecValues[0]);
            oSpecies.m_fFrondWidth = vecValues[1];
        }
        else if (strWord == "bark" || strWord == "leaf" || strWord == "frond")
        {
            if (!fnNumbers(oLine, vecValues, 3))
                return fnFail(strWord + " <r> <g> <b>");
            (strWord == "bark" ? oSpecies.m_oBarkColor : (strWord == "leaf" ? oSpecies.m_oLeafColor : oSpecies.m_oFrondColor)) = fnColorOf(vecValues);
        }
        else if (strWord == "lod")
        {
            if (!fnNumbers(oLine, vecValues, 5))
                return fnFail("lod <near> <far> <branch levels> <leaf levels> <frond levels>");
            oSpecies.m_fLodNear = vecValues[0];
            oSpecies.m_fLodFar = vecValues[1];
            oSpecies.m_iBranchLods = static_cast<int>(vecValues[2]);
            oSpecies.m_iLeafLods = static_cast<int>(vecValues[3]);
            oSpecies.m_iFrondLods = static_cast<int>(vecValues[4]);
        }
        else
            return fnFail("unknown statement \"" + strWord + "\"");
    }
    // For failures of the description as a whole, which have no line to name.
    auto fnFailFile = [&](const std::string& _strWhy) {
        *_pstrError = _strPath + ": " + _strWhy;
        return false;
    };
    // The name is the only statement demanded here; a member whose statement is absent keeps the
    // value TreeKit_SSpecies starts with.
    if (oSpecies.m_strName.empty())
        return fnFailFile("no species name");
    // Without a colour of their own, fronds take the leaves'. This has to come before the
    // materials, which are worked out from the colours.
    if (!mapSeen["frond"])
        oSpecies.m_oFrondColor = oSpecies.m_oLeafColor;
    oSpecies.m_vecBranchMaterial = fnMaterialOf(oSpecies.m_oBarkColor);
    oSpecies.m_vecLeafMaterial = fnMaterialOf(oSpecies.m_oLeafColor);
    oSpecies.m_vecFrondMaterial = fnMaterialOf(oSpecies.m_oFrondColor);
    // The kit's own reader checks every range.
    std::string strError;
    // The species is printed as the kit's text and parsed back into _poSpecies. An error from here
    // is about that printed text, so it is reported with the file name but no line of the
    // description.
    if (!TreeKit_fnParseSpecies(TreeKit_fnPrintSpecies(oSpecies), _poSpecies, &strError))
        return fnFailFile(strError);
    return true;
}

Vzscn_STreePicture Vzscn_fnPaintBark(const TreeKit_SSpecies& _roSpecies)
{
    Vzscn_STreePicture oPicture{64, 128, std::vector<std::uint32_t>(64 * 128)};
    // Dividing the row by 16 gives one shade to 16 pixels down a column, while each column has its
    // own: rows 0 to 15 of a column look alike, and row 16 may differ by up to 8 steps.
    for (int iY = 0; iY < oPicture.m_iHeight; ++iY)
        for (int iX = 0; iX < oPicture.m_iWidth; ++iX)
            // Streaks along the trunk: the shade changes across more than along.
            oPicture.m_vecPixels[static_cast<std::size_t>(iY * oPicture.m_iWidth + iX)] = fnArgb(_roSpecies.m_oBarkColor, fnShade(iX, iY / 16, 4));
    return oPicture;
}

Vzscn_STreePicture Vzscn_fnPaintComposite(const TreeKit_SSpecies& _roSpecies)
{
    // The left half holds two leaf clusters of 128 by 128, one above the other, and the right half
    // holds the frond. Pixels left at 0 have no alpha, which is what cuts out the shapes when the
    // billboard is drawn.
    Vzscn_STreePicture oPicture{256, 256, std::vector<std::uint32_t>(256 * 256, 0u)};
    auto fnSet = [&oPicture](int _iX, int _iY, std::uint32_t _uiColor) {
        oPicture.m_vecPixels[static_cast<std::size_t>(_iY * oPicture.m_iWidth + _iX)] = _uiColor;
    };
    // Each leaf cluster: overlapping leaves (ellipses) round the cell's centre.
    for (int iCell = 0; iCell < 2; ++iCell)
    {
        const int iTop = iCell * 128;
        for (int iLeaf = 0; iLeaf < 9; ++iLeaf)
        {
            // Leaves stand 40 degrees apart; the second cell is turned by one radian so that its
            // cluster differs from the first.
            const float fTurn = 2.0f * s_fPi * static_cast<float>(iLeaf) / 9.0f + static_cast<float>(iCell);
            // Leaf 0 sits in the centre and the other eight on a ring. The reach of 30 plus the
            // half width of 30 is 60, below the 64 to the cell's edge, so no leaf is clipped.
            const float fReach = iLeaf == 0 ? 0.0f : 30.0f;
            const float fCx = 64.0f + fReach * std::cos(fTurn);
            const float fCy = static_cast<float>(iTop) + 64.0f + fReach * std::sin(fTurn);
            // One shade for the whole leaf, so overlapping leaves can be told apart; a later leaf
            // paints over an earlier one.
            const int iShade = fnShade(iLeaf, iCell, 5);
            for (int iY = iTop; iY < iTop + 128; ++iY)
                for (int iX = 0; iX < 128; ++iX)
                {
                    // Distances are scaled by the ellipse's half axes, 30 across and 22 down, so
                    // the pixel is inside when their squares sum to at most 1.
                    const float fDx = (static_cast<float>(iX) + 0.5f - fCx) / 30.0f;
                    const float fDy = (static_cast<float>(iY) + 0.5f - fCy) / 22.0f;
                    if (fDx * fDx + fDy * fDy <= 1.0f)
                        fnSet(iX, iY, fnArgb(_roSpecies.m_oLeafColor, iShade));
                }
        }
    }
    // The frond: a rib down the middle with leaflets either side, narrowing to its tip (top).
    for (int iY = 0; iY < 256; ++iY)
        for (int iX = 128; iX < 256; ++iX)
        {
            // Runs from 1 in the top row to almost 0 in the bottom one.
            const float fAlong = 1.0f - static_cast<float>(iY) / 256.0f;
            // The half width is about 18.5 pixels at the top, 59 at half height and under 1 in the
            // last row. It never exceeds 60, so the frond stays within its half of the picture,
            // which is centred on column 192.
            const float fHalf = 60.0f * std::sin(s_fPi * (0.1f + 0.9f * (1.0f - fAlong)));
            const float fAcross = std::fabs(static_cast<float>(iX) + 0.5f - 192.0f);
            // Rows go in bands of six, and the first band of every three is left open: rows 0 to 5
            // are a gap, 6 to 17 leaflet. Pixels less than 3 from the middle ignore the gaps and
            // form the rib joining the leaflets.
            const bool bLeaflet = (iY / 6) % 3 != 0 || fAcross < 3.0f;
            if (fAcross <= fHalf && bLeaflet)
                fnSet(iX, iY, fnArgb(_roSpecies.m_oFrondColor, fnShade(iX / 8, iY / 6, 3)));
        }
    return oPicture;
}

// Draws the tree flat, without perspective, once for each billboard side and once from above. The
// tree is not const because its wind effects are computed anew for each view, and the kit's shared
// camera is changed on the way.
Vzscn_STreePicture Vzscn_fnPaintBillboard(TreeKit_CTree& _roTree, const Vzscn_STreePicture& _roComposite)
{
    constexpr int s_iCell = 128;
    // The side views stand next to each other in the upper row, the view from above in the first
    // cell of the lower row. The rest of the lower row stays transparent.
    Vzscn_STreePicture oPicture{s_iCell * TreeKit_CTree::s_iBillboardViews, 2 * s_iCell,
                                std::vector<std::uint32_t>(static_cast<std::size_t>(s_iCell * TreeKit_CTree::s_iBillboardViews * 2 * s_iCell), 0u)};
    CCanvas oCanvas(oPicture);
    const TreeKit_SSpecies& roSpecies = _roTree.GetSpecies();
    const TreeKit_SBillboardGeometry oBillboards = _roTree.GetBillboardGeometry();
    // The extents come from the billboard's own corners, so that the drawn tree fills a cell just
    // as the card will show it. The half width and the height must not be zero, as fnCorner
    // divides by both.
    const float fHalf = oBillboards.m_aoVerticalCorners[1].y;
    const float fLow = oBillboards.m_aoVerticalCorners[0].z;
    const float fHigh = oBillboards.m_aoVerticalCorners[2].z;

    auto fnComposite = [&_roComposite](float _fU, float _fV) {
        // Takes the nearest texel. The clamp is needed at the far edge: a coordinate of 1 on a
        // width of 256 would give column 256, one past the last.
        const int iX = std::clamp(static_cast<int>(_fU * static_cast<float>(_roComposite.m_iWidth)), 0, _roComposite.m_iWidth - 1);
        const int iY = std::clamp(static_cast<int>(_fV * static_cast<float>(_roComposite.m_iHeight)), 0, _roComposite.m_iHeight - 1);
        return _roComposite.m_vecPixels[static_cast<std::size_t>(iY * _roComposite.m_iWidth + iX)];
    };
    // Trunk and branches are drawn in the plain bark colour, whatever their texture coordinates;
    // its alpha of 255 gets it past the canvas's test.
    const std::uint32_t uiBark = fnArgb(roSpecies.m_oBarkColor, 0);
    auto fnBark = [uiBark](float, float) { return uiBark; };

    // Views 0 to 3 look along -y, +x, +y, -x (as the kit chooses them), view 4 down from above.
    for (int iView = 0; iView <= TreeKit_CTree::s_iBillboardViews; ++iView)
    {
        const bool bTop = iView == TreeKit_CTree::s_iBillboardViews;
        const float fHeading = -0.5f * s_fPi + 0.5f * s_fPi * static_cast<float>(iView);
        const Basic_CVector oLook = bTop ? Basic_CVector(0.0f, 0.0f, -1.0f) : Basic_CVector(std::cos(fHeading), std::sin(fHeading), 0.0f);
        // The look direction turned a quarter clockwise seen from above: looking along +x, right
        // is -y.
        const Basic_CVector oRight = bTop ? Basic_CVector(1.0f, 0.0f, 0.0f) : Basic_CVector(oLook.y, -oLook.x, 0.0f);
        const Basic_CVector oUp = bTop ? Basic_CVector(0.0f, 1.0f, 0.0f) : Basic_CVector(0.0f, 0.0f, 1.0f);
        const int iCellX = bTop ? 0 : iView * s_iCell;
        const int iCellY = bTop ? s_iCell : 0;
        // From above, the picture's vertical axis is y, which spans the same half width as x, so
        // the cell shows a square.
        const float fUpLow = bTop ? -fHalf : fLow;
        const float fUpHigh = bTop ? fHalf : fHigh;
        // The leaf cards face the view, as the kit turns them for a camera looking that way.
        TreeKit_CTree::SetCamera(Basic_CVector(0.0f, 0.0f, 0.0f), oLook);
        // Has to run after SetCamera and before the leaf corners are asked for, in each view,
        // because the direction changes every time.
        _roTree.ComputeWindEffects(false, true, false);
        auto fnCorner = [&](const Basic_CVector& _roPoint, float _fU, float _fV) {
            // Maps -fHalf to fHalf onto the cell from left to right, and the highest point to the
            // top row, as rows count downwards. With a half width of 4, a point 2 to the right
            // lands at (2 + 4) / 8 * 128 = 96. The distance along the look direction is the depth,
            // smaller being nearer.
            return CCanvas::SCorner{static_cast<float>(iCellX) + (_roPoint.m_fn_fDot(oRight) + fHalf) / (2.0f * fHalf) * s_iCell,
                                    static_cast<float>(iCellY) + (fUpHigh - _roPoint.m_fn_fDot(oUp)) / (fUpHigh - fUpLow) * s_iCell,
                                    _roPoint.m_fn_fDot(oLook), _fU, _fV};
        };
        auto fnStrips = [&](const TreeKit_SStripGeometry& _roGeometry, const auto& _rfnTexel) {
            // A missing strip means there is nothing of this kind to draw.
            if (_roGeometry.m_poStrip == nullptr)
                return;
            const std::vector<std::uint16_t>& rvecStrip = *_roGeometry.m_poStrip;
            // Each index from the third on makes a triangle with the two before it. The winding
            // flips from one to the next, which the canvas accepts, and triangles that repeat an
            // index have no area and are dropped there.
            for (std::size_t i = 2; i < rvecStrip.size(); ++i)
            {
                std::array<CCanvas::SCorner, 3> aoCorners;
                for (std::size_t k = 0; k < 3; ++k)
                {
                    const std::uint16_t usIndex = rvecStrip[i - 2 + k];
                    const std::array<float, 2>& raUV = _roGeometry.m_poVertices->m_vecTexCoords[usIndex];
                    aoCorners[k] = fnCorner((*_roGeometry.m_poPositions)[usIndex], raUV[0], raUV[1]);
                }
                oCanvas.m_fn_vTriangle(aoCorners[0], aoCorners[1], aoCorners[2], iCellX, iCellY, s_iCell, _rfnTexel);
            }
        };
        fnStrips(_roTree.GetBranchGeometry(0), fnBark);
        fnStrips(_roTree.GetFrondGeometry(0), fnComposite);
        const TreeKit_SLeafGeometry oLeaves = _roTree.GetLeafGeometry(0);
        if (oLeaves.m_poCards != nullptr)
            for (const TreeKit_SLeafCard& roCard : *oLeaves.m_poCards)
            {
                std::array<CCanvas::SCorner, 4> aoCorners;
                for (int k = 0; k < 4; ++k)
                    aoCorners[static_cast<std::size_t>(k)] = fnCorner(_roTree.GetLeafCorner(roCard, k, oLeaves.m_fSizeAdjustment), roCard.m_aTexCoords[static_cast<std::size_t>(k)][0],
                                                                      roCard.m_aTexCoords[static_cast<std::size_t>(k)][1]);
                // The card is split along the line between corners 1 and 3; both triangles must
                // use that same line to cover it without a gap.
                oCanvas.m_fn_vTriangle(aoCorners[0], aoCorners[1], aoCorners[3], iCellX, iCellY, s_iCell, fnComposite);
                oCanvas.m_fn_vTriangle(aoCorners[3], aoCorners[1], aoCorners[2], iCellX, iCellY, s_iCell, fnComposite);
            }
    }
    // The camera was set on the class, not on this tree, so it is reset once the last view no
    // longer needs it.
    TreeKit_CTree::ResetShared();
    return oPicture;
}

std::vector<std::uint8_t> Vzscn_fnEncodeTreePicture(const Vzscn_STreePicture& _roPicture)
{
    Pic_CDdsImage oImage;
    oImage.m_oHeader.m_eFormat = Pic_EDdsFormat::RGBA32;
    oImage.m_oHeader.m_uiWidth = static_cast<std::uint32_t>(_roPicture.m_iWidth);
    oImage.m_oHeader.m_uiHeight = static_cast<std::uint32_t>(_roPicture.m_iHeight);
    // A single level: the picture carries no smaller copies of itself.
    oImage.m_oHeader.m_uiLevels = 1;
    // The reference stays valid because no further level is added to the vector after it.
    std::vector<std::uint8_t>& rvecLevel = oImage.m_avecLevels.emplace_back();
    rvecLevel.reserve(_roPicture.m_vecPixels.size() * 4);
    // Writes each pixel's lowest byte first, so the order is blue, green, red, alpha on any
    // machine: 0xFF804020 becomes 20, 40, 80, FF.
    for (std::uint32_t uiPixel : _roPicture.m_vecPixels)
        for (int iByte = 0; iByte < 4; ++iByte)
            rvecLevel.push_back(static_cast<std::uint8_t>(uiPixel >> (8 * iByte)));
    return Pic_fnEncodeDDSImage(oImage);
}
