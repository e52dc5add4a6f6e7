// The race commentator: events from the XML file or the client database, rider-name and
// trigger sentences, the commentary's folders and clock.
#include "raceclient/sound/Commentary.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/xml/XmlDocument.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "framework/sound/SoundMultiApi.h"
#include "gamedata/Schema.h"
#include "raceclient/race/ClientData.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>

namespace {

// Counted in bytes and applied before the unwanted characters are dropped.
constexpr std::size_t g_uiMaxSoundName = 1023;
// In the order of the sentences: reading stops at the first empty column, so the order decides
// which ones are found.
constexpr int g_aiDescriptionColumns[IRC2_CCommentary::s_iMaxDescriptions] = {
    SoundEvents_Desc1,  SoundEvents_Desc2,  SoundEvents_Desc3,  SoundEvents_Desc4,  SoundEvents_Desc5,
    SoundEvents_Desc6,  SoundEvents_Desc7,  SoundEvents_Desc8,  SoundEvents_Desc9,  SoundEvents_Desc10,
    SoundEvents_Desc11, SoundEvents_Desc12, SoundEvents_Desc13, SoundEvents_Desc14, SoundEvents_Desc15,
    SoundEvents_Desc16, SoundEvents_Desc17, SoundEvents_Desc18, SoundEvents_Desc19, SoundEvents_Desc20};

// The steady clock does not jump when the system time is set. Its starting point means nothing, so
// only differences between two readings tell something.
double fnSteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Reads a cell of the SoundEvents table by row position; empty or 0 when the column is missing.
std::string fnRowText(DBS_CDatabaseData* _poDatabase, int _iColumn, int _iRow)
{
    if (!IRC2_fnHasColumn(_poDatabase, _iColumn))
        return {};
    DBS_CAccessor* poAccessor = _poDatabase->Join(_iColumn);
    const char* szValue = poAccessor ? poAccessor->szGet(EROW_Index, _iRow) : nullptr;
    return szValue ? szValue : "";
}

// Works as the text version above does, but an empty result cannot be told from a stored 0.
int fnRowInt(DBS_CDatabaseData* _poDatabase, int _iColumn, int _iRow)
{
    if (!IRC2_fnHasColumn(_poDatabase, _iColumn))
        return 0;
    DBS_CAccessor* poAccessor = _poDatabase->Join(_iColumn);
    return poAccessor ? poAccessor->iGet(EROW_Index, _iRow) : 0;
}

// Adds the number with at least two digits: "abc" and 3 give "abc-03.ogg".
std::string fnNumberedName(const std::string& _strPrefix, int _iNumber)
{
    char acBuffer[16];
    std::snprintf(acBuffer, sizeof(acBuffer), "-%02d.ogg", _iNumber);
    return _strPrefix + acBuffer;
}

} // namespace

// The code doubles as the name of the language's folder; an option not listed falls back to
// English.
const char* IRC2_CCommentary::s_fn_szLanguage(int _iOption)
{
    switch (_iOption)
    {
    case 3:
        return "ger";
    case 6:
        return "esp";
    case 9:
        return "rus";
    case 22:
        return "fra";
    default:
        return "eng";
    }
}

// Makes a rider's name usable in a file name by dropping spaces, punctuation, underscores and
// slashes; upper and lower case stay as they are. "Le-Roc d'Or" becomes "LeRocdOr". The result may
// be empty, which callers must test.
std::string IRC2_CCommentary::s_fn_strCleanSoundName(const std::string& _strName)
{
    std::string strClean;
    const std::string strSource = _strName.substr(0, g_uiMaxSoundName);
    for (std::size_t i = 0; i < strSource.size(); ++i)
    {
        const auto ucChar = static_cast<unsigned char>(strSource[i]);
        // An 'è' written in UTF-8 goes as a whole, as the single byte of the older encoding does.
        if (ucChar == 0xC3 && i + 1 < strSource.size() && static_cast<unsigned char>(strSource[i + 1]) == 0xA8)
        {
            ++i;
            continue;
        }
        const bool bDropped = (ucChar >= 0x20 && ucChar <= 0x25) || ucChar == 0x27 || ucChar == 0x2A ||
                              (ucChar >= 0x2C && ucChar <= 0x2E) || ucChar == 0x3A || ucChar == 0x3B ||
                              ucChar == 0x5F || ucChar == 0xE8 || ucChar == '/' || ucChar == '\\';
        if (!bDropped)
            strClean += strSource[i];
    }
    return strClean;
}

