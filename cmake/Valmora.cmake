# Every test program gets the environment of cmake/testenv.cpp (Qt offscreen, the source
# and bin folders); ctest's ENVIRONMENT property does not survive test discovery here.
add_library(valmora_testenv OBJECT ${CMAKE_CURRENT_LIST_DIR}/testenv.cpp)
target_compile_definitions(valmora_testenv PRIVATE
    VALMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VALMORA_BIN_DIR="${CMAKE_BINARY_DIR}/bin")

# valmora_test(<name> SOURCES <files...> LIBS <libs...>)
# A GoogleTest executable registered with ctest.
function(valmora_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} valmora_testenv vtestsupport GTest::gtest GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES TIMEOUT 300)
endfunction()
