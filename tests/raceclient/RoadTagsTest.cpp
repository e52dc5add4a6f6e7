// The road paintings without a window: the names painted and their slots, the texts in their
// styles, accents and glyphs, the textures drawn and compressed, the places on a climb (the
// index draw, shrinking, the finish margin, the drop on bends, the gaps), the quads on a test
// route, the finish banner's six quads, the cap of 50 quads, and the tags files.
#include "raceclient/race/ClientContext.h"
#include "raceclient/world/RoadPlacement.h"
#include "raceclient/world/RoadTags.h"
#include "raceclient/world/World.h"
#include "race/common/SplineInfo.h"
#include "scene/AlphaProperty.h"
#include "scene/LODNode.h"
#include "picture/DdsPicture.h"
#include "render/ConfigurableDDSReader.h"
#include "render/ConfigurableImageConverter.h"
#include "render/Font.h"
#include "render/RenderTextures.h"
#include "scene/TriShape.h"
#include "scene/ZBufferProperty.h"
#include "stage/RaceSpline.h"
#include "stage/testkit/RacePath.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// A generator whose integer draws give the lower or the upper end and whose float draws give
// the values queued (then the lower end).
class CFixedRandom : public CRandom
{
public:
    int m_fn_iGetIntRange(int _iMin, int _iMax) override { return m_bHighInts ? _iMax : _iMin; }
    float m_fn_fGetFloatRange(float _fA, float _fB) override
    {
        if (m_dqFloats.empty())
            return std::min(_fA, _fB);
        const float fValue = m_dqFloats.front();
        m_dqFloats.pop_front();
        return fValue;
    }
    bool m_bHighInts = true;
    std::deque<float> m_dqFloats;
};

IRC2_STagRoad fnRoad(float _fWidth, std::function<float(float)> _fnBend = [](float) { return 0.0f; })
{
    return IRC2_STagRoad{[_fWidth](float) { return _fWidth; }, std::move(_fnBend)};
}

std::vector<float> fnDistances(const std::vector<IRC2_STagPlacement>& _vecPlacements)
{
    std::vector<float> vecDistances;
    for (const IRC2_STagPlacement& roPlacement : _vecPlacements)
        vecDistances.push_back(roPlacement.m_fDistance);
    return vecDistances;
}

void fnExpectDistances(const std::vector<float>& _vecActual, const std::vector<float>& _vecExpected)
{
    ASSERT_EQ(_vecActual.size(), _vecExpected.size());
    for (std::size_t i = 0; i < _vecActual.size(); ++i)
        EXPECT_NEAR(_vecActual[i], _vecExpected[i], 1e-2f) << "painting " << i;
}

Scene_TPointer<Render_CFont> fnPaintingFont()
{
    return Render_CFont::Create(VZV_GAME_DIR "/TQ_Gui/FGKlara20_A.NFF");
}

// A straight, flat test route along +x with the race spline on it, current in the client.
class RoadTagsOnRoute : public ::testing::Test
{
protected:
    RoadTagsOnRoute()
    {
        IRC2_fnGetClientContext().m_fn_vReset();
        CTestRoute oRoute;
        oRoute.m_fLength = 1000.0f;
        oRoute.m_vecSprints = {{"finish_flatstage", "", 1000.0f}};
        m_spStage = StageTestkit_fnBuildStage(oRoute);
        m_poSpline = std::make_unique<CRaceSpline>(*m_spStage, false, RACESPLINE_MINI_RACE_LENGTH);
        IRC2_fnGetClientContext().m_poCurrentRaceSpline = m_poSpline.get();
    }
    ~RoadTagsOnRoute() override { IRC2_fnGetClientContext().m_fn_vReset(); }

    static Scene_CPoint3 s_fn_oPlaced(float _fDistance, float _fLine)
    {
        Scene_CPoint3 oPosition;
        Scene_CMatrix3 oRotation;
        IRC2_fn_vPlaceOnRoad(oPosition, oRotation, _fDistance, _fLine, 0.0f, 0.0f, nullptr, false);
        return oPosition;
    }
    static Scene_CPoint3 s_fn_oQuadCentre(const std::vector<Scene_CPoint3>& _vecPositions, std::size_t _uiQuad)
    {
        Scene_CPoint3 oSum;
        for (std::size_t k = 0; k < 4; ++k)
            oSum += _vecPositions[_uiQuad * 4 + k];
        return oSum * 0.25f;
    }

