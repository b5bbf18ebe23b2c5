#!/usr/bin/env bash
# Checks the two built Debian packages (the .debs that dpkg-buildpackage
# made: the program's and the emulator's) for what lintian does not know
# about this program: the files and conffiles of each, and no emulator in the
# production package; the installed service's own command, with its
# environment, making a whole call against the packaged emulator; the
# recommended feed, the service with the shipped drop-in, handing a call to a
# real chronyd of the test's own through a socket only root may write; the backup
# service's mode winning over /etc/default/verevo; and the maintainer
# scripts, run with stand-ins for systemd's tools, which start and enable
# nothing on a fresh install (a call costs money), keep an enabled timer
# enabled and running across an upgrade, and stop the units on removal.
set -euo pipefail
deb=$(realpath "$1")
modem_deb=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
source "$here/unit_runner.sh"
work=$(mktemp -d /tmp/verevo-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

# Whether the package's listing holds each file.
holds() {
  local contents=$1 file; shift
  for file; do grep -q " $file\$" <<<"$contents" || return 1; done
}
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/verevo ./usr/share/man/man1/verevo.1.gz \
            ./lib/systemd/system/verevo.service ./lib/systemd/system/verevo.timer \
            ./lib/systemd/system/verevo-backup.service ./lib/systemd/system/verevo-backup.timer \
            ./etc/default/verevo ./etc/verevo/KX.CNF \
            ./usr/share/doc/verevo/copyright ./usr/share/doc/verevo/changelog.gz \
            ./usr/share/doc/verevo/examples/KX.CNF ./usr/share/doc/verevo/examples/chrony-verevo.conf \
            ./usr/share/doc/verevo/examples/verevo-feed.conf; do
  holds "$contents" "$file" || fail "the package lacks $file"
done
! grep -q 'verevo-modem' <<<"$contents" || fail "the production package ships the emulator: $(grep verevo-modem <<<"$contents")"
for conffile in /etc/default/verevo /etc/verevo/KX.CNF; do
  dpkg-deb -I "$deb" conffiles | grep -qx "$conffile" || fail "$conffile is not a conffile"
done
# The emulator's package: the emulator, its page and its copyright, nothing of the service.
modem_contents=$(dpkg-deb -c "$modem_deb")
holds "$modem_contents" ./usr/bin/verevo-modem ./usr/share/man/man1/verevo-modem.1.gz \
  ./usr/share/doc/verevo-modem/copyright || fail "the emulator's package lacks its files: $modem_contents"
! grep -Eq ' \./(etc|lib)/|/bin/verevo$' <<<"$modem_contents" || fail "the emulator's package ships the service's files"
# Its modulated line's library, by the shared libraries it links.
dpkg-deb -f "$modem_deb" Depends | grep -q 'libspandsp' \
  || fail "the emulator's package does not depend on libspandsp: $(dpkg-deb -f "$modem_deb" Depends)"

# The service as installed: its ExecStart, its environment file and the KX.CNF
# that names, against the packaged emulator.
root=$work/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -x "$modem_deb" "$root"
grep -qx 'ExecStart=/usr/bin/verevo --fail-exit' "$root/lib/systemd/system/verevo.service" \
  || fail "the packaged service does not run /usr/bin/verevo"
unit_call "$root" "$root/lib/systemd/system/verevo.service" "$work/call"
[ "$(cat "$work/call/status")" = 0 ] || { cat "$work/call/output"; fail "the service's call ended with $(cat "$work/call/status")"; }
grep -q '^The clock was stepped by ' "$work/call/output" && grep -q '^Call duration: ' "$work/call/output" \
  || { cat "$work/call/output"; fail "the service's call did not set the clock"; }
# What the program wrote to the modem, as the emulator logs it piece by piece.
sent=$(sed -n 's/^[0-9.]* < //p' "$work/call/modem.log" | tr -d '\n')
[[ $sent == 'AT&FE1V1Q0X4&C1&D2\rATDT'* ]] || fail "the modem did not get KX.CNF's initialisation string: $sent"

# The recommended feed: verevo.service with the shipped drop-in (systemd reads
# the drop-in after the unit) hands its call to a chronyd of the test's own
# that reads the example's active line, its socket moved from /run into the
# test's directory, as root with no capability; chronyd makes the socket
# writable by root alone.
examples=$root/usr/share/doc/verevo/examples
if [ -x /usr/sbin/chronyd ]; then
  line=$(grep -m1 '^refclock ' "$examples/chrony-verevo.conf")
  clock=$(sed -n 's/^Environment=VEREVO_CLOCK=//p' "$examples/verevo-feed.conf")
  [ "$clock" = sock:/run/chrony.verevo.sock ] && [[ $line == 'refclock SOCK /run/chrony.verevo.sock '* ]] \
    || fail "the drop-in ($clock) does not feed the example's line ($line)"
  feed=$work/feed
  mkdir -m 755 "$feed" && mkdir -m 700 "$feed/chronyd"  # chronyd's command socket wants a directory of its own
  cat >"$feed/chrony.conf" <<CONF
${line//\/run\/chrony.verevo.sock/$feed/verevo.sock}
port 0
cmdport 0
bindcmdaddress $feed/chronyd/chronyd.sock
pidfile $feed/chronyd/chronyd.pid
CONF
  setpriv --bounding-set=-sys_time --inh-caps=-sys_time -- \
    /usr/sbin/chronyd -x -n -u root -f "$feed/chrony.conf" -l "$feed/chronyd.log" &
  chronyd_pid=$!
  trap 'kill "$chronyd_pid" 2>/dev/null; wait "$chronyd_pid" 2>/dev/null; rm -rf "$work"' EXIT
  sources() { chronyc -c -h "$feed/chronyd/chronyd.sock" "$1" 2>/dev/null | grep ",USNO," || true; }
  for _ in $(seq 100); do [ -S "$feed/verevo.sock" ] && [ -S "$feed/chronyd/chronyd.sock" ] && break; sleep 0.1; done
  cat "$root/lib/systemd/system/verevo.service" "$examples/verevo-feed.conf" >"$work/feed.service"
  [ "$(unit_bounding_set "$work/feed.service")" = -all ] || fail "the drop-in leaves the service a capability"
  grep -qx 'User=root' "$work/feed.service" && grep -qx 'DynamicUser=no' "$work/feed.service" \
    || fail "the drop-in does not run the service as root"
  unit_call "$root" "$work/feed.service" "$work/feed-call" "sock:$feed/verevo.sock"
  [ "$(cat "$work/feed-call/status")" = 0 ] && grep -q '^Offset handed to the time daemon: .*, from 8 agreeing markers\.$' "$work/feed-call/output" \
    || { cat "$work/feed-call/output" "$feed/chronyd.log"; fail "the feed's call ended with $(cat "$work/feed-call/status")"; }
  for _ in $(seq 50); do [ -n "$(sources sources)" ] && break; sleep 0.1; done
  # chronyc's sources: the sample's error, the example's 30 ms for the Naval Observatory.
  IFS=, read -r -a source <<<"$(sources sources)"
  [[ ${source[9]:-} == 0.0300* ]] || fail "chronyd does not hold the call's sample at the example's error: ${source[*]:-none}"
  # Only root may write the socket that chronyd made: no other user can hand it a time.
  [ "$(stat -c '%U %A' "$feed/verevo.sock")" = 'root srwxr-xr-x' ] \
    || fail "chronyd's socket is not root's alone: $(stat -c '%U %A' "$feed/verevo.sock")"
else
  echo "package test: no chronyd, the feed is not tried" >&2
fi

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
