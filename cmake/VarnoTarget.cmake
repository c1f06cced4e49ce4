# Warnings for the project's own code; third-party headers are included as system headers.
function(varno_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
  # The media libraries' time-base and error-text macros are compound literals, which clang's pedantic
  # C++ mode reports wherever they are used.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -Wno-c99-extensions)
  endif()
endfunction()

# varno_library(<name> SOURCES ... [DEPS ...]): one static library per source folder.
function(varno_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  varno_warnings(${name})
endfunction()