// Counts upwards from 01 and stops at the first gap: with 01, 02 and 04 present the result is 2.
// Each number from 1 to the result thus has a file, which the random choices below rely on.
int IRC2_CCommentary::s_fn_iCountFiles(const std::string& _strFolder, const std::string& _strPrefix, int _iMax)
{
    std::error_code oError;
    int iCount = 0;
    while (iCount < _iMax &&
           std::filesystem::is_regular_file(_strFolder + "/" + fnNumberedName(_strPrefix, iCount + 1), oError))
        ++iCount;
    return iCount;
}

// Gives the event whose name stands in the rider recordings' file names. Related events share one
// set: event 5 uses the recordings of event 2, event 17 those of 14 and event 76 those of 74.
int IRC2_CCommentary::s_fn_iNameRow(int _iEvent)
{
    if (_iEvent >= 3 && _iEvent <= 7)
        return 2;
    if (_iEvent == 15 || _iEvent == 17 || _iEvent == 18)
        return 14;
    if (_iEvent == 73 || _iEvent == 76)
        return 74;
    return _iEvent;
}

IRC2_CCommentary::IRC2_CCommentary(Sound_Multi_API* _poDevice, DBS_CDatabaseData* _poDatabase,
                                   const std::string& _strRoot, int _iLanguageOption)
    : m_poDevice(_poDevice), m_oRandom(static_cast<int>(CRandom_fnGetClockSeed())), m_poDatabase(_poDatabase),
      m_strRoot(_strRoot), m_strLanguage(s_fn_szLanguage(_iLanguageOption)), m_fnClock(fnSteadySeconds)
{
    // The database is read only when the XML file gives no events; the two sources are not merged.
    if (m_fn_iLoadSoundEventsFromFile() == 0)
        m_fn_iLoadSoundEventsFromDatabase();
}

IRC2_CCommentary::~IRC2_CCommentary()
{
    m_fn_vShutdown();
}

// The order matters, because closing streams and releasing events still need the device. The
// stream names are empty afterwards, so the destructor does not close those streams a second time,
// and the null device makes later attempts to play a stream fail.
void IRC2_CCommentary::m_fn_vShutdown()
{
    m_fn_vCloseStream(m_strNameStream);
    m_fn_vCloseStream(m_strTriggerStream);
    // The events close their parts through the device: released before it is forgotten.
    Clear();
    m_poDevice = nullptr;
}

int IRC2_CCommentary::m_fn_iLoadSoundEventsFromFile()
{
    Log_CBlockScope oBlock;
    oBlock.m_fn_vBeginText("Load sounds from config file");
    const std::string strPath = m_strRoot + "/Sound/Comment/SoundEvents.xml";
    Log_fnText("Load config file " + strPath);
    std::error_code oError;
    // A missing file is an ordinary case and returns 0 quietly, whereas a file that is there but
    // does not read is reported.
    if (!std::filesystem::exists(strPath, oError))
        return 0;
    TiXmlDocument oDocument;
    if (!VZ_CHECK(oDocument.LoadFile(strPath.c_str()), Basic_fnFormat("cannot read %s", strPath.c_str())))
        return 0;
    // Goes down three levels: the root element, its first child, and that one's first child, which
    // is the first event handed to the loader.
    const TiXmlElement oNode = oDocument.FirstChildElement().FirstChildElement().FirstChildElement();
    if (!VZ_CHECK(oNode, Basic_fnFormat("no events in %s", strPath.c_str())))
        return 0;
    return LoadEventsFromXmlNode(oNode);
}

int IRC2_CCommentary::m_fn_iLoadSoundEventsFromDatabase()
{
    Log_CBlockScope oBlock;
    oBlock.m_fn_vBeginText("Load sounds from database");
    if (!IRC2_fnHasColumn(m_poDatabase, SoundEvents_Name))
        return 0;
    DBS_CAccessor* poAccessor = m_poDatabase->Join(SoundEvents_Name);
    const int iRows = poAccessor ? poAccessor->GetNumRows() : 0;
    // The room is made first because each event is then stored under its own number.
    m_fn_vResizeEvents(iRows);
    int iSum = 0;
    // Events count from 1, rows from 0; the loader takes the event's number and subtracts 1
    // itself.
    for (int i = 1; i <= iRows; ++i)
        iSum += LoadEventFromDatabase(i, m_poDatabase);
    return iSum;
}

