#pragma once
// Builds ZIP archives byte by byte for the tests: local headers, a central directory and
// its end records, with knobs to write ZIP64 fields and to break things on purpose.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/little_endian.h"

namespace tw::testing {

struct TZipItem {
  std::string Name;  // bytes as stored
  std::string Data;  // bytes as stored (for deflated entries they need not be valid)
  uint16_t Method = 0;
  uint16_t Flags = 0;
  uint16_t MadeBy = 20;  // MS-DOS
  uint16_t DosTime = 0;
  uint16_t DosDate = 0x21;  // 1980-01-01
  uint32_t Crc = 0;
  uint32_t UncompressedSize = 0;  // 0: the data's size
  uint32_t ExternalAttributes = 0x20;
  std::string Comment;
  std::string Extra;  // extra field of the directory record, besides the ZIP64 one
  // Write 0xFFFFFFFF into the record and the real values into a ZIP64 extra field.
  bool Zip64 = false;
  uint64_t Zip64Uncompressed = 0;
  uint64_t Zip64Compressed = 0;
};


class TZipBuilder {
 public:
  void Add(TZipItem item) { items_.push_back(std::move(item)); }

  // Local headers and data, the central directory, then the end record(s) and the comment.
  std::string Build(const std::string& comment = "", bool zip64End = false) const {
    std::string out;
    std::vector<uint64_t> offsets;
    for (const TZipItem& item : items_) {
      offsets.push_back(out.size());
      PutU32(out, 0x04034B50);
      PutU16(out, 20);
      PutU16(out, item.Flags);
      PutU16(out, item.Method);
      PutU16(out, item.DosTime);
      PutU16(out, item.DosDate);
      PutU32(out, item.Crc);
      PutU32(out, static_cast<uint32_t>(item.Data.size()));
      PutU32(out, Uncompressed(item));
      PutU16(out, static_cast<uint16_t>(item.Name.size()));
      PutU16(out, 0);
      out += item.Name;
      out += item.Data;
    }
    const uint64_t directoryOffset = out.size();
    for (size_t i = 0; i < items_.size(); ++i) AppendRecord(out, items_[i], offsets[i]);
    const uint64_t directorySize = out.size() - directoryOffset;
    AppendEnd(out, items_.size(), directorySize, directoryOffset, comment, zip64End);
    return out;
  }

  static void AppendRecord(std::string& out, const TZipItem& item, uint64_t localOffset) {
    std::string extra;
    if (item.Zip64) {
      PutU16(extra, 0x0001);
      PutU16(extra, 24);
      PutU64(extra, item.Zip64Uncompressed);
      PutU64(extra, item.Zip64Compressed);
      PutU64(extra, localOffset);
    }
    extra += item.Extra;
    PutU32(out, 0x02014B50);
    PutU16(out, item.MadeBy);
    PutU16(out, item.Zip64 ? 45 : 20);
    PutU16(out, item.Flags);
    PutU16(out, item.Method);
    PutU16(out, item.DosTime);
    PutU16(out, item.DosDate);
    PutU32(out, item.Crc);
    PutU32(out, item.Zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(item.Data.size()));
    PutU32(out, item.Zip64 ? 0xFFFFFFFFu : Uncompressed(item));
    PutU16(out, static_cast<uint16_t>(item.Name.size()));
    PutU16(out, static_cast<uint16_t>(extra.size()));
    PutU16(out, static_cast<uint16_t>(item.Comment.size()));
    PutU16(out, 0);
    PutU16(out, 0);
    PutU32(out, item.ExternalAttributes);
    PutU32(out, item.Zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(localOffset));
    out += item.Name;
    out += extra;
    out += item.Comment;
  }

  static void AppendEnd(std::string& out, uint64_t entries, uint64_t directorySize, uint64_t directoryOffset,
                        const std::string& comment, bool zip64End, uint64_t base = 0) {
    if (zip64End) {
      const uint64_t recordOffset = base + out.size();
      PutU32(out, 0x06064B50);
      PutU64(out, 44);
      PutU16(out, 45);
      PutU16(out, 45);
      PutU32(out, 0);
      PutU32(out, 0);
      PutU64(out, entries);
      PutU64(out, entries);
      PutU64(out, directorySize);
      PutU64(out, directoryOffset);
      PutU32(out, 0x07064B50);
      PutU32(out, 0);
      PutU64(out, recordOffset);
      PutU32(out, 1);
    }
    const bool saturate = zip64End;
    PutU32(out, 0x06054B50);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, saturate ? 0xFFFF : static_cast<uint16_t>(entries));
    PutU16(out, saturate ? 0xFFFF : static_cast<uint16_t>(entries));
    PutU32(out, saturate ? 0xFFFFFFFFu : static_cast<uint32_t>(directorySize));
    PutU32(out, saturate ? 0xFFFFFFFFu : static_cast<uint32_t>(directoryOffset));
    PutU16(out, static_cast<uint16_t>(comment.size()));
    out += comment;
  }

 private:
  static uint32_t Uncompressed(const TZipItem& item) {
    return item.UncompressedSize != 0 ? item.UncompressedSize : static_cast<uint32_t>(item.Data.size());
  }

  std::vector<TZipItem> items_;
};

}  // namespace tw::testing
