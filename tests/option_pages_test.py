#!/usr/bin/env python3
"""Holds the man pages and the README to what --help says.

Every option (and, for vyx, every key) that `vyx --help` and
`vyx-pack --help` list must appear in the man page's OPTIONS (KEYS) and
in the README's table of them, with the same meaning, and nothing else
may: a man page entry begins with the help's meaning as a sentence, a
README row holds it as it is. Names and meanings are compared without
regard to letter case (a man page writes values in italic lower case)
or to how the lines are broken.

The Czech man pages (packaging/cs) are held the same way to the Czech
--help (LANG=cs_CZ.UTF-8, the locale made with localedef for LOCPATH, the
build's catalogue), and to the English pages: the same sections in the
same order, each with the same entries.

usage: option_pages_test.py VYX VYX_PACK SOURCE_ROOT
"""
import os
import re
import subprocess
import sys
import tempfile

ROMAN = {r"\-": "-", r"\(mu": "×", r"\(dq": '"', r"\(lq": "“", r"\(rq": "”", r"\~": " ",
         r"\(aq": "'", r"\[rs]": "\\", r"\&": ""}


def plain(text):
    """Roff text as it reads: escapes resolved, fonts dropped."""
    text = re.sub(r"\\f[BIRP]", "", text)
    for escape, char in ROMAN.items():
        text = text.replace(escape, char)
    return text


def roff_line(line):
    """One line of a man page as it reads."""
    macro = re.match(r"^\.(B|I|BI|IB|BR|RB|IR|RI)(?: (.*))?$", line)
    if not macro:
        return plain(line)
    # A font macro's arguments: words, or "quoted words" with their blanks.
    words = re.findall(r'"([^"]*)"|(\S+)', macro.group(2) or "")
    # .B and .I set their words apart; the alternating ones run them together.
    glue = " " if macro.group(1) in ("B", "I") else ""
    return plain(glue.join(quoted or word for quoted, word in words))


def normal(text):
    return " ".join(text.split()).lower()


def help_rows(text, column, begin, end):
    """{names: meaning} of the rows between the lines starting `begin`
    and `end`: names from column 2, the meaning from `column`, run on in
    lines indented to it."""
    rows, names, lines = {}, None, text.split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith(begin))
    for line in lines[start + 1:]:
        if line.startswith(end):
            break
        if names and line.startswith(" " * column):
            rows[names] += " " + line.strip()
        elif re.match(r"^  (-|\+|    --)", line):
            names = line[:column].strip()
            rows[names] = line[column:].strip()
        else:
            names = None
    return {normal(n): normal(m) for n, m in rows.items()}


def help_keys(text, title="Keys:"):
    """{key: meaning} of the help's Keys (headed `title`), two a line in
    fixed columns."""
    lines = text.split("\n")
    start = lines.index(title)
    keys = {}
    for line in lines[start + 1:]:
        if not line.startswith("  "):
            break
        keys[normal(line[2:15])] = normal(line[15:40])
        keys[normal(line[40:53])] = normal(line[53:])
    return keys


def man_entries(page, section):
    """{tag: body} of a man page section's .TP entries."""
    lines = page.split("\n")
    start = lines.index(".SH " + section)
    entries, tag, body = {}, None, None
    for i in range(start + 1, len(lines)):
        line = lines[i]
        if line.startswith(".SH") or line.startswith(".PP"):
            break
        if line.startswith(".TP"):
            tag = normal(roff_line(lines[i + 1]))
            body = entries[tag] = []
        elif tag is not None and lines[i - 1].startswith(".TP") is False:
            body.append(roff_line(line))
    return {t: normal(" ".join(b)) for t, b in entries.items()}


def man_tags(page):
    """[(section's place, [its .TP entries' tags])] of a man page, the
    section named by its place so that pages in two languages compare."""
    sections, lines = [], page.split("\n")
    for i, line in enumerate(lines):
        if line.startswith(".SH "):
            sections.append((len(sections), []))
        elif line.startswith(".TP") and sections:
            sections[-1][1].append(normal(roff_line(lines[i + 1])))
    return sections


def translation_differences(what, english, czech):
    """How the Czech page's sections and entries depart from the English."""
    en, cs = man_tags(english), man_tags(czech)
    if len(en) != len(cs):
        return [f"{what}: {len(en)} sections in English, {len(cs)} in Czech"]
    return [f"{what}: section {place + 1} has the entries {en_tags} in English, {cs_tags} in "
            f"Czech" for (place, en_tags), (_, cs_tags) in zip(en, cs) if en_tags != cs_tags]


def readme_table(readme, after, header):
    """{first cell: second cell} of the first table headed `header` after
    the line `after`."""
    lines = readme.split("\n")
    start = lines.index(after)
    head = next(i for i in range(start, len(lines)) if lines[i] == header)
    rows = {}
    for line in lines[head + 2:]:
        if not line.startswith("|"):
            break
        cells = [c.strip() for c in re.split(r"(?<!\\)\|", line)[1:-1]]
        rows[normal(cells[0].replace("`", ""))] = normal(cells[1].replace("\\|", "|"))
    return rows


