/*
 * Holds the GLSL sources of the renderer's programs, turns a named pair into a linked GL program,
 * and counts draw calls. A caller takes a source from the list or looks it up by name, then builds
 * it; each stage is compiled before linking, and the first failure ends the build with its message
 * in the error string. Building and drawing need a current GL context. The draw counter is
 * separate from the programs and rises only for draws made through the wrappers here.
 */
#include "platform/render/Shaders.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace sh {

namespace {

// Lit geometry: a directional sun with a shadow map, a few point lights and ambient fill.
const char* kWorldVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec2 uTiling;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vLight;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(uModel) * aNormal;
    vUv = aUv * uTiling;
    vColor = aColor;
    vLight = uLightViewProj * world;
    gl_Position = uViewProj * world;
}
)";

// Points outside the shadow map's sides or past its far end count as lit, so the map's edge casts
// no false shadow. The bias pulls the compared depth slightly towards the light, which stops a
// surface from shadowing itself through rounding. A point light fades with the square of the
// remaining range: at distance 4 with range 8 it gives 0.5 * 0.5 = 0.25 of its colour, and nothing
// from 8 on. The arrays hold four lights, so the loop stops at four even if uPointCount is larger.
const char* kWorldFs = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLight;
uniform vec4 uColor;
uniform int uEmissive;
uniform int uTextured;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadow;
uniform int uShadows;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uPointCount;
uniform vec3 uPointPos[4];
uniform vec3 uPointColor[4];
uniform float uPointRange[4];
out vec4 fragColor;
float Shadow() {
    if (uShadows == 0) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015;
    vec2 texel = vec2(0.5) / vec2(textureSize(uShadow, 0));
    // Four filtered taps half a texel apart: soft edges at a quarter of a 3x3 kernel's cost.
    float lit = texture(uShadow, vec3(p.xy + vec2(-texel.x, -texel.y), p.z - bias));
    lit += texture(uShadow, vec3(p.xy + vec2(texel.x, -texel.y), p.z - bias));
    lit += texture(uShadow, vec3(p.xy + vec2(-texel.x, texel.y), p.z - bias));
    lit += texture(uShadow, vec3(p.xy + vec2(texel.x, texel.y), p.z - bias));
    return lit * 0.25;
}
void main() {
    vec4 base = uColor * vColor;
    if (uTextured != 0) base *= texture(uTexture, vUv);
    if (uEmissive != 0) {
        fragColor = base;
        return;
    }
    vec3 n = normalize(vNormal);
    float sun = max(dot(n, -uSunDir), 0.0) * Shadow();
    vec3 light = uAmbient + uSunColor * sun;
    for (int i = 0; i < 4; ++i) {
        if (i >= uPointCount) break;
        vec3 d = uPointPos[i] - vWorld;
        float dist = length(d);
        float fall = clamp(1.0 - dist / uPointRange[i], 0.0, 1.0);
        light += uPointColor[i] * max(dot(n, d / max(dist, 0.0001)), 0.0) * fall * fall;
    }
    fragColor = vec4(base.rgb * light, base.a);
}
)";

// The light matrix here must be the one given to the world program, since that program compares
// its own light-space depth with what this pass leaves in the map. Only the position attribute is
// read, at the same location as in the world program.
const char* kShadowVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0);
}
)";

// The colour is a constant because the shadow lookup compares depths, which the rasterizer writes
// without help from this stage.
const char* kShadowFs = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() {
    fragColor = vec4(1.0);
}
)";

// A full-screen triangle; the gradient follows the view direction's height.
const char* kSkyVs = R"(#version 300 es
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
    vec4 near = uInvViewProj * vec4(p, -1.0, 1.0);
    vDir = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(p, 0.9999, 1.0);
}
)";

// Directions below the horizon clamp to 0 and take the plain horizon colour. The square root makes
// the change quickest near the horizon: a height of 0.25 is already half way to the zenith colour.
const char* kSkyFs = R"(#version 300 es
precision mediump float;
in vec3 vDir;
uniform vec3 uHorizon;
uniform vec3 uZenith;
out vec4 fragColor;
void main() {
    float h = clamp(normalize(vDir).y, 0.0, 1.0);
    fragColor = vec4(mix(uHorizon, uZenith, sqrt(h)), 1.0);
}
)";

// Screen-space UI: pixels with y up; a sprite's colours, or a glyph atlas's coverage.
const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out float vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMode = aMode;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One program for sprites, glyphs and plain colour, chosen per vertex, so a panel, its text and
// its sprite share one draw.
const char* kUiFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
flat in float vMode;
uniform sampler2D uTexture;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    if (vMode > 1.5) {
        fragColor = vColor;
    } else if (vMode > 0.5) {
        fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
    } else {
        fragColor = vColor * texture(uTexture, vUv);
    }
}
)";

// Returns a shader the caller must delete, or 0 with the error set and the failed shader already
// deleted. The message is built before the deletion because the log belongs to the shader object.
GLuint Compile(GLenum stage, const char* text, const char* shaderName, std::string& error) {
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The driver may report a length of 0, so the buffer keeps at least one zero character;
        // reading it through c_str() then drops the terminator counted in the length.
        std::string log(size_t(std::max(len, 1)), '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = std::string("shader '") + shaderName + "' (" +
                (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                ") failed to compile: " + log.c_str();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// Built on the first call and kept until the program ends, so references handed out by FindShader
// stay valid.
const std::vector<ShaderSource>& AllShaders() {
    static const std::vector<ShaderSource> all = {
        {"world", kWorldVs, kWorldFs},
        {"shadow", kShadowVs, kShadowFs},
        {"sky", kSkyVs, kSkyFs},
        {"ui", kUiVs, kUiFs},
    };
    return all;
}

const ShaderSource& FindShader(const char* name) {
    for (const auto& s : AllShaders())
        if (std::strcmp(s.name, name) == 0) return s;
    // An unknown name throws instead of returning an empty source, so callers need no check of the
    // result.
    throw std::logic_error(std::string("no shader named ") + name);
}

GLuint BuildProgram(const ShaderSource& source, std::string& error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, source.vertex, source.name, error);
    if (!vs) return 0;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, source.fragment, source.name, error);
    if (!fs) {
        // No program exists yet to own the vertex shader, so it has to be deleted here.
        glDeleteShader(vs);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it once the program lets go of it. Doing
    // this before the link check covers both outcomes, since deleting a failed program releases
    // its shaders too.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::string log(size_t(std::max(len, 1)), '\0');
        glGetProgramInfoLog(p, len, nullptr, log.data());
        error = std::string("shader '") + source.name + "' failed to link: " + log.c_str();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

namespace gl {
namespace {
// Counts calls since the last reset, one for each call however many vertices it draws. It is a
// plain int with no locking, so it has to be used from one thread.
int g_drawCalls = 0;
}
int DrawCalls() {
    return g_drawCalls;
}
void ResetDrawCalls() {
    g_drawCalls = 0;
}
// With an element buffer bound, offset is a byte position in that buffer, not an address.
void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* offset) {
    ++g_drawCalls;
    glDrawElements(mode, count, type, offset);
}
void DrawArrays(GLenum mode, GLint first, GLsizei count) {
    ++g_drawCalls;
    glDrawArrays(mode, first, count);
}
}  // namespace gl

}  // namespace sh
