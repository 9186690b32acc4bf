"""A stored number's range is written once, in its quantity (shared/common/quantities.h): no
production code refuses a value by comparing it with a number of its own. A refusal (a box, a
message, a logged fault) guarded by an `if`, or by a `?:` or `||` of a return, whose condition
compares a value with a literal is a range written by hand: with any literal but 0 by order
(equality with another picks a case), with 0 when it is written as a real (0.0, 0.f) or the
value was read from typed text in the function (an index compared with 0 is no range).
What stays by hand (a selection, a count, a version) is listed with its reason in
cmake/ranges.txt, an entry for each function; an entry that matches nothing is refused."""
import os
import re

from depchecks.build import in_test_support_place
from depchecks.code import bracketed
from depchecks.traps import functions_of

RANGES = "cmake/ranges.txt"
FOLDERS = ("valmora", "pellock", "shared", "viewer", "mendrel")
# The quantities' own files: the one place a range is written.
OWNERS = ("shared/common/quantities", "shared/common/storedvalue")
# What refuses a value: a box, a refusal of a box, a message, a thrown error, a fault of an
# import's log.
REFUSES = re.compile(r"\b(?:msg::(?:box|error)|[Rr]efuse|MsgWarning|NumericCheckError|RunErrorBox|warn"
                     r"|CheckMessageBox|Fault|Warn|Fail)\s*\(")
# What reads a number from typed text.
READERS = re.compile(r"\b(?:ReadSingle|ReadWhole|numbers::Convert|numbers::Val|NumberOrRefuse|toDouble|toInt"
                     r"|toFloat|storedvalue::Typed)\s*\(")
LITERAL = r"-?\s*(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?[fFlLuU]*"
VALUE = r"[A-Za-z_][\w.]*(?:->[\w.]+)*(?:\(\))?"
# Neither a shift, an arrow nor a template's bracket.
OPERATOR = r"(<=|>=|==|!=|<(?![<=])|(?<![-=>])>(?![>=]))"
# value op literal, or literal op value.
COMPARISON = re.compile(f"(?P<value>{VALUE})\\s*{OPERATOR}\\s*(?P<literal>{LITERAL})"
                        f"|(?P<first>{LITERAL})\\s*{OPERATOR}\\s*(?P<second>{VALUE})")
CONDITION = re.compile(r"\bif\s*(?:constexpr\s*)?\(")


def typed_names(body):
    """The names `body` reads from typed text: assigned from a reader or from such a name, or
    handed to a reader to fill."""
    statements = re.split(r"[;{}]", body)
    names, grew = set(), True
    while grew:
        grew = False
        for s in statements:
            for m in re.finditer(r"(\w+)\s*=(?!=)\s*([^,]*)", s):
                if m.group(1) not in names and (READERS.search(m.group(2)) or
                                                any(re.search(r"\b" + n + r"\b", m.group(2)) for n in names)):
                    names.add(m.group(1))
                    grew = True
            for m in READERS.finditer(s):
                for n in re.findall(r"\b\w+\b", s[m.end():bracketed(s, m.end() - 1)[0]]):
                    if n not in names:
                        names.add(n)
                        grew = True
    return names


def in_sum(condition, m):
    """Whether the literal of comparison `m` is a term of a sum (at + 1 < n, n > 2 * k, n - 1 > 0),
    no bound of its own."""
    if m.group("value"):
        return re.match(r"[-+*/%\w.]", condition[m.end():].lstrip()) is not None
    before = condition[:m.start()].rstrip()
    return re.search(r"[-+*/%]$" if not m.group("first").startswith("-") else r"[-+*/%\w)\]]$", before) is not None


