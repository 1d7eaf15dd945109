# Warnings for the project's own targets only; third-party headers come in as system includes.
# Clang has no -Wshadow=local; its -Wshadow is the nearest (locals shadowing locals and parameters).
function(wb_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wno-unused-parameter
                                           $<IF:$<CXX_COMPILER_ID:Clang>,-Wshadow,-Wshadow=local>)
  if(WB_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
