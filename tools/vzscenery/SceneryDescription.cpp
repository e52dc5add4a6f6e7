// Reading the scenery descriptions and writing their libraries.
#include "SceneryDescription.h"

#include "ArtDescription.h"
#include "scene/AlphaProperty.h"
#include "scene/MaterialProperty.h"
#include "scene/Stream.h"
#include "scene/TexturingProperty.h"
#include "scene/TriShape.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

// One attribute name and the kind of value it takes. A name missing from the table stops the
// parser with an error, while a known name with a wrong value only gives a warning.
struct SVocabulary
{
    const char* m_szName;
    Vzscn_EValue m_eType;
};

// The bloc attributes, as the stage's user-property reader knows them.
constexpr SVocabulary g_aoVocabulary[] = {
    {"NULL", Vzscn_EValue::None},          {"AO_Root", Vzscn_EValue::None},       {"AO_Blocker", Vzscn_EValue::None},
    {"priority", Vzscn_EValue::Integer},   {"width", Vzscn_EValue::Float},        {"length", Vzscn_EValue::Float},
    {"deformation", Vzscn_EValue::String}, {"slope_max", Vzscn_EValue::Integer},  {"slope_min", Vzscn_EValue::Integer},
    {"building", Vzscn_EValue::None},      {"building_min", Vzscn_EValue::Float}, {"building_max", Vzscn_EValue::Float},
    {"instance", Vzscn_EValue::String},    {"PreProcess", Vzscn_EValue::Integer},
};

// Accepts a word only if all of it is a finite number. "1.5m" fails because parsing stops at the
// "m", an empty word or one out of range fails through the error code, and "inf" and "nan" parse
// but fail the finite check. The decimal sign is a point whatever the locale.
bool fnParseFloat(std::string_view _oText, float* _pfValue)
{
    const char* pEnd = _oText.data() + _oText.size();
    const std::from_chars_result oResult = std::from_chars(_oText.data(), pEnd, *_pfValue);
    return oResult.ec == std::errc() && oResult.ptr == pEnd && std::isfinite(*_pfValue);
}

// The whole word has to be used up, so "12.5" fails at the point, and a value too large for an int
// fails through the error code.
bool fnParseInteger(std::string_view _oText, int* _piValue)
{
    const char* pEnd = _oText.data() + _oText.size();
    const std::from_chars_result oResult = std::from_chars(_oText.data(), pEnd, *_piValue);
    return oResult.ec == std::errc() && oResult.ptr == pEnd;
}

// The numbers each shape takes after its name, material and texture.
std::size_t fnNumbersOf(Vzscn_EShape _eKind)
{
    // These are the required numbers. The parser adds the optional ones itself, and counts the
    // words of a path without asking here.
    switch (_eKind)
    {
    // The centre x y z, then the sizes along x, y and z.
    case Vzscn_EShape::Box: return 6;
    // Four corners of x y z, counter-clockwise seen from the front.
    case Vzscn_EShape::Quad: return 12;
    // The length along y, then the width across x.
    case Vzscn_EShape::Strip: return 2;
    case Vzscn_EShape::Roof:
    // The centre x and y with the height of the eaves, then the size along x, the size along y and
    // the rise of the ridge.
    case Vzscn_EShape::Gable: return 6;
    // The width, the start x y z and the heading in degrees. A sixth number, the bank at the
    // start, may follow.
    case Vzscn_EShape::Path: return 5;
    }
    return 0;
}

// Right-handed and not scaled to length 1: x (1, 0, 0) with y (0, 1, 0) gives z (0, 0, 1).
// Parallel inputs give a zero vector.
Scene_CPoint3 fnCross(const Scene_CPoint3& _roA, const Scene_CPoint3& _roB)
{
    return {_roA.y * _roB.z - _roA.z * _roB.y, _roA.z * _roB.x - _roA.x * _roB.z, _roA.x * _roB.y - _roA.y * _roB.x};
}

// Adds a flat face of three or four corners (counter-clockwise seen from its front) to the
// arrays: one normal, its triangles fanned from the first corner.
template <std::size_t N>
void fnAddFace(const std::array<Scene_CPoint3, N>& _raoCorners, const std::array<Scene_CTexCoord, N>& _raoUV,
               std::vector<Scene_CPoint3>& _rvecPositions, std::vector<Scene_CPoint3>& _rvecNormals,
               std::vector<Scene_CTexCoord>& _rvecUV, std::vector<std::array<std::uint16_t, 3>>& _rvecTriangles)
{
    static_assert(N == 3 || N == 4);
    // The first three corners alone decide the normal, so the order of the corners decides which
    // way the face looks: (0,0,0), (1,0,0), (1,1,0) gives (0, 0, 1), and reversing them turns it
    // down.
    Scene_CPoint3 oNormal = fnCross(_raoCorners[1] - _raoCorners[0], _raoCorners[2] - _raoCorners[0]);
    oNormal.Unitize();
    // Has to be taken before the corners are pushed, as it is the index of the first of them.
    // Indices are 16 bits wide, which limits one shape to 65536 vertices.
    const std::uint16_t uiFirst = static_cast<std::uint16_t>(_rvecPositions.size());
    // Faces do not share vertices even where their corners meet. Each keeps its own normal, which
    // is what makes the edges look sharp.
    for (std::size_t i = 0; i < N; ++i)
    {
        _rvecPositions.push_back(_raoCorners[i]);
        _rvecNormals.push_back(oNormal);
        _rvecUV.push_back(_raoUV[i]);
    }
    // With uiFirst 8, four corners give the triangles 8 9 10 and 8 10 11, and three corners give
    // just the first. Both keep the winding of the face.
    for (std::size_t i = 1; i + 1 < N; ++i)
        _rvecTriangles.push_back({uiFirst, static_cast<std::uint16_t>(uiFirst + i), static_cast<std::uint16_t>(uiFirst + i + 1)});
}

// The description counts a face's picture from its bottom row up (v 0 at the foot of a wall, of a
// quad's first corner), as it is drawn; textures keep their top row first, at v 0: a face standing
// up takes each v from the top of its picture.
template <std::size_t N>
std::array<Scene_CTexCoord, N> fnUpright(std::array<Scene_CTexCoord, N> _aoUV)
{
    // The array is a copy, so the caller's stays as it was. With a picture repeated 3 times up a
    // wall, fTop is 3: the foot goes from v 0 to 3 and the top from 3 to 0.
    float fTop = 0.0f;
    for (const Scene_CTexCoord& roUV : _aoUV)
        fTop = std::max(fTop, roUV.v);
    for (Scene_CTexCoord& roUV : _aoUV)
        roUV.v = fTop - roUV.v;
    return _aoUV;
}

