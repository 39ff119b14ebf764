#include "frmLG1.h"

#include "AnalysisText.h"
#include "AncestorTree.h"
#include "AppSetup.h"
#include "Association.h"
#include "ElidingLabel.h"
#include "ExportFile.h"
#include "GridUpdatePause.h"
#include "Library.h"
#include "LibraryUi.h"
#include "LoginFrameStyle.h"
#include "MatingMenus.h"
#include "MatingPage.h"
#include "NumberFieldFilter.h"
#include "OwnedGridLayout.h"
#include "OwnedListFilter.h"
#include "OwnedListText.h"
#include "PedigreeAnalysis.h"
#include "PedigreeAnalysisTab.h"
#include "PedigreeLayout.h"
#include "PedigreeOutput.h"
#include "PedigreeSheet.h"
#include "PointerShape.h"
#include "RepeatPalette.h"
#include "SubjectNavigation.h"
#include "SubjectQuery.h"
#include "TextGridModel.h"
#include "TextGridView.h"
#include "Twips.h"
#include "server/SoapTransport.h"

#include <QDate>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <utility>

// Resources of a static library are only linked in when asked for by name,
// and the name must be used outside any namespace.
static void InitBrenvaleResources()
{
    Q_INIT_RESOURCE(brenvale);
}

namespace {

const char RejectedLoginText[] = "Utente/Password non valido !!!";
constexpr int CountryCodeLength = 2;

enum FontStyle : unsigned
{
    Regular = 0,
    Bold = 1,
    Italic = 2,
    Underline = 4,
};

QFont DesignFont(const char* family, qreal points, unsigned style = Regular)
{
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    font.setBold(style & Bold);
    font.setItalic(style & Italic);
    font.setUnderline(style & Underline);
    // Italian needs no shaping engine: leaving it out spares the font tables
    // it copies and its code, the better part of a megabyte.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Our images are PNG files and Qt reads PNG itself. Left to guess, the reader
// would load every image format plugin to ask whether it knows the file.
QPixmap ResourcePng(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

void SetColor(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

void Place(QWidget* control, int left, int top, int width, int height)
{
    control->setGeometry(Twips::ToPixels(left, top, width, height, *control));
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Captions may come from the server: never read them as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

QLineEdit* MakeTextBox(QWidget* parent, const char* name, const QFont& font, int maxLength)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFont(font);
    box->setMaxLength(maxLength);
    return box;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QFont& font)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(font);
    button->setAutoDefault(false);
    return button;
}

// A small button that shows an arrow instead of a caption.
QToolButton* MakeArrowButton(QWidget* parent, const char* name, Qt::ArrowType arrow)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setArrowType(arrow);
    button->setAutoRaise(false);
    return button;
}

// Every label lies beneath the buttons, boxes, grids and tab control it
// overlaps, whatever the order of creation, so that those take every click
// on their visible area. Our controls carry their design names; labels
// inside Qt's own widgets keep their places.
void LowerLabels(QWidget& root)
{
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->objectName().isEmpty() && !label->objectName().startsWith(QLatin1String("qt_")))
            label->lower();
    }
}

} // namespace

frmLG1::frmLG1(const ServerEndpoint& endpoint, QWidget* parent)
    : QWidget(parent), m_endpoint(endpoint)
{
    InitBrenvaleResources();
    AppSetup::InstallFontSubstitutes();

    setObjectName(QStringLiteral("frmLG1"));
    setWindowTitle(QStringLiteral("Brenvale Consultazione Libro Genealogico"));
    setWindowIcon(QIcon(ResourcePng(QStringLiteral(":/brenvale/icon.png"))));
    setFont(DesignFont("Verdana", 9.75));

    m_fg.setObjectName(QStringLiteral("fg"));
    m_fg2.setObjectName(QStringLiteral("fg2"));
    m_fgSogProp.setObjectName(QStringLiteral("fgSogProp"));
    PedigreeLayout::DesignPedigreeGrid(m_fg);
    // Twelve bold digits fill the "Matricola" column to the pixel; the wider
    // stand-in face would cut them.
    m_fg.setFontFamily(AppSetup::NarrowFace(QStringLiteral("Verdana")));
    PedigreeLayout::DesignIndexPanel(m_fg2);
    m_fgSogProp.setFontFamily(QStringLiteral("Tahoma"));
    m_fgSogProp.setFontPointSize(8.25);
    m_fgSogProp.setFixedRows(1);
    m_fgSogProp.setRowCount(1);

    createControls();
    wireEvents();
    describeForScreenReaders();
    setKeyboardOrder();
    Form_Load();
}

