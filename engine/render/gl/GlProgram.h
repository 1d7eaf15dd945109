#pragma once
#include <GLES3/gl3.h>

#include <string_view>

namespace engine {

// Compiles and links a vertex and a fragment shader into a program; 0, with the compiler's or
// linker's message logged under who, when either step fails.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string_view who);

}  // namespace engine
