#!/usr/bin/env python3
"""The layer checker on small trees: an include of a higher part, of a sibling
and of a part only reachable the wrong way fails, naming file and line; the
allowed ones (own part, a part below, one further below through another,
headers of no part) pass. The platform's headers pass only in the top part."""
import os
import subprocess
import sys
import tempfile

checker = sys.argv[1]

LAYERS = """\
# bottom to top
base    base/            :
core    core/ base/port/ : base
side    side/            : base
top     top/             : core side
"""


def run(files):
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, "layers.txt"), "w") as f:
            f.write(LAYERS)
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, checker, "--root", root,
                               "--layers", os.path.join(root, "layers.txt")],
                              capture_output=True, text=True)
        return done.returncode, done.stdout


good = {
    "base/a.h": '#include "base/b.h"\n#include <cstdio>\n#include "gtest/gtest.h"\n',
    "base/port/p.cpp": '#include "core/c.h"\n',      # claimed by core
    "core/c.h": '#include "base/a.h"\n',
    "top/t.cpp": '#include "core/c.h"\n#include "side/s.h"\n#include "base/a.h"\n#include <gtk/gtk.h>\n',
    "side/s.h": "",
}
code, out = run(good)
assert code == 0 and out == "", (code, out)

cases = [
    ("base/a.cpp", '// up\n\n#include "core/c.h"\n', "base/a.cpp:3: base may not include \"core/c.h\" (core)"),
    ("side/s.cpp", '#include "core/c.h"\n', "side/s.cpp:1: side may not include \"core/c.h\" (core)"),
    ("core/d.h", '  #  include "top/t.h"\n', "core/d.h:1: core may not include \"top/t.h\" (top)"),
    ("base/b.cpp", '#include "base/port/p.h"\n', "base/b.cpp:1: base may not include \"base/port/p.h\" (core)"),
    ("core/w.cpp", '#include <cstdio>\n#include <SDL.h>\n', "core/w.cpp:2: core may not include the platform's <SDL.h> (only top)"),
    ("side/n.cpp", '#include <sys/socket.h>\n', "side/n.cpp:1: side may not include the platform's <sys/socket.h> (only top)"),
]
for path, text, expected in cases:
    code, out = run(dict(good, **{path: text}))
    assert code == 1 and out.strip() == expected, (path, code, out)
print("layer checker: every case as expected")
