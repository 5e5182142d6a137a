# Installing and packaging: the program, the database tool and the refresh
# command in bin/, the bundled data in share/inkpost/ (which the program
# searches beside its own directory) with the refresh script and the ZIP
# table it builds from, the manual pages in share/man/man1/ and the data's
# notes, the copyright file and the changelog in share/doc/inkpost/. CPack
# makes a Debian package of the same tree.

include(GNUInstallDirs)

install(TARGETS inkpost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(inkpost_installed_programs inkpost)
if(TARGET inkpost-mkdb)
  install(TARGETS inkpost-mkdb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(APPEND inkpost_installed_programs inkpost-mkdb)
endif()
# A stripping install (the package's) also takes out the compiler's .comment
# and .note sections, as dh_strip does.
if(CMAKE_STRIP)
  foreach(program ${inkpost_installed_programs})
    install(
      CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()")
  endforeach()
endif()

# The data files are made by the build (cmake/database.cmake and
# cmake/title_picture.cmake); PASZIP.DAT only when the build makes it.
set(INKPOST_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/inkpost)
install(FILES ${INKPOST_DEMO_DIR}/PASMEN.DAT ${INKPOST_DEMO_DIR}/PASCOM.DAT ${INKPOST_DEMO_DIR}/PASEXT.DAT
              ${INKPOST_DEMO_DIR}/INKPO.PIC DESTINATION ${INKPOST_DATA_DESTINATION})
install(FILES ${INKPOST_DEMO_DIR}/PASZIP.DAT DESTINATION ${INKPOST_DATA_DESTINATION} OPTIONAL)

# inkpost-refresh: any user's newer database, made by refresh_data.py and
# inkpost-mkdb (with the ZIP table) into ~/.local/share/inkpost.
# The installed copy carries the version, as the programs do.
configure_file(${CMAKE_SOURCE_DIR}/tools/inkpost-refresh ${CMAKE_BINARY_DIR}/packaging/inkpost-refresh @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/inkpost-refresh DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/tools/refresh_data.py ${CMAKE_SOURCE_DIR}/data/zip-districts.csv
        DESTINATION ${INKPOST_DATA_DESTINATION})
# The bundled snapshot's note, so that a copy of that snapshot is known by its date.
install(FILES ${CMAKE_SOURCE_DIR}/data/congress-legislators/SNAPSHOT
        DESTINATION ${INKPOST_DATA_DESTINATION}/congress-legislators)

install(FILES ${CMAKE_SOURCE_DIR}/data/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME data-README.md)

# The package's maintainer, in the control file and the changelog. A packager
# gives their own: -DINKPOST_MAINTAINER="Name <address>".
set(INKPOST_MAINTAINER "Inkpost developers <inkpost@users.noreply.github.com>"
    CACHE STRING "The package's maintainer, as \"Name <address>\"")
if(NOT INKPOST_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "INKPOST_MAINTAINER is \"${INKPOST_MAINTAINER}\"; expected \"Name <user@host.domain>\"")
endif()

# The copyright file, in Debian's machine-readable format, with the full texts
# of the project's licence (LICENSE) and the data's (the data set's own
# LICENSE). A licence paragraph's lines are indented by one space and its
# empty lines are " .".
function(inkpost_copyright_text variable file)
  file(READ ${file} text)
  if(ARGC GREATER 2)
    string(FIND "${text}" "${ARGV2}" start)
    if(start LESS 0)
      message(FATAL_ERROR "${file}: \"${ARGV2}\" not found")
    endif()
    string(SUBSTRING "${text}" ${start} -1 text)
  endif()
  string(REGEX REPLACE "[ \t\r\n]+$" "" text "${text}")
  string(REGEX REPLACE "[ \t]+\n" "\n" text "${text}")
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text "${text}")
  set(${variable} " ${text}" PARENT_SCOPE)
endfunction()
inkpost_copyright_text(INKPOST_EXPAT_TEXT ${CMAKE_SOURCE_DIR}/LICENSE "Permission is hereby granted")
inkpost_copyright_text(INKPOST_CC0_TEXT ${CMAKE_SOURCE_DIR}/data/congress-legislators/LICENSE)
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The changelog, in Debian's format; the package is native, so it is
# changelog.gz. Its newest entry must be this version's.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog.in inkpost_changelog_head LIMIT_COUNT 1)
if(NOT inkpost_changelog_head MATCHES "^inkpost \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog.in: its first entry is not of version ${PROJECT_VERSION}; add one")
endif()
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)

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
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
    COMMAND ${INKPOST_GZIP} -9nc ${CMAKE_BINARY_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
    COMMENT "Compressing the changelog")
  add_custom_target(inkpost_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${INKPOST_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The Debian package: `make package` (or `cpack` in the build directory).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME inkpost)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${INKPOST_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${INKPOST_MAINTAINER}")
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
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1, libtinfo6 (>= 6)")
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
    if(TARGET inkpost_changelog)
      add_dependencies(e2e_tests inkpost_changelog)
    endif()
    add_dependencies(e2e_tests inkpost-mkdb)
    # The package test checks the control fields and the hardening against
    # what this build was configured with. Only g++ is sure to leave fortified
    # calls in the programs: clang keeps the plain ones where glibc's wrappers
    # need GCC's builtins or the buffer's size is not known.
    target_compile_definitions(
      e2e_tests
      PRIVATE INKPOST_BUILD_DIR="${CMAKE_BINARY_DIR}" INKPOST_PACKAGE_VERSION="${PROJECT_VERSION}"
              INKPOST_PACKAGE_MAINTAINER="${INKPOST_MAINTAINER}" INKPOST_CPACK="${CMAKE_CPACK_COMMAND}"
              INKPOST_FORTIFIED_CALLS=$<AND:$<BOOL:${INKPOST_FORTIFY}>,$<CONFIG:Release,RelWithDebInfo,MinSizeRel>,$<CXX_COMPILER_ID:GNU>>)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL inkpost_install_test_setup)
