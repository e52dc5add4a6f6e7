// Reading the weather descriptions and writing skies, dome lights and weather textures.
#include "WeatherDescription.h"

#include "ArtDescription.h"
#include "core/xml/XmlDocument.h"
#include "picture/DdsPicture.h"
#include "scene/Light.h"
#include "scene/TriShape.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <set>
#include <sstream>

namespace {

// Distance of the dome's vertices from the scene's origin, in scene units.
constexpr float g_fSkyRadius = 2000.0f;
// One segment spans 15 degrees. The triangle indices are 16 bits wide, so rings times segments has
// to stay within 65536; now it is 8 * 24 = 192 vertices.
constexpr int g_iSkySegments = 24;
// Elevations of the dome's rings, degrees: a skirt below the horizon, then up to the top.
constexpr float g_afSkyRings[] = {-30.0f, 0.0f, 6.0f, 12.0f, 20.0f, 45.0f, 70.0f, 90.0f};
// The zenith colour holds from this elevation up.
constexpr float g_fZenithFrom = 20.0f;
// The error text in fnCheckDome spells these two limits out as "8 to 24", so a change here needs
// the same change there.
constexpr std::size_t g_uiMinSkyLights = 8;
constexpr std::size_t g_uiMaxSkyLights = 24;
// The build-information file of the game keeps this name in "DomeLights/".
constexpr const char* g_szReservedDome = "DL_Average.nif";

// The whole word has to be a number: "12x" and an empty word are refused, and so are infinities
// and NaN, which from_chars itself would accept. The target may already be overwritten when the
// result is false, as "12x" stores 12 before the end test fails.
bool fnParseFloat(std::string_view _oText, float* _pfValue)
{
    const char* pEnd = _oText.data() + _oText.size();
    const std::from_chars_result oResult = std::from_chars(_oText.data(), pEnd, *_pfValue);
    return oResult.ec == std::errc() && oResult.ptr == pEnd && std::isfinite(*_pfValue);
}

// Scales each channel from 0..255 to 0..1. The target keeps its old value when the word is not a
// colour.
bool fnParseColour(std::string_view _oText, Vzscn_SRgb* _poColour)
{
    Vzart_SColour oColour;
    if (!Vzart_fnParseHexColour(_oText, &oColour))
        return false;
    *_poColour = {oColour.m_ucRed / 255.0f, oColour.m_ucGreen / 255.0f, oColour.m_ucBlue / 255.0f};
    return true;
}

// The text must be longer than the ending, so a bare ".nif" is refused and a file name always has
// a stem. The comparison is case-sensitive.
bool fnEndsWith(const std::string& _strText, const std::string& _strEnd)
{
    return _strText.size() > _strEnd.size() && _strText.compare(_strText.size() - _strEnd.size(), _strEnd.size(), _strEnd) == 0;
}

// Linear from A at 0 to B at 1. The factor is not clamped here, so the caller keeps it in range.
Vzscn_SRgb fnMix(const Vzscn_SRgb& _roA, const Vzscn_SRgb& _roB, float _fT)
{
    return {_roA.m_fRed + (_roB.m_fRed - _roA.m_fRed) * _fT, _roA.m_fGreen + (_roB.m_fGreen - _roA.m_fGreen) * _fT,
            _roA.m_fBlue + (_roB.m_fBlue - _roA.m_fBlue) * _fT};
}

// The sky's colour at an elevation in degrees.
Vzscn_SRgb fnSkyColour(const Vzscn_SSky& _roSky, float _fElevation)
{
    // Strictly below: the ring at 0 degrees already takes the horizon colour, so the ground colour
    // blends into it over the skirt between -30 and 0.
    if (_fElevation < 0.0f)
        return _roSky.m_oGround;
    // With the hold at 20 degrees, 6 degrees mixes in 0.3 of the zenith colour, and 20, 45 or 90
    // all give the pure zenith colour.
    return fnMix(_roSky.m_oHorizon, _roSky.m_oZenith, std::min(_fElevation / g_fZenithFrom, 1.0f));
}

// Packs to 0xAARRGGBB. Values outside 0..1 are clamped first, since an overflowing channel would
// spill into its neighbour's bits; 0.5 rounds to 128.
std::uint32_t fnPixel(const Vzscn_SRgb& _roColour, float _fAlpha)
{
    const auto fnByte = [](float _fValue) { return static_cast<std::uint32_t>(std::lround(std::clamp(_fValue, 0.0f, 1.0f) * 255.0f)); };
    return fnByte(_fAlpha) << 24 | fnByte(_roColour.m_fRed) << 16 | fnByte(_roColour.m_fGreen) << 8 | fnByte(_roColour.m_fBlue);
}

// Writes each pixel lowest byte first, giving blue, green, red, alpha whatever the byte order of
// the machine. The list must hold width times height pixels, row by row; the sizes are not
// compared here.
std::vector<std::uint8_t> fnEncodeRgba(const std::vector<std::uint32_t>& _rvecPixels, int _iWidth, int _iHeight)
{
    Pic_CDdsImage oImage;
    oImage.m_oHeader.m_uiWidth = static_cast<std::uint32_t>(_iWidth);
    oImage.m_oHeader.m_uiHeight = static_cast<std::uint32_t>(_iHeight);
    oImage.m_oHeader.m_eFormat = Pic_EDdsFormat::RGBA32;
    std::vector<std::uint8_t>& rvecLevel = oImage.m_avecLevels.emplace_back();
    rvecLevel.reserve(_rvecPixels.size() * 4);
    for (std::uint32_t uiPixel : _rvecPixels)
        for (int iShift = 0; iShift < 32; iShift += 8)
            rvecLevel.push_back(static_cast<std::uint8_t>(uiPixel >> iShift));
    return Pic_fnEncodeDDSImage(oImage);
}

float fnRadians(float _fDegrees) { return _fDegrees * std::numbers::pi_v<float> / 180.0f; }

} // namespace

