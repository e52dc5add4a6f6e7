// The country flags of vzart: the flag table's layouts turned into shapes, painted cell by cell.
#include "ArtFlags.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// The frame drawn round every flag, so that a white flag stands out on a white page.
constexpr Vzart_SColour g_oFrame = {64, 64, 64, 255};

// Leaves m_iRadius at its default of 0, so the corners stay square. The position is in picture
// pixels, as for the other shape makers here: callers add the cell's corner first.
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
        // Both edges come from the same formula, so each band starts where the one before ends and
        // the last ends exactly at iSide, whatever the remainder. With a side of 32 and three
        // colours the edges fall at 0, 10, 21 and 32, giving bands of 10, 11 and 11 pixels. Adding
        // up a rounded band size instead would leave a strip unpainted.
        const int iFrom = i * iSide / iCount;
        const int iTo = (i + 1) * iSide / iCount;
        const Vzart_SColour& roColour = _vecColours[static_cast<std::size_t>(i)];
        _pvecShapes->push_back(_bAcross ? fnRect(_iX + iFrom, _iY, iTo - iFrom, VZART_FLAG_HEIGHT, roColour)
                                        : fnRect(_iX, _iY + iFrom, VZART_FLAG_WIDTH, iTo - iFrom, roColour));
    }
}

// Scales a fixed outline, given in hundredths of the radius around the centre (_iX, _iY). The
// outline is not symmetric in height: at radius 11 it reaches 11 pixels above the centre but only
// 8 below.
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
        // Multiplied before dividing, since the other order would turn every corner but the top
        // one into 0. Integer division rounds towards zero, so left and right stay mirrored: at
        // radius 11 the side points at 95 and -95 land at 10 and -10.
        oShape.m_vecPoints.push_back(_iX + s_aiUnit[i] * _iRadius / 100);
        oShape.m_vecPoints.push_back(_iY + s_aiUnit[i + 1] * _iRadius / 100);
    }
    return oShape;
}

// Here (_iX, _iY) is the centre, not the top left corner as in fnRect.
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

// Takes x, y pairs already in picture pixels, by value, so a caller that is done with its list can
// move it in.
Vzart_SShape fnPolygon(std::vector<int> _vecPoints, const Vzart_SColour& _roColour)
{
    Vzart_SShape oShape;
    oShape.m_eKind = Vzart_EShape::Polygon;
    oShape.m_vecColours = {_roColour};
    oShape.m_vecPoints = std::move(_vecPoints);
    return oShape;
}

// A band along a diagonal of a rectangle, from corner to corner, _iHalf pixels above and below
// it, cut at the rectangle's edges (nothing falls into a neighbouring cell); _bRising runs from
// the bottom left to the top right.
Vzart_SShape fnDiagonal(int _iX, int _iY, int _iWidth, int _iHeight, int _iHalf, bool _bRising, const Vzart_SColour& _roColour)
{
    // The horizontal reach that matches _iHalf pixels of height, which keeps the band's long edges
    // parallel to the diagonal. For a rectangle of 40 x 20 and a half of 2 it is 4, so one edge
    // runs from (4, 0) to (40, 18), the same slope of one half. The max avoids a division by zero,
    // as a +union may be given a height of 0.
    const int iAlong = _iHalf * _iWidth / std::max(_iHeight, 1);
    std::vector<int> vecPoints = {0, 0, iAlong, 0, _iWidth, _iHeight - _iHalf, _iWidth, _iHeight, _iWidth - iAlong, _iHeight,
                                  0, _iHalf};
    for (std::size_t i = 0; i < vecPoints.size(); i += 2)
    {
        // Mirrors top and bottom while the points are still relative to the rectangle; after the
        // offset is added, _iHeight - y would no longer be the mirrored place. In the example of
        // 40 x 20, (40, 18) becomes (40, 2).
        if (_bRising)
            vecPoints[i + 1] = _iHeight - vecPoints[i + 1];
        vecPoints[i] += _iX;
        vecPoints[i + 1] += _iY;
    }
    return fnPolygon(std::move(vecPoints), _roColour);
}

