#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file of the project names its licence in its first lines.
#   tests/spdx_headers.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git ls-files)
else
    files=$(find . -path ./build\* -prune -o -type f -print | sed 's|^\./||')
fi
missing=0
while IFS= read -r f; do
    case $f in
    *.cpp | *.h | *.c | *.sh | *.py | *.cmake | *CMakeLists.txt | .ci/run | *.rc.in | \
        *.bash-completion | *.po | *.pot) ;;
    *) continue ;;
    esac
    [[ $f == tests/fuzz/corpus/* ]] && continue
    if ! head -n 3 "$f" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later'; then
        echo "no SPDX licence line: $f"
        missing=$((missing + 1))
    fi
done <<<"$files"
[[ $missing -eq 0 ]] && echo "every source file names its licence"
exit $((missing > 0))
