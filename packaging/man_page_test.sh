#!/usr/bin/env bash
# The manual pages as a reader meets them: each section where man(7) keeps
# it, every option one paragraph, and no paragraph that starts in the middle
# of a sentence (a line of --help that help2man read as a paragraph of its
# own).
#   man_page_test.sh MAN_DIR PAGE...
# Each PAGE is MAN_DIR/PAGE.1, as the build makes it.
set -uo pipefail

man_dir=$1
shift
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

for page in "$@"; do
    file=$man_dir/$page.1
    [ -f "$file" ] || { fail "$file is missing (build the target velstro_man_pages)"; continue; }

    # Sections, in man(7)'s order; sections of the page's own (NOTES) may
    # come between.
    mapfile -t got < <(sed -n 's/^\.SH "\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$file")
    want=(NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES "REPORTING BUGS"
          "SEE ALSO")
    # The desktop program reads no environment of its own.
    [ "$page" = velstro ] && want=("${want[@]/ENVIRONMENT/}")
    at=0
    for section in "${want[@]}"; do
        [ -n "$section" ] || continue
        while [ "$at" -lt "${#got[@]}" ] && [ "${got[$at]}" != "$section" ]; do at=$((at + 1)); done
        if [ "$at" -ge "${#got[@]}" ]; then
            fail "$page(1): expected the section $section (in the order ${want[*]}), came: ${got[*]}"
            break
        fi
    done

    # The date and version on the title line.
    title=$(grep -m1 '^\.TH ' "$file")
    grep -Eq '^\.TH [^ ]+ "?1"? "[A-Z][a-z]+ [0-9]{4}" "[a-z-]+ [0-9.]+"' <<<"$title" ||
        fail "$page(1): expected a title line with the month, year and version, came: $title"

    # Every paragraph: an option's (.TP) is tagged by the option, an exit
    # status by its number, and others (.PP, .IP) start a sentence: a
    # capital, or the markup of a name.
    awk -v page="$page" '
        /^\.SH/ { section = $0; gsub(/^\.SH "?|"$/, "", section); next }
        /^\.(TP|PP|IP|HP)/ { macro = $1; want = 1; next }
        /^\.\\"/ { next }
        want && macro == ".TP" {
            want = 0
            bad = (section == "OPTIONS" && $0 !~ /^(\\fB|\.B )\\-/) ||
                  (section == "EXIT STATUS" && $0 !~ /^[0-9]+$/) ||
                  (section == "ENVIRONMENT" && $0 !~ /^[A-Z_]+$/)
            if (bad) { printf "FAIL: %s(1) %s: an entry tagged \"%s\"\n", page, section, $0; failed = 1 }
            next
        }
        want && macro == ".HP" {
            want = 0
            printf "FAIL: %s(1) %s: an option without its text: %s\n", page, section, $0; failed = 1
            next
        }
        want {
            want = 0
            if ($0 !~ /^([A-Z]|\.[A-Z]|\\f)/) {
                printf "FAIL: %s(1) %s: a paragraph starts inside a sentence: \"%s\"\n", page, section, $0
                failed = 1
            }
        }
        END { exit failed }
    ' "$file" || failed=1

    # groff reads it without a warning.
    if command -v groff >/dev/null; then
        warnings=$(groff -man -Tutf8 -ww -z "$file" 2>&1)
        [ -z "$warnings" ] || fail "$page(1): groff warns: $warnings"
    fi
done

[ "$failed" -eq 0 ] && echo "PASS: the manual pages $*"
exit "$failed"
