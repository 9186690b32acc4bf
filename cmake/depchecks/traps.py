"""Every error production code catches with catch (...) or as a std::exception and keeps, and
every slot it gives to connect or choicelists::FollowChoice, is served by the one trap
(trappedslot::Trapped, a slot of Qt's own) or listed with its reason in cmake/traps.txt, an
entry for each catch, each entry matching."""
import os
import re


from depchecks.code import bracketed

# The one error trap: mdlMsgBox::Trapped (shared/common/messages.h), and trappedslot::Trapped for
# a slot. Every other handler of every error is listed with its reason in this file of the tree.
TRAPS = "cmake/traps.txt"
# Every error: catch (...), and a catch of std::exception, which every error thrown here derives from.
CATCH_ALL = re.compile(r"\bcatch\s*\(\s*(?:\.\.\.|(?:const\s+)?(?:::\s*)?std\s*::\s*exception\b\s*(?:const\s*)?&?\s*\w*)"
                       r"\s*\)\s*\{")
# A handler that passes the error on, as it is or as another, is no trap of its own.
PASSES_ON = re.compile(r"\bthrow\b|\bcurrent_exception\s*\(")
CONNECT = re.compile(r"(?<![\w.>])(?:QObject\s*::\s*)?connect\s*\(")
# A list's choice followed (shared/widgets/choicelists.h): its slot is the second argument.
FOLLOW_CHOICE = re.compile(r"(?<![\w.>])(?:choicelists\s*::\s*)?FollowChoice\s*\(")
TRAPPED_SLOT = re.compile(r"(?:trappedslot::)?Trapped\(")
# A member of Qt's own as the slot: Qt calls nothing of ours but through a connection of its
# own or an event, each under its trap.
QT_SLOT = re.compile(r"&Q[A-Z]\w*::\w+")
NOT_FUNCTIONS = re.compile(r"(?:template\s*<.*>\s*)?(?:namespace|class|struct|union|enum|extern)\b", re.S)
FUNCTION_NAME = re.compile(r"(?<![\w:~])(~?[A-Za-z_]\w*(?:\s*::\s*~?[A-Za-z_]\w*)*)\s*\(")
LAMBDA_NAME = re.compile(r"(\w+)\s*=\s*\[")


def functions_of(code):
    """[(start, end, name)] of the outermost function bodies of `code` (code_only's text)."""
    found, delimiter, i = [], -1, 0
    while i < len(code):
        c = code[i]
        if c == "(":
            i = bracketed(code, i)[0]  # a default argument's {} starts no block of its own
            continue
        if c == "{":
            header = "\n".join(line for line in code[delimiter + 1:i].splitlines()
                               if not line.lstrip().startswith("#")).strip()
            if "(" in header and not NOT_FUNCTIONS.match(header):
                name = FUNCTION_NAME.search(header) or LAMBDA_NAME.search(header)
                end = bracketed(code, i)[0]
                found.append((i, end - 1, name.group(1).replace(" ", "") if name else "?"))
                i = delimiter = end - 1
        if c in "{};":
            delimiter = i
        i += 1
    return found


def arguments(code, start):
    """The index past the call whose parenthesis is at `start`, and its top-level arguments
    without spaces."""
    end, commas = bracketed(code, start)
    bounds = [start] + commas + [end - 1]
    return end, [re.sub(r"\s+", "", code[x + 1:y]) for x, y in zip(bounds, bounds[1:])]


