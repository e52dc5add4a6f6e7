// The XML documents and elements over tinyxml2, with file access through C_File and numbers
// converted in the "C" locale whatever the process's own.
#include "core/xml/XmlDocument.h"

#include "core/basic/Format.h"
#include "core/file/File.h"
#include "core/file/TemporaryFile.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <tinyxml2.h>
#include <unistd.h>
#include <vector>

namespace {

// The "C" locale, for the conversions that would otherwise follow the process's.
locale_t fnCLocale()
{
    // Made on the first call and kept for the rest of the process, so the conversions do not
    // create a locale each time.
    static const locale_t s_oLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return s_oLocale;
}

// atoi and atof in the "C" locale. *_pbNumber tells whether the text begins with a number.
int fnTextToInt(const char* _szText, bool* _pbNumber)
{
    // szEnd stays at the start of the text when no digits are found. "12px" gives 12 and counts as
    // a number; "px" gives 0 and does not.
    char* szEnd = nullptr;
    const long lValue = strtol_l(_szText, &szEnd, 10, fnCLocale());
    *_pbNumber = szEnd != _szText;
    // Saturates instead of wrapping: where long has 64 bits, "3000000000" gives 2147483647.
    return lValue > INT_MAX ? INT_MAX : (lValue < INT_MIN ? INT_MIN : static_cast<int>(lValue));
}

// Under a process locale with a decimal comma, plain atof would stop at the point and read "1.5"
// as 1.
double fnTextToDouble(const char* _szText, bool* _pbNumber)
{
    char* szEnd = nullptr;
    const double dValue = strtod_l(_szText, &szEnd, fnCLocale());
    *_pbNumber = szEnd != _szText;
    return dValue;
}

} // namespace

const char* TiXmlElement::Value() const { return m_poElement != nullptr ? m_poElement->Name() : ""; }

int TiXmlElement::LineNum() const { return m_poElement != nullptr ? m_poElement->GetLineNum() : 0; }

// A missing element gives a null handle, and a null handle gives another, so lookups can be
// chained and tested once at the end. The handle only points into the document's tree and must not
// outlive it. A null tag matches any element.
TiXmlElement TiXmlElement::FirstChildElement(const char* _szTag) const
{
    return TiXmlElement(m_poElement != nullptr ? m_poElement->FirstChildElement(_szTag) : nullptr);
}

TiXmlElement TiXmlElement::NextSiblingElement(const char* _szTag) const
{
    return TiXmlElement(m_poElement != nullptr ? m_poElement->NextSiblingElement(_szTag) : nullptr);
}

// Counts direct children of every kind, text and comments included: an element holding a text and
// one child element gives 2.
int TiXmlElement::ChildNodeCount() const
{
    int iCount = 0;
    if (m_poElement != nullptr)
        for (const tinyxml2::XMLNode* poNode = m_poElement->FirstChild(); poNode != nullptr; poNode = poNode->NextSibling())
            ++iCount;
    return iCount;
}

// Returns copies in document order, so the list stays usable when the element changes or goes
// away.
std::vector<std::pair<std::string, std::string>> TiXmlElement::Attributes() const
{
    std::vector<std::pair<std::string, std::string>> aoAttributes;
    if (m_poElement != nullptr)
        for (const tinyxml2::XMLAttribute* poAttribute = m_poElement->FirstAttribute(); poAttribute != nullptr;
             poAttribute = poAttribute->Next())
            aoAttributes.emplace_back(poAttribute->Name(), poAttribute->Value());
    return aoAttributes;
}

const char* TiXmlElement::Attribute(const char* _szName) const
{
    // The name is checked here because tinyxml2 compares it without testing for null.
    return m_poElement != nullptr && _szName != nullptr ? m_poElement->Attribute(_szName) : nullptr;
}

