#pragma once
// Building file-record chains and reading a result list back in short strings.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "engine/file_infos.h"
#include "results/result_list.h"

namespace tw::testing {

struct TRec {
  std::string Name;
  std::string Path = "/d/";
  uint64_t Size = 0;
  uint8_t Flags = 0;
  uint32_t Crc = 0;
  uint64_t Date = 0;
};

inline TFileInfos* Chain(std::initializer_list<TRec> recs) {
  TFileChain chain;
  for (const TRec& r : recs) {
    TFileInfosPtr record = NewFileInfos();
    record->Name = r.Name;
    record->Path = r.Path;
    record->Size = r.Size;
    record->Flags = r.Flags;
    record->Crc = r.Crc;
    record->Date = r.Date;
    chain.Append(std::move(record));
  }
  return chain.Release();
}

// Names in display order.
inline std::string Names(const TResultList& list) {
  std::string out;
  for (const TResultEntry* e : list.Items()) out += e->Name;
  return out;
}

// 'x' for a checked entry, '.' for an unchecked one, in display order.
inline std::string Checks(const TResultList& list) {
  std::string out;
  for (const TResultEntry* e : list.Items()) out += e->Has(reChecked) ? 'x' : '.';
  return out;
}

// Names along a set's chain, head first.
inline std::string ChainNames(const TResultList& list, int set) {
  std::string out;
  for (const TResultEntry* e = list.SetHead(set); e != nullptr; e = e->NextInSet) out += e->Name;
  return out;
}

inline void ExpectTotalsMatchFlags(const TResultList& list) {
  int count = 0;
  uint64_t bytes = 0;
  for (const TResultEntry* e : list.Items()) {
    if (!e->Has(reChecked)) continue;
    ++count;
    bytes += e->Size;
  }
  EXPECT_EQ(list.CheckedCount(), count);
  EXPECT_EQ(list.CheckedBytes(), bytes);
}

}  // namespace tw::testing
