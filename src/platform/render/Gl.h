// OpenGL ES 3.0, straight from Mesa's libGLESv2 (no loader), and the draw-call counter the
// figures and the overlay read.
#pragma once

#include <GLES3/gl3.h>

#include <string>

namespace sh::gl {

// Draw calls issued since the last ResetDrawCalls (the window resets it each frame).
int DrawCalls();
void ResetDrawCalls();
void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* offset);
void DrawArrays(GLenum mode, GLint first, GLsizei count);

}  // namespace sh::gl
