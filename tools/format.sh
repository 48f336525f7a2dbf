#!/usr/bin/env bash
# Applies clang-format (with the repository's .clang-format) to the project's own C++ sources:
# every *.cpp and *.h that git knows, outside build folders.
#   tools/format.sh           reformat the files in place
#   tools/format.sh --check   change nothing; list the files that differ and exit 1 if any do
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

clang_format=${CLANG_FORMAT:-}
if [ -z "$clang_format" ]; then
  for candidate in clang-format clang-format-14 clang-format-15 clang-format-16; do
    if command -v "$candidate" >/dev/null 2>&1; then
      clang_format=$candidate
      break
    fi
  done
fi
if [ -z "$clang_format" ]; then
  echo "format.sh: clang-format not found (tools/setup.sh installs it)" >&2
  exit 2
fi

mapfile -t files < <(git ls-files -- '*.cpp' '*.h' | grep -v '^build')
if [ "${1:-}" = "--check" ]; then
  differ=0
  for f in "${files[@]}"; do
    if ! "$clang_format" --style=file "$f" | cmp -s - "$f"; then
      echo "$f"
      differ=1
    fi
  done
  exit "$differ"
fi
"$clang_format" --style=file -i "${files[@]}"
