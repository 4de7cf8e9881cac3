#!/usr/bin/env bash
# `cmake --install` of the build tree into a fresh prefix: a .tzu is known to that prefix's MIME
# database and the menu entry to its desktop database afterwards, when their tools are installed;
# an install into a DESTDIR leaves the databases alone.
set -euo pipefail
build=$1
command -v update-mime-database >/dev/null || { echo "update-mime-database is not installed: nothing to check"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
grep -q 'application/x-momentrix-tzu:\*\.tzu' "$work/prefix/share/mime/globs2" ||
    { echo "the .tzu type is not in $work/prefix/share/mime"; cat "$work/log"; exit 1; }
if command -v update-desktop-database >/dev/null; then
    grep -q 'application/x-momentrix-tzu=momentrix.desktop' "$work/prefix/share/applications/mimeinfo.cache" ||
        { echo "the menu entry is not in the desktop database"; exit 1; }
fi

DESTDIR=$work/stage cmake --install "$build" --prefix /usr/local >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
[ -f "$work/stage/usr/local/share/mime/packages/momentrix.xml" ] || { echo "nothing staged"; exit 1; }
[ ! -e "$work/stage/usr/local/share/mime/globs2" ] || { echo "a staged install updated a database"; exit 1; }
echo "installed, and the databases of the prefix know the .tzu type"
