// Test support: a small file system of its own, which a test fills to see what a full disk
// does. It is a memory file system mounted on a folder of the test's scratch folder, in a mount
// namespace of the test process alone, so nothing outside the process sees it. Where the
// process may not make one (no privilege), the test is skipped.
#pragma once

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

class SFullDisk
{
public:
    // A file system of _iKiloBytes on _strFolder (made below the current folder).
    SFullDisk(const std::string& _strFolder, int _iKiloBytes) : m_strFolder(std::filesystem::absolute(_strFolder).string())
    {
        std::filesystem::create_directories(m_strFolder);
        if (!fnEnterOwnMountNamespace())
            return;
        const std::string strOptions = "size=" + std::to_string(_iKiloBytes) + "k";
        m_bMounted = mount("vzv-full-disk", m_strFolder.c_str(), "tmpfs", 0, strOptions.c_str()) == 0;
    }
    ~SFullDisk()
    {
        if (m_bMounted)
            umount2(m_strFolder.c_str(), MNT_DETACH);
    }
    SFullDisk(const SFullDisk&) = delete;
    SFullDisk& operator=(const SFullDisk&) = delete;

    bool m_fn_bReady() const { return m_bMounted; }
    const std::string& m_fn_strFolder() const { return m_strFolder; }

    // Fills what is left of the disk with one file; true when the disk is full.
    bool m_fn_bFill()
    {
        std::FILE* poFile = std::fopen((m_strFolder + "/filler").c_str(), "ab");
        if (poFile == nullptr)
            return false;
        static const char s_acBlock[4096] = {};
        while (std::fwrite(s_acBlock, 1, sizeof(s_acBlock), poFile) == sizeof(s_acBlock))
        {
        }
        // What the stream still holds goes, one byte at a time, until none fits.
        std::fflush(poFile);
        std::setvbuf(poFile, nullptr, _IONBF, 0);
        while (std::fputc(0, poFile) != EOF)
        {
        }
        const bool bFull = errno == ENOSPC;
        std::fclose(poFile);
        return bFull;
    }

private:
    // The process's own mounts: as root in the current user namespace, or in a new one.
    static bool fnEnterOwnMountNamespace()
    {
        if (unshare(CLONE_NEWNS) != 0)
        {
            const uid_t uiUser = geteuid();
            const gid_t uiGroup = getegid();
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                return false;
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uiUser << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << uiGroup << " 1";
        }
        return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }

    std::string m_strFolder;
    bool m_bMounted = false;
};
