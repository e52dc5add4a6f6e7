// The wish tables of the absolute leaders: for each leader type that has wishes (15, 16, 17,
// 21, 22, 23), month by month from January to October, the rows of DYN_participation_leaders
// a leader gets, fixed or drawn, by his specialisation and country. The tables are data; one
// interpreter runs them.
#pragma once

#include <functional>

constexpr int GM2_WISH_MAX_RACES = 4;
constexpr int GM2_WISH_MAX_ROWS = 2;
constexpr int GM2_WISH_MAX_RANGES = 6;
constexpr int GM2_WISH_MAX_KEYS = 6;
constexpr int GM2_WISH_LAST_MONTH = 10;

// One wish: an operator (2 rest, 3 exactly these races, 4 these among others, 5 not these)
// and up to four races, left-aligned (0 ends the list). Operator 0: no row.
struct GM2_SWish
{
    int m_iOperator;
    int m_aiRaces[GM2_WISH_MAX_RACES];
};

// The rows a draw up to m_iTo (from the previous range's end + 1) writes, in order.
struct GM2_SWishRange
{
    int m_iTo;
    GM2_SWish m_aoWishes[GM2_WISH_MAX_ROWS];
};

// A line of a month: the specialisations and countries it applies to (0-terminated lists;
// an empty list holds every value); whether it draws (else its one range holds the fixed
// rows); and, for a month that follows January's draw, the largest January draw it needs.
struct GM2_SWishLine
{
    int m_iMonth;
    int m_aiSpecialisations[GM2_WISH_MAX_KEYS];
    int m_aiCountries[GM2_WISH_MAX_KEYS];
    int m_iJanuaryDrawAtMost; // GM2_WISH_UNCONDITIONAL when the line needs nothing
    bool m_bDraw;
    GM2_SWishRange m_aoRanges[GM2_WISH_MAX_RANGES];
};
constexpr int GM2_WISH_UNCONDITIONAL = -1;

struct GM2_SWishTable
{
    int m_iTypeLeader;
    const GM2_SWishLine* m_aoLines;
    int m_iNumLines;
};

// The table of a leader type; null when the type has no wishes.
const GM2_SWishTable* GM2_fnGetLeaderWishTable(int _iTypeLeader);

// Runs a table for a leader: for each month, the first line that holds his specialisation and
// country decides; a line that draws asks _fnDraw (month) for a value in 0..100; each wish of
// the range holding it goes to _fnWrite (month, wish) in order. A month whose lines choose by
// specialisation but know none of his is reported ("mauvaise specialisation") and skipped.
void GM2_fnRunLeaderWishTable(const GM2_SWishTable& _roTable, int _iSpecialisation, int _iCountry,
                              const std::function<int(int _iMonth)>& _fnDraw,
                              const std::function<void(int _iMonth, const GM2_SWish& _roWish)>& _fnWrite);
