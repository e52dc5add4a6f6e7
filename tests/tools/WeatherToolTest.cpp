// The scenery tool's weather: sky domes and their colours, dome lights, the weather textures and
// the light presets checked against what is described.
#include "WeatherDescription.h"

#include "picture/DdsPicture.h"
#include "scene/Light.h"
#include "scene/TriShape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Parses weather descriptions written in the tests and checks what is built from them: the sky's
// vertices and faces, the dome's lights, the encoded textures and the check of light presets.
// Texts that must parse go through fnParse, while faulty ones call Vzscn_fnParseWeather directly
// so that the message can be compared. g_szSkyLights is a ring of eight, the fewest sky lights a
// dome may have, so a dome that uses it passes the count and fails only for what its case is
// about.
const char* const g_szSkyLights = "  ring 8 #808080 0.3 25\n";

Vzscn_SWeather fnParse(const std::string& _strText)
{
    // This function returns a value, so it can only use EXPECT: after a failed parse the caller
    // still gets the weather as far as it was filled, and has to check the sizes before it
    // indexes.
    Vzscn_SWeather oWeather;
    std::string strError;
    EXPECT_TRUE(Vzscn_fnParseWeather(_strText, "w.weather", &oWeather, &strError)) << strError;
    return oWeather;
}

} // namespace

TEST(WeatherTool, FaultyLinesAreNamedWithTheirFileAndLine)
{
    const std::string strDome = std::string("dome d.nif\n  sun #ffffff 1 45 0\n") + g_szSkyLights;
    const std::pair<std::string, std::string> aoCases[] = {
        {"sky s.nif #ffffff #ffffff\n", "w.weather:1: expected: sky <file.nif> <zenith> <horizon> <ground>"},
        {"sun #ffffff 1 45 0\n", "w.weather:1: expected, inside a dome: sun <colour> <dimmer> <elevation> <azimuth>"},
        {"dome DL_Average.nif\n", "w.weather:1: DL_Average.nif is the game's build file, not a dome light"},
        {strDome, "w.weather:3: dome d.nif is not ended"},
        {"dome d.nif\n  ring 8 #808080 0.3 25\nend\n", "w.weather:3: dome d.nif needs one sun"},
        {"dome d.nif\n  sun #ffffff 1 45 0\n  ring 7 #808080 0.3 25\nend\n", "w.weather:4: dome d.nif has 7 sky lights, not 8 to 24"},
        {strDome + "  ring 17 #808080 0.3 25\nend\n", "w.weather:5: dome d.nif has 25 sky lights, not 8 to 24"},
        {"dome d.nif\n  ring 2.5 #808080 0.3 25\n", "w.weather:2: expected, inside a dome: ring <count> <colour> <dimmer> <elevation> [<azimuth>]"},
        {"texture a.dds puff 2 64\n", "w.weather:1: expected: texture <file.dds> streak|puff <width> <height> (4 to 512)"},
        {"cloud c.nif\n", "w.weather:1: unknown statement cloud"},
    };
    for (const auto& [strText, strWanted] : aoCases)
    {
        Vzscn_SWeather oWeather;
        std::string strError;
        EXPECT_FALSE(Vzscn_fnParseWeather(strText, "w.weather", &oWeather, &strError)) << strText;
        EXPECT_EQ(strError, strWanted);
    }
}

