// The landscape's configuration and climates: the mapping sizes of Landscape.xml, the eight
// climate layers with their weighting by altitude and slope, the colour sampling of the ground
// and the grass, the climate textures side by side for the terrain's program, and the placement of the two field climates on the grid.
#include "world/landscape/Landscape.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/Random.h"
#include "core/xml/XmlDocument.h"
#include "platform/FileSystem.h"
#include "render/DdsReader.h"
#include "render/ImageConverter.h"
#include "render/PictureReader.h"
#include "render/RenderTextures.h"
#include "stage/StageBuilder.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

// Entries are looked up by climate kind, so their order has to follow the CLIMAT_ values, as the
// push order in InitClimates does.
const char* const s_aszDefaultClimateTextures[CLIMAT_MAX] = {
    "Default_Sand.dds",       "Default_Land.dds", "Default_Slope.dds",  "Default_SlopeHigh.dds",
    "Default_beforeSnow.dds", "Default_Snow.dds", "Default_Field1.dds", "Default_Field2.dds",
};

const char* const s_aszDefaultSpecularTextures[3] = {
    "specular\\Default_Land_s.dds",
    "specular\\Default_SlopeHigh_s.dds",
    "",
};

bool fnCanRead(const std::string& _strPath)
{
    // The stream is only a probe and closes again at the end of the statement. The path is
    // resolved here, so callers pass it unresolved.
    return std::ifstream(Plat_fnResolvePath(_strPath), std::ios::binary).is_open();
}

// The program's converter, or until one is installed (tools, tests) one of the landscape's own
// that reads DDS, TGA and BMP files.
Render_CImageConverter& fnConverter()
{
    // The installed converter is looked up on every call, so one installed later takes over from
    // the landscape's own.
    if (Render_CImageConverter* poCurrent = Render_CImageConverter::m_fn_poGetCurrent(); poCurrent != nullptr)
        return *poCurrent;
    // Built once, on the first call that finds no installed converter. It is not deleted, so the
    // reference returned below stays valid until the process ends.
    static Render_CImageConverter* const s_poOwn = [] {
        auto* poConverter = new Render_CImageConverter();
        poConverter->m_fn_vAddReader(std::make_unique<Render_CDDSReader>());
        poConverter->m_fn_vAddReader(std::make_unique<Render_CPictureReader>());
        return poConverter;
    }();
    return *s_poOwn;
}

Render_PPixelData fnReadImage(const std::string& _strPath)
{
    // A missing file gives null without reaching the converter. BuildClimate relies on this,
    // because the grass and field map pictures beside a climate texture are optional.
    if (!fnCanRead(_strPath))
        return nullptr;
    Render_CImageConverter* poConverter = &fnConverter();
    return poConverter->m_fn_poReadImageFile(Plat_fnResolvePath(_strPath));
}

// Swaps a three-letter extension and its dot for a new ending: "Default_Land.dds" with
// "_Grass.dds" gives "Default_Land_Grass.dds". A path shorter than four characters is dropped
// whole, leaving just the ending.
std::string fnReplaceLastFour(const std::string& _strPath, const char* _szEnd)
{
    return _strPath.substr(0, _strPath.size() >= 4 ? _strPath.size() - 4 : 0) + _szEnd;
}

// Packs red into the lowest byte and alpha into the highest, the order SampleTexel answers in.
// Fractions are cut off, and values are masked rather than clamped: 127.5 becomes 127, but 256
// would wrap to 0, so callers must stay within 0 to 255.
std::uint32_t fnPack(float _fR, float _fG, float _fB, float _fA)
{
    const auto fnByte = [](float _fValue) { return static_cast<std::uint32_t>(static_cast<int>(_fValue)) & 0xFFu; };
    return fnByte(_fR) | fnByte(_fG) << 8 | fnByte(_fB) << 16 | fnByte(_fA) << 24;
}

