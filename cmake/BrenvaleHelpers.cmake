# Test and benchmark targets are named after what they test or measure, as
# that is spelled (a class, a routine, a window, a program), behind tst_ or
# bench_, and built from the file of the same name: tst_RecordScan from
# tst_RecordScan.cpp, bench_SubjectQuery from bench_SubjectQuery.cpp.
function(brenvale_check_name name prefix sources)
    if(NOT name MATCHES "^${prefix}[A-Za-z0-9]+$" OR NOT "${name}.cpp" IN_LIST sources)
        message(FATAL_ERROR "${name}: a target of this kind is named ${prefix} and the name of "
                            "what it covers, and built from ${name}.cpp")
    endif()
endfunction()

# brenvale_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One executable per unit under test, run by CTest without a display.
function(brenvale_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    brenvale_check_name(${name} tst_ "${ARG_SOURCES}")
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;QT_LOGGING_RULES=qt.qpa.*=false"
        LABELS "${ARG_LABELS}")
endfunction()

# brenvale_add_bench(<name> SOURCES <files...> LIBS <targets...>)
# A Google Benchmark executable; benchmarks are run by hand, never by CTest.
function(brenvale_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    brenvale_check_name(${name} bench_ "${ARG_SOURCES}")
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
endfunction()
