#!/usr/bin/env python3
"""Rewrites scene and prefab files in their compact form (resources/SCENES.md).

Drops every property the loader would give anyway, folds equal anchors into
"anchor", and lays the file out one block per object, one line per property,
vectors and short parts on one line. Running it again changes nothing, so a
file saved in the long form is made compact by running it once more.

  compact_scenes.py FILE_OR_FOLDER...          rewrite in place
  compact_scenes.py --check FILE_OR_FOLDER...  exit 1 if any file would change
"""
import json
import re
import pathlib
import sys

WIDTH = 120

# What the loader (platform/resources/PartFactory.cpp, Prototype.cpp) reads when a
# key is missing; tests/scene_format_test.cpp holds this table to the loader.
_DEFAULTS = json.loads((pathlib.Path(__file__).parent / "defaults.json").read_text(encoding="utf-8"))
OBJECT_DEFAULTS = _DEFAULTS["object"]
PART_DEFAULTS = _DEFAULTS["parts"]
BINDING_DEFAULTS = _DEFAULTS["binding"]
COLOR_KEYS = {"color", "background", "fillColor", "trackColor"}


def same(a, b):
    """Equal as the loader reads them: numbers by value, but a bool is no number."""
    if isinstance(a, bool) or isinstance(b, bool):
        return type(a) is type(b) and a == b
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return float(a) == float(b)
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict) and isinstance(b, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    return type(a) is type(b) and a == b


def color_value(v):
    """A colour as the loader reads it, or None when it would not read it."""
    if isinstance(v, list) and len(v) in (3, 4) and all(isinstance(x, (int, float)) and not isinstance(x, bool) for x in v):
        return [float(x) for x in v] + ([1.0] if len(v) == 3 else [])
    if isinstance(v, str) and v.startswith("#") and len(v) in (7, 9):
        try:
            n = int(v[1:], 16)
        except ValueError:
            return None
        if len(v) == 7:
            n = (n << 8) | 0xFF
        return [((n >> s) & 0xFF) / 255 for s in (24, 16, 8, 0)]
    return None


def is_default(key, value, default):
    if key in COLOR_KEYS:
        c, d = color_value(value), color_value(default)
        return c is not None and c == d
    return same(value, default)


def compact_binding(binding):
    if not isinstance(binding, dict):
        return binding
    return {k: v for k, v in binding.items() if not (k in BINDING_DEFAULTS and same(v, BINDING_DEFAULTS[k]))}


def compact_part(part):
    if not isinstance(part, dict):
        return part
    defaults = PART_DEFAULTS.get(part.get("type"), {})
    out = {}
    for key, value in part.items():
        if key in ("onClick", "onValueChanged"):
            value = compact_binding(value)
        if key in defaults and is_default(key, value, defaults[key]):
            continue
        out[key] = value
    # Equal anchors read the same as one "anchor" (unless the file already says "anchor").
    if part.get("type") == "Rect" and "anchor" not in out:
        lo = out.get("anchorMin", defaults["anchorMin"])
        hi = out.get("anchorMax", defaults["anchorMax"])
        if ("anchorMin" in out or "anchorMax" in out) and same(lo, hi):
            rebuilt = {}
            for key, value in out.items():
                if key == "anchorMin" or (key == "anchorMax" and "anchorMin" not in out):
                    rebuilt["anchor"] = value
                elif key != "anchorMax":
                    rebuilt[key] = value
            out = rebuilt
    return out


def compact_object(obj):
    if not isinstance(obj, dict):
        return obj
    out = {}
    for key, value in obj.items():
        if key == "parts" and isinstance(value, list):
            value = [compact_part(p) for p in value]
        elif key == "children" and isinstance(value, list):
            value = [compact_object(c) for c in value]
        if key in OBJECT_DEFAULTS and same(value, OBJECT_DEFAULTS[key]):
            continue
        out[key] = value
    return out


def inline(value):
    # Icon glyphs (the private use area) are written as escapes, so a reader sees which one.
    text = json.dumps(value, ensure_ascii=False, separators=(", ", ": "))
    return re.sub("[\ue000-\uf8ff]", lambda m: "\\u%04x" % ord(m.group()), text)


def render(value, indent, lead, is_object_block=False):
    """`lead` is what precedes the value on its first line (a key, or nothing)."""
    pad = " " * indent
    text = inline(value)
    if not is_object_block and len(pad) + len(lead) + len(text) <= WIDTH:
        return [pad + lead + text]
    inner = indent + 2
    if isinstance(value, dict) and value:
        lines = [pad + lead + "{"]
        items = list(value.items())
        for i, (k, v) in enumerate(items):
            block = render_member(k, v, inner)
            if i < len(items) - 1:
                block[-1] += ","
            lines += block
        return lines + [pad + "}"]
    if isinstance(value, list) and value:
        lines = [pad + lead + "["]
        for i, v in enumerate(value):
            block = render(v, inner, "")
            if i < len(value) - 1:
                block[-1] += ","
            lines += block
        return lines + [pad + "]"]
    return [pad + lead + text]


def render_member(key, value, indent):
    lead = inline(key) + ": "
    if key == "children" and isinstance(value, list) and value:
        return render_objects(value, indent, lead)
    return render(value, indent, lead)


def render_objects(objects, indent, lead):
    pad = " " * indent
    lines = [pad + lead + "["]
    for i, o in enumerate(objects):
        block = render(o, indent + 2, "", is_object_block=isinstance(o, dict))
        if i < len(objects) - 1:
            block[-1] += ","
        lines += block
    return lines + [pad + "]"]


def compact_text(text):
    document = json.loads(text)
    if not isinstance(document, dict) or not isinstance(document.get("objects"), list):
        raise ValueError('expected an object with an "objects" array')
    document = dict(document)
    document["objects"] = [compact_object(o) for o in document["objects"]]
    lines = ["{"]
    items = list(document.items())
    for i, (k, v) in enumerate(items):
        block = render_objects(v, 1, inline(k) + ": ") if k == "objects" else render(v, 1, inline(k) + ": ")
        if i < len(items) - 1:
            block[-1] += ","
        lines += block
    return "\n".join(lines + ["}"]) + "\n"


def files(args):
    for arg in args:
        path = pathlib.Path(arg)
        yield from sorted(path.rglob("*.json")) if path.is_dir() else [path]


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    if not args:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    stale = []
    for path in files(args):
        text = path.read_text(encoding="utf-8")
        try:
            compact = compact_text(text)
        except ValueError as e:
            print(f"{path}: {e}", file=sys.stderr)
            return 2
        if compact == text:
            continue
        stale.append(path)
        if not check:
            path.write_text(compact, encoding="utf-8")
    if check and stale:
        for path in stale:
            print(f"{path}: not in the compact form; run tools/scenes/compact_scenes.py on it", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
