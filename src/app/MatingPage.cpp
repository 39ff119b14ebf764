/*
 * A tab for virtual mating. The user enters a cow and builds a list of candidate bulls; Calcola
 * starts a MatingRun over them, and the results fill a sortable MatingTable in a view that can be
 * copied or exported. The candidate list is held twice, in m_candidates and in m_lstTori, row for
 * row, and every addition and removal changes both. The run reports through signals: runStarted
 * shows progress, cowRead resets the table, bullRead adds each bull's row and marks it in m_shown,
 * and runFinished adds rows for bulls the run did not reach. The page also follows its container's
 * size while hidden.
 */
#include "MatingPage.h"

#include "AnalysisText.h"
#include "ContextMenuTrigger.h"
#include "ExportFile.h"
#include "LibraryUi.h"
#include "MatingText.h"
#include "NumberFieldFilter.h"
#include "TextGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// This is the typing limit of both country boxes. SetCountryCode can raise it for a code chosen in
// a grid, and KeepCountryLimit restores it.
constexpr int CountryCodeLength = 2;
// This is the number boxes' limit; a string of this many zeros is their widest text.
constexpr int NumberLength = 12;

// The widest text each results' column usually holds, so the identifiers
// and figures show whole; longer names end in "..." with the whole text in
// the cell's tooltip. The notes take what room is left.
const char* const ColumnSamples[MatingTable::ColumnCount] = {
    "IT 000000000000 ",
    "Monterosso L.",
    "100,00 %",
    "IT 000000000000 Monterosso",
    "100,00 %",
    "IT 000000000000 Monterosso",
    "100,00 %",
    "0,00",
    "",
};

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Texts from the server may reach these: never read them as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// An identifier box as on the subject tab: bold on pale yellow, as wide as
// its widest text.
QLineEdit* MakeIdBox(QWidget* parent, const char* name, int maxLength, const QString& widest)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(12);
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferNoShaping);
    box->setFont(font);
    box->setMaxLength(maxLength);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, QColor(255, 255, 192));
    palette.setColor(QPalette::Text, QColor(0, 0, 0));
    box->setPalette(palette);
    // The text, the line edit's own margins and its frame.
    box->setFixedWidth(QFontMetrics(font).horizontalAdvance(widest) + 16);
    return box;
}

// A country code chosen in a grid may be longer than typing allows: it
// stays whole, so the request asks for exactly that animal; typing gets the
// limit back once the text is short enough.
void SetCountryCode(QLineEdit* box, const QString& code)
{
    // For example, "ITA" raises the limit to 3, while "IT" leaves it at 2.
    if (code.size() > CountryCodeLength)
        box->setMaxLength(int(code.size()));
    box->setText(code);
}

void KeepCountryLimit(QLineEdit* box)
{
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
        // For example, with the limit at 3 after "ITA", deleting down to "IT" sets it back to 2.
        // The caret position is saved and restored around the change.
        if (box->maxLength() > CountryCodeLength && text.size() <= CountryCodeLength) {
            const int caret = box->cursorPosition();
            box->setMaxLength(CountryCodeLength);
            box->setCursorPosition(caret);
        }
    });
}

} // namespace

MatingPage::MatingPage(ServerQuery::AsyncChannel channel, CredentialsSource credentials,
                       QWidget* parent)
    : QWidget(parent), m_credentials(std::move(credentials)), m_run(std::move(channel))
{
    // The order matters: wireEvents connects controls that createControls made, and updateButtons
    // reads m_run's state.
    createControls();
    wireEvents();
    describeForScreenReaders();
    updateButtons();
}

// The run's request on its way goes with the run.
MatingPage::~MatingPage() = default;