// The texels at (u, v) of one image of every weighted climate, summed by weight.
LandscapeColour fnBlendTexels(const std::vector<LandscapeClimate>& _rvecClimates, float _fU, float _fV,
                              Render_PPixelData LandscapeClimate::*_pImage)
{
    // The sum is not divided here; the callers divide by m_fClimateWeightSum. A weighted climate
    // without an image adds nothing, yet its weight still counts in that sum, so the result gets
    // darker.
    LandscapeColour oColour;
    for (const LandscapeClimate& roClimate : _rvecClimates)
    {
        if (roClimate.m_fWeight == 0.0f)
            continue;
        const std::uint32_t uiTexel = CLandscape::SampleTexel(_fU, _fV, (roClimate.*_pImage).get());
        oColour.r += static_cast<float>(uiTexel & 0xFF) * roClimate.m_fWeight;
        oColour.g += static_cast<float>(uiTexel >> 8 & 0xFF) * roClimate.m_fWeight;
        oColour.b += static_cast<float>(uiTexel >> 16 & 0xFF) * roClimate.m_fWeight;
        oColour.a += static_cast<float>(uiTexel >> 24 & 0xFF) * roClimate.m_fWeight;
    }
    return oColour;
}

} // namespace

// Hands out one shared, writable set of sizes, created on first use. LoadConfig writes into it and
// SampleColourAt reads the grass size on each call, so a change takes effect from the next sample.
LandscapeMappingSizes& Landscape_fnGetMappingSizes()
{
    static LandscapeMappingSizes s_oSizes;
    return s_oSizes;
}

// A kind outside 0 to CLIMAT_MAX - 1 gives an empty string instead of null, so the result can be
// used as a C string without a check.
const char* Landscape_fnGetDefaultClimateTexture(int _iKind)
{
    return _iKind >= 0 && _iKind < CLIMAT_MAX ? s_aszDefaultClimateTextures[_iKind] : "";
}

const char* Landscape_fnGetDefaultSpecularTexture(int _iSlot)
{
    return _iSlot >= 0 && _iSlot < 3 ? s_aszDefaultSpecularTextures[_iSlot] : "";
}

// The three altitudes are scaled by 0.2 on the way in, so a limit of 10000 is stored as 2000. Code
// that compares heights with the members must use the scaled values; the two weights are kept as
// given.
LandscapeClimate::LandscapeClimate(int _iKind, float _fFlatWeight, float _fSlopeWeight, float _fAltitudeMin, float _fAltitudeMax,
                                   float _fAltitudeTransition, std::uint32_t _uiDebugColour)
    : m_iKind(_iKind),
      m_fFlatWeight(_fFlatWeight),
      m_fSlopeWeight(_fSlopeWeight),
      m_fAltitudeMin(_fAltitudeMin * 0.2f),
      m_fAltitudeMax(_fAltitudeMax * 0.2f),
      m_fAltitudeTransition(_fAltitudeTransition * 0.2f),
      m_uiDebugColour(_uiDebugColour)
{
}

// Drops only this climate's hold on its pictures. The grass image may be the same object as the
// colour image, so both have to be let go. The climate stays in its list, and InitClimates does
// not reload pictures while that list is filled.
void LandscapeClimate::Release()
{
    m_spColourImage = nullptr;
    m_spGrassImage = nullptr;
    m_spFieldMapImage = nullptr;
}

// --- Configuration -----------------------------------------------------------------------------

void CLandscape::LoadConfig()
{
    const std::string strPath = StageBuilder_GetDataPath() + "GamePlay\\StageBuilder\\Landscape.xml";
    // Without the file the sizes keep their present values and nothing is reported. A file that
    // exists but cannot be parsed is reported below, and also leaves the sizes alone.
    if (!fnCanRead(strPath))
        return;
    TiXmlDocument oDocument(Plat_fnResolvePath(strPath).c_str());
    if (!oDocument.LoadFile())
    {
        VZ_REPORT("LoadFile", Basic_fnFormat("%s: %s", strPath.c_str(), oDocument.ErrorDesc()));
        return;
    }
    LandscapeMappingSizes& roSizes = Landscape_fnGetMappingSizes();
    // All mapping elements under the root write into the same sizes, so when several give the same
    // attribute the last one wins.
    for (TiXmlElement oChild = oDocument.RootElement().FirstChildElement("mapping"); oChild;
         oChild = oChild.NextSiblingElement("mapping"))
    {
        oChild.QueryFloatAttribute("grass", &roSizes.m_fGrass);
        oChild.QueryFloatAttribute("detail", &roSizes.m_fDetail);
        oChild.QueryFloatAttribute("field1", &roSizes.m_fField1);
        oChild.QueryFloatAttribute("field2", &roSizes.m_fField2);
    }
}

