/*
 * Shows one pedigree analysis as figures, a table of known ancestors per generation, a sortable
 * table of common and repeated ancestors, and a list of warnings. showAnalysis clears the page and
 * parks the analysis with its subject; fill turns it into label text and model rows only while the
 * page is visible, otherwise the next showEvent does it, so a newer analysis simply replaces a
 * parked one. Rows of the ancestor table map back to ancestor indices through AncestorTableModel,
 * and a double click or Enter emits ancestorChosen with that index. Ctrl+C or the table's context
 * menu copies the selected rows as the model's rowsText writes them.
 */
#include "PedigreeAnalysisTab.h"

#include "AnalysisText.h"
#include "AncestorTableModel.h"
#include "ElidingLabel.h"
#include "GenerationTableModel.h"
#include "PedigreeAnalysis.h"

#include <QAction>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Every label gets an object name so it can be found by name; the text is optional, so figures
// start empty until fill sets them.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Names and identifiers come from the server: never markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A label showing a figure: the figure is what a screen reader reads, the
// caption beside it says what it is.
QLabel* MakeFigure(QWidget* parent, const char* name, const QString& what)
{
    QLabel* figure = MakeLabel(parent, name);
    figure->setAccessibleDescription(what);
    return figure;
}

// No trigger starts editing, and Tab leaves the view instead of moving between cells, so Tab
// follows the page's keyboard order.
void ReadOnly(QAbstractItemView* view)
{
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTabKeyNavigation(false);
}

// Rows as high as a line of text, as in the pedigree grid.
void CompactRows(QTableView* table)
{
    // Row numbers are hidden and rows cannot be dragged taller; the height is the table's current
    // line height plus 6 pixels, e.g. a 16-pixel line gives 22-pixel rows.
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
}

} // namespace

