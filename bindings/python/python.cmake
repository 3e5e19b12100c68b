# The Python module over libkuvero.so (ctypes, no compiled extension). In the build it lies
# in <build>/python/kuvero and loads this build's library; installed, it loads the installed
# library by its place relative to the module.
set(KUVERO_PYTHON_DIR "lib/python3/dist-packages" CACHE STRING
  "Where the Python module is installed, under the prefix (Debian's python3 reads lib/python3/dist-packages)")

file(GLOB KUVERO_PYTHON_SOURCES RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}/bindings/python/kuvero"
  CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/bindings/python/kuvero/*.py")
foreach(f IN LISTS KUVERO_PYTHON_SOURCES)
  configure_file("bindings/python/kuvero/${f}" "${CMAKE_BINARY_DIR}/python/kuvero/${f}" COPYONLY)
  install(FILES "bindings/python/kuvero/${f}" DESTINATION "${KUVERO_PYTHON_DIR}/kuvero")
endforeach()

file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/python/kuvero/_kirjasto.py" CONTENT
"# The C library of this build.\nPOLKU = \"$<TARGET_FILE:kuvero_c>\"\nSUHTEELLINEN = False\n")
file(RELATIVE_PATH _kuvero_python_to_lib "/p/${KUVERO_PYTHON_DIR}/kuvero" "/p/${CMAKE_INSTALL_LIBDIR}")
file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/python-install/_kirjasto.py" CONTENT
"# The installed C library, relative to this module.\nPOLKU = \"${_kuvero_python_to_lib}/$<TARGET_SONAME_FILE_NAME:kuvero_c>\"\nSUHTEELLINEN = True\n")
install(FILES "${CMAKE_BINARY_DIR}/python-install/_kirjasto.py" DESTINATION "${KUVERO_PYTHON_DIR}/kuvero")