frmLG1::~frmLG1()
{
    // The views go before the grids they show.
    m_tabStack->removeEventFilter(this);
    m_tabPlacements.clear();
    delete m_SSTab1;
}

void frmLG1::createControls()
{
    // --- login frame -------------------------------------------------------
    m_frame1Login = new QGroupBox(this);
    m_frame1Login->setObjectName(QStringLiteral("frame1Login"));
    // It hides the contact lines beneath it until the member is accepted.
    m_frame1Login->setAutoFillBackground(true);
    auto* loginStyle = new LoginFrameStyle;
    loginStyle->setParent(m_frame1Login);
    m_frame1Login->setStyle(loginStyle);
    Place(m_frame1Login, 1800, 120, 4575, 1575);

    const QFont loginFont = DesignFont("Verdana", 12, Bold);
    m_txtUser = MakeTextBox(m_frame1Login, "txtUser", loginFont, 10);
    Place(m_txtUser, 1680, 0, 2655, 390);
    m_txtPass = MakeTextBox(m_frame1Login, "txtPass", loginFont, 10);
    m_txtPass->setEchoMode(QLineEdit::Password);
    m_txtPass->setStyle(loginStyle);
    SetColor(m_txtPass, QPalette::Base, QColor(255, 255, 255));
    Place(m_txtPass, 1680, 480, 2655, 390);
    m_cmdElbSoggInProp =
        MakeButton(m_frame1Login, "cmdElbSoggInProp", QStringLiteral("[Conferma]"), loginFont);
    Place(m_cmdElbSoggInProp, 2040, 960, 2295, 495);
    m_lblUtente =
        MakeLabel(m_frame1Login, "lblUtente", QStringLiteral("Utente:"), DesignFont("Verdana", 12));
    m_lblUtente->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Place(m_lblUtente, 240, 0, 1335, 375);
    m_lblPass =
        MakeLabel(m_frame1Login, "lblPass", QStringLiteral("Password:"), DesignFont("Verdana", 12));
    m_lblPass->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Place(m_lblPass, 0, 480, 1575, 375);
    m_lblUtente->setBuddy(m_txtUser);
    m_lblPass->setBuddy(m_txtPass);

    // --- emblem ------------------------------------------------------------
    m_Picture1 = MakeLabel(this, "Picture1", QString(), font());
    m_Picture1->setPixmap(ResourcePng(QStringLiteral(":/brenvale/emblem.png")));
    m_Picture1->setAlignment(Qt::AlignCenter);
    m_Picture1->setAutoFillBackground(true);
    SetColor(m_Picture1, QPalette::Window, QColor(255, 255, 255));
    Place(m_Picture1, 120, 60, 1575, 1575);

    // --- tab control -------------------------------------------------------
    m_SSTab1 = new QTabWidget(this);
    m_SSTab1->setObjectName(QStringLiteral("SSTab1"));
    Place(m_SSTab1, 120, 1770, 14775, 8895);
    auto* searchPage = new QWidget;
    searchPage->setObjectName(QStringLiteral("SSTab1Page0"));
    auto* ownedPage = new QWidget;
    ownedPage->setObjectName(QStringLiteral("SSTab1Page1"));
    m_searchPage = searchPage;
    m_ownedPage = ownedPage;
    m_SSTab1->addTab(searchPage, QStringLiteral("Ricerca per soggetto"));
    m_SSTab1->addTab(ownedPage, QStringLiteral("Soggetti in propriet\u00e0"));
    // The analysis and mating tabs join when the tab control is first shown
    // (createFeatureTabs): the login window never shows them.

    m_Command3 = MakeButton(ownedPage, "Command3", QStringLiteral("Export in excel..."),
                            DesignFont("Verdana", 9.75));
    placeOnTab(m_Command3, 12480, 480, 1935, 255);

    m_cmdELB =
        MakeButton(searchPage, "cmdELB", QStringLiteral("!"), DesignFont("Verdana", 12, Bold));
    placeOnTab(m_cmdELB, 6240, 480, 735, 495);
    // Back and forward, one above the other in the room between "!" and the
    // ancestor count, together as high as "!".
    m_cmdIndietro = MakeArrowButton(searchPage, "cmdIndietro", Qt::LeftArrow);
    placeOnTab(m_cmdIndietro, 6990, 480, 315, 240);
    m_cmdAvanti = MakeArrowButton(searchPage, "cmdAvanti", Qt::RightArrow);
    placeOnTab(m_cmdAvanti, 6990, 735, 315, 240);
    // Printing, where "Export in excel..." stands on the other tab.
    m_cmdStampa = MakeButton(searchPage, "cmdStampa", QStringLiteral("Stampa..."),
                             DesignFont("Verdana", 9.75));
    placeOnTab(m_cmdStampa, 12480, 480, 1935, 255);
    m_cmdEsportaPDF = MakeButton(searchPage, "cmdEsportaPDF", QStringLiteral("Esporta PDF..."),
                                 DesignFont("Verdana", 9.75));
    placeOnTab(m_cmdEsportaPDF, 12480, 780, 1935, 255);
    m_cmdStampa->setToolTip(QStringLiteral("Stampa la genealogia (Ctrl+P)"));
    m_cmdEsportaPDF->setToolTip(QStringLiteral("Salva la genealogia in un file PDF"));
    m_cmdStampa->setEnabled(false);
    m_cmdEsportaPDF->setEnabled(false);

    const QFont idFont = DesignFont("Verdana", 14.25, Bold);
    const QColor idBack(255, 255, 192);
    m_txtMatri1 = MakeTextBox(searchPage, "txtMatri1", idFont, CountryCodeLength);
    setCountryCode(QStringLiteral("IT"));
    m_txtMatri2 = MakeTextBox(searchPage, "txtMatri2", idFont, 12);
    for (QLineEdit* box : {m_txtMatri1, m_txtMatri2}) {
        SetColor(box, QPalette::Base, idBack);
        SetColor(box, QPalette::Text, QColor(0, 0, 0));
    }
    placeOnTab(m_txtMatri1, 2760, 480, 585, 465);
    placeOnTab(m_txtMatri2, 3360, 480, 2760, 465);
    new NumberFieldFilter(m_txtMatri2);

    // The filter and its count, in the room the data date leaves before
    // "Export in excel...".
    m_txtFiltra = MakeTextBox(ownedPage, "txtFiltra", DesignFont("Verdana", 9.75), 32767);
    m_txtFiltra->setPlaceholderText(QStringLiteral("Filtra"));
    placeOnTab(m_txtFiltra, 5640, 480, 3300, 330);
    m_lblFiltrati = MakeLabel(ownedPage, "lblFiltrati", QString(), DesignFont("Verdana", 9.75));
    placeOnTab(m_lblFiltrati, 9060, 525, 3300, 255);

    m_lblDtAgg =
        MakeLabel(ownedPage, "lblDtAgg", QStringLiteral("-"), DesignFont("Verdana", 12, Bold));
    SetColor(m_lblDtAgg, QPalette::WindowText, QColor(255, 0, 0));
    placeOnTab(m_lblDtAgg, 240, 480, 13335, 375);
    m_lblLG1 = MakeLabel(searchPage, "lblLG1", QString(), DesignFont("Verdana", 9.75));
    SetColor(m_lblLG1, QPalette::WindowText, QColor(255, 0, 0));
    placeOnTab(m_lblLG1, 7320, 600, 4575, 255);
    m_Label1 = MakeLabel(searchPage, "Label1", QStringLiteral("Sigla / Matricola"),
                         DesignFont("Verdana", 14.25, Italic));
    SetColor(m_Label1, QPalette::WindowText, QColor(0, 0, 192));
    placeOnTab(m_Label1, 120, 480, 3495, 375);
    m_Label1->setBuddy(m_txtMatri1);

    // --- contact lines and member label ------------------------------------
    m_Label4[2] = MakeLabel(this, "Label4_2", QString::fromUtf8(Association::MailLine),
                            DesignFont("Verdana", 9.75, Bold));
    Place(m_Label4[2], 1800, 1080, 2775, 375);
    m_Label4[1] = MakeLabel(this, "Label4_1", QString::fromUtf8(Association::TownLine),
                            DesignFont("Verdana", 9.75, Bold | Underline));
    Place(m_Label4[1], 1800, 765, 2775, 375);
    m_Label5 = MakeLabel(this, "Label5", QString::fromUtf8(Association::StreetLine),
                         DesignFont("Verdana", 9.75, Bold));
    Place(m_Label5, 1800, 435, 2775, 375);
    m_Label4[0] = MakeLabel(this, "Label4_0", QString::fromUtf8(Association::Name),
                            DesignFont("Verdana", 12, Bold));
    Place(m_Label4[0], 1800, 120, 2775, 375);
    m_Label3 = MakeLabel(this, "Label3", QStringLiteral("Utente:"),
                         DesignFont("Verdana", 9.75, Bold | Underline));
    SetColor(m_Label3, QPalette::WindowText, QColor(0, 0, 0));
    Place(m_Label3, 9480, 120, 5415, 375);
    // A member's name can be longer than the label: it ends in "…" and the
    // label's tooltip shows it whole.
    m_lblSocio = new ElidingLabel(this);
    m_lblSocio->setObjectName(QStringLiteral("lblSocio"));
    m_lblSocio->setTextFormat(Qt::PlainText);
    m_lblSocio->setFont(DesignFont("Verdana", 12, Bold));
    SetColor(m_lblSocio, QPalette::WindowText, QColor(0, 0, 255));
    Place(m_lblSocio, 9480, 600, 5415, 375);

    // Every label of the window lies beneath the controls it overlaps
    // (lblDtAgg runs under "Export in excel...", Label1 over txtMatri1). The
    // login frame, no label, lies over the contact lines while it is shown:
    // it hides them.
    LowerLabels(*this);
    m_frame1Login->raise();

    // The pages' offset inside the tab control is known once it lays out.
    m_tabStack = searchPage->parentWidget();
    m_tabStack->installEventFilter(this);
    m_SSTab1->installEventFilter(this);
}

