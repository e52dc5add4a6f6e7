// The race commentary's placeholders: the reader of their description, the sound events table
// and the plan of the files to speak.
#include "Commentary.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>

namespace {

// The folders of the commentary that are no event's: the files variables name, and the riders'
// name remarks.
constexpr const char* g_szHoleFolder = "Trous";
constexpr const char* g_szNamesFolder = "NAMES";
constexpr const char* g_szTriggerFolder = "XMLSOUND";
constexpr const char* g_szHoleFile = "default.ogg";
// Each name is measured against this alone, not the file name built from several of them: 40
// characters pass, 41 are refused.
constexpr int g_iNameLengthMax = 40;
// One hour in milliseconds, the highest value, itself included, that a row's interval or wait may
// hold.
constexpr int g_iMillisecondsMax = 3600000;

// The result is a view into the caller's text, so it lives no longer than that text. '\r' counts
// as a blank, which lets lines ending in "\r\n" be read like the others.
std::string_view fnTrim(std::string_view _oText)
{
    const std::size_t uiStart = _oText.find_first_not_of(" \t\r");
    // A text of blanks only ends here: npos passed on to substr as a start would throw.
    if (uiStart == std::string_view::npos)
        return {};
    const std::size_t uiEnd = _oText.find_last_not_of(" \t\r");
    return _oText.substr(uiStart, uiEnd - uiStart + 1);
}

// The first word of a text and what follows it, trimmed.
std::string_view fnFirstWord(std::string_view _oText, std::string_view* _poRest)
{
    // The text is expected without leading blanks; with one, the first word would come out empty.
    // Without any blank, uiEnd is npos, the whole text is the word and the rest is empty.
    const std::size_t uiEnd = _oText.find_first_of(" \t");
    *_poRest = uiEnd == std::string_view::npos ? std::string_view() : fnTrim(_oText.substr(uiEnd));
    return _oText.substr(0, uiEnd);
}

// Cuts a trimmed text at its blanks by taking the first word off until nothing is left. The rest
// comes back trimmed, so runs of blanks give no empty words: "a  b c" gives three words. The
// parameter is passed as both the text and the rest, which works because fnFirstWord takes its
// text by value.
std::vector<std::string_view> fnWords(std::string_view _oText)
{
    std::vector<std::string_view> vecWords;
    while (!_oText.empty())
        vecWords.push_back(fnFirstWord(_oText, &_oText));
    return vecWords;
}

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "12a" fails on the end test, and an empty text, a leading blank or a '+' fails at once. A number
// outside the two bounds has already been stored when false is returned, so the value means
// nothing after a failure.
bool fnInteger(std::string_view _oText, int _iMin, int _iMax, int* _piValue)
{
    const auto oResult = std::from_chars(_oText.data(), _oText.data() + _oText.size(), *_piValue);
    return oResult.ec == std::errc() && oResult.ptr == _oText.data() + _oText.size() && *_piValue >= _iMin &&
           *_piValue <= _iMax;
}

// A name that becomes part of a file name: letters, digits and underscores (what the game keeps
// of a rider's name, and what survives its reading of descriptions).
bool fnIsPlainName(std::string_view _oName, bool _bUnderscore = true)
{
    // The empty name needs its own test, since all_of is true for an empty range.
    if (_oName.empty() || _oName.size() > static_cast<std::size_t>(g_iNameLengthMax))
        return false;
    return std::all_of(_oName.begin(), _oName.end(), [_bUnderscore](char _c) {
        // The ranges are spelled out so that the answer does not depend on the locale; the bytes
        // of an accented UTF-8 letter are refused.
        return (_c >= 'a' && _c <= 'z') || (_c >= 'A' && _c <= 'Z') || (_c >= '0' && _c <= '9') || (_bUnderscore && _c == '_');
    });
}

// A variable part: '$', a name, and an optional '$' suffix.
bool fnIsVariable(std::string_view _oPart)
{
    // The size test comes first so that _oPart[0] exists; it also refuses a lone '$'.
    if (_oPart.size() < 2 || _oPart[0] != '$')
        return false;
    // For "$rider$2" the second '$' is at 6, so the name is the 5 characters "rider" and the
    // suffix "2". "$rider$" fails on its empty suffix, and a third '$' fails because it is no
    // character of a plain name.
    const std::size_t uiSecond = _oPart.find('$', 1);
    if (!fnIsPlainName(_oPart.substr(1, uiSecond == std::string_view::npos ? std::string_view::npos : uiSecond - 1)))
        return false;
    return uiSecond == std::string_view::npos || fnIsPlainName(_oPart.substr(uiSecond + 1));
}

// Spoken text goes to the speech program as one argument: it must say something and must not
// read as an option.
bool fnIsSpeakable(std::string_view _oText) { return !_oText.empty() && _oText[0] != '-'; }

// Pads to at least two digits, 7 giving "07"; a number of three digits keeps them all. The buffer
// has room for any 32-bit int with its sign.
std::string fnTwoDigits(int _iValue)
{
    char acText[16];
    std::snprintf(acText, sizeof acText, "%02d", _iValue);
    return acText;
}

// Reads the description one line at a time straight into the caller's commentary, so a failure
// leaves there whatever earlier lines gave. Between lines it remembers the current event, which
// 'sentence' and 'named' add to, and the line number for errors. It holds references to the file
// name, the commentary and the error text, which must outlive it. m_fn_bFinish comes after the
// last line.
class CReader
{
public:
    CReader(const std::string& _strFile, Vzsound_SCommentary* _poCommentary, std::string* _pstrError)
        : m_strFile(_strFile), m_roOut(*_poCommentary), m_rstrError(*_pstrError)
    {
    }