void CLandscape::InitClimates()
{
    // A second call does nothing, which keeps the loaded pictures. It also means that later
    // changes to the snow or field height do not reach climates already built.
    if (!m_vclimats.empty())
        return;
    const float fS = m_fSnowHeight;
    const float fF = m_fFieldHeightMax;
    m_vclimats.reserve(CLIMAT_MAX);
    // The list is indexed by kind elsewhere, so the push order must match the CLIMAT_ values. Sand
    // has an empty altitude band with no transition, so altitude and slope give it no weight; only
    // the override in ComputeClimateWeights does.
    m_vclimats.push_back(BuildClimate(CLIMAT_SAND, 0.0f, -100.0f, 0.0f, 0.0f, 0.0f, 0x00FFFF00));
    // The strongly negative slope weight takes land off steep ground. 1.5 - 2000 * s reaches zero
    // at s = 0.00075, where s is the fourth power of 1 - normal.z, so at a normal.z of about 0.83.
    m_vclimats.push_back(BuildClimate(CLIMAT_LAND, 1.5f, -2000.0f, -1000.0f, fS - 500.0f, 250.0f, 0xFF00FF00));
    m_vclimats.push_back(BuildClimate(CLIMAT_SLOPE, 0.3f, 30.0f, 0.0f, fS, 500.0f, 0xFFFF0000));
    // The negative flat weight keeps this layer off level ground: -0.4 + 200 * s turns positive
    // only above s = 0.002, at a normal.z below about 0.79.
    m_vclimats.push_back(BuildClimate(CLIMAT_SLOPEHIGH, -0.4f, 200.0f, 0.0f, 10000.0f, 500.0f, 0xFF0000FF));
    // This band overlaps the snow band on purpose of a gradual change: before scaling, snow starts
    // to fade in at fS - 50, where this layer reaches full strength, and is full at fS + 150,
    // before this one begins to fade at fS + 200.
    m_vclimats.push_back(BuildClimate(CLIMAT_BEFORESNOW, 1.0f, 0.0f, fS - 50.0f, fS + 200.0f, 150.0f, 0x00000000));
    m_vclimats.push_back(BuildClimate(CLIMAT_SNOW, 1.5f, -25.0f, fS + 150.0f, 10000.0f, 200.0f, 0xFFFFFFFF));
    // Both field climates have zero flat and slope weights, so ComputeClimateWeights always leaves
    // them at zero. Their altitude limits serve PlaceFields, and SampleColour gives them their
    // byte weight from the map value.
    m_vclimats.push_back(BuildClimate(CLIMAT_FIELD1, 0.0f, 0.0f, -1000.0f, fF, 50.0f, 0xFF888888));
    m_vclimats.push_back(BuildClimate(CLIMAT_FIELD2, 0.0f, 0.0f, -1000.0f, fF, 50.0f, 0xFF444444));
    VZ_ASSERT(CLIMAT_MAX == m_vclimats.size(), "CLIMAT_MAX == m_vclimats.size()");
}

LandscapeClimate CLandscape::BuildClimate(int _iKind, float _fFlat, float _fSlope, float _fAltitudeMin, float _fAltitudeMax,
                                          float _fTransition, std::uint32_t _uiDebugColour) const
{
    LandscapeClimate oClimate(_iKind, _fFlat, _fSlope, _fAltitudeMin, _fAltitudeMax, _fTransition, _uiDebugColour);
    // The companion names below derive from the path actually chosen. When the configured texture
    // cannot be read, the grass and field map pictures are therefore looked for beside the default
    // texture too.
    const std::string strPath = GetClimateTexturePath(_iKind);
    oClimate.m_spColourImage = fnReadImage(strPath);
    oClimate.m_spGrassImage = fnReadImage(fnReplaceLastFour(strPath, "_Grass.dds"));
    // The grass then shares the colour image, so grass sampling has a picture whenever the climate
    // has one. The field map gets no such substitute and may stay null.
    if (oClimate.m_spGrassImage == nullptr)
        oClimate.m_spGrassImage = oClimate.m_spColourImage;
    oClimate.m_spFieldMapImage = fnReadImage(fnReplaceLastFour(strPath, "_FieldGrass.bmp"));
    return oClimate;
}

std::string CLandscape::GetClimateTexturePath(int _iKind) const
{
    const std::string strFolder = StageBuilder_GetDataPath() + "TQ_Stages\\textures\\";
    // An unknown kind gets the bare folder, before either name table is indexed.
    if (_iKind < 0 || _iKind >= CLIMAT_MAX)
        return strFolder;
    const std::string strPath = strFolder + m_aszClimateTextures[_iKind];
    // The empty name is ruled out first, since the path would then be the folder itself. The
    // default returned below is not probed; if it is missing, fnReadImage gives null.
    if (!m_aszClimateTextures[_iKind].empty() && fnCanRead(strPath))
        return strPath;
    return strFolder + s_aszDefaultClimateTextures[_iKind];
}