void MatingPage::createControls()
{
    m_lblVacca = MakeLabel(this, "lblVacca", QStringLiteral("Vacca (sigla / matricola):"));
    m_txtVacca1 = MakeIdBox(this, "txtVacca1", CountryCodeLength, QStringLiteral("WW"));
    // The country boxes start with "IT". The "WW" sample only sets their width.
    m_txtVacca1->setText(QStringLiteral("IT"));
    m_txtVacca2 =
        MakeIdBox(this, "txtVacca2", NumberLength, QString(NumberLength, QLatin1Char('0')));
    new NumberFieldFilter(m_txtVacca2);
    m_lblVacca->setBuddy(m_txtVacca1);

    m_lblToro = MakeLabel(this, "lblToro", QStringLiteral("Toro candidato (sigla / matricola):"));
    m_txtToro1 = MakeIdBox(this, "txtToro1", CountryCodeLength, QStringLiteral("WW"));
    m_txtToro1->setText(QStringLiteral("IT"));
    m_txtToro2 = MakeIdBox(this, "txtToro2", NumberLength, QString(NumberLength, QLatin1Char('0')));
    new NumberFieldFilter(m_txtToro2);
    m_lblToro->setBuddy(m_txtToro1);
    m_cmdAggiungiToro = MakeButton(this, "cmdAggiungiToro", QStringLiteral("Aggiungi"));

    m_lblTori = MakeLabel(
        this, "lblTori",
        QStringLiteral("Tori candidati (al massimo %1):").arg(VirtualMating::MaxCandidates));
    m_lstTori = new QListWidget(this);
    m_lstTori->setObjectName(QStringLiteral("lstTori"));
    // Extended selection lets several bulls be removed at once.
    m_lstTori->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lblTori->setBuddy(m_lstTori);
    m_cmdRimuoviToro = MakeButton(this, "cmdRimuoviToro", QStringLiteral("Rimuovi"));

    m_cmdCalcola = MakeButton(this, "cmdCalcola", QStringLiteral("Calcola"));
    m_cmdAnnulla = MakeButton(this, "cmdAnnulla", QStringLiteral("Annulla"));
    m_lblAvanzamento = MakeLabel(this, "lblAvanzamento", QString());
    m_lblAvanzamento->setWordWrap(true);
    m_lblMessaggio = MakeLabel(this, "lblMessaggio", QString());
    m_lblMessaggio->setWordWrap(true);
    QPalette red = m_lblMessaggio->palette();
    red.setColor(QPalette::WindowText, QColor(192, 0, 0));
    m_lblMessaggio->setPalette(red);

    m_lblRisultati = MakeLabel(this, "lblRisultati", QString());
    QFont bold = m_lblRisultati->font();
    bold.setBold(true);
    m_lblRisultati->setFont(bold);
    m_cmdEsportaAccoppiamenti =
        MakeButton(this, "cmdEsportaAccoppiamenti", QStringLiteral("Export in excel..."));

    m_fgAccoppiamenti = new QTableView(this);
    m_fgAccoppiamenti->setObjectName(QStringLiteral("fgAccoppiamenti"));
    // The view shows m_table directly, with no proxy, so a view row number is a table row number;
    // copyResults depends on this.
    m_fgAccoppiamenti->setModel(&m_table);
    m_fgAccoppiamenti->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_fgAccoppiamenti->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_fgAccoppiamenti->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fgAccoppiamenti->setWordWrap(false);
    m_fgAccoppiamenti->setTextElideMode(Qt::ElideRight);
    m_fgAccoppiamenti->setAlternatingRowColors(true);
    m_fgAccoppiamenti->verticalHeader()->hide();
    m_fgAccoppiamenti->horizontalHeader()->setHighlightSections(false);
    // The indicator is set before sorting is enabled, so enabling sorting sorts at once by the
    // inbreeding column, ascending.
    m_fgAccoppiamenti->horizontalHeader()->setSortIndicator(MatingTable::InbreedingColumn,
                                                            Qt::AscendingOrder);
    m_fgAccoppiamenti->setSortingEnabled(true);
    // A column is as wide as its sample or its title with the sort mark,
    // whichever is wider, so no title is cut.
    const QFontMetrics cells = m_fgAccoppiamenti->fontMetrics();
    const QFontMetrics titles = m_fgAccoppiamenti->horizontalHeader()->fontMetrics();
    // The width of the sort mark plus four header margins is added to each title's width.
    const int sortMark = m_fgAccoppiamenti->style()->pixelMetric(QStyle::PM_HeaderMarkSize) +
                         4 * m_fgAccoppiamenti->style()->pixelMetric(QStyle::PM_HeaderMargin);
    for (int c = 0; c < MatingTable::ColumnCount; ++c) {
        const int title =
            titles.horizontalAdvance(m_table.headerData(c, Qt::Horizontal).toString()) + sortMark;
        const int sample =
            cells.horizontalAdvance(QLatin1String(ColumnSamples[c])) +
            2 * m_fgAccoppiamenti->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
        m_fgAccoppiamenti->setColumnWidth(c, std::max(title, sample));
    }
    // The warnings (the bull is the cow's sire, ...) belong beside the
    // calf's F, in view without scrolling; the export keeps the table's own
    // order.
    m_fgAccoppiamenti->horizontalHeader()->moveSection(MatingTable::NotesColumn,
                                                       MatingTable::InbreedingColumn + 1);
    // With the notes no longer last, stretching is turned off. The notes column gets a fixed width
    // measured from one long warning, plus 8 pixels.
    m_fgAccoppiamenti->horizontalHeader()->setStretchLastSection(false);
    m_fgAccoppiamenti->setColumnWidth(MatingTable::NotesColumn,
                                      cells.horizontalAdvance(QStringLiteral(
                                          "Il toro \u00e8 antenato della vacca (generazione 3)")) +
                                          8);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(6);
    layout->addWidget(m_lblVacca, 0, 0);
    layout->addWidget(m_txtVacca1, 0, 1);
    layout->addWidget(m_txtVacca2, 0, 2);
    layout->addWidget(m_lblToro, 1, 0);
    layout->addWidget(m_txtToro1, 1, 1);
    layout->addWidget(m_txtToro2, 1, 2);
    layout->addWidget(m_cmdAggiungiToro, 1, 3);
    layout->addWidget(m_lblTori, 2, 0, 1, 4);
    layout->addWidget(m_lstTori, 3, 0, 1, 3);
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(m_cmdRimuoviToro);
    listButtons->addStretch(1);
    layout->addLayout(listButtons, 3, 3);

    auto* runBox = new QVBoxLayout;
    auto* runButtons = new QHBoxLayout;
    runButtons->addWidget(m_cmdCalcola);
    runButtons->addWidget(m_cmdAnnulla);
    runButtons->addStretch(1);
    runBox->addLayout(runButtons);
    runBox->addWidget(m_lblAvanzamento);
    runBox->addWidget(m_lblMessaggio);
    runBox->addStretch(1);
    // The run controls span rows 0 to 3 in column 4, and that column takes all the extra width.
    layout->addLayout(runBox, 0, 4, 4, 1);
    layout->setColumnStretch(4, 1);

    auto* resultsBar = new QHBoxLayout;
    resultsBar->addWidget(m_lblRisultati, 1);
    resultsBar->addWidget(m_cmdEsportaAccoppiamenti);
    layout->addLayout(resultsBar, 4, 0, 1, 5);
    layout->addWidget(m_fgAccoppiamenti, 5, 0, 1, 5);
    layout->setRowStretch(5, 1);
    // The list is six text lines high plus 8 pixels, whatever the window's height.
    m_lstTori->setFixedHeight(m_lstTori->fontMetrics().height() * 6 + 8);
    m_lstTori->setToolTip(QStringLiteral("Canc toglie i tori scelti dall'elenco"));
    // The controls have their places before the tab is first shown (see
    // event).
    if (parentWidget())
        parentWidget()->installEventFilter(this);
}

