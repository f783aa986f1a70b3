# Shared build helpers. Every folder under src/ is one static library whose sources are
# the .cpp/.h files of that folder (src/app's feature folders belong to its library); every
# folder under tests/ is one test executable.

set(ZENLAR_WARNINGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wshadow -Werror)
# Tests and benchmarks keep line tables only: enough for a backtrace, and full debug info of
# their template-heavy sources costs about a third of their compile time.
set(ZENLAR_LINE_TABLES_ONLY $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
# The tests' own code is compiled without optimisation in both builds: the checks are the same,
# the libraries under test keep theirs, and the template-heavy test sources compile in about half
# the time (most of a cold build is theirs).
set(ZENLAR_TEST_OPTIONS ${ZENLAR_WARNINGS} ${ZENLAR_LINE_TABLES_ONLY} -O0)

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

# Precompiled headers. A target of five or more sources includes one; targets whose flags and
# usage requirements are the same (the same compile options and definitions, here and through
# everything they link) share it. It is built by a holder of its own, an object library of one
# empty source with the first such target's links, options and definitions, so that building
# one target never waits for another of its group. GCC refuses a header built with other
# flags, and -Winvalid-pch with -Werror makes that fail the build instead of going slow.
set(ZENLAR_PCH_MIN_SOURCES 5)
set(ZENLAR_PCH_CORE
    <algorithm> <atomic> <chrono> <functional> <memory> <mutex> <optional> <vector>
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QFuture> <QHash> <QList> <QObject>
    <QPointer> <QSet> <QString> <QStringList> <QTimer> <QVariant>)
set(ZENLAR_PCH_WIDGETS
    <QApplication> <QBoxLayout> <QFontMetricsF> <QPainter> <QPainterPath> <QPushButton>
    <QVariantAnimation> <QWidget>)
set(ZENLAR_PCH_TESTS <gtest/gtest.h>)

# Every target that <target> takes usage requirements from, itself left out.
function(zenlar_usage_closure target out)
  get_target_property(queue ${target} LINK_LIBRARIES)
  set(seen)
  while(queue)
    list(POP_FRONT queue item)
    # Link-only entries carry no usage requirements; ::@ entries mark the linking folder.
    if(item MATCHES "^\\$<LINK_ONLY:" OR item MATCHES "^::@" OR NOT TARGET "${item}" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND queue ${next})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(zenlar_cpp_count target out)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  set(${out} ${count} PARENT_SCOPE)
endfunction()

# Every target declared in <dir> and below.
function(zenlar_targets_below dir out)
  get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
  get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
  foreach(sub ${subdirs})
    zenlar_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Called once, after every target is declared.
function(zenlar_precompile_headers)
  if(NOT ZENLAR_PCH)
    return()
  endif()
  set(empty ${PROJECT_BINARY_DIR}/zenlar_pch_holder.cpp)
  file(CONFIGURE OUTPUT ${empty} CONTENT "// Builds a precompiled header; no code of its own.\n")
  zenlar_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(keys)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    zenlar_cpp_count(${target} count)
    if(count LESS ZENLAR_PCH_MIN_SOURCES)
      continue()
    endif()
    zenlar_usage_closure(${target} closure)
    get_target_property(options ${target} COMPILE_OPTIONS)
    get_target_property(definitions ${target} COMPILE_DEFINITIONS)
    set(usage)
    foreach(item ${closure})
      foreach(property INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_DEFINITIONS)
        get_target_property(value ${item} ${property})
        if(value)
          list(APPEND usage ${value})
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES usage)
    list(SORT usage)
    set(headers ${ZENLAR_PCH_CORE})
    if(Qt6::Widgets IN_LIST closure)
      list(APPEND headers ${ZENLAR_PCH_WIDGETS})
    endif()
    if(GTest::gtest IN_LIST closure OR GTest::GTest IN_LIST closure)
      list(APPEND headers ${ZENLAR_PCH_TESTS})
    endif()
    string(SHA1 key "${options}|${definitions}|${usage}|${headers}")
    if(NOT key IN_LIST keys)
      list(APPEND keys ${key})
      string(REGEX REPLACE "^zenlar_" "" holder ${target})
      set(holder zenlar_pch_${holder})
      set(holder_${key} ${holder})
      add_library(${holder} OBJECT ${empty})
      get_target_property(links ${target} LINK_LIBRARIES)
      list(FILTER links EXCLUDE REGEX "^::@")
      target_link_libraries(${holder} PRIVATE ${links})
      if(options)
        target_compile_options(${holder} PRIVATE ${options})
      endif()
      if(definitions)
        target_compile_definitions(${holder} PRIVATE ${definitions})
      endif()
      set_target_properties(${holder} PROPERTIES AUTOMOC OFF)
      target_precompile_headers(${holder} PRIVATE ${headers})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${holder_${key}})
    message(VERBOSE "${target}: precompiled headers of ${holder_${key}}")
  endforeach()
endfunction()
