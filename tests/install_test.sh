#!/usr/bin/env bash
# Installs into a temporary prefix, with DESTDIR, and checks what lands
# there; reads the manual page with warnings on; builds the Debian package.
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/verevo-install.XXXXXX)
trap 'rm -rf "$work"' EXIT

DESTDIR="$work/root" cmake --install "$build" --prefix /opt/verevo >/dev/null
for file in bin/verevo bin/verevo-modem share/man/man1/verevo.1 share/doc/verevo/examples/KX.CNF; do
  [ -e "$work/root/opt/verevo/$file" ] || { echo "missing after install: $file"; exit 1; }
done
[ -x "$work/root/opt/verevo/bin/verevo" ] || { echo "verevo is not executable"; exit 1; }

warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$work/root/opt/verevo/share/man/man1/verevo.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "man page warnings:"; echo "$warnings"; exit 1; }
MANWIDTH=80 man -l "$work/root/opt/verevo/share/man/man1/verevo.1" 2>/dev/null | grep -q 'VEREVO_CLOCK_START' \
  || { echo "man page lacks its environment"; exit 1; }

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/*.deb)
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/verevo ./usr/bin/verevo-modem ./usr/share/man/man1/verevo.1; do
  grep -q " $file\$" <<<"$contents" || { echo "package lacks $file"; exit 1; }
done
