// The outfit parts of vzart: the outfit description painted per team, and the pipings cut from
// the countries' flags.
#include "ArtOutfits.h"

#include "ArtFlags.h"

#include <map>
#include <set>

namespace {

// Black or white, whichever stands out more on the colour.
std::string fnInk(const Vzart_SColour& _roColour)
{
    // Both inks are compared in packed, opaque form. Equal contrast goes to black.
    const std::uint32_t uiColour = Vzart_fnPack(_roColour);
    return Vzart_fnContrastRatio(uiColour, 0xFF000000u) >= Vzart_fnContrastRatio(uiColour, 0xFFFFFFFFu) ? "#000000" : "#FFFFFF";
}

bool fnIsWordCharacter(char _c)
{
    // Digits and '_' end a word, so "$main2" is the word "main" followed by a plain "2".
    return (_c >= 'a' && _c <= 'z') || (_c >= 'A' && _c <= 'Z');
}

} // namespace

// Goes through the text once and never reads inserted values again, so a '$' inside a sponsor's
// name stays as it is. Line breaks of the text are kept and none are added, so line numbers in
// later messages still fit the description as written.
std::string Vzart_fnReplaceWords(const std::string& _strText, const std::map<std::string, std::string, std::less<>>& _mapWords)
{
    std::string strText;
    strText.reserve(_strText.size());
    std::size_t i = 0;
    while (i < _strText.size())
    {
        if (_strText[i] != '$')
        {
            strText += _strText[i++];
            continue;
        }
        // Takes the longest run of letters, so "$inksecond" is looked up as one word and not as
        // "ink" with "second" behind it.
        std::size_t uiEnd = i + 1;
        while (uiEnd < _strText.size() && fnIsWordCharacter(_strText[uiEnd]))
            ++uiEnd;
        // The map's std::less<> allows the lookup with a view, without building a string. An
        // unknown word is copied together with its '$'.
        const auto itWord = _mapWords.find(std::string_view(_strText).substr(i + 1, uiEnd - i - 1));
        if (itWord == _mapWords.end())
            strText += _strText.substr(i, uiEnd - i);
        else
        {
            // A value is one line of text: a line end in it would move the description's lines.
            for (const char c : itWord->second)
                strText += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
        }
        i = uiEnd;
    }
    return strText;
}

std::string Vzart_fnOutfitText(const std::string& _strText, const Vzart_SJersey& _roJersey, const std::string& _strSponsor)
{
    // The colours go in as "#RRGGBB", so with a navy main colour "$main" becomes "#1E3A8A". The
    // ink words follow the jersey's colours, to keep lettering readable on either of them.
    return Vzart_fnReplaceWords(_strText, {
                                              {"main", Vzart_fnHexColour(_roJersey.m_oMain)},
                                              {"second", Vzart_fnHexColour(_roJersey.m_oSecond)},
                                              {"ink", fnInk(_roJersey.m_oMain)},
                                              {"inksecond", fnInk(_roJersey.m_oSecond)},
                                              {"sponsor", _strSponsor},
                                          });
}

// Parses the whole description before it paints anything, then paints the pictures in their order
// and stops at the first failure. A parse error leaves the output vector untouched; a later one
// leaves the parts painted so far in it.
bool Vzart_fnPaintParts(const std::string& _strText, const std::string& _strFile, Vzart_CFaces& _roFaces,
                        std::vector<Vzart_SNamedCanvas>* _pvecParts, std::string* _pstrError)
{
    Vzart_SDescription oDescription;
    if (!Vzart_fnParseDescription(_strText, _strFile, &oDescription, _pstrError))
        return false;
    _pvecParts->clear();
    for (const Vzart_SPicture& roPicture : oDescription.m_vecPictures)
    {
        const std::string& strName = roPicture.m_strName;
        // Six is the shortest name that fits, as in "_a.tga"; "_.tga" has five characters and no
        // part name. The length test has to come first, because the subtraction of 4 would wrap
        // for a shorter name.
        if (strName.size() < 6 || strName.front() != '_' || strName.compare(strName.size() - 4, 4, ".tga") != 0)
        {
            *_pstrError = _strFile + ":" + std::to_string(roPicture.m_iLine) + ": '" + strName + "' is no part ('_<part>.tga')";
            return false;
        }
        Vzart_SNamedCanvas oPart;
        oPart.m_strName = strName;
        // Kept so that Vzart_fnPaintOutfit can still name the line after the description is gone.
        oPart.m_iLine = roPicture.m_iLine;
        if (!Vzart_fnPaint(oDescription, roPicture, _roFaces, &oPart.m_oCanvas, _pstrError))
            return false;
        _pvecParts->push_back(std::move(oPart));
    }
    return true;
}

