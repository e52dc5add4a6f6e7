// The texts of the pre-process: the tags of the formatted strings checked across languages,
// the character-set test text, and the untranslated texts filled with English.
#include "app/preprocess/DatabaseBuilder.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/Table.h"
#include "gamedata/Schema.h"

#include <map>
#include <string>
#include <vector>

namespace {

// The ten language columns of each text table.
constexpr int g_aiFormattedLanguages[] = {
    STA_formated_string_gene_sz_english, STA_formated_string_gene_sz_french,     STA_formated_string_gene_sz_german,
    STA_formated_string_gene_sz_italian, STA_formated_string_gene_sz_spanish,    STA_formated_string_gene_sz_dutch,
    STA_formated_string_gene_sz_danish,  STA_formated_string_gene_sz_polish,     STA_formated_string_gene_sz_portuguese,
    STA_formated_string_gene_sz_russian,
};
// Holds the English column too, so the character-set test text is written to all ten languages,
// while the fill of empty texts takes its columns from the language table instead.
constexpr int g_aiLocalizedLanguages[] = {
    STA_localized_string_gene_sz_english, STA_localized_string_gene_sz_french,     STA_localized_string_gene_sz_german,
    STA_localized_string_gene_sz_italian, STA_localized_string_gene_sz_spanish,    STA_localized_string_gene_sz_dutch,
    STA_localized_string_gene_sz_danish,  STA_localized_string_gene_sz_polish,     STA_localized_string_gene_sz_portuguese,
    STA_localized_string_gene_sz_russian,
};
// Taken from the formatted table's list alone; the tag check uses it as the number of texts per
// row, so it has to match the accessors built from that same list.
constexpr int g_iNumLanguages = static_cast<int>(std::size(g_aiFormattedLanguages));

// The English column, which is never filled.
constexpr const char* g_szEnglishColumn = "gene_sz_english";
// How many fills of one language in one table are warned about; the others are silent.
constexpr int g_iMaxFillWarnings = 6;

// Decides how far a tag runs once it has started. Lowercase letters, spaces and punctuation end
// it, so "$Name" yields the tag "$N".
bool fnIsTagCharacter(char _c)
{
    return _c == '#' || _c == '$' || (_c >= '0' && _c <= '9') || (_c >= 'A' && _c <= 'Z');
}

// Counts the tags of the text: each starts at a '$' or '#' and runs over '#', '$', digits and
// capital letters.
void fnCountTags(const std::string& _strText, std::map<std::string, int>& _roCounts)
{
    // For example, "$1 beats #TEAM2!" adds one to "$1" and one to "#TEAM2". A marker inside a run
    // does not start a new tag: "$A$B" counts as the single tag "$A$B".
    std::size_t i = 0;
    while (i < _strText.size())
    {
        if (_strText[i] != '$' && _strText[i] != '#')
        {
            ++i;
            continue;
        }
        std::size_t uiEnd = i + 1;
        while (uiEnd < _strText.size() && fnIsTagCharacter(_strText[uiEnd]))
            ++uiEnd;
        // A tag seen for the first time starts from zero, because the map creates the missing
        // entry. The caller passes the same map for all languages of a row, so the counts add up
        // across them.
        ++_roCounts[_strText.substr(i, uiEnd - i)];
        // Resumes after the tag, so no character is counted twice; the end is at least one past
        // the start, so the loop moves on even for a lone '$'.
        i = uiEnd;
    }
}

} // namespace

// Works on the total of each tag over the languages that have the text, not on separate counts per
// language. It only logs; no row is changed.
void DatabaseBuilder::m_fn_vCheckFormatted()
{
    DBS_CAccessor oName(m_poDatabase, STA_formated_string_gene_sz_name);
    std::vector<DBS_CAccessor> aoLanguages;
    for (int iColumn : g_aiFormattedLanguages)
        aoLanguages.emplace_back(m_poDatabase, iColumn);
    DBS_CTable* poTable = oName.GetFirstTable();
    const int iNumRows = oName.GetNumRows();
    for (int iRow = 0; iRow < iNumRows; ++iRow)
    {
        // Each language that has the text uses each tag the same number of times.
        std::map<std::string, int> oCounts;
        // Empty texts are left out of the divisor, so a row not yet translated into some languages
        // is not reported for that alone.
        int iNumEmpty = 0;
        for (DBS_CAccessor& roLanguage : aoLanguages)
        {
            const std::string strText = roLanguage.szGet(EROW_Index, iRow);
            if (strText.empty())
                ++iNumEmpty;
            else
                fnCountTags(strText, oCounts);
        }
        // With ten languages and two empty texts the divisor is 8: a tag found 16 times passes,
        // one found 15 times leaves 7 and is reported. If all texts are empty the divisor is 0,
        // which the test below rules out before dividing.
        const int iNumLanguages = g_iNumLanguages - iNumEmpty;
        std::vector<std::string> astrUneven;
        for (const auto& [rstrTag, iCount] : oCounts)
            if (iNumLanguages > 0 && iCount % iNumLanguages != 0)
                astrUneven.push_back(rstrTag);
        if (astrUneven.empty())
            continue;
        const std::string strName = oName.szGet(EROW_Index, iRow);
        Log_fnPrintf("------------- error in formated %i (%s) -------------\n", poTable->GetKeyFromIndex(iRow), strName.c_str());
        for (const std::string& rstrTag : astrUneven)
            Log_fnPrintf("\ttag %s not in all languages\n", rstrTag.c_str());
    }
}

