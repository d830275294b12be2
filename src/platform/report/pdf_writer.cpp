/*
 * Writes report pages as a PDF file. Texts are laid out with Qt's text layout at 1200 dpi, and
 * their glyph runs are mapped to OpenType or TrueType files that fontconfig finds and that are
 * embedded. Rules and texts become one compressed content stream per page. PdfWriter forwards to
 * Impl, which appends to a buffer and records each object's byte offset for the cross-reference
 * table. Objects 1 to 4 (catalog, pages, resources, info) are reserved at the start and written by
 * finish. finish also writes the fonts, whose widths and character maps grow as pages are added,
 * so it must come after the last addPage.
 */
#include "platform/report/pdf_writer.h"

#include <QFile>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>

#include <fontconfig/fontconfig.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace report {

// textsOf uses it to get the QFont a report font's texts are laid out in.
QFont toQFont(const Font& font);  // document.cpp

namespace {

constexpr double kMmPerInch = 25.4;
// 72 pt per inch over 25.4 mm is about 2.835 pt per mm, so a 297 mm page is 841.89 pt high.
constexpr double kPtPerMm = 72.0 / kMmPerInch;
// Texts are shaped at the resolution the layout measures them at, so they fit their boxes alike.
constexpr double kShapeDpi = 1200.0;
// One shaping pixel is 0.06 pt; Qt's pixel positions and widths are multiplied by it.
constexpr double kPtPerPx = 72.0 / kShapeDpi;

// A number with at most `decimals` decimals, no exponent, no trailing zeros.
void appendNumber(QByteArray& out, double value, int decimals = 2)
{
    // The value is scaled by 10^decimals and rounded, then whole and fraction are printed with
    // integer arithmetic, so no locale or exponent form can appear; decimals indexes this table.
    static constexpr long long kScale[] = {1, 10, 100, 1000, 10000};
    const long long scale = kScale[decimals];
    // Example: 3.14159 with 2 decimals gives 314, so whole 3 and frac 14 print "3.14"; -0.004
    // rounds to 0 and prints "0" without a sign.
    long long n = std::llround(value * static_cast<double>(scale));
    if (n < 0) {
        out.append('-');
        n = -n;
    }
    char digits[32];
    int len = 0;
    long long whole = n / scale;
    long long frac = n % scale;
    // A do-while, so a whole part of zero still prints "0".
    do {
        digits[len++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    // Digits were collected lowest first and are appended in reverse.
    while (len > 0)
        out.append(digits[--len]);
    if (frac != 0) {
        int places = decimals;
        // Trailing zeros are dropped and the place count shrinks with them: 2.5 gives 250, so frac
        // 50 becomes 5 with one place, printing "2.5". frac is nonzero here, so the loop ends.
        while (frac % 10 == 0) {
            frac /= 10;
            --places;
        }
        out.append('.');
        char f[8];
        // Filling from the right keeps leading zeros of the fraction: frac 5 with 2 places prints
        // ".05".
        for (int i = places - 1; i >= 0; --i) {
            f[i] = static_cast<char>('0' + frac % 10);
            frac /= 10;
        }
        out.append(f, places);
    }
}

void appendInt(QByteArray& out, long long value)
{
    // The integer goes through a double, which is exact up to 2^53, and 0 decimals prints no
    // fraction.
    appendNumber(out, static_cast<double>(value), 0);
}

void appendHex4(QByteArray& out, unsigned value)
{
    static const char kHex[] = "0123456789ABCDEF";
    // These are the low 16 bits as four uppercase hex digits, most significant first.
    const char s[4] = {kHex[(value >> 12) & 15], kHex[(value >> 8) & 15], kHex[(value >> 4) & 15], kHex[value & 15]};
    out.append(s, 4);
}

QByteArray deflate(const QByteArray& data, int level)
{
    // compressBound is the worst-case size. compress2 overwrites size with the real length, and
    // the buffer is then cut to that length.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                  static_cast<uLong>(data.size()), level)
        != Z_OK)
        throw std::runtime_error("report: PDF stream compression failed");
    out.resize(static_cast<qsizetype>(size));
    return out;
}

QByteArray utf16Hex(const QString& text)
{
    // This is a PDF text string in UTF-16BE with a byte order mark, in hex. Each UTF-16 unit,
    // surrogates included, gives four digits: "A" becomes <FEFF0041>.
    QByteArray out("<FEFF");
    for (const QChar c : text)
        appendHex4(out, c.unicode());
    out.append('>');
    return out;
}

// A PostScript name: letters and digits of the family and style.
QByteArray postScriptName(const QRawFont& font)
{
    QByteArray name;
    // Only ASCII letters, digits and hyphens are kept, so spaces go: family "Foo Sans" and style
    // "Bold" give "FooSans-Bold".
    const QString full = font.familyName() + QLatin1Char('-') + font.styleName();
    for (const QChar c : full) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))
            name.append(static_cast<char>(c.unicode()));
    }
    return name.isEmpty() ? QByteArray("Font") : name;
}