// The index is the event's number: event 1 is read from row 0. The source must be the client
// database, as the cast is not checked.
int IRC2_CCommentary::LoadEventFromDatabase(int _iIndex, void* _pSource)
{
    auto* poDatabase = static_cast<DBS_CDatabaseData*>(_pSource);
    if (!IRC2_fnHasColumn(poDatabase, SoundEvents_Name))
        return 0;
    const int iRow = _iIndex - 1;
    std::vector<std::string> astrDescriptions;
    for (const int iColumn : g_aiDescriptionColumns)
    {
        std::string strDescription = fnRowText(poDatabase, iColumn, iRow);
        // The first empty description ends the list: with columns 1, 2 and 4 filled, just two are
        // taken.
        if (strDescription.empty())
            break;
        astrDescriptions.push_back(std::move(strDescription));
    }
    // The table holds whole numbers, scaled here: 1500 becomes 1.5 for the two times and 25
    // becomes 0.25 for the probability.
    return SetEvent(_iIndex, fnRowText(poDatabase, SoundEvents_Name, iRow),
                    static_cast<float>(fnRowInt(poDatabase, SoundEvents_IntervalMin, iRow)) / 1000.0f,
                    static_cast<float>(fnRowInt(poDatabase, SoundEvents_WaitMax, iRow)) / 1000.0f,
                    static_cast<float>(fnRowInt(poDatabase, SoundEvents_Proba, iRow)) / 100.0f, astrDescriptions);
}

int IRC2_CCommentary::m_fn_iQueue2D(int _iEvent)
{
    return QueueEvent2D(_iEvent, {});
}

// Parameters travel as text. For the events handled by PlayCustomEvent the first one is read back
// as the rider's ID.
int IRC2_CCommentary::m_fn_iQueue2D(int _iEvent, int _iParameter)
{
    return QueueEvent2D(_iEvent, {std::to_string(_iParameter)});
}

int IRC2_CCommentary::m_fn_iQueue2D(int _iEvent, int _iParameter1, int _iParameter2)
{
    return QueueEvent2D(_iEvent, {std::to_string(_iParameter1), std::to_string(_iParameter2)});
}

void IRC2_CCommentary::m_fn_vUpdate()
{
    const double dNow = m_fnClock();
    // A last update of 0 means there has been none, so the first step is 0 rather than the clock's
    // whole reading. A clock that runs backwards gives a step of 0, not a negative one.
    const double dStep = m_dLastUpdate == 0.0 ? 0.0 : std::max(dNow - m_dLastUpdate, 0.0);
    m_dLastUpdate = dNow;
    Update(static_cast<float>(dNow), static_cast<float>(dStep));
}

// With language option 22 and "NAMES" the path is the root followed by "/Sound/Comment/fra/NAMES".
std::string IRC2_CCommentary::m_fn_strCommentFolder(const std::string& _strSubFolder) const
{
    return m_strRoot + "/Sound/Comment/" + m_strLanguage + "/" + _strSubFolder;
}

// Picks the events that may have a recording for a single rider. The events that s_fn_iNameRow
// redirects, and the ones it redirects to, are all in this list, so the two have to be changed
// together.
int IRC2_CCommentary::IsCustomEvent(const SoundRequest& _roRequest)
{
    const int e = _roRequest.m_iEventId;
    const bool bCustom = (e >= 2 && e <= 7) || e == 14 || e == 15 || e == 17 || e == 18 || e == 55 || e == 61 ||
                         (e >= 73 && e <= 76) || e == 79;
    return bCustom ? 1 : 0;
}

// Tries a recording made for the rider first and falls back to the event's general sentences when
// there is no rider, no file or the stream does not play. The duration is written by whichever
// path plays.
int IRC2_CCommentary::PlayCustomEvent(const SoundRequest& _roRequest, float* _pfDuration)
{
    const int iEvent = _roRequest.m_iEventId;
    // Text that is not a number reads as 0, which like -1 means no rider.
    const int iRider = _roRequest.m_astrData.empty() ? -1 : std::atoi(_roRequest.m_astrData.front().c_str());
    if (iRider > 0)
    {
        const std::string strFolder = m_fn_strCommentFolder("NAMES");
        const std::string strEventName = m_fn_strGetEventName(s_fn_iNameRow(iEvent));
        const std::string strSoundName = s_fn_strCleanSoundName(m_fn_strGetRiderSoundName(iRider));
        // Sound name "LeRoc" and event name "abc" give "LeRoc_abc-01.ogg" and so on. Cleaning has
        // removed underscores from the rider's part, so the first underscore is the separator.
        const std::string strPrefix = strSoundName + "_" + strEventName;
        // With either part empty the prefix would be incomplete, so no files are looked for.
        const int iCount = strSoundName.empty() || strEventName.empty()
                               ? 0
                               : s_fn_iCountFiles(strFolder, strPrefix, s_iMaxNameFiles);
        if (iCount > 0)
        {
            const std::string strName = fnNumberedName(strPrefix, m_oRandom.m_fn_iGetIntRange(1, iCount));
            // One name stream is kept at a time: the earlier one is closed before the next starts,
            // and stays closed when the new one fails.
            m_fn_vCloseStream(m_strNameStream);
            if (m_fn_bPlayStream(strFolder, strName))
            {
                m_strNameStream = strName;
                if (_pfDuration)
                    *_pfDuration = GetTalkStreamLength(strName);
                return 1;
            }
        }
    }
    // Event 55 has its sentences under event 2. The recordings above are still looked up under its
    // own name, since s_fn_iNameRow leaves 55 unchanged.
    SoundEvent* poEvent = m_fn_poGetEvent(iEvent == 55 ? 2 : iEvent);
    if (poEvent == nullptr)
        return 0;
    return poEvent->PlayAnySentence(_roRequest.m_iSentence, _roRequest.m_iVariant, _pfDuration, _roRequest.m_astrData);
}

