<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="pt_BR">
<context>
    <name>impostos_entrada</name>
    <message>
        <source>Aviso</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Confirmação</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>Informação</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Sim</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;Não</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Chave</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Inconsistências Contábeis</source>
        <translation>Accounting Inconsistencies</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Print the report</translation>
    </message>
    <message>
        <source>&amp;Visualizar</source>
        <translation>Pre&amp;view</translation>
    </message>
    <message>
        <source>Visualizar o relatório</source>
        <translation>Preview the report</translation>
    </message>
    <message>
        <source>Relação Inconsistências Contabilização</source>
        <translation>Accounting Posting Inconsistencies</translation>
    </message>
    <message>
        <source>Empresa:</source>
        <translation>Company:</translation>
    </message>
    <message>
        <source>Período:</source>
        <translation>Period:</translation>
    </message>
    <message>
        <source>Emissão:</source>
        <translation>Issued:</translation>
    </message>
    <message>
        <source>Pag.:</source>
        <translation>Page:</translation>
    </message>
    <message>
        <source>Nenhuma impressora disponível. O relatório foi gravado no arquivo:
%1</source>
        <translation>No printer available. The report was saved to the file:
%1</translation>
    </message>
    <message>
        <source>Total:</source>
        <translation>Total:</translation>
    </message>
    <message>
        <source>Mensagem</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Copiar informações técnicas</source>
        <translation>Copy technical details</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>****** Mensagem Exibida ******</source>
        <translation>****** Message Shown ******</translation>
    </message>
    <message>
        <source>****** Mensagem Técnica ******</source>
        <translation>****** Technical Message ******</translation>
    </message>
    <message>
        <source>&amp;Novo</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>Gravar e inserir um registro</source>
        <translation>Save and insert a record</translation>
    </message>
    <message>
        <source>&amp;Grava</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>Gravar e fechar a tela</source>
        <translation>Save and close the window</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Close the window</translation>
    </message>
    <message>
        <source>&amp;Adiciona</source>
        <translation>&amp;Add</translation>
    </message>
    <message>
        <source>&amp;Modifica</source>
        <translation>&amp;Modify</translation>
    </message>
    <message>
        <source>&amp;Exclui</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>Deseja excluir registro?</source>
        <translation>Do you want to delete the record?</translation>
    </message>
    <message>
        <source>Dados alterados. Deseja gravar o registro?</source>
        <translation>Data changed. Do you want to save the record?</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Close the window</translation>
    </message>
    <message>
        <source>&lt;Inserir um Título&gt;</source>
        <translation>&lt;Insert a Title&gt;</translation>
    </message>
    <message>
        <source>Modo de Pesquisa:</source>
        <translation>Search Mode:</translation>
    </message>
    <message>
        <source>Conteúdo</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>Iniciado por</source>
        <translation>Starting with</translation>
    </message>
    <message>
        <source>Finalizado por</source>
        <translation>Ending with</translation>
    </message>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Search</translation>
    </message>
    <message>
        <source>Ativos</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Inativos</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Clear All</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invert Selection</translation>
    </message>
    <message>
        <source>Informe uma das situações, &quot;Ativo&quot; ou &quot;Inativo&quot; !</source>
        <translation>Choose one of the states, &quot;Active&quot; or &quot;Inactive&quot;!</translation>
    </message>
    <message>
        <source>Pesquisa %1</source>
        <translation>Search %1</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Find a record</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Table</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Iniciado</source>
        <translation>Starts with</translation>
    </message>
    <message>
        <source>Finalizado</source>
        <translation>Ends with</translation>
    </message>
    <message>
        <source>Contendo</source>
        <translation>Containing</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Upper case</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>&amp;Lower case</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Exact</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Erro no filtro!</source>
        <translation>Error in the filter!</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancelar</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Data/hora do servidor é muito diferente do computador local.</source>
        <translation>The server&apos;s date/time is very different from the local computer&apos;s.</translation>
    </message>
    <message>
        <source>Contém o texto (sem diferença de maiúsculas e acentos)</source>
        <translation>Contains the text (case and accents ignored)</translation>
    </message>
    <message>
        <source>Igual ao código; termine com * para o início do código</source>
        <translation>Equal to the code; end with * for the start of the code</translation>
    </message>
    <message>
        <source>Valor, ou &gt;= 10, &lt; 5,5, &lt;&gt; 0, ou a faixa 10..20</source>
        <translation>Value, or &gt;= 10, &lt; 5.5, &lt;&gt; 0, or the range 10..20</translation>
    </message>
    <message>
        <source>Data, ou &gt;= 01/01/2025, ou a faixa 01/01/2025..31/12/2025</source>
        <translation>Date, or &gt;= 01/01/2025, or the range 01/01/2025..31/12/2025</translation>
    </message>
    <message>
        <source>Limpar filtro</source>
        <translation>Clear filter</translation>
    </message>
    <message>
        <source>Primeiro registro</source>
        <translation>First record</translation>
    </message>
    <message>
        <source>Registro anterior</source>
        <translation>Previous record</translation>
    </message>
    <message>
        <source>Próximo registro</source>
        <translation>Next record</translation>
    </message>
    <message>
        <source>Último registro</source>
        <translation>Last record</translation>
    </message>
    <message>
        <source>Registro %1 de %2</source>
        <translation>Record %1 of %2</translation>
    </message>
    <message>
        <source>contém</source>
        <translation>contains</translation>
    </message>
    <message>
        <source>e</source>
        <translation>and</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é uma data válida</source>
        <translation>&apos;%1&apos; is not a valid date</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é um número válido</source>
        <translation>&apos;%1&apos; is not a valid number</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é um valor válido para o campo &quot;%2&quot;</source>
        <translation>&apos;%1&apos; is not a valid value for the field &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Data inválida: %1</source>
        <translation>Invalid date: %1</translation>
    </message>
    <message>
        <source>Hoje</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Limpar</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>dd/mm/aaaa</source>
        <translation>dd/mm/yyyy</translation>
    </message>
    <message>
        <source>&lt;Nenhum registro&gt;</source>
        <translation>&lt;No records&gt;</translation>
    </message>
    <message>
        <source>Existem alterações não gravadas. Deseja realmente descartá-las?</source>
        <translation>There are unsaved changes. Do you really want to discard them?</translation>
    </message>
    <message>
        <source>Parâmetros dos Impostos de Entrada</source>
        <translation>Incoming Tax Parameters</translation>
    </message>
    <message>
        <source>&amp;Localiza</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>&amp;Copiar</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>Fazer uma cópia das Regas selecionadas</source>
        <translation>Make a copy of the selected Rules</translation>
    </message>
    <message>
        <source>&amp;Qual regra se aplica?</source>
        <translation>&amp;Which rule applies?</translation>
    </message>
    <message>
        <source>Mostrar qual regra se aplica a um item e por quê</source>
        <translation>Show which rule applies to an item and why</translation>
    </message>
    <message>
        <source>Co&amp;bertura</source>
        <translation>Co&amp;verage</translation>
    </message>
    <message>
        <source>Chaves sem regra, ambíguas e itens fora da regra atual</source>
        <translation>Keys without a rule, ambiguous keys and items outside the current rule</translation>
    </message>
    <message>
        <source>Data Ativação</source>
        <translation>Activation Date</translation>
    </message>
    <message>
        <source>Parâmetros Gerais</source>
        <translation>General Parameters</translation>
    </message>
    <message>
        <source>Data Entrada</source>
        <translation>Entry Date</translation>
    </message>
    <message>
        <source>Série</source>
        <translation>Series</translation>
    </message>
    <message>
        <source>Categoria</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>Fornecedor</source>
        <translation>Supplier</translation>
    </message>
    <message>
        <source>Razão Social</source>
        <translation>Company Name</translation>
    </message>
    <message>
        <source>Produto</source>
        <translation>Product</translation>
    </message>
    <message>
        <source>Quantidade</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>Und</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>Unitário</source>
        <translation>Unit Price</translation>
    </message>
    <message>
        <source>Valor Total</source>
        <translation>Total Value</translation>
    </message>
    <message>
        <source>% Desconto</source>
        <translation>% Discount</translation>
    </message>
    <message>
        <source>Desconto</source>
        <translation>Discount</translation>
    </message>
    <message>
        <source>% Acréscimo</source>
        <translation>% Surcharge</translation>
    </message>
    <message>
        <source>Acréscimo</source>
        <translation>Surcharge</translation>
    </message>
    <message>
        <source>Custo Médio</source>
        <translation>Average Cost</translation>
    </message>
    <message>
        <source>Conta Contábil</source>
        <translation>Ledger Account</translation>
    </message>
    <message>
        <source>Cód. Fabricante</source>
        <translation>Maker Code</translation>
    </message>
    <message>
        <source>Almox.</source>
        <translation>Warehouse</translation>
    </message>
    <message>
        <source>Nota Remessa</source>
        <translation>Shipping Note</translation>
    </message>
    <message>
        <source>Base Cálculo</source>
        <translation>Tax Base</translation>
    </message>
    <message>
        <source>Alíquota</source>
        <translation>Rate</translation>
    </message>
    <message>
        <source>Redução</source>
        <translation>Reduction</translation>
    </message>
    <message>
        <source>Valor Imposto</source>
        <translation>Tax Amount</translation>
    </message>
    <message>
        <source>Isentas</source>
        <translation>Exempt</translation>
    </message>
    <message>
        <source>Outras</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>Alíquota Interna</source>
        <translation>Internal Rate</translation>
    </message>
    <message>
        <source>Alíquota ICMS</source>
        <translation>ICMS Rate</translation>
    </message>
    <message>
        <source>Valor Remetente</source>
        <translation>Sender Amount</translation>
    </message>
    <message>
        <source>Valor Destinatário</source>
        <translation>Recipient Amount</translation>
    </message>
    <message>
        <source>Fundo Combate Pobreza</source>
        <translation>Poverty Fund</translation>
    </message>
    <message>
        <source>Base Crédito</source>
        <translation>Credit Base</translation>
    </message>
    <message>
        <source>Valor Crédito</source>
        <translation>Credit Amount</translation>
    </message>
    <message>
        <source>Impacto das alterações da regra</source>
        <translation>Impact of the rule&apos;s changes</translation>
    </message>
    <message>
        <source>Processar</source>
        <translation>Process</translation>
    </message>
    <message>
        <source>Processar ação escolhioda</source>
        <translation>Process the chosen action</translation>
    </message>
    <message>
        <source>Registro</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Alterado</source>
        <translation>Changed</translation>
    </message>
    <message>
        <source>Qual ação deseja realizar?</source>
        <translation>Which action do you want to take?</translation>
    </message>
    <message>
        <source> Descartar alterações</source>
        <translation> Discard the changes</translation>
    </message>
    <message>
        <source> Criar cópia da regra com início de vigência futuro a partir do dia</source>
        <translation> Create a copy of the rule valid from a future day</translation>
    </message>
    <message>
        <source>Ao escolher essa opção:
  • Uma nova regra será adicionada com data de início de vigência a partir da DATA SELECIONADA.
  • A regra anterior será mantida com &quot;data final de vigência&quot; com base no dia anterior a data selecionda.</source>
        <translation>With this option:
  • A new rule is added, valid from the SELECTED DATE.
  • The previous rule is kept with its &quot;end of validity&quot; on the day before the selected date.</translation>
    </message>
    <message>
        <source> Aplicar a alteração da regra a partir do documento selecionado:</source>
        <translation> Apply the rule&apos;s change from the selected document on:</translation>
    </message>
    <message>
        <source>Ao escolher essa opção:
  • Uma nova regra será adicionada com data de início de vigência a partir da data de entrada do documento selecionado abaixo.
  • A nova regra será aplicada a todos documentos selecionados.
  • A regra anterior será mantida com &quot;data final de vigência&quot; no dia anterior do início da nova regra.</source>
        <translation>With this option:
  • A new rule is added, valid from the entry date of the document selected below.
  • The new rule is applied to every selected document.
  • The previous rule is kept with its &quot;end of validity&quot; on the day before the new rule starts.</translation>
    </message>
    <message>
        <source>Documento de Entrada</source>
        <translation>Incoming Document</translation>
    </message>
    <message>
        <source>Ítem</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>Novo Registro</source>
        <translation>New Record</translation>
    </message>
    <message>
        <source>Deseja descartar as alterações?</source>
        <translation>Do you want to discard the changes?</translation>
    </message>
    <message>
        <source>É necessário informar uma data para início da vigência da nova regra.</source>
        <translation>A start date of the new rule&apos;s validity is required.</translation>
    </message>
    <message>
        <source>Existem documentos relacionados a data escolhida. Utilize a opção &quot;Aplicar a alteração a partir do documento selecionado&quot;.</source>
        <translation>There are documents related to the chosen date. Use the option &quot;Apply the change from the selected document on&quot;.</translation>
    </message>
    <message>
        <source>Deseja criar cópia da regra com novo início de vigência?</source>
        <translation>Do you want to create a copy of the rule with a new start of validity?</translation>
    </message>
    <message>
        <source>Nenhum documento foi selecionado para processar&quot;.</source>
        <translation>No document was selected to process.</translation>
    </message>
    <message>
        <source>O período contábil %1 está fechado.