quint16 readU16(const QByteArray& data, qsizetype at)
{
    // A read past the end gives 0 rather than leaving the array, so a short file reads as zeros.
    if (at + 2 > data.size())
        return 0;
    // The value is big-endian, as font files store it.
    return static_cast<quint16>((static_cast<quint8>(data[at]) << 8) | static_cast<quint8>(data[at + 1]));
}

quint32 readU32(const QByteArray& data, qsizetype at)
{
    return (static_cast<quint32>(readU16(data, at)) << 16) | readU16(data, at + 2);
}

using FontTables = std::map<QByteArray, QByteArray>;

// The tables of an OpenType or TrueType font file (the first face of a collection); the key "file"
// holds the whole file when its outlines are CFF.
FontTables fontTables(const QString& path, int index)
{
    FontTables tables;
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return tables;
    const QByteArray file = f.readAll();
    qsizetype at = 0;
    // A collection's header holds, at byte 12, the offset of its first face's table directory.
    if (file.startsWith("ttcf")) {
        if (index != 0)  // QRawFont, which gives the advances and the cmap, reads a collection's first face
            return tables;
        at = static_cast<qsizetype>(readU32(file, 12));
    } else if (file.startsWith("OTTO")) {
        // CFF outlines are embedded as the whole file, so the file is kept under "file" beside its
        // tables.
        tables.emplace("file", file);
    } else if (readU32(file, 0) != 0x00010000 && !file.startsWith("true")) {
        return {};
    }
    // The directory has its table count at byte 4 and 16-byte records from byte 12: tag, checksum,
    // offset, length.
    const quint16 count = readU16(file, at + 4);
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype record = at + 12 + 16 * static_cast<qsizetype>(i);
        const qsizetype offset = readU32(file, record + 8), length = readU32(file, record + 12);
        // A record or table that runs past the end discards all tables, so that font is not
        // embedded.
        if (record + 16 > file.size() || offset + length > file.size())
            return {};
        // emplace keeps the first table of a repeated tag.
        tables.emplace(file.mid(record, 4), file.mid(offset, length));
    }
    return tables;
}

// The OpenType or TrueType file fontconfig lists for the family and style of `font`, with its
// tables. It may not be the file Qt draws from (a family can come as Type 1 and OpenType files
// alike): glyphs are then matched by character.
FontTables embeddableFont(const QRawFont& font, QString* path)
{
    FontTables tables;
    // FcFontList returns every installed face matching this family and style, asking only for its
    // file and face index.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    if (pattern != nullptr && objects != nullptr) {
        const QByteArray family = font.familyName().toUtf8();
        const QByteArray style = font.styleName().toUtf8();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
        FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.constData()));
        if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
            // The loop stops at the first file whose tables could be read. On failure, *path holds
            // the last file tried and the tables are empty.
            for (int i = 0; i < set->nfont && tables.empty(); ++i) {
                FcChar8* file = nullptr;
                int index = 0;
                if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                    continue;
                // The index stays 0 when the pattern has none.
                FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
                *path = QString::fromUtf8(reinterpret_cast<const char*>(file));
                tables = fontTables(*path, index);
            }
            FcFontSetDestroy(set);
        }
    }
    // Each fontconfig object is freed here, whichever of them was created.
    if (objects != nullptr)
        FcObjectSetDestroy(objects);
    if (pattern != nullptr)
        FcPatternDestroy(pattern);
    return tables;
}

// A TrueType font file of the tables a PDF viewer needs to draw its glyphs.
QByteArray trueTypeFile(const FontTables& all)
{
    std::vector<std::pair<QByteArray, QByteArray>> tables;
    // The order of this list is the directory order, which is ascending by tag bytes ("OS/2" sorts
    // before lowercase tags), so added tags must keep it sorted. Tables not listed are left out.
    for (const char* tag : {"OS/2", "cmap", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name",
                            "post", "prep"}) {
        const auto it = all.find(QByteArray(tag, 4));
        if (it != all.end())
            tables.emplace_back(it->first, it->second);
    }
    // power is the largest power of two not above the count, and log2 its exponent. With 13
    // tables, searchRange is 128, entrySelector 3 and rangeShift 208 - 128 = 80.
    const auto count = static_cast<quint16>(tables.size());
    quint16 power = 1, log2 = 0;
    while (power * 2 <= count) {
        power = static_cast<quint16>(power * 2);
        ++log2;
    }
    QByteArray out;
    auto u16 = [&out](quint32 v) {
        out.append(static_cast<char>((v >> 8) & 0xff));
        out.append(static_cast<char>(v & 0xff));
    };
    auto u32 = [&](quint32 v) {
        u16(v >> 16);
        u16(v & 0xffff);
    };
    u32(0x00010000);
    u16(count);
    u16(power * 16u);
    u16(log2);
    u16(count * 16u - power * 16u);
    // Table data starts after the 12-byte header and 16 bytes per record.
    quint32 offset = 12 + 16u * count;
    for (const auto& [tag, data] : tables) {
        quint32 sum = 0;
        // The checksum is the wrapping sum of big-endian 32-bit words, with the last word padded
        // with zeros.
        for (qsizetype i = 0; i < data.size(); i += 4) {
            quint32 word = 0;
            for (qsizetype j = 0; j < 4; ++j)
                word = (word << 8) | (i + j < data.size() ? static_cast<quint8>(data[i + j]) : 0u);
            sum += word;
        }
        out.append(tag);
        u32(sum);
        u32(offset);
        u32(static_cast<quint32>(data.size()));
        // Each table starts on a 4-byte boundary, so the offset grows by the length rounded up: 13
        // bytes take 16.
        offset += (static_cast<quint32>(data.size()) + 3u) & ~3u;
    }
    for (const auto& [tag, data] : tables) {
        out.append(data);
        // This padding matches the rounding of the offsets in the records.
        while (out.size() % 4 != 0)
            out.append('\0');
    }
    return out;
}

