// DBS_CSortKeys: the values a sort orders rows by, read once from their cells into a flat array
// of keys, and the stable sort of rows by those keys. Keys order exactly as the column's row
// comparison (DBS_CColumn::CompareRows) orders the cells, so a sort by keys gives the order a
// stable comparison sort over the cells gives, without reaching a cell per comparison.
#pragma once

#include "database/Cell.h"

#include <cstdint>
#include <vector>

class DBS_CSortKeys
{
public:
    // The cells of the next sort, one per row, for the caller to set. The buffers keep their
    // size from one sort to the next: once a table has been sorted, sorting a table no larger
    // allocates nothing.
    std::vector<DBS_CCell>& PrepareCells(int _iNumRows);
    // Reads the key of every cell that has a row; a cell without row (-1) reaches nothing and
    // gets no key. False when the cells do not make keys: cells with a row but of different
    // columns or without column, a row beyond its column, or a value that does not order (a
    // float NaN compares equal to everything, which no key can do).
    bool Read();
    // Puts the rows of _roOrder, the previous order, in their new order: the rows with a key
    // stably by it, ascending for a positive direction, descending for a negative one, as they
    // were for 0; the rows without key first by ascending row when the direction is 1, else
    // last by descending row.
    void Sort(std::vector<std::int32_t>& _roOrder, int _iDirection);

private:
    struct SRecord
    {
        std::uint64_t m_ulKey;
        std::int32_t m_iRow;
    };

    // A least-significant-byte-first radix sort of m_oRecords by key: stable, so equal keys
    // keep their order.
    void m_fn_vRadixSort();
    // Texts of 8 bytes or more that tie on their first 8: the rest decides, byte by byte.
    void m_fn_vOrderTextTies(int _iSign);

    std::vector<DBS_CCell> m_oCells;
    // Unsigned order of the values, one per cell; for texts, their first 8 bytes.
    std::vector<std::uint64_t> m_oKeys;
    // The texts, for rows whose first 8 bytes tie (empty for other columns).
    std::vector<const char*> m_oTexts;
    std::vector<SRecord> m_oRecords;
    std::vector<SRecord> m_oBuffer;
    std::vector<std::int32_t> m_oUnreached;
};
