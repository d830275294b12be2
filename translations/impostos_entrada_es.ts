<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="pt_BR">
<context>
    <name>impostos_entrada</name>
    <message>
        <source>Aviso</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>Confirmação</source>
        <translation>Confirmación</translation>
    </message>
    <message>
        <source>Informação</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>&amp;Sim</source>
        <translation>&amp;Sí</translation>
    </message>
    <message>
        <source>&amp;Não</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Chave</source>
        <translation>Clave</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Especie</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Inconsistências Contábeis</source>
        <translation>Inconsistencias Contables</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprime</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
    <message>
        <source>&amp;Visualizar</source>
        <translation>&amp;Visualizar</translation>
    </message>
    <message>
        <source>Visualizar o relatório</source>
        <translation>Visualizar el informe</translation>
    </message>
    <message>
        <source>Relação Inconsistências Contabilização</source>
        <translation>Relación de Inconsistencias de Contabilización</translation>
    </message>
    <message>
        <source>Empresa:</source>
        <translation>Empresa:</translation>
    </message>
    <message>
        <source>Período:</source>
        <translation>Período:</translation>
    </message>
    <message>
        <source>Emissão:</source>
        <translation>Emisión:</translation>
    </message>
    <message>
        <source>Pag.:</source>
        <translation>Pág.:</translation>
    </message>
    <message>
        <source>Nenhuma impressora disponível. O relatório foi gravado no arquivo:
%1</source>
        <translation>Ninguna impresora disponible. El informe fue grabado en el archivo:
