"""rtf_readings.py <folder> <source folder ...>: the RTF files of other programs, each with another reader's text.

The files are those that set-up took from the sources of Debian packages (scripts/lib/samples.sh), the License.rtf
of the JPEG library's sources, and those that two of Debian's programs write here of files that Debian's packages
ship (see `WRITINGS`). The other reader is Debian's unrtf. Its plain-text output names no characters beyond
one byte, so it writes HTML under tags of our own: no markup but its comments and a line break for each paragraph or
line, and every character beyond ASCII as its number. Its own tags would name the meaning of a symbol font's codes
where the text holds the codes. It writes the ASCII of the text as it stands, "<" and "&" too, so the tags mark
comments, line breaks and numbers with control characters, which no text of these files holds. The document's head
(title, author, the converter's own comment) is not text, and the tool's pictures are left unwritten. The tool
begins the body at the first word of text, after a paragraph mark or a character in hexadecimal that came before it,
so the text is all that is not the head.

A document is the group that it opens with. One file closes that group early, with text still to come; the library
stops there as other programs do, unrtf reads on, and so the tool is given the group alone. A field shows the result
that the file holds: the tool would carry out some instructions (a symbol's, say) that the library leaves alone.
Footnotes, headers and footers are left out, as the library leaves them out; the tool reads those that are not
marked as destinations to skip.
Forms that the tool misreads are given to it in others that mean the same (see `as_the_tool_reads`).

Each <name>.rtf has <name>.txt beside it in UTF-8, a line for each paragraph; index.txt lists the names, one a line.
"""

import gzip
import html
import re
import shutil
import subprocess
import sys
from pathlib import Path

from pygments import formatters, highlight, lexers

SECONDS_FOR_ONE_FILE = 20
TOOLS_TAGS = Path("/usr/share/unrtf/html.conf")
LINE_BREAK, COMMENT_BEGIN, COMMENT_END, BODY_END, NUMBER_BEGIN, NUMBER_END = "\x01\x02\x03\x04\x05\x06"
NUMBER = re.compile(f"{NUMBER_BEGIN}(\\d+){NUMBER_END}")
MARKS = {
    "line_break": LINE_BREAK,
    "body_end": BODY_END,
    "comment_begin": COMMENT_BEGIN,
    "comment_end": COMMENT_END,
    # Written where the document's information stands, which may be after the body has begun.
    "document_title_begin": COMMENT_BEGIN,
    "document_title_end": COMMENT_END,
    "document_author_begin": COMMENT_BEGIN,
    "document_author_end": COMMENT_END,
    "document_changedate_begin": COMMENT_BEGIN,
    "document_changedate_end": COMMENT_END,
    # The tool writes characters by their numbers only where the output says that it is in UTF-8.
    "utf8_encoding": COMMENT_BEGIN + COMMENT_END,
    "unisymbol_print": NUMBER_BEGIN + "%" + NUMBER_END,
}


def write_tags(path):
    """The tool's HTML tags for characters, as numbers, and none of the others but the line break."""
    tags = []
    name = None
    for line in TOOLS_TAGS.read_text().splitlines():
        # A tag's name starts its line; its text follows on indented lines.
        if line[:1].strip():
            name = line.strip()
            numbered = name.isdigit() and int(name) < 128 or re.fullmatch(r"<U[0-9A-F]+>", name)
            kept = name.startswith("chars.") or numbered
            # A character whose tag is there but empty would be left out.
            if kept or not name[:1].isdigit() and not name.startswith("#"):
                tags.append(name)
            if name in MARKS:
                tags.append("\t" + MARKS[name])
        elif kept:
            tags.append("\t" + "".join(NUMBER_BEGIN + str(ord(c)) + NUMBER_END for c in html.unescape(line.strip())))
    path.write_text("\n".join(tags) + "\n")


BRACE = re.compile(rb"\\bin(\d+) ?|\\.|[{}]", re.DOTALL)


def group_end(rtf, start):
    """Where the group that opens at a position closes, or the end of the text."""
    depth = 0
    i = start
    while brace := BRACE.search(rtf, i):
        i = brace.end() + int(brace[1] or 0)
        depth += {b"{": 1, b"}": -1}.get(brace[0], 0)
        if depth == 0:
            return i
    return len(rtf)


LEFT_OUT = re.compile(rb"{(\\\*)?\\(fldinst|footnote|header[lrf]?|footer[lrf]?)(?![a-z])")


def document(rtf):
    """The document's group, or all of the text where it opens with none; without fields' instructions, which
    the tool carries out where the library shows the result that the file holds, nor what the library leaves out."""
    if rtf[:1] == b"{":
        rtf = rtf[: group_end(rtf, 0)]
    start = 0
    while left_out := LEFT_OUT.search(rtf, start):
        start = left_out.start()
        rtf = rtf[:start] + rtf[group_end(rtf, start) :]
    return rtf


TOKEN = re.compile(
    rb"\\bin(\d+) ?|\\'[0-9a-fA-F]{2}|\\u(-?\d+) ?|\\uc(\d+) ?|\\[a-zA-Z]+-?\d*( ?)|\\.|[{}]|[\r\n]+|[^\\{}\r\n]+", re.DOTALL
)

EIGHT_BIT = re.compile(rb"[\x80-\xff]")
NOT_A_DELIMITER = re.compile(rb"[^a-zA-Z0-9 \\{}\r\n]")


