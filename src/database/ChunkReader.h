// DBS_CChunkReader: what the readers of the database's chunk files (the database file, the
// difference file) share. Their files are untrusted: the first fault met stops the reading and
// is kept as the reason of the refusal; the walk over a level's chunks stops with it.
#pragma once

#include "core/chunk/ChunkLoad.h"
#include "platform/Endian.h"

#include <cstdint>
#include <string>

class DBS_CChunkReader
{
public:
    explicit DBS_CChunkReader(Chk_CLoad& _roReader) : m_roReader(_roReader) {}

    // What made the file refused ("" when it is the chunk framing).
    const std::string& m_fn_strGetError() const { return m_strError; }

protected:
    bool m_fn_bOk() const { return m_strError.empty() && m_roReader.miErrorCount == 0; }
    // Keeps the first fault; false, for the caller to return.
    bool m_fn_bFail(const std::string& _strError)
    {
        if (m_strError.empty())
            m_strError = _strError;
        return false;
    }
    // Names where the fault was met, outermost first.
    bool m_fn_bFailIn(const std::string& _strWhere)
    {
        m_strError = _strWhere + ": " + (m_strError.empty() ? std::string("damaged chunks") : m_strError);
        return false;
    }

    bool m_fn_bOpenChunk()
    {
        const int iErrors = m_roReader.miErrorCount;
        m_roReader.vOpenChunk();
        if (m_roReader.miErrorCount != iErrors)
        {
            m_bAbandoned = true;
            return false;
        }
        return true;
    }
    void m_fn_vCloseChunk()
    {
        if (!m_bAbandoned)
            m_roReader.vCloseChunk();
    }

    // Opens each chunk of the level in turn and hands its id to the handler, which reads it;
    // closing skips what the handler left.
    template <class F>
    bool m_fn_bForEachChunk(F _fnHandler)
    {
        while (m_fn_bOk() && !m_roReader.m_fn_bIsEnd())
        {
            if (!m_fn_bOpenChunk())
                return false;
            const bool bRead = _fnHandler(m_roReader.uiGetCurrentChunkID());
            m_fn_vCloseChunk();
            if (!bRead)
                return false;
        }
        return m_fn_bOk();
    }

    bool m_fn_bReadI32(std::int32_t* _piValue)
    {
        std::uint8_t acBytes[4] = {};
        m_roReader.vRead(acBytes, 4);
        *_piValue = Plat_fnReadI32(acBytes);
        return m_fn_bOk();
    }

    Chk_CLoad& m_roReader;
    std::string m_strError;

private:
    // A chunk that could not be opened abandons every open chunk: nothing is left to close.
    bool m_bAbandoned = false;
};