%1</translation>
    </message>
    <message>
        <source>Total:</source>
        <translation>Total:</translation>
    </message>
    <message>
        <source>Mensagem</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>Copiar informações técnicas</source>
        <translation>Copiar información técnica</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>****** Mensagem Exibida ******</source>
        <translation>****** Mensaje Mostrado ******</translation>
    </message>
    <message>
        <source>****** Mensagem Técnica ******</source>
        <translation>****** Mensaje Técnico ******</translation>
    </message>
    <message>
        <source>&amp;Novo</source>
        <translation>&amp;Nuevo</translation>
    </message>
    <message>
        <source>Gravar e inserir um registro</source>
        <translation>Grabar e insertar un registro</translation>
    </message>
    <message>
        <source>&amp;Grava</source>
        <translation>&amp;Graba</translation>
    </message>
    <message>
        <source>Gravar e fechar a tela</source>
        <translation>Grabar y cerrar la pantalla</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Cerrar la ventana</translation>
    </message>
    <message>
        <source>&amp;Adiciona</source>
        <translation>&amp;Añade</translation>
    </message>
    <message>
        <source>&amp;Modifica</source>
        <translation>&amp;Modifica</translation>
    </message>
    <message>
        <source>&amp;Exclui</source>
        <translation>&amp;Borra</translation>
    </message>
    <message>
        <source>Deseja excluir registro?</source>
        <translation>¿Desea borrar el registro?</translation>
    </message>
    <message>
        <source>Dados alterados. Deseja gravar o registro?</source>
        <translation>Datos modificados. ¿Desea grabar el registro?</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Cerrar la pantalla</translation>
    </message>
    <message>
        <source>&lt;Inserir um Título&gt;</source>
        <translation>&lt;Insertar un Título&gt;</translation>
    </message>
    <message>
        <source>Modo de Pesquisa:</source>
        <translation>Modo de Búsqueda:</translation>
    </message>
    <message>
        <source>Conteúdo</source>
        <translation>Contenido</translation>
    </message>
    <message>
        <source>Iniciado por</source>
        <translation>Iniciado por</translation>
    </message>
    <message>
        <source>Finalizado por</source>
        <translation>Terminado por</translation>
    </message>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>Ativos</source>
        <translation>Activos</translation>
    </message>
    <message>
        <source>Inativos</source>
        <translation>Inactivos</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Seleccionar Todos</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Desmarcar Todos</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invertir Selección</translation>
    </message>
    <message>
        <source>Informe uma das situações, &quot;Ativo&quot; ou &quot;Inativo&quot; !</source>
        <translation>Informe una de las situaciones, &quot;Activo&quot; o &quot;Inactivo&quot; !</translation>
    </message>
    <message>
        <source>Pesquisa %1</source>
        <translation>Búsqueda %1</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancela</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Localiza un registro</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Tabla</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancela</translation>
    </message>
    <message>
        <source>Iniciado</source>
        <translation>Iniciado</translation>
    </message>
    <message>
        <source>Finalizado</source>
        <translation>Terminado</translation>
    </message>
    <message>
        <source>Contendo</source>
        <translation>Conteniendo</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Mayúsculas</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>Mi&amp;núsculas</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Idéntico</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Localizar</translation>
    </message>
    <message>
        <source>Erro no filtro!</source>
        <translation>¡Error en el filtro!</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;Aceptar</translation>
    </message>
    <message>
        <source>&amp;Cancelar</source>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>Data/hora do servidor é muito diferente do computador local.</source>
        <translation>La fecha/hora del servidor es muy diferente de la del ordenador local.</translation>
    </message>
    <message>
        <source>Contém o texto (sem diferença de maiúsculas e acentos)</source>
        <translation>Contiene el texto (sin diferenciar mayúsculas y acentos)</translation>
    </message>
    <message>
        <source>Igual ao código; termine com * para o início do código</source>
        <translation>Igual al código; termine con * para el inicio del código</translation>
    </message>
    <message>
        <source>Valor, ou &gt;= 10, &lt; 5,5, &lt;&gt; 0, ou a faixa 10..20</source>
        <translation>Valor, o &gt;= 10, &lt; 5,5, &lt;&gt; 0, o el rango 10..20</translation>
    </message>
    <message>
        <source>Data, ou &gt;= 01/01/2025, ou a faixa 01/01/2025..31/12/2025</source>
        <translation>Fecha, o &gt;= 01/01/2025, o el rango 01/01/2025..31/12/2025</translation>
    </message>
    <message>
        <source>Limpar filtro</source>
        <translation>Limpiar filtro</translation>
    </message>
    <message>
        <source>Primeiro registro</source>
        <translation>Primer registro</translation>
    </message>
    <message>
        <source>Registro anterior</source>
        <translation>Registro anterior</translation>
    </message>
    <message>
        <source>Próximo registro</source>
        <translation>Próximo registro</translation>
    </message>
    <message>
        <source>Último registro</source>
        <translation>Último registro</translation>
    </message>
    <message>
        <source>Registro %1 de %2</source>
        <translation>Registro %1 de %2</translation>
    </message>
    <message>
        <source>contém</source>
        <translation>contiene</translation>
    </message>
    <message>
        <source>e</source>
        <translation>y</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é uma data válida</source>
        <translation>&apos;%1&apos; no es una fecha válida</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é um número válido</source>
        <translation>&apos;%1&apos; no es un número válido</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é um valor válido para o campo &quot;%2&quot;</source>
        <translation>&apos;%1&apos; no es un valor válido para el campo &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Data inválida: %1</source>
        <translation>Fecha inválida: %1</translation>
    </message>
    <message>
        <source>Hoje</source>
        <translation>Hoy</translation>
    </message>
    <message>
        <source>Limpar</source>
        <translation>Limpiar</translation>
    </message>
    <message>
        <source>dd/mm/aaaa</source>
        <translation>dd/mm/aaaa</translation>
    </message>
    <message>
        <source>&lt;Nenhum registro&gt;</source>
        <translation>&lt;Ningún registro&gt;</translation>
    </message>
    <message>
        <source>Existem alterações não gravadas. Deseja realmente descartá-las?</source>
        <translation>Existen cambios no grabados. ¿Desea realmente descartarlos?</translation>
    </message>
    <message>
        <source>Parâmetros dos Impostos de Entrada</source>
        <translation>Parámetros de los Impuestos de Entrada</translation>
    </message>
    <message>
        <source>&amp;Localiza</source>
        <translation>&amp;Localiza</translation>
    </message>
    <message>
        <source>&amp;Copiar</source>
        <translation>&amp;Copiar</translation>
    </message>
    <message>
        <source>Fazer uma cópia das Regas selecionadas</source>
        <translation>Hacer una copia de las Reglas seleccionadas</translation>
    </message>
    <message>
        <source>&amp;Qual regra se aplica?</source>
        <translation>¿&amp;Qué regla se aplica?</translation>
    </message>
    <message>
        <source>Mostrar qual regra se aplica a um item e por quê</source>
        <translation>Mostrar qué regla se aplica a un ítem y por qué</translation>
    </message>
    <message>
        <source>Co&amp;bertura</source>
        <translation>Co&amp;bertura</translation>
    </message>
    <message>
        <source>Chaves sem regra, ambíguas e itens fora da regra atual</source>
        <translation>Claves sin regla, ambiguas e ítems fuera de la regla actual</translation>
    </message>
    <message>
        <source>Data Ativação</source>
        <translation>Fecha Activación</translation>
    </message>
    <message>
        <source>Parâmetros Gerais</source>
        <translation>Parámetros Generales</translation>
    </message>
    <message>
        <source>Data Entrada</source>
        <translation>Fecha Entrada</translation>
    </message>
    <message>
        <source>Série</source>
        <translation>Serie</translation>
    </message>
    <message>
        <source>Categoria</source>
        <translation>Categoría</translation>
    </message>
    <message>
        <source>Fornecedor</source>
        <translation>Proveedor</translation>
    </message>
    <message>
        <source>Razão Social</source>
        <translation>Razón Social</translation>
    </message>
    <message>
        <source>Produto</source>
        <translation>Producto</translation>
    </message>
    <message>
        <source>Quantidade</source>
        <translation>Cantidad</translation>
    </message>
    <message>
        <source>Und</source>
        <translation>Unid</translation>
    </message>
    <message>
        <source>Unitário</source>
        <translation>Unitario</translation>
    </message>
    <message>
        <source>Valor Total</source>
        <translation>Valor Total</translation>
    </message>
    <message>
        <source>% Desconto</source>
        <translation>% Descuento</translation>
    </message>
    <message>
        <source>Desconto</source>
        <translation>Descuento</translation>
    </message>
    <message>
        <source>% Acréscimo</source>
        <translation>% Recargo</translation>
    </message>
    <message>
        <source>Acréscimo</source>
        <translation>Recargo</translation>
    </message>
    <message>
        <source>Custo Médio</source>
        <translation>Costo Medio</translation>
    </message>
    <message>
        <source>Conta Contábil</source>
        <translation>Cuenta Contable</translation>
    </message>
    <message>
        <source>Cód. Fabricante</source>
        <translation>Cód. Fabricante</translation>
    </message>
    <message>
        <source>Almox.</source>
        <translation>Almac.</translation>
    </message>
    <message>
        <source>Nota Remessa</source>
        <translation>Nota de Remesa</translation>
    </message>
    <message>
        <source>Base Cálculo</source>
        <translation>Base Cálculo</translation>
    </message>
    <message>
        <source>Alíquota</source>
        <translation>Alícuota</translation>
    </message>
    <message>
        <source>Redução</source>
        <translation>Reducción</translation>
    </message>
    <message>
        <source>Valor Imposto</source>
        <translation>Valor Impuesto</translation>
    </message>
    <message>
        <source>Isentas</source>
        <translation>Exentas</translation>
    </message>
    <message>
        <source>Outras</source>
        <translation>Otras</translation>
    </message>
    <message>
        <source>Alíquota Interna</source>
        <translation>Alícuota Interna</translation>
    </message>
    <message>
        <source>Alíquota ICMS</source>
        <translation>Alícuota ICMS</translation>
    </message>
    <message>
        <source>Valor Remetente</source>
        <translation>Valor Remitente</translation>
    </message>
    <message>
        <source>Valor Destinatário</source>
        <translation>Valor Destinatario</translation>
    </message>
    <message>
        <source>Fundo Combate Pobreza</source>
        <translation>Fondo Combate Pobreza</translation>
    </message>
    <message>
        <source>Base Crédito</source>
        <translation>Base Crédito</translation>
    </message>
    <message>
        <source>Valor Crédito</source>
        <translation>Valor Crédito</translation>
    </message>
    <message>
        <source>Impacto das alterações da regra</source>
        <translation>Impacto de los cambios de la regla</translation>
    </message>
    <message>
        <source>Processar</source>
        <translation>Procesar</translation>
    </message>
    <message>
        <source>Processar ação escolhioda</source>
        <translation>Procesar la acción elegida</translation>
    </message>
    <message>
        <source>Registro</source>
        <translation>Registro</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Alterado</source>
        <translation>Modificado</translation>
    </message>
    <message>
        <source>Qual ação deseja realizar?</source>
        <translation>¿Qué acción desea realizar?</translation>
    </message>
    <message>
        <source> Descartar alterações</source>
        <translation> Descartar cambios</translation>
    </message>
    <message>
        <source> Criar cópia da regra com início de vigência futuro a partir do dia</source>
        <translation> Crear copia de la regla vigente desde un día futuro</translation>
    </message>
    <message>
        <source>Ao escolher essa opção:
  • Uma nova regra será adicionada com data de início de vigência a partir da DATA SELECIONADA.
  • A regra anterior será mantida com &quot;data final de vigência&quot; com base no dia anterior a data selecionda.</source>
        <translation>Al elegir esta opción:
  • Se añadirá una nueva regla con fecha de inicio de vigencia a partir de la FECHA SELECCIONADA.
  • La regla anterior se mantendrá con &quot;fecha final de vigencia&quot; en el día anterior a la fecha seleccionada.</translation>
    </message>
    <message>
        <source> Aplicar a alteração da regra a partir do documento selecionado:</source>
        <translation> Aplicar el cambio desde el documento seleccionado:</translation>
    </message>
    <message>
        <source>Ao escolher essa opção:
  • Uma nova regra será adicionada com data de início de vigência a partir da data de entrada do documento selecionado abaixo.
  • A nova regra será aplicada a todos documentos selecionados.
  • A regra anterior será mantida com &quot;data final de vigência&quot; no dia anterior do início da nova regra.</source>
        <translation>Al elegir esta opción:
  • Se añadirá una nueva regla con fecha de inicio de vigencia a partir de la fecha de entrada del documento seleccionado abajo.
  • La nueva regla se aplicará a todos los documentos seleccionados.
  • La regla anterior se mantendrá con &quot;fecha final de vigencia&quot; en el día anterior al inicio de la nueva regla.</translation>
    </message>
    <message>
        <source>Documento de Entrada</source>
        <translation>Documento de Entrada</translation>
    </message>
    <message>
        <source>Ítem</source>
        <translation>Ítem</translation>
    </message>
    <message>
        <source>Novo Registro</source>
        <translation>Nuevo Registro</translation>
    </message>
    <message>
        <source>Deseja descartar as alterações?</source>
        <translation>¿Desea descartar los cambios?</translation>
    </message>
    <message>
        <source>É necessário informar uma data para início da vigência da nova regra.</source>
        <translation>Es necesario informar una fecha de inicio de vigencia de la nueva regla.</translation>
    </message>
    <message>
        <source>Existem documentos relacionados a data escolhida. Utilize a opção &quot;Aplicar a alteração a partir do documento selecionado&quot;.</source>
        <translation>Existen documentos relacionados con la fecha elegida. Utilice la opción &quot;Aplicar el cambio a partir del documento seleccionado&quot;.</translation>
    </message>
    <message>
        <source>Deseja criar cópia da regra com novo início de vigência?</source>
        <translation>¿Desea crear una copia de la regla con nuevo inicio de vigencia?</translation>
    </message>
    <message>
        <source>Nenhum documento foi selecionado para processar&quot;.</source>
        <translation>Ningún documento fue seleccionado para procesar.</translation>
    </message>
    <message>
        <source>O período contábil %1 está fechado.
Desmarque os documentos desse período para reprocessar os demais.</source>
        <translation>El período contable %1 está cerrado.
Desmarque los documentos de ese período para reprocesar los demás.</translation>
    </message>
    <message>
        <source>Os períodos contábeis %1 estão fechados.
Desmarque os documentos desses períodos para reprocessar os demais.</source>
        <translation>Los períodos contables %1 están cerrados.
