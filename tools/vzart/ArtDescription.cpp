// The reader of vzart's picture descriptions: one statement a line, checked word by word.
#include "ArtDescription.h"

#include "FontGenerator.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Turns a text description into a list of pictures, each with the shapes to draw in it. A file is
// read whole, split into lines, and each line into words; the first word decides whether the line
// defines a colour, pulls in a palette, opens a picture or adds a shape to the latest picture.
// Order therefore matters: a colour must be defined above the line that names it, and a shape
// needs a picture above it. The first bad line ends the reading with one message that names file
// and line. Lines and words are views into the caller's text, so that text has to live until
// reading is done.
struct SFace
{
    std::string_view m_oName;
    std::string_view m_oFile;
};

// Face names a text line may use, each with its font file. The views point at string literals,
// which last for the whole run.
constexpr std::array<SFace, 5> g_aFaces = {{
    {"sans", "DejaVuSans.ttf"},
    {"sans-bold", "DejaVuSans-Bold.ttf"},
    {"sans-condensed", "DejaVuSansCondensed.ttf"},
    {"sans-condensed-bold", "DejaVuSansCondensed-Bold.ttf"},
    {"mono", "DejaVuSansMono.ttf"},
}};

// The text size a description may ask for.
constexpr int g_iTextSizeMin = 4;
// Both limits are themselves allowed.
constexpr int g_iTextSizeMax = 256;

// Reads one description, with the colours its palettes and colour lines name.
class CReader
{
public:
    // The description is only pointed at and must outlive the reader. The file name serves the
    // error messages and also finds the folder in which palettes are looked for.
    CReader(std::string strFile, Vzart_SDescription* _poDescription)
        : m_strFile(std::move(strFile)), m_poDescription(_poDescription)
    {
    }

    // Reads line by line and stops at the first failure. Pictures and shapes accepted before that
    // stay in the description, so a caller must not use it after false.
    bool m_fn_bRead(std::string_view _oText, std::string* _pstrError)
    {
        for (const std::string_view oLine : Vzart_fnSplitLines(_oText))
        {
            // Counted before the line is read, so the first line is 1 and both messages and stored
            // shapes carry the right number. Blank lines and comments count as well, since the
            // splitter keeps them.
            ++m_iLine;
            if (!m_fn_bLine(oLine))
            {
                *_pstrError = m_strFile + ":" + std::to_string(m_iLine) + ": " + m_strError;
                return false;
            }
        }
        return true;
    }

private:
    // Notes the reason and returns false, so a check can fail in one return statement. File and
    // line are put in front later, in m_fn_bRead.
    bool m_fn_bFail(std::string _strWhat)
    {
        m_strError = std::move(_strWhat);
        return false;
    }

    bool m_fn_bLine(std::string_view _oLine)
    {
        const std::vector<std::string_view> vecWords = Vzart_fnSplitWords(_oLine);
        // A word is never empty, so front() is valid here. '#' opens a comment only at the first
        // word; further on in a line it begins a colour value.
        if (vecWords.empty() || vecWords[0].front() == '#')
            return true;
        const std::string_view oVerb = vecWords[0];
        if (oVerb == "colour")
            return m_fn_bColourLine(vecWords);
        if (oVerb == "palette")
            return m_fn_bPaletteLine(vecWords);
        if (oVerb == "picture")
            return m_fn_bPictureLine(vecWords);
        // This comes before the verb is looked at, so a misspelt verb above the first picture gets
        // this message too.
        if (m_poDescription->m_vecPictures.empty())
            return m_fn_bFail("'" + std::string(oVerb) + "' before any picture line");
        // The shape is built apart and joins the picture only once its whole line has passed, so a
        // bad line leaves no half-filled shape behind.
        Vzart_SShape oShape;
        oShape.m_iLine = m_iLine;
        // The whole line goes along with its words because a text shape needs the blanks that
        // splitting drops.
        if (!m_fn_bShapeLine(_oLine, vecWords, &oShape))
            return false;
        m_poDescription->m_vecPictures.back().m_vecShapes.push_back(std::move(oShape));
        return true;
    }

