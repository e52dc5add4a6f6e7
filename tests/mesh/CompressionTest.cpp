// Packed wedges: the record layout (grey, alpha, colour bits), fixed-point positions and texture
// coordinates, the 24-bit limit, unpacking one element or the whole module, the stored store,
// damaged stores, and the prelight, normal removal and packing of "halv_prelight" animations on
// load.
#include "MeshTestSupport.h"

#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Element.h"
#include "mesh/Light.h"
#include "mesh/Mesh.h"
#include "mesh/Module.h"

#include <array>
#include <cmath>
#include <limits>
#include <random>

namespace {

using CompressionTest = MeshFixture;

// One element's wedges of one frame.
using TPackElement = std::vector<Msh_CWedge>;
// Per frame, its elements.
using TPackFrames = std::vector<std::vector<TPackElement>>;

// The colour bytes are in the order blue, green, red, alpha, as the light test further down shows
// by its expected values. Members not given here, such as the normal, keep what the Msh_CWedge
// constructor left in them.
Msh_CWedge fnPackWedge(float _fX, float _fY, float _fZ, float _fU, float _fV, std::array<std::uint8_t, 4> _acColor)
{
    Msh_CWedge oWedge;
    oWedge.m_afPosition[0] = _fX;
    oWedge.m_afPosition[1] = _fY;
    oWedge.m_afPosition[2] = _fZ;
    oWedge.m_afUV[0] = _fU;
    oWedge.m_afUV[1] = _fV;
    std::copy(_acColor.begin(), _acColor.end(), oWedge.m_acColor);
    return oWedge;
}

// A MESH module of a new one-level animation: one frame per entry, every element of format
// _iFormat, a face over the first three wedges of each element.
Msh_CModule* fnAddPackModule(Msh_Scene& _roScene, const TPackFrames& _vecFrames, int _iFormat,
                             const char* _szName = "packed")
{
    Msh_CAnimation* poAnimation = _roScene.GetAnimation(_roScene.AddAnimation(_szName));
    Msh_CAnimationLod* poLod = poAnimation->GetLod(poAnimation->AddLod(0));
    Msh_CModule* poModule = poLod->GetModule(poLod->AddModule(_szName));
    poModule->SetFrameType(Msh_EFrameType_MESH);
    // Each entry becomes a mesh of its own, which AddFrame turns into one wedge set of the module.
    // The set index used by the unpacking calls is therefore the index into _vecFrames.
    for (const std::vector<TPackElement>& vecElements : _vecFrames)
    {
        Msh_Mesh oMesh(&_roScene);
        for (const TPackElement& vecWedges : vecElements)
        {
            Msh_Element* poElement = oMesh.GetElement(oMesh.AddElement());
            poElement->SetWedgeFormat(_iFormat);
            poElement->SetNumWedges(static_cast<int>(vecWedges.size()));
            for (std::size_t i = 0; i < vecWedges.size(); ++i)
                poElement->SetWedge(static_cast<int>(i), vecWedges[i]);
            // The face names wedges 0, 1 and 2, so an element with fewer than three wedges gets
            // none.
            if (vecWedges.size() >= 3)
                poElement->AddFace(0, 1, 2);
        }
        EXPECT_EQ(poModule->AddFrame(oMesh, nullptr), 1);
        // The level keeps a frame count of its own, which this helper raises by hand once for each
        // frame added to the module.
        poLod->IncrementNumFrames();
    }
    // InitFrames runs once, after the last frame has been added. The returned pointer belongs to
    // the scene's animation, so it must not be used after the scene is gone.
    poModule->InitFrames();
    return poModule;
}

// The wedges of one element of one set, unpacked.
std::vector<std::uint8_t> fnUnpack(const Msh_CModule& _roModule, int _iSet, int _iElement, int _iNumWedges)
{
    // DecompressWedges gets a bare pointer without a length, so the buffer must be sized here from
    // the wedge count and the element's format. A count below the element's real one would let the
    // call write past the end.
    std::vector<std::uint8_t> vecWedges(static_cast<std::size_t>(_iNumWedges) *
                                        Msh_fnGetWedgeSize(_roModule.GetWedgeFormat(_iElement)));
    EXPECT_EQ(_roModule.DecompressWedges(_iSet, _iElement, vecWedges.data()), _iNumWedges);
    return vecWedges;
}

// One wedge read back from raw bytes, in a form that does not depend on the wedge format. Normals
// are left out, since packing here is checked on positions, uv and colours.
struct SUnpacked
{
    float m_afPosition[3];
    float m_afUV[2];
    std::uint8_t m_acColor[4];
};

SUnpacked fnReadWedge(const std::vector<std::uint8_t>& _vecWedges, int _iFormat, int _iIndex)
{
    // Wedges lie one after another, so the format's size times the index gives the start. The
    // position comes first in a wedge; uv and colour are looked up through the format because
    // their places may depend on it.
    const std::uint8_t* pWedge = _vecWedges.data() + static_cast<std::size_t>(_iIndex) * Msh_fnGetWedgeSize(_iFormat);
    SUnpacked oWedge;
    Msh_fnGetWedgeFloats(pWedge, oWedge.m_afPosition, 3);
    Msh_fnGetWedgeFloats(Msh_fnGetWedgeComponent(pWedge, _iFormat, MSH_WEDGE_COMPONENT_UV), oWedge.m_afUV, 2);
    std::memcpy(oWedge.m_acColor, Msh_fnGetWedgeComponent(pWedge, _iFormat, MSH_WEDGE_COMPONENT_COLOR), 4);
    return oWedge;
}

// A colour byte after packing on _iBits bits and unpacking.
std::uint8_t fnThroughBits(std::uint8_t _uiByte, int _iBits)
{
    // Both divisions drop the remainder, which is where values are lost. With 4 bits iMax is 15:
    // 128 gives 128 * 15 / 255 = 7, and 7 * 255 / 15 = 119, while 0 and 255 come back unchanged.
    // The order of the operations matters, as cancelling the factors would hide the loss.
    const int iMax = (1 << _iBits) - 1;
    return static_cast<std::uint8_t>(_uiByte * iMax / 255 * 255 / iMax);
}

float fnStep(int _iPrecision)
{
    // The step is the distance between two neighbouring values of a fraction with that many bits:
    // 1/255 for 8 bits, 1/1023 for 10. A precision of 0 would divide by zero.
    return 1.0f / static_cast<float>((1 << _iPrecision) - 1);
}

TEST_F(CompressionTest, GreyColoursStoreOneFieldAndAnyAlphaBelowOpaqueAddsOne)
{
    Msh_Scene oScene(&m_oBlock);
    const TPackElement vecGrey = {fnPackWedge(0, 0, 0, 0, 0, {90, 90, 90, 255}), fnPackWedge(1, 0, 0, 0, 0, {200, 200, 200, 255}),
                                  fnPackWedge(0, 1, 0, 0, 0, {255, 255, 255, 255})};
    Msh_CModule* poGrey = fnAddPackModule(oScene, {{vecGrey}}, 3);
    // The arguments are the position precision, the uv precision and the bits of a colour field.
    // The record size follows from them: 30 + 16 + 4 = 50 bits, rounded up to 7 whole bytes.
    poGrey->Compress(10, 8, 4);
    ASSERT_TRUE(poGrey->IsCompressed());
    EXPECT_EQ(poGrey->IsGreyColor(), 1);
    EXPECT_EQ(poGrey->HasAlpha(), 0);
    // Packing replaces the plain buffer, so GetWedges is null from here on and wedges have to be
    // read through DecompressWedges.
    EXPECT_EQ(poGrey->GetWedges(), nullptr);
    // Positions span 1 (no integer bit), uv nothing: 3·10 + 2·8 + 4 bits, 7 bytes a record.
    EXPECT_EQ(poGrey->GetXYZBits(), 0);
    EXPECT_EQ(poGrey->GetCompressedSize(), 3 * 7);
    const std::vector<std::uint8_t> vecWedges = fnUnpack(*poGrey, 0, 0, 3);
    for (int i = 0; i < 3; ++i)
    {
        const SUnpacked oWedge = fnReadWedge(vecWedges, 3, i);
        // The three colour bytes of a grey wedge are equal, so any one of them gives the expected
        // value for all three.
        const std::uint8_t uiGrey = fnThroughBits(vecGrey[i].m_acColor[2], 4);
        EXPECT_EQ(oWedge.m_acColor[0], uiGrey) << i;
        EXPECT_EQ(oWedge.m_acColor[1], uiGrey) << i;
        EXPECT_EQ(oWedge.m_acColor[2], uiGrey) << i;
        EXPECT_EQ(oWedge.m_acColor[3], 255) << i;
    }

    // One wedge of alpha 254 among opaque ones, and one that is not grey.
    TPackElement vecAlpha = vecGrey;
    // One step below opaque, in one wedge, is enough to give every record an alpha field. The size
    // does not show it, since 50 + 4 = 54 bits still fit 7 bytes, so HasAlpha has to be checked on
    // its own.
    vecAlpha[1].m_acColor[3] = 254;
    Msh_CModule* poAlpha = fnAddPackModule(oScene, {{vecAlpha}}, 3, "alpha");
    poAlpha->Compress(10, 8, 4);
    EXPECT_EQ(poAlpha->IsGreyColor(), 1);
    EXPECT_EQ(poAlpha->HasAlpha(), 1);
    EXPECT_EQ(poAlpha->GetCompressedSize(), 3 * 7);
    EXPECT_EQ(fnReadWedge(fnUnpack(*poAlpha, 0, 0, 3), 3, 1).m_acColor[3], fnThroughBits(254, 4));
    TPackElement vecColoured = vecGrey;
    // A single byte that differs turns the whole module from grey to coloured, and each record
    // then carries three colour fields.
    vecColoured[2].m_acColor[0] = 0;
    Msh_CModule* poColoured = fnAddPackModule(oScene, {{vecColoured}}, 3, "coloured");
    poColoured->Compress(10, 8, 4);
    EXPECT_EQ(poColoured->IsGreyColor(), 0);
    // 46 + 3·4 bits: 8 bytes a record.
    EXPECT_EQ(poColoured->GetCompressedSize(), 3 * 8);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
}

TEST_F(CompressionTest, FixedPointFieldsKeepTheirValuesWithinOneStep)
{
    struct SCase
    {
        const char* m_szName;
        TPackElement m_vecWedges;
        // The expected origin is the minimum rounded down for each axis: in "range" the minima
        // -2.5, 0.25 and 3 give -3, 0 and 3. Rounding down keeps the stored offsets from being
        // negative.
        float m_afOrigin[3];
    };
    const SCase aoCases[] = {
        // The maximum of a range lands within one step; the origin is the floor of the minimum.
        {"range", {fnPackWedge(-2.5f, 0.25f, 3.0f, 0.5f, -1.25f, {1, 2, 3, 255}),
                   fnPackWedge(7.75f, 1.0f, 3.5f, 2.0f, 0.75f, {255, 128, 0, 255}),
                   fnPackWedge(0.0f, 12.3f, 4.0f, 1.0f, 0.0f, {16, 32, 64, 255})},
         {-3.0f, 0.0f, 3.0f}},
        // Every uv 0 and every position one integer: ranges of 0.
        {"flat", {fnPackWedge(5, 5, 5, 0, 0, {9, 9, 9, 255}), fnPackWedge(5, 5, 5, 0, 0, {9, 9, 9, 255}),
                  fnPackWedge(5, 5, 5, 0, 0, {9, 9, 9, 255})},
         {5.0f, 5.0f, 5.0f}},
        // 2^20 units wide: the fields keep to 24 bits by giving up precision.
        {"wide", {fnPackWedge(0, 0, 0, 0, 0, {0, 0, 0, 255}), fnPackWedge(1048576.0f, 3.0f, 0, 0, 0, {0, 0, 0, 255}),
                  fnPackWedge(524288.5f, 0, 1, 0, 0, {0, 0, 0, 255})},
         {0.0f, 0.0f, 0.0f}},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        Msh_Scene oScene(&m_oBlock);
        Msh_CModule* poModule = fnAddPackModule(oScene, {{roCase.m_vecWedges}}, 3);
        poModule->Compress(10, 8, 4);
        ASSERT_TRUE(poModule->IsCompressed());
        // Integer and fraction bits share a field of at most 24 bits. A span of 2^20 with the 10
        // bits asked for would need 30, so the precision actually used can be lower than the one
        // passed to Compress.
        EXPECT_LE(poModule->GetXYZBits() + poModule->GetXYZPrecision(), 24);
        EXPECT_LE(poModule->GetUVBits() + poModule->GetUVPrecision(), 24);
        // At least one bit of fraction must remain, which also keeps fnStep below from dividing by
        // zero.
        EXPECT_GE(poModule->GetXYZPrecision(), 1);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(poModule->GetXYZOrigin()[k], roCase.m_afOrigin[k]) << k;
        const std::vector<std::uint8_t> vecWedges = fnUnpack(*poModule, 0, 0, 3);
        for (int i = 0; i < 3; ++i)
        {
            const SUnpacked oWedge = fnReadWedge(vecWedges, 3, i);
            // The tolerance comes from the precision the module reports, not from the 10 that was
            // asked for; otherwise the "wide" case would be held to a step its fields cannot
            // store.
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(oWedge.m_afPosition[k], roCase.m_vecWedges[i].m_afPosition[k],
                            fnStep(poModule->GetXYZPrecision()))
                    << i << " " << k;
            for (int k = 0; k < 2; ++k)
                EXPECT_NEAR(oWedge.m_afUV[k], roCase.m_vecWedges[i].m_afUV[k], fnStep(poModule->GetUVPrecision()))
                    << i << " " << k;
        }
    }
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
}

TEST_F(CompressionTest, FourColourBitsTurn255To255And128To119)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_CModule* poModule = fnAddPackModule(
        oScene, {{{fnPackWedge(0, 0, 0, 0, 0, {128, 255, 0, 128}), fnPackWedge(1, 1, 1, 0, 0, {255, 128, 255, 255}),
                   fnPackWedge(0, 1, 0, 0, 0, {0, 0, 0, 255})}}},
        3);
    poModule->Compress(10, 8, 4);
    const std::vector<std::uint8_t> vecWedges = fnUnpack(*poModule, 0, 0, 3);
    const SUnpacked oFirst = fnReadWedge(vecWedges, 3, 0);
    const SUnpacked oSecond = fnReadWedge(vecWedges, 3, 1);
    // Alpha goes through the same four bits as the colours: the 128 in byte 0 and the 128 in byte
    // 3 both come back as 119. The second wedge has its 128 in byte 1, so a mix-up of the fields
    // would show.
    EXPECT_EQ((std::array<int, 4>{oFirst.m_acColor[0], oFirst.m_acColor[1], oFirst.m_acColor[2], oFirst.m_acColor[3]}),
              (std::array<int, 4>{119, 255, 0, 119}));
    EXPECT_EQ((std::array<int, 4>{oSecond.m_acColor[0], oSecond.m_acColor[1], oSecond.m_acColor[2], oSecond.m_acColor[3]}),
              (std::array<int, 4>{255, 119, 255, 255}));
}