// How many times a picture covering about <tile> metres repeats over <extent> metres: a whole
// number, at least one, so that a wall's windows are never cut at its edges; no tile: once.
float fnRepeats(float _fExtent, float _fTile)
{
    // Written as a negation so that a negative tile, like 0, means one repeat and never reaches
    // the division.
    if (!(_fTile > 0.0f))
        return 1.0f;
    // 10 metres with a tile of 3 give 3.33, rounded to 3 repeats. 1 metre gives 0.33, which rounds
    // to 0 and is raised to 1.
    return std::max(1.0f, std::round(_fExtent / _fTile));
}

// Used for nodes and shapes alike. The type that the parser took from the vocabulary picks the
// class of the extra data, and so which of the value fields is read. An attribute without a value
// is carried by its name alone.
void fnAddAttributes(Scene_CObject& _roObject, const std::vector<Vzscn_SAttribute>& _rvecAttributes)
{
    for (const Vzscn_SAttribute& roAttribute : _rvecAttributes)
        switch (roAttribute.m_eType)
        {
        case Vzscn_EValue::None: _roObject.AddExtraData(new Scene_CExtraData(roAttribute.m_strName)); break;
        case Vzscn_EValue::Integer: _roObject.AddExtraData(new Scene_CIntegerExtraData(roAttribute.m_strName, roAttribute.m_iValue)); break;
        case Vzscn_EValue::Float: _roObject.AddExtraData(new Scene_CFloatExtraData(roAttribute.m_strName, roAttribute.m_fValue)); break;
        case Vzscn_EValue::String:
            _roObject.AddExtraData(new Scene_CStringExtraData(roAttribute.m_strName, roAttribute.m_strValue));
            break;
        }
}

