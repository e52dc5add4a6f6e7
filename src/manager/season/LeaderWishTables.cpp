// The six wish tables, laid out as the game designers wrote them: month by month, the lines
// of a month in the order they are tried, each line's draw ranges with the rows they write.
#include "manager/season/LeaderWishTables.h"

#include "core/basic/Assert.h"

#include <iterator>

namespace {

// Holds one wish table per leader type and the routine that walks it. The walk goes month by
// month, takes the first line that fits the given specialisation and country, asks the draw
// callback for a number if the line wants one, and passes the wishes of the matching range to the
// write callback. It touches no database itself. January's draw is the only value carried from one
// month to a later one, so the months must run in ascending order. A new table also needs its
// entry in g_aoTables, or the lookup does not find it.
constexpr int U = GM2_WISH_UNCONDITIONAL;
// A DRAW line picks its range by a drawn number. A FIXED line draws nothing and takes its first
// range, so a further range in it would have no effect.
constexpr bool DRAW = true;
constexpr bool FIXED = false;

// A wish of an operator and its races; Op(2) rests, Op(4) alone is a wish without races.
constexpr GM2_SWish Op(int _iOperator, int _iRace1 = 0, int _iRace2 = 0, int _iRace3 = 0, int _iRace4 = 0)
{
    // Races left out stay 0. The operator alone decides whether a wish is written, so Op(4) is
    // passed on even with four zero races.
    return {_iOperator, {_iRace1, _iRace2, _iRace3, _iRace4}};
}
// The draws up to _iTo write these wishes; none: nothing.
constexpr GM2_SWishRange Upto(int _iTo, GM2_SWish _oFirst = {}, GM2_SWish _oSecond = {})
{
    // The bound is inclusive and each range starts just after the one before: Upto(89, Op(2)),
    // Upto(100) writes a rest for draws up to 89 and nothing for 90 to 100. The bounds of a line
    // must therefore rise from left to right.
    return {_iTo, {_oFirst, _oSecond}};
}

// ---- Type 15: specialisations 2, 3, 4 --------------------------------------------------------
constexpr GM2_SWishLine g_aoType15[] = {
    {1, {}, {}, U, DRAW, {Upto(89, Op(2)), Upto(100)}},
    {2, {}, {}, 89, DRAW, {Upto(74), Upto(100, Op(2))}},
    {3, {}, {}, U, DRAW,
     {Upto(34, Op(4, 139), Op(5, 133)), Upto(59, Op(4, 133), Op(5, 139)), Upto(74, Op(4, 311), Op(5, 133, 139)),
      Upto(84, Op(4, 78), Op(5, 133, 139)), Upto(100, Op(4, 68), Op(5, 133, 139))}},
    {4, {}, {}, U, DRAW,
     {Upto(39, Op(4, 12)), Upto(54, Op(3, 12, 173, 15, 87)), Upto(69, Op(4, 12), Op(5, 325, 173, 15)),
      Upto(79, Op(4, 325), Op(5, 173, 15)), Upto(89, Op(4, 75, 325), Op(5, 12)), Upto(100, Op(3, 12, 325, 87))}},
    {5, {}, {}, U, FIXED, {Upto(100, Op(3, 135))}},
    {6, {2, 4}, {}, U, DRAW, {Upto(74, Op(2)), Upto(94, Op(3, 5)), Upto(100)}},
    {6, {3}, {}, U, FIXED, {Upto(100, Op(2))}},
    {7, {2, 4}, {}, U, DRAW, {Upto(49, Op(2)), Upto(100, Op(5, 25))}},
    {7, {3}, {}, U, FIXED, {Upto(100, Op(3, 25))}},
    {8, {2, 4}, {}, U, DRAW, {Upto(49, Op(4, 49), Op(5, 93)), Upto(69, Op(3, 49, 168)), Upto(100, Op(5, 93))}},
    {8, {3}, {}, U, DRAW, {Upto(39, Op(2)), Upto(100, Op(5, 168, 93))}},
    {9, {2, 3}, {}, U, DRAW, {Upto(29, Op(5, 18)), Upto(79, Op(5, 18, 359)), Upto(100, Op(2))}},
    {9, {4}, {}, U, FIXED, {Upto(100, Op(3, 18))}},
    {10, {2, 4}, {}, U, DRAW, {Upto(79, Op(4, 172)), Upto(100, Op(2))}},
    {10, {3}, {}, U, FIXED, {Upto(100, Op(2))}},
};

// ---- Type 16: specialisations 5, 6, 7; country 1 changes March -------------------------------
constexpr GM2_SWishLine g_aoType16[] = {
    {1, {}, {}, U, DRAW, {Upto(94, Op(2)), Upto(100)}},
    {2, {}, {}, 94, DRAW, {Upto(34, Op(2)), Upto(100)}},
    {3, {}, {1}, U, DRAW,
     {Upto(34, Op(4, 311), Op(5, 133, 139)), Upto(59, Op(4, 78), Op(5, 133, 139)), Upto(79, Op(5, 133)), Upto(100)}},
    {3, {}, {}, U, DRAW, {Upto(79, Op(5, 133)), Upto(100)}},
    {4, {}, {}, U, DRAW,
     {Upto(19), Upto(39, Op(5, 173)), Upto(54, Op(5, 12)), Upto(74, Op(4, 173, 15, 87)), Upto(100, Op(4, 12))}},
    {5, {5}, {}, U, DRAW, {Upto(9, Op(3, 19)), Upto(24, Op(3, 91)), Upto(49, Op(3, 19, 91)), Upto(100, Op(5, 135))}},
    {5, {6}, {}, U, FIXED, {Upto(100, Op(3, 135))}},
    {5, {7}, {}, U, DRAW, {Upto(14, Op(3, 19, 91)), Upto(64, Op(3, 91)), Upto(100, Op(5, 135))}},
    {6, {5, 7}, {}, U, DRAW,
     {Upto(44, Op(3, 74, 84)), Upto(69, Op(3, 5)), Upto(74), Upto(89, Op(4, 74)), Upto(100, Op(4, 5))}},
    {6, {6}, {}, U, DRAW, {Upto(79, Op(2)), Upto(89, Op(3, 5)), Upto(100, Op(3, 74))}},
    {7, {}, {}, U, FIXED, {Upto(100, Op(3, 25))}},
    {8, {5, 6}, {}, U, DRAW, {Upto(39, Op(3, 49)), Upto(79, Op(3, 49, 38)), Upto(100, Op(3, 168, 49))}},
    {8, {7}, {}, U, DRAW, {Upto(49, Op(3, 18, 49)), Upto(100, Op(4, 18))}},
    {9, {5, 6}, {}, U, DRAW, {Upto(29, Op(5, 18)), Upto(79, Op(5, 18, 359)), Upto(100, Op(2))}},
    {9, {7}, {}, U, FIXED, {Upto(100, Op(3, 18))}},
    {10, {5}, {}, U, FIXED, {Upto(100, Op(2))}},
    {10, {6}, {}, U, DRAW, {Upto(74, Op(2)), Upto(100, Op(3, 53, 172))}},
    {10, {7}, {}, U, DRAW, {Upto(89, Op(2)), Upto(100, Op(3, 53, 172))}},
};

// ---- Type 17: specialisations 8, 9, 10 ---------------------------------------------------------
constexpr GM2_SWishLine g_aoType17[] = {
    {1, {}, {}, U, DRAW, {Upto(89, Op(2)), Upto(100)}},
    {2, {}, {}, 89, DRAW, {Upto(74), Upto(100, Op(2))}},
    {3, {}, {}, U, DRAW,
     {Upto(24, Op(4, 78), Op(5, 133)), Upto(49, Op(4, 311), Op(5, 133)), Upto(74, Op(4, 139)), Upto(100)}},
    {4, {}, {}, U, DRAW,
     {Upto(49, Op(4, 12), Op(5, 173, 15)), Upto(74, Op(4, 15, 87)), Upto(100, Op(3, 12, 173, 15, 87))}},
    {5, {8, 10}, {}, U, DRAW, {Upto(79, Op(5, 135)), Upto(100, Op(2))}},
    {5, {9}, {}, U, FIXED, {Upto(100, Op(3, 135))}},
    {6, {8, 10}, {}, U, DRAW, {Upto(59, Op(4, 74)), Upto(100, Op(3, 5))}},
    {6, {9}, {}, U, FIXED, {Upto(100, Op(2))}},
    {7, {8, 9}, {}, U, FIXED, {Upto(100, Op(2))}},
    {7, {10}, {}, U, FIXED, {Upto(100, Op(3, 25))}},
    {9, {}, {}, U, FIXED, {Upto(100, Op(3, 18))}},
    {10, {}, {}, U, DRAW, {Upto(69, Op(2)), Upto(100)}},
};

// ---- Type 21: specialisations 14 to 18 ---------------------------------------------------------
constexpr GM2_SWishLine g_aoType21[] = {
    {1, {}, {}, U, DRAW, {Upto(59, Op(2)), Upto(100)}},
    {2, {}, {}, U, DRAW, {Upto(24, Op(4, 304)), Upto(49, Op(4, 58)), Upto(74, Op(4, 303)), Upto(100)}},
    {3, {}, {}, U, DRAW, {Upto(79, Op(4, 139, 77)), Upto(100, Op(4, 133, 77))}},
    {4, {14, 15, 16}, {}, U, DRAW, {Upto(74, Op(3, 12, 173, 15, 87)), Upto(100, Op(4, 173, 15, 87))}},
    {4, {17, 18}, {}, U, DRAW, {Upto(59, Op(3, 11, 173, 15, 87)), Upto(100, Op(4, 11, 173, 15, 87))}},
    {5, {14, 15, 17}, {}, U, FIXED, {Upto(100, Op(5, 135))}},
    {5, {16, 18}, {}, U, DRAW, {Upto(49, Op(3, 135)), Upto(100, Op(4, 135))}},
    {6, {14, 15, 17}, {}, U, DRAW, {Upto(59), Upto(79, Op(4, 5)), Upto(100, Op(4, 74))}},
    {6, {16, 18}, {}, U, DRAW, {Upto(59, Op(2)), Upto(79, Op(3, 5)), Upto(100)}},
    {7, {15, 17}, {}, U, FIXED, {Upto(100, Op(3, 25))}},
    // These specialisations' July wish is a wish without races: it asks for nothing and
    // costs nothing. It is kept so, as the designers left it.
    {7, {14, 16, 18}, {}, U, FIXED, {Upto(100, Op(4))}},
    {8, {}, {}, U, DRAW,
     {Upto(49, Op(4, 49), Op(5, 93)), Upto(79, Op(4, 49, 26), Op(5, 168)), Upto(100, Op(4, 49, 26))}},
    {9, {}, {}, U, DRAW, {Upto(39), Upto(69, Op(4, 359)), Upto(100, Op(5, 359))}},
    {10, {}, {}, U, DRAW, {Upto(49, Op(4, 53, 92, 172)), Upto(100)}},
};

// ---- Type 22: by country; the specialisation is not used ---------------------------------------
constexpr GM2_SWishLine g_aoType22[] = {
    {1, {}, {20}, U, FIXED, {Upto(100, Op(3, 294))}},
    {1, {}, {1, 2}, U, DRAW, {Upto(69, Op(2)), Upto(100)}},
    {1, {}, {4}, U, DRAW, {Upto(74, Op(3, 295)), Upto(84, Op(2)), Upto(100)}},
    {1, {}, {}, U, DRAW, {Upto(19, Op(3, 294)), Upto(39, Op(3, 295)), Upto(69, Op(2)), Upto(100)}},
    {2, {}, {}, U, DRAW, {Upto(49, Op(4, 304)), Upto(79, Op(4, 58)), Upto(89, Op(4, 30)), Upto(100)}},
    {3, {}, {2}, U, DRAW, {Upto(64, Op(4, 24, 139, 77, 39)), Upto(100, Op(3, 24, 139, 77, 39))}},
    {3, {}, {}, U, DRAW,
     {Upto(39, Op(4, 24, 139, 77, 39)), Upto(64, Op(3, 24, 139, 77, 39)), Upto(84, Op(4, 24, 133, 77, 39)),
      Upto(100, Op(3, 24, 133, 77, 39))}},
    {4, {}, {4}, U, DRAW, {Upto(14, Op(3, 11, 13, 4, 145)), Upto(100, Op(4, 11, 13, 4))}},
    {4, {}, {}, U, FIXED, {Upto(100, Op(4, 11, 13, 4))}},
    {5, {}, {}, U, FIXED, {Upto(100, Op(5, 135))}},
    {6, {}, {2, 17}, U, DRAW, {Upto(59, Op(4, 5)), Upto(89, Op(3, 5)), Upto(100, Op(2))}},
    {6, {}, {3}, U, DRAW, {Upto(59, Op(4, 74)), Upto(89, Op(3, 74)), Upto(100, Op(2))}},
    {6, {}, {}, U, DRAW,
     {Upto(49, Op(2)), Upto(59, Op(4, 74)), Upto(74, Op(3, 74)), Upto(84, Op(4, 5)), Upto(100, Op(3, 5))}},
    {7, {}, {3}, U, FIXED, {Upto(100, Op(3, 25))}},
    {7, {}, {4}, U, DRAW, {Upto(89, Op(3, 25)), Upto(100, Op(3, 343))}},
    {7, {}, {7}, U, DRAW, {Upto(59, Op(3, 25)), Upto(100, Op(3, 342))}},
    {7, {}, {}, U, DRAW, {Upto(69, Op(3, 25)), Upto(100)}},
    {8, {}, {1}, U, DRAW, {Upto(49, Op(4, 49, 93)), Upto(100, Op(3, 168, 49))}},
    {8, {}, {2}, U, DRAW, {Upto(49, Op(4, 29, 49)), Upto(74, Op(3, 168, 93)), Upto(100)}},
    {8, {}, {4}, U, DRAW,
     {Upto(39, Op(4, 93)), Upto(59, Op(4, 93), Op(5, 168)), Upto(79, Op(3, 168, 93)), Upto(100)}},
    {8, {}, {}, U, DRAW, {Upto(74, Op(4, 93)), Upto(100)}},
    {9, {}, {4}, U, DRAW, {Upto(24, Op(4, 159, 160, 100)), Upto(100)}},
    {10, {}, {}, U, DRAW, {Upto(49, Op(2)), Upto(79, Op(4, 92)), Upto(100)}},
};

// ---- Type 23: specialisations 19 to 22, and the country ----------------------------------------
// February, though it goes by country, belongs to the known specialisations like the months
// after it: another specialisation gets January and October only.
constexpr GM2_SWishLine g_aoType23[] = {
    {1, {}, {20}, U, FIXED, {Upto(100, Op(3, 294))}},
    {1, {}, {1, 2}, U, DRAW, {Upto(79, Op(2)), Upto(100)}},
    {1, {}, {4}, U, DRAW, {Upto(74, Op(3, 295)), Upto(84, Op(2)), Upto(100)}},
    {1, {}, {}, U, DRAW, {Upto(19, Op(3, 294)), Upto(39, Op(3, 295)), Upto(69, Op(2)), Upto(100)}},
    {2, {19, 20, 21, 22}, {1}, U, DRAW, {Upto(34, Op(4, 58)), Upto(69, Op(4, 58, 304)), Upto(100, Op(4, 304))}},
    {2, {19, 20, 21, 22}, {2}, U, DRAW,
     {Upto(39, Op(3, 354, 304)), Upto(59, Op(3, 354, 303)), Upto(100, Op(4, 354, 304))}},
    {2, {19, 20, 21, 22}, {3}, U, DRAW,
     {Upto(39, Op(4, 303, 309)), Upto(54, Op(4, 293)), Upto(74, Op(4, 293, 63)), Upto(100)}},
    {2, {19, 20, 21, 22}, {}, U, DRAW,
     {Upto(29, Op(4, 304)), Upto(54, Op(4, 58)), Upto(74, Op(4, 303)), Upto(89, Op(4, 58, 63)),
      Upto(100, Op(4, 303, 30))}},
    {3, {22}, {}, U, DRAW, {Upto(69, Op(4, 24, 139, 77, 39)), Upto(100, Op(4, 24, 133, 77, 39))}},
    {3, {19, 20, 21}, {1}, U, DRAW,
     {Upto(79, Op(3, 139, 77)), Upto(89, Op(3, 311, 139, 77)), Upto(100, Op(3, 133, 77))}},
    {3, {19, 20, 21}, {2}, U, DRAW,
     {Upto(69, Op(3, 139, 77)), Upto(89, Op(3, 163, 139, 77)), Upto(100, Op(3, 139, 77))}},
    {3, {19, 20, 21}, {3}, U, DRAW,
     {Upto(54, Op(3, 133, 77)), Upto(89, Op(3, 133, 77, 42)), Upto(94, Op(3, 139, 77)), Upto(100, Op(3, 139, 77, 42))}},
    {3, {19, 20, 21}, {}, U, DRAW, {Upto(74, Op(3, 139, 77)), Upto(100, Op(3, 133, 77))}},
    {4, {19, 20, 21}, {}, U, DRAW, {Upto(49, Op(4, 11, 13)), Upto(69, Op(4, 13)), Upto(100)}},
    {4, {22}, {}, U, FIXED, {Upto(100, Op(4, 11, 13, 4, 145))}},
    {5, {19, 21}, {7}, U, DRAW, {Upto(49, Op(3, 44, 135)), Upto(100, Op(4, 135))}},
    {5, {19, 21}, {}, U, FIXED, {Upto(100, Op(3, 135))}},
    {5, {20, 22}, {1}, U, DRAW, {Upto(59, Op(3, 91)), Upto(89, Op(2)), Upto(100)}},
    {5, {20, 22}, {3}, U, DRAW, {Upto(49, Op(3, 106)), Upto(69, Op(3, 91)), Upto(89, Op(2)), Upto(100)}},
    {5, {20, 22}, {4}, U, DRAW, {Upto(19, Op(3, 91)), Upto(29, Op(2)), Upto(100)}},
    {5, {20, 22}, {7}, U, DRAW, {Upto(34, Op(3, 44, 91)), Upto(69, Op(3, 44)), Upto(89, Op(2)), Upto(100)}},
    {5, {20, 22}, {}, U, DRAW, {Upto(49, Op(3, 91)), Upto(79, Op(2)), Upto(100)}},
    {6, {19}, {3}, U, DRAW, {Upto(49, Op(3, 74)), Upto(74, Op(3, 5)), Upto(100, Op(3, 381))}},
    {6, {19}, {}, U, DRAW, {Upto(24, Op(3, 74)), Upto(49, Op(3, 5)), Upto(74), Upto(100, Op(2))}},
    {6, {20, 22}, {3}, U, FIXED, {Upto(100, Op(3, 74))}},
    {6, {20, 22}, {17}, U, FIXED, {Upto(100, Op(3, 5))}},
    {6, {20, 22}, {4, 5}, U, DRAW,
     {Upto(24, Op(3, 83)), Upto(49, Op(3, 73, 83)), Upto(79, Op(3, 5)), Upto(100, Op(3, 74, 83))}},
    {6, {20, 22}, {}, U, DRAW, {Upto(49, Op(3, 74)), Upto(100, Op(3, 5))}},
    {6, {21}, {}, U, DRAW, {Upto(69, Op(2)), Upto(100, Op(5, 74, 5))}},
    {7, {19, 20, 22}, {}, U, FIXED, {Upto(100, Op(3, 25, 26))}},
    {7, {21}, {7}, U, DRAW, {Upto(34, Op(3, 342, 26)), Upto(69, Op(3, 26)), Upto(100, Op(4, 26), Op(5, 25))}},
    {7, {21}, {}, U, FIXED, {Upto(100, Op(3, 26))}},
    {8, {19, 20, 21}, {}, U, DRAW, {Upto(24, Op(3, 93)), Upto(49, Op(4, 93)), Upto(100)}},
    {8, {22}, {}, U, DRAW, {Upto(34, Op(3, 93)), Upto(69, Op(4, 93)), Upto(100, Op(3, 93, 168))}},
    {9, {19, 22}, {}, U, DRAW, {Upto(39, Op(3, 359)), Upto(59, Op(3, 159, 160)), Upto(100, Op(5, 18))}},
    {9, {20, 21}, {}, U, FIXED, {Upto(100, Op(3, 18))}},
    {10, {}, {3}, U, DRAW, {Upto(59, Op(3, 92)), Upto(100, Op(4, 92))}},
    {10, {}, {}, U, DRAW, {Upto(39, Op(3, 92)), Upto(69, Op(4, 92)), Upto(89), Upto(100, Op(2))}},
};

// Takes the array by reference so that the compiler supplies the line count, which then cannot
// drift from the table when lines are added or removed. The result refers to the array without
// copying it, so the array has to live as long as the table.
template <std::size_t N>
constexpr GM2_SWishTable fnTable(int _iType, const GM2_SWishLine (&_aoLines)[N])
{
    return {_iType, _aoLines, static_cast<int>(N)};
}

// The type given here is the key of the lookup and must be unique, since the first match is
// returned.
constexpr GM2_SWishTable g_aoTables[] = {
    fnTable(15, g_aoType15), fnTable(16, g_aoType16), fnTable(17, g_aoType17),
    fnTable(21, g_aoType21), fnTable(22, g_aoType22), fnTable(23, g_aoType23),
};

// A 0-terminated list holds the value; an empty one holds every value.
bool fnHolds(const int (&_aiKeys)[GM2_WISH_MAX_KEYS], int _iValue)
{
    if (_aiKeys[0] == 0)
        return true;
    for (const int iKey : _aiKeys)
    {
        // The terminator is tested before the value, so a value of 0 is not found in a list that
        // has keys; only an empty list accepts it. For {2, 4} and the value 3, the search passes 2
        // and 4 and stops at the 0 behind them, if the array has room for one.
        if (iKey == 0)
            return false;
        if (iKey == _iValue)
            return true;
    }
    // Reached when the keys fill the whole array and leave no room for a terminator.
    return false;
}

} // namespace

