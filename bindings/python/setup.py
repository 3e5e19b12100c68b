"""The parts of the kuvero project that pyproject.toml cannot state: the compiled kuvero._fast
(CPython's stable ABI from 3.10 on: one wheel for every later Python) and, when the project is
a build folder's python/, the C library lying beside the module, which the wheel then carries."""
import os

from setuptools import Extension, setup

HERE = os.path.dirname(os.path.abspath(__file__))
LIBRARY = "libkuvero.so.1"

package_data = ["py.typed"]
if os.path.exists(os.path.join(HERE, "kuvero", LIBRARY)):
    package_data.append(LIBRARY)

setup(
    ext_modules=[Extension("kuvero._fast", ["src/_fast.c"], py_limited_api=True)],
    package_data={"kuvero": package_data},
    options={"bdist_wheel": {"py_limited_api": "cp310"}},
)