void frmLG1::createFeatureTabs()
{
    if (m_analysisTab)
        return;
    m_analysisTab = new PedigreeAnalysisTab;
    m_analysisTab->setObjectName(QStringLiteral("SSTab1Page%1").arg(AnalysisTab));
    m_SSTab1->insertTab(AnalysisTab, m_analysisTab, QStringLiteral("Analisi genealogica"));
    // The ranking's requests do not wait in the transport: the window stays
    // usable while they go, one after another.
    m_matingPage = new MatingPage(
        {m_endpoint, ServerQuery::SoapAsyncPost(SoapTransport::DefaultTimeoutMs)},
        [this] { return credentials(); }, m_SSTab1);
    m_matingPage->setObjectName(QStringLiteral("SSTab1Page%1").arg(MatingTab));
    m_SSTab1->insertTab(MatingTab, m_matingPage, QStringLiteral("Accoppiamento virtuale"));
    LowerLabels(*m_analysisTab);
    LowerLabels(*m_matingPage);

    connect(m_analysisTab, &PedigreeAnalysisTab::ancestorChosen, this,
            &frmLG1::showAncestorInPedigree);
    m_matingMenus = new MatingMenus(
        *m_matingPage, [this] { m_SSTab1->setCurrentIndex(MatingTab); }, this);
    connect(m_matingPage, &MatingPage::rejectedLogin, this, &frmLG1::showRejectedLogin);
    // The grids' views, made after these tabs, attach the mating menus.
    setKeyboardOrder();
}

