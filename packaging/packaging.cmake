# The installed system and its Debian package: cmake --install, and cpack -G DEB in the build.
#
# The programs live together in their program folder (lib/kuvero-ruzarir) with links in bin/.
# Beside them lies ainehake.oma holding "*": the family's own redirection sends each user's
# data folder (the error log, window placement) to the user's documents folder or profile,
# never into the program folder, which users cannot write.
include(GNUInstallDirs)

set(KUVERO_PROGRAM_DIR "lib/kuvero-ruzarir" CACHE STRING "The program folder, under the prefix")
file(RELATIVE_PATH _kuvero_bin_to_programs "/p/${CMAKE_INSTALL_BINDIR}" "/p/${KUVERO_PROGRAM_DIR}")

install(FILES packaging/ainehake.oma DESTINATION ${KUVERO_PROGRAM_DIR})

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
# where the Qt parts are, and its target may come after this file.
function(kuvero_install_programs)
  set(programs kuvero)
  foreach(program kuvero-muistio kuvero-palvelut)
    if(TARGET ${program})
      list(APPEND programs ${program})
      install(FILES packaging/${program}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
      install(FILES packaging/${program}.svg DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
      install(FILES "${KUVERO_MAN_DIR}/${program}.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
  endforeach()
  install(TARGETS ${programs} RUNTIME DESTINATION ${KUVERO_PROGRAM_DIR})
  foreach(program IN LISTS programs)
    install(CODE "
      set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
      file(MAKE_DIRECTORY \"\${_bin}\")
      file(CREATE_LINK \"${_kuvero_bin_to_programs}/${program}\" \"\${_bin}/${program}\" SYMBOLIC)
      message(STATUS \"Installing: \${_bin}/${program} -> ${_kuvero_bin_to_programs}/${program}\")")
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL kuvero_install_programs)

# The Debian package of everything installed above.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kuvero-ruzarir)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kuvero")
set(CPACK_PACKAGE_CONTACT "Kuvero <tuki@kuvero.fi>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Kuvero Ruzarir: the Kuvero family's text editor and business library")
set(CPACK_PACKAGE_DESCRIPTION
  "The plain-text editor kuvero-muistio of the Kuvero family of Finnish accounting and payroll programs, the
family's services window kuvero-palvelut, the command-line tool kuvero, and the family's business library
for C (libkuvero.so, kuvero.h, pkg-config and CMake files) and Python (the module kuvero): Finnish
account numbers and IBANs, BICs, payment references, identity codes and business IDs, barcodes and the
bank barcode, banking days, deadlines, arithmetic in numeric fields and the ISO 20022 credit-transfer file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3, xdg-utils, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-stdnum")
include(CPack)