    bool m_fn_bLine(int _iLine, std::string_view _oLine)
    {
        // Stored before anything is read, since m_fn_bFail and the records made from this line
        // take their number from it.
        m_iLine = _iLine;
        std::string_view oRest;
        const std::string_view oKeyword = fnFirstWord(_oLine, &oRest);
        if (oKeyword == "language")
            return m_fn_bLanguage(oRest);
        if (oKeyword == "speech")
            return m_fn_bSpeech(oRest);
        // A later 'hole' line replaces an earlier one. It may stand anywhere in the description,
        // because whether one is needed is tested only in m_fn_bFinish.
        if (oKeyword == "hole")
        {
            if (!fnIsSpeakable(oRest))
                return m_fn_bFail("'hole' needs the text a variable part says");
            m_roOut.m_strHole = oRest;
            m_roOut.m_iHoleLine = m_iLine;
            return true;
        }
        if (oKeyword == "rider")
            return m_fn_bRiders(oRest);
        if (oKeyword == "event")
            return m_fn_bEvent(oRest);
        if (oKeyword == "sentence")
            return m_fn_bSentence(oRest);
        if (oKeyword == "named")
            return m_fn_bNamed(oRest);
        if (oKeyword == "trigger")
            return m_fn_bTrigger(oRest);
        // Keywords are compared exactly, so one written in capitals ends here too.
        return m_fn_bFail("no statement named '" + std::string(oKeyword) + "'");
    }

    // What only the whole description shows.
    bool m_fn_bFinish()
    {
        // The test waits for the end because the 'hole' line may follow the sentences that need
        // it. A description without variables passes with no 'hole' line.
        for (const Vzsound_SEvent& roEvent : m_roOut.m_vecEvents)
            for (const Vzsound_SSentence& roSentence : roEvent.m_vecSentences)
                for (const Vzsound_SPart& roPart : roSentence.m_vecParts)
                    if (roPart.m_fn_bIsVariable() && m_roOut.m_strHole.empty())
                    {
                        // By now m_iLine is the last line read; it is set back so that the error
                        // names the sentence holding the variable.
                        m_iLine = roSentence.m_iLine;
                        return m_fn_bFail("a variable part needs a 'hole' line saying what stands for it");
                    }
        return true;
    }

private:
    // Writes "file:line: reason" and returns false, so that a statement can report and give up in
    // one return.
    bool m_fn_bFail(const std::string& _strWhat)
    {
        m_rstrError = m_strFile + ":" + std::to_string(m_iLine) + ": " + _strWhat;
        return false;
    }

    bool m_fn_bLanguage(std::string_view _oRest)
    {
        // The language becomes a folder name in Vzsound_fnCommentaryFolder, so characters such as
        // '/' and '.' must not get in.
        if (_oRest.size() != 3 || !fnIsPlainName(_oRest, false))
            return m_fn_bFail("the line is 'language <three letters>'");
        m_roOut.m_strLanguage = _oRest;
        return true;
    }

    bool m_fn_bSpeech(std::string_view _oRest)
    {
        const std::vector<std::string_view> vecWords = fnWords(_oRest);
        // The order of these tests matters: the count comes first because the others index the
        // three words. The voice may hold '+' and '-' besides plain characters, but not start with
        // '-', which would read as an option. Speed and pitch are stored while they are tested,
        // the voice only once all three are good. "speech fr+f2 160 50" passes; a speed of 79 does
        // not.
        if (vecWords.size() != 3 || vecWords[0].empty() ||
            !std::all_of(vecWords[0].begin(), vecWords[0].end(),
                         [](char _c) { return fnIsPlainName(std::string_view(&_c, 1)) || _c == '-' || _c == '+'; }) ||
            vecWords[0][0] == '-' || !fnInteger(vecWords[1], 80, 450, &m_roOut.m_iSpeed) ||
            !fnInteger(vecWords[2], 0, 99, &m_roOut.m_iPitch))
            return m_fn_bFail("the line is 'speech <voice> <words a minute, 80 to 450> <pitch, 0 to 99>'");
        m_roOut.m_strVoice = vecWords[0];
        return true;
    }

