// The country flags of vzart: the flag table's layouts turned into shapes, painted cell by cell.
#include "ArtFlags.h"

#include <map>
#include <set>

namespace {

// The frame drawn round every flag, so that a white flag stands out on a white page.
constexpr Vzart_SColour g_oFrame = {64, 64, 64, 255};

Vzart_SShape fnRect(int _iX, int _iY, int _iWidth, int _iHeight, const Vzart_SColour& _roColour)
{
    Vzart_SShape oShape;
    oShape.m_eKind = Vzart_EShape::Rect;
    oShape.m_iX = _iX;
    oShape.m_iY = _iY;
    oShape.m_iWidth = _iWidth;
    oShape.m_iHeight = _iHeight;
    oShape.m_vecColours = {_roColour};
    return oShape;
}

// Bands of equal share, one above the other or side by side.
void fnBands(const std::vector<Vzart_SColour>& _vecColours, bool _bAcross, int _iX, int _iY,
             std::vector<Vzart_SShape>* _pvecShapes)
{
    const int iCount = static_cast<int>(_vecColours.size());
    const int iSide = _bAcross ? VZART_FLAG_WIDTH : VZART_FLAG_HEIGHT;
    for (int i = 0; i < iCount; ++i)
    {
        const int iFrom = i * iSide / iCount;
        const int iTo = (i + 1) * iSide / iCount;
        const Vzart_SColour& roColour = _vecColours[static_cast<std::size_t>(i)];
        _pvecShapes->push_back(_bAcross ? fnRect(_iX + iFrom, _iY, iTo - iFrom, VZART_FLAG_HEIGHT, roColour)
                                        : fnRect(_iX, _iY + iFrom, VZART_FLAG_WIDTH, iTo - iFrom, roColour));
    }
}

Vzart_SShape fnStar(int _iX, int _iY, int _iRadius, const Vzart_SColour& _roColour)
{
    // Five points and five inner corners, the first point straight up; the corners are fixed
    // whole pixels so that every build draws the same star.
    static constexpr int s_aiUnit[20] = {0,    -100, 22,  -31, 95,  -31, 36,  12,  59,  81,
                                         0,    38,   -59, 81,  -36, 12,  -95, -31, -22, -31};
    Vzart_SShape oShape;
    oShape.m_eKind = Vzart_EShape::Polygon;
    oShape.m_vecColours = {_roColour};
    for (int i = 0; i < 20; i += 2)
    {
        oShape.m_vecPoints.push_back(_iX + s_aiUnit[i] * _iRadius / 100);
        oShape.m_vecPoints.push_back(_iY + s_aiUnit[i + 1] * _iRadius / 100);
    }
    return oShape;
}

Vzart_SShape fnDisc(int _iX, int _iY, int _iRadius, const Vzart_SColour& _roColour)
{
    Vzart_SShape oShape;
    oShape.m_eKind = Vzart_EShape::Circle;
    oShape.m_iX = _iX;
    oShape.m_iY = _iY;
    oShape.m_iRadius = _iRadius;
    oShape.m_vecColours = {_roColour};
    return oShape;
}

// One layout: its name, how many colours it takes at least and at most, and its painter.
struct SLayout
{
    const char* m_szName;
    std::size_t m_uiMin;
    std::size_t m_uiMax;
    void (*m_fnShapes)(const std::vector<Vzart_SColour>&, int, int, std::vector<Vzart_SShape>*);
};

constexpr int g_iCrossBar = 8;
constexpr int g_iNordicX = 14;

void fnNordic(const std::vector<Vzart_SColour>& _vecColours, int _iX, int _iY, std::vector<Vzart_SShape>* _pvecShapes)
{
    const int iCentreY = VZART_FLAG_HEIGHT / 2;
    _pvecShapes->push_back(fnRect(_iX, _iY, VZART_FLAG_WIDTH, VZART_FLAG_HEIGHT, _vecColours[0]));
    _pvecShapes->push_back(fnRect(_iX + g_iNordicX, _iY, g_iCrossBar, VZART_FLAG_HEIGHT, _vecColours[1]));
    _pvecShapes->push_back(fnRect(_iX, _iY + iCentreY - g_iCrossBar / 2, VZART_FLAG_WIDTH, g_iCrossBar, _vecColours[1]));
    if (_vecColours.size() == 3)
    {
        _pvecShapes->push_back(fnRect(_iX + g_iNordicX + 2, _iY, g_iCrossBar - 4, VZART_FLAG_HEIGHT, _vecColours[2]));
        _pvecShapes->push_back(fnRect(_iX, _iY + iCentreY - g_iCrossBar / 2 + 2, VZART_FLAG_WIDTH, g_iCrossBar - 4, _vecColours[2]));
    }
}

const SLayout g_aLayouts[] = {
    {"horizontal", 1, 16,
     [](const std::vector<Vzart_SColour>& _vecColours, int _iX, int _iY, std::vector<Vzart_SShape>* _pvecShapes) {
         fnBands(_vecColours, false, _iX, _iY, _pvecShapes);
     }},
    {"vertical", 1, 16,
     [](const std::vector<Vzart_SColour>& _vecColours, int _iX, int _iY, std::vector<Vzart_SShape>* _pvecShapes) {
         fnBands(_vecColours, true, _iX, _iY, _pvecShapes);
     }},
    // A field and a cross off the centre towards the hoist, with an inner cross when given.
    {"nordic", 2, 3, fnNordic},
    // A field and a centred cross from edge to edge.
    {"cross", 2, 2,
     [](const std::vector<Vzart_SColour>& _vecColours, int _iX, int _iY, std::vector<Vzart_SShape>* _pvecShapes) {
         _pvecShapes->push_back(fnRect(_iX, _iY, VZART_FLAG_WIDTH, VZART_FLAG_HEIGHT, _vecColours[0]));
         _pvecShapes->push_back(fnRect(_iX + (VZART_FLAG_WIDTH - g_iCrossBar) / 2, _iY, g_iCrossBar, VZART_FLAG_HEIGHT, _vecColours[1]));
         _pvecShapes->push_back(fnRect(_iX, _iY + (VZART_FLAG_HEIGHT - g_iCrossBar) / 2, VZART_FLAG_WIDTH, g_iCrossBar, _vecColours[1]));
     }},
    // A field and a disc in its middle.
    {"disc", 2, 2,
     [](const std::vector<Vzart_SColour>& _vecColours, int _iX, int _iY, std::vector<Vzart_SShape>* _pvecShapes) {
         _pvecShapes->push_back(fnRect(_iX, _iY, VZART_FLAG_WIDTH, VZART_FLAG_HEIGHT, _vecColours[0]));
         _pvecShapes->push_back(fnDisc(_iX + VZART_FLAG_WIDTH / 2, _iY + VZART_FLAG_HEIGHT / 2, 9, _vecColours[1]));
     }},
    // A field and a star in its middle.
    {"star", 2, 2,
     [](const std::vector<Vzart_SColour>& _vecColours, int _iX, int _iY, std::vector<Vzart_SShape>* _pvecShapes) {
         _pvecShapes->push_back(fnRect(_iX, _iY, VZART_FLAG_WIDTH, VZART_FLAG_HEIGHT, _vecColours[0]));
         _pvecShapes->push_back(fnStar(_iX + VZART_FLAG_WIDTH / 2, _iY + VZART_FLAG_HEIGHT / 2 + 1, 11, _vecColours[1]));
     }},
    // Horizontal bands (the colours after the first) and a triangle at the hoist (the first).
    {"triangle", 2, 16,
     [](const std::vector<Vzart_SColour>& _vecColours, int _iX, int _iY, std::vector<Vzart_SShape>* _pvecShapes) {
         fnBands({_vecColours.begin() + 1, _vecColours.end()}, false, _iX, _iY, _pvecShapes);
         Vzart_SShape oTriangle;
         oTriangle.m_eKind = Vzart_EShape::Polygon;
         oTriangle.m_vecColours = {_vecColours[0]};
         oTriangle.m_vecPoints = {_iX, _iY, _iX + 20, _iY + VZART_FLAG_HEIGHT / 2, _iX, _iY + VZART_FLAG_HEIGHT};
         _pvecShapes->push_back(oTriangle);
     }},
    // Horizontal bands (the colours after the first) and a canton at the top of the hoist (the first).
    {"canton", 2, 16,
     [](const std::vector<Vzart_SColour>& _vecColours, int _iX, int _iY, std::vector<Vzart_SShape>* _pvecShapes) {
         fnBands({_vecColours.begin() + 1, _vecColours.end()}, false, _iX, _iY, _pvecShapes);
         _pvecShapes->push_back(fnRect(_iX, _iY, 20, VZART_FLAG_HEIGHT / 2, _vecColours[0]));
     }},
};

} // namespace

