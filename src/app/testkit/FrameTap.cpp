/*
 * Counts each swap and, while reading is on, copies the finished frame out before passing the swap
 * to the wrapped device.
 */
#include "app/testkit/FrameTap.h"

void AppTestkit_CFrameTap::m_fn_vSwap()
{
    ++m_iSwaps;
    if (m_bReading)
    {
        m_iFrameWidth = m_poDevice->m_fn_iGetWidth();
        m_iFrameHeight = m_poDevice->m_fn_iGetHeight();
        m_auiFrame.resize(static_cast<std::size_t>(m_iFrameWidth) * static_cast<std::size_t>(m_iFrameHeight));
        // The frame number moves on only after a successful read, so 0 goes on meaning that no
        // frame was read.
        if (m_poDevice->m_fn_bReadBack(m_auiFrame.data()))
            m_iFrameNumber = m_iSwaps;
    }
    m_poDevice->m_fn_vSwap();
}