    // Adds to the riders already given, so several 'rider' lines build one list. A wrong name
    // stops the line, with the names before it already added.
    bool m_fn_bRiders(std::string_view _oRest)
    {
        const std::vector<std::string_view> vecWords = fnWords(_oRest);
        if (vecWords.empty())
            return m_fn_bFail("the line is 'rider <name>...'");
        for (std::string_view oName : vecWords)
        {
            if (!fnIsPlainName(oName, false))
                return m_fn_bFail("'" + std::string(oName) + "' is no rider's sound name (letters and digits only)");
            // Each name is added before the next is tested, so a name repeated within one line is
            // caught as well.
            if (std::any_of(m_roOut.m_vecRiders.begin(), m_roOut.m_vecRiders.end(),
                            [oName](const Vzsound_SRider& _roRider) { return _roRider.m_strSoundName == oName; }))
                return m_fn_bFail("rider '" + std::string(oName) + "' is already given");
            // The same text serves as sound name and as spoken name; riders read by
            // Vzsound_fnReadRiders are spoken by first and last name instead.
            m_roOut.m_vecRiders.push_back({std::string(oName), std::string(oName)});
        }
        return true;
    }

    bool m_fn_bEvent(std::string_view _oRest)
    {
        Vzsound_SEvent oEvent;
        oEvent.m_iLine = m_iLine;
        if (fnWords(_oRest).size() != 1 || !fnIsPlainName(_oRest))
            return m_fn_bFail("the line is 'event <name>', the name of a row of the sound events table");
        // This limit is more than a rule of the format: it keeps the list within the capacity
        // reserved in Vzsound_fnParseCommentary. One more event would move the list and leave
        // m_poEvent dangling.
        if (static_cast<int>(m_roOut.m_vecEvents.size()) >= VZSOUND_EVENT_ID_MAX)
            return m_fn_bFail("at most " + std::to_string(VZSOUND_EVENT_ID_MAX) + " events");
        oEvent.m_strName = _oRest;
        // An event's files go into a folder of its own name, so such an event would mix its files
        // with those of a fixed folder.
        if (oEvent.m_strName == g_szHoleFolder || oEvent.m_strName == g_szNamesFolder || oEvent.m_strName == g_szTriggerFolder)
            return m_fn_bFail("'" + oEvent.m_strName + "' is the name of a folder of the commentary");
        // Names must differ because Vzsound_fnJoinEventRows finds an event's row by its name.
        for (const Vzsound_SEvent& roOther : m_roOut.m_vecEvents)
            if (roOther.m_strName == oEvent.m_strName)
                return m_fn_bFail("event '" + oEvent.m_strName + "' is already given on line " +
                                  std::to_string(roOther.m_iLine));
        m_roOut.m_vecEvents.push_back(std::move(oEvent));
        // From here until the next 'event' line, sentences and named remarks go to this event.
        m_poEvent = &m_roOut.m_vecEvents.back();
        return true;
    }

    // Cuts the line at each '|' into parts, built in a local sentence that joins the event only
    // when all is good. "intro: Here comes | $rider | end: at last" gives three parts: key "intro"
    // with its text, the variable "$rider", and key "end" with its text.
    bool m_fn_bSentence(std::string_view _oRest)
    {
        if (m_poEvent == nullptr)
            return m_fn_bFail("'sentence' before any event line");
        if (static_cast<int>(m_poEvent->m_vecSentences.size()) >= VZSOUND_SENTENCES_MAX)
            return m_fn_bFail("an event has at most " + std::to_string(VZSOUND_SENTENCES_MAX) + " sentences");
        Vzsound_SSentence oSentence;
        oSentence.m_iLine = m_iLine;
        while (true)
        {
            const std::size_t uiBar = _oRest.find('|');
            // With no bar left uiBar is npos and the part is all that remains. An empty part, as
            // after a closing '|', is refused below for its empty key.
            const std::string_view oPart = fnTrim(_oRest.substr(0, uiBar));
            Vzsound_SPart oOut;
            // A variable keeps its '$' in the key and gets no text. The key, '$' included, is what
            // the sentence's description shows.
            if (fnIsVariable(oPart))
                oOut.m_strKey = oPart;
            else
            {
                // Only the first colon separates, so "a: b: c" has the key "a" and the text "b:
                // c". Without a colon the text is empty, and fnIsSpeakable refuses it.
                const std::size_t uiColon = oPart.find(':');
                const std::string_view oKey = fnTrim(oPart.substr(0, uiColon));
                const std::string_view oText = uiColon == std::string_view::npos ? std::string_view() : fnTrim(oPart.substr(uiColon + 1));
                if (!fnIsPlainName(oKey) || !fnIsSpeakable(oText))
                    return m_fn_bFail("'" + std::string(oPart) + "' is neither '<key>: <text>' nor a variable '$<name>'");
                oOut.m_strKey = oKey;
                oOut.m_strText = oText;
            }
            oSentence.m_vecParts.push_back(std::move(oOut));
            if (uiBar == std::string_view::npos)
                break;
            _oRest = _oRest.substr(uiBar + 1);
        }
        // Counted after the loop, which always adds at least one part before it ends; the front()
        // below relies on that.
        if (static_cast<int>(oSentence.m_vecParts.size()) > VZSOUND_PARTS_MAX)
            return m_fn_bFail("a sentence has at most " + std::to_string(VZSOUND_PARTS_MAX) + " parts");
        // The first part's file numbers the sentence in its event's folder.
        if (oSentence.m_vecParts.front().m_fn_bIsVariable())
            return m_fn_bFail("a sentence starts with spoken text, not a variable");
        m_poEvent->m_vecSentences.push_back(std::move(oSentence));
        return true;
    }

