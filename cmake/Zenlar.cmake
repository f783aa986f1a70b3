# Shared build helpers. Every folder under src/ is one static library whose sources are
# the .cpp/.h files of that folder (src/app's feature folders belong to its library); every
# folder under tests/ is one test executable.

set(ZENLAR_WARNINGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Werror)
# Tests and benchmarks keep line tables only: enough for a backtrace, and full debug info of
# their template-heavy sources costs about a third of their compile time.
set(ZENLAR_LINE_TABLES_ONLY $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
# Under the sanitizers the tests' own code is compiled without optimisation: the checks are the
# same, the libraries under test keep theirs, and the template-heavy test sources compile in
# about two thirds of the time.
set(ZENLAR_TEST_OPTIONS ${ZENLAR_WARNINGS} ${ZENLAR_LINE_TABLES_ONLY} $<$<BOOL:${ZENLAR_SANITIZE}>:-O0>)

# Ninja re-runs a target's moc step only when a header it already parsed changes, so a header
# that a re-glob adds would get no moc. When the file list differs from the last configure,
# drop the step's stamp so that it runs again.
function(zenlar_autogen_follows_globs target)
  get_target_property(files ${target} SOURCES)
  string(JOIN "\n" listing ${files})
  set(record ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(previous "")
  if(EXISTS ${record})
    file(READ ${record} previous)
  endif()
  if(NOT previous STREQUAL listing)
    file(WRITE ${record} "${listing}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# zenlar_library(<name> [SOURCES <files>...] [EXCLUDE <files>...] [LINKS <targets>...])
# Builds the static library zenlar_<name> from the sources of the calling folder, or from
# SOURCES (names relative to the folder), leaving out EXCLUDE.
function(zenlar_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;EXCLUDE;LINKS" ${ARGN})
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  if(ARG_EXCLUDE)
    list(TRANSFORM ARG_EXCLUDE PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    list(REMOVE_ITEM sources ${ARG_EXCLUDE})
  endif()
  set(target zenlar_${name})
  list(FILTER sources INCLUDE REGEX "\\.(cpp|h)$")
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${target} PRIVATE ${ZENLAR_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
    zenlar_autogen_follows_globs(${target})
  else()
    # A folder that holds only headers so far.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# zenlar_test(<name> [GUI] [MACSIM] [SOURCES <files>...] [LINKS <targets>...] [LABELS <l>...])
# One GoogleTest executable. Without SOURCES it takes every .cpp of the calling folder.
# GUI links the QApplication main (offscreen platform), otherwise a QCoreApplication main.
# MACSIM runs the whole executable inside the simulated Mac.
# The name follows the folder: tests/managers/disk_macsim builds test_managers_disk_macsim; a
# second executable of the same folder adds a word (test_monitoring_benchmark_measurements).
function(zenlar_test name)
  cmake_parse_arguments(ARG "GUI;MACSIM" "" "SOURCES;LINKS;LABELS" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" expected "test_${folder}")
  if(NOT name STREQUAL expected AND NOT name MATCHES "^${expected}_")
    message(FATAL_ERROR "tests/${folder}: name the test executable ${expected} (or ${expected}_<word>), not ${name}")
  endif()
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  add_executable(${name} ${sources})
  set_property(GLOBAL APPEND PROPERTY ZENLAR_TEST_TARGETS ${name})
  target_compile_options(${name} PRIVATE ${ZENLAR_TEST_OPTIONS})
  zenlar_autogen_follows_globs(${name})
  if(ARG_GUI)
    set(main zenlar_test_main_gui)
  else()
    set(main zenlar_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} zenlar_testsupport ${main})
  set(labels ${ARG_LABELS})
  if(ARG_MACSIM)
    add_test(NAME ${name}
             COMMAND ${PROJECT_SOURCE_DIR}/tests/macsim/macsim -- $<TARGET_FILE:${name}>
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77
                         FIXTURES_REQUIRED zenlar_real_machine)
    list(APPEND labels macsim)
  else()
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(ARG_GUI)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
endfunction()
