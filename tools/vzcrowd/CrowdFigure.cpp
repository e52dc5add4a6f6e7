/*
 * Builds jointed spectators out of boxes and writes each kind as a set of game files: a skinned
 * model with three levels of detail, looping animations, an actor file listing them and a series
 * of clothing textures. A text description is parsed into sets first; Vzcrowd_fnWriteSet then
 * turns one set into its files. The bone table ties everything together: its order gives the bone
 * numbers used by boxes, skin and tracks, and its names link the animations to the model's nodes.
 * Clothing and flag colours come from one generator seeded by the set, so the order of the draws
 * is part of the result.
 */
#include "CrowdFigure.h"

#include "ArtDescription.h"
#include "GroundTextures.h"
#include "SceneryDescription.h"
#include "core/tools/Random.h"
#include "scene/ControllerSequence.h"
#include "scene/KeyframeData.h"
#include "scene/Node.h"
#include "scene/SkinInstance.h"
#include "scene/Stream.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

// The skeleton: name, parent, place under the parent at 1.75 m (figure faces -y, its right is -x).
struct SBoneDef
{
    const char* m_szName;
    // Index of the parent in g_aoBones, or -1 for the topmost bone. A parent must stand before its
    // children, since the places and the nodes are both built in one pass over the table.
    int m_iParent;
    Scene_CPoint3 m_oAt;
};
const SBoneDef g_aoBones[] = {
    {"Bip01", -1, {0.0f, 0.0f, 0.0f}},
    {"Bip01 Pelvis", 0, {0.0f, 0.0f, 0.95f}},
    {"Bip01 Spine", 1, {0.0f, 0.0f, 0.12f}},
    {"Bip01 Head", 2, {0.0f, 0.0f, 0.5f}},
    {"Bip01 L UpperArm", 2, {0.21f, 0.0f, 0.44f}},
    {"Bip01 L Forearm", 4, {0.0f, 0.0f, -0.29f}},
    {"Bip01 L Hand", 5, {0.0f, 0.0f, -0.26f}},
    {"Bip01 R UpperArm", 2, {-0.21f, 0.0f, 0.44f}},
    {"Bip01 R Forearm", 7, {0.0f, 0.0f, -0.29f}},
    {"Bip01 R Hand", 8, {0.0f, 0.0f, -0.26f}},
    {"Bip01 R Finger0", 9, {0.0f, -0.04f, -0.08f}},
    {"Bip01 L Thigh", 1, {0.1f, 0.0f, -0.02f}},
    {"Bip01 L Calf", 11, {0.0f, 0.0f, -0.45f}},
    {"Bip01 R Thigh", 1, {-0.1f, 0.0f, -0.02f}},
    {"Bip01 R Calf", 13, {0.0f, 0.0f, -0.45f}},
};
constexpr int g_iNumBones = static_cast<int>(std::size(g_aoBones));
// Indices into g_aoBones. A new bone has to be added at the same position here and in the table,
// or boxes and tracks would move the wrong joint.
enum EBone
{
    eRoot, ePelvis, eSpine, eHead, eLUpper, eLFore, eLHand, eRUpper, eRFore, eRHand, eRFinger, eLThigh, eLCalf, eRThigh, eRCalf,
};

// Cells of the clothing texture (4 x 4 cells of 8 pixels).
enum ECell
{
    // Cells are numbered along the rows, four to a row, so eFlag (5) is the second cell of the
    // second row. The first five follow the order of the list Vzcrowd_fnClothing returns.
    eShirt, eTrousers, eSkin, eHair, eShoes, eFlag, eDark, eRed,
};
constexpr int g_iCellPixels = 8;
// Four cells of g_iCellPixels. The mesh relies on the same grid through its fixed 0.25 steps, so
// the number of cells in a row cannot change here alone.
constexpr int g_iTexturePixels = 32;

// A box of the mesh: its bone, centre and size in the bone's bind space, its cell, the lowest
// level of detail it is in (1 to 3), and whether its texture spans the cell (the flag's stripes).
struct SPart
{
    int m_iBone;
    Scene_CPoint3 m_oCentre;
    Scene_CPoint3 m_oSize;
    int m_iCell;
    // The box is in every level from 1 up to this one: a value of 2 puts it in levels 1 and 2 and
    // leaves it out of level 3, the coarsest.
    int m_iLastLod;
    bool m_bSpan = false;
};