    // A remark belongs to the current event and is kept with its '*'. The names are put in by
    // Vzsound_fnCommentaryFiles, once for each rider, so riders may be given after the remark.
    bool m_fn_bNamed(std::string_view _oRest)
    {
        if (m_poEvent == nullptr)
            return m_fn_bFail("'named' before any event line");
        if (static_cast<int>(m_poEvent->m_vecNamed.size()) >= VZSOUND_NAMED_MAX)
            return m_fn_bFail("an event has at most " + std::to_string(VZSOUND_NAMED_MAX) + " named remarks");
        if (!fnIsSpeakable(_oRest) || _oRest.find('*') == std::string_view::npos)
            return m_fn_bFail("the line is 'named <text>', a '*' standing for the rider's name");
        m_poEvent->m_vecNamed.push_back({m_iLine, std::string(_oRest)});
        return true;
    }

    // Triggers need no event and leave the current one as it is. The same name may come again:
    // each line adds one more sentence to that trigger.
    bool m_fn_bTrigger(std::string_view _oRest)
    {
        std::string_view oText;
        const std::string_view oName = fnFirstWord(_oRest, &oText);
        if (!fnIsPlainName(oName) || !fnIsSpeakable(oText))
            return m_fn_bFail("the line is 'trigger <name> <text>', the name of letters, digits and underscores");
        // The limit is for each name, not for all triggers together, hence a count of the earlier
        // lines with this name.
        const auto iCount = std::count_if(m_roOut.m_vecTriggers.begin(), m_roOut.m_vecTriggers.end(),
                                          [oName](const Vzsound_STrigger& _roTrigger) { return _roTrigger.m_strName == oName; });
        if (iCount >= VZSOUND_TRIGGER_SENTENCES_MAX)
            return m_fn_bFail("a trigger has at most " + std::to_string(VZSOUND_TRIGGER_SENTENCES_MAX) + " sentences");
        m_roOut.m_vecTriggers.push_back({m_iLine, std::string(oName), std::string(oText)});
        return true;
    }

    const std::string& m_strFile;
    Vzsound_SCommentary& m_roOut;
    std::string& m_rstrError;
    // Points into m_vecEvents, and is valid only while that list does not move. Null until the
    // first 'event' line.
    Vzsound_SEvent* m_poEvent = nullptr;
    int m_iLine = 0;
};

} // namespace

bool Vzsound_fnParseCommentary(std::string_view _oText, const std::string& _strFile, Vzsound_SCommentary* _poCommentary,
                               std::string* _pstrError)
{
    *_poCommentary = {};
    // Events are kept by address while their lines are read.
    _poCommentary->m_vecEvents.reserve(VZSOUND_EVENT_ID_MAX);
    // Made after the commentary is emptied and its events reserved, since the reader works on it
    // directly.
    CReader oReader(_strFile, _poCommentary, _pstrError);
    int iLine = 0;
    while (!_oText.empty())
    {
        // Without a last '\n' the remaining text is the last line; with one, no extra empty line
        // follows.
        const std::size_t uiEnd = _oText.find('\n');
        const std::string_view oLine = fnTrim(_oText.substr(0, uiEnd));
        _oText = uiEnd == std::string_view::npos ? std::string_view() : _oText.substr(uiEnd + 1);
        // Counted before blank lines and comments are skipped, so that errors give the line as an
        // editor shows it.
        ++iLine;
        // '#' starts a comment only as the first character after the blanks; further along it is
        // part of the text.
        if (oLine.empty() || oLine[0] == '#')
            continue;
        if (!oReader.m_fn_bLine(iLine, oLine))
            return false;
    }
    return oReader.m_fn_bFinish();
}

// All planned paths begin with this one, which has no closing '/'.
std::string Vzsound_fnCommentaryFolder(const Vzsound_SCommentary& _roCommentary)
{
    return "Sound/Comment/" + _roCommentary.m_strLanguage;
}

// Gives the keys in order, as in "(intro, $rider, end)". Vzsound_fnJoinEventRows compares this
// with the table's cell character by character, so the brackets and the comma with its blank are
// part of the format.
std::string Vzsound_fnSentenceDescription(const Vzsound_SSentence& _roSentence)
{
    std::string strDescription = "(";
    // A size of 1 means that only the opening bracket is there, so the first key gets no comma.
    for (const Vzsound_SPart& roPart : _roSentence.m_vecParts)
        strDescription += (strDescription.size() > 1 ? ", " : "") + roPart.m_strKey;
    return strDescription + ")";
}

namespace {

// A table file in vzdb's text form, cut into cells: its column names (without the '_') and its
// rows with their lines.
struct STableText
{
    std::vector<std::string> m_vecColumns;
    std::vector<std::pair<int, std::vector<std::string>>> m_vecRows;

