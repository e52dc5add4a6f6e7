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
constexpr int g_iNameLengthMax = 40;
constexpr int g_iMillisecondsMax = 3600000;

std::string_view fnTrim(std::string_view _oText)
{
    const std::size_t uiStart = _oText.find_first_not_of(" \t\r");
    if (uiStart == std::string_view::npos)
        return {};
    const std::size_t uiEnd = _oText.find_last_not_of(" \t\r");
    return _oText.substr(uiStart, uiEnd - uiStart + 1);
}

// The first word of a text and what follows it, trimmed.
std::string_view fnFirstWord(std::string_view _oText, std::string_view* _poRest)
{
    const std::size_t uiEnd = _oText.find_first_of(" \t");
    *_poRest = uiEnd == std::string_view::npos ? std::string_view() : fnTrim(_oText.substr(uiEnd));
    return _oText.substr(0, uiEnd);
}

std::vector<std::string_view> fnWords(std::string_view _oText)
{
    std::vector<std::string_view> vecWords;
    while (!_oText.empty())
        vecWords.push_back(fnFirstWord(_oText, &_oText));
    return vecWords;
}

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
    if (_oName.empty() || _oName.size() > static_cast<std::size_t>(g_iNameLengthMax))
        return false;
    return std::all_of(_oName.begin(), _oName.end(), [_bUnderscore](char _c) {
        return (_c >= 'a' && _c <= 'z') || (_c >= 'A' && _c <= 'Z') || (_c >= '0' && _c <= '9') || (_bUnderscore && _c == '_');
    });
}

// A variable part: '$', a name, and an optional '$' suffix.
bool fnIsVariable(std::string_view _oPart)
{
    if (_oPart.size() < 2 || _oPart[0] != '$')
        return false;
    const std::size_t uiSecond = _oPart.find('$', 1);
    if (!fnIsPlainName(_oPart.substr(1, uiSecond == std::string_view::npos ? std::string_view::npos : uiSecond - 1)))
        return false;
    return uiSecond == std::string_view::npos || fnIsPlainName(_oPart.substr(uiSecond + 1));
}

// Spoken text goes to the speech program as one argument: it must say something and must not
// read as an option.
bool fnIsSpeakable(std::string_view _oText) { return !_oText.empty() && _oText[0] != '-'; }

std::string fnTwoDigits(int _iValue)
{
    char acText[16];
    std::snprintf(acText, sizeof acText, "%02d", _iValue);
    return acText;
}

class CReader
{
public:
    CReader(const std::string& _strFile, Vzsound_SCommentary* _poCommentary, std::string* _pstrError)
        : m_strFile(_strFile), m_roOut(*_poCommentary), m_rstrError(*_pstrError)
    {
    }

    bool m_fn_bLine(int _iLine, std::string_view _oLine)
    {
        m_iLine = _iLine;
        std::string_view oRest;
        const std::string_view oKeyword = fnFirstWord(_oLine, &oRest);
        if (oKeyword == "language")
            return m_fn_bLanguage(oRest);
        if (oKeyword == "speech")
            return m_fn_bSpeech(oRest);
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
        return m_fn_bFail("no statement named '" + std::string(oKeyword) + "'");
    }

    // What only the whole description shows.
    bool m_fn_bFinish()
    {
        std::sort(m_roOut.m_vecEvents.begin(), m_roOut.m_vecEvents.end(),
                  [](const Vzsound_SEvent& _roA, const Vzsound_SEvent& _roB) { return _roA.m_iId < _roB.m_iId; });
        for (const Vzsound_SEvent& roEvent : m_roOut.m_vecEvents)
        {
            for (const Vzsound_SSentence& roSentence : roEvent.m_vecSentences)
                for (const Vzsound_SPart& roPart : roSentence.m_vecParts)
                    if (roPart.m_fn_bIsVariable() && m_roOut.m_strHole.empty())
                    {
                        m_iLine = roSentence.m_iLine;
                        return m_fn_bFail("a variable part needs a 'hole' line saying what stands for it");
                    }
            if (!roEvent.m_vecNamed.empty() && m_roOut.m_vecRiders.empty())
            {
                m_iLine = roEvent.m_vecNamed.front().m_iLine;
                return m_fn_bFail("a named remark needs a 'rider' line");
            }
        }
        return true;
    }

private:
    bool m_fn_bFail(const std::string& _strWhat)
    {
        m_rstrError = m_strFile + ":" + std::to_string(m_iLine) + ": " + _strWhat;
        return false;
    }

    bool m_fn_bLanguage(std::string_view _oRest)
    {
        if (_oRest.size() != 3 || !fnIsPlainName(_oRest, false))
            return m_fn_bFail("the line is 'language <three letters>'");
        m_roOut.m_strLanguage = _oRest;
        return true;
    }