TEST_F(CompressionTest, MatrixAndEmptyModulesStayPlainAndMatrixUnpackingCopiesThePlainBuffer)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_Mesh oMesh(&oScene);
    Msh_Element* poElement = oMesh.GetElement(oMesh.AddElement());
    poElement->SetNumWedges(3);
    for (int i = 0; i < 3; ++i)
        poElement->SetWedge(i, fnPackWedge(static_cast<float>(i), 2, 3, 0.5f, 0.25f, {1, 2, 3, 4}));
    poElement->AddFace(0, 1, 2);
    Msh_CModule oMatrix(&oScene);
    oMatrix.SetFrameType(Msh_EFrameType_MATRIX);
    oMatrix.InitMatrixModule(oMesh);
    oMatrix.AddFrameMatrix(nullptr);
    oMatrix.InitFrames();
    // The plain bytes are copied before Compress is called, so the later comparison also proves
    // that the call left them alone.
    const std::vector<std::uint8_t> vecPlain(oMatrix.GetWedges(), oMatrix.GetWedges() + oMatrix.GetWedgeBytes(0));
    oMatrix.Compress(10, 8, 4);
    EXPECT_FALSE(oMatrix.IsCompressed());
    EXPECT_EQ(oMatrix.GetMaxDecompressedSize(), 0);
    // The filler 0xEE makes any byte that the call does not write stand out in the comparison.
    std::vector<std::uint8_t> vecOut(vecPlain.size(), 0xEE);
    // Set 5 and element 7 do not exist here. For a MATRIX module the call copies the whole plain
    // buffer whatever the indices and returns 0, so the caller needs room for all of it.
    EXPECT_EQ(oMatrix.DecompressWedges(5, 7, vecOut.data()), 0);
    EXPECT_EQ(vecOut, vecPlain);

    Msh_CModule oEmpty(&oScene);
    oEmpty.SetFrameType(Msh_EFrameType_MESH);
    // A MESH module without frames has nothing to pack: it stays plain, gets no store and leaves
    // no report.
    oEmpty.Compress(10, 8, 4);
    EXPECT_FALSE(oEmpty.IsCompressed());
    EXPECT_EQ(oEmpty.GetCompressedWedges(), nullptr);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
}

