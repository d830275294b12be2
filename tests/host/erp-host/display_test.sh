#!/usr/bin/env bash
# erp-host without a display: a clear paragraph instead of Qt's abort; a
# screenshot still works; --vnc serves the window on the loopback interface.
#   display_test.sh ERP_DB ERP_HOST WORKDIR
set -uo pipefail
erp_db=$1 erp_host=$2 work=$3
rm -rf "$work"; mkdir -p "$work"; cd "$work" || exit 1
"$erp_db" init demo.db >/dev/null || { echo "erp-db init failed"; exit 1; }
fail() { echo "FAIL: $*"; exit 1; }
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)

# No display at all, and a DISPLAY where no X server answers.
for display in "" ":987"; do
  if [ -z "$display" ]; then cmd=("${nodisplay[@]}"); else cmd=("${nodisplay[@]}" DISPLAY="$display"); fi
  "${cmd[@]}" timeout 60 "$erp_host" --db demo.db >out.txt 2>err.txt
  rc=$?
  [ "$rc" = 1 ] || fail "DISPLAY='$display': exit $rc, expected 1: $(cat err.txt)"
  for words in "there is no display" "xvfb-run" "--screenshot FILE" "--vnc"; do
    grep -qF -- "$words" err.txt || fail "DISPLAY='$display': message lacks '$words': $(cat err.txt)"
  done
  ! grep -q "Reinstalling" err.txt || fail "Qt's own abort text reached the user"
done

# A screenshot needs no display.
"${nodisplay[@]}" timeout 60 "$erp_host" --db demo.db --screenshot shot.png >out.txt 2>err.txt ||
  fail "screenshot without a display: $(cat err.txt)"
[ -s shot.png ] || fail "no screenshot written"

# VNC: the port is printed, only loopback listens, a viewer gets the editor.
"${nodisplay[@]}" "$erp_host" --db demo.db --vnc --modal >vnc_out.txt 2>vnc_err.txt &
host_pid=$!
trap 'kill $host_pid 2>/dev/null; wait $host_pid 2>/dev/null' EXIT
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/.*over VNC at 127\.0\.0\.1:\([0-9]*\).*/\1/p' vnc_out.txt)
  [ -n "$port" ] && break
  kill -0 $host_pid 2>/dev/null || fail "erp-host --vnc ended: $(cat vnc_err.txt)"
  sleep 0.2
done
[ -n "$port" ] || fail "erp-host --vnc printed no port: $(cat vnc_out.txt vnc_err.txt)"
listeners=$(ss -ltnH "sport = :$port" | awk '{print $4}')
[ -n "$listeners" ] || fail "nothing listens on port $port"
while read -r address; do
  case "$address" in
    127.0.0.1:*|"[::ffff:127.0.0.1]:"*|"[::1]:"*) ;;
    *) fail "VNC listens beyond loopback: $address" ;;
  esac
done <<<"$listeners"
# The editor opens on a timer after the window: give it a moment to paint.
sleep 2
timeout 30 vncsnapshot -quiet 127.0.0.1::"$port" vnc.jpg >/dev/null 2>&1 ||
  fail "vncsnapshot could not read the screen"
size=$(stat -c %s vnc.jpg)
# A blank 1366x768 screen compresses to a few dozen KB; the editor's grid is far more.
[ "$size" -gt 200000 ] || fail "the VNC screen looks empty ($size bytes)"
echo "display tests passed"