Desmarque os documentos desse período para reprocessar os demais.</source>
        <translation>The accounting period %1 is closed.
Untick the documents of that period to reprocess the others.</translation>
    </message>
    <message>
        <source>Os períodos contábeis %1 estão fechados.
Desmarque os documentos desses períodos para reprocessar os demais.</source>
        <translation>The accounting periods %1 are closed.
Untick the documents of those periods to reprocess the others.</translation>
    </message>
    <message>
        <source>Deseja criar cópia da regra com início de vigência em %1 e reprocessar os %2 documentos selecionados aplicando a nova regra?</source>
        <translation>Do you want to create a copy of the rule valid from %1 and reprocess the %2 selected documents with the new rule?</translation>
    </message>
    <message>
        <source>Parâmetros dos Impostos de Entrada - Cobertura das regras</source>
        <translation>Incoming Tax Parameters - Rule coverage</translation>
    </message>
    <message>
        <source>Calcular</source>
        <translation>Calculate</translation>
    </message>
    <message>
        <source>Entradas de</source>
        <translation>Entries from</translation>
    </message>
    <message>
        <source>a</source>
        <translation>to</translation>
    </message>
    <message>
        <source>Imposto</source>
        <translation>Tax</translation>
    </message>
    <message>
        <source>Chaves sem regra</source>
        <translation>Keys without a rule</translation>
    </message>
    <message>
        <source>Chaves ambíguas</source>
        <translation>Ambiguous keys</translation>
    </message>
    <message>
        <source>Regra fora da vigência</source>
        <translation>Rule out of its validity</translation>
    </message>
    <message>
        <source>Regra diferente da atual</source>
        <translation>Rule other than the current one</translation>
    </message>
    <message>
        <source>Situação</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>UF Origem</source>
        <translation>Origin UF</translation>
    </message>
    <message>
        <source>UF Destino</source>
        <translation>Destination UF</translation>
    </message>
    <message>
        <source>Natureza</source>
        <translation>Nature</translation>
    </message>
    <message>
        <source>Enquadramento</source>
        <translation>Tax Regime</translation>
    </message>
    <message>
        <source>Itens</source>
        <translation>Items</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>Nota</source>
        <translation>Invoice</translation>
    </message>
    <message>
        <source>Entrada</source>
        <translation>Entry</translation>
    </message>
    <message>
        <source>Regra Gravada</source>
        <translation>Stored Rule</translation>
    </message>
    <message>
        <source>Regras Atuais</source>
        <translation>Current Rules</translation>
    </message>
    <message>
        <source>Exportar CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>Arquivo</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Empresa não definida na sessão.</source>
        <translation>No company set for the session.</translation>
    </message>
    <message>
        <source>Informe o período.</source>
        <translation>Enter the period.</translation>
    </message>
    <message>
        <source>Cálculo cancelado.</source>
        <translation>Calculation cancelled.</translation>
    </message>
    <message>
        <source>%1 itens de notas fiscais de entrada analisados.</source>
        <translation>%1 incoming invoice items analysed.</translation>
    </message>
    <message>
        <source>Informe o arquivo.</source>
        <translation>Enter the file.</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo %1.</source>
        <translation>The file %1 could not be written.</translation>
    </message>
    <message>
        <source>Relatório exportado para %1.</source>
        <translation>Report exported to %1.</translation>
    </message>
    <message>
        <source>Parâmetros dos Impostos de Entrada - Registros em conflito</source>
        <translation>Incoming Tax Parameters - Conflicting records</translation>
    </message>
    <message>
        <source>Destino escolhido para cópia:</source>
        <translation>Destination chosen for the copy:</translation>
    </message>
    <message>
        <source>Registros em conflito</source>
        <translation>Conflicting records</translation>
    </message>
    <message>
        <source>Anterior</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>Próximo</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Campos</source>
        <translation>Fields</translation>
    </message>
    <message>
        <source>Registro Origem</source>
        <translation>Source Record</translation>
    </message>
    <message>
        <source>Registro Novo</source>
        <translation>New Record</translation>
    </message>
    <message>
        <source>Registro que houve conflito</source>
        <translation>Record in conflict</translation>
    </message>
    <message>
        <source>Registro Existente</source>
        <translation>Existing Record</translation>
    </message>
    <message>
        <source>Código</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Cód. Classificação</source>
        <translation>Classification Code</translation>
    </message>
    <message>
        <source>Copiar Regras de Impostos de Entrada - ICMS</source>
        <translation>Copy Incoming Tax Rules - ICMS</translation>
    </message>
    <message>
        <source>Copiar Regras de Impostos de Entrada - IPI</source>
        <translation>Copy Incoming Tax Rules - IPI</translation>
    </message>
    <message>
        <source>Copiar Regras de Impostos de Entrada - PIS/COFINS</source>
        <translation>Copy Incoming Tax Rules - PIS/COFINS</translation>
    </message>
    <message>
        <source>Fazer a cópia das Regras selecionadas</source>
        <translation>Copy the selected Rules</translation>
    </message>
    <message>
        <source> Copiar os registros selecionados para o seguinte DESTINO </source>
        <translation> Copy the selected records to the following DESTINATION </translation>
    </message>
    <message>
        <source>é necessário selecionar um DESTINO para realização a cópia.</source>
        <translation>a DESTINATION must be selected to make the copy.</translation>
    </message>
    <message>
        <source>É necessário selecionar %1 &quot;%2&quot; como destino.</source>
        <translation>&quot;%2&quot; must be selected as the destination.</translation>
    </message>
    <message>
        <source>Parâmetros dos Impostos de Entrada - Qual regra se aplica?</source>
        <translation>Incoming Tax Parameters - Which rule applies?</translation>
    </message>
    <message>
        <source>Ir para a regra</source>
        <translation>Go to the rule</translation>
    </message>
    <message>
        <source>Mostrar a regra selecionada na grade do editor</source>
        <translation>Show the selected rule in the editor&apos;s grid</translation>
    </message>
    <message>
        <source>Nota Fiscal...</source>
        <translation>Invoice...</translation>
    </message>
    <message>
        <source>Item...</source>
        <translation>Item...</translation>
    </message>
    <message>
        <source>Escolha uma nota fiscal e um item, ou informe a chave.</source>
        <translation>Choose an invoice and an item, or enter the key.</translation>
    </message>
    <message>
        <source>Explicar</source>
        <translation>Explain</translation>
    </message>
    <message>
        <source>Regra</source>
        <translation>Rule</translation>
    </message>
    <message>
        <source>Vigência</source>
        <translation>Validity</translation>
    </message>
    <message>
        <source>Inicial</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Final</source>
        <translation>End</translation>
    </message>
    <message>
        <source>Por que não se aplica</source>
        <translation>Why it does not apply</translation>
    </message>
    <message>
        <source>Nota fiscal escolhida; escolha o item.</source>
        <translation>Invoice chosen; choose the item.</translation>
    </message>
    <message>
        <source>Item de nota fiscal não encontrado.</source>
        <translation>Invoice item not found.</translation>
    </message>
    <message>
        <source>Item %1 da nota %2: %3 (entrada %4)</source>
        <translation>Item %1 of invoice %2: %3 (entry %4)</translation>
    </message>
    <message>
        <source>Informe a categoria.</source>
        <translation>Enter the category.</translation>
    </message>
    <message>
        <source>Informe a data de entrada.</source>
        <translation>Enter the entry date.</translation>
    </message>
    <message>
        <source>NCM não encontrado.</source>
        <translation>NCM not found.</translation>
    </message>
    <message>
        <source>Chave informada.</source>
        <translation>Key entered.</translation>
    </message>
    <message>
        <source>Ambiguidade: as regras %1 se aplicam com a mesma especificidade.</source>
        <translation>Ambiguity: the rules %1 apply with the same specificity.</translation>
    </message>
    <message>
        <source>Aplica-se a regra %1.</source>
        <translation>Rule %1 applies.</translation>
    </message>
    <message>
        <source>Nenhuma regra se aplica.</source>
        <translation>No rule applies.</translation>
    </message>
    <message>
        <source>Nenhuma regra selecionada.</source>
        <translation>No rule selected.</translation>
    </message>
    <message>
        <source>A regra gravada no item (%1) é a que se aplica.</source>
        <translation>The rule stored on the item (%1) is the one that applies.</translation>
    </message>
    <message>
        <source>O item não tem regra gravada.%1</source>
        <translation>The item has no stored rule.%1</translation>
    </message>
    <message>
        <source>A regra gravada no item foi excluída.%1</source>
        <translation>The rule stored on the item was deleted.%1</translation>
    </message>
    <message>
        <source>A regra gravada no item (%1) não corresponde mais ao item: %2.%3</source>
        <translation>The rule stored on the item (%1) no longer matches the item: %2.%3</translation>
    </message>
    <message>
        <source>A regra gravada no item (%1) foi encerrada e uma versão posterior a substitui.%2</source>
        <translation>The rule stored on the item (%1) was ended and a later version replaces it.%2</translation>
    </message>
    <message>
        <source>A regra gravada no item (%1) não vale mais na data de entrada.%2</source>
        <translation>The rule stored on the item (%1) is no longer valid on the entry date.%2</translation>
    </message>
    <message>
        <source>A regra gravada no item (%1) ainda se aplica, mas uma regra mais específica foi cadastrada.%2</source>
        <translation>The rule stored on the item (%1) still applies, but a more specific rule was added.%2</translation>
    </message>
    <message>
        <source>A regra gravada no item (%1) se aplica, mas não é a única.%2</source>
        <translation>The rule stored on the item (%1) applies, but it is not the only one.%2</translation>
    </message>
    <message>
        <source> Hoje se aplica a regra %1.</source>
        <translation> Today rule %1 applies.</translation>
    </message>
    <message>
        <source> Hoje mais de uma regra se aplica.</source>
        <translation> Today more than one rule applies.</translation>
    </message>
    <message>
        <source> Hoje nenhuma regra se aplica.</source>
        <translation> Today no rule applies.</translation>
    </message>
    <message>
        <source>Reprocessamento Impostos Notas Fiscais Entrada</source>
        <translation>Reprocessing Taxes of Incoming Invoices</translation>
    </message>
    <message>
        <source>Tentar novamente</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Reprocessamento interrompido por um erro.