def trap_sites(code):
    """(catches, slots) of `code`: [(line, key)] of each catch of every error that neither passes
    it on nor is the trap, keyed by its function's name, and of each connection (connect,
    FollowChoice) whose slot is neither trapped nor Qt's own, keyed by the call's text without
    spaces."""
    line = lambda pos: code.count("\n", 0, pos) + 1
    functions = functions_of(code)
    catches = []
    for m in CATCH_ALL.finditer(code):
        body = code[m.end() - 1:bracketed(code, m.end() - 1)[0]]
        if not PASSES_ON.search(body):
            name = next((n for s, e, n in functions if s < m.start() < e), "?")
            catches.append((line(m.start()), name))
    slots = []
    calls = [(m, False) for m in CONNECT.finditer(code)] + [(m, True) for m in FOLLOW_CHOICE.finditer(code)]
    for m, follows in sorted(calls, key=lambda c: c[0].start()):
        if re.search(r"\bvoid\s*$", code[max(0, m.start() - 40):m.start()]):
            continue  # the helper's own declaration
        end, args = arguments(code, m.end() - 1)
        call = code[m.end() - 1:end]
        if follows:
            slot = args[1] if len(args) > 1 else ""
        elif len(args) < 3:
            continue  # no connection of Qt's: a sender, a signal and a slot at least
        else:
            slot = args[2] if len(args) == 3 else args[3]
        if not TRAPPED_SLOT.match(slot) and not QT_SLOT.fullmatch(slot):
            slots.append((line(m.start()), re.sub(r"\s+", "", code[m.start():m.end()] + call[1:])))
    return catches, slots


def read_traps(lines):
    """[(line, kind, file, key, reason)] of the list's entries, and the problems of the list."""
    entries, out = [], []
    for n, text in enumerate(lines, 1):
        fields = text.split(None, 3)
        if not fields or fields[0].startswith("#"):
            continue
        if len(fields) < 4 or fields[0] not in ("catch", "slot") or len(fields[3].split()) < 2:
            out.append(f"{TRAPS}:{n}: an entry is 'catch|slot <file> <key> <reason>', its reason in words")
            continue
        entries.append((n, fields[0], fields[1], fields[2], fields[3].strip()))
    return entries, out


def unlisted_traps(codes, entries):
    """Catches of every error and connected slots of `codes` ({file: code_only's text}) that the
    one trap does not serve and no entry gives a reason for, and entries that match nothing."""
    out, used, extra = [], set(), {}
    for rel, code in sorted(codes.items()):
        catches, slots = trap_sites(code)
        # An entry stands for one catch: a function's catches and its entries pair in order, so
        # one catch more than listed fails, however its lines move.
        by_function = {}
        for line, name in catches:
            by_function.setdefault(name, []).append(line)
        unlisted = []
        for name, lines in by_function.items():
            listed = [e[0] for e in entries if e[1:4] == ("catch", rel, name)]
            used |= set(listed[:len(lines)])
            extra.update((n, len(lines)) for n in listed[len(lines):])
            held = f" ({name} holds {len(lines)}, {len(listed)} listed)" if listed else ""
            unlisted += [(line, name, held) for line in lines[len(listed):]]
        for line, name, held in sorted(unlisted):
            out.append(f"{rel}:{line} catches every error in {name} outside the one trap: use mdlMsgBox::Trapped, "
                       f"pass the error on, or list it in {TRAPS} with its reason, an entry for each catch{held}")
        for line, text in slots:
            listed = [e[0] for e in entries if e[1:3] == ("slot", rel) and e[3] in text]
            used |= set(listed)
            if not listed:
                out.append(f"{rel}:{line} connects a slot outside the one trap: wrap it in trappedslot::Trapped, "
                           f"or list it in {TRAPS} with its reason")
    return out + [f"{TRAPS}:{n}: {kind} {rel} {key} lists one catch more than the function holds "
                  f"({extra[n]}): remove it"
                  if n in extra else f"{TRAPS}:{n}: {kind} {rel} {key} matches nothing: remove it"
                  for n, kind, rel, key, _ in entries if n not in used]


def trap_problems(build, g, source):
    """unlisted_traps of the production code, with the list of the tree."""
    paths = build.files_of_all(source, g.production())
    listed = os.path.join(source, TRAPS)
    with open(listed, encoding="utf-8") if os.path.exists(listed) else open(os.devnull) as f:
        entries, out = read_traps(f.read().splitlines())
    return out + unlisted_traps({os.path.relpath(p, source): build.code_of(p) for p in paths}, entries)