// Reads line by line with one piece of state, the open dome: sky, texture and dome are taken only
// outside a dome, sun, ring and end only inside one. Statements are stored as they are read, so
// after a failure _poWeather still holds those before the bad line.
bool Vzscn_fnParseWeather(const std::string& _strText, const std::string& _strFile, Vzscn_SWeather* _poWeather, std::string* _pstrError)
{
    std::istringstream oLines(_strText);
    std::string strLine;
    int iLine = 0;
    // Points into m_vecDomes, where adding a dome may move the elements. It stays valid because no
    // second dome can start until "end" has set it back to null.
    Vzscn_SDome* poDome = nullptr;
    const auto fnFail = [&](const std::string& _strWhat) {
        *_pstrError = _strFile + ":" + std::to_string(iLine) + ": " + _strWhat;
        return false;
    };
    // Runs at "end", when all lights of the dome are known, so the reported line is that of "end"
    // and not of a light.
    const auto fnCheckDome = [&]() {
        const auto iSuns = std::count_if(poDome->m_vecLights.begin(), poDome->m_vecLights.end(),
                                         [](const Vzscn_SDomeLight& _roLight) { return _roLight.m_strName == "MainLight"; });
        // Every light that is not the sun counts as a sky light, summed over all rings: rings of 6
        // and 4 give 10.
        const std::size_t uiSky = poDome->m_vecLights.size() - static_cast<std::size_t>(iSuns);
        if (iSuns != 1)
            return fnFail("dome " + poDome->m_strFile + " needs one sun");
        if (uiSky < g_uiMinSkyLights || uiSky > g_uiMaxSkyLights)
            return fnFail("dome " + poDome->m_strFile + " has " + std::to_string(uiSky) + " sky lights, not 8 to 24");
        return true;
    };
    while (std::getline(oLines, strLine))
    {
        ++iLine;
        std::istringstream oWords(strLine);
        std::vector<std::string> vecWords;
        for (std::string strWord; oWords >> strWord;)
            vecWords.push_back(strWord);
        // Words split by >> are never empty, so the first character can be read. A '#' opens a
        // comment only at the start of the first word; further along it belongs to an argument.
        if (vecWords.empty() || vecWords[0][0] == '#')
            continue;
        const std::string& rstrVerb = vecWords[0];
        if (rstrVerb == "sky")
        {
            Vzscn_SSky oSky;
            // The word count is tested before any word is indexed; the order of these conditions
            // keeps short lines from reading past the list.
            if (poDome != nullptr || vecWords.size() != 5 || !fnEndsWith(vecWords[1], ".nif") || !fnParseColour(vecWords[2], &oSky.m_oZenith)
                || !fnParseColour(vecWords[3], &oSky.m_oHorizon) || !fnParseColour(vecWords[4], &oSky.m_oGround))
                return fnFail("expected: sky <file.nif> <zenith> <horizon> <ground>");
            oSky.m_strFile = vecWords[1];
            _poWeather->m_vecSkies.push_back(oSky);
        }
        else if (rstrVerb == "dome")
        {
            if (poDome != nullptr || vecWords.size() != 2 || !fnEndsWith(vecWords[1], ".nif"))
                return fnFail("expected: dome <file.nif>, outside another dome");
            if (vecWords[1] == g_szReservedDome)
                return fnFail(std::string(g_szReservedDome) + " is the game's build file, not a dome light");
            // The dome is stored before its lights are known; the sun and ring lines that follow
            // fill it in place.
            poDome = &_poWeather->m_vecDomes.emplace_back();
            poDome->m_strFile = vecWords[1];
        }
        else if (rstrVerb == "sun" || rstrVerb == "ring")
        {
            const bool bSun = rstrVerb == "sun";
            // Index of the colour word. A ring has its count in front, which shifts the colour and
            // all that follows by one.
            const std::size_t uiFirst = bSun ? 1 : 2;
            Vzscn_SDomeLight oLight;
            float fCount = 1.0f;
            // The count is read as a float and must be whole and at least 1: "6" passes, "2.5" and
            // "0" do not. A missing count becomes an empty word, which fnParseFloat refuses.
            const bool bCount = bSun || (fnParseFloat(vecWords.size() > 1 ? vecWords[1] : "", &fCount) && fCount >= 1.0f && fCount == std::floor(fCount));
            // A sun needs exactly 5 words. A ring has 6, or 5 without its azimuth, which then
            // stays at 0.
            const bool bWords = vecWords.size() == uiFirst + 4 || (!bSun && vecWords.size() == uiFirst + 3);
            // bWords has to come before the indexed words, as it proves they exist.
            if (poDome == nullptr || !bCount || !bWords || !fnParseColour(vecWords[uiFirst], &oLight.m_oColour)
                || !fnParseFloat(vecWords[uiFirst + 1], &oLight.m_fDimmer) || !fnParseFloat(vecWords[uiFirst + 2], &oLight.m_fElevation)
                || (vecWords.size() == uiFirst + 4 && !fnParseFloat(vecWords[uiFirst + 3], &oLight.m_fAzimuth)))
                return fnFail(bSun ? "expected, inside a dome: sun <colour> <dimmer> <elevation> <azimuth>"
                                   : "expected, inside a dome: ring <count> <colour> <dimmer> <elevation> [<azimuth>]");
            const int iCount = static_cast<int>(fCount);
            for (int i = 0; i < iCount; ++i)
            {
                Vzscn_SDomeLight oOne = oLight;
                // The number is the light's place in the dome, not in its ring, so names stay
                // distinct across rings. With the sun listed first, the first sky light is "Sky1".
                oOne.m_strName = bSun ? "MainLight" : "Sky" + std::to_string(poDome->m_vecLights.size());
                // Spreads the ring evenly from the given azimuth: 4 lights from 45 degrees stand
                // at 45, 135, 225 and 315. Angles past 360 are left as they are, since only their
                // sine and cosine are used.
                oOne.m_fAzimuth += 360.0f * static_cast<float>(i) / static_cast<float>(iCount);
                poDome->m_vecLights.push_back(oOne);
            }
        }
        else if (rstrVerb == "end")
        {
            if (poDome == nullptr)
                return fnFail("end outside a dome");
            // fnCheckDome has already written the error text.
            if (!fnCheckDome())
                return false;
            poDome = nullptr;
        }
        else if (rstrVerb == "texture")
        {
            Vzscn_STexture oTexture;
            float fWidth = 0.0f;
            float fHeight = 0.0f;
            if (poDome != nullptr || vecWords.size() != 5 || !fnEndsWith(vecWords[1], ".dds") || (vecWords[2] != "streak" && vecWords[2] != "puff")
                || !fnParseFloat(vecWords[3], &fWidth) || !fnParseFloat(vecWords[4], &fHeight) || fWidth < 4.0f || fHeight < 4.0f
                || fWidth > 512.0f || fHeight > 512.0f)
                return fnFail("expected: texture <file.dds> streak|puff <width> <height> (4 to 512)");
            oTexture.m_strFile = vecWords[1];
            oTexture.m_eKind = vecWords[2] == "streak" ? Vzscn_ETexture::Streak : Vzscn_ETexture::Puff;
            // Cuts off a fraction, so 64.5 becomes 64; the range test above keeps the result
            // within 4 to 512.
            oTexture.m_iWidth = static_cast<int>(fWidth);
            oTexture.m_iHeight = static_cast<int>(fHeight);
            _poWeather->m_vecTextures.push_back(oTexture);
        }
        else
            return fnFail("unknown statement " + rstrVerb);
    }
    // The input ended inside a dome, so its light counts were never checked. The line reported is
    // the last one read.
    if (poDome != nullptr)
        return fnFail("dome " + poDome->m_strFile + " is not ended");
    return true;
}

