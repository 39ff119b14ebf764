#pragma once

#include "OwnedQuery.h"
#include "RepeatedAncestorMarks.h"
#include "SubjectAnswer.h"
#include "SubjectHistory.h"
#include "SubjectQuery.h"
#include "TextGrid.h"
#include "server/PostReply.h"
#include "server/ServerEndpoint.h"
#include "server/ServerQuery.h"

#include <QRect>
#include <QWidget>

#include <array>
#include <vector>

class ElidingLabel;
class MatingMenus;
class MatingPage;
class PedigreeAnalysisTab;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class OwnedListFilter;
struct PedigreeSheet;
class SubjectNavigation;
class TextGridView;

// The program's one window: the login frame, the association's emblem and
// contact lines, and the tab control with the subject search (pedigree grid
// fg and index panel fg2), the member's own animals (fgSogProp) and the
// analysis of the pedigree shown.
//
// Every control carries its design name as objectName ("Label4_0".. for the
// Label4 array). Handlers are public slots so that a handler can run another
// as a routine, as the grids' choice handlers run cmdELB_Click.
class frmLG1 final : public QWidget, private OwnedAnswerSink
{
    Q_OBJECT
public:
    // Sizes of the window's client area in twips.
    static constexpr int StartWidthTwips = 6465;
    static constexpr int StartHeightTwips = 2115;
    static constexpr int FullWidthTwips = 15030;
    static constexpr int FullHeightTwips = 11130;

    static constexpr int SearchTab = 0;   // "Ricerca per soggetto"
    static constexpr int OwnedTab = 1;    // "Soggetti in proprietà"
    static constexpr int AnalysisTab = 2; // "Analisi genealogica"
    static constexpr int MatingTab = 3;   // "Accoppiamento virtuale"

    // The server every query goes to; tests pass their own loopback server.
    explicit frmLG1(const ServerEndpoint& endpoint = ServerEndpoint::builtIn(),
                    QWidget* parent = nullptr);
    ~frmLG1() override;

    TextGrid& fg() { return m_fg; }
    TextGrid& fg2() { return m_fg2; }
    TextGrid& fgSogProp() { return m_fgSogProp; }
    const ServerEndpoint& endpoint() const { return m_endpoint; }
    // The mating tab, made now if the tab control has not been shown yet.
    MatingPage& matingPage();

    // Routines of the window. PostSoapRequest's reply carries the result text
    // every handler reads, and how the post ended.
    PostReply PostSoapRequest(const QString& url, const QString& action, const QString& envelope);
    void LayoutPedigreeGrids();
    void BuildAncestorTree();
    void msfSet();

public slots:
    void Form_Load();
    void cmdELB_Click();
    void fg_CellChosen();
    void cmdElbSoggInProp_Click();
    void fgSogProp_CellChosen();
    void Command3_Click();
    // A step back or forward between the subjects shown: the step's
    // identifier goes into the two boxes and its query runs again.
    void cmdIndietro_Click();
    void cmdAvanti_Click();
    // The pedigree shown, on paper or as a PDF file.
    void cmdStampa_Click();
    void cmdEsportaPDF_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // OwnedAnswerSink: what the owned-subjects answer asks of the window.
    void rejectedLogin() override;
    void memberAccepted(const std::optional<QString>& text) override;
    void dataDate(const QString& caption) override;

    void createControls();
    // The three grids' views, made when the tab control is first shown:
    // a window at its login size needs none of them.
    void createGridViews();
    // The tabs "Analisi genealogica" and "Accoppiamento virtuale", made with
    // the grids' views or when first needed, whichever comes first.
    void createFeatureTabs();
    PedigreeAnalysisTab& analysisTab();
    void wireEvents();
    void describeForScreenReaders();
    void setKeyboardOrder();
    // Places a control of a tab page by its twips rectangle on the tab control.
    void placeOnTab(QWidget* control, int left, int top, int width, int height);
    void placeTabControls();
    void showRejectedLogin();
    // The window's server and its way of posting, and the boxes' credentials
    // as they stand now: what both queries are run with.
    ServerQuery::Channel channel();
    ServerQuery::Credentials credentials() const;
    void setCountryCode(const QString& code);
    // The analysis of the answer the subject query showed: its tab and the
    // marks of repeated ancestors in fg.
    void showAnalysis(const SubjectAnswer& answer, const SubjectQuery::SubjectId& subject);
    void showAncestorInPedigree(int ancestor);
    void showHistoryStep(const std::optional<SubjectQuery::SubjectId>& step);
    PedigreeSheet pedigreeSheet() const;

    ServerEndpoint m_endpoint;
    TextGrid m_fg;
    TextGrid m_fg2;
    TextGrid m_fgSogProp;

    QGroupBox* m_frame1Login = nullptr;
    QLineEdit* m_txtUser = nullptr;
    QLineEdit* m_txtPass = nullptr;
    QPushButton* m_cmdElbSoggInProp = nullptr;
    QLabel* m_lblUtente = nullptr;
    QLabel* m_lblPass = nullptr;
    QLabel* m_Picture1 = nullptr;
    QTabWidget* m_SSTab1 = nullptr;
    QWidget* m_tabStack = nullptr; // holds the tab pages
    QWidget* m_searchPage = nullptr;
    QWidget* m_ownedPage = nullptr;
    QPushButton* m_Command3 = nullptr;
    QLineEdit* m_txtFiltra = nullptr;
    QLabel* m_lblFiltrati = nullptr;
    QPushButton* m_cmdELB = nullptr;
    QToolButton* m_cmdIndietro = nullptr;
    QToolButton* m_cmdAvanti = nullptr;
    QPushButton* m_cmdStampa = nullptr;
    QPushButton* m_cmdEsportaPDF = nullptr;
    QLineEdit* m_txtMatri1 = nullptr;
    QLineEdit* m_txtMatri2 = nullptr;
    TextGridView* m_fgSogPropView = nullptr;
    TextGridView* m_fgView = nullptr;
    TextGridView* m_fg2View = nullptr;
    QLabel* m_lblDtAgg = nullptr;
    QLabel* m_lblLG1 = nullptr;
    QLabel* m_Label1 = nullptr;
    std::array<QLabel*, 3> m_Label4{};
    QLabel* m_Label5 = nullptr;
    QLabel* m_Label3 = nullptr;
    ElidingLabel* m_lblSocio = nullptr;
    PedigreeAnalysisTab* m_analysisTab = nullptr;
    RepeatedAncestorMarks m_repeatMarks;
    MatingPage* m_matingPage = nullptr;
    MatingMenus* m_matingMenus = nullptr;

    SubjectHistory m_history;
    // The answer the pedigree grid and index panel show, for the printout's
    // analysis.
    SubjectAnswer m_shownAnswer;
    SubjectNavigation* m_navigation = nullptr;
    OwnedListFilter* m_ownedList = nullptr;

    struct TabPlacement
    {
        QWidget* control;
        QRect twips;
    };
    std::vector<TabPlacement> m_tabPlacements;
};
