# Shared by every part of the demo (sourced, not run). A part is called as
#   scripts/demo_parts/NAME <build folder> <output folder>
# and writes into its output folder:
#   captions.tsv  one line per picture or text it shows:
#                 path (relative to the folder) <TAB> deliverable <TAB> caption
#   summary.txt   one line: what the part showed
# A part fails when a picture or text it names was not written.
set -euo pipefail

build="${1:?usage: $0 <build folder> <output folder>}"
out="${2:?usage: $0 <build folder> <output folder>}"
bin="$build/bin"
rm -rf "$out"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
# Every folder of the platform layer (temp, runtime, system root) below the part.
export VXT_ROOT="$out/root"
mkdir -p "$VXT_ROOT"
: >"$out/captions.tsv"
missing=0

section() { printf '\n=== %s ===\n' "$1"; }

# shown <path> <deliverable> <caption>: names a picture or text of the part.
shown() {
    local path="$1" rel
    rel="${path#"$out"/}"
    if [ -s "$out/$rel" ]; then
        printf '%s\t%s\t%s\n' "$rel" "$2" "$3" >>"$out/captions.tsv"
    else
        echo "demo: missing $rel ($3)" >&2
        missing=$((missing + 1))
    fi
}

# finish_part <summary>: writes the summary; fails when something named is missing.
finish_part() {
    if [ "$missing" -ne 0 ]; then
        echo "FAILED: $missing of the part's pictures or texts are missing" >"$out/summary.txt"
        exit 1
    fi
    printf '%s\n' "$1" >"$out/summary.txt"
}