    // colour <name> <#RRGGBB[AA]>
    bool m_fn_bColourLine(const std::vector<std::string_view>& _vecWords)
    {
        Vzart_SColour oColour;
        if (_vecWords.size() != 3)
            return m_fn_bFail("a colour line is 'colour <name> <#RRGGBB[AA]>'");
        // m_fn_bColour takes any word starting with '#' as a value, so such a name could never be
        // looked up.
        if (_vecWords[1].front() == '#')
            return m_fn_bFail("a colour's name cannot start with '#'");
        if (!Vzart_fnParseHexColour(_vecWords[2], &oColour))
            return m_fn_bFail("'" + std::string(_vecWords[2]) + "' is no colour");
        // A later line replaces a colour of the same name. Shapes already read keep the old one,
        // as they hold the colour itself and not its name.
        m_mapColours[std::string(_vecWords[1])] = oColour;
        return true;
    }

    // palette <name>: the colour lines of "<name>.palette" beside the description.
    bool m_fn_bPaletteLine(const std::vector<std::string_view>& _vecWords)
    {
        if (_vecWords.size() != 2)
            return m_fn_bFail("a palette line is 'palette <name>'");
        const std::string strName(_vecWords[1]);
        // Refuses names such as "a/b" or "..", as a palette is meant to lie beside the
        // description. strName is not empty here, being one of the split words.
        if (strName.find('/') != std::string::npos || strName.front() == '.')
            return m_fn_bFail("'" + strName + "' is no palette name");
        // For a description given without a folder the parent path is empty, and the palette is
        // looked for in the current folder.
        const std::filesystem::path oPath =
            std::filesystem::path(m_strFile).parent_path() / (strName + ".palette");
        std::string strText;
        if (!Vzart_fnReadText(oPath.string(), &strText))
            return m_fn_bFail("no palette '" + strName + "' (" + oPath.string() + ")");
        // The palette gets a reader of its own with its own line count, so an error names the
        // description's line first and then the palette's file and line. The description exists
        // only because the reader needs one to fill.
        Vzart_SDescription oUnused;
        CReader oPalette(oPath.string(), &oUnused);
        std::string strError;
        if (!oPalette.m_fn_bRead(strText, &strError))
            return m_fn_bFail("palette '" + strName + "': " + strError);
        // Shape lines already fail in the reader for want of a picture; this catches a palette
        // that holds picture lines alone.
        if (!oUnused.m_vecPictures.empty())
            return m_fn_bFail("palette '" + strName + "' holds pictures");
        // The palette's colours replace those of the same name defined so far, and a colour line
        // further down can replace them again.
        for (const auto& [strColour, oColour] : oPalette.m_mapColours)
            m_mapColours[strColour] = oColour;
        return true;
    }