// Lists the boxes of the body, then those of the prop. Without a prop, level 1 has all 16, level 2
// has 12 (no hands or shoes) and level 3 has 6: trunk, head, upper arms and thighs.
std::vector<SPart> Vzcrowd_fnParts(Vzcrowd_EProp _eProp)
{
    std::vector<SPart> vecParts = {
        {eSpine, {0.0f, 0.0f, 0.22f}, {0.36f, 0.2f, 0.5f}, eShirt, 3},
        {ePelvis, {0.0f, 0.0f, -0.02f}, {0.34f, 0.2f, 0.18f}, eTrousers, 2},
        {eHead, {0.0f, 0.0f, 0.12f}, {0.18f, 0.2f, 0.24f}, eSkin, 3},
        {eHead, {0.0f, 0.02f, 0.24f}, {0.19f, 0.21f, 0.06f}, eHair, 2},
        {eLUpper, {0.0f, 0.0f, -0.14f}, {0.1f, 0.1f, 0.3f}, eShirt, 3},
        {eRUpper, {0.0f, 0.0f, -0.14f}, {0.1f, 0.1f, 0.3f}, eShirt, 3},
        {eLFore, {0.0f, 0.0f, -0.13f}, {0.08f, 0.08f, 0.27f}, eSkin, 2},
        {eRFore, {0.0f, 0.0f, -0.13f}, {0.08f, 0.08f, 0.27f}, eSkin, 2},
        {eLHand, {0.0f, 0.0f, -0.05f}, {0.07f, 0.05f, 0.1f}, eSkin, 1},
        {eRHand, {0.0f, 0.0f, -0.05f}, {0.07f, 0.05f, 0.1f}, eSkin, 1},
        {eLThigh, {0.0f, 0.0f, -0.22f}, {0.14f, 0.15f, 0.46f}, eTrousers, 3},
        {eRThigh, {0.0f, 0.0f, -0.22f}, {0.14f, 0.15f, 0.46f}, eTrousers, 3},
        {eLCalf, {0.0f, 0.0f, -0.24f}, {0.12f, 0.13f, 0.48f}, eTrousers, 2},
        {eRCalf, {0.0f, 0.0f, -0.24f}, {0.12f, 0.13f, 0.48f}, eTrousers, 2},
        {eLCalf, {0.0f, -0.04f, -0.47f}, {0.11f, 0.22f, 0.07f}, eShoes, 1},
        {eRCalf, {0.0f, -0.04f, -0.47f}, {0.11f, 0.22f, 0.07f}, eShoes, 1},
    };
    switch (_eProp)
    {
    case Vzcrowd_EProp::Flag:
        // The pole runs from 0.1 below the hand bone to 1.0 above it, and the cloth begins 0.02 in
        // front of the pole's centre line. Both stay to level 3 although the hand box does not,
        // which works because every mesh is skinned to the whole skeleton.
        vecParts.push_back({eRHand, {0.0f, 0.0f, 0.45f}, {0.025f, 0.025f, 1.1f}, eDark, 3});
        vecParts.push_back({eRHand, {0.0f, -0.33f, 0.78f}, {0.02f, 0.62f, 0.42f}, eFlag, 3, true});
        break;
    case Vzcrowd_EProp::Camera:
        vecParts.push_back({eRHand, {0.05f, -0.06f, -0.04f}, {0.14f, 0.08f, 0.09f}, eDark, 2});
        break;
    case Vzcrowd_EProp::Horns:
        vecParts.push_back({eHead, {0.06f, 0.0f, 0.3f}, {0.03f, 0.03f, 0.1f}, eRed, 2});
        vecParts.push_back({eHead, {-0.06f, 0.0f, 0.3f}, {0.03f, 0.03f, 0.1f}, eRed, 2});
        // The staff is long enough to be seen from afar and stays to level 3, while the two small
        // horns are dropped there.
        vecParts.push_back({eRHand, {0.0f, 0.0f, 0.2f}, {0.03f, 0.03f, 1.5f}, eRed, 3});
        break;
    case Vzcrowd_EProp::None:
        break;
    }
    return vecParts;
}

// The bind-pose world place of every bone, at the figure's scale.
std::array<Scene_CPoint3, g_iNumBones> Vzcrowd_fnBindPlaces(float _fScale)
{
    // The bind pose has no rotations, so a bone's place is its parent's place plus its own scaled
    // offset. One pass is enough because parents come first in the table.
    std::array<Scene_CPoint3, g_iNumBones> aoPlaces{};
    for (int i = 0; i < g_iNumBones; ++i)
        aoPlaces[static_cast<std::size_t>(i)] =
            (g_aoBones[i].m_iParent < 0 ? Scene_CPoint3() : aoPlaces[static_cast<std::size_t>(g_aoBones[i].m_iParent)]) + g_aoBones[i].m_oAt * _fScale;
    return aoPlaces;
}

