// A texture made from a picture file or from pixel data, kept in the format its preferences and
// the program's image converter choose, and uploaded to the GPU device: every level of every
// face, blocks uploaded as blocks (decoded when the card lacks them), palettes expanded. Its
// pixels may be replaced (uploaded again at the next upload) and, once uploaded, purged from
// memory. A file that cannot be read is reported and the texture holds the placeholder chequer.
#pragma once

#include "render/PixelData.h"

#include "devices/gl/GpuDevice.h"

#include <memory>
#include <string>

class Render_CSourceTexture
{
public:
    static std::unique_ptr<Render_CSourceTexture> m_fn_poCreateFromFile(const std::string& _strPath,
                                                                        const Render_SFormatPrefs& _roPrefs = {});
    static std::unique_ptr<Render_CSourceTexture> m_fn_poCreateFromPixelData(Render_PPixelData _poData,
                                                                             const Render_SFormatPrefs& _roPrefs = {});
    ~Render_CSourceTexture();
    Render_CSourceTexture(const Render_CSourceTexture&) = delete;
    Render_CSourceTexture& operator=(const Render_CSourceTexture&) = delete;

    // Makes the device's texture (again when the pixels changed or the device is another) and
    // uploads every level. False after a report when the device refuses it.
    bool m_fn_bUpload(Plat_CGpuDevice& _roDevice);
    // The device's texture (0 before the upload).
    Plat_HGpuTexture m_fn_hGetTexture() const { return m_hTexture; }
    // New pixels, kept in the format the preferences choose; uploaded at the next upload.
    void m_fn_vReplacePixelData(Render_PPixelData _poData);
    // Drops the pixels once they are on the device (they cannot be uploaded again).
    void m_fn_vPurge();
    // Frees the device's texture.
    void m_fn_vRelease();

    const Render_CPixelData* m_fn_poGetPixelData() const { return m_poData.get(); }
    const Render_SFormatPrefs& m_fn_roGetPrefs() const { return m_oPrefs; }
    bool m_fn_bIsPlaceholder() const { return m_bPlaceholder; }
    const std::string& m_fn_rstrGetFileName() const { return m_strFileName; }

private:
    Render_CSourceTexture(const Render_SFormatPrefs& _roPrefs) : m_oPrefs(_roPrefs) {}
    // The pixels in the format the converter chooses for the preferences (the given ones when
    // it converts none, with the chain the preferences ask for).
    Render_PPixelData m_fn_poPrepare(Render_PPixelData _poData) const;

    Render_SFormatPrefs m_oPrefs;
    std::string m_strFileName;
    Render_PPixelData m_poData;
    bool m_bPlaceholder = false;
    bool m_bDirty = true;
    Plat_CGpuDevice* m_poDevice = nullptr;
    Plat_HGpuTexture m_hTexture = 0;
};