// --- Weighting and sampling --------------------------------------------------------------------

void CLandscape::ComputeClimateWeights(const Scene_CPoint3& _roPosition, const Scene_CPoint3& _roNormal)
{
    const float fZ = _roPosition.z;
    const float fFlat = 1.0f - _roNormal.z;
    // The fourth power keeps gentle slopes close to level and lets steep ones count quickly: a
    // normal.z of 0.9 gives 0.0001, while 0.5 gives 0.0625.
    const float fSteep = fFlat * fFlat * fFlat * fFlat;
    for (LandscapeClimate& roClimate : m_vclimats)
    {
        const float fMin = roClimate.m_fAltitudeMin;
        const float fMax = roClimate.m_fAltitudeMax;
        const float fT = roClimate.m_fAltitudeTransition;
        float fU = 0.0f;
        // The band factor is 1 between the limits and falls to 0 in a straight line over the
        // transition on either side. With limits 100 and 300 and a transition of 50, heights 75
        // and 325 both give 0.5. With a transition of zero neither dividing branch can be reached.
        if (fZ <= fMin - fT)
            fU = 0.0f;
        else if (fZ < fMin)
            fU = 1.0f - (fMin - fZ) / fT;
        else if (fZ < fMax)
            fU = 1.0f;
        else if (fZ < fMax + fT)
            fU = (fMax + fT - fZ) / fT;
        // Slope and flat parts are both scaled by the band factor, and a negative total is cut to
        // zero so that no climate subtracts colour from the others.
        roClimate.m_fWeight = std::max(0.0f, fSteep * fU * roClimate.m_fSlopeWeight + roClimate.m_fFlatWeight * fU);
    }
    if (HasVertexInfo() && m_vclimats.size() > CLIMAT_SAND)
    {
        int iX = 0;
        int iY = 0;
        GetNearestVertex(_roPosition.x, _roPosition.y, iX, iY);
        const LandscapeVertexInfo& roInfo = GetVertexInfo(iX, iY);
        if (roInfo.m_iClimateOverride == CLIMAT_SAND)
        {
            // At or below sea level the huge weight pushes the other climates under the cutoff
            // further down. Above it sand fades with height: 0.5 above adds 2, 4 above adds 0.25.
            // The test also keeps the divisor positive.
            if (roInfo.m_fSeaLevel >= fZ)
                m_vclimats[CLIMAT_SAND].m_fWeight = 10000.0f;
            else
                m_vclimats[CLIMAT_SAND].m_fWeight += 1.0f / (fZ - roInfo.m_fSeaLevel);
        }
    }
    float fLargest = -100.0f;
    for (const LandscapeClimate& roClimate : m_vclimats)
        fLargest = std::max(fLargest, roClimate.m_fWeight);
    float fSum = 0.0f;
    for (LandscapeClimate& roClimate : m_vclimats)
    {
        // Climates below three tenths of the strongest are dropped. On level ground inside both
        // bands, land has 1.5 and slope 0.3; the cutoff is 0.45, so slope goes and only land is
        // left of the two.
        if (roClimate.m_fWeight < 0.3f * fLargest)
            roClimate.m_fWeight = 0.0f;
        fSum += roClimate.m_fWeight;
    }
    // Where no climate has any weight, land takes over with weight 1. The sum becomes 1 even if
    // the list is empty, so the samplers do not divide by zero.
    if (fSum == 0.0f)
    {
        if (m_vclimats.size() > CLIMAT_LAND)
            m_vclimats[CLIMAT_LAND].m_fWeight = 1.0f;
        fSum = 1.0f;
    }
    // The weights themselves stay unnormalised. Both samplers read this sum after the blend, so it
    // must belong to the same call that set the weights.
    m_fClimateWeightSum = fSum;
}