    // The name is given without its '_'. Returns -1 for a column the table lacks, and the first
    // one when a name is there twice.
    int m_fn_iColumn(const std::string& _strName) const
    {
        const auto it = std::find(m_vecColumns.begin(), m_vecColumns.end(), _strName);
        return it == m_vecColumns.end() ? -1 : static_cast<int>(it - m_vecColumns.begin());
    }
};

// Empty cells are kept, since a cell's place tells its column: "a", two tabs and "b" give three
// cells, the middle one empty. An empty line gives one empty cell.
std::vector<std::string> fnCells(std::string_view _oLine)
{
    std::vector<std::string> vecCells;
    while (true)
    {
        const std::size_t uiTab = _oLine.find('\t');
        vecCells.emplace_back(_oLine.substr(0, uiTab));
        if (uiTab == std::string_view::npos)
            return vecCells;
        _oLine = _oLine.substr(uiTab + 1);
    }
}

bool fnReadTableText(std::string_view _oText, const std::string& _strFile, STableText* _poTable, std::string* _pstrError)
{
    // A byte-order mark is skipped, as vzdb does.
    if (_oText.substr(0, 3) == "\xEF\xBB\xBF")
        _oText.remove_prefix(3);
    int iLine = 0;
    while (!_oText.empty())
    {
        const std::size_t uiEnd = _oText.find('\n');
        std::string_view oLine = _oText.substr(0, uiEnd);
        _oText = uiEnd == std::string_view::npos ? std::string_view() : _oText.substr(uiEnd + 1);
        // Only the '\r' is taken off. fnTrim would also remove tabs at the ends, and with them
        // empty cells.
        if (!oLine.empty() && oLine.back() == '\r')
            oLine.remove_suffix(1);
        ++iLine;
        std::vector<std::string> vecCells = fnCells(oLine);
        if (iLine == 1)
            continue; // the columns' ids and types
        if (iLine == 2)
        {
            for (std::string& rstrCell : vecCells)
            {
                if (rstrCell.empty() || rstrCell[0] != '_')
                {
                    *_pstrError = _strFile + ":2: the column names start with '_'";
                    return false;
                }
                _poTable->m_vecColumns.push_back(rstrCell.substr(1));
            }
            continue;
        }
        // An empty line is let pass only as the last one. Elsewhere it counts as one cell and
        // fails in a table of several columns.
        if (oLine.empty() && _oText.empty())
            break;
        if (vecCells.size() != _poTable->m_vecColumns.size())
        {
            *_pstrError = _strFile + ":" + std::to_string(iLine) + ": " + std::to_string(vecCells.size()) + " cells for " +
                          std::to_string(_poTable->m_vecColumns.size()) + " columns";
            return false;
        }
        _poTable->m_vecRows.emplace_back(iLine, std::move(vecCells));
    }
    // Reached without columns when the text has fewer than two lines.
    if (_poTable->m_vecColumns.empty())
    {
        *_pstrError = _strFile + ": no column names";
        return false;
    }
    return true;
}

// XML attribute text: the five characters XML reserves as entities.
std::string fnXmlAttribute(std::string_view _oText)
{
    std::string strOut;
    for (const char c : _oText)
    {
        switch (c)
        {
        case '&': strOut += "&amp;"; break;
        case '<': strOut += "&lt;"; break;
        case '>': strOut += "&gt;"; break;
        case '"': strOut += "&quot;"; break;
        case '\'': strOut += "&apos;"; break;
        default: strOut += c;
        }
    }
    return strOut;
}

} // namespace