    Scene_TPointer<CStageData> m_spStage;
    std::unique_ptr<CRaceSpline> m_poSpline;
};

Scene_TPointer<Scene_CTexture> fnTexture(int _iWidth, int _iHeight)
{
    return new Render_CPixelTexture(_iWidth, _iHeight, std::vector<std::uint32_t>(static_cast<std::size_t>(_iWidth * _iHeight), 0xFFFFFFFFu));
}

} // namespace

TEST(RoadTags, NameSlotsWithAndWithoutHostRiders)
{
    std::array<std::string, 10> aFavourites;
    for (std::size_t i = 0; i < aFavourites.size(); ++i)
        aFavourites[i] = "F" + std::to_string(i + 1);
    CFixedRandom oRandom;
    oRandom.m_bHighInts = false;
    const std::array<std::string, 10> aNoHost = IRC2_fn_aGetTagNames(aFavourites, {}, oRandom);
    EXPECT_EQ(aNoHost, (std::array<std::string, 10>{"F1", "F2", "F3", "F4", "F5", "F6", "F8", "F1", "F2", "F3"}));
    oRandom.m_bHighInts = true;
    const std::array<std::string, 10> aHost = IRC2_fn_aGetTagNames(aFavourites, {"H1", "H2"}, oRandom);
    EXPECT_EQ(aHost, (std::array<std::string, 10>{"F1", "F2", "F3", "F4", "F5", "F7", "F10", "H2", "H2", "H2"}));
}

