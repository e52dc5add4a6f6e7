// The sound manager's event tables: from XML elements, from table nodes, one event at a time.
#include "framework/sound/SoundManager.h"

#include "core/basic/Assert.h"
#include "core/xml/XmlDocument.h"
#include "framework/sound/SoundTableNode.h"

namespace {

// Fills the sound manager's event slots from either an XML table or a tree of table nodes. Both
// loaders size the slots first, then read one row at a time and convert its integers to seconds
// and fractions. Each row ends in SetEvent, which finds the slot by the row's own id rather than
// by its position. The counts SetEvent returns are added up on the way back, so a refused row
// simply adds 0.
constexpr const char* s_szInvalidNode = "Invalid xml node";
constexpr const char* s_szNoEventRow = "Could not find Event row in SoundEvent table from XML file";
constexpr int s_iNumDescriptions = 9;

// A description worth taking: not empty, not the table's "NULL".
bool fnIsDescription(const std::string& _strText) { return !_strText.empty() && _strText != "NULL"; }

// Milliseconds and percent as the rules keep them (seconds, 0..1), converted in double as the
// tables always were.
float fnSeconds(int _iMilliseconds) { return static_cast<float>(_iMilliseconds * 0.001); }
// A percent of 25 becomes 0.25; nothing here holds a value above 100 to 1.
float fnProbability(int _iPercent) { return static_cast<float>(_iPercent * 0.01); }

} // namespace

// Needs the slot to exist already: an id m_fn_poGetEvent does not know returns 0 before the name
// map or the current event is touched. Otherwise the answer is whatever the event's own load
// reports. A name used twice leads to the id set last.
int SoundManager::SetEvent(int _iEventId, const std::string& _strName, float _fIntervalMin, float _fWaitMax,
                           float _fProbability, const std::vector<std::string>& _astrDescriptions)
{
    SoundEvent* poEvent = m_fn_poGetEvent(_iEventId);
    if (poEvent == nullptr)
        return 0;
    m_oEventIds[_strName] = _iEventId;
    // A sentence of the former event cannot go on over the new one.
    if (m_poCurrentEvent == poEvent)
        m_poCurrentEvent = nullptr;
    return poEvent->m_fn_iLoad(this, _strName, _fIntervalMin, _fWaitMax, _fProbability, _astrDescriptions);
}

int SoundManager::LoadEventFromDatabase(int, void*) { return 0; }

// ---- XML ------------------------------------------------------------------------------------

int SoundManager::LoadEventsFromXmlNode(const TiXmlElement& _roNode)
{
    // Leaves before the resize, so an invalid node does not disturb the slots.
    if (!VZ_CHECK(_roNode, s_szInvalidNode))
        return 0;
    // Every child node counts, comments included: the table may have spare entries.
    m_fn_vResizeEvents(_roNode.ChildNodeCount());
    int iSentences = 0;
    // The index only numbers the calls; LoadEvent ignores it and takes the id from the element.
    int iIndex = 1;
    for (TiXmlElement oElement = _roNode.FirstChildElement(); oElement; oElement = oElement.NextSiblingElement())
        iSentences += LoadEvent(iIndex++, oElement);
    return iSentences;
}

int SoundManager::LoadEvent(int, const TiXmlElement& _roElement)
{
    // The element is tested first, so Attribute is not asked of an invalid one.
    if (!VZ_CHECK(_roElement && _roElement.Attribute("Id") != nullptr, s_szNoEventRow))
        return 0;
    int iId = 0;
    _roElement.Attribute("Id", &iId);
    std::vector<std::string> astrDescriptions;
    // Gaps are skipped here, unlike in LoadEventFromRow: with Desc1 "a", Desc2 "NULL" and Desc3
    // "b", this loader keeps "a" and "b", the row loader only "a".
    for (int i = 1; i <= s_iNumDescriptions; ++i)
    {
        const char* szDescription = _roElement.Attribute(("Desc" + std::to_string(i)).c_str());
        // The null test must come first, because fnIsDescription would build a std::string from
        // the pointer.
        if (szDescription != nullptr && fnIsDescription(szDescription))
            astrDescriptions.emplace_back(szDescription);
    }
    const char* szName = _roElement.Attribute("Name");
    // These start at 0 so that a lookup that writes nothing still hands SetEvent a defined value.
    int iIntervalMin = 0;
    int iWaitMax = 0;
    int iProba = 0;
    _roElement.Attribute("IntervalMin", &iIntervalMin);
    _roElement.Attribute("WaitMax", &iWaitMax);
    _roElement.Attribute("Proba", &iProba);
    // IntervalMin 1500, WaitMax 4000 and Proba 50 arrive as 1.5 s, 4 s and 0.5. A missing name
    // becomes an empty one, since a std::string cannot be made from null.
    return SetEvent(iId, szName != nullptr ? szName : "", fnSeconds(iIntervalMin), fnSeconds(iWaitMax),
                    fnProbability(iProba), astrDescriptions);
}

// ---- Tables ---------------------------------------------------------------------------------

int SoundManager::LoadEventsFromTable(const Sound_CTableNode* _poTable)
{
    if (!VZ_CHECK(_poTable != nullptr, s_szInvalidNode))
        return 0;
    // Only "row" children are counted here, whereas the XML loader sizes by all child nodes.
    const int iCount = _poTable->m_fn_iGetNumChildren("row");
    m_fn_vResizeEvents(iCount);
    int iSentences = 0;
    // The row number starts at 1 but m_fn_poFindChild is asked for i - 1, so three rows are
    // fetched as 0, 1 and 2.
    for (int i = 1; i <= iCount; ++i)
        iSentences += LoadEventFromRow(i, _poTable->m_fn_poFindChild("row", i - 1));
    return iSentences;
}

int SoundManager::LoadEventFromRow(int, const Sound_CTableNode* _poRow)
{
    if (!VZ_CHECK(_poRow != nullptr, s_szNoEventRow))
        return 0;
    const Sound_CTableNode* poId = _poRow->m_fn_poFindChild("Id");
    // The id may be a child node or an attribute of the row; the child wins. The attribute's text
    // is wrapped in a temporary node so that both forms go through the same m_fn_iGetInt.
    const int iId = poId != nullptr ? poId->m_fn_iGetInt() : Sound_CTableNode(_poRow->m_fn_strGetAttribute("Id")).m_fn_iGetInt();
    // A description counts only when every one before it did: the first gap ends the list.
    std::vector<std::string> astrDescriptions;
    for (int i = 1; i <= s_iNumDescriptions; ++i)
    {
        const std::string& rstrDescription = _poRow->m_fn_roGetChild("Desc" + std::to_string(i)).m_fn_strGetText();
        if (!fnIsDescription(rstrDescription))
            break;
        astrDescriptions.push_back(rstrDescription);
    }
    const int iProba = _poRow->m_fn_roGetChild("Proba").m_fn_iGetInt();
    const int iWaitMax = _poRow->m_fn_roGetChild("WaitMax").m_fn_iGetInt();
    const int iIntervalMin = _poRow->m_fn_roGetChild("IntervalMin").m_fn_iGetInt();
    const std::string& rstrName = _poRow->m_fn_roGetChild("Name").m_fn_strGetText();
    return SetEvent(iId, rstrName, fnSeconds(iIntervalMin), fnSeconds(iWaitMax), fnProbability(iProba),
                    astrDescriptions);
}
