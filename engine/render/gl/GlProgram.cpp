/*
 * Builds GL programs from source text, logging the driver's message and returning 0 on failure,
 * with no shader or program object left behind.
 */
#include "engine/render/gl/GlProgram.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

GLuint Compile(GLenum type, const char* source, std::string_view who) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    Log::Error(std::string(who) + ": shader does not compile: " + log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string_view who) {
  // Both stages are compiled before either result is checked, so one run logs the errors of both.
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, who);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, who);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here; GL frees them together with the program,
  // so callers have just the program to delete.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    Log::Error(std::string(who) + ": shaders do not link: " + log);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace engine