// Always writes the number: 0 for a missing attribute and also for a text that is no number. Only
// a null result tells the first case; QueryIntAttribute tells both apart.
const char* TiXmlElement::Attribute(const char* _szName, int* _piValue) const
{
    const char* szText = Attribute(_szName);
    bool bNumber = false;
    if (_piValue != nullptr)
        *_piValue = szText != nullptr ? fnTextToInt(szText, &bNumber) : 0;
    return szText;
}

const char* TiXmlElement::Attribute(const char* _szName, double* _pdValue) const
{
    const char* szText = Attribute(_szName);
    bool bNumber = false;
    if (_pdValue != nullptr)
        *_pdValue = szText != nullptr ? fnTextToDouble(szText, &bNumber) : 0.0;
    return szText;
}

// Unlike Attribute, leaves *_piValue alone unless it succeeds, so a default set by the caller
// survives a missing or non-numeric attribute.
int TiXmlElement::QueryIntAttribute(const char* _szName, int* _piValue) const
{
    const char* szText = Attribute(_szName);
    if (szText == nullptr)
        return TIXML_NO_ATTRIBUTE;
    bool bNumber = false;
    const int iValue = fnTextToInt(szText, &bNumber);
    // Only the beginning has to be a number, so "12px" succeeds with 12.
    if (!bNumber)
        return TIXML_WRONG_TYPE;
    if (_piValue != nullptr)
        *_piValue = iValue;
    return TIXML_SUCCESS;
}

int TiXmlElement::QueryDoubleAttribute(const char* _szName, double* _pdValue) const
{
    const char* szText = Attribute(_szName);
    if (szText == nullptr)
        return TIXML_NO_ATTRIBUTE;
    bool bNumber = false;
    const double dValue = fnTextToDouble(szText, &bNumber);
    if (!bNumber)
        return TIXML_WRONG_TYPE;
    if (_pdValue != nullptr)
        *_pdValue = dValue;
    return TIXML_SUCCESS;
}

// Converts through the double form and narrows the result; on failure the caller's float is
// untouched.
int TiXmlElement::QueryFloatAttribute(const char* _szName, float* _pfValue) const
{
    double dValue = 0.0;
    const int iResult = QueryDoubleAttribute(_szName, &dValue);
    if (iResult == TIXML_SUCCESS && _pfValue != nullptr)
        *_pfValue = static_cast<float>(dValue);
    return iResult;
}

// A null value stores an empty attribute and does not remove it; RemoveAttribute does that.
void TiXmlElement::SetAttribute(const char* _szName, const char* _szValue)
{
    if (m_poElement != nullptr && _szName != nullptr)
        m_poElement->SetAttribute(_szName, _szValue != nullptr ? _szValue : "");
}

void TiXmlElement::SetAttribute(const char* _szName, int _iValue)
{
    // The longest int, -2147483648, has 11 characters, so the conversion cannot fail here. One
    // byte is held back because to_chars writes no terminating zero.
    char acText[16];
    const std::to_chars_result oResult = std::to_chars(acText, acText + sizeof(acText) - 1, _iValue);
    *oResult.ptr = '\0';
    SetAttribute(_szName, acText);
}

void TiXmlElement::SetDoubleAttribute(const char* _szName, double _dValue)
{
    char acText[40];
    // Gives the shortest text that reads back as the same double, with a decimal point in any
    // locale: 0.1 becomes "0.1". Such a text has at most 24 characters.
    const std::to_chars_result oResult = std::to_chars(acText, acText + sizeof(acText) - 1, _dValue);
    *oResult.ptr = '\0';
    SetAttribute(_szName, acText);
}

void TiXmlElement::RemoveAttribute(const char* _szName)
{
    if (m_poElement != nullptr && _szName != nullptr)
        m_poElement->DeleteAttribute(_szName);
}

// Null also when the element has no text ahead of its first child element.
const char* TiXmlElement::GetText() const { return m_poElement != nullptr ? m_poElement->GetText() : nullptr; }

