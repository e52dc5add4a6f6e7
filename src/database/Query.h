// DBS_CQuery: selects rows of a database into a database subset by testing a tree of
// conditions on every row of one base table. It holds the joins whose reached rows are
// selected (bound once to the source database and once to the result subset), the root
// operator and a fixed pool of conditions, so adding conditions never allocates.
#pragma once

#include "database/Condition.h"

#include <memory>
#include <vector>

class DBS_CDatabase;
class DBS_CDatabaseSubset;
class DBS_CTable;
class Mem_CBlock;

class DBS_CQuery
{
public:
    explicit DBS_CQuery(DBS_CDatabaseSubset* _poResultSubset);
    ~DBS_CQuery();
    DBS_CQuery(const DBS_CQuery&) = delete;
    DBS_CQuery& operator=(const DBS_CQuery&) = delete;

    // Adds the join whose reached rows are selected; all joins start at the same base table.
    void SelectTable(const char* _szDesc);
    void Select(const DBS_CAccessor& _roJoin);
    void Select(int _iColumnConst);

    // The root's kind (Or or And); returns the root.
    DBS_CCondition* SetRootOperator(ECONDITIONTYPE _eOperator);
    DBS_CCondition* GetRootCondition() { return &m_oRootCondition; }
    DBS_CCondition* AddOperatorCondition(ECONDITIONTYPE _eOperator);
    DBS_CCondition* Add_iCondition(const char* _szDesc, ECONDITIONTYPE _eType, std::int32_t _iValue);
    DBS_CCondition* Add_fCondition(const char* _szDesc, ECONDITIONTYPE _eType, float _fValue);
    DBS_CCondition* iAddCondition(const DBS_CAccessor& _roJoin, ECONDITIONTYPE _eType, std::int32_t _iValue);
    DBS_CCondition* fAddCondition(const DBS_CAccessor& _roJoin, ECONDITIONTYPE _eType, float _fValue);
    // A comparison on a join of the constants, built on the result subset.
    DBS_CCondition* iAddCondition(ECONDITIONTYPE _eType, std::int32_t _iValue, int _iC1, int _iC2 = 0, int _iC3 = 0,
                                  int _iC4 = 0, int _iC5 = 0, int _iC6 = 0, int _iC7 = 0, int _iC8 = 0);
    void SelectWhereIntEqual(const char* _szDesc, std::int32_t _iValue);
    void SelectWhereIntDifferent(const char* _szDesc, std::int32_t _iValue);
    void SelectWhereIntLessThan(const char* _szDesc, std::int32_t _iValue);
    void SelectWhereIntGreaterThan(const char* _szDesc, std::int32_t _iValue);
    void SelectWhereFloatEqual(const char* _szDesc, float _fValue);
    void SelectWhereFloatDifferent(const char* _szDesc, float _fValue);
    void SelectWhereFloatLessThan(const char* _szDesc, float _fValue);
    void SelectWhereFloatGreaterThan(const char* _szDesc, float _fValue);
    void SelectWhereStringEqual(const char* _szDesc, const char* _szValue);
    void SelectWhereStringDifferent(const char* _szDesc, const char* _szValue);
    void SelectWhereStringLessThan(const char* _szDesc, const char* _szValue);
    void SelectWhereStringGreaterThan(const char* _szDesc, const char* _szValue);
    // Resets every condition of the pool in use; the root stays as it is.
    void ClearConditions();
    // Adds the rows of the base table for which the root holds, and the rows their joins
    // reach, to the result subset's selection. Without the keep flag the conditions are
    // consumed: the pool is emptied and the root is an empty And again.
    void Execute(bool _bKeepConditions = false);

    // The pool: conditions are handed out in order.
    DBS_CCondition* NewCondition();
    DBS_CCondition* NewOperator(ECONDITIONTYPE _eOperator);
    DBS_CCondition* NewConditionFromText(const char* _szDesc, ECONDITIONTYPE _eType, std::int32_t _eDataType,
                                         std::int32_t _iValue, float _fValue, const char* _szValue);
    DBS_CCondition* NewConditionFromAccessor(const DBS_CAccessor& _roJoin, ECONDITIONTYPE _eType,
                                             std::int32_t _eDataType, std::int32_t _iValue, float _fValue,
                                             const char* _szValue);

    DBS_CDatabaseSubset* GetResultSubset() const { return m_poResultSubset; }
    DBS_CDatabase* GetSourceDatabase() const { return m_poSourceDatabase; }
    int GetNumJoinTables() const { return static_cast<int>(m_aoJoins.size()); }
    int GetNumConditions() const { return m_iNumCondition; }
    // 0 for the root, 1 + the pool position for a condition of the pool, -1 for another one.
    int GetConditionNumber(const DBS_CCondition* _poCondition) const;
    // The condition of a number GetConditionNumber gives; null for another number.
    DBS_CCondition* GetConditionFromNumber(int _iNumber);
    // Whether the query reads or selects into that database.
    bool UsesDatabase(const DBS_CDatabase* _poDatabase) const;
    // The result subset or the source database is being destroyed: the query forgets both and
    // does nothing from now on.
    void Detach();

    // An identifier the manager gives the query, by which scripts' condition handles name it.
    int GetSerial() const { return m_iSerial; }
    void SetSerial(int _iSerial) { m_iSerial = _iSerial; }

private:
    struct SJoin
    {
        DBS_CTable* m_poResultTable = nullptr;
        std::unique_ptr<DBS_CAccessor> m_poResultJoin;
        std::unique_ptr<DBS_CAccessor> m_poSourceJoin;
    };

    void m_fn_vAddJoin(std::unique_ptr<DBS_CAccessor> _poResultJoin, std::unique_ptr<DBS_CAccessor> _poSourceJoin);
    // Reports a condition whose join does not start at the base table.
    void m_fn_vCheckBaseTable(DBS_CCondition* _poCondition);
    // The result table of a join: the table subset where its reached rows are selected.
    void m_fn_vSelectReached(SJoin& _roJoin, int _iRow);

    DBS_CDatabase* m_poSourceDatabase;
    Mem_CBlock* m_poMemoryBlock;
    DBS_CDatabaseSubset* m_poResultSubset;
    std::vector<SJoin> m_aoJoins;
    DBS_CCondition m_oRootCondition;
    int m_iNumCondition = 0;
    std::vector<std::unique_ptr<DBS_CCondition>> m_aoPool;
    bool m_bCanAddTable = true;
    int m_iSerial = 0;
};
