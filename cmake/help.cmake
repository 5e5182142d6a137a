# The built-in help: the packer turns data/help/topics.txt into a C++ source
# with the help block, compiled into inkpost_help.

# The packer's core is shared by the tool and the help tests.
add_library(inkpost_helppack_core STATIC ${CMAKE_SOURCE_DIR}/tools/help_pack.cpp)
target_include_directories(inkpost_helppack_core PUBLIC ${CMAKE_SOURCE_DIR}/tools ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(inkpost_helppack_core PUBLIC inkpost_ui)

add_executable(inkpost_helppack ${CMAKE_SOURCE_DIR}/tools/inkpost_helppack.cpp
                                ${CMAKE_SOURCE_DIR}/src/help/help_topics.cpp)
target_link_libraries(inkpost_helppack PRIVATE inkpost_helppack_core)

set(INKPOST_HELP_SOURCE ${CMAKE_SOURCE_DIR}/data/help/topics.txt)
set(INKPOST_HELP_BLOCK_CPP ${CMAKE_BINARY_DIR}/generated/help_block.cpp)
add_custom_command(
  OUTPUT ${INKPOST_HELP_BLOCK_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND inkpost_helppack ${INKPOST_HELP_SOURCE} ${INKPOST_HELP_BLOCK_CPP}
  DEPENDS inkpost_helppack ${INKPOST_HELP_SOURCE}
  COMMENT "Packing the help texts"
  VERBATIM)
target_sources(inkpost_help PRIVATE ${INKPOST_HELP_BLOCK_CPP})

# The help tests are made later (tests/); they read the source texts and use
# the packer's core.
function(inkpost_help_test_setup)
  if(TARGET help_tests)
    target_link_libraries(help_tests PRIVATE inkpost_helppack_core)
    target_compile_definitions(help_tests PRIVATE INKPOST_HELP_SOURCE="${INKPOST_HELP_SOURCE}")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL inkpost_help_test_setup)