// A file that cannot be read is reported without a line number, as no line was reached.
bool Vzscn_fnReadWeather(const std::string& _strFile, Vzscn_SWeather* _poWeather, std::string* _pstrError)
{
    std::string strText;
    if (!Vzart_fnReadText(_strFile, &strText))
    {
        *_pstrError = "cannot read " + _strFile;
        return false;
    }
    return Vzscn_fnParseWeather(strText, _strFile, _poWeather, _pstrError);
}

// Lays the vertices out ring by ring from the skirt upwards, 24 to a ring, then joins neighbouring
// rings with triangles. The index arithmetic below relies on that order.
Scene_TPointer<Scene_CNode> Vzscn_fnBuildSky(const Vzscn_SSky& _roSky)
{
    std::vector<Scene_CPoint3> vecPositions;
    std::vector<Scene_CColor> vecColours;
    for (float fElevation : g_afSkyRings)
    {
        const float fUp = fnRadians(fElevation);
        // One colour serves a whole ring; the gradient between rings comes from interpolating the
        // vertex colours. That is why there is a ring at exactly 20 degrees, where the zenith
        // colour begins to hold.
        const Vzscn_SRgb oColour = fnSkyColour(_roSky, fElevation);
        for (int iSegment = 0; iSegment < g_iSkySegments; ++iSegment)
        {
            const float fAround = 2.0f * std::numbers::pi_v<float> * static_cast<float>(iSegment) / g_iSkySegments;
            vecPositions.push_back({g_fSkyRadius * std::cos(fUp) * std::cos(fAround), g_fSkyRadius * std::cos(fUp) * std::sin(fAround),
                                    g_fSkyRadius * std::sin(fUp)});
            vecColours.push_back({oColour.m_fRed, oColour.m_fGreen, oColour.m_fBlue, 1.0f});
        }
    }
    // Faces turned inwards, towards the camera at the centre.
    std::vector<std::array<std::uint16_t, 3>> vecTriangles;
    const int iRings = static_cast<int>(std::size(g_afSkyRings));
    for (int iRing = 0; iRing + 1 < iRings; ++iRing)
        for (int iSegment = 0; iSegment < g_iSkySegments; ++iSegment)
        {
            // The modulo joins the last segment to the first: segment 24 becomes 0, so no seam
            // vertices are needed. The largest index is 7 * 24 + 23 = 191.
            const auto fnIndex = [&](int _iRing, int _iSegment) {
                return static_cast<std::uint16_t>(_iRing * g_iSkySegments + _iSegment % g_iSkySegments);
            };
            const std::uint16_t a = fnIndex(iRing, iSegment);
            const std::uint16_t b = fnIndex(iRing, iSegment + 1);
            const std::uint16_t c = fnIndex(iRing + 1, iSegment + 1);
            const std::uint16_t d = fnIndex(iRing + 1, iSegment);
            // Here a and b lie on the lower ring, d and c above them. The order a, c, b makes the
            // normal point to the centre; swapping two indices would turn the face outwards.
            vecTriangles.push_back({a, c, b});
            // The top ring is one point: its quads are triangles.
            if (g_afSkyRings[iRing + 1] < 90.0f)
                vecTriangles.push_back({a, d, c});
        }
    Scene_TPointer<Scene_CTriShapeData> spData = new Scene_CTriShapeData();
    spData->SetVertices(std::move(vecPositions), {}, std::move(vecColours));
    spData->SetTriangles(std::move(vecTriangles));
    spData->m_eConsistency = Scene_CGeometryData::eStatic;
    Scene_CTriShape* poCiel = new Scene_CTriShape(spData.get());
    poCiel->SetName("ciel");
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    // Drops the four characters of ".nif", so "clear.nif" names the root "clear". The parser
    // guarantees that ending.
    spRoot->SetName(_roSky.m_strFile.substr(0, _roSky.m_strFile.size() - 4));
    spRoot->AttachChild(poCiel);
    return spRoot;
}