TEST(WeatherTool, TheSkyRunsFromTheGroundToTheZenithAndTheDomeHoldsItsLights)
{
    const Vzscn_SWeather oWeather = fnParse(std::string("sky s.nif #0000ff #ffffff #00ff00\n"
                                                        "dome d.nif\n  sun #ffffff 1 90 0\n  ring 4 #ff0000 0.5 0 90\n  ring 4 #800000 0.5 30\nend\n"));
    ASSERT_EQ(oWeather.m_vecSkies.size(), 1u);
    Scene_TPointer<Scene_CNode> spSky = Vzscn_fnBuildSky(oWeather.m_vecSkies[0]);
    EXPECT_EQ(spSky->GetName(), "s");
    auto* poCiel = dynamic_cast<Scene_CTriShape*>(spSky->GetObjectByName("ciel"));
    ASSERT_NE(poCiel, nullptr);
    const Scene_CTriShapeData& roData = *poCiel->GetTriData();
    // The loop below reads a colour for each position by the same index, so unequal counts have to
    // stop the test here.
    ASSERT_EQ(roData.m_vecColors.size(), roData.m_vecPositions.size());
    int iAbove = 0;
    for (std::size_t i = 0; i < roData.m_vecPositions.size(); ++i)
    {
        const Scene_CPoint3& roAt = roData.m_vecPositions[i];
        const float fElevation = std::atan2(roAt.z, std::hypot(roAt.x, roAt.y)) * 180.0f / 3.14159265f;
        const Scene_CColor& roColour = roData.m_vecColors[i];
        // Three bands are checked: ground below -1 degree, horizon at 0 and zenith from 20 up,
        // with 19.99 leaving room for rounding. Vertices between these bands are passed over,
        // since their colours may be blends.
        if (fElevation < -1.0f)
            EXPECT_EQ(roColour, (Scene_CColor{0, 1, 0, 1}));
        else if (std::fabs(fElevation) < 0.01f)
            EXPECT_EQ(roColour, (Scene_CColor{1, 1, 1, 1}));
        else if (fElevation > 19.99f)
        {
            EXPECT_EQ(roColour, (Scene_CColor{0, 0, 1, 1}));
            ++iAbove;
        }
    }
    // Without a vertex in the top band the zenith check above would pass without having compared
    // anything.
    EXPECT_GT(iAbove, 0);
    // Every face turns towards the centre.
    for (const auto& raTriangle : roData.GetTriangles())
    {
        const Scene_CPoint3& a = roData.m_vecPositions[raTriangle[0]];
        const Scene_CPoint3 ab = roData.m_vecPositions[raTriangle[1]] - a;
        const Scene_CPoint3 ac = roData.m_vecPositions[raTriangle[2]] - a;
        // The cross product of two edges is the face's normal. The centre is the origin, so corner
        // a is also the direction outwards, and a negative dot product means that the face looks
        // inwards, where the viewer is.
        const Scene_CPoint3 oNormal(ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x);
        EXPECT_LT(oNormal.Dot(a), 0.0f);
    }

    ASSERT_EQ(oWeather.m_vecDomes.size(), 1u);
    Scene_TPointer<Scene_CNode> spDome = Vzscn_fnBuildDome(oWeather.m_vecDomes[0]);
    ASSERT_EQ(spDome->GetChildCount(), 9);
    // The order of the children matters: the sun is at 0 and the rings follow as described, so two
    // rings of four make nine children and index 1 is the first light of the first ring.
    const Scene_CLight* poSun = spDome->GetAt(0)->AsLight();
    ASSERT_NE(poSun, nullptr);
    EXPECT_EQ(poSun->GetName(), "MainLight");
    // A sun at elevation 90 stands overhead, so its light runs straight down.
    EXPECT_NEAR(poSun->GetDirection().z, -1.0f, 1e-6f);
    // The first light of the first ring comes from azimuth 90, on the horizon: it shines along -y.
    const Scene_CLight* poFirst = spDome->GetAt(1)->AsLight();
    EXPECT_NEAR(poFirst->GetDirection().y, -1.0f, 1e-6f);
    EXPECT_EQ(poFirst->GetDimmer(), 0.5f);
    EXPECT_EQ(poFirst->GetColor(), Scene_CPoint3(1, 0, 0));
}

TEST(WeatherTool, TexturesAreWhiteWithTheirShapeInTheAlpha)
{
    for (Vzscn_ETexture eKind : {Vzscn_ETexture::Streak, Vzscn_ETexture::Puff})
    {
        const std::vector<std::uint8_t> vecBytes = Vzscn_fnEncodeWeatherTexture({"t.dds", eKind, 16, 32});
        Pic_CDdsImage oImage;
        ASSERT_EQ(Pic_fnDecodeDDSImage(vecBytes.data(), vecBytes.size(), "t.dds", oImage), Pic_eDds_OK);
        ASSERT_EQ(oImage.m_oHeader.m_uiWidth, 16u);
        const std::vector<std::uint32_t> vecPixels =
            Pic_fnDdsLevelPixels(oImage.m_oHeader.m_eFormat, oImage.m_avecLevels[0].data(), oImage.m_avecLevels[0].size(), 16, 32);
        const auto fnAlpha = [&](int _iX, int _iY) { return vecPixels[static_cast<std::size_t>(_iY * 16 + _iX)] >> 24; };
        // Rows are 16 pixels wide, so this index is row 16, column 8, the middle of the 16 x 32
        // picture. The alpha has to be strong there and nearly gone at the corner.
        EXPECT_EQ(vecPixels[16 * 16 + 8] & 0xFFFFFFu, 0xFFFFFFu);
        EXPECT_GT(fnAlpha(8, 16), 200u);
        EXPECT_LT(fnAlpha(0, 0), 20u);
        EXPECT_LT(fnAlpha(8, 0), fnAlpha(8, 16));
    }
}

TEST(WeatherTool, PresetsMustNameDescribedSkiesAndDomeLights)
{
    const Vzscn_SWeather oWeather = fnParse(std::string("sky s.nif #0000ff #ffffff #00ff00\ndome d.nif\n  sun #ffffff 1 90 0\n") + g_szSkyLights + "end\n");
    const std::pair<const char*, const char*> aoCases[] = {
        {"<l><light weather='good'><sky file='s.nif'/><domelight file='d.nif'/></light></l>", ""},
        {"<l>\n<light weather='good'><sky file='t.nif'/><domelight file='d.nif'/></light></l>", "lights.xml:2: sky t.nif is not described"},
        {"<l><light weather='bad'><sky file='s.nif'/></light></l>", "lights.xml:1: dome light (none) is not described"},
        {"<l><light><sky file='s.nif'/><domelight file='d.nif'/></light></l>", "lights.xml:1: a light without weather"},
    };
    for (const auto& [szText, szWanted] : aoCases)
    {
        std::string strError;
        EXPECT_EQ(Vzscn_fnCheckLightPresets(szText, "lights.xml", oWeather, &strError), *szWanted == '\0') << szText;
        EXPECT_EQ(strError, szWanted);
    }
    std::string strError;
    // XML that breaks off is refused as well; only the refusal is checked, not its wording.
    EXPECT_FALSE(Vzscn_fnCheckLightPresets("<l><light", "lights.xml", oWeather, &strError));
}
