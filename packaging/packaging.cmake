# The installed system: cmake --install (with an uninstall target), and the files the Debian
# packages (debian/) take from it.
#
# The programs with windows live together in their program folder (lib/kuvero-ruzarir) with
# links in bin/. Beside them lies ainehake.oma holding "*": the family's own redirection sends
# each user's data folder (the error log, window placement) to the user's documents folder or
# data folder, never into the program folder, which users cannot write. The tool keeps no data
# folder and lies in bin/ itself.
include(GNUInstallDirs)

set(KUVERO_PROGRAM_DIR "lib/kuvero-ruzarir" CACHE STRING "The program folder, under the prefix")
file(RELATIVE_PATH _kuvero_bin_to_programs "/p/${CMAKE_INSTALL_BINDIR}" "/p/${KUVERO_PROGRAM_DIR}")

# The manual pages, written as sources in packaging/man: the version put in, then compressed
# as Debian keeps them. The tool's page is installed here, the windowed programs' pages with
# their programs below. The test manpages checks the pages as configured here.
set(KUVERO_MAN_DIR "${CMAKE_BINARY_DIR}/man")
find_program(KUVERO_GZIP gzip REQUIRED)
set(_kuvero_man_pages)
foreach(program kuvero kuvero-muistio kuvero-palvelut)
  configure_file(packaging/man/${program}.1 "${KUVERO_MAN_DIR}/${program}.1" @ONLY)
  add_custom_command(OUTPUT "${KUVERO_MAN_DIR}/${program}.1.gz"
    COMMAND "${KUVERO_GZIP}" -9nkf "${program}.1"
    DEPENDS "${KUVERO_MAN_DIR}/${program}.1"
    WORKING_DIRECTORY "${KUVERO_MAN_DIR}"
    COMMENT "Manual page of ${program}"
    VERBATIM)
  list(APPEND _kuvero_man_pages "${KUVERO_MAN_DIR}/${program}.1.gz")
endforeach()
add_custom_target(kuvero_manual ALL DEPENDS ${_kuvero_man_pages})
install(FILES "${KUVERO_MAN_DIR}/kuvero.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES packaging/kuvero.bash-completion DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
  RENAME kuvero)

# The programs, once every directory has declared its targets: the services window is built
# where the Qt parts are, and its target may come after this file. The links in bin/ are made
# in the build and installed as links, so that the manifest of the installation lists them.
function(kuvero_install_programs)
  install(TARGETS kuvero RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(windowed)
  foreach(program kuvero-muistio kuvero-palvelut)
    if(TARGET ${program})
      list(APPEND windowed ${program})
      install(FILES packaging/${program}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
      install(FILES packaging/${program}.svg DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
      string(REPLACE "kuvero-" "" _short ${program})
      install(FILES packaging/fi.kuvero.${_short}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
      install(FILES "${KUVERO_MAN_DIR}/${program}.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
      file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/bin-links")
      file(CREATE_LINK "${_kuvero_bin_to_programs}/${program}" "${CMAKE_BINARY_DIR}/bin-links/${program}" SYMBOLIC)
      install(FILES "${CMAKE_BINARY_DIR}/bin-links/${program}" DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
  endforeach()
  if(windowed)
    install(TARGETS ${windowed} RUNTIME DESTINATION ${KUVERO_PROGRAM_DIR})
    install(FILES packaging/ainehake.oma DESTINATION ${KUVERO_PROGRAM_DIR})
  endif()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL kuvero_install_programs)

# Installed into the system's own library folder (not into a staging DESTDIR), the new library
# is known to the dynamic linker only once ldconfig has run: run it then, as root; otherwise
# say what is left to do.
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "" AND CMAKE_INSTALL_PREFIX MATCHES "^/usr(/local)?/?$")
    find_program(_kuvero_ldconfig ldconfig PATHS /sbin /usr/sbin)
    execute_process(COMMAND id -u OUTPUT_VARIABLE _kuvero_uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(_kuvero_ldconfig AND _kuvero_uid STREQUAL "0")
      execute_process(COMMAND "${_kuvero_ldconfig}" RESULT_VARIABLE _kuvero_ldconfig_status)
      if(NOT _kuvero_ldconfig_status EQUAL 0)
        message(WARNING "ldconfig failed (${_kuvero_ldconfig_status}): run it as root before using libkuvero.so.1")
      endif()
    else()
      message(STATUS "Run 'sudo ldconfig' once, so that programs find the new libkuvero.so.1")
    endif()
  endif()
]])

# make uninstall (or ninja uninstall): removes every file the last installation from this
# build listed in install_manifest.txt, the links among them, and then the folders of ours
# left empty.
configure_file(packaging/uninstall.cmake.in "${CMAKE_BINARY_DIR}/kuvero_uninstall.cmake" @ONLY)
add_custom_target(uninstall COMMAND ${CMAKE_COMMAND} -P "${CMAKE_BINARY_DIR}/kuvero_uninstall.cmake"
  COMMENT "Removing the files of the last installation" VERBATIM)