void MatingPage::wireEvents()
{
    KeepCountryLimit(m_txtVacca1);
    KeepCountryLimit(m_txtToro1);
    connect(m_cmdAggiungiToro, &QPushButton::clicked, this, &MatingPage::cmdAggiungiToro_Click);
    connect(m_cmdRimuoviToro, &QPushButton::clicked, this, &MatingPage::cmdRimuoviToro_Click);
    connect(m_cmdCalcola, &QPushButton::clicked, this, &MatingPage::cmdCalcola_Click);
    connect(m_cmdAnnulla, &QPushButton::clicked, this, &MatingPage::cmdAnnulla_Click);
    connect(m_cmdEsportaAccoppiamenti, &QPushButton::clicked, this,
            &MatingPage::cmdEsportaAccoppiamenti_Click);
    // Esc stops the ranking from anywhere on this tab.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Esc works only while focus is inside this page, so it leaves the other tabs alone.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &MatingPage::cmdAnnulla_Click);
    // Enter in a bull's box adds him, in a cow's box it calculates. The
    // number boxes' key filter would discard it as a character: this filter
    // is installed after it, so it sees the key first.
    for (QLineEdit* box : {m_txtVacca1, m_txtVacca2, m_txtToro1, m_txtToro2})
        box->installEventFilter(this);
    m_lstTori->installEventFilter(this);
    // The results view is filtered so that the copy key combination copies whole selected rows.
    m_fgAccoppiamenti->installEventFilter(this);
    // A right-click or the menu key on the results opens showResultsMenu.
    auto* menus = new ContextMenuTrigger(m_fgAccoppiamenti);
    connect(menus, &ContextMenuTrigger::requested, this, &MatingPage::showResultsMenu);

    // The run's signals drive the progress text, the table and the button states.
    connect(&m_run, &MatingRun::requestStarted, this, &MatingPage::runStarted);
    connect(&m_run, &MatingRun::cowRead, this, &MatingPage::cowRead);
    connect(&m_run, &MatingRun::bullRead, this, &MatingPage::bullRead);
    connect(&m_run, &MatingRun::finished, this, &MatingPage::runFinished);
}