PedigreeAnalysisTab& frmLG1::analysisTab()
{
    createFeatureTabs();
    return *m_analysisTab;
}

MatingPage& frmLG1::matingPage()
{
    createFeatureTabs();
    return *m_matingPage;
}

void frmLG1::createGridViews()
{
    if (m_fgView)
        return;
    createFeatureTabs();
    m_fgSogPropView = new TextGridView(&m_fgSogProp, m_ownedPage);
    m_fgSogPropView->setObjectName(QStringLiteral("fgSogProp"));
    placeOnTab(m_fgSogPropView, 120, 840, 14490, 7845);
    m_ownedList->showIn(*m_fgSogPropView);
    m_fgView = new TextGridView(&m_fg, m_searchPage);
    m_fgView->setObjectName(QStringLiteral("fg"));
    placeOnTab(m_fgView, 120, 1060, 14475, 3720);
    m_fg2View = new TextGridView(&m_fg2, m_searchPage);
    m_fg2View->setObjectName(QStringLiteral("fg2"));
    placeOnTab(m_fg2View, 120, 4920, 14475, 3840);
    m_fgView->setAccessibleName(QStringLiteral("Genealogia"));
    m_fg2View->setAccessibleName(QStringLiteral("Indici del soggetto"));
    m_fgSogPropView->setAccessibleName(QStringLiteral("Soggetti in propriet\u00e0"));
    m_fgSogPropView->setAccessibleDescription(
        QStringLiteral("Un clic sul titolo di una colonna ordina l'elenco"));
    // Made after the labels, the views lie over them as every control does.
    // Children made after their window is shown wait to be shown themselves.
    for (QWidget* view : {m_fgSogPropView, m_fgView, m_fg2View})
        view->show();
    m_matingMenus->attachPedigree(m_fgView, m_fg);
    m_matingMenus->attachOwned(m_fgSogPropView, m_fgSogProp);
    setKeyboardOrder();
}

