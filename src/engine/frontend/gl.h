/*
 * Keeps the list of GL functions in one X-macro, so that the declarations here and the definitions
 * and loading in the source file expand from the same entries and cannot drift apart. Each entry
 * becomes a function pointer in sf::gl, null until load() has filled it, so load() must succeed
 * with a context current before the pointers are called. They are shared by all code that includes
 * the header, and a second load() overwrites them for everyone. The GLES flag is separate state:
 * load() neither sets nor reads it.
 */
#pragma once
// OpenGL entry points of the front end, loaded at start-up through SDL so that
// the same code runs on a desktop GL 3.3 core context and on GLES 3. Every
// function is reached as sf::gl::glName; nothing here declares the global GL
// prototypes.

#include <string>

#include <GL/glcorearb.h>

namespace sf::gl {

// X is applied once per entry to a pointer type and a function name. The name is both the variable
// and, through #name, the string looked up, so it must be spelled exactly as GL has it. For
// example, X(PFNGLCLEARPROC, glClear) declares extern PFNGLCLEARPROC glClear; here, and in load()
// it assigns the result of SDL_GL_GetProcAddress("glClear"). A new function needs only a new line,
// but no entry is optional: one that resolves to null makes load() fail. Each line but the last
// must end in a backslash, or the list is cut short.
#define SF_GL_FUNCTIONS(X)                                                     \
  X(PFNGLGETSTRINGPROC, glGetString)                                           \
  X(PFNGLGETINTEGERVPROC, glGetIntegerv)                                       \
  X(PFNGLGETERRORPROC, glGetError)                                             \
  X(PFNGLVIEWPORTPROC, glViewport)                                             \
  X(PFNGLSCISSORPROC, glScissor)                                               \
  X(PFNGLCLEARPROC, glClear)                                                   \
  X(PFNGLCLEARCOLORPROC, glClearColor)                                         \
  X(PFNGLENABLEPROC, glEnable)                                                 \
  X(PFNGLDISABLEPROC, glDisable)                                               \
  X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                           \
  X(PFNGLDEPTHMASKPROC, glDepthMask)                                           \
  X(PFNGLDEPTHFUNCPROC, glDepthFunc)                                           \
  X(PFNGLCOLORMASKPROC, glColorMask)                                           \
  X(PFNGLSTENCILFUNCPROC, glStencilFunc)                                       \
  X(PFNGLSTENCILOPPROC, glStencilOp)                                           \
  X(PFNGLSTENCILMASKPROC, glStencilMask)                                       \
  X(PFNGLCLEARSTENCILPROC, glClearStencil)                                     \
  X(PFNGLCULLFACEPROC, glCullFace)                                             \
  X(PFNGLFRONTFACEPROC, glFrontFace)                                           \
  X(PFNGLCREATESHADERPROC, glCreateShader)                                     \
  X(PFNGLSHADERSOURCEPROC, glShaderSource)                                     \
  X(PFNGLCOMPILESHADERPROC, glCompileShader)                                   \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                       \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                             \
  X(PFNGLDELETESHADERPROC, glDeleteShader)                                     \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                   \
  X(PFNGLATTACHSHADERPROC, glAttachShader)                                     \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                       \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                     \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                           \
  X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                   \
  X(PFNGLUSEPROGRAMPROC, glUseProgram)                                         \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                         \
  X(PFNGLUNIFORM1FPROC, glUniform1f)                                           \
  X(PFNGLUNIFORM1IPROC, glUniform1i)                                           \
  X(PFNGLUNIFORM2IPROC, glUniform2i)                                           \
  X(PFNGLUNIFORM2FPROC, glUniform2f)                                           \
  X(PFNGLUNIFORM3FPROC, glUniform3f)                                           \
  X(PFNGLUNIFORM4FPROC, glUniform4f)                                           \
  X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                             \
  X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv)                             \
  X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                               \
  X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                               \
  X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                         \
  X(PFNGLGENBUFFERSPROC, glGenBuffers)                                         \
  X(PFNGLBINDBUFFERPROC, glBindBuffer)                                         \
  X(PFNGLBUFFERDATAPROC, glBufferData)                                         \
  X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                   \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)               \
  X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                       \
  X(PFNGLVERTEXATTRIB4FPROC, glVertexAttrib4f)                                 \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                     \
  X(PFNGLDRAWARRAYSPROC, glDrawArrays)                                         \
  X(PFNGLDRAWELEMENTSPROC, glDrawElements)                                     \
  X(PFNGLGENTEXTURESPROC, glGenTextures)                                       \
  X(PFNGLBINDTEXTUREPROC, glBindTexture)                                       \
  X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                         \
  X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                                   \
  X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                                   \
  X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                                 \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                   \
  X(PFNGLPIXELSTOREIPROC, glPixelStorei)                                       \
  X(PFNGLREADPIXELSPROC, glReadPixels)                                         \
  X(PFNGLFINISHPROC, glFinish)                                                 \
  X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                               \
  X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                               \
  X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                         \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)               \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                 \
  X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                             \
  X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                             \
  X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                       \
  X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, glRenderbufferStorageMultisample) \
  X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                       \
  X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                               \
  X(PFNGLGENQUERIESPROC, glGenQueries)                                         \
  X(PFNGLDELETEQUERIESPROC, glDeleteQueries)                                   \
  X(PFNGLBEGINQUERYPROC, glBeginQuery)                                         \
  X(PFNGLENDQUERYPROC, glEndQuery)                                             \
  X(PFNGLGETQUERYOBJECTUIVPROC, glGetQueryObjectuiv)

// extern makes these declarations only. Each pointer is defined once, in the source file, so
// including this header in many files gives one shared variable and no duplicate symbols. The
// semicolon belongs to the macro, since the list puts nothing between its entries.
#define SF_GL_DECLARE(type, name) extern type name;
// Expands inside sf::gl, which keeps the pointers apart from global functions of the same names.
// glcorearb.h supplies the pointer types and declares those globals only if GL_GLEXT_PROTOTYPES is
// defined; with it defined, an unqualified glClear under "using namespace sf::gl" would be
// ambiguous.
SF_GL_FUNCTIONS(SF_GL_DECLARE)
#undef SF_GL_DECLARE

// Loads every entry point from the current context. False (with the first
// missing name) when one is absent.
bool load(std::string* error);

// Whether the current context is GLES (shaders then get "#version 300 es").
bool isGles();
// Records what the caller knows of the context: nothing is detected here, and the flag stays false
// until this is called. Call it before isGles() is consulted to build shader source, since a later
// change does not alter programs already compiled. The flag is a plain bool without locking, so
// set it before other threads read it.
void setGles(bool gles);

}  // namespace sf::gl