    // picture <name.tga> <width> <height>
    bool m_fn_bPictureLine(const std::vector<std::string_view>& _vecWords)
    {
        Vzart_SPicture oPicture;
        oPicture.m_iLine = m_iLine;
        if (_vecWords.size() != 4)
            return m_fn_bFail("a picture line is 'picture <name.tga> <width> <height>'");
        oPicture.m_strName = std::string(_vecWords[1]);
        const std::string& strName = oPicture.m_strName;
        // The length test comes first: it asks for at least one character before ".tga" and keeps
        // size() - 4 from wrapping below zero. The ending must be in lower case.
        if (strName.size() <= 4 || strName.compare(strName.size() - 4, 4, ".tga") != 0 ||
            strName.find('/') != std::string::npos || strName.find('\\') != std::string::npos || strName.front() == '.')
            return m_fn_bFail("'" + strName + "' is no plain picture name ending in \".tga\"");
        // A name may be made only once per description. The comparison is exact, so names that
        // differ in case count as two.
        for (const Vzart_SPicture& roOther : m_poDescription->m_vecPictures)
            if (roOther.m_strName == strName)
                return m_fn_bFail("picture '" + strName + "' is already made on line " +
                                  std::to_string(roOther.m_iLine));
        if (!Vzart_fnParseInt(_vecWords[2], &oPicture.m_iWidth) || !Vzart_fnParseInt(_vecWords[3], &oPicture.m_iHeight))
            return m_fn_bFail("a picture's size is two whole numbers");
        if (oPicture.m_iWidth < 1 || oPicture.m_iHeight < 1 || oPicture.m_iWidth > VZART_SIDE_MAX ||
            oPicture.m_iHeight > VZART_SIDE_MAX)
            return m_fn_bFail("size " + std::to_string(oPicture.m_iWidth) + " x " + std::to_string(oPicture.m_iHeight) +
                              " is outside 1 to " + std::to_string(VZART_SIDE_MAX));
        // strName refers into oPicture and must not be used after this move.
        m_poDescription->m_vecPictures.push_back(std::move(oPicture));
        return true;
    }

    // Resolves a colour word: a value if it starts with '#', otherwise a name defined above. The
    // word must not be empty.
    bool m_fn_bColour(std::string_view _oWord, Vzart_SColour* _poColour)
    {
        if (_oWord.front() == '#')
        {
            if (Vzart_fnParseHexColour(_oWord, _poColour))
                return true;
            return m_fn_bFail("'" + std::string(_oWord) + "' is no colour");
        }
        const auto it = m_mapColours.find(std::string(_oWord));
        if (it == m_mapColours.end())
            return m_fn_bFail("no colour named '" + std::string(_oWord) + "'");
        *_poColour = it->second;
        return true;
    }

    // Reads _uiCount words from index _uiFirst into the pointers, in the same order. The caller
    // must have checked that the words exist, and must check ranges afterwards. When a later word
    // fails, the earlier targets are already written.
    bool m_fn_bNumbers(const std::vector<std::string_view>& _vecWords, std::size_t _uiFirst, std::size_t _uiCount,
                       std::vector<int*> _vecOut)
    {
        for (std::size_t i = 0; i < _uiCount; ++i)
            if (!Vzart_fnParseInt(_vecWords[_uiFirst + i], _vecOut[i]))
                return m_fn_bFail("'" + std::string(_vecWords[_uiFirst + i]) + "' is no whole number");
        return true;
    }

    // The words after the fixed ones: nothing, or "round <radius>".
    bool m_fn_bRound(const std::vector<std::string_view>& _vecWords, std::size_t _uiFirst, Vzart_SShape* _poShape)
    {
        // Without further words the shape keeps the radius it started with.
        if (_vecWords.size() == _uiFirst)
            return true;
        // Catches what the callers' word count lets through: a rect may have 6 to 8 words, but 7
        // would be "round" without a radius.
        if (_vecWords.size() != _uiFirst + 2 || _vecWords[_uiFirst] != "round")
            return m_fn_bFail("only 'round <radius>' may follow");
        if (!m_fn_bNumbers(_vecWords, _uiFirst + 1, 1, {&_poShape->m_iRadius}))
            return false;
        if (_poShape->m_iRadius < 0)
            return m_fn_bFail("a negative radius");
        return true;
    }

    // Words 1 to 4 are x, y, width and height for each shape that has a box. The position may be
    // negative or outside the picture, and unlike a picture's size a box's size may be zero.
    bool m_fn_bBox(const std::vector<std::string_view>& _vecWords, Vzart_SShape* _poShape)
    {
        if (!m_fn_bNumbers(_vecWords, 1, 4, {&_poShape->m_iX, &_poShape->m_iY, &_poShape->m_iWidth, &_poShape->m_iHeight}))
            return false;
        if (_poShape->m_iWidth < 0 || _poShape->m_iHeight < 0 || _poShape->m_iWidth > VZART_SIDE_MAX ||
            _poShape->m_iHeight > VZART_SIDE_MAX)
            return m_fn_bFail("a box's size is 0 to " + std::to_string(VZART_SIDE_MAX));
        return true;
    }