// Replaces the first child when that is a text, else puts a new text before the other children,
// which stay.
void TiXmlElement::SetText(const char* _szText)
{
    if (m_poElement != nullptr)
        m_poElement->SetText(_szText != nullptr ? _szText : "");
}

TiXmlElement TiXmlElement::InsertNewChildElement(const char* _szTag)
{
    if (m_poElement == nullptr || _szTag == nullptr)
        return TiXmlElement();
    return TiXmlElement(m_poElement->InsertNewChildElement(_szTag));
}

// Inserts a deep copy, because a tinyxml2 node belongs to one document and _roChild may come from
// another. The original stays where it is, and later changes must go through the returned handle
// to reach the copy.
TiXmlElement TiXmlElement::InsertEndChild(const TiXmlElement& _roChild)
{
    if (m_poElement == nullptr || _roChild.m_poElement == nullptr)
        return TiXmlElement();
    tinyxml2::XMLNode* poCopy = _roChild.m_poElement->DeepClone(m_poElement->GetDocument());
    m_poElement->InsertEndChild(poCopy);
    return TiXmlElement(poCopy->ToElement());
}

// Entities are decoded while parsing. Collapsing trims each text and turns runs of whitespace into
// one space, so spacing inside texts does not survive a load and save.
TiXmlDocument::TiXmlDocument()
    : m_poDocument(std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::COLLAPSE_WHITESPACE))
{
}

// Only remembers the name; nothing is read until LoadFile is called.
TiXmlDocument::TiXmlDocument(const char* _szFileName) : TiXmlDocument()
{
    m_strValue = _szFileName != nullptr ? _szFileName : "";
}

// Defined where tinyxml2.h is included, because destroying the XMLDocument needs its full type.
TiXmlDocument::~TiXmlDocument() = default;

void TiXmlDocument::m_fn_vSetError(TiXmlError _eError, const char* _szDesc)
{
    m_eError = _eError;
    m_strErrorDesc = _szDesc != nullptr ? _szDesc : "";
}

// Deletes the nodes, so element handles taken before this point must not be used again. The file
// name stays.
void TiXmlDocument::Clear()
{
    m_poDocument->Clear();
    m_fn_vSetError(TIXML_NO_ERROR, "");
}

bool TiXmlDocument::LoadFile() { return LoadFile(m_strValue.c_str()); }

// Clears first, so a file that cannot be opened or is empty leaves an empty document with an
// error, not the old content. The name is kept even then, and a later SaveFile() without a name
// uses it.
bool TiXmlDocument::LoadFile(const char* _szFileName)
{
    Clear();
    m_strValue = _szFileName != nullptr ? _szFileName : "";
    C_File oFile(nullptr);
    if (_szFileName == nullptr || oFile.m_fn_eOpen(_szFileName, C_File_eMode_READ_BINARY) != C_File_eError_OK)
    {
        m_fn_vSetError(TIXML_ERROR_OPENING_FILE, "Failed to open file");
        return false;
    }
    const int iSize = oFile.m_fn_iGetSize();
    std::vector<char> vecText(static_cast<std::size_t>(iSize > 0 ? iSize : 0));
    // A size of zero or less skips the read and ends in the empty-document error below.
    const int iRead = iSize > 0 ? oFile.m_fn_iRead(vecText.data(), 1, iSize) : 0;
    oFile.m_fn_eClose();
    if (iRead <= 0)
    {
        m_fn_vSetError(TIXML_ERROR_DOCUMENT_EMPTY, "Error document empty.");
        return false;
    }
    // The length is passed because vecText has no terminating zero. tinyxml2 parses its own copy,
    // so the vector may go out of scope.
    return m_fn_bParse(vecText.data(), static_cast<std::size_t>(iRead));
}