// Both models are children of the page and live as long as it.
PedigreeAnalysisTab::PedigreeAnalysisTab(QWidget* parent)
    : QWidget(parent), m_ancestors(new AncestorTableModel(this)),
      m_generations(new GenerationTableModel(this))
{
    // A long name ends in "…" rather than widen the page; the tooltip and
    // the screen reader give it whole.
    m_lblAnaSogg = new ElidingLabel(this);
    m_lblAnaSogg->setObjectName(QStringLiteral("lblAnaSogg"));
    m_lblAnaSogg->setTextFormat(Qt::PlainText);
    // An ignored horizontal policy lets the label shrink below its text's width, which is what
    // lets the eliding happen.
    m_lblAnaSogg->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_lblAnaSogg->setAccessibleDescription(QStringLiteral("Soggetto analizzato"));
    // The bold copy of the subject label's font is reused for the status and the inbreeding
    // figure.
    QFont bold = m_lblAnaSogg->font();
    bold.setBold(true);
    m_lblAnaSogg->setFont(bold);
    m_lblAnaStato = MakeFigure(this, "lblAnaStato", QStringLiteral("Stato dell'analisi"));
    m_lblAnaStato->setFont(bold);

    m_lblAnaF = MakeFigure(this, "lblAnaF",
                           QStringLiteral("Coefficiente di consanguineit\u00e0 del soggetto"));
    m_lblAnaF->setFont(bold);
    m_lblAnaCompl = MakeFigure(this, "lblAnaCompl", QStringLiteral("Generazioni complete"));
    m_lblAnaProf = MakeFigure(this, "lblAnaProf",
                              QStringLiteral("Generazione pi\u00f9 lontana con antenati noti"));
    m_lblAnaEcg = MakeFigure(this, "lblAnaEcg", QStringLiteral("Generazioni equivalenti complete"));
    m_lblAnaColl =
        MakeFigure(this, "lblAnaColl", QStringLiteral("Posizioni occupate e animali distinti"));

    m_fgAnaGen = new QTableView(this);
    m_fgAnaGen->setObjectName(QStringLiteral("fgAnaGen"));
    m_fgAnaGen->setModel(m_generations);
    CompactRows(m_fgAnaGen);
    m_fgAnaGen->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_fgAnaGen->setSelectionMode(QAbstractItemView::SingleSelection);
    m_fgAnaGen->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ReadOnly(m_fgAnaGen);
    m_fgAnaGen->setAccessibleName(QStringLiteral("Completezza per generazione"));
    // All nine generations in view at once.
    m_fgAnaGen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fgAnaGen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Header height, plus one default row height per generation, plus the frame on both sides;
    // this relies on CompactRows having set the row height above, and with both scroll bars off
    // the table is exactly that tall.
    m_fgAnaGen->setFixedHeight(m_fgAnaGen->horizontalHeader()->sizeHint().height() +
                               PedigreeAnalysis::Generations *
                                   m_fgAnaGen->verticalHeader()->defaultSectionSize() +
                               2 * m_fgAnaGen->frameWidth());

    m_fgAnaAntenati = new QTableView(this);
    m_fgAnaAntenati->setObjectName(QStringLiteral("fgAnaAntenati"));
    m_fgAnaAntenati->setModel(m_ancestors);
    CompactRows(m_fgAnaAntenati);
    m_fgAnaAntenati->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_fgAnaAntenati->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_fgAnaAntenati->setWordWrap(false);
    ReadOnly(m_fgAnaAntenati);
    QHeaderView* header = m_fgAnaAntenati->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The name column takes whatever width is left; the others start at a width fitted to a sample
    // and can be dragged.
    header->setSectionResizeMode(AncestorTableModel::NameColumn, QHeaderView::Stretch);
    const QFontMetrics metrics(m_fgAnaAntenati->font());
    // A sample's width in the table's font plus 24 pixels; the twelve zeros size the number column
    // for twelve-digit numbers.
    const auto widthFor = [&metrics](const char* sample) {
        return metrics.horizontalAdvance(QString::fromUtf8(sample)) + 24;
    };
    m_fgAnaAntenati->setColumnWidth(AncestorTableModel::CountryColumn, widthFor("Sigla"));
    m_fgAnaAntenati->setColumnWidth(AncestorTableModel::NumberColumn, widthFor("000000000000"));
    m_fgAnaAntenati->setColumnWidth(AncestorTableModel::OccurrencesColumn, widthFor("Volte"));
    m_fgAnaAntenati->setColumnWidth(AncestorTableModel::GenerationsColumn, widthFor("Generazioni"));
    m_fgAnaAntenati->setColumnWidth(AncestorTableModel::SideColumn, widthFor("entrambi i lati"));
    m_fgAnaAntenati->setColumnWidth(AncestorTableModel::ContributionColumn,
                                    widthFor("Contributo a F"));
    m_fgAnaAntenati->setColumnWidth(AncestorTableModel::BloodShareColumn,
                                    widthFor("Quota di sangue"));
    m_fgAnaAntenati->setColumnWidth(AncestorTableModel::OwnInbreedingColumn,
                                    widthFor("F dell'antenato"));
    // The indicator is set before sorting is switched on, so enabling it sorts at once by
    // contribution, largest first.
    header->setSortIndicator(AncestorTableModel::ContributionColumn, Qt::DescendingOrder);
    m_fgAnaAntenati->setSortingEnabled(true);
    m_fgAnaAntenati->setAccessibleName(QStringLiteral("Antenati comuni e ripetuti"));
    m_fgAnaAntenati->setAccessibleDescription(
        QStringLiteral("Doppio clic o Invio su un antenato: lo mostra nella genealogia. "
                       "Ctrl+C copia le righe scelte."));
    // The action belongs to the table; the widget shortcut context makes Ctrl+C work only while
    // the table has focus, and ActionsContextMenu makes the same action the table's right-click
    // menu.
    auto* copy = new QAction(QStringLiteral("Copia le righe scelte"), m_fgAnaAntenati);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &PedigreeAnalysisTab::copySelectedRows);
    m_fgAnaAntenati->addAction(copy);
    m_fgAnaAntenati->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The filter catches Enter and Return on this table; see eventFilter.
    m_fgAnaAntenati->installEventFilter(this);
    // The table sorts its model directly, so the view row is the model row that ancestorAt looks
    // up.
    connect(m_fgAnaAntenati, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { chooseRow(index.row()); });

    m_lstAnaAvvisi = new QListWidget(this);
    m_lstAnaAvvisi->setObjectName(QStringLiteral("lstAnaAvvisi"));
    m_lstAnaAvvisi->setWordWrap(true);
    m_lstAnaAvvisi->setAccessibleName(QStringLiteral("Avvisi sulla genealogia"));
    ReadOnly(m_lstAnaAvvisi);

    m_lblAnaNota = MakeFigure(this, "lblAnaNota", QStringLiteral("Nota sull'antenato scelto"));
    m_lblAnaNota->setWordWrap(true);

    // Captions, each before what it names.
    auto* figures = new QGridLayout;
    // Caption in column 0, its figure in column 1 of the same row.
    const auto figureRow = [&](int row, const char* name, const char* caption, QLabel* figure) {
        QLabel* title = MakeLabel(this, name, QString::fromUtf8(caption));
        figures->addWidget(title, row, 0);
        figures->addWidget(figure, row, 1);
    };
    figureRow(0, "lblAnaTitF", "Consanguineit\u00e0 (Wright):", m_lblAnaF);
    figureRow(1, "lblAnaTitCompl", "Generazioni complete:", m_lblAnaCompl);
    figureRow(2, "lblAnaTitProf", "Generazione pi\u00f9 lontana:", m_lblAnaProf);
    figureRow(3, "lblAnaTitEcg", "Generazioni equivalenti (ECG):", m_lblAnaEcg);
    figureRow(4, "lblAnaTitColl", "Posizioni e animali:", m_lblAnaColl);
    // The figure column takes the spare width, and the empty row 5 takes the spare height so the
    // five rows stay at the top.
    figures->setColumnStretch(1, 1);
    figures->setRowStretch(5, 1);

    QLabel* genTitle =
        MakeLabel(this, "lblAnaTitGen", QStringLiteral("Antenati noti per generazione:"));
    genTitle->setBuddy(m_fgAnaGen);
    QLabel* ancestorsTitle =
        MakeLabel(this, "lblAnaTitAntenati",
                  QStringLiteral("Antenati comuni e ripetuti (doppio clic o Invio: mostra nella "
                                 "genealogia):"));
    ancestorsTitle->setBuddy(m_fgAnaAntenati);
    QLabel* faultsTitle = MakeLabel(this, "lblAnaTitAvvisi", QStringLiteral("Avvisi:"));
    faultsTitle->setBuddy(m_lstAnaAvvisi);

    auto* top = new QHBoxLayout;
    top->addWidget(m_lblAnaSogg, 1);
    top->addWidget(m_lblAnaStato);
    auto* generations = new QVBoxLayout;
    generations->addWidget(genTitle);
    generations->addWidget(m_fgAnaGen);
    auto* middle = new QHBoxLayout;
    middle->addLayout(figures, 1);
    middle->addLayout(generations, 1);

    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addLayout(middle);
    page->addWidget(ancestorsTitle);
    // Spare height goes three parts to the ancestor table for each part given to the warnings.
    page->addWidget(m_fgAnaAntenati, 3);
    page->addWidget(faultsTitle);
    page->addWidget(m_lstAnaAvvisi, 1);
    page->addWidget(m_lblAnaNota);

    // The page starts blank, with no analysis parked.
    clear();
}

