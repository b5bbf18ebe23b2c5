#!/usr/bin/env bash
# Installs into a temporary prefix, with DESTDIR, and checks what lands
# there; has the installed service make a whole call against the installed
# emulator with the installed configuration (tests/unit_runner.sh); reads
# the manual pages with warnings on, and mandoc's lint where it is there; has
# systemd check the units and chronyd the drop-in example. The Debian package
# is built and checked apart (dpkg-buildpackage, then tests/package_test.sh).
set -euo pipefail
build=$1
here=$(dirname "$(realpath "$0")")
source "$here/unit_runner.sh"
work=$(mktemp -d /tmp/verevo-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

root=$work/root
DESTDIR="$root" cmake --install "$build" --prefix /opt/verevo >/dev/null
units=$root/opt/verevo/lib/systemd/system
for file in bin/verevo bin/verevo-modem share/man/man1/verevo.1 share/man/man1/verevo-modem.1 \
            share/doc/verevo/examples/KX.CNF share/doc/verevo/examples/chrony-verevo.conf \
            share/doc/verevo/examples/verevo-feed.conf \
            lib/systemd/system/verevo.service lib/systemd/system/verevo.timer \
            lib/systemd/system/verevo-backup.service lib/systemd/system/verevo-backup.timer; do
  [ -e "$root/opt/verevo/$file" ] || fail "missing after install: $file"
done
[ -x "$root/opt/verevo/bin/verevo" ] || fail "verevo is not executable"
for file in /etc/default/verevo /etc/verevo/KX.CNF; do
  [ -e "$root$file" ] || fail "missing after install: $file"
done
grep -qx 'ExecStart=/opt/verevo/bin/verevo --fail-exit' "$units/verevo.service" \
  || fail "the service does not run the installed program"
grep -qx 'ExecStart=/usr/bin/env VEREVO_WHEN=unsynchronised /opt/verevo/bin/verevo --fail-exit' \
  "$units/verevo-backup.service" || fail "the backup service does not run the installed program in its mode"
for service in verevo verevo-backup; do
  grep -qx 'EnvironmentFile=/etc/default/verevo' "$units/$service.service" \
    || fail "$service.service does not read /etc/default/verevo"
done

# The environment file is shell too, its commented settings as well once uncommented: a user may source it
# to run a call by hand with the service's settings.
sed -E 's/^#((VEREVO_|TZ=)[^ ])/\1/' "$root/etc/default/verevo" > "$work/default.sh"
(set -a; . "$work/default.sh") >/dev/null 2>&1 || fail "/etc/default/verevo is not valid shell with its examples"

# The installed service's command with the installed environment file, whose
# KXPATH names the installed KX.CNF.
unit_call "$root" "$units/verevo.service" "$work/call"
[ "$(cat "$work/call/status")" = 0 ] || { cat "$work/call/output"; fail "the service's call ended with $(cat "$work/call/status")"; }
grep -q '^The clock was stepped by ' "$work/call/output" \
  || { cat "$work/call/output"; fail "the service's call did not set the clock"; }

if command -v systemd-analyze >/dev/null; then
  # verify checks that ExecStart's program and Documentation's manual page
  # exist: point both into the DESTDIR tree. It warns without failing, so
  # any output at all is a failure.
  mkdir "$work/units"
  for unit in verevo.service verevo.timer verevo-backup.service verevo-backup.timer; do
    sed "/^ExecStart=/s|/opt/verevo/|$root/opt/verevo/|" "$units/$unit" >"$work/units/$unit"
  done
  complaints=$(MANPATH="$root/opt/verevo/share/man" systemd-analyze verify "$work"/units/* 2>&1) \
    || fail "systemd-analyze verify failed: $complaints"
  [ -z "$complaints" ] || fail "systemd-analyze verify: $complaints"
fi

for page in verevo verevo-modem; do
  file=$root/opt/verevo/share/man/man1/$page.1
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "warnings of $page.1: $warnings"
  if command -v mandoc >/dev/null; then
    warnings=$(mandoc -Tlint -Wwarning "$file" 2>&1) || fail "mandoc on $page.1: $warnings"
    [ -z "$warnings" ] || fail "mandoc on $page.1: $warnings"
  fi
done
MANWIDTH=80 man -l "$root/opt/verevo/share/man/man1/verevo.1" 2>/dev/null | grep -q 'VEREVO_CLOCK_START' \
  || fail "the manual page lacks its environment"

if command -v chronyd >/dev/null; then
  # chronyd -p reads a configuration, says what it found wrong and ends; it starts nothing.
  complaints=$(setpriv --bounding-set=-sys_time --inh-caps=-sys_time -- \
               chronyd -p -f "$root/opt/verevo/share/doc/verevo/examples/chrony-verevo.conf" 2>&1 >/dev/null) \
    || fail "chronyd refuses the drop-in example: $complaints"
fi
