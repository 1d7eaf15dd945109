# The browser build (Emscripten): the libraries come from scripts/web-deps.sh's prefix, built for wasm
# from Debian's sources; header-only ones are copied there beside them.
set(WB_WEB_DEPS "$ENV{HOME}/.cache/waybound-web/prefix" CACHE PATH "The wasm libraries made by scripts/web-deps.sh")
if(NOT EXISTS "${WB_WEB_DEPS}/lib/libSDL2.a" OR NOT EXISTS "${WB_WEB_DEPS}/lib/libBulletDynamics.a")
  message(FATAL_ERROR "No wasm libraries in ${WB_WEB_DEPS}: run scripts/web-deps.sh (or scripts/web.sh --build-only)")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${WB_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${WB_WEB_DEPS}")
set(ENV{PKG_CONFIG_LIBDIR} "${WB_WEB_DEPS}/lib/pkgconfig:${WB_WEB_DEPS}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The game reads JSON through exceptions; the browser's own wasm exceptions cost far less than
# Emscripten's JavaScript emulation.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# Wasm SIMD (every browser since 2023: Chrome 91, Firefox 89, Safari 16.4) lets the compiler use 128-bit
# lanes in the game's own code (the wasm libraries from scripts/web-deps.sh are built without it). Exact
# IEEE lanes and no fused multiply-add, so the game's arithmetic is the native build's, bit for bit.
# Release stays at -O3 without link-time optimisation: with bench/web_figures.js (interleaved runs),
# -flto made the wasm larger (1.271 MB against 1.257 MB compressed, link twice as long) and no faster;
# -O2 (1.225 MB) and -Os (1.135 MB) are smaller, but their speed could not be told apart on a loaded
# machine, so the level the release build was measured at stays.
add_compile_options(-msimd128)
add_link_options(-msimd128)

# The page: the game's canvas, the asset bundle and what makes it installable and offline.
set(WB_WEB_PAGE_DIR "${CMAKE_BINARY_DIR}/page")
set(WB_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH "The font bundled with the page")

# The browser test: the served page in headless Chromium (ctest --preset web). The match it records in
# the page is replayed by the native tool of the debug build, which scripts/test.sh builds first.
set(WB_NATIVE_SIM "${CMAKE_SOURCE_DIR}/build/debug/apps/sim/sim" CACHE FILEPATH "The native sim that replays the page's recording")
enable_testing()
add_test(NAME web_browser
         COMMAND bash "${CMAKE_SOURCE_DIR}/tests/web/run.sh" "${WB_WEB_PAGE_DIR}" "${CMAKE_BINARY_DIR}/tests" "${WB_NATIVE_SIM}")
set_tests_properties(web_browser PROPERTIES TIMEOUT 900)
# The page's server on its own: methods, compressed twins and ETags, unreadable files, its command line.
add_test(NAME web_serve COMMAND node --test "${CMAKE_SOURCE_DIR}/tests/web/serve_test.js")
set_tests_properties(web_serve PROPERTIES TIMEOUT 120)

# Function names in the wasm for the browser's profiler (bench/web_figures.js --profile); off in the
# shipped page, where they only add to the download.
option(WB_WEB_FUNCTION_NAMES "Keep function names in the wasm for profiling" OFF)
if(WB_WEB_FUNCTION_NAMES)
  add_link_options(--profiling-funcs)
endif()
