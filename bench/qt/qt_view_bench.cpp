// The result table under Qt's offscreen platform with a million rows: opening (the list's
// reset notice), a full page of data() calls, check-all with its row notices and
// scrolling to the end, the data of a drag of rows.
//   QT_QPA_PLATFORM=offscreen ./qt_view_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QUrl>
#include <memory>
#include <string>

#include "results/result_list.h"
#include "qt/result_item_model.h"
#include "qt/result_table_view.h"

namespace {

constexpr int kRows = 1000000;

// A million entries in sets of four, as a loaded result file gives them.
tw::TResultList& BigList() {
  static tw::TResultList* list = [] {
    auto* l = new tw::TResultList;
    l->PrepareLoad(kRows, kRows / 4);
    for (int i = 0; i < kRows; ++i) {
      tw::TResultEntryFields fields;
      fields.SetIndex = i / 4;
      fields.Name = "file-" + std::to_string(i) + ".jpg";
      fields.Path = "/home/someone/pictures/" + std::to_string(i / 400) + "/";
      fields.Size = 1000 + static_cast<uint64_t>(i / 4);
      fields.Date = 133444799990000000ULL;
      fields.Flags = static_cast<uint8_t>(((i / 4) % 2 != 0) ? tw::reDark : 0);
      l->AppendEntry(std::move(fields));
    }
    return l;
  }();
  return *list;
}

// The list was filled before any view: a reset shows the view every row.
void ShowAllRows() { tw::TResultList::TResetScope reset(BigList()); }

struct TView {
  tw::TResultItemModel Model{BigList()};
  tw::TResultTableView View{Model};
  TView() {
    View.resize(700, 400);
    View.show();
    ShowAllRows();
  }
};

void BM_OpenMillionRows(benchmark::State& state) {
  TView view;
  for (auto _ : state) {
    ShowAllRows();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_OpenMillionRows)->Unit(benchmark::kMillisecond);

void BM_DataOfAFullPage(benchmark::State& state) {
  TView view;
  const int rows = view.View.RowsPerPage();
  for (auto _ : state) {
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < 5; ++column) {
        const QModelIndex index = view.Model.index(row + 500000, column);
        for (int role : {Qt::DisplayRole, Qt::BackgroundRole, Qt::ForegroundRole, Qt::CheckStateRole,
                         Qt::TextAlignmentRole, Qt::DecorationRole}) {
          benchmark::DoNotOptimize(view.Model.data(index, role));
        }
      }
    }
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_DataOfAFullPage)->Unit(benchmark::kMicrosecond);

void BM_CheckAllAndRepaint(benchmark::State& state) {
  TView view;
  bool check = true;
  for (auto _ : state) {
    BigList().CheckAll(check ? tw::TCheckMode::Check : tw::TCheckMode::Uncheck);
    benchmark::DoNotOptimize(view.View.viewport()->grab());
    check = !check;
  }
}
BENCHMARK(BM_CheckAllAndRepaint)->Unit(benchmark::kMillisecond);

void BM_ScrollToEndAndPaint(benchmark::State& state) {
  TView view;
  bool end = true;
  for (auto _ : state) {
    QScrollBar* bar = view.View.verticalScrollBar();
    bar->setValue(end ? bar->maximum() : 0);
    benchmark::DoNotOptimize(view.View.viewport()->grab());
    end = !end;
  }
}
BENCHMARK(BM_ScrollToEndAndPaint)->Unit(benchmark::kMillisecond);

// Starting a drag of a thousand rows spread over the million: the selected rows are found
// by one walk over the entries and their files put into the drag's URL list.
void BM_DragDataOfAThousandRows(benchmark::State& state) {
  TView view;
  for (int row = 0; row < kRows; row += kRows / tw::kMaxDragWithoutCtrl) {
    view.View.selectionModel()->select(view.Model.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  for (auto _ : state) {
    tw::TRowDrag drag = view.View.BuildDrag(false);
    if (!drag.Data || drag.Data->urls().size() != tw::kMaxDragWithoutCtrl) state.SkipWithError("wrong drag");
    benchmark::DoNotOptimize(drag);
  }
  view.View.selectionModel()->clearSelection();
}
BENCHMARK(BM_DragDataOfAThousandRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  BigList();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