TEST_F(CompressionTest, RandomModulesUnpackWithinTheirStepsAndSaveTheirStoreByteForByte)
{
    // The seed is fixed so that a failure can be repeated. The compiler may choose the order in
    // which the arguments below draw their numbers, so the checks compare with vecFrames and not
    // with values written down here.
    std::mt19937 oRandom(101);
    std::uniform_real_distribution<float> oPosition(-40.0f, 60.0f);
    std::uniform_real_distribution<float> oUV(-2.0f, 3.0f);
    std::uniform_int_distribution<int> oByte(0, 255);
    // Format 3 has uv and colour, and 7 has normals as well, so the two runs differ in wedge size
    // and in where the components lie.
    for (const int iFormat : {3, 7})
    {
        SCOPED_TRACE(iFormat);
        Msh_Scene oScene(&m_oBlock);
        // Two frames of two elements of 40 and 7 wedges.
        TPackFrames vecFrames(2);
        for (auto& vecElements : vecFrames)
            for (const int iNumWedges : {40, 7})
            {
                TPackElement vecWedges;
                for (int i = 0; i < iNumWedges; ++i)
                {
                    Msh_CWedge oWedge = fnPackWedge(oPosition(oRandom), oPosition(oRandom), oPosition(oRandom), oUV(oRandom),
                                                    oUV(oRandom),
                                                    {static_cast<std::uint8_t>(oByte(oRandom)), static_cast<std::uint8_t>(oByte(oRandom)),
                                                     static_cast<std::uint8_t>(oByte(oRandom)), static_cast<std::uint8_t>(oByte(oRandom))});
                    oWedge.m_afNormal[1] = 1.0f;
                    vecWedges.push_back(oWedge);
                }
                vecElements.push_back(vecWedges);
            }
        Msh_CModule* poModule = fnAddPackModule(oScene, vecFrames, iFormat);
        oScene.CompressGeometry(10, 8, 5);
        ASSERT_TRUE(poModule->IsCompressed());
        // The maximum is that of one element, not of a whole set: the larger element's 40 wedges
        // count, not 40 + 7. A buffer of this size serves for unpacking one element at a time.
        EXPECT_EQ(oScene.GetMaxDecompressedSize(), 40 * Msh_fnGetWedgeSize(iFormat));

        // Saved and loaded, the store and its description come back byte for byte.
        m_fn_vCheckRoundTrips(oScene, [&](Msh_Scene& _roLoaded) {
            const Msh_CModule* poLoaded = _roLoaded.GetAnimation(0)->GetLod(0)->GetModule(0);
            ASSERT_TRUE(poLoaded->IsCompressed());
            // The sizes are asserted first because memcmp reads the size of the original from both
            // stores; a shorter loaded store would be read past its end.
            ASSERT_EQ(poLoaded->GetCompressedSize(), poModule->GetCompressedSize());
            EXPECT_EQ(std::memcmp(poLoaded->GetCompressedWedges(), poModule->GetCompressedWedges(),
                                  static_cast<std::size_t>(poModule->GetCompressedSize())),
                      0);
            EXPECT_TRUE(*poLoaded == *poModule);
        });

        // The steps are worked out while the module is still packed, since its precision is asked
        // for here and the next call gives the packed form up.
        const float fXYZStep = fnStep(poModule->GetXYZPrecision());
        const float fUVStep = fnStep(poModule->GetUVPrecision());
        oScene.DecompressGeometry();
        ASSERT_FALSE(poModule->IsCompressed());
        EXPECT_EQ(poModule->GetCompressedWedges(), nullptr);
        for (int s = 0; s < 2; ++s)
            for (int e = 0; e < 2; ++e)
            {
                // vecFrames is indexed by set, then element, in the same order as
                // GetElementWedges, so the unpacked data must have kept both orders.
                const TPackElement& vecSource = vecFrames[s][e];
                const std::uint8_t* pWedges = poModule->GetElementWedges(s, e);
                ASSERT_NE(pWedges, nullptr);
                const std::vector<std::uint8_t> vecWedges(
                    pWedges, pWedges + vecSource.size() * static_cast<std::size_t>(Msh_fnGetWedgeSize(iFormat)));
                for (std::size_t i = 0; i < vecSource.size(); ++i)
                {
                    const SUnpacked oWedge = fnReadWedge(vecWedges, iFormat, static_cast<int>(i));
                    for (int k = 0; k < 3; ++k)
                        ASSERT_NEAR(oWedge.m_afPosition[k], vecSource[i].m_afPosition[k], fXYZStep) << s << e << i;
                    for (int k = 0; k < 2; ++k)
                        ASSERT_NEAR(oWedge.m_afUV[k], vecSource[i].m_afUV[k], fUVStep) << s << e << i;
                    // Colours are compared exactly because fnThroughBits repeats the same integer
                    // steps; positions and uv have a tolerance. The loop runs to 4, so alpha is
                    // included.
                    for (int c = 0; c < 4; ++c)
                        ASSERT_EQ(oWedge.m_acColor[c], fnThroughBits(vecSource[i].m_acColor[c], 5)) << s << e << i;
                }
            }
        EXPECT_EQ(oScene.GetMaxDecompressedSize(), 0);
    }
}

