/*
 * Gives report tests a small in-memory row source and a standard list report to lay out over it.
 * TableSource serves text cells by column name and counts each read. buildListReport wires a
 * source into a Report with header, detail and footer bands. rowsPerPage and words supply the
 * expected page capacity and long descriptions that grow a memo.
 */
#pragma once

#include "platform/report/document.h"
#include "platform/report/report.h"

#include <QStringList>

#include <stdexcept>
#include <vector>

namespace report_test {

// Rows as a small table of texts; counts reads so tests can see when rows were read.
class TableSource : public report::RowSource {
public:
    // The column names fix the order of each row's cells, and value looks columns up by these
    // names.
    explicit TableSource(QStringList columns) : columns_(std::move(columns)) {}

    void add(QStringList row) { rows_.push_back(std::move(row)); }
    void addPlainRows(int count)
    {
        for (int i = 0; i < count; ++i)
            add({QString::number(i + 1), QStringLiteral("row %1").arg(i + 1), QString()});
    }

    int rowCount() const override { return static_cast<int>(rows_.size()); }
    QString value(int row, const QString& column) const override
    {
        // Counted before the lookup, so failed reads are counted too. The counter is mutable
        // because value is const.
        ++reads;
        const int index = columns_.indexOf(column);
        // An unknown column throws rather than returning empty text, so a misspelt field name
        // fails the test.
        if (index < 0)
            throw std::invalid_argument(("no column " + column).toStdString());
        // A row index out of range throws std::out_of_range from the vector's at.
        return rows_.at(static_cast<std::size_t>(row)).at(index);
    }

    mutable int reads = 0;

private:
    QStringList columns_;
    std::vector<QStringList> rows_;
};

inline TableSource makeSource()
{
    return TableSource({QStringLiteral("CODIGO"), QStringLiteral("DOCUMENTO"), QStringLiteral("DESCRICAO_ERRO")});
}

constexpr double kHeaderHeight = 30.0;
constexpr double kDetailHeight = 5.0;
constexpr double kFooterHeight = 8.0;
// A4 minus the margins 6.35 (top) and 19.05 (bottom) minus header and footer.
constexpr double kBodyHeight = 297.0 - 6.35 - 19.05 - kHeaderHeight - kFooterHeight;

// A report shaped like a list of inconsistencies: title, company line filled by BeforePrint,
// column titles between rules; code, document and a growing description per row; footer with
// print date and page number.
inline void buildListReport(report::Report& r, const report::RowSource* source)
{
    using report::Align;
    using report::Font;
    using report::Variable;
    const Font title{QStringLiteral("Arial"), 14, true, false};
    const Font italic{QStringLiteral("Arial"), 9, false, true};
    const Font small{QStringLiteral("Arial"), 8, false, false};
    const Font footer{QStringLiteral("Arial"), 9, false, false};

    r.setDocumentName(QStringLiteral("Lista"));
    r.setRowSource(source);
    r.setPrintDate(QDate(2024, 3, 5));

    auto& header = r.pageHeader();
    header.setHeight(kHeaderHeight);
    header.addLabel(QStringLiteral("Relação Inconsistências Contabilização"), {0, 1, 197}, title, Align::Right);
    header.addLabel(QStringLiteral("Empresa:"), {0, 10, 18}, italic);
    // The label starts empty and is named so that it can be found and filled.
    header.addLabel(QString(), {18, 10, 100}, italic).name = QStringLiteral("pplbEmpresa");
    header.addRule({0, 20, 197});
    header.addLabel(QStringLiteral("Código"), {0, 21, 20}, small, Align::Right);
    header.addLabel(QStringLiteral("Documento"), {25, 21, 40}, small);
    header.addLabel(QStringLiteral("Descrição"), {70, 21, 127}, small);
    header.addRule({0, 26, 197});

    auto& detail = r.detail();
    detail.setHeight(kDetailHeight);
    detail.addField(QStringLiteral("CODIGO"), {0, 0.5, 20}, small, Align::Right);
    detail.addField(QStringLiteral("DOCUMENTO"), {25, 0.5, 40}, small);
    detail.addMemo(QStringLiteral("DESCRICAO_ERRO"), {70, 0.5, 127, 4}, small);

    auto& foot = r.pageFooter();
    foot.setHeight(kFooterHeight);
    foot.addRule({0, 0.5, 197});
    foot.addLabel(QStringLiteral("Kovra - Sistemas Corporativos - RB"), {0, 2, 80}, footer);
    foot.addLabel(QStringLiteral("Emissão:"), {90, 2, 16}, footer);
    foot.addVariable(Variable::PrintDate, {106, 2, 25}, footer);
    foot.addLabel(QStringLiteral("Pag.:"), {160, 2, 12}, footer);
    foot.addVariable(Variable::PageNumber, {172, 2, 25}, footer, Align::Right).name = QStringLiteral("pageNo");
}

// The body is 297 - 6.35 - 19.05 - 30 - 8 = 233.6, and 233.6 / 5 = 46.72, which the cast truncates
// to 46 one-line rows per page.
inline int rowsPerPage() { return static_cast<int>(kBodyHeight / kDetailHeight); }

// Builds "w0 w1 ..." with count words separated by spaces. The result is empty for zero.
inline QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("w%1").arg(i);
    return list.join(QLatin1Char(' '));
}

}  // namespace report_test