Notas Fiscais reprocessadas: %1 de %2.
Não reprocessadas: %3.</source>
        <translation>Reprocessing stopped by an error.
Invoices reprocessed: %1 of %2.
Not reprocessed: %3.</translation>
    </message>
    <message>
        <source>Aguarde, reprocessando impostos de %1 ítens de Notas Fiscais de Entrada...</source>
        <translation>Please wait, reprocessing the taxes of %1 incoming invoice items...</translation>
    </message>
    <message>
        <source>Reprocessamento das Notas Fiscais de Entrada concluído.</source>
        <translation>Reprocessing of the incoming invoices finished.</translation>
    </message>
    <message>
        <source>Esta regra está em conflito com uma regra já existente.
Deseja visualizar os detalhes do conflito?</source>
        <translation>This rule conflicts with an existing rule.
Do you want to see the details of the conflict?</translation>
    </message>
    <message>
        <source>Ocorreram conflitos de regras durante o processo de cópia e alguns registros não puderam ser copiados.
Os Registros conflitantes serão descartados.

Clique em &quot;OK&quot; para verificar os casos.</source>
        <translation>Rule conflicts occurred during the copy and some records could not be copied.
The conflicting records will be discarded.

Click &quot;OK&quot; to review the cases.</translation>
    </message>
    <message>
        <source>É necessário selecionar regra para a realização da cópia</source>
        <translation>A rule must be selected to make the copy</translation>
    </message>
    <message>
        <source>Cópia realizada com sucesso.</source>
        <translation>Copy completed successfully.</translation>
    </message>
    <message>
        <source>Grave ou cancele a regra em edição antes de ir para outra regra.</source>
        <translation>Save or cancel the rule being edited before going to another rule.</translation>
    </message>
    <message>
        <source>A regra %1 não aparece na grade: sua categoria não existe mais.</source>
        <translation>Rule %1 is not shown in the grid: its category no longer exists.</translation>
    </message>
    <message>
        <source>A regra de ICMS possui %1 documentos relacionados.</source>
        <translation>The ICMS rule has %1 related documents.</translation>
    </message>
    <message>
        <source>A regra de IPI possui %1 documentos relacionados.</source>
        <translation>The IPI rule has %1 related documents.</translation>
    </message>
    <message>
        <source>A regra de PISCOFINS possui %1 documentos relacionados.</source>
        <translation>The PISCOFINS rule has %1 related documents.</translation>
    </message>
    <message>
        <source>Deseja revisar o impacto dessas alterações e definir as ações desejadas?</source>
        <translation>Do you want to review the impact of these changes and choose what to do?</translation>
    </message>
    <message>
        <source>As alterações foram descartadas.</source>
        <translation>The changes were discarded.</translation>
    </message>
    <message>
        <source>A Categoria não pode ser do tipo &quot;DEVOLUÇÃO&quot;</source>
        <translation>The Category cannot be of the type &quot;DEVOLUÇÃO&quot; (return)</translation>
    </message>
    <message>
        <source>Categoria não encontrada.</source>
        <translation>Category not found.</translation>
    </message>
    <message>
        <source>Fornecedor não encontrado.</source>
        <translation>Supplier not found.</translation>
    </message>
    <message>
        <source>Adiciona registro </source>
        <translation>Adds a record</translation>
    </message>
    <message>
        <source>Adiciona registro</source>
        <translation>Adds a record</translation>
    </message>
    <message>
        <source>Modifica registro </source>
        <translation>Modifies the record</translation>
    </message>
    <message>
        <source>Modifica registro</source>
        <translation>Modifies the record</translation>
    </message>
    <message>
        <source>Exclui registro </source>
        <translation>Deletes the record</translation>
    </message>
    <message>
        <source>Exclui registro</source>
        <translation>Deletes the record</translation>
    </message>
    <message>
        <source>Gravar registro </source>
        <translation>Saves the record</translation>
    </message>
    <message>
        <source>Gravar registro</source>
        <translation>Saves the record</translation>
    </message>
    <message>
        <source>Cancelar Edição</source>
        <translation>Cancel Editing</translation>
    </message>
    <message>
        <source>%1 de %2 regras</source>
        <translation>%1 of %2 rules</translation>
    </message>
    <message>
        <source>Não foi selecionado um registro para excluir</source>
        <translation>No record was selected for deletion</translation>
    </message>
    <message>
        <source>Deseja realmente excluir os registros selecionados?</source>
        <translation>Do you really want to delete the selected records?</translation>
    </message>
    <message>
        <source>É obrigatório informar o campo &quot;%1&quot;</source>
        <translation>The field &quot;%1&quot; is required</translation>
    </message>
    <message>
        <source>A &quot;Data Final&quot; da Vigência não pode ser maior que a &quot;Data Inicial&quot;</source>
        <translation>The validity&apos;s &quot;End Date&quot; cannot be later than the &quot;Start Date&quot;</translation>
    </message>
    <message>
        <source>O código &quot;%1&quot; não existe na lista do campo &quot;%2&quot;.</source>
        <translation>The code &quot;%1&quot; is not in the list of the field &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>O valor do campo &quot;%1&quot; deve ser um número entre 0 e 100.</source>
        <translation>The value of the field &quot;%1&quot; must be a number between 0 and 100.</translation>
    </message>
    <message>
        <source>O valor do campo &quot;%1&quot; deve ser um número maior ou igual a 0.</source>
        <translation>The value of the field &quot;%1&quot; must be a number greater than or equal to 0.</translation>
    </message>
    <message>
        <source>O usuário não tem permissão para incluir regras.</source>
        <translation>The user is not allowed to add rules.</translation>
    </message>
    <message>
        <source>O usuário não tem permissão para alterar regras.</source>
        <translation>The user is not allowed to change rules.</translation>
    </message>
    <message>
        <source>O usuário não tem permissão para excluir regras.</source>
        <translation>The user is not allowed to delete rules.</translation>
    </message>
    <message>
        <source>O usuário não tem permissão para esta alteração.</source>
        <translation>The user is not allowed to make this change.</translation>
    </message>
    <message>
        <source>Código Regra</source>
        <translation>Rule Code</translation>
    </message>
    <message>
        <source>Código Categoria</source>
        <translation>Category Code</translation>
    </message>
    <message>
        <source>Data Inicial</source>
        <translation>Start Date</translation>
    </message>
    <message>
        <source>Data Final</source>
        <translation>End Date</translation>
    </message>
    <message>
        <source>ST Interna</source>
        <translation>Internal ST</translation>
    </message>
    <message>
        <source>ST Redução</source>
        <translation>ST Reduction</translation>
    </message>
    <message>
        <source>Alíquota Diferimento</source>
        <translation>Deferral Rate</translation>
    </message>
    <message>
        <source>Aliquota Diferimento</source>
        <translation>Deferral Rate</translation>
    </message>
    <message>
        <source>Alíquota Origem</source>
        <translation>Origin Rate</translation>
    </message>
    <message>
        <source>Alíq. ICMS Interno</source>
        <translation>Internal ICMS Rate</translation>
    </message>
    <message>
        <source>Diferencial Alíquota</source>
        <translation>Rate Differential</translation>
    </message>
    <message>
        <source>Base de Crédito</source>
        <translation>Credit Base</translation>
    </message>
    <message>
        <source>Tipo de Crédito</source>
        <translation>Credit Type</translation>
    </message>
    <message>
        <source>Alíquota PIS</source>
        <translation>PIS Rate</translation>
    </message>
    <message>
        <source>Alíquota COFINS</source>
        <translation>COFINS Rate</translation>
    </message>
    <message>
        <source>Crédito Presumido</source>
        <translation>Presumed Credit</translation>
    </message>
    <message>
        <source>Forma Cálculo</source>
        <translation>Calculation Method</translation>
    </message>
    <message>
        <source>A data de início da nova regra deve ser posterior ao início de vigência da regra atual (%1).</source>
        <translation>The new rule&apos;s start date must be after the start of the current rule&apos;s validity (%1).</translation>
    </message>
    <message>
        <source>A vigência da regra atual termina em %1 e não pode ser prorrogada.
