#!/usr/bin/env bash
# Checks a built Debian package (the .deb that dpkg-buildpackage made) for
# what lintian does not know about this program: its files and conffiles;
# the installed service's own command, with its environment, making a whole
# call against the packaged emulator; the backup service's mode winning over
# /etc/default/verevo; and the maintainer scripts, run with stand-ins for
# systemd's tools, which start and enable nothing on a fresh install (a call
# costs money), keep an enabled timer enabled and running across an upgrade,
# and stop the units on removal.
set -euo pipefail
deb=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
source "$here/unit_runner.sh"
work=$(mktemp -d /tmp/verevo-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/verevo ./usr/bin/verevo-modem \
            ./usr/share/man/man1/verevo.1.gz ./usr/share/man/man1/verevo-modem.1.gz \
            ./lib/systemd/system/verevo.service ./lib/systemd/system/verevo.timer \
            ./lib/systemd/system/verevo-backup.service ./lib/systemd/system/verevo-backup.timer \
            ./etc/default/verevo ./etc/verevo/KX.CNF \
            ./usr/share/doc/verevo/copyright ./usr/share/doc/verevo/changelog.gz \
            ./usr/share/doc/verevo/examples/KX.CNF ./usr/share/doc/verevo/examples/chrony-verevo.conf; do
  grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done
for conffile in /etc/default/verevo /etc/verevo/KX.CNF; do
  dpkg-deb -I "$deb" conffiles | grep -qx "$conffile" || fail "$conffile is not a conffile"
done

# The service as installed: its ExecStart, its environment file and the KX.CNF
# that names, against the packaged emulator.
root=$work/root
dpkg-deb -x "$deb" "$root"
grep -qx 'ExecStart=/usr/bin/verevo --fail-exit' "$root/lib/systemd/system/verevo.service" \
  || fail "the packaged service does not run /usr/bin/verevo"
unit_call "$root" "$root/lib/systemd/system/verevo.service" "$work/call"
[ "$(cat "$work/call/status")" = 0 ] || { cat "$work/call/output"; fail "the service's call ended with $(cat "$work/call/status")"; }
grep -q '^The clock was stepped by ' "$work/call/output" && grep -q '^Call duration: ' "$work/call/output" \
  || { cat "$work/call/output"; fail "the service's call did not set the clock"; }
# What the program wrote to the modem, as the emulator logs it piece by piece.
sent=$(sed -n 's/^[0-9.]* < //p' "$work/call/modem.log" | tr -d '\n')
[[ $sent == 'AT&FE1V1Q0X4&C1&D2\rATDT'* ]] || fail "the modem did not get KX.CNF's initialisation string: $sent"

# The backup service's mode, whatever /etc/default/verevo says: a stand-in for
# the program shows the environment the unit's command gives it.
echo 'VEREVO_WHEN=always' >>"$root/etc/default/verevo"
mkdir -p "$work/stand-in/usr/bin"
printf '#!/bin/sh\nexec /usr/bin/env\n' >"$work/stand-in/usr/bin/verevo"
chmod +x "$work/stand-in/usr/bin/verevo"
backup=$root/lib/systemd/system/verevo-backup.service
mapfile -t settings < <(unit_environment "$root" "$backup")
mapfile -t command < <(unit_command "$work/stand-in" "$backup")
seen=$(env -i "${settings[@]}" "${command[@]}")
[ "$(environment_value "$seen" VEREVO_WHEN)" = unsynchronised ] || fail "the backup service runs with VEREVO_WHEN=$(environment_value "$seen" VEREVO_WHEN)"
[ "$(environment_value "$seen" KXPATH)" = /etc/verevo ] || fail "the backup service does not read /etc/default/verevo"

# The maintainer scripts, with systemd running as far as they can tell, and
# with stand-ins for systemd's tools that log each call; nothing else is on
# their PATH, so that they reach nothing of this machine.
dpkg-deb -e "$deb" "$work/control"
mkdir -p "$work/tools" "$work/run-systemd" "$work/scripts"
for tool in deb-systemd-helper deb-systemd-invoke systemctl; do
  cat >"$work/tools/$tool" <<TOOL
#!/bin/sh
echo "$tool \$*" >>"$work/log"
# A unit counts as installed and enabled before the upgrade when the test says so.
case "\$*" in *debian-installed*|*was-enabled*) [ "\$ENABLED" = yes ] ;; esac
TOOL
  chmod +x "$work/tools/$tool"
done
for script in preinst postinst prerm postrm; do
  [ -e "$work/control/$script" ] || continue
  sed "s|/run/systemd/system|$work/run-systemd|g" "$work/control/$script" >"$work/scripts/$script"
  chmod +x "$work/scripts/$script"
done
# Runs the scripts of one dpkg action in dpkg's order, each with its arguments, and prints their calls.
action() {
  local enabled=$1; shift
  : >"$work/log"
  while (($#)); do
    local script=$1 arguments=$2; shift 2
    [ -e "$work/scripts/$script" ] || continue
    # shellcheck disable=SC2086
    env -i PATH="$work/tools" ENABLED="$enabled" "$work/scripts/$script" $arguments \
      || fail "$script $arguments failed"
  done
  cat "$work/log"
}
starts='deb-systemd-invoke (start|restart|try-restart)|systemctl .*(start|enable)|deb-systemd-helper enable'

install=$(action no postinst configure)
! grep -E "$starts" <<<"$install" || fail "a fresh install starts or enables a unit: $install"

upgrade=$(action yes prerm "upgrade 1.1" preinst "upgrade 1.1" postrm "upgrade 1.1" postinst "configure 1.1")
! grep -E 'stop|\.service' <<<"$upgrade" || fail "an upgrade stops a unit or touches a service: $upgrade"
for timer in verevo.timer verevo-backup.timer; do
  grep -qx "deb-systemd-helper enable $timer" <<<"$upgrade" || fail "an upgrade does not keep $timer enabled: $upgrade"
  grep -Eq "^deb-systemd-invoke try-restart .*$timer" <<<"$upgrade" || fail "an upgrade does not restart a running $timer: $upgrade"
done
! grep -E 'deb-systemd-invoke (start|restart) ' <<<"$upgrade" || fail "an upgrade starts a unit that was not running: $upgrade"

removal=$(action yes prerm remove postrm remove)
for unit in verevo.timer verevo-backup.timer verevo.service verevo-backup.service; do
  grep -Eq "^deb-systemd-invoke stop .*$unit( |\$)" <<<"$removal" || fail "removal does not stop $unit: $removal"
done
! grep -E "$starts" <<<"$removal" || fail "removal starts or enables a unit: $removal"
