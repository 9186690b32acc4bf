"""No file of the tree the compiler read, tests included, and no compile line defines private,
protected, public, class or struct as a macro, which would open what a class keeps to itself
(the layer's own calls and its test hooks' friendship) to any file."""
import os
import re


# A macro of these names turns what a class keeps to itself public (`private` as public, `class`
# as struct): the layer's own calls, and its friend TestHooks to whoever defines it. No code
# needs one, tests included. code_only joins continued lines and blanks comments; `%:` is `#`.
ACCESS_WORDS = ("private", "protected", "public", "class", "struct")
ACCESS_DEFINE = re.compile(r"^[ \t]*(?:#|%:)\s*define\s+(" + "|".join(ACCESS_WORDS) + r")\b", re.M)
# -Dname, -D name, -Dname=value and gcc's --define-macro spellings on a compile line.
ACCESS_FLAG = re.compile(r"(?:^|\s)['\"]?(?:-D|--define-macro[=\s])\s*['\"]?(" + "|".join(ACCESS_WORDS)
                         + r")(?![\w])")


def access_defines(code):
    """[(line, word)] of the definitions of an access word or class key in `code` (code_only's text)."""
    return [(code.count("\n", 0, m.start()) + 1, m.group(1)) for m in ACCESS_DEFINE.finditer(code)]


def access_define_problems(build, source):
    """Files of the tree the compiler read, and compile lines, that define an access word or a
    class key as a macro."""
    out = []
    for path in sorted(build.files_of_all(source)):
        rel = os.path.relpath(path, source)
        out += [f"{rel}:{line} defines {word} as a macro, opening what classes keep to themselves: remove it"
                for line, word in access_defines(build.code_of(path))]
    for obj, command in sorted(build.compile_lines().items()):
        for m in ACCESS_FLAG.finditer(command):
            out.append(f"{os.path.relpath(obj, build.directory)} is compiled with {m.group(1)} defined as a macro, "
                       "opening what classes keep to themselves: remove the definition")
    return out