// The crossed flag of the united kingdoms over a rectangle: a navy field, the white and red
// diagonals, the white and red cross.
void fnUnion(int _iX, int _iY, int _iWidth, int _iHeight, std::vector<Vzart_SShape>* _pvecShapes)
{
    const Vzart_SColour oNavy = {1, 33, 105, 255};
    const Vzart_SColour oWhite = {255, 255, 255, 255};
    const Vzart_SColour oRed = {200, 16, 46, 255};
    _pvecShapes->push_back(fnRect(_iX, _iY, _iWidth, _iHeight, oNavy));
    // The minimums keep the thin parts from vanishing when the division gives 0. For a height of
    // 16 the halves are 2 for white and 1 for red (16 / 20 is 0, raised to 1), and the cross below
    // is 5 pixels white with 3 red.
    const int iWhiteHalf = std::max(_iHeight / 8, 1);
    const int iRedHalf = std::max(_iHeight / 20, 1);
    // Both white diagonals go in before either red one, and both white bars before the red bars.
    // Drawing one direction at a time would let the second white band cut through the first red
    // one where they cross.
    for (const bool bRising : {false, true})
        _pvecShapes->push_back(fnDiagonal(_iX, _iY, _iWidth, _iHeight, iWhiteHalf, bRising, oWhite));
    for (const bool bRising : {false, true})
        _pvecShapes->push_back(fnDiagonal(_iX, _iY, _iWidth, _iHeight, iRedHalf, bRising, oRed));
    const int iWhite = std::max(_iHeight / 3, 3);
    const int iRed = std::max(_iHeight / 5, 1);
    _pvecShapes->push_back(fnRect(_iX + (_iWidth - iWhite) / 2, _iY, iWhite, _iHeight, oWhite));
    _pvecShapes->push_back(fnRect(_iX, _iY + (_iHeight - iWhite) / 2, _iWidth, iWhite, oWhite));
    _pvecShapes->push_back(fnRect(_iX + (_iWidth - iRed) / 2, _iY, iRed, _iHeight, oRed));
    _pvecShapes->push_back(fnRect(_iX, _iY + (_iHeight - iRed) / 2, _iWidth, iRed, oRed));
}

// One layout: its name, how many colours it takes at least and at most, and its painter.
struct SLayout
{
    const char* m_szName;
    // The painter indexes its colours without checking, so the least count must cover the highest
    // index it reads unconditionally. Vzart_fnFlagShapes holds every call to this range.
    std::size_t m_uiMin;
    std::size_t m_uiMax;
    // Takes the colours and the cell's top left corner in the picture, and appends to the list.
    // Later shapes cover earlier ones, so a field has to come before what lies on it.
    void (*m_fnShapes)(const std::vector<Vzart_SColour>&, int, int, std::vector<Vzart_SShape>*);
};

// The thickness in pixels of the bars of the nordic and cross layouts.
constexpr int g_iCrossBar = 8;
// The distance from the cell's left edge to the left edge of the upright nordic bar, not to its
// middle: with a bar of 8 it covers the columns from 14 up to 22.
constexpr int g_iNordicX = 14;

// Needs two or three colours: the field, the cross and, when there is a third, the inner cross.
void fnNordic(const std::vector<Vzart_SColour>& _vecColours, int _iX, int _iY, std::vector<Vzart_SShape>* _pvecShapes)
{
    const int iCentreY = VZART_FLAG_HEIGHT / 2;
    _pvecShapes->push_back(fnRect(_iX, _iY, VZART_FLAG_WIDTH, VZART_FLAG_HEIGHT, _vecColours[0]));
    _pvecShapes->push_back(fnRect(_iX + g_iNordicX, _iY, g_iCrossBar, VZART_FLAG_HEIGHT, _vecColours[1]));
    _pvecShapes->push_back(fnRect(_iX, _iY + iCentreY - g_iCrossBar / 2, VZART_FLAG_WIDTH, g_iCrossBar, _vecColours[1]));
    // The inner cross is inset by 2 pixels on both sides, so an upright from 14 to 22 holds an
    // inner one from 16 to 20. It comes after both outer bars; otherwise the outer horizontal bar
    // would break the inner upright where they meet.
    if (_vecColours.size() == 3)
    {
        _pvecShapes->push_back(fnRect(_iX + g_iNordicX + 2, _iY, g_iCrossBar - 4, VZART_FLAG_HEIGHT, _vecColours[2]));
        _pvecShapes->push_back(fnRect(_iX, _iY + iCentreY - g_iCrossBar / 2 + 2, VZART_FLAG_WIDTH, g_iCrossBar - 4, _vecColours[2]));
    }
}