Informe uma data de início até %2.</source>
        <translation>The current rule&apos;s validity ends on %1 and cannot be extended.
Enter a start date up to %2.</translation>
    </message>
    <message>
        <source>A data final da nova regra (%1) é anterior à data de início escolhida (%2).</source>
        <translation>The new rule&apos;s end date (%1) is before the chosen start date (%2).</translation>
    </message>
    <message>
        <source>A nova regra teria vigência sobreposta à regra %1 (%2 a %3).
Informe uma data final para a nova regra anterior ao início dessa regra.</source>
        <translation>The new rule&apos;s validity would overlap rule %1 (%2 to %3).
Enter an end date for the new rule before that rule starts.</translation>
    </message>
    <message>
        <source>sem data final</source>
        <translation>no end date</translation>
    </message>
    <message>
        <source>A regra foi alterada por outro usuário e não foi excluída.
Clique em &quot;Localiza&quot; para ver a regra gravada.</source>
        <translation>The rule was changed by another user and was not deleted.
Click &quot;Find&quot; to see the stored rule.</translation>
    </message>
    <message>
        <source>A regra foi alterada por outro usuário e não pode ser gravada.
Suas alterações continuam na tela; clique em &quot;Localiza&quot; para ver a regra gravada.</source>
        <translation>The rule was changed by another user and cannot be saved.
