#!/usr/bin/python3
"""Lists the public declarations in platform/ headers that carry no `///` line.

Each header is parsed by libclang (python3-clang-14), so a declaration is what the compiler
sees, not a guess from the text. Checked: classes, structs, enums, functions, variables and
type aliases at namespace scope, and the public members of classes (functions, constructors,
fields, nested types). Not checked: what sits in an unnamed namespace, private and protected
members, destructors, deleted and defaulted functions, overrides (their base says what they
do), specialisations, friends, enumerators and what a macro expands to. A `///` (or `///<` after it on the
same line) documents a declaration; one declaration documents the others on its line. A header
that does not parse on its own is an error too.

  check_docs.py [ROOT] [HEADER...]   exit 1 and one line per bare declaration, else 0
"""
import multiprocessing
import os
import sys

try:
    import clang.cindex as ci
except ImportError:
    sys.exit("check_docs: libclang's Python module is missing (apt-get install python3-clang-14)")

K = ci.CursorKind
SCOPE_KINDS = {K.NAMESPACE, K.CLASS_DECL, K.STRUCT_DECL, K.CLASS_TEMPLATE, K.UNION_DECL,
               K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION}
RECORD_KINDS = SCOPE_KINDS - {K.NAMESPACE}
CHECKED = RECORD_KINDS | {K.ENUM_DECL, K.FUNCTION_DECL, K.FUNCTION_TEMPLATE, K.VAR_DECL,
                          K.TYPEDEF_DECL, K.TYPE_ALIAS_DECL, K.TYPE_ALIAS_TEMPLATE_DECL,
                          K.CXX_METHOD, K.CONSTRUCTOR, K.CONVERSION_FUNCTION, K.FIELD_DECL}


def flags(root):
    incs = [root, "/usr/include/SDL2", "/usr/include/bullet", "/usr/include/imgui",
            "/usr/include/imgui/backends", "/usr/include/recastnavigation", "/usr/include/stb",
            "/usr/include/hiredis"]
    return ["-x", "c++", "-std=c++20", "-DGLM_ENABLE_EXPERIMENTAL"] + ["-I" + i for i in incs]


def tokens_of(cursor):
    return [t.spelling for t in cursor.get_tokens()]


def specialisation(c):
    return c.kind in RECORD_KINDS and ci.conf.lib.clang_getSpecializedCursorTemplate(c) is not None


def skipped(c):
    """Declarations that need no comment of their own."""
    if specialisation(c):
        return True  # its template says what it is
    if c.kind == K.CONSTRUCTOR and (c.is_copy_constructor() or c.is_move_constructor()):
        return True
    if c.kind in (K.CXX_METHOD, K.CONSTRUCTOR, K.FUNCTION_DECL, K.CONVERSION_FUNCTION):
        if c.is_deleted_method() if hasattr(c, "is_deleted_method") else False:
            return True
        if c.is_default_method():
            return True
        toks = tokens_of(c)
        if "override" in toks or "final" in toks:
            return True
        if len(toks) >= 2 and toks[-2:] == ["=", "delete"] or "delete" in toks[-3:]:
            return True
        if c.spelling.startswith("operator=") or c.spelling.startswith("operator<=>"):
            return True
    if c.kind in RECORD_KINDS and not c.is_definition():
        return True  # a forward declaration
    if c.kind in (K.FUNCTION_DECL, K.CXX_METHOD) and c.semantic_parent != c.lexical_parent:
        return True  # an out-of-class definition of something declared elsewhere
    return False


def documented(c, lines):
    raw = c.raw_comment or ""
    if raw.lstrip().startswith(("///", "//!", "/**")):
        return True
    # A trailing "///<" on the declaration's last line.
    last = c.extent.end.line
    if 0 < last <= len(lines) and "///<" in lines[last - 1]:
        return True
    return False


def from_macro(c, lines):
    """True when the declaration's name is not written at its place (a macro made it)."""
    line = c.location.line
    if not (0 < line <= len(lines)):
        return True
    return c.spelling and c.kind != K.CONVERSION_FUNCTION and c.spelling.split("<")[0].lstrip("~") not in lines[line - 1]


def check(path, root):
    tu = ci.Index.create().parse(path, args=flags(root))
    rel = os.path.relpath(path, root)
    # What does not parse would hide its declarations from the walk.
    errors = [d for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]
    if errors:
        return [f"{rel}: does not parse on its own ({errors[0].spelling}), so its declarations cannot be checked"]
    lines = open(path, encoding="utf-8").read().split("\n")
    bare = {}  # line -> name; one documented declaration on a line covers the others
    covered = set()

    def walk(parent, public_chain):
        for c in parent.get_children():
            if not c.location.file or os.path.realpath(c.location.file.name) != os.path.realpath(path):
                continue
            if c.kind == K.NAMESPACE:
                if c.spelling:  # an unnamed namespace is private to the header
                    walk(c, public_chain)
                continue
            in_record = parent.kind in RECORD_KINDS
            public = not in_record or c.access_specifier == ci.AccessSpecifier.PUBLIC
            if c.kind in CHECKED and public and public_chain and not skipped(c) and not from_macro(c, lines):
                if documented(c, lines):
                    covered.add(c.location.line)
                else:
                    bare.setdefault(c.location.line, c.spelling)
            if c.kind in RECORD_KINDS and c.is_definition() and not specialisation(c):
                walk(c, public_chain and public)

    walk(tu.cursor, True)
    return [f"{rel}:{line}: {name} has no /// line" for line, name in sorted(bare.items()) if line not in covered]


def main():
    root = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    headers = [os.path.realpath(h) for h in sys.argv[2:]]
    if not headers:
        for d, _, files in os.walk(os.path.join(root, "platform")):
            headers += [os.path.join(d, f) for f in files if f.endswith(".h")]
    # Each header is parsed on its own (with every header it includes), so they run side by side.
    with multiprocessing.Pool(min(4, os.cpu_count() or 1)) as pool:
        problems = [p for found in pool.starmap(check, [(h, root) for h in sorted(headers)]) for p in found]
    for p in problems:
        print(p)
    if problems:
        print(f"docs: {len(problems)} public declarations in platform/ have no /// line")
        return 1
    print("docs: every public declaration in platform/ has its /// line")
    return 0


if __name__ == "__main__":
    sys.exit(main())