bool Vzart_fnReadTableColumn(const std::string& _strFile, const std::string& _strColumn,
                             std::vector<Vzart_SCell>* _pvecCells, std::string* _pstrError)
{
    std::string strText;
    if (!Vzart_fnReadText(_strFile, &strText))
    {
        *_pstrError = _strFile + ": cannot be read";
        return false;
    }
    const std::vector<std::string_view> vecLines = Vzart_fnSplitLines(strText);
    auto fnFields = [](std::string_view _oLine) {
        std::vector<std::string_view> vecFields;
        std::size_t uiStart = 0;
        while (true)
        {
            const std::size_t uiTab = _oLine.find('\t', uiStart);
            vecFields.push_back(_oLine.substr(uiStart, uiTab == std::string_view::npos ? std::string_view::npos : uiTab - uiStart));
            if (uiTab == std::string_view::npos)
                return vecFields;
            uiStart = uiTab + 1;
        }
    };
    if (vecLines.size() < 2)
    {
        *_pstrError = _strFile + ": no line of column names";
        return false;
    }
    const std::vector<std::string_view> vecNames = fnFields(vecLines[1]);
    std::size_t uiColumn = vecNames.size();
    for (std::size_t i = 0; i < vecNames.size(); ++i)
        if (vecNames[i] == "_" + _strColumn || vecNames[i] == _strColumn)
            uiColumn = i;
    if (uiColumn == vecNames.size())
    {
        *_pstrError = _strFile + ":2: no column " + _strColumn;
        return false;
    }
    _pvecCells->clear();
    for (std::size_t i = 2; i < vecLines.size(); ++i)
    {
        if (vecLines[i].empty())
            continue;
        const std::vector<std::string_view> vecFields = fnFields(vecLines[i]);
        if (vecFields.size() <= uiColumn)
        {
            *_pstrError = _strFile + ":" + std::to_string(i + 1) + ": no column " + _strColumn;
            return false;
        }
        _pvecCells->push_back({static_cast<int>(i + 1), std::string(vecFields[uiColumn])});
    }
    return true;
}

