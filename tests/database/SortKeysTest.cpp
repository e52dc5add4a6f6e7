// Sorts by keys read once per row, held against the predicate sort given a reference
// comparison of the cells pair by pair, as the engine always compared them: twin random tables
// of every column type, sorted by one column after another in every direction, through joins
// with rows that reach nothing, and through subsets, must come out in the very same order.
#include "DatabaseTestSupport.h"

#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseSubset.h"
#include "database/TableSubset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

int fnSign(int _iValue) { return (_iValue > 0) - (_iValue < 0); }

// The reference comparison of two cells of one column: integer kinds and booleans by signed
// value, floats numerically with unordered values equal, texts byte by byte as unsigned
// characters, lists and the rest equal.
int fnReferenceCompare(const DBS_CCell& _roA, const DBS_CCell& _roB)
{
    switch (_roA.m_poColumn->GetDataType())
    {
    case EDATATYPE_Int:
    case EDATATYPE_Bool:
    case EDATATYPE_Int8:
    case EDATATYPE_Int16: return (_roA.iGet() > _roB.iGet()) - (_roA.iGet() < _roB.iGet());
    case EDATATYPE_Float:
    case EDATATYPE_Double:
    {
        const double dA = _roA.dGet();
        const double dB = _roB.dGet();
        return dA < dB ? -1 : (dB < dA ? 1 : 0);
    }
    case EDATATYPE_String:
    {
        const auto* pA = reinterpret_cast<const unsigned char*>(_roA.szGet());
        const auto* pB = reinterpret_cast<const unsigned char*>(_roB.szGet());
        while (*pA != 0 && *pA == *pB)
            ++pA, ++pB;
        return fnSign(*pA - *pB);
    }
    default: return 0;
    }
}

// The value table: one column of every type after the key, filled from small pools so that
// ties are common, with the values that are hard to order (both zeros, infinities, the
// smallest and largest floats, texts that share their first 8 bytes, bytes above 127).
constexpr int g_iNumValueColumns = 10;
constexpr int g_iValueTableId = 2;

const float g_afFloats[] = {0.0f, -0.0f, 1.5f, -1.5f, 2.0f, 1e-30f, -1e-30f, std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest()};
const double g_adDoubles[] = {0.0, -0.0, 1.0 / 3.0, -1.0 / 3.0, 0.3333333432674408, 1e300, -1e300,
                              std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min()};
const char* const g_aszTexts[] = {"",         "a",          "B",         "Ab",        "ab",         "Rider 1",
                                  "Rider 12", "Rider 1234567", "Rider 12345678", "Rider 123456789", "Rider 12345679",
                                  "abcdefgh", "abcdefghi",  "abcdefgg\xff", "abcdefgh\x01", "\xe9t\xe9", "\xff",
                                  "z\x01",    "\x7f"};
const std::int32_t g_aiInts[] = {0, 1, -1, 2, -2, 7, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()};

template <class T, std::size_t N>
const T& fnPick(std::mt19937& _roRandom, const T (&_axPool)[N])
{
    return _axPool[std::uniform_int_distribution<std::size_t>(0, N - 1)(_roRandom)];
}

int fnInt(std::mt19937& _roRandom, int _iMin, int _iMax)
{
    return std::uniform_int_distribution<int>(_iMin, _iMax)(_roRandom);
}

// Fills a row of the value table; a NaN stands in the floats when _bNaN.
void fnFillValues(DBS_CTableData& _roTable, int _iRow, std::mt19937& _roRandom, bool _bNaN)
{
    _roTable.GetColumn(1)->iSet(_iRow, fnPick(_roRandom, g_aiInts));
    const bool bFloatNaN = _bNaN && fnInt(_roRandom, 0, 9) == 0;
    _roTable.GetColumn(2)->fSet(_iRow, bFloatNaN ? std::nanf("") : fnPick(_roRandom, g_afFloats));
    _roTable.GetColumn(3)->szSet(_iRow, fnPick(_roRandom, g_aszTexts));
    _roTable.GetColumn(4)->iSet(_iRow, fnInt(_roRandom, 0, 1));
    _roTable.GetColumn(5)->iSet(_iRow, fnInt(_roRandom, 0, 3) == 0 ? -128 : fnInt(_roRandom, -3, 3));
    _roTable.GetColumn(6)->iSet(_iRow, fnInt(_roRandom, 0, 3) == 0 ? 32767 : fnInt(_roRandom, -300, 300) * 100);
    const bool bDoubleNaN = _bNaN && fnInt(_roRandom, 0, 9) == 0;
    _roTable.GetColumn(7)->dSet(_iRow, bDoubleNaN ? std::nan("") : fnPick(_roRandom, g_adDoubles));
    const int iSize = fnInt(_roRandom, 0, 3);
    _roTable.GetColumn(8)->SetListSize(_iRow, iSize);
    _roTable.GetColumn(9)->SetListSize(_iRow, iSize);
    for (int i = 0; i < iSize; ++i)
    {
        _roTable.GetColumn(8)->fListSet(_iRow, i, static_cast<float>(fnInt(_roRandom, -2, 2)));
        _roTable.GetColumn(9)->iListSet(_iRow, i, fnInt(_roRandom, -2, 2));
    }
}

