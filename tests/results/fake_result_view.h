#pragma once
// A view that records what the result list told it and keeps its own picture of the rows,
// as an item model's view does: which entry each row shows and what it showed of it. At
// every notice it checks the picture against the list: before a change the list must still
// show the old rows, after it the new ones; notices must pair up, come one pair at a time
// and on the thread that made the view. Whatever breaks is written to faults, and Stale()
// tells whether a row changed without a notice.
#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "results/result_list.h"
#include "results/result_view.h"

namespace tw {

class TFakeResultView : public TResultView {
 public:
  // What a row showed when the view last heard of it.
  struct TShownRow {
    const TResultEntry* Entry = nullptr;
    std::string Name;
    std::string Path;
    uint8_t Flags = 0;
    uint32_t Crc = 0;

    friend bool operator==(const TShownRow&, const TShownRow&) = default;
  };

  // Takes the rows the list shows now as its picture; from then on every notice is checked.
  void Watch(const TResultList& list) {
    list_ = &list;
    rows = ListRows(0, list.ViewRowCount());
  }

  void RowsAboutToBeInserted(int first, int last) override {
    Open("insert", first, last);
    if (first != static_cast<int>(rows.size())) Fault("rows inserted elsewhere than at the end");
    ExpectPicture(true);
  }
  void RowsInserted(int first, int last) override {
    Close("insert", first, last);
    if (list_ != nullptr) {
      const auto added = ListRows(first, last + 1);
      rows.insert(rows.begin() + std::min<size_t>(static_cast<size_t>(first), rows.size()), added.begin(),
                  added.end());
    }
    ExpectPicture(true);
  }
  void RowsAboutToBeRemoved(int first, int last) override {
    Open("remove", first, last);
    if (first < 0 || last < first || last >= static_cast<int>(rows.size())) Fault("removing rows it does not have");
    ExpectPicture(true);
  }
  void RowsRemoved(int first, int last) override {
    Close("remove", first, last);
    if (first >= 0 && last >= first && last < static_cast<int>(rows.size())) {
      rows.erase(rows.begin() + first, rows.begin() + last + 1);
    }
    ExpectPicture(true);
  }
  void RowsAboutToBeReordered() override {
    Open("reorder", -1, -1);
    ExpectPicture(true);
  }
  void RowsReordered() override {
    Close("reorder", -1, -1);
    if (list_ == nullptr) return;
    std::vector<const TResultEntry*> before;
    for (const TShownRow& row : rows) before.push_back(row.Entry);
    auto after = ListRows(0, list_->ViewRowCount());
    std::vector<const TResultEntry*> now;
    for (const TShownRow& row : after) now.push_back(row.Entry);
    std::sort(before.begin(), before.end());
    std::sort(now.begin(), now.end());
    if (before != now) Fault("a reorder changed which entries are shown");
    rows = std::move(after);
  }
  void ModelAboutToBeReset() override {
    Open("reset", -1, -1);
    ExpectPicture(false);
  }
  void ModelReset() override {
    Close("reset", -1, -1);
    if (list_ != nullptr) rows = ListRows(0, list_->ViewRowCount());
  }
  void RowsChanged(int first, int last) override {
    Note("changed", first, last);
    if (!open_.empty()) Fault("rows changed inside " + open_);
    if (first < 0 || last < first || last >= static_cast<int>(rows.size())) {
      Fault("changed rows it does not have");
      return;
    }
    ExpectPicture(false);
    if (list_ == nullptr) return;
    const auto fresh = ListRows(first, last + 1);
    std::copy(fresh.begin(), fresh.end(), rows.begin() + first);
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

  // Names of the rows in the view's picture, in its order.
  std::string Names() const {
    std::string out;
    for (const TShownRow& row : rows) out += row.Entry != nullptr ? row.Name : "?";
    return out;
  }
  // The first row whose picture differs from what the list shows now, or "" when none does.
  std::string Stale() const {
    if (list_ == nullptr) return "not watching a list";
    if (static_cast<int>(rows.size()) != list_->ViewRowCount()) {
      return "knows " + std::to_string(rows.size()) + " rows, the list shows " +
             std::to_string(list_->ViewRowCount());
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      if (!(rows[i] == Shown(*list_->Item(static_cast<int>(i))))) return "row " + std::to_string(i) + " is stale";
    }
    return "";
  }
  // Notices only, without the view calls (selection, scrolling, updates).
  std::vector<std::string> Notices() const {
    std::vector<std::string> out;
    for (const std::string& call : calls) {
      if (IsNotice(call)) out.push_back(call);
    }
    return out;
  }

  // The view calls only (selection, scrolling, updates), without the notices.
  std::vector<std::string> ViewCalls() const {
    std::vector<std::string> out;
    for (const std::string& call : calls) {
      if (!IsNotice(call)) out.push_back(call);
    }
    return out;
  }

  std::vector<std::string> calls;
  std::vector<std::string> faults;
  std::vector<TShownRow> rows;
  int focused = -1;
  int depth = 0;

 private:
  // The removal mark 0x80 is the list's own and never shown.
  static TShownRow Shown(const TResultEntry& e) {
    return {&e, e.Name, e.Path.str(), static_cast<uint8_t>(e.Flags & 0x7F), e.Crc};
  }
  static bool IsNotice(const std::string& call) {
    for (const char* word : {"about to ", "inserted ", "removed ", "reordered", "reset", "changed "}) {
      if (call.rfind(word, 0) == 0) return true;
    }
    return false;
  }
  static std::string Range(int first, int last) {
    return first < 0 ? std::string() : " " + std::to_string(first) + ".." + std::to_string(last);
  }
  std::vector<TShownRow> ListRows(int from, int to) const {
    std::vector<TShownRow> out;
    for (int i = std::max(from, 0); list_ != nullptr && i < to && i < list_->Count(); ++i) {
      out.push_back(Shown(*list_->Item(i)));
    }
    return out;
  }
  void Note(const std::string& what, int first, int last) {
    calls.push_back(what + Range(first, last));
    if (std::this_thread::get_id() != thread_) Fault(what + " off the main thread");
  }
  void Open(const std::string& what, int first, int last) {
    Note("about to " + what, first, last);
    if (!open_.empty()) Fault(what + " inside " + open_);
    open_ = what + Range(first, last);
  }
  void Close(const std::string& what, int first, int last) {
    static const char* const kDone[][2] = {
        {"insert", "inserted"}, {"remove", "removed"}, {"reorder", "reordered"}, {"reset", "reset"}};
    std::string done = what;
    for (const auto& pair : kDone) {
      if (what == pair[0]) done = pair[1];
    }
    Note(done, first, last);
    if (open_ != what + Range(first, last)) Fault(done + Range(first, last) + " closes '" + open_ + "'");
    open_.clear();
  }
  // The list must show exactly the rows of the picture: the same entries, and with
  // withData also what they show.
  void ExpectPicture(bool withData) {
    if (list_ == nullptr) return;
    if (static_cast<int>(rows.size()) != list_->ViewRowCount()) {
      Fault(calls.back() + ": the list shows " + std::to_string(list_->ViewRowCount()) + " rows, the view knows " +
            std::to_string(rows.size()));
      return;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      const TResultEntry* entry = list_->Item(static_cast<int>(i));
      if (entry != rows[i].Entry || (withData && !(rows[i] == Shown(*entry)))) {
        Fault(calls.back() + ": row " + std::to_string(i) + " is not the row the view knows");
        return;
      }
    }
  }
  void Fault(const std::string& text) { faults.push_back(text); }

  const TResultList* list_ = nullptr;
  std::thread::id thread_ = std::this_thread::get_id();
  std::string open_;
};

}  // namespace tw
