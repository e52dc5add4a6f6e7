// The height-profile scene and the track builders over a scene's spline.
#include "mesh/Profile.h"

#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Element.h"
#include "mesh/Light.h"
#include "mesh/Material.h"
#include "mesh/Mesh.h"
#include "mesh/Module.h"
#include "mesh/Scene.h"
#include "mesh/Spline.h"
#include "mesh/Texture.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/Basic3D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// The most wedges faces of 16-bit indices address.
constexpr int g_iMaxWedges = 65536;

// How the profile is drawn: heights exaggerated five times, in a square 3000 units high whose
// foot lies 200 below the lowest point, which is taken as 0 unless it leaves the band below.
constexpr float g_fExaggeration = 5.0f;
// Build maps a height to (height - minimum + 200) / 3000, so with the minimum at 0 a height of
// -200 lands on 0 and one of 2800 on 1.
constexpr float g_fProfileHeight = 3000.0f;
constexpr float g_fProfileFoot = 200.0f;
// Larger than real heights, so the first sample replaces it. With two samples Build's search takes
// none and this value stays, but then h is 1 and no step is drawn with it.
constexpr float g_fNoMinimum = 1e13f;
// The band is the range that a minimum of 0 still draws inside the unit square: -200 gives 0 and
// 2800 gives 1. It has to change together with the height and the foot above.
constexpr float g_fMinimumBandLow = -200.0f;
constexpr float g_fMinimumBandHigh = 2800.0f;
// The texture columns of the profile: plain road and cobbles.
constexpr float g_fPlainColumn = 0.25f;
constexpr float g_fPavedColumn = 0.75f;

// The material every builder makes: blend 1, one stage drawing texture _iTexture with stage
// blend 4, arguments 1 and 3, no environment mapping and no wrapping.
constexpr int g_iOpaqueBlend = 1;
constexpr int g_iStageModulate = 4;
// Shared by the strip builders, which pass texture 0, and by BuildMaterialSet, which passes the
// material's own index. The stage count is set before GetStage(0), whose result is used directly.
void fnMakeTrackMaterial(Msh_Material& _roMaterial, int _iTexture)
{
    _roMaterial.SetBlend(g_iOpaqueBlend);
    _roMaterial.SetNumStages(1);
    Msh_CMaterialStage* poStage = _roMaterial.GetStage(0);
    poStage->SetTexture(_iTexture);
    poStage->SetBlend(g_iStageModulate);
    poStage->SetArguments(1, 3);
    poStage->SetCube(0);
    poStage->SetWrap(0, 0);
}

// The track's materials and their textures, in index order.
struct STrackMaterial
{
    const char* m_szMaterial;
    const char* m_szTexture;
    const char* m_szFile;
};
// The position in this table is both the material's and the texture's index, since
// BuildMaterialSet gives material k texture k. Reordering the entries changes what BuildTrack's
// material number selects and has to be matched in the two marker indices below.
constexpr std::array<STrackMaterial, 5> g_aoTrackMaterials = {{
    {"Piste herbe", "piste", "./../../../Gui/Texture/herbe_01.tga"},
    {"Piste sable", "piste", "./../../../Gui/Texture/sable_01.tga"},
    {"Piste cendr\xE9", "piste", "./../../../Gui/Texture/macheferre_01.tga"},
    {"depart", "depart", "./../../../Gui/texture/depart.tga"},
    {"arrivee", "arrivee", "./../../../Gui/texture/arrivee.tga"},
}};
// The materials of the start and finish markers.
constexpr int g_iStartMaterial = 3;
constexpr int g_iFinishMaterial = 4;

// The track ribbon: its centre is raised by this share of the road's width; its box is this
// high; the markers stand this high.
constexpr float g_fCrownShare = 0.18f;
// BuildTrack writes this as the top of the box and 0 as its bottom, whatever heights the samples
// have.
constexpr float g_fTrackBoxHeight = 200.0f;
// Used as the y of the marker matrices as it is, not added to the height of the road.
constexpr float g_fMarkerHeight = 10.0f;
// The ribbon seen from above is this share of the course's extent wide; the extremes start
// from these.
constexpr float g_fTopRibbonShare = 0.03f;
// Minima start at +100000 and maxima at -100000, so the first point within those limits replaces
// them all. Coordinates have to stay inside the limits for the extremes to be right.
constexpr float g_fExtremeStart = 100000.0f;

// Writes 16 floats row by row, so row 3, the position, ends up in elements 12 to 14.
void fnCopyMatrix(const Basic_CMatrix& _roMatrix, float* _afFrame)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            _afFrame[r * 4 + c] = _roMatrix.m[r][c];
}

