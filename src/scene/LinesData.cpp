// Lines over shared vertex data.
#include "scene/LinesData.h"

// Keeps one flag per vertex and counts the segments they draw; a list of another length is refused
// before the old flags are touched.
bool Scene_CLinesData::SetConnections(std::vector<std::uint8_t> _vecFlags)
{
    if (static_cast<int>(_vecFlags.size()) != GetVertexCount())
        return false;
    m_vecFlags = std::move(_vecFlags);
    return true;
}

int Scene_CLinesData::GetSegmentCount() const
{
    int iSegments = 0;
    // Adding to i, rather than subtracting from the unsigned size, keeps an empty list from
    // wrapping round.
    for (std::size_t i = 0; i + 1 < m_vecFlags.size(); ++i)
        iSegments += m_vecFlags[i] != 0 ? 1 : 0;
    return iSegments;
}