void frmLG1::setCountryCode(const QString& code)
{
    // The limit holds for typing only, as the box's design says: a longer
    // code copied from the pedigree stays whole, so the query asks for
    // exactly the animal that was chosen. Typing gets the limit back once
    // the text is short enough again.
    if (code.size() > CountryCodeLength)
        m_txtMatri1->setMaxLength(int(code.size()));
    m_txtMatri1->setText(code);
}

void frmLG1::wireEvents()
{
    connect(m_txtMatri1, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_txtMatri1->maxLength() > CountryCodeLength && text.size() <= CountryCodeLength) {
            const int caret = m_txtMatri1->cursorPosition();
            m_txtMatri1->setMaxLength(CountryCodeLength);
            m_txtMatri1->setCursorPosition(caret);
        }
    });
    connect(m_cmdElbSoggInProp, &QPushButton::clicked, this, &frmLG1::cmdElbSoggInProp_Click);
    connect(m_cmdELB, &QPushButton::clicked, this, &frmLG1::cmdELB_Click);
    // Enter finishes what a box is for: the user code leads to the
    // password, the password and the identifier press their buttons (the
    // number field's key filter still keeps the key out of the text).
    connect(m_txtUser, &QLineEdit::returnPressed, this,
            [this] { m_txtPass->setFocus(Qt::TabFocusReason); });
    connect(m_txtPass, &QLineEdit::returnPressed, m_cmdElbSoggInProp, &QPushButton::click);
    connect(m_txtMatri1, &QLineEdit::returnPressed, m_cmdELB, &QPushButton::click);
    connect(m_txtMatri2, &QLineEdit::returnPressed, m_cmdELB, &QPushButton::click);
    m_ownedList = new OwnedListFilter(m_fgSogProp, *m_txtFiltra, *m_lblFiltrati);
    connect(m_cmdStampa, &QPushButton::clicked, this, &frmLG1::cmdStampa_Click);
    connect(m_cmdEsportaPDF, &QPushButton::clicked, this, &frmLG1::cmdEsportaPDF_Click);
    // Ctrl+P prints the pedigree while it is in view.
    auto* print = new QShortcut(QKeySequence::Print, this);
    connect(print, &QShortcut::activated, this, [this] {
        if (m_SSTab1->currentIndex() == SearchTab && m_cmdStampa->isEnabled())
            cmdStampa_Click();
    });
    m_navigation = new SubjectNavigation(*this, *m_cmdIndietro, *m_cmdAvanti);
    connect(m_navigation, &SubjectNavigation::backRequested, this, &frmLG1::cmdIndietro_Click);
    connect(m_navigation, &SubjectNavigation::forwardRequested, this, &frmLG1::cmdAvanti_Click);
    connect(m_Command3, &QPushButton::clicked, this, &frmLG1::Command3_Click);
    connect(&m_fg, &TextGrid::cellChosen, this, &frmLG1::fg_CellChosen);
    connect(&m_fg, &TextGrid::currentCellChanged, this,
            [this] { m_repeatMarks.followCurrentRow(m_fg); });
    connect(&m_fgSogProp, &TextGrid::cellConfirmed, this, &frmLG1::fgSogProp_CellChosen);
}

