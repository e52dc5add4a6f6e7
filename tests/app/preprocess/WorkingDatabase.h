// Small working databases for the builder's tests, written as vzdb text folders and loaded, and
// the report modes a test runs under.
#pragma once

#include "DatabaseText.h"
#include "core/basic/Assert.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/Table.h"
#include "gamedata/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A working database written as vzdb text: each table a name and its file's text (types line,
// names line, rows), its id the schema's.
class CWorkingText
{
public:
    CWorkingText& m_fn_roTable(const char* _szName, const std::string& _strText)
    {
        const GD_STableInfo* poTable = GD_Registry::FindTable(_szName);
        EXPECT_NE(poTable, nullptr) << _szName;
        if (poTable != nullptr)
            m_strList += std::to_string(poTable->m_iId) + "\t" + _szName + "\n";
        m_astrTables.emplace_back(_szName, _strText);
        return *this;
    }

    // A table of the named columns with the schema's ids and types; each row its cells
    // separated by tabs.
    CWorkingText& m_fn_roTable(const char* _szName, std::initializer_list<const char*> _aszColumns,
                               const std::vector<std::string>& _astrRows)
    {
        const GD_STableInfo* poTable = GD_Registry::FindTable(_szName);
        EXPECT_NE(poTable, nullptr) << _szName;
        std::string strTypes;
        std::string strNames;
        for (const char* szColumn : _aszColumns)
        {
            const GD_SColumnInfo* poColumn = poTable != nullptr ? GD_Registry::FindColumn(*poTable, szColumn) : nullptr;
            EXPECT_NE(poColumn, nullptr) << _szName << "." << szColumn;
            if (poColumn == nullptr)
                continue;
            strTypes += (strTypes.empty() ? "" : "\t") + std::to_string(poColumn->m_iId) + ":" + Vzdb_fnTypeName(poColumn->m_eType);
            strNames += (strNames.empty() ? "_" : "\t_") + std::string(szColumn);
        }
        std::string strText = strTypes + "\n" + strNames + "\n";
        for (const std::string& rstrRow : _astrRows)
            strText += rstrRow + "\n";
        return m_fn_roTable(_szName, strText);
    }

    std::unique_ptr<DBS_CDatabaseData> m_fn_poLoad() const
    {
        namespace fs = std::filesystem;
        fs::remove_all("working");
        fs::create_directories("working");
        std::ofstream("working/_database.txt") << m_strList;
        for (const auto& [rstrName, rstrText] : m_astrTables)
            std::ofstream("working/" + rstrName + ".txt") << rstrText;
        auto poDatabase = std::make_unique<DBS_CDatabaseData>(nullptr);
        std::string strError;
        EXPECT_TRUE(Vzdb_fnReadFolder("working", *poDatabase, &strError)) << strError;
        return poDatabase;
    }

private:
    std::string m_strList;
    std::vector<std::pair<std::string, std::string>> m_astrTables;
};

// The reports of a test reach the log; the modes are restored after it.
class CReportsToLog
{
public:
    explicit CReportsToLog(bool _bWarnings)
        : m_iAssertMode(Assert_aiMode[Assert_eType_Assert]), m_iWarningMode(Assert_aiMode[Assert_eType_Warning])
    {
        Basic_fnSetAssertMode(Assert_eMode_Log);
        Basic_fnSetWarningMode(_bWarnings ? Assert_eMode_Log : Assert_eMode_Off);
        Assert_fnResetSites();
    }
    ~CReportsToLog()
    {
        Basic_fnSetAssertMode(m_iAssertMode);
        Basic_fnSetWarningMode(m_iWarningMode);
    }
    CReportsToLog(const CReportsToLog&) = delete;
    CReportsToLog& operator=(const CReportsToLog&) = delete;

private:
    int m_iAssertMode;
    int m_iWarningMode;
};

inline std::string fnReadFile(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

inline std::string fnText(DBS_CDatabaseData& _roDatabase, int _iColumn, int _iKey)
{
    return DBS_CAccessor(&_roDatabase, _iColumn).szGet(EROW_Key, _iKey);
}

inline int fnInt(DBS_CDatabaseData& _roDatabase, int _iColumn, int _iKey)
{
    return DBS_CAccessor(&_roDatabase, _iColumn).iGet(EROW_Key, _iKey);
}

inline float fnFloat(DBS_CDatabaseData& _roDatabase, int _iColumn, int _iKey)
{
    return DBS_CAccessor(&_roDatabase, _iColumn).fGet(EROW_Key, _iKey);
}

// The integers of a list cell.
inline std::vector<int> fnIntList(DBS_CDatabaseData& _roDatabase, int _iColumn, int _iKey)
{
    DBS_CAccessor oList(&_roDatabase, _iColumn);
    std::vector<int> aiValues;
    for (int i = 0; i < oList.GetListSize(EROW_Key, _iKey); ++i)
        aiValues.push_back(oList.iListGet(EROW_Key, _iKey, i));
    return aiValues;
}

// The keys of a table in row order.
inline std::vector<int> fnKeysOf(DBS_CDatabase& _roDatabase, int _iTable)
{
    std::vector<int> aiKeys;
    DBS_CTable* poTable = _roDatabase.GetTable(_iTable);
    for (int r = 0; poTable != nullptr && r < poTable->GetNumRows(); ++r)
        aiKeys.push_back(poTable->GetKeyFromIndex(r));
    return aiKeys;
}

// The run's seed for the draws of a test, cleared after it.
class CRunSeed
{
public:
    explicit CRunSeed(std::uint32_t _uiSeed) { CRandom_fnSetRunSeed(_uiSeed); }
    ~CRunSeed() { CRandom_fnClearRunSeed(); }
    CRunSeed(const CRunSeed&) = delete;
    CRunSeed& operator=(const CRunSeed&) = delete;
};