// There is one PdfFont per distinct Qt raw font (family, style, weight, slant). All sizes share
// it, since the size is set with Tf.
struct PdfFont {
    QRawFont raw;         // as Qt shapes with it
    QRawFont file;        // the file embedded, at 1000 pixels: advances in 1/1000 em
    FontTables tables;    // of that file; empty: not embedded
    bool sameGlyphs = true;  // Qt's glyph indexes are the file's
    QByteArray resource;  // F0, F1, ...
    // pdfFont reserves five consecutive numbers here, so pages can use the font before writeFont
    // fills them at finish.
    int firstObject = 0;  // Type0, CIDFont, descriptor, font file, ToUnicode
    // A std::map, so the W array comes out in ascending glyph order, one entry per glyph used.
    std::map<quint32, int> widths;  // glyph -> advance in 1/1000 em
    // This maps each glyph to the characters it shows, for the ToUnicode map. The first characters
    // seen for a glyph are kept.
    std::map<quint32, QString> unicode;
    // This comes from the embedded file when it is valid, otherwise from Qt's font.
    double unitsPerEm = 1000;
};

// One text shaped in one font, ready to place: per run of one PDF font, its glyphs as a TJ array.
struct Segment {
    // An index into Impl::fonts.
    int font = 0;
    double dx = 0;  // pt from the text's left edge
    double dy = 0;  // pt from the text's top to the baseline
    double size = 0;  // pt: the size Qt shaped at (its pixel size is rounded, so not quite the font's)
    QByteArray glyphs;  // "[<...> n <...>]"
};

// A text's layout in points, cached per report font and text by shape.
struct Shaped {
    std::vector<Segment> segments;
    double width = 0;   // pt
    double height = 0;  // pt; the line's height
};

}  // namespace

struct PdfWriter::Impl {
    QIODevice& out;
    PageSetup setup;
    QString title;
    // Bytes already written to the device, so written + buffer.size() is the offset of the next
    // byte.
    qint64 written = 0;
    QByteArray buffer;
    // Entry 0 is the free entry of the xref table; an object's entry is filled when beginObject
    // starts it.
    std::vector<qint64> offsets{0};  // by object number
    std::vector<int> pageObjects;
    std::vector<PdfFont> fonts;
    QHash<QString, int> fontByName;
    // A 1x1 image set to 1200 dpi serves only as the paint device, so layouts measure in 1200-dpi
    // pixels.
    QImage shapeDevice{1, 1, QImage::Format_RGB32};
    // Per report font: its Qt font and the texts shaped in it.
    struct FontTexts {
        QFont font;
        double size = 0;
        QHash<QString, Shaped> texts;
    };
    QHash<QString, int> fontTextsIndex;
    std::vector<FontTexts> fontTexts;
    // The count of cached shaped texts across all report fonts, checked against kMaxShaped.
    int shapedCount = 0;
    double pageHeight = 0;  // pt

    static constexpr int kCatalog = 1, kPages = 2, kResources = 3, kInfo = 4;
    static constexpr int kMaxShaped = 200000;

    Impl(QIODevice& device, const PageSetup& s, const QString& t) : out(device), setup(s), title(t)
    {
        // 1200 / 25.4 * 1000 is about 47244 dots per meter.
        const int dotsPerMeter = static_cast<int>(std::lround(kShapeDpi / kMmPerInch * 1000.0));
        shapeDevice.setDotsPerMeterX(dotsPerMeter);
        shapeDevice.setDotsPerMeterY(dotsPerMeter);
        // Numbers 1 to 4 are reserved for the fixed objects, so newObject starts at 5.
        offsets.resize(5, 0);
        pageHeight = setup.paperHeight * kPtPerMm;
        buffer.reserve(1 << 20);
        // The second line's high bytes mark the file as binary.
        buffer.append("%PDF-1.6\n%\xe2\xe3\xcf\xd3\n");
    }