// Module 0 of the first level of detail of animation 0 of the scene, null when it has none.
Msh_CModule* fnFirstModule(const Msh_Scene& _roScene)
{
    if (_roScene.GetNumAnimations() == 0)
        return nullptr;
    const Msh_CAnimation* poAnimation = _roScene.GetAnimation(0);
    const Msh_CAnimationLod* poLod = poAnimation != nullptr ? poAnimation->GetLod(0) : nullptr;
    // The module count is asked before GetModule(0), so an empty level gives null as a missing one
    // does.
    return poLod != nullptr && poLod->GetNumModules() > 0 ? poLod->GetModule(0) : nullptr;
}

// The x and z extremes of points.
struct SExtent
{
    // The extent starts inside out. Until a point is added, maximum minus minimum is negative, so
    // add points before using the differences.
    float m_fMinX = g_fExtremeStart;
    float m_fMinZ = g_fExtremeStart;
    float m_fMaxX = -g_fExtremeStart;
    float m_fMaxZ = -g_fExtremeStart;
    void m_fn_vAdd(const Basic_CVector& _roPoint)
    {
        m_fMinX = std::min(m_fMinX, _roPoint.x);
        m_fMinZ = std::min(m_fMinZ, _roPoint.z);
        m_fMaxX = std::max(m_fMaxX, _roPoint.x);
        m_fMaxZ = std::max(m_fMaxZ, _roPoint.z);
    }
};

} // namespace

// The block is kept and handed to every scene made here, including the two temporary marker scenes
// of AddStartFinish.
Msh_Profile::Msh_Profile(Mem_CBlock* _poMemoryBlock) : m_poMemoryBlock(_poMemoryBlock) {}

// Defaulted here, where Scene.h is included and the scene that the smart pointer deletes is a
// complete type.
Msh_Profile::~Msh_Profile() = default;

// Goes on after a failed test, so a bad vertex count and a missing spline are both reported in one
// call. The limit depends on the wedges per sample: 65536 / 2 = 32768 samples for a strip, 65536 /
// 3 = 21845 for the three-wedge track.
bool Msh_Profile::m_fn_bCheck(int _iMaxVertices) const
{
    bool bSound = true;
    if (m_iNumVertices <= 1)
    {
        VZ_REPORT("m_iNumVertices>1", "number of vertices to low");
        bSound = false;
    }
    else if (m_iNumVertices > _iMaxVertices)
    {
        VZ_REPORT("m_iNumVertices<=iMaxVertices",
                  Basic_fnFormat("%d vertices: more wedges than 16-bit faces address", m_iNumVertices));
        bSound = false;
    }
    if (m_poSpline == nullptr)
    {
        VZ_REPORT("m_poSpline!=NULL", "no spline");
        bSound = false;
    }
    return bSound;
}

// Sets up what Build and BuildTopRibbon share: a new scene with one material, one texture and one
// mesh whose faces are complete. The caller still has to supply the texture file, the wedges and
// the bounding box through m_poMesh and m_poElement. When the check fails, the scene built earlier
// is left as it was.
bool Msh_Profile::m_fn_bPrepareStrip()
{
    if (!m_fn_bCheck(g_iMaxWedges / 2))
        return false;
    const int n = m_iNumVertices;
    // This destroys the previous scene, so pointers taken from it end here; m_poMesh and
    // m_poElement are set again below.
    m_poScene = std::make_unique<Msh_Scene>(m_poMemoryBlock);
    m_poScene->SetNumMaterials(1);
    m_poScene->SetNumTextures(1);
    m_poScene->SetNumMeshes(1);
    fnMakeTrackMaterial(*m_poScene->GetMaterial(0), 0);

    m_poMesh = m_poScene->GetMesh(0);
    m_poMesh->SetNumElements(1);
    m_poMesh->SetName(MSH_PROFILE_NAME);
    const float afOrigin[3] = {0.0f, 0.0f, 0.0f};
    m_poMesh->SetPosition(afOrigin);
    m_poMesh->SetNumLights(0);
    m_poElement = m_poMesh->GetElement(0);
    m_poElement->SetMaterial(0);
    m_poElement->SetWedgeFormat(MSH_WEDGE_DEFAULT_FORMAT);
    // Two wedges per sample and two triangles per gap between samples: 4 samples give 8 wedges and
    // 6 faces.
    m_poElement->SetNumWedges(2 * n);
    m_poElement->SetNumFaces(2 * n - 2);
    // A strip over the wedge pairs, 2k on top and 2k + 1 at the foot.
    for (int i = 0; i <= n - 2; ++i)
    {
        // For i = 1 the faces are (2, 4, 3) and (3, 4, 5). They run along their shared edge in
        // opposite directions, which gives both the same winding. The highest index is 2n - 1, at
        // most 65535 under the limit checked above, so the casts lose nothing.
        const auto iTop = static_cast<std::uint16_t>(2 * i);
        std::uint16_t* puiFace = m_poElement->GetFace(2 * i);
        puiFace[0] = iTop;
        puiFace[1] = static_cast<std::uint16_t>(iTop + 2);
        puiFace[2] = static_cast<std::uint16_t>(iTop + 1);
        puiFace = m_poElement->GetFace(2 * i + 1);
        puiFace[0] = static_cast<std::uint16_t>(iTop + 1);
        puiFace[1] = static_cast<std::uint16_t>(iTop + 2);
        puiFace[2] = static_cast<std::uint16_t>(iTop + 3);
    }
    return true;
}

