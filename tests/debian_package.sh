#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a build tree and checks it without installing it: unpacked
# into a throwaway folder, its programs run, its desktop file validated, lintian over the .deb.
#   debian_package.sh BUILD_DIR VERSION DESCRIPTION_FILE
# Exit 77 (skipped) when the Debian tools it needs are missing.
set -euo pipefail
build=$(realpath "$1")
version=$2
description=$3

missing=()
for tool in cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog lintian desktop-file-validate; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "SKIP: not installed: ${missing[*]} (Debian: dpkg-dev, lintian, desktop-file-utils)"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

# A group-writable umask, as some builders have: the package's modes must not follow it.
deb=$work/tuner-panel_${version}_$(dpkg --print-architecture).deb
(umask 002 && cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack -G DEB"; }
[[ -f $deb ]] || { ls "$work"; fail "no $deb"; }

# Control fields: what dpkg-shlibdeps found, and what is not in the binaries.
field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == tuner-panel ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Section) == electronics ]] || fail "Section: $(field Section)"
depends=$(field Depends)
for library in libqt6widgets6 libcairo2 libc6 qt6-qpa-plugins; do
    [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[[ $(field Recommends) == *fonts-liberation2* ]] || fail "Recommends: $(field Recommends)"
# The long description as written, only indented and with " ." for its empty lines.
field Description | tail -n +2 | sed 's/^ //; s/^\.$//' >"$work/description"
diff -u "$description" "$work/description" || fail "the long description changed on its way"

root=$work/root
dpkg-deb --extract "$deb" "$root"

for path in usr/bin/tuner-panel usr/bin/tuner-test usr/bin/tuner-cli \
    usr/share/applications/tuner-panel.desktop usr/share/applications/tuner-test.desktop \
    usr/share/icons/hicolor/32x32/apps/tuner-panel.png \
    usr/share/icons/hicolor/32x32/apps/tuner-test.png \
    usr/share/man/man1/tuner-panel.1.gz usr/share/man/man1/tuner-test.1.gz \
    usr/share/man/man1/tuner-cli.1.gz \
    usr/share/man/ru/man1/tuner-cli.1.gz usr/share/locale/ru/LC_MESSAGES/tuner-cli.mo \
    usr/share/doc/tuner-panel/README.md usr/share/doc/tuner-panel/copyright \
    usr/share/doc/tuner-panel/changelog.gz \
    usr/share/bash-completion/completions/tuner-cli \
    usr/lib/systemd/system/tuner-scpi.service usr/share/doc/tuner-panel/docs/scpi.md \
    usr/lib/udev/rules.d/60-tuner-panel-i2c.rules \
    usr/lib/python3/dist-packages/tuner_scpi/__init__.py \
    usr/lib/python3/dist-packages/tuner_scpi/selector.py \
    usr/share/doc/tuner-panel/docs/examples/unlocked_ranges.py \
    usr/share/doc/tuner-panel/docs/examples/incoming-inspection.toml \
    usr/share/doc/tuner-panel/docs/examples/full-band.toml; do
    [[ -f $root/$path ]] || fail "/$path is not in the package"
done
# The service's group i2c, made by the postinst when i2c-tools has not made it.
dpkg-deb --info "$deb" postinst | grep -q 'groupadd --system i2c' ||
    fail "the postinst does not create the group i2c"
unexpected=$(find "$root" -mindepth 1 -maxdepth 1 ! -name usr)
[[ -z $unexpected ]] || fail "installs outside /usr: $unexpected"

# Modes as Debian has them, whatever the umask above.
odd=$(find "$root" \( -type d ! -perm 755 \) -o \( -type f -path '*/bin/*' ! -perm 755 \) \
    -o \( -type f ! -path '*/bin/*' ! -perm 644 \))
[[ -z $odd ]] || fail "unusual modes: $(ls -ld $odd)"

# The programs as installed, with the system's libraries and no display.
for program in tuner-panel tuner-test tuner-cli; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/$program" --version) ||
        fail "$program --version failed"
    [[ $out == "$program $version" ]] || fail "$program --version printed «$out»"
    file "$root/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
done

# The installed tuner-cli finds its installed catalogue: Russian under a Russian language.
# (All of it read: head would close the pipe under it, and pipefail take that for a failure.)
help=$(env LC_ALL=C.UTF-8 LANGUAGE=ru "$root/usr/bin/tuner-cli" --help)
usage=${help%%$'\n'*}
[[ $usage == Использование:* ]] || fail "the installed tuner-cli --help in Russian begins «$usage»"

# The installed README and docs link only to what the package holds (pictures, pages).
doc=$root/usr/share/doc/tuner-panel
while IFS= read -r page; do
    while IFS= read -r target; do
        [[ $target == *://* || $target == \#* ]] && continue
        [[ -e $(dirname "$page")/${target%%#*} ]] ||
            fail "${page#"$root"} links $target, which the package does not hold"
    done < <(grep -oE '\]\([^)]+\)' "$page" | sed -E 's/^\]\(//; s/\)$//')
done < <(find "$doc" -name '*.md')

# The changelog's newest entry is this version.
zcat "$root/usr/share/doc/tuner-panel/changelog.gz" >"$work/changelog"
logged=$(dpkg-parsechangelog --file "$work/changelog" --show-field Version)
[[ $logged == "$version" ]] ||
    fail "the changelog's newest entry is $logged, not $version: add one to packaging/changelog"

for entry in tuner-panel tuner-test; do
    desktop-file-validate "$root/usr/share/applications/$entry.desktop" ||
        fail "desktop-file-validate $entry.desktop"
done

# lintian: errors fail, warnings are shown. (It says so when it runs as root; no harm here.)
lintian --fail-on error --display-info "$deb" 2>&1 | tee "$work/lintian.log" ||
    fail "lintian reported errors"
grep -q '^E: ' "$work/lintian.log" && fail "lintian reported errors"
echo "package $deb: checks pass"
