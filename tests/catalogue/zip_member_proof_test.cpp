/*
 * Checks ProveZipMember, which takes an archive, a member name, the expected unpacked size and
 * CRC32, and returns a TZipProof verdict. Archives are built with TZipBuilder from real
 * raw-deflate data and zlib's CRC32. Each case then breaks one thing: the data, a size, the
 * method, a flag, an offset or the archive's length. Prove supplies the photo's name, size and
 * CRC32, so a case only builds its archive.
 */
#include "catalogue/zip_member_proof.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "catalogue/zip_builder.h"
#include "common/temp_folder.h"

namespace tw {
namespace {

using testing::TZipBuilder;
using testing::TZipItem;

constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;

// zlib's CRC32 seeded with 0, the checksum a ZIP record holds for the unpacked bytes.
uint32_t CrcOf(const std::string& data) {
  return static_cast<uint32_t>(::crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Raw deflate, as ZIP archives hold it.
std::string Deflate(const std::string& data) {
  // Zeroed so zlib uses its default allocators; negative window bits give raw deflate without the
  // zlib header and trailer.
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound covers the whole input, so one Z_FINISH call must end the stream; the buffer is
  // then cut to total_out.
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A photo that compresses well enough to span several blocks of the reader and of zlib.
const std::string& Photo() {
  // Built once and kept, so every member and every default CRC32 and size given to Prove describe
  // the same 300000 bytes.
  static const std::string photo = [] {
    std::string bytes;
    for (uint32_t i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>(((i * 7919u) % 251u) ^ (i >> 9)));
    return bytes;
  }();
  return photo;
}

// Crc and UncompressedSize always describe the unpacked data, while Data holds the stored or
// deflated bytes; cases change one of them afterwards.
TZipItem Member(const std::string& name, const std::string& data, uint16_t method) {
  TZipItem item;
  item.Name = name;
  item.Method = method;
  item.Data = method == kDeflated ? Deflate(data) : data;
  item.Crc = CrcOf(data);
  item.UncompressedSize = static_cast<uint32_t>(data.size());
  return item;
}

// An untouched second member whose text is 27 bytes long, as the on-disk test expects.
TZipItem Other() { return Member("notes.txt", "another file of the archive", kDeflated); }

std::string Archive(std::vector<TZipItem> items) {
  TZipBuilder zip;
  for (TZipItem& item : items) zip.Add(std::move(item));
  return zip.Build();
}

// By default an archive is judged against the undamaged photo; the bytes are moved into a
// TMemorySource.
TZipProof Prove(std::string archive, const std::string& name = "2004/photo.jpg", uint64_t size = Photo().size(),
                uint32_t crc = CrcOf(Photo())) {
  return ProveZipMember(std::make_unique<TMemorySource>(std::move(archive)), name, size, crc);
}

// Each case is an archive as it may be found right before the file goes; only an intact
// member whose unpacked bytes have the recorded CRC32 proves anything.
TEST(ZipMemberProof, OnlyAnIntactMemberProvesTheCopy) {
  struct TCase {
    const char* name;
    std::function<std::string()> archive;
    TZipProof expected;
  };
  const std::string photoName = "2004/photo.jpg";
  const std::vector<TCase> cases{
      {"deflated, intact", [&] { return Archive({Member(photoName, Photo(), kDeflated), Other()}); },
       TZipProof::Proved},
      {"stored, intact", [&] { return Archive({Other(), Member(photoName, Photo(), kStored)}); }, TZipProof::Proved},
      {"member removed", [&] { return Archive({Other()}); }, TZipProof::NoSuchMember},
      {"member of that name with another size",
       [&] { return Archive({Member(photoName, Photo() + "x", kDeflated), Other()}); }, TZipProof::NoSuchMember},
      {"member in another folder", [&] { return Archive({Member("photo.jpg", Photo(), kDeflated)}); },
       TZipProof::NoSuchMember},
      {"stored data damaged, directory still says the old CRC32",
       [&] {
         // One flipped bit leaves every size unchanged, so only the CRC32 of the stored bytes can
         // tell.
         TZipItem item = Member(photoName, Photo(), kStored);
         item.Data[1000] ^= 0x01;
         return Archive({item, Other()});
       },
       TZipProof::CrcDiffers},
      {"deflated data replaced by other bytes of the same size",
       [&] {
         // Size and recorded CRC32 both match what Prove expects; only the deflated bytes unpack
         // to something else.
         std::string other = Photo();
         other[200000] ^= 0x40;
         TZipItem item = Member(photoName, other, kDeflated);
         item.Crc = CrcOf(Photo());
         return Archive({item, Other()});
       },
       TZipProof::CrcDiffers},
      {"deflated stream cut short",
       [&] {
         // The builder writes Data.size() as the compressed size, so the record agrees with the
         // cut stream, which ends before deflate's end of stream.
         TZipItem item = Member(photoName, Photo(), kDeflated);
         item.Data.resize(item.Data.size() / 2);
         return Archive({item, Other()});
       },
       TZipProof::Damaged},
      {"deflated stream that unpacks to more than the size",
       [&] {
         // The stream holds four bytes more than the recorded size, and unpacking past that size
         // counts as damage.
         TZipItem item = Member(photoName, Photo() + "tail", kDeflated);
         item.UncompressedSize = static_cast<uint32_t>(Photo().size());
         item.Crc = CrcOf(Photo());
         return Archive({item, Other()});
       },
       TZipProof::Damaged},
      {"stored member whose sizes disagree",
       [&] {
         // Stored sizes must be equal; here they differ by the four bytes of the tail.
         TZipItem item = Member(photoName, Photo() + "tail", kStored);
         item.UncompressedSize = static_cast<uint32_t>(Photo().size());
         return Archive({item});
       },
       TZipProof::Damaged},
      {"method we cannot unpack (bzip2)",
       [&] {
         TZipItem item = Member(photoName, Photo(), kStored);
         item.Method = 12;
         return Archive({item});
       },
       TZipProof::UnsupportedMethod},
      {"encrypted member",
       [&] {
         TZipItem item = Member(photoName, Photo(), kStored);
         item.Flags = 0x0001;
         return Archive({item});
       },
       TZipProof::Encrypted},
      {"directory points at the local header of another member",
       [&] {
         // The member's directory record is written with the other member's offset.
         std::string bytes = Archive({Other(), Member(photoName, Photo(), kStored)});
         // rfind meets the photo's record, the last one. Bytes 42 to 45 of a record hold the local
         // header offset; zero points them at notes.txt, which starts the archive.
         const size_t record = bytes.rfind(std::string("PK\1\2", 4));
         for (int i = 0; i < 4; ++i) bytes[record + 42 + i] = 0;
         return bytes;
       },
       TZipProof::Damaged},
      {"archive cut before its directory",
       [&] {
         std::string bytes = Archive({Member(photoName, Photo(), kStored), Other()});
         bytes.resize(bytes.size() / 2);
         return bytes;
       },
       TZipProof::Unreadable},
      {"a damaged and an intact member of one name",
       [&] {
         // The damaged duplicate comes first; the intact later member must still prove the copy.
         TZipItem damaged = Member(photoName, Photo(), kStored);
         damaged.Data[5] ^= 0x10;
         return Archive({damaged, Member(photoName, Photo(), kDeflated)});
       },
       TZipProof::Proved},
      {"empty file", [] { return std::string(); }, TZipProof::Unreadable},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Prove(c.archive()), c.expected);
  }
}

// Record and data agree; one bit off in the caller's CRC32 still gives CrcDiffers, so the caller's
// value decides.
TEST(ZipMemberProof, RecordedCrcMustBeTheDataCrc) {
  const std::string archive = Archive({Member("2004/photo.jpg", Photo(), kDeflated)});
  EXPECT_EQ(Prove(archive, "2004/photo.jpg", Photo().size(), CrcOf(Photo())), TZipProof::Proved);
  EXPECT_EQ(Prove(archive, "2004/photo.jpg", Photo().size(), CrcOf(Photo()) ^ 1u), TZipProof::CrcDiffers);
}

TEST(ZipMemberProof, ArchivesOnDisk) {
  testing::TTempFolder temp("twzproof");
  ASSERT_TRUE(temp.Ok());
  const std::string path = temp.Write("backup.zip", Archive({Member("empty.txt", "", kStored), Other()}));
  EXPECT_EQ(ProveZipMember(path, "empty.txt", 0, CrcOf("")), TZipProof::Proved);
  EXPECT_EQ(ProveZipMember(path, "notes.txt", 27, CrcOf("another file of the archive")), TZipProof::Proved);
  // A missing file and a folder path both give Unreadable.
  EXPECT_EQ(ProveZipMember(temp / "missing.zip", "empty.txt", 0, CrcOf("")), TZipProof::Unreadable);
  EXPECT_EQ(ProveZipMember(temp.Path(), "empty.txt", 0, CrcOf("")), TZipProof::Unreadable) << "a folder";
}

}  // namespace
}  // namespace tw
