// A ladder rider's characteristics: the twelve value columns of the ladder-rider table and the
// rider characteristic each stands for (the index SetCyclistCarac takes). A ladder game gives
// its riders these values; the world generator makes them.
#pragma once

#include "gamedata/Schema.h"

struct GM2_SLadderCarac
{
    int m_iColumn;
    int m_iCarac;
};

inline constexpr GM2_SLadderCarac GM2_aoLadderCaracs[] = {
    {STA_ladder_cyclist_charac_f_value_1, 5},  {STA_ladder_cyclist_charac_f_value_2, 0},
    {STA_ladder_cyclist_charac_f_value_3, 11}, {STA_ladder_cyclist_charac_f_value_4, 8},
    {STA_ladder_cyclist_charac_f_value_5, 7},  {STA_ladder_cyclist_charac_f_value_6, 6},
    {STA_ladder_cyclist_charac_f_value_7, 10}, {STA_ladder_cyclist_charac_f_value_8, 9},
    {STA_ladder_cyclist_charac_f_value_9, 3},  {STA_ladder_cyclist_charac_f_value_10, 4},
    {STA_ladder_cyclist_charac_f_value_11, 2}, {STA_ladder_cyclist_charac_f_value_12, 1},
};