bool Vzart_fnPaintFlags(const std::string& _strFlagTable, const std::string& _strCountries, Vzart_CFaces& _roFaces,
                        Vzart_SCanvas* _poCanvas, std::string* _pstrKit, std::string* _pstrError)
{
    std::vector<Vzart_SCell> vecCountries;
    if (!Vzart_fnReadTableColumn(_strCountries, "gene_sz_jersey_code", &vecCountries, _pstrError))
        return false;
    std::map<std::string, int> mapRow; // code -> its row among the countries
    for (std::size_t i = 0; i < vecCountries.size(); ++i)
        mapRow.emplace(vecCountries[i].m_strValue, static_cast<int>(i));

    std::string strText;
    if (!Vzart_fnReadText(_strFlagTable, &strText))
    {
        *_pstrError = _strFlagTable + ": cannot be read";
        return false;
    }
    const int iCount = static_cast<int>(vecCountries.size());
    const int iRows = std::max((iCount + VZART_FLAG_COLUMNS - 1) / VZART_FLAG_COLUMNS, 1);
    _poCanvas->m_iWidth = VZART_FLAG_COLUMNS * VZART_FLAG_WIDTH;
    _poCanvas->m_iHeight = iRows * VZART_FLAG_HEIGHT;
    _poCanvas->m_vecPixels.assign(static_cast<std::size_t>(_poCanvas->m_iWidth) * static_cast<std::size_t>(_poCanvas->m_iHeight), 0);

    // The colour palette may be given in the flag table itself ("colour <name> <#RRGGBB>").
    std::map<std::string, Vzart_SColour, std::less<>> mapColours;
    std::map<int, int> mapFlagLine; // country row -> flag line
    const std::vector<std::string_view> vecLines = Vzart_fnSplitLines(strText);
    for (std::size_t uiLine = 0; uiLine < vecLines.size(); ++uiLine)
    {
        const std::string strWhere = _strFlagTable + ":" + std::to_string(uiLine + 1) + ": ";
        const std::vector<std::string_view> vecWords = Vzart_fnSplitWords(vecLines[uiLine]);
        if (vecWords.empty() || vecWords[0].front() == '#')
            continue;
        if (vecWords[0] == "colour")
        {
            Vzart_SColour oColour;
            if (vecWords.size() != 3 || !Vzart_fnParseHexColour(vecWords[2], &oColour))
            {
                *_pstrError = strWhere + "a colour line is 'colour <name> <#RRGGBB>'";
                return false;
            }
            mapColours[std::string(vecWords[1])] = oColour;
            continue;
        }
        const std::string strCode(vecWords[0]);
        const auto itRow = mapRow.find(strCode);
        if (itRow == mapRow.end())
        {
            *_pstrError = strWhere + "no country '" + strCode + "' in " + _strCountries;
            return false;
        }
        if (mapFlagLine.count(itRow->second) != 0)
        {
            *_pstrError = strWhere + "the flag of '" + strCode + "' is already given on line " +
                          std::to_string(mapFlagLine[itRow->second]);
            return false;
        }
        mapFlagLine[itRow->second] = static_cast<int>(uiLine + 1);
        const int iX = (itRow->second % VZART_FLAG_COLUMNS) * VZART_FLAG_WIDTH;
        const int iY = (itRow->second / VZART_FLAG_COLUMNS) * VZART_FLAG_HEIGHT;
        std::vector<Vzart_SShape> vecShapes;
        if (!Vzart_fnFlagShapes({vecWords.begin() + 1, vecWords.end()}, iX, iY, &vecShapes, _pstrError, mapColours))
        {
            *_pstrError = strWhere + *_pstrError;
            return false;
        }
        Vzart_SShape oFrame;
        oFrame.m_eKind = Vzart_EShape::Border;
        oFrame.m_iX = iX;
        oFrame.m_iY = iY;
        oFrame.m_iWidth = VZART_FLAG_WIDTH;
        oFrame.m_iHeight = VZART_FLAG_HEIGHT;
        oFrame.m_iThickness = 1;
        oFrame.m_vecColours = {g_oFrame};
        vecShapes.push_back(oFrame);
        for (const Vzart_SShape& roShape : vecShapes)
            if (!Vzart_fnPaintShape(roShape, _roFaces, _poCanvas, _pstrError))
                return false;
    }
    for (std::size_t i = 0; i < vecCountries.size(); ++i)
        if (mapFlagLine.count(static_cast<int>(i)) == 0)
        {
            *_pstrError = _strFlagTable + ": no flag for country '" + vecCountries[i].m_strValue + "' (" + _strCountries +
                          ":" + std::to_string(vecCountries[i].m_iLine) + ")";
            return false;
        }

    *_pstrKit = "# The flags, one area per country in the order of the countries' table (written by vzart).\nflags.tga rect";
    for (int i = 0; i < iCount; ++i)
    {
        const int iX = (i % VZART_FLAG_COLUMNS) * VZART_FLAG_WIDTH;
        const int iY = (i / VZART_FLAG_COLUMNS) * VZART_FLAG_HEIGHT;
        *_pstrKit += " " + std::to_string(iX) + " " + std::to_string(iY) + " " + std::to_string(iX + VZART_FLAG_WIDTH) + " " +
                     std::to_string(iY + VZART_FLAG_HEIGHT);
    }
    *_pstrKit += "\n";
    return true;
}