Desmarque los documentos de esos períodos para reprocesar los demás.</translation>
    </message>
    <message>
        <source>Deseja criar cópia da regra com início de vigência em %1 e reprocessar os %2 documentos selecionados aplicando a nova regra?</source>
        <translation>¿Desea crear una copia de la regla con inicio de vigencia el %1 y reprocesar los %2 documentos seleccionados aplicando la nueva regla?</translation>
    </message>
    <message>
        <source>Parâmetros dos Impostos de Entrada - Cobertura das regras</source>
        <translation>Parámetros de los Impuestos de Entrada - Cobertura de las reglas</translation>
    </message>
    <message>
        <source>Calcular</source>
        <translation>Calcular</translation>
    </message>
    <message>
        <source>Entradas de</source>
        <translation>Entradas de</translation>
    </message>
    <message>
        <source>a</source>
        <translation>a</translation>
    </message>
    <message>
        <source>Imposto</source>
        <translation>Impuesto</translation>
    </message>
    <message>
        <source>Chaves sem regra</source>
        <translation>Claves sin regla</translation>
    </message>
    <message>
        <source>Chaves ambíguas</source>
        <translation>Claves ambiguas</translation>
    </message>
    <message>
        <source>Regra fora da vigência</source>
        <translation>Regla fuera de vigencia</translation>
    </message>
    <message>
        <source>Regra diferente da atual</source>
        <translation>Regla diferente de la actual</translation>
    </message>
    <message>
        <source>Situação</source>
        <translation>Situación</translation>
    </message>
    <message>
        <source>UF Origem</source>
        <translation>UF Origen</translation>
    </message>
    <message>
        <source>UF Destino</source>
        <translation>UF Destino</translation>
    </message>
    <message>
        <source>Natureza</source>
        <translation>Naturaleza</translation>
    </message>
    <message>
        <source>Enquadramento</source>
        <translation>Encuadramiento</translation>
    </message>
    <message>
        <source>Itens</source>
        <translation>Ítems</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>Ítem</translation>
    </message>
    <message>
        <source>Nota</source>
        <translation>Nota</translation>
    </message>
    <message>
        <source>Entrada</source>
        <translation>Entrada</translation>
    </message>
    <message>
        <source>Regra Gravada</source>
        <translation>Regla Grabada</translation>
    </message>
    <message>
        <source>Regras Atuais</source>
        <translation>Reglas Actuales</translation>
    </message>
    <message>
        <source>Exportar CSV</source>
        <translation>Exportar CSV</translation>
    </message>
    <message>
        <source>Arquivo</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Empresa não definida na sessão.</source>
        <translation>Empresa no definida en la sesión.</translation>
    </message>
    <message>
        <source>Informe o período.</source>
        <translation>Informe el período.</translation>
    </message>
    <message>
        <source>Cálculo cancelado.</source>
        <translation>Cálculo cancelado.</translation>
    </message>
    <message>
        <source>%1 itens de notas fiscais de entrada analisados.</source>
        <translation>%1 ítems de notas fiscales de entrada analizados.</translation>
    </message>
    <message>
        <source>Informe o arquivo.</source>
        <translation>Informe el archivo.</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo %1.</source>
        <translation>No fue posible grabar el archivo %1.</translation>
    </message>
    <message>
        <source>Relatório exportado para %1.</source>
        <translation>Informe exportado a %1.</translation>
    </message>
    <message>
        <source>Parâmetros dos Impostos de Entrada - Registros em conflito</source>
        <translation>Parámetros de los Impuestos de Entrada - Registros en conflicto</translation>
    </message>
    <message>
        <source>Destino escolhido para cópia:</source>
        <translation>Destino elegido para la copia:</translation>
    </message>
    <message>
        <source>Registros em conflito</source>
        <translation>Registros en conflicto</translation>
    </message>
    <message>
        <source>Anterior</source>
        <translation>Anterior</translation>
    </message>
    <message>
        <source>Próximo</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>Campos</source>
        <translation>Campos</translation>
    </message>
    <message>
        <source>Registro Origem</source>
        <translation>Registro Origen</translation>
    </message>
    <message>
        <source>Registro Novo</source>
        <translation>Registro Nuevo</translation>
    </message>
    <message>
        <source>Registro que houve conflito</source>
        <translation>Registro en conflicto</translation>
    </message>
    <message>
        <source>Registro Existente</source>
        <translation>Registro Existente</translation>
    </message>
    <message>
        <source>Código</source>
        <translation>Código</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Cód. Classificação</source>
        <translation>Cód. Clasificación</translation>
    </message>
    <message>
        <source>Copiar Regras de Impostos de Entrada - ICMS</source>
        <translation>Copiar Reglas de Impuestos de Entrada - ICMS</translation>
    </message>
    <message>
        <source>Copiar Regras de Impostos de Entrada - IPI</source>
        <translation>Copiar Reglas de Impuestos de Entrada - IPI</translation>
    </message>
    <message>
        <source>Copiar Regras de Impostos de Entrada - PIS/COFINS</source>
        <translation>Copiar Reglas de Impuestos de Entrada - PIS/COFINS</translation>
    </message>
    <message>
        <source>Fazer a cópia das Regras selecionadas</source>
        <translation>Hacer la copia de las Reglas seleccionadas</translation>
    </message>
    <message>
        <source> Copiar os registros selecionados para o seguinte DESTINO </source>
        <translation> Copiar los registros seleccionados al siguiente DESTINO </translation>
    </message>
    <message>
        <source>é necessário selecionar um DESTINO para realização a cópia.</source>
        <translation>es necesario seleccionar un DESTINO para realizar la copia.</translation>
    </message>
    <message>
        <source>É necessário selecionar %1 &quot;%2&quot; como destino.</source>
        <translation>Es necesario seleccionar &quot;%2&quot; como destino.</translation>
    </message>
    <message>
        <source>Parâmetros dos Impostos de Entrada - Qual regra se aplica?</source>
        <translation>Parámetros de los Impuestos de Entrada - ¿Qué regla se aplica?</translation>
    </message>
    <message>
        <source>Ir para a regra</source>
        <translation>Ir a la regla</translation>
    </message>
    <message>
        <source>Mostrar a regra selecionada na grade do editor</source>
        <translation>Mostrar la regla seleccionada en la rejilla del editor</translation>
    </message>
    <message>
        <source>Nota Fiscal...</source>
        <translation>Nota Fiscal...</translation>
    </message>
    <message>
        <source>Item...</source>
        <translation>Ítem...</translation>
    </message>
    <message>
        <source>Escolha uma nota fiscal e um item, ou informe a chave.</source>
        <translation>Elija una nota fiscal y un ítem, o informe la clave.</translation>
    </message>
    <message>
        <source>Explicar</source>
        <translation>Explicar</translation>
    </message>
    <message>
        <source>Regra</source>
        <translation>Regla</translation>
    </message>
    <message>
        <source>Vigência</source>
        <translation>Vigencia</translation>
    </message>
    <message>
        <source>Inicial</source>
        <translation>Inicial</translation>
    </message>
    <message>
        <source>Final</source>
        <translation>Final</translation>
    </message>
    <message>
        <source>Por que não se aplica</source>
        <translation>Por qué no se aplica</translation>
    </message>
    <message>
        <source>Nota fiscal escolhida; escolha o item.</source>
        <translation>Nota fiscal elegida; elija el ítem.</translation>
    </message>
    <message>
        <source>Item de nota fiscal não encontrado.</source>
        <translation>Ítem de nota fiscal no encontrado.</translation>
    </message>
    <message>
        <source>Item %1 da nota %2: %3 (entrada %4)</source>
        <translation>Ítem %1 de la nota %2: %3 (entrada %4)</translation>
    </message>
    <message>
        <source>Informe a categoria.</source>
        <translation>Informe la categoría.</translation>
    </message>
    <message>
        <source>Informe a data de entrada.</source>
        <translation>Informe la fecha de entrada.</translation>
    </message>
    <message>
        <source>NCM não encontrado.</source>
        <translation>NCM no encontrado.</translation>
    </message>
    <message>
        <source>Chave informada.</source>
        <translation>Clave informada.</translation>
    </message>
    <message>
        <source>Ambiguidade: as regras %1 se aplicam com a mesma especificidade.</source>
        <translation>Ambigüedad: las reglas %1 se aplican con la misma especificidad.</translation>
    </message>
    <message>
        <source>Aplica-se a regra %1.</source>
        <translation>Se aplica la regla %1.</translation>
    </message>
    <message>
        <source>Nenhuma regra se aplica.</source>
        <translation>Ninguna regla se aplica.</translation>
    </message>
    <message>
        <source>Nenhuma regra selecionada.</source>
        <translation>Ninguna regla seleccionada.</translation>
    </message>
    <message>
        <source>A regra gravada no item (%1) é a que se aplica.</source>
        <translation>La regla grabada en el ítem (%1) es la que se aplica.</translation>
    </message>
    <message>
        <source>O item não tem regra gravada.%1</source>
        <translation>El ítem no tiene regla grabada.%1</translation>
    </message>
    <message>
        <source>A regra gravada no item foi excluída.%1</source>
        <translation>La regla grabada en el ítem fue borrada.%1</translation>
    </message>
    <message>
        <source>A regra gravada no item (%1) não corresponde mais ao item: %2.%3</source>
        <translation>La regla grabada en el ítem (%1) ya no corresponde al ítem: %2.%3</translation>
    </message>
    <message>
        <source>A regra gravada no item (%1) foi encerrada e uma versão posterior a substitui.%2</source>
        <translation>La regla grabada en el ítem (%1) fue cerrada y una versión posterior la sustituye.%2</translation>
    </message>
    <message>
        <source>A regra gravada no item (%1) não vale mais na data de entrada.%2</source>
        <translation>La regla grabada en el ítem (%1) ya no vale en la fecha de entrada.%2</translation>
    </message>
    <message>
        <source>A regra gravada no item (%1) ainda se aplica, mas uma regra mais específica foi cadastrada.%2</source>
        <translation>La regla grabada en el ítem (%1) aún se aplica, pero se registró una regla más específica.%2</translation>
    </message>
    <message>
        <source>A regra gravada no item (%1) se aplica, mas não é a única.%2</source>
        <translation>La regla grabada en el ítem (%1) se aplica, pero no es la única.%2</translation>
    </message>
    <message>
        <source> Hoje se aplica a regra %1.</source>
        <translation> Hoy se aplica la regla %1.</translation>
    </message>
    <message>
        <source> Hoje mais de uma regra se aplica.</source>
        <translation> Hoy se aplica más de una regla.</translation>
    </message>
    <message>
        <source> Hoje nenhuma regra se aplica.</source>
        <translation> Hoy no se aplica ninguna regla.</translation>
    </message>
    <message>
        <source>Reprocessamento Impostos Notas Fiscais Entrada</source>
        <translation>Reprocesamiento Impuestos Notas Fiscales Entrada</translation>
    </message>
    <message>
        <source>Tentar novamente</source>
        <translation>Intentar de nuevo</translation>
    </message>
    <message>
        <source>Reprocessamento interrompido por um erro.
