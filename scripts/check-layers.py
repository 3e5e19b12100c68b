#!/usr/bin/env python3
"""Checks that the lower layers include only what lies below them.

    check-layers.py [ROOT]      checks the source tree at ROOT (default: this checkout)
    check-layers.py --self-test checks the checker on a small tree of its own

Each offending include is printed as FILE:LINE: #include ... with what the folder may include,
and the exit status is 1. A quoted include that names no file of the tree is an offence too:
its layer cannot be told, so it is not let through.
"""
import os
import re
import sys
import tempfile

# The one table of directions: a folder of a lower layer and the folders it may include.
# A file belongs to the longest folder of the table that holds it.
ALLOWED = {
    "text/": ("text/",),
    "platform/": ("platform/", "text/"),
    "services/": ("services/", "platform/", "text/"),
    "library/": ("library/", "services/", "platform/", "text/"),
}
# Only these folders include Qt, whether its own headers or the Qt backend's.
QT_FOLDERS = ("platform/qt/", "apps/")
QT_BACKEND = "platform/qt/"
# Not layers of the system: tests and benchmarks reach every layer, and the build folders
# hold generated files.
NOT_CHECKED = ("tests/", "bench/", "build", ".git/", ".ci/")
SOURCE_SUFFIXES = (".hpp", ".cpp", ".h", ".c", ".cc", ".cxx", ".hh", ".inl", ".ipp")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(path, folders):
    """The longest of folders that holds path, or None."""
    best = None
    for f in folders:
        if path.startswith(f) and (best is None or len(f) > len(best)):
            best = f
    return best


def project_folders(root):
    return {name + "/" for name in os.listdir(root) if os.path.isdir(os.path.join(root, name))}


def resolve(root, including, target, quoted, top):
    """The included file as a path from root, or None when it is not a file of the tree."""
    if quoted:
        beside = os.path.normpath(os.path.join(os.path.dirname(including), target))
        if not beside.startswith("..") and os.path.isfile(os.path.join(root, beside)):
            return beside.replace(os.sep, "/")
    from_root = os.path.normpath(target).replace(os.sep, "/")
    if os.path.isfile(os.path.join(root, from_root)):
        return from_root
    # A project header that is not there (yet) still names its layer by its folder.
    if folder_of(from_root, top):
        return from_root
    return None


def check_file(root, rel, top):
    offences = []
    layer = folder_of(rel, ALLOWED)
    qt_allowed = folder_of(rel, QT_FOLDERS) is not None
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            quoted = m.group(1) == '"'
            target = m.group(2).strip()
            shown = "%s:%d: %s" % (rel, number, line.strip())
            if not quoted and target.startswith("Q"):
                if not qt_allowed:
                    offences.append(shown + "  -- only %s include Qt" % ", ".join(QT_FOLDERS))
                continue
            if not quoted and not folder_of(target, top):
                continue  # a system header
            included = resolve(root, rel, target, quoted, top)
            if included is None:
                if layer:
                    offences.append(shown + "  -- names no file of the tree")
                continue
            if included.startswith(QT_BACKEND) and not qt_allowed:
                offences.append(shown + "  -- only %s include Qt" % ", ".join(QT_FOLDERS))
                continue
            if layer and not folder_of(included, ALLOWED[layer]):
                offences.append(shown + "  -- %s includes only %s" % (layer, ", ".join(ALLOWED[layer])))
    return offences


def check_tree(root):
    top = project_folders(root)
    offences, checked = [], 0
    for folder, dirs, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root).replace(os.sep, "/")
        rel_folder = "" if rel_folder == "." else rel_folder + "/"
        dirs[:] = sorted(d for d in dirs if not (rel_folder + d + "/").startswith(NOT_CHECKED))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                offences += check_file(root, rel_folder + name, top)
                checked += 1
    return offences, checked


def self_test():
    """Plants each kind of offence (and includes that are allowed) in a small tree and checks
    that exactly the offences are reported, each at its line."""
    files = {
        "text/ansi.hpp": '#include <string>\n#include "text/vb.hpp"\n#include "platform/forms.hpp"\n',
        "text/vb.hpp": '#include "ansi.hpp"\n',
        "platform/forms.hpp": '#include "text/ansi.hpp"\n#include "services/errors.hpp"\n'
                              '#include <QWidget>\n',
        "platform/headless/headless.cpp": '#include "platform/forms.hpp"\n#include "platform/qt/qt_backend.hpp"\n',
        "platform/qt/qt_backend.hpp": '#include <QWidget>\n#include "platform/forms.hpp"\n',
        "services/errors.hpp": '#include "platform/forms.hpp"\n#include "library/aids/favourites.hpp"\n'
                               '#include "../library/aids/favourites.hpp"\n#include "generated.hpp"\n',
        "library/aids/favourites.hpp": '#include "services/errors.hpp"\n#include "editor/muistio_form.hpp"\n'
                                       '#include "services_window/palvelut_form.hpp"\n#include "startup/palvelut.hpp"\n'
                                       '  #  include "cli/kuvero_cli.hpp"\n#include <library/bank/accounts.hpp>\n',
        "editor/muistio_form.hpp": '#include "library/aids/favourites.hpp"\n#include <QString>\n',
        "services_window/palvelut_form.hpp": '#include "editor/muistio_form.hpp"\n',
        "startup/palvelut.hpp": "",
        "cli/kuvero_cli.hpp": "",
        "apps/main.cpp": '#include <QApplication>\n#include "platform/qt/qt_backend.hpp"\n',
        "tests/t.cpp": '#include <QWidget>\n#include "services_window/palvelut_form.hpp"\n',
    }
    expected = {
        "text/ansi.hpp:3", "platform/forms.hpp:2", "platform/forms.hpp:3", "platform/headless/headless.cpp:2",
        "services/errors.hpp:2", "services/errors.hpp:3", "services/errors.hpp:4",
        "library/aids/favourites.hpp:2", "library/aids/favourites.hpp:3", "library/aids/favourites.hpp:4",
        "library/aids/favourites.hpp:5", "editor/muistio_form.hpp:2",
    }
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                f.write(text)
        found, _ = check_tree(root)
    where = {":".join(o.split(":")[:2]) for o in found}
    missed, wrong = expected - where, where - expected
    for o in found:
        print(o)
    if len(found) != len(where):
        print("self-test: one line reported more than once")
        return 1
    if missed or wrong:
        print("self-test: not reported: %s; reported wrongly: %s" % (sorted(missed), sorted(wrong)))
        return 1
    print("self-test: %d offences found, as planted" % len(found))
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) > 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = argv[1] if len(argv) == 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    root = os.path.abspath(root)
    if not all(os.path.isdir(os.path.join(root, d)) for d in ALLOWED):
        print("%s: not a source tree with %s" % (root, ", ".join(ALLOWED)), file=sys.stderr)
        return 2
    offences, checked = check_tree(root)
    for o in offences:
        print(o)
    if offences:
        print("%d include(s) against the layers" % len(offences))
        return 1
    if checked == 0:
        print("%s: no source file found" % root, file=sys.stderr)
        return 2
    print("layers: %d files, every include runs downwards" % checked)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
