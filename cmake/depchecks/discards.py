"""Production code drops a result only by discard(result, reason) (platform/files/discard.h),
whose reason, one of a few named cases, the compiler requires: no (void), static_cast<void>,
std::ignore = nor [[maybe_unused]], no if or switch on a result whose body does nothing, and no
macro calls discard, which would give one reason for all its uses."""
import os
import re


from depchecks.code import bracketed

# Every way to drop a result but the one call that names why (platform/files/discard.h).
DISCARD = re.compile(r"static_cast\s*<\s*void\s*>\s*\(|std::ignore\s*=|\(\s*void\s*\)|\[\[\s*maybe_unused\s*\]\]")
# A test of a result: `if (f()) {}` with no else drops it unseen.
RESULT_TEST = re.compile(r"\b(?:if|switch)\s*(?:constexpr\s*)?\(")
DISCARD_CALL = re.compile(r"\bdiscard\s*\(")
# What an empty body holds: empty statements and empty blocks.
NOTHING = re.compile(r"[\s;{}]*")


def does_nothing(code, at):
    """Whether the statement at `at` does nothing (`;`, `{}`, `{ ; }`) and no else follows it."""
    at += len(code[at:]) - len(code[at:].lstrip())
    if code.startswith(";", at):
        end = at + 1
    elif code.startswith("{", at):
        end, _ = bracketed(code, at)
        if not NOTHING.fullmatch(code, at, end):
            return False
    else:
        return False
    return re.match(r"\s*else\b", code[end:]) is None


def in_macro(code, at):
    """Whether `at` lies in a #define (code_only's text, continued lines joined)."""
    return re.match(r"\s*(?:#|%:)\s*define\b", code[code.rfind("\n", 0, at) + 1:]) is not None


def discards_without_reason(build, g, source):
    """Discards in production code other than discard(result, reason): (void) casts,
    static_cast<void>, std::ignore =, [[maybe_unused]] and an if or switch on a result whose body
    does nothing carry no reason the build sees; a discard a macro makes gives one reason for all
    its uses. The reason itself is the compiler's to hold: one of DiscardReason's cases."""
    paths = build.files_of_all(source, g.production())
    out = []
    for path in sorted(paths):
        rel = os.path.relpath(path, source)
        code = build.code_of(path)
        found = {}

        def note(at, what):
            found.setdefault(code.count("\n", 0, at) + 1, what)

        for match in DISCARD.finditer(code):
            before = code[:match.start()].rstrip()
            if match.group().startswith("(") and before and (before[-1].isalnum() or before[-1] in "_)"):
                continue  # a parameter list: f(void)
            note(match.start(), "discards a result without its reason: use discard(result, reason)")
        for match in RESULT_TEST.finditer(code):
            if does_nothing(code, bracketed(code, match.end() - 1)[0]):
                note(match.start(), "tests a result and does nothing with it: use discard(result, reason)")
        for match in DISCARD_CALL.finditer(code):
            if in_macro(code, match.start()):
                note(match.start(), "discards in a macro, one reason for every use: call discard where the "
                                    "result is dropped")
        out += [f"{rel}:{line} {what}" for line, what in sorted(found.items())]
    return out
