# The title picture: the maker draws it and writes INKPO.PIC into the demo
# directory, so the program started there shows it.

add_executable(inkpost_mkpic ${CMAKE_SOURCE_DIR}/tools/inkpost_mkpic.cpp)
target_link_libraries(inkpost_mkpic PRIVATE inkpost_ui)

set(INKPOST_TITLE_PICTURE ${INKPOST_DEMO_DIR}/INKPO.PIC)
add_custom_command(
  OUTPUT ${INKPOST_TITLE_PICTURE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${INKPOST_DEMO_DIR}
  COMMAND inkpost_mkpic ${INKPOST_TITLE_PICTURE}
  DEPENDS inkpost_mkpic
  COMMENT "Drawing the title picture"
  VERBATIM)
add_custom_target(inkpost_title_picture ALL DEPENDS ${INKPOST_TITLE_PICTURE})
add_dependencies(inkpost_title_picture demo)

# The end-to-end tests are made later (tests/); they start the program with
# this picture.
function(inkpost_title_picture_test_setup)
  if(TARGET e2e_tests)
    add_dependencies(e2e_tests inkpost_title_picture)
    target_compile_definitions(e2e_tests PRIVATE INKPOST_TITLE_PICTURE="${INKPOST_TITLE_PICTURE}")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL inkpost_title_picture_test_setup)
