#!/usr/bin/env python3
"""Lists the functions of our code that no product reaches.

Reads what cmake/UnusedCode.cmake left in <build>/unused: for each product the objects it was linked
from (<product>.objects) and the sections the linker dropped from it (<product>.gc). A function is
reached when some product keeps a copy of it. Copies are counted together: an inline function's in
every object that includes its header, every instance of a template's member, the complete and base
object forms of a constructor, and the helpers of a lambda with the lambda. What no product keeps is
printed as "file:line: name", sorted, for the sources under the folders given (default: the tree);
members the compiler writes itself (copy, move, default) and the hooks named "...ForTesting" that
the tests call are left out.

The functions of cmake/unused_code_keep.txt stay though no product reaches them; they are left out
too, with all that they reach (followed through the objects' relocations, as the linker would if
they were entry points). A line of that list that names no function, or one that a product now
reaches, is printed after the list, so that the list never keeps more than it must.
"""

import collections
import concurrent.futures
import os
import re
import subprocess
import sys
import time

REMOVED = re.compile(r"removing unused section '(\.text[^'\[]*)[^']*' in file '([^']+)'")
# The C++ library's and the ABI's own functions, which every object carries inline copies of, and
# names reserved to the compiler and the C library (__gthread_*, __bswap_*, static initialisers).
LIBRARY_NAME = re.compile(r"^(_Z(N|NK)?(S[tabsiod]|9__gnu_cxx|10__cxxabiv1)|(_ZL?\d*)?__|_GLOBAL__|_ZT[WH])")
OPERATORS = ["operator<<=", "operator>>=", "operator<=>", "operator<<", "operator>>", "operator<=",
             "operator>=", "operator->*", "operator->", "operator<", "operator>"]
KEEP_LIST = os.path.join("cmake", "unused_code_keep.txt")
# "name  # why": the reason follows a "#" after blanks (a lambda's name holds "#" of its own).
KEEP_LINE = re.compile(r"^(.*?)\s+#.*$")
RELOCATIONS = re.compile(r"^RELOCATION RECORDS FOR \[(.+)\]:$")
ADDEND = re.compile(r"[+-]0x[0-9a-f]+$")
JOBS = 4
START = time.time()


def phase(what):
    if os.environ.get("UNUSED_TIMES"):
        print(f"{time.time() - START:7.1f}s {what}", file=sys.stderr)


def run(args, input=None):
    return subprocess.run(args, input=input, check=True, capture_output=True, text=True).stdout


def functions_of(path):
    """(section, symbol, is_local) of every function of ours an object defines, and (symbol, section)
    of every global symbol it defines (functions and data, the library's included)."""
    functions = []
    defined = []
    for line in run(["objdump", "-tw", path]).splitlines():
        # "0000000000000000 g     F .text._Z1av\t0000000000000024 _Z1av"
        if len(line) < 26 or "\t" not in line:
            continue
        head, tail = line.split("\t", 1)
        section = head[25:].strip()
        name = tail.split()[-1]
        if line[17] != "l" and line[22] != "d" and not section.startswith("*"):
            defined.append((name, section))
        if line[23] == "F" and section.startswith(".text") and not LIBRARY_NAME.match(name):
            functions.append((section, name, line[17] == "l"))
    return functions, defined


def links_of(path):
    """An object's local symbols (symbol -> section) and, by section, the symbols and sections that its
    relocations name: what the section's code calls or takes the address of."""
    local = {}
    links = collections.defaultdict(set)
    section = None
    for line in run(["objdump", "-trw", path]).splitlines():
        match = RELOCATIONS.match(line)
        if match:
            section = match.group(1)
        elif section is None:
            if len(line) >= 26 and line[17] == "l" and line[22] not in "df" and "\t" in line:
                head, tail = line.split("\t", 1)
                local[tail.split()[-1]] = head[25:].strip()
        else:
            # "0000000000000020 R_X86_64_PLT32    _ZN4CStrC1EPKc-0x0000000000000004"
            fields = line.split()
            if len(fields) == 3 and fields[0] != "OFFSET" and not fields[2].startswith("*"):
                links[section].add(ADDEND.sub("", fields[2]))
    return local, links


def read_keep_list(path):
    """(line number, name) of each function the keep list names."""
    entries = []
    if not os.path.exists(path):
        return entries
    with open(path) as f:
        for number, line in enumerate(f, 1):
            text = line.strip()
            if text and not text.startswith("#"):
                match = KEEP_LINE.match(text)
                entries.append((number, match.group(1) if match else text))
    return entries


