// The table nodes: lookups by lower-case name, "a/b" paths and the shared empty answers.
#include "framework/sound/SoundTableNode.h"

#include "core/basic/Assert.h"
#include "core/tools/StringFunctions.h"
#include "core/xml/XmlDocument.h"

#include <climits>

namespace {

// The name in lower case (ASCII letters only), or false when it is too long.
bool fnLowerName(const std::string& _strName, std::string* _pstrLower)
{
    // A name of exactly SOUND_TABLE_NAME_MAX characters still passes. On refusal *_pstrLower stays
    // untouched, and the report quotes only the first 64 characters.
    if (!VZ_CHECK(_strName.size() <= SOUND_TABLE_NAME_MAX, ("Table node name too long: " + _strName.substr(0, 64)).c_str()))
        return false;
    *_pstrLower = Basic_fnToLowerCopy(_strName);
    return true;
}

const std::string& fnEmptyText()
{
    // Static because the getters hand it out by reference, so it must outlive the call.
    static const std::string s_strEmpty;
    return s_strEmpty;
}

} // namespace

// Recurses through the element tree. A null element gives an empty node, not a null pointer, and
// children sharing a tag keep their document order, which is what an index later counts.
std::unique_ptr<Sound_CTableNode> Sound_CTableNode::s_fn_poFromXml(const TiXmlElement& _roElement)
{
    auto poNode = std::make_unique<Sound_CTableNode>();
    if (!_roElement)
        return poNode;
    if (const char* szText = _roElement.GetText())
        poNode->m_strText = szText;
    // Names differing only in case share one key, so the later value replaces the earlier.
    for (auto& [rstrName, rstrValue] : _roElement.Attributes())
        poNode->m_fn_vSetAttribute(rstrName, std::move(rstrValue));
    for (TiXmlElement oChild = _roElement.FirstChildElement(); oChild; oChild = oChild.NextSiblingElement())
    {
        // A child whose tag is too long is left out together with everything below it.
        std::string strLower;
        if (fnLowerName(oChild.Value(), &strLower))
            poNode->m_oChildren[strLower].push_back(s_fn_poFromXml(oChild));
    }
    return poNode;
}

// A lookup on this node fails too and answers the same node again, which is what lets a chain of
// m_fn_roGetChild calls run on past a missing step.
const Sound_CTableNode& Sound_CTableNode::s_fn_roGetEmpty()
{
    static const Sound_CTableNode s_oEmpty;
    return s_oEmpty;
}

int Sound_CTableNode::m_fn_iGetInt() const
{
    std::size_t i = 0;
    while (i < m_strText.size() && (m_strText[i] == ' ' || (m_strText[i] >= '\t' && m_strText[i] <= '\r')))
        ++i;
    // One sign at most: "-12abc" gives -12, while "+-5" stops at the second sign and gives 0.
    bool bNegative = false;
    if (i < m_strText.size() && (m_strText[i] == '-' || m_strText[i] == '+'))
        bNegative = m_strText[i++] == '-';
    // Digits stop being added once the value exceeds INT_MAX, so it stays far inside a long long
    // however long the text. "99999999999" stops at 9999999999 and is then held to INT_MAX.
    long long iValue = 0;
    for (; i < m_strText.size() && m_strText[i] >= '0' && m_strText[i] <= '9'; ++i)
        if (iValue <= INT_MAX)
            iValue = iValue * 10 + (m_strText[i] - '0');
    // Held to the range of an int, as the C library's conversion is.
    if (bNegative)
        iValue = -iValue;
    return iValue > INT_MAX ? INT_MAX : (iValue < INT_MIN ? INT_MIN : static_cast<int>(iValue));
}

const std::string& Sound_CTableNode::m_fn_strGetAttribute(const std::string& _strName) const
{
    std::string strLower;
    if (!fnLowerName(_strName, &strLower))
        return fnEmptyText();
    const auto it = m_oAttributes.find(strLower);
    return it != m_oAttributes.end() ? it->second : fnEmptyText();
}

// Tells an attribute set to an empty text from a missing one, which m_fn_strGetAttribute answers
// alike.
bool Sound_CTableNode::m_fn_bHasAttribute(const std::string& _strName) const
{
    std::string strLower;
    return fnLowerName(_strName, &strLower) && m_oAttributes.count(strLower) != 0;
}

void Sound_CTableNode::m_fn_vSetAttribute(const std::string& _strName, std::string _strValue)
{
    std::string strLower;
    if (fnLowerName(_strName, &strLower))
        m_oAttributes[strLower] = std::move(_strValue);
}

// The length limit covers the whole path, not each name. "Row/Value" becomes "row/value": the
// first pass steps into the first "row", the second starts at 4 and answers its "value" list.
// Later "row" nodes are not tried if the first has no "value".
const Sound_CTableNode::tdChildren* Sound_CTableNode::m_fn_poFindList(const std::string& _strName) const
{
    std::string strLower;
    if (!fnLowerName(_strName, &strLower))
        return nullptr;
    // Down the path: each name but the last stands for the first child of that name.
    const Sound_CTableNode* poNode = this;
    std::size_t uiStart = 0;
    for (;;)
    {
        const std::size_t uiSlash = strLower.find('/', uiStart);
        // On the last name uiSlash is npos, and substr cuts the oversized count to the end of the
        // text.
        const auto it = poNode->m_oChildren.find(strLower.substr(uiStart, uiSlash - uiStart));
        if (it == poNode->m_oChildren.end() || it->second.empty())
            return nullptr;
        if (uiSlash == std::string::npos)
            return &it->second;
        poNode = it->second.front().get();
        uiStart = uiSlash + 1;
    }
}

// The index applies to the last name only: "row/value" with 2 is the third value of the first row.
const Sound_CTableNode* Sound_CTableNode::m_fn_poFindChild(const std::string& _strName, int _iIndex) const
{
    const tdChildren* poList = m_fn_poFindList(_strName);
    if (poList == nullptr || _iIndex < 0 || static_cast<std::size_t>(_iIndex) >= poList->size())
        return nullptr;
    return (*poList)[static_cast<std::size_t>(_iIndex)].get();
}

const Sound_CTableNode& Sound_CTableNode::m_fn_roGetChild(const std::string& _strName, int _iIndex) const
{
    const Sound_CTableNode* poChild = m_fn_poFindChild(_strName, _iIndex);
    return poChild != nullptr ? *poChild : s_fn_roGetEmpty();
}

int Sound_CTableNode::m_fn_iGetNumChildren(const std::string& _strName) const
{
    const tdChildren* poList = m_fn_poFindList(_strName);
    return poList != nullptr ? static_cast<int>(poList->size()) : 0;
}

Sound_CTableNode& Sound_CTableNode::m_fn_roAddChild(const std::string& _strName, std::string _strText)
{
    auto poChild = std::make_unique<Sound_CTableNode>(std::move(_strText));
    // Taken before the pointer is moved into the list. It stays valid as the list grows, since the
    // list holds pointers and the nodes themselves do not move.
    Sound_CTableNode& roChild = *poChild;
    std::string strLower;
    // A name too long is reported; the child is kept under its name cut to the limit, so that
    // the caller still gets a node to fill.
    if (!fnLowerName(_strName, &strLower))
        fnLowerName(_strName.substr(0, SOUND_TABLE_NAME_MAX), &strLower);
    m_oChildren[strLower].push_back(std::move(poChild));
    return roChild;
}
