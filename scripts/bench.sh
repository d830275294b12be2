#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them; every figure is printed
# with its target and its ratio from the same run (see bench/README.md).
#
#   scripts/bench.sh [--db FILE] [PROGRAM...] [-- BENCHMARK_OPTIONS...]
#
# PROGRAM is any of fetch, memory, translate, grid, editor, overlap, conflicts,
# impact, reprocess, copy (all by default). The fetch, memory, editor and copy
# figures read FILE (default: $ERP_BENCH_DB, else
# build-release/bench-data/rules100k.db), made beforehand with
# `erp-db init FILE --rules 100000` when missing; the default file is also
# made again when erp-db or the host library is newer. overlap, conflicts,
# impact and reprocess read $ERP_BENCH_ITEMS_DB, else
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
        echo "bench.sh: --db needs a file name" >&2
        exit 2
      fi
      db="$2"
      shift 2
      ;;
    --db=*) db="${1#--db=}"; shift ;;
    --) shift; options=("$@"); break ;;
    fetch|memory|translate|grid|editor|print|overlap|conflicts|impact|reprocess|copy) programs+=("$1"); shift ;;
    *)
      echo "bench.sh: unknown argument '$1' (programs: fetch memory translate grid editor print overlap conflicts impact reprocess copy)" >&2
      exit 2
      ;;
  esac
done
[ ${#programs[@]} -gt 0 ] || programs=(fetch memory translate grid editor print overlap conflicts impact reprocess copy)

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
  if [ "$p" = overlap ] || [ "$p" = conflicts ] || [ "$p" = impact ] || [ "$p" = reprocess ]; then
    make_db "$items_db" "$default_items_db" --rules 100000 --items 1000000
    export ERP_BENCH_ITEMS_DB="$items_db"
  fi
done
export ERP_BENCH_DB="$db"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

echo "Release build, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); database $db"
[ -n "${ERP_BENCH_ITEMS_DB:-}" ] && echo "database with items $ERP_BENCH_ITEMS_DB"
for p in "${programs[@]}"; do
  echo
  echo "== bench_$p"
  "$build/bench/bench_$p" ${options[@]+"${options[@]}"}
done
