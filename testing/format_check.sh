#!/usr/bin/env bash
# Fails when a C++ source of the tree differs from the layout .clang-format
# gives it, and names the files that differ. Fixture trees under data/
# folders are test input and keep the layout their tests expect.
set -euo pipefail
root="$1"
if ! command -v clang-format >/dev/null; then
  echo "format_check: clang-format is not installed (scripts/install-deps installs it)" >&2
  exit 1
fi
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h' '*.c' | grep -v '/data/')
else
  mapfile -t files < <(find . -path ./build -prune -o -type f \
    \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.c' \) -print | grep -v '/data/')
fi
bad="$(printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P 4 clang-format --dry-run 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u)"
if [ -n "$bad" ]; then
  echo "format_check: these files differ from .clang-format (clang-format -i <file> lays them out):"
  echo "$bad"
  exit 1
fi
echo "format_check: ${#files[@]} files laid out as .clang-format gives"
