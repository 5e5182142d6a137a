# The bundled address database: inkpost-mkdb turns data/members.csv,
# data/committees.csv and data/zip-districts.csv into PASMEN.DAT, PASCOM.DAT,
# PASEXT.DAT and PASZIP.DAT in the demo directory, so the program started
# there searches the real Congress and finds members by ZIP code. The
# Congress and the date of the data come from data/edition.csv.

# The builder's core is shared by the tool, its tests and the benchmarks.
file(GLOB inkpost_mkdb_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/mkdb/*.cpp)
add_library(inkpost_mkdb_core STATIC ${inkpost_mkdb_sources})
target_include_directories(inkpost_mkdb_core PUBLIC ${CMAKE_SOURCE_DIR}/tools ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(inkpost_mkdb_core PUBLIC inkpost_database inkpost_ui inkpost_platform)
# --version tells the project version; public so the tests can compare.
target_compile_definitions(inkpost_mkdb_core PUBLIC INKPOST_VERSION="${PROJECT_VERSION}")

add_executable(inkpost-mkdb ${CMAKE_SOURCE_DIR}/tools/inkpost_mkdb.cpp)
target_link_libraries(inkpost-mkdb PRIVATE inkpost_mkdb_core)
set_target_properties(inkpost-mkdb PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

set(INKPOST_MEMBERS_CSV ${CMAKE_SOURCE_DIR}/data/members.csv)
set(INKPOST_COMMITTEES_CSV ${CMAKE_SOURCE_DIR}/data/committees.csv)
set(INKPOST_MEMBER_FILE ${INKPOST_DEMO_DIR}/PASMEN.DAT)
set(INKPOST_COMMITTEE_FILE ${INKPOST_DEMO_DIR}/PASCOM.DAT)
set(INKPOST_ZIP_CSV ${CMAKE_SOURCE_DIR}/data/zip-districts.csv)
set(INKPOST_ZIP_FILE ${INKPOST_DEMO_DIR}/PASZIP.DAT)
set(INKPOST_EXTRAS_FILE ${INKPOST_DEMO_DIR}/PASEXT.DAT)

# data/edition.csv: the header "congress,as_of" and one row; read again
# whenever it changes.
set(INKPOST_EDITION_CSV ${CMAKE_SOURCE_DIR}/data/edition.csv)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${INKPOST_EDITION_CSV})
file(STRINGS ${INKPOST_EDITION_CSV} inkpost_edition_lines)
list(LENGTH inkpost_edition_lines inkpost_edition_count)
if(NOT inkpost_edition_count EQUAL 2)
  message(FATAL_ERROR "${INKPOST_EDITION_CSV}: a header and one row are expected")
endif()
list(GET inkpost_edition_lines 0 inkpost_edition_header)
list(GET inkpost_edition_lines 1 inkpost_edition_row)
string(STRIP "${inkpost_edition_header}" inkpost_edition_header)
string(STRIP "${inkpost_edition_row}" inkpost_edition_row)
if(NOT inkpost_edition_header STREQUAL "congress,as_of"
   OR NOT inkpost_edition_row MATCHES "^([0-9]+),([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
  message(FATAL_ERROR "${INKPOST_EDITION_CSV}: expected congress,as_of and a row such as 119,2026-06-15")
endif()
set(INKPOST_CONGRESS ${CMAKE_MATCH_1})
set(INKPOST_AS_OF ${CMAKE_MATCH_2})

add_custom_command(
  OUTPUT ${INKPOST_MEMBER_FILE} ${INKPOST_COMMITTEE_FILE} ${INKPOST_EXTRAS_FILE} ${INKPOST_ZIP_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${INKPOST_DEMO_DIR}
  COMMAND inkpost-mkdb --label 26 --congress ${INKPOST_CONGRESS} --as-of ${INKPOST_AS_OF} --zip ${INKPOST_ZIP_CSV}
          ${INKPOST_MEMBERS_CSV} ${INKPOST_COMMITTEES_CSV} ${INKPOST_DEMO_DIR}
  DEPENDS inkpost-mkdb ${INKPOST_MEMBERS_CSV} ${INKPOST_COMMITTEES_CSV} ${INKPOST_ZIP_CSV} ${INKPOST_EDITION_CSV}
  COMMENT "Building the address database"
  VERBATIM)
add_custom_target(inkpost_database_files ALL DEPENDS ${INKPOST_MEMBER_FILE} ${INKPOST_COMMITTEE_FILE}
                                                     ${INKPOST_EXTRAS_FILE} ${INKPOST_ZIP_FILE})
add_dependencies(inkpost_database_files demo)

# The builder's tests read the bundled tables; the benchmarks write their
# data file with the builder's writer and look up ZIPs in the bundled ZIP
# file. Both are made later.
function(inkpost_database_test_setup)
  if(TARGET tools_tests)
    target_compile_definitions(tools_tests PRIVATE INKPOST_MEMBERS_CSV="${INKPOST_MEMBERS_CSV}"
                                                   INKPOST_COMMITTEES_CSV="${INKPOST_COMMITTEES_CSV}"
                                                   INKPOST_ZIP_CSV="${INKPOST_ZIP_CSV}"
                                                   INKPOST_EDITION_CSV="${INKPOST_EDITION_CSV}")
  endif()
  if(TARGET inkpost_bench)
    target_link_libraries(inkpost_bench PRIVATE inkpost_mkdb_core)
    target_compile_definitions(inkpost_bench PRIVATE INKPOST_ZIP_FILE="${INKPOST_ZIP_FILE}")
    add_dependencies(inkpost_bench inkpost_database_files)
  endif()
  if(TARGET e2e_tests)
    add_dependencies(e2e_tests inkpost_database_files)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL inkpost_database_test_setup)
