# Runs what a systemd service of an installed tree would run, without systemd:
# its ExecStart with the environment that its Environment= and
# EnvironmentFile= lines give, the tree's own files standing in for the
# installed ones. Sourced by install_test.sh and package_test.sh.

# Each value of KEY= in the unit file, one a line.
unit_values() { sed -n "s/^$2=//p" "$1"; }

# The service's environment, NAME=value a line, in the order in which a later
# setting of a name wins: the Environment= lines first, then each
# EnvironmentFile= read below ROOT, since systemd lets the files override
# Environment=. The files' notes and blank lines are left out, and a value in
# quotes loses them.
unit_environment() {
  local root=$1 unit=$2 line file
  while IFS= read -r line; do
    printf '%s\n' "$line" | xargs -r -n1 printf '%s\n'
  done < <(unit_values "$unit" Environment)
  while IFS= read -r file; do
    case $file in -*) file=${file#-}; [ -e "$root$file" ] || continue ;; esac
    grep -Ev '^[[:space:]]*([#;]|$)' "$root$file" | sed -E "s/^([A-Za-z_][A-Za-z0-9_]*)=([\"'])(.*)\\2\$/\\1=\\3/"
  done < <(unit_values "$unit" EnvironmentFile)
}

# The words of the service's ExecStart, one a line, each path that ROOT holds
# a file at taken from ROOT.
unit_command() {
  local root=$1 unit=$2 word
  local -a words
  read -r -a words <<<"$(unit_values "$unit" ExecStart)"
  for word in "${words[@]}"; do
    if [[ $word == /* && -f $root$word ]]; then printf '%s\n' "$root$word"; else printf '%s\n' "$word"; fi
  done
}

# The value of NAME in an environment that unit_environment printed: the last setting.
environment_value() { sed -n "s/^$2=//p" <<<"$1" | tail -n 1; }

# The capabilities that setpriv keeps from the unit's CapabilityBoundingSet=:
# none when its last setting is empty, as systemd reads it; otherwise all but
# CAP_SYS_TIME, which no test grants.
unit_bounding_set() {
  if [ -n "$(unit_values "$1" CapabilityBoundingSet | tail -n 1)" ]; then echo -sys_time; else echo -all; fi
}

# Makes the service's call against the tree's own emulator, with CLOCK for
# VEREVO_CLOCK (the virtual clock unless given): the port that the
# environment names is replaced by the emulator's, KXPATH is taken below ROOT,
# and the lock and the trace go to WORK. Without CAP_SYS_TIME, whatever the
# unit grants, and without any capability when its bounding set is empty.
# Leaves the output and the exit status in WORK/output and WORK/status, the
# emulator's log in WORK/modem.log.
unit_call() {
  local root=$1 unit=$2 work=$3 clock=${4:-virtual} environment program modem status=0 caps
  environment=$(unit_environment "$root" "$unit")
  local -a command
  mapfile -t command < <(unit_command "$root" "$unit")
  for program in "${command[@]}"; do [[ $program == */verevo ]] && break; done
  modem=$(dirname "$program")/verevo-modem
  mkdir -p "$work/locks"
  "$modem" --link "$work/modem" --log "$work/modem.log" --connect-delay 0.3 --lifetime 90 >"$work/modem.out" 2>&1 &
  local modem_pid=$!
  for _ in $(seq 50); do [ -L "$work/modem" ] && break; sleep 0.1; done
  local -a settings
  mapfile -t settings <<<"$environment"
  caps=$(unit_bounding_set "$unit")
  setpriv --bounding-set="$caps" --inh-caps="$caps" -- \
    env -i PATH=/usr/bin:/bin "${settings[@]}" \
        KXPATH="$root$(environment_value "$environment" KXPATH)" VEREVO_COM1="$work/modem" \
        VEREVO_CLOCK="$clock" VEREVO_LOCK_DIR="$work/locks" VEREVO_TRACE="$work/trace.log" \
        timeout 90 "${command[@]}" </dev/null >"$work/output" 2>&1 || status=$?
  echo "$status" >"$work/status"
  kill "$modem_pid" 2>/dev/null || true
  wait "$modem_pid" 2>/dev/null || true
}
