# The result lists of the non-uniform flow run.
add_library(vflowlist STATIC ${CMAKE_CURRENT_LIST_DIR}/futoulist.cpp ${CMAKE_CURRENT_LIST_DIR}/FormKekkaFutou.cpp)
target_include_directories(vflowlist PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vflowlist PUBLIC vshellgrid vshellapp vshellcommon vcalc vfiles)

valmora_test(test_flowlist SOURCES ${CMAKE_CURRENT_LIST_DIR}/futoulist_test.cpp LIBS vtestapp vflowlist vmsgtest)

# The engines' control files and the riverbed condition files.
add_library(vrunfiles STATIC ${CMAKE_CURRENT_LIST_DIR}/runfiles.cpp)
target_include_directories(vrunfiles PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vrunfiles PUBLIC vsediment vstore vshellcommon vjet vfiles)

valmora_test(test_runfiles SOURCES ${CMAKE_CURRENT_LIST_DIR}/runfiles_test.cpp LIBS vrunfiles vmsgtest)

# The calculation controller.
add_library(vkadocomm STATIC ${CMAKE_CURRENT_LIST_DIR}/kadocomm.cpp ${CMAKE_CURRENT_LIST_DIR}/flowcommands.cpp)
target_include_directories(vkadocomm PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vkadocomm PUBLIC vrunfiles vflowlist vreach vcalc vcalcforms vsediment vshellapp vstore vfiles)

valmora_test(test_kadocomm
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/kadocomm_test.cpp ${CMAKE_SOURCE_DIR}/valmora/store/casestest.cpp
    LIBS vtestapp vkadocomm vcases vsetup fixture_river vmsgtest)
add_dependencies(test_kadocomm vcmd selmar ruvane pavlek tobrin ostrin durnel)
