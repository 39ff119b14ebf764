// A full nine-generation pedigree (1023 positions, every index record) to a
// PDF file, from the grids as the window shows them, beside the subject
// query handler that fills those grids from the server's answer, in the
// same run and on the same loopback server.
#include "FullPedigreeServer.h"
#include "PedigreePrinter.h"
#include "PedigreeSheet.h"
#include "SubjectAnswer.h"
#include "WidgetBenchmarkMain.h"
#include "frmLG1.h"
#include "server/ServerEndpoint.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<frmLG1> Window()
{
    ServerEndpoint endpoint;
    endpoint.host = QStringLiteral("127.0.0.1");
    endpoint.port = FullPedigreeServer().port();
    auto window = std::make_unique<frmLG1>(endpoint);
    window->findChild<QLineEdit*>(QStringLiteral("txtMatri2"))
        ->setText(QStringLiteral("000004100001"));
    return window;
}

// "!" as a routine: request, answer, both grids filled.
void BM_SubjectQueryHandler(benchmark::State& state)
{
    const auto window = Window();
    for (auto _ : state)
        window->cmdELB_Click();
    if (window->fg().rowCount() != 1024)
        state.SkipWithError("the pedigree is not whole");
}

// "Esporta PDF..." once the name is chosen: the sheet read from the grids,
// the analysis, the pages laid out and the file written.
void BM_FullPedigreeToPdf(benchmark::State& state)
{
    const auto window = Window();
    window->cmdELB_Click();
    const SubjectAnswer answer = SubjectAnswer::Parse(QString::fromStdString(FullPedigreeAnswer()));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("genealogia.pdf"));
    int pages = 0;
    for (auto _ : state) {
        const PedigreeSheet sheet =
            PedigreeSheet::FromGrids(window->fg(), window->fg2(), &answer, QDate(2026, 12, 13));
        if (!PedigreePrinter::WritePdf(sheet, path)) {
            state.SkipWithError("the PDF was not written");
            return;
        }
        pages = PedigreePrinter::PageCount(sheet);
    }
    state.counters["pages"] = pages;
    state.counters["bytes"] = double(QFileInfo(path).size());
}

BENCHMARK(BM_SubjectQueryHandler)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FullPedigreeToPdf)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