bool Vzart_fnPaintOutfit(const std::string& _strText, const std::string& _strFile, const Vzart_SJersey& _roJersey,
                         const std::string& _strSponsor, Vzart_CFaces& _roFaces, std::vector<Vzart_SNamedCanvas>* _pvecParts,
                         std::string* _pstrError)
{
    if (!Vzart_fnPaintParts(Vzart_fnOutfitText(_strText, _roJersey, _strSponsor), _strFile, _roFaces, _pvecParts, _pstrError))
        return false;
    // This name belongs to the texture of Vzart_fnPaintJersey, so a described part must not take
    // it. The test runs after painting, so on this failure the vector still holds the painted
    // parts.
    for (const Vzart_SNamedCanvas& roPart : *_pvecParts)
        if (roPart.m_strName == "_maillot.tga")
        {
            *_pstrError = _strFile + ":" + std::to_string(roPart.m_iLine) + ": the jersey is painted from the team's pattern, not described";
            return false;
        }
    return true;
}

// Prefixes and names are paired by row, which relies on both columns having one cell per row.
// Races without a prefix are skipped and get no jersey.
bool Vzart_fnPaintRaceJerseys(const std::string& _strRaces, const std::string& _strText, const std::string& _strFile,
                              Vzart_CFaces& _roFaces, std::vector<Vzart_SNamedCanvas>* _pvecJerseys, std::string* _pstrError)
{
    std::vector<Vzart_SCell> vecPrefixes, vecNames;
    if (!Vzart_fnReadTableColumn(_strRaces, "gene_sz_texture_prefix", &vecPrefixes, _pstrError) ||
        !Vzart_fnReadTableColumn(_strRaces, "gene_sz_name", &vecNames, _pstrError))
        return false;
    _pvecJerseys->clear();
    std::set<std::string> setPrefixes;
    for (std::size_t i = 0; i < vecPrefixes.size(); ++i)
    {
        const std::string& strPrefix = vecPrefixes[i].m_strValue;
        if (strPrefix.empty())
            continue;
        // The same prefix twice would give two races the same file names. The comparison is exact,
        // so prefixes that differ only in case count as different.
        if (!Vzart_fnIsCode(strPrefix) || !setPrefixes.insert(strPrefix).second)
        {
            *_pstrError = _strRaces + ":" + std::to_string(vecPrefixes[i].m_iLine) + ": '" + strPrefix +
                          "' is no texture prefix of its own (letters, digits, '_')";
            return false;
        }
        std::vector<Vzart_SNamedCanvas> vecParts;
        // The description is filled in and parsed again for each race, because the race's name is
        // part of its text.
        if (!Vzart_fnPaintParts(Vzart_fnReplaceWords(_strText, {{"race", vecNames[i].m_strValue}}), _strFile, _roFaces, &vecParts,
                                _pstrError))
            return false;
        for (Vzart_SNamedCanvas& roPart : vecParts)
        {
            // The part's name begins with '_', so prefix "abc" and part "_x.tga" join to
            // "abc_x.tga" without a separator.
            roPart.m_strName = strPrefix + roPart.m_strName;
            _pvecJerseys->push_back(std::move(roPart));
        }
    }
    return true;
}

