#!/usr/bin/env bash
# A private CUPS scheduler in a folder of its own, for trying `psui print`
# without touching the system's CUPS: its own configuration, spool, cache and
# log under DIR, listening only on DIR/cups.sock, file: devices allowed (a
# queue's output can be a file, DIR/out is writable for the filters).
#   scripts/private-cupsd.sh start DIR   # prints: export CUPS_SERVER=DIR/cups.sock
#   scripts/private-cupsd.sh stop DIR    # stops it by its process id
# The tests start the same kind of server themselves (tests/cups).
set -euo pipefail
usage() { echo "usage: $0 start|stop DIR" >&2; exit 1; }
[ $# -eq 2 ] || usage
dir=$(realpath -m "$2")
case "$1" in
start)
  command -v /usr/sbin/cupsd >/dev/null || { echo "cupsd is not installed (scripts/deps.sh)" >&2; exit 1; }
  if [ -f "$dir/cupsd.pid" ] && kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
    echo "export CUPS_SERVER=$dir/cups.sock"; exit 0
  fi
  mkdir -p "$dir"/{conf,cache,state,spool,log,out}
  chmod 755 "$dir"; chmod 777 "$dir/out"
  if [ "$(id -u)" -eq 0 ]; then user=lp; group=lp; system=root
  else user=$(id -un); group=$(id -gn); system=$group; fi
  cat >"$dir/conf/cups-files.conf" <<CONF
ServerRoot $dir/conf
CacheDir $dir/cache
StateDir $dir/state
RequestRoot $dir/spool
TempDir $dir/spool
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
FileDevice Yes
User $user
Group $group
SystemGroup $system
CONF
  cat >"$dir/conf/cupsd.conf" <<CONF
LogLevel warn
Listen $dir/cups.sock
Browsing Off
WebInterface No
DefaultAuthType None
<Location />
Order allow,deny
Allow all
</Location>
<Policy default>
JobPrivateAccess all
JobPrivateValues none
SubscriptionPrivateAccess all
SubscriptionPrivateValues none
<Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer CUPS-Accept-Jobs CUPS-Reject-Jobs>
AuthType Default
Require user @SYSTEM
Order deny,allow
</Limit>
<Limit All>
Order deny,allow
</Limit>
</Policy>
CONF
  setsid /usr/sbin/cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" \
    >"$dir/log/cupsd.out" 2>&1 </dev/null &
  echo $! >"$dir/cupsd.pid"
  for _ in $(seq 100); do
    [ -S "$dir/cups.sock" ] && { echo "export CUPS_SERVER=$dir/cups.sock"; exit 0; }
    kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || break
    sleep 0.1
  done
  echo "cupsd did not start; see $dir/log/cupsd.out" >&2; exit 1 ;;
stop)
  [ -f "$dir/cupsd.pid" ] || { echo "no server in $dir" >&2; exit 1; }
  kill "$(cat "$dir/cupsd.pid")" 2>/dev/null || true
  rm -f "$dir/cupsd.pid" ;;
*) usage ;;
esac