    // Diagonal is accepted only when the caller allows it, which stripes do and gradients do not.
    bool m_fn_bDirection(std::string_view _oWord, bool _bDiagonal, Vzart_SShape* _poShape)
    {
        if (_oWord == "vertical")
            _poShape->m_eDirection = Vzart_EDirection::Vertical;
        else if (_oWord == "horizontal")
            _poShape->m_eDirection = Vzart_EDirection::Horizontal;
        else if (_oWord == "diagonal" && _bDiagonal)
            _poShape->m_eDirection = Vzart_EDirection::Diagonal;
        else
            return m_fn_bFail("'" + std::string(_oWord) + "' is no direction");
        return true;
    }

    // The limits include the verb itself and are both allowed, so "fill <colour>" is a count of 2.
    bool m_fn_bCount(const std::vector<std::string_view>& _vecWords, std::size_t _uiMin, std::size_t _uiMax,
                     const char* _szForm)
    {
        if (_vecWords.size() < _uiMin || _vecWords.size() > _uiMax)
            return m_fn_bFail(std::string("the line is '") + _szForm + "'");
        return true;
    }

    // Fills the shape for one verb. In each branch the word count is checked first, because the
    // checks after it index the words without looking. The || chains stop at the first failure, so
    // the message kept is that of the leftmost bad part.
    bool m_fn_bShapeLine(std::string_view _oLine, const std::vector<std::string_view>& _vecWords, Vzart_SShape* _poShape)
    {
        const std::string_view oVerb = _vecWords[0];
        Vzart_SColour oColour;
        if (oVerb == "fill")
        {
            _poShape->m_eKind = Vzart_EShape::Fill;
            if (!m_fn_bCount(_vecWords, 2, 2, "fill <colour>") || !m_fn_bColour(_vecWords[1], &oColour))
                return false;
            _poShape->m_vecColours = {oColour};
            return true;
        }
        if (oVerb == "rect")
        {
            _poShape->m_eKind = Vzart_EShape::Rect;
            if (!m_fn_bCount(_vecWords, 6, 8, "rect <x> <y> <width> <height> <colour> [round <radius>]") ||
                !m_fn_bBox(_vecWords, _poShape) || !m_fn_bColour(_vecWords[5], &oColour))
                return false;
            _poShape->m_vecColours = {oColour};
            return m_fn_bRound(_vecWords, 6, _poShape);
        }
        if (oVerb == "gradient")
        {
            _poShape->m_eKind = Vzart_EShape::Gradient;
            Vzart_SColour oTo;
            if (!m_fn_bCount(_vecWords, 8, 10,
                             "gradient <x> <y> <width> <height> <vertical|horizontal> <from> <to> [round <radius>]") ||
                !m_fn_bBox(_vecWords, _poShape) || !m_fn_bDirection(_vecWords[5], false, _poShape) ||
                !m_fn_bColour(_vecWords[6], &oColour) || !m_fn_bColour(_vecWords[7], &oTo))
                return false;
            // The colour order carries meaning: from, then to.
            _poShape->m_vecColours = {oColour, oTo};
            return m_fn_bRound(_vecWords, 8, _poShape);
        }
        if (oVerb == "border")
        {
            _poShape->m_eKind = Vzart_EShape::Border;
            if (!m_fn_bCount(_vecWords, 7, 9, "border <x> <y> <width> <height> <thickness> <colour> [round <radius>]") ||
                !m_fn_bBox(_vecWords, _poShape) || !m_fn_bNumbers(_vecWords, 5, 1, {&_poShape->m_iThickness}) ||
                !m_fn_bColour(_vecWords[6], &oColour))
                return false;
            _poShape->m_vecColours = {oColour};
            // The thickness is checked first, so when both are wrong its message is the one
            // reported.
            return m_fn_bThickness(_poShape) && m_fn_bRound(_vecWords, 7, _poShape);
        }
        if (oVerb == "bevel")
        {
            _poShape->m_eKind = Vzart_EShape::Bevel;
            Vzart_SColour oDark;
            if (!m_fn_bCount(_vecWords, 8, 8, "bevel <x> <y> <width> <height> <thickness> <light> <dark>") ||
                !m_fn_bBox(_vecWords, _poShape) || !m_fn_bNumbers(_vecWords, 5, 1, {&_poShape->m_iThickness}) ||
                !m_fn_bColour(_vecWords[6], &oColour) || !m_fn_bColour(_vecWords[7], &oDark))
                return false;
            // Light comes first, then dark.
            _poShape->m_vecColours = {oColour, oDark};
            return m_fn_bThickness(_poShape);
        }
        if (oVerb == "circle" || oVerb == "ring")
        {
            const bool bRing = oVerb == "ring";
            _poShape->m_eKind = bRing ? Vzart_EShape::Ring : Vzart_EShape::Circle;
            // A ring has its thickness before the colour, which moves the colour from word 4 to
            // word 5. The colour is the last word in both forms, so the line must have exactly one
            // word more than this index: 5 for a circle, 6 for a ring.
            const std::size_t uiColour = bRing ? 5 : 4;
            if (!m_fn_bCount(_vecWords, uiColour + 1, uiColour + 1,
                             bRing ? "ring <x> <y> <radius> <thickness> <colour>" : "circle <x> <y> <radius> <colour>") ||
                !m_fn_bNumbers(_vecWords, 1, 3, {&_poShape->m_iX, &_poShape->m_iY, &_poShape->m_iRadius}) ||
                (bRing && !m_fn_bNumbers(_vecWords, 4, 1, {&_poShape->m_iThickness})) ||
                !m_fn_bColour(_vecWords[uiColour], &oColour))
                return false;
            if (_poShape->m_iRadius < 0 || _poShape->m_iRadius > VZART_SIDE_MAX)
                return m_fn_bFail("a radius is 0 to " + std::to_string(VZART_SIDE_MAX));
            _poShape->m_vecColours = {oColour};
            return !bRing || m_fn_bThickness(_poShape);
        }
        if (oVerb == "line")
        {
            _poShape->m_eKind = Vzart_EShape::Line;
            // A line keeps its second end in m_iWidth and m_iHeight, as a point and not as a size.
            // That is why m_fn_bBox is not used: these two may be negative.
            if (!m_fn_bCount(_vecWords, 7, 7, "line <x1> <y1> <x2> <y2> <thickness> <colour>") ||
                !m_fn_bNumbers(_vecWords, 1, 5,
                               {&_poShape->m_iX, &_poShape->m_iY, &_poShape->m_iWidth, &_poShape->m_iHeight,
                                &_poShape->m_iThickness}) ||
                !m_fn_bColour(_vecWords[6], &oColour))
                return false;
            _poShape->m_vecColours = {oColour};
            return m_fn_bThickness(_poShape);
        }
        if (oVerb == "polygon")
        {
            _poShape->m_eKind = Vzart_EShape::Polygon;
            // Verb and colour take two words and each point two more, so three points make 8 and a
            // complete line has an even count.
            if (_vecWords.size() < 8 || _vecWords.size() % 2 != 0)
                return m_fn_bFail("the line is 'polygon <colour> <x> <y> <x> <y> <x> <y> ...' (three points or more)");
            if (!m_fn_bColour(_vecWords[1], &oColour))
                return false;
            _poShape->m_vecColours = {oColour};
            // Points lie flat as x, y, x, y. The size is set before the addresses are taken, as
            // growing the vector later could move its values and leave the pointers dangling.
            _poShape->m_vecPoints.resize(_vecWords.size() - 2);
            std::vector<int*> vecOut;
            for (int& riValue : _poShape->m_vecPoints)
                vecOut.push_back(&riValue);
            return m_fn_bNumbers(_vecWords, 2, vecOut.size(), vecOut);
        }
        if (oVerb == "stripes")
        {
            _poShape->m_eKind = Vzart_EShape::Stripes;
            // The least is verb, four box numbers, direction, band and two colours, 9 words in
            // all.
            if (_vecWords.size() < 9)
                return m_fn_bFail(
                    "the line is 'stripes <x> <y> <width> <height> <vertical|horizontal|diagonal> <band> <colour> <colour> ...'");
            // The width of a band is kept in m_iThickness, so it has the same limits and the same
            // message as a thickness.
            if (!m_fn_bBox(_vecWords, _poShape) || !m_fn_bDirection(_vecWords[5], true, _poShape) ||
                !m_fn_bNumbers(_vecWords, 6, 1, {&_poShape->m_iThickness}) || !m_fn_bThickness(_poShape))
                return false;
            // Every word from the eighth on is a colour, in the order given. They are appended,
            // which relies on the shape arriving with no colours.
            for (std::size_t i = 7; i < _vecWords.size(); ++i)
            {
                if (!m_fn_bColour(_vecWords[i], &oColour))
                    return false;
                _poShape->m_vecColours.push_back(oColour);
            }
            return true;
        }
        if (oVerb == "textarea")
        {
            _poShape->m_eKind = Vzart_EShape::TextArea;
            if (!m_fn_bCount(_vecWords, 6, 6, "textarea <x> <y> <width> <height> <colour>") ||
                !m_fn_bBox(_vecWords, _poShape) || !m_fn_bColour(_vecWords[5], &oColour))
                return false;
            _poShape->m_vecColours = {oColour};
            return true;
        }
        if (oVerb == "text")
        {
            _poShape->m_eKind = Vzart_EShape::Text;
            // The tenth word is the first of the text, so a text is never empty.
            if (_vecWords.size() < 10)
                return m_fn_bFail(
                    "the line is 'text <x> <y> <width> <height> <face> <size> <colour> <left|centre|right> <text>'");
            if (!m_fn_bBox(_vecWords, _poShape))
                return false;
            // An empty file name means the face is unknown. The shape stores the face's name, not
            // the file.
            if (Vzart_fnFaceFile(_vecWords[5]).empty())
                return m_fn_bFail("no face named '" + std::string(_vecWords[5]) + "'");
            _poShape->m_strFace = std::string(_vecWords[5]);
            if (!m_fn_bNumbers(_vecWords, 6, 1, {&_poShape->m_iSize}))
                return false;
            if (_poShape->m_iSize < g_iTextSizeMin || _poShape->m_iSize > g_iTextSizeMax)
                return m_fn_bFail("a text size is " + std::to_string(g_iTextSizeMin) + " to " +
                                  std::to_string(g_iTextSizeMax) + " pixels");
            if (!m_fn_bColour(_vecWords[7], &oColour))
                return false;
            _poShape->m_vecColours = {oColour};
            const std::string_view oAlign = _vecWords[8];
            if (oAlign == "left")
                _poShape->m_eAlign = Vzart_EAlign::Left;
            else if (oAlign == "centre")
                _poShape->m_eAlign = Vzart_EAlign::Centre;
            else if (oAlign == "right")
                _poShape->m_eAlign = Vzart_EAlign::Right;
            else
                return m_fn_bFail("'" + std::string(oAlign) + "' is no alignment");
            // The text is the rest of the line from its first word, inner blanks kept.
            const std::size_t uiStart = static_cast<std::size_t>(_vecWords[9].data() - _oLine.data());
            // The words are views into _oLine, so the distance between the two data pointers is
            // the text's offset; words copied into strings would break this. In "text 1 2 30 10
            // sans 8 white left A  B" it is 33, and the text stays "A  B" with both blanks.
            std::string_view oText = _oLine.substr(uiStart);
            while (!oText.empty() && (oText.back() == ' ' || oText.back() == '\t'))
                oText.remove_suffix(1);
            _poShape->m_strText = std::string(oText);
            return true;
        }
        return m_fn_bFail("no shape named '" + std::string(oVerb) + "'");
    }

