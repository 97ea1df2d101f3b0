#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test on SQLite and on a throwaway
# PostgreSQL cluster of its own, which is removed afterwards whatever happens.
# Exits non-zero when a test fails.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$(realpath -m "${KAVRANO_BUILD_DIR:-$root/build}")

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

pg_bin=$(find /usr/lib/postgresql -mindepth 2 -maxdepth 2 -name bin -type d 2>/dev/null | sort -V | tail -n 1)
if [[ -z $pg_bin || ! -x $pg_bin/initdb || ! -x $pg_bin/pg_ctl ]]; then
  echo "error: no PostgreSQL server found under /usr/lib/postgresql/*/bin" >&2
  exit 1
fi

# initdb refuses to run as root, so root runs the cluster as postgres; anyone else as themselves.
if ((EUID == 0)); then
  if ! id postgres >/dev/null 2>&1; then
    echo "error: running as root, but there is no postgres user to own the test cluster" >&2
    exit 1
  fi
  as_owner=(runuser -u postgres --)
else
  as_owner=()
fi

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# The development server keeps 54329; the test cluster takes the first free port from 55432.
port=
for candidate in $(seq 55432 55531); do
  if ! port_in_use "$candidate"; then
    port=$candidate
    break
  fi
done
if [[ -z $port ]]; then
  echo "error: no free port between 55432 and 55531 for the test cluster" >&2
  exit 1
fi

# Under /tmp, so that postgres can reach it and the socket path stays short.
cluster=$(mktemp -d /tmp/kavrano-pg.XXXXXX)
if ((EUID == 0)); then
  chown postgres: "$cluster"
fi

# shellcheck disable=SC2317  # run by the EXIT trap
stop_cluster() {
  if [[ -f $cluster/data/postmaster.pid ]]; then
    "${as_owner[@]}" "$pg_bin/pg_ctl" stop -D "$cluster/data" -m immediate -w >/dev/null 2>&1 || true
  fi
  rm -rf "$cluster"
}
trap stop_cluster EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

cd "$cluster" # postgres may not be allowed into the caller's folder
echo "Starting a PostgreSQL test cluster on 127.0.0.1:$port ($cluster)"
if ! "${as_owner[@]}" "$pg_bin/initdb" -D "$cluster/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >"$cluster/initdb.log" 2>&1; then
  cat "$cluster/initdb.log" >&2
  echo "error: initdb failed; the PostgreSQL tests cannot run" >&2
  exit 1
fi
if ! "${as_owner[@]}" "$pg_bin/pg_ctl" start -D "$cluster/data" -w -t 60 -l "$cluster/server.log" \
  -o "-p $port -k $cluster -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off"; then
  cat "$cluster/server.log" >&2 || true
  echo "error: the PostgreSQL test cluster did not start; the PostgreSQL tests cannot run" >&2
  exit 1
fi

export KAVRANO_TEST_PG="host=127.0.0.1 port=$port user=postgres"
# The service-day test restarts this cluster once in the middle of its run (it runs alone).
export KAVRANO_TEST_PG_RESTART="${as_owner[*]} $pg_bin/pg_ctl restart -D $cluster/data -m fast -w -t 60 -l $cluster/server.log >/dev/null"
status=0
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j2 || status=$?

# The logic tests once more under AddressSanitizer and UndefinedBehaviorSanitizer, on SQLite
# only, in a build of their own. Screens, the whole program's process test, benchmarks and the
# service day are left out: they would double the time for little more reach.
asan_dir=$(realpath -m "${KAVRANO_ASAN_BUILD_DIR:-$root/build-asan}")
not_logic='(_frm|_screens|sales_anamenu|sales_table_view|main_screen_actions|error_boundary|app_processes|service_day)'
KAVRANO_BUILD_DIR=$asan_dir KAVRANO_CMAKE_OPTIONS=-DKAVRANO_SANITIZE=ON "$root/scripts/build.sh" kavranoctl
mapfile -t logic_tests < <(ctest --test-dir "$asan_dir" -N -E "$not_logic" | sed -n 's/^ *Test *#[0-9]*: //p')
KAVRANO_BUILD_DIR=$asan_dir KAVRANO_CMAKE_OPTIONS=-DKAVRANO_SANITIZE=ON "$root/scripts/build.sh" "${logic_tests[@]}"
echo "Running the logic tests under the sanitizers (SQLite only)"
env -u KAVRANO_TEST_PG -u KAVRANO_TEST_PG_RESTART \
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$asan_dir" --output-on-failure --no-tests=error -j2 -E "$not_logic" || status=$?
exit "$status"