LandscapeColour CLandscape::SampleColour(LandscapeColour& _roColour, const Scene_CPoint3& _roPosition, const Scene_CPoint3& _roNormal,
                                         float _fScale, bool _bWriteWeights)
{
    // Has to come first: it sets the weights and the sum for this position, overwriting those of
    // the previous sample.
    ComputeClimateWeights(_roPosition, _roNormal);
    // The texture repeats every 500 units from the lower bound, because SampleTexel keeps only the
    // fraction: 625 units in gives 1.25 and so a quarter of the way across.
    const float fU = (_roPosition.x - m_oBoundMin.x) / 500.0f;
    const float fV = (_roPosition.y - m_oBoundMin.y) / 500.0f;
    LandscapeColour oColour = fnBlendTexels(m_vclimats, fU, fV, &LandscapeClimate::m_spColourImage);
    const float fSum = m_fClimateWeightSum;
    oColour = {oColour.r / fSum, oColour.g / fSum, oColour.b / fSum, oColour.a / fSum};
    // Each byte is the climate's share of _fScale, cut to a whole number. With a scale of 255, a
    // weight of 1.5 in a sum of 2 gives 191, so the bytes together may fall slightly short of the
    // scale.
    if (_bWriteWeights)
        for (LandscapeClimate& roClimate : m_vclimats)
            roClimate.m_ui8Weight = static_cast<std::uint8_t>(static_cast<int>(_fScale * roClimate.m_fWeight / fSum));
    int iKind = LANDSCAPE_NO_CLIMATE_OVERRIDE;
    if (HasVertexInfo())
    {
        int iX = 0;
        int iY = 0;
        GetNearestVertex(_roPosition.x, _roPosition.y, iX, iY);
        iKind = GetMapValue(iX, iY);
    }
    const bool bField = iKind == CLIMAT_FIELD1 || iKind == CLIMAT_FIELD2;
    // A field replaces the whole mix in the byte weights. This must follow the loop that writes
    // the shares, or they would overwrite it. The colour's red, green and blue still come from the
    // blend of the other climates.
    if (_bWriteWeights && bField)
    {
        for (LandscapeClimate& roClimate : m_vclimats)
            roClimate.m_ui8Weight = 0;
        if (static_cast<std::size_t>(iKind) < m_vclimats.size())
            m_vclimats[static_cast<std::size_t>(iKind)].m_ui8Weight = 255;
    }
    // The blended alpha is discarded; from here on alpha only tells field (255) from other ground
    // (0).
    oColour.a = bField ? 255.0f : 0.0f;
    _roColour = oColour;
    return oColour;
}

LandscapeColour CLandscape::SampleColourAt(LandscapeColour& _roColour, const Scene_CPoint3& _roPosition, const Scene_CPoint3& _roNormal)
{
    ComputeClimateWeights(_roPosition, _roNormal);
    const float fGrass = Landscape_fnGetMappingSizes().m_fGrass;
    const float fU = (_roPosition.x - m_oBoundMin.x) / fGrass;
    const float fV = (_roPosition.y - m_oBoundMin.y) / fGrass;
    LandscapeColour oColour = fnBlendTexels(m_vclimats, fU, fV, &LandscapeClimate::m_spGrassImage);
    // The extra 1.28 lowers the result below the plain average: a single climate with a texel
    // value of 128 comes out as 100. Unlike SampleColour, alpha is scaled along with the rest and
    // the vertex map is not consulted.
    const float fDivisor = m_fClimateWeightSum * 1.28f;
    oColour = {oColour.r / fDivisor, oColour.g / fDivisor, oColour.b / fDivisor, oColour.a / fDivisor};
    _roColour = oColour;
    return oColour;
}

