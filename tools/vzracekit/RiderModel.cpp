#include "RiderModel.h"

#include "ArtDescription.h"
#include "CrowdFigure.h"
#include "SceneryDescription.h"
#include "scene/ControllerSequence.h"
#include "scene/KeyframeData.h"
#include "scene/LODNode.h"
#include "scene/Node.h"
#include "scene/SkinInstance.h"
#include "scene/Stream.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <map>

namespace {

constexpr float g_fPi = 3.14159265358979f;

// The skeleton, seated on the bike with the legs hanging straight (the sequences bend them onto
// the pedals): name, parent, place under the parent. Metres, x to the rider's right, y forward, z up
// (a right-handed frame, as the race turns and leans it: his left is -x).
struct SBoneDef
{
    const char* m_szName;
    int m_iParent;
    Scene_CPoint3 m_oAt;
};
const SBoneDef g_aoBones[] = {
    {"Bip01", -1, {0.0f, 0.0f, 0.0f}},
    {"Bip01 Pelvis", 0, {0.0f, -0.24f, 0.98f}},
    {"Bip01 Spine", 1, {0.0f, 0.0f, 0.04f}},
    // The back low over the bars (some 33 degrees up from the top tube), the head up.
    {"Bip01 Neck", 2, {0.0f, 0.46f, 0.3f}},
    {"Bip01 Head", 3, {0.0f, 0.1f, 0.07f}},
    // The hands on the brake hoods, the elbows bent a little out and down.
    {"Bip01 L UpperArm", 2, {-0.18f, 0.42f, 0.27f}},
    {"Bip01 L Forearm", 5, {-0.09f, 0.107f, -0.235f}},
    {"Bip01 L Hand", 6, {0.07f, 0.213f, -0.025f}},
    {"Bip01 R UpperArm", 2, {0.18f, 0.42f, 0.27f}},
    {"Bip01 R Forearm", 8, {0.09f, 0.107f, -0.235f}},
    {"Bip01 R Hand", 9, {-0.07f, 0.213f, -0.025f}},
    {"Bip01 L Thigh", 1, {-0.1f, 0.0f, -0.02f}},
    {"Bip01 L Calf", 11, {0.0f, 0.0f, -0.46f}},
    {"Bip01 L Foot", 12, {0.0f, 0.0f, -0.44f}},
    {"Bip01 R Thigh", 1, {0.1f, 0.0f, -0.02f}},
    {"Bip01 R Calf", 14, {0.0f, 0.0f, -0.46f}},
    {"Bip01 R Foot", 15, {0.0f, 0.0f, -0.44f}},
};
constexpr int g_iNumBones = static_cast<int>(std::size(g_aoBones));
enum EBone
{
    eRoot, ePelvis, eSpine, eNeck, eHead, eLUpper, eLFore, eLHand, eRUpper, eRFore, eRHand, eLThigh, eLCalf, eLFoot, eRThigh, eRCalf, eRFoot,
};
constexpr float g_fThigh = 0.46f;
constexpr float g_fCalf = 0.44f;
// The crank: its axle, arm length and the pedals' offset across.
const Scene_CPoint3 g_oAxle{0.0f, -0.05f, 0.3f};
constexpr float g_fCrank = 0.17f;
constexpr float g_fPedalAcross = 0.11f;
const Scene_CPoint3 g_oFrontWheel{0.0f, 0.5f, 0.34f};
const Scene_CPoint3 g_oRearWheel{0.0f, -0.5f, 0.34f};

// The places of the rider's outfit texture (512 x 512, composed per team at the race start) a
// face takes its colour from: the team's parts (jersey, gloves, shoes, frame, helmet, bottle,
// arm and knee warmers over bare skin when it is not cold) or the blank texture's own areas
// (shorts, skin, the bike's dark parts, metal).
enum ECell
{
    eShirt, eShorts, eSkin, eGlove, eShoe, eFrame, eDark, eHelmet, eBottle, eMetal, eForearm, eCalf,
};
constexpr int g_iOutfitSide = 512;
constexpr int g_aaiCellTexels[][2] = {
    {190, 427}, // shirt: the jersey in its main colour whatever the pattern, under a leader's jersey
    {136, 95},  // shorts
    {136, 160}, // skin
    {444, 170}, // gloves
    {20, 84},   // shoes
    {215, 247}, // the frame's long tubes
    {136, 30},  // the bike's dark parts
    {471, 378}, // helmet
    {140, 209}, // bottle
    {470, 480}, // metal
    {440, 60},  // forearms: skin, or the arm warmers
    {302, 60},  // calves: skin, or the leg and knee warmers
};

std::array<Scene_CPoint3, g_iNumBones> fnBindPlaces()
{
    std::array<Scene_CPoint3, g_iNumBones> aoPlaces{};
    for (int i = 0; i < g_iNumBones; ++i)
        aoPlaces[static_cast<std::size_t>(i)] =
            (g_aoBones[i].m_iParent < 0 ? Scene_CPoint3() : aoPlaces[static_cast<std::size_t>(g_aoBones[i].m_iParent)]) + g_aoBones[i].m_oAt;
    return aoPlaces;
}

// How a limb is drawn at the finest levels: a box at every level, a tube (an egg, rounded at
// both ends) at the finest level and a box below it, or the torso, wrapped in the jersey's
// picture down to the third level and a box of the shirt's colour below.
enum class EForm
{
    Block,
    Tube,
    Egg,
    Jersey,
};

// A box around the segment from one point to another, _fWide across x (or across the segment
// when it runs along x) and _fDeep across both; round forms taper to m_fToScale at the far end.
struct SLimb
{
    Scene_CPoint3 m_oFrom;
    Scene_CPoint3 m_oTo;
    float m_fWide;
    float m_fDeep;
    int m_iCell;
    EForm m_eForm = EForm::Block;
    float m_fToScale = 1.0f;
    int m_iSides = 8;
};

// The jersey's place on the outfit texture (pixels): its picture is wrapped round the torso
// from the right side seam across the chest, the left side and the back, collar up.
constexpr float g_fJerseyLeft = 0.0f;
constexpr float g_fJerseyRight = 395.0f;
constexpr float g_fJerseyTop = 269.0f;
constexpr float g_fJerseyBottom = 510.0f;

// A ring of a round form: where along the limb (0 at its start), and its size across and deep.
struct SRing
{
    float m_fAlong;
    float m_fWide;
    float m_fDeep;
};

// A mesh being made: flat faces (24 vertices a box) or shared corners (8).
struct SMesh
{
    std::vector<Scene_CPoint3> m_vecPositions;
    std::vector<Scene_CPoint3> m_vecNormals;
    std::vector<Scene_CTexCoord> m_vecUVs;
    std::vector<std::array<std::uint16_t, 3>> m_vecTriangles;

