// The host routines on the server, in PL/pgSQL: the same behaviour as the
// embedded database's (routines.cpp, mensagem_erro.cpp, tributacao.cpp),
// documented in host/README.md. Package routines are functions named
// schema."pkg.fn", as the server driver calls them.
#include "host/db/pg_internal.h"

namespace hostdb::pg {

// Session state is kept in settings of the session (set_config(..., false)),
// as Oracle keeps it in package variables, except the record of failed
// accounting: a setting written inside the refused statement would be undone
// with it, so the invoices are recorded as session-level advisory locks,
// which a rollback does not release (kFailedAccountingLock below).
const char* const kRoutines = R"SQL(
CREATE OR REPLACE FUNCTION kovra.set_nls_parameters() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('kovra.nls_set', '1', false);
END $$;

CREATE OR REPLACE FUNCTION kovra."pkg_kovra.set_empresa"(code numeric) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('kovra.empresa', coalesce(round(code)::text, ''), false);
END $$;

-- A text argument (binds of text reach the server untyped) must read as a number.
CREATE OR REPLACE FUNCTION kovra."pkg_kovra.set_empresa"(code text) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  n numeric;
BEGIN
  IF code IS NULL OR code = '' THEN
    PERFORM set_config('kovra.empresa', '', false);
    RETURN;
  END IF;
  BEGIN
    n := trim(code)::numeric;
  EXCEPTION WHEN others THEN
    RAISE EXCEPTION 'ORA-06502: PL/SQL: numeric or value error: character to number conversion error';
  END;
  PERFORM set_config('kovra.empresa', round(n)::text, false);
END $$;

CREATE OR REPLACE FUNCTION kovra."pkg_kovra.get_empresa"() RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT nullif(current_setting('kovra.empresa', true), '')::numeric $$;

-- 1 when the session's user lacks the right; null for a user without a row.
CREATE OR REPLACE FUNCTION kovra.no_right(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN v IS NULL THEN NULL WHEN v = 1 THEN 1 ELSE 0 END::numeric $$;
CREATE OR REPLACE FUNCTION kovra."pkg_kovra.get_no_insert"() RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT kovra.no_right(no_insert) FROM kovra.usuario_direito WHERE usuario = ora_compat.ora_user() $$;
CREATE OR REPLACE FUNCTION kovra."pkg_kovra.get_no_update"() RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT kovra.no_right(no_update) FROM kovra.usuario_direito WHERE usuario = ora_compat.ora_user() $$;
CREATE OR REPLACE FUNCTION kovra."pkg_kovra.get_no_delete"() RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT kovra.no_right(no_delete) FROM kovra.usuario_direito WHERE usuario = ora_compat.ora_user() $$;

-- SET ROLE <role> IDENTIFIED BY <password>. The password appears in no error.
CREATE OR REPLACE FUNCTION public.ora_set_role(role text, password text) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  r text := upper(coalesce(role, ''));
  p record;
BEGIN
  SELECT salt, senha_sha256 INTO p FROM kovra.papel_banco WHERE papel = r;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'ORA-01919: role ''%'' does not exist', r;
  END IF;
  IF password IS NULL OR password = ''
     OR encode(sha256(convert_to(p.salt || password, 'UTF8')), 'hex') <> p.senha_sha256 THEN
    RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''%''', r;
  END IF;
  PERFORM set_config('kovra.role', r, false);
END $$;

-- The user message for a raw error text (host/README.md, "Error messages").
CREATE OR REPLACE FUNCTION kovra."pkg_erro.mensagem_erro"(t text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  v_code text;
  at int;
  rest text;
  line text;
  msg text;
  kind text;  -- N none, P in parentheses, Q in quotes
  detail text := '';
  a int;
  b int;
BEGIN
  IF t IS NULL THEN RETURN NULL; END IF;
  v_code := substring(t FROM '(?:ORA|PLS)-[0-9]{5}');
  IF v_code IS NULL THEN RETURN t; END IF;
  at := strpos(t, v_code);
  -- The host routines' own errors already speak to the user: the sentence
  -- after the code, without the call-stack lines.
  IF v_code LIKE 'ORA-20%' THEN
    rest := substr(t, at + 9);
    IF left(rest, 2) = ': ' THEN rest := substr(rest, 3); END IF;
    RETURN split_part(rest, chr(10), 1);
  END IF;
  SELECT m.msg, m.kind INTO msg, kind FROM (VALUES
    ('ORA-00001', 'Registro duplicado: já existe um registro com a mesma chave (%s).', 'P'),
    ('ORA-01400', 'Campo obrigatório não informado (%s).', 'P'),
    ('ORA-02290', 'Valor não permitido: a regra de validação do campo não foi atendida (%s).', 'P'),
    ('ORA-02291', 'Registro relacionado não encontrado: o valor informado não existe no cadastro de origem (%s).', 'P'),
    ('ORA-02292', 'O registro não pode ser excluído ou alterado porque existem registros dependentes (%s).', 'P'),
    ('ORA-00942', 'Tabela ou visão inexistente, ou o usuário não tem acesso a ela.', 'N'),
    ('ORA-00904', 'Coluna inválida (%s).', 'Q'),
    ('ORA-02289', 'Sequência inexistente no banco de dados.', 'N'),
    ('ORA-01031', 'O usuário não tem privilégio para executar esta operação.', 'N'),
    ('ORA-01979', 'Senha do papel de banco de dados inválida.', 'N'),
    ('ORA-01919', 'Papel de banco de dados inexistente (%s).', 'Q'),
    ('ORA-00054', 'Registro bloqueado por outro usuário. Tente novamente em instantes.', 'N'),
    ('ORA-01722', 'Número inválido.', 'N'),
    ('ORA-06502', 'Valor inválido para o campo.', 'N'),
    ('ORA-12899', 'Valor maior que o tamanho permitido para o campo.', 'N'),
    ('ORA-01438', 'Valor maior que a precisão permitida para o campo.', 'N'),
    ('PLS-00201', 'Rotina inexistente no banco de dados (%s).', 'Q')) AS m(code, msg, kind)
  WHERE m.code = v_code;
  IF msg IS NULL THEN RETURN t; END IF;
  line := split_part(substr(t, at), chr(10), 1);
  rest := substr(line, 10);  -- after the code
  IF kind = 'P' THEN
    a := strpos(rest, '(');
    IF a > 0 THEN
      b := strpos(substr(rest, a + 1), ')');
      IF b > 0 THEN detail := substr(rest, a + 1, b - 1); END IF;
    END IF;
  ELSIF kind = 'Q' THEN
    FOR q IN 1..2 LOOP
      a := strpos(rest, CASE q WHEN 1 THEN '''' ELSE '"' END);
      IF a > 0 THEN
        b := strpos(substr(rest, a + 1), CASE q WHEN 1 THEN '''' ELSE '"' END);
        IF b > 0 THEN detail := substr(rest, a + 1, b - 1); END IF;
      END IF;
      EXIT WHEN detail <> '';
    END LOOP;
  END IF;
  IF detail <> '' THEN RETURN replace(msg, '%s', detail); END IF;
  IF strpos(msg, ' (%s)') > 0 THEN RETURN replace(msg, ' (%s)', ''); END IF;
  RETURN replace(msg, '%s', '');
END $$;

-- On-line accounting: a change to an invoice (or its items) of a closed
-- period is refused, recording the invoice first.
CREATE OR REPLACE FUNCTION kovra_fis."pkg_ctb_online.verifica_nota_entrada"(nota numeric) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  r record;
  periodo text;
BEGIN
  IF nota IS NULL THEN RETURN; END IF;
  SELECT n.codigo_empresa, n.nota_entrada, n.serie, n.data_entrada INTO r
    FROM kovra_mat.nota_entrada n JOIN kovra_fis.periodo_contabil p
      ON p.codigo_empresa = n.codigo_empresa AND p.ano = extract(year FROM n.data_entrada)
     AND p.mes = extract(month FROM n.data_entrada)
   WHERE n.sequencial_nota_entrada = nota AND p.situacao = 'F';
  IF NOT FOUND THEN RETURN; END IF;
  PERFORM pg_advisory_lock_shared(__LOCK__, nota::int);
  periodo := to_char(r.data_entrada, 'MM/YYYY');
  RAISE EXCEPTION 'ORA-20100: CTB_ONLINE - Período contábil fechado (%, empresa %): documento % não pode ser contabilizado.',
    periodo, r.codigo_empresa, r.nota_entrada || coalesce('/' || r.serie, '');
END $$;

CREATE OR REPLACE FUNCTION kovra_fis."pkg_inconsistencia_contabil.grava_inconsistencia"() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO kovra_fis.inconsistencia_contabilizacao
    (codigo_empresa, data, chave, especie, documento, descricao_erro)
  SELECT n.codigo_empresa, n.data_entrada, n.sequencial_nota_entrada, coalesce(n.especie, 'NFE'),
         n.nota_entrada || coalesce('/' || n.serie, ''),
         'Período contábil ' || to_char(n.data_entrada, 'MM/YYYY') || ' da empresa ' ||
         n.codigo_empresa || ' está fechado. O documento ' ||
         n.nota_entrada || coalesce('/' || n.serie, '') || ' não pode ser contabilizado.'
    FROM pg_locks l JOIN kovra_mat.nota_entrada n ON n.sequencial_nota_entrada = l.objid::bigint
   WHERE l.locktype = 'advisory' AND l.pid = pg_backend_pid() AND l.classid = __LOCK__
     AND l.objsubid = 2 AND l.granted
   ORDER BY l.objid::bigint;
END $$;

CREATE OR REPLACE FUNCTION kovra_fis."pkg_inconsistencia_contabil.zera_inconsistencia"() RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  k bigint;
BEGIN
  FOR k IN SELECT l.objid::bigint FROM pg_locks l
            WHERE l.locktype = 'advisory' AND l.pid = pg_backend_pid() AND l.classid = __LOCK__
              AND l.objsubid = 2 AND l.granted LOOP
    -- Taken once per refusal: release every hold.
    WHILE pg_advisory_unlock_shared(__LOCK__, k::int) LOOP END LOOP;
  END LOOP;
END $$;

CREATE OR REPLACE FUNCTION kovra_mat.ctb_online_trigger() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  PERFORM kovra_fis."pkg_ctb_online.verifica_nota_entrada"(OLD.sequencial_nota_entrada);
  IF TG_OP = 'DELETE' THEN RETURN OLD; END IF;
  RETURN NEW;
END $$;

-- A row inserted without id takes the next value of the tax's sequence.
CREATE OR REPLACE FUNCTION kovra_fis.id_trigger() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF to_jsonb(NEW) ->> TG_ARGV[0] IS NULL THEN
    NEW := jsonb_populate_record(NEW, jsonb_build_object(TG_ARGV[0], nextval(TG_ARGV[1])));
  END IF;
  RETURN NEW;
END $$;

-- Recomputes the invoice's items and totals (host/README.md, "Tax
-- recomputation formulas"); money rounded half away from zero to cents.
CREATE OR REPLACE FUNCTION kovra_mat."pkg_tributacao_entrada.gera_tributacao_item"(nota numeric) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  it record;
  v_base numeric; v_b numeric;
  v_base_ipi numeric; v_valor_ipi numeric;
  v_base_icms numeric; v_cheio numeric; v_valor_icms numeric;
  v_base_st numeric; v_valor_st numeric;
  v_base_difal numeric; v_valor_difal numeric; v_aliq_dest numeric; v_aliq_inter numeric;
  v_fator numeric; v_base_pis numeric; v_valor_pis numeric; v_base_cofins numeric; v_valor_cofins numeric;
  t_prod numeric := 0; t_acess numeric := 0; t_icms numeric := 0; t_st numeric := 0;
  t_ipi numeric := 0; t_pis numeric := 0; t_cofins numeric := 0;
BEGIN
  IF nota IS NULL THEN
    RAISE EXCEPTION 'ORA-20002: Nota fiscal de entrada não informada.';
  END IF;
  PERFORM 1 FROM kovra_mat.nota_entrada WHERE sequencial_nota_entrada = round(nota);
  IF NOT FOUND THEN
    RAISE EXCEPTION 'ORA-20002: Nota fiscal de entrada % não encontrada.', round(nota);
  END IF;
  FOR it IN
    SELECT i.sequencial_item_entrada AS id,
           coalesce(i.valor_total, coalesce(i.quantidade, 0) * coalesce(i.valor_unitario_item, 0)) AS total,
           coalesce(i.valor_frete, 0) AS frete, coalesce(i.despesas_acessorias, 0) AS despesas,
           coalesce(i.icms, 0) AS icms, coalesce(i.reducao_icms, 0) AS reducao,
           coalesce(i.icms_diferido, 0) AS diferido,
           coalesce(i.destaca_ipi_base_calculo_icms, 0) = 1 AS ipi_na_base,
           coalesce(i.ipi, 0) AS ipi, coalesce(i.aliquota_icms_st, 0) AS aliq_st,
           coalesce(i.aliquota_reducao_icms_st, 0) AS red_st, coalesce(p.perc_st_mva, 0) AS mva,
           coalesce(i.diferencial_aliquota, 0) AS dif, coalesce(i.aliquota_estado_origem, 0) AS origem,
           coalesce(i.aliquota_icms_interno, 0) AS interno,
           coalesce(i.forma_calculo_difal, 'U') = 'D' AS base_dupla,
           coalesce(i.aliquota_percentual_pis, 0) AS pis, coalesce(i.aliquota_percentual_cofins, 0) AS cofins,
           coalesce(i.credito_presumido_pis_cofins, 0) AS presumido
      FROM kovra_mat.item_entrada i
      LEFT JOIN kovra_fis.parametro_imp_ent_icms p ON p.id_parametro_imp_ent_icms = i.id_parametro_imp_ent_icms
     WHERE i.sequencial_nota_entrada = round(nota)
     ORDER BY i.sequencial_item_entrada
  LOOP
    v_base := it.total + it.frete + it.despesas;
    -- IPI first: ICMS, ST and DIFAL may include it in their bases.
    v_base_ipi := CASE WHEN it.ipi > 0 THEN v_base ELSE 0 END;
    v_valor_ipi := round(v_base_ipi * it.ipi / 100, 2);
    v_base_icms := 0; v_cheio := 0; v_valor_icms := 0;
    IF it.icms > 0 THEN
      v_base_icms := round((v_base + CASE WHEN it.ipi_na_base THEN v_valor_ipi ELSE 0 END) * (1 - it.reducao / 100), 2);
      v_cheio := round(v_base_icms * it.icms / 100, 2);
      v_valor_icms := round(v_cheio * (1 - it.diferido / 100), 2);
    END IF;
    v_base_st := 0; v_valor_st := 0;
    IF it.aliq_st > 0 THEN
      v_base_st := round((v_base + v_valor_ipi) * (1 + it.mva / 100) * (1 - it.red_st / 100), 2);
      v_valor_st := greatest(0, round(round(v_base_st * it.aliq_st / 100, 2) - v_cheio, 2));
    END IF;
    v_base_difal := 0; v_valor_difal := 0; v_aliq_dest := 0; v_aliq_inter := 0;
    IF it.dif > 0 THEN
      v_b := v_base + v_valor_ipi;
      v_aliq_dest := it.interno;
      v_aliq_inter := it.origem;
      IF it.base_dupla AND it.interno > 0 AND it.interno < 100 THEN
        -- Base dupla: the destination's ICMS is put "inside" its own base.
        v_base_difal := round((v_b - v_b * it.origem / 100) / (1 - it.interno / 100), 2);
        v_valor_difal := greatest(0, round(v_base_difal * it.interno / 100 - v_b * it.origem / 100, 2));
      ELSE
        v_base_difal := round(v_b, 2);
        v_valor_difal := round(v_base_difal * it.dif / 100, 2);
      END IF;
    END IF;
    v_fator := CASE WHEN it.presumido > 0 THEN it.presumido / 100 ELSE 1 END;
    v_base_pis := CASE WHEN it.pis > 0 THEN v_base ELSE 0 END;
    v_base_cofins := CASE WHEN it.cofins > 0 THEN v_base ELSE 0 END;
    v_valor_pis := round(v_base_pis * it.pis / 100 * v_fator, 2);
    v_valor_cofins := round(v_base_cofins * it.cofins / 100 * v_fator, 2);
    UPDATE kovra_mat.item_entrada SET valor_mercadoria = it.total,
           base_calculo_ipi = v_base_ipi, valor_ipi = v_valor_ipi, valor_ipi_nfe = v_valor_ipi,
           base_calculo_icms = v_base_icms, valor_icms_nfe = v_valor_icms,
           base_calculo_icms_st = v_base_st, valor_icms_st = v_valor_st,
           base_diferencial_aliquota = v_base_difal, difal_base_icms_destino = v_base_difal,
           difal_valor_icms_destino = v_valor_difal, difal_aliquota_icms_destino = v_aliq_dest,
           difal_aliquota_interestadual = v_aliq_inter, difal_valor_icms_inicio = 0,
           difal_percentual_partilha = CASE WHEN v_valor_difal > 0 THEN 100 ELSE 0 END,
           base_calculo_pis = v_base_pis, valor_pis_nfe = v_valor_pis, aliquota_pis = aliquota_percentual_pis,
           base_calculo_cofins = v_base_cofins, valor_cofins_nfe = v_valor_cofins,
           aliquota_cofins = aliquota_percentual_cofins,
           aliquota_icms_nfe = icms, aliquota_ipi_nfe = ipi,
           situacao_tributaria_icms = codigo_situacao_tributaria
     WHERE sequencial_item_entrada = it.id;
    t_prod := t_prod + it.total;
    t_acess := t_acess + it.frete + it.despesas;
    t_icms := t_icms + v_valor_icms;
    t_st := t_st + v_valor_st;
    t_ipi := t_ipi + v_valor_ipi;
    t_pis := t_pis + v_valor_pis;
    t_cofins := t_cofins + v_valor_cofins;
  END LOOP;
  UPDATE kovra_mat.nota_entrada SET valor_produtos = round(t_prod, 2), valor_icms = round(t_icms, 2),
         valor_icms_st = round(t_st, 2), valor_ipi = round(t_ipi, 2), valor_pis = round(t_pis, 2),
         valor_cofins = round(t_cofins, 2),
         valor_total_nota = round(round(t_prod, 2) + round(t_acess, 2) + round(t_ipi, 2) + round(t_st, 2)
                                  - coalesce(desconto_nota, 0), 2)
   WHERE sequencial_nota_entrada = round(nota);
END $$;

-- Weighted average unit cost of the company's entries of the material up to
-- the date; a date-only text means the whole day.
CREATE OR REPLACE FUNCTION kovra_mat.custo_medio(material numeric, ate timestamp, empresa numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN sum(coalesce(i.quantidade_conversao, coalesce(i.quantidade, 0))) > 0
         THEN round(sum(coalesce(i.valor_total, 0) + coalesce(i.valor_frete, 0) + coalesce(i.despesas_acessorias, 0)
                        + coalesce(i.valor_icms_st, 0)
                        + CASE WHEN coalesce(i.credita_ipi, 0) = 1 THEN 0 ELSE coalesce(i.valor_ipi, 0) END
                        - CASE WHEN coalesce(i.credita_icms, 0) = 1 THEN coalesce(i.valor_icms_nfe, 0) ELSE 0 END)
                    / sum(coalesce(i.quantidade_conversao, coalesce(i.quantidade, 0))), 6) END
    FROM kovra_mat.item_entrada i
    JOIN kovra_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada
   WHERE i.codigo_material = material AND n.codigo_empresa = empresa AND n.data_entrada <= ate $$;
CREATE OR REPLACE FUNCTION kovra_mat.custo_medio(material numeric, ate text, empresa numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT kovra_mat.custo_medio(material,
    CASE WHEN length(ate) = 10 THEN (ate || ' 23:59:59')::timestamp ELSE ate::timestamp END, empresa) $$;

-- The rule choice of the posting (host/README.md, "Rule choice"; the file's
-- rule_choice.cpp): the winning rules of the tax for the item, ids
-- ascending, null when none.
CREATE OR REPLACE FUNCTION kovra_mat."pkg_tributacao_entrada.escolha_regras"(imposto text, item numeric)
RETURNS bigint[] LANGUAGE plpgsql STABLE AS $$
DECLARE
  t text := upper(coalesce(imposto, ''));
  k record;
  ativacao timestamp;
  ids bigint[];
BEGIN
  IF t = 'PIS/COFINS' THEN t := 'PISCOFINS'; END IF;
  IF t NOT IN ('ICMS', 'IPI', 'PISCOFINS') THEN
    RAISE EXCEPTION 'ORA-20005: Imposto inválido: %.', coalesce(imposto, '');
  END IF;
  IF item IS NULL THEN
    RAISE EXCEPTION 'ORA-20004: Item de nota fiscal de entrada não informado.';
  END IF;
  SELECT n.sequencial_categoria_entrada AS categoria, coalesce(fo.uf, '') AS uf_origem,
         coalesce(e.uf, '') AS uf_destino, coalesce(e.natureza_estabelecimento, 0) AS natureza,
         coalesce(e.enquadramento_estabelecimento, 0) AS enquadramento,
         coalesce(m.id_classificacao_fiscal, 0) AS ncm, coalesce(fo.id_entidade, 0) AS entidade,
         n.data_entrada::date AS dia
    INTO k
    FROM kovra_mat.item_entrada i
    JOIN kovra_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada
    LEFT JOIN kovra_fis.empresa e ON e.codigo_empresa = n.codigo_empresa
    LEFT JOIN kovra_mat.fornecedor fo ON fo.codigo_fornecedor = n.codigo_fornecedor
    LEFT JOIN kovra_mat.material m ON m.codigo_material = i.codigo_material
   WHERE i.sequencial_item_entrada = round(item);
  IF NOT FOUND THEN
    RAISE EXCEPTION 'ORA-20004: Item de nota fiscal de entrada % não encontrado.', round(item);
  END IF;
  SELECT inicio_imposto_entrada_auto INTO ativacao FROM kovra.config_kovra ORDER BY id_config LIMIT 1;
  -- An optional key restricts when it holds a value other than 0; the rules
  -- with the most restricting keys win.
  IF t = 'ICMS' THEN
    SELECT array_agg(w.id ORDER BY w.id) INTO ids FROM (
      SELECT p.id_parametro_imp_ent_icms::bigint AS id,
             rank() OVER (ORDER BY (coalesce(p.natureza_estabelecimento, 0) <> 0)::int
                                 + (coalesce(p.enquadramento_estabelecimento, 0) <> 0)::int
                                 + (coalesce(p.id_classificacao_fiscal, 0) <> 0)::int DESC) AS r
        FROM kovra_fis.parametro_imp_ent_icms p
       WHERE p.sequencial_categoria_entrada = k.categoria
         AND p.uf_origem = k.uf_origem AND p.uf_destino = k.uf_destino
         AND coalesce(p.natureza_estabelecimento, 0) IN (0, k.natureza)
         AND coalesce(p.enquadramento_estabelecimento, 0) IN (0, k.enquadramento)
         AND coalesce(p.id_classificacao_fiscal, 0) IN (0, k.ncm)
         AND coalesce(p.data_inicial, ativacao)::date <= k.dia
         AND (p.data_final IS NULL OR p.data_final::date >= k.dia)) w
     WHERE w.r = 1;
  ELSIF t = 'IPI' THEN
    SELECT array_agg(w.id ORDER BY w.id) INTO ids FROM (
      SELECT p.id_parametro_imp_ent_ipi::bigint AS id,
             rank() OVER (ORDER BY (coalesce(p.id_classificacao_fiscal, 0) <> 0)::int
                                 + (coalesce(p.id_entidade, 0) <> 0)::int DESC) AS r
        FROM kovra_fis.parametro_imp_ent_ipi p
       WHERE p.sequencial_categoria_entrada = k.categoria
         AND coalesce(p.id_classificacao_fiscal, 0) IN (0, k.ncm)
         AND coalesce(p.id_entidade, 0) IN (0, k.entidade)
         AND coalesce(p.data_inicial, ativacao)::date <= k.dia
         AND (p.data_final IS NULL OR p.data_final::date >= k.dia)) w
     WHERE w.r = 1;
  ELSE
    SELECT array_agg(w.id ORDER BY w.id) INTO ids FROM (
      SELECT p.id_parametro_imp_ent_piscofins::bigint AS id,
             rank() OVER (ORDER BY (coalesce(p.enquadramento_estabelecimento, 0) <> 0)::int
                                 + (coalesce(p.id_classificacao_fiscal, 0) <> 0)::int
                                 + (coalesce(p.id_entidade, 0) <> 0)::int DESC) AS r
        FROM kovra_fis.parametro_imp_ent_piscofins p
       WHERE p.sequencial_categoria_entrada = k.categoria
         AND coalesce(p.enquadramento_estabelecimento, 0) IN (0, k.enquadramento)
         AND coalesce(p.id_classificacao_fiscal, 0) IN (0, k.ncm)
         AND coalesce(p.id_entidade, 0) IN (0, k.entidade)
         AND coalesce(p.data_inicial, ativacao)::date <= k.dia
         AND (p.data_final IS NULL OR p.data_final::date >= k.dia)) w
     WHERE w.r = 1;
  END IF;
  RETURN ids;
END $$;

-- The winning rule's id; null when none applies, ORA-20003 when several do.
CREATE OR REPLACE FUNCTION kovra_mat."pkg_tributacao_entrada.regra_item"(imposto text, item numeric)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE
  ids bigint[] := kovra_mat."pkg_tributacao_entrada.escolha_regras"(imposto, item);
BEGIN
  IF cardinality(ids) > 1 THEN
    RAISE EXCEPTION 'ORA-20003: Mais de uma regra de % se aplica ao item %: %.',
      CASE upper(imposto) WHEN 'ICMS' THEN 'ICMS' WHEN 'IPI' THEN 'IPI' ELSE 'PIS/COFINS' END,
      round(item), array_to_string(ids, ', ');
  END IF;
  RETURN ids[1];
END $$;

-- The winners' ids joined by commas, null when none.
CREATE OR REPLACE FUNCTION kovra_mat."pkg_tributacao_entrada.regras_item"(imposto text, item numeric)
RETURNS text LANGUAGE sql STABLE AS $$
  SELECT array_to_string(kovra_mat."pkg_tributacao_entrada.escolha_regras"(imposto, item), ',') $$;
)SQL";

}  // namespace hostdb::pg
