#pragma once

#include "PedigreeAnalysis.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class AncestorTableModel;
class GenerationTableModel;
class ElidingLabel;
class QLabel;
class QListWidget;
class QTableView;

// The tab "Analisi genealogica": what the pedigree of the subject last
// queried says about inbreeding, common and repeated ancestors and
// completeness, from the analysis of the answer the query already read. The
// faults of the answer are listed as plain lines, never as message boxes.
//
// Choosing an ancestor in its table (double click, Enter) raises
// ancestorChosen; Ctrl+C copies the selected rows as tab-separated text.
class PedigreeAnalysisTab final : public QWidget
{
    Q_OBJECT
public:
    // Warnings listed at most; the rest are counted on one more line, as a
    // junk answer can bring hundreds.
    static constexpr int MaxFaultsListed = 20;

    explicit PedigreeAnalysisTab(QWidget* parent = nullptr);
    ~PedigreeAnalysisTab() override;

    // Shows the analysis of the subject (named as the window names it);
    // "Nessun dato" when the answer knew no animal. A tab out of view takes
    // it in when it comes into view: the query's handler does not wait for
    // figures nobody sees yet.
    void showAnalysis(PedigreeAnalysis analysis, const QString& subject);
    // Empties every figure, table and line, for a query that starts.
    void clear();
    // A line about the ancestor chosen; empty to remove it.
    void showNote(const QString& note);
    // Says that the ancestor chosen has no row in the pedigree grid.
    void showMissingRow(int ancestor);
    // The selected rows of the ancestors' table, in the order shown, as
    // copied to the clipboard.
    QString selectedRowsText() const;

    // The controls the keyboard visits, in order.
    QList<QWidget*> keyboardOrder() const;

signals:
    // Index into the shown analysis's ancestors.
    void ancestorChosen(int ancestor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fill();
    void chooseRow(int row);
    void copySelectedRows() const;

    // The analysis to show once the tab is in view.
    std::optional<PedigreeAnalysis> m_pending;
    QString m_pendingSubject;
    AncestorTableModel* m_ancestors;
    GenerationTableModel* m_generations;
    ElidingLabel* m_lblAnaSogg;
    QLabel* m_lblAnaStato;
    QLabel* m_lblAnaF;
    QLabel* m_lblAnaCompl;
    QLabel* m_lblAnaProf;
    QLabel* m_lblAnaEcg;
    QLabel* m_lblAnaColl;
    QTableView* m_fgAnaGen;
    QTableView* m_fgAnaAntenati;
    QListWidget* m_lstAnaAvvisi;
    QLabel* m_lblAnaNota;
};
