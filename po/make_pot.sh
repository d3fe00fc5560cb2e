#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The template of tuner-cli's texts, from the files listed in po/POTFILES, with the licence
# line in place of xgettext's placeholder comments.
#   po/make_pot.sh SOURCE_DIR VERSION OUTPUT
set -euo pipefail
source_dir=$1 version=$2 output=$3
cd "$source_dir"
mapfile -t sources <po/POTFILES
xgettext --language=C++ --from-code=UTF-8 --keyword=_ --keyword=N_ --keyword=Tr --keyword=TrN:1,2 --keyword=TR_NOOP --add-comments=TRANSLATORS: --package-name=tuner-cli \
    --package-version="$version" --sort-by-file -o "$output.new" "${sources[@]}"
# The placeholder comments before the header's "#, fuzzy" give way to the licence; the
# creation date goes, so the template changes only with its texts.
{
    echo '# SPDX-License-Identifier: GPL-3.0-or-later'
    echo "# tuner-cli's texts, written in English in the source; made by po/make_pot.sh."
    sed -e '1,/^#, fuzzy$/{/^#, fuzzy$/!d}' -e '/^"POT-Creation-Date: /d' "$output.new"
} >"$output"
rm "$output.new"