def as_sentence(meaning):
    return meaning if meaning.endswith(".") else meaning + "."


def differences(what, told, man, readme=None):
    """Every way in which the man page's entries and the README's rows
    depart from the help's `told` (the README's only where given)."""
    faults = []
    for name, meaning in told.items():
        if name not in man:
            faults.append(f"{what}: {name} is in --help but not in the man page")
        elif not man[name].startswith(as_sentence(meaning)):
            faults.append(f"{what}: the man page's {name} does not begin "
                          f"'{as_sentence(meaning)}' but '{man[name][:80]}'")
        if readme is None:
            continue
        if name not in readme:
            faults.append(f"{what}: {name} is in --help but not in the README")
        elif readme[name] != meaning:
            faults.append(f"{what}: the README's {name} says '{readme[name]}', "
                          f"--help '{meaning}'")
    for name in man.keys() - told.keys():
        faults.append(f"{what}: the man page has {name}, which --help does not")
    for name in (readme or {}).keys() - told.keys():
        faults.append(f"{what}: the README has {name}, which --help does not")
    return faults


def czech_help(program, locales):
    """`program --help` under cs_CZ.UTF-8."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG"))}
    env.update({"LANG": "cs_CZ.UTF-8", "LOCPATH": locales})
    return subprocess.run([program, "--help"], capture_output=True, check=True,
                          env=env).stdout.decode("utf-8")


def czech_checks(vyx, vyx_pack, read):
    """The checks of the Czech man pages against the Czech --help."""
    with tempfile.TemporaryDirectory() as locales:
        made = subprocess.run(["localedef", "-i", "cs_CZ", "-f", "UTF-8",
                               f"{locales}/cs_CZ.UTF-8"], capture_output=True)
        if not os.path.isdir(f"{locales}/cs_CZ.UTF-8"):
            sys.exit(f"localedef cannot make cs_CZ.UTF-8: {made.stderr!r}")
        vyx_help, pack_help = czech_help(vyx, locales), czech_help(vyx_pack, locales)
    vyx_page, pack_page = read("packaging/cs/vyx.1"), read("packaging/cs/vyx-pack.1")
    return [
        ("vyx's options in Czech", help_rows(vyx_help, 23, "Hostitelé (", "Klávesy:"),
         man_entries(vyx_page, "VOLBY"), None),
        ("vyx's keys in Czech", help_keys(vyx_help, "Klávesy:"), man_entries(vyx_page, "KLÁVESY"),
         None),
        ("vyx-pack's options in Czech", help_rows(pack_help, 21, "Volby:", "Zdroj"),
         man_entries(pack_page, "VOLBY"), None),
    ]


def main():
    vyx, vyx_pack, root = sys.argv[1:4]
    read = lambda path: open(f"{root}/{path}", encoding="utf-8").read()
    readme, vyx_page, pack_page = read("README.md"), read("packaging/vyx.1"), read(
        "packaging/vyx-pack.1")
    vyx_help = subprocess.run([vyx, "--help"], capture_output=True, text=True, check=True).stdout
    pack_help = subprocess.run([vyx_pack, "--help"], capture_output=True, text=True,
                               check=True).stdout
    checks = [
        ("vyx's options", help_rows(vyx_help, 23, "Hosts (", "Keys:"),
         man_entries(vyx_page, "OPTIONS"), readme_table(readme, "### Options", "| option | what it does |")),
        ("vyx's keys", help_keys(vyx_help), man_entries(vyx_page, "KEYS"),
         readme_table(readme, "## Keys", "| key | what it does |")),
        ("vyx-pack's options", help_rows(pack_help, 21, "Options:", "The source"),
         man_entries(pack_page, "OPTIONS"),
         readme_table(readme, "## The data file and vyx-pack", "| option | what it does |")),
    ] + czech_checks(vyx, vyx_pack, read)
    faults = []
    for what, told, man, table in checks:
        if len(told) < 6:
            faults.append(f"{what}: --help lists only {len(told)}: {sorted(told)}")
        faults += differences(what, told, man, table)
        # The check itself must see an option that one place alone has.
        extra = {**told, "--extra": "an option of one place only"}
        if sum("--extra is in --help" in f
               for f in differences(what, extra, man, table)) != (1 if table is None else 2):
            faults.append(f"{what}: an option in --help alone went unseen")
        if not differences(what, told, {**man, "--extra": "x."}, table):
            faults.append(f"{what}: an option in the man page alone went unseen")
    for page in ("vyx.1", "vyx-pack.1"):
        english, czech = read(f"packaging/{page}"), read(f"packaging/cs/{page}")
        faults += translation_differences(page, english, czech)
        # The comparison itself must see an entry of the English page only.
        added = english.replace(".SH SEE ALSO", ".SH SEE ALSO\n.TP\n.B \\-\\-extra\nx", 1)
        if not translation_differences(page, added, czech):
            faults.append(f"{page}: an entry of the English page alone went unseen")
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