void MatingPage::describeForScreenReaders()
{
    m_txtVacca1->setAccessibleName(QStringLiteral("Sigla del paese della vacca"));
    m_txtVacca2->setAccessibleName(QStringLiteral("Matricola della vacca"));
    m_txtToro1->setAccessibleName(QStringLiteral("Sigla del paese del toro candidato"));
    m_txtToro2->setAccessibleName(QStringLiteral("Matricola del toro candidato"));
    m_cmdAggiungiToro->setAccessibleName(QStringLiteral("Aggiungi toro candidato"));
    m_lstTori->setAccessibleName(QStringLiteral("Tori candidati"));
    m_lstTori->setAccessibleDescription(QStringLiteral("Canc toglie i tori scelti dall'elenco"));
    m_cmdRimuoviToro->setAccessibleName(QStringLiteral("Rimuovi toro candidato"));
    m_cmdCalcola->setAccessibleName(QStringLiteral("Calcola"));
    m_cmdCalcola->setAccessibleDescription(
        QStringLiteral("Classifica i tori per la consanguineit\u00e0 del vitello"));
    m_cmdAnnulla->setAccessibleName(QStringLiteral("Annulla"));
    m_cmdAnnulla->setAccessibleDescription(
        QStringLiteral("Ferma il calcolo dopo la richiesta in corso (Esc)"));
    m_lblAvanzamento->setAccessibleDescription(QStringLiteral("Avanzamento del calcolo"));
    m_lblMessaggio->setAccessibleDescription(QStringLiteral("Avviso"));
    m_lblRisultati->setAccessibleDescription(QStringLiteral("Vacca dei risultati"));
    m_fgAccoppiamenti->setAccessibleName(QStringLiteral("Risultati dell'accoppiamento virtuale"));
    m_cmdEsportaAccoppiamenti->setAccessibleName(QStringLiteral("Esporta i risultati in Excel"));
    m_cmdEsportaAccoppiamenti->setAccessibleDescription(
        QStringLiteral("Salva i risultati in un file .xls"));
}