TEST_F(CompressionTest, ASpanBeyondTwentyFourBitsIsReportedAndLeftPlain)
{
    // 2^25 units wide, and a position without end.
    for (const float fFar : {33554432.0f, std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(fFar);
        // Clearing the reports in each round keeps the message of the first value from passing the
        // check for the second.
        m_oReports.m_fn_vClear();
        Msh_Scene oScene(&m_oBlock);
        Msh_CModule* poModule = fnAddPackModule(
            oScene, {{{fnPackWedge(0, 0, 0, 0, 0, {0, 0, 0, 255}), fnPackWedge(fFar, 0, 0, 0, 0, {0, 0, 0, 255}),
                       fnPackWedge(1, 1, 1, 0, 0, {0, 0, 0, 255})}}},
            3);
        // A span of 2^25 does not fit 24 bits even with no fraction at all, so there is no
        // precision left to give up as in the "wide" case. The module must keep its plain wedges
        // and stay usable.
        poModule->Compress(10, 8, 4);
        EXPECT_TRUE(m_oReports.m_fn_bSaw("too much precision for xyz compression"));
        EXPECT_FALSE(poModule->IsCompressed());
        EXPECT_NE(poModule->GetWedges(), nullptr);
    }
    Msh_Scene oScene(&m_oBlock);
    // Elements without colour cannot be packed either.
    m_oReports.m_fn_vClear();
    // The format has uv but no colour, and packing needs both, so the module is reported and left
    // plain.
    Msh_CModule* poNoColor = fnAddPackModule(oScene, {{{fnPackWedge(0, 0, 0, 0, 0, {0, 0, 0, 255}),
                                                        fnPackWedge(1, 0, 0, 0, 0, {0, 0, 0, 255}),
                                                        fnPackWedge(0, 1, 0, 0, 0, {0, 0, 0, 255})}}},
                                             MSH_WEDGE_UV, "uv only");
    poNoColor->Compress(10, 8, 4);
    EXPECT_FALSE(poNoColor->IsCompressed());
    EXPECT_TRUE(m_oReports.m_fn_bSaw("has no uv or colour to pack"));
}

// The chunk at the end of a path of ids from the root of a saved file.
SChunkView fnChunkOnPath(const TPicBytes& _vecFile, std::initializer_list<std::uint32_t> _auiPath)
{
    // The walk starts inside the chunk at offset 0, whose own id is not checked, so a path begins
    // with the id of one of its children.
    SChunkView oChunk = fnChunkAt(_vecFile, 0);
    for (const std::uint32_t uiId : _auiPath)
    {
        bool bFound = false;
        for (const SChunkView& roChild : fnChildren(_vecFile, oChunk))
            if (roChild.m_uiId == uiId)
            {
                // The chunk is copied out before the loop is left, as roChild refers to a list
                // that ends with the loop. The first child with the id wins, so a path cannot
                // reach a later one with the same id.
                oChunk = roChild;
                bFound = true;
                break;
            }
        // A missing id marks the test as failed but does not stop the walk, which goes on from the
        // last chunk found.
        EXPECT_TRUE(bFound) << uiId;
    }
    return oChunk;
}

TEST_F(CompressionTest, AStoreShorterThanItsRecordsIsReportedAndItsGeometryDropped)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_CModule* poModule = fnAddPackModule(oScene, {{{fnPackWedge(0, 0, 0, 0, 0, {0, 0, 0, 255}),
                                                       fnPackWedge(3, 0, 0, 0, 0, {0, 0, 0, 255}),
                                                       fnPackWedge(0, 3, 0, 0, 0, {0, 0, 0, 255})}}},
                                            3);
    // Positions span 3 and take 2 integer bits, so a record has 3 * (2 + 10) + 16 + 4 = 56 bits, 7
    // bytes, and the store holds 21 bytes.
    poModule->Compress(10, 8, 4);
    TPicBytes vecFile = m_fn_vecSave(oScene);
    // The integer bits of positions grow from 2 to 20: the records no longer fit the store.
    const SChunkView oBits = fnChunkOnPath(vecFile, {8, 176, 177, 192, 197, 208, 224});
    ASSERT_EQ(Plat_fnReadU32(&vecFile[oBits.m_uiData]), 2u);
    // With 14 integer bits a position field has 14 + 10 = 24 bits, which is still within the
    // limit. A record, however, now takes 72 + 16 + 4 = 92 bits, 12 bytes, so three of them need
    // 36 bytes where the store has 21.
    Plat_fnWriteU32(&vecFile[oBits.m_uiData], 14);
    Msh_Scene oLoaded(&m_oBlock);
    // The load as a whole still succeeds: the module stays in its level but ends up with no
    // elements and no packed store.
    ASSERT_EQ(m_fn_eLoadBytes(oLoaded, vecFile), C_File_eError_OK);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("its packed wedges do not hold its records"));
    const Msh_CModule* poLoaded = oLoaded.GetAnimation(0)->GetLod(0)->GetModule(0);
    EXPECT_FALSE(poLoaded->IsCompressed());
    EXPECT_EQ(poLoaded->GetNumElements(), 0);

    // Bits that cannot be true (a field of 30 bits) are refused alike.
    m_oReports.m_fn_vClear();
    Plat_fnWriteU32(&vecFile[oBits.m_uiData], 20);
    Msh_Scene oWide(&m_oBlock);
    ASSERT_EQ(m_fn_eLoadBytes(oWide, vecFile), C_File_eError_OK);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("its packed wedges do not hold its records"));
}