    int newObject()
    {
        offsets.push_back(0);
        // The new number is its index in offsets; its offset stays 0 until beginObject.
        return static_cast<int>(offsets.size()) - 1;
    }

    void flush()
    {
        if (buffer.isEmpty())
            return;
        // A short write throws, so written never counts bytes that did not reach the device.
        if (out.write(buffer) != buffer.size())
            throw std::runtime_error("report: the PDF could not be written: " + out.errorString().toStdString());
        written += buffer.size();
        buffer.clear();
    }

    void beginObject(int number)
    {
        // The offset is taken before the object's first byte, so beginObject must come before
        // anything else of that object is appended.
        offsets[static_cast<std::size_t>(number)] = written + buffer.size();
        appendInt(buffer, number);
        buffer.append(" 0 obj\n");
    }

    void endObject()
    {
        buffer.append("endobj\n");
        // The buffer is flushed once it passes 1 MiB, which bounds memory for long documents.
        if (buffer.size() > (1 << 20))
            flush();
    }

    // Length is the compressed size, and extra adds dictionary entries. Page content uses level 1
    // and font files level 6.
    void writeStream(int number, const QByteArray& data, const QByteArray& extra = {}, int level = 1)
    {
        const QByteArray packed = deflate(data, level);
        beginObject(number);
        buffer.append("<< /Length ");
        appendInt(buffer, packed.size());
        buffer.append(" /Filter /FlateDecode");
        buffer.append(extra);
        buffer.append(" >>\nstream\n");
        buffer.append(packed);
        buffer.append("\nendstream\n");
        endObject();
    }

    int pdfFont(const QRawFont& raw)
    {
        // The pixel size is not part of the key, so one PDF font serves every size of a Qt font.
        const QString name = raw.familyName() + QLatin1Char('|') + raw.styleName() + QLatin1Char('|')
            + QString::number(raw.weight()) + QLatin1Char('|') + QString::number(int(raw.style()));
        auto it = fontByName.constFind(name);
        if (it != fontByName.cend())
            return *it;
        PdfFont font;
        font.raw = raw;
        // The resource name follows the font's index: F0, F1, and so on.
        font.resource = "F" + QByteArray::number(static_cast<int>(fonts.size()));
        // Five numbers are taken now, for the Type0 font, CIDFont, descriptor, file and ToUnicode
        // map; they are written only in finish.
        font.firstObject = newObject();
        for (int i = 1; i < 5; ++i)
            newObject();
        font.unitsPerEm = raw.unitsPerEm() > 0 ? raw.unitsPerEm() : 1000;
        QString path;
        font.tables = embeddableFont(raw, &path);
        if (!font.tables.empty()) {
            // Opened at 1000 pixels, so its advances are already in the thousandths of an em that
            // PDF widths use.
            font.file = QRawFont(path, 1000);
            if (!font.file.isValid()) {
                font.tables.clear();
            } else {
                font.unitsPerEm = font.file.unitsPerEm() > 0 ? font.file.unitsPerEm() : 1000;
                const QString probe = QStringLiteral("AZaz09 .,-/()%:");
                // Glyph indexes for a sample of common characters are compared. If they differ, Qt
                // draws from another file, and fileGlyph maps glyphs by character.
                font.sameGlyphs = font.file.glyphIndexesForString(probe) == raw.glyphIndexesForString(probe);
            }
        }
        // A font with neither CFF file nor glyf outlines throws, so every font added to fonts has
        // outlines to embed.
        if (!font.tables.count("file") && !font.tables.count("glyf"))
            throw NoEmbeddableFont(("report: no OpenType or TrueType file for font \"" + raw.familyName()
                                    + "\"").toStdString());
        fonts.push_back(std::move(font));
        return *fontByName.insert(name, static_cast<int>(fonts.size()) - 1);
    }

    FontTexts& textsOf(const Font& key)
    {
        // The point size is printed with 17 significant digits, so distinct sizes never share one
        // entry.
        const QString name = key.family + QLatin1Char('|') + QString::number(key.pointSize, 'g', 17)
            + QLatin1Char(key.bold ? 'b' : '-') + QLatin1Char(key.italic ? 'i' : '-');
        auto it = fontTextsIndex.constFind(name);
        if (it == fontTextsIndex.cend()) {
            FontTexts texts;
            texts.font = toQFont(key);
            texts.size = key.pointSize;
            fontTexts.push_back(std::move(texts));
            it = fontTextsIndex.insert(name, static_cast<int>(fontTexts.size()) - 1);
        }
        // The reference points into fontTexts and holds only until the next insertion there.
        return fontTexts[static_cast<std::size_t>(*it)];
    }

