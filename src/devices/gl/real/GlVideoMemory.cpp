// The driver's answer on the video memory, asked of the current GL context: the extensions of
// the two large vendors' drivers first, then Mesa's renderer query (offered through GLX). Each
// answers in its own unit; the answer here is bytes, 0 when no context is current or no query
// answers.
#include "devices/gl/real/GlVideoMemory.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstring>

namespace {

// GL_NVX_gpu_memory_info: the dedicated memory, in KB.
constexpr GLenum g_eNvxDedicatedMemory = 0x9047;
// GL_ATI_meminfo: the free texture memory, four values in KB, the first the total free.
constexpr GLenum g_eAtiTextureFreeMemory = 0x87FC;
// GLX_MESA_query_renderer: the video memory, in MB.
constexpr int g_iMesaVideoMemory = 0x8187;
using PFNQueryRendererInteger = int (*)(int _iAttribute, unsigned* _puiValue);

std::uint64_t fnQueryMesaRenderer()
{
    // The query lives in GLX: only a context made through it can answer.
    const char* szDriver = SDL_GetCurrentVideoDriver();
    if (szDriver == nullptr || std::strcmp(szDriver, "x11") != 0)
        return 0;
    auto pfnQuery = reinterpret_cast<PFNQueryRendererInteger>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
    unsigned uiMB = 0;
    if (pfnQuery == nullptr || !pfnQuery(g_iMesaVideoMemory, &uiMB))
        return 0;
    return std::uint64_t(uiMB) << 20;
}

} // namespace

std::uint64_t Plat_fnQueryGlVideoMemory()
{
    if (SDL_GL_GetCurrentContext() == nullptr)
        return 0;
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info"))
    {
        GLint iKB = 0;
        glGetIntegerv(g_eNvxDedicatedMemory, &iKB);
        if (iKB > 0)
            return std::uint64_t(iKB) << 10;
    }
    if (epoxy_has_gl_extension("GL_ATI_meminfo"))
    {
        GLint aiKB[4] = {};
        glGetIntegerv(g_eAtiTextureFreeMemory, aiKB);
        if (aiKB[0] > 0)
            return std::uint64_t(aiKB[0]) << 10;
    }
    return fnQueryMesaRenderer();
}