// Stretches the difference from the height at the start, not the height itself, so the start stays
// where it is. With a start at 100, a point at 140 becomes 100 + 5 * 40 = 300.
float Msh_Profile::m_fn_fExaggeratedHeight(float _fT) const
{
    const float fStart = m_poSpline->m_fn_fGetHeight(0.0f);
    return fStart + g_fExaggeration * (m_poSpline->m_fn_fGetHeight(_fT) - fStart);
}

// Draws the heights into a unit square: x is the fraction of the course, y the scaled height, z
// stays flat. Requires the spline and the vertex count to be set; if they fail the check, nothing
// is changed. The result stays in m_poScene for Save or SaveAndRelease.
void Msh_Profile::Build()
{
    if (!m_fn_bPrepareStrip())
        return;
    const int n = m_iNumVertices;
    m_poScene->GetTexture(0)->SetNumFiles(1);
    m_poScene->GetTexture(0)->SetFile(MSH_PROFILE_TEXTURE, 0);

    const Msh_CSplineLayer* poPaved = m_poSpline->m_fn_poFindLayer(MSH_PAVED_LAYER);
    const float fLength = m_poSpline->m_fn_fGetLength();

    // The lowest point but the last two samples; a course within the band keeps its foot at 0.
    float fMinimum = g_fNoMinimum;
    for (int i = 0; i <= n - 3; ++i)
        fMinimum = std::min(fMinimum, m_fn_fExaggeratedHeight(static_cast<float>(i) / static_cast<float>(n - 1)));
    // Inside the band heights keep their absolute level, so profiles of different courses compare.
    // Outside it the lowest sample is moved to 200 / 3000, about 0.067: with a minimum of -700,
    // the height -700 is drawn there.
    if (fMinimum >= g_fMinimumBandLow && fMinimum <= g_fMinimumBandHigh)
        fMinimum = 0.0f;

    // A step uses four wedges and the strip has 2n of them, hence half as many steps as samples.
    const int h = n / 2;
    // Converts a zone's start and end, in the unit of the spline's length, to step numbers and
    // tests them with both ends included. With h = 50 and a length of 10000, a zone from 2000 to
    // 3000 covers steps 10 to 15. Without a paved layer no step is paved.
    const auto fnPaved = [&](int _iStep) {
        if (poPaved == nullptr)
            return false;
        for (int z = 0; z < poPaved->GetNumZones(); ++z)
        {
            const Msh_CSplineLayerZone* poZone = poPaved->GetZone(z);
            const int iStart = Msh_fnTruncate(static_cast<float>(h) * poZone->GetStart() / fLength, 0, h - 1);
            const int iEnd = Msh_fnTruncate(static_cast<float>(h) * poZone->GetEnd() / fLength, 0, h - 1);
            if (iStart <= _iStep && _iStep <= iEnd)
                return true;
        }
        return false;
    };
    // Each step writes a top and a foot wedge at j / h and at (j + 2) / h.
    for (int j = 0; j <= h - 3; ++j)
    {
        Msh_CWedge oWedge;
        // Chosen once per step, so its four wedges share one column and the texture does not blend
        // from plain to paved within the step.
        const float fU = fnPaved(j) ? g_fPavedColumn : g_fPlainColumn;
        for (int iPair = 0; iPair < 2; ++iPair)
        {
            // The second pair lies two steps ahead, so neighbouring steps overlap. The loop ends
            // at h - 3 to keep that look-ahead at (h - 1) / h, below 1.
            const float fX = static_cast<float>(j + 2 * iPair) / static_cast<float>(h);
            // With a minimum of 0, an exaggerated height of 1300 gives (1300 + 200) / 3000 = 0.5.
            const float fY = (m_fn_fExaggeratedHeight(fX) - fMinimum + g_fProfileFoot) / g_fProfileHeight;
            for (int iFoot = 0; iFoot < 2; ++iFoot)
            {
                oWedge.m_afPosition[0] = fX;
                oWedge.m_afPosition[1] = iFoot == 0 ? fY : 0.0f;
                oWedge.m_afUV[0] = fU;
                // v equals the drawn height, so a low course shows the lower part of the texture
                // instead of squeezing all of it.
                oWedge.m_afUV[1] = oWedge.m_afPosition[1];
                // Written as a negated range test so that a NaN, which fails every comparison, is
                // reported too.
                if (!(oWedge.m_afPosition[0] >= 0.0f && oWedge.m_afPosition[0] <= 1.0f &&
                      oWedge.m_afPosition[1] >= 0.0f && oWedge.m_afPosition[1] <= 1.0f))
                    VZ_REPORT("oWedge.x>=0.0f&&oWedge.x<=1.0f&&oWedge.y>=0.0f&&oWedge.y<=1.0f", "error");
                if (!(oWedge.m_afUV[0] >= 0.0f && oWedge.m_afUV[0] <= 1.0f && oWedge.m_afUV[1] >= 0.0f &&
                      oWedge.m_afUV[1] <= 1.0f))
                    VZ_REPORT("oWedge.u>=0.0f&&oWedge.u<=1.0f&&oWedge.v>=0.0f&&oWedge.v<=1.0f", "error");
                // Top wedges get even indices and foot wedges odd ones, as the strip's faces
                // expect: step 1, second pair, foot is 4 + 2 + 1 = 7.
                m_poElement->SetWedge(4 * j + 2 * iPair + iFoot, oWedge);
            }
        }
    }

    const float afMin[3] = {0.0f, 0.0f, 0.0f};
    const float afMax[3] = {1.0f, 1.0f, 0.0f};
    m_poMesh->SetBoundingBox(afMin, afMax);
    m_poScene->MakeAnimationsFromMeshes();
    // The working pointers serve only while wedges are being filled in. They are dropped once the
    // meshes have been made into animations, as in MergeTrackAnimations and BuildTopRibbon.
    m_poMesh = nullptr;
    m_poElement = nullptr;
}

