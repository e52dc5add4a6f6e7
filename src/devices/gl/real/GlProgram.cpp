// Compiling and linking the GPU device's shader programs.
#include "devices/gl/real/GlProgram.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

#include <epoxy/gl.h>

#include <string>

namespace {

// Turns a vertex and a fragment shader source into one linked GL program. Plat_fnGlBuildProgram
// gets each shader object from fnCompile, attaches both, binds the input locations, links, then
// lets the shaders go. A refused stage or link is reported with the text fnShaderLog or
// fnProgramLog reads back, and ends in 0 with the objects made so far deleted.
std::string fnShaderLog(GLuint _uiShader)
{
    GLint iLength = 0;
    glGetShaderiv(_uiShader, GL_INFO_LOG_LENGTH, &iLength);
    // A reported length of 0 still gives a one-byte buffer, so the driver has somewhere to put its
    // terminator.
    std::string szLog(static_cast<std::size_t>(iLength > 0 ? iLength : 1), '\0');
    glGetShaderInfoLog(_uiShader, static_cast<GLsizei>(szLog.size()), nullptr, szLog.data());
    // The reported length counts the terminating NUL; going through c_str() cuts the text there.
    return szLog.c_str();
}

std::string fnProgramLog(GLuint _uiProgram)
{
    GLint iLength = 0;
    glGetProgramiv(_uiProgram, GL_INFO_LOG_LENGTH, &iLength);
    std::string szLog(static_cast<std::size_t>(iLength > 0 ? iLength : 1), '\0');
    glGetProgramInfoLog(_uiProgram, static_cast<GLsizei>(szLog.size()), nullptr, szLog.data());
    return szLog.c_str();
}

GLuint fnCompile(GLenum _eStage, const char* _szSource, const char* _szStageName)
{
    const GLuint uiShader = glCreateShader(_eStage);
    // With null for the lengths, GL reads the source up to its NUL, so it must be terminated.
    glShaderSource(uiShader, 1, &_szSource, nullptr);
    glCompileShader(uiShader);
    GLint iCompiled = GL_FALSE;
    glGetShaderiv(uiShader, GL_COMPILE_STATUS, &iCompiled);
    if (!VZ_CHECK(iCompiled == GL_TRUE, Basic_fnFormat("GPU : the driver refused the %s shader:\n%s", _szStageName,
                                                       fnShaderLog(uiShader).c_str())))
    {
        glDeleteShader(uiShader);
        return 0;
    }
    return uiShader;
}

} // namespace

unsigned Plat_fnGlBuildProgram(const char* _szVertexSource, const char* _szFragmentSource, const char* const* _pszInputs,
                               int _iNumInputs)
{
    const GLuint uiVertex = fnCompile(GL_VERTEX_SHADER, _szVertexSource, "vertex");
    if (uiVertex == 0)
        return 0;
    const GLuint uiFragment = fnCompile(GL_FRAGMENT_SHADER, _szFragmentSource, "fragment");
    if (uiFragment == 0)
    {
        glDeleteShader(uiVertex);
        return 0;
    }
    const GLuint uiProgram = glCreateProgram();
    glAttachShader(uiProgram, uiVertex);
    glAttachShader(uiProgram, uiFragment);
    // Bindings take effect at the next link, so they must come before glLinkProgram. The first
    // name gets location 0, the second 1.
    for (int i = 0; _pszInputs != nullptr && i < _iNumInputs; ++i)
        glBindAttribLocation(uiProgram, static_cast<GLuint>(i), _pszInputs[i]);
    glLinkProgram(uiProgram);
    // An attached shader is only marked for deletion here; it goes when the program does.
    glDeleteShader(uiVertex);
    glDeleteShader(uiFragment);
    GLint iLinked = GL_FALSE;
    glGetProgramiv(uiProgram, GL_LINK_STATUS, &iLinked);
    if (!VZ_CHECK(iLinked == GL_TRUE,
                  Basic_fnFormat("GPU : the driver refused to link a program:\n%s", fnProgramLog(uiProgram).c_str())))
    {
        glDeleteProgram(uiProgram);
        return 0;
    }
    return uiProgram;
}