// Each kind of shape fills the same four arrays, mainly through fnAddFace, and the common end
// turns them into one mesh with its properties. The numbers are read by position without a check
// of their own, so the shape must come with the counts and ranges the parser enforces. The caller
// gets a bare pointer and has to attach it.
Scene_CTriShape* fnBuildShape(const Vzscn_SShape& _roShape)
{
    std::vector<Scene_CPoint3> vecPositions;
    std::vector<Scene_CPoint3> vecNormals;
    std::vector<Scene_CTexCoord> vecUV;
    std::vector<std::array<std::uint16_t, 3>> vecTriangles;
    const std::vector<float>& n = _roShape.m_vecNumbers;
    // The whole picture once, starting at its foot on the left and going counter-clockwise.
    const std::array<Scene_CTexCoord, 4> aoUnit{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    if (_roShape.m_eKind == Vzscn_EShape::Roof || _roShape.m_eKind == Vzscn_EShape::Gable)
    {
        // Eaves at cz along x = cx -+ sx / 2, the ridge risen by <rise> over x = cx, both along y.
        const float x0 = n[0] - n[3] * 0.5f, x1 = n[0] + n[3] * 0.5f, xr = n[0];
        // The numbers 1 2 3 8 10 2 give x from -3 to 5 with the ridge over x = 1, y from -3 to 7,
        // and z from 3 at the eaves to 5 at the ridge.
        const float y0 = n[1] - n[4] * 0.5f, y1 = n[1] + n[4] * 0.5f;
        const float z0 = n[2], zr = n[2] + n[5];
        // The tile is the optional seventh number. Left out, it is 0 and the picture is shown once
        // each way.
        const float fTile = n.size() > 6 ? n[6] : 0.0f;
        if (_roShape.m_eKind == Vzscn_EShape::Roof)
        {
            // The slope's length from eave to ridge, over half the span and the full rise: a span
            // of 8 and a rise of 3 give the root of 16 + 9, which is 5.
            const float fSlope = std::sqrt(n[3] * n[3] * 0.25f + n[5] * n[5]);
            const float fU = fnRepeats(n[4], fTile);
            const float fV = fnRepeats(fSlope, fTile);
            const std::array<Scene_CTexCoord, 4> aoUV = fnUpright<4>({{{0, 0}, {fU, 0}, {fU, fV}, {0, fV}}});
            // Both slopes list their two eave corners first and their two ridge corners last, so
            // one set of texture coordinates fits both. The order makes the first face up and
            // towards +x and the second up and towards -x.
            const std::array<std::array<Scene_CPoint3, 4>, 2> aaoSlopes{{
                {{{x1, y0, z0}, {x1, y1, z0}, {xr, y1, zr}, {xr, y0, zr}}},
                {{{x0, y1, z0}, {x0, y0, z0}, {xr, y0, zr}, {xr, y1, zr}}},
            }};
            for (const std::array<Scene_CPoint3, 4>& raoSlope : aaoSlopes)
            {
                fnAddFace<4>(raoSlope, aoUV, vecPositions, vecNormals, vecUV, vecTriangles);
                // Its underside, seen from the street under the eaves. It faces down, where the
                // sky's light hardly reaches: it is lit as a wall facing its way is (its normal
                // laid level), never darker than the walls under it.
                fnAddFace<4>({raoSlope[1], raoSlope[0], raoSlope[3], raoSlope[2]}, {aoUV[1], aoUV[0], aoUV[3], aoUV[2]}, vecPositions,
                          vecNormals, vecUV, vecTriangles);
                // The last four normals are those of the underside just added, so the upper face
                // keeps its real normal.
                for (auto it = vecNormals.end() - 4; it != vecNormals.end(); ++it)
                {
                    // With a span of 8 and a rise of 3 the underside's normal is (-0.6, 0, -0.8)
                    // on the first slope. Laid level and scaled again it is (-1, 0, 0). The rise
                    // has to be above 0, or nothing would be left of it to scale.
                    it->z = 0.0f;
                    it->Unitize();
                }
            }
        }
        else
        {
            // The picture runs across the span and up the rise. The triangle's tip lies at half
            // the width and at the full height of it, so the slanting sides cut the picture
            // without stretching it.
            const float fU = fnRepeats(n[3], fTile);
            const float fV = fnRepeats(n[5], fTile);
            // The wall at the low y end, facing -y. The one after it stands at the high y end,
            // with its foot corners swapped so that it faces +y.
            fnAddFace<3>({{{x0, y0, z0}, {x1, y0, z0}, {xr, y0, zr}}}, fnUpright<3>({{{0, 0}, {fU, 0}, {fU * 0.5f, fV}}}), vecPositions, vecNormals,
                          vecUV, vecTriangles);
            fnAddFace<3>({{{x1, y1, z0}, {x0, y1, z0}, {xr, y1, zr}}}, fnUpright<3>({{{0, 0}, {fU, 0}, {fU * 0.5f, fV}}}), vecPositions, vecNormals,
                          vecUV, vecTriangles);
        }
    }
    else if (_roShape.m_eKind == Vzscn_EShape::Path)
    {
        // The surface between the edges, its picture across it (its left column at the left
        // edge) and repeated every width along it; under a raised edge a wall down to half a
        // metre below the path's foot, facing out, so that no gap shows under a banking.
        const std::vector<std::array<Scene_CPoint3, 2>> vecEdges = Vzscn_fnPathEdges(_roShape);
        // The path's own z is its foot, the height of its lower edge, so a path at z 2 has walls
        // reaching down to 1.5.
        const float fFoot = n[3] - 0.5f;
        // One repeat is as long as the path is wide. The parser's check for a width above 0 keeps
        // this safe to divide by.
        const float fTile = n[0];
        // The distance travelled since the start, carried over from piece to piece so that the
        // picture runs on without a jump where two steps meet.
        float fAlong = 0.0f;
        // A path without steps has a single pair of edges and gets no faces.
        for (std::size_t i = 0; i + 1 < vecEdges.size(); ++i)
        {
            const std::array<Scene_CPoint3, 2>& a = vecEdges[i];
            const std::array<Scene_CPoint3, 2>& b = vecEdges[i + 1];
            // Measured between the middles of the two edge pairs, in a straight line, so in a bend
            // it is slightly shorter than the arc.
            const float fStep = ((b[0] + b[1]) * 0.5f - (a[0] + a[1]) * 0.5f).Length();
            const float v0 = fAlong / fTile;
            const float v1 = (fAlong + fStep) / fTile;
            fAlong += fStep;
            // Left and right at the near end, then right and left at the far end, which is
            // counter-clockwise from above. These coordinates skip fnUpright because the picture
            // lies flat and runs on along the path: at width 5, the first 2 metres take v from 0
            // to 0.4.
            fnAddFace<4>({a[0], a[1], b[1], b[0]}, {{{0, v0}, {1, v0}, {1, v1}, {0, v1}}}, vecPositions, vecNormals, vecUV,
                         vecTriangles);
            // A wall takes the colour of the picture's edge column, along its steps.
            const std::array<Scene_CTexCoord, 4> aoWallUV{{{0.98f, v0}, {0.98f, v1}, {1.0f, v1}, {1.0f, v0}}};
            // The right side gets a wall if its edge stands more than a centimetre above the foot
            // at either end of the piece, so a flat path gets none and a starting bank is closed
            // from its first piece.
            if (a[1].z > n[3] + 0.01f || b[1].z > n[3] + 0.01f)
                fnAddFace<4>({Scene_CPoint3(a[1].x, a[1].y, fFoot), Scene_CPoint3(b[1].x, b[1].y, fFoot), b[1], a[1]}, aoWallUV,
                             vecPositions, vecNormals, vecUV, vecTriangles);
            // The same for the left edge, but from the far end back to the near one, which turns
            // the wall's front to the left.
            if (a[0].z > n[3] + 0.01f || b[0].z > n[3] + 0.01f)
                fnAddFace<4>({Scene_CPoint3(b[0].x, b[0].y, fFoot), Scene_CPoint3(a[0].x, a[0].y, fFoot), a[0], b[0]}, aoWallUV,
                             vecPositions, vecNormals, vecUV, vecTriangles);
        }
    }
    else if (_roShape.m_eKind == Vzscn_EShape::Quad)
        fnAddFace<4>({{{n[0], n[1], n[2]}, {n[3], n[4], n[5]}, {n[6], n[7], n[8]}, {n[9], n[10], n[11]}}}, fnUpright<4>(aoUnit), vecPositions,
                  vecNormals, vecUV, vecTriangles);
    else if (_roShape.m_eKind == Vzscn_EShape::Strip)
    {
        // Cut into segments along y, so that a road module bends smoothly with its road.
        const float fLength = n[0];
        // A strip lies at z 0, centred on x 0. It has no position of its own across x, so it is
        // placed by the node that holds it.
        const float fHalf = n[1] * 0.5f;
        // The count is cut to a whole number, so 8.7 gives 8. A missing count, or one outside 1 to
        // 256, gives a single segment: 300 gives 1.
        const int iSegments = n.size() > 2 && n[2] >= 1.0f && n[2] <= 256.0f ? static_cast<int>(n[2]) : 1;
        // Where the strip begins along y. A length of 40 with a start of -20 runs from -20 to 20,
        // which is how the crossings centre their pieces.
        const float fStart = n.size() > 3 ? n[3] : 0.0f;
        const float fStep = fLength / static_cast<float>(iSegments);
        // The picture repeats once per width of length, which keeps its proportions: 40 long, 8
        // wide and 4 segments make steps of 10 and 1.25 repeats each, 5 in all. A strip without
        // width spreads one picture over its length instead of dividing by 0.
        const float fRepeat = n[1] > 0.0f ? fStep / n[1] : 1.0f / static_cast<float>(iSegments);
        for (int i = 0; i < iSegments; ++i)
        {
            const float y0 = fStart + fStep * static_cast<float>(i);
            const float y1 = y0 + fStep;
            const float v0 = fRepeat * static_cast<float>(i);
            const float v1 = v0 + fRepeat;
            // The v values grow along the road and are not turned upright, so each segment begins
            // where the picture of the one before it ended.
            fnAddFace<4>({{{-fHalf, y0, 0}, {fHalf, y0, 0}, {fHalf, y1, 0}, {-fHalf, y1, 0}}},
                      {{{0, v0}, {1, v0}, {1, v1}, {0, v1}}}, vecPositions, vecNormals, vecUV, vecTriangles);
        }
    }
    else
    {
        // The first three numbers are the box's centre and not its foot: a box 4 high that should
        // stand on the ground needs a z of 2.
        const Scene_CPoint3 oLow(n[0] - n[3] * 0.5f, n[1] - n[4] * 0.5f, n[2] - n[5] * 0.5f);
        const Scene_CPoint3 oHigh(n[0] + n[3] * 0.5f, n[1] + n[4] * 0.5f, n[2] + n[5] * 0.5f);
        // Picks a corner by three flags, 0 for the low side and 1 for the high side of each axis,
        // so the table below holds no coordinates.
        auto fnCorner = [&](int _iX, int _iY, int _iZ) {
            return Scene_CPoint3(_iX ? oHigh.x : oLow.x, _iY ? oHigh.y : oLow.y, _iZ ? oHigh.z : oLow.z);
        };
        // Top, bottom, then the four sides, each seen from outside.
        const int aaiFaces[6][4][3] = {
            {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}},
            {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {1, 1, 1}},
            {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, {{0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}},
        };
        // With a tile, each face repeats its picture a whole number of times along each side.
        const float fTile = n.size() > 6 ? n[6] : 0.0f;
        for (const auto& raaiFace : aaiFaces)
        {
            const std::array<Scene_CPoint3, 4> aoCorners{
                fnCorner(raaiFace[0][0], raaiFace[0][1], raaiFace[0][2]), fnCorner(raaiFace[1][0], raaiFace[1][1], raaiFace[1][2]),
                fnCorner(raaiFace[2][0], raaiFace[2][1], raaiFace[2][2]), fnCorner(raaiFace[3][0], raaiFace[3][1], raaiFace[3][2])};
            // The first side of a face gives its width, the side from the first to the last corner
            // its height. On the four side faces these are level and upright. A wall 10 wide and 6
            // high with a tile of 3 shows the picture 3 times across and 2 times up.
            const float fU = fnRepeats((aoCorners[1] - aoCorners[0]).Length(), fTile);
            const float fV = fnRepeats((aoCorners[3] - aoCorners[0]).Length(), fTile);
            fnAddFace<4>(aoCorners, fnUpright<4>({{{0, 0}, {fU, 0}, {fU, fV}, {0, fV}}}), vecPositions, vecNormals, vecUV, vecTriangles);
        }
    }
    auto* poData = new Scene_CTriShapeData();
    // The arrays are moved out here and are empty for any later use. There is one set of texture
    // coordinates, the one for the base map below.
    poData->SetVertices(std::move(vecPositions), std::move(vecNormals), {}, {std::move(vecUV)});
    poData->SetTriangles(std::move(vecTriangles));
    poData->m_eConsistency = Scene_CGeometryData::eStatic;
    auto* poShape = new Scene_CTriShape(poData);
    poShape->SetName(_roShape.m_strName);
    poShape->SetMaterialName(_roShape.m_strMaterial);
    // The description gives a material's name but no values, so this property keeps its defaults.
    poShape->AttachProperty(new Scene_CMaterialProperty());
    // As the modelling tool exports them: every shape blends until the passes say otherwise.
    auto* poAlpha = new Scene_CAlphaProperty();
    poAlpha->m_bBlending = true;
    poShape->AttachProperty(poAlpha);
    // A texture written as "-" arrives here as an empty name, and the shape then gets no texturing
    // property at all.
    if (!_roShape.m_strTexture.empty())
    {
        auto* poTexturing = new Scene_CTexturingProperty();
        Scene_CTextureMap oBase;
        oBase.m_spTexture = new Scene_CSourceTexture(_roShape.m_strTexture);
        poTexturing->SetMap(Scene_CTexturingProperty::eBase, oBase);
        poShape->AttachProperty(poTexturing);
    }
    fnAddAttributes(*poShape, _roShape.m_vecAttributes);
    return poShape;
}

// Builds a node and, by calling itself, everything below it. Vzscn_fnBuildLibrary starts it on a
// library's root, so a whole library comes from one call. The caller takes the bare pointer.
Scene_CNode* fnBuildNode(const Vzscn_SNode& _roNode)
{
    auto* poNode = new Scene_CNode();
    poNode->SetName(_roNode.m_strName);
    const Scene_CPoint3 oAt(_roNode.m_afAt[0], _roNode.m_afAt[1], _roNode.m_afAt[2]);
    poNode->SetTranslate(oAt);
    if (_roNode.m_bLooking)
    {
        // Columns: x level across the view, y up the view, z back from the point looked at.
        Scene_CPoint3 oZ = oAt - Scene_CPoint3(_roNode.m_afLooking[0], _roNode.m_afLooking[1], _roNode.m_afLooking[2]);
        // Points from the target back to the node, because the view looks along -z.
        oZ.Unitize();
        // A level vector at right angles to the view. It shrinks to nothing for a view straight up
        // or down, which is why the parser refuses such a node.
        Scene_CPoint3 oX(-oZ.y, oZ.x, 0.0f);
        oX.Unitize();
        // The cross product of z and x. For a node at 0 -10 0 looking at the origin, z is (0, -1,
        // 0), x is (1, 0, 0) and y is (0, 0, 1), so up in the view is up in the scene.
        const Scene_CPoint3 oY(oZ.y * oX.z - oZ.z * oX.y, oZ.z * oX.x - oZ.x * oX.z, oZ.x * oX.y - oZ.y * oX.x);
        // Each group holds one row, the same component of all three axes, and so the axes stand as
        // columns.
        poNode->SetRotate(Scene_CMatrix3({oX.x, oY.x, oZ.x}, {oX.y, oY.y, oZ.y}, {oX.z, oY.z, oZ.z}));
    }
    else if (_roNode.m_fTurn != 0.0f)
        poNode->SetRotate(Scene_CMatrix3::s_fn_oRotationZ(_roNode.m_fTurn * 3.14159265f / 180.0f));
    fnAddAttributes(*poNode, _roNode.m_vecAttributes);
    // Routes are left out of the scene. Their curves are written to a file of their own, from the
    // same shapes.
    for (const Vzscn_SShape& roShape : _roNode.m_vecShapes)
        if (roShape.m_strCurveFile.empty())
            poNode->AttachChild(fnBuildShape(roShape));
    for (const Vzscn_SNode& roChild : _roNode.m_vecNodes)
        poNode->AttachChild(fnBuildNode(roChild));
    return poNode;
}

// One road of a crossing: its piece's name, material, texture and width across.
struct SCrossingRoad
{
    std::string m_strName;
    std::string m_strMaterial;
    std::string m_strTexture;
    float m_fWidth = 0.0f;
};

// Fills the numbers in the order a strip statement has them: length, width, segment count and
// start along y. With a count of 1 the piece is a single face.
Vzscn_SShape fnCrossingPiece(const SCrossingRoad& _roRoad, float _fLength, float _fStart)
{
    Vzscn_SShape oShape;
    oShape.m_eKind = Vzscn_EShape::Strip;
    oShape.m_strName = _roRoad.m_strName;
    oShape.m_strMaterial = _roRoad.m_strMaterial;
    oShape.m_strTexture = _roRoad.m_strTexture;
    oShape.m_vecNumbers = {_fLength, _roRoad.m_fWidth, 1.0f, _fStart};
    return oShape;
}

// The crossing's variants, one node each, named as the road network asks for them: "X_" or
// "T_" and the other road's direction ("SW" to "SE", "N" straight ahead), and the crossing
// with a roundabout, "X_W_RondPoint_A". Each lays this road's piece 40 long across the
// crossing, a little above the other road's piece, which turns by 45 degrees a direction step
// (counter-clockwise from "N"): through the crossing for an X, from its centre on for a T.
void fnAddCrossings(const SCrossingRoad& _roThis, const SCrossingRoad& _roOther, Vzscn_SNode& _roBloc)
{
    // The position in this list is the direction number used below. "N", at 3, is the one without
    // a turn, so the order must not change.
    static const char* const s_aszDirections[] = {"SW", "W", "NW", "N", "NE", "E", "SE"};
    constexpr float fPiece = 40.0f;
    // Two surfaces at exactly the same height would flicker through each other where the roads
    // overlap, so this road is lifted by 2 centimetres.
    constexpr float fAbove = 0.02f;
    auto fnVariant = [&](const std::string& _strName, int _iDirection, bool _bThrough) {
        Vzscn_SNode oVariant;
        oVariant.m_strName = _strName;
        Vzscn_SNode oThis;
        oThis.m_strName = _strName + "_road";
        oThis.m_afAt = {0.0f, 0.0f, fAbove};
        oThis.m_vecShapes.push_back(fnCrossingPiece(_roThis, fPiece, -fPiece * 0.5f));
        Vzscn_SNode oOther;
        oOther.m_strName = _strName + "_other";
        // "W", at 1, turns by 90 degrees, "SW" by 135 and "SE", at 6, by -135.
        oOther.m_fTurn = static_cast<float>(3 - _iDirection) * 45.0f;
        // Through the crossing the other road runs from -20 to 20. For a T it is 20 long and
        // starts at 0, the centre.
        oOther.m_vecShapes.push_back(_bThrough ? fnCrossingPiece(_roOther, fPiece, -fPiece * 0.5f) : fnCrossingPiece(_roOther, fPiece * 0.5f, 0.0f));
        oVariant.m_vecNodes.push_back(std::move(oThis));
        oVariant.m_vecNodes.push_back(std::move(oOther));
        _roBloc.m_vecNodes.push_back(std::move(oVariant));
    };
    // Seven directions for each of the two types make 14 nodes, named from "X_SW" to "T_SE".
    for (const char* szType : {"X", "T"})
        for (int iDirection = 0; iDirection < 7; ++iDirection)
            fnVariant(std::string(szType) + "_" + s_aszDirections[iDirection], iDirection, szType[0] == 'X');
    // Laid out exactly like "X_W", with direction 1 and the other road going through. Only the
    // names differ.
    fnVariant("X_W_RondPoint_A", 1, true);
}

} // namespace

