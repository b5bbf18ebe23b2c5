#!/usr/bin/env bash
# Installs into a temporary prefix, with DESTDIR, and checks what lands
# there; reads the manual page with warnings on; has systemd check the units;
# builds the Debian package.
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/verevo-install.XXXXXX)
trap 'rm -rf "$work"' EXIT

DESTDIR="$work/root" cmake --install "$build" --prefix /opt/verevo >/dev/null
for file in bin/verevo bin/verevo-modem share/man/man1/verevo.1 share/doc/verevo/examples/KX.CNF \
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

warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$work/root/opt/verevo/share/man/man1/verevo.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "man page warnings:"; echo "$warnings"; exit 1; }
MANWIDTH=80 man -l "$work/root/opt/verevo/share/man/man1/verevo.1" 2>/dev/null | grep -q 'VEREVO_CLOCK_START' \
  || { echo "man page lacks its environment"; exit 1; }

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/*.deb)
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/verevo ./usr/bin/verevo-modem ./usr/share/man/man1/verevo.1 \
            ./usr/lib/systemd/system/verevo.service ./usr/lib/systemd/system/verevo.timer ./etc/default/verevo; do
  grep -q " $file\$" <<<"$contents" || { echo "package lacks $file"; exit 1; }
done
dpkg-deb -I "$deb" conffiles | grep -qx /etc/default/verevo || { echo "/etc/default/verevo is not a conffile"; exit 1; }
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/lib/systemd/system/verevo.service \
  | grep -qx 'ExecStart=/usr/bin/verevo --fail-exit' || { echo "the packaged service does not run /usr/bin/verevo"; exit 1; }
