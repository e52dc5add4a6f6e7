// The race view's pictures: read, drawn layer by layer and written in DXT5 with their mipmaps.
#include "Pictures.h"

#include "picture/DdsPicture.h"
#include "picture/DxtCodec.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>

namespace {

// Block letters of five columns by seven rows, for the banners' words.
const std::map<char, std::array<const char*, 7>>& fnLetters()
{
    // The reader refuses characters that aren't in this table, and fnCoverage looks letters up
    // with at(), so a new letter needs only an entry here. Each row must have five characters,
    // because columns 0 to 4 are read without a check.
    static const std::map<char, std::array<const char*, 7>> s_mapLetters = {
        {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
        {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
        {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
        {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
        {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
        {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
    };
    return s_mapLetters;
}

// Values each layer kind takes after its colour.
const std::map<std::string, std::size_t>& fnKinds()
{
    // The reader checks each line against these counts, and fnCoverage reads that many values
    // without a check of its own. A kind added here needs its own case there.
    static const std::map<std::string, std::size_t> s_mapKinds = {
        {"glow", 2}, {"ring", 2}, {"polygon", 2}, {"fill", 4}, {"text", 4},
    };
    return s_mapKinds;
}

bool fnParseFloat(const std::string& _strText, float* _pfValue)
{
    const char* szEnd = _strText.data() + _strText.size();
    const auto oResult = std::from_chars(_strText.data(), szEnd, *_pfValue);
    // from_chars also accepts "inf" and "nan", which would spoil every later calculation, so they
    // are refused along with text that has anything after the number.
    return oResult.ec == std::errc() && oResult.ptr == szEnd && std::isfinite(*_pfValue);
}

bool fnParseInt(const std::string& _strText, int _iMin, int _iMax, int* _piValue)
{
    const char* szEnd = _strText.data() + _strText.size();
    const auto oResult = std::from_chars(_strText.data(), szEnd, *_piValue);
    return oResult.ec == std::errc() && oResult.ptr == szEnd && *_piValue >= _iMin && *_piValue <= _iMax;
}

float fnSmooth(float _fEdge0, float _fEdge1, float _fValue)
{
    // The two edges must differ, or this divides by zero. A quarter of the way gives 0.15625 and
    // halfway 0.5, so the curve starts and ends flat.
    const float t = std::clamp((_fValue - _fEdge0) / (_fEdge1 - _fEdge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// How much of the layer covers the pixel centre (x, y), both from -1 to 1 across the picture.
float fnCoverage(const Vzrk_SLayer& _roLayer, float x, float y, float _fPixel)
{
    const std::vector<float>& v = _roLayer.m_vecValues;
    // The distance from the centre in coordinates that run from -1 to 1 on both axes, so round
    // shapes become ellipses in a picture that isn't square.
    const float r = std::sqrt(x * x + y * y);
    // Full at the centre and 0 from the radius v[0] on, with v[1] bending the fall: radius 0.5 and
    // exponent 2 give 0.25 at distance 0.25. The max keeps the base from going negative, where pow
    // has no real result for a fractional exponent.
    if (_roLayer.m_strKind == "glow")
        return std::pow(std::max(0.0f, 1.0f - r / v[0]), v[1]);
    // v[0] is the radius of the ring's middle line and v[1] the distance over which it fades on
    // either side: 0.6 and 0.1 give a half at distance 0.65.
    if (_roLayer.m_strKind == "ring")
        return std::max(0.0f, 1.0f - std::fabs(r - v[0]) / v[1]);
    if (_roLayer.m_strKind == "polygon")
    {
        // The distance to a regular polygon's edge, a vertex pointing up.
        const float n = v[0];
        const float fSector = 2.0f * std::numbers::pi_v<float> / n;
        // The angle from straight up, since y grows downwards; this is what puts a vertex at the
        // top.
        const float fAngle = std::atan2(x, -y);
        // The inner fmod keeps the sign of the angle, so a sector is added and the remainder taken
        // again. With four sides, -30 degrees becomes 60 and then 15, the angle from the middle of
        // its side.
        const float fLocal = std::fmod(std::fmod(fAngle, fSector) + fSector, fSector) - fSector * 0.5f;
        // v[1] reaches to the corners, while the sides lie nearer the centre: for six sides and a
        // radius of 1 at about 0.866.
        const float fApothem = v[1] * std::cos(fSector * 0.5f);
        const float fDistance = r * std::cos(fLocal);
        // The edge fades from one _fPixel inside to one outside, which smooths the slanted sides.
        return 1.0f - fnSmooth(fApothem - _fPixel, fApothem + _fPixel, fDistance);
    }
    // Rectangles in fractions of the picture from its top left.
    const float u = (x + 1.0f) * 0.5f;
    const float w = (y + 1.0f) * 0.5f;
    // The values are left, top, right and bottom. The left and top edges belong to the rectangle
    // and the others don't, so two rectangles side by side never cover the same pixel.
    const bool bInside = u >= v[0] && u < v[2] && w >= v[1] && w < v[3];
    if (_roLayer.m_strKind == "fill" || !bInside)
        return bInside ? 1.0f : 0.0f;
    // Text: the block letters scaled into the rectangle, centred, a column apart.
    const std::string& rstrText = _roLayer.m_strText;
    // Six columns a letter less the gap after the last: four letters take 23. The text must not be
    // empty, or the unsigned subtraction would wrap; the reader demands at least one word.
    const float fColumns = static_cast<float>(rstrText.size() * 6 - 1);
    // The tighter direction decides: a rectangle 0.8 wide and 0.2 high with 23 columns allows
    // 0.0348 across and 0.0286 down, so the cell is 0.0286.
    const float fCell = std::min((v[2] - v[0]) / fColumns, (v[3] - v[1]) / 7.0f);
    const float fLeft = (v[0] + v[2]) * 0.5f - fCell * fColumns * 0.5f;
    const float fTop = (v[1] + v[3]) * 0.5f - fCell * 3.5f;
    // floor and not a plain cast, which would turn -0.5 into 0 and draw half a column too far to
    // the left.
    const int iColumn = static_cast<int>(std::floor((u - fLeft) / fCell));
    const int iRow = static_cast<int>(std::floor((w - fTop) / fCell));
    // Column 5 of every six is the gap between letters. Column 13, for instance, is column 1 of
    // the third letter.
    if (iColumn < 0 || iRow < 0 || iRow >= 7 || iColumn >= static_cast<int>(fColumns) || iColumn % 6 == 5)
        return 0.0f;
    const auto& roLetter = fnLetters().at(rstrText[static_cast<std::size_t>(iColumn / 6)]);
    return roLetter[static_cast<std::size_t>(iRow)][iColumn % 6] == '#' ? 1.0f : 0.0f;
}

std::uint32_t fnOver(std::uint32_t _uiDest, const std::uint8_t _aucColor[4], float _fCoverage)
{
    const float fSrcAlpha = std::clamp(_fCoverage, 0.0f, 1.0f) * static_cast<float>(_aucColor[3]) / 255.0f;
    // Besides saving work, this keeps fOutAlpha above 0 for the division below.
    if (fSrcAlpha <= 0.0f)
        return _uiDest;
    const float fDestAlpha = static_cast<float>(_uiDest >> 24) / 255.0f;
    // The new colour lies over the old, which shows through by what is left: a half over a half
    // gives 0.75.
    const float fOutAlpha = fSrcAlpha + fDestAlpha * (1.0f - fSrcAlpha);
    std::uint32_t uiOut = static_cast<std::uint32_t>(std::lround(fOutAlpha * 255.0f)) << 24;
    for (int c = 0; c < 3; ++c)
    {
        // Pixels hold alpha in the top byte, then red, green and blue, while the layer's colour is
        // stored red first.
        const int iShift = 16 - 8 * c;
        const float fSrc = static_cast<float>(_aucColor[c]) / 255.0f;
        const float fDest = static_cast<float>((_uiDest >> iShift) & 0xFFu) / 255.0f;
        // The stored colours aren't multiplied by alpha, so the weighted sum is divided by the
        // resulting alpha. Half-opaque red over half-opaque blue gives red 0.5 / 0.75, stored as
        // 170, and blue 85.
        const float fOut = (fSrc * fSrcAlpha + fDest * fDestAlpha * (1.0f - fSrcAlpha)) / fOutAlpha;
        uiOut |= static_cast<std::uint32_t>(std::lround(std::clamp(fOut, 0.0f, 1.0f) * 255.0f)) << iShift;
    }
    return uiOut;
}

// The next level: 2 x 2 boxes (an odd side repeats its last row or column).
std::vector<std::uint32_t> fnHalve(const std::vector<std::uint32_t>& _vecPixels, std::uint32_t _uiWidth, std::uint32_t _uiHeight)
{
    // A side of 1 stays 1, so a long, narrow picture goes on shrinking in the other direction
    // alone. A side of 5 becomes 2.
    const std::uint32_t uiWidth = std::max(1u, _uiWidth / 2);
    const std::uint32_t uiHeight = std::max(1u, _uiHeight / 2);
    std::vector<std::uint32_t> vecOut(static_cast<std::size_t>(uiWidth) * uiHeight);
    for (std::uint32_t y = 0; y < uiHeight; ++y)
        for (std::uint32_t x = 0; x < uiWidth; ++x)
        {
            std::uint32_t auiSum[4] = {};
            for (std::uint32_t dy = 0; dy < 2; ++dy)
                for (std::uint32_t dx = 0; dx < 2; ++dx)
                {
                    // The clamp matters for a side of 1, whose only row or column is then read
                    // twice.
                    const std::uint32_t sx = std::min(2 * x + dx, _uiWidth - 1);
                    const std::uint32_t sy = std::min(2 * y + dy, _uiHeight - 1);
                    const std::uint32_t uiPixel = _vecPixels[static_cast<std::size_t>(sy) * _uiWidth + sx];
                    for (int c = 0; c < 4; ++c)
                        auiSum[c] += (uiPixel >> (8 * c)) & 0xFFu;
                }
            std::uint32_t uiOut = 0;
            for (int c = 0; c < 4; ++c)
                uiOut |= ((auiSum[c] + 2) / 4) << (8 * c);
            vecOut[static_cast<std::size_t>(y) * uiWidth + x] = uiOut;
        }
    return vecOut;
}

} // namespace

// Pictures are added to what the list already holds. After a failure it keeps those read so far,
// including one that is only partly read.
bool Vzrk_fnReadPictures(const std::string& _strFile, std::vector<Vzrk_SPicture>* _pvecPictures, std::string* _pstrError)
{
    std::ifstream oFile(_strFile);
    if (!oFile)
    {
        *_pstrError = _strFile + ": cannot be read";
        return false;
    }
    std::string strLine;
    int iLine = 0;
    // Points into the caller's vector, which may move its elements as it grows. That is sound
    // because a new picture is refused until "end" has set this back to null.
    Vzrk_SPicture* poPicture = nullptr;
    // Always returns false so that a check can report and leave in one statement; the line number
    // is the current one, as iLine is captured by reference.
    const auto fnError = [&](const std::string& _strWhy) {
        *_pstrError = _strFile + ":" + std::to_string(iLine) + ": " + _strWhy;
        return false;
    };
    while (std::getline(oFile, strLine))
    {
        // Counted before blank lines and comments are skipped, so that the messages give the line
        // an editor shows.
        ++iLine;
        std::istringstream oWords(strLine);
        std::vector<std::string> vecWords;
        for (std::string strWord; oWords >> strWord;)
            vecWords.push_back(strWord);
        if (vecWords.empty() || vecWords[0][0] == '#')
            continue;
        if (vecWords[0] == "picture")
        {
            int iWidth = 0;
            int iHeight = 0;
            if (poPicture != nullptr)
                return fnError("a picture inside a picture");
            if (vecWords.size() != 4 || !fnParseInt(vecWords[2], 1, 4096, &iWidth) || !fnParseInt(vecWords[3], 1, 4096, &iHeight))
                return fnError("picture <file> <width> <height> (1 to 4096)");
            poPicture = &_pvecPictures->emplace_back();
            poPicture->m_strFile = vecWords[1];
            poPicture->m_uiWidth = static_cast<std::uint32_t>(iWidth);
            poPicture->m_uiHeight = static_cast<std::uint32_t>(iHeight);
            continue;
        }
        if (vecWords[0] == "end")
        {
            // A picture without layers is refused, so each one accepted has at least one to draw.
            if (poPicture == nullptr || poPicture->m_vecLayers.empty())
                return fnError("end without a picture of layers");
            poPicture = nullptr;
            continue;
        }
        const auto itKind = fnKinds().find(vecWords[0]);
        if (itKind == fnKinds().end())
            return fnError("unknown line '" + vecWords[0] + "'");
        if (poPicture == nullptr)
            return fnError("a layer outside a picture");
        const std::size_t uiValues = itKind->second;
        const bool bText = vecWords[0] == "text";
        // The 5 are the kind and four colour channels. A ring line has exactly 7 words, while a
        // text line has at least 10, as its text may be several words.
        if (vecWords.size() < 5 + uiValues + (bText ? 1 : 0) || (!bText && vecWords.size() != 5 + uiValues))
            return fnError(vecWords[0] + ": red green blue alpha and " + std::to_string(uiValues) + " values" + (bText ? " and the text" : ""));
        Vzrk_SLayer oLayer;
        oLayer.m_strKind = vecWords[0];
        for (std::size_t c = 0; c < 4; ++c)
        {
            int iValue = 0;
            if (!fnParseInt(vecWords[1 + c], 0, 255, &iValue))
                return fnError("a colour channel is 0 to 255");
            oLayer.m_aucColor[c] = static_cast<std::uint8_t>(iValue);
        }
        for (std::size_t i = 0; i < uiValues; ++i)
        {
            float fValue = 0.0f;
            if (!fnParseFloat(vecWords[5 + i], &fValue))
                return fnError("'" + vecWords[5 + i] + "' is no number");
            oLayer.m_vecValues.push_back(fValue);
        }
        // fnCoverage divides by the radius of a glow and by the second value of a ring, so 0 must
        // not get through.
        if ((oLayer.m_strKind == "glow" || oLayer.m_strKind == "ring") && !(oLayer.m_vecValues[0] > 0.0f && oLayer.m_vecValues[1] > 0.0f))
            return fnError(oLayer.m_strKind + ": the radius and the second value are above 0");
        if (oLayer.m_strKind == "polygon" && !(oLayer.m_vecValues[0] >= 3.0f && oLayer.m_vecValues[1] > 0.0f))
            return fnError("polygon: at least 3 sides and a radius above 0");
        if (bText)
        {
            // The text starts at word 9, after the kind, four channels and four values, so this
            // number depends on the count for "text" in fnKinds. The words are joined by one space
            // each, whatever the spacing in the file.
            for (std::size_t i = 9; i < vecWords.size(); ++i)
                oLayer.m_strText += (i > 9 ? " " : "") + vecWords[i];
            // Caught here with a line number, because the lookup while drawing would throw for an
            // unknown letter.
            for (const char cChar : oLayer.m_strText)
                if (fnLetters().count(cChar) == 0)
                    return fnError(std::string("text: no block letter for '") + cChar + "'");
        }
        poPicture->m_vecLayers.push_back(std::move(oLayer));
    }
    if (poPicture != nullptr)
        return fnError("a picture without its end");
    return true;
}

std::vector<std::uint32_t> Vzrk_fnDrawPicture(const Vzrk_SPicture& _roPicture)
{
    const std::uint32_t w = _roPicture.m_uiWidth;
    const std::uint32_t h = _roPicture.m_uiHeight;
    // Starts fully transparent. The layers are laid on in the order of the file, so a later one
    // covers an earlier one.
    std::vector<std::uint32_t> vecPixels(static_cast<std::size_t>(w) * h, 0u);
    // The width of one pixel on the -1 to 1 scale, measured along the shorter side: 0.0078125 for
    // 256. The polygon's soft edge uses it.
    const float fPixel = 2.0f / static_cast<float>(std::min(w, h));
    for (const Vzrk_SLayer& roLayer : _roPicture.m_vecLayers)
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
            {
                // Samples the middle of the pixel, so the picture is symmetric about 0: a width of
                // 4 gives -0.75, -0.25, 0.25 and 0.75.
                const float fx = (static_cast<float>(x) + 0.5f) / static_cast<float>(w) * 2.0f - 1.0f;
                const float fy = (static_cast<float>(y) + 0.5f) / static_cast<float>(h) * 2.0f - 1.0f;
                std::uint32_t& ruiPixel = vecPixels[static_cast<std::size_t>(y) * w + x];
                ruiPixel = fnOver(ruiPixel, roLayer.m_aucColor, fnCoverage(roLayer, fx, fy, fPixel));
            }
    return vecPixels;
}

bool Vzrk_fnSavePicture(const Vzrk_SPicture& _roPicture, const std::string& _strRunFolder, std::string* _pstrError)
{
    Pic_CDdsImage oImage;
    oImage.m_oHeader.m_uiWidth = _roPicture.m_uiWidth;
    oImage.m_oHeader.m_uiHeight = _roPicture.m_uiHeight;
    oImage.m_oHeader.m_eFormat = Pic_EDdsFormat::DXT5;
    std::uint32_t uiLevels = 1;
    // Adds levels until the longer side has shrunk to 1. The halving in the loop below has to
    // agree with Pic_fnDdsLevelSide, or the level data would not match the sizes the header
    // implies.
    while (std::max(Pic_fnDdsLevelSide(_roPicture.m_uiWidth, uiLevels - 1), Pic_fnDdsLevelSide(_roPicture.m_uiHeight, uiLevels - 1)) > 1)
        ++uiLevels;
    oImage.m_oHeader.m_uiLevels = uiLevels;
    std::vector<std::uint32_t> vecLevel = Vzrk_fnDrawPicture(_roPicture);
    std::uint32_t w = _roPicture.m_uiWidth;
    std::uint32_t h = _roPicture.m_uiHeight;
    // At the top of each pass vecLevel, w and h describe the same level; it is encoded first and
    // then halved for the next.
    for (std::uint32_t uiLevel = 0; uiLevel < uiLevels; ++uiLevel)
    {
        std::vector<std::uint8_t>& rvecBytes = oImage.m_avecLevels.emplace_back(Pic_fnDxtLevelSize(Pic_EDxt::DXT5, w, h));
        Pic_fnEncodeDxt(Pic_EDxt::DXT5, vecLevel.data(), w, h, rvecBytes.data());
        if (uiLevel + 1 < uiLevels)
        {
            // Halved before w and h change, because fnHalve needs the size of the level it reads.
            // Each level comes from the one before it and not from the full picture.
            vecLevel = fnHalve(vecLevel, w, h);
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
    }
    const std::filesystem::path oPath = std::filesystem::path(_strRunFolder) / _roPicture.m_strFile;
    std::error_code oError;
    std::filesystem::create_directories(oPath.parent_path(), oError);
    // A folder that already exists sets no error, so only a real failure to create it stops the
    // save.
    if (oError || !Pic_fnSaveDDSImage(oPath.string(), oImage))
    {
        *_pstrError = oPath.string() + ": cannot be written";
        return false;
    }
    return true;
}
