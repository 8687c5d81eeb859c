# Opening projects from the desktop (command line, drops), started the way main() starts the program: CTest hands
# the test Qt's own options and the scaling variables, which must change nothing.
add_executable(test_desktop_open ${CMAKE_CURRENT_LIST_DIR}/test_desktop_open.cpp)
target_link_libraries(test_desktop_open PRIVATE corvanta_app Qt6::Test)
corvanta_test_precompile(test_desktop_open corvanta_app)
target_compile_definitions(test_desktop_open PRIVATE CORVANTA_EXE="$<TARGET_FILE:corvanta>")
add_dependencies(test_desktop_open corvanta)
add_test(NAME test_desktop_open
         COMMAND test_desktop_open -reverse -style windows -platform no-such-platform -qwindowgeometry 200x100
                 --no-such-option notes.txt)
set_tests_properties(test_desktop_open PROPERTIES ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;QT_SCALE_FACTOR=1.25;QT_SCREEN_SCALE_FACTORS=1.5;QT_AUTO_SCREEN_SCALE_FACTOR=1;QT_ENABLE_HIGHDPI_SCALING=1;QT_SCALE_FACTOR_ROUNDING_POLICY=PassThrough")

# The installed files and the Debian package, checked with the desktop's own tools (desktop-file-validate,
# appstreamcli, update-mime-database with xdg-mime, man). The package is packed from the release build that
# scripts/run.sh and scripts/build-deb.sh share (build/release), made there when it is missing or out of date.
if(CORVANTA_PACKAGING)
  add_test(NAME test_install_files
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/packaging/check_install.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
  add_test(NAME test_debian_package
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/packaging/check_deb.sh ${PROJECT_SOURCE_DIR}
                   ${PROJECT_SOURCE_DIR}/build/package-check ${PROJECT_VERSION})
  # The package's build is the longest test: it starts first (a high COST), before CTest has measured
  # anything, and the other tests fill what its build and packing leave of the cores. No test is timed.
  set_tests_properties(test_debian_package PROPERTIES TIMEOUT 1800 COST 1000)
endif()