std::uint32_t CLandscape::SampleTexel(float _fU, float _fV, const Render_CPixelData* _poPixels)
{
    // A climate without a picture reads as zero in all four channels, alpha included.
    if (_poPixels == nullptr)
        return 0;
    const int iWidth = static_cast<int>(_poPixels->m_fn_uiGetWidth());
    const int iHeight = static_cast<int>(_poPixels->m_fn_uiGetHeight());
    // Only the fraction of the coordinate counts, so the picture repeats. fmod keeps the sign, so
    // a negative coordinate can give a negative index, which the check below turns into zero.
    const int iX = static_cast<int>(std::fmod(_fU, 1.0f) * static_cast<float>(iWidth));
    const int iY = static_cast<int>(std::fmod(_fV, 1.0f) * static_cast<float>(iHeight));
    if (!VZ_CHECK(iX >= 0 && iX < iWidth && iY >= 0 && iY < iHeight,
                  "iX >= 0 && iX < pixelData_->GetWidth() && iY >= 0 && iY < pixelData_->GetHeight()"))
        return 0;
    const std::uint8_t* pui8Pixels = _poPixels->m_fn_pui8GetPixels();
    switch (_poPixels->m_fn_roGetFormat().m_eFormat)
    {
    case Render_EFormat::RGB24:
    {
        // Stored blue, green, red.
        const std::uint8_t* pui8Texel = pui8Pixels + (static_cast<std::size_t>(iY) * iWidth + iX) * 3;
        // Red and blue trade places so that red ends up in the lowest byte. There is no alpha in
        // this format, and the top byte stays zero.
        return static_cast<std::uint32_t>(pui8Texel[2]) | static_cast<std::uint32_t>(pui8Texel[1]) << 8 |
               static_cast<std::uint32_t>(pui8Texel[0]) << 16;
    }
    case Render_EFormat::RGBA32:
    {
        const std::uint8_t* pui8Texel = pui8Pixels + (static_cast<std::size_t>(iY) * iWidth + iX) * 4;
        return static_cast<std::uint32_t>(pui8Texel[2]) | static_cast<std::uint32_t>(pui8Texel[1]) << 8 |
               static_cast<std::uint32_t>(pui8Texel[0]) << 16 | static_cast<std::uint32_t>(pui8Texel[3]) << 24;
    }
    case Render_EFormat::PAL8:
    {
        const std::uint8_t ui8Index = pui8Pixels[static_cast<std::size_t>(iY) * iWidth + iX];
        const std::array<std::uint32_t, 256>& rauiPalette = _poPixels->m_fn_rauiGetPalette();
        if (!VZ_CHECK(ui8Index < rauiPalette.size(), "0"))
            return 0;
        // Palette entries hold alpha in the top byte and red below it, so red and blue are swapped
        // here as well.
        const std::uint32_t uiArgb = rauiPalette[ui8Index];
        return (uiArgb >> 16 & 0xFF) | (uiArgb >> 8 & 0xFF) << 8 | (uiArgb & 0xFF) << 16 | (uiArgb >> 24 & 0xFF) << 24;
    }
    case Render_EFormat::DXT1:
    {
        // Blocks cover 4 by 4 texels and take 8 bytes. In a picture 64 wide, texel (5, 9) lies in
        // block 2 * 16 + 1 = 33, at byte 264. Pictures narrower than four texels still count one
        // block per row.
        const std::size_t uiBlock = static_cast<std::size_t>(iY / 4) * static_cast<std::size_t>(std::max(1, iWidth / 4)) + iX / 4;
        if (!VZ_CHECK((uiBlock + 1) * 8 <= _poPixels->m_fn_uiGetSizeInBytes(0), "0"))
            return 0;
        const std::uint8_t* pui8Block = pui8Pixels + uiBlock * 8;
        const std::uint16_t aui16Ends[2] = {static_cast<std::uint16_t>(pui8Block[0] | pui8Block[1] << 8),
                                            static_cast<std::uint16_t>(pui8Block[2] | pui8Block[3] << 8)};
        float fR = 0.0f;
        float fG = 0.0f;
        float fB = 0.0f;
        // The answer is the average of the block's two 5-6-5 end colours; the per-texel indices
        // are not read, so all texels of a block look alike. Pure red with black gives a red of
        // 127. BuildClimateAtlas converts its pictures first to avoid this.
        for (const std::uint16_t ui16End : aui16Ends)
        {
            fR += static_cast<float>(ui16End >> 11 & 0x1F) / 31.0f;
            fG += static_cast<float>(ui16End >> 5 & 0x3F) / 63.0f;
            fB += static_cast<float>(ui16End & 0x1F) / 31.0f;
        }
        return fnPack(fR / 2.0f * 255.0f, fG / 2.0f * 255.0f, fB / 2.0f * 255.0f, 255.0f);
    }
    default:
        VZ_REPORT("0", "SampleTexel: pixel format");
        return 0;
    }
}