Notas Fiscais reprocessadas: %1 de %2.
Não reprocessadas: %3.</source>
        <translation>Reprocesamiento interrumpido por un error.
Notas Fiscales reprocesadas: %1 de %2.
No reprocesadas: %3.</translation>
    </message>
    <message>
        <source>Aguarde, reprocessando impostos de %1 ítens de Notas Fiscais de Entrada...</source>
        <translation>Espere, reprocesando impuestos de %1 ítems de Notas Fiscales de Entrada...</translation>
    </message>
    <message>
        <source>Reprocessamento das Notas Fiscais de Entrada concluído.</source>
        <translation>Reprocesamiento de las Notas Fiscales de Entrada concluido.</translation>
    </message>
    <message>
        <source>Esta regra está em conflito com uma regra já existente.
Deseja visualizar os detalhes do conflito?</source>
        <translation>Esta regla está en conflicto con una regla ya existente.
¿Desea visualizar los detalles del conflicto?</translation>
    </message>
    <message>
        <source>Ocorreram conflitos de regras durante o processo de cópia e alguns registros não puderam ser copiados.
Os Registros conflitantes serão descartados.

Clique em &quot;OK&quot; para verificar os casos.</source>
        <translation>Ocurrieron conflictos de reglas durante el proceso de copia y algunos registros no pudieron ser copiados.
Los Registros en conflicto serán descartados.

Haga clic en &quot;OK&quot; para verificar los casos.</translation>
    </message>
    <message>
        <source>É necessário selecionar regra para a realização da cópia</source>
        <translation>Es necesario seleccionar una regla para realizar la copia</translation>
    </message>
    <message>
        <source>Cópia realizada com sucesso.</source>
        <translation>Copia realizada con éxito.</translation>
    </message>
    <message>
        <source>Grave ou cancele a regra em edição antes de ir para outra regra.</source>
        <translation>Grabe o cancele la regla en edición antes de ir a otra regla.</translation>
    </message>
    <message>
        <source>A regra %1 não aparece na grade: sua categoria não existe mais.</source>
        <translation>La regla %1 no aparece en la rejilla: su categoría ya no existe.</translation>
    </message>
    <message>
        <source>A regra de ICMS possui %1 documentos relacionados.</source>
        <translation>La regla de ICMS tiene %1 documentos relacionados.</translation>
    </message>
    <message>
        <source>A regra de IPI possui %1 documentos relacionados.</source>
        <translation>La regla de IPI tiene %1 documentos relacionados.</translation>
    </message>
    <message>
        <source>A regra de PISCOFINS possui %1 documentos relacionados.</source>
        <translation>La regla de PISCOFINS tiene %1 documentos relacionados.</translation>
    </message>
    <message>
        <source>Deseja revisar o impacto dessas alterações e definir as ações desejadas?</source>
        <translation>¿Desea revisar el impacto de estos cambios y definir las acciones deseadas?</translation>
    </message>
    <message>
        <source>As alterações foram descartadas.</source>
        <translation>Los cambios fueron descartados.</translation>
    </message>
    <message>
        <source>A Categoria não pode ser do tipo &quot;DEVOLUÇÃO&quot;</source>
        <translation>La Categoría no puede ser del tipo &quot;DEVOLUCIÓN&quot;</translation>
    </message>
    <message>
        <source>Categoria não encontrada.</source>
        <translation>Categoría no encontrada.</translation>
    </message>
    <message>
        <source>Fornecedor não encontrado.</source>
        <translation>Proveedor no encontrado.</translation>
    </message>
    <message>
        <source>Adiciona registro </source>
        <translation>Añade registro</translation>
    </message>
    <message>
        <source>Adiciona registro</source>
        <translation>Añade registro</translation>
    </message>
    <message>
        <source>Modifica registro </source>
        <translation>Modifica registro</translation>
    </message>
    <message>
        <source>Modifica registro</source>
        <translation>Modifica registro</translation>
    </message>
    <message>
        <source>Exclui registro </source>
        <translation>Borra registro</translation>
    </message>
    <message>
        <source>Exclui registro</source>
        <translation>Borra registro</translation>
    </message>
    <message>
        <source>Gravar registro </source>
        <translation>Grabar registro</translation>
    </message>
    <message>
        <source>Gravar registro</source>
        <translation>Grabar registro</translation>
    </message>
    <message>
        <source>Cancelar Edição</source>
        <translation>Cancelar Edición</translation>
    </message>
    <message>
        <source>%1 de %2 regras</source>
        <translation>%1 de %2 reglas</translation>
    </message>
    <message>
        <source>Não foi selecionado um registro para excluir</source>
        <translation>No se seleccionó un registro para borrar</translation>
    </message>
    <message>
        <source>Deseja realmente excluir os registros selecionados?</source>
        <translation>¿Desea realmente borrar los registros seleccionados?</translation>
    </message>
    <message>
        <source>É obrigatório informar o campo &quot;%1&quot;</source>
        <translation>Es obligatorio informar el campo &quot;%1&quot;</translation>
    </message>
    <message>
        <source>A &quot;Data Final&quot; da Vigência não pode ser maior que a &quot;Data Inicial&quot;</source>
        <translation>La &quot;Fecha Final&quot; de la Vigencia no puede ser mayor que la &quot;Fecha Inicial&quot;</translation>
    </message>
    <message>
        <source>O código &quot;%1&quot; não existe na lista do campo &quot;%2&quot;.</source>
        <translation>El código &quot;%1&quot; no existe en la lista del campo &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>O valor do campo &quot;%1&quot; deve ser um número entre 0 e 100.</source>
        <translation>El valor del campo &quot;%1&quot; debe ser un número entre 0 y 100.</translation>
    </message>
    <message>
        <source>O valor do campo &quot;%1&quot; deve ser um número maior ou igual a 0.</source>
        <translation>El valor del campo &quot;%1&quot; debe ser un número mayor o igual a 0.</translation>
    </message>
    <message>
        <source>O usuário não tem permissão para incluir regras.</source>
        <translation>El usuario no tiene permiso para incluir reglas.</translation>
    </message>
    <message>
        <source>O usuário não tem permissão para alterar regras.</source>
        <translation>El usuario no tiene permiso para modificar reglas.</translation>
    </message>
    <message>
        <source>O usuário não tem permissão para excluir regras.</source>
        <translation>El usuario no tiene permiso para borrar reglas.</translation>
    </message>
    <message>
        <source>O usuário não tem permissão para esta alteração.</source>
        <translation>El usuario no tiene permiso para este cambio.</translation>
    </message>
    <message>
        <source>Código Regra</source>
        <translation>Código Regla</translation>
    </message>
    <message>
        <source>Código Categoria</source>
        <translation>Código Categoría</translation>
    </message>
    <message>
        <source>Data Inicial</source>
        <translation>Fecha Inicial</translation>
    </message>
    <message>
        <source>Data Final</source>
        <translation>Fecha Final</translation>
    </message>
    <message>
        <source>ST Interna</source>
        <translation>ST Interna</translation>
    </message>
    <message>
        <source>ST Redução</source>
        <translation>ST Reducción</translation>
    </message>
    <message>
        <source>Alíquota Diferimento</source>
        <translation>Alícuota Diferimiento</translation>
    </message>
    <message>
        <source>Aliquota Diferimento</source>
        <translation>Alicuota Diferimiento</translation>
    </message>
    <message>
        <source>Alíquota Origem</source>
        <translation>Alícuota Origen</translation>
    </message>
    <message>
        <source>Alíq. ICMS Interno</source>
        <translation>Alíc. ICMS Interno</translation>
    </message>
    <message>
        <source>Diferencial Alíquota</source>
        <translation>Diferencial Alícuota</translation>
    </message>
    <message>
        <source>Base de Crédito</source>
        <translation>Base de Crédito</translation>
    </message>
    <message>
        <source>Tipo de Crédito</source>
        <translation>Tipo de Crédito</translation>
    </message>
    <message>
        <source>Alíquota PIS</source>
        <translation>Alícuota PIS</translation>
    </message>
    <message>
        <source>Alíquota COFINS</source>
        <translation>Alícuota COFINS</translation>
    </message>
    <message>
        <source>Crédito Presumido</source>
        <translation>Crédito Presumido</translation>
    </message>
    <message>
        <source>Forma Cálculo</source>
        <translation>Forma Cálculo</translation>
    </message>
    <message>
        <source>A data de início da nova regra deve ser posterior ao início de vigência da regra atual (%1).</source>
        <translation>La fecha de inicio de la nueva regla debe ser posterior al inicio de vigencia de la regla actual (%1).</translation>
    </message>
    <message>
        <source>A vigência da regra atual termina em %1 e não pode ser prorrogada.