// The mesh of a level of detail: every part in it, flat faces (24 vertices a box) at level 1,
// shared corners (8) below; each vertex wholly on its part's bone.
Scene_CTriShape* Vzcrowd_fnMesh(const std::vector<SPart>& _vecParts, int _iLod, float _fScale, Scene_CObject* _poRoot,
                                const std::vector<Scene_CObject*>& _vecBones)
{
    // Vertices are laid out in model space, so the bones' places in that same space are needed for
    // both the boxes and the skin.
    const auto aoPlaces = Vzcrowd_fnBindPlaces(_fScale);
    std::vector<Scene_CPoint3> vecPositions;
    std::vector<Scene_CPoint3> vecNormals;
    std::vector<Scene_CTexCoord> vecUVs;
    std::vector<std::array<std::uint16_t, 3>> vecTriangles;
    std::vector<Scene_CSkinData::SBone> vecSkin(static_cast<std::size_t>(g_iNumBones));
    // Subtracting the bone's bind place brings a vertex into the bone's own space; no rotation is
    // needed as the bind pose has none. Every bone gets an entry, even one without vertices, so
    // that entry i matches bone i of the list given to the skin instance.
    for (int i = 0; i < g_iNumBones; ++i)
        vecSkin[static_cast<std::size_t>(i)].m_oSkinToBone.m_oTranslate = -aoPlaces[static_cast<std::size_t>(i)];
    // Faces: normal axis and sign, then the two axes spanning them.
    static const int s_aiFaces[6][3] = {{0, 1, 2}, {0, 1, 2}, {1, 2, 0}, {1, 2, 0}, {2, 0, 1}, {2, 0, 1}};
    for (const SPart& roPart : _vecParts)
    {
        // Boxes too fine for this level are left out.
        if (roPart.m_iLastLod < _iLod)
            continue;
        const Scene_CPoint3 oCentre = aoPlaces[static_cast<std::size_t>(roPart.m_iBone)] + roPart.m_oCentre * _fScale;
        const Scene_CPoint3 oHalf = roPart.m_oSize * (0.5f * _fScale);
        // Column and row of the cell as texture coordinates, a quarter of the texture each: cell 5
        // starts at (0.25, 0.25).
        const float fCellU = static_cast<float>(roPart.m_iCell % 4) * 0.25f;
        const float fCellV = static_cast<float>(roPart.m_iCell / 4) * 0.25f;
        // The box's first vertex, from which its triangles and weights count. Indices have 16
        // bits; the largest figure here, 19 boxes of 24 vertices at level 1, needs 456.
        const auto uiFirst = static_cast<std::uint16_t>(vecPositions.size());
        // Takes a corner as signs, -1 or 1 on each axis, and gives its place in the model.
        const auto fnCorner = [&](float _fX, float _fY, float _fZ) {
            return Scene_CPoint3(oCentre.x + _fX * oHalf.x, oCentre.y + _fY * oHalf.y, oCentre.z + _fZ * oHalf.z);
        };
        const auto fnUV = [&](const Scene_CPoint3& _roSigned) {
            // The flag spans its cell across y (stripes) and z; every other part takes its cell's middle.
            if (!roPart.m_bSpan)
                return Scene_CTexCoord{fCellU + 0.125f, fCellV + 0.125f};
            // The inset keeps the coordinates between 0.02 and 0.23 of a cell 0.25 wide, so that
            // neighbouring cells do not bleed into the flag. The side towards +y, next to the
            // pole, gets the lowest u and so the first stripe.
            return Scene_CTexCoord{fCellU + 0.02f + 0.21f * (0.5f - 0.5f * _roSigned.y), fCellV + 0.02f + 0.21f * (0.5f - 0.5f * _roSigned.z)};
        };
        // Each face has its own four vertices here, since a flat face needs one normal of its own
        // at all its corners.
        if (_iLod == 1)
        {
            for (int iFace = 0; iFace < 6; ++iFace)
            {
                // The rows of s_aiFaces come in pairs for one axis: the even face looks along it,
                // the odd one against it.
                const float fSign = iFace % 2 == 0 ? 1.0f : -1.0f;
                const int iN = s_aiFaces[iFace][0];
                const int iA = s_aiFaces[iFace][1];
                const int iB = s_aiFaces[iFace][2];
                const auto uiFace = static_cast<std::uint16_t>(vecPositions.size());
                for (int iCorner = 0; iCorner < 4; ++iCorner)
                {
                    float afSigned[3];
                    afSigned[iN] = fSign;
                    // The corners go round the face as (-,-), (+,-), (+,+), (-,+) on axes A and B.
                    // The axis triples are cyclic, so this turns counter-clockwise seen from the
                    // positive side.
                    afSigned[iA] = (iCorner == 1 || iCorner == 2) ? 1.0f : -1.0f;
                    afSigned[iB] = iCorner >= 2 ? 1.0f : -1.0f;
                    vecPositions.push_back(fnCorner(afSigned[0], afSigned[1], afSigned[2]));
                    float afNormal[3] = {0.0f, 0.0f, 0.0f};
                    afNormal[iN] = fSign;
                    vecNormals.push_back({afNormal[0], afNormal[1], afNormal[2]});
                    vecUVs.push_back(fnUV({afSigned[0], afSigned[1], afSigned[2]}));
                }
                // Counter-clockwise seen from outside.
                if (fSign > 0.0f)
                {
                    vecTriangles.push_back({uiFace, static_cast<std::uint16_t>(uiFace + 1), static_cast<std::uint16_t>(uiFace + 2)});
                    vecTriangles.push_back({uiFace, static_cast<std::uint16_t>(uiFace + 2), static_cast<std::uint16_t>(uiFace + 3)});
                }
                else
                {
                    // Seen from the negative side the same corners run clockwise, so the last two
                    // of each triangle are swapped.
                    vecTriangles.push_back({uiFace, static_cast<std::uint16_t>(uiFace + 2), static_cast<std::uint16_t>(uiFace + 1)});
                    vecTriangles.push_back({uiFace, static_cast<std::uint16_t>(uiFace + 3), static_cast<std::uint16_t>(uiFace + 2)});
                }
            }
        }
        else
        {
            // The bits of the corner number give its signs, bit 0 for x, bit 1 for y and bit 2 for
            // z: corner 5 is (+, -, +). The quads below rely on this numbering.
            for (int iCorner = 0; iCorner < 8; ++iCorner)
            {
                const Scene_CPoint3 oSigned((iCorner & 1) != 0 ? 1.0f : -1.0f, (iCorner & 2) != 0 ? 1.0f : -1.0f, (iCorner & 4) != 0 ? 1.0f : -1.0f);
                vecPositions.push_back(fnCorner(oSigned.x, oSigned.y, oSigned.z));
                // Three faces share the corner, so its normal points away from the centre along
                // the diagonal. The box is shaded as if rounded, for a third of the vertices of
                // level 1.
                vecNormals.push_back(oSigned.UnitVector());
                vecUVs.push_back(fnUV(oSigned));
            }
            // Faces +x, -x, +y, -y, +z and -z, each with its corners counter-clockwise seen from
            // outside; another order would turn the face inwards.
            static const std::uint16_t s_auiQuads[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
            for (const auto& raQuad : s_auiQuads)
            {
                vecTriangles.push_back({static_cast<std::uint16_t>(uiFirst + raQuad[0]), static_cast<std::uint16_t>(uiFirst + raQuad[1]),
                                        static_cast<std::uint16_t>(uiFirst + raQuad[2])});
                vecTriangles.push_back({static_cast<std::uint16_t>(uiFirst + raQuad[0]), static_cast<std::uint16_t>(uiFirst + raQuad[2]),
                                        static_cast<std::uint16_t>(uiFirst + raQuad[3])});
            }
        }
        // Runs from the box's first vertex to the last one added, giving each the full weight on
        // one bone: boxes move rigidly and do not bend at the joints.
        for (auto uiVertex = uiFirst; uiVertex < vecPositions.size(); ++uiVertex)
            vecSkin[static_cast<std::size_t>(roPart.m_iBone)].m_vecWeights.push_back({uiVertex, 1.0f});
    }
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices(std::move(vecPositions), std::move(vecNormals), {}, {std::move(vecUVs)});
    poData->SetTriangles(std::move(vecTriangles));
    auto* poMesh = new Scene_CTriShape(poData);
    poMesh->SetName("Body");
    poMesh->SetSkinInstance(new Scene_CSkinInstance(new Scene_CSkinData(Scene_CTransform(), std::move(vecSkin)), _poRoot, _vecBones));
    return poMesh;
}

// A track: (time, angle) keys of a turn about an axis.
struct STrack
{
    // One track per bone in a sequence; if there were two, Vzcrowd_fnBuildSequence would keep the
    // last.
    int m_iBone;
    Scene_CPoint3 m_oAxis;
    // Times are in seconds and rise from 0 to the length of the sequence. The first and last
    // angles are equal in the sequences below, so the loop closes without a jump.
    std::vector<std::pair<float, float>> m_vecKeys;
};

// The figure faces -y, so turns about x swing a limb forwards or backwards (a negative one brings
// a hanging arm forward), turns about y move it sideways and turns about z twist it.
constexpr Scene_CPoint3 g_oX{1.0f, 0.0f, 0.0f};
constexpr Scene_CPoint3 g_oY{0.0f, 1.0f, 0.0f};
constexpr Scene_CPoint3 g_oZ{0.0f, 0.0f, 1.0f};

struct SSequence
{
    // Names the sequence inside its file and also forms the file name, "<title>_<name>.kf".
    const char* m_szName;
    float m_fLength;
    std::vector<STrack> m_vecTracks;
};

// A slight sway of the trunk and a nod, both furthest at half the length; the roles ask for
// different lengths.
SSequence Vzcrowd_fnStand(float _fLength)
{
    return {"Stand", _fLength, {{eSpine, g_oY, {{0.0f, 0.0f}, {_fLength * 0.5f, 0.04f}, {_fLength, 0.0f}}}, {eHead, g_oX, {{0.0f, 0.0f}, {_fLength * 0.5f, -0.08f}, {_fLength, 0.0f}}}}};
}

SSequence Vzcrowd_fnClap()
{
    // Both arms forward, elbows bent, the hands meeting twice a second.
    return {"Clap", 1.0f,
            {{eLUpper, g_oX, {{0.0f, -0.7f}, {1.0f, -0.7f}}},
             {eRUpper, g_oX, {{0.0f, -0.7f}, {1.0f, -0.7f}}},
             {eLFore, g_oZ, {{0.0f, 0.0f}, {0.25f, 0.6f}, {0.5f, 0.0f}, {0.75f, 0.6f}, {1.0f, 0.0f}}},
             {eRFore, g_oZ, {{0.0f, 0.0f}, {0.25f, -0.6f}, {0.5f, 0.0f}, {0.75f, -0.6f}, {1.0f, 0.0f}}},
             {eLHand, g_oX, {{0.0f, -1.0f}, {1.0f, -1.0f}}},
             {eRHand, g_oX, {{0.0f, -1.0f}, {1.0f, -1.0f}}}}};
}

// The prop decides the gesture and its name: a camera gives "Photo", a flag "WaveFlag", and horns
// or empty hands "Wave". The name of the written file changes with it.
SSequence Vzcrowd_fnWave(Vzcrowd_EProp _eProp)
{
    if (_eProp == Vzcrowd_EProp::Camera)
        // The camera held up before the eyes.
        return {"Photo", 2.0f,
                {{eRUpper, g_oX, {{0.0f, -1.3f}, {2.0f, -1.3f}}},
                 {eRFore, g_oX, {{0.0f, -1.5f}, {2.0f, -1.5f}}},
                 {eLUpper, g_oX, {{0.0f, -1.2f}, {2.0f, -1.2f}}},
                 {eLFore, g_oX, {{0.0f, -1.6f}, {2.0f, -1.6f}}},
                 {eHead, g_oX, {{0.0f, 0.0f}, {1.0f, 0.1f}, {2.0f, 0.0f}}}}};
    // The forearm swings between -0.8 and 0.8 with a flag, and between -0.5 and 0.5 without one.
    const float fSwing = _eProp == Vzcrowd_EProp::Flag ? 0.8f : 0.5f;
    return {_eProp == Vzcrowd_EProp::Flag ? "WaveFlag" : "Wave", 1.2f,
            {{eRUpper, g_oY, {{0.0f, 2.6f}, {1.2f, 2.6f}}},
             {eRFore, g_oY, {{0.0f, -fSwing}, {0.6f, fSwing}, {1.2f, -fSwing}}},
             {eHead, g_oZ, {{0.0f, 0.0f}, {0.6f, -0.15f}, {1.2f, 0.0f}}}}};
}

SSequence Vzcrowd_fnLookAround()
{
    // The head passes the middle at 1.2 with a key of its own; the spine goes directly from 0.15
    // to -0.15 and needs none there.
    return {"LookAround", 2.4f, {{eHead, g_oZ, {{0.0f, 0.0f}, {0.6f, 0.6f}, {1.2f, 0.0f}, {1.8f, -0.6f}, {2.4f, 0.0f}}}, {eSpine, g_oZ, {{0.0f, 0.0f}, {0.6f, 0.15f}, {1.8f, -0.15f}, {2.4f, 0.0f}}}}};
}

SSequence Vzcrowd_fnCheer()
{
    // The arms mirror each other: raising takes negative turns about y on the left and positive
    // ones on the right.
    return {"Cheer", 1.2f,
            {{eLUpper, g_oY, {{0.0f, -2.7f}, {0.6f, -2.3f}, {1.2f, -2.7f}}},
             {eRUpper, g_oY, {{0.0f, 2.7f}, {0.6f, 2.3f}, {1.2f, 2.7f}}},
             {eLFore, g_oY, {{0.0f, 0.0f}, {0.3f, -0.5f}, {0.6f, 0.0f}, {0.9f, -0.5f}, {1.2f, 0.0f}}},
             {eRFore, g_oY, {{0.0f, 0.0f}, {0.3f, 0.5f}, {0.6f, 0.0f}, {0.9f, 0.5f}, {1.2f, 0.0f}}},
             {eSpine, g_oX, {{0.0f, 0.0f}, {0.6f, -0.12f}, {1.2f, 0.0f}}}}};
}

// Walking (or running): the legs and arms swing in turn, the knees bend on the way back.
SSequence Vzcrowd_fnStride(const char* _szName, float _fLength, float _fSwing, float _fLean)
{
    // The right side repeats the left half a cycle later, and each arm swings against the leg of
    // its own side. With a swing of 0.45 the knee bends up to 1.2 * 0.45 = 0.54. The elbows hold a
    // fixed bend that grows with _fLean: -0.2 at 0 and -0.7 at 0.25.
    const float fHalf = _fLength * 0.5f;
    const float fQuarter = _fLength * 0.25f;
    return {_szName, _fLength,
            {{eLThigh, g_oX, {{0.0f, -_fSwing}, {fHalf, _fSwing}, {_fLength, -_fSwing}}},
             {eRThigh, g_oX, {{0.0f, _fSwing}, {fHalf, -_fSwing}, {_fLength, _fSwing}}},
             {eLCalf, g_oX, {{0.0f, 0.1f}, {fQuarter, 1.2f * _fSwing}, {fHalf, 0.3f}, {_fLength, 0.1f}}},
             {eRCalf, g_oX, {{0.0f, 0.3f}, {fHalf, 0.1f}, {fHalf + fQuarter, 1.2f * _fSwing}, {_fLength, 0.3f}}},
             {eLUpper, g_oX, {{0.0f, 0.8f * _fSwing}, {fHalf, -0.8f * _fSwing}, {_fLength, 0.8f * _fSwing}}},
             {eRUpper, g_oX, {{0.0f, -0.8f * _fSwing}, {fHalf, 0.8f * _fSwing}, {_fLength, -0.8f * _fSwing}}},
             {eLFore, g_oX, {{0.0f, -2.0f * _fLean - 0.2f}, {_fLength, -2.0f * _fLean - 0.2f}}},
             {eRFore, g_oX, {{0.0f, -2.0f * _fLean - 0.2f}, {_fLength, -2.0f * _fLean - 0.2f}}},
             {eSpine, g_oX, {{0.0f, -_fLean}, {_fLength, -_fLean}}}}};
}

// The position in the returned list becomes the sequence's id, so the order matters to whoever
// plays them by number. The lengths of the lists must match Vzcrowd_fnNumSequences.
std::vector<SSequence> Vzcrowd_fnSequences(Vzcrowd_ERole _eRole, Vzcrowd_EProp _eProp)
{
    switch (_eRole)
    {
    case Vzcrowd_ERole::Widing:
        // "Walk" and "WalkBack" have the same keys and differ only in name and id.
        return {Vzcrowd_fnStand(3.0f), Vzcrowd_fnStride("Walk", 1.1f, 0.45f, 0.0f), Vzcrowd_fnCheer(), Vzcrowd_fnStride("WalkBack", 1.1f, 0.45f, 0.0f),
                Vzcrowd_fnClap()};
    case Vzcrowd_ERole::Running:
        return {Vzcrowd_fnStand(2.0f), Vzcrowd_fnStride("Run", 0.7f, 0.8f, 0.25f)};
    // Leaves the switch for the return below. This is the only role whose sequences depend on the
    // prop.
    case Vzcrowd_ERole::Static:
        break;
    }
    return {Vzcrowd_fnLookAround(), Vzcrowd_fnClap(), Vzcrowd_fnWave(_eProp), Vzcrowd_fnStand(3.0f)};
}

// Turns the angle tables into rotation keys, one track per joint, under the names the model's
// nodes have.
Scene_CControllerSequence* Vzcrowd_fnBuildSequence(const SSequence& _roSequence, int _iId)
{
    auto* poSequence = new Scene_CControllerSequence();
    poSequence->SetId(static_cast<std::uint32_t>(_iId));
    poSequence->SetName(_roSequence.m_szName);
    poSequence->SetLength(_roSequence.m_fLength);
    poSequence->SetCycle(Scene_eCycleLoop);
    // Every joint is keyed, so that no pose of another sequence stays behind.
    std::map<int, const STrack*> mapTracks;
    // The map holds pointers into _roSequence, which outlives it.
    for (const STrack& roTrack : _roSequence.m_vecTracks)
        mapTracks[roTrack.m_iBone] = &roTrack;
    // Starts after the root, which gets no track, so no sequence touches its placement.
    for (int iBone = ePelvis; iBone < g_iNumBones; ++iBone)
    {
        auto* poKeys = new Scene_CKeyframeData();
        const auto oFound = mapTracks.find(iBone);
        // A joint the sequence does not mention gets a single key without rotation, its bind pose.
        if (oFound == mapTracks.end())
            poKeys->m_vecRotate = {{0.0f, Scene_CQuaternion()}};
        else
            for (const auto& [fTime, fAngle] : oFound->second->m_vecKeys)
                poKeys->m_vecRotate.push_back({fTime, Scene_CQuaternion::s_fn_oFromAngleAxis(fAngle, oFound->second->m_oAxis)});
        // Tracks are tied to bones by name, so this must be the same name Vzcrowd_fnWriteSet gives
        // the node.
        poSequence->AddTrack(g_aoBones[iBone].m_szName, poKeys);
    }
    return poSequence;
}

// The clothing of variant n: shirt, trousers, skin, hair and shoes from the palettes.
std::vector<std::uint32_t> Vzcrowd_fnClothing(const Vzcrowd_SSet& _roSet, CRandomUnique& _roRandom)
{
    static const std::uint32_t s_auiShirts[] = {0xF2D21B, 0x1E5AA8, 0xD8262C, 0xF5F5F0, 0x2E8B3A, 0xE87A1E, 0x7A3E9D, 0x101820, 0x8FC1E3, 0xC7C7C7};
    static const std::uint32_t s_auiTrousers[] = {0x2A3550, 0x3B3B3B, 0xC9B58F, 0x1F2A44, 0x5A4632, 0x6E7F91, 0xEDEDED};
    static const std::uint32_t s_auiSkins[] = {0xF1C7A5, 0xE0AC82, 0xC68B5E, 0x8D5A3B, 0xF6D5BC};
    static const std::uint32_t s_auiHairs[] = {0x2B1B10, 0x5B3A1E, 0xC9A15A, 0x8A8A8A, 0x111111, 0x9B4A1C};
    // Both ends of the range are included, hence the count minus one. The list must not be empty.
    const auto fnPick = [&_roRandom](const std::uint32_t* _puiList, int _iCount) {
        return _puiList[_roRandom.m_fn_iGetIntRange(0, _iCount - 1)];
    };
    // The set's own shirt colours replace the built-in ones altogether. Either way one draw is
    // made.
    const std::uint32_t uiShirt = _roSet.m_vecShirts.empty() ? fnPick(s_auiShirts, static_cast<int>(std::size(s_auiShirts)))
                                                             : fnPick(_roSet.m_vecShirts.data(), static_cast<int>(_roSet.m_vecShirts.size()));
    // Elements of a braced list are evaluated from left to right, so trousers, skin and hair are
    // drawn in a fixed order. As arguments of an ordinary function call they would have no such
    // guarantee, and the same seed could dress the crowd differently. The shoes take no draw.
    return {uiShirt, fnPick(s_auiTrousers, static_cast<int>(std::size(s_auiTrousers))), fnPick(s_auiSkins, static_cast<int>(std::size(s_auiSkins))),
            fnPick(s_auiHairs, static_cast<int>(std::size(s_auiHairs))), 0x2A2A2A};
}

// Paints the cells that the mesh points to, as opaque 0xAARRGGBB pixels. Cells without a use stay
// grey.
std::vector<std::uint32_t> Vzcrowd_fnTexture(const std::vector<std::uint32_t>& _vecClothing, CRandomUnique& _roRandom)
{
    // Three upright stripes each, over pixel columns 0 to 2, 3 to 5 and 6 to 7 of the cell. A
    // repeated colour makes a wider band, as in the fourth flag.
    static const std::uint32_t s_auiFlags[][3] = {{0x0055A4, 0xFFFFFF, 0xEF4135}, {0x000000, 0xFFD90C, 0xEF3340}, {0x009246, 0xFFFFFF, 0xCE2B37},
                                                   {0xF2D21B, 0xF2D21B, 0x000000}, {0xAA151B, 0xF1BF00, 0xAA151B}};
    // Drawn for every variant, even when the figure carries no flag, so a set's clothes do not
    // change when its prop does.
    const auto& raFlag = s_auiFlags[_roRandom.m_fn_iGetIntRange(0, static_cast<int>(std::size(s_auiFlags)) - 1)];
    std::vector<std::uint32_t> vecPixels(static_cast<std::size_t>(g_iTexturePixels * g_iTexturePixels), 0xFF808080u);
    for (int iY = 0; iY < g_iTexturePixels; ++iY)
        for (int iX = 0; iX < g_iTexturePixels; ++iX)
        {
            // Pixel (9, 8) is in row 1, column 1, which gives cell 1 * 4 + 1 = 5, the flag.
            const int iCell = (iY / g_iCellPixels) * 4 + iX / g_iCellPixels;
            std::uint32_t uiColour = 0x808080;
            if (iCell < static_cast<int>(_vecClothing.size()))
                uiColour = _vecClothing[static_cast<std::size_t>(iCell)];
            else if (iCell == eFlag)
                uiColour = raFlag[std::min(2, (iX % g_iCellPixels) * 3 / g_iCellPixels)];
            else if (iCell == eDark)
                uiColour = 0x1A1A1A;
            else if (iCell == eRed)
                uiColour = 0xB01010;
            vecPixels[static_cast<std::size_t>(iY * g_iTexturePixels + iX)] = 0xFF000000u | uiColour;
        }
    return vecPixels;
}

bool Vzcrowd_fnWriteBytes(const std::string& _strPath, const std::vector<std::uint8_t>& _vecBytes, std::string* _pstrError)
{
    std::ofstream oFile(_strPath, std::ios::binary);
    oFile.write(reinterpret_cast<const char*>(_vecBytes.data()), static_cast<std::streamsize>(_vecBytes.size()));
    // A file that could not be opened leaves the stream failed and the write without effect, so
    // this one test covers both steps.
    if (oFile.good())
        return true;
    *_pstrError = _strPath + ": cannot be written";
    return false;
}

} // namespace