PedigreeAnalysisTab::~PedigreeAnalysisTab() = default;

QList<QWidget*> PedigreeAnalysisTab::keyboardOrder() const
{
    // Only the three views take focus; the labels are not in the order.
    return {m_fgAnaGen, m_fgAnaAntenati, m_lstAnaAvvisi};
}

void PedigreeAnalysisTab::clear()
{
    // Dropping the parked analysis keeps a later show from filling the page with it.
    m_pending.reset();
    for (QLabel* label :
         std::initializer_list<QLabel*>{m_lblAnaSogg, m_lblAnaStato, m_lblAnaF, m_lblAnaCompl,
                                        m_lblAnaProf, m_lblAnaEcg, m_lblAnaColl, m_lblAnaNota})
        label->clear();
    m_generations->clear();
    m_ancestors->clear();
    if (m_lstAnaAvvisi->count() > 0)
        m_lstAnaAvvisi->clear();
}

void PedigreeAnalysisTab::showNote(const QString& note)
{
    m_lblAnaNota->setText(note);
}

// ancestor is an index into the model's ancestors; if the model has none at that index, the note
// is left as it was.
void PedigreeAnalysisTab::showMissingRow(int ancestor)
{
    if (const RepeatedAncestor* chosen = m_ancestors->ancestor(ancestor))
        showNote(AnalysisText::NoRowFor(*chosen));
}