    // The text as drawn on one line: controls (line breaks, tabs) show as blanks.
    static QString singleLine(const QString& text)
    {
        QString line = text;
        for (QChar& c : line) {
            // C0 controls, DEL and the Unicode line and paragraph separators become spaces. The
            // length stays the same, so character positions still match the text.
            if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c.unicode() == 0x7f)
                c = QLatin1Char(' ');
        }
        return line;
    }

    // The characters each glyph shows: glyphs and characters are paired in order; a glyph that is
    // not a character's own (a ligature) takes the characters up to the one the next glyph shows.
    static QList<QString> glyphTexts(const QRawFont& raw, const QList<quint32>& glyphs, const QString& text)
    {
        QList<QString> chars;
        // The text is split into code points, with surrogate pairs kept together.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size()) {
                chars.append(text.mid(i, 2));
                ++i;
            } else {
                chars.append(QString(text[i]));
            }
        }
        std::vector<quint32> own;
        own.reserve(static_cast<std::size_t>(chars.size()));
        for (const QString& c : chars) {
            // Each code point gets the glyph it maps to alone, or 0 when it maps to none or to
            // several.
            const QList<quint32> g = raw.glyphIndexesForString(c);
            own.push_back(g.size() == 1 ? g[0] : 0u);
        }
        QList<QString> out;
        qsizetype next = 0;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            qsizetype at = next;
            // The search runs forward from the last match; characters passed over are dropped from
            // the map.
            while (at < chars.size() && own[static_cast<std::size_t>(at)] != glyphs[i])
                ++at;
            if (at < chars.size()) {
                out.append(chars[at]);
                next = at + 1;
                continue;
            }
            // An unmatched glyph takes the characters up to the next glyph's own character, or all
            // the rest if it is last. For "ffix" with an "ffi" ligature, the ligature finds no
            // match, "x" is found at 3, so the ligature takes "ffi".
            qsizetype end = chars.size();
            if (i + 1 < glyphs.size()) {
                end = next;
                while (end < chars.size() && own[static_cast<std::size_t>(end)] != glyphs[i + 1])
                    ++end;
            }
            QString joined;
            for (qsizetype k = next; k < end; ++k)
                joined += chars[k];
            out.append(joined);
            next = end;
        }
        return out;
    }

    // The glyph of the embedded file for Qt's glyph `g` showing `chars`, with its advance.
    static quint32 fileGlyph(PdfFont& font, quint32 g, const QString& chars)
    {
        quint32 out = g;
        // Glyphs are mapped by character only when the files differ; when the file gives none or
        // several glyphs, Qt's index stays.
        if (!font.sameGlyphs && !chars.isEmpty()) {
            const QList<quint32> mapped = font.file.glyphIndexesForString(chars);
            if (mapped.size() == 1 && mapped[0] != 0)
                out = mapped[0];
        }
        // Each glyph's width is measured once. It comes from the file at 1000 px, or else from
        // Qt's font scaled from its pixel size to 1000.
        if (!font.widths.count(out)) {
            double advance = 0;
            if (font.file.isValid()) {
                const QList<QPointF> a = font.file.advancesForGlyphIndexes(QList<quint32>{out}, QRawFont::UseDesignMetrics);
                advance = a.isEmpty() ? 0 : a[0].x();
            } else if (font.raw.pixelSize() > 0) {
                const QList<QPointF> a = font.raw.advancesForGlyphIndexes(QList<quint32>{g}, QRawFont::UseDesignMetrics);
                advance = a.isEmpty() ? 0 : a[0].x() * 1000.0 / font.raw.pixelSize();
            }
            font.widths.emplace(out, static_cast<int>(std::lround(advance)));
        }
        if (!chars.isEmpty() && !font.unicode.count(out))
            font.unicode.emplace(out, chars);
        return out;
    }

    const Shaped& shape(FontTexts& texts, const QString& text)
    {
        // Texts are cached by their text as given, before controls are turned into blanks.
        auto found = texts.texts.constFind(text);
        if (found != texts.texts.cend())
            return *found;
        // Past 200000 cached texts, the caches of every report font are cleared, so a reference
        // from an earlier call must be used before the next one.
        if (++shapedCount > kMaxShaped) {  // a bound on memory: mostly unique texts start over
            for (auto& t : fontTexts)
                t.texts.clear();
            shapedCount = 1;
        }
        const QString line = singleLine(text);
        QTextLayout layout(line, texts.font, &shapeDevice);
        const QTextLine textLine = layOutSingleLine(layout);

        Shaped shaped;
        shaped.width = textLine.naturalTextWidth() * kPtPerPx;
        shaped.height = textLine.height() * kPtPerPx;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            if (glyphs.isEmpty())
                continue;
            // Each glyph run has one raw font (a fallback font gives its own run), so each run
            // becomes one segment.
            const int index = pdfFont(run.rawFont());
            PdfFont& font = fonts[static_cast<std::size_t>(index)];
            const QList<QString> chars = glyphTexts(font.raw, glyphs, line);
            Segment segment;
            segment.font = index;
            segment.dx = positions[0].x() * kPtPerPx;
            segment.dy = positions[0].y() * kPtPerPx;
            // The size comes from the run's pixel size: 10 pt at 1200 dpi is 166.67 px, drawn at
            // 167 px, which is 10.02 pt.
            const double size = run.rawFont().pixelSize() > 0 ? run.rawFont().pixelSize() * kPtPerPx : texts.size;
            segment.size = size;
            segment.glyphs.append("[<");
            double expected = segment.dx;  // where the viewer puts the next glyph, pt
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                const quint32 g = glyphs[i];
                const double x = positions[i].x() * kPtPerPx;
                // A shift the font's own advance does not give (kerning, justification), in
                // thousandths of the text size; the viewer moves left by a positive number.
                const double shift = (expected - x) * 1000.0 / size;
                // The first glyph is placed by Tm, and shifts under half a unit would print as 0,
                // so both are skipped.
                if (i > 0 && std::abs(shift) >= 0.5) {
                    segment.glyphs.append("> ");
                    appendNumber(segment.glyphs, shift, 0);
                    segment.glyphs.append(" <");
                }
                const quint32 out = fileGlyph(font, g, chars.value(i));
                // With Identity-H, each two-byte code is the CID, which here is the file's glyph
                // index.
                appendHex4(segment.glyphs, out & 0xffff);
                // fileGlyph has just stored this width, so the lookup adds no entry.
                expected = x + font.widths[out] * size / 1000.0;
            }
            segment.glyphs.append(">]");
            shaped.segments.push_back(std::move(segment));
        }
        return *texts.texts.insert(text, std::move(shaped));
    }

    void rect(QByteArray& s, const QRectF& mm)
    {
        appendNumber(s, mm.x() * kPtPerMm);
        s.append(' ');
        appendNumber(s, pageHeight - mm.bottom() * kPtPerMm);
        s.append(' ');
        appendNumber(s, mm.width() * kPtPerMm);
        s.append(' ');
        appendNumber(s, mm.height() * kPtPerMm);
        s.append(" re W n\n");
    }

    void addPage(const Page& page)
    {
        QByteArray s;
        s.reserve(64 * 1024);
        // Butt caps and black stroke and fill, set once per page.
        s.append("0 J 0 G 0 g\n");
        // -1 matches no width, so the first rule sets one.
        double lineWidth = -1;
        // The thinnest line the layout asks for is one dot of a 1200 dpi device.
        constexpr double kMinLineWidth = 72.0 / kShapeDpi;
        for (const RuleItem& rule : page.rules) {
            const bool clipped = !rule.clip.isEmpty();
            if (clipped) {
                s.append("q\n");
                rect(s, rule.clip);
            }
            const double width = std::max(rule.thickness * kPtPerMm, kMinLineWidth);
            // Q restores the width that was in force before q, so after a clipped rule the width
            // is stated again and lineWidth is forgotten.
            if (width != lineWidth || clipped) {
                appendNumber(s, width, 3);
                s.append(" w\n");
            }
            lineWidth = clipped ? -1 : width;
            const double y = pageHeight - rule.y * kPtPerMm;
            appendNumber(s, rule.left * kPtPerMm);
            s.append(' ');
            appendNumber(s, y);
            s.append(" m ");
            appendNumber(s, rule.right * kPtPerMm);
            s.append(' ');
            appendNumber(s, y);
            s.append(" l S\n");
            if (clipped)
                s.append("Q\n");
        }

        // Tf state survives ET but not Q. currentFont and currentSize skip repeated Tf and are
        // restored after each clipped text.
        bool inText = false;
        int currentFont = -1;
        double currentSize = -1;
        const Font* currentKey = nullptr;
        FontTexts* texts = nullptr;
        auto place = [&](const Shaped& shaped, double left, double top) {
            for (const Segment& seg : shaped.segments) {
                const double size = seg.size;
                if (seg.font != currentFont || size != currentSize) {
                    s.append('/');
                    s.append(fonts[static_cast<std::size_t>(seg.font)].resource);
                    s.append(' ');
                    appendNumber(s, size, 3);
                    s.append(" Tf\n");
                    currentFont = seg.font;
                    currentSize = size;
                }
                // Tm sets an absolute position for each segment: its baseline at the text's left
                // plus dx, and its top plus dy, flipped to PDF's y axis.
                s.append("1 0 0 1 ");
                appendNumber(s, left + seg.dx);
                s.append(' ');
                appendNumber(s, pageHeight - (top + seg.dy));
                s.append(" Tm ");
                s.append(seg.glyphs);
                s.append(" TJ\n");
            }
        };
        for (const TextItem& item : page.texts) {
            if (item.text.isEmpty())
                continue;
            // textsOf is called only when the font changes, so runs of items in one font skip its
            // hashing.
            if (currentKey == nullptr || currentKey->family != item.font.family
                || currentKey->pointSize != item.font.pointSize || currentKey->bold != item.font.bold
                || currentKey->italic != item.font.italic) {
                texts = &textsOf(item.font);
                currentKey = &item.font;
            }
            const Shaped& shaped = shape(*texts, item.text);
            const QRectF box = item.clip.isEmpty() ? item.rect : item.rect.intersected(item.clip);
            const double boxWidth = item.rect.width() * kPtPerMm;
            double left = item.rect.x() * kPtPerMm;
            // A text wider than its box makes left move back past the box's edge; the clip below
            // then cuts it.
            if (item.align == Align::Right)
                left += boxWidth - shaped.width;
            else if (item.align == Align::Center)
                left += (boxWidth - shaped.width) / 2;
            const double top = item.rect.y() * kPtPerMm;
            // Only a text that may leave its box gets a clip.
            const bool clip = !(box == item.rect && shaped.width <= boxWidth
                                && shaped.height <= item.rect.height() * kPtPerMm);
            if (clip) {
                // A clipping path cannot be built inside a text object, so an open BT is closed
                // first.
                if (inText)
                    s.append("ET\n");
                s.append("q\n");
                rect(s, box);
                s.append("BT\n");
                const int savedFont = currentFont;
                const double savedSize = currentSize;
                place(shaped, left, top);
                s.append("ET\nQ\n");
                currentFont = savedFont;
                currentSize = savedSize;
                inText = false;
                continue;
            }
            if (!inText) {
                s.append("BT\n");
                inText = true;
            }
            place(shaped, left, top);
        }
        if (inText)
            s.append("ET\n");

        // Every page points to the shared resources object 3, which lists every font.
        const int contents = newObject();
        writeStream(contents, s);
        const int pageObject = newObject();
        pageObjects.push_back(pageObject);
        beginObject(pageObject);
        buffer.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ");
        appendNumber(buffer, setup.paperWidth * kPtPerMm);
        buffer.append(' ');
        appendNumber(buffer, pageHeight);
        buffer.append("] /Resources 3 0 R /Contents ");
        appendInt(buffer, contents);
        buffer.append(" 0 R >>\n");
        endObject();
    }

    void writeFont(const PdfFont& font)
    {
        // These are the five numbers reserved by pdfFont, in that order.
        const int type0 = font.firstObject, cidFont = type0 + 1, descriptor = type0 + 2, file = type0 + 3,
                  toUnicode = type0 + 4;
        const QByteArray name = postScriptName(font.raw);
        const FontTables& tables = font.tables;
        // CFF outlines go as the whole OpenType file: its glyph indexes are then the CIDs, as in a
        // bare CFF only when it is not CID-keyed.
        const auto cffTable = tables.find("file");
        const bool isCff = cffTable != tables.end();
        const bool embedded = isCff || tables.count("glyf");
        const double em = font.unitsPerEm;

        beginObject(type0);
        // A Type0 font with Identity-H reads the two-byte codes of the TJ arrays as CIDs.
        buffer.append("<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts [");
        appendInt(buffer, cidFont);
        buffer.append(" 0 R] /ToUnicode ");
        appendInt(buffer, toUnicode);
        buffer.append(" 0 R >>\n");
        endObject();

        beginObject(cidFont);
        buffer.append(isCff ? "<< /Type /Font /Subtype /CIDFontType0" : "<< /Type /Font /Subtype /CIDFontType2");
        buffer.append(" /BaseFont /" + name
                      + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ");
        appendInt(buffer, descriptor);
        buffer.append(" 0 R");
        // For TrueType, an Identity map makes each CID the glyph index.
        if (!isCff)
            buffer.append(" /CIDToGIDMap /Identity");
        // With DW 0, glyphs not listed have no width; each used glyph is listed as "glyph
        // [width]".
        buffer.append(" /DW 0 /W [");
        for (const auto& [glyph, width] : font.widths) {
            appendInt(buffer, glyph);
            buffer.append(" [");
            appendInt(buffer, width);
            buffer.append("] ");
        }
        buffer.append("] >>\n");
        endObject();

        const auto headTable = tables.find("head");
        const QByteArray head = headTable != tables.end() ? headTable->second : QByteArray();
        auto scaled = [em](int v) { return static_cast<int>(std::lround(v * 1000.0 / em)); };
        // The head table holds xMin, yMin, xMax, yMax as signed 16-bit values at 36 to 42. They
        // are scaled to 1000 per em: -1100 at 2048 units gives -537. A missing head gives zeros.
        auto s16 = [&head](qsizetype at) { return static_cast<int>(static_cast<qint16>(readU16(head, at))); };
        beginObject(descriptor);
        buffer.append("<< /Type /FontDescriptor /FontName /" + name + " /Flags ");
        // Flag 4 is symbolic; 64 (italic) is added for any style other than normal.
        appendInt(buffer, 4 | (font.raw.style() == QFont::StyleNormal ? 0 : 64));
        buffer.append(" /FontBBox [");
        for (const qsizetype at : {36, 38, 40, 42}) {
            appendInt(buffer, scaled(s16(at)));
            buffer.append(' ');
        }
        buffer.append("] /ItalicAngle 0 /Ascent ");
        // Qt's metrics are in pixels, so they are scaled to thousandths per pixel size. Qt's
        // descent is positive, so it is negated.
        appendInt(buffer, std::lround(font.raw.ascent() * 1000.0 / font.raw.pixelSize()));
        buffer.append(" /Descent ");
        appendInt(buffer, -std::lround(font.raw.descent() * 1000.0 / font.raw.pixelSize()));
        buffer.append(" /CapHeight ");
        appendInt(buffer, std::lround(font.raw.capHeight() * 1000.0 / font.raw.pixelSize()));
        buffer.append(" /StemV 80");
        if (embedded) {
            buffer.append(isCff ? " /FontFile3 " : " /FontFile2 ");
            appendInt(buffer, file);
            buffer.append(" 0 R");
        }
        buffer.append(" >>\n");
        endObject();

        if (isCff) {
            // CFF is embedded as the whole OpenType file, with /Subtype /OpenType.
            writeStream(file, cffTable->second, " /Subtype /OpenType", 6);
        } else if (embedded) {
            const QByteArray ttf = trueTypeFile(tables);
            // Length1 is the TrueType file's uncompressed size.
            writeStream(file, ttf, " /Length1 " + QByteArray::number(ttf.size()), 6);
        } else {
            writeStream(file, QByteArray());  // keeps the numbering whole; nothing refers to it
        }

        QByteArray cmap(
            "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
            "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
            "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
        // Mappings are written in blocks of at most 100 per beginbfchar. Values are UTF-16BE, so a
        // ligature maps to several characters.
        auto it = font.unicode.cbegin();
        while (it != font.unicode.cend()) {
            QByteArray block;
            int n = 0;
            for (; it != font.unicode.cend() && n < 100; ++it, ++n) {
                block.append('<');
                appendHex4(block, it->first & 0xffff);
                block.append("> <");
                for (const QChar c : it->second)
                    appendHex4(block, c.unicode());
                block.append(">\n");
            }
            appendInt(cmap, n);
            cmap.append(" beginbfchar\n");
            cmap.append(block);
            cmap.append("endbfchar\n");
        }
        cmap.append("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
        writeStream(toUnicode, cmap);
    }

    void finish()
    {
        // Fonts are written last, since their widths and character maps grow with every page.
        for (const PdfFont& font : fonts)
            writeFont(font);

        beginObject(kResources);
        buffer.append("<< /Font <<");
        for (const PdfFont& font : fonts) {
            buffer.append(" /" + font.resource + ' ');
            appendInt(buffer, font.firstObject);
            buffer.append(" 0 R");
        }
        buffer.append(" >> /ProcSet [/PDF /Text] >>\n");
        endObject();

        beginObject(kPages);
        buffer.append("<< /Type /Pages /Count ");
        appendInt(buffer, static_cast<long long>(pageObjects.size()));
        buffer.append(" /Kids [");
        for (std::size_t i = 0; i < pageObjects.size(); ++i) {
            // A line break after every 16 kids keeps lines short.
            buffer.append(i % 16 == 0 ? "\n" : " ");
            appendInt(buffer, pageObjects[i]);
            buffer.append(" 0 R");
        }
        buffer.append("] >>\n");
        endObject();

        beginObject(kCatalog);
        buffer.append("<< /Type /Catalog /Pages 2 0 R >>\n");
        endObject();

        beginObject(kInfo);
        buffer.append("<< /Title " + utf16Hex(title) + " /Creator (report) /Producer (report) >>\n");
        endObject();

        // startxref needs the byte offset where the xref table begins.
        const qint64 xref = written + buffer.size();
        buffer.append("xref\n0 ");
        appendInt(buffer, static_cast<long long>(offsets.size()));
        // Entry 0 is the free list head, with generation 65535.
        buffer.append("\n0000000000 65535 f \n");
        for (std::size_t i = 1; i < offsets.size(); ++i) {
            char entry[32];
            // Each entry is exactly 20 bytes: ten offset digits, a space, five generation digits,
            // a space, "n", a space and a newline.
            std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offsets[i]));
            buffer.append(entry, 20);
        }
        buffer.append("trailer\n<< /Size ");
        // Size counts every entry, entry 0 included.
        appendInt(buffer, static_cast<long long>(offsets.size()));
        buffer.append(" /Root 1 0 R /Info 4 0 R >>\nstartxref\n");
        appendInt(buffer, xref);
        buffer.append("\n%%EOF\n");
        flush();
    }
};

// Nothing reaches the device until a flush; the header waits in the buffer.
PdfWriter::PdfWriter(QIODevice& out, const PageSetup& setup, const QString& title)
    : d(std::make_unique<Impl>(out, setup, title))
{
}

PdfWriter::~PdfWriter() = default;

void PdfWriter::addPage(const Page& page)
{
    d->addPage(page);
}

void PdfWriter::finish()
{
    // This must be the last call; it writes the fonts, fixed objects, xref and trailer, then
    // flushes.
    d->finish();
}

}  // namespace report
