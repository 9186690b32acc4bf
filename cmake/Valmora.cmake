# valmora_library(<var> <STATIC|SHARED|OBJECT|INTERFACE> <sources...>)
# The one library of the current folder. Its name is the folder's path from the repository root
# with "/" as "_" (valmora/calc/document: valmora_calc_document), so that a name says where the
# library is: a rules folder's library ends in _rules, a forms folder's in _forms, test
# support's in _testing. The name is left in <var> for the folder's own settings; other folders
# link the library by that name. A library whose file name is fixed sets OUTPUT_NAME. The
# dependency check refuses a library named otherwise.
function(valmora_library var)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" name "${folder}")
    add_library(${name} ${ARGN})
    set(${var} ${name} PARENT_SCOPE)
endfunction()

# True in `out` when `libs` reach, through their links, a library in `stops` or one not yet
# defined (whose links cannot be known).
function(valmora_links_reach out stops)
    set(todo ${ARGN})
    set(seen)
    while(todo)
        list(POP_FRONT todo lib)
        if(lib IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${lib})
        if(lib IN_LIST stops)
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
        if(lib MATCHES "::" OR lib MATCHES "^[-$]" OR lib STREQUAL CMAKE_DL_LIBS)
            continue()
        endif()
        if(NOT TARGET ${lib})
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
        get_target_property(links ${lib} LINK_LIBRARIES)
        if(links)
            list(APPEND todo ${links})
        endif()
    endwhile()
    set(${out} FALSE PARENT_SCOPE)
endfunction()

# valmora_test(<name> [LONG] [SHARDS <n>] SOURCES <files...> LIBS <libs...>)
# A GoogleTest executable registered with ctest as one test: the program runs its cases in one
# process, so Qt, the display connection and the data root template are set up once per
# program, not once per case (on a machine where starting processes does not scale with its
# cores, that start-up was most of the suite's time). Pick cases with gtest's own filter:
# `GTEST_FILTER='Suite.*' ctest -R <name>`. The test carries the label `fast` when the program
# needs no display and no data root (it links neither Qt Widgets nor the data root set-up), so
# that `ctest -L fast` runs while editing. LONG marks a program that runs for seconds: ctest
# starts it first when it has no timings of an earlier run (on a clean build), so that no long
# program is left to run alone at the end. SHARDS registers a program of many long cases as
# that many tests (`<name>_<i>`), each running its share of the cases through gtest's sharding,
# so that they run side by side.
function(valmora_test name)
    cmake_parse_arguments(T "LONG" "SHARDS" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} cmake_testenv platform_testing GTest::gtest
        GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # Optimising the tests' own sources took most of the build (a test source compiled 2.5 times
    # as long at -O2 as at -O0) and gained their runs nothing: what they test stays optimised,
    # and the sanitizers check unoptimised code as well.
    target_compile_options(${name} PRIVATE -O0)
    # A program's test sources compile as one unit, so GoogleTest's and Qt's headers are parsed
    # once per program, not once per source: a third of the tests' compile time. A fixture in a
    # source's anonymous namespace is that source's own, not a header's, as GCC takes it there.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    # A library's tests may link its test support from the testing/ folder added after it: the
    # label is decided once every folder is in, at the end of the top directory.
    set_property(GLOBAL PROPERTY valmora_test_libs_${name} ${T_LIBS})
    set_property(GLOBAL PROPERTY valmora_test_long_${name} ${T_LONG})
    set_property(GLOBAL PROPERTY valmora_test_shards_${name} ${T_SHARDS})
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
        CALL valmora_add_test [[${name}]] [[${CMAKE_CURRENT_BINARY_DIR}]])")
endfunction()

# Without timings, ctest starts the tests of higher cost first: the long programs, then the
# desktop programs, then the rest.
function(valmora_add_test name workdir)
    get_property(libs GLOBAL PROPERTY valmora_test_libs_${name})
    get_property(long GLOBAL PROPERTY valmora_test_long_${name})
    get_property(shards GLOBAL PROPERTY valmora_test_shards_${name})
    valmora_links_reach(slow "Qt6::Widgets;Qt6::Gui;setup_dataroot" ${libs})
    set(tests ${name})
    if(shards)
        set(tests "")
        math(EXPR last "${shards} - 1")
        foreach(i RANGE ${last})
            add_test(NAME ${name}_${i} COMMAND ${name} WORKING_DIRECTORY ${workdir})
            set_tests_properties(${name}_${i} PROPERTIES
                ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
            list(APPEND tests ${name}_${i})
        endforeach()
    else()
        add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${workdir})
    endif()
    set_tests_properties(${tests} PROPERTIES TIMEOUT 300 COST 1)
    if(long)
        set_tests_properties(${tests} PROPERTIES COST 100)
    elseif(slow)
        set_tests_properties(${tests} PROPERTIES COST 10)
    endif()
    if(NOT slow)
        set_tests_properties(${tests} PROPERTIES LABELS fast)
    endif()
endfunction()

# Every target defined under a folder, its subfolders included.
function(valmora_targets_under dir out)
    get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        valmora_targets_under(${sub} subfound)
        list(APPEND found ${subfound})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# valmora_dependency_graph(<folders> <targets> <programs>)
# Writes what the dependency check (cmake/depcheck.py) reads into depcheck/ of the build: the
# folders in their order, the programs (what ships: they and what they link are production,
# everything else is a test, a benchmark or test support), each target's type, folder and
# direct links, and the tools that read the build's output (ninja for the compiler's include
# lists, nm for the objects' symbols, Qt Widgets' library for its symbols).
function(valmora_dependency_graph folders targets programs)
    set(graph "folders\t${folders}\nprograms\t${programs}\n")
    foreach(t ${targets})
        get_target_property(type ${t} TYPE)
        get_target_property(dir ${t} SOURCE_DIR)
        file(RELATIVE_PATH dir ${CMAKE_SOURCE_DIR} ${dir})
        get_target_property(links ${t} LINK_LIBRARIES)
        if(NOT links)
            set(links "")
        endif()
        string(APPEND graph "${t}\t${type}\t${dir}\t${links}\n")
    endforeach()
    file(WRITE ${CMAKE_BINARY_DIR}/depcheck/libraries.txt "${graph}")
    set(widgets "")
    if(TARGET Qt6::Widgets)
        set(widgets "$<TARGET_FILE:Qt6::Widgets>")
    endif()
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/depcheck/tools.txt
        CONTENT "ninja\t${CMAKE_MAKE_PROGRAM}\nnm\t${CMAKE_NM}\nwidgets\t${widgets}\n")
endfunction()