TEST(RoadTags, TextLayoutsAndFolding)
{
    CFixedRandom oRandom;
    oRandom.m_bHighInts = false;
    const std::set<std::string> setPrefixes{"ALLEZ", "VAMOS"};
    const std::set<std::string> setEmptyPrefix{""};
    struct SCase
    {
        const char* m_szName;
        int m_iStyle;
        const std::set<std::string>* m_psetPrefixes;
        std::string m_strExpected;
    };
    const SCase aoCases[] = {
        {"plain", -1, &setPrefixes, "ABC"},
        {"coloured", 4, &setPrefixes, "ABC"},
        {"staircase", 0, nullptr, "\nA\n  B\n    C"},
        {"column", 1, nullptr, "\nA\nB\nC"},
        {"prefix", 6, &setPrefixes, "ALLEZ\nABC"},
        {"no prefix set", 6, nullptr, "ABC"},
        {"no prefix in the set", 6, &setEmptyPrefix, "ABC"},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(IRC2_fn_strLayoutTagText("ABC", roCase.m_iStyle, roCase.m_psetPrefixes, oRandom), roCase.m_strExpected) << roCase.m_szName;
    // An empty prefix set draws nothing from the generator: the prefix only when there is one.
    EXPECT_EQ(IRC2_fn_strTagTextTo1252(""), "?");
    EXPECT_EQ(IRC2_fn_strTagTextTo1252("\xC3\xA0 la c\xC3\xB4te"), "\xE0 la c\xF4te");
    // A name of the database, already in the code page, stays as it is.
    EXPECT_EQ(IRC2_fn_strTagTextTo1252("Hern\xE1ndez"), "Hern\xE1ndez");
    EXPECT_FLOAT_EQ(IRC2_fn_oTagStyleColor(2).g, 0.69f);
    EXPECT_FLOAT_EQ(IRC2_fn_oTagStyleColor(9).r, 0.85f);
    EXPECT_FLOAT_EQ(IRC2_fn_oTagStyleColor(-1).a, 0.9f);
    for (const auto& [fSize, iSide] : std::vector<std::pair<float, int>>{{0.5f, 1}, {1.0f, 1}, {1.5f, 2}, {64.0f, 64}, {64.1f, 128}})
        EXPECT_EQ(IRC2_fn_iTagTextureSide(fSize), iSide) << fSize;
}

TEST(RoadTags, TextsInThePaintingFont)
{
    const Scene_TPointer<Render_CFont> spFont = fnPaintingFont();
    ASSERT_TRUE(spFont);
    EXPECT_EQ(IRC2_fn_strFoldTagText(IRC2_fn_strTagTextTo1252("\xC3\xA0 la c\xC3\xB4te"), *spFont), "A LA COTE");
    EXPECT_EQ(IRC2_fn_strFoldTagText("\xEF\xFF\xE9\n\xE7", *spFont), "IYE\n\xC7");
    // Characters the font lacks become its first glyph (the space); line breaks stay.
    EXPECT_EQ(IRC2_fn_strFoldTagText("A\x01\nB\x7F", *spFont), "A \nB ");

    // A text of no glyph draws the first glyph: a texture all the same.
    Scene_TPointer<Scene_CTexture> spNone = IRC2_CWorld::m_fn_spCreateTextTexture(spFont.get(), "\x01\x02", -1, nullptr);
    ASSERT_TRUE(spNone);
    // A name: power-of-two sides holding the text, DXT5 down to 1 x 1, its glyphs opaque at 0.9.
    Scene_TPointer<Scene_CTexture> spName = IRC2_CWorld::m_fn_spCreateTextTexture(spFont.get(), "Pogacar", 3, nullptr);
    auto* poName = dynamic_cast<Render_CDataTexture*>(spName.get());
    ASSERT_NE(poName, nullptr);
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    spFont->GetTextExtent("POGACAR", fWidth, fHeight);
    EXPECT_EQ(spName->GetWidth(), IRC2_fn_iTagTextureSide(fWidth));
    EXPECT_EQ(spName->GetHeight(), IRC2_fn_iTagTextureSide(fHeight));
    const Render_CPixelData& roData = *poName->GetData();
    EXPECT_EQ(roData.m_fn_roGetFormat().m_eFormat, Render_EFormat::DXT5);
    EXPECT_EQ(roData.m_fn_uiGetNumLevels(), Render_CPixelData::m_fn_uiMaxLevels(roData.m_fn_uiGetWidth(), roData.m_fn_uiGetHeight()));
    const std::vector<std::uint32_t> vecTop = Render_fnLevelToArgb(roData, 0);
    std::uint32_t uiMaxAlpha = 0;
    for (const std::uint32_t uiPixel : vecTop)
        uiMaxAlpha = std::max(uiMaxAlpha, uiPixel >> 24);
    EXPECT_NEAR(static_cast<int>(uiMaxAlpha), 230, 4);
    // The corners of the texture stay clear: the text is centred.
    EXPECT_EQ(vecTop.front() >> 24, 0u);
    EXPECT_EQ(vecTop.back() >> 24, 0u);
    // Nothing to draw, or no font: no texture.
    EXPECT_FALSE(IRC2_CWorld::m_fn_spCreateTextTexture(nullptr, "Name", -1, nullptr));
}

TEST(RoadTags, PlacesOnAClimb)
{
    // One texture of aspect 2 on a road 10 wide: 9 x 2 passes 15, so 7.2; footprint 28.8, the
    // cursor moving by 26.8 a painting.
    const std::vector<float> vecWide{2.0f};
    CFixedRandom oRandom;
    std::vector<IRC2_STagPlacement> vecPlacements;
    IRC2_fn_vPlaceClimbTags(fnRoad(10.0f), 1000.0f, 1100.0f, 5000.0f, vecWide, oRandom, vecPlacements);
    fnExpectDistances(fnDistances(vecPlacements), {1086.6f, 1059.8f, 1033.0f, 1006.2f});

    // A climb ending 50 before the finish stops 100 before it.
    vecPlacements.clear();
    IRC2_fn_vPlaceClimbTags(fnRoad(10.0f), 4850.0f, 4950.0f, 5000.0f, vecWide, oRandom, vecPlacements);
    fnExpectDistances(fnDistances(vecPlacements), {4886.6f, 4859.8f});
    // A climb with no room before the finish: none.
    vecPlacements.clear();
    IRC2_fn_vPlaceClimbTags(fnRoad(10.0f), 4920.0f, 4990.0f, 5000.0f, vecWide, oRandom, vecPlacements);
    EXPECT_TRUE(vecPlacements.empty());

    // A bend at the top drops the wide painting there, the cursor still moving by half its
    // length; a narrow painting (aspect 0.4: footprint 7.2, 5.2 a painting) stays on the bend.
    const IRC2_STagRoad oBend = fnRoad(10.0f, [](float _fDistance) { return _fDistance > 1080.0f ? 0.031f : 0.0f; });
    vecPlacements.clear();
    IRC2_fn_vPlaceClimbTags(oBend, 1000.0f, 1100.0f, 5000.0f, vecWide, oRandom, vecPlacements);
    fnExpectDistances(fnDistances(vecPlacements), {1073.2f, 1046.4f, 1019.6f, 992.8f});
    vecPlacements.clear();
    IRC2_fn_vPlaceClimbTags(oBend, 1080.0f, 1100.0f, 5000.0f, {0.4f}, oRandom, vecPlacements);
    fnExpectDistances(fnDistances(vecPlacements), {1097.4f, 1092.2f, 1087.0f, 1081.8f});

    // The density draw at 0 leaves a gap (the float draw's lower end, 10).
    oRandom.m_bHighInts = false;
    vecPlacements.clear();
    IRC2_fn_vPlaceClimbTags(fnRoad(10.0f), 1000.0f, 1100.0f, 5000.0f, vecWide, oRandom, vecPlacements);
    fnExpectDistances(fnDistances(vecPlacements), {1086.6f, 1049.8f, 1013.0f});
}

TEST(RoadTags, TextureIndexDraw)
{
    // Sixty textures: 45 names, then 15 slogans. The draw r maps to plain names below 30, styled
    // names below 80 and slogans above.
    const std::vector<float> vecAspects(60, 0.5f);
    struct SCase
    {
        float m_fDraw;
        int m_iIndex;
    };
    for (const SCase& roCase : {SCase{0.0f, 0}, SCase{15.0f, 5}, SCase{30.0f, 10}, SCase{55.0f, 27}, SCase{80.0f, 45}, SCase{90.0f, 52},
                                SCase{100.0f, 59}})
    {
        CFixedRandom oRandom;
        oRandom.m_dqFloats = {roCase.m_fDraw};
        std::vector<IRC2_STagPlacement> vecPlacements;
        IRC2_fn_vPlaceClimbTags(fnRoad(8.0f), 1000.0f, 1005.0f, 5000.0f, vecAspects, oRandom, vecPlacements);
        ASSERT_FALSE(vecPlacements.empty());
        EXPECT_EQ(vecPlacements.front().m_iTexture, roCase.m_iIndex) << roCase.m_fDraw;
    }
    // Fewer textures than the names (some failed): the index stays in the list.
    CFixedRandom oRandom;
    oRandom.m_dqFloats = {55.0f};
    std::vector<IRC2_STagPlacement> vecPlacements;
    IRC2_fn_vPlaceClimbTags(fnRoad(8.0f), 1000.0f, 1005.0f, 5000.0f, {0.5f, 0.5f, 0.5f}, oRandom, vecPlacements);
    ASSERT_FALSE(vecPlacements.empty());
    EXPECT_EQ(vecPlacements.front().m_iTexture, 2);
}

TEST_F(RoadTagsOnRoute, QuadsLieOnTheRoad)
{
    const float fRoadWidth = m_poSpline->fnGetRoadWidth(100.0f);
    ASSERT_GT(fRoadWidth, 0.0f);
    struct SCase
    {
        const char* m_szName;
        float m_fLine;
        float m_fSizeRatio;
        float m_fAspect;
        bool m_bMinimum;
        float m_fWidth;
    };
    const float w = fRoadWidth * 0.9f;
    const SCase aoCases[] = {
        {"centre", 0.5f, 0.9f, 1.0f, false, w},
        {"near the border", 0.1f, 0.9f, 1.0f, false, fRoadWidth * 0.2f},
        {"near the border, at least 2.5", 0.1f, 0.9f, 1.0f, true, std::max(2.5f, fRoadWidth * 0.2f)},
        {"long, shrunk", 0.5f, 0.9f, 4.0f, false, [&] { float f = w; while (4.0f * f > 15.0f) f *= 0.8f; return f; }()},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        IRC2_STagBuffer oBuffer;
        IRC2_fn_vAddTagQuad(oBuffer, 100.0f, roCase.m_fLine, roCase.m_fSizeRatio, 1, roCase.m_fAspect, roCase.m_bMinimum, false);
        const Scene_CPoint3* poCorners = &oBuffer.m_aoPositions[4];
        const Scene_CPoint3 oPlaced = s_fn_oPlaced(100.0f, roCase.m_fLine);
        const Scene_CPoint3 oCentre = (poCorners[0] + poCorners[1] + poCorners[2] + poCorners[3]) * 0.25f;
        EXPECT_NEAR(oCentre.x, oPlaced.x, 1e-3f);
        EXPECT_NEAR(oCentre.y, oPlaced.y, 1e-3f);
        EXPECT_NEAR(oCentre.z, oPlaced.z + 0.03f, 1e-4f);
        EXPECT_NEAR((poCorners[1] - poCorners[0]).Length(), roCase.m_fWidth, 1e-3f);
        EXPECT_NEAR((poCorners[2] - poCorners[0]).Length(), 2.0f * roCase.m_fWidth * roCase.m_fAspect, 1e-3f);
        // Across the road from corner 0 to 1, along it from 0 to 2 (the route runs along +x).
        EXPECT_NEAR(std::fabs((poCorners[2] - poCorners[0]).x), 2.0f * roCase.m_fWidth * roCase.m_fAspect, 1e-3f);
        EXPECT_NEAR(oBuffer.m_aoNormals[4].z, 1.0f, 1e-5f);
        // The texture's width along the road (corners 0 and 1 ahead), its height across it.
        EXPECT_EQ(oBuffer.m_aoUVs[4], (Scene_CTexCoord{1.0f, 1.0f}));
        EXPECT_EQ(oBuffer.m_aoUVs[5], (Scene_CTexCoord{1.0f, 0.0f}));
        EXPECT_EQ(oBuffer.m_aoUVs[7], (Scene_CTexCoord{0.0f, 0.0f}));
        EXPECT_GT(poCorners[0].x, poCorners[2].x);
        EXPECT_EQ((std::vector<std::uint16_t>(oBuffer.m_auwIndices.begin() + 6, oBuffer.m_auwIndices.begin() + 12)),
                  (std::vector<std::uint16_t>{4, 5, 6, 5, 7, 6}));
    }
    // No quad past the 50th.
    IRC2_STagBuffer oBuffer;
    const IRC2_STagBuffer oUntouched = oBuffer;
    LogCapture oLog;
    IRC2_fn_vAddTagQuad(oBuffer, 100.0f, 0.5f, 0.9f, IRC2_STagBuffer::s_iMaxQuads, 1.0f, false, false);
    EXPECT_TRUE(oLog.m_fn_bContains("iNumTags<iMaxTagsInGeometry"));
    EXPECT_EQ(oBuffer.m_aoPositions, oUntouched.m_aoPositions);
    EXPECT_EQ(oBuffer.m_auwIndices, oUntouched.m_auwIndices);
}

TEST_F(RoadTagsOnRoute, FinishFormAndTheQuadCap)
{
    // A banner of aspect 4 at distance 500: h = road width x 0.9 x 4.
    Scene_TPointer<Scene_CTexture> spBanner = fnTexture(64, 16);
    const float h = m_poSpline->fnGetRoadWidth(500.0f) * 0.9f * 4.0f;
    Scene_TPointer<Scene_CTriShape> spShape = IRC2_CWorld::m_fn_spBuildTagGeometry(spBanner.get(), 500.0f, 6, true, {}, 0);
    ASSERT_TRUE(spShape);
    const Scene_CTriShapeData* poData = spShape->GetTriData();
    ASSERT_NE(poData, nullptr);
    ASSERT_EQ(poData->GetVertexCount(), 24);
    EXPECT_EQ(poData->GetTriangleCount(), 12);
    const float afSteps[6] = {-2.0f, -4.0f, -6.0f, 3.0f, 5.0f, 7.0f};
    for (std::size_t q = 0; q < 6; ++q)
    {
        const Scene_CPoint3 oCentre = s_fn_oQuadCentre(poData->m_vecPositions, q);
        const Scene_CPoint3 oPlaced = s_fn_oPlaced(500.0f + afSteps[q] * h, 0.5f);
        EXPECT_NEAR(oCentre.x, oPlaced.x, 1e-2f) << q;
        EXPECT_NEAR(oCentre.y, oPlaced.y, 1e-2f) << q;
        // The three after the line are turned half a turn: their first corner on the other side.
        const Scene_CPoint3 oFirst = poData->m_vecPositions[q * 4] - oCentre;
        const Scene_CPoint3 oFirstBefore = poData->m_vecPositions[0] - s_fn_oQuadCentre(poData->m_vecPositions, 0);
        EXPECT_EQ(oFirst.Dot(oFirstBefore) < 0.0f, q >= 3) << q;
    }
    ASSERT_EQ(poData->m_vecColors.size(), 24u);
    EXPECT_EQ(poData->m_vecColors[5], (Scene_CColor{1.0f, 1.0f, 1.0f, 1.0f}));

    // A count of 54: reported, and no block past the 50th quad.
    {
        LogCapture oLog;
        Scene_TPointer<Scene_CTriShape> spMany = IRC2_CWorld::m_fn_spBuildTagGeometry(spBanner.get(), 500.0f, 54, true, {}, 0);
        EXPECT_TRUE(oLog.m_fn_bContains("Too Much Tags!"));
        ASSERT_TRUE(spMany);
        EXPECT_EQ(spMany->GetTriData()->GetVertexCount(), 48 * 4);
    }
    // Sixty places of one texture on a climb: 50 quads, the other texture's places left out,
    // tall or wide.
    for (const auto& [iWidth, iHeight] : {std::pair{64, 16}, std::pair{16, 64}})
    {
        std::vector<IRC2_STagPlacement> vecPlacements;
        for (int i = 0; i < 70; ++i)
            vecPlacements.push_back({100.0f + 5.0f * static_cast<float>(i), i % 7 == 0 ? 1 : 0});
        Scene_TPointer<Scene_CTexture> spTexture = fnTexture(iWidth, iHeight);
        Scene_TPointer<Scene_CTriShape> spClimb = IRC2_CWorld::m_fn_spBuildTagGeometry(spTexture.get(), 0.0f, 0, false, vecPlacements, 0);
        ASSERT_TRUE(spClimb);
        EXPECT_EQ(spClimb->GetTriData()->GetVertexCount(), 200) << iWidth << "x" << iHeight;
    }
    // No texture, or no place of that texture: no shape.
    EXPECT_FALSE(IRC2_CWorld::m_fn_spBuildTagGeometry(nullptr, 500.0f, 6, true, {}, 0));
    EXPECT_FALSE(IRC2_CWorld::m_fn_spBuildTagGeometry(spBanner.get(), 0.0f, 0, false, {{100.0f, 1}}, 0));
}

TEST(RoadTags, TagsFiles)
{
    fs::create_directories("TQ_Textures/tags");
    std::ofstream("TQ_Textures/tags/tags_fr.xml") << "<tags><prefix name=\"ALLEZ\"/><prefix name=\"ALLEZ\"/><independant name=\"\xC3\x80 BLOC\"/>"
                                                     "<other name=\"x\"/><prefix/><independant name=\"CHAPEAU\"/></tags>";
    std::ofstream("TQ_Textures/tags/broken.xml") << "<tags><prefix name=\"A\"";
    IRC2_fnGetClientContext().m_fn_vReset();
    IRC2_CWorld oWorld(1, 1);
    std::set<std::string> setPrefixes;
    std::set<std::string> setSlogans;
    {
        LogCapture oLog;
        EXPECT_TRUE(oWorld.m_fn_bLoadStageXml("./TQ_Textures/tags/tags_fr.xml", setPrefixes, setSlogans));
        EXPECT_TRUE(oLog.m_fn_bContains("loading ./TQ_Textures/tags/tags_fr.xml\n"));
    }
    EXPECT_EQ(setPrefixes, (std::set<std::string>{"ALLEZ"}));
    EXPECT_EQ(setSlogans, (std::set<std::string>{"CHAPEAU", "\xC3\x80 BLOC"}));
    for (const char* szFile : {"./TQ_Textures/tags/broken.xml", "./TQ_Textures/tags/missing.xml"})
    {
        std::set<std::string> setNoPrefixes;
        std::set<std::string> setNoSlogans;
        LogCapture oLog;
        EXPECT_FALSE(oWorld.m_fn_bLoadStageXml(szFile, setNoPrefixes, setNoSlogans));
        EXPECT_TRUE(oLog.m_fn_bContains(std::string("Failed to load stage xml file ") + szFile)) << szFile;
        EXPECT_TRUE(setNoPrefixes.empty());
        EXPECT_TRUE(setNoSlogans.empty());
    }
}

namespace {

// A route climbing at 8 % from 200 to 600, its zones, and a world built on it with the painting
// font and a tags file in the run folder.
class RoadTagsOnAClimb : public ::testing::Test
{
protected:
    RoadTagsOnAClimb()
    {
        CRandom_fnSetRunSeed(162);
        IRC2_fnGetClientContext().m_fn_vReset();
        CTestRoute oRoute;
        oRoute.m_fLength = 1000.0f;
        oRoute.m_vecSlopes = {{200.0f, 0.0f}, {400.0f, 0.08f}, {400.0f, 0.0f}};
        oRoute.m_vecSprints = {{"finish_flatstage", "", 1000.0f}};
        m_spStage = StageTestkit_fnBuildStage(oRoute);
        m_poSpline = std::make_unique<CRaceSpline>(*m_spStage, false, RACESPLINE_MINI_RACE_LENGTH);
        m_poZones = std::make_unique<SplineInfo>(*m_poSpline);
        fs::create_directories("TQ_Gui");
        fs::copy_file(VZV_GAME_DIR "/TQ_Gui/FGKlara20_A.NFF", "TQ_Gui/FGKlara20_A.NFF", fs::copy_options::overwrite_existing);
        fs::create_directories("TQ_Textures/tags");
        std::ofstream("TQ_Textures/tags/tags_it.xml")
            << "<tags><prefix name=\"FORZA\"/><prefix name=\"VAI\"/><independant name=\"GIRO\"/><independant name=\"SALITA\"/>"
               "<independant name=\"TIFOSI\"/></tags>";
        for (std::size_t i = 0; i < m_oTexts.m_aFavourites.size(); ++i)
            m_oTexts.m_aFavourites[i] = "Rider" + std::to_string(i + 1);
        m_oTexts.m_strTagsFile = "tags_it.xml";
        m_poWorld = std::make_unique<IRC2_CWorld>(1, 1);
        IRC2_SWorldBuild oBuild;
        oBuild.m_poSpline = m_poSpline.get();
        oBuild.m_poZones = m_poZones.get();
        m_poWorld->m_fn_vBuildScene(oBuild);
    }
    ~RoadTagsOnAClimb() override
    {
        m_poWorld.reset();
        IRC2_fnGetClientContext().m_fn_vReset();
        CRandom_fnClearRunSeed();
    }

    Scene_TPointer<CStageData> m_spStage;
    std::unique_ptr<CRaceSpline> m_poSpline;
    std::unique_ptr<SplineInfo> m_poZones;
    IRC2_SRoadTagTexts m_oTexts;
    std::unique_ptr<IRC2_CWorld> m_poWorld;
};

} // namespace

TEST_F(RoadTagsOnAClimb, PaintingsOfTheClimbInShapesBehindLevelsOfDetail)
{
    ASSERT_GT(m_poZones->m_fn_iGetNumZonesOfType(eZoneType_Climb), 0);
    m_poWorld->m_fn_vLoadRoadTags(m_poZones.get(), m_oTexts, m_spStage.get());
    // 45 names in their styles, then the three slogans.
    EXPECT_EQ(m_poWorld->m_fn_roGetTagTextures().size(), 48u);
    EXPECT_EQ(m_poWorld->m_fn_roGetTagPrefixes(), (std::set<std::string>{"FORZA", "VAI"}));
    float fFoot = 1e9f;
    float fTop = 0.0f;
    for (int i = 0; i < m_poZones->m_fn_iGetNumZones(); ++i)
        if (m_poZones->m_fn_eGetType(i) == eZoneType_Climb)
        {
            fFoot = std::min(fFoot, m_poZones->m_fn_fGetStart(i));
            fTop = std::max(fTop, m_poZones->m_fn_fGetEnd(i));
        }
    Scene_CPoint3 oFoot;
    Scene_CPoint3 oTop;
    Scene_CMatrix3 oRotation;
    // The last painting is placed once the cursor is on the climb and may reach below its foot
    // by a painting's length (at most 30).
    IRC2_fn_vPlaceOnRoad(oFoot, oRotation, fFoot - 31.0f, 0.5f, 0.0f, 0.0f, nullptr, false);
    IRC2_fn_vPlaceOnRoad(oTop, oRotation, fTop + 5.0f, 0.5f, 0.0f, 0.0f, nullptr, false);
    Scene_CNode* poRoot = m_poWorld->m_fn_poGetRoadTagsRoot();
    ASSERT_NE(poRoot, nullptr);
    const auto* poAlpha = dynamic_cast<const Scene_CAlphaProperty*>(poRoot->GetProperty(Scene_CProperty::eAlpha));
    ASSERT_NE(poAlpha, nullptr);
    EXPECT_TRUE(poAlpha->m_bBlending);
    EXPECT_TRUE(poAlpha->m_bTesting);
    EXPECT_EQ(poAlpha->m_eTest, Scene_CAlphaProperty::eGreater);
    ASSERT_GT(poRoot->GetChildCount(), 0);
    int iQuads = 0;
    for (int i = 0; i < poRoot->GetChildCount(); ++i)
    {
        auto* poLOD = dynamic_cast<Scene_CLODNode*>(poRoot->GetAt(i));
        ASSERT_NE(poLOD, nullptr);
        ASSERT_EQ(poLOD->GetChildCount(), 1);
        auto* poShape = dynamic_cast<Scene_CTriShape*>(poLOD->GetAt(0));
        ASSERT_NE(poShape, nullptr);
        const int iVertices = poShape->GetTriData()->GetVertexCount();
        EXPECT_LE(iVertices, 200);
        iQuads += iVertices / 4;
        ASSERT_EQ(poLOD->GetRanges().size(), 1u);
        EXPECT_FLOAT_EQ(poLOD->GetRanges()[0].m_fNear, 0.0f);
        EXPECT_NEAR(poLOD->GetRanges()[0].m_fFar, poShape->GetWorldBound().GetRadius() + 100.0f, 1e-3f);
        // On the climb: every corner between its foot and its top (the route runs along +x).
        for (const Scene_CPoint3& roCorner : poShape->GetTriData()->m_vecPositions)
        {
            EXPECT_GT(roCorner.x, oFoot.x);
            EXPECT_LT(roCorner.x, oTop.x);
        }
    }
    EXPECT_GT(iQuads, 10);
}

TEST_F(RoadTagsOnAClimb, TheFinishBannerAndItsProperties)
{
    Scene_CNode* poRoot = m_poWorld->m_fn_poGetFinishRoadTagsRoot();
    ASSERT_NE(poRoot, nullptr);
    // No picture reader or no file: reported, and nothing drawn.
    {
        LogCapture oLog;
        m_poWorld->m_fn_vBuildFinishTags();
        EXPECT_TRUE(oLog.m_fn_bContains("Cannot CreateTextureFromFile ./Blocs/Borders/Vazuvav_Ad_11_Banner.dds"));
        EXPECT_EQ(poRoot->GetChildCount(), 0);
    }
    const auto* poAlpha = dynamic_cast<const Scene_CAlphaProperty*>(poRoot->GetProperty(Scene_CProperty::eAlpha));
    ASSERT_NE(poAlpha, nullptr);
    EXPECT_FALSE(poAlpha->m_bBlending);
    EXPECT_TRUE(poAlpha->m_bTesting);
    const auto* poDepth = dynamic_cast<const Scene_CZBufferProperty*>(poRoot->GetProperty(Scene_CProperty::eZBuffer));
    ASSERT_NE(poDepth, nullptr);
    EXPECT_TRUE(poDepth->m_bWrite);
    EXPECT_EQ(poDepth->m_eFunction, Scene_CAlphaProperty::eLessEqual);

    // The banner of the run folder: six quads about the finish line.
    std::unique_ptr<ConfigurableImageConverter> poConverter = ConfigurableImageConverter::m_fn_poCreate();
    poConverter->m_fn_vAddReader(std::make_unique<ConfigurableDDSReader>(1));
    Render_CImageConverter::m_fn_vSetCurrent(std::move(poConverter));
    Pic_CDdsImage oImage;
    oImage.m_oHeader.m_uiWidth = 64;
    oImage.m_oHeader.m_uiHeight = 16;
    oImage.m_avecLevels.emplace_back(64u * 16u * 4u, std::uint8_t(0xFF));
    fs::create_directories("Blocs/Borders");
    ASSERT_TRUE(Pic_fnSaveDDSImage("Blocs/Borders/Vazuvav_Ad_11_Banner.dds", oImage));
    IRC2_CWorld oWorld(1, 1);
    IRC2_SWorldBuild oBuild;
    oBuild.m_poSpline = m_poSpline.get();
    oWorld.m_fn_vBuildScene(oBuild);
    oWorld.m_fn_vBuildFinishTags();
    Render_CImageConverter::m_fn_vSetCurrent(nullptr);
    ASSERT_EQ(oWorld.m_fn_poGetFinishRoadTagsRoot()->GetChildCount(), 1);
    auto* poShape = dynamic_cast<Scene_CTriShape*>(oWorld.m_fn_poGetFinishRoadTagsRoot()->GetAt(0));
    ASSERT_NE(poShape, nullptr);
    EXPECT_EQ(poShape->GetTriData()->GetVertexCount(), 24);
}
