# Every test program gets the environment of cmake/testenv.cpp (Qt offscreen, the source
# and bin folders); ctest's ENVIRONMENT property does not survive test discovery here.
add_library(valmora_testenv OBJECT ${CMAKE_CURRENT_LIST_DIR}/testenv.cpp)
target_compile_definitions(valmora_testenv PRIVATE
    VALMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VALMORA_BIN_DIR="${CMAKE_BINARY_DIR}/bin")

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

# valmora_test(<name> SOURCES <files...> LIBS <libs...>)
# A GoogleTest executable registered with ctest. Its tests carry the label `fast` when the
# program needs no display and no data root (it links neither Qt Widgets nor the data root
# set-up), so that `ctest -L fast` runs while editing.
function(valmora_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} valmora_testenv vtestsupport GTest::gtest GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # A library's tests may link its test support from the testing/ folder added after it: the
    # label is decided once every folder is in, at the end of the top directory.
    set_property(GLOBAL PROPERTY valmora_test_libs_${name} ${T_LIBS})
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
        CALL valmora_discover_test [[${name}]] [[${CMAKE_CURRENT_BINARY_DIR}]])")
endfunction()

function(valmora_discover_test name workdir)
    get_property(libs GLOBAL PROPERTY valmora_test_libs_${name})
    valmora_links_reach(slow "Qt6::Widgets;Qt6::Gui;vsetup" ${libs})
    set(labels)
    if(NOT slow)
        set(labels LABELS fast)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${workdir}
        PROPERTIES TIMEOUT 300 ${labels})
endfunction()