// Saves each sequence to its own file and writes the actor file last, so a failed sequence ends
// the work before a new list could name it. The folder must exist, and titles and names go into
// the XML unchanged, so they must be fit for an attribute.
bool Vzcrowd_fnWriteActor(const std::string& _strFolder, const std::string& _strTitle, const char* _szCrossFade,
                          const std::vector<Vzcrowd_SActorSequence>& _vecSequences, std::string* _pstrError)
{
    const std::filesystem::path oFolder(_strFolder);
    std::string strActor = "<Actor model=\"" + _strTitle + ".nif\" crossfade=\"" + _szCrossFade + "\">\n";
    for (const Vzcrowd_SActorSequence& roSequence : _vecSequences)
    {
        // A new stream for each sequence, so that every file holds just one.
        Scene_CStream oStream;
        oStream.InsertSequence(roSequence.m_spSequence.get());
        if (!oStream.Save((oFolder / roSequence.m_strFile).string().c_str()))
        {
            *_pstrError = roSequence.m_strFile + ": " + oStream.GetLastError();
            return false;
        }
        strActor += "  <Sequence id=\"" + std::to_string(roSequence.m_spSequence->GetId()) + "\" name=\"" + roSequence.m_spSequence->GetName() +
                    "\" file=\"" + roSequence.m_strFile + "\"/>\n";
    }
    strActor += "</Actor>\n";
    return Vzart_fnWriteText((oFolder / (_strTitle + ".kfm")).string(), strActor, _pstrError);
}

