// IRS2_CSoundEvents: the commentary and sound triggers of the normal race; here, what the
// riders' incident roles read and write of it.
#pragma once

class IRS2_CSoundEvents
{
public:
    // Race time of the last "broom wagon" sound; none yet at the start.
    float m_fLastBusSoundTime = -3.4028235e38f;
};
