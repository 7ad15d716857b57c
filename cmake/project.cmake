# Build settings shared by every target: static runtime, dependencies, charsets, tests.

set(DEPS_DIR "${CMAKE_SOURCE_DIR}/build/deps" CACHE PATH "Cross-built dependencies (scripts/setup)")
set(DEPS_PREFIX "${DEPS_DIR}/${MINGW_TRIPLE}")
list(PREPEND CMAKE_FIND_ROOT_PATH "${DEPS_PREFIX}")

# A bare Windows must run the programs: no MinGW runtime DLL beside them.
add_link_options(-static -static-libgcc -static-libstdc++)
add_compile_definitions(WINVER=0x0601 _WIN32_WINNT=0x0601 NOMINMAX)
# The project's own code builds without a warning, and a new one fails the build: the
# compiler, the resource scripts' preprocessor and the linker treat warnings as errors.
# The dependencies are built by scripts/setup with their own flags; their headers are
# included as system headers.
add_compile_options(-Wall -Wno-unknown-pragmas $<$<COMPILE_LANGUAGE:C,CXX>:-Werror>)
string(APPEND CMAKE_RC_FLAGS " --preprocessor-arg=-Werror")
add_link_options(-Wl,--fatal-warnings)

# zlib from the MinGW package, libpng from scripts/setup.
add_library(dep_zlib INTERFACE)
target_link_libraries(dep_zlib INTERFACE /usr/${MINGW_TRIPLE}/lib/libz.a)
add_library(dep_png INTERFACE)
target_include_directories(dep_png INTERFACE ${DEPS_PREFIX}/include)
target_link_libraries(dep_png INTERFACE ${DEPS_PREFIX}/lib/libpng16.a dep_zlib)
# picojson is header only; copied so the cross build never sees the host's /usr/include.
add_library(dep_picojson INTERFACE)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/picojson_only)
configure_file(/usr/include/picojson.h ${CMAKE_BINARY_DIR}/picojson_only/picojson.h COPYONLY)
target_include_directories(dep_picojson SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/picojson_only)

# The teacher program and the note library work in the ANSI code page 932: their
# narrow literals are stored as CP932 bytes. The student program works in UTF-16.
function(use_ansi_cp932 target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:-fexec-charset=CP932>)
endfunction()
function(use_unicode target)
  target_compile_definitions(${target} PUBLIC UNICODE _UNICODE)
endfunction()

# windres leaves no dependency file: make a resource script's object depend on the files it
# includes (and theirs, one level further), so a changed template or id is rebuilt.
function(resource_depends rc)
  get_filename_component(rc ${rc} ABSOLUTE)
  set(found "")
  set(pending ${rc})
  foreach(level 1 2)
    set(next "")
    foreach(file ${pending})
      get_filename_component(dir ${file} DIRECTORY)
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
        foreach(base ${dir} ${CMAKE_SOURCE_DIR})
          if(EXISTS ${base}/${name})
            get_filename_component(path ${base}/${name} ABSOLUTE)
            list(APPEND found ${path})
            list(APPEND next ${path})
            break()
          endif()
        endforeach()
      endforeach()
    endforeach()
    set(pending ${next})
  endforeach()
  if(found)
    list(REMOVE_DUPLICATES found)
    set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${found})
  endif()
endfunction()

# add_wine_test(name SOURCES ... LIBS ...): one GoogleTest program, one ctest entry,
# run under Wine through the cross-compiling emulator.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-run)
function(add_wine_test name)
  cmake_parse_arguments(T "ANSI;UNICODE;GUI" "" "SOURCES;LIBS;RESOURCES" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_RESOURCES})
  foreach(rc ${T_RESOURCES})
    resource_depends(${rc})
  endforeach()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} dep_gtest)
  if(T_ANSI)
    use_ansi_cp932(${name})
  endif()
  if(T_UNICODE)
    use_unicode(${name})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  # A test that reads its windows back from the screen runs alone: a window of a test
  # running beside it could cover what it reads. So does one that places the cursor (its
  # screens open where the cursor is), reads its clip or reads the foreground: the display's
  # one cursor and one foreground window are shared by all tests, and Wine lets the clip go
  # whenever another program takes the foreground.
  foreach(src ${T_SOURCES})
    file(STRINGS ${src} reads_screen LIMIT_COUNT 1
         REGEX "GetDC\\((nullptr|NULL|0)\\)|box_test_support\\.h|app_test_support\\.h|WindowShot\\.h|SetCursorPos|GetClipCursor|GetForegroundWindow")
    if(reads_screen)
      set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
      break()
    endif()
  endforeach()
endfunction()

if(BUILD_TESTING_WINE OR BUILD_BENCHMARKS)
  add_library(dep_gtest INTERFACE)
  target_include_directories(dep_gtest SYSTEM INTERFACE ${DEPS_PREFIX}/include)
  target_link_libraries(dep_gtest INTERFACE ${DEPS_PREFIX}/lib/libgmock.a
    ${DEPS_PREFIX}/lib/libgtest_main.a ${DEPS_PREFIX}/lib/libgtest.a)
  add_library(dep_benchmark INTERFACE)
  target_include_directories(dep_benchmark SYSTEM INTERFACE ${DEPS_PREFIX}/include)
  target_compile_definitions(dep_benchmark INTERFACE BENCHMARK_STATIC_DEFINE)
  target_link_libraries(dep_benchmark INTERFACE ${DEPS_PREFIX}/lib/libbenchmark_main.a
    ${DEPS_PREFIX}/lib/libbenchmark.a shlwapi)
endif()

# add_wine_test_folder(prefix [ANSI|UNICODE] LIBS ...): one test program per test_*.cpp
# of the calling folder, named <prefix>_<file>; a test_x.rc beside test_x.cpp is linked in.
# Files ending in _w.cpp are built as UTF-16 programs and link LIBS_W instead when given.
function(add_wine_test_folder prefix)
  cmake_parse_arguments(F "ANSI;UNICODE" "" "LIBS;LIBS_W" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(src ${sources})
    get_filename_component(stem ${src} NAME_WE)
    set(rc "")
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${stem}.rc)
      set(rc ${CMAKE_CURRENT_SOURCE_DIR}/${stem}.rc)
    endif()
    if(stem MATCHES "_w$" AND F_LIBS_W)
      add_wine_test(${prefix}_${stem} UNICODE SOURCES ${src} RESOURCES ${rc} LIBS ${F_LIBS_W})
    elseif(F_UNICODE OR stem MATCHES "_w$")
      add_wine_test(${prefix}_${stem} UNICODE SOURCES ${src} RESOURCES ${rc} LIBS ${F_LIBS})
    else()
      add_wine_test(${prefix}_${stem} ANSI SOURCES ${src} RESOURCES ${rc} LIBS ${F_LIBS})
    endif()
  endforeach()
endfunction()