    // Zero is refused here, although a box may have size zero. Stripes, lines, rings, borders and
    // bevels all go through this check.
    bool m_fn_bThickness(const Vzart_SShape* _poShape)
    {
        if (_poShape->m_iThickness < 1 || _poShape->m_iThickness > VZART_SIDE_MAX)
            return m_fn_bFail("a thickness is 1 to " + std::to_string(VZART_SIDE_MAX));
        return true;
    }

    std::string m_strFile;
    // Not owned; filled as lines are read.
    Vzart_SDescription* m_poDescription;
    // Colours known up to the current line, from colour lines and palettes alike.
    std::map<std::string, Vzart_SColour> m_mapColours;
    int m_iLine = 0;
    // Reason of the failure without its place; it has meaning only after a check returned false.
    std::string m_strError;
};

// Gives 0 to 15 for a digit in either case, and -1 for anything else, which the caller has to test
// before using the value.
int fnHexDigit(char _cDigit)
{
    if (_cDigit >= '0' && _cDigit <= '9')
        return _cDigit - '0';
    if (_cDigit >= 'a' && _cDigit <= 'f')
        return _cDigit - 'a' + 10;
    if (_cDigit >= 'A' && _cDigit <= 'F')
        return _cDigit - 'A' + 10;
    return -1;
}

} // namespace