Informe uma data de início até %2.</source>
        <translation>La vigencia de la regla actual termina el %1 y no puede ser prorrogada.
Informe una fecha de inicio hasta el %2.</translation>
    </message>
    <message>
        <source>A data final da nova regra (%1) é anterior à data de início escolhida (%2).</source>
        <translation>La fecha final de la nueva regla (%1) es anterior a la fecha de inicio elegida (%2).</translation>
    </message>
    <message>
        <source>A nova regra teria vigência sobreposta à regra %1 (%2 a %3).
Informe uma data final para a nova regra anterior ao início dessa regra.</source>
        <translation>La nueva regla tendría vigencia superpuesta a la regla %1 (%2 a %3).
Informe una fecha final para la nueva regla anterior al inicio de esa regla.</translation>
    </message>
    <message>
        <source>sem data final</source>
        <translation>sin fecha final</translation>
    </message>
    <message>
        <source>A regra foi alterada por outro usuário e não foi excluída.
Clique em &quot;Localiza&quot; para ver a regra gravada.</source>
        <translation>La regla fue modificada por otro usuario y no fue borrada.
Haga clic en &quot;Localiza&quot; para ver la regla grabada.</translation>
    </message>
    <message>
        <source>A regra foi alterada por outro usuário e não pode ser gravada.
Suas alterações continuam na tela; clique em &quot;Localiza&quot; para ver a regra gravada.</source>
        <translation>La regla fue modificada por otro usuario y no puede ser grabada.
Sus cambios siguen en la pantalla; haga clic en &quot;Localiza&quot; para ver la regla grabada.</translation>
    </message>
    <message>
        <source>A regra já havia sido excluída por outro usuário.</source>
        <translation>La regla ya había sido borrada por otro usuario.</translation>
    </message>
    <message>
        <source>A regra foi excluída por outro usuário e não pode ser gravada.
Suas alterações continuam na tela; clique em &quot;Localiza&quot; para atualizar as regras.</source>
        <translation>La regla fue borrada por otro usuario y no puede ser grabada.
Sus cambios siguen en la pantalla; haga clic en &quot;Localiza&quot; para actualizar las reglas.</translation>
    </message>
    <message>
        <source>Esta regra está em conflito com uma regra gravada por outro usuário.</source>
        <translation>Esta regla está en conflicto con una regla grabada por otro usuario.</translation>
    </message>
    <message>
        <source>Outro usuário alterou regras alcançadas por esta regra e ela não foi gravada.
Grave novamente para revisar o impacto da alteração.</source>
        <translation>Otro usuario modificó reglas alcanzadas por esta regla y ella no fue grabada.