    // A triangle facing the way its corners' normals look.
    void m_fn_vAddFacing(int _iA, int _iB, int _iC)
    {
        const auto fnAt = [this](int _i) { return m_vecPositions[static_cast<std::size_t>(_i)]; };
        const auto fnNormal = [this](int _i) { return m_vecNormals[static_cast<std::size_t>(_i)]; };
        const Scene_CPoint3 oFace = (fnAt(_iB) - fnAt(_iA)).Cross(fnAt(_iC) - fnAt(_iA));
        if (oFace.Dot(fnNormal(_iA) + fnNormal(_iB) + fnNormal(_iC)) < 0.0f)
            std::swap(_iB, _iC);
        m_vecTriangles.push_back({static_cast<std::uint16_t>(_iA), static_cast<std::uint16_t>(_iB), static_cast<std::uint16_t>(_iC)});
    }

    // Adds a limb in its form for a body level (1 finest); returns its first vertex.
    std::uint16_t m_fn_uiAdd(const SLimb& _roLimb, int _iLevel)
    {
        if (_roLimb.m_eForm == EForm::Jersey && _iLevel <= 3)
            return m_fn_uiAddRound(_roLimb, _iLevel == 1 ? 12 : (_iLevel == 2 ? 8 : 6));
        if ((_roLimb.m_eForm == EForm::Tube || _roLimb.m_eForm == EForm::Egg) && _iLevel == 1)
            return m_fn_uiAddRound(_roLimb, _roLimb.m_iSides);
        return m_fn_uiAddBox(_roLimb, _iLevel == 1);
    }

    // A round form of _iSides round its axis: an elliptic tube, its far end scaled, capped at
    // both ends; an egg through five rings; or the torso, through three rings, the jersey's
    // picture wrapped round it.
    std::uint16_t m_fn_uiAddRound(const SLimb& _roLimb, int _iSides)
    {
        const auto uiFirst = static_cast<std::uint16_t>(m_vecPositions.size());
        Scene_CPoint3 oAxis = _roLimb.m_oTo - _roLimb.m_oFrom;
        const float fLength = oAxis.Length();
        oAxis = fLength > 0.0f ? oAxis * (1.0f / fLength) : Scene_CPoint3(0.0f, 0.0f, 1.0f);
        Scene_CPoint3 oSide(1.0f, 0.0f, 0.0f);
        if (std::fabs(oAxis.Dot(oSide)) > 0.9f)
            oSide = Scene_CPoint3(0.0f, 1.0f, 0.0f);
        oSide = (oSide - oAxis * oAxis.Dot(oSide)).UnitVector();
        const Scene_CPoint3 oThird = oAxis.Cross(oSide);
        const float fA = 0.5f * _roLimb.m_fWide;
        const float fB = 0.5f * _roLimb.m_fDeep;
        const bool bJersey = _roLimb.m_eForm == EForm::Jersey;
        const bool bEgg = _roLimb.m_eForm == EForm::Egg;
        std::vector<SRing> vecRings;
        if (bJersey)
            vecRings = {{0.0f, 0.86f, 0.95f}, {0.55f, 1.0f, 1.0f}, {1.0f, 1.04f, 0.78f}};
        else if (bEgg)
            for (const float fAngle : {0.17f, 0.33f, 0.5f, 0.67f, 0.83f})
            {
                const float fRound = std::sin(g_fPi * fAngle);
                const float fScale = fRound * (1.0f + (_roLimb.m_fToScale - 1.0f) * fAngle);
                vecRings.push_back({0.5f - 0.5f * std::cos(g_fPi * fAngle), fScale, fScale});
            }
        else
            vecRings = {{0.0f, 1.0f, 1.0f}, {1.0f, _roLimb.m_fToScale, _roLimb.m_fToScale}};
        const int* piTexel = g_aaiCellTexels[_roLimb.m_iCell];
        const Scene_CTexCoord oCellUV{(static_cast<float>(piTexel[0]) + 0.5f) / g_iOutfitSide, (static_cast<float>(piTexel[1]) + 0.5f) / g_iOutfitSide};
        // The jersey's columns start and end on the right side seam, where its picture's edges
        // meet: one column more, its vertices twice.
        const int iColumns = bJersey ? _iSides + 1 : _iSides;
        const Scene_CPoint3 oMiddle = (_roLimb.m_oFrom + _roLimb.m_oTo) * 0.5f;
        for (const SRing& roRing : vecRings)
            for (int j = 0; j < iColumns; ++j)
            {
                const float fTurn = static_cast<float>(j) / static_cast<float>(_iSides);
                // From the right side (+x) across the chest (the third axis) to the left side and the
                // back: the picture reads left to right seen from ahead on the chest, from behind on the back.
                const float fAngle = 0.5f * g_fPi - 2.0f * g_fPi * fTurn;
                const float fSin = std::sin(fAngle);
                const float fCos = std::cos(fAngle);
                const Scene_CPoint3 oAt = _roLimb.m_oFrom + oAxis * (roRing.m_fAlong * fLength) + oSide * (fA * roRing.m_fWide * fSin) +
                                          oThird * (fB * roRing.m_fDeep * fCos);
                Scene_CPoint3 oNormal = oSide * (fSin / (fA * roRing.m_fWide)) + oThird * (fCos / (fB * roRing.m_fDeep));
                if (bEgg)
                    oNormal = oNormal.UnitVector() + oAxis * ((oAt - oMiddle).Dot(oAxis) / (0.5f * fLength));
                m_vecPositions.push_back(oAt);
                m_vecNormals.push_back(oNormal.UnitVector());
                if (bJersey)
                    m_vecUVs.push_back({(g_fJerseyLeft + (g_fJerseyRight - g_fJerseyLeft) * fTurn) / g_iOutfitSide,
                                        (g_fJerseyBottom + (g_fJerseyTop - g_fJerseyBottom) * roRing.m_fAlong) / g_iOutfitSide});
                else
                    m_vecUVs.push_back(oCellUV);
            }
        const int iRings = static_cast<int>(vecRings.size());
        const auto fnVertex = [&](int _iRing, int _iColumn) { return uiFirst + _iRing * iColumns + _iColumn; };
        for (int r = 0; r + 1 < iRings; ++r)
            for (int j = 0; j < _iSides; ++j)
            {
                const int iNext = bJersey ? j + 1 : (j + 1) % _iSides;
                m_fn_vAddFacing(fnVertex(r, j), fnVertex(r + 1, j), fnVertex(r + 1, iNext));
                m_fn_vAddFacing(fnVertex(r, j), fnVertex(r + 1, iNext), fnVertex(r, iNext));
            }
        // The ends: a point on the axis, the jersey's collar and waist in its picture's middle.
        for (int iEnd = 0; iEnd < 2; ++iEnd)
        {
            const int iCentre = static_cast<int>(m_vecPositions.size());
            m_vecPositions.push_back(iEnd == 0 ? _roLimb.m_oFrom : _roLimb.m_oTo);
            m_vecNormals.push_back(iEnd == 0 ? -oAxis : oAxis);
            if (bJersey)
                m_vecUVs.push_back({0.25f * (g_fJerseyLeft + g_fJerseyRight) / g_iOutfitSide,
                                    (iEnd == 0 ? g_fJerseyBottom : g_fJerseyTop) / g_iOutfitSide});
            else
                m_vecUVs.push_back(oCellUV);
            const int iRing = iEnd == 0 ? 0 : iRings - 1;
            for (int j = 0; j < _iSides; ++j)
            {
                const int iNext = bJersey ? j + 1 : (j + 1) % _iSides;
                m_fn_vAddFacing(iCentre, fnVertex(iRing, j), fnVertex(iRing, iNext));
            }
        }
        return uiFirst;
    }