// Finds a face by its exact name. An unknown name gives an empty string, which the text shape uses
// as its test.
std::string Vzart_fnFaceFile(std::string_view _oFace)
{
    for (const SFace& roFace : g_aFaces)
        if (roFace.m_oName == _oFace)
            return std::string(roFace.m_oFile);
    return {};
}

// Accepts "#RRGGBB" and "#RRGGBBAA" in either case. The target is written only after every digit
// has passed, so a refused text leaves it as it was.
bool Vzart_fnParseHexColour(std::string_view _oText, Vzart_SColour* _poColour)
{
    // With 7 or 9 characters the digits after '#' always form whole pairs, which keeps _oText[i +
    // 1] below inside the text.
    if ((_oText.size() != 7 && _oText.size() != 9) || _oText[0] != '#')
        return false;
    // Without a fourth pair the last value stays 255.
    std::array<std::uint8_t, 4> aucValues = {0, 0, 0, 255};
    for (std::size_t i = 1; i < _oText.size(); i += 2)
    {
        const int iHigh = fnHexDigit(_oText[i]);
        const int iLow = fnHexDigit(_oText[i + 1]);
        if (iHigh < 0 || iLow < 0)
            return false;
        // i runs 1, 3, 5, 7, so i / 2 gives slots 0 to 3. "#FF8000" becomes 255, 128, 0 with 255
        // left in the last slot.
        aucValues[i / 2] = static_cast<std::uint8_t>(iHigh * 16 + iLow);
    }
    *_poColour = {aucValues[0], aucValues[1], aucValues[2], aucValues[3]};
    return true;
}