// Elevation falls evenly with the distance from the centre: 90 degrees at radius 0, 45 at 0.5, 0
// at the rim. It never goes below 0, so the ground colour does not appear in the map.
std::vector<std::uint8_t> Vzscn_fnEncodeSkyEnvironment(const Vzscn_SSky& _roSky)
{
    constexpr int iSide = 64;
    std::vector<std::uint32_t> vecPixels;
    vecPixels.reserve(iSide * iSide);
    for (int iY = 0; iY < iSide; ++iY)
        for (int iX = 0; iX < iSide; ++iX)
        {
            // Samples at pixel centres, so the coordinates run symmetrically from -0.984 to 0.984.
            const float fX = (static_cast<float>(iX) + 0.5f) / iSide * 2.0f - 1.0f;
            const float fY = (static_cast<float>(iY) + 0.5f) / iSide * 2.0f - 1.0f;
            // The corners lie outside the circle; holding the radius at 1 fills them with the
            // horizon colour.
            const float fRadius = std::min(std::sqrt(fX * fX + fY * fY), 1.0f);
            vecPixels.push_back(fnPixel(fnSkyColour(_roSky, 90.0f * (1.0f - fRadius)), 1.0f));
        }
    return fnEncodeRgba(vecPixels, iSide, iSide);
}

