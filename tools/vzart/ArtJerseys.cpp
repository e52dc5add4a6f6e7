// The team jerseys of vzart: colours and patterns drawn from the team keys, the jersey
// textures, and the mini-jerseys made from them.
#include "ArtJerseys.h"

#include "ArtFlags.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>

namespace {

// The colours jerseys are made of: distinct enough to tell apart on a small screen.
constexpr std::array<Vzart_SColour, 16> g_aJerseyColours = {{
    {0xD3, 0x2F, 0x2F, 255}, // red
    {0x1E, 0x3A, 0x8A, 255}, // navy
    {0xF2, 0xF2, 0xF2, 255}, // white
    {0x1A, 0x1A, 0x1A, 255}, // black
    {0xFB, 0xC0, 0x2D, 255}, // yellow
    {0x2E, 0x7D, 0x32, 255}, // green
    {0x42, 0xA5, 0xF5, 255}, // sky blue
    {0xEF, 0x6C, 0x00, 255}, // orange
    {0x8E, 0x24, 0xAA, 255}, // purple
    {0xEC, 0x40, 0x7A, 255}, // pink
    {0x00, 0x89, 0x7B, 255}, // teal
    {0x79, 0x55, 0x48, 255}, // brown
    {0x9E, 0x9E, 0x9E, 255}, // grey
    {0xC0, 0xCA, 0x33, 255}, // lime
    {0x80, 0x00, 0x20, 255}, // maroon
    {0x00, 0xB8, 0xD4, 255}, // cyan
}};

// Vzart_fnPaintJersey compares against these names as text, and "sides" is the one its final else
// draws. The draw takes a number modulo the length of this list, so adding, removing or reordering
// an entry changes the pattern of teams already drawn.
constexpr std::array<const char*, 6> g_aPatterns = {"band", "hoops", "stripes", "sash", "shoulders", "sides"};

// A key's draw: the same key gives the same number at every build.
std::uint32_t fnMix(std::uint32_t _uiKey, std::uint32_t _uiSalt)
{
    // Unsigned arithmetic wraps at 32 bits, so every key and salt gives a defined result.
    // Vzart_fnDrawJerseys uses the salts 1, 2 and 3 to get separate draws for the colour pair, the
    // swap and the pattern from one team key.
    std::uint32_t uiValue = _uiKey * 2654435761u + _uiSalt * 40503u;
    // The shifts fold high bits into the low ones. The callers need this, because they keep only a
    // remainder or the lowest bit, and the low bits of a plain product depend on nothing but the
    // low bits of the key.
    uiValue ^= uiValue >> 15;
    uiValue *= 2246822519u;
    uiValue ^= uiValue >> 13;
    return uiValue;
}

// Sets what the shapes here have in common. Direction, thickness and points keep the defaults of
// Vzart_SShape until the caller fills them in.
Vzart_SShape fnShape(Vzart_EShape _eKind, int _iX, int _iY, int _iWidth, int _iHeight, std::vector<Vzart_SColour> _vecColours)
{
    Vzart_SShape oShape;
    oShape.m_eKind = _eKind;
    oShape.m_iX = _iX;
    oShape.m_iY = _iY;
    oShape.m_iWidth = _iWidth;
    oShape.m_iHeight = _iHeight;
    oShape.m_vecColours = std::move(_vecColours);
    return oShape;
}

// The outline of the mini-jersey, on a 64-pixel square.
const std::vector<int> g_vecMiniOutline = {20, 6, 26, 10, 38, 10, 44, 6, 60, 18, 52, 28, 46, 24,
                                           46, 58, 18, 58, 18, 24, 12, 28, 4, 18};

} // namespace

std::string Vzart_fnHexColour(const Vzart_SColour& _roColour)
{
    // Eight characters hold '#', six hex digits and the closing zero. Alpha is dropped, so the
    // navy of the table gives "#1E3A8A".
    char acText[8];
    std::snprintf(acText, sizeof acText, "#%02X%02X%02X", _roColour.m_ucRed, _roColour.m_ucGreen, _roColour.m_ucBlue);
    return acText;
}

bool Vzart_fnIsCode(const std::string& _strCode)
{
    // all_of is true for an empty range, so emptiness needs its own test. The ranges are spelled
    // out to keep the answer independent of the locale, and a dot or a slash fails, which matters
    // because codes become parts of file names.
    return !_strCode.empty() && std::all_of(_strCode.begin(), _strCode.end(), [](char _c) {
        return (_c >= 'A' && _c <= 'Z') || (_c >= 'a' && _c <= 'z') || (_c >= '0' && _c <= '9') || _c == '_';
    });
}