// The directions a sort gets: ascending and descending by their sign, 0 comparing nothing.
const int g_aiDirections[] = {1, -1, 2, -3, 0};

// What the reference predicate compares: each row's cell, read once before the sort, whether
// it reached a value, and the direction.
struct SReference
{
    std::vector<DBS_CCell> m_oCells;
    std::vector<bool> m_oReached;
    int m_iDirection = 0;
};
SReference g_oReference;

// A column sort: the comparison times the sign of the direction is below 0.
bool fnReferenceColumnBefore(int _iA, int _iB)
{
    return fnReferenceCompare(g_oReference.m_oCells[_iA], g_oReference.m_oCells[_iB]) *
               fnSign(g_oReference.m_iDirection) < 0;
}

// A sort through a join: rows that reach nothing go first by row when the direction is 1,
// else last by descending row; a cell without column does not compare.
bool fnReferenceJoinBefore(int _iA, int _iB)
{
    const int iDirection = g_oReference.m_iDirection;
    const std::vector<bool>& roReached = g_oReference.m_oReached;
    const std::vector<DBS_CCell>& roCells = g_oReference.m_oCells;
    if (!roReached[_iA])
        return roReached[_iB] ? iDirection == 1 : (iDirection == 1 ? _iA < _iB : _iA > _iB);
    if (!roReached[_iB] || roCells[_iA].m_poColumn == nullptr || roCells[_iB].m_poColumn == nullptr)
        return iDirection != 1;
    const int iCompare = fnReferenceCompare(roCells[_iA], roCells[_iB]);
    return (iCompare < 0 && iDirection > 0) || (iCompare > 0 && iDirection < 0);
}

// Two databases built alike from a seed: one sorted by keys, the reference sorted by the
// reference predicates. Each holds a rider table pointing into a value table of every column
// type; the riders' foreign keys are null, dangling or real.
class SortKeysTest : public ::testing::Test
{
protected:
    void m_fn_vBuild(unsigned _uiSeed, int _iNumValues, int _iNumRiders, bool _bNaN)
    {
        m_poDatabase = s_fn_poBuild(_uiSeed, _iNumValues, _iNumRiders, _bNaN);
        m_poReference = s_fn_poBuild(_uiSeed, _iNumValues, _iNumRiders, _bNaN);
    }

    static std::unique_ptr<DBS_CDatabaseData> s_fn_poBuild(unsigned _uiSeed, int _iNumValues, int _iNumRiders,
                                                           bool _bNaN)
    {
        std::mt19937 oRandom(_uiSeed);
        auto poDatabase = std::make_unique<DBS_CDatabaseData>(nullptr);
        fnBuildDatabase(*poDatabase, {{"DYN_rider", 1, {{"IDrider", EDATATYPE_Int}, {"fkIDvalue", EDATATYPE_Int}}},
                                      fnAllTypesTable("DYN_value", g_iValueTableId)});
        DBS_CTableData* poValues = poDatabase->GetTableData(1);
        for (int i = 0; i < _iNumValues; ++i)
            fnFillValues(*poValues, poValues->AddRow(EROW_Index), oRandom, _bNaN);
        DBS_CTableData* poRiders = poDatabase->GetTableData(0);
        for (int i = 0; i < _iNumRiders; ++i)
        {
            const int iDraw = fnInt(oRandom, 0, 9);
            // A null key, a key without row, or a value row.
            const int iKey =
                iDraw == 0 ? 0 : iDraw == 1 ? _iNumValues + 5 : fnInt(oRandom, 1, std::max(_iNumValues, 1));
            poRiders->GetColumn(1)->iSet(poRiders->AddRow(EROW_Index), iKey);
        }
        return poDatabase;
    }