Scene_TPointer<Scene_CTexture> CLandscape::BuildClimateAtlas() const
{
    constexpr int iTile = s_iClimateAtlasTile;
    constexpr int iWidth = 4 * iTile;
    constexpr int iHeight = 2 * iTile;
    std::vector<std::uint32_t> vecPixels(static_cast<std::size_t>(iWidth * iHeight), 0xFF000000u);
    for (std::size_t uiKind = 0; uiKind < m_vclimats.size() && uiKind < CLIMAT_MAX; ++uiKind)
    {
        // A climate without a texture stays black, as the bake leaves it. Blocks are decoded
        // whole: every texel of its own.
        const Render_CPixelData* poSource = m_vclimats[uiKind].m_spColourImage.get();
        if (poSource == nullptr)
            continue;
        const Render_PPixelData poImage =
            fnConverter().m_fn_poConvertPixelData(*poSource, Render_SPixelFormat::m_fn_oRGBA32(), nullptr, false);
        if (!VZ_CHECK(poImage != nullptr, "BuildClimateAtlas: a climate texture that cannot be read as colours"))
            continue;
        // The tiles fill four columns and two rows in order of kind, so kind 5 lands in column 1
        // of row 1. A reader of the atlas has to use the same arithmetic.
        const int iLeft = static_cast<int>(uiKind % 4) * iTile;
        const int iTop = static_cast<int>(uiKind / 4) * iTile;
        for (int iY = 0; iY < iTile; ++iY)
            for (int iX = 0; iX < iTile; ++iX)
            {
                // The sampler answers 0xAABBGGRR; the texture keeps 0xAARRGGBB.
                const std::uint32_t uiTexel = SampleTexel((static_cast<float>(iX) + 0.5f) / iTile, (static_cast<float>(iY) + 0.5f) / iTile, poImage.get());
                vecPixels[static_cast<std::size_t>((iTop + iY) * iWidth + iLeft + iX)] =
                    0xFF000000u | (uiTexel & 0xFFu) << 16 | (uiTexel & 0xFF00u) | (uiTexel >> 16 & 0xFFu);
            }
    }
    return Scene_TPointer<Scene_CTexture>(new Render_CPixelTexture(iWidth, iHeight, std::move(vecPixels)));
}

// --- Field placement ---------------------------------------------------------------------------