// Paints the sheet of all flags once and cuts each country's two strips from it. Row i of the
// piping codes must be the country of flag cell i, which holds because both follow the order of
// the countries' table.
bool Vzart_fnPaintPipings(const std::string& _strFlagTable, const std::string& _strCountries, Vzart_CFaces& _roFaces,
                          std::vector<Vzart_SNamedCanvas>* _pvecPipings, std::string* _pstrError)
{
    Vzart_SCanvas oFlags;
    std::string strKit;
    std::vector<Vzart_SCell> vecCodes;
    if (!Vzart_fnPaintFlags(_strFlagTable, _strCountries, _roFaces, &oFlags, &strKit, _pstrError) ||
        !Vzart_fnReadTableColumn(_strCountries, "gene_sz_piping_code", &vecCodes, _pstrError))
        return false;
    _pvecPipings->clear();
    // Inside the grey frame of the flag's cell.
    constexpr int iInnerWidth = VZART_FLAG_WIDTH - 2;
    // One pixel of frame is left out on each side, so 46 x 30 pixels of a 48 x 32 cell are used.
    constexpr int iInnerHeight = VZART_FLAG_HEIGHT - 2;
    for (std::size_t i = 0; i < vecCodes.size(); ++i)
    {
        const std::string& strCode = vecCodes[i].m_strValue;
        if (strCode.empty())
            continue;
        if (!Vzart_fnIsCode(strCode))
        {
            *_pstrError = _strCountries + ":" + std::to_string(vecCodes[i].m_iLine) + ": '" + strCode +
                          "' is no piping code (letters, digits, '_')";
            return false;
        }
        // Must match the layout of the flag sheet, 8 cells a row. Row 10 is in column 2 of the
        // second line of cells: x = 2 * 48 + 1 = 97 and y = 32 + 1 = 33, where the 1 steps over
        // the frame. An empty code still uses up its cell, since i counts every row.
        const int iCellX = static_cast<int>(i % VZART_FLAG_COLUMNS) * VZART_FLAG_WIDTH + 1;
        const int iCellY = static_cast<int>(i / VZART_FLAG_COLUMNS) * VZART_FLAG_HEIGHT + 1;
        for (const bool bMirror : {false, true})
        {
            Vzart_SNamedCanvas oPiping;
            oPiping.m_strName = strCode + (bMirror ? "_lisere_b.tga" : "_lisere_a.tga");
            Vzart_SCanvas& roCanvas = oPiping.m_oCanvas;
            roCanvas.m_iWidth = VZART_PIPING_WIDTH;
            roCanvas.m_iHeight = VZART_PIPING_HEIGHT;
            roCanvas.m_vecPixels.resize(static_cast<std::size_t>(VZART_PIPING_WIDTH * VZART_PIPING_HEIGHT));
            // The flag turned a quarter: its width runs down the strip, its height across it.
            for (int iY = 0; iY < VZART_PIPING_HEIGHT; ++iY)
                for (int iX = 0; iX < VZART_PIPING_WIDTH; ++iX)
                {
                    // Only the position across the strip is reversed, so "_lisere_b" is the
                    // left-right mirror image of "_lisere_a" and both run the same way down.
                    const int iAcross = bMirror ? VZART_PIPING_WIDTH - 1 - iX : iX;
                    // The strip's row picks the flag's column, which makes the quarter turn.
                    // Sampling at pixel centres keeps the offset between 0 and 45, so neither the
                    // frame nor the neighbouring flag is read.
                    const int iFlagX = iCellX + (2 * iY + 1) * iInnerWidth / (2 * VZART_PIPING_HEIGHT);
                    const int iFlagY = iCellY + (2 * iAcross + 1) * iInnerHeight / (2 * VZART_PIPING_WIDTH);
                    roCanvas.m_vecPixels[static_cast<std::size_t>(iY * VZART_PIPING_WIDTH + iX)] = oFlags.m_fn_uiAt(iFlagX, iFlagY);
                }
            _pvecPipings->push_back(std::move(oPiping));
        }
    }
    return true;
}
