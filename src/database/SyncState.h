// DBS_CSyncState: whether a database's changes are recorded for the copies of a network game
// (the synchronisation) and since a moment (the global delta). The database that owns its
// tables holds it (DBS_CDatabaseData derives from it) and changes it; its tables and their
// differences read it from below, so that they depend on no database.
#pragma once

class DBS_CSyncState
{
public:
    // The database takes part in a network synchronisation.
    bool IsSynchronized() const { return m_bIsDistributed; }
    bool IsClientSynchronized() const { return m_bIsDistributed && m_bIsClient; }
    bool IsServerSynchronized() const { return m_bIsDistributed && !m_bIsClient; }
    // A synchronisation received from a peer is being applied.
    bool IsSynchronizing() const { return m_bIsSynchronizing; }
    // The global-delta differences are recording.
    bool HasGlobalDelta() const { return m_bHasGlobalDelta; }

protected:
    ~DBS_CSyncState() = default;

    bool m_bIsDistributed = false;
    // A client's copy, received from a host.
    bool m_bIsClient = false;
    bool m_bIsSynchronizing = false;
    bool m_bHasGlobalDelta = false;
};