// Turns the table into checked rows whose place in the list gives their id: row i is at index i -
// 1. Columns are found by name, so their order in the file is free. It stops at the first wrong
// row, leaving the rows before it in the list.
bool Vzsound_fnReadEventRows(std::string_view _oText, const std::string& _strFile, std::vector<Vzsound_SEventRow>* _pvecRows,
                             std::string* _pstrError)
{
    _pvecRows->clear();
    STableText oTable;
    if (!fnReadTableText(_oText, _strFile, &oTable, _pstrError))
        return false;
    const int iId = oTable.m_fn_iColumn("ID");
    const int iName = oTable.m_fn_iColumn("Name");
    const int iInterval = oTable.m_fn_iColumn("IntervalMin");
    const int iWait = oTable.m_fn_iColumn("WaitMax");
    const int iProba = oTable.m_fn_iColumn("Proba");
    if (iId < 0 || iName < 0 || iInterval < 0 || iWait < 0 || iProba < 0)
    {
        *_pstrError = _strFile + ":2: the table needs the columns ID, Name, IntervalMin, WaitMax and Proba";
        return false;
    }
    // The table holds up to 20 descriptions; the file the game loads first carries 9.
    std::vector<int> vecDescriptions;
    // Description columns that must stay empty: those past the limit, and those after a missing
    // number.
    std::vector<int> vecBeyond;
    // A column counts as usable only if all lower numbers were found too. With Desc1, Desc2 and
    // Desc4 but no Desc3, at i = 4 the list holds 2 columns instead of 3, so Desc4 goes to
    // vecBeyond.
    for (int i = 1; i <= 20; ++i)
        if (const int iColumn = oTable.m_fn_iColumn("Desc" + std::to_string(i)); iColumn >= 0)
            (i <= VZSOUND_SENTENCES_MAX && static_cast<int>(vecDescriptions.size()) == i - 1 ? vecDescriptions : vecBeyond).push_back(iColumn);
    for (const auto& [iLine, vecCells] : oTable.m_vecRows)
    {
        const auto fnFail = [&](const std::string& _strWhat) {
            *_pstrError = _strFile + ":" + std::to_string(iLine) + ": " + _strWhat;
            return false;
        };
        Vzsound_SEventRow oRow;
        oRow.m_iLine = iLine;
        // The first row must have the key 1, the next 2, and so on without gaps. As the key is
        // also held to VZSOUND_EVENT_ID_MAX, a table with more rows than that fails at the first
        // one too many.
        const int iWanted = static_cast<int>(_pvecRows->size()) + 1;
        if (!fnInteger(vecCells[static_cast<std::size_t>(iId)], 1, VZSOUND_EVENT_ID_MAX, &oRow.m_iId) || oRow.m_iId != iWanted)
            return fnFail("the row's key must be " + std::to_string(iWanted) + ": the game loads row i as event i");
        oRow.m_strName = vecCells[static_cast<std::size_t>(iName)];
        // A row without a name holds the place of an unused id, so that the ids after it keep
        // their value.
        const bool bNamed = !oRow.m_strName.empty();
        if (bNamed && !fnIsPlainName(oRow.m_strName))
            return fnFail("the name '" + oRow.m_strName + "' is not of letters, digits and underscores");
        // An empty cell is no number, so a row without a name still needs its three zeros written
        // out.
        if (!fnInteger(vecCells[static_cast<std::size_t>(iInterval)], 0, g_iMillisecondsMax, &oRow.m_iIntervalMin) ||
            !fnInteger(vecCells[static_cast<std::size_t>(iWait)], 0, g_iMillisecondsMax, &oRow.m_iWaitMax) ||
            !fnInteger(vecCells[static_cast<std::size_t>(iProba)], 0, 100, &oRow.m_iProba))
            return fnFail("the interval and the wait are 0 to " + std::to_string(g_iMillisecondsMax) +
                          " ms, the probability 0 to 100 %");
        // Set at the first empty description. "(a)", "(b)", empty is good; "(a)", empty, "(b)"
        // fails at the third cell.
        bool bGap = false;
        for (const int iColumn : vecDescriptions)
        {
            const std::string& rstrDescription = vecCells[static_cast<std::size_t>(iColumn)];
            if (rstrDescription.empty())
                bGap = true;
            else if (bGap)
                return fnFail("a description after an empty one: the game stops at the first empty one");
            else
                oRow.m_vecDescriptions.push_back(rstrDescription);
        }
        for (const int iColumn : vecBeyond)
            if (!vecCells[static_cast<std::size_t>(iColumn)].empty())
                return fnFail("the file the game loads first carries " + std::to_string(VZSOUND_SENTENCES_MAX) +
                              " descriptions an event, in Desc1 to Desc" + std::to_string(VZSOUND_SENTENCES_MAX));
        if (bNamed && oRow.m_vecDescriptions.empty())
            return fnFail("event '" + oRow.m_strName + "' has no description");
        if (!bNamed && (!oRow.m_vecDescriptions.empty() || oRow.m_iIntervalMin != 0 || oRow.m_iWaitMax != 0 || oRow.m_iProba != 0))
            return fnFail("a row without a name is an id no event takes: it holds nothing else");
        // Rows without a name are left out, since there may be several of them.
        for (const Vzsound_SEventRow& roOther : *_pvecRows)
            if (bNamed && roOther.m_strName == oRow.m_strName)
                return fnFail("event '" + oRow.m_strName + "' is already given on line " + std::to_string(roOther.m_iLine));
        _pvecRows->push_back(std::move(oRow));
    }
    return true;
}

