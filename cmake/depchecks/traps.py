"""Every error production code catches with catch (...) or as a class every error derives from
(std::exception, std::runtime_error, msg::NumberedError) and keeps is
served by the one trap or listed with its reason in cmake/traps.txt, an entry for each catch;
every slot a production object gives Qt (connect, a timer's functor) is a trappedslot::Slot or a
member of Qt's own that the form does not override, or is listed there with its reason, an entry
for each (a member function's for each member); no connection is made by name; each entry
matches."""
import os
import re


from depchecks.code import bracketed

# The one error trap: mdlMsgBox::Trapped (shared/common/messages.h), and for a slot the
# trappedslot::Slot that trappedslot::TrappedSlot makes (shared/widgets/trappedslot.h). Every other
# handler of every error is listed with its reason in this file of the tree.
TRAPS = "cmake/traps.txt"
TRAPPED_SLOT = "trappedslot::Slot<"
# Every error: catch (...), and a catch of a class that every error thrown here, or every error of
# ours, derives from (std::exception, std::runtime_error, msg::NumberedError), however it is
# named: qualified, brought in by using, or under an alias the file gives it.
EVERY_ERROR = ("exception", "runtime_error", "NumberedError")
QUALIFIED = r"(?:const\s+)?(?:(?:::\s*)?\w+\s*::\s*)*"
ALIAS = re.compile(r"\busing\s+(\w+)\s*=\s*" + QUALIFIED + r"(\w+)\s*;|\btypedef\s+" + QUALIFIED + r"(\w+)\s+(\w+)\s*;")


def catch_all(names):
    """A catch of every error, for a class of any of `names`."""
    return re.compile(r"\bcatch\s*\(\s*(?:\.\.\.|" + QUALIFIED + r"(?:" + "|".join(sorted(names)) + r")\b"
                      r"\s*(?:const\s*)?&?\s*\w*)\s*\)\s*\{")


def every_error_names(code):
    """EVERY_ERROR and the aliases `code` gives any of them, which may alias each other."""
    names = set(EVERY_ERROR)
    aliases = [(m.group(1), m.group(2)) if m.group(1) else (m.group(4), m.group(3)) for m in ALIAS.finditer(code)]
    grew = True
    while grew:
        grew = False
        for alias, of in aliases:
            if of in names and alias not in names:
                names.add(alias)
                grew = True
    return names
# A handler that passes the error on, as it is or as another, is no trap of its own.
PASSES_ON = re.compile(r"\bthrow\b|\bcurrent_exception\s*\(")
# A slot Qt calls, as the objects hold it: a functor's type (a lambda names the function it was
# written in), or a member function's (Qt 6.7 names both QCallableObject).
SLOT_OBJECT = re.compile(r"QtPrivate::(?:QFunctorSlotObject<(.*), \d+|QSlotObject<(.*)|QCallableObject<(.*)), "
                         r"QtPrivate::List<.*>::impl\(")
MEMBER_FUNCTION = re.compile(r"\w[^(]* \((\w+(?:::\w+)*)::\*\)\(.*")
# A member of a class of Qt's own as the slot: Qt calls nothing of ours but through a connection
# of its own or an event, each under its trap.
QT_CLASS = re.compile(r"Q[A-Z]\w*")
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


def trap_sites(code):
    """[(line, function)] of each catch of every error in `code` that neither passes it on nor is
    the trap."""
    line = lambda pos: code.count("\n", 0, pos) + 1
    functions = functions_of(code)
    catches = []
    for m in catch_all(every_error_names(code)).finditer(code):
        body = code[m.end() - 1:bracketed(code, m.end() - 1)[0]]
        if not PASSES_ON.search(body):
            name = next((n for s, e, n in functions if s < m.start() < e), "?")
            catches.append((line(m.start()), name))
    return catches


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
        if fields[2].endswith("*"):
            out.append(f"{TRAPS}:{n}: an entry names one slot, not every member of a class: list each member")
            continue
        entries.append((n, fields[0], fields[1], fields[2], fields[3].strip()))
    return entries, out


def slot_function(functor):
    """The key of a slot's type in the list: the function a lambda was written in, else the
    functor's type, without arguments, templates' arguments and anonymous namespaces."""
    name = functor.replace("(anonymous namespace)::", "")
    while re.search(r"<[^<>]*>", name):
        name = re.sub(r"<[^<>]*>", "", name)
    return name.split("(")[0].replace(" ", "")


def untrapped_slots(names):
    """[(slot_function, the slot's type)] of the slots among demangled symbol `names` that are
    neither a trappedslot::Slot nor a member of Qt's own, each type once."""
    found = set()
    for name in names:
        m = SLOT_OBJECT.search(name)
        slot = m and next(g for g in m.groups() if g is not None)
        member = slot and MEMBER_FUNCTION.fullmatch(slot)
        if member and not QT_CLASS.fullmatch(member.group(1).split("::")[0]):
            found.add(member.group(1) + "::*")
        elif slot and not member and not slot.startswith(TRAPPED_SLOT):
            found.add(slot)
    return sorted((slot_function(t), t) for t in found)