// Compares names exactly, including upper and lower case. For an unknown name it returns false and
// leaves the type as it was.
bool Vzscn_fnAttributeType(const std::string& _strName, Vzscn_EValue* _peType)
{
    for (const SVocabulary& roEntry : g_aoVocabulary)
        if (_strName == roEntry.m_szName)
        {
            *_peType = roEntry.m_eType;
            return true;
        }
    return false;
}

// Reads one statement a line and keeps the chain of open nodes, whose depth decides which
// statements are allowed. The first error stops it with a message holding the file and line, and
// the description then keeps whatever was read up to there. A wrong attribute value is the milder
// case: it becomes a warning and reading goes on.
bool Vzscn_fnParseDescription(const std::string& _strText, const std::string& _strFile, Vzscn_SDescription* _poDescription,
                              std::string* _pstrError)
{
    *_poDescription = Vzscn_SDescription();
    _poDescription->m_strFile = _strFile;
    // Depth 0 is before any library, 1 directly in a library, 2 in a bloc, and more in its nodes.
    // The pointers lead into vectors that can move their elements when they grow. They stay valid
    // because a node gets new children only while it is the last one open, when none of its
    // earlier children is in this list.
    std::vector<Vzscn_SNode*> vecOpen; // the nodes open, the library's root first
    int iLine = 0;
    auto fnFail = [&](const std::string& _strWhat) {
        *_pstrError = _strFile + ":" + std::to_string(iLine) + ": " + _strWhat;
        return false;
    };
    for (std::string_view oLine : Vzart_fnSplitLines(_strText))
    {
        // Counted before blank lines and comments are skipped, so messages give the line as an
        // editor shows it.
        ++iLine;
        const std::vector<std::string_view> vecWords = Vzart_fnSplitWords(oLine);
        // A comment has to begin the line. A "#" further along is read as part of the statement.
        if (vecWords.empty() || vecWords[0].front() == '#')
            continue;
        const std::string strWord(vecWords[0]);
        if (strWord == "library")
        {
            // A library has no "end" of its own. The next library or the end of the text closes
            // it, which is allowed once its blocs are closed.
            if (vecOpen.size() > 1)
                return fnFail("a library inside a bloc");
            if (vecWords.size() < 2 || vecWords.size() > 3 || (vecWords.size() == 3 && vecWords[2] != "prepared"))
                return fnFail("library <file> [prepared]");
            Vzscn_SLibrary& roLibrary = _poDescription->m_vecLibraries.emplace_back();
            roLibrary.m_strFile = std::string(vecWords[1]);
            roLibrary.m_bPrepared = vecWords.size() == 3;
            // Adding a library may have moved the earlier ones, so the list is started afresh with
            // the new root and keeps no pointer to an old one.
            vecOpen.assign(1, &roLibrary.m_oRoot);
            continue;
        }
        if (vecOpen.empty())
            return fnFail("'" + strWord + "' before any library");
        Vzscn_SNode& roOpen = *vecOpen.back();
        if (strWord == "bloc" || strWord == "node")
        {
            // Directly in a library only a bloc may open, and inside a bloc only a node.
            if ((strWord == "bloc") != (vecOpen.size() == 1))
                return fnFail(strWord == "bloc" ? "a bloc inside a bloc (use node)" : "a node outside a bloc");
            // The three forms are told apart by word count and keyword together: "node a at 1 2 3
            // turn 90" has 8 words with "turn" as the seventh. Whatever fits none of them gets the
            // usage message, so the word positions read below exist.
            const bool bAt = vecWords.size() >= 6 && vecWords[2] == "at";
            const bool bLooking = strWord == "node" && vecWords.size() == 10 && bAt && vecWords[6] == "looking";
            const bool bTurn = strWord == "node" && vecWords.size() == 8 && bAt && vecWords[6] == "turn";
            if (vecWords.size() != 2 && !(vecWords.size() == 6 && bAt) && !bLooking && !bTurn)
                return fnFail(strWord == "node" ? "node <name> [at <x> <y> <z> [looking <x> <y> <z> | turn <degrees>]]"
                                                : "bloc <name> [at <x> <y> <z>]");
            Vzscn_SNode oNode;
            oNode.m_strName = std::string(vecWords[1]);
            for (std::size_t i = 0; bAt && i < 3; ++i)
                if (!fnParseFloat(vecWords[3 + i], &oNode.m_afAt[i]))
                    return fnFail("not a number: " + std::string(vecWords[3 + i]));
            for (std::size_t i = 0; bLooking && i < 3; ++i)
                if (!fnParseFloat(vecWords[7 + i], &oNode.m_afLooking[i]))
                    return fnFail("not a number: " + std::string(vecWords[7 + i]));
            if (bTurn && !fnParseFloat(vecWords[7], &oNode.m_fTurn))
                return fnFail("not a number: " + std::string(vecWords[7]));
            oNode.m_bLooking = bLooking;
            if (bLooking)
            {
                // Only the level distance counts, as fnBuildNode makes the view's level axis from
                // it. The limit of 1e-6 is on the square, so the two points must be at least 0.001
                // apart seen from above.
                const float dx = oNode.m_afAt[0] - oNode.m_afLooking[0];
                const float dy = oNode.m_afAt[1] - oNode.m_afLooking[1];
                if (dx * dx + dy * dy < 1e-6f)
                    return fnFail("a node looking straight up or down, or at itself");
            }
            // The address is taken after the push, since the local node is moved into the vector
            // and growing may shift its siblings.
            roOpen.m_vecNodes.push_back(std::move(oNode));
            vecOpen.push_back(&roOpen.m_vecNodes.back());
        }
        else if (strWord == "end")
        {
            // The root at depth 1 belongs to the library and cannot be closed by "end".
            if (vecOpen.size() < 2 || vecWords.size() != 1)
                return fnFail("'end' without a bloc or node to close");
            vecOpen.pop_back();
        }
        else if (strWord == "box" || strWord == "quad" || strWord == "strip" || strWord == "roof" || strWord == "gable")
        {
            if (vecOpen.size() < 2)
                return fnFail("a shape outside a bloc");
            Vzscn_SShape oShape;
            oShape.m_eKind = strWord == "box"    ? Vzscn_EShape::Box
                             : strWord == "quad"  ? Vzscn_EShape::Quad
                             : strWord == "strip" ? Vzscn_EShape::Strip
                             : strWord == "roof"  ? Vzscn_EShape::Roof
                                                  : Vzscn_EShape::Gable;
            const std::size_t uiNumbers = fnNumbersOf(oShape.m_eKind);
            // A strip may add its segment count and its start along y; a box, a roof and a
            // gable the metres their picture covers.
            const std::size_t uiOptional = oShape.m_eKind == Vzscn_EShape::Strip  ? 2
                                           : oShape.m_eKind == Vzscn_EShape::Quad ? 0
                                                                                  : 1;
            // The first four words are the statement, name, material and texture. That makes 10 or
            // 11 words for a box, 16 for a quad and 6 to 8 for a strip.
            if (vecWords.size() < 4 + uiNumbers || vecWords.size() > 4 + uiNumbers + uiOptional)
                return fnFail(strWord + " <name> <material> <texture|-> and " + std::to_string(uiNumbers) + " numbers");
            oShape.m_strName = std::string(vecWords[1]);
            oShape.m_strMaterial = std::string(vecWords[2]);
            // "-" leaves the texture's name empty, which fnBuildShape takes as no texture.
            if (vecWords[3] != "-")
                oShape.m_strTexture = std::string(vecWords[3]);
            // Required and optional numbers go into one list. Its length later tells fnBuildShape
            // which optional ones were given.
            for (std::size_t i = 0; i + 4 < vecWords.size(); ++i)
                if (!fnParseFloat(vecWords[4 + i], &oShape.m_vecNumbers.emplace_back()))
                    return fnFail("not a number: " + std::string(vecWords[4 + i]));
            const std::vector<float>& n = oShape.m_vecNumbers;
            // Without a rise the level normal of a roof's underside would have no length, and
            // negative sizes would turn the faces inside out.
            if ((oShape.m_eKind == Vzscn_EShape::Roof || oShape.m_eKind == Vzscn_EShape::Gable) &&
                !(n[3] > 0.0f && n[4] > 0.0f && n[5] > 0.0f))
                return fnFail(strWord + ": its sizes and its rise above 0");
            roOpen.m_vecShapes.push_back(std::move(oShape));
        }
        else if (strWord == "path" || strWord == "route")
        {
            // path <name> <material> <texture|-> <width> <x> <y> <z> <heading> [<bank>]
            // route <file> <width> <x> <y> <z> <heading> [<bank>]
            const bool bRoute = strWord == "route";
            // A route must stand directly in a bloc: its curve file is written from the bloc's own
            // shapes and shifted by the bloc's position, and a node's position or turn would be
            // missed.
            if (vecOpen.size() < 2 || (bRoute && vecOpen.size() != 2))
                return fnFail(bRoute ? "a route outside a bloc or inside a node of it" : "a shape outside a bloc");
            // A route has no material or texture, so its numbers begin at the third word instead
            // of the fifth.
            const std::size_t uiFirst = bRoute ? 2 : 4;
            if (vecWords.size() < uiFirst + 5 || vecWords.size() > uiFirst + 6)
                return fnFail(bRoute ? "route <file> <width> <x> <y> <z> <heading> [<bank>]"
                                     : "path <name> <material> <texture|-> <width> <x> <y> <z> <heading> [<bank>]");
            Vzscn_SShape oShape;
            oShape.m_eKind = Vzscn_EShape::Path;
            oShape.m_strName = std::string(vecWords[1]);
            // The route's name is also the path of its curve file below the run folder. A filled
            // m_strCurveFile is what marks a shape as a route everywhere else, and keeps it out of
            // the scene.
            if (bRoute)
                oShape.m_strCurveFile = oShape.m_strName;
            else
            {
                oShape.m_strMaterial = std::string(vecWords[2]);
                if (vecWords[3] != "-")
                    oShape.m_strTexture = std::string(vecWords[3]);
            }
            for (std::size_t i = uiFirst; i < vecWords.size(); ++i)
                if (!fnParseFloat(vecWords[i], &oShape.m_vecNumbers.emplace_back()))
                    return fnFail("not a number: " + std::string(vecWords[i]));
            // The width is halved for the edges and divides the distance for the picture, so 0
            // cannot be allowed.
            if (!(oShape.m_vecNumbers[0] > 0.0f))
                return fnFail(strWord + ": its width above 0");
            roOpen.m_vecShapes.push_back(std::move(oShape));
        }
        else if (strWord == "line" || strWord == "arc")
        {
            // line <length> [<bank>]; arc <radius> <degrees> [<bank>]
            if (vecOpen.size() < 2 || roOpen.m_vecShapes.empty() || roOpen.m_vecShapes.back().m_eKind != Vzscn_EShape::Path)
                return fnFail(strWord + " without a path or route before it in the node");
            const bool bBend = strWord == "arc";
            const std::size_t uiNumbers = bBend ? 2 : 1;
            if (vecWords.size() < 1 + uiNumbers || vecWords.size() > 2 + uiNumbers)
                return fnFail(bBend ? "arc <radius> <degrees> [<bank>]" : "line <length> [<bank>]");
            std::array<float, 3> afValues{};
            for (std::size_t i = 1; i < vecWords.size(); ++i)
                if (!fnParseFloat(vecWords[i], &afValues[i - 1]))
                    return fnFail("not a number: " + std::string(vecWords[i]));
            // The step joins the last shape of the open node, so another shape written in between
            // ends the path for good.
            Vzscn_SShape& roPath = roOpen.m_vecShapes.back();
            Vzscn_SPathStep oStep;
            oStep.m_bBend = bBend;
            if (bBend)
            {
                oStep.m_fRadius = afValues[0];
                oStep.m_fDegrees = afValues[1];
                // With a smaller radius the inner edge would reach the centre of the bend or pass
                // it and fold back: a path 8 wide needs a radius above 4. The sign of the turn is
                // kept, positive to the left.
                if (!(oStep.m_fRadius > roPath.m_vecNumbers[0] * 0.5f) || oStep.m_fDegrees == 0.0f || std::fabs(oStep.m_fDegrees) > 360.0f)
                    return fnFail("arc: a radius above half the path's width, and a turn of 360 degrees at most, not 0");
            }
            else
            {
                oStep.m_fLength = afValues[0];
                if (!(oStep.m_fLength > 0.0f))
                    return fnFail("line: its length above 0");
            }
            // Without a bank of its own the step keeps the bank it starts with.
            const float fBefore = roPath.m_vecSteps.empty() ? (roPath.m_vecNumbers.size() > 5 ? roPath.m_vecNumbers[5] : 0.0f)
                                                            : roPath.m_vecSteps.back().m_fBank;
            oStep.m_fBank = vecWords.size() == 2 + uiNumbers ? afValues[uiNumbers] : fBefore;
            roPath.m_vecSteps.push_back(oStep);
        }
        else if (strWord == "crossings")
        {
            if (vecOpen.size() < 2)
                return fnFail("crossings outside a bloc");
            if (vecWords.size() != 9)
                return fnFail("crossings <name> <material> <texture|-> <width> <other name> <other material> <other texture|-> <other width>");
            // The two roads take four words each, so the second one's name, material, texture and
            // width are words 5 to 8, counted from 0.
            std::array<SCrossingRoad, 2> aoRoads;
            for (std::size_t i = 0; i < 2; ++i)
            {
                SCrossingRoad& roRoad = aoRoads[i];
                roRoad.m_strName = std::string(vecWords[1 + 4 * i]);
                roRoad.m_strMaterial = std::string(vecWords[2 + 4 * i]);
                if (vecWords[3 + 4 * i] != "-")
                    roRoad.m_strTexture = std::string(vecWords[3 + 4 * i]);
                if (!fnParseFloat(vecWords[4 + 4 * i], &roRoad.m_fWidth) || roRoad.m_fWidth <= 0.0f)
                    return fnFail("not a width: " + std::string(vecWords[4 + 4 * i]));
            }
            // The variants are added complete and none is left open, so no "end" belongs to this
            // statement, and an "attr" after it still goes to the surrounding node.
            fnAddCrossings(aoRoads[0], aoRoads[1], roOpen);
        }
        else if (strWord == "attr" || strWord == "shapeattr")
        {
            // A "shapeattr" goes to the last shape before it in the same node, so its place in the
            // text matters.
            if (vecOpen.size() < 2 || (strWord == "shapeattr" && roOpen.m_vecShapes.empty()))
                return fnFail(strWord == "attr" ? "an attribute outside a bloc" : "shapeattr before any shape of the node");
            if (vecWords.size() < 2)
                return fnFail(strWord + " <name> [value]");
            Vzscn_SAttribute oAttribute;
            oAttribute.m_strName = std::string(vecWords[1]);
            // An unknown name stops the reading, because without a type its value cannot be
            // judged.
            if (!Vzscn_fnAttributeType(oAttribute.m_strName, &oAttribute.m_eType))
                return fnFail("unknown attribute " + oAttribute.m_strName);
            const std::string strValue = vecWords.size() > 2 ? std::string(vecWords[2]) : std::string();
            bool bGood = true;
            switch (oAttribute.m_eType)
            {
            // An attribute without a value must have nothing after its name, and the other types
            // exactly one word.
            case Vzscn_EValue::None: bGood = vecWords.size() == 2; break;
            case Vzscn_EValue::Integer: bGood = vecWords.size() == 3 && fnParseInteger(strValue, &oAttribute.m_iValue); break;
            case Vzscn_EValue::Float: bGood = vecWords.size() == 3 && fnParseFloat(strValue, &oAttribute.m_fValue); break;
            case Vzscn_EValue::String:
                bGood = vecWords.size() == 3;
                oAttribute.m_strValue = strValue;
                break;
            }
            if (!bGood)
            {
                // Picked by the number of the value type, so the words must stay in the order of
                // the enumeration.
                static const char* const s_aszTypes[] = {"no value", "an integer", "a number", "one word"};
                _poDescription->m_vecWarnings.push_back(_strFile + ":" + std::to_string(iLine) + ": attribute " + oAttribute.m_strName +
                                                       " takes " + s_aszTypes[static_cast<int>(oAttribute.m_eType)] + ", left out");
                // Skips the push below, so the attribute does not reach the scene with a default
                // value.
                continue;
            }
            (strWord == "attr" ? roOpen.m_vecAttributes : roOpen.m_vecShapes.back().m_vecAttributes).push_back(std::move(oAttribute));
        }
        else
            return fnFail("unknown statement '" + strWord + "'");
    }
    // One entry left is the root of the last library, which needs no "end". A text without any
    // library is accepted too and gives an empty description.
    if (vecOpen.size() > 1)
        return fnFail("'" + vecOpen.back()->m_strName + "' is not closed by 'end'");
    return true;
}

