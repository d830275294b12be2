#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them; every figure is printed
# with its target and its ratio from the same run (see bench/README.md).
#
#   scripts/bench.sh [--db FILE|postgresql://...] [PROGRAM...] [-- BENCHMARK_OPTIONS...]
#
# With a postgresql:// address the programs that run on a server (editor,
# conflicts, impact, reprocess, copy, explain: all of them by default) run twice, on
# the default files and on that server database, so each server figure is
# printed beside the embedded one. An empty server database is made first
# with `erp-db init URI --rules 100000 --items 1000000 --seed 1` (it serves
# both the rules-only and the items figures); one that holds them already is
# used as it is.
#
# PROGRAM is any of fetch, memory, translate, grid, editor, overlap, conflicts,
# impact, reprocess, copy, explain, print (all by default). The fetch, memory, editor and copy
# figures read FILE (default: $ERP_BENCH_DB, else
# build-release/bench-data/rules100k.db), made beforehand with
# `erp-db init FILE --rules 100000` when missing; the default file is also
# made again when erp-db or the host library is newer. overlap, conflicts,
# impact, reprocess and explain read $ERP_BENCH_ITEMS_DB, else
# build-release/bench-data/rules100k-items1m.db, made the same way with
# `--items 1000000` as well (about a minute).
# Options after -- go to every program (e.g. --benchmark_repetitions=3).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-release
default_db="$build/bench-data/rules100k.db"
db="${ERP_BENCH_DB:-$default_db}"
default_items_db="$build/bench-data/rules100k-items1m.db"
items_db="${ERP_BENCH_ITEMS_DB:-$default_items_db}"
programs=()
options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --db)
      if [ $# -lt 2 ] || [ -z "$2" ]; then
        echo "bench.sh: --db needs a file name or a postgresql:// address" >&2
        exit 2
      fi
      db="$2"
      shift 2
      ;;
    --db=*) db="${1#--db=}"; shift ;;
    --) shift; options=("$@"); break ;;
    fetch|memory|translate|grid|editor|overlap|conflicts|impact|reprocess|copy|explain|print) programs+=("$1"); shift ;;
    *)
      echo "bench.sh: unknown argument '$1' (programs: fetch memory translate grid editor overlap conflicts impact reprocess copy explain print)" >&2
      exit 2
      ;;
  esac
done
server=""
case "$db" in
  postgresql://* | postgres://*) server="$db"; db="${ERP_BENCH_DB:-$default_db}" ;;
esac
server_programs=(editor conflicts impact reprocess copy explain)
if [ -n "$server" ]; then
  [ ${#programs[@]} -gt 0 ] || programs=("${server_programs[@]}")
  for p in "${programs[@]}"; do
    case " ${server_programs[*]} " in
      *" $p "*) ;;
      *) echo "bench.sh: $p does not run on a server (server programs: ${server_programs[*]})" >&2; exit 2 ;;
    esac
  done
fi
[ ${#programs[@]} -gt 0 ] || programs=(fetch memory translate grid editor overlap conflicts impact reprocess copy explain print)

bash scripts/bootstrap.sh

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DBUILD_BENCH=ON \
  ${launcher[@]+"${launcher[@]}"} >/dev/null
targets=(erp-db)
for p in "${programs[@]}"; do targets+=("bench_$p"); done
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

erp_db="$build/host/erp-db/erp-db"
# The schema and the generator live in the host library, which can change
# without erp-db being linked again.
hostdb_lib="$build/host/db/liberp_hostdb.so"
# make_db FILE DEFAULT_FILE ERP-DB-OPTIONS...: only the default file is ever
# replaced (when erp-db or the host library is newer); a file given is used
# as it is.
make_db() {
  local file="$1" default="$2"
  shift 2
  if [ ! -e "$file" ] || { [ "$file" = "$default" ] &&
       { [ "$erp_db" -nt "$file" ] || [ "$hostdb_lib" -nt "$file" ]; }; }; then
    mkdir -p "$(dirname "$file")"
    echo "bench.sh: making $file ($*) ..." >&2
    local force=()
    [ "$file" = "$default" ] && force=(--force)
    "$erp_db" init "$file" "$@" --seed 1 ${force[@]+"${force[@]}"} >/dev/null
  fi
}
make_db "$db" "$default_db" --rules 100000
for p in "${programs[@]}"; do
  if [ "$p" = overlap ] || [ "$p" = conflicts ] || [ "$p" = impact ] || [ "$p" = reprocess ] ||
     [ "$p" = explain ]; then
    make_db "$items_db" "$default_items_db" --rules 100000 --items 1000000
    export ERP_BENCH_ITEMS_DB="$items_db"
  fi
done
export ERP_BENCH_DB="$db"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

if [ -n "$server" ]; then
  # init refuses a database that holds anything already (it then is used
  # as it is, when it holds the generated rules). The address may hold a
  # password: it is never printed.
  start=$(date +%s)
  if init_error=$("$erp_db" init "$server" --rules 100000 --items 1000000 --seed 1 2>&1 >/dev/null); then
    echo "bench.sh: server database made in $(( $(date +%s) - start )) s" >&2
  else
    rules=$("$erp_db" sql "$server" "select count(*) n from kovra_fis.parametro_imp_ent_icms" 2>/dev/null |
            tail -n 1 || true)
    if ! [ "${rules:-0}" -ge 100000 ] 2>/dev/null; then
      echo "bench.sh: the server database cannot serve: $init_error" >&2
      exit 1
    fi
  fi
fi

echo "Release build, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); database $db"
[ -n "${ERP_BENCH_ITEMS_DB:-}" ] && echo "database with items $ERP_BENCH_ITEMS_DB"
[ -n "$server" ] && echo "and a server database (PostgreSQL) for every program"
for p in "${programs[@]}"; do
  echo
  echo "== bench_$p${server:+ (file)}"
  "$build/bench/bench_$p" ${options[@]+"${options[@]}"}
  if [ -n "$server" ]; then
    echo
    echo "== bench_$p (server)"
    ERP_BENCH_DB="$server" ERP_BENCH_ITEMS_DB="$server" "$build/bench/bench_$p" ${options[@]+"${options[@]}"}
  fi
done