// Reads the two columns separately and pairs them by index, so it relies on both holding one cell
// per row in the same order. When a row fails, the jerseys of the rows before it are still in the
// output vector.
bool Vzart_fnDrawJerseys(const std::string& _strTeams, std::vector<Vzart_SJersey>* _pvecJerseys, std::string* _pstrError)
{
    std::vector<Vzart_SCell> vecKeys, vecCodes;
    if (!Vzart_fnReadTableColumn(_strTeams, "IDteam", &vecKeys, _pstrError) ||
        !Vzart_fnReadTableColumn(_strTeams, "gene_sz_texture", &vecCodes, _pstrError))
        return false;
    constexpr std::size_t uiColours = g_aJerseyColours.size();
    // Pairs without regard to order: 16 colours give 16 * 15 / 2 = 120, which is also the largest
    // number of teams with a code.
    constexpr std::size_t uiPairs = uiColours * (uiColours - 1) / 2;
    std::set<std::size_t> setUsed;
    std::set<std::string> setCodes;
    std::set<int> setKeys;
    _pvecJerseys->clear();
    for (std::size_t i = 0; i < vecKeys.size(); ++i)
    {
        const std::string strWhere = _strTeams + ":" + std::to_string(vecKeys[i].m_iLine) + ": ";
        Vzart_SJersey oJersey;
        oJersey.m_strCode = vecCodes[i].m_strValue;
        // This comes before the checks, so a row without a code may have any key and takes up no
        // colour pair.
        if (oJersey.m_strCode.empty())
            continue;
        // The key enters the set only after it has parsed; insert reports false in .second when
        // the key is already there.
        if (!Vzart_fnParseInt(vecKeys[i].m_strValue, &oJersey.m_iTeam) || !setKeys.insert(oJersey.m_iTeam).second)
        {
            *_pstrError = strWhere + "'" + vecKeys[i].m_strValue + "' is no team key of its own";
            return false;
        }
        if (!Vzart_fnIsCode(oJersey.m_strCode) || !setCodes.insert(oJersey.m_strCode).second)
        {
            *_pstrError = strWhere + "'" + oJersey.m_strCode + "' is no texture code of its own (letters, digits, '_')";
            return false;
        }
        // Also what lets the search for a free pair end: with all 120 pairs taken, the loop below
        // would go round for ever.
        if (setUsed.size() == uiPairs)
        {
            *_pstrError = strWhere + "more teams than pairs of jersey colours";
            return false;
        }
        // The key draws a pair of colours; a pair already worn goes to the next free one.
        const std::uint32_t uiKey = static_cast<std::uint32_t>(oJersey.m_iTeam);
        // The search steps upwards and wraps from 119 to 0. The result therefore depends on the
        // teams above in the table as well as on the key: a new row can change the colours of
        // teams below it.
        std::size_t uiPair = fnMix(uiKey, 1) % uiPairs;
        while (setUsed.count(uiPair) != 0)
            uiPair = (uiPair + 1) % uiPairs;
        setUsed.insert(uiPair);
        // Turns the pair's number into two colour indices. Colour 0 owns the first 15 pairs,
        // colour 1 the next 14, and so on. Pair 20: 20 - 15 leaves 5, which is below 14, so the
        // first is 1 and the second 1 + 1 + 5 = 7, navy and orange. Pair 119 ends at 14 and 15.
        std::size_t uiFirst = 0, uiLeft = uiPair;
        while (uiLeft >= uiColours - 1 - uiFirst)
        {
            uiLeft -= uiColours - 1 - uiFirst;
            ++uiFirst;
        }
        // Greater than uiFirst by at least one, so the two colours of a jersey differ.
        const std::size_t uiSecond = uiFirst + 1 + uiLeft;
        // Decides only which of the two is the main colour. setUsed knows the pair without its
        // order, so no other team gets the same two colours swapped.
        const bool bSwap = (fnMix(uiKey, 2) & 1) != 0;
        oJersey.m_oMain = g_aJerseyColours[bSwap ? uiSecond : uiFirst];
        oJersey.m_oSecond = g_aJerseyColours[bSwap ? uiFirst : uiSecond];
        oJersey.m_strPattern = g_aPatterns[fnMix(uiKey, 3) % g_aPatterns.size()];
        _pvecJerseys->push_back(std::move(oJersey));
    }
    return true;
}