// Replaces whatever the description held before, so one object can be used for several texts.
// _strFile is not opened here, but palettes are looked for in its folder.
bool Vzart_fnParseDescription(std::string_view _oText, const std::string& _strFile, Vzart_SDescription* _poDescription,
                              std::string* _pstrError)
{
    *_poDescription = {};
    _poDescription->m_strFile = _strFile;
    CReader oReader(_strFile, _poDescription);
    return oReader.m_fn_bRead(_oText, _pstrError);
}

// When the file cannot be read the description is left untouched; when a line is bad it holds what
// came before that line.
bool Vzart_fnReadDescription(const std::string& _strFile, Vzart_SDescription* _poDescription, std::string* _pstrError)
{
    std::string strText;
    if (!Vzart_fnReadText(_strFile, &strText))
    {
        *_pstrError = _strFile + ": cannot be read";
        return false;
    }
    return Vzart_fnParseDescription(strText, _strFile, _poDescription, _pstrError);
}

// Binary mode keeps the bytes as they are, so Windows line ends arrive as "\r\n" and
// Vzart_fnSplitLines takes the '\r' off.
bool Vzart_fnReadText(const std::string& _strFile, std::string* _pstrText)
{
    std::ifstream oFile(_strFile, std::ios::binary);
    if (!oFile)
        return false;
    std::ostringstream oText;
    // For an empty file no character is inserted, which sets the fail bit on oText and not on
    // oFile. Such a file still counts as read and gives an empty text.
    oText << oFile.rdbuf();
    *_pstrText = oText.str();
    return !oFile.bad();
}

