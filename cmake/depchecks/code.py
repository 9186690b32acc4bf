"""How the checks read a file of the tree: as the compiler reads it (continued lines joined,
comments blanked, string and character literals emptied, lines kept), and the one reading of
brackets that every call, condition and body the checks look into goes through."""
import re


TOKENS = re.compile(
    r'//[^\n]*|/\*.*?(?:\*/|\Z)'
    r'|(?<![\w])(?:u8|[uUL])?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"'
    r'|(?<![\w])(?:u8|[uUL])?"(?:\\.|[^"\\\n])*"'
    r"|(?<![\w'])(?:u8|[uUL])?'(?:\\.|[^'\\\n])*'", re.S)


def spliced(text):
    """`text` with each backslash-newline joined, as the compiler joins them before it reads a
    token, and the lines taken out added after the line they joined, so that lines keep their
    numbers: a word spelt over two lines is read as one."""
    out, joined, carried = [], "", 0
    for line in text.split("\n"):
        if line.endswith("\\"):
            joined, carried = joined + line[:-1], carried + 1
            continue
        out += [joined + line] + [""] * carried
        joined, carried = "", 0
    return "\n".join(out + ([joined] + [""] * (carried - 1) if carried else []))


def code_only(text):
    """`text` spliced, with comments blanked and string and character literals emptied, lines kept."""
    text = spliced(text)

    def blank(m):
        piece = m.group()
        lines = "\n" * piece.count("\n")
        return lines if piece.startswith("/") else piece[0] * 2 + lines if piece[0] in "\"'" else '""' + lines
    return TOKENS.sub(blank, text)


def bracketed(code, start):
    """The index past the bracket that closes the one at `start`, and the indexes of the commas
    at its own depth: the one reading of brackets for every call, condition and body the checks
    look into."""
    depth, commas = 0, []
    for i in range(start, len(code)):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                return i + 1, commas
        elif c == "," and depth == 1:
            commas.append(i)
    return len(code), commas