    // The reference column sort of a table of the reference database.
    static void s_fn_vReferenceColumnSort(DBS_CTable& _roTable, int _iColumn, int _iDirection)
    {
        g_oReference.m_oCells.assign(_roTable.GetTableData()->GetNumRows(), DBS_CCell());
        for (std::size_t i = 0; i < g_oReference.m_oCells.size(); ++i)
            _roTable.GetCellFromGlobalIndex(_iColumn, static_cast<int>(i), g_oReference.m_oCells[i]);
        g_oReference.m_iDirection = _iDirection;
        _roTable.Sort(fnReferenceColumnBefore, _iDirection);
    }

    // The reference sort through a join of the reference database.
    static void s_fn_vReferenceJoinSort(DBS_CAccessor& _roJoin, int _iDirection)
    {
        DBS_CTable& roTable = *_roJoin.GetFirstTable();
        const std::size_t uiNumRows = roTable.GetTableData()->GetNumRows();
        g_oReference.m_oCells.assign(uiNumRows, DBS_CCell());
        g_oReference.m_oReached.assign(uiNumRows, false);
        for (std::size_t i = 0; i < uiNumRows; ++i)
        {
            const DBS_CCell* poCell = _roJoin.GetCell(static_cast<int>(i), EROW_GlobalIndex, g_oReference.m_oCells[i]);
            g_oReference.m_oReached[i] = poCell != nullptr && poCell->m_iRowIndex >= 0;
        }
        g_oReference.m_iDirection = _iDirection;
        roTable.Sort(fnReferenceJoinBefore, _iDirection);
    }

    // A table's rows in its sorted order, as its own row indices.
    static std::vector<int> s_fn_oSortedOrder(const DBS_CTable& _roTable)
    {
        std::vector<int> oOrder;
        for (int s = 0; s < _roTable.GetNumRows(); ++s)
            oOrder.push_back(_roTable.GetIndexFromSorted(s));
        return oOrder;
    }

    // Every table-data row in the order of the table's sort (a subset sorts them all too).
    static std::vector<int> s_fn_oSortedRows(DBS_CTable& _roTable)
    {
        std::vector<int> oOrder;
        for (int s = 0; s < _roTable.GetTableData()->GetNumRows(); ++s)
            oOrder.push_back(_roTable.DBS_CTable::GetIndexFromSorted(s));
        return oOrder;
    }

    // The same table sorted alike in both databases: the same order of every row and of the
    // table's own rows, whose sorted positions are its inverse.
    static void s_fn_vExpectSameOrder(DBS_CTable& _roTable, DBS_CTable& _roReference)
    {
        ASSERT_EQ(s_fn_oSortedRows(_roTable), s_fn_oSortedRows(_roReference));
        const std::vector<int> oOrder = s_fn_oSortedOrder(_roTable);
        ASSERT_EQ(oOrder, s_fn_oSortedOrder(_roReference));
        ASSERT_EQ(_roTable.GetSortDirection(), _roReference.GetSortDirection());
        for (std::size_t s = 0; s < oOrder.size(); ++s)
            ASSERT_EQ(_roTable.GetSortedFromIndex(oOrder[s]), static_cast<int>(s));
    }

    std::unique_ptr<DBS_CDatabaseData> m_poDatabase;
    std::unique_ptr<DBS_CDatabaseData> m_poReference;
    std::mt19937 m_oRandom;
};

TEST_F(SortKeysTest, ColumnSortsGiveTheOrderOfTheComparisonSort)
{
    for (unsigned uiSeed = 1; uiSeed <= 40; ++uiSeed)
    {
        const int iNumRows = uiSeed % 8 == 0 ? static_cast<int>(uiSeed % 3) : fnInt(m_oRandom, 2, 300);
        m_fn_vBuild(uiSeed, iNumRows, 0, uiSeed % 5 == 0);
        // Each sort refines the previous one: several in a row sort by several columns.
        for (int iSort = 0; iSort < 8; ++iSort)
        {
            const int iColumn = fnInt(m_oRandom, 1, g_iNumValueColumns - 1);
            const int iDirection = fnPick(m_oRandom, g_aiDirections);
            m_poDatabase->GetTableData(1)->SortByColumn(iColumn, iDirection);
            s_fn_vReferenceColumnSort(*m_poReference->GetTableData(1), iColumn, iDirection);
            SCOPED_TRACE(::testing::Message() << "seed " << uiSeed << " sort " << iSort << " column " << iColumn
                                              << " direction " << iDirection);
            s_fn_vExpectSameOrder(*m_poDatabase->GetTableData(1), *m_poReference->GetTableData(1));
            if (HasFatalFailure())
                return;
        }
    }
}