QList<QWidget*> MatingPage::keyboardOrder() const
{
    return {m_txtVacca1,
            m_txtVacca2,
            m_txtToro1,
            m_txtToro2,
            m_cmdAggiungiToro,
            m_lstTori,
            m_cmdRimuoviToro,
            m_cmdCalcola,
            m_cmdAnnulla,
            m_fgAccoppiamenti,
            m_cmdEsportaAccoppiamenti};
}

bool MatingPage::event(QEvent* event)
{
    // A tab control sizes only the page in view; this one follows its
    // container while hidden too, so its controls always have their places.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget()) {
        // When reparented, the filter leaves the old container and is installed on the new one, so
        // only the current container's resizes are followed.
        parentWidget()->removeEventFilter(this);
    } else if (event->type() == QEvent::ParentChange && parentWidget()) {
        parentWidget()->installEventFilter(this);
        // A container that already has its size sends no resize to follow.
        followParentWhileHidden();
    }
    return QWidget::event(event);
}

void MatingPage::followParentWhileHidden()
{
    // Only a hidden page with a parent and a layout is sized here; while shown, the tab widget
    // sizes it.
    if (!isHidden() || !parentWidget() || !layout())
        return;
    // A hidden widget gets its resize event only once shown: its layout is
    // told here.
    resize(parentWidget()->size());
    // Setting the layout's geometry places the children now, without waiting for the page to be
    // shown.
    layout()->setGeometry(rect());
}

bool MatingPage::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is not consumed; it goes on to the container.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        followParentWhileHidden();
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (watched == m_txtToro1 || watched == m_txtToro2)) {
            cmdAggiungiToro_Click();
            return true;
        }
        if (enter && (watched == m_txtVacca1 || watched == m_txtVacca2)) {
            cmdCalcola_Click();
            return true;
        }
        // Only a plain Delete removes bulls; Delete with modifiers reaches the list unchanged.
        if (watched == m_lstTori && key->key() == Qt::Key_Delete &&
            key->modifiers() == Qt::NoModifier) {
            cmdRimuoviToro_Click();
            return true;
        }
        // The view would copy its current cell only.
        if (watched == m_fgAccoppiamenti && key->matches(QKeySequence::Copy)) {
            copyResults();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MatingPage::showMessage(const QString& text)
{
    // Refusals, confirmations and run checks all share this label, and an empty text clears it.
    m_lblMessaggio->setText(text);
}

void MatingPage::setCow(const QString& country, const QString& number)
{
    // SetCountryCode may raise the box's limit for a longer code chosen in a grid.
    SetCountryCode(m_txtVacca1, country);
    m_txtVacca2->setText(number);
}

QString MatingPage::addBull(const QString& country, const QString& number)
{
    QString refusal;
    // A number without a country is refused here, before the list sees it. Any other pair,
    // including an empty one, goes to CandidateList::add, and AnalysisText turns its outcome into
    // the refusal text or an empty one.
    if (country.trimmed().isEmpty() && !number.trimmed().isEmpty()) {
        refusal = QStringLiteral("Indicare la sigla del paese del toro.");
    } else {
        const CandidateList::AddOutcome outcome = m_candidates.add(country, number);
        refusal = AnalysisText::CandidateRefusal(outcome, country, number);
    }
    if (!refusal.isEmpty()) {
        showMessage(refusal);
        return refusal;
    }
    // After a successful add, the new bull is the list's last. The widget shows his stored values,
    // not the typed ones.
    const CandidateList::Bull& bull = m_candidates.bulls().back();
    m_lstTori->addItem(MatingText::Identifier(bull.country, bull.identifier));
    m_lstTori->setCurrentRow(m_lstTori->count() - 1, QItemSelectionModel::ClearAndSelect);
    QString message = MatingText::BullAdded(bull.country, bull.identifier, m_candidates.size());
    // Allowed, and warned about in the results: it is more likely a slip.
    if (bull.country == m_txtVacca1->text().trimmed() &&
        bull.identifier == m_txtVacca2->text().trimmed())
        message += QLatin1Char(' ') + MatingText::BullIsTheCow(bull.country, bull.identifier);
    showMessage(message);
    return QString();
}

void MatingPage::cmdAggiungiToro_Click()
{
    // The number box is cleared only on success, so a refused number can be corrected. The country
    // is kept for the next bull.
    if (addBull(m_txtToro1->text(), m_txtToro2->text()).isEmpty())
        m_txtToro2->clear();
    m_txtToro2->setFocus();
}

void MatingPage::cmdRimuoviToro_Click()
{
    QList<int> rows;
    for (const QListWidgetItem* item : m_lstTori->selectedItems())
        rows << m_lstTori->row(item);
    // With nothing selected, the current row is removed instead.
    if (rows.isEmpty() && m_lstTori->currentRow() >= 0)
        rows << m_lstTori->currentRow();
    if (rows.isEmpty()) {
        showMessage(QStringLiteral("Scegliere nell'elenco il toro da togliere."));
        return;
    }
    // Rows are removed from the highest down, so each removal leaves the lower rows still to
    // remove in place. For example, with rows 1 and 3, row 3 goes first, then row 1. The candidate
    // list and the widget stay row for row.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (const int row : rows) {
        m_candidates.removeAt(row);
        delete m_lstTori->takeItem(row);
    }
    showMessage(QString());
}