// Adds only the reading of the file to Vzscn_fnParseDescription, and gives its path on so that
// errors can name it.
bool Vzscn_fnReadDescription(const std::string& _strFile, Vzscn_SDescription* _poDescription, std::string* _pstrError)
{
    std::string strText;
    if (!Vzart_fnReadText(_strFile, &strText))
    {
        *_pstrError = _strFile + ": cannot be read";
        return false;
    }
    return Vzscn_fnParseDescription(strText, _strFile, _poDescription, _pstrError);
}

// Walks along the path and returns one pair of points per cut, the left edge first and the right
// edge second. The drawn surface and a route's curve file both come from these points, so the two
// follow the same course.
std::vector<std::array<Scene_CPoint3, 2>> Vzscn_fnPathEdges(const Vzscn_SShape& _roPath)
{
    std::vector<std::array<Scene_CPoint3, 2>> vecEdges;
    const std::vector<float>& n = _roPath.m_vecNumbers;
    // Other shapes, or a path with too few numbers, give an empty list, which callers can loop
    // over without a special case.
    if (_roPath.m_eKind != Vzscn_EShape::Path || n.size() < 5)
        return vecEdges;
    constexpr double dDegree = 3.14159265358979323846 / 180.0;
    // The walk is kept in double and narrowed to float only for the points it returns, so that
    // rounding does not add up over a long path.
    const double dHalf = n[0] * 0.5;
    double x = n[1];
    double y = n[2];
    double dHeading = n[4] * dDegree; // 0 along +y, counter-clockwise
    double dBank = n.size() > 5 ? n[5] : 0.0;
    // Reads position, heading and bank as they are at the moment of the call, so these must be
    // updated first. At 0 0 with heading 0, width 4 and bank 0.3, the left point is at x -2 on the
    // foot and the right one at x 2, raised by 0.3. A negative bank raises the left edge instead.
    auto fnAppend = [&]() {
        // The left of the heading, and each edge above the foot by what the bank raises it.
        const double lx = -std::cos(dHeading);
        const double ly = -std::sin(dHeading);
        vecEdges.push_back({Scene_CPoint3(static_cast<float>(x + lx * dHalf), static_cast<float>(y + ly * dHalf),
                                          static_cast<float>(n[3] + std::max(0.0, -dBank))),
                            Scene_CPoint3(static_cast<float>(x - lx * dHalf), static_cast<float>(y - ly * dHalf),
                                          static_cast<float>(n[3] + std::max(0.0, dBank)))});
    };
    // The starting pair, with the path's own bank. Each cut below adds one more pair.
    fnAppend();
    for (const Vzscn_SPathStep& roStep : _roPath.m_vecSteps)
    {
        // For a bend this is the length of its arc along the middle: 90 degrees at radius 10 are
        // about 15.7, which makes 8 cuts.
        const double dLength = roStep.m_bBend ? std::fabs(roStep.m_fDegrees) * dDegree * roStep.m_fRadius : roStep.m_fLength;
        // Pieces are at most 2 long, and there is at least one: a line of 5 is cut into 3 pieces
        // of about 1.67.
        const int iCuts = std::max(1, static_cast<int>(std::ceil(dLength / 2.0)));
        const double dFrom = dBank;
        // A bend turns about its centre, on the left of the heading for a left bend.
        const double dSide = roStep.m_fDegrees > 0.0f ? 1.0 : -1.0;
        // At the origin with heading 0, a left bend of radius 10 has its centre at -10 0, and
        // after 90 degrees it ends at -10 10. A line works this out as well but does not use it.
        const double cx = x - std::cos(dHeading) * roStep.m_fRadius * dSide;
        const double cy = y - std::sin(dHeading) * roStep.m_fRadius * dSide;
        const double dStart = dHeading;
        for (int i = 1; i <= iCuts; ++i)
        {
            const double t = static_cast<double>(i) / iCuts;
            if (roStep.m_bBend)
            {
                // Each point comes from the bend's start and not from the point before it, so
                // errors do not add up. The last heading stays in dHeading for the next step.
                dHeading = dStart + roStep.m_fDegrees * dDegree * t;
                x = cx + std::cos(dHeading) * roStep.m_fRadius * dSide;
                y = cy + std::sin(dHeading) * roStep.m_fRadius * dSide;
            }
            else
            {
                // Heading 0 goes along +y, so the direction is (-sin, cos), and a heading of 90
                // degrees goes along -x.
                x += -std::sin(dHeading) * dLength / iCuts;
                y += std::cos(dHeading) * dLength / iCuts;
            }
            // The bank changes evenly from the step's start to its own value, reached at the last
            // cut: from 0 to 0.8 in 4 cuts gives 0.2, 0.4, 0.6 and 0.8. It then carries over as
            // the start of the next step.
            dBank = dFrom + (roStep.m_fBank - dFrom) * t;
            fnAppend();
        }
    }
    return vecEdges;
}

