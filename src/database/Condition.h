// DBS_CCondition: one node of a query's condition tree: a comparison of the value a join
// reaches with a constant, or an And/Or operator over child nodes. Nodes live in their
// query's fixed pool; a node points at its children and owns none of them.
#pragma once

#include "database/Accessor.h"

#include <cstdint>
#include <memory>

class DBS_CDatabase;
class DBS_CQuery;

enum ECONDITIONTYPE : std::int32_t
{
    ECONDITIONTYPE_None = 0, // a node without kind: evaluating it is reported
    ECONDITIONTYPE_Equal = 1,
    ECONDITIONTYPE_Different = 2,
    ECONDITIONTYPE_LessThan = 3,
    ECONDITIONTYPE_GreaterThan = 4,
    ECONDITIONTYPE_LessOrEqual = 5,
    ECONDITIONTYPE_GreaterOrEqual = 6,
    ECONDITIONTYPE_BitAnd = 7, // the integer value and the constant share a set bit
    ECONDITIONTYPE_Or = 8,     // true at the first true child, or without child
    ECONDITIONTYPE_And = 9,    // false at the first false child; true without child
};

// The value kind of a comparison that compares the count of the reached row (the other kinds
// are EDATATYPE codes).
constexpr std::int32_t EDATATYPE_Count = 12;

// Capacity of a query's pool of conditions and of a node's children.
constexpr int DBS_MAX_CONDITION = 128;

class DBS_CCondition
{
public:
    DBS_CCondition(DBS_CQuery* _poQuery, DBS_CDatabase* _poDatabase);
    ~DBS_CCondition();
    DBS_CCondition(const DBS_CCondition&) = delete;
    DBS_CCondition& operator=(const DBS_CCondition&) = delete;

    // No kind, value kind 666, constants 0, no string; every child reset, then forgotten.
    void Reset();
    void SetConditionType(ECONDITIONTYPE _eType) { m_eConditionType = _eType; }
    ECONDITIONTYPE GetConditionType() const { return m_eConditionType; }
    bool IsOperator() const { return m_eConditionType == ECONDITIONTYPE_Or || m_eConditionType == ECONDITIONTYPE_And; }
    void SetDatabase(DBS_CDatabase* _poDatabase);
    DBS_CAccessor* m_fn_poGetJoin() { return &m_oJoin; }
    std::int32_t GetDataType() const { return m_eDataType; }
    DBS_CQuery* GetQuery() const { return m_poQuery; }
    int GetNumConditions() const { return m_iNumConditions; }
    DBS_CCondition* GetCondition(int _iIndex) const;

    // The constants; a kind that does not fit is reported and the value stored all the same.
    void iSet(std::int32_t _iValue);
    void fSet(float _fValue);
    void szSet(const char* _szValue);
    // Compares element _iListIndex of a list cell: an integer comparison becomes one on a list
    // of integers, a float comparison one on a list of floats.
    void SetListIndex(int _iListIndex);

    // Appends a child; null (reported) when it is null or the node is full.
    DBS_CCondition* AddCondition(DBS_CCondition* _poCondition);
    // A new node from the query's pool, appended as child; null when none could be made.
    // Made by the query, from its pool (ConditionQuery.cpp).
    DBS_CCondition* AddOperatorCondition(ECONDITIONTYPE _eOperator);
    DBS_CCondition* Add_iCondition(const char* _szDesc, ECONDITIONTYPE _eType, std::int32_t _iValue);
    DBS_CCondition* Add_fCondition(const char* _szDesc, ECONDITIONTYPE _eType, float _fValue);
    DBS_CCondition* Add_szCondition(const char* _szDesc, ECONDITIONTYPE _eType, const char* _szValue);
    DBS_CCondition* Add_CountCondition(const char* _szDesc, ECONDITIONTYPE _eType, std::int32_t _iValue);
    DBS_CCondition* iAddCondition(const DBS_CAccessor& _roJoin, ECONDITIONTYPE _eType, std::int32_t _iValue);
    DBS_CCondition* fAddCondition(const DBS_CAccessor& _roJoin, ECONDITIONTYPE _eType, float _fValue);
    DBS_CCondition* szAddCondition(const DBS_CAccessor& _roJoin, ECONDITIONTYPE _eType, const char* _szValue);
    DBS_CCondition* CountAddCondition(const DBS_CAccessor& _roJoin, ECONDITIONTYPE _eType, std::int32_t _iValue);

    // Whether the node holds for a row index of the base table.
    bool Evaluate(int _iRowIndex);
    // Stores the comparison and checks the join's type against the value kind.
    void Setup(ECONDITIONTYPE _eType, std::int32_t _eDataType, std::int32_t _iValue, float _fValue, const char* _szValue);

private:
    bool m_fn_bCompare(int _iRowIndex);

    DBS_CDatabase* m_poDatabase;
    DBS_CQuery* m_poQuery;
    ECONDITIONTYPE m_eConditionType = ECONDITIONTYPE_None;
    DBS_CAccessor m_oJoin;
    std::int32_t m_eDataType = EDATATYPE_Unknown;
    std::int32_t m_iValue = 0;
    float m_fValue = 0.0f;
    char* m_szValue = nullptr;
    int m_iListIndex = 0;
    int m_iNumConditions = 0;
    // Made on the first child.
    std::unique_ptr<DBS_CCondition*[]> m_dpoConditions;
};
