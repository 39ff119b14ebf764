#pragma once

#include "CandidateList.h"
#include "MatingRun.h"
#include "MatingTable.h"
#include "server/ServerQuery.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

// The tab "Accoppiamento virtuale": the cow (country code and number, with
// the subject boxes' key filters), the list of candidate bulls (typed in,
// or added from the grids' menus; Delete takes them out), "Calcola" and
// "Annulla" (Esc), the progress, and the results table, which sorts by any
// column, copies rows with Ctrl+C and exports to .xls. The ranking runs
// while the window stays usable; the pedigree tab is never touched. Nothing
// is kept on disk: the list lives as long as the window.
//
// Controls carry design-style object names: txtVacca1, txtVacca2,
// txtToro1, txtToro2, cmdAggiungiToro, lstTori, cmdRimuoviToro, cmdCalcola,
// cmdAnnulla, lblAvanzamento, lblMessaggio, lblRisultati, fgAccoppiamenti,
// cmdEsportaAccoppiamenti.
class MatingPage final : public QWidget
{
    Q_OBJECT
public:
    using CredentialsSource = std::function<ServerQuery::Credentials()>;

    // channel: how the ranking's requests go; credentials: the boxes of
    // the login, read when "Calcola" is pressed. Created inside the window
    // (parent), so its controls are laid out in the window's font.
    MatingPage(ServerQuery::AsyncChannel channel, CredentialsSource credentials,
               QWidget* parent = nullptr);
    ~MatingPage() override;

    // The cow of the next ranking, into her two boxes.
    void setCow(const QString& country, const QString& number);
    // Adds a candidate bull; the tab's message says what happened. Returns
    // the refusal, or an empty text when the bull was added.
    QString addBull(const QString& country, const QString& number);

    const CandidateList& candidates() const { return m_candidates; }
    const MatingTable& results() const { return m_table; }
    const MatingRun& run() const { return m_run; }
    // The controls in their keyboard order.
    QList<QWidget*> keyboardOrder() const;

public slots:
    void cmdAggiungiToro_Click();
    void cmdRimuoviToro_Click();
    void cmdCalcola_Click();
    void cmdAnnulla_Click();
    void cmdEsportaAccoppiamenti_Click();
    // Ctrl+C on the results: the selected rows, or all when none is.
    void copyResults();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // An answer said "ERRUTE": the window shows its usual warning, once per
    // ranking.
    void rejectedLogin();

private:
    void createControls();
    void wireEvents();
    void describeForScreenReaders();
    void showMessage(const QString& text);
    void showResultsMenu(const QModelIndex& index, const QPoint& globalPos);
    void runStarted(int step, int bullCount);
    void cowRead();
    void bullRead(int index);
    void runFinished(MatingRun::Ending ending);
    void updateButtons();
    // A tab control sizes only the page in view: this one takes its
    // container's size while hidden too.
    void followParentWhileHidden();

    CredentialsSource m_credentials;
    CandidateList m_candidates;
    MatingRun m_run;
    MatingTable m_table;
    // The bulls the table has a row for, by their index in the run.
    std::vector<bool> m_shown;

    QLabel* m_lblVacca = nullptr;
    QLineEdit* m_txtVacca1 = nullptr;
    QLineEdit* m_txtVacca2 = nullptr;
    QLabel* m_lblToro = nullptr;
    QLineEdit* m_txtToro1 = nullptr;
    QLineEdit* m_txtToro2 = nullptr;
    QPushButton* m_cmdAggiungiToro = nullptr;
    QLabel* m_lblTori = nullptr;
    QListWidget* m_lstTori = nullptr;
    QPushButton* m_cmdRimuoviToro = nullptr;
    QPushButton* m_cmdCalcola = nullptr;
    QPushButton* m_cmdAnnulla = nullptr;
    QLabel* m_lblAvanzamento = nullptr;
    QLabel* m_lblMessaggio = nullptr;
    QLabel* m_lblRisultati = nullptr;
    QTableView* m_fgAccoppiamenti = nullptr;
    QPushButton* m_cmdEsportaAccoppiamenti = nullptr;
};
