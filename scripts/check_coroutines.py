#!/usr/bin/env python3
"""Finds the co_await shapes that g++ 12 compiles wrongly, in the given folders (app, tools and
packages by default), and exits non-zero when any is there:

- co_await inside an if or while condition, or inside any part of a conditional expression (?:);
- a lambda with by-copy captures written inside a co_await expression (its captures are
  destroyed twice);
- a braced temporary passed as an argument inside a co_await expression
  (`co_await send(Request{...})`: freed wrongly, heap corruption in optimised builds only).

Each one is mended by naming the argument, the lambda or the awaited task in a local first.
"""

import pathlib
import re
import sys

SUFFIXES = {".cpp", ".h", ".hpp", ".cc", ".cxx"}
OPENERS = "([{"
CLOSERS = ")]}"


def blank_out_comments_and_literals(text):
    """The source with comments and string and character literals replaced by spaces, newlines
    kept, so that offsets and line numbers stay those of the file."""
    out = list(text)
    i, n = 0, len(text)

    def blank(start, end):
        for k in range(start, end):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            blank(i, end)
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            blank(i, end)
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
            blank(i, end)
            i = end
        elif c in "\"'":
            # A digit separator (1'000) is not a character literal.
            if c == "'" and i > 0 and text[i - 1].isdigit():
                i += 1
                continue
            k = i + 1
            while k < n and text[k] != c and text[k] != "\n":
                k += 2 if text[k] == "\\" else 1
            blank(i, min(k + 1, n))
            i = k + 1
        else:
            i += 1
    return "".join(out)


def matching_close(code, open_index):
    depth = 0
    for k in range(open_index, len(code)):
        if code[k] in OPENERS:
            depth += 1
        elif code[k] in CLOSERS:
            depth -= 1
            if depth == 0:
                return k
    return len(code)


def expression_end(code, start):
    """Where the full expression that holds `start` ends: its `;`, or the closer of a bracket
    opened before it."""
    depth = 0
    for k in range(start, len(code)):
        if code[k] in OPENERS:
            depth += 1
        elif code[k] in CLOSERS:
            depth -= 1
            if depth < 0:
                return k
        elif code[k] == ";" and depth == 0:
            return k
    return len(code)


def expression_start(code, end):
    """Where the operand left of position `end` begins: after an unmatched opener, a `;`,
    `{`, `}`, a top-level comma or an assignment."""
    depth = 0
    k = end - 1
    while k >= 0:
        c = code[k]
        if c in CLOSERS:
            depth += 1
        elif c in OPENERS:
            if depth == 0:
                return k + 1
            depth -= 1
        elif depth == 0 and c in ";,":
            return k + 1
        elif depth == 0 and c == "=" and code[k - 1] not in "=!<>" and code[k + 1] != "=":
            return k + 1
        k -= 1
    return 0


def conditional_spans(code, question):
    """The condition, the first branch and the second branch of the ?: at `question`."""
    depth = 0
    colon = None
    for k in range(question + 1, len(code)):
        c = code[k]
        if c in OPENERS:
            depth += 1
        elif c in CLOSERS:
            depth -= 1
        elif c == "?" and depth == 0:
            depth += 100  # a nested conditional's colon is not ours
        elif c == ":" and depth >= 100 and depth % 100 == 0 and code[k + 1] != ":" and code[k - 1] != ":":
            depth -= 100
        elif c == ":" and depth == 0 and code[k + 1] != ":" and code[k - 1] != ":":
            colon = k
            break
    if colon is None:
        return None
    return (code[expression_start(code, question):question], code[question + 1:colon],
            code[colon + 1:expression_end(code, colon + 1)])


LAMBDA = re.compile(r"(?<![\w)\]>])\s*\[([^\[\]]*)\]\s*(?=\(|\{|mutable\b|->)")
BRACED_ARGUMENT = re.compile(r"[(,]\s*(?:[A-Za-z_][\w:]*\s*(?:<[^;(){}]*>)?\s*)?\{")
CONDITION = re.compile(r"\b(?:if|while)\s*(?:constexpr\s*)?\(")
AWAIT = re.compile(r"\bco_await\b")


def copies_something(captures):
    for entry in (part.strip() for part in captures.split(",")):
        if entry and not entry.startswith("&") and entry != "this":
            return True
    return False


def findings_in(code):
    found = []
    for match in CONDITION.finditer(code):
        open_paren = match.end() - 1
        if AWAIT.search(code, open_paren, matching_close(code, open_paren)):
            found.append((match.start(), "co_await in an if or while condition"))
    for k, c in enumerate(code):
        if c == "?" and code[k + 1:k + 2] not in ("?", ">"):
            spans = conditional_spans(code, k)
            if spans and any(AWAIT.search(span) for span in spans):
                found.append((k, "co_await in a conditional expression"))
    for match in AWAIT.finditer(code):
        operand = code[match.end():expression_end(code, match.end())]
        for lam in LAMBDA.finditer(operand):
            if copies_something(lam.group(1)):
                found.append((match.start(), "a lambda with by-copy captures inside co_await"))
        if BRACED_ARGUMENT.search(operand):
            found.append((match.start(), "a braced temporary passed inside co_await"))
    return found


def main(arguments):
    roots = [pathlib.Path(a) for a in arguments] or [pathlib.Path(p) for p in ("app", "tools", "packages")]
    total = 0
    for root in roots:
        files = [root] if root.is_file() else sorted(p for p in root.rglob("*") if p.suffix in SUFFIXES)
        for path in files:
            text = path.read_text(encoding="utf-8", errors="replace")
            if "co_await" not in text:
                continue
            code = blank_out_comments_and_literals(text)
            for offset, what in sorted(set(findings_in(code))):
                line = code.count("\n", 0, offset) + 1
                print(f"{path}:{line}: {what}: {text.splitlines()[line - 1].strip()}")
                total += 1
    if total:
        print(f"{total} co_await shape(s) that g++ 12 compiles wrongly; name the argument, lambda or task "
              "in a local first.", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