def by_hand(condition, typed):
    """Whether `condition` compares a value with a literal as a range does: by order with any
    literal, for equality with 0 alone (a test with another literal picks a case); with the
    whole number 0 only a value read from typed text."""
    for m in COMPARISON.finditer(condition):
        literal, value = m.group("literal") or m.group("first"), m.group("value") or m.group("second")
        operator = m.group(2) or m.group(5)
        if in_sum(condition, m):
            continue
        zero = float(re.sub(r"[\sfFlLuU]", "", literal)) == 0
        whole_zero = zero and re.fullmatch(r"-?\s*0[lLuU]*", literal) is not None
        if operator in ("==", "!=") and not zero:
            continue
        if not whole_zero or re.split(r"\.|->", value)[0] in typed:
            return True
    return False


def statement_end(code, at):
    """The index past the statement that starts at `at`: a block, or up to its `;`."""
    at += len(code[at:]) - len(code[at:].lstrip())
    if code.startswith("{", at):
        return bracketed(code, at)[0]
    i = at
    while i < len(code) and code[i] != ";":
        i = bracketed(code, i)[0] if code[i] in "([{" else i + 1
    return i + 1


def outside_blocks(text):
    """`text` without the blocks it holds (a lambda's body has returns of its own)."""
    out, i = "", 0
    while (start := text.find("{", i)) >= 0:
        out, i = out + text[i:start], bracketed(text, start)[0]
    return out + text[i:]


def ranges_by_hand(code):
    """[(line, function)] of each refusal of `code` (code_only's text) guarded by a range by hand."""
    line = lambda pos: code.count("\n", 0, pos) + 1
    found = []
    for start, end, name in functions_of(code):
        body = code[start:end]
        typed = typed_names(body)
        for m in CONDITION.finditer(body):
            close = bracketed(body, m.end() - 1)[0]
            if by_hand(body[m.end():close - 1], typed) and REFUSES.search(body, close, statement_end(body, close)):
                found.append((line(start + m.start()), name))
        for m in re.finditer(r"\breturn\b", body):
            statement = outside_blocks(body[m.end():statement_end(body, m.end()) - 1])
            guard = re.search(r"\?|\|\|", statement)
            if guard and by_hand(statement[:guard.start()], typed) and REFUSES.search(statement, guard.end()):
                found.append((line(start + m.start()), name))
    return found


def read_list(lines):
    """[(line, file, function, reason)] of the list's entries, and the problems of the list."""
    entries, out = [], []
    for n, text in enumerate(lines, 1):
        fields = text.split(None, 2)
        if not fields or fields[0].startswith("#"):
            continue
        if len(fields) < 3 or len(fields[2].split()) < 2:
            out.append(f"{RANGES}:{n}: an entry is '<file> <function> <reason>', its reason in words")
            continue
        entries.append((n, fields[0], fields[1], fields[2].strip()))
    return entries, out


def unlisted_ranges(codes, entries):
    """The ranges by hand of `codes` ({file: code_only's text}) no entry gives a reason for, and
    the entries that match nothing."""
    out, used = [], set()
    for rel, code in sorted(codes.items()):
        for line, name in ranges_by_hand(code):
            listed = [e[0] for e in entries if e[1:3] == (rel, name)]
            used.update(listed)
            if not listed:
                out.append(f"{rel}:{line} checks a range by hand in {name}: check the value through its "
                           f"quantity (quantities::Check), or list it in {RANGES} with its reason")
    return out + [f"{RANGES}:{n}: {rel} {name} matches nothing: remove it"
                  for n, rel, name, _ in entries if n not in used]


def checked(rel):
    """Whether the rule reads a production file: the programs', but the quantities' own."""
    return rel.split("/")[0] in FOLDERS and not in_test_support_place(rel) and not rel.startswith(OWNERS)


def range_problems(build, g, source):
    """unlisted_ranges of the production code, with the list of the tree."""
    paths = build.files_of_all(source, g.production())
    listed = os.path.join(source, RANGES)
    with open(listed, encoding="utf-8") if os.path.exists(listed) else open(os.devnull) as f:
        entries, out = read_list(f.read().splitlines())
    codes = {rel: build.code_of(p) for p in paths if checked(rel := os.path.relpath(p, source))}
    return out + unlisted_ranges(codes, entries)
