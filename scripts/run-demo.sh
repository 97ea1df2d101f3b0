#!/usr/bin/env bash
# Builds Kavrano, prepares the demo restaurant in demo/ (or $KAVRANO_DEMO_DIR) and runs the
# program on it: on this desktop when there is one, otherwise on a virtual display that a
# VNC viewer reaches on 127.0.0.1 only, with a password made for this run.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$(realpath -m "${KAVRANO_BUILD_DIR:-$root/build}")
demo_dir=$(realpath -m "${KAVRANO_DEMO_DIR:-$root/demo}")
geometry=${KAVRANO_DEMO_GEOMETRY:-1024x768}

extra_packages=()
if [[ -z ${DISPLAY:-} && -n ${WAYLAND_DISPLAY:-} ]]; then
  extra_packages+=(qt6-wayland)
fi
"$root/scripts/install-deps.sh" "${extra_packages[@]}"
"$root/scripts/build.sh" Kavrano kavranoctl

kavrano=$build_dir/app/Kavrano
kavranoctl=$build_dir/cli/kavranoctl

# The demo's terminal settings are stored under this identifier, so the demo folder works
# the same on any machine (a container's machine id changes with the container).
export KAVRANO_TERMINAL=${KAVRANO_TERMINAL:-DEMO}

mkdir -p "$demo_dir"
if [[ ! -f $demo_dir/ayar.INI ]]; then
  # Empty server line: the embedded database, kavrano_demo.db in the demo folder.
  printf '\nkavrano_demo\n' >"$demo_dir/ayar.INI"
fi
"$kavranoctl" --dir "$demo_dir" init
demo_status=0
demo_output=$("$kavranoctl" --dir "$demo_dir" demo 2>&1) || demo_status=$?
case $demo_status in
  0) printf '%s\n' "$demo_output" ;;
  1) echo "The database already holds a restaurant; it is used as it is." ;;
  *)
    printf '%s\n' "$demo_output" >&2
    exit "$demo_status"
    ;;
esac

if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
  cd "$demo_dir"
  exec "$kavrano"
fi

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

display_free() {
  [[ ! -e /tmp/.X$1-lock && ! -e /tmp/.X11-unix/X$1 ]] &&
    ! port_in_use $((5900 + $1)) && ! port_in_use $((6000 + $1))
}

display=
for candidate in $(seq 1 99); do
  if display_free "$candidate"; then
    display=$candidate
    break
  fi
done
if [[ -z $display ]]; then
  echo "error: no free X display number between :1 and :99" >&2
  exit 1
fi
vnc_port=$((5900 + display))

run_dir=$(mktemp -d "${TMPDIR:-/tmp}/kavrano-demo.XXXXXX")
xvnc_pid=
kavrano_pid=
# shellcheck disable=SC2317  # run by the EXIT trap
stop_all() {
  if [[ -n $kavrano_pid ]]; then
    kill "$kavrano_pid" 2>/dev/null || true
    wait "$kavrano_pid" 2>/dev/null || true
  fi
  if [[ -n $xvnc_pid ]]; then
    kill "$xvnc_pid" 2>/dev/null || true
    wait "$xvnc_pid" 2>/dev/null || true
  fi
  rm -rf "$run_dir"
}
trap stop_all EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

raw=$(head -c 48 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
password=${raw:0:8} # VNC authentication uses 8 characters at most
(
  umask 077
  printf '%s\n' "$password" | vncpasswd -f >"$run_dir/vncpasswd"
)
# Only programs holding this cookie may draw on the display.
export XAUTHORITY=$run_dir/Xauthority
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add ":$display" . "$(mcookie)"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$run_dir}

# -interface rather than -localhost, which would listen on ::1 as well.
Xvnc ":$display" -interface 127.0.0.1 -SecurityTypes VncAuth -PasswordFile "$run_dir/vncpasswd" \
  -auth "$XAUTHORITY" -nolisten tcp -geometry "$geometry" -depth 24 -desktop Kavrano \
  -AlwaysShared >"$demo_dir/Xvnc.log" 2>&1 &
xvnc_pid=$!

ready=
for _ in $(seq 1 100); do
  if ! kill -0 "$xvnc_pid" 2>/dev/null; then
    break
  fi
  if [[ -S /tmp/.X11-unix/X$display ]] && port_in_use "$vnc_port"; then
    ready=1
    break
  fi
  sleep 0.1
done
if [[ -z $ready ]]; then
  cat "$demo_dir/Xvnc.log" >&2
  echo "error: Xvnc did not start on display :$display" >&2
  exit 1
fi

cat <<EOF

Kavrano runs on a virtual display, served over VNC to this machine only.
  VNC viewer address:  127.0.0.1:$vnc_port   (display :$display)
  VNC password:        $password   (made for this run only)
  From another machine, open an SSH tunnel first:
    ssh -L $vnc_port:127.0.0.1:$vnc_port $(id -un)@$(uname -n)
  then point the viewer there at 127.0.0.1:$vnc_port.
Demo users and their codes: README.md, section Demo.
Closing Kavrano (or Ctrl-C here) stops the virtual display.

EOF

(cd "$demo_dir" && exec env DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$kavrano") &
kavrano_pid=$!
status=0
wait "$kavrano_pid" || status=$?
kavrano_pid=
exit "$status"