def places_of(path, build_here=None):
    """symbol -> (source path, line) of an object's functions, from its debug information.

    An object that the shared compiler cache gave was built first in another tree, and names its
    sources from that tree's build folder ("<tree>/build/unused/../../x.cpp"): build_here, the build
    folder's path below the tree ("build/unused"), makes them this tree's sources again."""
    places = {}
    for line in run(["nm", "-l", "--defined-only", path]).splitlines():
        fields = line.split(None, 2)
        if len(fields) == 3 and "\t" in fields[2]:
            name, where = fields[2].split("\t", 1)
            source, _, number = where.rpartition(":")
            if build_here is not None and f"/{build_here[1]}/" in source:
                source = os.path.join(build_here[0], source.split(f"/{build_here[1]}/", 1)[1])
            places[name] = (os.path.normpath(source), int(number) if number.isdigit() else 0)
    return places


def demangle(names):
    return dict(zip(names, run(["c++filt"], "\n".join(names) + "\n").splitlines()))


def strip_templates(name):
    """The name with every template's arguments left out: one name for all its instances."""
    for i, op in enumerate(OPERATORS):
        name = name.replace(op, f"operator@{i}@")
    out, depth = [], 0
    for c in name:
        if c == "<":
            depth += 1
            if depth == 1:
                out.append("<>")
        elif c == ">":
            depth = max(depth - 1, 0)
        elif depth == 0:
            out.append(c)
    name = "".join(out)
    for i, op in enumerate(OPERATORS):
        name = name.replace(f"operator@{i}@", op)
    return name


def group_of(pretty):
    """What the copies of one function in the source have in common."""
    name = strip_templates(pretty)
    if "{lambda(" in name:
        # A lambda's call operator, its conversion to a function pointer and that function.
        return name[:name.rindex("}") + 1]
    return name


def qualified_name(name):
    """The name without its parameter list and qualifiers ("a::(anonymous namespace)::F")."""
    end = name.rfind(")")
    depth = 0
    for i in range(end, -1, -1):
        depth += {")": 1, "(": -1}.get(name[i], 0)
        if depth == 0:
            return name[:i]
    return name