// Matches events and rows by name in both directions, gives each event its row's id and then puts
// the events in id order. Errors name the file in which the line stands: the description for an
// event or a sentence, the table for a row without an event. Ids set before a failure stay set.
bool Vzsound_fnJoinEventRows(Vzsound_SCommentary* _poCommentary, const std::vector<Vzsound_SEventRow>& _vecRows,
                             const std::string& _strFile, const std::string& _strTableFile, std::string* _pstrError)
{
    const auto fnFail = [_pstrError](const std::string& _strWhere, int _iLine, const std::string& _strWhat) {
        *_pstrError = _strWhere + ":" + std::to_string(_iLine) + ": " + _strWhat;
        return false;
    };
    for (Vzsound_SEvent& roEvent : _poCommentary->m_vecEvents)
    {
        const auto itRow = std::find_if(_vecRows.begin(), _vecRows.end(),
                                        [&roEvent](const Vzsound_SEventRow& _roRow) { return _roRow.m_strName == roEvent.m_strName; });
        if (itRow == _vecRows.end())
            return fnFail(_strFile, roEvent.m_iLine, "event '" + roEvent.m_strName + "' is no row of " + _strTableFile);
        roEvent.m_iId = itRow->m_iId;
        // The counts must agree before the loop below, which uses one index for both lists.
        if (roEvent.m_vecSentences.size() != itRow->m_vecDescriptions.size())
            return fnFail(_strFile, roEvent.m_iLine,
                          "event '" + roEvent.m_strName + "' has " + std::to_string(roEvent.m_vecSentences.size()) +
                              " sentences, its row of " + _strTableFile + " describes " +
                              std::to_string(itRow->m_vecDescriptions.size()));
        // Order counts as well as content: sentence i must be the one that description i gives.
        for (std::size_t i = 0; i < roEvent.m_vecSentences.size(); ++i)
        {
            const std::string strDescription = Vzsound_fnSentenceDescription(roEvent.m_vecSentences[i]);
            if (strDescription != itRow->m_vecDescriptions[i])
                return fnFail(_strFile, roEvent.m_vecSentences[i].m_iLine,
                              "the sentence is " + strDescription + ", its row of " + _strTableFile + " says " +
                                  itRow->m_vecDescriptions[i]);
        }
    }
    // The other direction: a named row that no event took is an error, while rows without a name
    // are expected to have none.
    for (const Vzsound_SEventRow& roRow : _vecRows)
        if (!roRow.m_strName.empty() &&
            std::none_of(_poCommentary->m_vecEvents.begin(), _poCommentary->m_vecEvents.end(),
                         [&roRow](const Vzsound_SEvent& _roEvent) { return _roEvent.m_strName == roRow.m_strName; }))
            return fnFail(_strTableFile, roRow.m_iLine, "event '" + roRow.m_strName + "' has no sentences in " + _strFile);
    // The order of the 'event' lines is lost here, and with it any pointer to an event taken
    // before. The files planned afterwards follow the ids.
    std::stable_sort(_poCommentary->m_vecEvents.begin(), _poCommentary->m_vecEvents.end(),
                     [](const Vzsound_SEvent& _roA, const Vzsound_SEvent& _roB) { return _roA.m_iId < _roB.m_iId; });
    return true;
}

// Builds the riders from the table, replacing what the list held. Columns are found by name; other
// columns are ignored.
bool Vzsound_fnReadRiders(std::string_view _oText, const std::string& _strFile, std::vector<Vzsound_SRider>* _pvecRiders,
                          std::string* _pstrError)
{
    _pvecRiders->clear();
    STableText oTable;
    if (!fnReadTableText(_oText, _strFile, &oTable, _pstrError))
        return false;
    const int iSound = oTable.m_fn_iColumn("gene_sz_sound_name");
    const int iFirst = oTable.m_fn_iColumn("gene_sz_firstname");
    const int iLast = oTable.m_fn_iColumn("gene_sz_lastname");
    if (iSound < 0 || iFirst < 0 || iLast < 0)
    {
        *_pstrError = _strFile + ":2: the riders' table needs the columns gene_sz_sound_name, gene_sz_firstname and gene_sz_lastname";
        return false;
    }
    for (const auto& [iLine, vecCells] : oTable.m_vecRows)
    {
        const std::string& rstrSound = vecCells[static_cast<std::size_t>(iSound)];
        // A rider without a sound name is left out, not an error, and the row's other cells are
        // not looked at.
        if (rstrSound.empty())
            continue;
        const auto fnFail = [&, iLine = iLine](const std::string& _strWhat) {
            *_pstrError = _strFile + ":" + std::to_string(iLine) + ": " + _strWhat;
            return false;
        };
        if (!fnIsPlainName(rstrSound, false))
            return fnFail("'" + rstrSound + "' is no rider's sound name (letters and digits only)");
        if (std::any_of(_pvecRiders->begin(), _pvecRiders->end(),
                        [&rstrSound](const Vzsound_SRider& _roRider) { return _roRider.m_strSoundName == rstrSound; }))
            return fnFail("rider '" + rstrSound + "' is already given");
        // The names are said as written (UTF-8); an escape of the text form is not a name.
        std::string strSpoken = vecCells[static_cast<std::size_t>(iFirst)] + " " + vecCells[static_cast<std::size_t>(iLast)];
        // The spoken name may open a remark, as in "* attacks", so it must not start with '-' any
        // more than the remark itself.
        if (strSpoken.find('\\') != std::string::npos || !fnIsSpeakable(strSpoken))
            return fnFail("the rider's name cannot be said: '" + strSpoken + "'");
        _pvecRiders->push_back({rstrSound, std::move(strSpoken)});
    }
    return true;
}

