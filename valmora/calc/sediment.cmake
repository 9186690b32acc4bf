# The river database of sediment inputs, the riverbed condition sets and the file copies
# of case folders.
add_library(vsediment STATIC
    ${CMAKE_CURRENT_LIST_DIR}/filecopy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kasen.cpp ${CMAKE_CURRENT_LIST_DIR}/kasyocond.cpp)
target_include_directories(vsediment PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vsediment PUBLIC vreach vcalc vstore vshellcommon vjet PRIVATE vfiles)

valmora_test(test_sediment
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/kasen_test.cpp ${CMAKE_CURRENT_LIST_DIR}/kasyocond_test.cpp
    LIBS vsediment vmsgtest fixture_river)