// A two-frame module of normals up and sideways, in an animation that asks for the prelight.
void fnAddPrelitAnimation(Msh_Scene& _roScene)
{
    TPackFrames vecFrames(2);
    for (int f = 0; f < 2; ++f)
    {
        TPackElement vecWedges;
        for (int i = 0; i < 3; ++i)
        {
            Msh_CWedge oWedge = fnPackWedge(static_cast<float>(i), static_cast<float>(f), 0, 0.5f, 0.5f, {10, 20, 30, 255});
            // Frame 0: up, sideways, up; frame 1 the other way round.
            const bool bUp = (i % 2 == 0) == (f == 0);
            oWedge.m_afNormal[bUp ? 1 : 0] = 1.0f;
            vecWedges.push_back(oWedge);
        }
        vecFrames[f].push_back(vecWedges);
    }
    fnAddPackModule(_roScene, vecFrames, 7, "lit");
    // The attribute goes to animation 0, so the scene passed in must have no animation yet. The
    // module's format 7 matters as well, since lighting needs the normals.
    _roScene.GetAnimation(0)->AddIntAttribute("halv_prelight", 1);
}

TEST_F(CompressionTest, AnimationsAskingForThePrelightAreLitStrippedAndPackedOnLoad)
{
    struct SCase
    {
        int m_bDark;
        // The lit byte of a normal facing up (lit at 0.6) and sideways (ambient only).
        std::uint8_t m_uiUp;
        // The values are cut down to whole bytes: 127 is half of 255, and 216 and 140 are 0.85 and
        // 0.55 of it.
        std::uint8_t m_uiSide;
    };
    for (const SCase& roCase : {SCase{0, 255, 127}, SCase{1, 216, 140}})
    {
        SCOPED_TRACE(roCase.m_bDark);
        Msh_Scene oScene(&m_oBlock);
        fnAddPrelitAnimation(oScene);
        // The returned bytes are not needed here, because the load below reads "saved.msh" by its
        // name.
        m_fn_vecSave(oScene);
        Msh_Scene oLoaded(&m_oBlock);
        // The flag must be set before Load, since the lighting is done during the load and the
        // normals are gone afterwards.
        oLoaded.m_bDarkPrelight = roCase.m_bDark;
        ASSERT_EQ(oLoaded.Load("saved.msh"), C_File_eError_OK);
        const Msh_CModule* poModule = oLoaded.GetAnimation(0)->GetLod(0)->GetModule(0);
        ASSERT_TRUE(poModule->IsCompressed());
        // Format 7 has become 3, so the normals were removed after the light had used them and
        // before the wedges were packed.
        EXPECT_EQ(poModule->GetWedgeFormat(0), 3);
        EXPECT_EQ(poModule->GetXYZPrecision(), 8);
        EXPECT_EQ(poModule->GetUVPrecision(), 8);
        EXPECT_EQ(poModule->GetColorBits(), 4);
        for (int f = 0; f < 2; ++f)
        {
            const std::vector<std::uint8_t> vecWedges = fnUnpack(*poModule, f, 0, 3);
            for (int i = 0; i < 3; ++i)
            {
                const bool bUp = (i % 2 == 0) == (f == 0);
                const SUnpacked oWedge = fnReadWedge(vecWedges, 3, i);
                // The lit byte then passes through the 4 colour bits: 127 comes back as 119, 140
                // as 136 and 216 as 204, while 255 stays.
                const std::uint8_t uiExpected = fnThroughBits(bUp ? roCase.m_uiUp : roCase.m_uiSide, 4);
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(oWedge.m_acColor[c], uiExpected) << f << i << c;
                EXPECT_NEAR(oWedge.m_afPosition[0], static_cast<float>(i), fnStep(8));
                EXPECT_NEAR(oWedge.m_afPosition[1], static_cast<float>(f), fnStep(8));
            }
        }
    }
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
}