// The figures are emptied at once; the new analysis is shown now only if the page is visible,
// otherwise on its next showEvent.
void PedigreeAnalysisTab::showAnalysis(PedigreeAnalysis analysis, const QString& subject)
{
    clear();
    m_pending = std::move(analysis);
    m_pendingSubject = subject;
    if (isVisible())
        fill();
}

void PedigreeAnalysisTab::showEvent(QShowEvent* event)
{
    // The page is filled before the base class handles the show, so it appears already filled.
    if (m_pending)
        fill();
    QWidget::showEvent(event);
}

void PedigreeAnalysisTab::fill()
{
    // The analysis is moved out and the slot reset, so each analysis fills the page once.
    PedigreeAnalysis analysis = std::move(*m_pending);
    m_pending.reset();
    m_lblAnaSogg->setText(m_pendingSubject);
    // Without a pedigree only the status and the warnings show; the figures and tables stay as
    // clear left them.
    if (analysis.hasPedigree) {
        // The inbreeding figure and the depth it was reached at share one label.
        m_lblAnaF->setText(AnalysisText::Inbreeding(analysis.inbreeding) + QLatin1Char(' ') +
                           AnalysisText::Depth(analysis.deepestGeneration));
        m_lblAnaCompl->setText(QString::number(analysis.completeGenerations));
        m_lblAnaProf->setText(QString::number(analysis.deepestGeneration));
        m_lblAnaEcg->setText(AnalysisText::Decimal(analysis.equivalentGenerations, 2));
        m_lblAnaColl->setText(
            AnalysisText::Collapse(analysis.positionsFilled, analysis.distinctAnimals));
        m_generations->setGenerations(analysis.generations);
        m_ancestors->setAncestors(std::move(analysis.ancestors));
    } else {
        m_lblAnaStato->setText(QStringLiteral("Nessun dato"));
    }

    // At most MaxFaultsListed warnings are listed, then one line counts the rest; e.g. with the
    // cap plus 3 faults, the list shows the cap's worth and then MoreFaults(3).
    const int faults = int(analysis.faults.size());
    const int listed = std::min(faults, MaxFaultsListed);
    for (int i = 0; i < listed; ++i)
        m_lstAnaAvvisi->addItem(AnalysisText::Fault(analysis.faults[std::size_t(i)]));
    if (faults > listed)
        m_lstAnaAvvisi->addItem(AnalysisText::MoreFaults(faults - listed));
}

void PedigreeAnalysisTab::chooseRow(int row)
{
    // A negative index means the row holds no ancestor, and then no signal is sent.
    const int ancestor = m_ancestors->ancestorAt(row);
    if (ancestor >= 0)
        emit ancestorChosen(ancestor);
}

QString PedigreeAnalysisTab::selectedRowsText() const
{
    std::vector<int> rows;
    // selectedRows comes in selection order; sorting puts the copied rows in table order, top to
    // bottom.
    for (const QModelIndex& index : m_fgAnaAntenati->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return m_ancestors->rowsText(rows);
}

void PedigreeAnalysisTab::copySelectedRows() const
{
    const QString text = selectedRowsText();
    // With nothing selected the text is empty and the clipboard keeps what it had.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

bool PedigreeAnalysisTab::eventFilter(QObject* watched, QEvent* event)
{
    // Enter or Return with a current cell chooses that row and is consumed; without a current
    // index the key goes on to the table as usual.
    if (watched == m_fgAnaAntenati && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            m_fgAnaAntenati->currentIndex().isValid()) {
            chooseRow(m_fgAnaAntenati->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
