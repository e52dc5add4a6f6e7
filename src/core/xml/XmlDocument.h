// XML access: documents parsed and printed by tinyxml2, loaded and saved through the program's
// file layer (C_File, which finds game data paths without regard to case). Numbers in
// attributes are read and written without the process locale: "0.1" is 0.1 everywhere.
// Elements are handles: a null handle stands for an element that is not there, and every
// operation on it gives the empty answer.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

enum TiXmlError
{
    TIXML_NO_ERROR = 0,
    TIXML_ERROR_OPENING_FILE,   // "Failed to open file"
    TIXML_ERROR_DOCUMENT_EMPTY, // "Error document empty."
    TIXML_ERROR_PARSING,        // the parser's own description
};

// Results of the attribute queries.
enum TiXmlQuery
{
    TIXML_SUCCESS = 0,
    TIXML_NO_ATTRIBUTE,
    TIXML_WRONG_TYPE,
};

class TiXmlElement
{
public:
    TiXmlElement() = default;
    explicit operator bool() const { return m_poElement != nullptr; }

    // The tag; "" for a null handle.
    const char* Value() const;
    // The line of its file the element starts on (from 1); 0 for a null handle or an element
    // made in memory.
    int LineNum() const;
    // The first child element (of that tag, or any), and the next sibling element.
    TiXmlElement FirstChildElement(const char* _szTag = nullptr) const;
    TiXmlElement NextSiblingElement(const char* _szTag = nullptr) const;

    // The number of child nodes of every kind: elements, texts, comments.
    int ChildNodeCount() const;
    // Every attribute as (name, value), in document order.
    std::vector<std::pair<std::string, std::string>> Attributes() const;

    // The attribute's text, null when absent.
    const char* Attribute(const char* _szName) const;
    // The same, setting *_piValue / *_pdValue from the text as atoi / atof do (in the "C"
    // locale), or to 0 when the attribute is absent.
    const char* Attribute(const char* _szName, int* _piValue) const;
    const char* Attribute(const char* _szName, double* _pdValue) const;
    // The target changes only on TIXML_SUCCESS: an absent attribute or a text that does not
    // begin with a number leaves it as it was.
    int QueryIntAttribute(const char* _szName, int* _piValue) const;
    int QueryDoubleAttribute(const char* _szName, double* _pdValue) const;
    int QueryFloatAttribute(const char* _szName, float* _pfValue) const;

    void SetAttribute(const char* _szName, const char* _szValue);
    void SetAttribute(const char* _szName, int _iValue);
    // Written in the shortest form that reads back to the same double.
    void SetDoubleAttribute(const char* _szName, double _dValue);
    void RemoveAttribute(const char* _szName);

    // The element's text, null when it has none.
    const char* GetText() const;
    void SetText(const char* _szText);

    // Adds a new element of that tag as the last child and returns it.
    TiXmlElement InsertNewChildElement(const char* _szTag);
    // Adds a copy of _roChild (from any document) as the last child and returns the copy.
    TiXmlElement InsertEndChild(const TiXmlElement& _roChild);

private:
    friend class TiXmlDocument;
    explicit TiXmlElement(tinyxml2::XMLElement* _poElement) : m_poElement(_poElement) {}

    tinyxml2::XMLElement* m_poElement = nullptr;
};

class TiXmlDocument
{
public:
    TiXmlDocument();
    // A document on a file: the name is kept as the document's value for LoadFile and SaveFile.
    explicit TiXmlDocument(const char* _szFileName);
    ~TiXmlDocument();

    TiXmlDocument(const TiXmlDocument&) = delete;
    TiXmlDocument& operator=(const TiXmlDocument&) = delete;

    // Loads and parses the file; false when it is missing, empty or malformed, with the error
    // set. The document is cleared first.
    bool LoadFile();
    bool LoadFile(const char* _szFileName);
    // Parses a text held in memory.
    bool Parse(const char* _szText);
    // Writes the document plain; the file is replaced only once it is written whole.
    bool SaveFile() const;
    bool SaveFile(const char* _szFileName) const;

    bool Error() const { return m_eError != TIXML_NO_ERROR; }
    TiXmlError ErrorId() const { return m_eError; }
    const char* ErrorDesc() const { return m_strErrorDesc.c_str(); }
    // The file name.
    const char* Value() const { return m_strValue.c_str(); }

    void Clear();
    TiXmlElement RootElement() const;
    TiXmlElement FirstChildElement(const char* _szTag = nullptr) const;
    TiXmlElement InsertNewChildElement(const char* _szTag);
    TiXmlElement InsertEndChild(const TiXmlElement& _roChild);

    // The document as text, as SaveFile writes it.
    std::string m_fn_strPrint() const;

private:
    void m_fn_vSetError(TiXmlError _eError, const char* _szDesc);
    bool m_fn_bParse(const char* _szText, std::size_t _uiSize);

    std::unique_ptr<tinyxml2::XMLDocument> m_poDocument;
    std::string m_strValue;
    TiXmlError m_eError = TIXML_NO_ERROR;
    std::string m_strErrorDesc;
};