// Keeps empty lines so that line numbers stay right: "a\n\nb" gives "a", "" and "b". A newline at
// the very end adds no further line. The results are views into _oText.
std::vector<std::string_view> Vzart_fnSplitLines(std::string_view _oText)
{
    std::vector<std::string_view> vecLines;
    std::size_t uiStart = 0;
    while (uiStart < _oText.size())
    {
        std::size_t uiEnd = _oText.find('\n', uiStart);
        if (uiEnd == std::string_view::npos)
            uiEnd = _oText.size();
        std::string_view oLine = _oText.substr(uiStart, uiEnd - uiStart);
        if (!oLine.empty() && oLine.back() == '\r')
            oLine.remove_suffix(1);
        vecLines.push_back(oLine);
        // When the last line has no newline this goes one past the size, which ends the loop.
        uiStart = uiEnd + 1;
    }
    return vecLines;
}

// Splits at runs of blanks and tabs, so no word is empty and a blank line gives no words.
// m_fn_bLine relies on the first, and the text shape relies on the words being views into the line
// itself.
std::vector<std::string_view> Vzart_fnSplitWords(std::string_view _oLine)
{
    std::vector<std::string_view> vecWords;
    std::size_t uiPosition = 0;
    while (true)
    {
        const std::size_t uiStart = _oLine.find_first_not_of(" \t", uiPosition);
        if (uiStart == std::string_view::npos)
            break;
        std::size_t uiEnd = _oLine.find_first_of(" \t", uiStart);
        if (uiEnd == std::string_view::npos)
            uiEnd = _oLine.size();
        vecWords.push_back(_oLine.substr(uiStart, uiEnd - uiStart));
        uiPosition = uiEnd;
    }
    return vecWords;
}

// The whole word must be a number. from_chars takes a leading '-' but no '+' and no blanks, and
// reports a value too large for int as an error.
bool Vzart_fnParseInt(std::string_view _oText, int* _piValue)
{
    const auto oResult = std::from_chars(_oText.data(), _oText.data() + _oText.size(), *_piValue);
    // The end pointer catches trailing characters: "12px" parses as 12 but stops at 'p' and is
    // refused. The target has been set to 12 by then, so it must not be used after false.
    return oResult.ec == std::errc() && oResult.ptr == _oText.data() + _oText.size();
}

// Copies the characters to bytes one for one, without changing line ends, and passes on the
// writer's result and error.
bool Vzart_fnWriteText(const std::string& _strFile, const std::string& _strText, std::string* _pstrError)
{
    return Vznff_fnWriteFile(_strFile, std::vector<std::uint8_t>(_strText.begin(), _strText.end()), _pstrError);
}
