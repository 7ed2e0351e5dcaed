# Tests of the Windows cross build, run through Wine (the cross toolchain's emulator): every test
# that holds on any system, and the Windows cases. Paths handed to them are the Wine drive's.
find_package(GTest REQUIRED)
include(GoogleTest)

# Wine sees the build machine's root as drive Z:.
function(qm_wine_path out path)
    set(${out} "Z:${path}" PARENT_SCOPE)
endfunction()

# Listed when ctest runs, so that the build itself never starts Wine.
function(qm_wine_tests target)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
endfunction()

add_executable(services_tests
    command_table_test.cpp
    executable_path_test.cpp
    json_text_test.cpp
    manual_locator_test.cpp
    path_text_test.cpp
    folder_reader_win_test.cpp
    json_string_test.cpp
    natural_order_test.cpp
    settings_store_win_test.cpp
    utf8_valid_test.cpp
    wide_text_test.cpp
)
target_link_libraries(services_tests PRIVATE qm_services advapi32 GTest::gtest_main)
qm_wine_tests(services_tests)

add_executable(invoke_tests quillmere_invoke_win_test.cpp)
target_link_libraries(invoke_tests PRIVATE qm_services GTest::gtest_main)
target_compile_definitions(invoke_tests PRIVATE QM_INVOKE_PATH=L"Z:$<TARGET_FILE:quillmere-invoke>")
add_dependencies(invoke_tests quillmere-invoke)
qm_wine_tests(invoke_tests)

set(sample_page_table_cpp ${CMAKE_CURRENT_BINARY_DIR}/sample_page_table.cpp)
add_custom_command(
    OUTPUT ${sample_page_table_cpp}
    COMMAND pack_page_files ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/page_files ${sample_page_table_cpp}
            --function qm::testing::sample_page_table --depfile ${sample_page_table_cpp}.d
    DEPENDS pack_page_files
    DEPFILE ${sample_page_table_cpp}.d
    COMMENT "Packing the page-file fixture"
    VERBATIM)
qm_wine_path(fixture_dir ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/page_files)
qm_wine_path(dist_dir ${PROJECT_SOURCE_DIR}/dist)
add_executable(shell_tests
    page_files_test.cpp
    pack_page_files_test.cpp
    window_icon_test.cpp
    ${sample_page_table_cpp}
)
target_compile_definitions(shell_tests PRIVATE
    QM_PAGE_FIXTURE_DIR="${fixture_dir}" QM_PAGE_DIST_DIR="${dist_dir}")
target_include_directories(shell_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(shell_tests PRIVATE qm_page_files qm_window_icon GTest::gtest_main)
qm_wine_tests(shell_tests)

add_executable(shell_rules_tests
    app_menu_test.cpp
    page_bridge_test.cpp
    page_policy_test.cpp
    reply_parts_test.cpp
)
target_link_libraries(shell_rules_tests PRIVATE qm_shell GTest::gtest_main)
qm_wine_tests(shell_rules_tests)

# Again under a Japanese locale, where the system's narrow texts and a program's narrow arguments
# are in code page 932 and could not hold every character. The build machine has no Japanese
# locale of its own, so Wine cannot map names outside ASCII to its files there: the cases that
# make such files run only above.
set(japanese_locale LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 QM_EXPECT_ANSI_CODE_PAGE=932)
add_test(NAME japanese_locale_error_texts
    COMMAND services_tests --gtest_filter=ErrorText.*:FolderReaderWindows.ShowsAFile*)
add_test(NAME japanese_locale_invoke
    COMMAND invoke_tests --gtest_filter=-*.ReadsAFolderNamedInJapanese)
set_tests_properties(japanese_locale_error_texts japanese_locale_invoke PROPERTIES
    ENVIRONMENT "${japanese_locale}")

# The window without its web view, with real keys; needs a display, which scripts/test-windows.sh
# gives the whole run (Wine's server keeps the display of the program that started it).
add_executable(win32_window_tests
    accelerator_test.cpp
    win32_window_test.cpp
    ${PROJECT_SOURCE_DIR}/native/shell/application.cpp
)
target_link_libraries(win32_window_tests PRIVATE qm_platform_win32 qm_page_files GTest::gtest_main)
target_link_options(win32_window_tests PRIVATE -mwindows -mconsole)
add_test(NAME win32_window COMMAND win32_window_tests)
