# The desktop wallpaper setters against real services (Xvfb, xfconfd, GSettings
# keyfiles, a private session bus). Targets of their own until brelo_host_tests links.
set(BRELO_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

file(GLOB WALLPAPER_SOURCES CONFIGURE_DEPENDS ${BRELO_ROOT}/platform/host/qt/wallpaper/*.cpp)
add_library(brelo_wallpaper STATIC ${WALLPAPER_SOURCES})
target_include_directories(brelo_wallpaper PUBLIC ${BRELO_ROOT})
target_link_libraries(brelo_wallpaper PUBLIC Qt6::Gui Qt6::DBus PkgConfig::GIO PkgConfig::XCB)

# Sets the wallpaper in a process of its own, so GIO reads a test's environment afresh.
add_executable(brelo_set_wallpaper ${BRELO_ROOT}/tests/host/helpers/set_wallpaper_main.cpp)
target_link_libraries(brelo_set_wallpaper PRIVATE brelo_wallpaper)

file(GLOB WALLPAPER_TEST_SOURCES CONFIGURE_DEPENDS ${BRELO_ROOT}/tests/host/wallpaper_*.cpp)
add_executable(brelo_wallpaper_tests ${WALLPAPER_TEST_SOURCES})
set_target_properties(brelo_wallpaper_tests PROPERTIES AUTOMOC ON)
target_compile_definitions(brelo_wallpaper_tests
                           PRIVATE BRELO_SET_WALLPAPER="$<TARGET_FILE:brelo_set_wallpaper>")
add_dependencies(brelo_wallpaper_tests brelo_set_wallpaper)
target_link_libraries(brelo_wallpaper_tests PRIVATE brelo_wallpaper Qt6::Core Qt6::DBus GTest::gtest_main)
gtest_discover_tests(brelo_wallpaper_tests DISCOVERY_TIMEOUT 60
                     PROPERTIES TIMEOUT 120 LABELS host)