Grabe de nuevo para revisar el impacto del cambio.</translation>
    </message>
    <message>
        <source>A Regra não pode ser excluída porque já existe Notas Fiscais de Entrada vinculadas</source>
        <translation>La Regla no puede ser borrada porque ya existen Notas Fiscales de Entrada vinculadas</translation>
    </message>
    <message>
        <source>Localizar Categoria</source>
        <translation>Localizar Categoría</translation>
    </message>
    <message>
        <source>Pesquisar Fornecedor</source>
        <translation>Buscar Proveedor</translation>
    </message>
    <message>
        <source>Estoque</source>
        <translation>Stock</translation>
    </message>
    <message>
        <source>Criação</source>
        <translation>Creación</translation>
    </message>
    <message>
        <source>Alteração</source>
        <translation>Modificación</translation>
    </message>
    <message>
        <source>ST Formato</source>
        <translation>ST Formato</translation>
    </message>
    <message>
        <source>Uusário</source>
        <translation>Usuario</translation>
    </message>
    <message>
        <source>Usuário</source>
        <translation>Usuario</translation>
    </message>
    <message>
        <source>Razao Social</source>
        <translation>Razón Social</translation>
    </message>
    <message>
        <source>Sequence %1 não existe!</source>
        <translation>¡La secuencia %1 no existe!</translation>
    </message>
    <message>
        <source>Sequencial</source>
        <translation>Secuencial</translation>
    </message>
    <message>
        <source>Registro duplicado: já existe um registro com a mesma chave (%1).</source>
        <translation>Registro duplicado: ya existe un registro con la misma clave (%1).</translation>
    </message>
    <message>
        <source>Registro duplicado: já existe um registro com a mesma chave.</source>
        <translation>Registro duplicado: ya existe un registro con la misma clave.</translation>
    </message>
    <message>
        <source>Campo obrigatório não informado (%1).</source>
        <translation>Campo obligatorio no informado (%1).</translation>
    </message>
    <message>
        <source>Campo obrigatório não informado.</source>
        <translation>Campo obligatorio no informado.</translation>
    </message>
    <message>
        <source>Valor não permitido: a regra de validação do campo não foi atendida (%1).</source>
        <translation>Valor no permitido: no se cumplió la regla de validación del campo (%1).</translation>
    </message>
    <message>
        <source>Valor não permitido: a regra de validação do campo não foi atendida.</source>
        <translation>Valor no permitido: no se cumplió la regla de validación del campo.</translation>
    </message>
    <message>
        <source>Registro relacionado não encontrado: o valor informado não existe no cadastro de origem (%1).</source>
        <translation>Registro relacionado no encontrado: el valor informado no existe en el registro de origen (%1).</translation>
    </message>
    <message>
        <source>Registro relacionado não encontrado: o valor informado não existe no cadastro de origem.</source>
        <translation>Registro relacionado no encontrado: el valor informado no existe en el registro de origen.</translation>
    </message>
    <message>
        <source>O registro não pode ser excluído ou alterado porque existem registros dependentes (%1).</source>
        <translation>El registro no puede ser borrado o modificado porque existen registros dependientes (%1).</translation>
    </message>
    <message>
        <source>O registro não pode ser excluído ou alterado porque existem registros dependentes.</source>
        <translation>El registro no puede ser borrado o modificado porque existen registros dependientes.</translation>
    </message>
    <message>
        <source>Tabela ou visão inexistente, ou o usuário não tem acesso a ela.</source>
        <translation>Tabla o vista inexistente, o el usuario no tiene acceso a ella.</translation>
    </message>
    <message>
        <source>Coluna inválida (%1).</source>
        <translation>Columna inválida (%1).</translation>
    </message>
    <message>
        <source>Coluna inválida.</source>
        <translation>Columna inválida.</translation>
    </message>
    <message>
        <source>Sequência inexistente no banco de dados.</source>
        <translation>Secuencia inexistente en la base de datos.</translation>
    </message>
    <message>
        <source>O usuário não tem privilégio para executar esta operação.</source>
        <translation>El usuario no tiene privilegio para ejecutar esta operación.</translation>
    </message>
    <message>
        <source>Senha do papel de banco de dados inválida.</source>
        <translation>Contraseña del rol de base de datos inválida.</translation>
    </message>
    <message>
        <source>Papel de banco de dados inexistente (%1).</source>
        <translation>Rol de base de datos inexistente (%1).</translation>
    </message>
    <message>
        <source>Papel de banco de dados inexistente.</source>
        <translation>Rol de base de datos inexistente.</translation>
    </message>
    <message>
        <source>Registro bloqueado por outro usuário. Tente novamente em instantes.</source>
        <translation>Registro bloqueado por otro usuario. Inténtelo de nuevo en instantes.</translation>
    </message>
    <message>
        <source>Número inválido.</source>
        <translation>Número inválido.</translation>
    </message>
    <message>
        <source>Valor inválido para o campo.</source>
        <translation>Valor inválido para el campo.</translation>
    </message>
    <message>
        <source>Valor maior que o tamanho permitido para o campo.</source>
        <translation>Valor mayor que el tamaño permitido para el campo.</translation>
    </message>
    <message>
        <source>Valor maior que a precisão permitida para o campo.</source>
        <translation>Valor mayor que la precisión permitida para el campo.</translation>
    </message>
    <message>
        <source>Rotina inexistente no banco de dados (%1).</source>
        <translation>Rutina inexistente en la base de datos (%1).</translation>
    </message>
    <message>
        <source>Rotina inexistente no banco de dados.</source>
        <translation>Rutina inexistente en la base de datos.</translation>
    </message>
    <message>
        <source>Com filtro, age só nas regras mostradas; a contagem, a cópia e a exclusão também usam só as regras marcadas que o filtro mostra.</source>
        <translation>Con filtro, actúa solo en las reglas mostradas; el conteo, la copia y el borrado también usan solo las reglas marcadas que el filtro muestra.</translation>
    </message>
    <message>
        <source> Categoria</source>
        <translation> Categoría</translation>
    </message>
    <message>
        <source> UF Origem</source>
        <translation> UF Origen</translation>
    </message>
    <message>
        <source> UF Destino</source>
        <translation> UF Destino</translation>
    </message>
    <message>
        <source> Natureza</source>
        <translation> Naturaleza</translation>
    </message>
    <message>
        <source> Enquadramento</source>
        <translation> Encuadramiento</translation>
    </message>
    <message>
        <source> Fornecedor</source>
        <translation> Proveedor</translation>
    </message>
    <message>
        <source>&quot;%1&quot; = %2</source>
        <translation>&quot;%1&quot; = %2</translation>
    </message>
    <message>
        <source>Serie</source>
        <translation>Serie</translation>
    </message>
    <message>
        <source>Total:%1</source>
        <translation>Total:%1</translation>
    </message>
    <message>
        <source>Categoria diferente</source>
        <translation>Categoría diferente</translation>
    </message>
    <message>
        <source>UF Origem diferente</source>
        <translation>UF Origen diferente</translation>
    </message>
    <message>
        <source>UF Destino diferente</source>
        <translation>UF Destino diferente</translation>
    </message>
    <message>
        <source>Natureza diferente</source>
        <translation>Naturaleza diferente</translation>
    </message>
    <message>
        <source>Enquadramento diferente</source>
        <translation>Encuadramiento diferente</translation>
    </message>
    <message>
        <source>NCM diferente</source>
        <translation>NCM diferente</translation>
    </message>
    <message>
        <source>Fornecedor diferente</source>
        <translation>Proveedor diferente</translation>
    </message>
    <message>
        <source>Chave diferente</source>
        <translation>Clave diferente</translation>
    </message>
    <message>
        <source>fora da vigência</source>
        <translation>fuera de vigencia</translation>
    </message>
    <message>
        <source>A operação esperou por um registro que outro usuário bloqueou ao mesmo tempo e foi desfeita. Tente novamente.</source>
        <translation>La operación esperó por un registro que otro usuario bloqueó al mismo tiempo y fue deshecha. Inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>Erro interno do banco de dados ao executar a operação.</source>
        <translation>Error interno de la base de datos al ejecutar la operación.</translation>
    </message>
    <message>
        <source>Comando inválido enviado ao banco de dados.</source>
        <translation>Comando inválido enviado a la base de datos.</translation>
    </message>
    <message>
        <source>Nome de tabela inválido no comando enviado ao banco de dados.</source>
        <translation>Nombre de tabla inválido en el comando enviado a la base de datos.</translation>
    </message>
    <message>
        <source>Palavra-chave ausente no comando enviado ao banco de dados.</source>
        <translation>Falta una palabra clave en el comando enviado a la base de datos.</translation>
    </message>
    <message>
        <source>Parêntese de fechamento ausente no comando enviado ao banco de dados.</source>
        <translation>Falta un paréntesis de cierre en el comando enviado a la base de datos.</translation>
    </message>
    <message>
        <source>Número de argumentos inválido em uma função do comando.</source>
        <translation>Número de argumentos inválido en una función del comando.</translation>
    </message>
    <message>
        <source>Caractere inválido no comando enviado ao banco de dados.</source>
        <translation>Carácter inválido en el comando enviado a la base de datos.</translation>
    </message>
    <message>
        <source>Coluna ambígua no comando enviado ao banco de dados.</source>
        <translation>Columna ambigua en el comando enviado a la base de datos.</translation>
    </message>
    <message>
        <source>Tipos de dados incompatíveis.</source>
        <translation>Tipos de datos incompatibles.</translation>
    </message>
    <message>
        <source>Comando enviado ao banco de dados terminado de forma incorreta.</source>
        <translation>Comando enviado a la base de datos terminado de forma incorrecta.</translation>
    </message>
    <message>
        <source>Expressão ausente no comando enviado ao banco de dados.</source>
        <translation>Falta una expresión en el comando enviado a la base de datos.</translation>
    </message>
    <message>
        <source>Função de agrupamento sem o agrupamento correspondente.</source>
        <translation>Función de agrupamiento sin el agrupamiento correspondiente.</translation>
    </message>
    <message>
        <source>Argumentos insuficientes para uma função do comando.</source>
        <translation>Argumentos insuficientes para una función del comando.</translation>
    </message>
    <message>
        <source>Não é permitido somar uma data a outra data.</source>
        <translation>No se permite sumar una fecha a otra fecha.</translation>
    </message>
    <message>
        <source>Expressão fora do agrupamento do comando.</source>
        <translation>Expresión fuera del agrupamiento del comando.</translation>
    </message>
    <message>
        <source>Nem todos os parâmetros do comando foram informados.</source>
        <translation>No se informaron todos los parámetros del comando.</translation>
    </message>
    <message>
        <source>Argumento fora do intervalo permitido.</source>
        <translation>Argumento fuera del intervalo permitido.</translation>
    </message>
    <message>
        <source>Divisão por zero.</source>
        <translation>División por cero.</translation>
    </message>
    <message>
        <source>Formato de número inválido.</source>
        <translation>Formato numérico inválido.</translation>
    </message>
    <message>
        <source>Aspas duplas sem fechamento em um nome do comando.</source>
        <translation>Comillas dobles sin cierre en un nombre del comando.</translation>
    </message>
    <message>
        <source>Comentário sem fechamento no comando enviado ao banco de dados.</source>
        <translation>Comentario sin cierre en el comando enviado a la base de datos.</translation>
    </message>
    <message>
        <source>Texto entre aspas sem fechamento no comando enviado ao banco de dados.</source>
        <translation>Texto entre comillas sin cierre en el comando enviado a la base de datos.</translation>
    </message>
    <message>
        <source>Formato de data não reconhecido.</source>
        <translation>Formato de fecha no reconocido.</translation>
    </message>
    <message>
        <source>A data informada tem mais caracteres que o formato de data.</source>
        <translation>La fecha informada tiene más caracteres que el formato de fecha.</translation>
    </message>
    <message>
        <source>A data informada é curta demais para o formato de data.</source>
        <translation>La fecha informada es demasiado corta para el formato de fecha.</translation>
    </message>
    <message>
        <source>Ano inválido: deve estar entre -4713 e 9999 e ser diferente de 0.</source>
        <translation>Año inválido: debe estar entre -4713 y 9999 y ser distinto de 0.</translation>
    </message>
    <message>
        <source>Mês inválido na data informada.</source>
        <translation>Mes inválido en la fecha informada.</translation>
    </message>
    <message>
        <source>Dia inválido: deve estar entre 1 e o último dia do mês.</source>
        <translation>Día inválido: debe estar entre 1 y el último día del mes.</translation>
    </message>
    <message>
        <source>Hora inválida: deve estar entre 1 e 12.</source>
        <translation>Hora inválida: debe estar entre 1 y 12.</translation>
    </message>
    <message>
        <source>Hora inválida: deve estar entre 0 e 23.</source>
        <translation>Hora inválida: debe estar entre 0 y 23.</translation>
    </message>
    <message>
        <source>Minutos inválidos: devem estar entre 0 e 59.</source>
        <translation>Minutos inválidos: deben estar entre 0 y 59.</translation>
    </message>
    <message>
        <source>Segundos inválidos: devem estar entre 0 e 59.</source>
        <translation>Segundos inválidos: deben estar entre 0 y 59.</translation>
    </message>
    <message>
        <source>Informe AM/A.M. ou PM/P.M. na hora.</source>
        <translation>Informe AM/A.M. o PM/P.M. en la hora.</translation>
    </message>
    <message>
        <source>Foi encontrado um caractere não numérico onde se esperava um número.</source>
        <translation>Se encontró un carácter no numérico donde se esperaba un número.</translation>
    </message>
    <message>
        <source>O valor informado não corresponde ao formato esperado.</source>
        <translation>El valor informado no corresponde al formato esperado.</translation>
    </message>
    <message>
        <source>Formato com especificadores de precisão demais.</source>
        <translation>Formato con demasiados especificadores de precisión.</translation>
    </message>
    <message>
        <source>Recurso não disponível no banco de dados.</source>
        <translation>Recurso no disponible en la base de datos.</translation>
    </message>
    <message>
        <source>A conexão com o banco de dados foi interrompida.</source>
        <translation>La conexión con la base de datos se interrumpió.</translation>
    </message>
    <message>
        <source>Erro de sintaxe em um bloco enviado ao banco de dados.</source>
        <translation>Error de sintaxis en un bloque enviado a la base de datos.</translation>
    </message>
    <message>
        <source>Sequência ainda não utilizada nesta sessão.</source>
        <translation>Secuencia aún no utilizada en esta sesión.</translation>
    </message>
    <message>
        <source>Outro usuário alterou os mesmos dados ao mesmo tempo e a operação foi desfeita. Tente novamente.</source>
        <translation>Otro usuario modificó los mismos datos al mismo tiempo y la operación fue deshecha. Inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>Banco de dados da conexão não encontrado.</source>
        <translation>Base de datos de la conexión no encontrada.</translation>
    </message>
    <message>
        <source>Configuração de idioma do banco de dados inválida.</source>
        <translation>Configuración de idioma de la base de datos inválida.</translation>
    </message>
    <message>
        <source>Colchete sem fechamento em uma expressão regular.</source>
        <translation>Corchete sin cierre en una expresión regular.</translation>
    </message>
    <message>
        <source>O banco de dados está aberto somente para leitura.</source>
        <translation>La base de datos está abierta solo para lectura.</translation>
    </message>
    <message>
        <source>O conjunto de caracteres a remover deve ter um só caractere.</source>
        <translation>El conjunto de caracteres a quitar debe tener un solo carácter.</translation>
    </message>
    <message>
        <source>Tempo de espera por bloqueio ausente ou inválido.</source>
        <translation>Tiempo de espera por bloqueo ausente o inválido.</translation>
    </message>
    <message>
        <source>Parte de data inválida para extração.</source>
        <translation>Parte de fecha inválida para extracción.</translation>
    </message>
    <message>
        <source>Número ou tipos de argumentos inválidos na chamada da rotina (%1).</source>
        <translation>Número o tipos de argumentos inválidos en la llamada de la rutina (%1).</translation>
    </message>
    <message>
        <source>Número ou tipos de argumentos inválidos na chamada da rotina.</source>
        <translation>Número o tipos de argumentos inválidos en la llamada de la rutina.</translation>
    </message>
    <message>
        <source>O banco de dados recusou a operação (%1). Use &quot;Copiar informações técnicas&quot; para ver os detalhes.</source>
        <translation>La base de datos rechazó la operación (%1). Use &quot;Copiar información técnica&quot; para ver los detalles.</translation>
    </message>
    <message>
        <source>O campo &apos;%1&apos; não pode ser alterado.</source>
        <translation>El campo &apos;%1&apos; no puede ser modificado.</translation>
    </message>
    <message>
        <source>O campo &apos;%1&apos; deve ser informado.</source>
        <translation>El campo &apos;%1&apos; debe ser informado.</translation>
    </message>
    <message>
        <source>Não há registro para esta operação.</source>
        <translation>No hay registro para esta operación.</translation>
    </message>
    <message>
        <source>O registro não foi gravado: a %1 atingiu %2 registros em vez de 1. Ele pode ter sido alterado ou excluído por outro usuário.</source>
        <translation>El registro no fue grabado: la %1 alcanzó %2 registros en lugar de 1. Puede haber sido modificado o borrado por otro usuario.</translation>
    </message>
    <message>
        <source>inclusão</source>
        <translation>inclusión</translation>
    </message>
    <message>
        <source>alteração</source>
        <translation>modificación</translation>
    </message>
    <message>
        <source>exclusão</source>
        <translation>borrado</translation>
    </message>
    <message>
        <source>Existem %1 itens de Notas Fiscais de Entrada gravados com uma regra de %2 cuja vigência não abrange a data de entrada deles.</source>
        <translation>Existen %1 ítems de Notas Fiscales de Entrada grabados con una regla de %2 cuya vigencia no abarca su fecha de entrada.</translation>
    </message>
    <message>
        <source>Deseja reprocessá-los agora pela regra vigente nessa data?</source>
        <translation>¿Desea reprocesarlos ahora con la regla vigente en esa fecha?</translation>
    </message>
    <message>
        <source>Aguarde, reprocessando impostos de %1 itens de Notas Fiscais de Entrada...</source>
        <translation>Espere, reprocesando impuestos de %1 ítems de Notas Fiscales de Entrada...</translation>
    </message>
    <message>
        <source>Ler novamente as regras gravadas</source>
        <translation>Leer de nuevo las reglas grabadas</translation>
    </message>
    <message>
        <source>Primeira página</source>
        <translation>Primera página</translation>
    </message>
    <message>
        <source>Página anterior</source>
        <translation>Página anterior</translation>
    </message>
    <message>
        <source>Próxima página</source>
        <translation>Página siguiente</translation>
    </message>
    <message>
        <source>Última página</source>
        <translation>Última página</translation>
    </message>
    <message>
        <source>de %1</source>
        <translation>de %1</translation>
    </message>
    <message>
        <source>Largura da página</source>
        <translation>Ancho de la página</translation>
    </message>
    <message>
        <source>Página</source>
        <translation>Página</translation>
    </message>
    <message>
        <source>Imprimir</source>
        <translation>Imprimir</translation>
    </message>
    <message>
        <source>&amp;Imprimir</source>
        <translation>&amp;Imprimir</translation>
    </message>
    <message>
        <source>Imprimir na impressora padrão</source>
        <translation>Imprimir en la impresora predeterminada</translation>
    </message>
    <message>
        <source>Salvar &amp;PDF</source>
        <translation>Guardar &amp;PDF</translation>
    </message>
    <message>
        <source>Exportar &amp;CSV</source>
        <translation>Exportar &amp;CSV</translation>
    </message>
    <message>
        <source>As linhas mostradas, na ordem da grade, para planilhas</source>
        <translation>Las líneas mostradas, en el orden de la rejilla, para planillas de cálculo</translation>
    </message>
    <message>
        <source>&amp;Fechar</source>
        <translation>&amp;Cerrar</translation>
    </message>
    <message>
        <source>Preparando a impressão das regras...</source>
        <translation>Preparando la impresión de las reglas...</translation>
    </message>
    <message>
        <source>Impressão cancelada.</source>
        <translation>Impresión cancelada.</translation>
    </message>
    <message>
        <source>Imprimindo as regras...</source>
        <translation>Imprimiendo las reglas...</translation>
    </message>
    <message>
        <source>Gravação cancelada; o arquivo %1 não foi alterado.</source>
        <translation>Grabación cancelada; el archivo %1 no fue modificado.</translation>
    </message>
    <message>
        <source>Gravando o PDF...</source>
        <translation>Grabando el PDF...</translation>
    </message>
    <message>
        <source>Relatório gravado em %1 (%2).</source>
        <translation>Informe grabado en %1 (%2).</translation>
    </message>
    <message>
        <source>1 página</source>
        <translation>1 página</translation>
    </message>
    <message>
        <source>%1 páginas</source>
        <translation>%1 páginas</translation>
    </message>
    <message>
        <source>%1 %2 exportadas para %3.</source>
        <translation>%1 %2 exportadas a %3.</translation>
    </message>
    <message>
        <source>regras</source>
        <translation>reglas</translation>
    </message>
    <message>
        <source>linhas</source>
        <translation>líneas</translation>
    </message>
    <message>
        <source>Parâmetros dos Impostos de Entrada - %1</source>
        <translation>Parámetros de los Impuestos de Entrada - %1</translation>
    </message>
    <message>
        <source>Cobertura das regras</source>
        <translation>Cobertura de las reglas</translation>
    </message>
    <message>
        <source>Cobertura das regras - %1 a %2</source>
        <translation>Cobertura de las reglas - %1 a %2</translation>
    </message>
    <message>
        <source>Filtro:</source>
        <translation>Filtro:</translation>
    </message>
    <message>
        <source>Ordem:</source>
        <translation>Orden:</translation>
    </message>
    <message>
        <source>Regras:</source>
        <translation>Reglas:</translation>
    </message>
    <message>
        <source>Linhas:</source>
        <translation>Líneas:</translation>
    </message>
    <message>
        <source>de</source>
        <translation>de</translation>
    </message>
    <message>
        <source>nenhum</source>
        <translation>ninguno</translation>
    </message>
    <message>
        <source>%1 de %2 linhas</source>
        <translation>%1 de %2 líneas</translation>
    </message>
    <message>
        <source>%1 (decrescente)</source>
        <translation>%1 (descendente)</translation>
    </message>
    <message>
        <source>padrão (%1)</source>
        <translation>predeterminado (%1)</translation>
    </message>
    <message>
        <source>Coberto</source>
        <translation>Cubierto</translation>
    </message>
    <message>
        <source>Fora da vigência</source>
        <translation>Fuera de vigencia</translation>
    </message>
    <message>
        <source>Diferente da atual</source>
        <translation>Diferente de la actual</translation>
    </message>
    <message>
        <source>Itens por categoria</source>
        <translation>Ítems por categoría</translation>
    </message>
    <message>
        <source>Calcule o relatório para ver o gráfico.</source>
        <translation>Calcule el informe para ver el gráfico.</translation>
    </message>
    <message>
        <source>Reprocessar itens</source>
        <translation>Reprocesar ítems</translation>
    </message>
    <message>
        <source>Reprocessar os itens com regra fora da vigência ou diferente da atual, aplicando a regra atual</source>
        <translation>Reprocesar los ítems con regla fuera de vigencia o diferente de la actual, aplicando la regla actual</translation>
    </message>
    <message>
        <source>Nenhum item pode ser reprocessado: não há uma única regra que se aplique hoje aos itens listados.</source>
        <translation>Ningún ítem puede ser reprocesado: no hay una única regla que se aplique hoy a los ítems listados.</translation>
    </message>
    <message>
        <source>O período contábil %1 está fechado.</source>
        <translation>El período contable %1 está cerrado.</translation>
    </message>
    <message>
        <source>Os períodos contábeis %1 estão fechados.</source>
        <translation>Los períodos contables %1 están cerrados.</translation>
    </message>
    <message>
        <source>Nenhum item pode ser reprocessado.</source>
        <translation>Ningún ítem puede ser reprocesado.</translation>
    </message>
    <message>
        <source>Deseja reprocessar os %1 itens de %2 notas fiscais de entrada aplicando as regras que se aplicam hoje?</source>
        <translation>¿Desea reprocesar los %1 ítems de %2 notas fiscales de entrada aplicando las reglas que se aplican hoy?</translation>
    </message>
    <message>
        <source>O período contábil %1 está fechado. Seus %2 itens não serão reprocessados.</source>
        <translation>El período contable %1 está cerrado. Sus %2 ítems no serán reprocesados.</translation>
    </message>
    <message>
        <source>Os períodos contábeis %1 estão fechados. Seus %2 itens não serão reprocessados.</source>
        <translation>Los períodos contables %1 están cerrados. Sus %2 ítems no serán reprocesados.</translation>
    </message>
    <message>
        <source>%1 itens sem uma única regra que se aplique hoje não serão reprocessados.</source>
        <translation>%1 ítems sin una única regla que se aplique hoy no serán reprocesados.</translation>
    </message>
    <message>
        <source>Os itens listados já têm as regras que se aplicam hoje. Calcule o relatório novamente.</source>
        <translation>Los ítems listados ya tienen las reglas que se aplican hoy. Calcule el informe nuevamente.</translation>
    </message>
    <message>
        <source>%1 itens não foram reprocessados: quando seriam gravados, não havia uma única regra que se aplicasse a eles.</source>
        <translation>%1 ítems no fueron reprocesados: cuando iban a ser grabados, no había una única regla que se les aplicara.</translation>
    </message>
    <message>
        <source>Item %1 da nota %2, %3: nenhuma regra se aplica.</source>
        <translation>Ítem %1 de la nota %2, %3: ninguna regla se aplica.</translation>
    </message>
    <message>
        <source>Item %1 da nota %2, %3: as regras %4 se aplicam.</source>
        <translation>Ítem %1 de la nota %2, %3: se aplican las reglas %4.</translation>
    </message>
    <message>
        <source>E mais %1.</source>
        <translation>Y %1 más.</translation>
    </message>
    <message>
        <source>Imprimir as regras da aba atual</source>
        <translation>Imprimir las reglas de la pestaña actual</translation>
    </message>
    <message>
        <source>Sem regra</source>
        <translation>Sin regla</translation>
    </message>
    <message>
        <source>Ambígua</source>
        <translation>Ambigua</translation>
    </message>