    // Adds a box; returns its first vertex.
    std::uint16_t m_fn_uiAddBox(const SLimb& _roLimb, bool _bFlat)
    {
        const auto uiFirst = static_cast<std::uint16_t>(m_vecPositions.size());
        Scene_CPoint3 oAxis = _roLimb.m_oTo - _roLimb.m_oFrom;
        const float fLength = oAxis.Length();
        oAxis = fLength > 0.0f ? oAxis * (1.0f / fLength) : Scene_CPoint3(0.0f, 0.0f, 1.0f);
        Scene_CPoint3 oSide(1.0f, 0.0f, 0.0f);
        if (std::fabs(oAxis.Dot(oSide)) > 0.9f)
            oSide = Scene_CPoint3(0.0f, 1.0f, 0.0f);
        oSide = (oSide - oAxis * oAxis.Dot(oSide)).UnitVector();
        const Scene_CPoint3 oThird = oAxis.Cross(oSide);
        const Scene_CPoint3 oCentre = (_roLimb.m_oFrom + _roLimb.m_oTo) * 0.5f;
        // Box frame: a = side, b = third, c = axis.
        const std::array<Scene_CPoint3, 3> aoAxes = {oSide * (0.5f * _roLimb.m_fWide), oThird * (0.5f * _roLimb.m_fDeep), oAxis * (0.5f * fLength)};
        const int* piTexel = g_aaiCellTexels[_roLimb.m_iCell];
        const Scene_CTexCoord oUV{(static_cast<float>(piTexel[0]) + 0.5f) / g_iOutfitSide, (static_cast<float>(piTexel[1]) + 0.5f) / g_iOutfitSide};
        const auto fnCorner = [&](float _fA, float _fB, float _fC) { return oCentre + aoAxes[0] * _fA + aoAxes[1] * _fB + aoAxes[2] * _fC; };
        const auto fnTriangle = [this](int _iA, int _iB, int _iC) {
            m_vecTriangles.push_back({static_cast<std::uint16_t>(_iA), static_cast<std::uint16_t>(_iB), static_cast<std::uint16_t>(_iC)});
        };
        if (_bFlat)
        {
            static const int s_aiFaces[6][3] = {{0, 1, 2}, {0, 1, 2}, {1, 2, 0}, {1, 2, 0}, {2, 0, 1}, {2, 0, 1}};
            for (int iFace = 0; iFace < 6; ++iFace)
            {
                const float fSign = iFace % 2 == 0 ? 1.0f : -1.0f;
                const int iN = s_aiFaces[iFace][0];
                const int iA = s_aiFaces[iFace][1];
                const int iB = s_aiFaces[iFace][2];
                const int iFaceFirst = static_cast<int>(m_vecPositions.size());
                for (int iCorner = 0; iCorner < 4; ++iCorner)
                {
                    float af[3];
                    af[iN] = fSign;
                    af[iA] = (iCorner == 1 || iCorner == 2) ? 1.0f : -1.0f;
                    af[iB] = iCorner >= 2 ? 1.0f : -1.0f;
                    m_vecPositions.push_back(fnCorner(af[0], af[1], af[2]));
                    m_vecNormals.push_back((aoAxes[static_cast<std::size_t>(iN)] * fSign).UnitVector());
                    m_vecUVs.push_back(oUV);
                }
                // Counter-clockwise from outside: the frame (a, b, c) is right-handed.
                if (fSign > 0.0f)
                {
                    fnTriangle(iFaceFirst, iFaceFirst + 1, iFaceFirst + 2);
                    fnTriangle(iFaceFirst, iFaceFirst + 2, iFaceFirst + 3);
                }
                else
                {
                    fnTriangle(iFaceFirst, iFaceFirst + 2, iFaceFirst + 1);
                    fnTriangle(iFaceFirst, iFaceFirst + 3, iFaceFirst + 2);
                }
            }
            return uiFirst;
        }
        for (int iCorner = 0; iCorner < 8; ++iCorner)
        {
            const float fA = (iCorner & 1) != 0 ? 1.0f : -1.0f;
            const float fB = (iCorner & 2) != 0 ? 1.0f : -1.0f;
            const float fC = (iCorner & 4) != 0 ? 1.0f : -1.0f;
            m_vecPositions.push_back(fnCorner(fA, fB, fC));
            m_vecNormals.push_back((aoAxes[0] * fA + aoAxes[1] * fB + aoAxes[2] * fC).UnitVector());
            m_vecUVs.push_back(oUV);
        }
        static const int s_aiQuads[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
        for (const auto& raQuad : s_aiQuads)
        {
            fnTriangle(uiFirst + raQuad[0], uiFirst + raQuad[1], uiFirst + raQuad[2]);
            fnTriangle(uiFirst + raQuad[0], uiFirst + raQuad[2], uiFirst + raQuad[3]);
        }
        return uiFirst;
    }

    Scene_CTriShape* m_fn_poShape(const std::string& _strName)
    {
        auto* poData = new Scene_CTriShapeData();
        poData->SetVertices(std::move(m_vecPositions), std::move(m_vecNormals), {}, {std::move(m_vecUVs)});
        poData->SetTriangles(std::move(m_vecTriangles));
        auto* poShape = new Scene_CTriShape(poData);
        poShape->SetName(_strName);
        return poShape;
    }
};

// A body part: its bone, its box, and the body levels (1 finest to 5) it is in.
struct SPart
{
    int m_iBone;
    SLimb m_oLimb;
    int m_iFirstLevel;
    int m_iLastLevel;
};

std::vector<SPart> fnBodyParts()
{
    const auto p = fnBindPlaces();
    const auto at = [&p](int _iBone) { return p[static_cast<std::size_t>(_iBone)]; };
    const Scene_CPoint3 oDown(0.0f, 0.0f, -1.0f);
    std::vector<SPart> vecParts = {
        // The seat on the saddle, leaning as the back does.
        {ePelvis, {at(ePelvis) + Scene_CPoint3(0.0f, -0.1f, -0.05f), at(eSpine) + Scene_CPoint3(0.0f, 0.14f, 0.07f), 0.32f, 0.24f, eShorts, EForm::Egg, 0.95f, 10}, 1, 5},
        {eSpine, {at(eSpine) + Scene_CPoint3(0.0f, 0.02f, 0.04f), at(eNeck), 0.36f, 0.22f, eShirt, EForm::Jersey}, 1, 5},
        {eNeck, {at(eNeck) + Scene_CPoint3(0.0f, -0.02f, -0.04f), at(eHead), 0.1f, 0.1f, eSkin, EForm::Tube, 0.9f, 6}, 1, 3},
        {eHead, {at(eHead) + Scene_CPoint3(0.0f, 0.02f, -0.09f), at(eHead) + Scene_CPoint3(0.0f, 0.04f, 0.13f), 0.17f, 0.21f, eSkin, EForm::Egg, 0.9f}, 1, 5},
        // Sunglasses.
        {eHead, {at(eHead) + Scene_CPoint3(0.0f, 0.1f, 0.03f), at(eHead) + Scene_CPoint3(0.0f, 0.11f, 0.06f), 0.16f, 0.025f, eDark}, 1, 1},
        {eLUpper, {at(eLUpper), at(eLFore), 0.1f, 0.1f, eShirt, EForm::Tube, 0.8f}, 1, 4},
        {eRUpper, {at(eRUpper), at(eRFore), 0.1f, 0.1f, eShirt, EForm::Tube, 0.8f}, 1, 4},
        {eLFore, {at(eLFore), at(eLHand), 0.08f, 0.08f, eForearm, EForm::Tube, 0.75f}, 1, 4},
        {eRFore, {at(eRFore), at(eRHand), 0.08f, 0.08f, eForearm, EForm::Tube, 0.75f}, 1, 4},
        {eLHand, {at(eLHand), at(eLHand) + Scene_CPoint3(0.0f, 0.08f, -0.03f), 0.08f, 0.06f, eGlove}, 1, 2},
        {eRHand, {at(eRHand), at(eRHand) + Scene_CPoint3(0.0f, 0.08f, -0.03f), 0.08f, 0.06f, eGlove}, 1, 2},
        {eLThigh, {at(eLThigh), at(eLCalf), 0.15f, 0.16f, eShorts, EForm::Tube, 0.72f}, 1, 5},
        {eRThigh, {at(eRThigh), at(eRCalf), 0.15f, 0.16f, eShorts, EForm::Tube, 0.72f}, 1, 5},
        {eLCalf, {at(eLCalf), at(eLFoot), 0.11f, 0.12f, eCalf, EForm::Tube, 0.6f}, 1, 4},
        {eRCalf, {at(eRCalf), at(eRFoot), 0.11f, 0.12f, eCalf, EForm::Tube, 0.6f}, 1, 4},
        {eLFoot, {at(eLFoot) + Scene_CPoint3(0.0f, -0.06f, 0.0f), at(eLFoot) + Scene_CPoint3(0.0f, 0.16f, 0.0f), 0.09f, 0.07f, eShoe}, 1, 2},
        {eRFoot, {at(eRFoot) + Scene_CPoint3(0.0f, -0.06f, 0.0f), at(eRFoot) + Scene_CPoint3(0.0f, 0.16f, 0.0f), 0.09f, 0.07f, eShoe}, 1, 2},
        // The farthest level has no pieces: its own bicycle, a plate between the wheels.
        {eRoot, {g_oRearWheel + oDown * 0.2f, g_oFrontWheel + oDown * 0.2f, 0.04f, 0.7f, eDark}, 5, 5},
    };
    return vecParts;
}

// A tube of the finest frame: six sides.
SLimb fnTube(const Scene_CPoint3& _roFrom, const Scene_CPoint3& _roTo, float _fThick, int _iCell)
{
    return {_roFrom, _roTo, _fThick, _fThick, _iCell, EForm::Tube, 1.0f, 6};
}

// The road frame's tubes by detail (1 finest to 3), in the frame's own space.
std::vector<SLimb> fnRoadFrame(int _iLevel)
{
    const Scene_CPoint3 oSeatTop(0.0f, -0.19f, 0.78f);
    const Scene_CPoint3 oHeadTop(0.0f, 0.36f, 0.8f);
    const Scene_CPoint3 oHeadLow(0.0f, 0.4f, 0.64f);
    const Scene_CPoint3 oBar(0.0f, 0.44f, 0.98f);
    if (_iLevel == 1)
    {
        // The main triangle, the stays and fork blades on both sides of the wheels, the stem,
        // the seat post and saddle, and drop bars with their brake hoods.
        std::vector<SLimb> vecTubes = {
            fnTube(g_oAxle, oSeatTop, 0.035f, eFrame),
            fnTube(oSeatTop, oHeadTop, 0.035f, eFrame),
            fnTube(g_oAxle, oHeadLow, 0.045f, eFrame),
            fnTube(oHeadLow + Scene_CPoint3(0.0f, 0.0f, -0.04f), oHeadTop + Scene_CPoint3(0.0f, -0.01f, 0.03f), 0.05f, eFrame),
            fnTube(oHeadTop + Scene_CPoint3(0.0f, -0.01f, 0.03f), oBar + Scene_CPoint3(0.0f, -0.08f, -0.02f), 0.03f, eMetal),
            fnTube(oBar + Scene_CPoint3(0.0f, -0.08f, -0.02f), oBar, 0.032f, eMetal),
            fnTube(oSeatTop, Scene_CPoint3(0.0f, -0.23f, 0.92f), 0.027f, eMetal),
        };
        for (const float fSide : {0.05f, -0.05f})
        {
            const Scene_CPoint3 oAcross(fSide, 0.0f, 0.0f);
            vecTubes.push_back(fnTube(g_oAxle + oAcross * 0.5f, g_oRearWheel + oAcross, 0.022f, eFrame));
            vecTubes.push_back(fnTube(oSeatTop + oAcross * 0.3f, g_oRearWheel + oAcross, 0.018f, eFrame));
            vecTubes.push_back(fnTube(oHeadLow + oAcross * 0.4f, g_oFrontWheel + oAcross + Scene_CPoint3(0.0f, 0.04f, 0.0f), 0.024f, eFrame));
        }
        // The saddle: a wedge, its nose forward.
        vecTubes.push_back({Scene_CPoint3(0.0f, -0.33f, 0.935f), Scene_CPoint3(0.0f, -0.06f, 0.935f), 0.14f, 0.045f, eDark, EForm::Tube, 0.3f, 8});
        vecTubes.push_back(fnTube(oBar + Scene_CPoint3(0.21f, 0.0f, 0.0f), oBar + Scene_CPoint3(-0.21f, 0.0f, 0.0f), 0.028f, eDark));
        for (const float fSide : {0.21f, -0.21f})
        {
            // The drop: forward to the hood, down and back under it.
            const Scene_CPoint3 aoBend[] = {{fSide, 0.0f, 0.0f}, {fSide, 0.07f, -0.02f}, {fSide, 0.1f, -0.08f}, {fSide, 0.08f, -0.14f}, {fSide, 0.02f, -0.16f}};
            for (std::size_t i = 0; i + 1 < std::size(aoBend); ++i)
                vecTubes.push_back(fnTube(oBar + aoBend[i], oBar + aoBend[i + 1], 0.026f, eDark));
            vecTubes.push_back({oBar + Scene_CPoint3(fSide, 0.05f, -0.01f), oBar + Scene_CPoint3(fSide, 0.11f, 0.0f), 0.03f, 0.045f, eDark, EForm::Egg, 0.8f, 6});
        }
        return vecTubes;
    }
    std::vector<SLimb> vecTubes = {
        {g_oAxle, oSeatTop, 0.035f, 0.035f, eFrame},
        {oSeatTop, oHeadTop, 0.035f, 0.035f, eFrame},
        {g_oAxle, oHeadLow, 0.04f, 0.04f, eFrame},
        {oHeadLow, g_oFrontWheel, 0.03f, 0.03f, eFrame},
    };
    if (_iLevel <= 2)
    {
        vecTubes.push_back({g_oAxle, g_oRearWheel, 0.025f, 0.025f, eFrame});
        vecTubes.push_back({oSeatTop, g_oRearWheel, 0.022f, 0.022f, eFrame});
        vecTubes.push_back({oBar + Scene_CPoint3(0.21f, 0.0f, 0.0f), oBar + Scene_CPoint3(-0.21f, 0.0f, 0.0f), 0.03f, 0.03f, eDark});
        vecTubes.push_back({Scene_CPoint3(0.0f, -0.33f, 0.93f), Scene_CPoint3(0.0f, -0.12f, 0.93f), 0.12f, 0.05f, eDark});
    }
    return vecTubes;
}

// The time-trial frame: the road frame's tubes with aero bars and a deep seat tube.
std::vector<SLimb> fnTimeTrialFrame(int _iLevel)
{
    std::vector<SLimb> vecTubes = fnRoadFrame(_iLevel + 1);
    vecTubes.front().m_fDeep = 0.08f;
    for (float fSide : {0.06f, -0.06f})
        vecTubes.push_back({Scene_CPoint3(fSide, 0.42f, 0.99f), Scene_CPoint3(fSide, 0.72f, 1.0f), 0.03f, 0.03f, eDark});
    return vecTubes;
}

// The bind-space place of a rigid piece's node: its carrier stands at the origin of the root,
// of the crank, or of the head.
Scene_CNode* fnPiece(Scene_CNode* _poParent, const std::string& _strNode, const std::string& _strShape, const std::vector<SLimb>& _vecBoxes,
                     int _iLevel, const Scene_CPoint3& _roAt = Scene_CPoint3())
{
    auto* poNode = new Scene_CNode();
    poNode->SetName(_strNode);
    poNode->SetTranslate(_roAt);
    SMesh oMesh;
    for (const SLimb& roBox : _vecBoxes)
        oMesh.m_fn_uiAdd(roBox, _iLevel);
    poNode->AttachChild(oMesh.m_fn_poShape(_strShape));
    _poParent->AttachChild(poNode);
    return poNode;
}

// --- Sequences ---

// Thigh and calf angles about x (positive swings the hanging leg forward) putting the ankle at
// _roTarget from the hip _roHip, knee forward.
void fnLegAngles(const Scene_CPoint3& _roHip, const Scene_CPoint3& _roTarget, float* _pfThigh, float* _pfCalf)
{
    const float fY = _roTarget.y - _roHip.y;
    const float fZ = _roTarget.z - _roHip.z;
    const float fReach = std::clamp(std::sqrt(fY * fY + fZ * fZ), std::fabs(g_fThigh - g_fCalf) + 1e-3f, g_fThigh + g_fCalf - 1e-3f);
    const float fDirection = std::atan2(fY, -fZ);
    const float fBend = std::acos(std::clamp((g_fThigh * g_fThigh + fReach * fReach - g_fCalf * g_fCalf) / (2.0f * g_fThigh * fReach), -1.0f, 1.0f));
    *_pfThigh = fDirection + fBend;
    const float fKneeY = g_fThigh * std::sin(*_pfThigh);
    const float fKneeZ = -g_fThigh * std::cos(*_pfThigh);
    const float fCalfWorld = std::atan2(fY - fKneeY, -(fZ - fKneeZ));
    *_pfCalf = fCalfWorld - *_pfThigh;
}

struct SPose
{
    float m_fCrank = 0.0f;          // radians, left pedal down at 0, forward at pi / 2
    Scene_CPoint3 m_oPelvisShift;   // from the seated place
    float m_fPelvisRoll = 0.0f;     // about y, positive dips his right side
    float m_fSpinePitch = 0.0f;     // about x, negative bends forward
    float m_fHeadYaw = 0.0f;        // about z
    float m_fUpperArm = 0.0f;       // about x
    float m_fForearm = 0.0f;
    float m_fArmSpread = 0.0f;      // about y, away from the body
};

using Tracks = std::map<std::string, Scene_TPointer<Scene_CKeyframeData>>;

void fnAddPose(Tracks& _roTracks, float _fTime, const SPose& _roPose)
{
    const auto p = fnBindPlaces();
    const Scene_CPoint3 oX(1.0f, 0.0f, 0.0f);
    const Scene_CPoint3 oY(0.0f, 1.0f, 0.0f);
    const Scene_CPoint3 oZ(0.0f, 0.0f, 1.0f);
    const auto fnRotate = [&](const std::string& _strName, const Scene_CQuaternion& _roRotation) {
        Scene_TPointer<Scene_CKeyframeData>& rspKeys = _roTracks[_strName];
        if (!rspKeys)
            rspKeys = new Scene_CKeyframeData();
        rspKeys->m_vecRotate.push_back({_fTime, _roRotation});
    };
    const auto fnAbout = [](float _fAngle, const Scene_CPoint3& _roAxis) { return Scene_CQuaternion::s_fn_oFromAngleAxis(_fAngle, _roAxis); };
    Scene_TPointer<Scene_CKeyframeData>& rspPelvis = _roTracks[g_aoBones[ePelvis].m_szName];
    if (!rspPelvis)
        rspPelvis = new Scene_CKeyframeData();
    rspPelvis->m_vecTranslate.push_back({_fTime, g_aoBones[ePelvis].m_oAt + _roPose.m_oPelvisShift});
    fnRotate(g_aoBones[ePelvis].m_szName, fnAbout(_roPose.m_fPelvisRoll, oY));
    fnRotate(g_aoBones[eSpine].m_szName, fnAbout(_roPose.m_fSpinePitch, oX));
    fnRotate(g_aoBones[eNeck].m_szName, fnAbout(-_roPose.m_fSpinePitch * 0.5f, oX));
    fnRotate(g_aoBones[eHead].m_szName, fnAbout(_roPose.m_fHeadYaw, oZ));
    for (int iSide = 0; iSide < 2; ++iSide)
    {
        // His left side (first) at -x.
        const float fSign = iSide == 0 ? -1.0f : 1.0f;
        Scene_CQuaternion oUpper = fnAbout(_roPose.m_fUpperArm, oX);
        if (_roPose.m_fArmSpread != 0.0f)
        {
            // Spread first about y, then raise about x.
            const Scene_CMatrix3 oRotation = oUpper.ToRotation() * fnAbout(fSign * -_roPose.m_fArmSpread, oY).ToRotation();
            oUpper = Scene_CQuaternion::s_fn_oFromRotation(oRotation);
        }
        fnRotate(g_aoBones[iSide == 0 ? eLUpper : eRUpper].m_szName, oUpper);
        fnRotate(g_aoBones[iSide == 0 ? eLFore : eRFore].m_szName, fnAbout(_roPose.m_fForearm, oX));
        fnRotate(g_aoBones[iSide == 0 ? eLHand : eRHand].m_szName, Scene_CQuaternion());
        // The pedal of this side, and the leg reaching it.
        const float fCrank = _roPose.m_fCrank + (iSide == 0 ? 0.0f : g_fPi);
        const Scene_CPoint3 oPedal(fSign * g_fPedalAcross, g_oAxle.y + g_fCrank * std::sin(fCrank), g_oAxle.z - g_fCrank * std::cos(fCrank));
        const Scene_CPoint3 oHip = p[static_cast<std::size_t>(iSide == 0 ? eLThigh : eRThigh)] + _roPose.m_oPelvisShift;
        float fThigh = 0.0f;
        float fCalf = 0.0f;
        fnLegAngles(oHip, oPedal + Scene_CPoint3(0.0f, -0.03f, 0.07f), &fThigh, &fCalf);
        fnRotate(g_aoBones[iSide == 0 ? eLThigh : eRThigh].m_szName, fnAbout(fThigh, oX));
        fnRotate(g_aoBones[iSide == 0 ? eLCalf : eRCalf].m_szName, fnAbout(fCalf, oX));
        fnRotate(g_aoBones[iSide == 0 ? eLFoot : eRFoot].m_szName, fnAbout(-fThigh - fCalf, oX));
    }
    // The crank turns; the pedals stay level.
    fnRotate("Pedalier", fnAbout(_roPose.m_fCrank, oX));
    fnRotate("Pedale_G", fnAbout(-_roPose.m_fCrank, oX));
    fnRotate("Pedale_D", fnAbout(-_roPose.m_fCrank, oX));
}

constexpr int g_iKeysPerLoop = 16;
// The body's levels by the camera's distance (m) to his middle: each level drawn up to its
// distance, the coarsest as far as one sees.
constexpr float g_afLevelDistances[] = {10.0f, 20.0f, 40.0f, 80.0f, 100000.0f};
const Scene_CPoint3 g_oBodyMiddle{0.0f, 0.0f, 1.0f};

// The poses of a motion over its loop.
Scene_CControllerSequence* fnBuildSequence(const Vzrider_SCode& _roCode)
{
    const float fRate = _roCode.m_fRate > 0.0f ? _roCode.m_fRate : 1.0f;
    static const char* const s_aszNames[] = {"Pedal", "Freewheel", "Sprint", "Arms"};
    float fLength = 1.0f / fRate;
    if (_roCode.m_eMotion == Vzrider_EMotion::Freewheel || _roCode.m_eMotion == Vzrider_EMotion::Arms)
        fLength = 2.0f / fRate;
    Tracks mapTracks;
    for (int k = 0; k <= g_iKeysPerLoop; ++k)
    {
        const float fPhase = static_cast<float>(k) / static_cast<float>(g_iKeysPerLoop);
        const float fWave = std::sin(2.0f * g_fPi * fPhase);
        SPose oPose;
        switch (_roCode.m_eMotion)
        {
        case Vzrider_EMotion::Pedal:
            oPose.m_fCrank = 2.0f * g_fPi * fPhase;
            oPose.m_fPelvisRoll = -0.03f * fWave;
            break;
        case Vzrider_EMotion::Freewheel:
            oPose.m_fCrank = 0.5f * g_fPi;
            oPose.m_fSpinePitch = -0.12f;
            oPose.m_fHeadYaw = 0.15f * fWave;
            break;
        case Vzrider_EMotion::Sprint:
            oPose.m_fCrank = 2.0f * g_fPi * fPhase;
            oPose.m_oPelvisShift = Scene_CPoint3(0.0f, 0.02f, 0.12f);
            oPose.m_fPelvisRoll = -0.12f * std::sin(2.0f * g_fPi * fPhase + 0.5f * g_fPi);
            oPose.m_fSpinePitch = -0.2f;
            oPose.m_fUpperArm = 0.15f;
            break;
        case Vzrider_EMotion::Arms:
            oPose.m_fCrank = 0.5f * g_fPi;
            oPose.m_fSpinePitch = 0.6f;
            oPose.m_fUpperArm = 2.0f + 0.15f * fWave;
            oPose.m_fForearm = -0.44f;
            oPose.m_fArmSpread = 0.35f;
            break;
        }
        fnAddPose(mapTracks, fPhase * fLength, oPose);
    }
    auto* poSequence = new Scene_CControllerSequence();
    poSequence->SetId(static_cast<std::uint32_t>(_roCode.m_iCode));
    poSequence->SetName(std::string(s_aszNames[static_cast<int>(_roCode.m_eMotion)]) + std::to_string(_roCode.m_iCode));
    poSequence->SetLength(fLength);
    poSequence->SetCycle(Scene_eCycleLoop);
    for (auto& [strName, spKeys] : mapTracks)
        poSequence->AddTrack(strName, spKeys.get());
    return poSequence;
}

// The rider's model tree (README.md lists its nodes).
Scene_CNode* fnBuildModel()
{
    auto* poRoot = new Scene_CNode();
    poRoot->SetName("cycliste2");
    std::vector<Scene_CObject*> vecBones;
    for (int i = 0; i < g_iNumBones; ++i)
    {
        auto* poBone = new Scene_CNode();
        poBone->SetName(g_aoBones[i].m_szName);
        poBone->SetTranslate(g_aoBones[i].m_oAt);
        (g_aoBones[i].m_iParent < 0 ? poRoot : vecBones[static_cast<std::size_t>(g_aoBones[i].m_iParent)]->AsNode())->AttachChild(poBone);
        vecBones.push_back(poBone);
    }
    const auto aoPlaces = fnBindPlaces();

    // The body's five levels, each vertex wholly on its part's bone; one drawn at a time, the
    // finer the nearer.
    auto* poLods = new Scene_CLODNode();
    poLods->SetName("LODGroup01");
    poLods->SetCenter(g_oBodyMiddle);
    for (int i = 0; i < static_cast<int>(std::size(g_afLevelDistances)); ++i)
        poLods->SetRange(i, i == 0 ? 0.0f : g_afLevelDistances[i - 1], g_afLevelDistances[i]);
    poRoot->AttachChild(poLods);
    const std::vector<SPart> vecParts = fnBodyParts();
    for (int iLevel = 1; iLevel <= 5; ++iLevel)
    {
        SMesh oMesh;
        std::vector<Scene_CSkinData::SBone> vecSkin(static_cast<std::size_t>(g_iNumBones));
        for (int i = 0; i < g_iNumBones; ++i)
            vecSkin[static_cast<std::size_t>(i)].m_oSkinToBone.m_oTranslate = -aoPlaces[static_cast<std::size_t>(i)];
        for (const SPart& roPart : vecParts)
        {
            if (iLevel < roPart.m_iFirstLevel || iLevel > roPart.m_iLastLevel)
                continue;
            const std::uint16_t uiFirst = oMesh.m_fn_uiAdd(roPart.m_oLimb, iLevel);
            for (auto v = uiFirst; v < oMesh.m_vecPositions.size(); ++v)
                vecSkin[static_cast<std::size_t>(roPart.m_iBone)].m_vecWeights.push_back({v, 1.0f});
        }
        Scene_CTriShape* poShape = oMesh.m_fn_poShape("cycliste_LOD" + std::to_string(iLevel));
        poShape->SetSkinInstance(new Scene_CSkinInstance(new Scene_CSkinData(Scene_CTransform(), std::move(vecSkin)), poRoot, vecBones));
        poLods->AttachChild(poShape);
    }

    // The bicycles and the rigid pieces, each under its carrier.
    fnPiece(poRoot, "cadre_LOD_1", "Editable Poly", fnRoadFrame(1), 1);
    fnPiece(poRoot, "cadre_LOD_2", "Editable Mesh", fnRoadFrame(2), 2);
    fnPiece(poRoot, "cadre_LOD_3", "Editable Mesh", fnRoadFrame(3), 3);
    auto* poTimeTrial = new Scene_CNode();
    poTimeTrial->SetName("Dummy_Velo");
    poRoot->AttachChild(poTimeTrial);
    for (int iLevel = 1; iLevel <= 2; ++iLevel)
    {
        SMesh oMesh;
        for (const SLimb& roBox : fnTimeTrialFrame(iLevel))
            oMesh.m_fn_uiAdd(roBox, iLevel + 1);
        poTimeTrial->AttachChild(oMesh.m_fn_poShape("cadreCLM_LOD" + std::to_string(iLevel)));
    }
    // The crank and its pedals.
    // The crank: the chainring on the right (a round plate at the finest level), the arms
    // and their pedals.
    Scene_CNode* poCrank = fnPiece(poRoot, "Pedalier", "Editable Poly",
                                   {{{0.055f, 0.0f, 0.0f}, {0.07f, 0.0f, 0.0f}, 0.2f, 0.2f, eMetal, EForm::Tube, 1.0f, 12},
                                    {{-0.08f, 0.0f, 0.02f}, {-0.08f, 0.0f, -g_fCrank}, 0.02f, 0.03f, eMetal},
                                    {{0.08f, 0.0f, -0.02f}, {0.08f, 0.0f, g_fCrank}, 0.02f, 0.03f, eMetal}},
                                   1, g_oAxle);
    const SLimb oPedal{{0.0f, -0.04f, 0.0f}, {0.0f, 0.05f, 0.0f}, 0.09f, 0.02f, eDark};
    fnPiece(poCrank, "Pedale_G", "Editable Poly", {oPedal}, 1, {-g_fPedalAcross, 0.0f, -g_fCrank});
    fnPiece(poCrank, "Pedale_D", "Editable Poly", {oPedal}, 1, {g_fPedalAcross, 0.0f, g_fCrank});
    // The helmets ride on the head: a shell rounded over it, its vents a dark ridge; the time
    // trial's drawn out into a tail.
    Scene_CNode* poHead = vecBones[eHead]->AsNode();
    const SLimb oShell{{0.0f, -0.15f, 0.08f}, {0.0f, 0.15f, 0.09f}, 0.22f, 0.19f, eHelmet, EForm::Egg, 0.85f, 10};
    fnPiece(poHead, "Casque_LOD1", "Editable Poly", {oShell, {{0.0f, -0.1f, 0.165f}, {0.0f, 0.08f, 0.17f}, 0.07f, 0.02f, eDark}}, 1);
    fnPiece(poHead, "Casque_LOD2", "Editable Mesh", {oShell}, 2);
    const SLimb oAero{{0.0f, 0.15f, 0.1f}, {0.0f, -0.3f, 0.06f}, 0.2f, 0.13f, eHelmet, EForm::Egg, 0.45f, 10};
    fnPiece(poHead, "casqueCLM_LOD1", "Editable Poly", {oAero, {{0.0f, 0.1f, 0.0f}, {0.0f, 0.16f, 0.05f}, 0.18f, 0.02f, eDark}}, 1);
    fnPiece(poHead, "casqueCLM_LOD2", "Editable Mesh", {oAero}, 2);
    // The bottle on the down tube.
    const SLimb oBottle{{0.0f, -0.04f, -0.08f}, {0.0f, 0.03f, 0.1f}, 0.07f, 0.07f, eBottle, EForm::Tube, 1.0f, 8};
    auto* poBottle = new Scene_CNode();
    poBottle->SetName("BidonDummy01");
    poBottle->SetTranslate({0.0f, 0.15f, 0.5f});
    poRoot->AttachChild(poBottle);
    SMesh oBottleMesh;
    oBottleMesh.m_fn_uiAdd(oBottle, 1);
    poBottle->AttachChild(oBottleMesh.m_fn_poShape("Bidon_LOD1"));
    fnPiece(poRoot, "Bidon_LOD2", "Editable Mesh", {oBottle}, 2, {0.0f, 0.15f, 0.5f});
    // Where the wheels turn.
    for (const auto& [szName, oAt] : {std::pair{"RourAvDummy", g_oFrontWheel}, std::pair{"RoueArDummy", g_oRearWheel}})
    {
        auto* poDummy = new Scene_CNode();
        poDummy->SetName(szName);
        poDummy->SetTranslate(oAt);
        poRoot->AttachChild(poDummy);
    }
    return poRoot;
}

bool fnMotionOfWord(std::string_view _oWord, Vzrider_EMotion* _peMotion)
{
    static const std::pair<const char*, Vzrider_EMotion> s_aoMotions[] = {
        {"pedal", Vzrider_EMotion::Pedal}, {"freewheel", Vzrider_EMotion::Freewheel}, {"sprint", Vzrider_EMotion::Sprint}, {"arms", Vzrider_EMotion::Arms}};
    for (const auto& [szWord, eMotion] : s_aoMotions)
        if (_oWord == szWord)
        {
            *_peMotion = eMotion;
            return true;
        }
    return false;
}

} // namespace

bool Vzrider_fnParseDescription(const std::string& _strText, const std::string& _strFile, Vzrider_SDescription* _poDescription,
                                std::string* _pstrError)
{
    int iLine = 0;
    for (std::string_view oLine : Vzart_fnSplitLines(_strText))
    {
        ++iLine;
        const std::vector<std::string_view> vecWords = Vzart_fnSplitWords(oLine);
        if (vecWords.empty() || vecWords[0].front() == '#')
            continue;
        const auto fnFail = [&](const std::string& _strWhat) {
            *_pstrError = _strFile + ":" + std::to_string(iLine) + ": " + _strWhat;
            return false;
        };
        if (vecWords[0] == "rider" && vecWords.size() == 2)
            _poDescription->m_strRider = std::string(vecWords[1]);
        else if (vecWords[0] == "wheel" && vecWords.size() == 2)
            _poDescription->m_strWheel = std::string(vecWords[1]);
        else if (vecWords[0] == "hostess" && vecWords.size() == 3)
        {
            _poDescription->m_strHostess = std::string(vecWords[1]);
            if (!Vzart_fnParseInt(vecWords[2], &_poDescription->m_iHostessSeed))
                return fnFail("bad hostess seed");
        }
        else if (vecWords[0] == "code" && vecWords.size() == 4)
        {
            Vzrider_SCode oCode;
            int iPerMille = 0;
            if (!Vzart_fnParseInt(vecWords[1], &oCode.m_iCode) || oCode.m_iCode < 0 || oCode.m_iCode > 255)
                return fnFail("code out of 0..255");
            if (!fnMotionOfWord(vecWords[2], &oCode.m_eMotion))
                return fnFail("unknown motion " + std::string(vecWords[2]));
            if (!Vzart_fnParseInt(vecWords[3], &iPerMille) || iPerMille < 100 || iPerMille > 5000)
                return fnFail("rate out of 100..5000 per mille");
            oCode.m_fRate = static_cast<float>(iPerMille) / 1000.0f;
            for (const Vzrider_SCode& roOther : _poDescription->m_vecCodes)
                if (roOther.m_iCode == oCode.m_iCode)
                    return fnFail("code " + std::to_string(oCode.m_iCode) + " twice");
            _poDescription->m_vecCodes.push_back(oCode);
        }
        else
            return fnFail("expected: rider <file>, wheel <file>, hostess <file> <seed> or code <id> <motion> <rate per mille>");
    }
    if (_poDescription->m_strRider.empty() || _poDescription->m_vecCodes.empty())
    {
        *_pstrError = _strFile + ": no rider or no code";
        return false;
    }
    return true;
}

Scene_CActorManager* Vzrider_fnBuildRider(const Vzrider_SDescription& _roDescription)
{
    std::vector<Scene_TPointer<Scene_CControllerSequence>> vecSequences;
    for (const Vzrider_SCode& roCode : _roDescription.m_vecCodes)
        vecSequences.emplace_back(fnBuildSequence(roCode));
    return Scene_CActorManager::Create(fnBuildModel(), std::move(vecSequences));
}

Scene_CObject* Vzrider_fnBuildWheel()
{
    // A flat disc in the plane of the wheel (x across it), a fan of g_iWheelSegments triangles
    // round the hub on each side; the wheel's picture covers it, its spokes or disc drawn in a
    // circle touching the picture's edges, and what lies between the spokes is cut by alpha.
    auto* poRoot = new Scene_CNode();
    poRoot->SetName("roue2");
    std::vector<Scene_CPoint3> vecPositions;
    std::vector<Scene_CPoint3> vecNormals;
    std::vector<Scene_CTexCoord> vecUVs;
    std::vector<std::array<std::uint16_t, 3>> vecTriangles;
    for (const float fSide : {1.0f, -1.0f})
    {
        const auto uiHub = static_cast<std::uint16_t>(vecPositions.size());
        vecPositions.emplace_back(0.0f, 0.0f, 0.0f);
        vecNormals.emplace_back(fSide, 0.0f, 0.0f);
        vecUVs.push_back({0.5f, 0.5f});
        for (int i = 0; i < VZRIDER_WHEEL_SEGMENTS; ++i)
        {
            const float fAngle = 2.0f * g_fPi * static_cast<float>(i) / VZRIDER_WHEEL_SEGMENTS;
            vecPositions.emplace_back(0.0f, VZRIDER_WHEEL_RADIUS * std::cos(fAngle), VZRIDER_WHEEL_RADIUS * std::sin(fAngle));
            vecNormals.emplace_back(fSide, 0.0f, 0.0f);
            vecUVs.push_back({0.5f + 0.5f * std::cos(fAngle), 0.5f - 0.5f * std::sin(fAngle)});
        }
        for (int i = 0; i < VZRIDER_WHEEL_SEGMENTS; ++i)
        {
            const auto uiA = static_cast<std::uint16_t>(uiHub + 1 + i);
            const auto uiB = static_cast<std::uint16_t>(uiHub + 1 + (i + 1) % VZRIDER_WHEEL_SEGMENTS);
            // Counter-clockwise seen from the side the face looks to.
            if (fSide > 0.0f)
                vecTriangles.push_back({uiHub, uiA, uiB});
            else
                vecTriangles.push_back({uiHub, uiB, uiA});
        }
    }
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices(std::move(vecPositions), std::move(vecNormals), {}, {std::move(vecUVs)});
    poData->SetTriangles(std::move(vecTriangles));
    auto* poShape = new Scene_CTriShape(poData);
    poShape->SetName("Roue_av_LOD3");
    poRoot->AttachChild(poShape);
    return poRoot;
}

bool Vzrider_fnWrite(const Vzrider_SDescription& _roDescription, const std::string& _strRun, std::string* _pstrError)
{
    // The model is saved as built, before an actor puts its controller on the root.
    const Scene_TPointer<Scene_CNode> spModel = fnBuildModel();
    const std::filesystem::path oActor = std::filesystem::path(_strRun) / _roDescription.m_strRider;
    const std::string strTitle = oActor.stem().string();
    std::error_code oError;
    std::filesystem::create_directories(oActor.parent_path(), oError);
    if (!Vzscn_fnSaveScene(spModel.get(), (oActor.parent_path() / (strTitle + ".nif")).string(), _pstrError))
        return false;
    std::vector<Vzcrowd_SActorSequence> vecFiles;
    for (const Vzrider_SCode& roCode : _roDescription.m_vecCodes)
        vecFiles.push_back({strTitle + "_" + std::to_string(roCode.m_iCode) + ".kf", fnBuildSequence(roCode)});
    if (!Vzcrowd_fnWriteActor(oActor.parent_path().string(), strTitle, "0.2", vecFiles, _pstrError))
        return false;
    if (!_roDescription.m_strWheel.empty())
    {
        Scene_TPointer<Scene_CObject> spWheel = Vzrider_fnBuildWheel();
        if (!Vzscn_fnSaveScene(spWheel.get(), (std::filesystem::path(_strRun) / _roDescription.m_strWheel).string(), _pstrError))
            return false;
    }
    if (!_roDescription.m_strHostess.empty())
    {
        // The hostess: a standing figure of the crowd's kind, her sequence 0 looking around.
        const std::filesystem::path oHostess = std::filesystem::path(_strRun) / _roDescription.m_strHostess;
        Vzcrowd_SSet oSet;
        oSet.m_strFolder = oHostess.parent_path().filename().string();
        oSet.m_strTitle = oHostess.stem().string();
        oSet.m_eRole = Vzcrowd_ERole::Static;
        oSet.m_fHeight = 1.72f;
        oSet.m_uiSeed = static_cast<std::uint32_t>(_roDescription.m_iHostessSeed);
        oSet.m_vecShirts = {0xF2D21B};
        if (!Vzcrowd_fnWriteSet(oSet, oHostess.parent_path().parent_path().string(), _pstrError))
            return false;
    }
    return true;
}