// Writes the codes 1 to 255 with a line break after each sixteenth, 15 breaks in all, so 270
// characters. Code 0 is left out because it would end the C string handed to the accessors.
void DatabaseBuilder::m_fn_vBuildDebugString()
{
    std::string strText;
    for (int iCode = 1; iCode <= 255; ++iCode)
    {
        strText += static_cast<char>(iCode);
        if (iCode % 16 == 0)
            strText += '\n';
    }
    // The row has to exist already: it is looked up by key and never created here, and without it
    // no language is written.
    DBS_CTable* poStrings = m_poDatabase->GetTable(STA_localized_string);
    if (!VZ_CHECK(poStrings != nullptr && poStrings->IsKey(s_iDebugStringKey),
                  Basic_fnFormat("localized string %d missing: no character-set test text", s_iDebugStringKey)))
        return;
    for (int iColumn : g_aiLocalizedLanguages)
        DBS_CAccessor(m_poDatabase, iColumn).szSet(EROW_Key, s_iDebugStringKey, strText.c_str());
}

void DatabaseBuilder::m_fn_vFillEmptyStrings()
{
    // Both accessors read the same language row by index, pairing a column name with its
    // availability flag. The column is known only at run time, which is why the fill below works
    // with names instead of schema constants.
    DBS_CAccessor oColumn(m_poDatabase, STA_language_gene_sz_column);
    DBS_CAccessor oActive(m_poDatabase, STA_language_gene_i_available);
    const int iNumLanguages = oColumn.GetNumRows();
    for (int iLanguage = 0; iLanguage < iNumLanguages; ++iLanguage)
    {
        const std::string strColumn = oColumn.szGet(EROW_Index, iLanguage);
        if (oActive.iGet(EROW_Index, iLanguage) == 0 || strColumn == g_szEnglishColumn)
            continue;
        // The warning format must take the row key first and the column name second, the order in
        // which the fill passes them.
        m_fn_vFillEmptyStringsOf("STA_localized_string", strColumn.c_str(), "localized string %i NULL in %s");
        m_fn_vFillEmptyStringsOf("STA_formated_string", strColumn.c_str(), "formatted string %i NULL in %s");
    }
}

// Copies the English text into each empty cell of one language column; a cell that already has
// text is left alone, so a second run changes nothing more. An unknown table is skipped silently.
void DatabaseBuilder::m_fn_vFillEmptyStringsOf(const char* _szTable, const char* _szColumn, const char* _szWarning)
{
    const int iTableIndex = m_poDatabase->GetTableIndex(_szTable);
    DBS_CTable* poTable = iTableIndex >= 0 ? m_poDatabase->GetTableByIndex(iTableIndex) : nullptr;
    if (poTable == nullptr)
        return;
    // A language the table has no column for (a name the editors mistyped) is reported once.
    if (!VZ_CHECK(poTable->GetColumnIndex(_szColumn, true) >= 0 && poTable->GetColumnIndex(g_szEnglishColumn, true) >= 0,
                  Basic_fnFormat("%s.%s: no such language column, its texts are not filled", _szTable, _szColumn)))
        return;
    DBS_CAccessor oText(m_poDatabase, Basic_fnFormatStd("%s.%s", _szTable, _szColumn).c_str());
    DBS_CAccessor oEnglish(m_poDatabase, Basic_fnFormatStd("%s.%s", _szTable, g_szEnglishColumn).c_str());
    // Starting from 5, the test after the decrement holds for 5 down to 0, which gives six
    // warnings. The count starts afresh for each table and language.
    int iMaxToDisplay = g_iMaxFillWarnings - 1;
    const int iNumRows = poTable->GetNumRows();
    for (int iRow = 0; iRow < iNumRows; ++iRow)
    {
        if (*oText.szGet(EROW_Index, iRow) != '\0')
            continue;
        const std::string strEnglish = oEnglish.szGet(EROW_Index, iRow);
        // With no English text there is nothing to copy: the cell stays empty and uses up none of
        // the warnings.
        if (strEnglish.empty())
            continue;
        oText.szSet(EROW_Index, iRow, strEnglish.c_str());
        if ((iMaxToDisplay--) >= 0)
            Assert_fnRaise(Assert_eType_Warning, __LINE__, __FILE__, "(iMaxToDisplay--)<0",
                           Basic_fnFormat(_szWarning, poTable->GetKeyFromIndex(iRow), _szColumn));
    }
}
