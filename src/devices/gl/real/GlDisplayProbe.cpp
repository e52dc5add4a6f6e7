/*
 * Reads the desktop's size, then opens a throwaway hidden window with an OpenGL 3.3 core context
 * to learn the driver's version, renderer and video memory. A failed step keeps what earlier ones
 * found, so the probe may come back partly filled.
 */
#include "devices/gl/real/GlDisplayProbe.h"

#include "devices/gl/real/GlVideoMemory.h"

#include <SDL.h>
#include <epoxy/gl.h>

Plat_SDisplayProbe Plat_fnProbeGlDisplay()
{
    Plat_SDisplayProbe oProbe;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return oProbe;
    SDL_DisplayMode oMode{};
    if (SDL_GetDesktopDisplayMode(0, &oMode) == 0)
    {
        oProbe.m_bProbed = true;
        oProbe.m_iDesktopWidth = oMode.w;
        oProbe.m_iDesktopHeight = oMode.h;
        SDL_Rect oUsable{};
        // Bounds that are refused or empty, such as 1920x0, give way to the whole desktop's size.
        const bool bUsable = SDL_GetDisplayUsableBounds(0, &oUsable) == 0 && oUsable.w > 0 && oUsable.h > 0;
        oProbe.m_iUsableWidth = bUsable ? oUsable.w : oMode.w;
        oProbe.m_iUsableHeight = bUsable ? oUsable.h : oMode.h;
    }
    SDL_Window* poWindow = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (poWindow == nullptr)
        return oProbe;
    // A window alone counts as probed, even when the desktop mode could not be read.
    oProbe.m_bProbed = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext hContext = SDL_GL_CreateContext(poWindow);
    if (hContext != nullptr)
    {
        // Epoxy gives ten times major plus minor: 4.6 reads as 46.
        if (epoxy_is_desktop_gl() && epoxy_gl_version() >= 33)
            oProbe.m_iGlVersion = epoxy_gl_version();
        const char* szRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        oProbe.m_strRenderer = szRenderer != nullptr ? szRenderer : "";
        // Asked while the context is still current.
        oProbe.m_uiVideoMemoryBytes = Plat_fnQueryGlVideoMemory();
        SDL_GL_MakeCurrent(poWindow, nullptr);
        SDL_GL_DeleteContext(hContext);
    }
    SDL_DestroyWindow(poWindow);
    return oProbe;
}