TEST_F(SortKeysTest, JoinSortsGiveTheOrderOfTheComparisonSort)
{
    for (unsigned uiSeed = 1; uiSeed <= 40; ++uiSeed)
    {
        const int iNumRiders = uiSeed % 8 == 0 ? static_cast<int>(uiSeed % 3) : fnInt(m_oRandom, 2, 200);
        m_fn_vBuild(uiSeed, fnInt(m_oRandom, 1, 60), iNumRiders, uiSeed % 5 == 0);
        for (int iSort = 0; iSort < 8; ++iSort)
        {
            // Through the foreign key to any value column, or to the whole value table.
            const int iColumn = fnInt(m_oRandom, 1, g_iNumValueColumns);
            const int iColumnId = iColumn == g_iNumValueColumns ? DBS_WHOLE_TABLE_COLUMN : iColumn;
            const int iDirection = fnPick(m_oRandom, g_aiDirections);
            DBS_CAccessor oJoin(m_poDatabase.get(), 1 * 256 + 1, g_iValueTableId * 256 + iColumnId);
            DBS_CAccessor oReferenceJoin(m_poReference.get(), 1 * 256 + 1, g_iValueTableId * 256 + iColumnId);
            oJoin.Sort(iDirection);
            s_fn_vReferenceJoinSort(oReferenceJoin, iDirection);
            SCOPED_TRACE(::testing::Message() << "seed " << uiSeed << " sort " << iSort << " column " << iColumn
                                              << " direction " << iDirection);
            s_fn_vExpectSameOrder(*m_poDatabase->GetTableData(0), *m_poReference->GetTableData(0));
            if (HasFatalFailure())
                return;
        }
    }
}

TEST_F(SortKeysTest, SubsetSortsOrderEveryRowAndTheSelectionFollows)
{
    for (unsigned uiSeed = 1; uiSeed <= 20; ++uiSeed)
    {
        m_fn_vBuild(uiSeed, fnInt(m_oRandom, 1, 150), 0, false);
        DBS_CDatabaseSubset oSubset(nullptr, m_poDatabase.get(), g_iValueTableId * 256 + 255);
        DBS_CDatabaseSubset oReferenceSubset(nullptr, m_poReference.get(), g_iValueTableId * 256 + 255);
        for (int i = 0; i < m_poDatabase->GetTableData(1)->GetNumRows(); ++i)
            if (fnInt(m_oRandom, 0, 2) != 0)
            {
                oSubset.GetTableSubset(0)->SelectRow(i);
                oReferenceSubset.GetTableSubset(0)->SelectRow(i);
            }
        for (int iSort = 0; iSort < 6; ++iSort)
        {
            const int iColumn = fnInt(m_oRandom, 1, g_iNumValueColumns - 1);
            const int iDirection = fnPick(m_oRandom, g_aiDirections);
            // By the subset's own column or through a join on the subset: both sort every
            // table-data row.
            if (iSort % 2 == 0)
            {
                const int iLocalColumn = oSubset.GetTableSubset(0)->GetColumnIndexFromId(iColumn);
                oSubset.GetTableSubset(0)->SortByColumn(iLocalColumn, iDirection);
                s_fn_vReferenceColumnSort(*oReferenceSubset.GetTableSubset(0), iLocalColumn, iDirection);
            }
            else
            {
                oSubset.Join(g_iValueTableId * 256 + iColumn)->Sort(iDirection);
                s_fn_vReferenceJoinSort(*oReferenceSubset.Join(g_iValueTableId * 256 + iColumn), iDirection);
            }
            SCOPED_TRACE(::testing::Message() << "seed " << uiSeed << " sort " << iSort);
            s_fn_vExpectSameOrder(*oSubset.GetTableSubset(0), *oReferenceSubset.GetTableSubset(0));
            if (HasFatalFailure())
                return;
        }
    }
}

TEST_F(SortKeysTest, TheShuffleDrawsTheSameSwapsFromTheRunSeed)
{
    m_fn_vBuild(7, 100, 0, false);
    DBS_CTableData* poValues = m_poDatabase->GetTableData(1);
    poValues->SortByColumn(3, 1);
    std::vector<int> oExpected = s_fn_oSortedOrder(*poValues);
    CRandom_fnSetRunSeed(1234);
    poValues->SortByColumn(1, DBS_CTable::SORT_RANDOM);
    CRandomUnique oRandom;
    oRandom.m_fn_vSetSeedWide(1234);
    for (int i = 0; i < 100; ++i)
        std::swap(oExpected[i], oExpected[oRandom.m_fn_iGetIntRange(0, 99)]);
    CRandom_fnClearRunSeed();
    EXPECT_EQ(s_fn_oSortedOrder(*poValues), oExpected);
    EXPECT_EQ(poValues->GetSortDirection(), DBS_CTable::SORT_RANDOM);
}

} // namespace
