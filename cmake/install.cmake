# Installing and packaging: the program, the database tool and the refresh
# command in bin/, the bundled data in share/inkpost/ (which the program
# searches beside its own directory) with the refresh script and the ZIP
# table it builds from, the manual pages in share/man/man1/ and the data's
# notes in share/doc/inkpost/. CPack makes a Debian package of the same tree.

include(GNUInstallDirs)

install(TARGETS inkpost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET inkpost-mkdb)
  install(TARGETS inkpost-mkdb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The data files are made by the build (cmake/database.cmake and
# cmake/title_picture.cmake); PASZIP.DAT only when the build makes it.
set(INKPOST_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/inkpost)
install(FILES ${INKPOST_DEMO_DIR}/PASMEN.DAT ${INKPOST_DEMO_DIR}/PASCOM.DAT ${INKPOST_DEMO_DIR}/PASEXT.DAT
              ${INKPOST_DEMO_DIR}/INKPO.PIC DESTINATION ${INKPOST_DATA_DESTINATION})
install(FILES ${INKPOST_DEMO_DIR}/PASZIP.DAT DESTINATION ${INKPOST_DATA_DESTINATION} OPTIONAL)

# inkpost-refresh: any user's newer database, made by refresh_data.py and
# inkpost-mkdb (with the ZIP table) into ~/.local/share/inkpost.
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/inkpost-refresh DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/tools/refresh_data.py ${CMAKE_SOURCE_DIR}/data/zip-districts.csv
        DESTINATION ${INKPOST_DATA_DESTINATION})
# The bundled snapshot's note, so that a copy of that snapshot is known by its date.
install(FILES ${CMAKE_SOURCE_DIR}/data/congress-legislators/SNAPSHOT
        DESTINATION ${INKPOST_DATA_DESTINATION}/congress-legislators)

install(FILES ${CMAKE_SOURCE_DIR}/data/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME data-README.md)

# Manual pages, compressed as Debian keeps them (gzip -9n: no name or time
# stamp in the file, so the package is the same from build to build).
set(INKPOST_MAN_PAGES ${CMAKE_SOURCE_DIR}/man/inkpost.1 ${CMAKE_SOURCE_DIR}/man/inkpost-mkdb.1
                      ${CMAKE_SOURCE_DIR}/man/inkpost-refresh.1)
find_program(INKPOST_GZIP gzip)
if(INKPOST_GZIP)
  set(compressed_pages)
  foreach(page ${INKPOST_MAN_PAGES})
    get_filename_component(page_name ${page} NAME)
    set(compressed ${CMAKE_BINARY_DIR}/man/${page_name}.gz)
    add_custom_command(
      OUTPUT ${compressed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${INKPOST_GZIP} -9nc ${page} > ${compressed}
      DEPENDS ${page}
      COMMENT "Compressing ${page_name}")
    list(APPEND compressed_pages ${compressed})
  endforeach()
  add_custom_target(inkpost_man_pages ALL DEPENDS ${compressed_pages})
  install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${INKPOST_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The Debian package: `make package` (or `cpack` in the build directory).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME inkpost)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Inkpost developers <inkpost@localhost>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Inkpost developers <inkpost@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen letter writer with a Congress address database")
# The long description; CPack puts the summary line before it and indents it.
set(CPACK_PACKAGE_DESCRIPTION
    "Inkpost is a text-mode program for writing letters to members of the
United States Congress: an editor for the letter, a database of the
members and their committees to search, and placing of the found
members' addresses into the letter, a printout or a mail-merge file.
The bundled database describes the 119th Congress.")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The run-time libraries: found by dpkg-shlibdeps from the programs
# themselves where it is installed, else the terminal libraries by name.
find_program(INKPOST_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(INKPOST_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1, libncursesw6 (>= 6), libtinfo6 (>= 6)")
endif()
# inkpost-refresh runs on Python 3 with PyYAML; the program itself needs neither.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3, python3-yaml")
include(CPack)

# The install test (tests/e2e/) installs this build into a prefix of its own.
function(inkpost_install_test_setup)
  if(TARGET e2e_tests)
    if(TARGET inkpost_man_pages)
      add_dependencies(e2e_tests inkpost_man_pages)
    endif()
    add_dependencies(e2e_tests inkpost-mkdb)
    target_compile_definitions(e2e_tests PRIVATE INKPOST_BUILD_DIR="${CMAKE_BINARY_DIR}")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL inkpost_install_test_setup)