// The mesh and element pointers lead into the scene, so they are cleared with it. Calling this
// again without a scene does no harm.
void Msh_Profile::Release()
{
    m_poScene.reset();
    m_poMesh = nullptr;
    m_poElement = nullptr;
}

// Keeps the scene, so it can be saved again. A missing name or scene is returned as the same error
// as a file that cannot be opened.
C_File_EError Msh_Profile::Save(const char* _szFilename)
{
    if (!VZ_CHECK(_szFilename != nullptr, "no filename") || !VZ_CHECK(m_poScene != nullptr, "no scene built"))
        return C_File_eError_OPEN;
    return m_poScene->Save(_szFilename, 0);
}

// Once the arguments pass, the scene is released whether or not the save succeeds; the error is
// kept in a local first. When the arguments fail, the scene remains.
C_File_EError Msh_Profile::SaveAndRelease(const char* _szFilename)
{
    if (!VZ_CHECK(_szFilename != nullptr, "no filename") || !VZ_CHECK(m_poScene != nullptr, "no scene built"))
        return C_File_eError_OPEN;
    const C_File_EError eSave = m_poScene->Save(_szFilename, 1);
    Release();
    return eSave;
}

// First step of building a track: then BuildTrack for the ribbon meshes, MergeTrackAnimations to
// gather them, and AddStartFinish for the markers. It replaces any earlier scene. The returned
// light belongs to the new scene and must not be used after Release or the next build.
Msh_CLight* Msh_Profile::BuildMaterialSet()
{
    m_poScene = std::make_unique<Msh_Scene>(m_poMemoryBlock);
    m_poMesh = nullptr;
    m_poElement = nullptr;
    const int iCount = static_cast<int>(g_aoTrackMaterials.size());
    m_poScene->SetNumMaterials(iCount);
    m_poScene->SetNumTextures(iCount);
    for (int k = 0; k < iCount; ++k)
    {
        const STrackMaterial& roEntry = g_aoTrackMaterials[static_cast<std::size_t>(k)];
        Msh_Material* poMaterial = m_poScene->GetMaterial(k);
        poMaterial->SetName(roEntry.m_szMaterial);
        fnMakeTrackMaterial(*poMaterial, k);
        Msh_Texture* poTexture = m_poScene->GetTexture(k);
        poTexture->SetName(roEntry.m_szTexture);
        poTexture->SetNumFiles(1);
        poTexture->SetFile(roEntry.m_szFile, 0);
    }
    Msh_CLight* poLight = m_poScene->GetLight(m_poScene->AddLight("LightEssai"));
    poLight->SetType(MSH_LIGHT_DIRECTIONAL);
    Basic_CVector oDirection(-30.0f, -50.0f, 0.0f);
    // (-30, -50, 0) is about 58.3 long and becomes roughly (-0.51, -0.86, 0).
    oDirection.m_fn_vNormalize();
    poLight->SetDirection(oDirection.x, oDirection.y, oDirection.z);
    // Diffuse and ambient add up to 1.0 in each channel.
    poLight->SetDiffuse(0.8f, 0.8f, 0.8f);
    poLight->SetAmbient(0.2f, 0.2f, 0.2f);
    return poLight;
}

