// The one translation unit that compiles stb_vorbis (the Ogg Vorbis decoder SDL2_mixer carries), from
// memory only, so it builds the same for the browser without extra libraries.
#include "engine/audio/StbVorbisNames.h"

#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_STDIO
#include <stb/stb_vorbis.h>
