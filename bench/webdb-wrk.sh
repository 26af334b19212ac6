#!/usr/bin/env bash
# getdata.asp requests per second under wrk: velmora-webdb over a database file, then over a
# PostgreSQL copy of the same file (velmora-admin migrate into a temporary cluster on
# 127.0.0.1), the same query both times. Figures for docs/benchmarks.md.
#
#   bench/webdb-wrk.sh [BUILD_DIR] [DATABASE]     (defaults: build, a scale-3 database generated
#                                                 into the work folder)
# Needs wrk, curl and PostgreSQL 15 (/usr/lib/postgresql/15/bin). As root, the cluster runs as
# the user postgres. Everything is stopped and removed at the end.
set -euo pipefail
build=$(realpath "${1:-build}")
database=${2:-}
pgbin=/usr/lib/postgresql/15/bin
duration=${WRK_DURATION:-10s}
query='select%20top%20128%20%2A%20from%20TaskList%20where%20Categories%3D0'

for tool in wrk curl "$pgbin/pg_ctl"; do
  command -v "$tool" >/dev/null || { echo "webdb-wrk: $tool is missing (apt-get install wrk curl postgresql)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/velmora-wrk-XXXXXX)
chmod 755 "$work"
server_pid=
started_pg=0
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  [ "$started_pg" = 1 ] && as_pg "$pgbin/pg_ctl -D $work/pg -m immediate stop" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
as_pg() {
  if [ "$(id -u)" = 0 ]; then su postgres -s /bin/sh -c "$1"; else sh -c "$1"; fi
}

if [ -z "$database" ]; then
  database=$work/scale3.mdb
  echo "writing a scale-3 database ..." >&2
  "$build/bin/velmora-gendb" --out "$database" --scale 3 --seed 1 >/dev/null
fi

# The cluster, on a free port.
mkdir -p "$work/pg"
[ "$(id -u)" = 0 ] && chown postgres "$work/pg"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
as_pg "$pgbin/initdb -D $work/pg -A trust -U postgres" >/dev/null
as_pg "$pgbin/pg_ctl -D $work/pg -l $work/pg/log -w start -o '-p $port -k $work/pg -c listen_addresses=127.0.0.1'" >/dev/null
started_pg=1
psql -h 127.0.0.1 -p "$port" -U postgres -qc 'create database velmora'
conninfo="host=127.0.0.1 port=$port user=postgres dbname=velmora"
echo "copying the database into PostgreSQL ..." >&2
"$build/bin/velmora-admin" migrate --from "$database" --to-pg "$conninfo"

# Starts the server on the given database arguments and measures; one line of figures per run.
measure() {
  local label=$1
  shift
  "$build/bin/velmora-webdb" "$@" --listen 127.0.0.1:0 --threads 8 >"$work/url" &
  server_pid=$!
  for _ in $(seq 100); do [ -s "$work/url" ] && break; sleep 0.1; done
  local url
  url=$(head -1 "$work/url")
  local cookie
  cookie=$(curl -s -D - -o /dev/null "${url}logon.asp?ID=admin&PW=" | sed -n 's/^Set-Cookie: \([^;]*\).*/\1/ip')
  [ -n "$cookie" ] || { echo "webdb-wrk: no session from $url" >&2; exit 1; }
  for shape in "-t2 -c16" "-t1 -c1"; do
    echo "== $label, wrk $shape -d$duration"
    # shellcheck disable=SC2086
    wrk $shape -d"$duration" --latency -H "Cookie: $cookie" "${url}getdata.asp?ID=$query"
  done
  kill "$server_pid"
  wait "$server_pid" || true
  server_pid=
}

measure "SQLite $database" --db "$database"
measure "PostgreSQL (the same rows)" --pg "$conninfo"