// Adds one ribbon mesh to the scene BuildMaterialSet made, without replacing the scene, so
// repeated calls add further meshes. Each sample gives three wedges: one edge, the raised centre,
// the other edge. m_poMesh and m_poElement stay set until MergeTrackAnimations.
void Msh_Profile::BuildTrack(int _iMaterialNumber)
{
    if (!m_fn_bCheck(g_iMaxWedges / 3))
        return;
    if (!VZ_CHECK(m_poScene != nullptr, "no scene: the material set is built first"))
        return;
    const int n = m_iNumVertices;
    m_poMesh = m_poScene->GetMesh(m_poScene->AddMesh("Piste"));
    m_poElement = m_poMesh->GetElement(m_poMesh->AddElement());
    // The parameter counts from 1: number 1 selects material 0 of the table.
    m_poElement->SetMaterial(_iMaterialNumber - 1);
    m_poElement->SetWedgeFormat(MSH_WEDGE_DEFAULT_FORMAT | MSH_WEDGE_NORMAL);
    m_poElement->SetNumWedges(3 * n);
    // Four triangles for each of the n - 1 gaps; the last sample is not joined back to the first.
    m_poElement->SetNumFaces(4 * n - 4);
    m_poMesh->SetNumLights(1);
    m_poMesh->SetLightIndex(0, 0);
    // Two triangles between each pair of the three wedges across, from one sample to the next.
    for (int i = 0; i <= n - 2; ++i)
    {
        // For i = 1 the faces are (3, 6, 4), (4, 6, 7), (4, 7, 5) and (5, 7, 8), where 3 to 5 are
        // the wedges of sample 1 and 6 to 8 those of sample 2.
        const int b = 3 * i;
        const std::array<std::array<int, 3>, 4> aaiFaces = {
            {{b, b + 3, b + 1}, {b + 1, b + 3, b + 4}, {b + 1, b + 4, b + 2}, {b + 2, b + 4, b + 5}}};
        for (int f = 0; f < 4; ++f)
        {
            std::uint16_t* puiFace = m_poElement->GetFace(4 * i + f);
            for (int k = 0; k < 3; ++k)
                puiFace[k] = static_cast<std::uint16_t>(aaiFaces[static_cast<std::size_t>(f)][static_cast<std::size_t>(k)]);
        }
    }

    // x and z start from the box the mesh already has and can only grow; y is fixed from the
    // outset.
    float afMin[3] = {m_poMesh->GetMin()[0], 0.0f, m_poMesh->GetMin()[2]};
    float afMax[3] = {m_poMesh->GetMax()[0], g_fTrackBoxHeight, m_poMesh->GetMax()[2]};
    // Tangents and normals that cannot be made keep those of the sample before.
    Basic_CVector oTangent2;
    Basic_CVector oTangent1;
    Basic_CVector oNormal2;
    Basic_CVector oNormal1;
    for (int i = 0; i < n; ++i)
    {
        // Divides by n, so the fraction 1 is not sampled: 4 samples lie at 0, 0.25, 0.5 and 0.75.
        const float fT = static_cast<float>(i) / static_cast<float>(n);
        Basic_CVector oP;
        Basic_CVector oQ;
        m_poSpline->m_fn_vGetPoint(fT, &oP, &oQ);
        Basic_CVector oCentre = (oP + oQ) / 2.0f;
        // The centre is first the midpoint of the edges, then raised: a road 10 wide gets a crown
        // 1.8 high.
        oCentre.y += g_fCrownShare * (oP - oQ).m_fn_fNorme();
        m_poSpline->m_fn_vGetTangents(fT, &oTangent2, &oTangent1);
        // The operands are swapped between the two cross products because the vectors from the
        // edges to the centre point in opposite directions. With the same order, one of the
        // normals would point to the other side of the surface.
        oNormal2.m_fn_vNormalize(oTangent2.m_fn_oCross(oCentre - oP));
        oNormal1.m_fn_vNormalize((oCentre - oQ).m_fn_oCross(oTangent1));

        const std::array<Basic_CVector, 3> aoPositions = {oP, oCentre, oQ};
        const std::array<Basic_CVector, 3> aoNormals = {oNormal2, Basic_CVector(0.0f, 1.0f, 0.0f), oNormal1};
        for (int k = 0; k < 3; ++k)
        {
            const auto uiK = static_cast<std::size_t>(k);
            Msh_CWedge oWedge;
            oWedge.m_afPosition[0] = aoPositions[uiK].x;
            oWedge.m_afPosition[1] = aoPositions[uiK].y;
            oWedge.m_afPosition[2] = aoPositions[uiK].z;
            oWedge.m_afNormal[0] = aoNormals[uiK].x;
            oWedge.m_afNormal[1] = aoNormals[uiK].y;
            oWedge.m_afNormal[2] = aoNormals[uiK].z;
            // The edges are grey, the crown white.
            if (k != 1)
                oWedge.m_acColor[0] = oWedge.m_acColor[1] = oWedge.m_acColor[2] = 128;
            // u runs 0, 0.5, 1 from one edge to the other.
            oWedge.m_afUV[0] = 0.5f * static_cast<float>(k);
            m_poElement->SetWedge(3 * i + k, oWedge);
        }
        // The centre lies midway between the edges in x and z, so it cannot widen the box and is
        // left out.
        for (const Basic_CVector& roEdge : {oP, oQ})
        {
            afMin[0] = std::min(afMin[0], roEdge.x);
            afMin[2] = std::min(afMin[2], roEdge.z);
            afMax[0] = std::max(afMax[0], roEdge.x);
            afMax[2] = std::max(afMax[2], roEdge.z);
        }
    }
    m_poMesh->SetBoundingBox(afMin, afMax);
}