// The match is exact, including case. For an unknown folder the role is left untouched.
bool Vzcrowd_fnRoleOfFolder(const std::string& _strFolder, Vzcrowd_ERole* _peRole)
{
    if (_strFolder == "Static" || _strFolder == "StaticRain")
        *_peRole = Vzcrowd_ERole::Static;
    else if (_strFolder == "Widing")
        *_peRole = Vzcrowd_ERole::Widing;
    else if (_strFolder == "Running" || _strFolder == "RunningDiablo")
        *_peRole = Vzcrowd_ERole::Running;
    else
        return false;
    return true;
}

// Repeats the lengths of the lists in Vzcrowd_fnSequences without building them; a sequence added
// there has to be counted here.
int Vzcrowd_fnNumSequences(Vzcrowd_ERole _eRole)
{
    return _eRole == Vzcrowd_ERole::Widing ? 5 : _eRole == Vzcrowd_ERole::Running ? 2 : 4;
}

// Reads one set a line and appends it to the description. It stops at the first bad line, and the
// sets read before that stay in the description.
bool Vzcrowd_fnParseDescription(const std::string& _strText, const std::string& _strFile, Vzcrowd_SDescription* _poDescription,
                                std::string* _pstrError)
{
    int iLine = 0;
    for (std::string_view oLine : Vzart_fnSplitLines(_strText))
    {
        // Counted before blank and comment lines are skipped, so that messages give the line as an
        // editor shows it.
        ++iLine;
        const std::vector<std::string_view> vecWords = Vzart_fnSplitWords(oLine);
        if (vecWords.empty() || vecWords[0].front() == '#')
            continue;
        // Returns false so that a check can report and leave in one statement.
        const auto fnFail = [&](const std::string& _strWhat) {
            *_pstrError = _strFile + ":" + std::to_string(iLine) + ": " + _strWhat;
            return false;
        };
        // set <folder> <title> <height cm> <variants> <seed> [prop] [shirt colours...]
        if (vecWords[0] != "set" || vecWords.size() < 6)
            return fnFail("expected: set <folder> <title> <height cm> <variants> <seed> [prop] [shirts]");
        Vzcrowd_SSet oSet;
        oSet.m_strFolder = std::string(vecWords[1]);
        oSet.m_strTitle = std::string(vecWords[2]);
        if (!Vzcrowd_fnRoleOfFolder(oSet.m_strFolder, &oSet.m_eRole))
            return fnFail("unknown folder " + oSet.m_strFolder);
        int iHeight = 0;
        int iSeed = 0;
        // Both limits are allowed. They keep the scale between 140 / 175 = 0.8 and 210 / 175 =
        // 1.2.
        if (!Vzart_fnParseInt(vecWords[3], &iHeight) || iHeight < 140 || iHeight > 210)
            return fnFail("height out of 140..210 cm");
        if (!Vzart_fnParseInt(vecWords[4], &oSet.m_iVariants) || oSet.m_iVariants < 4 || oSet.m_iVariants > 10)
            return fnFail("variants out of 4..10");
        if (!Vzart_fnParseInt(vecWords[5], &iSeed))
            return fnFail("bad seed");
        oSet.m_fHeight = static_cast<float>(iHeight) / 100.0f;
        oSet.m_uiSeed = static_cast<std::uint32_t>(iSeed);
        // The optional words may come in any order. Of several props the last one counts, while
        // colours add up; prop names are tried before colours.
        for (std::size_t i = 6; i < vecWords.size(); ++i)
        {
            Vzart_SColour oColour;
            if (vecWords[i] == "flag")
                oSet.m_eProp = Vzcrowd_EProp::Flag;
            else if (vecWords[i] == "camera")
                oSet.m_eProp = Vzcrowd_EProp::Camera;
            else if (vecWords[i] == "horns")
                oSet.m_eProp = Vzcrowd_EProp::Horns;
            else if (Vzart_fnParseHexColour(vecWords[i], &oColour))
                oSet.m_vecShirts.push_back(static_cast<std::uint32_t>(oColour.m_ucRed) << 16 | static_cast<std::uint32_t>(oColour.m_ucGreen) << 8 |
                                           oColour.m_ucBlue);
            else
                return fnFail("unknown word " + std::string(vecWords[i]));
        }
        // Reached only when the whole line was accepted, so a half-read set is never added.
        _poDescription->m_vecSets.push_back(std::move(oSet));
    }
    return true;
}