// Looked up by name in Vzart_fnFlagShapes, where the counts also go into the error text. The
// lambdas capture nothing, which is what lets them be stored as plain function pointers.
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
         // One pixel below the middle, because the star reaches further up than down: at radius 11
         // it then spans 10 pixels above the middle of the cell and 9 below.
         _pvecShapes->push_back(fnStar(_iX + VZART_FLAG_WIDTH / 2, _iY + VZART_FLAG_HEIGHT / 2 + 1, 11, _vecColours[1]));
     }},
    // Horizontal bands (the colours after the first) and a triangle at the hoist (the first).
    {"triangle", 2, 16,
     [](const std::vector<Vzart_SColour>& _vecColours, int _iX, int _iY, std::vector<Vzart_SShape>* _pvecShapes) {
         // The braces build a new list without the first colour, which is kept for the triangle.
         // The least count of 2 guarantees at least one band under it.
         fnBands({_vecColours.begin() + 1, _vecColours.end()}, false, _iX, _iY, _pvecShapes);
         Vzart_SShape oTriangle;
         oTriangle.m_eKind = Vzart_EShape::Polygon;
         oTriangle.m_vecColours = {_vecColours[0]};
         // The two left corners of the cell and a tip 20 pixels in at half height. It is added
         // after the bands so that it covers their left ends.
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

// Expects tab-separated text: the first line is passed over, the second holds the column names and
// the rows start on the third. An error in the names leaves _pvecCells untouched, while one in a
// row leaves the cells read before it, so the result counts only when true is returned.
bool Vzart_fnReadTableColumn(const std::string& _strFile, const std::string& _strColumn,
                             std::vector<Vzart_SCell>* _pvecCells, std::string* _pstrError)
{
    std::string strText;
    if (!Vzart_fnReadText(_strFile, &strText))
    {
        *_pstrError = _strFile + ": cannot be read";
        return false;
    }
    // The lines, and the fields cut from them, are views into strText, which must stay alive and
    // unchanged while they are used. The cells copy their value into a string and so outlive it.
    const std::vector<std::string_view> vecLines = Vzart_fnSplitLines(strText);
    auto fnFields = [](std::string_view _oLine) {
        std::vector<std::string_view> vecFields;
        std::size_t uiStart = 0;
        while (true)
        {
            // Splits at every single tab and keeps empty fields, so that a blank cell does not
            // shift the columns after it: "a", two tabs and "b" give three fields. A line without
            // a tab gives one field.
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
    // One past the last index stands for "not found".
    std::size_t uiColumn = vecNames.size();
    // A column matches with or without a leading underscore in the table. The loop does not stop
    // at a match, so the last matching column is the one used.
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
        // Skipped lines make a cell's index differ from its place in the file, which is why each
        // cell carries its own line number.
        if (vecLines[i].empty())
            continue;
        const std::vector<std::string_view> vecFields = fnFields(vecLines[i]);
        // Only the wanted column has to be there; a row may be shorter or longer than the line of
        // names. The index counts from 0, hence i + 1 for the line.
        if (vecFields.size() <= uiColumn)
        {
            *_pstrError = _strFile + ":" + std::to_string(i + 1) + ": no column " + _strColumn;
            return false;
        }
        _pvecCells->push_back({static_cast<int>(i + 1), std::string(vecFields[uiColumn])});
    }
    return true;
}

// The countries' table fixes which cell a flag gets; the flag table may list the flags in any
// order. Each flag is turned into shapes, framed and painted before the next line is read, so a
// failure can leave the canvas partly painted. The kit text is written only after every country
// has been found to have a flag.
bool Vzart_fnPaintFlags(const std::string& _strFlagTable, const std::string& _strCountries, Vzart_CFaces& _roFaces,
                        Vzart_SCanvas* _poCanvas, std::string* _pstrKit, std::string* _pstrError)
{
    std::vector<Vzart_SCell> vecCountries;
    if (!Vzart_fnReadTableColumn(_strCountries, "gene_sz_jersey_code", &vecCountries, _pstrError))
        return false;
    // emplace keeps the first row of a repeated code. The second row can then never get a flag,
    // and the table is refused by the check after the loop.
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
    // Rounds up to whole rows: with 10 columns, 25 countries need (25 + 9) / 10 = 3. The minimum
    // of 1 keeps the canvas from having no height when there are no countries.
    const int iRows = std::max((iCount + VZART_FLAG_COLUMNS - 1) / VZART_FLAG_COLUMNS, 1);
    _poCanvas->m_iWidth = VZART_FLAG_COLUMNS * VZART_FLAG_WIDTH;
    _poCanvas->m_iHeight = iRows * VZART_FLAG_HEIGHT;
    // Drops whatever the canvas held before. Cells after the last country stay at zero.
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
        // Colours are taken in reading order, so a flag can use only names given above it. A name
        // given again replaces the colour for the lines that follow; flags already painted keep
        // the old one.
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
        // Keeps one flag per country, since a second would be painted over the first in the same
        // cell.
        if (mapFlagLine.count(itRow->second) != 0)
        {
            *_pstrError = strWhere + "the flag of '" + strCode + "' is already given on line " +
                          std::to_string(mapFlagLine[itRow->second]);
            return false;
        }
        mapFlagLine[itRow->second] = static_cast<int>(uiLine + 1);
        // Cells fill from left to right, then downwards: with 10 columns, row 23 lands in column 3
        // of the third line of cells. The kit below repeats this arithmetic, and the two must stay
        // the same or its areas will point at the wrong flags.
        const int iX = (itRow->second % VZART_FLAG_COLUMNS) * VZART_FLAG_WIDTH;
        const int iY = (itRow->second / VZART_FLAG_COLUMNS) * VZART_FLAG_HEIGHT;
        std::vector<Vzart_SShape> vecShapes;
        // The first word is the country's code and is left out. The messages that come back name
        // no file or line, so the place is put in front of them here.
        if (!Vzart_fnFlagShapes({vecWords.begin() + 1, vecWords.end()}, iX, iY, &vecShapes, _pstrError, mapColours))
        {
            *_pstrError = strWhere + *_pstrError;
            return false;
        }
        // Added last, so that neither the layout nor an emblem reaching the edge covers it.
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
    // Catches countries the flag table never named and reports the first of them with its line in
    // the countries' table.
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
        // Each area is written as left, top, right, bottom, the last two being one past the cell's
        // final pixel and so equal to where the next cell starts.
        const int iX = (i % VZART_FLAG_COLUMNS) * VZART_FLAG_WIDTH;
        const int iY = (i / VZART_FLAG_COLUMNS) * VZART_FLAG_HEIGHT;
        *_pstrKit += " " + std::to_string(iX) + " " + std::to_string(iY) + " " + std::to_string(iX + VZART_FLAG_WIDTH) + " " +
                     std::to_string(iY + VZART_FLAG_HEIGHT);
    }
    *_pstrKit += "\n";
    return true;
}

// Reads the layout's name, its colours up to the first word starting with '+', then any number of
// emblems. Shapes are appended without clearing the list, and a failure may leave some behind, so
// the caller must drop the list on false. No word may be empty, as the first character of each is
// looked at unchecked.
bool Vzart_fnFlagShapes(const std::vector<std::string_view>& _vecWords, int _iX, int _iY,
                        std::vector<Vzart_SShape>* _pvecShapes, std::string* _pstrError,
                        const std::map<std::string, Vzart_SColour, std::less<>>& _mapColours)
{
    // A hex colour is tried before the names, so a name that reads as one is never looked up. The
    // map's transparent comparison lets find take the view without building a string.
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
    // Has to come before the painter is called, because the painters read their colours by index
    // and trust this count.
    if (vecColours.size() < poLayout->m_uiMin || vecColours.size() > poLayout->m_uiMax)
    {
        *_pstrError = "the layout '" + std::string(poLayout->m_szName) + "' takes " + std::to_string(poLayout->m_uiMin) +
                      " to " + std::to_string(poLayout->m_uiMax) + " colours";
        return false;
    }
    poLayout->m_fnShapes(vecColours, _iX, _iY, _pvecShapes);
    // The emblems: each its word, its colours, then its place in the cell (numbers), whole or
    // left out where a default place is given.
    struct SEmblem
    {
        const char* m_szName;
        // How many colours must follow the emblem's word; +union takes none because fnUnion brings
        // its own.
        std::size_t m_uiColours;
        // The exact count of numbers that make up the place, or 0 for a list of free length.
        std::size_t m_uiNumbers;
        // Used when no numbers are given, relative to the cell. An empty one makes the place
        // compulsory.
        std::vector<int> m_vecDefault;
    };
    // A new emblem also needs its own branch at the end of the loop, where the last else draws a
    // +union for every name not matched before, and a look at the bounds check, which takes
    // anything but +rect, +union and +poly as a centre and a radius.
    static const SEmblem s_aEmblems[] = {
        {"+disc", 1, 3, {VZART_FLAG_WIDTH / 2, VZART_FLAG_HEIGHT / 2, 7}},
        {"+star", 1, 3, {VZART_FLAG_WIDTH / 2, VZART_FLAG_HEIGHT / 2 + 1, 8}},
        {"+cross", 1, 3, {VZART_FLAG_WIDTH / 2, VZART_FLAG_HEIGHT / 2, 10}},
        {"+crescent", 2, 3, {VZART_FLAG_WIDTH / 2, VZART_FLAG_HEIGHT / 2, 9}},
        {"+rect", 1, 4, {}},
        // Its corners: three points or more (0: any even count from 6).
        {"+poly", 1, 0, {}},
        {"+union", 0, 4, {0, 0, VZART_FLAG_WIDTH / 2, VZART_FLAG_HEIGHT / 2}},
    };
    static const char* const s_szEmblems =
        "'+disc|+star|+cross <colour> [<x> <y> <radius>]', '+crescent <colour> <cut colour> [<x> <y> <radius>]', "
        "'+rect <colour> <x> <y> <width> <height>', '+poly <colour> <x> <y> <x> <y> <x> <y> ...' and "
        "'+union [<x> <y> <width> <height>]'";
    // Each turn uses up one emblem and leaves i at the next '+' word or at the end. In "+crescent
    // white red 20 12 9" two words are read as colours and three as numbers.
    while (i < _vecWords.size())
    {
        const SEmblem* poEmblem = nullptr;
        for (const SEmblem& roEmblem : s_aEmblems)
            if (_vecWords[i] == roEmblem.m_szName)
                poEmblem = &roEmblem;
        if (poEmblem == nullptr)
        {
            *_pstrError = "'" + std::string(_vecWords[i]) + "': only " + s_szEmblems + " follow the colours";
            return false;
        }
        ++i;
        std::vector<Vzart_SColour> vecEmblemColours;
        for (std::size_t uiColour = 0; uiColour < poEmblem->m_uiColours; ++uiColour, ++i)
        {
            Vzart_SColour oColour;
            // The end is tested before the word is read. A '+' here means that the next emblem
            // began before this one had its colours.
            if (i >= _vecWords.size() || _vecWords[i].front() == '+')
            {
                *_pstrError = "'" + std::string(poEmblem->m_szName) + "' takes " + std::to_string(poEmblem->m_uiColours) +
                              " colour(s)";
                return false;
            }
            if (!fnColour(_vecWords[i], &oColour))
                return false;
            vecEmblemColours.push_back(oColour);
        }
        std::vector<int> vecNumbers;
        for (; i < _vecWords.size() && _vecWords[i].front() != '+'; ++i)
        {
            int iValue = 0;
            // The same upper limit serves x, y and sizes, so a y larger than the cell's height
            // passes here and is caught by the bounds check. It also keeps the sums below small.
            if (!Vzart_fnParseInt(_vecWords[i], &iValue) || iValue < 0 || iValue > VZART_FLAG_WIDTH)
            {
                *_pstrError = "'" + std::string(_vecWords[i]) + "': a place in the cell is a number from 0 to " +
                              std::to_string(VZART_FLAG_WIDTH);
                return false;
            }
            vecNumbers.push_back(iValue);
        }
        // With an empty default the list stays empty, and one of the two count checks that follow
        // refuses it.
        if (vecNumbers.empty())
            vecNumbers = poEmblem->m_vecDefault;
        if (poEmblem->m_uiNumbers == 0 && (vecNumbers.size() < 6 || vecNumbers.size() % 2 != 0))
        {
            *_pstrError = "'" + std::string(poEmblem->m_szName) + "' takes three corners or more, an x and a y each";
            return false;
        }
        if (poEmblem->m_uiNumbers != 0 && vecNumbers.size() != poEmblem->m_uiNumbers)
        {
            *_pstrError = "'" + std::string(poEmblem->m_szName) + "' takes " + std::to_string(poEmblem->m_uiNumbers) +
                          " numbers of its place" + (poEmblem->m_vecDefault.empty() ? "" : ", or none");
            return false;
        }
        const std::string_view oName = poEmblem->m_szName;
        // Every emblem stays inside its cell: none paints into a neighbour's flag.
        const bool bBox = oName == "+rect" || oName == "+union";
        // Boxes are measured from their corner, the others from centre and radius: a disc at 20 12
        // with radius 7 spans 13 to 27 and 5 to 19. The count checks above guarantee the third
        // number, and the fourth is read only for the boxes.
        int iLeft = bBox ? vecNumbers[0] : vecNumbers[0] - vecNumbers[2];
        int iTop = bBox ? vecNumbers[1] : vecNumbers[1] - vecNumbers[2];
        int iRight = vecNumbers[0] + vecNumbers[2];
        int iBottom = bBox ? vecNumbers[1] + vecNumbers[3] : vecNumbers[1] + vecNumbers[2];
        if (oName == "+poly")
        {
            // The sums above mean nothing for a list of corners, so all four limits are replaced,
            // starting from the first corner and widened by the rest.
            iLeft = iRight = vecNumbers[0];
            iTop = iBottom = vecNumbers[1];
            for (std::size_t uiPoint = 0; uiPoint < vecNumbers.size(); uiPoint += 2)
            {
                iLeft = std::min(iLeft, vecNumbers[uiPoint]);
                iRight = std::max(iRight, vecNumbers[uiPoint]);
                iTop = std::min(iTop, vecNumbers[uiPoint + 1]);
                iBottom = std::max(iBottom, vecNumbers[uiPoint + 1]);
            }
        }
        // A right or bottom limit equal to the cell's size is accepted, as for a box it is one
        // past the last pixel.
        if (iLeft < 0 || iTop < 0 || iRight > VZART_FLAG_WIDTH || iBottom > VZART_FLAG_HEIGHT)
        {
            *_pstrError = "'" + std::string(oName) + "' reaches out of the flag's cell of " + std::to_string(VZART_FLAG_WIDTH) +
                          " x " + std::to_string(VZART_FLAG_HEIGHT);
            return false;
        }
        const int iX = _iX + vecNumbers[0];
        const int iY = _iY + vecNumbers[1];
        if (oName == "+disc")
            _pvecShapes->push_back(fnDisc(iX, iY, vecNumbers[2], vecEmblemColours[0]));
        else if (oName == "+star")
            _pvecShapes->push_back(fnStar(iX, iY, vecNumbers[2], vecEmblemColours[0]));
        else if (oName == "+cross")
        {
            // Arms a third as wide as they are long, as a Greek cross is drawn.
            const int iArm = vecNumbers[2];
            // An arm of 10 gives a half of 3, so two bars of 6 x 20 crossing at the centre. The
            // minimum keeps the bars 2 pixels wide for arms shorter than 3.
            const int iHalf = std::max(iArm / 3, 1);
            _pvecShapes->push_back(fnRect(iX - iHalf, iY - iArm, 2 * iHalf, 2 * iArm, vecEmblemColours[0]));
            _pvecShapes->push_back(fnRect(iX - iArm, iY - iHalf, 2 * iArm, 2 * iHalf, vecEmblemColours[0]));
        }
        else if (oName == "+crescent")
        {
            // A disc, and a smaller one of the cut colour off its centre towards the fly.
            const int iRadius = vecNumbers[2];
            _pvecShapes->push_back(fnDisc(iX, iY, iRadius, vecEmblemColours[0]));
            // For a radius of 9 the second disc sits (18 + 2) / 5 = 4 pixels to the right with a
            // radius of 36 / 5 = 7, which leaves 6 pixels at the thickest part on the left. It is
            // painted over, not cut out, so its colour has to match what lies behind the emblem.
            _pvecShapes->push_back(fnDisc(iX + std::max((2 * iRadius + 2) / 5, 1), iY, iRadius * 4 / 5, vecEmblemColours[1]));
        }
        else if (oName == "+rect")
            _pvecShapes->push_back(fnRect(iX, iY, vecNumbers[2], vecNumbers[3], vecEmblemColours[0]));
        else if (oName == "+poly")
        {
            std::vector<int> vecPoints = vecNumbers;
            for (std::size_t uiPoint = 0; uiPoint < vecPoints.size(); uiPoint += 2)
            {
                // Uses the cell's corner _iX, not iX, which already includes the first point and
                // would shift the whole polygon by it.
                vecPoints[uiPoint] += _iX;
                vecPoints[uiPoint + 1] += _iY;
            }
            _pvecShapes->push_back(fnPolygon(std::move(vecPoints), vecEmblemColours[0]));
        }
        else
            fnUnion(iX, iY, vecNumbers[2], vecNumbers[3], _pvecShapes);
    }
    return true;
}