void frmLG1::describeForScreenReaders()
{
    // Controls whose caption says what they are keep it as their name; the
    // labels that show data keep the data as their name and say what it is
    // in their description.
    m_frame1Login->setAccessibleName(QStringLiteral("Accesso del socio"));
    m_txtUser->setAccessibleName(QStringLiteral("Codice utente"));
    m_txtPass->setAccessibleName(QStringLiteral("Password"));
    m_cmdElbSoggInProp->setAccessibleName(QStringLiteral("Conferma"));
    m_cmdElbSoggInProp->setAccessibleDescription(
        QStringLiteral("Accede e mostra i soggetti in propriet\u00e0"));
    m_Picture1->setAccessibleName(QStringLiteral("Stemma dell'associazione Brenvale"));
    m_SSTab1->setAccessibleName(QStringLiteral("Schede"));
    m_Command3->setAccessibleName(QStringLiteral("Esporta in Excel"));
    m_Command3->setAccessibleDescription(
        QStringLiteral("Salva l'elenco dei soggetti in propriet\u00e0 in un file .xls"));
    m_cmdELB->setAccessibleName(QStringLiteral("Cerca soggetto"));
    m_cmdELB->setAccessibleDescription(
        QStringLiteral("Mostra la genealogia del soggetto indicato"));
    m_cmdIndietro->setAccessibleName(QStringLiteral("Indietro"));
    m_cmdIndietro->setAccessibleDescription(
        QStringLiteral("Torna al soggetto mostrato prima (Alt+Freccia sinistra)"));
    m_cmdAvanti->setAccessibleName(QStringLiteral("Avanti"));
    m_cmdAvanti->setAccessibleDescription(
        QStringLiteral("Va al soggetto mostrato dopo (Alt+Freccia destra)"));
    m_cmdStampa->setAccessibleName(QStringLiteral("Stampa"));
    m_cmdStampa->setAccessibleDescription(QStringLiteral("Stampa la genealogia mostrata (Ctrl+P)"));
    m_cmdEsportaPDF->setAccessibleName(QStringLiteral("Esporta PDF"));
    m_cmdEsportaPDF->setAccessibleDescription(
        QStringLiteral("Salva la genealogia mostrata in un file PDF"));
    m_txtMatri1->setAccessibleName(QStringLiteral("Sigla del paese"));
    m_txtMatri2->setAccessibleName(QStringLiteral("Matricola"));
    m_txtFiltra->setAccessibleName(QStringLiteral("Filtra"));
    m_txtFiltra->setAccessibleDescription(
        QStringLiteral("Mostra solo i soggetti che contengono il testo in una colonna"));
    m_lblFiltrati->setAccessibleDescription(QStringLiteral("Soggetti mostrati nell'elenco"));
    m_lblSocio->setAccessibleDescription(QStringLiteral("Dati del socio"));
    m_lblDtAgg->setAccessibleDescription(QStringLiteral("Data dell'ultimo aggiornamento dei dati"));
    m_lblLG1->setAccessibleDescription(QStringLiteral("Numero di antenati in genealogia"));
}

void frmLG1::setKeyboardOrder()
{
    // The way a member works: credentials and "[Conferma]", then the tabs,
    // the identifier and "!", then the grids.
    QList<const QWidget*> order = {m_txtUser,   m_txtPass,   m_cmdElbSoggInProp, m_SSTab1->tabBar(),
                                   m_txtMatri1, m_txtMatri2, m_cmdELB,           m_cmdIndietro,
                                   m_cmdAvanti, m_cmdStampa, m_cmdEsportaPDF,    m_fgView,
                                   m_fg2View,   m_txtFiltra, m_Command3,         m_fgSogPropView};
    // The grids' views and the analysis and mating tabs join the order once
    // they are made.
    if (m_analysisTab) {
        for (const QWidget* widget : m_analysisTab->keyboardOrder())
            order << widget;
        for (const QWidget* widget : m_matingPage->keyboardOrder())
            order << widget;
    }
    const QWidget* previous = nullptr;
    for (const QWidget* widget : order) {
        if (!widget)
            continue;
        if (previous)
            QWidget::setTabOrder(const_cast<QWidget*>(previous), const_cast<QWidget*>(widget));
        previous = widget;
    }
}

void frmLG1::placeOnTab(QWidget* control, int left, int top, int width, int height)
{
    m_tabPlacements.push_back({control, QRect(left, top, width, height)});
    placeTabControls();
}

void frmLG1::placeTabControls()
{
    // The design places these controls on the tab control as a whole, tab
    // strip included; the pages start below the strip, so the page's own
    // offset comes off. It is known once the tab control has laid itself out.
    for (const TabPlacement& placement : m_tabPlacements) {
        QWidget* page = placement.control->parentWidget();
        const QPoint pageOrigin = page->mapTo(m_SSTab1, QPoint(0, 0));
        const QRect& t = placement.twips;
        QRect rect = Twips::ToPixels(t.x(), t.y(), t.width(), t.height(), *placement.control);
        rect.translate(-pageOrigin);
        if (rect.top() < 0)
            rect.moveTop(0);
        placement.control->setGeometry(rect);
    }
}

bool frmLG1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_SSTab1 && event->type() == QEvent::Show)
        createGridViews();
    if (watched == m_tabStack && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeTabControls();
    return QWidget::eventFilter(watched, event);
}

// --- routines ----------------------------------------------------------------

PostReply frmLG1::PostSoapRequest(const QString& url, const QString& action,
                                  const QString& envelope)
{
    SoapTransport transport;
    return transport.post(url, action, envelope);
}

ServerQuery::Channel frmLG1::channel()
{
    return {m_endpoint, [this](const QString& url, const QString& action, const QString& envelope) {
                return PostSoapRequest(url, action, envelope);
            }};
}