def as_the_tool_reads(rtf):
    """The same text, with what the tool misreads in other forms: an escaped backslash in hexadecimal, since the
    tool takes the letters after it and a line feed for a control word; a space after a control word that meets a
    bracket, whose group the tool drops otherwise; a byte beyond ASCII in hexadecimal, since the tool drops those
    that stand as they are; and each Unicode escape with one fallback character, in hexadecimal, since the tool
    skips one whatever the count that the group sets, and the whole word after a plain one. A fallback is a
    character, a control word or symbol other than another escape, or binary data, and a group's brace ends them."""
    pieces = []
    counts = [1]
    due = 0
    i = 0
    while token := TOKEN.match(rtf, i):
        i = token.end()
        text = token[0]
        if token[1]:
            i += int(token[1])
            text = rtf[token.start() : i]
        if text in (b"{", b"}"):
            due = 0
            if text == b"{":
                counts.append(counts[-1])
            elif len(counts) > 1:
                counts.pop()
        elif token[2]:
            due = counts[-1]
            text = b"\\u%s\\'3f" % token[2]
        elif due and text[:1] not in b"\r\n":
            skipped = 1 if text[:1] == b"\\" else min(due, len(text))
            text = b"" if text[:1] == b"\\" else text[skipped:]
            due -= skipped
        elif token[3]:
            counts[-1] = int(token[3])
        elif text == rb"\\":
            text = rb"\'5c"
        elif token[4] == b"" and NOT_A_DELIMITER.match(rtf, i):
            text += b" "
        if token[0][:1] not in b"\\{}\r\n":
            text = EIGHT_BIT.sub(lambda byte: b"\\'%02x" % byte[0][0], text)
        pieces.append(text)
    return b"".join(pieces)


PYGMENTS = Path("/usr/lib/python3/dist-packages/pygments")
# Pygments writes every character beyond ASCII as a Unicode escape in a group of its own, with no fallback, and one
# beyond the first plane as its two units; enscript writes the bytes of its input as they stand, under an \rtf
# without a version, and ends each line with \line. Their inputs: Python with APL's symbols, with Tamil and with
# mathematical symbols; Perl's table of paired delimiters, many of them beyond the first plane; and enscript's
# table of ISO 8859-1, whose bytes an ANSI document means as they are. Both readers read each as its input, white
# space aside, but for the one backslash of the table, which enscript leaves unescaped before a \line.
WRITINGS = {
    "pygments-apl": ("pygments", PYGMENTS / "lexers/apl.py"),
    "pygments-ezhil": ("pygments", PYGMENTS / "lexers/ezhil.py"),
    "pygments-filters": ("pygments", PYGMENTS / "filters/__init__.py"),
    "pygments-feature": ("pygments", min(Path("/usr/share/perl").glob("*/feature.pm"))),
    "enscript-88591": ("enscript", Path("/usr/share/doc/enscript/88591.txt.gz")),
}


def written(program, path):
    """The RTF that a program writes of a file."""
    if program == "enscript":
        text = gzip.decompress(path.read_bytes())
        command = ["enscript", "--quiet", "--language=rtf", "--output=-"]
        return subprocess.run(
            command, input=text, capture_output=True, check=True, timeout=SECONDS_FOR_ONE_FILE
        ).stdout
    text = path.read_text(encoding="utf-8")
    lexer = lexers.get_lexer_for_filename(path.name)
    return highlight(text, lexer, formatters.RtfFormatter()).encode("ascii")


def reading(path, folder):
    """What unrtf reads of a file: a line for each paragraph. The folder holds the tool's tags (`write_tags`)."""
    group = folder / "group.rtf"
    group.write_bytes(as_the_tool_reads(document(path.read_bytes())))
    output = subprocess.run(
        ["unrtf", "--nopict", "--noremap", "-P", str(folder), "-t", "plain", str(group)],
        capture_output=True,
        check=True,
        timeout=SECONDS_FOR_ONE_FILE,
    ).stdout.decode("utf-8", "replace")
    # The line breaks of the output itself are no part of the text.
    body = re.sub(r"[\r\n]", "", output).rpartition(BODY_END)[0]
    text = re.sub(f"{COMMENT_BEGIN}.*?{COMMENT_END}", "", body).replace(LINE_BREAK, "\n")
    text = NUMBER.sub(lambda number: chr(int(number[1])), text)
    # Characters beyond the first plane are numbered as their two units.
    return text.encode("utf-16-le", "surrogatepass").decode("utf-16-le", "replace")


def main():
    folder = Path(sys.argv[1])
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    write_tags(folder / "plain.conf")
    names = []
    for source in map(Path, sys.argv[2:]):
        for path in sorted(source.rglob("*")):
            if path.suffix.lower() != ".rtf" or not path.is_file():
                continue
            # Named after the package and the file, which together are unique.
            package = re.sub(r"-[0-9.]+$", "", path.relative_to(source).parts[0])
            name = f"{package}-{path.stem}"
            shutil.copyfile(path, folder / f"{name}.rtf")
            (folder / f"{name}.txt").write_text(reading(path, folder), encoding="utf-8")
            names.append(name)
    for name, (program, path) in WRITINGS.items():
        (folder / f"{name}.rtf").write_bytes(written(program, path))
        (folder / f"{name}.txt").write_text(reading(folder / f"{name}.rtf", folder), encoding="utf-8")
        names.append(name)
    (folder / "group.rtf").unlink(missing_ok=True)
    (folder / "index.txt").write_text("".join(name + "\n" for name in names))


if __name__ == "__main__":
    main()