// Gathers the ribbons into one animation: module 0 of each later animation is copied into the
// first level of animation 0, then the later animations are detached. Three animations thus add
// two modules. AddStartFinish works on animation 0, so this comes before it.
void Msh_Profile::MergeTrackAnimations()
{
    if (!VZ_CHECK(m_poScene != nullptr, "no scene built"))
        return;
    m_poScene->MakeAnimationsFromMeshes();
    m_poMesh = nullptr;
    m_poElement = nullptr;
    if (m_poScene->GetNumAnimations() == 0)
        return;
    Msh_CAnimationLod* poLod = m_poScene->GetAnimation(0)->GetLod(0);
    if (!VZ_CHECK(poLod != nullptr, "animation 0 has no level of detail"))
        return;
    for (int i = 1; i < m_poScene->GetNumAnimations(); ++i)
    {
        const Msh_CAnimationLod* poOtherLod = m_poScene->GetAnimation(i)->GetLod(0);
        const Msh_CModule* poSource = poOtherLod != nullptr ? poOtherLod->GetModule(0) : nullptr;
        if (poSource == nullptr)
            continue;
        Msh_CModule* poModule = poLod->GetModule(poLod->AddModule("piste"));
        poModule->Copy(*poSource);
        // The name is set again after Copy, so it holds whatever Copy does to the name given to
        // AddModule.
        poModule->SetName("piste");
    }
    // Runs after all copies are made, since the sources live in these animations. Detaching from
    // the back leaves the indices of the others unchanged.
    while (m_poScene->GetNumAnimations() > 1)
        m_poScene->DetachAnimation(m_poScene->GetNumAnimations() - 1);
}

