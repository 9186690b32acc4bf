# valmora_test(<name> SOURCES <files...> LIBS <libs...>)
# A GoogleTest executable registered with ctest; Qt runs offscreen in tests.
function(valmora_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VALMORA_SOURCE_DIR=${CMAKE_SOURCE_DIR};VALMORA_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
                   TIMEOUT 300)
endfunction()