// Returns null for a type without a table, so the result must be tested before it is passed by
// reference to GM2_fnRunLeaderWishTable. The pointer leads into a constant array and stays valid
// for the whole run.
const GM2_SWishTable* GM2_fnGetLeaderWishTable(int _iTypeLeader)
{
    for (const GM2_SWishTable& roTable : g_aoTables)
        if (roTable.m_iTypeLeader == _iTypeLeader)
            return &roTable;
    return nullptr;
}

// Each month uses one line at most and calls _fnDraw once at most, always before that month's
// writes. One range can give up to two wishes, so _fnWrite may be called twice for a month, or not
// at all.
void GM2_fnRunLeaderWishTable(const GM2_SWishTable& _roTable, int _iSpecialisation, int _iCountry,
                              const std::function<int(int _iMonth)>& _fnDraw,
                              const std::function<void(int _iMonth, const GM2_SWish& _roWish)>& _fnWrite)
{
    // January's draw, which some tables' February follows; none yet.
    int iJanuaryDraw = -1;
    for (int iMonth = 1; iMonth <= GM2_WISH_LAST_MONTH; ++iMonth)
    {
        const GM2_SWishLine* poLine = nullptr;
        bool bBySpecialisation = false;
        // Goes through the whole table for each month, so the lines of a month need not stand
        // together; only their order among themselves counts.
        for (int i = 0; i < _roTable.m_iNumLines; ++i)
        {
            const GM2_SWishLine& roLine = _roTable.m_aoLines[i];
            if (roLine.m_iMonth != iMonth)
                continue;
            bBySpecialisation = bBySpecialisation || roLine.m_aiSpecialisations[0] != 0;
            // The first fitting line wins, so a line for certain countries must stand before the
            // one with an empty country list. In type 16, country 1 gets its own March line; if
            // the two were swapped, the general line would take country 1 as well.
            if (poLine == nullptr && fnHolds(roLine.m_aiSpecialisations, _iSpecialisation) &&
                fnHolds(roLine.m_aiCountries, _iCountry))
                poLine = &roLine;
        }
        if (poLine == nullptr)
        {
            // Tells an unknown specialisation from a month that is empty on purpose. Type 17 with
            // specialisation 11 is reported in May, where the lines name 8, 9 and 10. Type 22 with
            // country 1 passes September silently, since that month goes by country alone.
            if (bBySpecialisation)
                VZ_REPORT("falsex", "mauvaise specialisation");
            continue;
        }
        // For type 15 the February line has the limit 89. A January draw of 40, which wrote a
        // rest, lets February go on; a draw of 95 skips it. Without a January draw the value is
        // still -1 and the line is skipped too. The test stands before the draw, so a skipped
        // month does not call _fnDraw.
        if (poLine->m_iJanuaryDrawAtMost != GM2_WISH_UNCONDITIONAL &&
            (iJanuaryDraw < 0 || iJanuaryDraw > poLine->m_iJanuaryDrawAtMost))
            continue;
        // The 0 of a fixed line lies within its first range, Upto(100), so both kinds of line
        // share the search below.
        const int iDraw = poLine->m_bDraw ? _fnDraw(iMonth) : 0;
        // A fixed January line leaves -1 in place, so its 0 is not mistaken for a low draw.
        if (iMonth == 1 && poLine->m_bDraw)
            iJanuaryDraw = iDraw;
        // Takes the first range whose bound is not below the draw. In the February line of type
        // 15, a draw of 74 stays in Upto(74) and writes nothing, while 75 falls into Upto(100) and
        // writes a rest. A draw above the last bound writes nothing.
        for (const GM2_SWishRange& roRange : poLine->m_aoRanges)
        {
            if (iDraw > roRange.m_iTo)
                continue;
            // Operator 0 marks an unused slot, which is how a range without wishes stays silent. A
            // rest has operator 2 and is written like the other wishes.
            for (const GM2_SWish& roWish : roRange.m_aoWishes)
                if (roWish.m_iOperator != 0)
                    _fnWrite(iMonth, roWish);
            // Without this stop the later ranges, whose bounds are higher, would match the same
            // draw and write their wishes as well.
            break;
        }
    }
}
