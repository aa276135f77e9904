#!/usr/bin/env python3
"""Writes OUT/index.html from the parts' captions.tsv files: every picture
with its caption and every text shown inline, grouped by deliverable, with
paths relative to OUT so the page opens from disk.

    index.py OUT PART...
"""
import html
import sys
from pathlib import Path

TEXT_LIMIT = 200_000  # characters of one text shown inline


def read_captions(out, parts):
    """(deliverable -> [(part, path, caption)]) in the order first seen."""
    groups = {}
    for part in parts:
        captions = out / part / "captions.tsv"
        if not captions.exists():
            continue
        for line in captions.read_text(encoding="utf-8").splitlines():
            fields = line.split("\t")
            if len(fields) != 3:
                continue
            path, deliverable, caption = fields
            groups.setdefault(deliverable, []).append((part, f"{part}/{path}", caption))
    return groups


def item_html(out, path, caption):
    quoted = html.escape(path, quote=True)
    if path.lower().endswith(".png"):
        return (f'<figure><a href="{quoted}"><img src="{quoted}" alt="{html.escape(caption)}"></a>'
                f"<figcaption>{html.escape(caption)}<br><code>{html.escape(path)}</code>"
                "</figcaption></figure>")
    text = (out / path).read_text(encoding="utf-8", errors="replace")
    if len(text) > TEXT_LIMIT:
        text = text[:TEXT_LIMIT] + "\n[... cut; the whole text is in the file]"
    return (f'<div class="text"><h4>{html.escape(caption)} (<a href="{quoted}">'
            f"{html.escape(path)}</a>)</h4><pre>{html.escape(text)}</pre></div>")


def main():
    out = Path(sys.argv[1])
    parts = sys.argv[2:]
    groups = read_captions(out, parts)
    summaries = []
    for part in parts:
        summary = out / part / "summary.txt"
        text = summary.read_text(encoding="utf-8").strip() if summary.exists() else "did not run"
        summaries.append(f"<li><b>{html.escape(part)}</b>: {html.escape(text)}</li>")
    sections = []
    for deliverable, items in groups.items():
        body = "\n".join(item_html(out, path, caption) for _, path, caption in items)
        sections.append(f'<section><h2>{html.escape(deliverable)}</h2>\n{body}\n</section>')
    page = f"""<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Vextora companion suite: demo</title>
<style>
body {{ font-family: sans-serif; margin: 1.5em; background: #f4f4f4; }}
section {{ background: #fff; padding: 0.5em 1em 1em; margin-bottom: 1.5em; }}
figure {{ display: inline-block; vertical-align: top; margin: 0.5em; max-width: 660px; }}
img {{ max-width: 640px; max-height: 480px; border: 1px solid #bbb; }}
figcaption {{ font-size: 0.9em; }}
pre {{ background: #f8f8f8; padding: 0.5em; max-height: 24em; overflow: auto; font-size: 0.8em; }}
</style></head><body>
<h1>Vextora companion suite: what the demo showed</h1>
<ul>{''.join(summaries)}</ul>
{''.join(sections)}
</body></html>
"""
    (out / "index.html").write_text(page, encoding="utf-8")


if __name__ == "__main__":
    main()