void CLandscape::PlaceFields()
{
    // All eight climates must exist, since both field climates are indexed directly below.
    if (!HasVertexInfo() || m_vclimats.size() < CLIMAT_MAX)
        return;
    const LandscapeClimate& roField1 = m_vclimats[CLIMAT_FIELD1];
    const LandscapeClimate& roField2 = m_vclimats[CLIMAT_FIELD2];
    for (int iX = 0; iX < m_iNumVertsX; ++iX)
        for (int iY = 0; iY < m_iNumVertsY; ++iY)
        {
            LandscapeVertexInfo& roInfo = GetVertexInfo(iX, iY);
            const float fH = GetHeight(iX, iY);
            // The second field climate grows only from vertices that already carry its override.
            // The limits are strict and the transition is ignored, so a field either fits at a
            // height or does not.
            if (roInfo.m_iClimateOverride == CLIMAT_FIELD2 && roField2.m_fAltitudeMin < fH && fH < roField2.m_fAltitudeMax &&
                GetMaxSlope(iX, iY) < 0.125f)
                roInfo.m_fFieldMarkX = roInfo.m_fFieldMarkY = 1.0f;
        }
    // The marks now hold what is needed from the old overrides, so this clearing must come after
    // the loop above and before the spread, which writes the new ones.
    for (LandscapeVertexInfo& roInfo : *m_spVertexInfos)
        roInfo.m_iClimateOverride = LANDSCAPE_NO_CLIMATE_OVERRIDE;
    SpreadFieldZones(CLIMAT_FIELD2, 4, 4);

    // Only the marks are cleared. The extents of the second field climate are kept for now,
    // because the neighbour test below uses them to keep the first one away.
    for (LandscapeVertexInfo& roInfo : *m_spVertexInfos)
        roInfo.m_fFieldMarkX = roInfo.m_fFieldMarkY = 0.0f;
    int iCandidates = 0;
    for (int iX = 0; iX < m_iNumVertsX; ++iX)
        for (int iY = 0; iY < m_iNumVertsY; ++iY)
        {
            LandscapeVertexInfo& roInfo = GetVertexInfo(iX, iY);
            const float fH = GetHeight(iX, iY);
            if (!roInfo.m_vecRoadPoints.empty() || !(roField1.m_fAltitudeMin < fH && fH < roField1.m_fAltitudeMax) ||
                GetMaxSlope(iX, iY) >= 0.125f)
                continue;
            bool bBlocked = false;
            // Looks along the row and the column, including the vertex itself. The reach of 2
            // equals that of the 3-wide spread at the end, so no mark lies within counting
            // distance of a vertex of the other field climate, and its override is not
            // overwritten.
            for (int iK = -2; iK <= 2 && !bBlocked; ++iK)
                for (const auto& [iNX, iNY] : {std::pair{iX + iK, iY}, std::pair{iX, iY + iK}})
                    if (m_fn_bIsVertex(iNX, iNY))
                    {
                        const LandscapeVertexInfo& roNeighbour = GetVertexInfo(iNX, iNY);
                        if (roNeighbour.m_fFieldExtentX != 0.0f || roNeighbour.m_fFieldExtentY != 0.0f || roNeighbour.m_ui8BuiltUp != 0)
                            bBlocked = true;
                    }
            if (bBlocked)
                continue;
            roInfo.m_fFieldMarkX = roInfo.m_fFieldMarkY = 1.0f;
            ++iCandidates;
        }
    // SpreadFieldZones adds to the extents, so those left from the other field climate have to go
    // first, but only once the neighbour test is done with them.
    for (LandscapeVertexInfo& roInfo : *m_spVertexInfos)
        roInfo.m_fFieldExtentX = roInfo.m_fFieldExtentY = 0.0f;

    const float fRatio = static_cast<float>(iCandidates) / static_cast<float>(m_iNumVertsX * m_iNumVertsY);
    m_fFieldRatio = 0.6f;
    if (fRatio > 0.6f)
    {
        // The share of blocks to clear so that about 0.6 of the grid remains: a ratio of 0.8 gives
        // 0.25, and 0.8 * 0.75 is 0.6. Being drawn by chance, the real remainder can differ from
        // the stored ratio.
        const float fDrop = (fRatio - 0.6f) / fRatio;
        CRandomUnique oRandom(0);
        for (int iI = 0; iI < m_iNumVertsX; iI += 10)
            for (int iJ = 0; iJ < m_iNumVertsY; iJ += 10)
            {
                // One number is drawn for each 10 by 10 block, so changing the loop order or the
                // block size changes which fields disappear.
                if (oRandom.m_fn_fGetFloatRange(0.0f, 1.0f) > fDrop)
                    continue;
                for (int iX = iI; iX < iI + 10 && iX < m_iNumVertsX; ++iX)
                    for (int iY = iJ; iY < iJ + 10 && iY < m_iNumVertsY; ++iY)
                    {
                        LandscapeVertexInfo& roInfo = GetVertexInfo(iX, iY);
                        roInfo.m_fFieldMarkX = roInfo.m_fFieldMarkY = 0.0f;
                    }
            }
    }
    else
        m_fFieldRatio = fRatio;
    SpreadFieldZones(CLIMAT_FIELD1, 3, 3);
}

void CLandscape::SpreadFieldZones(int _iKind, int _iWidthX, int _iWidthY)
{
    if (!HasVertexInfo())
        return;
    // Each extent counts the marks in a window centred on the vertex, along its row for X and its
    // column for Y. The counts are added to what is there, so the extents must be zero before the
    // call.
    for (int iX = 0; iX < m_iNumVertsX; ++iX)
        for (int iY = 0; iY < m_iNumVertsY; ++iY)
        {
            LandscapeVertexInfo& roInfo = GetVertexInfo(iX, iY);
            for (int iK = iX - _iWidthX + 1; iK <= iX + _iWidthX - 1; ++iK)
                if (m_fn_bIsVertex(iK, iY))
                    roInfo.m_fFieldExtentX += GetVertexInfo(iK, iY).m_fFieldMarkX;
            for (int iK = iY - _iWidthY + 1; iK <= iY + _iWidthY - 1; ++iK)
                if (m_fn_bIsVertex(iX, iK))
                    roInfo.m_fFieldExtentY += GetVertexInfo(iX, iK).m_fFieldMarkY;
        }
    // Both directions must reach the full width. For width 4 the window holds 7 vertices: with 10
    // to 13 marked in a row, vertex 10 counts 4 and passes in X, while vertex 9 counts 3 and
    // fails. The marks need not touch, so a small gap can be filled.
    for (LandscapeVertexInfo& roInfo : *m_spVertexInfos)
        if (roInfo.m_fFieldExtentX >= static_cast<float>(_iWidthX) - 0.001f && roInfo.m_fFieldExtentY >= static_cast<float>(_iWidthY) - 0.001f)
            roInfo.m_iClimateOverride = _iKind;
}
