# The Python module over libkuvero.so: Python files over ctypes, and the compiled kuvero._fast
# (CPython's stable ABI, so one build serves every Python from 3.10 on) for the checks of
# numbers. In the build it lies in <build>/python/kuvero with this build's library beside it;
# <build>/python is a whole Python project too (pip install <build>/python makes a wheel that
# carries the library). Installed, it loads the installed library by its place relative to the
# module.
# The module's folder under the prefix is the interpreter's own for that prefix, asked of the
# python3 that will import it: on Debian lib/python3/dist-packages under /usr (the packages'),
# lib/python3.X/dist-packages under /usr/local; elsewhere the interpreter's scheme for a prefix
# of one's own (then PYTHONPATH names it). -DKUVERO_PYTHON_DIR=... names another folder.
find_program(KUVERO_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(KUVERO_PYTHON3 python3)
# Asked again when the prefix changes, unless the folder was named by hand.
if(NOT DEFINED CACHE{KUVERO_PYTHON_DIR} OR (KUVERO_PYTHON_DIR STREQUAL _KUVERO_PYTHON_DIR_ASKED
                                           AND NOT _KUVERO_PYTHON_DIR_PREFIX STREQUAL CMAKE_INSTALL_PREFIX))
  set(_kuvero_python_dir "lib/python3/dist-packages")
  if(KUVERO_PYTHON3)
    execute_process(COMMAND "${KUVERO_PYTHON3}" -c [[
import os, sys, sysconfig
prefix = os.path.normpath(sys.argv[1])
schemes = sysconfig.get_scheme_names()
if prefix == "/usr" and "deb_system" in schemes:
    path = sysconfig.get_path("purelib", "deb_system", vars={"base": "/usr", "platbase": "/usr"})
elif prefix == "/usr/local" and "posix_local" in schemes:
    path = sysconfig.get_path("purelib", "posix_local", vars={"base": "/usr", "platbase": "/usr"})
else:
    path = sysconfig.get_path("purelib", "posix_prefix", vars={"base": prefix, "platbase": prefix})
print(os.path.relpath(path, prefix))
]] "${CMAKE_INSTALL_PREFIX}"
      OUTPUT_VARIABLE _kuvero_python_dir_asked OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _kuvero_python_status)
    if(_kuvero_python_status EQUAL 0 AND NOT _kuvero_python_dir_asked MATCHES "^\\.\\.")
      set(_kuvero_python_dir "${_kuvero_python_dir_asked}")
    else()
      message(WARNING "${KUVERO_PYTHON3} did not tell its module folder under ${CMAKE_INSTALL_PREFIX}: using ${_kuvero_python_dir}")
    endif()
  endif()
  set(KUVERO_PYTHON_DIR "${_kuvero_python_dir}" CACHE STRING
    "Where the Python module is installed, under the prefix (the interpreter's own folder for the prefix)" FORCE)
  set(_KUVERO_PYTHON_DIR_ASKED "${_kuvero_python_dir}" CACHE INTERNAL "")
  set(_KUVERO_PYTHON_DIR_PREFIX "${CMAKE_INSTALL_PREFIX}" CACHE INTERNAL "")
endif()
message(STATUS "The Python module goes to ${CMAKE_INSTALL_PREFIX}/${KUVERO_PYTHON_DIR}")
set(_kuvero_py "${CMAKE_BINARY_DIR}/python")

file(GLOB KUVERO_PYTHON_SOURCES RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}/bindings/python/kuvero"
  CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/bindings/python/kuvero/*.py")
foreach(f IN LISTS KUVERO_PYTHON_SOURCES ITEMS py.typed)
  configure_file("bindings/python/kuvero/${f}" "${_kuvero_py}/kuvero/${f}" COPYONLY)
  install(FILES "bindings/python/kuvero/${f}" DESTINATION "${KUVERO_PYTHON_DIR}/kuvero")
endforeach()
foreach(f pyproject.toml setup.py src/_fast.c)
  configure_file("bindings/python/${f}" "${_kuvero_py}/${f}" COPYONLY)
endforeach()
# The build's module finds the library beside it; a path file of an earlier build would only mislead.
file(REMOVE "${_kuvero_py}/kuvero/_kirjasto.py")
add_custom_command(TARGET kuvero_c POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E create_symlink "$<TARGET_SONAME_FILE:kuvero_c>"
          "${_kuvero_py}/kuvero/$<TARGET_SONAME_FILE_NAME:kuvero_c>"
  VERBATIM)

file(RELATIVE_PATH _kuvero_python_to_lib "/p/${KUVERO_PYTHON_DIR}/kuvero" "/p/${CMAKE_INSTALL_LIBDIR}")
file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/python-install/_kirjasto.py" CONTENT
"# The installed C library, relative to this module.\nPOLKU = \"${_kuvero_python_to_lib}/$<TARGET_SONAME_FILE_NAME:kuvero_c>\"\nSUHTEELLINEN = True\n")
install(FILES "${CMAKE_BINARY_DIR}/python-install/_kirjasto.py" DESTINATION "${KUVERO_PYTHON_DIR}/kuvero")

# kuvero._fast needs Python's headers (Debian: python3-dev), those of the python3 the tests and
# the package use; without them the module makes the same calls through ctypes, only slower.
# Built with the sanitizers it could not be loaded into an interpreter built without them.
set(_kuvero_python_include "")
if(KUVERO_PYTHON3)
  execute_process(COMMAND "${KUVERO_PYTHON3}" -c "import sysconfig; print(sysconfig.get_paths()['include'])"
    OUTPUT_VARIABLE _kuvero_python_include OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(EXISTS "${_kuvero_python_include}/Python.h" AND NOT KUVERO_SANITIZE)
  enable_language(C)
  add_library(kuvero_python_fast MODULE bindings/python/src/_fast.c)
  # The stable ABI on Linux: the interpreter that loads the module provides every symbol.
  target_include_directories(kuvero_python_fast SYSTEM PRIVATE "${_kuvero_python_include}")
  set_target_properties(kuvero_python_fast PROPERTIES
    PREFIX "" OUTPUT_NAME "_fast" SUFFIX ".abi3.so" C_STANDARD 11
    C_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY "${_kuvero_py}/kuvero")
  # The module is used over this build's library: build both when either is asked for.
  add_dependencies(kuvero_python_fast kuvero_c)
  install(TARGETS kuvero_python_fast LIBRARY DESTINATION "${KUVERO_PYTHON_DIR}/kuvero")
elseif(NOT KUVERO_SANITIZE)
  message(WARNING "Python's headers (python3-dev) are missing: the Python module checks numbers through ctypes only")
endif()

# The module installed the Python way, into a virtual environment by pip, offline: from the
# sources (the library found by the dynamic linker) and from this build (the library carried
# in the wheel).
if(KUVERO_TESTS AND NOT KUVERO_SANITIZE AND EXISTS /usr/bin/python3)
  add_test(NAME python.venv
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/bindings/python/tests/venv_test.sh ${CMAKE_BINARY_DIR}
            ${CMAKE_CURRENT_SOURCE_DIR}/bindings/python)
  set_tests_properties(python.venv PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