bool TiXmlDocument::Parse(const char* _szText)
{
    Clear();
    if (_szText == nullptr || _szText[0] == '\0')
    {
        m_fn_vSetError(TIXML_ERROR_DOCUMENT_EMPTY, "Error document empty.");
        return false;
    }
    return m_fn_bParse(_szText, std::strlen(_szText));
}

// Sets an error only on failure; both callers clear the old one beforehand.
bool TiXmlDocument::m_fn_bParse(const char* _szText, std::size_t _uiSize)
{
    if (m_poDocument->Parse(_szText, _uiSize) != tinyxml2::XML_SUCCESS)
    {
        m_fn_vSetError(TIXML_ERROR_PARSING, m_poDocument->ErrorStr());
        return false;
    }
    return true;
}

// Returns a copy because the printer's buffer goes away with the printer.
std::string TiXmlDocument::m_fn_strPrint() const
{
    tinyxml2::XMLPrinter oPrinter;
    m_poDocument->Print(&oPrinter);
    // The printer counts the terminating zero in its size.
    return std::string(oPrinter.CStr(),
                       oPrinter.CStrSize() > 0 ? static_cast<std::size_t>(oPrinter.CStrSize() - 1) : 0);
}

bool TiXmlDocument::SaveFile() const { return SaveFile(m_strValue.c_str()); }

// The result is the only sign of failure: m_eError is not changed. An empty name, as in a document
// that never got one, is refused.
bool TiXmlDocument::SaveFile(const char* _szFileName) const
{
    if (_szFileName == nullptr || _szFileName[0] == '\0')
        return false;
    const std::string strText = m_fn_strPrint();
    // Written beside the file and moved over it, so a failed save leaves the old file whole.
    const std::string strTemp = File_fnTemporaryPath(_szFileName);
    C_File oFile(nullptr);
    if (oFile.m_fn_eOpen(strTemp.c_str(), C_File_eMode_WRITE_TRUNC_TEXT) != C_File_eError_OK)
        return false;
    const int iSize = static_cast<int>(strText.size());
    // With items of one byte the result is a byte count, so a short write shows up as a failure.
    bool bWritten = iSize == 0 || oFile.m_fn_iWrite(strText.data(), 1, iSize) == iSize;
    // The close stands before && so that it runs even after a failed write. Its own error counts
    // too, since buffered bytes may only reach the disk then.
    bWritten = oFile.m_fn_eClose() == C_File_eError_OK && bWritten;
    if (bWritten && oFile.m_fn_bRename(_szFileName, 1))
        return true;
    // Reached after a failed write, close or rename, so no partial temporary file is left behind.
    oFile.m_fn_bDelete();
    return false;
}

// An empty document gives a null handle.
TiXmlElement TiXmlDocument::RootElement() const { return TiXmlElement(m_poDocument->RootElement()); }

TiXmlElement TiXmlDocument::FirstChildElement(const char* _szTag) const
{
    return TiXmlElement(m_poDocument->FirstChildElement(_szTag));
}

TiXmlElement TiXmlDocument::InsertNewChildElement(const char* _szTag)
{
    if (_szTag == nullptr)
        return TiXmlElement();
    tinyxml2::XMLElement* poElement = m_poDocument->NewElement(_szTag);
    // NewElement only creates the node; this call puts it into the tree, after the existing
    // top-level nodes. With a second top-level element, RootElement still returns the first.
    m_poDocument->InsertEndChild(poElement);
    return TiXmlElement(poElement);
}

TiXmlElement TiXmlDocument::InsertEndChild(const TiXmlElement& _roChild)
{
    if (_roChild.m_poElement == nullptr)
        return TiXmlElement();
    // Copied into this document for the same reason as in TiXmlElement::InsertEndChild; the source
    // document can be destroyed afterwards.
    tinyxml2::XMLNode* poCopy = _roChild.m_poElement->DeepClone(m_poDocument.get());
    m_poDocument->InsertEndChild(poCopy);
    return TiXmlElement(poCopy->ToElement());
}
