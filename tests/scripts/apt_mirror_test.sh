#!/usr/bin/env bash
# scripts/apt-mirror on a table of apt source folders: which address it gives for bookworm, or that
# it gives none.
set -uo pipefail
script=$1/scripts/apt-mirror
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# case NAME EXPECTED (empty: none) then files as PATH=CONTENT pairs
check() {
    local name=$1 expected=$2
    shift 2
    rm -rf "$work/etc"
    mkdir -p "$work/etc/sources.list.d"
    local entry
    for entry in "$@"; do
        printf '%b' "${entry#*=}" >"$work/etc/${entry%%=*}"
    done
    local got status=0
    got=$(APT_SOURCES_DIR=$work/etc "$script" bookworm 2>/dev/null) || status=$?
    if [ -z "$expected" ] && [ $status -ne 0 ] && [ -z "$got" ]; then
        echo "ok: $name"
    elif [ -n "$expected" ] && [ $status -eq 0 ] && [ "$got" = "$expected" ]; then
        echo "ok: $name"
    else
        echo "FAILED: $name: got '$got' (status $status), expected '${expected:-none}'"
        failures=$((failures + 1))
    fi
}

check "one-line list" http://mirror.example/debian \
    "sources.list=deb http://mirror.example/debian bookworm main\n"
check "options in brackets, comments, source lines first" http://m.example/d \
    "sources.list=# deb http://old.example/d bookworm main\ndeb-src http://src.example/d bookworm main\ndeb [arch=amd64 signed-by=/k.gpg] http://m.example/d bookworm main # ours\n"
check "other suites only" "" \
    "sources.list=deb http://m.example/d bookworm-updates main\ndeb http://s.example/d-security bookworm-security main\n"
check "deb822 with several suites and addresses" http://a.example/debian \
    "sources.list.d/debian.sources=Types: deb deb-src\nURIs: http://a.example/debian http://b.example/debian\nSuites: bookworm bookworm-updates\nComponents: main\n"
check "deb822 disabled stanza, then an enabled one" http://on.example/d \
    "sources.list.d/x.sources=Types: deb\nURIs: http://off.example/d\nSuites: bookworm\nEnabled: no\n\n# the used one\nTypes: deb\nURIs: http://on.example/d\nSuites: bookworm\n"
check "deb822 source-only stanza" "" \
    "sources.list.d/x.sources=Types: deb-src\nURIs: http://src.example/d\nSuites: bookworm\n"
check "a file that is not a source list is ignored" "" \
    "sources.list.d/x.list.disabled=deb http://m.example/d bookworm main\n"
check "no folder contents at all" ""
check "garbage" "" \
    "sources.list=deb\n[[[\n\x01\x02 bookworm\n" "sources.list.d/g.sources=::::\nURIs:\nSuites: bookworm\nTypes: deb\n"
check "options never closed" "" \
    "sources.list=deb [arch=amd64 http://m.example/d bookworm main\n"

[ $failures -eq 0 ]
