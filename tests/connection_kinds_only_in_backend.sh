#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A kind of connection is described in one place, its row in backend/connection_kinds.cpp, and
# its bus is reached through backend/: app/, station/, window/ (what the two windows share) and
# cli/ name no kind and include nothing of bus/ but the BusMaster interface and the texts of its
# faults. So a new kind is a BusMaster and a row (docs/architecture.md). The libraries'
# translation hook, which each program sets, is text/words.h, beside the other plain text pieces
# at the ground floor: text/ is open to all.
#   tests/connection_kinds_only_in_backend.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# Known exceptions, as "file: line" (the line without its indentation). None today: a place that
# cannot do without naming a kind goes here, with the reason.
allowed=()

hits=$(grep -rnE --include='*.cpp' --include='*.h' \
    'Kind::(ParallelPort|I2c|Simulated)\b|#include "bus/' app cli station window |
    grep -vE '#include "bus/(bus_master|fault_text)\.h"' || true)

failed=0
declare -A seen=()
while IFS= read -r hit; do
    [[ -z $hit ]] && continue
    file=${hit%%:*}
    rest=${hit#*:}
    text=${rest#*:}
    text=${text#"${text%%[![:space:]]*}"}
    key="$file: $text"
    known=0
    for a in "${allowed[@]}"; do
        [[ $a == "$key" ]] && known=1
    done
    if ((known)); then
        seen[$key]=1
        echo "known exception: $file:${rest%%:*}: $text"
    else
        echo "names a kind of connection or reaches into bus/: $file:${rest%%:*}: $text"
        failed=1
    fi
done <<<"$hits"
for a in "${allowed[@]}"; do
    [[ -n ${seen[$a]:-} ]] || echo "no longer needed, take it off the list: $a"
done
((failed == 0)) && echo "app/, station/, window/ and cli/ leave the kinds of connection to backend/"
exit $failed