// Expects rows as Vzsound_fnReadEventRows leaves them, in id order without gaps, since it writes
// them as they come and checks nothing.
std::string Vzsound_fnEventsXml(const std::vector<Vzsound_SEventRow>& _vecRows)
{
    // The game hands the first child of the first child of the document's first element to the
    // events' reader, which sizes its table by the number of children (comments count).
    std::string strXml = "<SoundData>\n  <SoundEvents>\n    <Events>\n";
    for (const Vzsound_SEventRow& roRow : _vecRows)
    {
        if (roRow.m_strName.empty())
        {
            // The comment stands in for the missing event so that the number of children still
            // equals the number of rows: with ids 1 to 3 and no name for 2, there are three
            // children.
            strXml += "      <!-- " + std::to_string(roRow.m_iId) + ": no remark -->\n";
            continue;
        }
        strXml += "      <Event Id=\"" + std::to_string(roRow.m_iId) + "\" Name=\"" + fnXmlAttribute(roRow.m_strName) +
                  "\" IntervalMin=\"" + std::to_string(roRow.m_iIntervalMin) + "\" WaitMax=\"" +
                  std::to_string(roRow.m_iWaitMax) + "\" Proba=\"" + std::to_string(roRow.m_iProba) + "\"";
        // Attributes are numbered from Desc1 without gaps, and descriptions that are not there get
        // no attribute.
        for (std::size_t i = 0; i < roRow.m_vecDescriptions.size(); ++i)
            strXml += " Desc" + std::to_string(i + 1) + "=\"" + fnXmlAttribute(roRow.m_vecDescriptions[i]) + "\"";
        strXml += "/>\n";
    }
    strXml += "    </Events>\n  </SoundEvents>\n</SoundData>\n";
    return strXml;
}

// Only plans: each entry has a path, the text to speak and the line of the description it comes
// from. Events come in the order of the list, each with its sentences, its hole file and its named
// remarks; the triggers follow.
std::vector<Vzsound_SSpokenFile> Vzsound_fnCommentaryFiles(const Vzsound_SCommentary& _roCommentary)
{
    const std::string strRoot = Vzsound_fnCommentaryFolder(_roCommentary);
    std::vector<Vzsound_SSpokenFile> vecFiles;
    for (const Vzsound_SEvent& roEvent : _roCommentary.m_vecEvents)
    {
        const std::string strFolder = strRoot + "/" + roEvent.m_strName;
        // One hole file serves the whole event, however many variables its sentences hold.
        bool bHole = false;
        for (std::size_t s = 0; s < roEvent.m_vecSentences.size(); ++s)
        {
            const Vzsound_SSentence& roSentence = roEvent.m_vecSentences[s];
            for (std::size_t p = 0; p < roSentence.m_vecParts.size(); ++p)
            {
                const Vzsound_SPart& roPart = roSentence.m_vecParts[p];
                if (roPart.m_fn_bIsVariable())
                {
                    // A variable has no file of its own here but still takes up a rank. In the
                    // first sentence "(intro, $rider, end)" the files are "01-1-intro.ogg" and
                    // "01-3-end.ogg", with no 2.
                    bHole = true;
                    continue;
                }
                // One variant of each sentence: the first part's digit is 1, a later part's its rank.
                const std::string strName = fnTwoDigits(static_cast<int>(s) + 1) + "-" + std::to_string(p == 0 ? 1 : p + 1) +
                                            "-" + roPart.m_strKey + ".ogg";
                vecFiles.push_back({strFolder + "/" + strName, roPart.m_strText, roSentence.m_iLine});
            }
        }
        // The race's commentary leaves a variable's folder and name as they come (the event's
        // folder, "default") and looks under the "Trous" folder.
        if (bHole)
            vecFiles.push_back({strRoot + "/" + g_szHoleFolder + "/" + strFolder + "/" + g_szHoleFile,
                                _roCommentary.m_strHole, _roCommentary.m_iHoleLine});
        // One file for each pair of rider and remark: 3 riders and 2 remarks give 6 files. Without
        // riders, named remarks give none.
        for (const Vzsound_SRider& roRider : _roCommentary.m_vecRiders)
            for (std::size_t n = 0; n < roEvent.m_vecNamed.size(); ++n)
            {
                std::string strText = roEvent.m_vecNamed[n].m_strText;
                // Replaces each '*' of the remark. The search goes on after the name just put in,
                // so a '*' within a name is not replaced in turn and the loop ends. In "* leads *"
                // with "Jo", the first is at 0 and the search resumes at 2.
                for (std::size_t uiStar = strText.find('*'); uiStar != std::string::npos;
                     uiStar = strText.find('*', uiStar + roRider.m_strSpoken.size()))
                    strText.replace(uiStar, 1, roRider.m_strSpoken);
                // All events share this folder, so the event's name is part of the file name.
                // Sound names may not hold '_', so the first one marks where the event's name
                // begins and two pairs cannot give the same file.
                vecFiles.push_back({strRoot + "/" + g_szNamesFolder + "/" + roRider.m_strSoundName + "_" + roEvent.m_strName + "-" +
                                        fnTwoDigits(static_cast<int>(n) + 1) + ".ogg",
                                    strText, roEvent.m_vecNamed[n].m_iLine});
            }
    }
    // A count for each trigger name. A new name starts at 0 and is raised before use, so its first
    // file is "-01", and lines of one name are numbered in order even with other triggers between
    // them.
    std::map<std::string, int> oTriggerCounts;
    for (const Vzsound_STrigger& roTrigger : _roCommentary.m_vecTriggers)
        vecFiles.push_back({strRoot + "/" + g_szTriggerFolder + "/" + roTrigger.m_strName + "-" +
                                fnTwoDigits(++oTriggerCounts[roTrigger.m_strName]) + ".ogg",
                            roTrigger.m_strText, roTrigger.m_iLine});
    return vecFiles;
}
