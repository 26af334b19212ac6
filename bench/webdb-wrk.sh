#!/usr/bin/env bash
# Requests per second under wrk: logon.asp, getdata.asp and putdata.asp of velmora-webdb over a
# database file, then over a PostgreSQL copy of the same file (velmora-admin migrate into a
# temporary cluster on 127.0.0.1), the same requests both times. Figures for docs/benchmarks.md.
#
#   bench/webdb-wrk.sh [BUILD_DIR] [DATABASE]     (defaults: build, a scale-3 database generated
#                                                 into the work folder)
# WEBDB=path measures another velmora-webdb (an older build, for a before-and-after) with the
# tools of BUILD_DIR; ONLY=sqlite or ONLY=pg measures one engine.
# Needs wrk, curl and PostgreSQL 15 (/usr/lib/postgresql/15/bin). As root, the cluster runs as
# the user postgres. Everything is stopped and removed at the end.
set -euo pipefail
build=$(realpath "${1:-build}")
database=${2:-}
pgbin=/usr/lib/postgresql/15/bin
duration=${WRK_DURATION:-10s}
webdb=$(realpath "${WEBDB:-$build/bin/velmora-webdb}")
only=${ONLY:-}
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

conninfo=
if [ "$only" != sqlite ]; then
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
fi

# A save of one new task, as the program posts it.
cat >"$work/putdata.lua" <<'LUA'
wrk.method = "POST"
wrk.headers["Content-Type"] = "text/xml; charset=utf-8"
wrk.body = [[<?xml version="1.0"?><xml xmlns:s="uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882" xmlns:dt="uuid:C2F41010-65B3-11d1-A29F-00AA00C14882" xmlns:rs="urn:schemas-microsoft-com:rowset" xmlns:z="#RowsetSchema"><s:Schema id="RowsetSchema"><s:ElementType name="row" content="eltOnly" rs:updatable="true"><s:AttributeType name="PKey" rs:number="1" rs:basetable="Task" rs:basecolumn="PKey" rs:keycolumn="true"><s:datatype dt:type="int" dt:maxLength="4"/></s:AttributeType><s:AttributeType name="TskName" rs:number="2" rs:write="true" rs:basetable="Task" rs:basecolumn="TskName"><s:datatype dt:type="string" dt:maxLength="255"/></s:AttributeType><s:AttributeType name="UserRecord" rs:number="3" rs:write="true" rs:basetable="Task" rs:basecolumn="UserRecord"><s:datatype dt:type="int" dt:maxLength="4"/></s:AttributeType></s:ElementType></s:Schema><rs:data><rs:insert><z:row TskName="wrk" UserRecord="1"/></rs:insert></rs:data></xml>]]
LUA

# Starts the server on the given database arguments and measures; one block of figures per page.
measure() {
  local label=$1
  shift
  local extra=()
  local usage
  usage=$("$webdb" --help)
  [[ $usage == *--allow-empty-password* ]] && extra=(--allow-empty-password)
  "$webdb" "$@" --listen 127.0.0.1:0 --threads 8 "${extra[@]}" >"$work/url" 2>"$work/log" &
  server_pid=$!
  # A first start hashes passwords still stored as plain text: that may take a while.
  for _ in $(seq 6000); do
    [ -s "$work/url" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  local url
  url=$(head -1 "$work/url")
  [ -n "$url" ] || { echo "webdb-wrk: velmora-webdb did not start; it said:" >&2; cat "$work/log" >&2; exit 1; }
  local cookie
  cookie=$(curl -s -D - -o /dev/null "${url}logon.asp?ID=admin&PW=" | sed -n 's/^Set-Cookie: \([^;]*\).*/\1/ip')
  [ -n "$cookie" ] || { echo "webdb-wrk: no session from $url" >&2; exit 1; }
  for shape in "-t2 -c16" "-t1 -c1"; do
    echo "== $label, getdata, wrk $shape -d$duration"
    # shellcheck disable=SC2086
    wrk $shape -d"$duration" --latency -H "Cookie: $cookie" "${url}getdata.asp?ID=$query"
  done
  echo "== $label, putdata (one new task), wrk -t1 -c1 -d$duration"
  wrk -t1 -c1 -d"$duration" --latency -s "$work/putdata.lua" -H "Cookie: $cookie" "${url}putdata.asp"
  echo "== $label, logon (right password), wrk -t2 -c4 -d$duration"
  wrk -t2 -c4 -d"$duration" --latency "${url}logon.asp?ID=admin&PW="
  kill "$server_pid"
  wait "$server_pid" || true
  server_pid=
}

[ "$only" = pg ] || measure "SQLite $database" --db "$database"
[ "$only" = sqlite ] || measure "PostgreSQL (the same rows)" --pg "$conninfo"
