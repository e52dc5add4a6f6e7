// XmlFunctionLib: a library of named formulas read from an XML file, with its named child
// libraries. The quick simulation loads one per formula family and relief, looks its
// functions up once, then writes the variables and the rider and evaluates as often as it
// needs; each library can trace every evaluation to its own log file.
#pragma once

#include "core/xml/XmlDocument.h"
#include "race/quicksim/XmlFunction.h"
#include "race/quicksim/XmlFunctionContext.h"

#include <map>
#include <memory>
#include <string>

class XmlFunctionLib : public XmlFunctionContext
{
public:
    explicit XmlFunctionLib(int _iLogLevel);
    ~XmlFunctionLib() override;

    // Reads a library element. A "name" names the library and opens its trace file
    // "GamePlay\Simu\Simu_<prefix><name>.log"; children are child libraries and functions.
    virtual void m_fn_vLoad(const TiXmlElement& _roElement, const char* _szPrefix);
    // Loads a file's root element; false (reported) when the file cannot be read as XML.
    virtual bool m_fn_bLoadFile(const char* _szPath);
    // The function of that name in this library only, or null (reported).
    virtual XmlFunction* m_fn_poGetFunction(const char* _szName);
    // The child library of that name, or null (reported).
    virtual XmlFunctionLib* m_fn_poGetChildLib(const char* _szName);

    int m_fn_iGetNumFunctions() const { return static_cast<int>(m_mapFunctions.size()); }

private:
    std::map<std::string, std::unique_ptr<XmlFunctionLib>> m_mapChildLibs;
    std::map<std::string, std::unique_ptr<XmlFunction>> m_mapFunctions;
};