void MatingPage::cmdCalcola_Click()
{
    if (m_run.isRunning()) {
        showMessage(MatingText::Running());
        return;
    }
    // The cow is sent as typed; only the emptiness check looks at the trimmed text.
    const SubjectQuery::SubjectId cow{m_txtVacca1->text(), m_txtVacca2->text()};
    if (cow.country.trimmed().isEmpty() || cow.number.trimmed().isEmpty()) {
        showMessage(MatingText::NoCow());
        m_txtVacca2->setFocus();
        return;
    }
    if (m_candidates.isEmpty()) {
        showMessage(MatingText::NoBulls());
        m_txtToro2->setFocus();
        return;
    }
    std::vector<SubjectQuery::SubjectId> bulls;
    for (const CandidateList::Bull& bull : m_candidates.bulls())
        bulls.push_back({bull.country, bull.identifier});
    showMessage(QString());
    // m_shown gets one false flag per bull before the run starts, because bullRead and runFinished
    // index into it by the bull's place in the list.
    m_shown.assign(bulls.size(), false);
    setCursor(Qt::BusyCursor);
    // Credentials are fetched at each start. Without a source, default credentials are sent.
    m_run.start(cow, bulls, m_credentials ? m_credentials() : ServerQuery::Credentials());
    // Calcola is disabled for as long as the run lasts.
    updateButtons();
}

void MatingPage::cmdAnnulla_Click()
{
    // Cancelling again while a cancel is already in progress does nothing.
    if (!m_run.isRunning() || m_run.isCancelling())
        return;
    m_run.cancel();
    // The stopping text stays until runFinished writes the ending.
    m_lblAvanzamento->setText(MatingText::Stopping());
    updateButtons();
}

void MatingPage::updateButtons()
{
    m_cmdCalcola->setEnabled(!m_run.isRunning());
    // For example, while running: Calcola is off and Annulla is on. While cancelling: both are
    // off. When idle: Calcola is on and Annulla is off.
    m_cmdAnnulla->setEnabled(m_run.isRunning() && !m_run.isCancelling());
}

void MatingPage::runStarted(int step, int bullCount)
{
    // The progress shows the cow as asked, not as the server named her.
    m_lblAvanzamento->setText(
        MatingText::Progress(step, bullCount, m_run.cow().asked.country, m_run.cow().asked.number));
}

void MatingPage::cowRead()
{
    // A cow whose pedigree did not come leaves the last results in view.
    if (m_run.cow().reason != MatingRun::Reason::None)
        return;
    // The table is cleared and set to this cow before any bull row arrives; the name follows once
    // it is known.
    m_table.reset(m_run.cow().asked.country, m_run.cow().asked.number);
    m_table.setCowName(m_run.cowName());
    m_lblRisultati->setText(QStringLiteral("Vacca: ") + m_table.cowText());
}

