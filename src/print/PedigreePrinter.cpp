/*
 * Render paints a pedigree sheet on a paged device. The first page carries the heading, the
 * subject line, a chart of positions 1 to 31 joined by brackets, the index and analysis panel to
 * its right, and a footer. Ancestors at positions 32 to 1023 follow on list pages, which ListPages
 * cuts. Canvas turns millimetres of a 277 x 190 room into device units, scaled to the device's
 * page. PageCount and Render both use ListPages, so the "Pagina N di M" footers agree with the
 * count. WritePdf renders into memory and writes the file only after rendering succeeds.
 */
#include "PedigreePrinter.h"

#include "AnalysisText.h"
#include "Association.h"
#include "AtomicFile.h"
#include "PedigreeSheet.h"
#include "RepeatPalette.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace PedigreePrinter {

namespace {

// The page's room inside its margins: A4 landscape less 10 mm each side.
constexpr double PageWidth = 277;
constexpr double PageHeight = 190;
// Used only by WritePdf's page layout; the drawing coordinates below are measured inside these
// margins.
constexpr double MarginMm = 10;

// The chart: five generations side by side, the subject at the left.
constexpr int ChartGenerations = 5;
// Generation g holds positions 2^g to 2^(g+1)−1, so the chart's last column, generation 4, holds
// positions 16 to 31.
constexpr int LastChartPosition = (1 << ChartGenerations) - 1; // 31
constexpr double ChartTop = 31;
constexpr double ChartBottom = 180;
// Generation g's boxes start at x = g × 38.5 mm, so generation 4 spans 154 to 188 mm, left of
// PanelLeft at 195.
constexpr double BoxWidth = 34;
constexpr double BoxGap = 4.5;
constexpr double PanelLeft = 195;
constexpr double FooterTop = 183.5;

// The list of ancestors beyond the chart.
constexpr double ListTop = 16;
constexpr double ListBottom = 181;
// (ListBottom − ListTop) / ListLine = 165 / 3.1 ≈ 53.2, so a column holds 53 lines and a page 4 ×
// 53 = 212.
constexpr double ListLine = 3.1;
constexpr int ListColumns = 4;
constexpr double ListGap = 3;
// Ten generations, 0 to 9; animals past this position appear on no list page.
constexpr int LastPosition = 1023;

const QColor Ink(0, 0, 0);
const QColor Faint(150, 150, 150);
const QColor Rule(90, 90, 90);

// Halves the position until it reaches 1: 13 → 6 → 3 → 1 gives generation 3. Positions 1 and below
// give 0.
int GenerationOf(int position)
{
    int generation = 0;
    while (position > 1) {
        position /= 2;
        ++generation;
    }
    return generation;
}

// A received text on one line: control characters become blanks.
QString OneLine(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        // The line and paragraph separators are not in the Other_Control category, so they are
        // tested on their own.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return line;
}

QColor PaletteColour(int colourIndex)
{
    const RepeatPalette::Rgb rgb = RepeatPalette::At(colourIndex);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// Millimetres and points on the device, scaled when the page is not A4
// landscape.
class Canvas
{
public:
    // Render passes unitsPerMm already multiplied by scale, so lengths use m_unit and only font
    // sizes use m_scale.
    Canvas(QPainter& painter, double unitsPerMm, double scale)
        : m_painter(painter), m_unit(unitsPerMm), m_scale(scale)
    {
    }

    QRectF rect(double x, double y, double w, double h) const
    {
        // No offset is added: millimetre 0 is the device's origin.
        return QRectF(x * m_unit, y * m_unit, w * m_unit, h * m_unit);
    }

    QFont font(double points, bool bold = false) const
    {
        QFont f;
        // DejaVu Sans serves where Verdana is missing.
        f.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
        // Point sizes shrink or grow with the page, so the text keeps its proportion to the boxes.
        f.setPointSizeF(points * m_scale);
        f.setBold(bold);
        return f;
    }

    // One line of plain text in the rectangle (millimetres), cut with "…"
    // where it is too long.
    void text(double x, double y, double w, double h, int alignment, const QString& text,
              const QFont& font, const QColor& colour = Ink)
    {
        const QRectF r = rect(x, y, w, h);
        // The metrics are taken on the painter's device, so the elided width is in the same units
        // as r.width().
        const QFontMetricsF metrics(font, m_painter.device());
        // OneLine runs first, so a control character is never measured or drawn.
        const QString shown = metrics.elidedText(OneLine(text), Qt::ElideRight, r.width());
        m_painter.setFont(font);
        m_painter.setPen(colour);
        m_painter.drawText(r, alignment | Qt::TextSingleLine, shown);
    }

    void line(double x1, double y1, double x2, double y2, double widthMm = 0.25,
              const QColor& colour = Rule)
    {
        // The pen width is given in millimetres and converted like every other length.
        m_painter.setPen(QPen(colour, widthMm * m_unit));
        m_painter.drawLine(QPointF(x1 * m_unit, y1 * m_unit), QPointF(x2 * m_unit, y2 * m_unit));
    }

    void box(double x, double y, double w, double h, const QColor& fill, const QColor& border,
             double borderMm = 0.25)
    {
        m_painter.setPen(QPen(border, borderMm * m_unit));
        // An invalid colour, such as the default QColor(), leaves the rectangle hollow; PaintBox
        // uses this for empty positions.
        m_painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
        m_painter.drawRect(rect(x, y, w, h));
        // The brush is reset, so no later shape drawn by this painter takes the fill.
        m_painter.setBrush(Qt::NoBrush);
    }

private:
    QPainter& m_painter;
    double m_unit;
    double m_scale;
};

// --- the list pages -------------------------------------------------------------------

// A line of the list: a generation's heading (animal nullptr) or an animal.
struct ListEntry
{
    int generation = 0;
    const PedigreeSheet::Animal* animal = nullptr;
};

int LinesPerColumn()
{
    // The 1e-9 keeps a quotient that lands a hair below a whole number from losing a line.
    return int(std::floor((ListBottom - ListTop) / ListLine + 1e-9));
}

std::vector<std::vector<ListEntry>> ListPages(const PedigreeSheet& sheet)
{
    std::vector<ListEntry> entries;
    int generation = 0;
    // A heading is added whenever an animal's generation differs from the previous animal's.
    // Animals in position order therefore get one heading per generation.
    for (const PedigreeSheet::Animal& animal : sheet.animals) {
        // Chart positions (and anything at or below 0) are on the first page already.
        if (animal.position <= LastChartPosition || animal.position > LastPosition)
            continue;
        const int g = GenerationOf(animal.position);
        if (g != generation) {
            generation = g;
            entries.push_back({g, nullptr});
        }
        entries.push_back({g, &animal});
    }
    // A page takes 212 entries, headings included: 300 entries make pages of 212 and 88, and an
    // empty list makes no page.
    const std::size_t perPage = std::size_t(LinesPerColumn() * ListColumns);
    std::vector<std::vector<ListEntry>> pages;
    for (std::size_t i = 0; i < entries.size(); i += perPage) {
        const std::size_t end = std::min(entries.size(), i + perPage);
        pages.emplace_back(entries.begin() + std::ptrdiff_t(i),
                           entries.begin() + std::ptrdiff_t(end));
    }
    return pages;
}

// --- painting -------------------------------------------------------------------------------

void PaintFooter(Canvas& c, const PedigreeSheet& sheet, int page, int pages)
{
    // The footer sits below ChartBottom 180 and ListBottom 181, so it never meets the chart or
    // list lines.
    c.line(0, FooterTop, PageWidth, FooterTop);
    c.text(0, FooterTop + 1, 150, 5, Qt::AlignLeft | Qt::AlignVCenter, sheet.ancestorCount,
           c.font(8));
    c.text(PageWidth - 60, FooterTop + 1, 60, 5, Qt::AlignRight | Qt::AlignVCenter,
           QStringLiteral("Pagina %1 di %2").arg(page).arg(pages), c.font(8));
}

QString PrintedOn(const PedigreeSheet& sheet)
{
    return QStringLiteral("Stampato il ") + sheet.printedOn.toString(QStringLiteral("dd-MM-yyyy"));
}

QString SubjectTitle(const PedigreeSheet& sheet)
{
    const QString name = sheet.subjectName.trimmed();
    // A blank name leaves the identifier alone; otherwise three blanks separate the two.
    return name.isEmpty() ? sheet.subjectIdentifier
                          : sheet.subjectIdentifier + QStringLiteral("   ") + name;
}

void PaintHeading(Canvas& c, const PedigreeSheet& sheet)
{
    c.text(0, 0, 140, 7, Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(Association::Name),
           c.font(14, true));
    c.text(0, 7, 180, 5, Qt::AlignLeft | Qt::AlignVCenter,
           QString::fromUtf8(Association::StreetLine) + QStringLiteral(" \u00b7 ") +
               QString::fromUtf8(Association::TownLine) + QStringLiteral(" \u00b7 ") +
               QString::fromUtf8(Association::MailLine),
           c.font(8));
    c.text(PageWidth - 140, 0, 140, 7, Qt::AlignRight | Qt::AlignVCenter,
           QStringLiteral("Libro genealogico \u00b7 Genealogia"), c.font(12, true));
    c.text(PageWidth - 140, 7, 140, 5, Qt::AlignRight | Qt::AlignVCenter, PrintedOn(sheet),
           c.font(8));
    c.line(0, 13.5, PageWidth, 13.5, 0.35);
}

void PaintSubject(Canvas& c, const PedigreeSheet& sheet)
{
    c.text(0, 16, PageWidth, 7, Qt::AlignLeft | Qt::AlignVCenter, SubjectTitle(sheet),
           c.font(13, true));
    const auto part = [](const char* label, const QString& value) {
        const QString v = value.trimmed();
        // A blank value prints as an en dash, so every label keeps a value beside it.
        return QString::fromUtf8(label) + (v.isEmpty() ? QStringLiteral("\u2013") : v);
    };
    const QString details = part("Sesso: ", sheet.sex) + QStringLiteral("     ") +
                            part("Nascita: ", sheet.birth) + QStringLiteral("     ") +
                            part("Razza: ", sheet.breed) + QStringLiteral("     ") +
                            part("Libro: ", sheet.book);
    c.text(0, 23, PageWidth, 5, Qt::AlignLeft | Qt::AlignVCenter, details, c.font(9));
}

// Where a position's box stands: the father above the mother, each in half
// of its child's room.
struct Slot
{
    double top = 0;
    double height = 0;
    double centre() const { return top + height / 2; }
};

// Recursion halves the parent's slot, father on top. Position 1 spans 31 to 180 mm, position 3
// spans 31 to 105.5 and position 2 spans 105.5 to 180. The depth equals the generation.
Slot SlotOf(int position)
{
    if (position <= 1)
        return {ChartTop, ChartBottom - ChartTop};
    const Slot child = SlotOf(position / 2);
    const double half = child.height / 2;
    const bool father = position % 2 == 1;
    return {father ? child.top : child.top + half, half};
}

// Slot heights are 149 / 2^g mm. Generation 3's 18.6 mm slots take 13 mm boxes and generation 4's
// 9.3 mm slots take 8.2, leaving a gap between neighbours.
double BoxHeight(int generation)
{
    switch (generation) {
    case 0:
    case 1:
    case 2:
        return 15;
    case 3:
        return 13;
    default:
        return 8.2;
    }
}

void PaintBox(Canvas& c, const PedigreeSheet& sheet, int position)
{
    const int generation = GenerationOf(position);
    const double x = generation * (BoxWidth + BoxGap);
    const double h = BoxHeight(generation);
    // Each box is centred on its slot's centre, where its child's bracket arrives.
    const double y = SlotOf(position).centre() - h / 2;
    const PedigreeSheet::Animal* animal = sheet.at(position);
    if (!animal) {
        // An empty position still gets a faint hollow box, so the chart keeps its shape.
        c.box(x, y, BoxWidth, h, QColor(), Faint, 0.2);
        return;
    }
    // A negative colourIndex gives white; any other index takes its palette colour.
    const QColor fill =
        animal->colourIndex >= 0 ? PaletteColour(animal->colourIndex) : QColor(Qt::white);
    c.box(x, y, BoxWidth, h, fill, Ink, generation == 0 ? 0.45 : 0.3);
    const double inner = BoxWidth - 2.4;
    const QString year = animal->birthYear();
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    // Generations 0 to 3 get three lines (3.67 mm each in a 13 mm box). Generation 4 gets two
    // lines of (8.2 − 1.2) / 2 = 3.5 mm, with the year joined to the identifier.
    if (generation < 4) {
        const double line = (h - 2) / 3;
        c.text(x + 1.2, y + 1, inner, line, left, animal->identifier(),
               c.font(generation == 0 ? 8.5 : 7.5, true));
        c.text(x + 1.2, y + 1 + line, inner, line, left, animal->name, c.font(7.5));
        c.text(x + 1.2, y + 1 + 2 * line, inner, line, left,
               year.isEmpty() ? QString() : QStringLiteral("n. ") + year, c.font(7));
    } else {
        const double line = (h - 1.2) / 2;
        QString first = animal->identifier();
        if (!year.isEmpty())
            first += QStringLiteral(" \u00b7 ") + year;
        c.text(x + 1.2, y + 0.6, inner, line, left, first, c.font(6.5, true));
        c.text(x + 1.2, y + 0.6 + line, inner, line, left, animal->name, c.font(6.5));
    }
}

void PaintChart(Canvas& c, const PedigreeSheet& sheet)
{
    // The brackets first, the boxes over their ends.
    for (int position = 1; position <= LastChartPosition / 2; ++position) {
        const int generation = GenerationOf(position);
        const double right = generation * (BoxWidth + BoxGap) + BoxWidth;
        // The bracket's upright stands halfway across the gap between the generations.
        const double middle = right + BoxGap / 2;
        const double next = right + BoxGap;
        const double father = SlotOf(2 * position + 1).centre();
        const double mother = SlotOf(2 * position).centre();
        c.line(right, SlotOf(position).centre(), middle, SlotOf(position).centre());
        c.line(middle, father, middle, mother);
        c.line(middle, father, next, father);
        c.line(middle, mother, next, mother);
    }
    for (int position = 1; position <= LastChartPosition; ++position)
        PaintBox(c, sheet, position);
}

// The index panel, the analysis and the colours' legend beside the chart.
void PaintPanel(Canvas& c, const PedigreeSheet& sheet)
{
    // 277 − 195 = 82 mm of panel width.
    constexpr double Width = PageWidth - PanelLeft;
    constexpr double Line = 3.3;
    double y = ChartTop;
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const int right = Qt::AlignRight | Qt::AlignVCenter;

    // Title lines span the whole width in bold. Other lines put the label at the left and the
    // value right-aligned in the last 22 mm, with 1.5 mm between blocks.
    for (const auto& block : sheet.indexBlocks) {
        for (const PedigreeSheet::IndexLine& line : block) {
            if (line.title) {
                c.text(PanelLeft, y, Width, Line, left, line.label, c.font(7.5, true));
            } else {
                c.text(PanelLeft + 2, y, Width - 24, Line, left, line.label, c.font(7.5));
                c.text(PanelLeft + Width - 22, y, 22, Line, right, line.value, c.font(7.5, true));
            }
            y += Line;
        }
        y += 1.5;
    }

    if (!sheet.analysis)
        return;
    const PedigreeAnalysis& analysis = *sheet.analysis;
    y += 1;
    c.line(PanelLeft, y, PageWidth, y);
    y += 1;
    c.text(PanelLeft, y, Width, Line, left, QStringLiteral("Analisi genealogica"), c.font(8, true));
    y += Line + 0.5;
    // Without a pedigree, only "Nessun dato" follows the heading.
    if (!analysis.hasPedigree) {
        c.text(PanelLeft + 2, y, Width - 2, Line, left, QStringLiteral("Nessun dato"), c.font(7.5));
        return;
    }
    c.text(PanelLeft + 2, y, Width - 2, Line, left,
           AnalysisText::Inbreeding(analysis.inbreeding) + QLatin1Char(' ') +
               AnalysisText::Depth(analysis.deepestGeneration),
           c.font(7.5, true));
    y += Line;
    c.text(PanelLeft + 2, y, Width - 2, Line, left,
           QStringLiteral("Completezza: ") +
               AnalysisText::Collapse(analysis.positionsFilled, analysis.distinctAnimals),
           c.font(7.5));
    y += Line;
    c.text(PanelLeft + 2, y, Width - 2, Line, left,
           QStringLiteral("Generazioni complete: %1 \u00b7 equivalenti: %2")
               .arg(analysis.completeGenerations)
               .arg(AnalysisText::Decimal(analysis.equivalentGenerations, 2)),
           c.font(7.5));
    y += Line;
    // At least generation 1 is listed. Two generations share a line, so a deepest generation of 5
    // gives lines for 1 and 2, 3 and 4, and 5.
    const int deepest = std::max(analysis.deepestGeneration, 1);
    for (int g = 1; g <= deepest; g += 2) {
        for (int k = 0; k < 2 && g + k <= deepest; ++k) {
            c.text(PanelLeft + 2 + k * (Width / 2), y, Width / 2 - 2, Line, left,
                   QStringLiteral("Gen. %1: ").arg(g + k) +
                       AnalysisText::Known(analysis.generations[std::size_t(g + k)]),
                   c.font(7));
        }
        y += Line;
    }

    // Only ancestors with a palette colour enter the legend, sorted by their first position.
    std::vector<const RepeatedAncestor*> coloured;
    for (const RepeatedAncestor& ancestor : analysis.ancestors) {
        if (ancestor.colourIndex >= 0)
            coloured.push_back(&ancestor);
    }
    if (coloured.empty())
        return;
    std::sort(coloured.begin(), coloured.end(),
              [](const auto* a, const auto* b) { return a->firstPosition() < b->firstPosition(); });
    y += 1;
    c.text(PanelLeft, y, Width, Line, left, QStringLiteral("Antenati ripetuti"), c.font(8, true));
    y += Line + 0.5;
    std::size_t shown = 0;
    for (const RepeatedAncestor* ancestor : coloured) {
        const bool last = shown + 1 == coloured.size();
        // Room for this one (two lines), and for the line that counts the rest.
        if (y + 2 * Line + (last ? 0 : Line) > ChartBottom)
            break;
        c.box(PanelLeft + 1, y + 0.4, 2.6, 2.6, PaletteColour(ancestor->colourIndex), Ink, 0.15);
        c.text(PanelLeft + 5, y, Width - 5, Line, left, AnalysisText::Animal(*ancestor),
               c.font(7, true));
        QString detail = AnalysisText::Occurrences(ancestor->generations);
        if (ancestor->common())
            detail += QStringLiteral(" \u00b7 contributo ") +
                      AnalysisText::Percent(ancestor->contribution);
        c.text(PanelLeft + 5, y + Line, Width - 5, Line, left, detail, c.font(6.5));
        // Each ancestor takes 6.9 mm: two lines and a 0.3 mm gap.
        y += 2 * Line + 0.3;
        ++shown;
    }
    if (shown < coloured.size())
        c.text(PanelLeft + 5, y, Width - 5, Line, left,
               QStringLiteral("\u2026 e altri %1").arg(coloured.size() - shown), c.font(7));
}

void PaintListPage(Canvas& c, const PedigreeSheet& sheet, const std::vector<ListEntry>& entries)
{
    c.text(0, 0, PageWidth - 60, 7, Qt::AlignLeft | Qt::AlignVCenter,
           QString::fromUtf8(Association::Name) + QStringLiteral(" \u00b7 Genealogia di ") +
               SubjectTitle(sheet),
           c.font(10, true));
    c.text(PageWidth - 60, 0, 60, 7, Qt::AlignRight | Qt::AlignVCenter, PrintedOn(sheet),
           c.font(8));
    c.text(0, 7, PageWidth, 5, Qt::AlignLeft | Qt::AlignVCenter,
           QStringLiteral("Antenati noti oltre la quarta generazione, nell'ordine delle "
                          "posizioni"),
           c.font(8));
    c.line(0, 13.5, PageWidth, 13.5, 0.35);

    // (277 − 3 × 3) / 4 = 67 mm per column.
    const double columnWidth = (PageWidth - (ListColumns - 1) * ListGap) / ListColumns;
    const int perColumn = LinesPerColumn();
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Entries fill the columns top to bottom: entry 53 starts column 1. At most 212 entries
        // keep the column at 3 or less.
        const int column = int(i) / perColumn;
        const double x = column * (columnWidth + ListGap);
        const double y = ListTop + (int(i) % perColumn) * ListLine;
        const ListEntry& entry = entries[i];
        if (!entry.animal) {
            c.text(x, y, columnWidth, ListLine, left,
                   QStringLiteral("Generazione %1").arg(entry.generation), c.font(7, true));
            continue;
        }
        const PedigreeSheet::Animal& animal = *entry.animal;
        // A band of the palette colour, border included, marks the whole line.
        if (animal.colourIndex >= 0)
            c.box(x, y + 0.15, columnWidth, ListLine - 0.3, PaletteColour(animal.colourIndex),
                  PaletteColour(animal.colourIndex), 0.05);
        const QFont font = c.font(6.8);
        c.text(x + 0.5, y, 6, ListLine, left, animal.relation, c.font(6.8, true));
        c.text(x + 6, y, 7, ListLine, right, QString::number(animal.position), font, Faint);
        c.text(x + 14.5, y, 24, ListLine, left, animal.identifier(), font);
        // The name gets the 20 mm between the identifier and the birth year.
        c.text(x + 39, y, columnWidth - 47, ListLine, left, animal.name, font);
        c.text(x + columnWidth - 8, y, 7.5, ListLine, right, animal.birthYear(), font);
    }
}

bool Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

int PageCount(const PedigreeSheet& sheet)
{
    // One chart page plus the list pages, computed exactly as Render computes them.
    return 1 + int(ListPages(sheet).size());
}

bool Render(const PedigreeSheet& sheet, QPagedPaintDevice& device, QString* error)
{
    QPainter painter;
    if (!painter.begin(&device))
        return Fail(error, QStringLiteral("la stampa non pu\u00f2 cominciare"));
    painter.setRenderHint(QPainter::Antialiasing);
    // Device units per millimetre: at WritePdf's 600 dpi, about 23.6.
    const double unitsPerMm = device.logicalDpiX() / 25.4;
    // The smaller of the two ratios between the device's page and 277 x 190 mm, so the whole sheet
    // fits either way. A page 10% narrower gives 0.9, and an exact fit gives 1.
    const double scale = std::min({device.width() / (PageWidth * unitsPerMm),
                                   device.height() / (PageHeight * unitsPerMm), 1e6});
    Canvas canvas(painter, unitsPerMm * scale, scale);

    const auto lists = ListPages(sheet);
    const int pages = 1 + int(lists.size());
    PaintHeading(canvas, sheet);
    PaintSubject(canvas, sheet);
    PaintChart(canvas, sheet);
    PaintPanel(canvas, sheet);
    PaintFooter(canvas, sheet, 1, pages);
    for (std::size_t i = 0; i < lists.size(); ++i) {
        // The painter is ended before returning, so the device is not left in the middle of
        // painting.
        if (!device.newPage()) {
            painter.end();
            return Fail(error, QStringLiteral("impossibile cominciare una nuova pagina"));
        }
        PaintListPage(canvas, sheet, lists[i]);
        PaintFooter(canvas, sheet, int(i) + 2, pages);
    }
    if (!painter.end())
        return Fail(error, QStringLiteral("la stampa non \u00e8 stata completata"));
    return true;
}

bool WritePdf(const PedigreeSheet& sheet, const QString& fileName, QString* error)
{
    QByteArray pdf;
    {
        // The block destroys the writer and the buffer before pdf is used; by then Render's
        // painter.end has finished the document.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm),
                                         QPageLayout::Millimeter));
        // At 600 dpi, Render's unitsPerMm comes to 600 / 25.4.
        writer.setResolution(600);
        // OneLine keeps control characters of the identifier out of the document title.
        writer.setTitle(QStringLiteral("Genealogia ") + OneLine(sheet.subjectIdentifier));
        writer.setCreator(QString::fromUtf8(Association::Name));
        // A failed render returns before the file is touched.
        if (!Render(sheet, writer, error))
            return false;
    }
    return AtomicFile::Write(fileName, pdf, error);
}

QString ProposedFileName(const PedigreeSheet& sheet)
{
    QString name;
    // Letters, digits, "-" and "_" stay, blanks and dots are dropped, and anything else becomes
    // "_". "IT 123.45/6" gives "IT12345_6.pdf", and an identifier that leaves nothing gives
    // "genealogia.pdf".
    for (const QChar c : sheet.subjectIdentifier) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            name += c;
        else if (c == QLatin1Char(' ') || c == QLatin1Char('.'))
            continue;
        else
            name += QLatin1Char('_');
    }
    if (name.isEmpty())
        name = QStringLiteral("genealogia");
    return name + QStringLiteral(".pdf");
}

} // namespace PedigreePrinter