// Copies the start and finish modules from their files into animation 0 and places them at the
// spline's first two locators. The two parameters must describe the module numbering of that
// level, because they decide which modules receive the matrices and materials.
void Msh_Profile::AddStartFinish(int _iModuleIndex, int _iIndexStep)
{
    if (!VZ_CHECK(m_poSpline != nullptr, "no spline") || !VZ_CHECK(m_poScene != nullptr, "no scene built"))
        return;
    const Msh_Spline& roSpline = *m_poSpline;
    const float fLength = roSpline.m_fn_fGetLength();
    // The length divides the locator positions below, so zero is turned away here.
    if (!VZ_CHECK(roSpline.m_fn_iGetNumLocators() >= 2 && fLength != 0.0f,
                  "the start and the finish are the spline's first two locators"))
        return;
    Msh_CModule* poFirst = fnFirstModule(*m_poScene);
    if (!VZ_CHECK(poFirst != nullptr, "the scene has no module to place the markers beside"))
        return;
    // fnFirstModule has just returned a module, so the animation and its level exist and need no
    // further test.
    Msh_CAnimationLod* poLod = m_poScene->GetAnimation(0)->GetLod(0);

    // These scenes own the source modules and must live until the copies in the loop below are
    // made.
    Msh_Scene oStart(m_poMemoryBlock);
    Msh_Scene oFinish(m_poMemoryBlock);
    oStart.Load(MSH_START_MARKER_FILE);
    oFinish.Load(MSH_FINISH_MARKER_FILE);
    const Msh_CModule* poStartSource = fnFirstModule(oStart);
    const Msh_CModule* poFinishSource = fnFirstModule(oFinish);
    // A marker file that yields no module ends the method here, before anything is added to the
    // track's scene.
    if (!VZ_CHECK(poStartSource != nullptr && poFinishSource != nullptr, "marker files without a module"))
        return;

    // Turns a distance along the course into the fraction the spline takes: 2500 of 10000 gives
    // 0.25.
    const float fStart = roSpline.m_fn_fGetLocator(0) / fLength;
    const float fFinish = roSpline.m_fn_fGetLocator(1) / fLength;

    // The start marker faces along the road, turned half a turn about the vertical.
    Basic_CVector oA;
    Basic_CVector oB;
    roSpline.m_fn_vGetPoint(fStart, &oA, &oB);
    Basic_CVector oX;
    // Row 0 runs across the road, row 2 along it, and row 1 is perpendicular to both. Row 3 is the
    // middle of the road at the fixed marker height.
    oX.m_fn_vNormalize(oA - oB);
    Basic_CVector oZ;
    roSpline.m_fn_vGetTangents(fStart, &oZ, nullptr);
    Basic_CVector oY;
    oY.m_fn_vNormalize(oZ.m_fn_oCross(oX));
    Basic_CMatrix oPlace;
    oPlace.m_fn_vSetRow(0, oX);
    oPlace.m_fn_vSetRow(1, oY);
    oPlace.m_fn_vSetRow(2, oZ);
    oPlace.m_fn_vSetRow(3, Basic_CVector((oA.x + oB.x) / 2.0f, g_fMarkerHeight, (oA.z + oB.z) / 2.0f));
    // Only the four entries of the x and z axes are written, so the rest has to come from the
    // matrix's default constructor. With an angle of pi the cosines are -1 and the sines
    // practically 0.
    Basic_CMatrix oTurn;
    const float fAngle = std::numbers::pi_v<float>;
    oTurn.m[0][0] = std::cos(fAngle);
    oTurn.m[0][2] = -std::sin(fAngle);
    oTurn.m[2][0] = std::sin(fAngle);
    oTurn.m[2][2] = std::cos(fAngle);
    Basic_CMatrix oStartMatrix;
    oStartMatrix.m_fn_vMultiply(&oPlace, &oTurn);

    Basic_CVector oFinishA;
    Basic_CVector oFinishB;
    roSpline.m_fn_vGetPoint(fFinish, &oFinishA, &oFinishB);
    Basic_CMatrix oFinishMatrix;
    // Only the position is set; unlike the start marker, this one is not turned to follow the
    // road.
    oFinishMatrix.m_fn_vSetRow(
        3, Basic_CVector((oFinishA.x + oFinishB.x) / 2.0f, g_fMarkerHeight, (oFinishA.z + oFinishB.z) / 2.0f));

    // With a module index of 1 and a step of 2, the start marker is module 5 and the finish marker
    // module 6.
    const int iStartModule = _iModuleIndex + 2 * _iIndexStep;
    const std::array<const char*, 2> aszNames = {"depart", "arrivee"};
    const std::array<const Msh_CModule*, 2> apoSources = {poStartSource, poFinishSource};
    const std::array<const Basic_CMatrix*, 2> apoMatrices = {&oStartMatrix, &oFinishMatrix};
    const std::array<int, 2> aiMaterials = {g_iStartMaterial, g_iFinishMaterial};
    for (std::size_t k = 0; k < 2; ++k)
    {
        Msh_CModule* poAdded = poLod->GetModule(poLod->AddModule(aszNames[k]));
        poAdded->Copy(*apoSources[k]);
        poAdded->SetName(aszNames[k]);
        // The caller's numbering says which modules the markers are.
        Msh_CModule* poPlaced = poLod->GetModule(iStartModule + static_cast<int>(k));
        // In the first round only the start marker has been added, so its number must already
        // exist by then. A null ends the method before the finish marker is added.
        if (poPlaced == nullptr)
            return;
        // The frame type is switched to matrices before the frame's matrix is asked for.
        poPlaced->SetFrameType(Msh_EFrameType_MATRIX);
        float* afFrame = poPlaced->GetFrameMatrix(0);
        if (afFrame != nullptr)
            fnCopyMatrix(*apoMatrices[k], afFrame);
        // Replaces the material index copied from the marker's own file with one that is valid in
        // this scene's table.
        if (poPlaced->GetNumElements() > 0)
            poPlaced->SetMaterial(0, aiMaterials[k]);
    }
}

