#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file that marks a text for translation is listed in po/POTFILES: a file left
# out keeps its texts out of the template, so po_ru_complete cannot see them missing and the
# programs say them in English. Comments are skipped (xgettext skips them too).
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
missing=0
while IFS= read -r file; do
    if ! grep -qxF "$file" po/POTFILES; then
        echo "po/POTFILES lacks $file, which marks texts for translation"
        missing=1
    fi
done < <(grep -rlP '^(?!\s*//).*(?<![A-Za-z0-9_])(Tr|TrN|_|N_|TR_NOOP)\("' \
             --include='*.cpp' --include='*.h' \
             backend bus cli linepage plot report scpi sim testrun text tuner | LC_ALL=C sort)
exit $missing