bool Vzart_fnFlagShapes(const std::vector<std::string_view>& _vecWords, int _iX, int _iY,
                        std::vector<Vzart_SShape>* _pvecShapes, std::string* _pstrError,
                        const std::map<std::string, Vzart_SColour, std::less<>>& _mapColours)
{
    auto fnColour = [&](std::string_view _oWord, Vzart_SColour* _poColour) {
        if (Vzart_fnParseHexColour(_oWord, _poColour))
            return true;
        const auto it = _mapColours.find(_oWord);
        if (it == _mapColours.end())
        {
            *_pstrError = "no colour named '" + std::string(_oWord) + "'";
            return false;
        }
        *_poColour = it->second;
        return true;
    };
    if (_vecWords.empty())
    {
        *_pstrError = "a flag line is '<code> <layout> <colour> ...'";
        return false;
    }
    const SLayout* poLayout = nullptr;
    for (const SLayout& roLayout : g_aLayouts)
        if (_vecWords[0] == roLayout.m_szName)
            poLayout = &roLayout;
    if (poLayout == nullptr)
    {
        *_pstrError = "no layout named '" + std::string(_vecWords[0]) + "'";
        return false;
    }
    std::vector<Vzart_SColour> vecColours;
    std::size_t i = 1;
    for (; i < _vecWords.size() && _vecWords[i].front() != '+'; ++i)
    {
        Vzart_SColour oColour;
        if (!fnColour(_vecWords[i], &oColour))
            return false;
        vecColours.push_back(oColour);
    }
    if (vecColours.size() < poLayout->m_uiMin || vecColours.size() > poLayout->m_uiMax)
    {
        *_pstrError = "the layout '" + std::string(poLayout->m_szName) + "' takes " + std::to_string(poLayout->m_uiMin) +
                      " to " + std::to_string(poLayout->m_uiMax) + " colours";
        return false;
    }
    poLayout->m_fnShapes(vecColours, _iX, _iY, _pvecShapes);
    for (; i < _vecWords.size(); i += 2)
    {
        Vzart_SColour oColour;
        if (i + 1 >= _vecWords.size() || (_vecWords[i] != "+disc" && _vecWords[i] != "+star"))
        {
            *_pstrError = "'" + std::string(_vecWords[i]) + "': only '+disc <colour>' and '+star <colour>' follow the colours";
            return false;
        }
        if (!fnColour(_vecWords[i + 1], &oColour))
            return false;
        const int iCentreX = _iX + VZART_FLAG_WIDTH / 2;
        const int iCentreY = _iY + VZART_FLAG_HEIGHT / 2;
        _pvecShapes->push_back(_vecWords[i] == "+disc" ? fnDisc(iCentreX, iCentreY, 7, oColour)
                                                       : fnStar(iCentreX, iCentreY + 1, 8, oColour));
    }
    return true;
}