def unlisted_traps(codes, entries, slots=None):
    """Catches of every error of `codes` ({file: code_only's text}) and slots of `slots` ({folder:
    untrapped_slots}) that the one trap does not serve and no entry gives a reason for, and
    entries that match nothing."""
    out, used, extra = [], set(), {}

    # An entry stands for one catch or one slot: a function's sites and its entries pair in
    # order, so one more than listed fails, however its lines move.
    def pair(kind, rel, name, count):
        listed = [e[0] for e in entries if e[1:4] == (kind, rel, name)]
        used.update(listed[:count])
        extra.update((n, count) for n in listed[count:])
        return listed

    for rel, code in sorted(codes.items()):
        by_function = {}
        for line, name in trap_sites(code):
            by_function.setdefault(name, []).append(line)
        unlisted = []
        for name, lines in by_function.items():
            listed = pair("catch", rel, name, len(lines))
            held = f" ({name} holds {len(lines)}, {len(listed)} listed)" if listed else ""
            unlisted += [(line, name, held) for line in lines[len(listed):]]
        for line, name, held in sorted(unlisted):
            out.append(f"{rel}:{line} catches every error in {name} outside the one trap: use mdlMsgBox::Trapped, "
                       f"pass the error on, or list it in {TRAPS} with its reason, an entry for each catch{held}")
    for folder, found in sorted((slots or {}).items()):
        by_function = {}
        for name, slot in found:
            by_function.setdefault(name, []).append(slot)
        for name, types in sorted(by_function.items()):
            listed = pair("slot", folder, name, len(types))
            out += [f"{folder}: the slot {slot} runs outside the one trap: connect "
                    f"trappedslot::TrappedSlot(procedure, slot), or list it in {TRAPS} with its reason, "
                    f"an entry for each slot of {name}" for slot in types[len(listed):]]
    return out + [f"{TRAPS}:{n}: {kind} {rel} {key} lists one more than it holds ({extra[n]}): remove it"
                  if n in extra else f"{TRAPS}:{n}: {kind} {rel} {key} matches nothing: remove it"
                  for n, kind, rel, key, _ in entries if n not in used]


def production_slots(build, g):
    """{folder: untrapped_slots} of the production objects' own slots, as their symbols hold them."""
    targets = sorted(t for t in g.production() if t in build.objects and t in g.folder_of)
    build.load_symbols(targets)
    mangled = {t: [n for n, (undefined, _) in build.symbols(t).items() if not undefined and "SlotObject" in n]
               for t in targets}
    names = build.demangled({n for found in mangled.values() for n in found})
    slots = {}
    for target, found in mangled.items():
        slots.setdefault(g.folder_of[target], set()).update(untrapped_slots(names[n] for n in found))
    return {folder: sorted(found) for folder, found in slots.items() if found}


# A member named as a slot: &Class::member.
MEMBER_REFERENCE = r"&\s*(?:(?:::\s*)?\w+\s*::\s*)*?(?<!\w){}\s*::\s*(\w+)\b"
QT_MEMBER = re.compile(MEMBER_REFERENCE.format(r"(Q[A-Z]\w*)"))
# A connection by the names of a signal and a slot: Qt looks the slot up at run time, so no
# object names it and no check sees it.
BY_NAME = re.compile(r"\b(?:SIGNAL|SLOT)\s*\(")


def each_member(slots, codes):
    """`slots` ({folder: untrapped_slots}) with a member function's slot, which its type names
    only as Class::*, made one key for each member of the class the folder's code names as a
    slot (&Class::member): an entry stands for one slot, not for every slot of a class."""
    out = {}
    for folder, found in slots.items():
        keys = []
        for name, slot in found:
            if not name.endswith("::*"):
                keys.append((name, slot))
                continue
            named = re.compile(MEMBER_REFERENCE.format(re.escape(name[:-3].split("::")[-1])))
            members = sorted({m.group(1) for rel, code in codes.items() if os.path.dirname(rel) == folder
                              for m in named.finditer(code)})
            keys += [(f"{name[:-3]}::{m}", f"{slot} ({m})") for m in members] or [(name, slot)]
        out[folder] = keys
    return out


def overridden_qt_slots(codes):
    """Members of Qt's own connected as slots (&QDialog::reject) in a file whose class overrides
    that member: Qt calls the override then, code of ours outside the one trap; and connections
    by name."""
    out = []
    for rel, code in sorted(codes.items()):
        line = lambda pos: code.count("\n", 0, pos) + 1
        stem = os.path.splitext(rel)[0]
        own = "".join(c for r, c in codes.items() if os.path.splitext(r)[0] == stem)
        functions = functions_of(code)
        for m in QT_MEMBER.finditer(code):
            # The class whose member connects it, else every class of the file and its header.
            name = next((n for s, e, n in functions if s < m.start() < e), "")
            body = own
            if "::" in name:
                cls = re.search(r"\b(?:class|struct)\s+(?:\w+\s+)*" + re.escape(name.split("::")[-2]) + r"\b[^;{]*\{", own)
                body = own[cls.end() - 1:bracketed(own, cls.end() - 1)[0]] if cls else ""
            if re.search(r"\b" + m.group(2) + r"\s*\([^;{)]*\)\s*(?:const\s*)?(?:override|final)\b", body):
                out.append(f"{rel}:{line(m.start())} connects {m.group(1)}::{m.group(2)}, which runs the form's own "
                           f"{m.group(2)}() outside the one trap: connect trappedslot::TrappedSlot with the form's "
                           "procedure")
        for m in BY_NAME.finditer(code):
            out.append(f"{rel}:{line(m.start())} connects by name, which no check sees: connect a member or "
                       "trappedslot::TrappedSlot")
    return out


def trap_problems(build, g, source):
    """unlisted_traps of the production code and objects, with the list of the tree."""
    paths = build.files_of_all(source, g.production())
    listed = os.path.join(source, TRAPS)
    with open(listed, encoding="utf-8") if os.path.exists(listed) else open(os.devnull) as f:
        entries, out = read_traps(f.read().splitlines())
    codes = {os.path.relpath(p, source): build.code_of(p) for p in paths}
    return out + overridden_qt_slots(codes) + unlisted_traps(codes, entries,
                                                             each_member(production_slots(build, g), codes))