ServerQuery::Credentials frmLG1::credentials() const
{
    return {m_txtUser->text(), m_txtPass->text()};
}

void frmLG1::LayoutPedigreeGrids()
{
    PedigreeLayout::LayoutPedigreeGrids(m_fg, m_fg2);
}

void frmLG1::BuildAncestorTree()
{
    AncestorTree::BuildAncestorTree(m_fg);
}

void frmLG1::msfSet()
{
    OwnedGridLayout::Apply(m_fgSogProp);
}

// --- handlers ----------------------------------------------------------------

void frmLG1::Form_Load()
{
    resize(Twips::ToPixelsX(StartWidthTwips, *this), Twips::ToPixelsY(StartHeightTwips, *this));
    {
        // The views take the grids' settings once, not setting by setting.
        GridUpdatePause pauseFg(m_fg);
        GridUpdatePause pauseFg2(m_fg2);
        PedigreeLayout::ConfigurePedigreeGrid(m_fg);
        LayoutPedigreeGrids();
        Library::ApplyPedigreeGridStyle(m_fg);
    }
    m_txtUser->clear();
    m_txtPass->clear();
    m_SSTab1->setCurrentIndex(SearchTab);
    // Until a member is accepted only the emblem and the login frame are in
    // view; what lies beyond the small window must not take the keyboard.
    for (QWidget* control : {static_cast<QWidget*>(m_SSTab1), static_cast<QWidget*>(m_Label3),
                             static_cast<QWidget*>(m_lblSocio)})
        control->hide();
    m_txtUser->setFocus();
}

void frmLG1::cmdELB_Click()
{
    PointerShape busy(Qt::WaitCursor);
    const SubjectQuery::SubjectId subject{m_txtMatri1->text(), m_txtMatri2->text()};
    if (m_analysisTab)
        m_analysisTab->clear();
    m_repeatMarks.clear();
    // One refresh of fg for the answer and the marks of its analysis.
    GridUpdatePause pauseFg(m_fg);
    // The query lays out the pedigree rows of the answer itself, the tree
    // exactly as the skeleton holds it, so the skeleton is not built first.
    SubjectQuery::Reply reply;
    m_lblLG1->setText(SubjectQuery::Run(
        subject, credentials(), channel(), m_fg, m_fg2, [this] { showRejectedLogin(); }, &reply));
    m_shownAnswer = std::move(reply.answer);
    showAnalysis(m_shownAnswer, subject);
    m_history.visit(subject);
    m_navigation->setOpen(m_history.canGoBack(), m_history.canGoForward());
    const bool shown = m_fg.rowCount() > m_fg.fixedRows();
    m_cmdStampa->setEnabled(shown);
    m_cmdEsportaPDF->setEnabled(shown);
}

void frmLG1::showAnalysis(const SubjectAnswer& answer, const SubjectQuery::SubjectId& subject)
{
    PedigreeAnalysis analysis = PedigreeAnalysis::Analyse(answer.entries, RepeatPalette::Size);
    m_repeatMarks.apply(analysis, m_fg);
    // A query run before the tab control was ever shown makes the tab that
    // keeps its analysis.
    analysisTab().showAnalysis(
        std::move(analysis),
        AnalysisText::Animal(subject.country, subject.number, m_fg2.text(0, 1)));
}

void frmLG1::showAncestorInPedigree(int ancestor)
{
    if (m_repeatMarks.firstRowOf(ancestor, m_fg) < 0) {
        m_analysisTab->showMissingRow(ancestor);
        return;
    }
    m_analysisTab->showNote(QString());
    m_SSTab1->setCurrentIndex(SearchTab);
    const int row = m_repeatMarks.selectFirstRowOf(ancestor, m_fg);
    if (row < 0)
        return;
    m_repeatMarks.followCurrentRow(m_fg);
    m_fgView->scrollTo(m_fg.gridModel()->indexOfCell(row, PedigreeLayout::ColNumber));
    m_fgView->setFocus();
}

PedigreeSheet frmLG1::pedigreeSheet() const
{
    return PedigreeSheet::FromGrids(m_fg, m_fg2, &m_shownAnswer, QDate::currentDate());
}

void frmLG1::cmdStampa_Click()
{
    PedigreeOutput::Print(this, pedigreeSheet());
}

void frmLG1::cmdEsportaPDF_Click()
{
    PedigreeOutput::ExportPdf(this, pedigreeSheet());
}

void frmLG1::cmdIndietro_Click()
{
    showHistoryStep(m_history.back());
}

