// IRS2_CSimulationSettings: what the quick simulation knows of a rider's place in his team for
// a race (status, tactic, the rider he works for and his simulation orders), as the player or
// the default choice wrote it in the race status table.
#pragma once

#include <algorithm>
#include <vector>

class IRS2_CSimulationSettings
{
public:
    // A rider without a status row: tactic 7 and the single order 9.
    static constexpr int s_iDefaultTactic = 7;
    static constexpr int s_iDefaultOrder = 9;

    // Whether the order (an id of the simulation order table) is in the rider's list.
    bool m_fn_bHasOrder(int _iOrderID) const
    {
        return std::find(m_vecOrders.begin(), m_vecOrders.end(), _iOrderID) != m_vecOrders.end();
    }

    int m_iStatus = 0;
    int m_iPreviousStatus = 0;
    int m_iTactic = s_iDefaultTactic;
    int m_iChief = 0;
    std::vector<int> m_vecOrders{s_iDefaultOrder};
};