Your changes stay on the screen; click &quot;Find&quot; to see the stored rule.</translation>
    </message>
    <message>
        <source>A regra já havia sido excluída por outro usuário.</source>
        <translation>The rule had already been deleted by another user.</translation>
    </message>
    <message>
        <source>A regra foi excluída por outro usuário e não pode ser gravada.
Suas alterações continuam na tela; clique em &quot;Localiza&quot; para atualizar as regras.</source>
        <translation>The rule was deleted by another user and cannot be saved.
Your changes stay on the screen; click &quot;Find&quot; to refresh the rules.</translation>
    </message>
    <message>
        <source>Esta regra está em conflito com uma regra gravada por outro usuário.</source>
        <translation>This rule conflicts with a rule another user stored.</translation>
    </message>
    <message>
        <source>Outro usuário alterou regras alcançadas por esta regra e ela não foi gravada.
Grave novamente para revisar o impacto da alteração.</source>
        <translation>Another user changed rules this rule reaches and it was not saved.
Save again to review the impact of the change.</translation>
    </message>
    <message>
        <source>A Regra não pode ser excluída porque já existe Notas Fiscais de Entrada vinculadas</source>
        <translation>The Rule cannot be deleted because incoming invoices are already linked to it</translation>
    </message>
    <message>
        <source>Localizar Categoria</source>
        <translation>Find Category</translation>
    </message>
    <message>
        <source>Pesquisar Fornecedor</source>
        <translation>Search Supplier</translation>
    </message>
    <message>
        <source>Estoque</source>
        <translation>Stock</translation>
    </message>
    <message>
        <source>Criação</source>
        <translation>Created</translation>
    </message>
    <message>
        <source>Alteração</source>
        <translation>Changed</translation>
    </message>
    <message>
        <source>ST Formato</source>
        <translation>ST Format</translation>
    </message>
    <message>
        <source>Uusário</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Usuário</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Razao Social</source>
        <translation>Company Name</translation>
    </message>
    <message>
        <source>Sequence %1 não existe!</source>
        <translation>Sequence %1 does not exist!</translation>
    </message>
    <message>
        <source>Sequencial</source>
        <translation>Sequence No.</translation>
    </message>
    <message>
        <source>Registro duplicado: já existe um registro com a mesma chave (%1).</source>
        <translation>Duplicate record: a record with the same key already exists (%1).</translation>
    </message>
    <message>
        <source>Registro duplicado: já existe um registro com a mesma chave.</source>
        <translation>Duplicate record: a record with the same key already exists.</translation>
    </message>
    <message>
        <source>Campo obrigatório não informado (%1).</source>
        <translation>Required field not entered (%1).</translation>
    </message>
    <message>
        <source>Campo obrigatório não informado.</source>
        <translation>Required field not entered.</translation>
    </message>
    <message>
        <source>Valor não permitido: a regra de validação do campo não foi atendida (%1).</source>
        <translation>Value not allowed: the field&apos;s validation rule was not met (%1).</translation>
    </message>
    <message>
        <source>Valor não permitido: a regra de validação do campo não foi atendida.</source>
        <translation>Value not allowed: the field&apos;s validation rule was not met.</translation>
    </message>
    <message>
        <source>Registro relacionado não encontrado: o valor informado não existe no cadastro de origem (%1).</source>
        <translation>Related record not found: the value entered does not exist in its source register (%1).</translation>
    </message>
    <message>
        <source>Registro relacionado não encontrado: o valor informado não existe no cadastro de origem.</source>
        <translation>Related record not found: the value entered does not exist in its source register.</translation>
    </message>
    <message>
        <source>O registro não pode ser excluído ou alterado porque existem registros dependentes (%1).</source>
        <translation>The record cannot be deleted or changed because dependent records exist (%1).</translation>
    </message>
    <message>
        <source>O registro não pode ser excluído ou alterado porque existem registros dependentes.</source>
        <translation>The record cannot be deleted or changed because dependent records exist.</translation>
    </message>
    <message>
        <source>Tabela ou visão inexistente, ou o usuário não tem acesso a ela.</source>
        <translation>Table or view does not exist, or the user has no access to it.</translation>
    </message>
    <message>
        <source>Coluna inválida (%1).</source>
        <translation>Invalid column (%1).</translation>
    </message>
    <message>
        <source>Coluna inválida.</source>
        <translation>Invalid column.</translation>
    </message>
    <message>
        <source>Sequência inexistente no banco de dados.</source>
        <translation>Sequence does not exist in the database.</translation>
    </message>
    <message>
        <source>O usuário não tem privilégio para executar esta operação.</source>
        <translation>The user has no privilege to run this operation.</translation>
    </message>
    <message>
        <source>Senha do papel de banco de dados inválida.</source>
        <translation>Invalid database role password.</translation>
    </message>
    <message>
        <source>Papel de banco de dados inexistente (%1).</source>
        <translation>Database role does not exist (%1).</translation>
    </message>
    <message>
        <source>Papel de banco de dados inexistente.</source>
        <translation>Database role does not exist.</translation>
    </message>
    <message>
        <source>Registro bloqueado por outro usuário. Tente novamente em instantes.</source>
        <translation>Record locked by another user. Try again in a moment.</translation>
    </message>
    <message>
        <source>Número inválido.</source>
        <translation>Invalid number.</translation>
    </message>
    <message>
        <source>Valor inválido para o campo.</source>
        <translation>Invalid value for the field.</translation>
    </message>
    <message>
        <source>Valor maior que o tamanho permitido para o campo.</source>
        <translation>Value longer than the field allows.</translation>
    </message>
    <message>
        <source>Valor maior que a precisão permitida para o campo.</source>
        <translation>Value larger than the field&apos;s precision allows.</translation>
    </message>
    <message>
        <source>Rotina inexistente no banco de dados (%1).</source>
        <translation>Routine does not exist in the database (%1).</translation>
    </message>
    <message>
        <source>Rotina inexistente no banco de dados.</source>
        <translation>Routine does not exist in the database.</translation>
    </message>
    <message>
        <source>Com filtro, age só nas regras mostradas; a contagem, a cópia e a exclusão também usam só as regras marcadas que o filtro mostra.</source>
        <translation>With a filter, acts only on the rules shown; the count, the copy and the deletion also use only the ticked rules the filter shows.</translation>
    </message>
    <message>
        <source> Categoria</source>
        <translation> Category</translation>
    </message>
    <message>
        <source> UF Origem</source>
        <translation> Origin UF</translation>
    </message>
    <message>
        <source> UF Destino</source>
        <translation> Destination UF</translation>
    </message>
    <message>
        <source> Natureza</source>
        <translation> Nature</translation>
    </message>
    <message>
        <source> Enquadramento</source>
        <translation> Tax Regime</translation>
    </message>
    <message>
        <source> Fornecedor</source>
        <translation> Supplier</translation>
    </message>
    <message>
        <source>&quot;%1&quot; = %2</source>
        <translation>&quot;%1&quot; = %2</translation>
    </message>
    <message>
        <source>Serie</source>
        <translation>Series</translation>
    </message>
    <message>
        <source>Total:%1</source>
        <translation>Total:%1</translation>
    </message>
    <message>
        <source>Categoria diferente</source>
        <translation>different category</translation>
    </message>
    <message>
        <source>UF Origem diferente</source>
        <translation>different origin UF</translation>
    </message>
    <message>
        <source>UF Destino diferente</source>
        <translation>different destination UF</translation>
    </message>
    <message>
        <source>Natureza diferente</source>
        <translation>different nature</translation>
    </message>
    <message>
        <source>Enquadramento diferente</source>
        <translation>different tax regime</translation>
    </message>
    <message>
        <source>NCM diferente</source>
        <translation>different NCM</translation>
    </message>
    <message>
        <source>Fornecedor diferente</source>
        <translation>different supplier</translation>
    </message>
    <message>
        <source>Chave diferente</source>
        <translation>different key</translation>
    </message>
    <message>
        <source>fora da vigência</source>
        <translation>out of its validity</translation>
    </message>
    <message>
        <source>A operação esperou por um registro que outro usuário bloqueou ao mesmo tempo e foi desfeita. Tente novamente.</source>
        <translation>The operation waited for a record that another user locked at the same time and was undone. Try again.</translation>
    </message>
    <message>
        <source>Erro interno do banco de dados ao executar a operação.</source>
        <translation>Internal database error while running the operation.</translation>
    </message>
    <message>
        <source>Comando inválido enviado ao banco de dados.</source>
        <translation>Invalid command sent to the database.</translation>
    </message>
    <message>
        <source>Nome de tabela inválido no comando enviado ao banco de dados.</source>
        <translation>Invalid table name in the command sent to the database.</translation>
    </message>
    <message>
        <source>Palavra-chave ausente no comando enviado ao banco de dados.</source>
        <translation>Missing keyword in the command sent to the database.</translation>
    </message>
    <message>
        <source>Parêntese de fechamento ausente no comando enviado ao banco de dados.</source>
        <translation>Missing closing parenthesis in the command sent to the database.</translation>
    </message>
    <message>
        <source>Número de argumentos inválido em uma função do comando.</source>
        <translation>Invalid number of arguments in a function of the command.</translation>
    </message>
    <message>
        <source>Caractere inválido no comando enviado ao banco de dados.</source>
        <translation>Invalid character in the command sent to the database.</translation>
    </message>
    <message>
        <source>Coluna ambígua no comando enviado ao banco de dados.</source>
        <translation>Ambiguous column in the command sent to the database.</translation>
    </message>
    <message>
        <source>Tipos de dados incompatíveis.</source>
        <translation>Inconsistent data types.</translation>
    </message>
    <message>
        <source>Comando enviado ao banco de dados terminado de forma incorreta.</source>
        <translation>Command sent to the database not properly ended.</translation>
    </message>
    <message>
        <source>Expressão ausente no comando enviado ao banco de dados.</source>
        <translation>Missing expression in the command sent to the database.</translation>
    </message>
    <message>
        <source>Função de agrupamento sem o agrupamento correspondente.</source>
        <translation>Group function without its matching grouping.</translation>
    </message>
    <message>
        <source>Argumentos insuficientes para uma função do comando.</source>
        <translation>Not enough arguments for a function of the command.</translation>
    </message>
    <message>
        <source>Não é permitido somar uma data a outra data.</source>
        <translation>A date cannot be added to another date.</translation>
    </message>
    <message>
        <source>Expressão fora do agrupamento do comando.</source>
        <translation>Expression outside the grouping of the command.</translation>
    </message>
    <message>
        <source>Nem todos os parâmetros do comando foram informados.</source>
        <translation>Not all parameters of the command were supplied.</translation>
    </message>
    <message>
        <source>Argumento fora do intervalo permitido.</source>
        <translation>Argument out of the allowed range.</translation>
    </message>
    <message>
        <source>Divisão por zero.</source>
        <translation>Division by zero.</translation>
    </message>
    <message>
        <source>Formato de número inválido.</source>
        <translation>Invalid number format.</translation>
    </message>
    <message>
        <source>Aspas duplas sem fechamento em um nome do comando.</source>
        <translation>Unclosed double quotes in a name of the command.</translation>
    </message>
    <message>
        <source>Comentário sem fechamento no comando enviado ao banco de dados.</source>
        <translation>Unclosed comment in the command sent to the database.</translation>
    </message>
    <message>
        <source>Texto entre aspas sem fechamento no comando enviado ao banco de dados.</source>
        <translation>Unclosed quoted text in the command sent to the database.</translation>
    </message>
    <message>
        <source>Formato de data não reconhecido.</source>
        <translation>Date format not recognised.</translation>
    </message>
    <message>
        <source>A data informada tem mais caracteres que o formato de data.</source>
        <translation>The date entered has more characters than the date format.</translation>
    </message>
    <message>
        <source>A data informada é curta demais para o formato de data.</source>
        <translation>The date entered is too short for the date format.</translation>
    </message>
    <message>
        <source>Ano inválido: deve estar entre -4713 e 9999 e ser diferente de 0.</source>
        <translation>Invalid year: it must be between -4713 and 9999 and other than 0.</translation>
    </message>
    <message>
        <source>Mês inválido na data informada.</source>
        <translation>Invalid month in the date entered.</translation>
    </message>
    <message>
        <source>Dia inválido: deve estar entre 1 e o último dia do mês.</source>
        <translation>Invalid day: it must be between 1 and the last day of the month.</translation>
    </message>
    <message>
        <source>Hora inválida: deve estar entre 1 e 12.</source>
        <translation>Invalid hour: it must be between 1 and 12.</translation>
    </message>
    <message>
        <source>Hora inválida: deve estar entre 0 e 23.</source>
        <translation>Invalid hour: it must be between 0 and 23.</translation>
    </message>
    <message>
        <source>Minutos inválidos: devem estar entre 0 e 59.</source>
        <translation>Invalid minutes: they must be between 0 and 59.</translation>
    </message>
    <message>
        <source>Segundos inválidos: devem estar entre 0 e 59.</source>
        <translation>Invalid seconds: they must be between 0 and 59.</translation>
    </message>
    <message>
        <source>Informe AM/A.M. ou PM/P.M. na hora.</source>
        <translation>Enter AM/A.M. or PM/P.M. in the time.</translation>
    </message>
    <message>
        <source>Foi encontrado um caractere não numérico onde se esperava um número.</source>
        <translation>A non-numeric character was found where a number was expected.</translation>
    </message>
    <message>
        <source>O valor informado não corresponde ao formato esperado.</source>
        <translation>The value entered does not match the expected format.</translation>
    </message>
    <message>
        <source>Formato com especificadores de precisão demais.</source>
        <translation>Format with too many precision specifiers.</translation>
    </message>
    <message>
        <source>Recurso não disponível no banco de dados.</source>
        <translation>Feature not available in the database.</translation>
    </message>
    <message>
        <source>A conexão com o banco de dados foi interrompida.</source>
        <translation>The connection to the database was lost.</translation>
    </message>
    <message>
        <source>Erro de sintaxe em um bloco enviado ao banco de dados.</source>
        <translation>Syntax error in a block sent to the database.</translation>
    </message>
    <message>
        <source>Sequência ainda não utilizada nesta sessão.</source>
        <translation>Sequence not used yet in this session.</translation>
    </message>
    <message>
        <source>Outro usuário alterou os mesmos dados ao mesmo tempo e a operação foi desfeita. Tente novamente.</source>
        <translation>Another user changed the same data at the same time and the operation was undone. Try again.</translation>
    </message>
    <message>
        <source>Banco de dados da conexão não encontrado.</source>
        <translation>The connection&apos;s database was not found.</translation>
    </message>
    <message>
        <source>Configuração de idioma do banco de dados inválida.</source>
        <translation>Invalid language setting of the database.</translation>
    </message>
    <message>
        <source>Colchete sem fechamento em uma expressão regular.</source>
        <translation>Unclosed bracket in a regular expression.</translation>
    </message>
    <message>
        <source>O banco de dados está aberto somente para leitura.</source>
        <translation>The database is open for reading only.</translation>
    </message>
    <message>
        <source>O conjunto de caracteres a remover deve ter um só caractere.</source>
        <translation>The set of characters to remove must have a single character.</translation>
    </message>
    <message>
        <source>Tempo de espera por bloqueio ausente ou inválido.</source>
        <translation>Missing or invalid lock wait time.</translation>
    </message>
    <message>
        <source>Parte de data inválida para extração.</source>
        <translation>Invalid date part to extract.</translation>
    </message>
    <message>
        <source>Número ou tipos de argumentos inválidos na chamada da rotina (%1).</source>
        <translation>Invalid number or types of arguments in the call of the routine (%1).</translation>
    </message>
    <message>
        <source>Número ou tipos de argumentos inválidos na chamada da rotina.</source>
        <translation>Invalid number or types of arguments in the call of the routine.</translation>
    </message>
    <message>
        <source>O banco de dados recusou a operação (%1). Use &quot;Copiar informações técnicas&quot; para ver os detalhes.</source>
        <translation>The database refused the operation (%1). Use &quot;Copy technical details&quot; to see the details.</translation>
    </message>
    <message>
        <source>O campo &apos;%1&apos; não pode ser alterado.</source>
        <translation>The field &apos;%1&apos; cannot be changed.</translation>
    </message>
    <message>
        <source>O campo &apos;%1&apos; deve ser informado.</source>
        <translation>The field &apos;%1&apos; is required.</translation>
    </message>
    <message>
        <source>Não há registro para esta operação.</source>
        <translation>There is no record for this operation.</translation>
    </message>
    <message>
        <source>O registro não foi gravado: a %1 atingiu %2 registros em vez de 1. Ele pode ter sido alterado ou excluído por outro usuário.</source>
        <translation>The record was not saved: the %1 reached %2 records instead of 1. It may have been changed or deleted by another user.</translation>
    </message>
    <message>
        <source>inclusão</source>
        <translation>insertion</translation>
    </message>
    <message>
        <source>alteração</source>
        <translation>change</translation>
    </message>
    <message>
        <source>exclusão</source>
        <translation>deletion</translation>
    </message>
    <message>
        <source>Existem %1 itens de Notas Fiscais de Entrada gravados com uma regra de %2 cuja vigência não abrange a data de entrada deles.</source>
        <translation>There are %1 incoming invoice items saved with a %2 rule whose validity does not cover their entry date.</translation>
    </message>
    <message>
        <source>Deseja reprocessá-los agora pela regra vigente nessa data?</source>
        <translation>Do you want to reprocess them now under the rule in force on that date?</translation>
    </message>
    <message>
        <source>Aguarde, reprocessando impostos de %1 itens de Notas Fiscais de Entrada...</source>
        <translation>Please wait, reprocessing the taxes of %1 incoming invoice items...</translation>
    </message>
    <message>
        <source>Ler novamente as regras gravadas</source>
        <translation>Read the stored rules again</translation>
    </message>
    <message>
        <source>Primeira página</source>
        <translation>First page</translation>
    </message>
    <message>
        <source>Página anterior</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>Próxima página</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>Última página</source>
        <translation>Last page</translation>
    </message>
    <message>
        <source>de %1</source>
        <translation>of %1</translation>
    </message>
    <message>
        <source>Largura da página</source>
        <translation>Page width</translation>
    </message>
    <message>
        <source>Página</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>Imprimir</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>&amp;Imprimir</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprimir na impressora padrão</source>
        <translation>Print on the default printer</translation>
    </message>
    <message>
        <source>Salvar &amp;PDF</source>
        <translation>Save &amp;PDF</translation>
    </message>
    <message>
        <source>Exportar &amp;CSV</source>
        <translation>Export &amp;CSV</translation>
    </message>
    <message>
        <source>As linhas mostradas, na ordem da grade, para planilhas</source>
        <translation>The rows shown, in the grid&apos;s order, for spreadsheets</translation>
    </message>
    <message>
        <source>&amp;Fechar</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Preparando a impressão das regras...</source>
        <translation>Preparing the rules for printing...</translation>
    </message>
    <message>
        <source>Impressão cancelada.</source>
        <translation>Printing cancelled.</translation>
    </message>
    <message>
        <source>Imprimindo as regras...</source>
        <translation>Printing the rules...</translation>
    </message>
    <message>
        <source>Gravação cancelada; o arquivo %1 não foi alterado.</source>
        <translation>Saving cancelled; the file %1 was not changed.</translation>
    </message>
    <message>
        <source>Gravando o PDF...</source>
        <translation>Saving the PDF...</translation>
    </message>
    <message>
        <source>Relatório gravado em %1 (%2).</source>
        <translation>Report saved to %1 (%2).</translation>
    </message>
    <message>
        <source>1 página</source>
        <translation>1 page</translation>
    </message>
    <message>
        <source>%1 páginas</source>
        <translation>%1 pages</translation>
    </message>
    <message>
        <source>%1 %2 exportadas para %3.</source>
        <translation>%1 %2 exported to %3.</translation>
    </message>
    <message>
        <source>regras</source>
        <translation>rules</translation>
    </message>
    <message>
        <source>linhas</source>
        <translation>rows</translation>
    </message>
    <message>
        <source>Parâmetros dos Impostos de Entrada - %1</source>
        <translation>Incoming Tax Parameters - %1</translation>
    </message>
    <message>
        <source>Cobertura das regras</source>
        <translation>Rule coverage</translation>
    </message>
    <message>
        <source>Cobertura das regras - %1 a %2</source>
        <translation>Rule coverage - %1 to %2</translation>
    </message>
    <message>
        <source>Filtro:</source>
        <translation>Filter:</translation>
    </message>
    <message>
        <source>Ordem:</source>
        <translation>Order:</translation>
    </message>
    <message>
        <source>Regras:</source>
        <translation>Rules:</translation>
    </message>
    <message>
        <source>Linhas:</source>
        <translation>Rows:</translation>
    </message>
    <message>
        <source>de</source>
        <translation>of</translation>
    </message>
    <message>
        <source>nenhum</source>
        <translation>none</translation>
    </message>
    <message>
        <source>%1 de %2 linhas</source>
        <translation>%1 of %2 rows</translation>
    </message>
    <message>
        <source>%1 (decrescente)</source>
        <translation>%1 (descending)</translation>
    </message>
    <message>
        <source>padrão (%1)</source>
        <translation>default (%1)</translation>
    </message>
    <message>
        <source>Coberto</source>
        <translation>Covered</translation>
    </message>
    <message>
        <source>Fora da vigência</source>
        <translation>Out of its validity</translation>
    </message>
    <message>
        <source>Diferente da atual</source>
        <translation>Other than the current one</translation>
    </message>
    <message>
        <source>Itens por categoria</source>
        <translation>Items by category</translation>
    </message>
    <message>
        <source>Calcule o relatório para ver o gráfico.</source>
        <translation>Calculate the report to see the chart.</translation>
    </message>
    <message>
        <source>Reprocessar itens</source>
        <translation>Reprocess items</translation>
    </message>
    <message>
        <source>Reprocessar os itens com regra fora da vigência ou diferente da atual, aplicando a regra atual</source>
        <translation>Reprocess the items whose rule is out of its validity or other than the current one, applying the current rule</translation>
    </message>
    <message>
        <source>Nenhum item pode ser reprocessado: não há uma única regra que se aplique hoje aos itens listados.</source>
        <translation>No item can be reprocessed: no single rule applies today to the items listed.</translation>
    </message>
    <message>
        <source>O período contábil %1 está fechado.</source>
        <translation>The accounting period %1 is closed.</translation>
    </message>
    <message>
        <source>Os períodos contábeis %1 estão fechados.</source>
        <translation>The accounting periods %1 are closed.</translation>
    </message>
    <message>
        <source>Nenhum item pode ser reprocessado.</source>
        <translation>No item can be reprocessed.</translation>
    </message>
    <message>
        <source>Deseja reprocessar os %1 itens de %2 notas fiscais de entrada aplicando as regras que se aplicam hoje?</source>
        <translation>Do you want to reprocess the %1 items of %2 incoming invoices under the rules that apply today?</translation>
    </message>
    <message>
        <source>O período contábil %1 está fechado. Seus %2 itens não serão reprocessados.</source>
        <translation>The accounting period %1 is closed. Its %2 items will not be reprocessed.</translation>
    </message>
    <message>
        <source>Os períodos contábeis %1 estão fechados. Seus %2 itens não serão reprocessados.</source>
        <translation>The accounting periods %1 are closed. Their %2 items will not be reprocessed.</translation>
    </message>
    <message>
        <source>%1 itens sem uma única regra que se aplique hoje não serão reprocessados.</source>
        <translation>%1 items without a single rule that applies today will not be reprocessed.</translation>
    </message>
    <message>
        <source>Os itens listados já têm as regras que se aplicam hoje. Calcule o relatório novamente.</source>
        <translation>The items listed already hold the rules that apply today. Calculate the report again.</translation>
    </message>
    <message>
        <source>%1 itens não foram reprocessados: quando seriam gravados, não havia uma única regra que se aplicasse a eles.</source>
        <translation>%1 items were not reprocessed: when they were to be written, no single rule applied to them.</translation>
    </message>
    <message>
        <source>Item %1 da nota %2, %3: nenhuma regra se aplica.</source>
        <translation>Item %1 of invoice %2, %3: no rule applies.</translation>
    </message>
    <message>
        <source>Item %1 da nota %2, %3: as regras %4 se aplicam.</source>
        <translation>Item %1 of invoice %2, %3: rules %4 apply.</translation>
    </message>
    <message>
        <source>E mais %1.</source>
        <translation>And %1 more.</translation>
    </message>
    <message>
        <source>Imprimir as regras da aba atual</source>
        <translation>Print the rules of the current tab</translation>
    </message>
    <message>
        <source>Sem regra</source>
        <translation>No rule</translation>
    </message>
    <message>
        <source>Ambígua</source>
        <translation>Ambiguous</translation>
    </message>