</context>
<context>
    <name>valores</name>
    <message>
        <source>Aplica-se</source>
        <translation>Se aplica</translation>
    </message>
    <message>
        <source>Ambígua</source>
        <translation>Ambigua</translation>
    </message>
    <message>
        <source>Menos específica</source>
        <translation>Menos específica</translation>
    </message>
    <message>
        <source>Não se aplica</source>
        <translation>No se aplica</translation>
    </message>
    <message>
        <source>Sem regra</source>
        <translation>Sin regla</translation>
    </message>
    <message>
        <source>Regra fora da vigência</source>
        <translation>Regla fuera de vigencia</translation>
    </message>
    <message>
        <source>Regra gravada diferente da atual</source>
        <translation>Regla grabada diferente de la actual</translation>
    </message>
    <message>
        <source>Distribuidor</source>
        <translation>Distribuidor</translation>
    </message>
    <message>
        <source>Fabricante</source>
        <translation>Fabricante</translation>
    </message>
    <message>
        <source>Operador Logístico</source>
        <translation>Operador Logístico</translation>
    </message>
    <message>
        <source>Importador</source>
        <translation>Importador</translation>
    </message>
    <message>
        <source>Base Dupla (Por Dentro)</source>
        <translation>Base Doble (Por Dentro)</translation>
    </message>
    <message>
        <source>Base Única (Por Fora)</source>
        <translation>Base Única (Por Fuera)</translation>
    </message>
    <message>
        <source>Consumidor</source>
        <translation>Consumidor</translation>
    </message>
    <message>
        <source>Simples Nacional</source>
        <translation>Simples Nacional</translation>
    </message>
    <message>
        <source>Pessoa Jurídica</source>
        <translation>Persona Jurídica</translation>
    </message>
    <message>
        <source>Pessoa Física</source>
        <translation>Persona Física</translation>
    </message>
    <message>
        <source>Consumidor Final</source>
        <translation>Consumidor Final</translation>
    </message>
    <message>
        <source>Categoria diferente</source>
        <translation>Categoría diferente</translation>
    </message>
    <message>
        <source>UF Origem diferente</source>
        <translation>UF Origen diferente</translation>
    </message>
    <message>
        <source>UF Destino diferente</source>
        <translation>UF Destino diferente</translation>
    </message>
    <message>
        <source>Natureza diferente</source>
        <translation>Naturaleza diferente</translation>
    </message>
    <message>
        <source>Enquadramento diferente</source>
        <translation>Encuadramiento diferente</translation>
    </message>
    <message>
        <source>NCM diferente</source>
        <translation>NCM diferente</translation>
    </message>
    <message>
        <source>Fornecedor diferente</source>
        <translation>Proveedor diferente</translation>
    </message>
    <message>
        <source>Chave diferente</source>
        <translation>Clave diferente</translation>
    </message>
    <message>
        <source>fora da vigência</source>
        <translation>fuera de vigencia</translation>
    </message>
</context>
</TS>
