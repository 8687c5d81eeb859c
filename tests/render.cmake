corvanta_add_qtest(test_render_units SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_render_units.cpp LIBS corvanta_render)

if(TARGET corvanta-render)
  corvanta_add_qtest(test_render_cli SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_render_cli.cpp LIBS corvanta_app corvanta_render)
  target_include_directories(test_render_cli PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_compile_definitions(test_render_cli PRIVATE
    CORVANTA_RENDER_EXE="$<TARGET_FILE:corvanta-render>"
    RENDER_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/data/render"
    LSAN_SUPPRESSIONS="${CMAKE_CURRENT_LIST_DIR}/lsan.supp")
  add_dependencies(test_render_cli corvanta-render)
  # Each case starts the renderer, a sanitized build among them; a hung child must fail the test, not the run.
  # The longest of the ordinary tests: started among the first (see test_debian_package's COST).
  set_tests_properties(test_render_cli PROPERTIES TIMEOUT 600 COST 100)
  corvanta_add_qtest(test_templates SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_templates.cpp LIBS corvanta_render)
  target_include_directories(test_templates PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_compile_definitions(test_templates PRIVATE
    CORVANTA_RENDER_EXE="$<TARGET_FILE:corvanta-render>"
    LSAN_SUPPRESSIONS="${CMAKE_CURRENT_LIST_DIR}/lsan.supp")
  add_dependencies(test_templates corvanta-render)
  # The manual pages, the metainfo, the package description and the user manual against the renderer's --help.
  add_test(NAME test_help_texts
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/packaging/check_texts.sh ${PROJECT_SOURCE_DIR}
                   $<TARGET_FILE:corvanta-render>)
  set_tests_properties(test_help_texts PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
# The user manual's menu commands and batch options, and the renderer's manual page, against the programs.
corvanta_add_qtest(test_manual_commands SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_manual_commands.cpp
                   LIBS corvanta_app corvanta_render)
target_compile_definitions(test_manual_commands PRIVATE CORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
