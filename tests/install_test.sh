#!/usr/bin/env bash
# Installs into a temporary prefix, with DESTDIR, and checks what lands
# there; reads the manual pages with warnings on; has systemd check the
# units. The Debian package is built and checked apart (dpkg-buildpackage,
# then tests/package_test.sh).
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/verevo-install.XXXXXX)
trap 'rm -rf "$work"' EXIT

DESTDIR="$work/root" cmake --install "$build" --prefix /opt/verevo >/dev/null
for file in bin/verevo bin/verevo-modem share/man/man1/verevo.1 share/man/man1/verevo-modem.1 share/doc/verevo/examples/KX.CNF \
            lib/systemd/system/verevo.service lib/systemd/system/verevo.timer; do
  [ -e "$work/root/opt/verevo/$file" ] || { echo "missing after install: $file"; exit 1; }
done
[ -x "$work/root/opt/verevo/bin/verevo" ] || { echo "verevo is not executable"; exit 1; }
[ -e "$work/root/etc/default/verevo" ] || { echo "missing after install: /etc/default/verevo"; exit 1; }
units=$work/root/opt/verevo/lib/systemd/system
grep -qx 'ExecStart=/opt/verevo/bin/verevo --fail-exit' "$units/verevo.service" \
  || { echo "the service does not run the installed program"; exit 1; }
grep -qx 'EnvironmentFile=/etc/default/verevo' "$units/verevo.service" \
  || { echo "the service does not read /etc/default/verevo"; exit 1; }

if command -v systemd-analyze >/dev/null; then
  # verify checks that ExecStart's program and Documentation's manual page
  # exist: point both into the DESTDIR tree. It warns without failing, so
  # any output at all is a failure.
  mkdir "$work/units"
  sed "s|^ExecStart=/opt/verevo/|ExecStart=$work/root/opt/verevo/|" "$units/verevo.service" >"$work/units/verevo.service"
  cp "$units/verevo.timer" "$work/units/"
  complaints=$(MANPATH="$work/root/opt/verevo/share/man" \
               systemd-analyze verify "$work/units/verevo.service" "$work/units/verevo.timer" 2>&1) \
    || { echo "systemd-analyze verify failed:"; echo "$complaints"; exit 1; }
  [ -z "$complaints" ] || { echo "systemd-analyze verify:"; echo "$complaints"; exit 1; }
fi

for page in verevo verevo-modem; do
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$work/root/opt/verevo/share/man/man1/$page.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "warnings of $page.1:"; echo "$warnings"; exit 1; }
done
MANWIDTH=80 man -l "$work/root/opt/verevo/share/man/man1/verevo.1" 2>/dev/null | grep -q 'VEREVO_CLOCK_START' \
  || { echo "man page lacks its environment"; exit 1; }