    bool m_fn_bSpeech(std::string_view _oRest)
    {
        const std::vector<std::string_view> vecWords = fnWords(_oRest);
        if (vecWords.size() != 3 || vecWords[0].empty() ||
            !std::all_of(vecWords[0].begin(), vecWords[0].end(),
                         [](char _c) { return fnIsPlainName(std::string_view(&_c, 1)) || _c == '-' || _c == '+'; }) ||
            vecWords[0][0] == '-' || !fnInteger(vecWords[1], 80, 450, &m_roOut.m_iSpeed) ||
            !fnInteger(vecWords[2], 0, 99, &m_roOut.m_iPitch))
            return m_fn_bFail("the line is 'speech <voice> <words a minute, 80 to 450> <pitch, 0 to 99>'");
        m_roOut.m_strVoice = vecWords[0];
        return true;
    }

    bool m_fn_bRiders(std::string_view _oRest)
    {
        const std::vector<std::string_view> vecWords = fnWords(_oRest);
        if (vecWords.empty())
            return m_fn_bFail("the line is 'rider <name>...'");
        for (std::string_view oName : vecWords)
        {
            if (!fnIsPlainName(oName, false))
                return m_fn_bFail("'" + std::string(oName) + "' is no rider's sound name (letters and digits only)");
            if (std::find(m_roOut.m_vecRiders.begin(), m_roOut.m_vecRiders.end(), oName) != m_roOut.m_vecRiders.end())
                return m_fn_bFail("rider '" + std::string(oName) + "' is already given");
            m_roOut.m_vecRiders.emplace_back(oName);
        }
        return true;
    }

    bool m_fn_bEvent(std::string_view _oRest)
    {
        const std::vector<std::string_view> vecWords = fnWords(_oRest);
        Vzsound_SEvent oEvent;
        oEvent.m_iLine = m_iLine;
        if (vecWords.size() != 5 || !fnInteger(vecWords[0], 1, VZSOUND_EVENT_ID_MAX, &oEvent.m_iId) ||
            !fnIsPlainName(vecWords[1]) || !fnInteger(vecWords[2], 0, g_iMillisecondsMax, &oEvent.m_iIntervalMin) ||
            !fnInteger(vecWords[3], 0, g_iMillisecondsMax, &oEvent.m_iWaitMax) ||
            !fnInteger(vecWords[4], 0, 100, &oEvent.m_iProba))
            return m_fn_bFail("the line is 'event <id, 1 to 99> <name> <interval ms> <wait ms> <probability %>'");
        oEvent.m_strName = vecWords[1];
        if (oEvent.m_strName == g_szHoleFolder || oEvent.m_strName == g_szNamesFolder)
            return m_fn_bFail("'" + oEvent.m_strName + "' is the name of a folder of the commentary");
        for (const Vzsound_SEvent& roOther : m_roOut.m_vecEvents)
        {
            if (roOther.m_iId == oEvent.m_iId)
                return m_fn_bFail("event " + std::to_string(oEvent.m_iId) + " is already given on line " +
                                  std::to_string(roOther.m_iLine));
            if (roOther.m_strName == oEvent.m_strName)
                return m_fn_bFail("event '" + oEvent.m_strName + "' is already given on line " +
                                  std::to_string(roOther.m_iLine));
        }
        m_roOut.m_vecEvents.push_back(std::move(oEvent));
        m_poEvent = &m_roOut.m_vecEvents.back();
        return true;
    }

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
            const std::string_view oPart = fnTrim(_oRest.substr(0, uiBar));
            Vzsound_SPart oOut;
            if (fnIsVariable(oPart))
                oOut.m_strKey = oPart;
            else
            {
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
        if (static_cast<int>(oSentence.m_vecParts.size()) > VZSOUND_PARTS_MAX)
            return m_fn_bFail("a sentence has at most " + std::to_string(VZSOUND_PARTS_MAX) + " parts");
        // The first part's file numbers the sentence in its event's folder.
        if (oSentence.m_vecParts.front().m_fn_bIsVariable())
            return m_fn_bFail("a sentence starts with spoken text, not a variable");
        m_poEvent->m_vecSentences.push_back(std::move(oSentence));
        return true;
    }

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