TEST_F(CompressionTest, TheSceneFirstLightAndTheHeightTintLight)
{
    // The scene's first light lights it: from above, everything facing up is lit fully.
    Msh_Scene oScene(&m_oBlock);
    fnAddPrelitAnimation(oScene);
    Msh_CLight* poLight = oScene.GetLight(oScene.AddLight("sun"));
    poLight->SetType(MSH_LIGHT_DIRECTIONAL);
    // The direction is the way the light travels, here straight down, so a normal pointing up
    // receives all of the diffuse light.
    poLight->SetDirection(0, -1, 0);
    poLight->SetDiffuse(0.5f, 0.25f, 0.0f);
    poLight->SetAmbient(0.0f, 0.0f, 0.0f);
    Msh_CModule* poModule = oScene.GetAnimation(0)->GetLod(0)->GetModule(0);
    poModule->Prelight(*poLight);
    const std::uint8_t* pWedge = poModule->GetElementWedges(0, 0);
    ASSERT_NE(pWedge, nullptr);
    // Wedge 0 faces up: red 0.5, green 0.25, blue 0; alpha kept.
    const std::uint8_t* pColor = Msh_fnGetWedgeComponent(pWedge, 7, MSH_WEDGE_COMPONENT_COLOR);
    // Red is 0.5 * 255 cut to 127 and green 0.25 * 255 cut to 63. Blue is stored first and red
    // third, and the old colour 10, 20, 30 has no part in the result.
    EXPECT_EQ((std::array<int, 4>{pColor[0], pColor[1], pColor[2], pColor[3]}), (std::array<int, 4>{0, 63, 127, 255}));

    // The height mode: half the light plus a tint that grows with the height above the level.
    oScene.m_bHeightTint = 1;
    // Wedge 0 has y = 0 and so lies 10 above the level.
    oScene.m_fHeightTintLevel = -10.0f;
    // With no diffuse light the normals no longer matter, and half of the ambient 0.5 gives the
    // same 0.25 in each channel, so the differences between channels come from the tint.
    poLight->SetDiffuse(0.0f, 0.0f, 0.0f);
    poLight->SetAmbient(0.5f, 0.5f, 0.5f);
    // Lighting a second time replaces the colours of the first. The checks read through the same
    // pColor, so they rely on Prelight writing into the existing buffer.
    poModule->Prelight(*poLight);
    // y = 0: t = 100 · 0.001 = 0.1; 0.25 + 0.074, 0.25 + 0.078, 0.25 + 0.084.
    EXPECT_NEAR(pColor[2], 82, 1);
    EXPECT_NEAR(pColor[1], 83, 1);
    EXPECT_NEAR(pColor[0], 85, 1);

    // Removing normals keeps every other component of every set.
    poModule->RemoveNormals();
    EXPECT_EQ(poModule->GetWedgeFormat(0), 3);
    // A wedge now has 24 bytes: 12 of position, 4 of colour and 8 of uv. Two sets of three wedges
    // make 144.
    EXPECT_EQ(poModule->GetWedgeBytes(0), 2 * 3 * 24);
    float afPosition[3];
    // The pointer is fetched anew because removing the normals changes the layout. Wedge 2 of set
    // 1 starts at byte 48 and must hold x = 2 and y = 1, which shows that the later set moved
    // correctly too.
    Msh_fnGetWedgeFloats(poModule->GetElementWedges(1, 0) + 2 * 24, afPosition, 3);
    EXPECT_EQ(afPosition[0], 2.0f);
    EXPECT_EQ(afPosition[1], 1.0f);
    float afUV[2];
    Msh_fnGetWedgeFloats(poModule->GetElementWedges(1, 0) + 2 * 24 + 16, afUV, 2);
    EXPECT_EQ(afUV[1], 0.5f);
    // Byte 12 + 3 of the wedge is its alpha, still 255 after two prelights and the removal.
    EXPECT_EQ(poModule->GetElementWedges(1, 0)[2 * 24 + 12 + 3], 255);
}

TEST_F(CompressionTest, ASecondStoreIsReportedAndTheFirstKept)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_CModule oModule(&oScene);
    oModule.AllocCompressedWedges(10);
    EXPECT_TRUE(oModule.IsCompressed());
    EXPECT_EQ(oModule.GetCompressedSize(), 10);
    // The refused call leaves both the store and its size as they were, so a caller that wants
    // another size cannot get it by calling again.
    oModule.AllocCompressedWedges(20);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("already allocated"));
    EXPECT_EQ(oModule.GetCompressedSize(), 10);
    // The loop reads 14 bytes although the size is 10: the store must have at least four zero
    // bytes behind its counted data, and those do not show in GetCompressedSize.
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(oModule.GetCompressedWedges()[i], 0) << i;
}

} // namespace
