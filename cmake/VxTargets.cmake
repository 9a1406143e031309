# vx_library(<target> [ROOMS <subfolders>...] [LINK <libs>...])
#   One static library from every .cpp/.c in the calling folder, or in the
#   named subfolders when the folder is divided into rooms (never tests/). Headers are included by their folder path from the
#   source root, e.g. #include "foundation/text/VxStrUtil.h".
function(vx_library target)
  cmake_parse_arguments(ARG "" "" "LINK;ROOMS" ${ARGN})
  set(folders ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_ROOMS)
    list(TRANSFORM ARG_ROOMS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE folders)
  endif()
  set(patterns "")
  foreach(folder IN LISTS folders)
    list(APPEND patterns ${folder}/*.cpp ${folder}/*.c)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    if(ARG_LINK)
      target_link_libraries(${target} PUBLIC ${ARG_LINK})
    endif()
  else()
    # A folder whose first sources are still on their way: headers only.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    if(ARG_LINK)
      target_link_libraries(${target} INTERFACE ${ARG_LINK})
    endif()
  endif()
endfunction()

# Every test runs through vx-test-world (testsupport/world): a world of its
# own (HOME, XDG_* folders, TMPDIR, machine hive, Firebird lock folder), made
# fresh for it and removed after it. Tests then share no file and ctest runs
# them side by side; no test needs a lock for its own files.
set(VX_TEST_WORLD ${VX_PROGRAM_DIR}/vx-test-world)

# Every test's time limit, the one for all: many times the longest test on a
# busy two-core machine, so only a hang reaches it. A run that keeps moving
# (a log that grows for ever) never looks hung to a test's own progress
# watch; this limit ends it. EveryTestHasATimeLimit checks that none is
# registered without it.
set(VX_TEST_TIME_LIMIT 900)

# vx_tests(<target> LINK <libs>... [ENV <VAR=value>...] [LOCK <resource>]
#          [SHARED_SETUP <suite>...])
#   One GoogleTest executable from every .cpp in the calling tests/ folder,
#   each of its tests registered with CTest on its own, run in a world of its
#   own. Tests run from the program folder and read the postal tables the
#   build writes there. Tests that name the same LOCK never run at the same
#   time: only for a resource of the whole machine, named with a comment
#   saying which and why. The suites named by SHARED_SETUP make one costly
#   thing in SetUpTestSuite (a closed list) that all their cases read: each
#   such suite is one test, so the thing is made once, not once a case.
function(vx_tests target)
  cmake_parse_arguments(ARG "" "LOCK" "LINK;ENV;SHARED_SETUP" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  # Test code itself is not optimized: it compiles in half the time, and the
  # code under test comes optimized from its libraries.
  target_compile_options(${target} PRIVATE -O0)
  target_link_libraries(${target} PRIVATE ${ARG_LINK} vx_test_folders GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # The folders come from a call, not the compile line: the objects of two
  # clones are the same and the compiler cache serves the second.
  target_compile_options(${target} PRIVATE "SHELL:-include ${CMAKE_SOURCE_DIR}/testsupport/folders/TestFolders.h")
  target_compile_definitions(${target} PRIVATE
    "VX_SOURCE_DIR=vxtest::SourceFolder()" "VX_PROGRAM_DIR=vxtest::ProgramFolder()")
  set(lock "")
  if(ARG_LOCK)
    set(lock RESOURCE_LOCK ${ARG_LOCK})
  endif()
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENV}"
    ENVIRONMENT_MODIFICATION "VX_POSTAL_DATA_DIR=set:${VX_PROGRAM_DIR}" ${lock})
  vx_discover_tests(${target} SHARED_SETUP ${ARG_SHARED_SETUP} PROPERTIES ${properties})
  # The suites' own tests, for vx_test_processors.
  set_target_properties(${target} PROPERTIES VX_SHARED_SETUP "${ARG_SHARED_SETUP}")
endfunction()

# vx_test_processors(<target> <name-regex> <cores>)
#   The tests of <target> (made by vx_tests) whose names match <name-regex>
#   keep <cores> cores busy: they run several programs side by side, or a
#   program that works on several cores. CTest is told (PROCESSORS), so
#   `ctest -j N` never puts more work than N cores on the machine, and so is
#   the test (VX_TEST_PROCESSORS, read by vxtest::TestCores()), which then
#   runs no more than that at once. A SHARED_SETUP suite's test is known
#   now; the others are listed when the target is built, so their properties
#   are set by a script CTest reads after the list (there, an environment
#   modification adds to the test's own).
function(vx_test_processors target regex cores)
  get_target_property(suites ${target} VX_SHARED_SETUP)
  foreach(suite IN LISTS suites)
    if(suite MATCHES "${regex}")
      set_property(TEST ${suite} PROPERTY PROCESSORS ${cores})
      set_property(TEST ${suite} APPEND PROPERTY ENVIRONMENT_MODIFICATION "VX_TEST_PROCESSORS=set:${cores}")
    endif()
  endforeach()
  string(MD5 key "${regex}")
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}-processors-${key}.cmake)
  file(WRITE ${script}
    "foreach(test IN LISTS ${target}_TESTS)\n"
    "  if(test MATCHES [==[${regex}]==])\n"
    "    set_tests_properties(\"\${test}\" PROPERTIES PROCESSORS ${cores}\n"
    "      ENVIRONMENT_MODIFICATION \"VX_TEST_PROCESSORS=set:${cores}\")\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# vx_discover_tests(<target> [SHARED_SETUP <suite>...] [PROPERTIES <name> <value>...])
#   Registers each test of a GoogleTest executable with CTest, run from the
#   build folder in a world of its own; each SHARED_SETUP suite is one test
#   named after the suite. CMake 3.25 runs a discovered test through its
#   target's CROSSCOMPILING_EMULATOR only (TEST_LAUNCHER is 3.29): that is
#   where the world goes.
function(vx_discover_tests target)
  cmake_parse_arguments(ARG "" "" "SHARED_SETUP;PROPERTIES" ${ARGN})
  set(ARG_PROPERTIES TIMEOUT ${VX_TEST_TIME_LIMIT} ${ARG_PROPERTIES})
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${VX_TEST_WORLD})
  # The tests are listed through the world when the target is built.
  add_dependencies(${target} vx-test-world)
  set(filter "")
  foreach(suite IN LISTS ARG_SHARED_SETUP)
    add_test(NAME ${suite} COMMAND ${VX_TEST_WORLD} $<TARGET_FILE:${target}> --gtest_filter=${suite}.*
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${suite} PROPERTIES ${ARG_PROPERTIES})
    list(APPEND filter "${suite}.*")
  endforeach()
  if(filter)
    list(JOIN filter ":" filter)
    set(filter TEST_FILTER "-${filter}")
  endif()
  # NO_PRETTY_VALUES: a named parameter ends the test's name ("/Debug"), with
  # no value after it; ctest keeps no times for names with spaces and would
  # start those tests last, however long they take.
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    ${filter}
    PROPERTIES ${ARG_PROPERTIES})
endfunction()

# vx_test(<name> COMMAND <command> [<arg>...] [PROPERTIES <name> <value>...])
#   One test that is a command of its own (a script, a tool, a program of the
#   build named by its target), run in a world of its own.
function(vx_test name)
  cmake_parse_arguments(ARG "" "" "COMMAND;PROPERTIES" ${ARGN})
  list(POP_FRONT ARG_COMMAND command)
  if(TARGET ${command})
    set(command $<TARGET_FILE:${command}>)
  endif()
  add_test(NAME ${name} COMMAND ${VX_TEST_WORLD} ${command} ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${VX_TEST_TIME_LIMIT} ${ARG_PROPERTIES})
endfunction()

# vx_link_existing(<target> <libs>...)
#   Links those of the named project libraries that exist in this build, so a
#   folder can name the stand-ins it uses before every one of them has landed.
function(vx_link_existing target)
  foreach(lib IN LISTS ARGN)
    if(TARGET ${lib})
      get_target_property(kind ${target} TYPE)
      if(kind STREQUAL "INTERFACE_LIBRARY")
        target_link_libraries(${target} INTERFACE ${lib})
      else()
        target_link_libraries(${target} PUBLIC ${lib})
      endif()
    endif()
  endforeach()
endfunction()

# Form packages for the program: tools/make-form-package packs an authored
# FOLDER (layout.xml first, then its pages by name) into the program folder's
# forms/ under each of the NAMES given after it (without ".zcf"), again
# whenever a file of the folder changes.
function(vx_form_package folder)
  file(GLOB inputs CONFIGURE_DEPENDS ${folder}/layout.xml ${folder}/*.svg ${folder}/*.emf)
  set(outputs)
  foreach(name IN LISTS ARGN)
    set(out ${VX_PROGRAM_DIR}/forms/${name}.zcf)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VX_PROGRAM_DIR}/forms
      COMMAND make-form-package ${folder} ${out}
      DEPENDS make-form-package ${inputs} VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  get_filename_component(stem ${folder} NAME)
  add_custom_target(vx_form_package_${stem} ALL DEPENDS ${outputs})
endfunction()
