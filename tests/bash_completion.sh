#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tuner-cli's bash completion, run as bash runs it: the words of a command line in COMP_WORDS,
# the completion function called, COMPREPLY compared with what tuner-cli takes there: the
# commands and options of its table, as tests/cli_option_listing.cpp prints them.
#   bash_completion.sh packaging/tuner-cli.bash-completion build/tests/cli_option_listing
# Exit 77 (skipped) without the bash-completion package, whose helpers the script uses.
set -uo pipefail
completion=$1
option_listing=$2

if [[ ! -r /usr/share/bash-completion/bash_completion ]]; then
    echo "SKIP: bash-completion is not installed (Debian: bash-completion)"
    exit 77
fi
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
# shellcheck disable=SC1090
source "$completion"

failures=0

# The offers for a command line; the word being completed is the last one (may be empty).
offers()
{
    COMP_LINE=$1
    COMP_POINT=${#COMP_LINE}
    read -r -a COMP_WORDS <<<"$COMP_LINE"
    [[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tuner_cli tuner-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect()
{
    local line=$1 wanted=$2 got
    got=$(offers "$line")
    if [[ $got != "$wanted" ]]; then
        echo "FAIL: «$line»: offered «$got», expected «$wanted»"
        failures=$((failures + 1))
    fi
}

# Offered, among others (or, with "!", not offered).
expect_among()
{
    local line=$1 got word
    got=" $(offers "$line") "
    shift
    for word in "$@"; do
        if [[ $word == !* ]]; then
            [[ $got != *" ${word#!} "* ]] && continue
            echo "FAIL: «$line»: ${word#!} offered, which that command does not take"
        else
            [[ $got == *" $word "* ]] && continue
            echo "FAIL: «$line»: $word not offered; offered:$got"
        fi
        failures=$((failures + 1))
    done
}

expect 'tuner-cli ' 'db detect line list plot repair report serve status sweep test tune write'
expect 'tuner-cli line ' 'export serve'
expect 'tuner-cli db ' 'status sync'
expect 'tuner-cli --simulate s' 'serve status sweep'
expect 'tuner-cli --simulate tune 100000 ' ''
expect 'tuner-cli --format ' 'csv jsonl table'
expect 'tuner-cli --format=j' 'jsonl'
expect 'tuner-cli --i2c 7 tune 100000 --band ' 'HIGH LOW MID'
expect 'tuner-cli write --divider 2000 --step ' '31.25 50 62.5'
expect 'tuner-cli tune 100000 --cp ' '100 20'
expect 'tuner-cli write --divider 2000 --ports P0,' 'P0,P0 P0,P1 P0,P2 P0,P3 P0,P4 P0,none'
expect 'tuner-cli --timeout ' ''

# What each command takes, after the command and before it.
expect_among 'tuner-cli --simulate tune 100000 --' --band --timeout --cp '!--divider' '!--plot'
expect_among 'tuner-cli --simulate sweep --' --plot --low-max '!--ports' '!--watch'
expect_among 'tuner-cli --port /dev/parport0 write --' --divider --ports --address '!--band'
expect_among 'tuner-cli list --' --format '!--simulate' '!--address'
expect_among 'tuner-cli plot a.csv --' --output '!--simulate' '!--plot'
expect_among 'tuner-cli report reports --' --day --format '!--simulate' '!--quiet'
expect_among 'tuner-cli detect --' --i2c --force '!--address'
expect_among 'tuner-cli --i2c 7 serve --' --listen --force '!--address' '!--plot'
expect 'tuner-cli serve --listen ' '127.0.0.1:5025 [::1]:5025'
expect_among 'tuner-cli --simulate test plan.toml --' --serial --report --sim-fault '!--address' '!--timeout'
expect 'tuner-cli test plan.toml --serial ' ''

# The table tuner-cli parses by: "command NAME" and "option --NAME VALUE COMMANDS" lines.
listing=$("$option_listing") || { echo "FAIL: $option_listing did not run"; exit 1; }
field() { awk -F'\t' -v kind="$1" -v n="$2" '$1 == kind { print $n }' <<<"$listing"; }
sorted() { printf '%s\n' "$@" | sort | tr '\n' ' ' | sed 's/ $//'; }
mapfile -t commands < <(field command 2)
mapfile -t options < <(field option 2)
[[ ${#commands[@]} -gt 0 && ${#options[@]} -gt 0 ]] || { echo "FAIL: an empty table"; exit 1; }

# Before the command every option of the table; after it, exactly those its rows give it.
expect 'tuner-cli --' "$(sorted "${options[@]}")"
for command in "${commands[@]}"; do
    mapfile -t taken < <(awk -F'\t' -v c="$command" \
        '$1 == "option" && index(" " $4 " ", " " c " ") { print $2 }' <<<"$listing")
    expect "tuner-cli $command --" "$(sorted "${taken[@]}")"
done

# An option's value is never taken for the command, and a switch has none.
while IFS=$'\t' read -r kind option value _; do
    [[ $kind == option ]] || continue
    if [[ $value == - ]]; then
        expect "tuner-cli $option " "$(sorted "${commands[@]}")"
    else
        expect "tuner-cli $option x " "$(sorted "${commands[@]}")"
    fi
done <<<"$listing"

# Files for the plot and the trace, in a folder of our own.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/runs"
touch "$work/sweep.png" "$work/sweep.svg" "$work/sweep.csv" "$work/bus.vcd" "$work/b.jsonl" \
    "$work/plan.toml"
(
    cd "$work" || exit 1
    expect 'tuner-cli --simulate sweep 50000 900000 1000 --plot ' 'runs sweep.png sweep.svg'
    expect 'tuner-cli plot ' 'b.jsonl runs sweep.csv'
    expect 'tuner-cli plot sweep.csv -o ' 'runs sweep.png sweep.svg'
    expect 'tuner-cli report ' 'runs'
    expect 'tuner-cli --simulate --trace b' 'bus.vcd'
    expect 'tuner-cli --simulate test ' 'plan.toml runs'
    expect 'tuner-cli test plan.toml --serial 1 --report ' 'runs'
    exit $failures
)
failures=$?

# Devices: the parallel ports and the numbers of the I2C buses, from a root of our own...
mkdir -p "$work/root/dev" "$work/root/sys/class/i2c-dev/i2c-0" "$work/root/sys/class/i2c-dev/i2c-12"
touch "$work/root/dev/parport0" "$work/root/dev/parport1" "$work/root/dev/i2c-0"
ports=$(_tuner_cli_parports "$work/root" | tr '\n' ' ')
[[ $ports == '/dev/parport0 /dev/parport1 ' ]] ||
    { echo "FAIL: parallel ports «$ports»"; failures=$((failures + 1)); }
buses=$(_tuner_cli_i2c_buses "$work/root" | sort -n | tr '\n' ' ')
[[ $buses == '0 12 ' ]] || { echo "FAIL: I2C buses «$buses»"; failures=$((failures + 1)); }
[[ -z $(_tuner_cli_parports "$work/none") ]] ||
    { echo "FAIL: parallel ports offered where there are none"; failures=$((failures + 1)); }

# ...and offered after --port and --i2c.
_tuner_cli_parports() { _tuner_cli_parports_in "$work/root"; }
_tuner_cli_parports_in() { for d in "$1"/dev/parport*; do echo "${d#"$1"}"; done; }
_tuner_cli_i2c_buses() { echo 0 12; }
expect 'tuner-cli --port /dev/parport' '/dev/parport0 /dev/parport1'
expect 'tuner-cli --i2c 1' '12'

[[ $failures -eq 0 ]] && echo "bash completion: all cases pass"
exit $((failures > 0))
