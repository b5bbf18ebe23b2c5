#!/usr/bin/env bash
# Checks a built Debian package (the .deb that dpkg-buildpackage made) for
# what lintian does not know about this program: its files, the service
# running the installed program, the environment file a conffile, and
# maintainer scripts that never enable or start the daily call, which costs
# a telephone call.
set -euo pipefail
deb=$1
work=$(mktemp -d /tmp/verevo-package.XXXXXX)
trap 'rm -rf "$work"' EXIT

contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/verevo ./usr/bin/verevo-modem \
            ./usr/share/man/man1/verevo.1.gz ./usr/share/man/man1/verevo-modem.1.gz \
            ./lib/systemd/system/verevo.service ./lib/systemd/system/verevo.timer ./etc/default/verevo \
            ./usr/share/doc/verevo/copyright ./usr/share/doc/verevo/changelog.gz \
            ./usr/share/doc/verevo/examples/KX.CNF; do
  grep -q " $file\$" <<<"$contents" || { echo "package lacks $file"; exit 1; }
done
dpkg-deb -I "$deb" conffiles | grep -qx /etc/default/verevo || { echo "/etc/default/verevo is not a conffile"; exit 1; }
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./lib/systemd/system/verevo.service \
  | grep -qx 'ExecStart=/usr/bin/verevo --fail-exit' || { echo "the packaged service does not run /usr/bin/verevo"; exit 1; }

# An upgrade keeps a timer that the administrator enabled (dh_installsystemd's
# "was-enabled" block, which enables it again); nothing else enables or
# starts a unit.
dpkg-deb -e "$deb" "$work/control"
for script in "$work"/control/{preinst,postinst,prerm,postrm}; do
  [ -e "$script" ] || continue
  if sed '/was-enabled/,/^[[:space:]]*fi$/d' "$script" \
     | grep -nE 'deb-systemd-helper enable|deb-systemd-invoke (start|restart|try-restart)|systemctl .*(start|enable)'; then
    echo "$(basename "$script") may enable or start a unit"; exit 1
  fi
done
