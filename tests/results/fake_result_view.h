#pragma once
// A view that records what the result list told it and keeps a model of its rows, so a
// test can tell whether a run of removals left the same rows as the list holds.
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "results/result_view.h"

namespace tw {

class TFakeResultView : public TResultView {
 public:
  void SetRowCount(int count) override {
    calls.push_back("count " + std::to_string(count));
    rows.resize(static_cast<size_t>(count));
    std::iota(rows.begin(), rows.end(), 0);
  }
  void DeleteRow(int row) override {
    calls.push_back("delete " + std::to_string(row));
    Erase(row, 1);
  }
  void DeleteRows(int first, int count) override {
    calls.push_back("delete " + std::to_string(first) + "+" + std::to_string(count));
    Erase(first, count);
  }
  void SetRowSelected(int row, bool selected) override {
    calls.push_back("select " + std::to_string(row) + (selected ? " on" : " off"));
  }
  int FocusedRow() const override { return focused; }
  void SetFocusedRow(int row) override { focused = row; }
  void MakeRowVisible(int row) override { calls.push_back("visible " + std::to_string(row)); }
  int TopRow() const override { return 0; }
  int RowsPerPage() const override { return 20; }
  void ScrollBy(int rows) override { calls.push_back("scroll " + std::to_string(rows)); }
  void BeginUpdate() override {
    calls.push_back("begin");
    ++depth;
  }
  void EndUpdate() override {
    calls.push_back("end");
    --depth;
  }
  void RedrawRows(int first, int last) override {
    calls.push_back("redraw " + std::to_string(first) + ".." + std::to_string(last));
  }
  void Redraw() override { calls.push_back("redraw"); }

  std::vector<std::string> calls;
  // The original row number of each row still shown.
  std::vector<int> rows;
  int focused = -1;
  int depth = 0;
  bool outOfRange = false;

 private:
  void Erase(int first, int count) {
    if (first < 0 || count < 0 || static_cast<size_t>(first + count) > rows.size()) {
      outOfRange = true;
      return;
    }
    rows.erase(rows.begin() + first, rows.begin() + first + count);
  }
};

}  // namespace tw
