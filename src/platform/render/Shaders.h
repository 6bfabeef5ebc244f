// The renderer's shader programs (GLSL ES 300), compiled and linked with the driver's log kept,
// so a broken shader is reported by name instead of drawing nothing.
#pragma once

#include "platform/render/Gl.h"

#include <string>
#include <vector>

namespace sh {

struct ShaderSource {
    const char* name;
    const char* vertex;
    const char* fragment;
};

// Every program the window uses, in one list so a test can build each on a real context.
const std::vector<ShaderSource>& AllShaders();
const ShaderSource& FindShader(const char* name);

// Compiles and links one program; 0 with `error` holding the shader's name, the stage and the
// driver's log when either stage or the link fails.
GLuint BuildProgram(const ShaderSource& source, std::string& error);

}  // namespace sh