Scene_TPointer<Scene_CNode> Vzscn_fnBuildDome(const Vzscn_SDome& _roDome)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->SetName("DomeLight");
    for (const Vzscn_SDomeLight& roLight : _roDome.m_vecLights)
    {
        const float fUp = fnRadians(roLight.m_fElevation);
        const float fAround = fnRadians(roLight.m_fAzimuth);
        // Unit vector from the centre towards the place the light comes from; elevation 90 gives
        // straight up, azimuth 0 at the horizon gives +x.
        const Scene_CPoint3 oFrom(std::cos(fUp) * std::cos(fAround), std::cos(fUp) * std::sin(fAround), std::sin(fUp));
        Scene_CLight* poLight = new Scene_CLight(Scene_CLight::eDirectional);
        poLight->SetName(roLight.m_strName);
        poLight->SetColor({roLight.m_oColour.m_fRed, roLight.m_oColour.m_fGreen, roLight.m_oColour.m_fBlue});
        // Negated because a light's direction is the way it shines: a sun overhead shines down.
        poLight->SetDirection(-oFrom);
        poLight->SetDimmer(roLight.m_fDimmer);
        spRoot->AttachChild(poLight);
    }
    return spRoot;
}

// Colour is white in every pixel and only alpha carries the shape, so clear pixels do not darken
// the edges when the texture is filtered.
std::vector<std::uint8_t> Vzscn_fnEncodeWeatherTexture(const Vzscn_STexture& _roTexture)
{
    const int iWidth = _roTexture.m_iWidth;
    const int iHeight = _roTexture.m_iHeight;
    std::vector<std::uint32_t> vecPixels;
    vecPixels.reserve(static_cast<std::size_t>(iWidth * iHeight));
    const Vzscn_SRgb oWhite{1.0f, 1.0f, 1.0f};
    for (int iY = 0; iY < iHeight; ++iY)
        for (int iX = 0; iX < iWidth; ++iX)
        {
            const float fX = (static_cast<float>(iX) + 0.5f) / static_cast<float>(iWidth) * 2.0f - 1.0f;
            const float fY = (static_cast<float>(iY) + 0.5f) / static_cast<float>(iHeight) * 2.0f - 1.0f;
            float fAlpha = 0.0f;
            // Across, a streak reaches zero at two thirds of the half width, leaving the outer
            // sixth on each side clear. Along its length alpha follows 1 - y * y, so halfway to an
            // end it is still 0.75.
            if (_roTexture.m_eKind == Vzscn_ETexture::Streak)
                // Bright down the middle, soft across, fading towards both ends.
                fAlpha = std::max(0.0f, 1.0f - std::fabs(fX) * 1.5f) * std::max(0.0f, 1.0f - fY * fY);
            else
            {
                // A soft disc with a few gentle lumps, so that banks of puffs do not look tiled.
                const float fRadius = std::sqrt(fX * fX + fY * fY);
                // The factor of the angle must be a whole number: atan2 jumps from pi to -pi on
                // the left side, and only whole waves meet there without a seam. Together the two
                // terms shift the edge by at most 0.13.
                const float fLumps = 0.08f * std::sin(5.0f * std::atan2(fY, fX)) + 0.05f * std::cos(9.0f * fRadius);
                const float fEdge = std::clamp(1.0f - fRadius + fLumps, 0.0f, 1.0f);
                // Smooth step: 0 stays 0, 0.25 becomes about 0.16, 0.5 stays 0.5 and 1 stays 1,
                // with no visible crease at the rim or the core.
                fAlpha = fEdge * fEdge * (3.0f - 2.0f * fEdge);
            }
            vecPixels.push_back(fnPixel(oWhite, fAlpha));
        }
    return fnEncodeRgba(vecPixels, iWidth, iHeight);
}