// The output strings are left untouched.
bool IRC2_CCommentary::ResolveVariable(const std::string&, const std::vector<std::string>&, std::string&, std::string&,
                                       std::string&, std::string&)
{
    // The sentences' variable parts name their files as they stand.
    return true;
}

// Plays one of the numbered files of a trigger at random: "abc" with three files picks from
// "abc-01.ogg" to "abc-03.ogg". Returns 0 when nothing plays.
int IRC2_CCommentary::m_fn_iPlayTriggerSentence(const std::string& _strName)
{
    const std::string strFolder = m_fn_strCommentFolder("XMLSOUND");
    // A trigger names a file of the folder, never a path: the stage file is outside input.
    if (!VZ_CHECK(_strName.find_first_of("/\\") == std::string::npos && _strName != "..",
                  Basic_fnFormat("commentary trigger %s names a path", _strName.c_str())))
        return 0;
    const std::string& strPrefix = _strName;
    // An empty name counts as no files; otherwise it would match a file called "-01.ogg".
    const int iCount = strPrefix.empty() ? 0 : s_fn_iCountFiles(strFolder, strPrefix, s_iMaxTriggerFiles);
    if (iCount == 0)
        return 0;
    const std::string strName = fnNumberedName(strPrefix, m_oRandom.m_fn_iGetIntRange(1, iCount));
    // Triggers have a stream of their own, so starting one does not close a rider's name that is
    // still playing.
    m_fn_vCloseStream(m_strTriggerStream);
    if (!m_fn_bPlayStream(strFolder, strName))
        return 0;
    m_strTriggerStream = strName;
    return 1;
}

// The last name stands in for an empty sound name. When the sound-name column itself is missing
// the result is empty, and the event's general sentences are used instead.
std::string IRC2_CCommentary::m_fn_strGetRiderSoundName(int _iRiderID)
{
    if (!IRC2_fnHasColumn(m_poDatabase, DYN_cyclist_gene_sz_sound_name))
        return {};
    std::string strName = IRC2_fnGetStringByKey(m_poDatabase, DYN_cyclist_gene_sz_sound_name, _iRiderID);
    if (strName.empty())
        strName = IRC2_fnGetStringByKey(m_poDatabase, DYN_cyclist_gene_sz_lastname, _iRiderID);
    return strName;
}

// The loaded event's own name comes first; the table is asked only when the event is missing or
// has no name. Event numbers start at 1, hence the row one lower.
std::string IRC2_CCommentary::m_fn_strGetEventName(int _iEvent)
{
    const SoundEvent* poEvent = m_fn_poGetEvent(_iEvent);
    if (poEvent != nullptr && !poEvent->m_fn_strGetName().empty())
        return poEvent->m_fn_strGetName();
    return fnRowText(m_poDatabase, SoundEvents_Name, _iEvent - 1);
}

// Clears the caller's string as well, which marks the stream as closed and makes a second call do
// nothing.
void IRC2_CCommentary::m_fn_vCloseStream(std::string& _rstrStream)
{
    if (_rstrStream.empty())
        return;
    CloseTalkStream(_rstrStream);
    _rstrStream.clear();
}

// Loads and starts a stream. On failure it closes the stream itself, so callers note the name only
// after a true result and have nothing to release otherwise.
bool IRC2_CCommentary::m_fn_bPlayStream(const std::string& _strFolder, const std::string& _strName)
{
    if (m_poDevice == nullptr)
        return false;
    if (LoadStream(_strName, _strFolder) <= 0)
    {
        // Closed even after a failed load, so that nothing stays behind under this name.
        CloseTalkStream(_strName);
        return false;
    }
    if (PlayTalkStream(_strName) > 0)
        return true;
    CloseTalkStream(_strName);
    return false;
}