void Vzart_fnPaintJersey(const Vzart_SJersey& _roJersey, Vzart_CFaces& _roFaces, Vzart_SCanvas* _poCanvas)
{
    constexpr int iW = VZART_JERSEY_WIDTH;
    constexpr int iH = VZART_JERSEY_HEIGHT;
    _poCanvas->m_iWidth = iW;
    _poCanvas->m_iHeight = iH;
    // The whole texture starts in the main colour; the shapes are then painted over it in the
    // order of the vector, the collar last.
    _poCanvas->m_vecPixels.assign(static_cast<std::size_t>(iW) * iH, Vzart_fnPack(_roJersey.m_oMain));
    const Vzart_SColour& roMain = _roJersey.m_oMain;
    const Vzart_SColour& roSecond = _roJersey.m_oSecond;
    // Every pattern keeps the main colour on most of the jersey, so that its small picture in
    // the menus reads as that colour.
    std::vector<Vzart_SShape> vecShapes;
    const std::string& strPattern = _roJersey.m_strPattern;
    if (strPattern == "band")
        vecShapes.push_back(fnShape(Vzart_EShape::Rect, 0, 95, iW, 55, {roSecond}));
    else if (strPattern == "hoops")
    {
        // The main colour is listed twice so that it gets two of every three hoops; the stripes
        // below use the same list.
        Vzart_SShape oHoops = fnShape(Vzart_EShape::Stripes, 0, 0, iW, iH, {roMain, roMain, roSecond});
        oHoops.m_eDirection = Vzart_EDirection::Vertical;
        oHoops.m_iThickness = 16;
        vecShapes.push_back(oHoops);
    }
    else if (strPattern == "stripes")
    {
        Vzart_SShape oStripes = fnShape(Vzart_EShape::Stripes, 0, 0, iW, iH, {roMain, roMain, roSecond});
        oStripes.m_eDirection = Vzart_EDirection::Horizontal;
        oStripes.m_iThickness = 18;
        vecShapes.push_back(oStripes);
    }
    else if (strPattern == "sash")
    {
        Vzart_SShape oSash = fnShape(Vzart_EShape::Polygon, 0, 0, 0, 0, {roSecond});
        // Corners as x, y pairs. The sash rises from left to right and is 60 pixels high at both
        // edges; its last corner lies 25 pixels above the texture, so the slant runs on past the
        // top edge.
        oSash.m_vecPoints = {0, 150, 0, 210, 395, 35, 395, -25};
        vecShapes.push_back(oSash);
    }
    else if (strPattern == "shoulders")
        vecShapes.push_back(fnShape(Vzart_EShape::Rect, 0, 0, iW, 70, {roSecond}));
    else
    {
        // Reached for "sides" and for any name not tested above. The two panels of 60 leave 275 of
        // the 395 columns in the main colour.
        vecShapes.push_back(fnShape(Vzart_EShape::Rect, 0, 0, 60, iH, {roSecond}));
        vecShapes.push_back(fnShape(Vzart_EShape::Rect, iW - 60, 0, 60, iH, {roSecond}));
    }
    // The collar.
    vecShapes.push_back(fnShape(Vzart_EShape::Rect, 150, 0, 95, 10, {roSecond}));
    std::string strError;
    for (const Vzart_SShape& roShape : vecShapes)
        Vzart_fnPaintShape(roShape, _roFaces, _poCanvas, &strError);
}

std::string Vzart_fnJerseyTable(const std::vector<Vzart_SJersey>& _vecJerseys)
{
    std::string strTable = "# The team jerseys vzart paints: team key, texture code, main colour, pattern colour, pattern.\n";
    for (const Vzart_SJersey& roJersey : _vecJerseys)
        strTable += std::to_string(roJersey.m_iTeam) + "\t" + roJersey.m_strCode + "\t" + Vzart_fnHexColour(roJersey.m_oMain) + "\t" +
                    Vzart_fnHexColour(roJersey.m_oSecond) + "\t" + roJersey.m_strPattern + "\n";
    return strTable;
}