    bool m_fn_bTrigger(std::string_view _oRest)
    {
        std::string_view oText;
        const std::string_view oName = fnFirstWord(_oRest, &oText);
        if (!fnIsPlainName(oName) || !fnIsSpeakable(oText))
            return m_fn_bFail("the line is 'trigger <name> <text>', the name of letters, digits and underscores");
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
    CReader oReader(_strFile, _poCommentary, _pstrError);
    int iLine = 0;
    while (!_oText.empty())
    {
        const std::size_t uiEnd = _oText.find('\n');
        const std::string_view oLine = fnTrim(_oText.substr(0, uiEnd));
        _oText = uiEnd == std::string_view::npos ? std::string_view() : _oText.substr(uiEnd + 1);
        ++iLine;
        if (oLine.empty() || oLine[0] == '#')
            continue;
        if (!oReader.m_fn_bLine(iLine, oLine))
            return false;
    }
    return oReader.m_fn_bFinish();
}

std::string Vzsound_fnCommentaryFolder(const Vzsound_SCommentary& _roCommentary)
{
    return "Sound/Comment/" + _roCommentary.m_strLanguage;
}

std::string Vzsound_fnCommentaryXml(const Vzsound_SCommentary& _roCommentary)
{
    // The game hands the first child of the first child of the document's first element to the
    // events' reader, which sizes its table by the number of children (comments count). Names
    // and keys are letters, digits, underscores and '$' (the reader allows no other): nothing
    // needs escaping.
    std::string strXml = "<SoundData>\n  <SoundEvents>\n    <Events>\n";
    int iNextId = 1;
    for (const Vzsound_SEvent& roEvent : _roCommentary.m_vecEvents)
    {
        for (; iNextId < roEvent.m_iId; ++iNextId)
            strXml += "      <!-- " + std::to_string(iNextId) + ": no remark -->\n";
        strXml += "      <Event Id=\"" + std::to_string(roEvent.m_iId) + "\" Name=\"" + roEvent.m_strName +
                  "\" IntervalMin=\"" + std::to_string(roEvent.m_iIntervalMin) + "\" WaitMax=\"" +
                  std::to_string(roEvent.m_iWaitMax) + "\" Proba=\"" + std::to_string(roEvent.m_iProba) + "\"";
        // Each sentence described, so that the variables are known and description i stays
        // sentence i + 1.
        for (std::size_t i = 0; i < roEvent.m_vecSentences.size(); ++i)
        {
            std::string strDescription = "(";
            for (const Vzsound_SPart& roPart : roEvent.m_vecSentences[i].m_vecParts)
                strDescription += (strDescription.size() > 1 ? ", " : "") + roPart.m_strKey;
            strXml += " Desc" + std::to_string(i + 1) + "=\"" + strDescription + ")\"";
        }
        strXml += "/>\n";
        iNextId = roEvent.m_iId + 1;
    }
    strXml += "    </Events>\n  </SoundEvents>\n</SoundData>\n";
    return strXml;
}

std::vector<Vzsound_SSpokenFile> Vzsound_fnCommentaryFiles(const Vzsound_SCommentary& _roCommentary)
{
    const std::string strRoot = Vzsound_fnCommentaryFolder(_roCommentary);
    std::vector<Vzsound_SSpokenFile> vecFiles;
    for (const Vzsound_SEvent& roEvent : _roCommentary.m_vecEvents)
    {
        const std::string strFolder = strRoot + "/" + roEvent.m_strName;
        bool bHole = false;
        for (std::size_t s = 0; s < roEvent.m_vecSentences.size(); ++s)
        {
            const Vzsound_SSentence& roSentence = roEvent.m_vecSentences[s];
            for (std::size_t p = 0; p < roSentence.m_vecParts.size(); ++p)
            {
                const Vzsound_SPart& roPart = roSentence.m_vecParts[p];
                if (roPart.m_fn_bIsVariable())
                {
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
        for (const std::string& rstrRider : _roCommentary.m_vecRiders)
            for (std::size_t n = 0; n < roEvent.m_vecNamed.size(); ++n)
            {
                std::string strText = roEvent.m_vecNamed[n].m_strText;
                for (std::size_t uiStar = strText.find('*'); uiStar != std::string::npos;
                     uiStar = strText.find('*', uiStar + rstrRider.size()))
                    strText.replace(uiStar, 1, rstrRider);
                vecFiles.push_back({strRoot + "/" + g_szNamesFolder + "/" + rstrRider + "_" + roEvent.m_strName + "-" +
                                        fnTwoDigits(static_cast<int>(n) + 1) + ".ogg",
                                    strText, roEvent.m_vecNamed[n].m_iLine});
            }
    }
    std::map<std::string, int> oTriggerCounts;
    for (const Vzsound_STrigger& roTrigger : _roCommentary.m_vecTriggers)
        vecFiles.push_back({strRoot + "/" + g_szTriggerFolder + "/" + roTrigger.m_strName + "-" +
                                fnTwoDigits(++oTriggerCounts[roTrigger.m_strName]) + ".ogg",
                            roTrigger.m_strText, roTrigger.m_iLine});
    return vecFiles;
}