// Writes two curves, the left edge and then the right, each in the direction of travel. The shift
// is added to each point, so passing the bloc's position puts the curve where the bloc stands in
// its library.
std::string Vzscn_fnCurveText(const Vzscn_SShape& _roRoute, const std::array<float, 3>& _rafShift)
{
    const std::vector<std::array<Scene_CPoint3, 2>> vecEdges = Vzscn_fnPathEdges(_roRoute);
    std::string strText = "<monument>\n";
    for (std::size_t uiEdge = 0; uiEdge < 2; ++uiEdge)
    {
        strText += "    <curve>\n";
        for (const std::array<Scene_CPoint3, 2>& roPair : vecEdges)
        {
            char acLine[128];
            // Three decimals keep the points to the millimetre: a y of 2.5 with a shift of 10 is
            // written as 12.500.
            std::snprintf(acLine, sizeof(acLine), "        <point x=\"%.3f\" y=\"%.3f\" z=\"%.3f\"/>\n",
                          static_cast<double>(roPair[uiEdge].x + _rafShift[0]), static_cast<double>(roPair[uiEdge].y + _rafShift[1]),
                          static_cast<double>(roPair[uiEdge].z + _rafShift[2]));
            strText += acLine;
        }
        strText += "    </curve>\n";
    }
    return strText + "</monument>\n";
}

