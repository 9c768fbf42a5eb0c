// Listing the generated EDS of 5,000 objects in the dictionary browser, as a
// connection does (file read, headers, grid, one repaint), next to only
// reading that file and splitting it into lines.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/Globals.h"
#include "bench/BenchApplication.h"
#include "bench/EdsBenchSupport.h"
#include "platform/MessageBox.h"
#include "tools/DictionaryViewWindow.h"
#include "util/TextLines.h"

namespace {

// A program folder in the temporary folder holding dictionary/BENCH.eds.
class BenchAppDir {
public:
    BenchAppDir()
        : m_path(std::filesystem::temp_directory_path() / ("tessaline-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_path / "dictionary");
        WriteGeneratedEds(EdsPath());
        AppDir = m_path.string() + "/";
    }
    ~BenchAppDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string EdsPath() const { return (m_path / "dictionary" / "BENCH.eds").string(); }

private:
    std::filesystem::path m_path;
};

void BM_LoadContents5000(benchmark::State& state)
{
    BenchApplication();
    const BenchAppDir dir;
    bool boxShown = false;
    const MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxRequest&) {
        boxShown = true;
        return MessageResult::Ok;
    });
    auto view = std::make_unique<TWindowDictionaryView>();
    view->show();
    QApplication::processEvents();

    MeasureAgainstSplitting(state, dir.EdsPath(), [&] {
        view->ClearContents();
        view->LoadContents("BENCH.eds");
        view->ContentsGrid->viewport()->repaint();
        return !boxShown && view->RowCount() == 5001;
    });
    view.reset();
    SetMessageBoxHandler(previous);
}

}  // namespace

BENCHMARK(BM_LoadContents5000)->UseManualTime()->Unit(benchmark::kMillisecond);
