#!/usr/bin/env bash
# Fails when a C++ source differs from .clang-format; with --fix, formats them in place instead.
# tools/assetgen is left out: its drawing code holds tables laid out by hand (the skins' palettes and
# shapes, one row per group of skins, with aligned columns), which the formatter would unfold into
# one entry per line and make unreadable.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null 2>&1; then
  echo "format: clang-format is not installed (scripts/deps.sh test installs it)" >&2
  exit 1
fi
fix=0
[ "${1:-}" = --fix ] && fix=1
mapfile -t files < <(git ls-files '*.h' '*.hpp' '*.cpp' '*.cc' | grep -v '^tools/assetgen/')
if [ "$fix" -eq 1 ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -ne 0 ]; then
  echo "format: ${#bad[@]} files differ from .clang-format (scripts/check-format.sh --fix formats them):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "format: ${#files[@]} files match .clang-format"