// Stops at the first fault. Names are compared exactly as written, so a preset must spell a file
// just as the description does, including case.
bool Vzscn_fnCheckLightPresets(const std::string& _strText, const std::string& _strFile, const Vzscn_SWeather& _roWeather,
                               std::string* _pstrError)
{
    TiXmlDocument oDocument;
    if (!oDocument.Parse(_strText.c_str()))
    {
        *_pstrError = _strFile + ": " + oDocument.ErrorDesc();
        return false;
    }
    std::set<std::string> setSkies;
    std::set<std::string> setDomes;
    for (const Vzscn_SSky& roSky : _roWeather.m_vecSkies)
        setSkies.insert(roSky.m_strFile);
    for (const Vzscn_SDome& roDome : _roWeather.m_vecDomes)
        setDomes.insert(roDome.m_strFile);
    // Only direct children of the root named "light" are looked at; a root without any passes the
    // check.
    for (TiXmlElement oLight = oDocument.RootElement().FirstChildElement("light"); oLight; oLight = oLight.NextSiblingElement("light"))
    {
        const int iLine = oLight.LineNum();
        const auto fnFail = [&](const std::string& _strWhat) {
            *_pstrError = _strFile + ":" + std::to_string(iLine) + ": " + _strWhat;
            return false;
        };
        // Only the presence of the attribute is tested, not its value.
        if (oLight.Attribute("weather") == nullptr)
            return fnFail("a light without weather");
        const char* szSky = oLight.FirstChildElement("sky").Attribute("file");
        const char* szDome = oLight.FirstChildElement("domelight").Attribute("file");
        // The null test comes first because a std::string key cannot be built from a null pointer;
        // the message needs the same care.
        if (szSky == nullptr || setSkies.count(szSky) == 0)
            return fnFail(std::string("sky ") + (szSky != nullptr ? szSky : "(none)") + " is not described");
        if (szDome == nullptr || setDomes.count(szDome) == 0)
            return fnFail(std::string("dome light ") + (szDome != nullptr ? szDome : "(none)") + " is not described");
    }
    return true;
}