</context>
<context>
    <name>valores</name>
    <message>
        <source>Aplica-se</source>
        <translation>Applies</translation>
    </message>
    <message>
        <source>Ambígua</source>
        <translation>Ambiguous</translation>
    </message>
    <message>
        <source>Menos específica</source>
        <translation>Less specific</translation>
    </message>
    <message>
        <source>Não se aplica</source>
        <translation>Does not apply</translation>
    </message>
    <message>
        <source>Sem regra</source>
        <translation>No rule</translation>
    </message>
    <message>
        <source>Regra fora da vigência</source>
        <translation>Rule out of its validity</translation>
    </message>
    <message>
        <source>Regra gravada diferente da atual</source>
        <translation>Stored rule other than the current one</translation>
    </message>
    <message>
        <source>Distribuidor</source>
        <translation>Distributor</translation>
    </message>
    <message>
        <source>Fabricante</source>
        <translation>Manufacturer</translation>
    </message>
    <message>
        <source>Operador Logístico</source>
        <translation>Logistics Operator</translation>
    </message>
    <message>
        <source>Importador</source>
        <translation>Importer</translation>
    </message>
    <message>
        <source>Base Dupla (Por Dentro)</source>
        <translation>Double Base (Inside)</translation>
    </message>
    <message>
        <source>Base Única (Por Fora)</source>
        <translation>Single Base (Outside)</translation>
    </message>
    <message>
        <source>Consumidor</source>
        <translation>Consumer</translation>
    </message>
    <message>
        <source>Simples Nacional</source>
        <translation>Simples Nacional</translation>
    </message>
    <message>
        <source>Pessoa Jurídica</source>
        <translation>Legal Entity</translation>
    </message>
    <message>
        <source>Pessoa Física</source>
        <translation>Individual</translation>
    </message>
    <message>
        <source>Consumidor Final</source>
        <translation>End Consumer</translation>
    </message>
    <message>
        <source>Categoria diferente</source>
        <translation>Different category</translation>
    </message>
    <message>
        <source>UF Origem diferente</source>
        <translation>Different origin UF</translation>
    </message>
    <message>
        <source>UF Destino diferente</source>
        <translation>Different destination UF</translation>
    </message>
    <message>
        <source>Natureza diferente</source>
        <translation>Different nature</translation>
    </message>
    <message>
        <source>Enquadramento diferente</source>
        <translation>Different tax regime</translation>
    </message>
    <message>
        <source>NCM diferente</source>
        <translation>Different NCM</translation>
    </message>
    <message>
        <source>Fornecedor diferente</source>
        <translation>Different supplier</translation>
    </message>
    <message>
        <source>Chave diferente</source>
        <translation>Different key</translation>
    </message>
    <message>
        <source>fora da vigência</source>
        <translation>out of its validity</translation>
    </message>
</context>
</TS>