// Writes the model, then the animations with their actor file, then the textures, and stops at the
// first failure. Files already written stay in place.
bool Vzcrowd_fnWriteSet(const Vzcrowd_SSet& _roSet, const std::string& _strAudience, std::string* _pstrError)
{
    const std::filesystem::path oFolder = std::filesystem::path(_strAudience) / _roSet.m_strFolder;
    std::error_code oError;
    // An error here is not reported on its own; if the folder is missing, saving the model fails
    // and gives the reason.
    std::filesystem::create_directories(oFolder, oError);
    // The bone table and the boxes are measured for 1.75 m, so a height of 2.10 m gives 1.2. The
    // same factor goes to the nodes and to the mesh, which must agree for the skin to fit.
    const float fScale = _roSet.m_fHeight / 1.75f;

    // The model: the skeleton, and one level of detail a node "<title>_LOD<n>" holding its mesh.
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->SetName(_roSet.m_strTitle);
    std::vector<Scene_CObject*> vecBones;
    for (int i = 0; i < g_iNumBones; ++i)
    {
        auto* poBone = new Scene_CNode();
        poBone->SetName(g_aoBones[i].m_szName);
        poBone->SetTranslate(g_aoBones[i].m_oAt * fScale);
        // The parent's node is already in vecBones because the table lists parents first. Pushing
        // in table order also makes each index the bone number that the skin data uses.
        if (g_aoBones[i].m_iParent < 0)
            spRoot->AttachChild(poBone);
        else
            vecBones[static_cast<std::size_t>(g_aoBones[i].m_iParent)]->AsNode()->AttachChild(poBone);
        vecBones.push_back(poBone);
    }
    const std::vector<SPart> vecParts = Vzcrowd_fnParts(_roSet.m_eProp);
    for (int iLod = 1; iLod <= 3; ++iLod)
    {
        auto* poLod = new Scene_CNode();
        poLod->SetName(_roSet.m_strTitle + "_LOD" + std::to_string(iLod));
        // All three meshes are skinned to the same bones, so one animation drives whichever level
        // is shown.
        poLod->AttachChild(Vzcrowd_fnMesh(vecParts, iLod, fScale, spRoot.get(), vecBones));
        spRoot->AttachChild(poLod);
    }
    const std::string strBase = (oFolder / _roSet.m_strTitle).string();
    if (!Vzscn_fnSaveScene(spRoot.get(), strBase + ".nif", _pstrError))
        return false;

    // The sequences, and the actor file naming them.
    std::vector<Vzcrowd_SActorSequence> vecFiles;
    const std::vector<SSequence> vecSequences = Vzcrowd_fnSequences(_roSet.m_eRole, _roSet.m_eProp);
    // The index serves as the id, which the actor file then repeats.
    for (std::size_t i = 0; i < vecSequences.size(); ++i)
        vecFiles.push_back({_roSet.m_strTitle + "_" + vecSequences[i].m_szName + ".kf", Vzcrowd_fnBuildSequence(vecSequences[i], static_cast<int>(i))});
    if (!Vzcrowd_fnWriteActor(oFolder.string(), _roSet.m_strTitle, "0.16", vecFiles, _pstrError))
        return false;

    // The clothing variants.
    CRandomUnique oRandom(static_cast<int>(_roSet.m_uiSeed));
    // One generator runs through all the variants, so raising their number adds textures and
    // leaves the earlier ones as they were. File numbers start at 1.
    for (int iVariant = 1; iVariant <= _roSet.m_iVariants; ++iVariant)
    {
        // Clothing is drawn before the flag; swapping the two calls would change the colours of
        // every set.
        const std::vector<std::uint32_t> vecClothing = Vzcrowd_fnClothing(_roSet, oRandom);
        const std::vector<std::uint32_t> vecPixels = Vzcrowd_fnTexture(vecClothing, oRandom);
        if (!Vzcrowd_fnWriteBytes(strBase + "_" + std::to_string(iVariant) + ".dds",
                                  Vzscn_fnEncodeGroundTexture(vecPixels, g_iTexturePixels, g_iTexturePixels), _pstrError))
            return false;
    }
    return true;
}
