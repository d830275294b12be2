#!/usr/bin/env bash
# Builds the product (Release) and starts it on the demo database.
#
#   scripts/run.sh [--db FILE|postgresql://...] [--postgres] [ARGS...]
#
# The database is FILE, else $ERP_DB, else
# ${XDG_DATA_HOME:-$HOME/.local/share}/erp-demo/demo.db; it is created with
# the demo data when missing. A postgresql:// address names a server
# database instead (an empty one gets the host's objects and the demo data).
# --postgres starts (or reuses) a local demo server under
# ${XDG_DATA_HOME:-$HOME/.local/share}/erp-demo/postgres (as root: under the
# postgres user's home, erp-demo; Unix socket only, no port), creates its
# database "erp" on the first run and opens the editor on it. ARGS go to the
# host program.
set -euo pipefail
cd "$(dirname "$0")/.."

db="${ERP_DB:-${XDG_DATA_HOME:-$HOME/.local/share}/erp-demo/demo.db}"
args=()
postgres=0
while [ $# -gt 0 ]; do
  case "$1" in
    --db)
      if [ $# -lt 2 ] || [ -z "$2" ]; then
        echo "run.sh: --db needs a file name" >&2
        exit 2
      fi
      db="$2"
      shift 2
      ;;
    --db=*)
      db="${1#--db=}"
      shift
      ;;
    --postgres)
      postgres=1
      shift
      ;;
    *)
      args+=("$1")
      shift
      ;;
  esac
done

bash scripts/bootstrap.sh

build=build-release
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  ${launcher[@]+"${launcher[@]}"} >/dev/null
cmake --build "$build" -j "$(nproc)"

erp_db="$build/host/erp-db/erp-db"
host="$build/host/erp-host/erp-host"

# A local demo server, reused while it runs. initdb refuses root: as root
# the server runs as the postgres user, in a folder under that user's home
# (root's own home is closed to other users, and the server must reach its
# folder).
if [ "$postgres" = 1 ]; then
  pgbin=/usr/lib/postgresql/15/bin
  pgdir="${XDG_DATA_HOME:-$HOME/.local/share}/erp-demo/postgres"
  as_owner=()
  if [ "$(id -u)" = 0 ]; then
    pgdir="$(getent passwd postgres | cut -d: -f6)/erp-demo"
    mkdir -p "$pgdir"
    chown postgres "$pgdir"
    as_owner=(runuser -u postgres --)
  else
    mkdir -p "$pgdir"
  fi
  if [ ! -f "$pgdir/data/PG_VERSION" ]; then
    "${as_owner[@]}" "$pgbin/initdb" -D "$pgdir/data" -A trust -U postgres -E UTF8 \
      --locale=C.UTF-8 >"$pgdir/initdb.log"
  fi
  if ! "${as_owner[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" status >/dev/null 2>&1; then
    "${as_owner[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -w -l "$pgdir/server.log" \
      -o "-k $pgdir -c listen_addresses=''" start >/dev/null
  fi
  psql_() { "$pgbin/psql" -X -q -h "$pgdir" -U postgres "$@"; }
  if [ -z "$(psql_ -d postgres -tAc "select 1 from pg_database where datname = 'erp'")" ]; then
    psql_ -d postgres -c "CREATE DATABASE erp TEMPLATE template0 ENCODING 'UTF8'
      LOCALE_PROVIDER icu ICU_LOCALE 'pt-BR' LOCALE 'C.UTF-8'"
    "$erp_db" init "postgresql:///erp?host=$pgdir&user=postgres"
  fi
  db="postgresql:///erp?host=$pgdir&user=postgres"
  echo "Server database: $db (stop the server with: ${as_owner[*]} $pgbin/pg_ctl -D $pgdir/data stop)"
fi

case "$db" in
  postgresql://* | postgres://*) server=1 ;;
  *) server=0 ;;
esac

if [ "$server" = 0 ] && [ ! -f "$db" ]; then
  if [ ! -x "$erp_db" ]; then
    echo "run.sh: $erp_db was not built; cannot create $db" >&2
    exit 1
  fi
  mkdir -p "$(dirname "$db")"
  "$erp_db" init "$db"
fi

if [ -x "$host" ]; then
  exec "$host" --db "$db" ${args[@]+"${args[@]}"}
fi

# No host program yet: show what the database holds.
sql() { "$erp_db" sql "$db" "$@"; }
echo "Database: $db"
echo
echo "Rules per tax:"
sql "select 'ICMS' imposto, count(*) regras from kovra_fis.parametro_imp_ent_icms
     union all select 'IPI', count(*) from kovra_fis.parametro_imp_ent_ipi
     union all select 'PIS/COFINS', count(*) from kovra_fis.parametro_imp_ent_piscofins"
echo
echo "Invoices and items:"
sql "select (select count(*) from kovra_mat.nota_entrada) notas,
            (select count(*) from kovra_mat.item_entrada) itens from dual"
echo
echo "First ICMS rules:"
sql "select * from (select i.id_parametro_imp_ent_icms id, c.descricao categoria,
            i.uf_origem, i.uf_destino, i.codigo_situacao_tributaria cst, i.aliquota,
            i.data_inicial, i.data_final
       from kovra_fis.parametro_imp_ent_icms i
       join kovra_mat.categoria_nota_entrada c
         on c.sequencial_categoria_entrada = i.sequencial_categoria_entrada
      order by i.id_parametro_imp_ent_icms) where rownum <= 10"
echo
echo "(The host program $host is not built yet.)"