void MatingPage::bullRead(int index)
{
    // index is the bull's place in the list given to start, which is also his place in bulls() and
    // in m_shown.
    m_table.addBull(m_run.bulls()[std::size_t(index)], index);
    m_shown[std::size_t(index)] = true;
}

void MatingPage::runFinished(MatingRun::Ending ending)
{
    // When the cow's pedigree did not come, the previous results stay as they are.
    if (m_run.cow().reason == MatingRun::Reason::None) {
        // Every listed bull has his row, those the run did not reach too.
        for (std::size_t i = 0; i < m_run.bulls().size(); ++i) {
            if (!m_shown[i])
                m_table.addBull(m_run.bulls()[i], int(i));
        }
    }
    m_lblAvanzamento->setText(MatingText::Ending(m_run, ending));
    unsetCursor();
    updateButtons();
    // After the run has settled, and outside the answer's own handling.
    if (ending == MatingRun::Ending::RejectedLogin)
        QTimer::singleShot(0, this, &MatingPage::rejectedLogin);
}

void MatingPage::copyResults()
{
    QList<int> rows;
    // Only whole selected rows are copied, in view order, using the table's row numbers.
    for (const QModelIndex& index : m_fgAccoppiamenti->selectionModel()->selectedRows())
        rows << index.row();
    QApplication::clipboard()->setText(m_table.tabSeparated(rows));
}

void MatingPage::showResultsMenu(const QModelIndex& index, const QPoint& globalPos)
{
    // Away from any cell, the sort actions use the inbreeding column.
    const int column = index.isValid() ? index.column() : MatingTable::InbreedingColumn;
    const QString title = MatingTable::Title(column);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuRisultati"));
    QAction* copy = menu.addAction(QStringLiteral("Copia"));
    copy->setShortcut(QKeySequence::Copy);
    menu.addSeparator();
    QAction* ascending =
        menu.addAction(QStringLiteral("Ordina per \u00ab%1\u00bb crescente").arg(title));
    QAction* descending =
        menu.addAction(QStringLiteral("Ordina per \u00ab%1\u00bb decrescente").arg(title));
    menu.addSeparator();
    QAction* exportFile = menu.addAction(QStringLiteral("Export in excel..."));
    QAction* chosen = menu.exec(globalPos);
    // Closing the menu without choosing gives a null action, which matches none of these.
    if (chosen == copy)
        copyResults();
    else if (chosen == ascending)
        m_fgAccoppiamenti->sortByColumn(column, Qt::AscendingOrder);
    else if (chosen == descending)
        m_fgAccoppiamenti->sortByColumn(column, Qt::DescendingOrder);
    else if (chosen == exportFile)
        cmdEsportaAccoppiamenti_Click();
}

void MatingPage::cmdEsportaAccoppiamenti_Click()
{
    QFileDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dlgAccoppiamenti"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setWindowTitle(MatingText::ExportTitle());
    dlg.setNameFilter(QString::fromLatin1(ExportFile::Filter));
    dlg.setDefaultSuffix(QString::fromLatin1(ExportFile::DefaultSuffix));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // The proposed name uses the results' cow when the table has rows, otherwise the typed cow,
    // together with today's date.
    const QString country = m_table.rowCount() > 0 ? m_table.cowCountry() : m_txtVacca1->text();
    const QString number = m_table.rowCount() > 0 ? m_table.cowNumber() : m_txtVacca2->text();
    dlg.selectFile(MatingText::ProposedExportName(country, number, QDate::currentDate()));
    // If the dialog is cancelled or returns no file, nothing is written.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const QString fileName = dlg.selectedFiles().constFirst();
    if (fileName.isEmpty())
        return;
    TextGrid grid;
    // The table is copied into a TextGrid, and that grid writes the file.
    m_table.fillGrid(grid);
    QString reason;
    // The writer replaces the file whole or leaves it as it was.
    if (grid.saveToFile(fileName, 6, 1, &reason))
        Library::ShowWarning(ExportFile::ConfirmationText(fileName));
    else
        Library::ShowSaveFailure(fileName, reason);
}
