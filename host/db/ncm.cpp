// NCM classifications (Mercosul common nomenclature) of the demo database.
#include "host/db/demo_data.h"

namespace hostdb {
namespace {

// Each row is {code, description}, with the code written "nnnn.nn.nn". Ncms relies on that layout:
// it keeps the first eight characters (four digits, a dot, two digits and a dot, which is the
// six-digit subheading) and swaps only the last two. Descriptions go into the list as they stand.
const char* const kReal[][2] = {
    {"0201.30.00", "Carnes desossadas de bovino, frescas ou refrigeradas"},
    {"0202.30.00", "Carnes desossadas de bovino, congeladas"},
    {"0203.29.00", "Outras carnes de suíno, congeladas"},
    {"0207.14.00", "Pedaços e miudezas, congelados, de galos e galinhas"},
    {"0302.14.00", "Salmões-do-atlântico e salmões-do-danúbio, frescos ou refrigerados"},
    {"0401.10.10", "Leite UHT, com teor de matérias gordas não superior a 1%"},
    {"0401.20.10", "Leite UHT, com teor de matérias gordas superior a 1% mas não superior a 6%"},
    {"0402.21.10", "Leite integral em pó"},
    {"0405.10.00", "Manteiga"},
    {"0406.10.10", "Queijo mozarela"},
    {"0406.90.30", "Queijos de massa semidura"},
    {"0407.21.00", "Ovos de galinhas da espécie Gallus domesticus, frescos"},
    {"0409.00.00", "Mel natural"},
    {"0701.90.00", "Batatas frescas ou refrigeradas, exceto para semeadura"},
    {"0702.00.00", "Tomates, frescos ou refrigerados"},
    {"0703.10.19", "Cebolas, frescas ou refrigeradas"},
    {"0803.90.00", "Bananas frescas ou secas"},
    {"0805.10.00", "Laranjas"},
    {"0901.11.10", "Café não torrado, não descafeinado, em grão"},
    {"0901.21.00", "Café torrado, não descafeinado"},
    {"0902.10.00", "Chá verde (não fermentado), em embalagens imediatas de conteúdo não superior "
                   "a 3 kg"},
    {"1001.99.00", "Outros trigos e misturas de trigo com centeio"},
    {"1005.90.10", "Milho em grão, exceto para semeadura"},
    {"1006.30.21", "Arroz semibranqueado ou branqueado, parboilizado, polido ou brunido"},
    {"1101.00.10", "Farinha de trigo"},
    {"1201.90.00", "Soja, mesmo triturada, exceto para semeadura"},
    {"1507.90.11", "Óleo de soja refinado, em recipientes com capacidade inferior ou igual a 5 l"},
    {"1511.10.00", "Óleo de dendê em bruto"},
    {"1701.99.00", "Outros açúcares de cana"},
    {"1704.90.20", "Bombons, caramelos, confeitos e pastilhas"},
    {"1806.32.10", "Chocolate em tabletes ou barras, não recheados"},
    {"1901.20.00", "Misturas e pastas para a preparação de produtos de padaria"},
    {"1902.11.00", "Massas alimentícias não cozidas, nem recheadas, que contenham ovos"},
    {"1902.19.00", "Outras massas alimentícias não cozidas, nem recheadas"},
    {"1905.31.00", "Bolachas e biscoitos, adicionados de edulcorante"},
    {"1905.90.90", "Outros produtos de padaria, pastelaria ou da indústria de bolachas e "
                   "biscoitos"},
    {"2002.90.90", "Outros tomates preparados ou conservados"},
    {"2009.12.00", "Suco de laranja, não congelado"},
    {"2106.90.10", "Preparações do tipo utilizado para elaboração de bebidas"},
    {"2201.10.00", "Águas minerais e águas gaseificadas"},
    {"2202.10.00", "Águas, incluindo as águas minerais e as águas gaseificadas, adicionadas de "
                   "açúcar ou de outros edulcorantes ou aromatizadas"},
    {"2203.00.00", "Cervejas de malte"},
    {"2204.21.00", "Outros vinhos em recipientes de capacidade não superior a 2 l"},
    {"2208.40.00", "Rum e outras aguardentes provenientes da destilação, após fermentação, de "
                   "produtos da cana-de-açúcar"},
    {"2309.10.00", "Alimentos para cães e gatos, acondicionados para venda a retalho"},
    {"2402.20.00", "Cigarros que contenham tabaco"},
    {"2523.29.10", "Cimento Portland comum"},
    {"2710.12.59", "Outras gasolinas"},
    {"2710.19.21", "Gasóleo (óleo diesel)"},
    {"2711.19.10", "Gás liquefeito de petróleo (GLP)"},
    {"2814.10.00", "Amoníaco anidro"},
    {"3004.90.99", "Outros medicamentos apresentados em doses"},
    {"3102.10.10", "Ureia com teor de nitrogênio superior a 45% em peso"},
    {"3208.10.10", "Tintas à base de poliésteres"},
    {"3209.10.10", "Tintas à base de polímeros acrílicos ou vinílicos"},
    {"3304.99.90", "Outros produtos de beleza ou de maquiagem preparados"},
    {"3305.10.00", "Xampus"},
    {"3306.10.00", "Dentifrícios"},
    {"3401.11.90", "Outros sabões de toucador"},
    {"3402.20.00", "Preparações tensoativas acondicionadas para venda a retalho"},
    {"3808.91.99", "Outros inseticidas"},
    {"3917.23.00", "Tubos rígidos de polímeros de cloreto de vinila"},
    {"3923.21.90", "Outros sacos de polímeros de etileno"},
    {"3923.30.00", "Garrafões, garrafas, frascos e artigos semelhantes, de plásticos"},
    {"4011.10.00", "Pneumáticos novos de borracha dos tipos utilizados em automóveis de "
                   "passageiros"},
    {"4011.20.90", "Outros pneumáticos novos dos tipos utilizados em ônibus ou caminhões"},
    {"4202.92.00", "Bolsas com superfície exterior de folhas de plástico ou de matérias têxteis"},
    {"4410.11.10", "Painéis de partículas de madeira, em bruto ou simplesmente polidos"},
    {"4802.56.99", "Outros papéis para escrita, impressão ou outros fins gráficos"},
    {"4818.10.00", "Papel higiênico"},
    {"4819.10.00", "Caixas de papel ou cartão canelados"},
    {"4901.99.00", "Outros livros, brochuras e impressos semelhantes"},
    {"5208.52.00", "Tecidos de algodão estampados, de ponto tafetá"},
    {"6109.10.00", "Camisetas de malha de algodão"},
    {"6203.42.00", "Calças e bermudas de algodão, de uso masculino"},
    {"6403.99.90", "Outros calçados com parte superior de couro natural"},
    {"6907.21.00", "Ladrilhos e placas de cerâmica, com coeficiente de absorção de água não "
                   "superior a 0,5%"},
    {"7010.90.21", "Garrafas de vidro"},
    {"7208.51.00", "Laminados planos de ferro ou aço não ligado, de espessura superior a 10 mm"},
    {"7213.10.00", "Fio-máquina de ferro ou aço não ligado, dentado"},
    {"7214.20.00", "Barras de ferro ou aço não ligado, dentadas (vergalhões)"},
    {"7306.30.00", "Outros tubos soldados, de seção circular, de ferro ou aço não ligado"},
    {"7318.15.00", "Outros parafusos e pinos ou pernos, mesmo com as porcas e arruelas"},
    {"7326.90.90", "Outras obras de ferro ou aço"},
    {"7408.11.00", "Fios de cobre refinado"},
    {"7604.29.19", "Outras barras e perfis de ligas de alumínio"},
    {"8207.50.11", "Brocas de metal duro"},
    {"8413.70.10", "Bombas centrífugas monocelulares"},
    {"8414.51.10", "Ventiladores de mesa"},
    {"8415.10.11", "Aparelhos de ar condicionado de parede ou de janela"},
    {"8418.10.00", "Combinações de refrigeradores e congeladores, munidos de portas exteriores "
                   "separadas"},
    {"8421.21.00", "Aparelhos para filtrar ou depurar água"},
    {"8443.32.29", "Outras impressoras"},
    {"8450.11.00", "Máquinas de lavar roupa inteiramente automáticas, de capacidade não superior "
                   "a 10 kg"},
    {"8471.30.12", "Máquinas automáticas para processamento de dados, portáteis, de peso "
                   "inferior a 3,5 kg"},
    {"8471.60.52", "Teclados"},
    {"8471.70.12", "Unidades de discos rígidos"},
    {"8504.40.90", "Outros conversores estáticos"},
    {"8507.10.00", "Acumuladores elétricos de chumbo, do tipo utilizado para o arranque dos "
                   "motores de pistão"},
    {"8516.50.00", "Fornos de micro-ondas"},
    {"8517.13.00", "Smartphones"},
    {"8528.72.00", "Outros aparelhos receptores de televisão, a cores"},
    {"8536.50.90", "Outros interruptores"},
    {"8539.52.00", "Lâmpadas e tubos de diodos emissores de luz (LED)"},
    {"8544.49.00", "Outros condutores elétricos para tensão não superior a 1.000 V"},
    {"8703.23.10", "Automóveis com motor de cilindrada superior a 1.500 cm3 mas não superior a "
                   "3.000 cm3"},
    {"8708.30.90", "Outros freios e servofreios e suas partes"},
    {"8708.99.90", "Outras partes e acessórios de veículos automóveis"},
    {"9018.90.99", "Outros instrumentos e aparelhos para medicina"},
    {"9403.30.00", "Móveis de madeira do tipo utilizado em escritórios"},
    {"9403.60.00", "Outros móveis de madeira"},
    {"9405.11.00", "Lustres e outros aparelhos de iluminação, próprios para fontes de luz de "
                   "diodos emissores de luz (LED)"},
    {"9503.00.99", "Outros brinquedos"},
    {"9608.10.00", "Canetas esferográficas"},
    {"9619.00.00", "Absorventes e tampões higiênicos, fraldas para bebês e artigos semelhantes"},
};

// kVariantItems and kVariantSuffix are parallel arrays: index v pairs an item ending with the
// words appended to the real description. Both must keep the same length and order, because the
// loop in Ncms is written for exactly three entries.
const char* const kVariantItems[] = {"10", "20", "90"};
const char* const kVariantSuffix[] = {" - tipo comum", " - tipo especial", " - outros"};

}  // namespace

// Returns a list that is built once, on the first call, and kept for the life of the program, so
// the returned reference stays valid. Initialisation of a function-local static is thread-safe in
// C++11 and later, so concurrent first calls still build it only once.
const std::vector<Ncm>& Ncms() {
  static const std::vector<Ncm> list = [] {
    std::vector<Ncm> out;
    // All real rows go in first so that the duplicate check below sees every one of them. A
    // variant that equals a real code is then skipped instead of being added beside it.
    for (const auto& r : kReal) out.push_back({r[0], r[1]});
    // Variants: same subheading (first six digits), another item.
    for (const auto& r : kReal) {
      const std::string code = r[0];
      // For "0401.20.10" this yields "0401.20.20" and "0401.20.90"; the "10" variant is the code
      // itself and is skipped. A real code ending in anything else, such as "0703.10.19", gets all
      // three variants.
      for (int v = 0; v < 3; ++v) {
        const std::string variant = code.substr(0, 8) + kVariantItems[v];
        if (variant == code) continue;
        bool taken = false;
        // This is a linear search through everything added so far, so building the list is
        // quadratic in its size; it runs only once. It also keeps one entry per code when two real
        // codes share a subheading and would produce the same variant.
        for (const auto& n : out) taken = taken || n.codigo == variant;
        // The description is the real one plus the suffix at the same index. For example,
        // "0405.10.00" gives "0405.10.20" with "Manteiga - tipo especial" and "0405.10.90" with
        // "Manteiga - outros".
        if (!taken) out.push_back({variant, std::string(r[1]) + kVariantSuffix[v]});
      }
    }
    return out;
  }();
  return list;
}

// Appends the two mod-11 check digits of a CNPJ to its first twelve digits. The input must be
// exactly twelve decimal characters. The weights cover twelve positions in the first round, and
// thirteen in the second, after the first check digit has been appended.
std::string CnpjWithCheckDigits(const std::string& first12) {
  std::string cnpj = first12;
  static const int w1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  static const int w2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  // Each round sums digit times weight, takes r = sum % 11, and appends 0 when r is 0 or 1, else
  // 11 - r, so the digit is always 0–9. For "112223330001" the first sum is 102, r = 3, digit 8.
  // The second sum, over "1122233300018", is 120, r = 10, digit 1, giving "11222333000181".
  for (int round = 0; round < 2; ++round) {
    const int* w = round == 0 ? w1 : w2;
    int sum = 0;
    for (size_t i = 0; i < cnpj.size(); ++i) sum += (cnpj[i] - '0') * w[i];
    const int r = sum % 11;
    // Adding '0' turns the value into its character, and the next round then weighs this new digit
    // as well.
    cnpj += static_cast<char>('0' + (r < 2 ? 0 : 11 - r));
  }
  return cnpj;
}

}  // namespace hostdb
