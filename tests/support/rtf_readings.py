"""rtf_readings.py <folder> <source folder ...>: the RTF files of other programs, each with another reader's text.

The files are those that set-up took from the sources of Debian packages (scripts/lib/samples.sh), and the License.rtf
of the JPEG library's sources. The other reader is Debian's unrtf. Its plain-text output names no characters beyond
one byte, so it writes HTML under tags of our own: no markup but its comments and a line break for each paragraph or
line, and every other character as its number. Its own tags would name the meaning of a symbol font's codes where the
text holds the codes, and would leave a "<" of the text unescaped. The document's head (title, author, the
converter's own comment) is not text, and the tool's pictures are left unwritten.

A document is the group that it opens with. One file closes that group early, with text still to come; the library
stops there as other programs do, unrtf reads on, and so the tool is given the group alone. A field shows the result
that the file holds: the tool would carry out some instructions (a symbol's, say) that the library leaves alone.
Forms that the tool misreads are given to it in others that mean the same (see `as_the_tool_reads`).

Each <name>.rtf has <name>.txt beside it in UTF-8, a line for each paragraph; index.txt lists the names, one a line,
and is empty when set-up could fetch no file.
"""

import html
import re
import shutil
import subprocess
import sys
from pathlib import Path

SECONDS_FOR_ONE_FILE = 20
TOOLS_TAGS = Path("/usr/share/unrtf/html.conf")
LINE_BREAK = "<br>"
MARKS = {
    "line_break": LINE_BREAK,
    "body_begin": "<body>",
    "body_end": "</body>",
    # Written where the document's information stands, which may be after the body has begun.
    "document_title_begin": "<!--",
    "document_title_end": "-->",
    "document_author_begin": "<!--",
    "document_author_end": "-->",
    "document_changedate_begin": "<!--",
    "document_changedate_end": "-->",
    # The tool writes characters by their numbers only where the output says that it is in UTF-8.
    "utf8_encoding": "<!-- -->",
}


def write_tags(path):
    """The tool's HTML tags for characters, and none of the others but the line break."""
    tags = []
    name = None
    for line in TOOLS_TAGS.read_text().splitlines():
        # A tag's name starts its line; its text follows on indented lines.
        if line[:1].strip():
            name = line.strip()
            numbered = name.isdigit() and int(name) < 128 or re.fullmatch(r"<U[0-9A-F]+>", name)
            kept = name.startswith(("chars.", "comment_")) or name == "unisymbol_print" or numbered
            # A character whose tag is there but empty would be left out.
            if kept or not name[:1].isdigit() and not name.startswith("#"):
                tags.append(name)
            if name in MARKS:
                tags.append("\t" + MARKS[name])
        elif kept:
            tags.append(line)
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


def document(rtf):
    """The document's group, or all of the text where it opens with none; without fields' instructions, which
    the tool carries out where the library shows the result that the file holds."""
    if rtf[:1] == b"{":
        rtf = rtf[: group_end(rtf, 0)]
    while (start := rtf.find(rb"{\*\fldinst")) >= 0:
        rtf = rtf[:start] + rtf[group_end(rtf, start) :]
    return rtf


TOKEN = re.compile(rb"\\bin(\d+) ?|\\u-?\d+ ?|\\[a-zA-Z]+-?\d*( ?)|\\.|[^\\]+", re.DOTALL)
PLAIN = re.compile(rb"[^\\{}\r\n]")


def as_the_tool_reads(rtf):
    """The same text, with what the tool misreads in other forms: an escaped backslash in hexadecimal, since the
    tool takes the letters after it and a line feed for a control word; a space after a control word that meets a
    bracket, whose group the tool drops otherwise; and a Unicode escape's fallback character in hexadecimal, since
    the tool skips the whole word after a plain one."""
    pieces = []
    i = 0
    while token := TOKEN.match(rtf, i):
        i = token.end()
        text = token[0]
        if token[1]:
            i += int(token[1])
            text = rtf[token.start() : i]
        elif text == rb"\\":
            text = rb"\'5c"
        elif text.startswith(rb"\u") and text[2:3] in b"-0123456789" and PLAIN.match(rtf, i):
            text += b"\\'%02x" % rtf[i]
            i += 1
        elif token[2] == b"" and re.match(rb"[^a-zA-Z0-9 \\{}\r\n]", rtf[i : i + 1]):
            text += b" "
        pieces.append(text)
    return b"".join(pieces)


def reading(path):
    """What unrtf reads of a file: a line for each paragraph."""
    group = folder / "group.rtf"
    group.write_bytes(as_the_tool_reads(document(path.read_bytes())))
    output = subprocess.run(
        ["unrtf", "--nopict", "--noremap", "-P", str(folder), "-t", "plain", str(group)],
        capture_output=True,
        check=True,
        timeout=SECONDS_FOR_ONE_FILE,
    ).stdout.decode("utf-8", "replace")
    # The line breaks of the output itself are no part of the text.
    body = re.sub(r"[\r\n]", "", output).partition("<body>")[2].rpartition("</body>")[0]
    text = re.sub(r"<!--.*?-->", "", body).replace(LINE_BREAK, "\n")
    return html.unescape(text)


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
        (folder / f"{name}.txt").write_text(reading(path), encoding="utf-8")
        names.append(name)
(folder / "group.rtf").unlink(missing_ok=True)
(folder / "index.txt").write_text("".join(name + "\n" for name in names))
