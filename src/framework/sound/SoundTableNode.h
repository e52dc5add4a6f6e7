// Sound_CTableNode: one node of a table tree the sound manager reads its events from (a table of
// "row" nodes, each with its values as child nodes or attributes). A node has its own text,
// attributes and children, all found by name without regard to case. A missing child or
// attribute answers a shared empty node or text, so lookups chain without tests.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class TiXmlElement;

// Names longer than this are refused (reported) by every lookup.
constexpr std::size_t SOUND_TABLE_NAME_MAX = 1023;

class Sound_CTableNode
{
public:
    Sound_CTableNode() = default;
    explicit Sound_CTableNode(std::string _strText) : m_strText(std::move(_strText)) {}
    Sound_CTableNode(const Sound_CTableNode&) = delete;
    Sound_CTableNode& operator=(const Sound_CTableNode&) = delete;

    // The node of an XML element: its text, its attributes and every child element under its tag.
    static std::unique_ptr<Sound_CTableNode> s_fn_poFromXml(const TiXmlElement& _roElement);
    // The node every failed lookup answers: no text, no attribute, no child.
    static const Sound_CTableNode& s_fn_roGetEmpty();

    const std::string& m_fn_strGetText() const { return m_strText; }
    // The text read as atoi reads it: leading blanks, a sign, digits; 0 without a number.
    int m_fn_iGetInt() const;
    void m_fn_vSetText(std::string _strText) { m_strText = std::move(_strText); }

    // The attribute's text, or the shared empty text.
    const std::string& m_fn_strGetAttribute(const std::string& _strName) const;
    bool m_fn_bHasAttribute(const std::string& _strName) const;
    void m_fn_vSetAttribute(const std::string& _strName, std::string _strValue);

    // Child _iIndex (from 0) of that name, or null. "a/b" names the child b of the first child a.
    const Sound_CTableNode* m_fn_poFindChild(const std::string& _strName, int _iIndex = 0) const;
    // The same, answering the shared empty node when there is none.
    const Sound_CTableNode& m_fn_roGetChild(const std::string& _strName, int _iIndex = 0) const;
    // How many children bear that name ("a/b" as above).
    int m_fn_iGetNumChildren(const std::string& _strName) const;
    // Appends a new child of that name and answers it.
    Sound_CTableNode& m_fn_roAddChild(const std::string& _strName, std::string _strText = std::string());

private:
    using tdChildren = std::vector<std::unique_ptr<Sound_CTableNode>>;

    // The children of one name, or null; resolves "a/b" down to the list of b under the first a.
    const tdChildren* m_fn_poFindList(const std::string& _strName) const;

    std::string m_strText;
    // Keyed by the lower-case name.
    std::map<std::string, std::string> m_oAttributes;
    std::map<std::string, tdChildren> m_oChildren;
};
