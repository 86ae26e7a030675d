# Build rules shared by every folder.
#
# The same audio must give the same bits on every machine of one processor path, so nothing here
# may let the compiler reassociate, contract or retarget floating-point arithmetic: no fast-math,
# no fused multiply-add, no -march=native.

add_compile_options(
  -ffp-contract=off
  -fno-fast-math
  -Wall -Wextra -Wpedantic
  -Wformat=2 -Wformat-security -Wformat-signedness
  -Wcast-align -Wnull-dereference
  "$<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor;-Woverloaded-virtual>")
if(SONVIK_WERROR)
  add_compile_options(-Werror)
endif()

if(SONVIK_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(SONVIK_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT SONVIK_SANITIZE STREQUAL "")
  message(FATAL_ERROR "SONVIK_SANITIZE must be empty, address or thread")
endif()

# Fuzzing: every library is built with the fuzzer's coverage hooks and the address and
# undefined-behaviour sanitizers; only the harnesses of tests/fuzz link the fuzzer's main. clang
# links the sanitizer runtimes into programs only, so this configuration builds the target
# sonvik-fuzz (the harnesses link the module's code statically), not libsonvik.so.
option(SONVIK_FUZZ "Build the fuzz harnesses (clang only)" OFF)
if(SONVIK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SONVIK_FUZZ needs clang: configure with the fuzz preset")
  endif()
  if(NOT SONVIK_SANITIZE STREQUAL "")
    message(FATAL_ERROR "SONVIK_FUZZ brings its own sanitizers: leave SONVIK_SANITIZE empty")
  endif()
  # clang 14 does not know -Wformat-signedness, which gcc checks for us.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer -Wno-unknown-warning-option)
  add_link_options(-fsanitize=address,undefined)
  set(SONVIK_FUZZ_LINK_OPTIONS -fsanitize=fuzzer)
endif()

include(GNUInstallDirs)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# sonvik_add_library(NAME DIR [EXCLUDE path...] [LINK lib...])
# Builds every .cpp below DIR (less the excluded folders or files) into one static library. Sources are
# found when the build is configured, so a new file needs no list to be edited.
function(sonvik_add_library name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;LINK" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${dir}/${excluded}(/|$)")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
      $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/sonvik/toolkit>
      $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
    # The headers are C++20: a program that includes them gets that standard with the library.
    target_compile_features(${name} PUBLIC cxx_std_20)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
      $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/sonvik/toolkit>
      $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
    target_compile_features(${name} INTERFACE cxx_std_20)
  endif()
  # The tool kit installs as static libraries with their headers under include/sonvik/toolkit,
  # so that an installed program includes "storage/blocks/song_id.h" just as the tree does.
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${dir})
  set(excluded_patterns "")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(APPEND excluded_patterns PATTERN "${excluded}" EXCLUDE)
  endforeach()
  install(TARGETS ${name} EXPORT sonvik-targets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(DIRECTORY ${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/sonvik/toolkit/${relative}
    FILES_MATCHING PATTERN "*.h" ${excluded_patterns})
endfunction()
