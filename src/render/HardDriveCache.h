// GFHardDriveCache: the disk cache of built scenes. Building a stage (terrain sectors, road
// networks, road-border data, team textures) is slow, so its results are kept between runs:
// each entry maps an identifier (free text) to one file of the cache folder, holding a byte
// buffer, a scene saved with the scene stream, or a texture saved as DDS. The entries stay
// within a quota: past it, the least recently used go, and the free part of the quota is held
// on disk by a reserve file ("Garbage.hdg"). An index ("HDCache.xml") keeps the entries and
// their access times across runs; a configuration ("HDCacheConf.xml") the quota and the read
// and write switches.
//
// Every file is written whole to a temporary file and renamed over the old one, so a crash
// never leaves half an entry that passes for whole. Files are deleted only inside the cache
// folder: an index naming a file that is not a plain ".hdc" name is refused.
#pragma once

#include "devices/gl/GpuDevice.h"
#include "scene/Object.h"
#include "scene/TexturePalette.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class GFHardDriveCache
{
public:
    // The reserve file, the index and the configuration, by name.
    static constexpr const char* s_szReserveFile = "Garbage.hdg";
    static constexpr const char* s_szIndexFile = "HDCache.xml";
    static constexpr const char* s_szConfigFile = "HDCacheConf.xml";
    static constexpr const char* s_szEntryExtension = ".hdc";

    struct SEntry
    {
        std::string m_strIdentifier;
        std::string m_strFileName; // the escaped identifier + ".hdc"
        std::string m_strPath;     // cache folder + "/" + file name
        std::int64_t m_iLastAccess = 0; // seconds since 1970-01-01
        std::uint32_t m_uiSize = 0;     // of the file on disk
    };

    // Both folders made absolute; nothing is read or written before Initialize.
    GFHardDriveCache(const std::string& _strCacheFolder, const std::string& _strConfigFolder, std::uint32_t _uiDefaultQuota);
    ~GFHardDriveCache();
    GFHardDriveCache(const GFHardDriveCache&) = delete;
    GFHardDriveCache& operator=(const GFHardDriveCache&) = delete;

    // The stage builder turns reading and writing off and on around its builds.
    void SetReadAccess(bool _bRead) { m_bReadAccess = _bRead; }
    void SetWriteAccess(bool _bWrite) { m_bWriteAccess = _bWrite; }
    // Where "now" comes from (seconds since 1970); the system clock unless a test sets its own.
    void SetClock(std::function<std::int64_t()> _fnNow) { m_fnNow = std::move(_fnNow); }

    // Reads (or writes) the configuration, makes the cache folder, reads and checks the index,
    // deletes the orphan ".hdc" files and trims. False, with the cache left unusable, when the
    // configuration cannot be written or the folder made.
    bool Initialize();

    // Reads (need the read switch; without it they fail silently).
    // Whether there is an entry; its access time is kept.
    bool IsCached(const std::string& _strIdentifier);
    // The entry's file; its access time becomes now.
    bool GetEntryFile(const std::string& _strIdentifier, std::string& _rstrPath);
    // The entry's bytes, whole; false (the vector emptied) when there is none or it cannot be read.
    bool LoadBuffer(const std::string& _strIdentifier, std::vector<std::uint8_t>& _rvecBuffer);
    // The first object of the entry's scene. False when there is none, when the source file
    // given is newer than the entry (the caller builds it again), or it does not load (a damaged
    // entry is reported and removed).
    bool LoadObject(const std::string& _strIdentifier, Scene_TPointer<Scene_CObject>& _rspObject, const char* _szSearchPath,
                    Scene_CTexturePalette* _poPalette, const char* _szSourceFile);
    // A texture of the device made from the entry's DDS file, every level uploaded (blocks
    // decoded when the card lacks them). 0 and false when it cannot.
    bool LoadTexture(const std::string& _strIdentifier, Plat_HGpuTexture& _rhTexture, Plat_CGpuDevice& _roDevice);

    // Writes (need the write switch). Each stores the entry (made when absent, its access time
    // now), then trims. False, and no entry, when the file cannot be written or the identifier
    // holds a character no file name may ("*", "?", control characters).
    bool SaveBuffer(const std::string& _strIdentifier, const void* _pvBuffer, std::uint32_t _uiSize);
    bool SaveObject(const std::string& _strIdentifier, Scene_CObject* _poObject);
    // Every level of every face read back from the device, in the DDS form of the texture's
    // format (the formats without one as 32-bit pixels).
    bool SaveTexture(const std::string& _strIdentifier, Plat_CGpuDevice& _roDevice, Plat_HGpuTexture _hTexture);
    // Deletes the entry's file and, once it is gone, the entry.
    bool Remove(const std::string& _strIdentifier);
    // Deletes every entry, the reserve file and the index.
    bool Clear();
    // Clear, then Trim (which writes an empty index).
    bool Reset();
    // Evicts the least recently used entries while the entries pass the quota, sizes the
    // reserve file to the free part and writes the index.
    bool Trim();

    // The file name stem of an identifier: "<", ">", ":", '"', "/", "\", "|" become "$L", "$R",
    // "$D", "$Q", "$S", "$B", "$P"; everything else stays.
    static std::string s_fn_strEscape(const std::string& _strIdentifier);
    // Deletes a cache: the stage builder holds its cache through this.
    static void s_fn_vDelete(GFHardDriveCache* _poCache) { delete _poCache; }

    bool IsInitialized() const { return m_bInitialized; }
    bool GetReadAccess() const { return m_bReadAccess; }
    bool GetWriteAccess() const { return m_bWriteAccess; }
    std::uint32_t GetQuota() const { return m_uiQuota; }
    const std::string& GetCacheFolder() const { return m_strCacheFolder; }
    // The entries in identifier order (byte order: upper case first).
    const std::map<std::string, SEntry>& GetEntries() const { return m_mapEntries; }
    std::uint64_t GetTotalSize() const;

private:
    // Reports a use before Initialize; true when initialised.
    bool m_fn_bCheckInitialized() const;
    // The first entry whose identifier equals the given one without regard to case.
    SEntry* m_fn_poFind(const std::string& _strIdentifier);
    bool m_fn_bLoadConfiguration();
    bool m_fn_bSaveConfiguration() const;
    void m_fn_vLoadIndex();
    void m_fn_vValidate();
    bool m_fn_bSaveIndex() const;
    bool m_fn_bTrim();
    // Frees the space of the least recently used entry; false when none could be evicted.
    bool m_fn_bEvict();
    // Finds or makes the entry of a save (access time now); null, reported, for an identifier
    // no file name may hold.
    SEntry* m_fn_poPrepareSave(const std::string& _strIdentifier);
    // Writes the entry's bytes and trims; the entry goes when the bytes cannot be written.
    bool m_fn_bStore(const std::string& _strIdentifier, const void* _pvBytes, std::size_t _uiSize);
    // The bytes of a DDS file of the texture; empty when the device cannot give them.
    static std::vector<std::uint8_t> s_fn_vecEncodeTexture(Plat_CGpuDevice& _roDevice, Plat_HGpuTexture _hTexture);
    std::int64_t m_fn_iNow() const;

    std::string m_strCacheFolder;
    std::string m_strConfigPath;
    std::uint32_t m_uiQuota;
    std::string m_strReservePath;
    std::string m_strIndexPath;
    bool m_bWriteAccess = true;
    bool m_bReadAccess = true;
    bool m_bInitialized = false;
    std::map<std::string, SEntry> m_mapEntries;
    std::function<std::int64_t()> m_fnNow;
};