void Vzart_fnPaintMiniJersey(const Vzart_SCanvas& _roJersey, Vzart_CFaces& _roFaces, Vzart_SCanvas* _poCanvas)
{
    constexpr int iSide = VZART_MINI_JERSEY_SIDE;
    // The outline's coverage, then the jersey scaled into it.
    Vzart_SCanvas oMask;
    oMask.m_iWidth = iSide;
    oMask.m_iHeight = iSide;
    oMask.m_vecPixels.assign(static_cast<std::size_t>(iSide) * iSide, 0);
    // Only the alpha of the mask is read later, so the white itself never shows.
    Vzart_SShape oOutline = fnShape(Vzart_EShape::Polygon, 0, 0, 0, 0, {{255, 255, 255, 255}});
    // These points are fixed for a 64-pixel square and are not scaled, so VZART_MINI_JERSEY_SIDE
    // cannot change without them.
    oOutline.m_vecPoints = g_vecMiniOutline;
    std::string strError;
    Vzart_fnPaintShape(oOutline, _roFaces, &oMask, &strError);
    _poCanvas->m_iWidth = iSide;
    _poCanvas->m_iHeight = iSide;
    _poCanvas->m_vecPixels.assign(static_cast<std::size_t>(iSide) * iSide, 0);
    for (int iY = 0; iY < iSide; ++iY)
        for (int iX = 0; iX < iSide; ++iX)
        {
            const std::uint32_t uiAlpha = oMask.m_fn_uiAt(iX, iY) >> 24;
            // Samples at the centre of each small pixel, in whole numbers. For a source 395 wide,
            // column 0 reads 395 / 128 = 3 and column 63 reads 127 * 395 / 128 = 391, so the index
            // stays inside the source whatever its size.
            const int iSourceX = (2 * iX + 1) * _roJersey.m_iWidth / (2 * iSide);
            const int iSourceY = (2 * iY + 1) * _roJersey.m_iHeight / (2 * iSide);
            // The source's own alpha is cut off; the outline alone decides how opaque the result
            // is. Pixels outside it are written as 0, with no leftover colour.
            const std::uint32_t uiSource = _roJersey.m_fn_uiAt(iSourceX, iSourceY) & 0x00FFFFFFu;
            _poCanvas->m_vecPixels[static_cast<std::size_t>(iY) * iSide + static_cast<std::size_t>(iX)] =
                uiAlpha == 0 ? 0u : (uiAlpha << 24) | uiSource;
        }
}

std::uint32_t Vzart_fnMainColour(const Vzart_SCanvas& _roCanvas)
{
    // Counts exact packed values, so two shades that differ by one step count apart. The map is
    // sorted, which makes the choice between equal counts repeatable.
    std::map<std::uint32_t, std::size_t> mapCounts;
    for (const std::uint32_t uiPixel : _roCanvas.m_vecPixels)
        if ((uiPixel >> 24) == 255)
            ++mapCounts[uiPixel];
    std::uint32_t uiMain = 0;
    std::size_t uiMost = 0;
    // The strict comparison keeps the first of equal counts, which is the lowest packed value.
    // Without an opaque pixel the result is 0, which no counted colour can be, since those have
    // alpha 255.
    for (const auto& [uiColour, uiCount] : mapCounts)
        if (uiCount > uiMost)
        {
            uiMain = uiColour;
            uiMost = uiCount;
        }
    return uiMain;
}

bool Vzart_fnReadShirtPairs(const std::string& _strFile, std::vector<Vzart_SShirtPair>* _pvecPairs, std::string* _pstrError)
{
    std::string strText;
    if (!Vzart_fnReadText(_strFile, &strText))
    {
        *_pstrError = _strFile + ": cannot be read";
        return false;
    }
    // Judges the text of the path only and does not look at the disk. Parts are compared whole, so
    // "a/../b" is refused while "a..b" is accepted.
    auto fnSafe = [](const std::string& _strPath) {
        if (_strPath.empty() || _strPath.front() == '/' || _strPath.find('\\') != std::string::npos)
            return false;
        std::size_t uiStart = 0;
        // The <= gives a path ending in '/' one last round with an empty part, which refuses it:
        // "a/" yields "a" and then "".
        while (uiStart <= _strPath.size())
        {
            std::size_t uiEnd = _strPath.find('/', uiStart);
            if (uiEnd == std::string::npos)
                uiEnd = _strPath.size();
            const std::string_view oPart = std::string_view(_strPath).substr(uiStart, uiEnd - uiStart);
            if (oPart.empty() || oPart == "..")
                return false;
            uiStart = uiEnd + 1;
        }
        return true;
    };
    _pvecPairs->clear();
    int iLine = 0;
    for (const std::string_view oLine : Vzart_fnSplitLines(strText))
    {
        // Counted before empty lines are skipped, so the number in messages and in m_iLine is that
        // of the file.
        ++iLine;
        const std::string strLine(oLine);
        if (strLine.empty())
            continue;
        const std::size_t uiColon = strLine.find(':');
        // Splits at the first colon; a later one stays in the mini-jersey's path. Without a colon
        // the first path is the whole line and the second is empty, and the test below turns the
        // line down.
        Vzart_SShirtPair oPair{iLine, strLine.substr(0, uiColon), uiColon == std::string::npos ? "" : strLine.substr(uiColon + 1)};
        if (uiColon == std::string::npos || !fnSafe(oPair.m_strJersey) || !fnSafe(oPair.m_strMini))
        {
            *_pstrError = _strFile + ":" + std::to_string(iLine) + ": '" + strLine +
                          "' is no pair of paths below the run folder ('<jersey>:<mini-jersey>')";
            return false;
        }
        _pvecPairs->push_back(std::move(oPair));
    }
    return true;
}