// Builds a flat ribbon along one of the spline's two curves, seen from above, and saves it at
// once. _afBox, if given, takes six floats, minimum then maximum, and is zeroed first so that a
// failed check leaves zeros; _pfScale is not written in that case. A nonzero _bFirstCurve selects
// the first curve.
void Msh_Profile::BuildTopRibbon(int _bFirstCurve, float* _afBox, float* _pfScale)
{
    if (_afBox != nullptr)
        std::fill(_afBox, _afBox + 6, 0.0f);
    if (!m_fn_bPrepareStrip())
        return;
    const int n = m_iNumVertices;
    m_poScene->GetTexture(0)->SetNumFiles(1);
    m_poScene->GetTexture(0)->SetFile(MSH_TOP_RIBBON_TEXTURE, 0);
    const auto fnFraction = [n](int _iSample) { return static_cast<float>(_iSample) / static_cast<float>(n); };

    SExtent oCourse;
    for (int i = 0; i < n; ++i)
    {
        Basic_CVector oSecond;
        Basic_CVector oFirst;
        m_poSpline->m_fn_vGetPoint(fnFraction(i), &oSecond, &oFirst);
        oCourse.m_fn_vAdd(oSecond);
        oCourse.m_fn_vAdd(oFirst);
    }
    // Taken from the larger side of the course: 4000 by 2500 gives a width of 120.
    const float fWidth =
        g_fTopRibbonShare * std::max(oCourse.m_fMaxX - oCourse.m_fMinX, oCourse.m_fMaxZ - oCourse.m_fMinZ);
    if (_pfScale != nullptr)
    {
        Basic_CVector oSecond;
        Basic_CVector oFirst;
        // The scale compares the ribbon with the road at the last sample: a ribbon of 120 over a
        // road of 12 gives 10. A road of zero width gives 0 instead of a division by zero.
        m_poSpline->m_fn_vGetPoint(fnFraction(n - 1), &oSecond, &oFirst);
        const float fRoad = (oSecond - oFirst).m_fn_fNorme();
        *_pfScale = fRoad != 0.0f ? fWidth / fRoad : 0.0f;
    }

    const auto fnPoint = [&](float _fT) {
        Basic_CVector oPoint;
        // The spline's first output is the second curve and its second output the first; the curve
        // that is not wanted is passed as null.
        m_poSpline->m_fn_vGetPoint(_fT, _bFirstCurve != 0 ? nullptr : &oPoint, _bFirstCurve != 0 ? &oPoint : nullptr);
        return oPoint;
    };
    SExtent oRibbon;
    for (int i = 0; i < n; ++i)
    {
        const Basic_CVector oR = fnPoint(fnFraction(i));
        // After the last sample the direction leads back to fraction 0, treating the course as
        // closed.
        const Basic_CVector oDirection = fnPoint(i + 1 < n ? fnFraction(i + 1) : 0.0f) - oR;
        // A quarter turn about the vertical, to the side of the chosen curve.
        Basic_CVector oOffset = _bFirstCurve != 0 ? Basic_CVector(oDirection.z, 0.0f, -oDirection.x)
                                                  : Basic_CVector(-oDirection.z, 0.0f, oDirection.x);
        // The offset leaves out the direction's y before being normalized, so slopes do not narrow
        // the ribbon.
        oOffset.m_fn_vNormalize();
        oOffset = oOffset * fWidth;
        Msh_CWedge oWedge;
        const Basic_CVector oOuter = oR + oOffset;
        oWedge.m_afPosition[0] = oOuter.x;
        oWedge.m_afPosition[2] = oOuter.z;
        // The outer wedge is even and the one on the curve odd, matching the strip's faces. The
        // same wedge object is reused, so u is set to 1 only after the outer wedge has been
        // stored.
        m_poElement->SetWedge(2 * i, oWedge);
        oWedge.m_afPosition[0] = oR.x;
        oWedge.m_afPosition[2] = oR.z;
        oWedge.m_afUV[0] = 1.0f;
        m_poElement->SetWedge(2 * i + 1, oWedge);
        oRibbon.m_fn_vAdd(oOuter);
        oRibbon.m_fn_vAdd(oR);
    }
    const float afMin[3] = {oRibbon.m_fMinX, 0.0f, oRibbon.m_fMinZ};
    const float afMax[3] = {oRibbon.m_fMaxX, 0.0f, oRibbon.m_fMaxZ};
    m_poMesh->SetBoundingBox(afMin, afMax);
    if (_afBox != nullptr)
    {
        std::copy(afMin, afMin + 3, _afBox);
        std::copy(afMax, afMax + 3, _afBox + 3);
    }
    m_poScene->MakeAnimationsFromMeshes();
    m_poMesh = nullptr;
    m_poElement = nullptr;
    // Unlike Build, this writes its file itself. The scene remains until Release or the next build
    // that replaces it.
    m_poScene->Save(MSH_TOP_RIBBON_FILE, 0);
}
