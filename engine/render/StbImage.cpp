// The one translation unit that compiles stb_image: PNG only, from memory only, so it builds the same
// for the browser without extra native libraries.
#include "engine/render/Texture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>