def written_by_compiler(group, source, line, sources):
    """A copy, move or default member the compiler wrote, placed on its class's first line."""
    head = qualified_name(group).split("::")
    if len(head) < 2:
        return False
    cls, member = head[-2].replace("<>", ""), head[-1]
    if member not in (cls, "~" + cls, "operator="):
        return False
    if source not in sources:
        try:
            with open(source, errors="replace") as f:
                sources[source] = f.read().splitlines()
        except OSError:
            sources[source] = []
    text = sources[source][line - 1] if 0 < line <= len(sources[source]) else ""
    return re.search(r"\b(class|struct)\s+" + re.escape(cls) + r"\b", text) is not None


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: unused_code.py BUILD-DIR [SOURCE-FOLDER...]")
    build = os.path.realpath(sys.argv[1])
    root = os.path.realpath(os.path.join(os.path.dirname(os.path.realpath(__file__)), ".."))
    folders = [os.path.realpath(f) for f in sys.argv[2:]] or [root]
    unused_dir = os.path.join(build, "unused")
    products = sorted(f[:-len(".objects")] for f in os.listdir(unused_dir) if f.endswith(".objects"))
    if not products:
        sys.exit("no product images in " + unused_dir + ": build the target unused_images first")

    objects_of = {}
    removed = set()  # (product, object, section)
    real_paths = {}
    for product in products:
        with open(os.path.join(unused_dir, product + ".objects")) as f:
            objects_of[product] = [os.path.realpath(line.strip()) for line in f if line.strip()]
        gc_log = os.path.join(unused_dir, product + ".gc")
        if not os.path.exists(gc_log):
            sys.exit("no linker log for " + product + ": build the target unused_images first")
        with open(gc_log) as f:
            for line in f:
                if "'.text" in line:
                    match = REMOVED.search(line)
                    if match:
                        obj = match.group(2)
                        if obj not in real_paths:
                            real_paths[obj] = os.path.realpath(os.path.join(build, obj))
                        removed.add((product, real_paths[obj], match.group(1)))
    phase("linker logs read")

    all_objects = sorted({obj for objs in objects_of.values() for obj in objs})
    with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
        symbols = dict(zip(all_objects, pool.map(functions_of, all_objects)))
    functions = {obj: symbols[obj][0] for obj in all_objects}
    definition = {}  # global symbol -> (object, section) of one of its copies
    for obj in all_objects:
        for name, section in symbols[obj][1]:
            definition.setdefault(name, (obj, section))
    del symbols
    phase("objects read")

    # A copy is (symbol, object); a global symbol is one function wherever its copies are.
    kept = set()
    copies = collections.defaultdict(set)  # symbol -> objects
    local = set()
    for product, objs in objects_of.items():
        for obj in objs:
            for section, name, is_local in functions[obj]:
                copies[name].add(obj)
                if is_local:
                    local.add(name)
                if (product, obj, section) not in removed:
                    kept.add((name, obj))
    pretty = demangle(sorted(copies))
    groups = collections.defaultdict(list)  # group -> symbols
    for name in copies:
        groups[group_of(pretty[name])].append(name)

    def reached(names, objs=None):
        return any((n, o) in kept for n in names for o in copies[n] if objs is None or o in objs)

    unreached = {g: names for g, names in groups.items() if not reached(names)}

    # The keep list: what it names counts as reached, and so does all that it reaches.
    keep_path = os.path.join(root, KEEP_LIST)
    group_named = {}
    for g, names in groups.items():
        group_named[g] = g
        for n in names:
            group_named[pretty[n]] = g
    stale = []
    roots = []
    for number, name in read_keep_list(keep_path):
        g = group_named.get(name)
        if g is None:
            stale.append((number, name, "no function of the products has this name"))
        elif g not in unreached:
            stale.append((number, name, "a product reaches it"))
        else:
            roots.append(g)
    products_of = collections.defaultdict(list)
    for product, objs in objects_of.items():
        for obj in objs:
            products_of[obj].append(product)
    functions_in = collections.defaultdict(list)  # (object, section) -> our functions there
    section_of = {}  # (symbol, object) -> section
    for obj in all_objects:
        for section, name, _ in functions[obj]:
            functions_in[(obj, section)].append(name)
            section_of[(name, obj)] = section
    links = {}
    work = [(obj, section_of[(n, obj)]) for g in roots for n in groups[g] for obj in copies[n]]
    seen = set()
    while work:
        obj, section = work.pop()
        if (obj, section) in seen:
            continue
        seen.add((obj, section))
        for name in functions_in[(obj, section)]:
            kept.add((name, obj))
        # Code that a product keeps has what it reaches kept with it (only code is in the linker's log).
        if section.startswith(".text") and any((p, obj, section) not in removed for p in products_of[obj]):
            continue
        if obj not in links:
            links[obj] = links_of(obj)
        local, targets = links[obj]
        for target in targets.get(section, ()):
            if target.startswith("."):
                work.append((obj, target))
            elif target in local:
                work.append((obj, local[target]))
            elif target in definition:
                work.append(definition[target])
    phase(f"{len(roots)} kept, {len(seen)} sections followed in {len(links)} objects")
    unreached = {g: names for g, names in groups.items() if not reached(names)}
    # A file-local function of a header has a copy in each object that includes it, and two files
    # may each have a local function of one name: where some copies are kept, each file is judged.
    mixed = {g: names for g, names in groups.items() if g not in unreached and any(n in local for n in names)
             and not all(reached([n], [o]) for n in names for o in copies[n])}

    # Where each is defined: from as few objects as possible, those holding the most first.
    holders = collections.defaultdict(set)
    for g, names in unreached.items():
        for n in names:
            for obj in copies[n]:
                holders[obj].add(g)
    to_read, left = set(), set(unreached)
    while left:
        best = max(holders, key=lambda o: len(holders[o] & left))
        to_read.add(best)
        left -= holders[best]
    for names in mixed.values():
        for n in names:
            to_read.update(copies[n])
    to_read = sorted(to_read)
    phase(f"{len(unreached)} unreached, {len(mixed)} to judge by file; reading {len(to_read)} objects")
    with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
        below = os.path.relpath(build, root)
        build_here = (build, below) if not below.startswith("..") else None
        places = dict(zip(to_read, pool.map(lambda obj: places_of(obj, build_here), to_read)))
    phase("places read")

    found = {}  # (source, line) -> name
    for g, names in unreached.items():
        name, obj = next((n, o) for n in sorted(names) for o in sorted(copies[n]) if o in places)
        source, line = places[obj].get(name, ("", 0))
        found.setdefault((source, line), (g, pretty[name]))
    for g, names in mixed.items():
        by_place = collections.defaultdict(list)
        for n in names:
            for obj in copies[n]:
                if obj in places:
                    by_place[places[obj].get(n, ("", 0))].append(((n, obj) in kept, n))
        for place, found_here in by_place.items():
            if not any(k for k, _ in found_here):
                found.setdefault(place, (g, pretty[found_here[0][1]]))

    sources = {}
    report = []
    for (source, line), (g, name) in found.items():
        if source.startswith(build + "/") or not any(source.startswith(f + "/") for f in folders):
            continue
        if "ForTesting" in g or written_by_compiler(g, source, line, sources):
            continue
        report.append((os.path.relpath(source, root), line, name))
    for source, line, name in sorted(report):
        print(f"{source}:{line}: {name}")
    for number, name, why in stale:
        print(f"{KEEP_LIST}:{number}: {name}: kept for nothing, {why}")
    print(f"{len(report)} functions no product reaches (products: {', '.join(products)}); "
          f"{len(roots)} kept by {KEEP_LIST}, {len(stale)} of its lines stale", file=sys.stderr)


if __name__ == "__main__":
    main()