void frmLG1::cmdAvanti_Click()
{
    showHistoryStep(m_history.forward());
}

void frmLG1::showHistoryStep(const std::optional<SubjectQuery::SubjectId>& step)
{
    if (!step)
        return;
    // As choosing an ancestor does: the boxes, then a fresh query, which
    // finds its subject the current step.
    setCountryCode(step->country);
    m_txtMatri2->setText(step->number);
    cmdELB_Click();
    m_SSTab1->setCurrentIndex(SearchTab);
}

void frmLG1::fg_CellChosen()
{
    using namespace PedigreeLayout;
    if (m_fg.currentColumn() != ColNumber)
        return;
    const int row = m_fg.currentRow();
    const QString number = m_fg.text(row, ColNumber);
    if (number.size() != 12)
        return;
    setCountryCode(m_fg.text(row, ColCountry));
    m_txtMatri2->setText(number);
    cmdELB_Click();
}

void frmLG1::cmdElbSoggInProp_Click()
{
    Library::ApplyOwnedGridStyle(m_fgSogProp);
    msfSet();
    m_SSTab1->setCurrentIndex(OwnedTab);
    PointerShape busy(Qt::WaitCursor);

    // One refresh of each grid for the whole query, skeleton included.
    GridUpdatePause pauseFg(m_fg);
    GridUpdatePause pauseOwned(m_fgSogProp);
    // The skeleton replaces the pedigree the analysis described.
    if (m_analysisTab)
        m_analysisTab->clear();
    m_repeatMarks.clear();
    BuildAncestorTree();
    const OwnedQuery::Reply reply = OwnedQuery::Run(credentials(), channel(), m_fgSogProp, *this);
    // The grid's face is registered once it has animals to show, before the
    // grid lays them out: a member without animals never pays for it.
    if (reply.animals > 0)
        AppSetup::InstallOwnedGridFaces();
    else
        m_SSTab1->setCurrentIndex(SearchTab);
}

void frmLG1::fgSogProp_CellChosen()
{
    if (m_fgSogProp.currentColumn() != 0)
        return;
    const QString identifier = m_fgSogProp.text(m_fgSogProp.currentRow(), 0);
    setCountryCode(identifier.left(CountryCodeLength));
    m_txtMatri2->setText(identifier.mid(2, 12));
    cmdELB_Click();
    m_SSTab1->setCurrentIndex(SearchTab);
}

void frmLG1::Command3_Click()
{
    QFileDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dlg"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setWindowTitle(ExportFile::Title());
    dlg.setNameFilter(QString::fromLatin1(ExportFile::Filter));
    dlg.setDefaultSuffix(QString::fromLatin1(ExportFile::DefaultSuffix));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.selectFile(ExportFile::ProposedName(QDate::currentDate()));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const QString fileName = dlg.selectedFiles().constFirst();
    if (fileName.isEmpty())
        return;
    // The rows as the member sees them: in their order, without those the
    // filter hides. The writer leaves no partial file; a failed save says
    // so, since a silent one would pass for a saved file.
    QString reason;
    if (!m_fgSogProp.saveRowsToFile(fileName, m_ownedList->shownGridRows(), &reason)) {
        Library::ShowSaveFailure(fileName, reason);
        return;
    }
    QString confirmation = ExportFile::ConfirmationText(fileName);
    if (m_ownedList->isFiltered())
        confirmation += u'\r' + OwnedListText::ExportedLine(m_ownedList->shownCount(),
                                                            m_ownedList->totalCount());
    Library::ShowWarning(confirmation);
}

// --- answers of the owned-subjects query -------------------------------------

void frmLG1::showRejectedLogin()
{
    // The box wants the ordinary pointer even while the query is busy.
    PointerShape arrow(Qt::ArrowCursor);
    Library::ShowWarning(QString::fromLatin1(RejectedLoginText));
}

void frmLG1::rejectedLogin()
{
    showRejectedLogin();
}

void frmLG1::memberAccepted(const std::optional<QString>& text)
{
    if (text)
        m_lblSocio->setText(*text);
    resize(Twips::ToPixelsX(FullWidthTwips, *this), Twips::ToPixelsY(FullHeightTwips, *this));
    m_frame1Login->hide();
    for (QWidget* control : {static_cast<QWidget*>(m_SSTab1), static_cast<QWidget*>(m_Label3),
                             static_cast<QWidget*>(m_lblSocio)})
        control->show();
}

void frmLG1::dataDate(const QString& caption)
{
    m_lblDtAgg->setText(caption);
}
