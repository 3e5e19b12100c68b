# libkuvero.so: the business library behind a C interface (capi/kuvero.h), for programs in
# any language. It carries the library's static parts inside and exports only kuvero_*.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The static parts go into a shared library too.
set_target_properties(kuvero_text kuvero_platform kuvero_services kuvero_library PROPERTIES
  POSITION_INDEPENDENT_CODE ON)

add_library(kuvero_c SHARED capi/boundary.cpp capi/routines.cpp capi/sepa.cpp capi/numbers.cpp)
# The soname stays libkuvero.so.1 while programs built against an earlier header keep working;
# the file's version follows the newest version node of capi/kuvero.map (KUVERO_1.3).
set_target_properties(kuvero_c PROPERTIES
  OUTPUT_NAME kuvero
  EXPORT_NAME kuvero
  VERSION 1.3.0
  SOVERSION 1
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  PUBLIC_HEADER capi/kuvero.h)
target_include_directories(kuvero_c PUBLIC
  $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/capi>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_link_libraries(kuvero_c PRIVATE kuvero_library)
# kuvero_version() is the project's release; kuvero.h's macros are checked against it.
target_compile_definitions(kuvero_c PRIVATE KUVERO_RELEASE_MAJOR=${PROJECT_VERSION_MAJOR}
  KUVERO_RELEASE_MINOR=${PROJECT_VERSION_MINOR})
target_link_options(kuvero_c PRIVATE "-Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/capi/kuvero.map")
if(NOT KUVERO_SANITIZE)
  target_link_options(kuvero_c PRIVATE "-Wl,--no-undefined")
endif()
set_property(TARGET kuvero_c APPEND PROPERTY LINK_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/capi/kuvero.map")

install(TARGETS kuvero_c EXPORT KuveroTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# find_package(Kuvero): relocatable, so an unpacked or moved installation still finds itself.
install(EXPORT KuveroTargets NAMESPACE Kuvero:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Kuvero)
configure_package_config_file(capi/KuveroConfig.cmake.in "${CMAKE_BINARY_DIR}/KuveroConfig.cmake"
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Kuvero)
write_basic_package_version_file("${CMAKE_BINARY_DIR}/KuveroConfigVersion.cmake"
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES "${CMAKE_BINARY_DIR}/KuveroConfig.cmake" "${CMAKE_BINARY_DIR}/KuveroConfigVersion.cmake"
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Kuvero)

# pkg-config: the prefix is found from the .pc file's own place, for the same reason.
file(RELATIVE_PATH KUVERO_PC_PREFIX "/p/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/p")
string(REGEX REPLACE "/$" "" KUVERO_PC_PREFIX "${KUVERO_PC_PREFIX}")
configure_file(capi/kuvero.pc.in "${CMAKE_BINARY_DIR}/kuvero.pc" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/kuvero.pc" DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The examples that show how to call the library, installed with its documentation.
set(KUVERO_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/kuvero-ruzarir" CACHE STRING
  "Where the documentation and examples are installed, under the prefix")
install(FILES capi/examples/iban_example.c DESTINATION ${KUVERO_DOC_DIR}/examples)
install(FILES capi/examples/cmake-project/CMakeLists.txt capi/examples/cmake-project/bankday.c
  DESTINATION ${KUVERO_DOC_DIR}/examples/cmake-project)