// Builds the tree of nodes from the library's root and hands it back in a counted pointer, ready
// for Vzscn_fnSaveScene.
Scene_TPointer<Scene_CNode> Vzscn_fnBuildLibrary(const Vzscn_SLibrary& _roLibrary)
{
    Scene_TPointer<Scene_CNode> spRoot = fnBuildNode(_roLibrary.m_oRoot);
    // The parser gives the root no name. It takes the file's name without folder and ending, so
    // "a/b.ext" is called "b".
    spRoot->SetName(std::filesystem::path(_roLibrary.m_strFile).stem().string());
    // The word "prepared" after the library's file becomes an integer on the root, under the same
    // name that the vocabulary allows on blocs.
    if (_roLibrary.m_bPrepared)
        spRoot->AddExtraData(new Scene_CIntegerExtraData("PreProcess", 1));
    return spRoot;
}

bool Vzscn_fnSaveScene(Scene_CObject* _poScene, const std::string& _strPath, std::string* _pstrError)
{
    std::error_code oError;
    // The error code is not looked at: if the folder could not be made, the save below fails and
    // gives the message.
    std::filesystem::create_directories(std::filesystem::path(_strPath).parent_path(), oError);
    Scene_CStream oStream;
    oStream.InsertObject(_poScene);
    if (!oStream.Save(_strPath.c_str()))
    {
        *_pstrError = _strPath + ": " + oStream.GetLastError();
        return false;
    }
    return true;
}

// Looks in the folder itself and not below it. The ending is compared with its dot and in exact
// case. A folder that does not exist gives an empty list and no error, which makes each of the
// description folders optional.
std::vector<std::string> Vzscn_fnFilesOf(const std::string& _strFolder, const std::string& _strExtension)
{
    std::vector<std::string> vecFiles;
    std::error_code oError;
    for (const std::filesystem::directory_entry& roEntry : std::filesystem::directory_iterator(_strFolder, oError))
        if (roEntry.path().extension() == _strExtension)
            vecFiles.push_back(roEntry.path().string());
    // A folder is listed in no fixed order. Sorting fixes the order in which descriptions are
    // read, and with it the order of whatever is made from them.
    std::sort(vecFiles.begin(), vecFiles.end());
    return vecFiles;
}
